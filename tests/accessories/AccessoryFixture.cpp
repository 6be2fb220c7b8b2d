/*
 * Gives each accessory test its own program folder, work folder and project copied from the
 * template, then opens that project in the main window. SetUp points the path globals at these
 * folders before anything loads, and the helpers then read and write through the global project
 * database. TearDown clears the global state the next test would otherwise inherit.
 */
#include "AccessoryFixture.h"

#include "app/Globals.h"
#include "platform/forms.h"
#include "platform/jet/jet.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "project/EditorGlobals.h"
#include "project/ProjectFiles.h"
#include "project/ProjectGlobals.h"
#include "shell/mdiStart.h"

#include <QDir>
#include <QFile>

namespace {
// Counts on across SetUnit calls so that zone IDs don't repeat within a test. SetUp restarts it
// with each fresh project.
int gNextZoneId = 1;
}

void AccessoryTest::SetUp() {
    program_ = std::make_unique<TempProgramFolder>();
    ASSERT_TRUE(program_->Has(QStringLiteral("mt_kpx.mdb")) && program_->Has(QStringLiteral("korvns.mdb")));
    QFile::copy(QStringLiteral(TAV_TEST_APP_DIR "/models.png"), program_->File(QStringLiteral("models.png")));
    winDir_ = std::make_unique<TempWinDir>();
    docs_ = std::make_unique<TempDir>();
    gAppPath = program_->Path() + QLatin1Char('/');
    gWorkDir = winDir_->WorkDir() + QStringLiteral("/work/");
    QDir().mkpath(gWorkDir);
    gTemplatePath = gAppPath + QStringLiteral("mt_kpx.mdb");
    gOnlineDBPath = gWorkDir + QStringLiteral("online.mdb");
    gAppVersion = QStringLiteral("4.0");
    gAppTitle = QStringLiteral("Korvan TAVINOR");
    // Replaced before the window loads, so that unloading it can't end the test process.
    mdiStart::SetEndProgram([] {});
    ASSERT_NE(mdiStart::Get(), nullptr);
    projectPath_ = docs_->File(QStringLiteral("House.tav"));
    ASSERT_TRUE(QFile::copy(gTemplatePath, projectPath_));
    // QFile::copy carries the template's permissions over, and a read-only template would give a
    // project that can't be written.
    QFile::setPermissions(projectPath_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_EQ(OpenProjectFile(projectPath_), OpenOutcome::Opened);
    gSaved = vb::True;
    gNextZoneId = 1;
}

void AccessoryTest::TearDown() {
    ResetProjectState();
    gCurrentAccessoryAddress = 0;
    gUnitCatalogRS = jet::Recordset();
}

void AccessoryTest::SetUnit(int id, int type, const QString& name, const QString& address, int zones) {
    gProjectDB.Execute(QStringLiteral("UPDATE Units SET Type = ?, Name = ?, Address = ?, Zones = ? WHERE ID = ?"),
                       jet::Params{type, name, address, type % 100, id});
    // The model's last two digits are its zone capacity, at eight zones an address: 6524 gives 23
    // / 8 + 1 = 3, so a unit at 1 also takes slots 2 and 3.
    const int k = type > 0 ? ((type % 100) - 1) / 8 + 1 : 1;
    for (int i = 1; i < k; ++i)
        gProjectDB.Execute(QStringLiteral("UPDATE Units SET Type = -1 WHERE ID = ?"), jet::Params{id + i});
    for (int z = 1; z <= zones; ++z)
        gProjectDB.Execute(QStringLiteral("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (?, ?, ?, ?, 1)"),
                           jet::Params{gNextZoneId++, id, z, name + QStringLiteral(" %1").arg(z)});
}

QVariant AccessoryTest::Value(const QString& sql) const { return gProjectDB.Lookup(sql); }

void AccessoryTest::Exec(const QString& sql) const { gProjectDB.Execute(sql); }

// Returns the row's ID, not the zone number: after units of 8 and 16 zones, zone 12 of the second
// has ID 20.
int AccessoryTest::ZoneId(int unit, int zone) const {
    return gProjectDB.Lookup(QStringLiteral("SELECT ID FROM Zones WHERE UnitID = ? AND Zone = ?"), jet::Params{unit, zone}).toInt();
}
