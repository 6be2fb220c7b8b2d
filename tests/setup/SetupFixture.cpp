/*
 * Gives each test a project database of its own and clears the global state afterwards. SetUp
 * copies the template into a temporary program folder, opens the copy as gProjectDB and sets the
 * globals around it; TearDown lets go of forms and recordsets before it closes the databases. The
 * helpers all work through gProjectDB, so they can be used only between the two. They use plain
 * SQL, which lets a test prepare and check tables without the set-up code it is testing.
 */
#include "SetupFixture.h"

#include "app/Globals.h"
#include "platform/forms.h"
#include "platform/resources.h"
#include "platform/vb.h"
#include "project/Catalogs.h"
#include "project/EditorGlobals.h"
#include "project/ProjectGlobals.h"

#include <QFile>

void SetupTest::SetUp() {
    app_ = std::make_unique<TempProgramFolder>();
    win_ = std::make_unique<TempWinDir>();
    // A failed ASSERT ends SetUp and skips the test body, but TearDown still runs, so it must cope
    // with a project that was not opened.
    ASSERT_TRUE(app_->Has(QStringLiteral("mt_kpx.mdb")));
    gAppPath = app_->Path() + QLatin1Char('/');
    gAppTitle = QStringLiteral("Korvan TAVINOR");
    resources::LoadStringTable(app_->File(QStringLiteral("strings.txt")));
    path_ = app_->File(QStringLiteral("work.tav"));
    ASSERT_TRUE(QFile::copy(app_->File(QStringLiteral("mt_kpx.mdb")), path_));
    // QFile::copy takes over the permissions of the source, so a read-only template would give a
    // work copy that can't be written.
    QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    gProjectDB = jet::Workspace::Default().OpenDatabase(path_);
    AttachCatalogTables(gProjectDB);
    gWorkCopyPath = path_;
    gProjectType = 1;
    // Starts as saved, so a test can see a change to the project turn it to False.
    gSaved = vb::True;
    gActiveForm.clear();
    gCurrentPanelAddress = 0;
    ClearUnitModelChanged();
}

void SetupTest::TearDown() {
    forms::Forms::DestroyAll();
    FlushDeletes();
    gPanelCursor = jet::Recordset();
    gDimmerTable = jet::Recordset();
    // Closes whatever is still open, not just the project. An error from one database is swallowed
    // so that the others are still closed.
    for (jet::Database db : jet::Workspace::Default().Databases()) {
        try {
            db.Close();
        } catch (const vb::Error&) {
        }
    }
    gProjectDB = jet::Database();
    gWorkCopyPath.clear();
    ClearUnitModelChanged();
}

// Updates an existing row and overwrites all of it: flags not given in talks are cleared, the
// unit's own included, and a name left out becomes empty. Address and name are bound as
// parameters, so quotes in them do no harm.
void SetupTest::PutUnit(int id, int type, const QString& address, const QString& name, int talks) {
    QString set = QStringLiteral("UPDATE Units SET Type = %1, Available = %2, Address = ?, Name = ?").arg(type).arg(type == -1 ? 0 : -1);
    // Bit n-1 goes to column IDn as -1 or 0: 0b00000010 sets ID2 alone.
    for (int n = 1; n <= 8; ++n) set += QStringLiteral(", ID%1 = %2").arg(n).arg((talks >> (n - 1)) & 1 ? -1 : 0);
    // Without an address the row gets its own number, also for a model with several addresses; a
    // test that needs "5,6" has to pass it.
    gProjectDB.Execute(set + QStringLiteral(" WHERE ID = %1").arg(id),
                       jet::Params{address.isEmpty() ? QString::number(id) : address, name});
}

std::vector<int> SetupTest::Types() {
    std::vector<int> t;
    jet::Recordset rs = gProjectDB.OpenRecordset(QStringLiteral("SELECT Type FROM Units ORDER BY ID"), jet::dbOpenSnapshot);
    while (!rs.AtEOF()) {
        t.push_back(vb::NzInt(rs.Value(QStringLiteral("Type"))));
        rs.MoveNext();
    }
    return t;
}

std::vector<QString> SetupTest::Addresses() {
    std::vector<QString> t;
    jet::Recordset rs = gProjectDB.OpenRecordset(QStringLiteral("SELECT Address FROM Units ORDER BY ID"), jet::dbOpenSnapshot);
    while (!rs.AtEOF()) {
        t.push_back(vb::NzStr(rs.Value(QStringLiteral("Address"))));
        rs.MoveNext();
    }
    return t;
}

QVariant SetupTest::Value(const QString& sql) { return gProjectDB.Lookup(sql); }

int SetupTest::Count(const QString& table, const QString& where) {
    return vb::NzInt(Value(QStringLiteral("SELECT Count(*) FROM ") + table + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where)));
}

void SetupTest::Exec(const QString& sql) { gProjectDB.Execute(sql); }

void SetupTest::MakeZones(int unit, int n) {
    for (int z = 1; z <= n; ++z) {
        // Read again in each round, so the zone inserted before is counted and the IDs stay
        // unique.
        const int id = vb::NzInt(Value(QStringLiteral("SELECT Max(ID) FROM Zones"))) + 1;
        gProjectDB.Execute(QStringLiteral("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (?, ?, ?, ?, 1)"),
                           jet::Params{id, unit, z, QStringLiteral("Z%1-%2").arg(unit).arg(z)});
        // One preset for each scene of the unit, none if it has no scenes. The 40 differs from the
        // default intensities the leave pass writes, so the two can be told apart.
        gProjectDB.Execute(QStringLiteral("INSERT INTO Presets (SceneID, ZoneID, Intensity) SELECT ID, %1, 40 FROM Scenes WHERE UnitID = %2")
                               .arg(id)
                               .arg(unit));
    }
}
