// A fault test run on a program folder and a working folder of its own, with no project open
// before or after it.
#pragma once

#include "FileValue.h"
#include "app/Globals.h"
#include "common/Fixtures.h"
#include "platform/ui.h"

#include <gtest/gtest.h>
#include <memory>

class InProgramFolderOfItsOwn : public ::testing::Test {
protected:
    void SetUp() override {
        app_ = std::make_unique<TempProgramFolder>();
        ASSERT_TRUE(UseProgramFolder(*app_)) << "the build made no data files";
        gWorkDir = work_.Path() + QLatin1Char('/');
        ResetProjectState();
    }
    void TearDown() override {
        ResetProjectState();
        ui::SetMousePointer(ui::vbDefault);
    }

    std::unique_ptr<TempProgramFolder> app_;
    TempDir work_;
};
