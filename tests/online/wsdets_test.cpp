// The accessory-details window: its bookmarks and cell rules on their own, then the window against
// the device simulator.
#include "OnlineViewTest.h"
#include "app/GenericSupport.h"
#include "app/Globals.h"
#include "common/DevSim.h"
#include "common/Fixtures.h"
#include "common/PromptScript.h"
#include "link/Devices.h"
#include "link/SerialComm.h"
#include "online/AccessoryView.h"
#include "online/frmOLWSDets.h"
#include "platform/forms.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "project/ProjectGlobals.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

namespace {

using namespace online;

// Rows are named by bookmarks, the row number as text. No bookmark stands outside the grid: a
// positive offset counts from just before the first row (1 gives row 0, 15 gives row 14 of 15) and
// a negative one from just past the last (-1 gives row 14). Offset 0 from there names no row.
TEST(AccessoryBookmarks, RowsAndRelativeBookmarks) {
    // The leading space is part of the bookmark, and PreviousBookmarkCounts below depends on it.
    EXPECT_EQ(MakeBookmark(0), QStringLiteral(" 0"));
    EXPECT_EQ(MakeBookmark(14), QStringLiteral(" 14"));
    struct Case {
        QVariant bookmark;
        long offset;
        int row;
    } cases[] = {
        {QVariant(), 1, 0},     {QVariant(), 15, 14},   {QVariant(), 16, kNoRow}, {QVariant(), 0, kNoRow},
        {QVariant(), -1, 14},   {QVariant(), -15, 0},   {QVariant(), -16, kNoRow}, {QString(" 3"), 0, 3},
        {QString(" 3"), 1, 4},  {QString(" 3"), -4, kNoRow}, {QString(" 14"), 1, kNoRow}, {QString("7"), 0, 7},
        {QString("x"), 2, 2},   {QString(""), 2, 1},
    };
    // Text that is no number counts as 0, so "x" with offset 2 gives row 2. A result outside 0..14
    // is kNoRow and does not wrap round: " 3" with -4 would be row -1.
    for (const Case& c : cases)
        EXPECT_EQ(RowFromBookmark(15, c.bookmark, c.offset), c.row) << c.bookmark.toString().toStdString() << " " << c.offset;
    // The result is written with the leading space again, so it can serve as the next bookmark.
    EXPECT_EQ(GetRelativeBookmark(15, QString(" 3"), -1).toString(), QStringLiteral(" 2"));
    // A step off the grid gives a null bookmark, which a caller must tell apart from row 0's " 0".
    EXPECT_TRUE(GetRelativeBookmark(15, QString(" 0"), -1).isNull());
    EXPECT_EQ(GetRelativeBookmark(8, QVariant(), -1).toString(), QStringLiteral(" 7"));
    EXPECT_TRUE(GetRelativeBookmark(0, QVariant(), 1).isNull());  // an empty grid has no rows

    // Whether a reported change may be within one row: row 0's " 0" never is.
    EXPECT_FALSE(PreviousBookmarkCounts(QVariant()));
    EXPECT_FALSE(PreviousBookmarkCounts(QString()));
    EXPECT_FALSE(PreviousBookmarkCounts(QString(" 0")));
    // The comparison is by text and not by number: "0" counts where " 0" does not, though both
    // read as 0.
    EXPECT_TRUE(PreviousBookmarkCounts(QString("0")));
    EXPECT_TRUE(PreviousBookmarkCounts(QString(" 5")));
    EXPECT_FALSE(PreviousBookmarkCounts(QString("abc")));
}

// The cell rules on their own, without a window or a link. Some take a record built by Rec, others
// read the global gLocatedAccessories and gLocatedUnits, so these are emptied before and after
// each test; a unit name left behind would turn up in another test's texts.
class AccessoryCells : public ::testing::Test {
protected:
    void SetUp() override {
        gLocatedAccessories = {};
        for (auto& u : gLocatedUnits) u = LocatedUnit{};
    }
    void TearDown() override { SetUp(); }
    // Builds a record from index and value pairs, so that a case states just the Data entries it
    // is about. The index is not checked and has to lie inside Data; the cases here stay within 0
    // to 31.
    static LocatedAccessory Rec(int code, std::initializer_list<std::pair<int, int>> data) {
        LocatedAccessory r;
        r.RruCode = static_cast<int16_t>(code);
        r.ModelID = 1;
        for (const auto& [k, v] : data) r.Data[static_cast<size_t>(k)] = static_cast<int16_t>(v);
        return r;
    }
};

// The reply code decides how Data is read. Codes 8, 49, 97, 98 and 128 hold pairs of a unit and
// its zones, and a unit acts when its second value is not 0. The other codes tried here hold one
// number per row whose bits are the units.
TEST_F(AccessoryCells, WallstationButtonsByReplyCode) {
    struct Case {
        const char* what;
        LocatedAccessory rec;
        int row;
        const char* ticked;  // the unit columns 1..8 that act, as digits
    } cases[] = {
        {"97 row 0 reads pairs from Data 0", Rec(97, {{0, 2}, {1, 1}, {2, 5}, {3, 0}}), 0, "2"},
        {"98 row 0 ignores Data 16", Rec(98, {{0, 2}, {1, 1}, {16, 4}, {17, 1}}), 0, "2"},
        {"98 row 1 reads pairs from Data 16", Rec(98, {{0, 2}, {1, 1}, {16, 4}, {17, 1}, {30, 6}, {31, 2}}), 1, "46"},
        {"97 row 5 reads the same pairs", Rec(97, {{16, 3}, {17, 1}}), 5, "3"},
        {"49 pairs on every row", Rec(49, {{10, 3}, {11, 1}}), 0, "3"},
        {"49 pairs on a later row", Rec(49, {{10, 3}, {11, 1}}), 7, "3"},
        {"8 a pair with no zones", Rec(8, {{0, 4}, {1, 0}, {30, 8}, {31, 255}}), 0, "8"},
        {"128 a unit outside 1..8", Rec(128, {{0, 9}, {1, 1}}), 0, ""},
        {"other code: bits of Data(row)", Rec(0, {{0, 5}}), 0, "13"},
        {"other code: row 3", Rec(3, {{3, 0xFF}}), 3, "12345678"},
        {"other code: row above 31", Rec(3, {{31, 0xFF}}), 32, ""},
        {"other code: row 31", Rec(3, {{31, 0x80}}), 31, "8"},
    };
    // With code 97, the pairs {2,1} and {5,0} tick unit 2 alone, since unit 5 has no zones. With
    // code 98, row 1 starts at Data 16 and runs to the pair at 30 and 31, so {4,1} and {6,2} give
    // "46". For a bit code, 5 is binary 101 and ticks units 1 and 3. Row 32 lies past the last
    // entry used and ticks nothing.
    for (const Case& c : cases) {
        QString got;
        // Collecting the ticked columns as digits shows the whole row in one failure message,
        // where a check per column would show one unit at a time.
        for (int col = 1; col <= 8; ++col)
            if (WallstationButtonActs(c.rec, c.row, col)) got += QString::number(col);
        EXPECT_EQ(got, QString::fromLatin1(c.ticked)) << c.what;
    }
    // All eight bits are set, so the refusals below can come only from the column or row being out
    // of range and not from a clear bit.
    const LocatedAccessory r = Rec(0, {{0, 0xFF}});
    EXPECT_FALSE(WallstationButtonActs(r, 0, 0));
    EXPECT_FALSE(WallstationButtonActs(r, 0, 9));
    EXPECT_FALSE(WallstationButtonActs(r, -1, 1));
}

TEST_F(AccessoryCells, ControllerButtonsUnitsAndZones) {
    // 6 is binary 110: columns 2 and 3 act and column 1 does not.
    const LocatedAccessory scene = Rec(96, {{0, 6}});
    EXPECT_FALSE(ControllerButtonActs(scene, 0, 1));
    EXPECT_TRUE(ControllerButtonActs(scene, 0, 2));
    EXPECT_TRUE(ControllerButtonActs(scene, 0, 3));
    EXPECT_FALSE(ControllerButtonActs(Rec(96, {{31, 1}}), 32, 1));

    // In zone mode relay row r uses Data 2r for the unit and Data 2r+1 for the zone bits. The zone
    // cell holds one number over all units, (unit - 1) * 8 + bit + 1. Row 0 has unit 2 and value
    // 4, which is bit 2, so 8 + 3 = 11. Row 15 has unit 8 and 0x80, so 56 + 8 = 64.
    const LocatedAccessory relay = Rec(112, {{0, 2}, {1, 4}, {2, 3}, {3, 0}, {30, 8}, {31, 0x80}});
    struct Case {
        int row;
        QVariant unit;
        int zone;
    } cases[] = {{0, 2, 11}, {1, 3, 0}, {15, 8, 64}, {2, 0, 0}, {16, QVariant(), 0}, {40, QVariant(), 0}};
    for (const Case& c : cases) {
        // Row 2 has no unit and gives 0, which is a value; row 16 would need Data 32 and gives a
        // null unit. The zone cell is 0 in both cases.
        EXPECT_EQ(ControllerUnitCell(relay, c.row), c.unit) << c.row;
        EXPECT_EQ(ControllerZoneCell(relay, c.row), c.zone) << c.row;
    }
    // The lowest bit decides; bits above 7 are not zones.
    EXPECT_EQ(ControllerZoneCell(Rec(112, {{0, 1}, {1, 0x0C}}), 0), 3);
    EXPECT_EQ(ControllerZoneCell(Rec(112, {{0, 1}, {1, 0x100}}), 0), 0);
}

// Addresses 1 to 3 have 24 zones with PllMode 11, 12 and 13 and are shown as one unit, as are 5
// and 6 with 16 zones and PllMode 11 and 12. Address 4 stands alone. The texts and the column
// layout both have to follow this grouping.
TEST_F(AccessoryCells, UnitAndZoneTextsAndColumns) {
    gLocatedUnits[1] = LocatedUnit{};
    gLocatedUnits[1].Name = QStringLiteral("Lobby");
    gLocatedUnits[1].ModelFamily = 85;
    gLocatedUnits[1].ZoneCount = 24;
    gLocatedUnits[1].PllMode = 11;
    gLocatedUnits[2].ModelFamily = 85;
    gLocatedUnits[2].ZoneCount = 24;
    gLocatedUnits[2].PllMode = 12;
    // A zone name is kept at the address that carries it, under its number there from 1 to 8. Zone
    // 3 of address 2 is number 8 + 3 = 11 over all units, and also the 11th zone of the joined
    // unit.
    gLocatedUnits[2].Zones[3].Name = QStringLiteral("Cove");
    gLocatedUnits[3].ModelFamily = 85;
    gLocatedUnits[3].ZoneCount = 24;
    gLocatedUnits[3].PllMode = 13;
    gLocatedUnits[4].Name = QStringLiteral("Hall");
    gLocatedUnits[4].ModelFamily = 61;
    gLocatedUnits[4].ZoneCount = 4;
    // Zone 3 of address 4 has number 24 + 3 = 27 over all units but is shown as 3, because address
    // 4 begins a unit of its own.
    gLocatedUnits[4].Zones[3].Name = QStringLiteral("Desk");
    gLocatedUnits[5].ModelFamily = 65;
    gLocatedUnits[5].ZoneCount = 16;
    gLocatedUnits[5].PllMode = 11;
    gLocatedUnits[6].ModelFamily = 65;
    gLocatedUnits[6].ZoneCount = 16;
    gLocatedUnits[6].PllMode = 12;

    // The lists take their texts from gLocatedUnits, so they are asked for after the units have
    // been filled in.
    const ValueList units = ControlUnitValueList();
    EXPECT_EQ(units.Translate(0), QStringLiteral("---"));
    EXPECT_EQ(units.Translate(1), QStringLiteral("A1,2,3) Lobby"));
    EXPECT_EQ(units.Translate(4), QStringLiteral("A4) Hall"));
    // A number with no entry in the list is shown as it is, while a null value is shown as empty
    // text.
    EXPECT_EQ(units.Translate(9), QStringLiteral("9"));
    EXPECT_EQ(units.Translate(-1), QStringLiteral("-1"));
    EXPECT_EQ(units.Translate(QVariant()), QString());
    const ValueList zones = ZoneValueList();
    EXPECT_EQ(zones.Translate(0), QStringLiteral("---"));
    EXPECT_EQ(zones.Translate(11), QStringLiteral("11) Cove"));   // second address of a unit
    EXPECT_EQ(zones.Translate(27), QStringLiteral("3) Desk"));    // a single-address unit
    // Number 17 is the first zone of address 3. It has no name, so the text ends after the bracket
    // and the space.
    EXPECT_EQ(zones.Translate(17), QStringLiteral("17) "));       // third address
    // Eight addresses of eight zones end at 64, so 65 has no entry and stays a bare number.
    EXPECT_EQ(zones.Translate(65), QStringLiteral("65"));

    // The first address of a joined unit takes the caption and 500 twips for each address, 1500
    // for three and 1000 for two. The addresses after it get width 0. Address 7 holds no unit, and
    // there neither caption nor width is to be set.
    struct Col {
        int i;
        bool setCaption;
        const char* caption;
        bool setWidth;
        int width;
    } cols[] = {{1, true, "A1,2,3", true, 1500}, {2, false, "", true, 0}, {3, false, "", true, 0}, {4, true, "A4", true, 500},
                {5, true, "A5,6", true, 1000},   {6, false, "", true, 0}, {7, false, "", false, 0}};
    for (const Col& c : cols) {
        const UnitColumnLayout l = UnitColumnFor(c.i);
        EXPECT_EQ(l.setCaption, c.setCaption) << c.i;
        // The caption and the width mean something only when their flag is set, so they are
        // compared only then.
        if (c.setCaption) {
            EXPECT_EQ(l.caption, QString::fromLatin1(c.caption)) << c.i;
        }
        EXPECT_EQ(l.setWidth, c.setWidth) << c.i;
        if (c.setWidth) {
            EXPECT_EQ(l.widthTwips, c.width) << c.i;
        }
    }
}

// Tab 0 lists addresses 1 to 15 and tab 1 lists 17 to 24, so a row of tab 1 is its address less
// 17; address 16 belongs to neither. Columns 1 and 2 both give the ModelID, and column 3 gives the
// FunctionID.
TEST_F(AccessoryCells, DetailsRowsAndBounds) {
    gLocatedAccessories[1].ModelID = 3;
    gLocatedAccessories[1].FunctionID = 12;
    gLocatedAccessories[24].ModelID = 5;
    EXPECT_EQ(DetailRowCount(0), 15);
    EXPECT_EQ(DetailRowCount(1), 8);
    EXPECT_EQ(DetailCellValue(0, 0, 0), QVariant(1));
    EXPECT_EQ(DetailCellValue(0, 0, 1), QVariant(3));
    EXPECT_EQ(DetailCellValue(0, 0, 2), QVariant(3));
    EXPECT_EQ(DetailCellValue(0, 0, 3), QVariant(12));
    EXPECT_EQ(DetailCellValue(1, 0, 0), QVariant(17));
    EXPECT_EQ(DetailCellValue(1, 7, 0), QVariant(24));
    EXPECT_EQ(DetailCellValue(1, 7, 2), QVariant(5));
    // A row or column outside the tab gives a null value, even where the next address exists: row
    // 15 of tab 0 does not run on into address 16.
    EXPECT_TRUE(DetailCellValue(0, 15, 0).isNull());
    EXPECT_TRUE(DetailCellValue(1, 8, 0).isNull());
    EXPECT_TRUE(DetailCellValue(0, -1, 0).isNull());
    EXPECT_TRUE(DetailCellValue(0, 0, 4).isNull());
    // Addresses start at 1 and end at 24. Outside that range there is no record but a null
    // pointer, which a caller has to test before use.
    EXPECT_EQ(AccessoryAt(0), nullptr);
    EXPECT_EQ(AccessoryAt(25), nullptr);
}

// Reads the catalog from a copy of the program's database and checks how a function's row becomes
// a button number, and that number a text. The Find methods return null for an unknown id, so the
// ids dereferenced here must exist in the database.
TEST(AccessoryCatalogRows, ButtonTextsFromTheCatalog) {
    TempProgramFolder app;
    ASSERT_TRUE(app.Has(QStringLiteral("korvns.mdb")));
    AccessoryCatalog catalog;
    catalog.Load(app.File(QStringLiteral("korvns.mdb")));
    ASSERT_FALSE(catalog.remotes.empty());
    EXPECT_EQ(catalog.remotes.front().id, 0);  // by RemotesOrder
    EXPECT_EQ(catalog.FindRemote(38)->catalog, QStringLiteral("WK-3BT"));
    EXPECT_EQ(catalog.FindInterface(5)->captionDisplay, QStringLiteral("Relay"));
    EXPECT_EQ(catalog.FindRemote(0)->description, QString());  // Null in the catalog
    EXPECT_EQ(catalog.FindFunction(0), nullptr);

    EXPECT_EQ(ButtonNumber(catalog, 1, 0), -1);        // one row for every button
    // Where buttons have rows of their own the number is the row plus 1, so row 4 is button 5.
    EXPECT_EQ(ButtonNumber(catalog, 11, 4), 5);
    // A function the catalog lacks gives no number at all, which keeps it apart from -1, the
    // number for one row that stands for every button.
    EXPECT_EQ(ButtonNumber(catalog, 0, 0), std::nullopt);
    EXPECT_EQ(ButtonText(catalog, 1, -1), QStringLiteral("ON/OFF"));
    EXPECT_EQ(ButtonText(catalog, 90, -1), QStringLiteral("ALL"));
    EXPECT_EQ(ButtonText(catalog, 11, 5), QStringLiteral("OFF"));
    // A button without a text in the catalog shows its number.
    EXPECT_EQ(ButtonText(catalog, 11, 6), QStringLiteral("6"));
    EXPECT_EQ(ButtonRowCountFor(*catalog.FindFunction(4)), 1);
    EXPECT_EQ(ButtonRowCountFor(*catalog.FindFunction(13)), 8);
    // A database that cannot be opened is reported by an exception, so it cannot pass for an empty
    // catalog.
    EXPECT_THROW(catalog.Load(app.File(QStringLiteral("missing.mdb"))), vb::Error);
}

// ---- The window against the simulator ----------------------------------------------------------

class AccessoryDetailsView : public OnlineViewTest {
protected:
    // Sets up what the window needs before it is loaded: the program folder, the strings, an
    // online database and the located units. TAVINOR_APPDIR is set before InitAppPaths, so that
    // the paths are made with this test's copy already named. The accessories are left empty, as
    // the window is to read them from the simulator.
    void SetUp() override {
        qputenv("TAVINOR_APPDIR", QFile::encodeName(app_.Path()));
        InitAppPaths();
        resources::LoadStringTable(app_.File(QStringLiteral("strings.txt")));
        // The online database the menu command would have made from the template.
        ASSERT_TRUE(CopyOnlineDB(app_.File(QStringLiteral("mt_kpx.mdb"))));
        QFile::copy(QStringLiteral(TAV_TEST_APP_DIR "/models.png"), app_.File(QStringLiteral("models.png")));
        ResetLink(0.2f);
        gLocatedAccessories = {};
        for (auto& u : gLocatedUnits) u = LocatedUnit{};
        gLocatedUnits[1].Name = QStringLiteral("Stage");
        gLocatedUnits[1].ModelFamily = 65;
        gLocatedUnits[1].ZoneCount = 8;
        gLocatedUnits[2].Name = QStringLiteral("Hall");
        gLocatedUnits[2].ModelFamily = 61;
        gLocatedUnits[2].ZoneCount = 4;
        gLocatedUnits[2].Zones[3].Name = QStringLiteral("Cove");
        gLocatedUnits[3].ModelFamily = 85;
        gLocatedUnits[3].ZoneCount = 16;
        // Addresses 3 and 4 together are one unit of 16 zones, which the button grid has to show
        // as a single column headed "A3,4".
        gLocatedUnits[3].PllMode = 11;
        gLocatedUnits[4].ModelFamily = 85;
        gLocatedUnits[4].ZoneCount = 16;
        gLocatedUnits[4].PllMode = 12;
    }
    // The views go first, while the database and the link they were opened on still exist; the
    // globals are emptied after that.
    void TearDown() override {
        DestroyViews();
        CloseOnlineDB();
        CloseLink();
        gLocatedAccessories = {};
        for (auto& u : gLocatedUnits) u = LocatedUnit{};
        qunsetenv("TAVINOR_APPDIR");
    }

    // The simulator's starting state. The rru numbers fill Data from 0 and the rrs numbers from
    // 16, which is why address 7 with code 98 gets its second group from rrs. Address 17 carries
    // the bits of units 2 and 3, and address 18 carries four pairs of unit and zone bits, one for
    // each relay.
    static QJsonObject State() {
        auto acc = [](int address, int code, QJsonArray rru, QJsonArray rrs = {}) {
            return QJsonObject{{"address", address}, {"code", code}, {"firstByte", 0}, {"rru", rru}, {"rrs", rrs}};
        };
        return QJsonObject{
            {"device", QJsonObject{{"kind", "interface"}, {"firmware", "4.2"}, {"type", 10}, {"login", "tavinor"}}},
            {"units", QJsonArray{QJsonObject{{"address", 1}, {"family", 65}, {"zones", 8}},
                                 QJsonObject{{"address", 2}, {"family", 61}, {"zones", 4}}}},
            {"accessories",
             QJsonArray{acc(3, 0, {5, 2}),                                  // WSQTV-2B, Scene / Off, units 1 and 3
                        acc(5, 3, {1, 2, 4, 8, 0x10, 2}),                   // WSQTV-5B, 4 Scenes + Off
                        acc(7, 98, {2, 1, 5, 0}, {3, 1}),                   // WK-3BT, two groups
                        acc(9, 0, {1, 7}),                                   // a switch setting without a function
                        acc(17, 96, {6, 0}),                                 // relays following scenes
                        acc(18, 112, {2, 4, 1, 1, 0, 0, 0, 0})}}};          // relays in zone mode
    }

    // Connects and then gets the window, which does its first reading as it loads. Get returns
    // null when that loading fails, so callers check the result before use. The window is not
    // shown here, so its activation is called by hand.
    frmOLWSDets* Open(DevSim& sim) {
        EXPECT_TRUE(Connect(sim));
        auto* f = forms::Forms::Get<frmOLWSDets>(QStringLiteral("frmOLWSDets"));
        if (f) f->Form_Activate();
        return f;
    }
    static QString Text(QAbstractItemModel* m, int r, int c) { return m->data(m->index(r, c), Qt::DisplayRole).toString(); }
    // The value under a cell, as opposed to its text: the unit columns show pictures, so whether a
    // box is ticked can be read only this way.
    static QVariant Value(QAbstractItemModel* m, int r, int c) { return m->data(m->index(r, c), kCellValueRole); }
    static QString Ticks(QAbstractItemModel* m, int r) {
        QString t;
        for (int c = 1; c <= 8; ++c)
            if (Value(m, r, c).toInt() != 0) t += QString::number(c);
        return t;
    }
    // Moves the grid's current cell, which is what makes the window refresh its panel. Selecting
    // the cell that is already current changes nothing and so triggers nothing.
    static void Select(QTableView* grid, int row, int column = 0) { grid->setCurrentIndex(grid->model()->index(row, column)); }

    // Members are destroyed in reverse order, so this one, declared first, gives the settings back
    // after the temporary folders have gone.
    StartupScope startup_;  // the paths and settings the program is started on here, given back
    TempWinDir win_;
    TempProgramFolder app_;
};

TEST_F(AccessoryDetailsView, LoadReadsAndASelectedWallstationShowsItsButtons) {
    DevSim sim(State());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    PromptScript script;
    script.MsgBox("Can't find Function", ui::vbOK);  // address 9, once, when it is selected below
    frmOLWSDets* f = Open(sim);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Caption(), QStringLiteral("Accessory Control Details"));
    EXPECT_EQ(f->HelpContextID(), 1090);
    EXPECT_EQ(f->SSTab1->currentIndex(), 0);
    EXPECT_EQ(f->SSTab1->tabText(1), QStringLiteral("Controllers"));

    // One programming-mode bracket around the reads, 16 never read.
    const QString log = sim.LogText();
    // Lines with "<" are the commands the device received. The first :spm and :epm mark the
    // bracket that the reads must fall between.
    const qsizetype spm = log.indexOf(QStringLiteral("< :spm")), epm = log.indexOf(QStringLiteral("< :epm"));
    ASSERT_GE(spm, 0);
    ASSERT_GT(epm, spm);
    EXPECT_GT(log.indexOf(QStringLiteral("< :rru 3")), spm);
    EXPECT_LT(log.lastIndexOf(QStringLiteral("< :rru")), epm);
    // Addresses are sent in hexadecimal: 18 is address 24, the last one read, and 10 in the next
    // check is address 16.
    EXPECT_GT(log.indexOf(QStringLiteral("< :rru 18")), spm);
    EXPECT_FALSE(log.contains(QRegularExpression(QStringLiteral("< :rru 10\\b"))));
    EXPECT_EQ(log.count(QStringLiteral("< :spm")), 1);

    QAbstractItemModel* ws = f->wsDetsModel;
    ASSERT_EQ(ws->rowCount(), 15);
    EXPECT_EQ(ws->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Address"));
    EXPECT_EQ(Text(ws, 2, 0), QStringLiteral("3"));
    EXPECT_EQ(Text(ws, 2, 2), QStringLiteral("WSQTV-2B"));
    EXPECT_EQ(Text(ws, 2, 3), QStringLiteral("Scene / Off"));
    EXPECT_FALSE(ws->data(ws->index(2, 1), Qt::DecorationRole).value<QPixmap>().isNull());
    EXPECT_EQ(Text(ws, 0, 2), QStringLiteral("None"));   // nobody at address 1
    EXPECT_EQ(Text(ws, 0, 3), QString());                // and so no function, not a bare 0
    EXPECT_EQ(Text(ws, 8, 3), QStringLiteral("0"));      // no function for that setting
    EXPECT_EQ(f->txtKPX[1]->text(), QStringLiteral("QTV-KPX"));

    // Row 0 is current after the reading: nobody there, no model shown, no buttons.
    EXPECT_TRUE(f->lblModel->isHidden());
    EXPECT_EQ(f->buttonsModel->rowCount(), 0);

    QAbstractItemModel* b = f->buttonsModel;
    // Row 2 is address 3. Its first number is 5, so units 1 and 3 are ticked in the single row its
    // function has.
    Select(f->tdbgridWSDets, 2);
    EXPECT_FALSE(f->lblModel->isHidden());
    EXPECT_EQ(f->lblModel->text(), QStringLiteral("WSQTV-2B"));
    EXPECT_EQ(f->lblDesc->text(), QStringLiteral("Two-button wallstation"));
    ASSERT_EQ(b->rowCount(), 1);
    EXPECT_EQ(Text(b, 0, 0), QStringLiteral("SCENE/OFF"));
    EXPECT_EQ(Ticks(b, 0), QStringLiteral("13"));
    EXPECT_FALSE(b->data(b->index(0, 2), Qt::DecorationRole).value<QPixmap>().isNull());  // the empty box

    Select(f->tdbgridWSDets, 4);
    ASSERT_EQ(b->rowCount(), 5);
    EXPECT_EQ(Text(b, 0, 0), QStringLiteral("SCENE 1"));
    EXPECT_EQ(Text(b, 4, 0), QStringLiteral("OFF"));
    // With a bit code each button row has its own number: row 1 holds 2, which is unit 2, and row
    // 4 holds 0x10, which is unit 5.
    EXPECT_EQ(Ticks(b, 1), QStringLiteral("2"));
    EXPECT_EQ(Ticks(b, 4), QStringLiteral("5"));
    EXPECT_EQ(b->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Button"));

    Select(f->tdbgridWSDets, 6);  // code 98: pairs of row 1 from Data 16
    ASSERT_EQ(b->rowCount(), 2);
    EXPECT_EQ(Text(b, 0, 0), QStringLiteral("GROUP 1"));
    // The reply holds the pairs {2,1} and {5,0}; unit 5 has no zones and stays unticked.
    EXPECT_EQ(Ticks(b, 0), QStringLiteral("2"));
    EXPECT_EQ(Ticks(b, 1), QStringLiteral("3"));

    // A function the catalog lacks: told once, the Button cells empty however often they are asked.
    Select(f->tdbgridWSDets, 8);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Text(b, 0, 0), QString());
    EXPECT_EQ(f->lblModel->text(), QStringLiteral("WSQTV-2B"));
    Select(f->tdbgridWSDets, 8, 2);  // within the row: nothing again

    // The unit columns: a 16-zone unit at 3 and 4 takes one wider column.
    EXPECT_EQ(b->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("A3,4"));
    EXPECT_TRUE(f->tdbGridButtons->isColumnHidden(4));
    EXPECT_FALSE(f->tdbGridButtons->isColumnHidden(3));
}

// The window at work with the rule PreviousBookmarkCounts keeps. A move inside a row leaves the
// panel alone unless that row is row 0, whose bookmark does not count as a previous one. The text
// "marker" is written into the label by hand, so that a refresh shows by replacing it.
TEST_F(AccessoryDetailsView, RowZeroAlwaysRefreshesOtherRowsOnlyOnANewAddress) {
    DevSim sim(State());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    frmOLWSDets* f = Open(sim);
    ASSERT_NE(f, nullptr);
    Select(f->tdbgridWSDets, 2);
    ASSERT_EQ(f->ButtonRowCount, 1);
    // Moving to another column of row 2 keeps what the panel shows.
    f->lblModel->setText(QStringLiteral("marker"));
    Select(f->tdbgridWSDets, 2, 3);
    EXPECT_EQ(f->lblModel->text(), QStringLiteral("marker"));
    // From row 0 (bookmark " 0") the same move refreshes.
    Select(f->tdbgridWSDets, 0);
    f->lblModel->setText(QStringLiteral("marker"));
    Select(f->tdbgridWSDets, 0, 3);
    EXPECT_EQ(f->lblModel->text(), QStringLiteral("None"));
}

TEST_F(AccessoryDetailsView, ControllersTabAndItsUpdate) {
    DevSim sim(State());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    frmOLWSDets* f = Open(sim);
    ASSERT_NE(f, nullptr);
    f->SSTab1->setCurrentIndex(1);
    QAbstractItemModel* d = f->intfDetsModel;
    ASSERT_EQ(d->rowCount(), 8);
    // The cell holds the address, 17 to 24, but its text numbers the controllers from 1 to 8.
    EXPECT_EQ(Text(d, 0, 0), QStringLiteral("1"));
    EXPECT_EQ(Text(d, 7, 0), QStringLiteral("8"));
    EXPECT_EQ(Text(d, 0, 2), QStringLiteral("QTV-RLO (Scene)"));
    EXPECT_EQ(Text(d, 1, 3), QStringLiteral("4 Relays, Zone Mode"));

    QAbstractItemModel* b = f->intfButtonsModel;
    // Going to row 1 first makes the move to row 0 a real change even if row 0 was already
    // current; without a change nothing would be refreshed.
    Select(f->tdbgridIntfDets, 1);
    Select(f->tdbgridIntfDets, 0);  // code 96: unit columns, no unit and zone
    EXPECT_EQ(f->lblModel2->text(), QStringLiteral("QTV-RLO (Scene)"));
    ASSERT_EQ(b->rowCount(), 1);
    EXPECT_EQ(Text(b, 0, 0), QStringLiteral("ALL"));
    EXPECT_EQ(Ticks(b, 0), QStringLiteral("23"));
    // Columns 9 and 10 hold the unit and zone of a relay and columns 1 to 8 the units. Just one of
    // the two sets is shown, depending on the reply code.
    EXPECT_TRUE(f->tdbgridIntfButtons->isColumnHidden(9));
    EXPECT_TRUE(f->tdbgridIntfButtons->isColumnHidden(10));
    EXPECT_FALSE(f->tdbgridIntfButtons->isColumnHidden(1));
    EXPECT_EQ(b->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Relay"));

    Select(f->tdbgridIntfDets, 1);  // zone mode: unit and zone per relay
    ASSERT_EQ(b->rowCount(), 4);
    EXPECT_FALSE(f->tdbgridIntfButtons->isColumnHidden(9));
    EXPECT_TRUE(f->tdbgridIntfButtons->isColumnHidden(1));
    EXPECT_EQ(Text(b, 0, 0), QStringLiteral("RELAY 1"));
    EXPECT_EQ(Text(b, 0, 9), QStringLiteral("A2) Hall"));
    // Relay 1 has the pair {2,4}: zone 11 over all units, which is zone 3 of address 2. A relay
    // with the pair {0,0} shows dashes in both columns.
    EXPECT_EQ(Text(b, 0, 10), QStringLiteral("3) Cove"));
    EXPECT_EQ(Text(b, 1, 9), QStringLiteral("A1) Stage"));
    EXPECT_EQ(Text(b, 2, 9), QStringLiteral("---"));
    EXPECT_EQ(Text(b, 2, 10), QStringLiteral("---"));

    // Update Details on this tab reads 17 to 24 only, in one programming-mode bracket.
    QJsonObject state = sim.SavedState();
    // toArray gives a copy, so the longer list has to be put back into the state before it is
    // loaded.
    QJsonArray accs = state.value("accessories").toArray();
    accs.append(QJsonObject{{"address", 20}, {"code", 114}, {"firstByte", 0}, {"rru", QJsonArray{1, 1}}, {"rrs", QJsonArray{}}});
    // Address 2 belongs to the other tab. It is added so that a read going too far would show,
    // both in the log and in that tab's row 1.
    accs.append(QJsonObject{{"address", 2}, {"code", 2}, {"firstByte", 0}, {"rru", QJsonArray{1, 2, 4, 8}}, {"rrs", QJsonArray{}}});
    state["accessories"] = accs;
    ASSERT_TRUE(sim.LoadState(state));
    // The log keeps growing, so its length is noted before the click and only what follows is
    // looked at.
    const qsizetype before = sim.LogText().size();
    f->cmdUpdate2->click();
    const QString log = sim.LogText().mid(before);
    EXPECT_TRUE(log.contains(QStringLiteral("< :v")));
    EXPECT_TRUE(log.contains(QStringLiteral("< :rru 14")));
    // Addresses 17 to 24 are 11 to 18 in hexadecimal, so a read that begins with 2 could only be
    // one this tab must not make.
    EXPECT_FALSE(log.contains(QStringLiteral("< :rru 2")));
    EXPECT_GT(log.indexOf(QStringLiteral("< :epm")), log.lastIndexOf(QStringLiteral("< :rru")));
    EXPECT_EQ(Text(d, 3, 2), QStringLiteral("QTV-GW"));
    EXPECT_EQ(Text(f->wsDetsModel, 1, 2), QStringLiteral("None"));  // the Accessories tab was not read
    EXPECT_TRUE(f->cmdDone2->isEnabled());
    EXPECT_TRUE(f->cmdUpdate2->isEnabled());

    // Back on the Accessories tab, its own update reads 1 to 15.
    f->SSTab1->setCurrentIndex(0);
    EXPECT_EQ(f->wsDetsModel->rowCount(), 15);
    f->cmdUpdate->click();
    // The accessory added at address 2 appears only now that its own tab has been read.
    EXPECT_EQ(Text(f->wsDetsModel, 1, 2), QStringLiteral("WSQTV-4B"));
}

// The link stays up but the device stops being an interface. Each tab's update has to say so, keep
// out of programming mode, and give its buttons and its earlier contents back.
TEST_F(AccessoryDetailsView, NoInterfaceDeviceIsToldAndNothingIsRead) {
    DevSim sim(State());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    frmOLWSDets* f = Open(sim);
    ASSERT_NE(f, nullptr);
    QJsonObject state = sim.SavedState();
    state["device"] = QJsonObject{{"kind", "other"}, {"firmware", "4.2"}, {"type", 0}, {"login", "tavinor"}};
    ASSERT_TRUE(sim.LoadState(state));
    const qsizetype before = sim.LogText().size();
    // The port is taken from TelnetPort because the message names whichever port the link was made
    // to.
    const QString port = QStringLiteral(" Port:  ") + QString::number(TelnetPort) + QStringLiteral(". Verify");
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("Not able to Locate a KPX Box at IPAddress 127.0.0.1") + port, ui::vbOK);
        f->cmdUpdate->click();
    }
    f->SSTab1->setCurrentIndex(1);
    {
        PromptScript script;
        // The two tabs word this message differently, "KPX Box" on the first and "KPX" here, and
        // each wording is expected exactly.
        script.MsgBox(QStringLiteral("Not able to Locate a KPX at IPAddress 127.0.0.1") + port, ui::vbOK);
        f->cmdUpdate2->click();
    }
    EXPECT_FALSE(sim.LogText().mid(before).contains(QStringLiteral(":spm")));
    EXPECT_TRUE(f->cmdDone->isEnabled());
    EXPECT_TRUE(f->cmdDone2->isEnabled());
    EXPECT_TRUE(f->cmdUpdate->isEnabled());
    EXPECT_EQ(Text(f->wsDetsModel, 2, 2), QStringLiteral("WSQTV-2B"));  // what was read stays
}

TEST_F(AccessoryDetailsView, DoneHidesAndShowingAgainReturnsToTheAccessoriesTab) {
    DevSim sim(State());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    QMdiArea area;
    forms::Forms::SetMdiArea(&area);
    area.show();
    frmOLWSDets* f = Open(sim);
    ASSERT_NE(f, nullptr);
    f->Show();
    // Opened here so that there is a database for Done to close, which the check after the click
    // looks for.
    gOnlineDB = ProjectWorkspace().OpenDatabase(app_.File(QStringLiteral("mt_kpx.mdb")), false, true);
    f->SSTab1->setCurrentIndex(1);
    const qsizetype before = sim.LogText().size();
    f->cmdDone2->click();
    EXPECT_TRUE(gOnlineDB.IsNothing());
    // Done hides the window and keeps it loaded. That is why Get returns the same object below,
    // with its contents intact and no new reading.
    EXPECT_TRUE(forms::Forms::IsLoaded(QStringLiteral("frmOLWSDets")));
    EXPECT_FALSE(f->isVisible());
    // The menu command shows it again: activation only, no reading, the Accessories tab.
    forms::Form* again = forms::Forms::Get(QStringLiteral("frmOLWSDets"));
    ASSERT_EQ(again, f);
    CenterForm(again);
    again->Show();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->SSTab1->currentIndex(), 0);
    EXPECT_FALSE(sim.LogText().mid(before).contains(QStringLiteral(":rru")));
    EXPECT_EQ(Text(f->wsDetsModel, 2, 2), QStringLiteral("WSQTV-2B"));
    // The area is a local variable that Forms holds a pointer to. The windows are destroyed first,
    // then the pointer is cleared, both before the area goes out of scope.
    forms::Forms::DestroyAll();
    FlushDeletes();
    forms::Forms::SetMdiArea(nullptr);
}

TEST_F(AccessoryDetailsView, ADroppedLinkClosesTheWindowWithoutLeavingProgrammingMode) {
    DevSim sim(State());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    frmOLWSDets* f = Open(sim);
    ASSERT_NE(f, nullptr);
    // Becomes null once the window is deleted, so the deletion can be checked without touching f,
    // which must not be used after the click.
    QPointer<frmOLWSDets> guard(f);
    // The device stays silent on reads, so the update waits in vain and the link is taken as
    // dropped.
    ASSERT_TRUE(sim.AddFault({{"kind", "silent"}, {"prefix", ":rru"}}));
    const qsizetype before = sim.LogText().size();
    {
        PromptScript script;
        script.MsgBox("The connection has been dropped", ui::vbOK);
        f->cmdUpdate->click();
    }
    // The window's deletion is deferred, so the pending deletes are carried out before it is
    // checked.
    FlushDeletes();
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmOLWSDets")));
    EXPECT_TRUE(guard.isNull());
    // With the link gone there is nobody to send :epm to, unlike after a refused read, where the
    // bracket is still closed.
    EXPECT_FALSE(sim.LogText().mid(before).contains(QStringLiteral("< :epm")));
    EXPECT_EQ(ui::GetMousePointer(), ui::vbDefault);
}

TEST_F(AccessoryDetailsView, ButtonsStayDisabledWhileReading) {
    DevSim sim(State());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    frmOLWSDets* f = Open(sim);
    ASSERT_NE(f, nullptr);
    // Looked at while the device holds its reply to the read.
    ASSERT_TRUE(sim.AddFault({{"kind", "hold"}, {"prefix", ":rru 3"}, {"count", 1}}));
    // anyEnabled starts as true, so the test cannot pass if the probe never runs.
    bool probed = false, anyEnabled = true;
    QTimer watch;
    watch.setInterval(5);
    // This runs inside the click on cmdUpdate further down, because events are still handled while
    // the window waits for the device. It does nothing until the reply for address 3 is being
    // held.
    QObject::connect(&watch, &QTimer::timeout, f, [&] {
        if (!sim.TakeHeld(QStringLiteral(":rru 3"))) return;
        watch.stop();
        probed = true;
        anyEnabled = f->cmdUpdate->isEnabled() || f->cmdDone->isEnabled() || f->cmdUpdate2->isEnabled() ||
                     f->cmdDone2->isEnabled();
        // A disabled button ignores click, so Done can neither hide the window nor close anything
        // in the middle of the reading.
        f->cmdDone->click();  // refused while reading
        // Without the release the reply would stay held and the reading would go on waiting for
        // it.
        EXPECT_TRUE(sim.Release());
    });
    watch.start();
    // Returns only when the reading has ended, so the checks after it see the buttons as they are
    // left.
    f->cmdUpdate->click();
    watch.stop();
    EXPECT_TRUE(probed);
    EXPECT_FALSE(anyEnabled);
    EXPECT_TRUE(f->cmdDone->isEnabled());
    EXPECT_TRUE(f->cmdUpdate->isEnabled());
    EXPECT_EQ(ui::GetMousePointer(), ui::vbDefault);
}

TEST_F(AccessoryDetailsView, ALinkLostWhileLoadingLeavesTheWindowUnloaded) {
    DevSim sim(State());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    ASSERT_TRUE(TelnetTo(sim));
    // -1 is True as Visual Basic counts it. The link is marked as connected by hand, since this
    // test does not go through Open.
    gLinkConnected = -1;
    ASSERT_TRUE(sim.AddFault({{"kind", "silent"}, {"prefix", ":rru"}}));
    {
        PromptScript script;
        script.MsgBox("The connection has been dropped", ui::vbOK);
        // A link lost during the first reading gives a null result and no half-loaded window,
        // which is why Open tests the pointer before activating it.
        EXPECT_EQ(forms::Forms::Get(QStringLiteral("frmOLWSDets")), nullptr);
    }
    FlushDeletes();
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmOLWSDets")));
    EXPECT_FALSE(sim.LogText().contains(QStringLiteral("< :epm")));
}

// A refusal is an answer, so the link is still there and the device must be taken out of
// programming mode again. One :spm and one :epm show that the bracket is opened once and closed
// even when no read succeeds.
TEST_F(AccessoryDetailsView, AFailedReadStillLeavesProgrammingMode) {
    DevSim sim(State());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    frmOLWSDets* f = Open(sim);
    ASSERT_NE(f, nullptr);
    // Every accessory read refused: the reading ends, programming mode is still left.
    ASSERT_TRUE(sim.AddFault({{"kind", "error"}, {"prefix", ":rru"}, {"n", 6}}));
    const qsizetype before = sim.LogText().size();
    f->cmdUpdate->click();
    const QString log = sim.LogText().mid(before);
    EXPECT_EQ(log.count(QStringLiteral("< :spm")), 1);
    EXPECT_EQ(log.count(QStringLiteral("< :epm")), 1);
    EXPECT_TRUE(f->cmdDone->isEnabled());
}

}  // namespace
