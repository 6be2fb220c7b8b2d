// Fixtures of the project tests: a temporary program folder (template, catalog, cities catalog) and
// working folder, project files of every older revision, time-clock files, and a prompt script.
#pragma once

#include "platform/jet/jet.h"
#include "common/KhrFile.h"
#include "common/PromptScript.h"
#include "platform/ui.h"

#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// ---- Prompt script --------------------------------------------------------------------------

// The shared prompt script with the few words these tests use.
class Prompts : public PromptScript {
public:
    Prompts& Msg(const QString& textPart, int button = ui::vbOK) {
        MsgBox(textPart, button);
        return *this;
    }
    // A file chosen in an open or save dialog; "" cancels the dialog.
    Prompts& Open(const QString& path) {
        if (path.isEmpty()) FileCancel(ui::PromptKind::FileOpen);
        else FileOpen(path);
        return *this;
    }
    Prompts& Save(const QString& path) {
        if (path.isEmpty()) FileCancel(ui::PromptKind::FileSave);
        else FileSave(path);
        return *this;
    }
    void ExpectDone() { VerifyDone(); }
};

// ---- Databases --------------------------------------------------------------------------------

// A project file of the given kind and revision. revision < 0 leaves RevNumber Null. "TAV" builds
// the first-revision layout.
void BuildProjectFile(const QString& path, const QString& fileType, double revision);
// The catalog with its nine tables, and the cities catalog.
void BuildCatalog(const QString& path);
void BuildCitiesCatalog(const QString& path);

// Runs a query and gives the first column of its first row.
QVariant Scalar(const QString& dbPath, const QString& sql);
int Count(const QString& dbPath, const QString& table, const QString& where = QString());
// The first column of the first row a query gives in the open project.
QVariant Value(const QString& sql);

// ---- Keys and questions ------------------------------------------------------------------------

// The question a command asks before it closes a project that has changed.
inline const QString kNotSaved = QStringLiteral("The currently opened file has not been saved. Would you like to save now?");
// Types text into a box a character at a time, each a key press sent to the box.
void Type(QLineEdit* box, const QString& text);

// ---- The program and working folders ----------------------------------------------------------

class ProjectTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString App(const QString& name) const;   // a file in the program folder
    QString Work(const QString& name) const;  // a file in the working folder
    QString Docs(const QString& name) const;  // a file in the user's documents folder
    // A file in the documents folder holding the given bytes (a text that is no database, say).
    QString MakeTextFile(const QString& name, const QByteArray& content) const;

    // A project file built in the documents folder.
    QString MakeProject(const QString& name, const QString& fileType = QStringLiteral("KPX"), double revision = 4.0);
    // Opens it as File > Open would, with no prompts expected.
    void OpenQuietly(const QString& path);
    // Puts the shipped template, catalog and cities catalog of the build into the program folder;
    // false when the build has not made them.
    bool UseShippedData();
    // The working copies in the working folder.
    QStringList WorkingCopies() const;

    std::unique_ptr<QTemporaryDir> app_;
    std::unique_ptr<QTemporaryDir> work_;
    std::unique_ptr<QTemporaryDir> docs_;
    QString cwd_;
};

QByteArray FileBytes(const QString& path);
