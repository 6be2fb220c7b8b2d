/*
 * Builds the small databases that the project tests run on, and sets the program's globals before
 * a test and resets them after it. SetUp makes three temporary folders, points the path globals
 * into them and then writes the template and the two catalogs where those globals lead, so the
 * folders must exist before the paths, and the paths before the files. A test then makes project
 * files in the documents folder and opens them through the program's own code. Value reads the
 * project that is open, through gProjectDB, while Scalar and Count open a database by its path.
 */
#include "Fixtures.h"
#include "common/Fixtures.h"

#include "app/Globals.h"
#include "platform/forms.h"
#include "project/Catalogs.h"
#include "project/EditorGlobals.h"
#include "project/ProjectFiles.h"
#include "project/ProjectGlobals.h"
#include "shell/mdiStart.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>

using jet::Database;

// ---- Databases --------------------------------------------------------------------------------

namespace {

void Exec(Database& db, const QString& sql, const jet::Params& params = {}) { db.Execute(sql, params); }

// Gives the eight columns ID1 to ID8 one type: "YESNO" yields "ID1 YESNO, ID2 YESNO" and so on to
// ID8. There is no comma at either end, so the caller supplies the one before and the closing
// parenthesis after.
QString TalkTo(const QString& type) {
    QStringList f;
    for (int n = 1; n <= 8; ++n) f << QStringLiteral("ID%1 %2").arg(n).arg(type);
    return f.join(QStringLiteral(", "));
}

// Values are bound by position, so they must match the fields in number and order. Field names are
// bracketed here, because some, such as Type, Index and Function, are SQL words; callers pass them
// bare. A column that is left out gets its default, or Null if it has none.
void Insert(Database& db, const QString& table, const QStringList& fields, const jet::Params& values) {
    QStringList marks;
    QStringList quoted;
    for (const QString& f : fields) {
        marks << QStringLiteral("?");
        quoted << QLatin1Char('[') + f + QLatin1Char(']');
    }
    // One arg call with three texts fills the places in a single pass, so a percent sign inside a
    // name is not taken for another place.
    Exec(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, quoted.join(','), marks.join(',')), values);
}

}  // namespace

// Replaces whatever file is at the path with a project in the layout of the given type and
// revision. "TAV" selects the oldest layout whatever the revision. For other types the tables
// change at 2.0, 2.1, 2.92 and 3.2, and a negative revision means a file whose RevNumber is Null.
void BuildProjectFile(const QString& path, const QString& fileType, double revision) {
    QFile::remove(path);
    Database db = jet::Workspace::Default().CreateDatabase(path);
    FixtureBatch batch;
    const bool rev1 = fileType == QLatin1String("TAV");
    // The template is known by its file name alone, in whatever folder it lies. It gets its eight
    // unit rows with type 0 and neither zones nor presets.
    const bool template_ = QFileInfo(path).fileName() == QLatin1String("mt_kpx.mdb");
    const bool withUnits = !template_;
    // The limits below are float literals, so the revision is compared as a float too. As a
    // Double, 3.2 is a little less than 3.2f and would fail the test for 3.2, and 2.1 would not
    // equal 2.1f.
    const float rev = static_cast<float>(revision);

    // The column list is left open, because the T24 columns may follow; the parenthesis is closed
    // where the statement is run.
    QString sys = QStringLiteral(
        "CREATE TABLE SysData (FileType TEXT(8), RevNumber SINGLE, ProjName TEXT(64), Description TEXT(255), "
        "LastModified TEXT(32), LastCompilation TEXT(32), LastDownload TEXT(32), PreNumber TEXT(32), DesignBy TEXT(64), "
        "CompanyBy TEXT(64), AddressBy TEXT(64), DesignFor TEXT(64), CompanyFor TEXT(64), AddressFor TEXT(64)");
    const bool afterHours = !rev1 && revision >= 0 && rev >= 3.2f;
    if (afterHours)
        sys += QStringLiteral(", T24ModeEnabled SHORT DEFAULT 0, T24ModeScene SHORT DEFAULT 15, T24ModeTimer SHORT DEFAULT 120");
    Exec(db, sys + QLatin1Char(')'));
    // The columns not named here stay Null, and so does RevNumber when the revision is negative.
    Insert(db, QStringLiteral("SysData"),
           {QStringLiteral("FileType"), QStringLiteral("RevNumber"), QStringLiteral("ProjName"), QStringLiteral("LastModified")},
           {fileType, revision < 0 ? QVariant() : QVariant(revision), QStringLiteral("Fixture"), QStringLiteral("1/1/2020")});

    Exec(db, QStringLiteral("CREATE TABLE Units (ID SHORT, Address TEXT(16), Name TEXT(32), [Type] SHORT, Zones SHORT, "
                            "Available YESNO, PLL SHORT, ZoneOverride SHORT, ") +
                 TalkTo(QStringLiteral("YESNO")) + QLatin1Char(')'));
    // The eight rows exist whether or not a unit is installed; type 0 marks an empty address. The
    // last two digits of a type give its zone count: 6504 % 100 is 4, 1106 % 100 is 6, and type 0
    // gives 0.
    for (int u = 1; u <= 8; ++u) {
        const int type = !withUnits ? 0 : u == 1 ? 6504 : u == 3 ? 1106 : 0;
        Insert(db, QStringLiteral("Units"),
               {QStringLiteral("ID"), QStringLiteral("Address"), QStringLiteral("Name"), QStringLiteral("Type"),
                QStringLiteral("Zones"), QStringLiteral("Available")},
               {u, QString::number(u), QStringLiteral("UNIT %1").arg(u), type, type % 100, -1});
    }
    Exec(db, QStringLiteral("CREATE TABLE Zones (ID SHORT, UnitID SHORT, Zone SHORT, Name TEXT(32), Loadtype SHORT)"));
    Exec(db, QStringLiteral("CREATE TABLE Scenes (ID SHORT, UnitID SHORT, Scene SHORT, Name TEXT(32), Fade SHORT)"));
    Exec(db, QStringLiteral("CREATE TABLE Presets (SceneID SHORT, ZoneID SHORT, Intensity SHORT)"));
    // Scene IDs run on across the units, seventeen to each: unit 3 starts at (3 - 1) * 17 + 1 =
    // 35, and the last scene of unit 8 is 136. The presets below use the same formula, so the two
    // must change together. The template gets these rows as well.
    for (int u = 1; u <= 8; ++u)
        for (int s = 1; s <= 17; ++s)
            Insert(db, QStringLiteral("Scenes"),
                   {QStringLiteral("ID"), QStringLiteral("UnitID"), QStringLiteral("Scene"), QStringLiteral("Name"),
                    QStringLiteral("Fade")},
                   {(u - 1) * 17 + s, u, s, s == 17 ? QStringLiteral("OFF SCENE") : QStringLiteral("SCENE %1").arg(s), 0});
    if (withUnits) {
        // Zone IDs also run on across the units: 1 to 4 belong to unit 1 and 5 to 8 to unit 3.
        int zoneId = 0;
        for (int u : {1, 3}) {
            for (int z = 1; z <= 4; ++z) {
                ++zoneId;
                // One zone, the fourth of unit 1, has load type 16. Its preset for scene 17, the
                // off scene, is -1 where the other zones have 0.
                const int loadType = (u == 1 && z == 4) ? 16 : 1;
                Insert(db, QStringLiteral("Zones"),
                       {QStringLiteral("ID"), QStringLiteral("UnitID"), QStringLiteral("Zone"), QStringLiteral("Name"),
                        QStringLiteral("Loadtype")},
                       {zoneId, u, z, QStringLiteral("ZONE %1").arg(z), loadType});
                // Before 2.92, and without a revision, a zone has no preset for scene 17 although
                // the Scenes table lists that scene. That makes 8 * 16 = 128 presets instead of 8
                // * 17 = 136.
                const int lastScene = (rev1 || revision < 0 || rev < 2.92f) ? 16 : 17;
                for (int s = 1; s <= lastScene; ++s)
                    Insert(db, QStringLiteral("Presets"),
                           {QStringLiteral("SceneID"), QStringLiteral("ZoneID"), QStringLiteral("Intensity")},
                           {(u - 1) * 17 + s, zoneId, s == 17 ? (loadType == 16 ? -1 : 0) : 50});
            }
        }
    }

    // The oldest layout has accessories without an address or type, an empty Scripts table, and no
    // Buttons, Panels or Dimmers.
    if (rev1) {
        Exec(db, QStringLiteral("CREATE TABLE Accessories (ID LONG, Name TEXT(32))"));
        Insert(db, QStringLiteral("Accessories"), {QStringLiteral("ID"), QStringLiteral("Name")}, {1, QStringLiteral("OLD")});
        Exec(db, QStringLiteral("CREATE TABLE Scripts ([index] SHORT, Name TEXT(32))"));
    } else {
        // The defaults matter, because the rows below name three columns and leave Type and
        // Function to become 0 rather than Null.
        Exec(db, QStringLiteral("CREATE TABLE Accessories (ID LONG, Address SHORT DEFAULT 0, Name TEXT(32), [Type] SHORT "
                                "DEFAULT 0, [Function] SHORT DEFAULT 0, ") +
                     TalkTo(QStringLiteral("YESNO")) + QLatin1Char(')'));
        // A file without a revision counts as a new one here and gets 24, although its presets
        // follow the older count.
        const int lastAccessory = (revision >= 0 && rev < 2.92f) ? 15 : 24;
        for (int n = 1; n <= lastAccessory; ++n)
            Insert(db, QStringLiteral("Accessories"), {QStringLiteral("ID"), QStringLiteral("Address"), QStringLiteral("Name")},
                   {n, n, QStringLiteral("ACC %1").arg(n)});
        // Holds for exactly 2.0 and 2.1; a revision of 2.5, say, already has byte columns. The
        // same flag widens the circuit texts of Dimmers further down.
        const bool booleanButtons = rev == 2.0f || rev == 2.1f;
        Exec(db, QStringLiteral("CREATE TABLE Buttons (AccessoryID SHORT DEFAULT 0, ButtonLabel TEXT(16), Button SHORT "
                                "DEFAULT 0, ") +
                     TalkTo(booleanButtons ? QStringLiteral("YESNO") : QStringLiteral("BYTE DEFAULT 0")) + QLatin1Char(')'));
        // ID3 is switched on in the form its column type can hold: -1 in a yes/no column, 255 in a
        // byte, which has no negative numbers.
        Insert(db, QStringLiteral("Buttons"),
               {QStringLiteral("AccessoryID"), QStringLiteral("Button"), QStringLiteral("ID3"), QStringLiteral("ID5")},
               {2, 1, booleanButtons ? -1 : 255, 0});
        Exec(db, QStringLiteral("CREATE TABLE Panels (ID SHORT DEFAULT 0, Address SHORT DEFAULT 0, CircuitCount SHORT "
                                "DEFAULT 0, PanelName TEXT(32))"));
        // The CircuitCount of 2 matches the two Dimmers rows added below for panel 1.
        Insert(db, QStringLiteral("Panels"),
               {QStringLiteral("ID"), QStringLiteral("Address"), QStringLiteral("CircuitCount"), QStringLiteral("PanelName")},
               {1, 1, 2, QStringLiteral("PANEL 1")});
        // 2.0 and 2.1 allow 50 characters in both texts; the other revisions allow 8 for the
        // number and 16 for the name.
        const int numberSize = booleanButtons ? 50 : 8;
        const int nameSize = booleanButtons ? 50 : 16;
        Exec(db, QStringLiteral("CREATE TABLE Dimmers (Panel SHORT DEFAULT 1, Dimmer SHORT DEFAULT 1, LoadType SHORT "
                                "DEFAULT 0, UnitID SHORT DEFAULT 0, ZoneID SHORT DEFAULT 0, CircuitNumber TEXT(%1), "
                                "CircuitName TEXT(%2))")
                     .arg(numberSize)
                     .arg(nameSize));
        Insert(db, QStringLiteral("Dimmers"),
               {QStringLiteral("Panel"), QStringLiteral("Dimmer"), QStringLiteral("CircuitNumber"), QStringLiteral("CircuitName")},
               {1, 1, QStringLiteral("1A"), QStringLiteral("Hall")});
        Insert(db, QStringLiteral("Dimmers"),
               {QStringLiteral("Panel"), QStringLiteral("Dimmer"), QStringLiteral("CircuitNumber"), QStringLiteral("CircuitName")},
               {1, 2, QStringLiteral("1B"), QStringLiteral("Stairs")});
    }

    Exec(db, QStringLiteral("CREATE TABLE Schedules ([Index] SHORT, Name TEXT(32))"));
    const char* scheduleNames[] = {"Suspend", "Weekday", "Weekend", "Special 1", "Special 2"};
    // The position in the list is the schedule's index, so Suspend is 0 and Weekday is 1.
    for (int i = 0; i < 5; ++i)
        Insert(db, QStringLiteral("Schedules"), {QStringLiteral("Index"), QStringLiteral("Name")},
               {i, QLatin1String(scheduleNames[i])});
    // Both forms of the ending close the parenthesis; the oldest layout first adds a Script
    // column. Events and Calendars start without rows.
    Exec(db, QStringLiteral("CREATE TABLE Events ([Index] SHORT, Schedule SHORT, [Time] SHORT, [Type] SHORT, CommandID "
                            "SHORT, DeviceID SHORT") +
                 (rev1 ? QStringLiteral(", Script SHORT)") : QStringLiteral(")")));
    Exec(db, QStringLiteral("CREATE TABLE Calendars (horarium SHORT, [Month] SHORT, [Day] SHORT, Schedule SHORT)"));
    Exec(db, QStringLiteral("CREATE TABLE Weekmap (SUNDAY SHORT, MONDAY SHORT, TUESDAY SHORT, WEDNESDAY SHORT, THURSDAY "
                            "SHORT, FRIDAY SHORT, SATURDAY SHORT)"));
    Exec(db, QStringLiteral("INSERT INTO Weekmap VALUES (0, 1, 1, 1, 1, 1, 0)"));
    Exec(db, QStringLiteral("CREATE TABLE SuperSequence (Event SHORT, Scene SHORT, Units SHORT, Dwell SHORT)"));
    // Of the 61 rows, the last alone has a scene, 255; the others hold Null. The import test that
    // counts the scenes still present expects exactly this one.
    for (int e = 1; e <= 61; ++e)
        Insert(db, QStringLiteral("SuperSequence"), {QStringLiteral("Event"), QStringLiteral("Scene")},
               {e, e == 61 ? QVariant(255) : QVariant()});
    Exec(db, QStringLiteral("CREATE TABLE SQ_Control (Address SHORT, [Type] SHORT, [START] SHORT, [PAUSE] SHORT, [RESUME] SHORT)"));
    Exec(db, QStringLiteral("INSERT INTO SQ_Control VALUES (0, 0, 0, 0, 0)"));
    Exec(db, QStringLiteral("CREATE TABLE TC_Control (Address SHORT, [Type] SHORT, [ON] SHORT, [OFF] SHORT)"));
    Exec(db, QStringLiteral("INSERT INTO TC_Control VALUES (0, 0, 0, 0)"));

    // Shared by both layouts of Cities. It ends without a comma or parenthesis, which the two
    // statements below add.
    const QString place = QStringLiteral(
        "Latitude SHORT, Longitude SHORT, DLS_StartMonth SHORT, DLS_EndMonth SHORT, DLS_StartMonthDay SHORT, "
        "DLS_EndMonthDay SHORT, DLS_StartWeekDay SHORT, DLS_EndWeekDay SHORT, DLS_StartTime SHORT, DLS_EndTime SHORT, "
        "DLS_DeltaTime SHORT, Reference SHORT");
    // The oldest layout keeps the place and time zone as text; the later one refers to state,
    // country and time zone by ID.
    if (rev1) {
        Exec(db, QStringLiteral("CREATE TABLE Cities (Name TEXT(64), TimeZone TEXT(32), City TEXT(64), ") + place + QLatin1Char(')'));
        Insert(db, QStringLiteral("Cities"), {QStringLiteral("Name"), QStringLiteral("TimeZone"), QStringLiteral("Latitude")},
               {QStringLiteral("Springfield, IL"), QStringLiteral("Central"), 398});
        // Without a WHERE this changes the whole table, which holds the single row just added. The
        // daylight saving dates stay Null.
        Exec(db, QStringLiteral("UPDATE Cities SET Longitude = -896, DLS_DeltaTime = 0, Reference = 90"));
    } else {
        Exec(db, QStringLiteral("CREATE TABLE Cities (ID SHORT, City TEXT(64), StateID SHORT, CountryID SHORT, TimezoneID "
                                "SHORT, ") +
                     place + QLatin1Char(')'));
        Insert(db, QStringLiteral("Cities"), {QStringLiteral("ID"), QStringLiteral("City"), QStringLiteral("StateID"),
                                              QStringLiteral("CountryID"), QStringLiteral("TimezoneID")},
               {0, QStringLiteral("Nowhere"), 0, 0, 0});
        // A location of the user's own, as the template's: no position, no daylight saving.
        Exec(db, QStringLiteral("UPDATE Cities SET Latitude = 0, Longitude = 0, DLS_DeltaTime = 0, Reference = 0"));
    }

    db.CreateQueryDef(QStringLiteral("ZonesByUnit"), QStringLiteral("SELECT * FROM Zones"));
    db.CreateQueryDef(QStringLiteral("ScenesByUnit"), QStringLiteral("SELECT * FROM Scenes"));
    // In a built project this finds units 1 and 3; in the template, where the types are 0, it
    // finds none.
    db.CreateQueryDef(QStringLiteral("ActiveUnitsInSystem"), QStringLiteral("SELECT ID, Address, Name FROM Units WHERE [Type] > 0"));
    // The oldest layout and revision 2.0 lack this query. Its test on the type keeps 6504, since
    // 6504 MOD 1000 is 504, and drops 1106, which leaves 106.
    if (!rev1 && rev != 2.0f)
        db.CreateQueryDef(QStringLiteral("KPXUnitsInSystem"),
                          QStringLiteral("SELECT DISTINCTROW Units.Name, Units.ID, Units.Address, Units.Available, Units.PLL, "
                                         "Units.ZoneOverride, Units.Type From Units Where ((Units.Available = -1 ) And "
                                         "((Units.Type MOD 1000) > 500)) ORDER BY Units.ID;"));
    batch.Commit();
    db.Close();
}

// Knows the two unit types that BuildProjectFile installs and 6104, the type that 6504 becomes
// when a project is converted. The tables after Korvans are created empty, so a test that needs
// catalog entries for remotes, interfaces or load types must add them or use the shipped files.
void BuildCatalog(const QString& path) {
    QFile::remove(path);
    Database db = jet::Workspace::Default().CreateDatabase(path);
    FixtureBatch batch;
    Exec(db, QStringLiteral("CREATE TABLE Korvans (ID SHORT, Catalog TEXT(32), Family SHORT, ProjectType SHORT)"));
    // Gives the type 0 of an empty address a row to match.
    Exec(db, QStringLiteral("INSERT INTO Korvans VALUES (0, '(none)', 0, 0)"));
    Exec(db, QStringLiteral("INSERT INTO Korvans VALUES (6504, 'QTV-65-4', 65, 1)"));
    Exec(db, QStringLiteral("INSERT INTO Korvans VALUES (1106, 'QTV-11-6', 11, 2)"));
    Exec(db, QStringLiteral("INSERT INTO Korvans VALUES (6104, 'QTV-61-4', 61, 2)"));
    // Remotes and Interfaces have the same columns, so one statement serves both.
    for (const char* t : {"Remotes", "Interfaces"})
        Exec(db, QStringLiteral("CREATE TABLE %1 (ID SHORT, Catalog TEXT(32), Description TEXT(64), Family SHORT, "
                                "RemotesOrder SHORT, FunctionSummary TEXT(64))")
                     .arg(QLatin1String(t)));
    Exec(db, QStringLiteral("CREATE TABLE Functions (ID SHORT, [Function] TEXT(32), ButtsToDefine SHORT, DIPsetting SHORT, "
                            "CaptionDisplay TEXT(32))"));
    Exec(db, QStringLiteral("CREATE TABLE RemoteFunction (RemoteID SHORT, FunctionID SHORT, rruResponse SHORT, RFOrder SHORT)"));
    Exec(db, QStringLiteral("CREATE TABLE InterfaceFunction (InterfaceID SHORT, FunctionID SHORT, rruResponse SHORT, RFOrder SHORT)"));
    Exec(db, QStringLiteral("CREATE TABLE LoadTypes (ID SHORT, SetValue SHORT, Abbrev TEXT(8), ProgramOrder SHORT)"));
    Exec(db, QStringLiteral("CREATE TABLE CSLoadType (LoadTypeNumber SHORT, Abbrev TEXT(8), CSDisplay TEXT(32), DisplayOrder SHORT)"));
    Exec(db, QStringLiteral("CREATE TABLE BtnGroupDisplay (FunctionID SHORT, GroupNum SHORT, Display TEXT(32))"));
    batch.Commit();
    db.Close();
}

// Country, State, Timezones and Cities refer to one another by ID, and row 0 in the first three is
// the "None" that a city without such an entry points to. The import tests rely on these IDs and
// on the order of the cities, so add new rows at the end.
void BuildCitiesCatalog(const QString& path) {
    QFile::remove(path);
    Database db = jet::Workspace::Default().CreateDatabase(path);
    FixtureBatch batch;
    Exec(db, QStringLiteral("CREATE TABLE Country (ID SHORT, Name TEXT(64))"));
    Exec(db, QStringLiteral("INSERT INTO Country VALUES (0, 'None')"));
    Exec(db, QStringLiteral("INSERT INTO Country VALUES (1, 'United States')"));
    Exec(db, QStringLiteral("INSERT INTO Country VALUES (2, 'France')"));
    Exec(db, QStringLiteral("CREATE TABLE State (ID SHORT, CountryID SHORT, Name TEXT(64))"));
    Exec(db, QStringLiteral("INSERT INTO State VALUES (0, 0, 'None')"));
    Exec(db, QStringLiteral("INSERT INTO State VALUES (1, 1, 'Massachusetts')"));
    Exec(db, QStringLiteral("INSERT INTO State VALUES (2, 1, 'Illinois')"));
    Exec(db, QStringLiteral("CREATE TABLE Timezones (ID SHORT, Name TEXT(64), Reference SHORT)"));
    Exec(db, QStringLiteral("INSERT INTO Timezones VALUES (0, 'None', 0)"));
    Exec(db, QStringLiteral("INSERT INTO Timezones VALUES (1, 'Eastern', 75)"));
    Exec(db, QStringLiteral("INSERT INTO Timezones VALUES (2, 'Central', 90)"));
    // Reference and Longitude have opposite signs: Reference is positive to the west, 75 for
    // Eastern, while a western Longitude such as -726 is negative.
    Exec(db, QStringLiteral("INSERT INTO Timezones VALUES (3, 'Central European', -15)"));
    Exec(db, QStringLiteral("CREATE TABLE Cities (ID SHORT, City TEXT(64), StateID SHORT, CountryID SHORT, TimezoneID SHORT, "
                            "Latitude SHORT, Longitude SHORT)"));
    Exec(db, QStringLiteral("INSERT INTO Cities VALUES (0, 'User Defined Location', 0, 0, 0, 0, 0)"));
    // Stands before the plain Springfield on purpose of the search by part of a name: the import
    // of "springfield, IL" is expected to end at ID 1, the first city containing the text.
    Exec(db, QStringLiteral("INSERT INTO Cities VALUES (1, 'West Springfield', 1, 1, 1, 421, -726)"));
    Exec(db, QStringLiteral("INSERT INTO Cities VALUES (2, 'Springfield', 2, 1, 2, 398, -896)"));
    Exec(db, QStringLiteral("INSERT INTO Cities VALUES (3, 'Lyon', 0, 2, 3, 457, 48)"));
    // The name is bound as a parameter, because its apostrophe would end a quoted SQL text.
    Exec(db, QStringLiteral("INSERT INTO Cities VALUES (4, ?, 2, 1, 2, 386, -899)"), {QStringLiteral("O'Fallon")});
    batch.Commit();
    db.Close();
}

// Uses a connection of its own and closes it before returning, so the file is not held open
// between two checks.
QVariant Scalar(const QString& dbPath, const QString& sql) {
    Database db = jet::Workspace::Default().OpenDatabase(dbPath, false, true);
    const QVariant v = db.Lookup(sql);
    db.Close();
    return v;
}

// Needs an open project. It sees changes that have not been saved yet, which Scalar on the
// project's path would not show.
QVariant Value(const QString& sql) { return gProjectDB.Lookup(sql); }

// Sends the text as key presses, so the box handles it as a user's typing, with its validator and
// textEdited signal, which setText would not emit. The key code is unknown, so the box goes by the
// character alone. sendEvent returns after the event is handled, so the text is in place when this
// ends.
void Type(QLineEdit* box, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
    }
}

// The table and condition go into the statement as they are, so reserved words must come
// bracketed. An empty condition counts the whole table.
int Count(const QString& dbPath, const QString& table, const QString& where) {
    return Scalar(dbPath, QStringLiteral("SELECT Count(*) FROM ") + table + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where))
        .toInt();
}

// A file that cannot be opened gives the same empty result as a file with no content.
QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ---- The program and working folders ----------------------------------------------------------

void ProjectTest::SetUp() {
    // Remembered because the current folder belongs to the whole process; TearDown goes back to
    // it.
    cwd_ = QDir::currentPath();
    app_ = std::make_unique<QTemporaryDir>();
    work_ = std::make_unique<QTemporaryDir>();
    docs_ = std::make_unique<QTemporaryDir>();
    // A failed ASSERT in SetUp makes the framework skip the test body, though TearDown still runs.
    ASSERT_TRUE(app_->isValid() && work_->isValid() && docs_->isValid());
    gAppPath = app_->path() + QLatin1Char('/');
    // Both folder globals end in a slash, because file names are appended to them directly, as for
    // online.mdb below. The "work" subfolder is not created here.
    gWorkDir = work_->path() + QStringLiteral("/work/");
    gTemplatePath = App(QStringLiteral("mt_kpx.mdb"));
    gOnlineDBPath = gWorkDir + QStringLiteral("online.mdb");
    gAppVersion = QStringLiteral("4.0");
    gAppTitle = QStringLiteral("Korvan TAVINOR");
    // The commands run inside the main window, as in the program (its Load clears gSaved's state).
    mdiStart::SetEndProgram([] {});
    ASSERT_NE(mdiStart::Get(), nullptr);
    // Comes after the window, whose loading touches gSaved, so that the test starts from the reset
    // state.
    ResetProjectState();
    // The name in gTemplatePath is what makes BuildProjectFile leave out the zones and presets.
    BuildProjectFile(gTemplatePath, QStringLiteral("KPX"), 4.0);
    BuildCatalog(App(QStringLiteral("korvns.mdb")));
    BuildCitiesCatalog(App(QStringLiteral("CITIES.MDB")));
}

// Runs while the temporary folders still exist; they are removed with the fixture object
// afterwards. The process must have left them by then, since some systems refuse to delete a
// current folder.
void ProjectTest::TearDown() {
    ResetProjectState();
    QDir::setCurrent(cwd_);
    // The pointer is shared by the whole program, so a busy pointer left by one test would carry
    // into the next.
    ui::SetMousePointer(ui::vbDefault);
}

QString ProjectTest::App(const QString& name) const { return QDir(app_->path()).filePath(name); }
// Follows the global rather than work_, so it stays right for a test that moves gWorkDir.
QString ProjectTest::Work(const QString& name) const { return QDir(gWorkDir).filePath(name); }
QString ProjectTest::Docs(const QString& name) const { return QDir(docs_->path()).filePath(name); }

QString ProjectTest::MakeTextFile(const QString& name, const QByteArray& content) const {
    const QString path = Docs(name);
    QFile f(path);
    // EXPECT rather than ASSERT, because ASSERT can be used only in a function that returns
    // nothing. The file is flushed and closed when f goes out of scope.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
    return path;
}

QString ProjectTest::MakeProject(const QString& name, const QString& fileType, double revision) {
    const QString path = Docs(name);
    BuildProjectFile(path, fileType, revision);
    return path;
}

// Returns nothing so that ASSERT can be used. A failure ends this helper but not the test that
// called it, which goes on to its next line.
void ProjectTest::OpenQuietly(const QString& path) {
    ASSERT_EQ(OpenProjectFile(path), OpenOutcome::Opened);
}

// Replaces the built template and catalogs with the real ones, and returns false when one is
// absent or cannot be copied. The files are handled in turn, so a false result may leave some
// already replaced.
bool ProjectTest::UseShippedData() {
    const QDir shipped(QStringLiteral(TAV_TEST_APP_DIR));
    for (const char* name : {"mt_kpx.mdb", "korvns.mdb", "CITIES.MDB"}) {
        const QString from = shipped.filePath(QLatin1String(name));
        if (!QFileInfo::exists(from)) return false;
        // QFile::copy does not overwrite, so the file built by SetUp has to go first.
        QFile::remove(App(QLatin1String(name)));
        if (!QFile::copy(from, App(QLatin1String(name)))) return false;
    }
    return true;
}

// Lists the working files by name pattern. The import tests expect exactly one while a project is
// open, which shows that a refused import left none behind. A folder that does not exist gives an
// empty list.
QStringList ProjectTest::WorkingCopies() const {
    return QDir(gWorkDir).entryList({QStringLiteral("~tav*.tmp")}, QDir::Files);
}
