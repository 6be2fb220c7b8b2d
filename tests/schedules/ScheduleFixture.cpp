/*
 * Two test fixtures prepare and clear the program's global state around each test. One opens a
 * writable copy of the template database directly into gProjectDB, which its query helpers then
 * use; the other sets folders and creates the main window, leaving the project for the test to
 * open.
 */
#include "ScheduleFixture.h"

#include "app/Globals.h"
#include "platform/forms.h"
#include "platform/vb.h"
#include "project/EditorGlobals.h"
#include "project/ProjectGlobals.h"
#include "shell/mdiStart.h"

#include <QDir>
#include <QFile>

void TemplateProject::SetUp() {
    path_ = dir_.File(QStringLiteral("project.tav"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TAV_TEST_APP_DIR "/mt_kpx.mdb"), path_));
    // QFile::copy carries the source's permissions over, so a read-only template would give a copy
    // the tests could not write.
    QFile(path_).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    gProjectDB = jet::Workspace::Default().OpenDatabase(path_);
    gAppPath = QStringLiteral(TAV_TEST_APP_DIR "/");
    gSaved = vb::True;
    gKeepFormsOpen = vb::False;
    gProjectType = 1;
}

void TemplateProject::TearDown() {
    forms::Forms::DestroyAll();
    FlushDeletes();
    for (jet::Recordset* rs : {&gCalendarsRS, &gWeekMapRS, &gSuperSequenceRS, &gCitiesRS}) *rs = jet::Recordset();
    // GoogleTest runs TearDown even after a failed assertion in SetUp, so the database may never
    // have been opened.
    if (!gProjectDB.IsNothing()) gProjectDB.Close();
    gProjectDB = jet::Database();
}

QVariant TemplateProject::Scalar(const QString& sql, const jet::Params& params) { return gProjectDB.Lookup(sql, params); }

// Both strings go into the SQL unescaped: "Events" and "Schedule = 1" give SELECT COUNT(*) FROM
// Events WHERE Schedule = 1.
int TemplateProject::Count(const QString& table, const QString& where) {
    return vb::NzInt(Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where)));
}

void TemplateProject::Exec(const QString& sql, const jet::Params& params) { gProjectDB.Execute(sql, params); }

void ProgramWithMainWindow::SetUp() {
    gAppPath = app_.Path() + QLatin1Char('/');
    gWorkDir = work_.Path() + QLatin1Char('/');
    gTemplatePath = app_.File(QStringLiteral("mt_kpx.mdb"));
    gOnlineDBPath = gWorkDir + QStringLiteral("online.mdb");
    gAppTitle = QStringLiteral("Korvan TAVINOR");
    mdiStart::SetEndProgram([] {});
    ASSERT_NE(mdiStart::Get(), nullptr);
}

void ProgramWithMainWindow::TearDown() {
    ResetProjectState();
    forms::Forms::DestroyAll();
    FlushDeletes();
}
