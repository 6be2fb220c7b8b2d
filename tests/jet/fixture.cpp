/*
 * Builds the Jet databases that the tests query: DDL lists give the schemas, the fill functions
 * insert fixed rows, and a template project linked to a small catalog is put together once and
 * then copied for the fixture tests. SetUp sets this off on its first run; the catalog is made
 * first because the project's links need its path. TearDown undoes open transactions and closes
 * the databases of the default workspace, which the tests share. The rows refer to one another by
 * number and the expected counts in the tests follow from them, so changing a row here can change
 * many expectations.
 */
#include "fixture.h"

#include <QFile>

namespace jettest {

// Each string is one statement and the list is run in order, so a CREATE INDEX has to stay after
// the table it indexes. Names such as Index, Time, Month and Function are SQL keywords or function
// names and are bracketed here. This schema serves when the shipped template file is absent;
// FillProject runs on either, so a column it names must exist in both.
QStringList ProjectDdl() {
    QStringList ddl;
    ddl << "CREATE TABLE SysData (FileType TEXT(3), RevNumber SINGLE, ProjName TEXT(50) ALLOWZEROLENGTH, "
           "Description TEXT(255) ALLOWZEROLENGTH, LastModified TEXT(50), LastCompilation TEXT(50), "
           "LastDownload TEXT(50), PreNumber TEXT(50), DesignBy TEXT(50) ALLOWZEROLENGTH, CompanyBy TEXT(50) "
           "ALLOWZEROLENGTH, AddressBy TEXT(255) ALLOWZEROLENGTH, DesignFor TEXT(50) ALLOWZEROLENGTH, CompanyFor "
           "TEXT(50) ALLOWZEROLENGTH, AddressFor TEXT(255) ALLOWZEROLENGTH, T24ModeEnabled SHORT DEFAULT 0, "
           "T24ModeScene SHORT DEFAULT 15, T24ModeTimer SHORT DEFAULT 120)";
    // Builds the column tail ", ID1 BIT, ID2 BIT, ... , ID8 BIT", which Units and Accessories
    // share. It starts with a comma because it is appended after the last fixed column.
    QString ids;
    for (int k = 1; k <= 8; ++k) ids += QString(", ID%1 BIT").arg(k);
    ddl << "CREATE TABLE Units (ID SHORT, Address TEXT(20), Name TEXT(50) ALLOWZEROLENGTH, Type SHORT, Zones SHORT, "
           "Available BIT, PLL SHORT, ZoneOverride SHORT" + ids + ")";
    ddl << "CREATE TABLE Zones (ID SHORT, UnitID SHORT, Zone SHORT, Name TEXT(50), Loadtype SHORT)";
    ddl << "CREATE TABLE Scenes (ID SHORT, UnitID SHORT, Scene SHORT, Name TEXT(50), Fade SHORT)";
    ddl << "CREATE TABLE Presets (SceneID SHORT, ZoneID SHORT, Intensity SHORT)";
    ddl << "CREATE TABLE Accessories (ID LONG, Address SHORT DEFAULT 0, Name TEXT(32), Type SHORT DEFAULT 0, "
           "[Function] SHORT DEFAULT 0" + ids + ")";
    // The same eight names as in ids, but a BYTE holds 0 to 255 where a BIT holds a flag. The
    // default matters: a button inserted without them reads 0, not Null.
    QString bytes;
    for (int k = 1; k <= 8; ++k) bytes += QString(", ID%1 BYTE DEFAULT 0").arg(k);
    ddl << "CREATE TABLE Buttons (AccessoryID SHORT DEFAULT 0, ButtonLabel TEXT(16), Button SHORT DEFAULT 0" + bytes + ")";
    ddl << "CREATE TABLE Panels (ID SHORT DEFAULT 0, Address SHORT DEFAULT 0, CircuitCount SHORT DEFAULT 0, PanelName TEXT(32))";
    ddl << "CREATE INDEX Index1 ON Panels (ID)";
    ddl << "CREATE TABLE Dimmers (Panel SHORT DEFAULT 1, Dimmer SHORT DEFAULT 1, LoadType SHORT DEFAULT 0, "
           "UnitID SHORT DEFAULT 0, ZoneID SHORT DEFAULT 0, CircuitNumber TEXT(8) ALLOWZEROLENGTH DEFAULT \"0\", "
           "CircuitName TEXT(16) ALLOWZEROLENGTH DEFAULT '0')";
    ddl << "CREATE INDEX Index1 ON Dimmers (Panel, Dimmer)";
    ddl << "CREATE TABLE Schedules ([Index] SHORT, Name TEXT(50))";
    ddl << "CREATE TABLE Events ([Index] SHORT, Schedule SHORT, [Time] SHORT, Type SHORT, CommandID SHORT, DeviceID SHORT)";
    ddl << "CREATE TABLE Calendars (horarium LONG, [Month] SHORT, [Day] SHORT, Schedule SHORT)";
    ddl << "CREATE TABLE Weekmap (SUNDAY SHORT, MONDAY SHORT, TUESDAY SHORT, WEDNESDAY SHORT, THURSDAY SHORT, "
           "FRIDAY SHORT, SATURDAY SHORT)";
    ddl << "CREATE TABLE SuperSequence ([Event] SHORT, Scene SHORT, Units SHORT, Dwell SHORT)";
    ddl << "CREATE TABLE SQ_Control (Address SHORT, Type SHORT, START SHORT, PAUSE SHORT, RESUME SHORT)";
    ddl << "CREATE TABLE TC_Control (Address SHORT, Type SHORT, [ON] SHORT, [OFF] SHORT)";
    ddl << "CREATE TABLE Cities (ID SHORT, City TEXT(50), StateID SHORT, CountryID SHORT, TimezoneID SHORT, "
           "Latitude SHORT, Longitude SHORT, DLS_StartMonth SHORT, DLS_EndMonth SHORT, DLS_StartMonthDay SHORT, "
           "DLS_EndMonthDay SHORT, DLS_StartWeekDay SHORT, DLS_EndWeekDay SHORT, DLS_StartTime SHORT, "
           "DLS_EndTime SHORT, DLS_DeltaTime SHORT, Reference SHORT)";
    return ddl;
}

// The table names must match CatalogTables(), because the project's links use those names as their
// source tables. Column order matters too: FillCatalog inserts into seven of these tables by
// position, without a column list. Remotes and Interfaces are filled by column name, so their
// Picture and FunctionSummary stay Null.
QStringList CatalogDdl() {
    return {
        "CREATE TABLE Korvans (ID SHORT, Catalog TEXT(30), Family SHORT, ProjectType SHORT)",
        "CREATE TABLE LoadTypes (ID SHORT, SetValue SHORT, Abbrev TEXT(8), OnLEDBitmap SHORT, FlashLEDBitmap SHORT, "
        "AllowedUnitBitmap SHORT, ProgramOrder SHORT, MinMainRev SHORT, QXNMinRev SHORT, PrintDescription TEXT(50), "
        "QXNPrintDescription TEXT(50))",
        "CREATE TABLE CSLoadType (LoadTypeNumber SHORT, Abbrev TEXT(8), CSDisplay TEXT(30), DisplayOrder SHORT)",
        "CREATE TABLE Remotes (ID SHORT, Catalog TEXT(30), Description TEXT(80), Picture LONGBINARY, Family SHORT, "
        "RemotesOrder SHORT, FunctionSummary MEMO)",
        "CREATE TABLE Interfaces (ID SHORT, Catalog TEXT(30), Description TEXT(80), Picture LONGBINARY, Family SHORT, "
        "RemotesOrder SHORT, FunctionSummary MEMO)",
        "CREATE TABLE Functions (ID SHORT, [Function] TEXT(50), ButtsToDefine SHORT, DIPsetting SHORT, CaptionDisplay TEXT(50))",
        "CREATE TABLE RemoteFunction (RemoteID SHORT, FunctionID SHORT, rruResponse SHORT, RFOrder SHORT)",
        "CREATE TABLE InterfaceFunction (InterfaceID SHORT, FunctionID SHORT, rruResponse SHORT, RFOrder SHORT)",
        "CREATE TABLE BtnGroupDisplay (FunctionID SHORT, GroupNum SHORT, Display TEXT(50))",
    };
}

// Schema of the separate cities file. Its Cities table has the same columns as the one in the
// project. Country, State and Timezones are filled by position in the test, so their column order
// must hold.
QStringList CitiesDdl() {
    return {
        "CREATE TABLE Country (ID SHORT, Name TEXT(50))",
        "CREATE TABLE State (ID SHORT, CountryID SHORT, Name TEXT(50))",
        "CREATE TABLE Timezones (ID SHORT, Name TEXT(50), Reference SHORT)",
        "CREATE TABLE Cities (ID SHORT, City TEXT(50), StateID SHORT, CountryID SHORT, TimezoneID SHORT, Latitude SHORT, "
        "Longitude SHORT, DLS_StartMonth SHORT, DLS_EndMonth SHORT, DLS_StartMonthDay SHORT, DLS_EndMonthDay SHORT, "
        "DLS_StartWeekDay SHORT, DLS_EndWeekDay SHORT, DLS_StartTime SHORT, DLS_EndTime SHORT, DLS_DeltaTime SHORT, "
        "Reference SHORT)",
    };
}

// Runs the statements one by one in list order and closes the file, so the caller has to open it
// again to fill or read it. A failing statement throws out of here and leaves the file half built.
QString MakeDatabase(const QString& path, const QStringList& ddl) {
    jet::Database db = jet::Workspace::Default().CreateDatabase(path);
    for (const QString& s : ddl) db.Execute(s);
    db.Close();
    return path;
}

// Every INSERT here names its columns, so the rows fit the shipped template as well as
// ProjectDdl(), and columns left out take their default or Null. Units 1, 3 and 7 have a real
// type; 2, 6 and 8 have type 0; 4 and 5 have type -1 and are not available. That leaves six
// available units, three of them with a type other than 0.
void FillProject(jet::Database& db) {
    db.Execute("INSERT INTO SysData (FileType, RevNumber, ProjName, LastModified) VALUES ('KPX', 4, 'Demo', '1/1/2026')");
    for (int u = 1; u <= 8; ++u) {
        int type = 0;
        QString address = QString::number(u);
        bool available = true;
        if (u == 1) type = 508;
        if (u == 3) { type = 524; address = "3,4,5"; }
        if (u == 4 || u == 5) { type = -1; available = false; }
        if (u == 7) type = 108;
        // Zones comes from the last two digits of a positive type: 508 gives 8, 524 gives 24, 108
        // gives 8, and types 0 and -1 give 0. The seventh parameter fills ID3, which is therefore
        // True for unit 1 alone, while ID1 is True for all eight.
        db.Execute("INSERT INTO Units (ID, Address, Name, Type, Zones, Available, PLL, ZoneOverride, ID1, ID2, ID3, ID4, "
                   "ID5, ID6, ID7, ID8) VALUES (?, ?, ?, ?, ?, ?, 0, 0, True, False, ?, False, False, False, False, False)",
                   {u, address, QString("UNIT %1").arg(u), type, type > 0 ? type % 100 : 0, available, u == 1});
    }
    // Zone IDs run on across the units: 1 to 8 for unit 1, 9 to 32 for unit 3 and 33 to 40 for
    // unit 7. The tests rely on this, for instance on 9 as the first zone of unit 3. The counts of
    // 8 and 24 repeat the Zones values set above and must agree with them.
    int zoneId = 0;
    for (int u : {1, 3, 7}) {
        const int zones = u == 3 ? 24 : 8;
        for (int z = 1; z <= zones; ++z)
            db.Execute("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (?, ?, ?, ?, ?)",
                       {++zoneId, u, z, QString("ZONE %1").arg(z), z == 2 ? 16 : 1});
    }
    // All eight units get 17 scenes, also those without zones, 136 in all. The ID follows from
    // unit and scene: unit 3, scene 1 is 2 * 17 + 1 = 35, and unit 1 owns IDs 1 to 17.
    for (int u = 1; u <= 8; ++u)
        for (int s = 1; s <= 17; ++s)
            db.Execute("INSERT INTO Scenes (ID, UnitID, Scene, Name, Fade) VALUES (?, ?, ?, ?, 3)",
                       {(u - 1) * 17 + s, u, s, s == 17 ? QString("OFF SCENE") : QString("SCENE %1").arg(s)});
    // Pairs each scene with each zone of the same unit, so both tables must be filled before this.
    // Units without zones add nothing: 17 * (8 + 24 + 8) = 680 presets.
    db.Execute("INSERT INTO Presets (SceneID, ZoneID, Intensity) SELECT Scenes.ID, Zones.ID, 50 FROM Scenes INNER JOIN "
               "Zones ON Scenes.UnitID = Zones.UnitID");
    // Must follow the insert above, which gives scene 17 the value 50 as well. It resets 40
    // presets, one for each zone.
    db.Execute("UPDATE Presets SET Intensity = 0 WHERE SceneID IN (SELECT ID FROM Scenes WHERE Scene = 17)");
    for (int a = 1; a <= 24; ++a) {
        // Accessory 2 points to remote 5 with function 3, and accessory 17 to interface 101 with
        // function 7. Those numbers must exist in the catalog rows, or the joins over accessories
        // come back empty.
        const int type = a == 2 ? 5 : a == 17 ? 101 : 0;
        const int function = a == 2 ? 3 : a == 17 ? 7 : 0;
        db.Execute("INSERT INTO Accessories (ID, Address, Name, Type, [Function], ID1, ID2, ID3, ID4, ID5, ID6, ID7, ID8) "
                   "VALUES (?, ?, ?, ?, ?, True, False, False, False, False, False, False, False)",
                   {a, a, QString("ADDRESS %1").arg(a), type, function});
    }
    // ID3 holds a different bit for each button: 1, 2, 4 and 8.
    for (int b = 1; b <= 4; ++b)
        db.Execute("INSERT INTO Buttons (AccessoryID, Button, ID1, ID3) VALUES (2, ?, 255, ?)", {b, 1 << (b - 1)});
    db.Execute("INSERT INTO Buttons (AccessoryID, Button) VALUES (17, 1)");
    db.Execute("INSERT INTO Panels (ID, Address, CircuitCount, PanelName) VALUES (1, 1, 4, 'PANEL 1')");
    db.Execute("INSERT INTO Panels (ID, Address, CircuitCount, PanelName) VALUES (2, 2, 0, 'PANEL 2')");
    db.Execute("INSERT INTO Dimmers (Panel, Dimmer, LoadType, UnitID, ZoneID) VALUES (1, 1, 2, 1, 1)");
    db.Execute("INSERT INTO Dimmers (Panel, Dimmer, LoadType, UnitID, ZoneID) VALUES (1, 2, 2, 1, 2)");
    // Zone 99 does not exist and unit 6 has type 0, so this dimmer is what the clean-up updates in
    // the tests find. The next one, with unit 0 and zone 0, matches no unit or zone at all.
    db.Execute("INSERT INTO Dimmers (Panel, Dimmer, LoadType, UnitID, ZoneID) VALUES (1, 3, 1, 6, 99)");
    db.Execute("INSERT INTO Dimmers (Panel, Dimmer, LoadType, UnitID, ZoneID) VALUES (1, 4, 1, 0, 0)");
    // The position in this list becomes the schedule's Index, which Events, Calendars and Weekmap
    // refer to: 1 is Weekday, 2 is Weekend, 4 is Special 2.
    const QStringList names = {"Suspend", "Weekday", "Weekend", "Special 1", "Special 2"};
    for (int s = 0; s < 5; ++s) db.Execute("INSERT INTO Schedules ([Index], Name) VALUES (?, ?)", {s, names[s]});
    // Events: DeviceID is a unit set (bit n-1 = unit n).
    db.Execute("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (1, 1, 420, 0, 3, 5)");
    db.Execute("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (2, 1, 1320, 0, 4, 1)");
    db.Execute("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (1, 1, 30, 2, 5, 4)");
    db.Execute("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (1, 2, 600, 0, 3, 6)");
    db.Execute("INSERT INTO Calendars ([Month], [Day], Schedule) VALUES (12, 25, 3)");
    db.Execute("INSERT INTO Calendars ([Month], [Day], Schedule) VALUES (1, 1, 4)");
    db.Execute("INSERT INTO Weekmap (SUNDAY, MONDAY, TUESDAY, WEDNESDAY, THURSDAY, FRIDAY, SATURDAY) VALUES (2, 1, 1, 1, 1, 1, 2)");
    // Events 1 to 3 are filled, 4 to 60 hold Null in the other columns, and 61 has just the scene
    // value 255. An invalid QVariant is stored as Null, which gives the IsNull queries their 57
    // rows.
    for (int e = 1; e <= 61; ++e)
        db.Execute("INSERT INTO SuperSequence ([Event], Scene, Units, Dwell) VALUES (?, ?, ?, ?)",
                   {e, e <= 3 ? QVariant(e) : e == 61 ? QVariant(255) : QVariant(), e <= 3 ? QVariant(1) : QVariant(),
                    e <= 3 ? QVariant(60) : QVariant()});
    db.Execute("INSERT INTO SQ_Control (Address, Type, START, PAUSE, RESUME) VALUES (5, 1, 1, 2, 3)");
    db.Execute("INSERT INTO TC_Control (Address, Type, [ON], [OFF]) VALUES (6, 2, 1, 2)");
    db.Execute("INSERT INTO Cities (ID, City, StateID, CountryID, TimezoneID, Latitude, Longitude, Reference) "
               "VALUES (0, 'Home', 0, 0, 0, 450, -750, -75)");
}

void FillCatalog(jet::Database& db) {
    // The types of units 4 and 5 match this row, so an inner join of Korvans and Units returns
    // five units. Type 0 has no row, so units 2, 6 and 8 drop out of it.
    db.Execute("INSERT INTO Korvans VALUES (-1, 'NONE', 0, 0)");
    db.Execute("INSERT INTO Korvans VALUES (508, 'KP-8', 5, 0)");
    db.Execute("INSERT INTO Korvans VALUES (524, 'KP-24', 5, 0)");
    db.Execute("INSERT INTO Korvans VALUES (108, 'K-8', 1, 1)");
    db.Execute("INSERT INTO Korvans VALUES (204, 'K-4', 2, 2)");
    // The second column, SetValue, holds 1 and 16, the same values that Zones.Loadtype uses.
    db.Execute("INSERT INTO LoadTypes VALUES (1, 1, 'INC', 1, 0, 255, 1, 0, 0, 'Incandescent', 'Incandescent')");
    db.Execute("INSERT INTO LoadTypes VALUES (2, 16, 'SHD', 3, 4, 255, 2, 0, 0, 'Shade', 'Shade')");
    db.Execute("INSERT INTO CSLoadType VALUES (1, 'INC', 'Incandescent', 2)");
    db.Execute("INSERT INTO CSLoadType VALUES (2, 'FL', 'Fluorescent', 1)");
    // Family -1 keeps this row out of queries that ask for Family >= 0. In the two rows below,
    // RemotesOrder runs against the ID, so a sort by it puts 6 before 5.
    db.Execute("INSERT INTO Remotes (ID, Catalog, Description, Family, RemotesOrder) VALUES (0, 'NONE', 'none', -1, 0)");
    db.Execute("INSERT INTO Remotes (ID, Catalog, Description, Family, RemotesOrder) VALUES (5, 'W-5', 'Five button', 1, 2)");
    db.Execute("INSERT INTO Remotes (ID, Catalog, Description, Family, RemotesOrder) VALUES (6, 'W-6', 'Six button', 1, 1)");
    db.Execute("INSERT INTO Interfaces (ID, Catalog, Description, Family, RemotesOrder) VALUES (101, 'I-1', 'Contact', 0, 1)");
    db.Execute("INSERT INTO Functions VALUES (3, 'Scenes', 4, 1, 'Scene buttons')");
    db.Execute("INSERT INTO Functions VALUES (7, 'Contacts', 1, 2, 'Contact input')");
    db.Execute("INSERT INTO RemoteFunction VALUES (5, 3, 17, 1)");
    db.Execute("INSERT INTO RemoteFunction VALUES (6, 3, 18, 1)");
    db.Execute("INSERT INTO InterfaceFunction VALUES (101, 7, 40, 1)");
    db.Execute("INSERT INTO BtnGroupDisplay VALUES (3, 1, 'Scenes 1-4')");
}

namespace {
// The project and catalog files are built once per test program; each test works on a copy of the
// project whose links point to the shared catalog (which no test writes).
struct Templates {
    // Owns both files and deletes them when destroyed, so it must live as long as the tests use
    // the catalog through their links.
    QTemporaryDir dir;
    QString project;
    QString catalog;
    Templates() {
        catalog = MakeDatabase(dir.filePath("korvns.mdb"), CatalogDdl());
        {
            jet::Database cat = jet::Workspace::Default().OpenDatabase(catalog);
            // The transaction belongs to the workspace, not to cat, and is committed before the
            // file is closed.
            jet::Workspace::Default().BeginTrans();
            FillCatalog(cat);
            jet::Workspace::Default().CommitTrans();
            cat.Close();
        }
        project = dir.filePath("project.tav");
        // The shipped template gives the schema and the stored queries; the rows are the tests' own.
        const QString shipped = QString(TAV_TEST_APP_DIR) + "/mt_kpx.mdb";
        jet::Database db;
        if (QFile::exists(shipped)) {
            QFile::copy(shipped, project);
            // A copy can inherit a read-only flag from the shipped file, and the statements below
            // need to write to it.
            QFile(project).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            db = jet::Workspace::Default().OpenDatabase(project);
            jet::Workspace::Default().BeginTrans();
            // Linked tables are skipped because a DELETE through a link would remove rows from the
            // file it points to.
            for (const jet::TableDef& t : db.TableDefs())
                if (!t.IsLinked()) db.Execute("DELETE * FROM [" + t.Name() + "]");
        } else {
            db = jet::Workspace::Default().CreateDatabase(project);
            jet::Workspace::Default().BeginTrans();
            for (const QString& s : ProjectDdl()) db.Execute(s);
        }
        FillProject(db);
        // A stored query of the same name in the shipped template is kept; these texts fill in
        // just the missing ones.
        const std::vector<std::pair<const char*, const char*>> queries = {
            {"UnitsInSystem",
             "SELECT DISTINCTROW Units.*, Korvans.Catalog FROM Units LEFT JOIN Korvans ON Units.Type = Korvans.ID ORDER "
             "BY Units.ID;"},
            {"ZonesByUnit", "SELECT * FROM Zones"},
            {"ScenesByUnit", "SELECT * FROM Scenes"},
            {"ActiveUnitsInSystem", "SELECT ID, Address, Name FROM Units WHERE Type > 0 ORDER BY ID"},
            {"KPXUnitsInSystem",
             "SELECT DISTINCTROW Units.Name, Units.ID, Units.Address, Units.Available, Units.PLL, Units.ZoneOverride, "
             "Units.Type From Units Where ((Units.Available = -1 ) And ((Units.Type MOD 1000) > 500)) ORDER BY Units.ID;"}};
        for (const auto& [name, sql] : queries)
            if (!db.HasQuery(name)) db.CreateQueryDef(name, sql);
        jet::Workspace::Default().CommitTrans();
        for (const QString& t : CatalogTables()) {
            // A table already there under this name is dropped first, so that the new link, which
            // points to the test catalog, can take its name.
            if (db.HasTable(t)) db.DeleteTableDef(t);
            jet::TableDef td = db.CreateTableDef(t);
            td.SetConnect(";DATABASE=" + catalog);
            td.SetSourceTableName(t);
            db.AppendTableDef(td);
        }
        // The file must be closed before SetUp copies it on disk.
        db.Close();
    }
};
// The first call builds the files and later calls return the same object. If the constructor
// throws, the next call tries again.
Templates& Shared() {
    static Templates t;
    return t;
}
}  // namespace

QStringList CatalogTables() {
    return {"Korvans", "Remotes", "Functions", "RemoteFunction", "LoadTypes", "CSLoadType", "Interfaces",
            "InterfaceFunction", "BtnGroupDisplay"};
}

// Copies the finished template into the test's own directory, so its changes stay out of other
// tests. The copy's links still lead to the shared catalog. QFile::copy does not overwrite, so the
// target name must be free.
void JetProjectTest::SetUp() {
    ASSERT_TRUE(dir_.isValid());
    catalogPath_ = Shared().catalog;
    projectPath_ = path("project.tav");
    ASSERT_TRUE(QFile::copy(Shared().project, projectPath_));
    db_ = jet::Workspace::Default().OpenDatabase(projectPath_);
}

// The workspace outlives the test, so a transaction or database left open by a failing test would
// reach the next one. The rollbacks come first, while the databases are still open, and the loop
// handles nested transactions.
void JetProjectTest::TearDown() {
    while (jet::Workspace::Default().TransactionDepth() > 0) jet::Workspace::Default().Rollback();
    for (jet::Database d : jet::Workspace::Default().Databases()) d.Close();
}

}  // namespace jettest
