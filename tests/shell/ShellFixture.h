// A program folder, settings and working folders of its own, recorded help calls and a recorded end
// of the program, for tests that go through the start screen and the main window.
#pragma once

#include "common/Fixtures.h"
#include "common/PromptScript.h"
#include "platform/forms.h"
#include "platform/help.h"

#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <vector>

class mdiStart;

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads and shows the start screen, then chooses hot spot `choice` (0 edit, 1 monitor).
    mdiStart* StartProgram(int choice);
    // The settings file's line for a key ("" when missing).
    QString IniLine(const QString& key) const;
    // Runs `action` once the named form is loaded and shown (for modal dialogs).
    static void WhenShown(const QString& form, std::function<void()> action);
    // Saves a picture of the widget under $TAV_SHOT_DIR when that is set.
    static void Shot(QWidget* w, const QString& name);

    StartupScope startup_;  // the paths and settings the program is started on here, given back
    TempProgramFolder app_;
    TempWinDir dirs_;
    std::vector<help::Call> helpCalls_;
    int ends_ = 0;
};

// A form standing in for an editor of another part of the program (registered by the tests).
class StandInForm : public forms::Form {
public:
    StandInForm(const QString& name, int helpId);
};
