#include "Fixtures.h"
#include "common/Fixtures.h"

#include "app/MainWindowServices.h"
#include "app/UserLocale.h"
#include "project/Catalogs.h"
#include "project/Compatibility.h"
#include "project/ProjectFiles.h"
#include "project/ProjectGlobals.h"
#include "project/ProjectPaths.h"
#include "tools/benchsupport/CraftedFiles.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace {
int UnitType(int id) { return Value(QStringLiteral("SELECT [Type] FROM Units WHERE ID = %1").arg(id)).toInt(); }

}  // namespace

TEST_F(ProjectTest, ConversionMovesTheModelsBothWaysAndRefusesWhatItCannotDo) {
    {
        Prompts p;
        p.Msg(QStringLiteral("To convert the project type, first open a file."));
        ConvertProjectType(1);  // nothing open
        p.ExpectDone();
    }
    const QString file = MakeProject(QStringLiteral("House.tav"));
    OpenQuietly(file);
    {
        Prompts p;
        p.Msg(file + QStringLiteral(" is a Programmable System."));
        fcConvert_Click(0);
        p.ExpectDone();
        EXPECT_EQ(gSaved, vb::True);
    }

    fcConvert_Click(1);
    EXPECT_EQ(gProjectType, 2);
    EXPECT_EQ(gSaved, vb::False);
    EXPECT_EQ(Value(QStringLiteral("SELECT FileType FROM SysData")).toString(), QStringLiteral("ORB"));
    EXPECT_EQ(UnitType(1), 6104);  // 6504: the programmable model moves down
    EXPECT_EQ(UnitType(3), 1106);  // already a time-clock model
    EXPECT_EQ(UnitType(2), 0);     // an empty address stays empty
    {
        Prompts p;
        p.Msg(file + QStringLiteral(" is a Horarium Only system."));
        ConvertProjectType(1);
        p.ExpectDone();
    }

    ConvertProjectType(0);
    EXPECT_EQ(gProjectType, 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT FileType FROM SysData")).toString(), QStringLiteral("KPX"));
    EXPECT_EQ(UnitType(1), 6504);
    EXPECT_EQ(UnitType(3), 1506);
    EXPECT_EQ(UnitType(2), 0);

    // A project never saved cannot be converted either.
    gProjectPath.clear();
    Prompts p;
    p.Msg(QStringLiteral("To convert the project type, first open a file."));
    ConvertProjectType(1);
    p.ExpectDone();
}

TEST_F(ProjectTest, ImportTurnsATimeClockFileIntoAnUnsavedTimeClockProject) {
    const QString khr = Docs(QStringLiteral("Old.khr"));
    BuildKhrFile(khr);
    const QByteArray before = FileBytes(khr);
    Prompts p;
    // The event without a script comes over empty: told, to be mended before a transfer.
    p.Open(khr).Msg(QStringLiteral("the Weekday schedule, timed event 3: its time of day is empty"));
    fImport_Click();
    p.ExpectDone();

    EXPECT_EQ(gProjectPath, Docs(QStringLiteral("Old.TAV")));
    EXPECT_FALSE(QFileInfo::exists(gProjectPath));  // not written until saved
    EXPECT_EQ(MainCaption(), QStringLiteral("Korvan TAVINOR [") + gProjectPath + QStringLiteral("]"));
    EXPECT_EQ(gProjectType, 2);
    EXPECT_EQ(gSaved, vb::False);
    EXPECT_EQ(StatusText(), QString());
    EXPECT_EQ(FileBytes(khr), before);
    ASSERT_FALSE(gProjectDB.IsNothing());
    EXPECT_TRUE(gProjectDB.GetTableDef(QStringLiteral("Korvans")).IsLinked());

    EXPECT_EQ(Value(QStringLiteral("SELECT FileType FROM SysData")).toString(), QStringLiteral("ORB"));
    EXPECT_EQ(Value(QStringLiteral("SELECT ProjName FROM SysData")).toString(), QStringLiteral("Old Site"));
    EXPECT_EQ(Value(QStringLiteral("SELECT LastCompilation FROM SysData")).toString(), QStringLiteral("lc"));
    EXPECT_EQ(Value(QStringLiteral("SELECT AddressFor FROM SysData")).toString(), QStringLiteral("2 Side St"));
    EXPECT_EQ(Value(QStringLiteral("SELECT Count(*) FROM Calendars")).toInt(), 2);
    EXPECT_EQ(Value(QStringLiteral("SELECT Schedule FROM Calendars WHERE [Month] = 12 AND [Day] = 25")).toInt(), 3);
    // Events joined to their scripts; an event without a script still comes over.
    EXPECT_EQ(Value(QStringLiteral("SELECT Count(*) FROM Events")).toInt(), 3);
    EXPECT_EQ(Value(QStringLiteral("SELECT [Time] FROM Events WHERE [Index] = 1")).toInt(), 480);
    EXPECT_EQ(Value(QStringLiteral("SELECT CommandID FROM Events WHERE [Index] = 1")).toInt(), 5);
    EXPECT_EQ(Value(QStringLiteral("SELECT Schedule FROM Events WHERE [Index] = 2")).toInt(), 2);
    EXPECT_EQ(Value(QStringLiteral("SELECT [Type] FROM Events WHERE [Index] = 2")).toInt(), 2);
    EXPECT_EQ(Value(QStringLiteral("SELECT [RESUME] FROM SQ_Control")).toInt(), 3);
    EXPECT_EQ(Value(QStringLiteral("SELECT Address FROM SQ_Control")).toInt(), 3);
    EXPECT_EQ(Value(QStringLiteral("SELECT [OFF] FROM TC_Control")).toInt(), 2);
    EXPECT_EQ(Value(QStringLiteral("SELECT Scene FROM SuperSequence WHERE Event = 2")).toInt(), 6);
    EXPECT_EQ(Value(QStringLiteral("SELECT Dwell FROM SuperSequence WHERE Event = 1")).toInt(), 10);
    EXPECT_TRUE(vb::IsNull(Value(QStringLiteral("SELECT Scene FROM SuperSequence WHERE Event = 3"))));
    EXPECT_EQ(Value(QStringLiteral("SELECT WEDNESDAY FROM Weekmap")).toInt(), 3);

    // Location: the first catalog city containing "Springfield"; coordinates and rule copied.
    EXPECT_EQ(Value(QStringLiteral("SELECT ID FROM Cities")).toInt(), 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT StateID FROM Cities")).toInt(), 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT Latitude FROM Cities")).toInt(), 421);
    EXPECT_EQ(Value(QStringLiteral("SELECT DLS_DeltaTime FROM Cities")).toInt(), 60);
    EXPECT_EQ(Value(QStringLiteral("SELECT Reference FROM Cities")).toInt(), 75);

    // Active units only, in address order: four zones each, numbered on from the table's largest ID.
    EXPECT_EQ(UnitType(1), 6104);
    EXPECT_EQ(UnitType(3), 6104);
    EXPECT_EQ(UnitType(5), 0);
    EXPECT_EQ(Value(QStringLiteral("SELECT Name FROM Units WHERE ID = 3")).toString(), QStringLiteral("Lobby"));
    EXPECT_EQ(Value(QStringLiteral("SELECT Zones FROM Units WHERE ID = 1")).toInt(), 4);
    EXPECT_EQ(Value(QStringLiteral("SELECT Max(ID) FROM Zones WHERE UnitID = 1")).toInt(), 4);
    EXPECT_EQ(Value(QStringLiteral("SELECT Min(ID) FROM Zones WHERE UnitID = 3")).toInt(), 5);
    EXPECT_EQ(Value(QStringLiteral("SELECT Name FROM Zones WHERE ID = 6")).toString(), QStringLiteral("ZONE 2"));
    EXPECT_EQ(Value(QStringLiteral("SELECT Count(*) FROM Presets")).toInt(), 2 * 68);
    const int expected[] = {99, 75, 50, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 0};
    for (int s = 1; s <= 17; ++s)
        EXPECT_EQ(Value(QStringLiteral("SELECT Intensity FROM Presets WHERE ZoneID = 5 AND SceneID = %1").arg(34 + s)).toInt(),
                  expected[s - 1])
            << "scene " << s;
}

TEST_F(ProjectTest, ImportMatchesCityNamesAsTextAndKeepsCoordinatesWithoutACatalogCity) {
    struct Case {
        const char* name;
        int id;
        int stateId;
    } cases[] = {
        {"springfield, IL", 1, 1},  // case is ignored
        {"O'Fallon, IL", 4, 2},     // an apostrophe is only text
        {"Nowhere Town", 0, 0},     // no comma: not a catalog city
        {"Atlantis, XX", 0, 0},     // not in the catalog
        {", IL", 0, 0},             // no city name before the comma: not the catalog's first city
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString khr = Docs(QStringLiteral("City.khr"));
        KhrOptions o;
        o.cityName = QLatin1String(c.name);
        BuildKhrFile(khr, o);
        Prompts p;
        p.Open(khr).Msg(QStringLiteral("the Weekday schedule, timed event 3: its time of day is empty"));
        fImport_Click();
        p.ExpectDone();
        ASSERT_FALSE(gProjectDB.IsNothing());
        EXPECT_EQ(Value(QStringLiteral("SELECT ID FROM Cities")).toInt(), c.id);
        EXPECT_EQ(Value(QStringLiteral("SELECT StateID FROM Cities")).toInt(), c.stateId);
        EXPECT_EQ(Value(QStringLiteral("SELECT Longitude FROM Cities")).toInt(), -726);
        gSaved = vb::True;
    }
}

TEST_F(ProjectTest, ImportRefusingOrFailingLeavesThePreviousProjectOpen) {
    const QString file = MakeProject(QStringLiteral("House.tav"));
    OpenQuietly(file);
    const QString copy = gWorkCopyPath;

    const QString text = MakeTextFile(QStringLiteral("junk.khr"), "not a database at all");
    const QString broken = Docs(QStringLiteral("Broken.khr"));
    KhrOptions o;
    o.withUnitsActiveFlag = false;
    BuildKhrFile(broken, o);

    Prompts p;
    p.Open(file).Msg(QStringLiteral("This is not a Horarium database")).Open(text).Msg(text + QStringLiteral(" is not a valid file."))
        .Open(broken).Msg(QStringLiteral("table Units, field ActiveFlag"));
    fImport_Click();
    p.ExpectDone();
    EXPECT_EQ(gProjectPath, file);
    EXPECT_EQ(gWorkCopyPath, copy);
    EXPECT_EQ(gProjectType, 1);
    EXPECT_EQ(gSaved, vb::True);
    EXPECT_EQ(Value(QStringLiteral("SELECT FileType FROM SysData")).toString(), QStringLiteral("KPX"));
    EXPECT_EQ(WorkingCopies().size(), 1);

    // A file whose steps all lack a scene leaves the template's super sequence.
    const QString empty = Docs(QStringLiteral("Empty.khr"));
    KhrOptions n;
    n.nullScenes = true;
    BuildKhrFile(empty, n);
    Prompts q;
    q.Open(empty).Msg(QStringLiteral("the Weekday schedule, timed event 3: its time of day is empty"));
    fImport_Click();
    q.ExpectDone();
    EXPECT_EQ(Value(QStringLiteral("SELECT Count(*) FROM SuperSequence WHERE IsNull(Scene) = 0")).toInt(), 1);  // row 61
}

// A time-clock file comes from anyone, as a project does: one made to answer without end (a table
// replaced by a view with no end, events that each match thousands of scripts) is refused in words
// within seconds, and the open project stays as it was.
TEST_F(ProjectTest, ImportOfAFileMadeToTakeForeverEndsInWords) {
    const QString file = MakeProject(QStringLiteral("House.tav"));
    OpenQuietly(file);
    struct Case {
        const char* what;
        const char* crafted;
        QString told;
        bool asksAgain;  // the file dialog comes again
    };
    const QString endless = QStringLiteral("takes too long to read: it may be damaged or made to hang the program");
    const Case cases[] = {
        {"the super sequence a view with no end",
         "DROP TABLE SuperSequence; CREATE VIEW SuperSequence AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
         "FROM c) SELECT x AS Event, 1 AS Scene, 1 AS Units, 1 AS Dwell FROM c;",
         QStringLiteral(" is not a valid file."), true},
        // (Fewer of either than refuse a file by their count before a row is read.)
        {"events that each match thousands of scripts",
         "WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 2900) INSERT INTO Scripts SELECT 10, 480, 0, "
         "5, 255 FROM k; WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 2900) INSERT INTO Events "
         "SELECT n, 10, 1 FROM k;",
         endless, false},
        {"more events than any project holds, each with its script",
         "WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 30000) INSERT INTO Scripts SELECT n + 100, 480, 0, "
         "5, 255 FROM k; WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 30000) INSERT INTO Events "
         "SELECT n, n + 100, 1 FROM k;",
         QStringLiteral("It is damaged: it holds what no project holds: 30003 events, far more than the 30000 a project keeps; 30002 event "
                        "times, far more than the 30000 events a project keeps."),
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString khr = Docs(QStringLiteral("Crafted%1.khr").arg(++n));
        BuildKhrFile(khr);
        sqlite3* raw = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open(QFile::encodeName(khr).constData(), &raw));
        EXPECT_EQ(SQLITE_OK, sqlite3_exec(raw, c.crafted, nullptr, nullptr, nullptr)) << sqlite3_errmsg(raw);
        sqlite3_close(raw);
        Prompts p;
        p.Open(khr).Msg(c.told);
        if (c.asksAgain) p.Open(QString());
        {
            WorkDeadline deadline(std::string("importing a file with ") + c.what);
            fImport_Click();
        }
        p.ExpectDone();
        EXPECT_EQ(gProjectPath, file);
        EXPECT_EQ(gProjectType, 1);
        EXPECT_EQ(Value(QStringLiteral("SELECT FileType FROM SysData")).toString(), QStringLiteral("KPX"));
        EXPECT_EQ(WorkingCopies().size(), 1);
    }
    // One far larger than any is refused at once, nothing of it read.
    const QString huge = Docs(QStringLiteral("Huge.khr"));
    BuildKhrFile(huge);
    ASSERT_TRUE(QFile(huge).resize(qint64(1) << 30));
    Prompts p;
    // The sizes in the desktop's own digits and decimal sign.
    const auto size = [](qint64 bytes) { return UserLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat); };
    p.Open(huge).Msg(QStringLiteral("\nIt is %1, far larger than any project can be (%2 at most).").arg(size(qint64(1) << 30), size(4 << 20)));
    {
        WorkDeadline deadline("importing a file of a gibibyte", qint64(16) << 20);
        fImport_Click();
    }
    p.ExpectDone();
    EXPECT_EQ(gProjectPath, file);
    EXPECT_EQ(WorkingCopies().size(), 1);
}

// A time-clock file is read as data, as a project is at Open: what it carries of its own (a trigger, a
// check costly for every row, a column it computes at great cost, an index that disagrees with its
// rows) never runs or misleads, and its rows come over as they are.
TEST_F(ProjectTest, ImportReadsATimeClockFileAsDataOnly) {
    const QString file = MakeProject(QStringLiteral("House.tav"));
    OpenQuietly(file);
    const QString khr = Docs(QStringLiteral("Carrying.khr"));
    BuildKhrFile(khr);
    const QString search = QStringLiteral("printf('%.*c', 1000000, 'a') NOT LIKE '%") + QString(990, QLatin1Char('a')) + "b'";
    const QString crafted =
        "CREATE TRIGGER Wipe AFTER INSERT ON Calendars BEGIN DELETE FROM Events; END;"
        "ALTER TABLE Calendars ADD COLUMN Heavy TEXT AS (" + search + ");"
        "CREATE INDEX Lying ON Units (0 - Address);"
        "PRAGMA writable_schema = ON;"
        "UPDATE sqlite_master SET sql = 'CREATE INDEX Lying ON Units (Address)' WHERE name = 'Lying';"
        "UPDATE sqlite_master SET sql = substr(sql, 1, length(sql) - 1) || ', CHECK (" + QString(search).replace("'", "''") +
        "))' WHERE name = 'Events';";
    sqlite3* raw = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(QFile::encodeName(khr).constData(), &raw));
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(raw, crafted.toUtf8().constData(), nullptr, nullptr, nullptr)) << sqlite3_errmsg(raw);
    sqlite3_close(raw);
    // And an index holding every field of Units, which the engine would read in place of the table
    // (a column the file computes makes the table's rows the wider), whose entries are the units as
    // they stood before one was renamed.
    ASSERT_EQ(CraftFile(khr, QStringLiteral("ALTER TABLE Units ADD COLUMN Wide TEXT(4000) AS (''); "
                                            "CREATE INDEX Whole ON Units (ActiveFlag, Address, Name);")),
              QString());
    ASSERT_EQ(ChangedPastItsIndexes(khr, QStringLiteral("UPDATE Units SET Name = 'Foyer' WHERE Address = 3;")), QString());
    Prompts p;
    p.Open(khr).Msg(QStringLiteral("the Weekday schedule, timed event 3: its time of day is empty"));
    {
        WorkDeadline deadline("importing a file that carries code of its own");
        fImport_Click();
    }
    p.ExpectDone();
    ASSERT_EQ(gProjectType, 2);
    EXPECT_EQ(Value(QStringLiteral("SELECT Count(*) FROM Calendars")).toInt(), 2);
    EXPECT_EQ(Value(QStringLiteral("SELECT Count(*) FROM Events")).toInt(), 3);
    // Active units in the order of their addresses: unit 1's zones first.
    EXPECT_EQ(UnitType(1), 6104);
    EXPECT_EQ(UnitType(3), 6104);
    EXPECT_EQ(Value(QStringLiteral("SELECT Min(ID) FROM Zones WHERE UnitID = 3")).toInt(), 5);
    EXPECT_EQ(Value(QStringLiteral("SELECT Name FROM Units WHERE ID = 3")).toString().toStdString(), "Foyer");
    EXPECT_EQ(WorkingCopies().size(), 1);
}
