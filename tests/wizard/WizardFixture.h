// The wizard tests' fixture: a program folder with the shipped template, catalog and cities catalog,
// a working folder, the main window, and a clean project state before and after every test.
#pragma once

#include "common/Fixtures.h"
#include "common/PromptScript.h"
#include "platform/jet/jet.h"
#include "wizard/WhizModule.h"

#include <QString>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

// The wizard pages' buttons by number (cmdButton_0 to cmdButton_3).
enum { Cancel = 0, Back = 1, Next = 2, Finish = 3 };

class WizardTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A copy of the template with the answers written as the build writes them; "" on failure.
    QString BuildCopy(const WizardAnswers& a, int course = 0);
    QString Docs(const QString& name) const { return docs_.File(name); }
    // A saved project file (a copy of the template) in the documents folder.
    QString SavedProject(const QString& name);
    QStringList WorkingCopies() const;

    std::unique_ptr<TempProgramFolder> app_;
    TempDir work_, docs_;
};

// The first column of the first row of a query on the file at path.
QVariant Scalar(const QString& path, const QString& sql, const jet::Params& params = {});
int Count(const QString& path, const QString& table, const QString& where = QString(), const jet::Params& params = {});

// Answers of a guided run with no units and nothing wanted yet.
WizardAnswers GuidedAnswers();
