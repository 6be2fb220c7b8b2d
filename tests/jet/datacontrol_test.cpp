// Data controls share the file they name; the model edits through the recordset.
#include "fixture.h"

#include "platform/jet/datacontrol.h"
#include "platform/jet/jet_internal.h"

#include <QFile>

#include <optional>


using namespace jettest;

TEST_F(JetProjectTest, DataControlsShareOneOpenDatabase) {
    jet::DataControl zones("ZonesInUnit");
    jet::DataControl scenes("ScenesByUnit");
    zones.SetDatabaseName(projectPath_);
    zones.SetRecordSource("ZonesByUnit");
    int refreshed = 0;
    QObject::connect(&zones, &jet::DataControl::refreshed, [&] { ++refreshed; });
    zones.Refresh();
    EXPECT_EQ(1, refreshed);
    scenes.SetDatabaseName(projectPath_);
    scenes.SetRecordSource("SELECT * From Scenes WHERE UnitID = 1 ORDER BY Scene");
    scenes.Refresh();
    EXPECT_TRUE(zones.Database() == scenes.Database());
    EXPECT_EQ("SCENE 1", scenes.Recordset().Value("Name").toString());

    zones.SetRecordSource("SELECT * FROM Zones WHERE UnitID = 3 ORDER BY Zone");
    zones.Refresh();
    zones.Recordset().MoveLast();
    EXPECT_EQ(24, zones.Recordset().RecordCount());
    zones.Recordset().Edit();
    zones.Recordset().SetValue("Name", "LAST");
    zones.UpdateRecord();
    EXPECT_EQ("LAST", db_.Lookup("SELECT Name FROM Zones WHERE ID = 32").toString());

    // A copy of a recordset that the control replaced is closed.
    jet::Recordset old = zones.Recordset();
    zones.Refresh();
    EXPECT_JET_ERROR(jet::errObjectInvalid, old.MoveFirst());

    // "" closes; the other control keeps the file open.
    jet::Recordset held = zones.Recordset();
    zones.SetDatabaseName("");
    EXPECT_JET_ERROR(jet::errObjectInvalid, held.MoveFirst());
    EXPECT_TRUE(zones.Recordset().IsNothing());
    EXPECT_TRUE(zones.Database().IsNothing());
    EXPECT_TRUE(scenes.Database().IsOpen());
    // Refresh reopens the database when it was closed under the control.
    scenes.Database().Close();
    scenes.Refresh();
    EXPECT_TRUE(scenes.Database().IsOpen());
    EXPECT_EQ(17, [&] { scenes.Recordset().MoveLast(); return scenes.Recordset().RecordCount(); }());

    // The last control to let the file go closes it.
    const jet::Database shared = scenes.Database();
    scenes.SetDatabaseName("");
    EXPECT_FALSE(shared.IsOpen());

    jet::DataControl missing("dataMissing");
    missing.SetDatabaseName(path("gone.tav"));
    EXPECT_JET_ERROR(jet::errFileNotFound, missing.Refresh());
}

// The units of the project, as the unit list's Data control reads them.
static void ReadUnits(jet::DataControl& units, const QString& projectPath) {
    units.SetDatabaseName(projectPath);
    units.SetRecordSource("UnitsInSystem");
    units.Refresh();
}

TEST_F(JetProjectTest, RecordsetModelShowsAndEditsRows) {
    jet::DataControl units("AllUnits");
    ReadUnits(units, projectPath_);
    jet::RecordsetModel model(&units);
    EXPECT_EQ(8, model.rowCount());
    model.SetColumns({{"Type", "Model", false}, {"Address", "Address", false}, {"Name", "Name", false},
                      {"Catalog", "Catalog", true}});
    EXPECT_EQ(4, model.columnCount());
    EXPECT_EQ(QVariant("Model"), model.headerData(0, Qt::Horizontal));
    EXPECT_EQ(QVariant("KP-24"), model.data(model.index(2, 3)));
    EXPECT_FALSE(model.flags(model.index(2, 3)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(2, 2)) & Qt::ItemIsEditable);

    int changed = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++changed; });
    EXPECT_TRUE(model.setData(model.index(2, 2), "Hall"));
    EXPECT_EQ(1, changed);
    EXPECT_EQ("Hall", db_.Lookup("SELECT Name FROM Units WHERE ID = 3").toString());
    EXPECT_EQ(QVariant("Hall"), model.data(model.index(2, 2)));
    EXPECT_FALSE(model.setData(model.index(2, 3), "X"));  // locked column

    int failed = 0;
    QObject::connect(&model, &jet::RecordsetModel::editFailed, [&](int n, const QString&) { failed += n; });
    EXPECT_FALSE(model.setData(model.index(0, 0), 40000));
    EXPECT_EQ(jet::errNumericOverflow, model.LastErrorNumber());
    EXPECT_EQ(jet::errNumericOverflow, failed);
    EXPECT_EQ(508, db_.Lookup("SELECT Type FROM Units WHERE ID = 1").toInt());
    EXPECT_EQ(0, units.Recordset().EditMode());

    model.SetCurrentRow(4);
    EXPECT_EQ(5, units.Recordset().Value("ID").toInt());

    units.SetRecordSource("SELECT * FROM Units WHERE ID > 6");
    units.Refresh();  // the model follows the control
    EXPECT_EQ(2, model.rowCount());
}

// A refresh that fails (a query no longer in the file, say) leaves the views bound to the control
// with no rows, not the rows of the recordset it closed; the failure goes to the caller.
TEST_F(JetProjectTest, AFailedRefreshLeavesTheBoundViewsEmpty) {
    jet::DataControl units("AllUnits");
    ReadUnits(units, projectPath_);
    jet::RecordsetModel model(&units);
    ASSERT_EQ(8, model.rowCount());
    units.SetRecordSource("SELECT * FROM NoSuchTable");
    EXPECT_JET_ERROR(3078, units.Refresh());
    EXPECT_TRUE(units.Recordset().IsNothing());
    EXPECT_EQ(0, model.rowCount());
    ReadUnits(units, projectPath_);
    EXPECT_EQ(8, model.rowCount());
}

// The program opens each project under a working copy of a new name, and a read-back writes a file of
// its own: what the layer keeps about a file (the connection it would share, the handle a
// transaction would span, the file the Data controls share) goes once the file is closed, so a long
// session does not collect an entry per file it ever had open.
TEST_F(JetProjectTest, FilesOfNewNamesLeaveNothingBehindOnceClosed) {
    using namespace jet::detail;
    struct Kept {
        size_t connections, databases, shared;
        bool operator==(const Kept&) const = default;
    };
    auto kept = [] { return Kept{IndexedConnections(), TrackedDatabases(), DataControlSharedFiles()}; };
    std::optional<Kept> first;
    for (int i = 0; i < 6; ++i) {
        const QString copy = path(QStringLiteral("~tav%1.tmp").arg(i));
        ASSERT_TRUE(QFile::copy(projectPath_, copy));
        jet::Database db = jet::Workspace::Default().OpenDatabase(copy);
        EXPECT_EQ(8, db.Lookup("SELECT COUNT(*) FROM Zones WHERE UnitID = 1").toInt());
        jet::DataControl zones("Zones");
        zones.SetDatabaseName(copy);
        zones.SetRecordSource("Zones");
        zones.Refresh();
        // With this round's file open: as much as with the first round's, the files before closed.
        if (!first) first = kept();
        EXPECT_TRUE(kept() == *first) << "round " << i << ": " << IndexedConnections() << " connections, "
                                      << TrackedDatabases() << " handles, " << DataControlSharedFiles()
                                      << " shared files; first round: " << first->connections << ", "
                                      << first->databases << ", " << first->shared;
        zones.Close();
        db.Close();
    }
}
