/*
 * Gives each wizard test its own program folder and points the global paths at it, then clears the
 * pages, project and answers that outlive a single test. The helpers turn answers into a project
 * file copied from the template and read single values or row counts back from it. Each helper
 * that opens a database closes it before returning, so tests pass paths around, not open
 * connections.
 */
#include "WizardFixture.h"

#include "app/Globals.h"
#include "platform/forms.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "project/ProjectGlobals.h"
#include "shell/mdiStart.h"
#include "wizard/ProjectBuild.h"

#include <QDir>
#include <QFile>

namespace {
// The wizard's pages are no forms of the registry: they go first.
void ResetWizardAndProject() {
    UnloadWizardPages();
    ResetProjectState();
}
}  // namespace

void WizardTest::SetUp() {
    app_ = std::make_unique<TempProgramFolder>();
    ASSERT_TRUE(app_->Has(QStringLiteral("mt_kpx.mdb")) && app_->Has(QStringLiteral("korvns.mdb"))) << "the build made no data files";
    gAppPath = app_->Path() + QLatin1Char('/');
    // The trailing slash matters, since file names are appended directly, as for online.mdb below.
    gWorkDir = work_.Path() + QStringLiteral("/work/");
    gTemplatePath = app_->File(QStringLiteral("mt_kpx.mdb"));
    gOnlineDBPath = gWorkDir + QStringLiteral("online.mdb");
    gAppTitle = QStringLiteral("Korvan TAVINOR");
    mdiStart::SetEndProgram([] {});
    ASSERT_NE(mdiStart::Get(), nullptr);
    ResetWizardAndProject();
    gWizardAnswers.Reset();
    ResetWizardPages();
}

void WizardTest::TearDown() {
    // GoogleTest calls this even after a failed assertion in SetUp, and before the fixture's
    // folders are destroyed.
    ResetWizardAndProject();
    ui::SetMousePointer(ui::vbDefault);
}

QString WizardTest::BuildCopy(const WizardAnswers& a, int course) {
    static int serial = 0;
    // QFile::copy does not overwrite, so the running number keeps a second build in one test from
    // failing.
    const QString path = docs_.File(QStringLiteral("built%1.tav").arg(++serial));
    if (!QFile::copy(gTemplatePath, path)) return QString();
    jet::Database db = ProjectWorkspace().OpenDatabase(path);
    WorkspaceTransaction t;
    WriteWizardProject(db, a, course, app_->File(QStringLiteral("CITIES.MDB")));
    // The commit has to come before the database is closed.
    t.Commit();
    db.Close();
    return path;
}

QString WizardTest::SavedProject(const QString& name) {
    const QString path = docs_.File(name);
    QFile::copy(gTemplatePath, path);
    return path;
}

QStringList WizardTest::WorkingCopies() const {
    return QDir(gWorkDir).entryList({QStringLiteral("~tav*.tmp")}, QDir::Files);
}

QVariant Scalar(const QString& path, const QString& sql, const jet::Params& params) {
    jet::Database db = ProjectWorkspace().OpenDatabase(path, false, true);
    const QVariant v = db.Lookup(sql, params);
    db.Close();
    return v;
}

// Table and condition go into the SQL as written; an empty condition counts all rows.
int Count(const QString& path, const QString& table, const QString& where, const jet::Params& params) {
    QString sql = QStringLiteral("SELECT Count(*) FROM ") + table;
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
    return vb::NzInt(Scalar(path, sql, params));
}

WizardAnswers GuidedAnswers() {
    WizardAnswers a;
    a.Reset();
    return a;
}
