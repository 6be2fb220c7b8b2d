// A copy of the shipped template opened as the project, with the program folder pointing at the
// built data files (the cities catalog among them).
#pragma once

#include "common/Fixtures.h"
#include "common/PromptScript.h"
#include "platform/jet/jet.h"

#include <QString>
#include <QVariant>
#include <gtest/gtest.h>

class TemplateProject : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The first column of the first row of a query on the open project.
    QVariant Scalar(const QString& sql, const jet::Params& params = {});
    int Count(const QString& table, const QString& where = QString());
    void Exec(const QString& sql, const jet::Params& params = {});

    TempDir dir_;
    QString path_;
};

// The program as File > Open finds it: a program folder with the shipped data files, a working folder,
// the main window, and no project open until a test opens one (through the File menu's own steps).
class ProgramWithMainWindow : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    StartupScope startup_;  // the program's folders given back: none left pointing into those below
    TempProgramFolder app_;
    TempDir work_, docs_;
};
