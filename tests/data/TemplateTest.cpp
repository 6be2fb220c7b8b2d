// The project template "mt_kpx.mdb" as the build makes it: its schema, fixed rows and stored queries.
#include "DataFiles.h"

#include <QSet>
#include <cmath>

using namespace datatest;

namespace {

// One expected field. The rows in Schema() fill these members by position, so changing their order
// breaks those rows. The name is an owned string because Flags builds names such as "ID3" at run
// time, while the other texts are literals.
struct FieldCase {
    std::string name;
    int type;
    int size;               // text size; 0 = not checked
    const char* defaultValue;  // "" = none
    // Compared for text fields alone; rows of other types carry false as a filler.
    bool allowZeroLength;
};

// The test pairs these fields with the table's own by index, so a field moved here, or in the
// template, shows up as a wrong name.
struct TableCase {
    const char* table;
    std::vector<FieldCase> fields;  // in the table's order
};

// Short names keep a field's row compact in the schema below. T also tells the test which fields
// get the text checks.
constexpr int B = jet::dbBoolean, Y = jet::dbByte, I = jet::dbInteger, L = jet::dbLong, S = jet::dbSingle,
              T = jet::dbText;

// ID1 .. ID8.
std::vector<FieldCase> Flags(int type, const char* def)
{
    std::vector<FieldCase> out;
    // Flags(Y, "0") gives ID1 to ID8 as byte fields with default "0". Their size stays 0, so it is
    // not checked.
    for (int n = 1; n <= 8; ++n)
        out.push_back({"ID" + std::to_string(n), type, 0, def, false});
    return out;
}

// The first list is taken by value because it is the copy that grows; the second goes behind it.
// Units thus gets its 8 own fields and then the 8 flags, 16 in all, in the order the file must
// have them.
std::vector<FieldCase> Join(std::vector<FieldCase> a, const std::vector<FieldCase>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The list is built on the first call and kept for the rest of the run, so the returned reference
// stays valid.
const std::vector<TableCase>& Schema()
{
    // A table or field added to the template needs its row here, since surplus ones fail the test
    // as well as missing ones. Defaults are written as text whatever the field's type, so the
    // integer 120 stands as "120".
    static const std::vector<TableCase> schema = {
        {"SysData", {{"FileType", T, 0, "", false}, {"RevNumber", S, 0, "", false},
                     {"ProjName", T, 0, "", true}, {"Description", T, 0, "", true},
                     {"LastModified", T, 0, "", true}, {"LastCompilation", T, 0, "", true},
                     {"LastDownload", T, 0, "", true}, {"PreNumber", T, 0, "", true},
                     {"DesignBy", T, 0, "", true}, {"CompanyBy", T, 0, "", true},
                     {"AddressBy", T, 0, "", true}, {"DesignFor", T, 0, "", true},
                     {"CompanyFor", T, 0, "", true}, {"AddressFor", T, 0, "", true},
                     {"T24ModeEnabled", I, 0, "0", false}, {"T24ModeScene", I, 0, "15", false},
                     {"T24ModeTimer", I, 0, "120", false}}},
        {"Units", Join({{"ID", I, 0, "", false}, {"Address", T, 0, "", true}, {"Name", T, 0, "", true},
                        {"Type", I, 0, "", false}, {"Zones", I, 0, "", false}, {"Available", B, 0, "", false},
                        {"PLL", I, 0, "", false}, {"ZoneOverride", I, 0, "", false}},
                       Flags(B, ""))},
        {"Zones", {{"ID", I, 0, "", false}, {"UnitID", I, 0, "", false}, {"Zone", I, 0, "", false},
                   {"Name", T, 0, "", false}, {"Loadtype", I, 0, "", false}}},
        {"Scenes", {{"ID", I, 0, "", false}, {"UnitID", I, 0, "", false}, {"Scene", I, 0, "", false},
                    {"Name", T, 0, "", false}, {"Fade", I, 0, "", false}}},
        {"Presets", {{"SceneID", I, 0, "", false}, {"ZoneID", I, 0, "", false}, {"Intensity", I, 0, "", false}}},
        {"Accessories", Join({{"ID", L, 0, "", false}, {"Address", I, 0, "0", false}, {"Name", T, 32, "", false},
                              {"Type", I, 0, "0", false}, {"Function", I, 0, "0", false}},
                             Flags(B, ""))},
        {"Buttons", Join({{"AccessoryID", I, 0, "0", false}, {"ButtonLabel", T, 16, "", false},
                          {"Button", I, 0, "0", false}},
                         Flags(Y, "0"))},
        {"Panels", {{"ID", I, 0, "0", false}, {"Address", I, 0, "0", false}, {"CircuitCount", I, 0, "0", false},
                    {"PanelName", T, 32, "", false}}},
        {"Dimmers", {{"Panel", I, 0, "1", false}, {"Dimmer", I, 0, "1", false}, {"LoadType", I, 0, "0", false},
                     {"UnitID", I, 0, "0", false}, {"ZoneID", I, 0, "0", false},
                     {"CircuitNumber", T, 8, "0", true}, {"CircuitName", T, 16, "0", true}}},
        {"Schedules", {{"Index", I, 0, "", false}, {"Name", T, 0, "", false}}},
        {"Events", {{"Index", I, 0, "", false}, {"Schedule", I, 0, "", false}, {"Time", I, 0, "", false},
                    {"Type", I, 0, "", false}, {"CommandID", I, 0, "", false}, {"DeviceID", I, 0, "", false}}},
        {"Calendars", {{"horarium", T, 0, "", true}, {"Month", I, 0, "", false}, {"Day", I, 0, "", false},
                       {"Schedule", I, 0, "", false}}},
        {"Weekmap", {{"SUNDAY", I, 0, "", false}, {"MONDAY", I, 0, "", false}, {"TUESDAY", I, 0, "", false},
                     {"WEDNESDAY", I, 0, "", false}, {"THURSDAY", I, 0, "", false}, {"FRIDAY", I, 0, "", false},
                     {"SATURDAY", I, 0, "", false}}},
        {"SuperSequence", {{"Event", I, 0, "", false}, {"Scene", I, 0, "", false}, {"Units", I, 0, "", false},
                           {"Dwell", I, 0, "", false}}},
        {"SQ_Control", {{"Address", I, 0, "", false}, {"Type", I, 0, "", false}, {"START", I, 0, "", false},
                        {"PAUSE", I, 0, "", false}, {"RESUME", I, 0, "", false}}},
        {"TC_Control", {{"Address", I, 0, "", false}, {"Type", I, 0, "", false}, {"ON", I, 0, "", false},
                        {"OFF", I, 0, "", false}}},
        {"Cities", {{"ID", I, 0, "", false}, {"City", T, 0, "", true}, {"StateID", I, 0, "", false},
                    {"CountryID", I, 0, "", false}, {"TimezoneID", I, 0, "", false}, {"Latitude", I, 0, "", false},
                    {"Longitude", I, 0, "", false}, {"DLS_StartMonth", I, 0, "", false},
                    {"DLS_EndMonth", I, 0, "", false}, {"DLS_StartMonthDay", I, 0, "", false},
                    {"DLS_EndMonthDay", I, 0, "", false}, {"DLS_StartWeekDay", I, 0, "", false},
                    {"DLS_EndWeekDay", I, 0, "", false}, {"DLS_StartTime", I, 0, "", false},
                    {"DLS_EndTime", I, 0, "", false}, {"DLS_DeltaTime", I, 0, "", false},
                    {"Reference", I, 0, "", false}}},
    };
    return schema;
}

// Brings a default into the form the schema uses. An invalid or null variant becomes a null
// string, which compares equal to an empty one, while a default of 0 becomes "0" and so stays
// distinct from no default.
QString DefaultText(const jet::Field& f)
{
    const QVariant v = f.DefaultValue();
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

// GoogleTest makes a new fixture for each test, so each one opens the template for itself and
// closes it afterwards.
class TemplateFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Checked before opening, so a template that was not built is reported as a missing file.
        // A fatal failure here also keeps the test body from running.
        ASSERT_TRUE(QFile::exists(AppFile(QStringLiteral("mt_kpx.mdb"))));
        db = OpenAppFile(QStringLiteral("mt_kpx.mdb"));
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp failed fatally, and then db was never opened, so it must
        // not be closed unconditionally.
        if (!db.IsNothing())
            db.Close();
    }
    jet::Database db;
};

}  // namespace

// Goes through the schema table by table, then compares the set of names the other way round to
// catch tables the schema does not know.
TEST_F(TemplateFile, HasEveryTableAndFieldWithTypeSizeDefaultAndZeroLength)
{
    QSet<QString> expectedTables;
    for (const TableCase& t : Schema()) {
        const QString table = QString::fromLatin1(t.table);
        // Table names are folded to lower case on both sides of the final comparison, so their
        // case does not matter. Field names below must match exactly.
        expectedTables << table.toLower();
        // Ends the test at a missing table, before its definition is asked for.
        ASSERT_TRUE(db.HasTable(table)) << t.table;
        const std::vector<jet::Field> fields = db.GetTableDef(table).Fields();
        // Must be fatal: the loop indexes t.fields by the position in the file's list, and a
        // longer file list would run past its end.
        ASSERT_EQ(fields.size(), t.fields.size()) << t.table;
        for (size_t i = 0; i < fields.size(); ++i) {
            const FieldCase& c = t.fields[i];
            const jet::Field& f = fields[i];
            // Adds a label such as "Units.PLL" to failures in this pass, which would otherwise
            // show two bare values.
            SCOPED_TRACE(std::string(t.table) + "." + c.name);
            EXPECT_EQ(f.Name(), QString::fromStdString(c.name));
            EXPECT_EQ(f.Type(), c.type);
            if (c.size) {
                EXPECT_EQ(f.Size(), c.size);
            }
            // A text field without a listed size still has a lower bound. SysData.ProjName may
            // have any size from 8 up, while Accessories.Name must be exactly 32.
            if (c.type == T && !c.size) {
                EXPECT_GE(f.Size(), 8);
            }
            // Both sides are text, so numeric and text defaults go through the same comparison.
            EXPECT_EQ(DefaultText(f), QString::fromLatin1(c.defaultValue));
            if (c.type == T) {
                EXPECT_EQ(f.AllowZeroLength(), c.allowZeroLength);
            }
        }
    }
    // The loop above proves that the listed tables exist; this set proves that there are no
    // others.
    QSet<QString> actual;
    for (const jet::TableDef& t : db.TableDefs())
        actual << t.Name().toLower();
    EXPECT_EQ(actual, expectedTables);
}

// Both tables must have exactly one index. As it is neither unique nor primary, it does not keep
// duplicate keys out.
TEST_F(TemplateFile, HasTheTwoNonUniqueIndexes)
{
    const struct {
        const char* table;
        // The list comparison respects order, so Dimmer before Panel would fail.
        QStringList fields;
    } cases[] = {{"Panels", {QStringLiteral("ID")}}, {"Dimmers", {QStringLiteral("Panel"), QStringLiteral("Dimmer")}}};
    for (const auto& c : cases) {
        const std::vector<jet::Index> indexes = db.GetTableDef(QString::fromLatin1(c.table)).Indexes();
        // Fatal because indexes[0] is read next, and an empty list has no such element.
        ASSERT_EQ(indexes.size(), 1u) << c.table;
        EXPECT_EQ(indexes[0].Name, QStringLiteral("Index1"));
        EXPECT_EQ(indexes[0].Fields, c.fields);
        EXPECT_FALSE(indexes[0].Unique);
        EXPECT_FALSE(indexes[0].Primary);
    }
}

// Single values are checked first by query, then Units, Scenes and Accessories are walked row by
// row. The counts hang together: 8 units with 17 scenes each make the 136 scenes, and 60 empty
// events plus number 61 make the 61 SuperSequence rows.
TEST_F(TemplateFile, FixedRows)
{
    const struct {
        const char* sql;
        QVariant expected;
    } cases[] = {
        {"SELECT Count(*) FROM SysData", 1},
        {"SELECT FileType FROM SysData", QStringLiteral("KPX")},
        {"SELECT T24ModeEnabled FROM SysData", 0},
        {"SELECT T24ModeScene FROM SysData", 15},
        {"SELECT T24ModeTimer FROM SysData", 120},
        {"SELECT Count(*) FROM Units", 8},
        {"SELECT Count(*) FROM Units WHERE Type = 0 AND Available = True AND Zones = 0", 8},
        {"SELECT Min(ID) FROM Units", 1},
        {"SELECT Max(ID) FROM Units", 8},
        {"SELECT Count(*) FROM Scenes", 136},
        {"SELECT Count(*) FROM Scenes WHERE Scene = 17 AND Name = 'OFF SCENE'", 8},
        {"SELECT Count(*) FROM Accessories", 24},
        {"SELECT Count(*) FROM Accessories WHERE ID = Address AND Type = 0 AND Function = 0", 24},
        {"SELECT Count(*) FROM Schedules", 5},
        {"SELECT Count(*) FROM Weekmap", 1},
        {"SELECT MONDAY FROM Weekmap", 1},
        {"SELECT SUNDAY FROM Weekmap", 2},
        {"SELECT Count(*) FROM SuperSequence", 61},
        {"SELECT Count(*) FROM SuperSequence WHERE Scene Is Null AND Event BETWEEN 1 AND 60", 60},
        {"SELECT Scene FROM SuperSequence WHERE Event = 61", 255},
        {"SELECT Count(*) FROM SQ_Control WHERE [Address] = 0", 1},
        {"SELECT Count(*) FROM TC_Control WHERE [Address] = 0", 1},
        {"SELECT Count(*) FROM Cities", 1},
        {"SELECT ID FROM Cities", 0},
        {"SELECT Count(*) FROM Zones", 0},
        {"SELECT Count(*) FROM Presets", 0},
        {"SELECT Count(*) FROM Buttons", 0},
        {"SELECT Count(*) FROM Panels", 0},
        {"SELECT Count(*) FROM Dimmers", 0},
        {"SELECT Count(*) FROM Events", 0},
        {"SELECT Count(*) FROM Calendars", 0},
    };
    for (const auto& c : cases) {
        // Compared as text, so the integer type a count comes back in does not matter. A null
        // answer turns into empty text and therefore does not pass for 0.
        EXPECT_EQ(db.Lookup(QString::fromLatin1(c.sql)).toString(), c.expected.toString()) << c.sql;
    }

    // The revision is the program's own, so opening a new project runs no upgrade step.
    const float rev = db.Lookup(QStringLiteral("SELECT RevNumber FROM SysData")).toFloat();
    // RevNumber is a single-precision field, so it is read as a float and compared with a few
    // rounding steps of tolerance.
    EXPECT_FLOAT_EQ(rev, 4.0f);
    EXPECT_GE(rev, 3.2f);

    // A free unit row holds its own address; nothing talks to anything yet.
    jet::Recordset units = db.OpenRecordset(QStringLiteral("SELECT * FROM Units ORDER BY ID"), jet::dbOpenSnapshot);
    // The id and the row advance together, which works because the query sorts by ID. The end
    // check is fatal so that no value is read past the last row.
    for (int id = 1; id <= 8; ++id, units.MoveNext()) {
        ASSERT_FALSE(units.AtEOF());
        EXPECT_EQ(units.Value(QStringLiteral("ID")).toInt(), id);
        // Address is a text field, so the number is turned into text: unit 3 holds "3".
        EXPECT_EQ(units.Value(QStringLiteral("Address")).toString(), QString::number(id));
        EXPECT_TRUE(units.Value(QStringLiteral("Available")).toBool());
        // These are the flag fields ID1 to ID8, not the ID column checked above; all of them start
        // cleared.
        for (int n = 1; n <= 8; ++n) {
            EXPECT_FALSE(units.Value(QStringLiteral("ID%1").arg(n)).toBool());
        }
    }
    units.Close();

    // Scenes 1..17 of every unit, named as the read-back names them when a unit reports none.
    jet::Recordset scenes = db.OpenRecordset(QStringLiteral("SELECT * FROM Scenes ORDER BY UnitID, Scene"), jet::dbOpenSnapshot);
    for (int unit = 1; unit <= 8; ++unit) {
        // MoveNext also runs after scene 17, which steps from the last scene of one unit to scene
        // 1 of the next. The sort by UnitID and then Scene keeps the rows in step with both loops.
        for (int scene = 1; scene <= 17; ++scene, scenes.MoveNext()) {
            ASSERT_FALSE(scenes.AtEOF());
            EXPECT_EQ(scenes.Value(QStringLiteral("UnitID")).toInt(), unit);
            EXPECT_EQ(scenes.Value(QStringLiteral("Scene")).toInt(), scene);
            EXPECT_EQ(scenes.Value(QStringLiteral("Name")).toString(),
                      scene == 17 ? QStringLiteral("OFF SCENE") : QStringLiteral("SCENE %1").arg(scene));
        }
    }
    // After 8 times 17 steps no row may be left over.
    EXPECT_TRUE(scenes.AtEOF());
    scenes.Close();
    // removeDuplicates returns how many entries it removed, so 0 means that no two scenes share an
    // ID, even across units.
    EXPECT_EQ(Column(db, QStringLiteral("SELECT ID FROM Scenes")).removeDuplicates(), 0);

    // Accessories in address order from 1, named as the upgrade names the rows it adds.
    jet::Recordset acc = db.OpenRecordset(QStringLiteral("Accessories"), jet::dbOpenTable);
    // The table is opened directly, with no ORDER BY, so this also checks the order in which the
    // rows come from the table itself.
    for (int a = 1; a <= 24; ++a, acc.MoveNext()) {
        ASSERT_FALSE(acc.AtEOF());
        EXPECT_EQ(acc.Value(QStringLiteral("ID")).toInt(), a);
        // The spelling changes at 16 and the numbering restarts after it: 15 is "ADDRESS 15", 16
        // is "Address 16", 17 is "Address 1" and 24 is "Address 8".
        const QString name = a <= 15 ? QStringLiteral("ADDRESS %1").arg(a)
                                     : QStringLiteral("Address %1").arg(a == 16 ? 16 : a - 16);
        EXPECT_EQ(acc.Value(QStringLiteral("Name")).toString(), name);
    }
    acc.Close();

    // Index is a reserved word in Jet SQL, hence the brackets. Sorting by it fixes which name
    // belongs to which position.
    EXPECT_EQ(Column(db, QStringLiteral("SELECT Name FROM Schedules ORDER BY [Index]")),
              (QStringList{QStringLiteral("Suspend"), QStringLiteral("Weekday"), QStringLiteral("Weekend"),
                           QStringLiteral("Special 1"), QStringLiteral("Special 2")}));
}

TEST_F(TemplateFile, StoredQueries)
{
    QStringList names;
    for (const jet::QueryDef& q : db.QueryDefs())
        names << q.Name;
    // Sorting makes the comparison independent of the order in which the database lists its
    // queries. The expected names stand in the same alphabetical order.
    names.sort(Qt::CaseInsensitive);
    EXPECT_EQ(names, (QStringList{QStringLiteral("ActiveUnitsInSystem"), QStringLiteral("KPXUnitsInSystem"),
                                  QStringLiteral("ScenesByUnit"), QStringLiteral("UnitsInSystem"),
                                  QStringLiteral("ZonesByUnit")}));
    // The SQL is compared character by character, spacing and capitals included. -1 is Jet's True,
    // and the remainder test picks types by their last three digits: 7516 leaves 516 and is
    // listed, 6104 leaves 104 and is not.
    EXPECT_EQ(db.GetQueryDef(QStringLiteral("KPXUnitsInSystem")).SQL,
              QStringLiteral("SELECT DISTINCTROW Units.Name, Units.ID, Units.Address, Units.Available, Units.PLL, "
                             "Units.ZoneOverride, Units.Type From Units Where ((Units.Available = -1 ) And "
                             "((Units.Type MOD 1000) > 500)) ORDER BY Units.ID;"));
}

// The stored queries answer as the editors expect once the catalog is linked.
TEST(TemplateQueries, AnswerOnAProjectWithUnits)
{
    ScratchProject project;
    // Fatal, so the database is not used when the project could not be set up.
    ASSERT_TRUE(project.ok());
    jet::Database& db = project.db();
    // A 16-zone programmable unit at 3 (taking 4), a time-clock unit at 1, a programmable one at 6.
    db.Execute(QStringLiteral("UPDATE Units SET Type = 7516, Zones = 16, Address = '3,4', Name = 'Hall' WHERE ID = 3"));
    // Row 4 is the address unit 3 takes as its second. Its type -1 must read as "Multi-Address",
    // and it must be absent from the active units.
    db.Execute(QStringLiteral("UPDATE Units SET Type = -1, Available = False WHERE ID = 4"));
    // This unit is active but no KPX unit, since 6104 MOD 1000 is 104, not above 500.
    db.Execute(QStringLiteral("UPDATE Units SET Type = 6104, Zones = 4, Name = 'Lobby' WHERE ID = 1"));
    // 6506 MOD 1000 is 506, just over the limit, so "Stage" appears in KPXUnitsInSystem beside
    // "Hall".
    db.Execute(QStringLiteral("UPDATE Units SET Type = 6506, Zones = 6, Name = 'Stage' WHERE ID = 6"));
    // The template has no zones, so without this row ZonesByUnit would have nothing to return.
    db.Execute(QStringLiteral("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (1, 6, 1, 'ZONE 1', 1)"));

    // Units 2, 5, 7 and 8 stay as the template has them. They show catalog "None" and are missing
    // from ActiveUnitsInSystem although their Available is True.
    const struct {
        const char* sql;
        QStringList expected;
    } cases[] = {
        {"SELECT Catalog FROM UnitsInSystem",
         {"QTV-6104", "None", "QTV-7516", "Multi-Address", "None", "QTV-6506", "None", "None"}},
        {"SELECT ID FROM UnitsInSystem", {"1", "2", "3", "4", "5", "6", "7", "8"}},
        {"SELECT Name FROM KPXUnitsInSystem", {"Hall", "Stage"}},
        {"SELECT ID FROM ActiveUnitsInSystem", {"1", "3", "6"}},
        {"SELECT Count(*) FROM ZonesByUnit", {"1"}},
        {"SELECT Count(*) FROM ScenesByUnit", {"136"}},
        // The accessory editor's unit list joins every row, empty ones included.
        {"SELECT DISTINCTROW Units.Name,Units.ID, Address, Available, Catalog, Type  FROM Korvans INNER JOIN Units "
         "ON Korvans.ID = Units.Type ORDER BY Units.ID",
         {"Lobby", "", "Hall", "", "", "Stage", "", ""}},
    };
    for (const auto& c : cases) {
        // The lists must match in order too. The selects on stored queries name no order
        // themselves, so it has to come from the query beneath.
        EXPECT_EQ(Column(db, QString::fromLatin1(c.sql)), c.expected) << c.sql;
    }

    // The unit grids read and write these fields through UnitsInSystem.
    jet::Recordset rs = db.OpenRecordset(QStringLiteral("UnitsInSystem"), jet::dbOpenDynaset);
    // Only the access by name is tested here; the values are not looked at.
    for (const char* field : {"ID", "Type", "Address", "Name", "Zones", "Catalog", "Available", "ID1", "ID8"}) {
        EXPECT_NO_THROW(rs.Value(QString::fromLatin1(field))) << field;
    }
    // Nothing moves the recordset before the edit, so it changes the first row, which the lookup
    // below expects to be unit 1.
    rs.Edit();
    rs.SetValue(QStringLiteral("Name"), QStringLiteral("Foyer"));
    rs.Update();
    rs.Close();
    // Reads the base table, which shows that the edit made through the stored query reached Units:
    // "Lobby" has become "Foyer".
    EXPECT_EQ(db.Lookup(QStringLiteral("SELECT Name FROM Units WHERE ID = 1")).toString(), QStringLiteral("Foyer"));
}
