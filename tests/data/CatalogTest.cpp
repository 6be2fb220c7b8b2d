// The catalog "korvns.mdb" as the build makes it: every look-up the program makes must find its rows.
#include "DataFiles.h"

#include <QImage>
#include <QSet>
#include <map>
#include <set>

using namespace datatest;

namespace {

// The tests open the built catalog and check it from two sides: literal queries with one expected
// value each, and rules that must hold across whole tables. The fixture gives each of its tests a
// fresh database handle, so they share nothing but the file on disk. The code sets and
// DipSettingFor below feed the tests that tie reply codes to functions. The last two tests work
// outside the fixture: one compares the picture strip with the cells the tables name, the other
// runs joins in a scratch project with the catalog tables linked in.
class CatalogFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(AppFile(QStringLiteral("korvns.mdb"))));
        db = OpenAppFile(QStringLiteral("korvns.mdb"));
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so db may never have been
        // opened here.
        if (!db.IsNothing())
            db.Close();
    }
    // Everything is compared as text, so counts and IDs stand as strings in the case table. Where
    // a query returns several columns or rows, the expected value is the first column of the first
    // row.
    QString First(const QString& sql) { return db.Lookup(sql).toString(); }
    jet::Database db;
};

// The reply codes whose settings carry the function's DIP value, and the codes whose programming and
// read-back use unit/zone pairs (the accessory programming and read-back of the transfer).
const std::set<int> kDipCodes = {0, 1, 3, 5, 7, 9, 12, 16, 17, 32, 33, 34, 36, 37, 96, 113};
const std::set<int> kPairCodes = {8, 49, 50, 51, 52, 53, 54, 65, 66, 67, 81, 82, 128};
// These are function IDs, not reply codes as in the two sets above, although numbers such as 65
// occur in both kinds. The consistency test requires each link row of such a function to carry a
// pair code, 97 or 98.
const std::set<int> kRaiseLowerFunctions = {4, 65, 66, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78};

// Turns the setting an accessory reports into the value to look for in Functions.DIPsetting. Codes
// 96 and 113 are reduced first, because several reported settings share one stored value; for
// other codes the setting is used as it comes.
int DipSettingFor(int value, int code)
{
    // Only the low three bits count: the reported 0x29 is binary 101001 and becomes 1.
    if (code == 96)
        return value & 7;
    if (code == 113) {
        // The low five bits are split into groups of four, q being the group and r the place in
        // it. With v from 0 to 31, q runs from 0 to 7.
        const int v = value & 31, q = v / 4, r = v % 4;
        // Values from 20 up fall back to 0; the reported 0x14 is 20, which gives q 5 and ends
        // here.
        if (q > 4)
            return 0;
        // The first three values of a group share the group's first value: 9 has q 2 and r 1 and
        // gives 8, while 16 has q 4 and r 0 and stays 16.
        if (r < 3)
            return 4 * q;
        // The last value of a group goes its own way: 3 gives 0, 7 gives 7, and 11, 15 and 19 all
        // give 11. The reported 0x13 is 19, so it is looked up as 11.
        return q == 0 ? 0 : q == 1 ? 7 : 11;
    }
    return value;
}

}  // namespace

TEST_F(CatalogFile, HasTheNineTables)
{
    for (const QString& name : CatalogTables()) {
        EXPECT_TRUE(db.HasTable(name)) << name.toStdString();
    }
    // The same eight fields are required of both accessory tables, and the order column is called
    // RemotesOrder in Interfaces too. The name of a missing field is added to the failure message.
    for (const char* field : {"ID", "Catalog", "Description", "Picture", "Family", "RemotesOrder", "FunctionSummary",
                              "CaptionDisplay"}) {
        EXPECT_TRUE(db.GetTableDef(QStringLiteral("Remotes")).HasField(QString::fromLatin1(field))) << field;
        EXPECT_TRUE(db.GetTableDef(QStringLiteral("Interfaces")).HasField(QString::fromLatin1(field))) << field;
    }
}

// For a query that returns many rows the expected value also pins the sort order, so a changed
// RFOrder, ProgramOrder or RemotesOrder can fail a case although no row was lost. Failures do not
// stop the loop, so one run reports every query that misses.
TEST_F(CatalogFile, LookUps)
{
    const struct {
        const char* sql;
        const char* expected;
    } cases[] = {
        // Unit models by ID; the row -1 and the empty model.
        {"SELECT Catalog FROM Korvans WHERE ID = 7516", "QTV-7516"},
        {"SELECT Catalog FROM Korvans WHERE ID = 1506", "QTV-PX6"},
        {"SELECT Catalog FROM Korvans WHERE ID = 8106", "QXN-6106"},
        {"SELECT Count(*) FROM Korvans WHERE ID = -1", "1"},
        {"SELECT Count(*) FROM Korvans WHERE ID = 0", "1"},
        // The unit editors' model list, the wizard's and the views' accessory lists, as they ask.
        {"SELECT Count(*) FROM (SELECT * FROM Korvans WHERE ID <> -1 AND (ProjectType = 1 OR ProjectType = 2 OR "
         "ProjectType = 0) ORDER BY ID)",
         "49"},
        {"SELECT Catalog FROM Remotes WHERE ID <> 0 ORDER BY ID", "WSQTV-2B"},
        {"SELECT Catalog FROM Interfaces ORDER BY RemotesOrder", "None"},
        {"SELECT RemoteID FROM RemoteFunction ORDER BY RemoteID,FunctionID", "1"},
        // Load types by SetValue and in legend order.
        {"SELECT Abbrev, SetValue, OnLEDBitmap,AllowedUnitBitmap, FlashLEDBitmap FROM LoadTypes ORDER BY ProgramOrder,ID",
         "UNA"},
        {"SELECT Abbrev FROM LoadTypes WHERE SetValue = 16", "ACSH"},
        {"SELECT SetValue FROM LoadTypes ORDER BY ProgramOrder,ID", "0"},
        {"SELECT PrintDescription FROM LoadTypes WHERE SetValue = 17", "Drapix Shade"},
        {"SELECT QXNPrintDescription FROM LoadTypes WHERE SetValue = 2", "QTV-VLI"},
        {"SELECT LoadTypeNumber FROM CSLoadType ORDER BY DisplayOrder", "1"},
        {"SELECT Abbrev FROM CSLoadType WHERE LoadTypeNumber = 3", "ELV"},
        // Model lists and their sizes.
        {"SELECT Max([ID]) FROM Remotes WHERE Family >=0", "39"},
        {"SELECT Max([ID]) FROM Interfaces WHERE Family >=0", "5"},
        {"SELECT Catalog FROM Remotes WHERE Family >=0 ORDER BY RemotesOrder", "None"},
        {"SELECT Count(*) FROM Remotes WHERE Family < 0", "1"},
        {"SELECT CaptionDisplay FROM Remotes WHERE ID = 35", "Group"},
        {"SELECT Catalog FROM Interfaces WHERE ID = 5", "QTV-RLO (Scene)"},
        // A model's functions in list order (accessory editor, wizard).
        {"SELECT DISTINCTROW Remotes.Description, Remotes.Catalog, Functions.Function, Functions.ButtsToDefine, "
         "RemoteFunction.FunctionID FROM (Functions INNER JOIN RemoteFunction ON Functions.ID = "
         "RemoteFunction.FunctionID) INNER JOIN Remotes ON RemoteFunction.RemoteID = Remotes.ID WHERE Remotes.ID = 4 "
         "ORDER BY RForder",
         "Five-button scene wallstation"},
        {"SELECT DISTINCTROW Interfaces.Description, Interfaces.Catalog, Functions.Function, Functions.ButtsToDefine, "
         "InterfaceFunction.FunctionID FROM (Functions INNER JOIN InterfaceFunction ON Functions.ID = "
         "InterfaceFunction.FunctionID) INNER JOIN Interfaces ON InterfaceFunction.InterfaceID = Interfaces.ID WHERE "
         "Interfaces.ID = 1 ORDER BY RForder",
         "Shade controller"},
        {"SELECT FunctionID FROM RemoteFunction WHERE RemoteID = 7 AND RFOrder = 1", "4"},
        {"SELECT ButtsToDefine FROM Functions WHERE ID = 11", "5"},
        // The button texts of a function.
        {"SELECT Display FROM BtnGroupDisplay WHERE FunctionID =  11 And GroupNum = 5", "OFF"},
        {"SELECT Display FROM BtnGroupDisplay WHERE FunctionID = 14 ORDER BY GroupNum", "SCENE 9"},
        // The model of a reply code, and the catalog's row for codes it does not know.
        {"SELECT RemoteID FROM RemoteFunction WHERE rruResponse = 49", "38"},
        {"SELECT RemoteID FROM RemoteFunction WHERE rruResponse = 255", "37"},
        {"SELECT InterfaceID FROM InterfaceFunction WHERE rruResponse = 255", "2"},
        {"SELECT InterfaceID FROM InterfaceFunction WHERE rruResponse = 96", "5"},
        {"SELECT InterfaceID FROM InterfaceFunction WHERE rruResponse = 112", "4"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(First(QString::fromLatin1(c.sql)), QString::fromLatin1(c.expected)) << c.sql;
    }
}

// The device link finds an accessory's function by its reply code and reported setting.
TEST_F(CatalogFile, FunctionByReplyCodeAndSetting)
{
    const struct {
        // Chooses the link table: true searches InterfaceFunction, false RemoteFunction. The same
        // code may stand in both tables with different models, so the code alone does not decide.
        bool controller;
        int code;
        int reported;  // the setting value as the accessory reports it
        int function;
    } cases[] = {
        {false, 0, 0, 1},    {false, 0, 2, 2},    {false, 0, 1, 3},   {false, 0, 3, 5},
        {false, 1, 0, 1},    {false, 1, 2, 2},    {false, 3, 2, 11},  {false, 5, 12, 21},
        {false, 34, 1, 14},  {false, 36, 0, 15},  {false, 49, -1, 65}, {false, 97, -1, 77},
        {true, 96, 0x29, 91}, {true, 113, 0x13, 86}, {true, 113, 0x14, 80}, {true, 113, 16, 84},
        {true, 113, 9, 82},
        {true, 112, -1, 87}, {true, 114, -1, 88},
    };
    for (const auto& c : cases) {
        const QString join = c.controller
            ? QStringLiteral("SELECT DISTINCTROW rruResponse,FunctionID,Function, DIPsetting, InterfaceID FROM Functions "
                             "INNER JOIN InterfaceFunction ON Functions.ID = InterfaceFunction.FunctionID ORDER BY InterfaceID")
            : QStringLiteral("SELECT DISTINCTROW rruResponse,FunctionID,Function, DIPsetting, RemoteID FROM Functions "
                             "INNER JOIN RemoteFunction ON Functions.ID = RemoteFunction.FunctionID ORDER BY RemoteID");
        jet::Recordset rs = db.OpenRecordset(join, jet::dbOpenSnapshot);
        QString criteria = QStringLiteral("rruResponse = %1").arg(c.code);
        // A reported value of -1 leaves the DIP condition out, while 0 is a real setting and must
        // be part of the criteria. The case with code 113 and 0x13 searches for "rruResponse = 113
        // AND DIPsetting = 11".
        if (c.reported >= 0)
            criteria += QStringLiteral(" AND DIPsetting = %1").arg(DipSettingFor(c.reported, c.code));
        // FindFirst takes the first match in model order. The consistency test below keeps code
        // and DIP value unique within a link table, so the match does not depend on that order.
        rs.FindFirst(criteria);
        // Without a match there is no row to read the function from, so the test stops instead of
        // comparing a meaningless value.
        ASSERT_FALSE(rs.NoMatch()) << criteria.toStdString();
        EXPECT_EQ(rs.Value(QStringLiteral("FunctionID")).toInt(), c.function) << criteria.toStdString();
        rs.Close();
    }
}

// Rules that keep the catalog consistent with the accessory programming and read-back, so that a
// project transferred and read back comes back as it was.
TEST_F(CatalogFile, AccessoryRowsAreConsistent)
{
    // The link tables hold only function IDs, so button counts and DIP values are read once into
    // maps keyed by Functions.ID and each link row is checked against them.
    std::map<int, int> functionButtons, functionDip;
    {
        jet::Recordset f = db.OpenRecordset(QStringLiteral("Functions"), jet::dbOpenSnapshot);
        for (; !f.AtEOF(); f.MoveNext()) {
            functionButtons[f.Value(QStringLiteral("ID")).toInt()] = f.Value(QStringLiteral("ButtsToDefine")).toInt();
            functionDip[f.Value(QStringLiteral("ID")).toInt()] = f.Value(QStringLiteral("DIPsetting")).toInt();
        }
        f.Close();
    }
    for (const auto& [models, links, idField] :
         {std::tuple{"Remotes", "RemoteFunction", "RemoteID"}, std::tuple{"Interfaces", "InterfaceFunction", "InterfaceID"}}) {
        SCOPED_TRACE(links);
        // These containers start empty for each link table, so uniqueness holds within a table and
        // not across the two. Code 255 stands in both, with model 37 in one and model 2 in the
        // other.
        std::map<int, int> modelOfCode;
        std::set<std::pair<int, int>> codeAndDip;
        std::map<int, std::set<int>> orders;
        jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM %1").arg(QString::fromLatin1(links)), jet::dbOpenSnapshot);
        for (; !rs.AtEOF(); rs.MoveNext()) {
            const int model = rs.Value(QString::fromLatin1(idField)).toInt();
            const int function = rs.Value(QStringLiteral("FunctionID")).toInt();
            const int code = rs.Value(QStringLiteral("rruResponse")).toInt();
            SCOPED_TRACE(QStringLiteral("model %1 function %2 code %3").arg(model).arg(function).arg(code).toStdString());
            // This must come before the map reads below: operator[] would add an unknown function
            // with the value 0, and the later checks would run on that invented entry.
            ASSERT_TRUE(functionButtons.count(function));
            // Exactly one row is wanted, so both a link to an absent model and a duplicated model
            // ID fail.
            EXPECT_TRUE(db.Lookup(QStringLiteral("SELECT Count(*) FROM %1 WHERE ID = %2").arg(QString::fromLatin1(models)).arg(model)).toInt() == 1);
            // A code belongs to one model; with the DIP value it names one function.
            if (modelOfCode.count(code)) {
                EXPECT_EQ(modelOfCode[code], model);
            }
            modelOfCode[code] = model;
            // Codes outside kDipCodes count as 0 whatever DIP value the function has, so a second
            // row with such a code fails the insert. Code 0 may repeat: its settings 0, 1, 2 and 3
            // name functions 1, 3, 2 and 5, which makes four different pairs.
            const int dip = kDipCodes.count(code) ? functionDip[function] : 0;
            EXPECT_TRUE(codeAndDip.insert({code, dip}).second);
            // Two functions of one model must not share a place, since the editor lists are sorted
            // by this column and a tie would leave their order open.
            EXPECT_TRUE(orders[model].insert(rs.Value(QStringLiteral("RFOrder")).toInt()).second);
            // The button count must suit the code: -1 for pair codes, 2 for 97 and 98, above zero
            // for the six codes listed below, and zero or less for the rest. Function 11, found
            // under code 3, has 5 buttons.
            const int buttons = functionButtons[function];
            if (kPairCodes.count(code)) {
                EXPECT_EQ(buttons, -1);
            } else if (code == 97 || code == 98) {
                EXPECT_EQ(buttons, 2);
            } else if (code == 2 || code == 3 || code == 34 || code == 36 || code == 112 || code == 113) {
                EXPECT_GT(buttons, 0);
            } else {
                EXPECT_LE(buttons, 0);  // one unit mask, or nothing (codes the software cannot program)
            }
            if (kRaiseLowerFunctions.count(function)) {
                // Checked in this direction only; a pair code, 97 or 98 may also belong to a
                // function outside the set.
                EXPECT_TRUE(kPairCodes.count(code) || code == 97 || code == 98);
            }
            EXPECT_LT(model, 48);
        }
        rs.Close();
        // Each link table needs its own row for code 255, the one that stands for codes the
        // catalog does not know.
        EXPECT_TRUE(modelOfCode.count(255));
        // Every model that can be chosen has a first function (the wizard takes it).
        for (const QString& id : Column(db, QStringLiteral("SELECT ID FROM %1 WHERE ID <> 0").arg(QString::fromLatin1(models)))) {
            // For a model without any link row, orders[] creates an empty set, so the model fails
            // here instead of being passed over.
            EXPECT_TRUE(orders[id.toInt()].count(1)) << id.toStdString();
        }
    }
    // The multi-function keypad answers with any of these codes and is programmed whatever they say.
    EXPECT_EQ(Column(db, QStringLiteral("SELECT rruResponse FROM RemoteFunction WHERE RemoteID = 38 ORDER BY rruResponse")),
              (QStringList{"49", "50", "51", "52", "53", "54", "65", "81", "82", "98"}));
}

TEST_F(CatalogFile, UnitModelsForEveryWayAUnitIsMade)
{
    std::set<int> ids;
    for (const QString& id : Column(db, QStringLiteral("SELECT ID FROM Korvans")))
        ids.insert(id.toInt());
    // The list may name a model twice, which does no harm as each entry is only looked up. In the
    // wizard's 6100 and 6500 series more than 6 zones add 1000: 6100 with 6 zones needs 6106, but
    // with 8 zones 7108, the same model as the 7100 series with 8.
    std::vector<int> needed = {6104, 1506};  // the import's model; the QTV-PX6
    // The wizard: series by panels and scenes, zone counts 2, 3, 4, 6, 8, 16 and 24.
    for (int base : {6100, 6500, 7100, 7500})
        for (int z : {2, 3, 4, 6, 8, 16, 24})
            needed.push_back(z > 6 && base < 7000 ? base + 1000 + z : base + z);
    // The read-back: the families the units report.
    for (int family : {61, 65, 81, 85})
        for (int z : {2, 4, 6, 8, 16, 24})
            needed.push_back(family * 100 + z);
    for (int id : needed) {
        EXPECT_TRUE(ids.count(id)) << id;
    }
    // The conversion between the project kinds moves models by 400 both ways.
    for (int id : ids) {
        // The rows -1 and 0 stand outside the numbering scheme and have no counterpart.
        if (id <= 0)
            continue;
        // Dropping the last two digits leaves the hundreds digit at the end: 7516 gives 75 and
        // then 5, so 7116 must exist, while 6104 gives 1 and needs 6504.
        const int hundreds = (id / 100) % 10;
        ASSERT_TRUE(hundreds == 1 || hundreds == 5) << id;
        EXPECT_TRUE(ids.count(hundreds == 5 ? id - 400 : id + 400)) << id;
    }
    // Family 2 models are listed last in one run of IDs.
    const QStringList families = Column(db, QStringLiteral("SELECT Family FROM Korvans WHERE ID <> -1 ORDER BY ID"));
    const int first = families.indexOf(QStringLiteral("2"));
    // indexOf returns -1 when no model has family 2, and the loop below must not start from that.
    ASSERT_GE(first, 0);
    // From the first family 2 row to the end no other family may follow, so a single family 2
    // model among the lower IDs is enough to fail.
    for (int i = first; i < families.size(); ++i) {
        EXPECT_EQ(families[i], QStringLiteral("2")) << i;
    }
    // The unit editors' list asks for project types 0, 1 and 2 only, so a model with another type
    // would not show up in it.
    EXPECT_EQ(db.Lookup(QStringLiteral("SELECT Count(*) FROM Korvans WHERE NOT (ProjectType IN (0, 1, 2))")).toInt(), 0);
}

// The load types and patterns of the scene editor's legend, page by page.
TEST_F(CatalogFile, LoadTypesMatchTheLegend)
{
    const struct {
        int setValue;
        int onLeds;
        int flash;
        int allowed;
    } cases[] = {
        {0, 0, 0, 4},    {1, 1, 0, 7},    {2, 3, 0, 5},   {3, 67, 0, 1},   {6, 7, 0, 5},
        {4, 15, 0, 7},   {5, 31, 0, 7},   {7, 77, 0, 4},  {8, 13, 0, 4},   {9, 65, 0, 4},
        {10, 35, 0, 4},  {11, 99, 0, 4},  {12, 19, 0, 4}, {13, 83, 0, 4},  {16, 1, 1, 7}, {17, 65, 1, 7},
    };
    for (const auto& c : cases) {
        // Where several rows share a SetValue, the first in program order is the one compared.
        jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM LoadTypes WHERE SetValue = %1 ORDER BY ProgramOrder").arg(c.setValue),
                                             jet::dbOpenSnapshot);
        ASSERT_FALSE(rs.AtEOF()) << c.setValue;
        EXPECT_EQ(rs.Value(QStringLiteral("OnLEDBitmap")).toInt(), c.onLeds) << c.setValue;
        EXPECT_EQ(rs.Value(QStringLiteral("FlashLEDBitmap")).toInt(), c.flash) << c.setValue;
        EXPECT_EQ(rs.Value(QStringLiteral("AllowedUnitBitmap")).toInt(), c.allowed) << c.setValue;
        rs.Close();
    }
    // Rows sharing a SetValue follow one another, so the editor merges them into one entry.
    const QStringList order = Column(db, QStringLiteral("SELECT SetValue FROM LoadTypes ORDER BY ProgramOrder,ID"));
    QSet<QString> seen;
    QString previous;
    for (const QString& v : order) {
        if (v != previous) {
            // A value may repeat only directly after itself: 1, 1, 2 passes, while 1, 2, 1 fails
            // at the third row.
            EXPECT_FALSE(seen.contains(v)) << v.toStdString();
        }
        seen << v;
        previous = v;
    }
    // The sixteen cases above each match a row, so 17 leaves exactly one further row. A load type
    // added to the catalog changes this number.
    EXPECT_EQ(order.size(), 17);
}

TEST(CatalogPictures, StripHasAPictureForEveryModel)
{
    const QImage strip(AppFile(QStringLiteral("models.png")));
    ASSERT_FALSE(strip.isNull());
    // The width holds 32 cells of 40 pixels side by side, and the height is that of one cell.
    EXPECT_EQ(strip.size(), QSize(1280, 45));
    jet::Database db = OpenAppFile(QStringLiteral("korvns.mdb"));
    // Cell 9 is checked whether or not a Picture value names it. The set drops repeats, so models
    // may share a picture.
    std::set<int> cells = {9};
    for (const char* table : {"Remotes", "Interfaces"})
        for (const QString& cell : Column(db, QStringLiteral("SELECT Picture FROM %1 WHERE ID <> 0").arg(QString::fromLatin1(table))))
            cells.insert(cell.toInt());
    db.Close();
    const QRgb background = strip.pixel(5, 5);  // cell 0 is blank
    for (int cell : cells) {
        // Cell 0 supplies the background colour, so a model pointing to it has no picture. The
        // upper bound keeps the pixel reads inside the strip, as cell 32 would start at x = 1280.
        ASSERT_GT(cell, 0);
        ASSERT_LT(cell, 32);
        bool drawn = false;
        // The scan ends at the first pixel that differs from the background; cell 9, for example,
        // covers x from 360 to 399.
        for (int x = cell * 40; x < cell * 40 + 40 && !drawn; ++x)
            for (int y = 0; y < 45 && !drawn; ++y)
                drawn = strip.pixel(x, y) != background;
        EXPECT_TRUE(drawn) << cell;
    }
}

// The transfer's accessory queries join a project's accessories with the linked catalog.
TEST(CatalogJoins, TransferFindsTheExpectedReplyCodes)
{
    ScratchProject project;
    ASSERT_TRUE(project.ok());
    jet::Database& db = project.db();
    // The updates change the scratch copy only and rely on these rows being in the template. Type
    // is an ID in Remotes or in Interfaces depending on the query: rows 3 and 5 must turn up below
    // address 16, and row 18 above it as interface 1.
    db.Execute(QStringLiteral("UPDATE Accessories SET Type = 38, Function = 65 WHERE ID = 3"));
    db.Execute(QStringLiteral("UPDATE Accessories SET Type = 4, Function = 11 WHERE ID = 5"));
    db.Execute(QStringLiteral("UPDATE Accessories SET Type = 1, Function = 82 WHERE ID = 18"));
    const struct {
        const char* sql;
        QStringList expected;
    } cases[] = {
        {"SELECT Remotes.Catalog, RemoteFunction.rruResponse, Accessories.*, Functions.Function, Functions.DIPsetting "
         "FROM Functions INNER JOIN ((Accessories INNER JOIN RemoteFunction ON Accessories.Function = "
         "RemoteFunction.FunctionID) INNER JOIN Remotes ON (Remotes.ID = RemoteFunction.RemoteID) AND "
         "(Accessories.Type = Remotes.ID)) ON Functions.ID = RemoteFunction.FunctionID WHERE Type <> 0 And "
         "Accessories.Address < 16 ORDER BY Accessories.ID",
         {"WK-3BT", "WSQTV-5B"}},
        {"SELECT RemoteFunction.rruResponse FROM Functions INNER JOIN ((Accessories INNER JOIN RemoteFunction ON "
         "Accessories.Function = RemoteFunction.FunctionID) INNER JOIN Remotes ON (Remotes.ID = RemoteFunction.RemoteID) "
         "AND (Accessories.Type = Remotes.ID)) ON Functions.ID = RemoteFunction.FunctionID WHERE Type <> 0 And "
         "Accessories.Address < 16 ORDER BY Accessories.ID",
         {"49", "3"}},
        {"SELECT Functions.DIPsetting FROM Functions INNER JOIN ((Accessories INNER JOIN InterfaceFunction ON "
         "Accessories.Function = InterfaceFunction.FunctionID) INNER JOIN Interfaces ON (Interfaces.ID = "
         "InterfaceFunction.InterfaceID) AND (Accessories.Type = Interfaces.ID)) ON Functions.ID = "
         "InterfaceFunction.FunctionID WHERE Type <> 0 And Accessories.Address >16 ORDER BY Accessories.ID",
         {"8"}},
    };
    // The whole first column is compared, so an extra accessory fails as well as a missing one.
    // The 8 for function 82 is also what DipSettingFor makes of the setting 9 reported with code
    // 113.
    for (const auto& c : cases) {
        EXPECT_EQ(Column(db, QString::fromLatin1(c.sql)), c.expected) << c.sql;
    }
}
