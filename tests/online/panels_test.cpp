// The online power-panel view: its reply readers, status verdicts, cells and bookmarks on their own,
// then the window against the device simulator through its buttons.
#include "OnlineViewTest.h"
#include "app/GenericSupport.h"
#include "app/Globals.h"
#include "common/DevSim.h"
#include "common/Fixtures.h"
#include "common/PromptScript.h"
#include "link/Devices.h"
#include "link/SerialComm.h"
#include "online/OnlinePanels.h"
#include "online/frmOLLoadSchedule.h"
#include "platform/forms.h"
#include "platform/resources.h"
#include "project/ProjectGlobals.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

namespace {

using online::CircuitReadReply;
using online::PanelReadReply;

// Each reply is parsed for one expected panel address. An empty result means no usable data for
// that panel. A failing status still counts as data, so judging it is left to StatusAccepted.
TEST(OnlinePanelReplies, PanelRead) {
    // When data is false, the status and rev columns are only placeholders, because the loop moves
    // on before comparing them.
    struct Case {
        const char* reply;
        int panel;
        bool data;
        int status;
        const char* rev;
    } cases[] = {
        {"", 3, false, 0, ""},
        {"OK", 3, false, 0, ""},                                  // tagless
        {"ERROR # 80 0 OK", 3, false, 0, ""},                     // the caller tells errors first
        {"DPR 0 3", 3, false, 0, ""},                             // short: no status
        {"DPR 0 3 0 OK", 3, true, 0, ""},                         // accepted but no characters (hasText false)
        {"DPR 0 3 ZZ 56 OK", 3, false, 0, ""},                    // status not hex
        {"DPR 0 3 100 56 OK", 3, false, 0, ""},                   // status longer than a byte
        {"DPR 0 4 0 56 31 OK", 3, false, 0, ""},                  // another panel's reply
        {"DPR 0 3 0 56 31 2E 32 OK", 3, true, 0, "V1.2"},
        {"DPR 0 A 0 52 45 56 20 31 2E 30 30 OK", 10, true, 0, "REV 1.00"},
        {"DPR 0 A 0 41 42 43 44 45 46 47 48 49 4A OK", 10, true, 0, "ABCDEFGH"},  // eight at most
        {"DPR 0 3 0 41 7 42 OK", 3, true, 0, "AB"},               // a control code is left out
        {"DPR 0 3 0 41 4G OK", 3, true, 0, "A"},                  // reading stops at a non-hex field
        {"DPR 0 3 10 OK", 3, true, 0x10, ""},                     // failing status: no data expected
        {"DPR 0 3 8 OK", 3, true, 8, ""},
        {"DPR 0 3 14 41 OK", 3, true, 0x14, "A"},
        {"DPR 1 2 0 41 OK", 130, true, 0, "A"},                   // high part * 128 + low part
    };
    for (const Case& c : cases) {
        const std::optional<PanelReadReply> r = online::ParsePanelRead(QString::fromLatin1(c.reply), c.panel);
        // The assertion must come before the result is used: it ends the test when data was
        // expected but nothing was parsed, and the next line skips the rows that rightly give
        // nothing.
        ASSERT_EQ(r.has_value(), c.data) << c.reply;
        if (!r) continue;
        EXPECT_EQ(r->status, c.status) << c.reply;
        EXPECT_EQ(r->codeRev, QString::fromLatin1(c.rev)) << c.reply;
    }
    // An empty codeRev alone does not tell whether the panel sent characters, so hasText is
    // checked on its own: a reply ending right after the status gives false, while one with 41
    // gives true.
    EXPECT_FALSE(online::ParsePanelRead(QStringLiteral("DPR 0 3 0 OK"), 3)->hasText);
    EXPECT_TRUE(online::ParsePanelRead(QStringLiteral("DPR 0 3 0 41 7 OK"), 3)->hasText);
}

// After the tag come the panel's high and low parts, the status, the circuit, the load type and
// the zone's high and low parts, all in hex. For example, zone parts 1 and 5 give 1 * 128 + 5 =
// 133, and circuit field 30 matches circuit 48.
TEST(OnlinePanelReplies, CircuitRead) {
    struct Case {
        const char* reply;
        int panel, circuit;
        bool data;
        int status, loadType, zone;
    } cases[] = {
        {"", 3, 12, false, 0, 0, 0},
        {"1 OK", 3, 12, false, 0, 0, 0},
        {"ERROR # 6 0 OK", 3, 12, false, 0, 0, 0},
        {"DPR 0 3 0 C 1 0", 3, 12, false, 0, 0, 0},           // short
        {"DPR 0 3 0 B 1 0 11 OK", 3, 12, false, 0, 0, 0},     // another circuit's reply
        {"DPR 0 3 0 C 1 X 11 OK", 3, 12, false, 0, 0, 0},     // not hex
        {"DPR 0 3 0 C 1 0 111 OK", 3, 12, false, 0, 0, 0},    // three digits
        {"DPR 0 3 0 C 1 0 11 OK", 3, 12, true, 0, 1, 17},
        {"DPR 0 A 0 B 6 0 9 OK", 10, 11, true, 0, 6, 9},
        {"DPR 0 3 0 30 0 0 0 OK", 3, 48, true, 0, 0, 0},
        {"DPR 0 3 0 1 2 1 5 OK", 3, 1, true, 0, 2, 133},        // a zone beyond 64 is read as sent
        {"DPR 0 3 10 OK", 3, 1, true, 0x10, 0, 0},              // failing: no fields needed
        {"DPR 0 3 14 1 2 0 8 OK", 3, 1, true, 0x14, 2, 8},
        {"xxDPR 0 3 0 1 2 0 8 OK", 3, 1, true, 0, 2, 8},        // the tag found anywhere
    };
    // Both the panel and the circuit are passed in, so a late or mismatched reply is refused
    // instead of being stored under the circuit that was asked for.
    for (const Case& c : cases) {
        const std::optional<CircuitReadReply> r = online::ParseCircuitRead(QString::fromLatin1(c.reply), c.panel, c.circuit);
        ASSERT_EQ(r.has_value(), c.data) << c.reply;
        if (!r) continue;
        EXPECT_EQ(r->status, c.status) << c.reply;
        EXPECT_EQ(r->loadType, c.loadType) << c.reply;
        EXPECT_EQ(r->zone, c.zone) << c.reply;
    }
}

TEST(OnlinePanelReplies, StatusVerdictsAndCommands) {
    // The rows agree with one pattern: 8 or 0x10 makes a status fail unless 4 is set as well. So
    // 0x18 is refused but 0x1C is accepted, and 1 on its own does no harm.
    const struct {
        int status;
        bool accepted;
    } verdicts[] = {{0, true}, {0x10, false}, {0x14, true}, {8, false}, {0x18, false}, {4, true}, {0x1C, true}, {1, true}};
    for (const auto& v : verdicts) EXPECT_EQ(online::StatusAccepted(v.status), v.accepted) << v.status;
    // Addresses and circuits go out in uppercase hex without padding, so panel 10 is sent as A and
    // circuit 11 as B. The log checks further down rely on this form.
    EXPECT_EQ(online::PanelReadCommand(10), QStringLiteral("pdp A 32"));
    EXPECT_EQ(online::CircuitReadCommand(10, 11), QStringLiteral("pdp A 1 B"));
    EXPECT_EQ(online::CircuitReadCommand(3, 12), QStringLiteral("pdp 3 1 C"));
    // Zones are grouped by eight and counted from one. Zone 17 gives (17 - 1) / 8 + 1 = 3 as
    // UnitID and (17 - 1) % 8 + 1 = 1 as ZoneID. Zone 0 means unassigned and gives 0 for both.
    const online::OnlineDimmer d = online::DimmerFrom(4, 17);
    EXPECT_EQ(d.UnitID, 3);
    EXPECT_EQ(d.ZoneID, 1);
    EXPECT_EQ(online::DimmerFrom(0, 0).UnitID, 0);
    EXPECT_EQ(online::DimmerFrom(0, 0).ZoneID, 0);
}

// Fills the global unit and panel stores by hand, so the cell functions can be checked without a
// link, a reader or a window. The four circuits cover a zone in a two-address unit, no zone, a
// zone past the addresses, and a zone at an address with a blank unit entry.
class OnlinePanelCells : public ::testing::Test {
protected:
    void SetUp() override {
        // The unit table is global and shared with other tests, so it is blanked before the few
        // entries needed here are set.
        for (auto& u : gLocatedUnits) u = LocatedUnit{};
        // A 16-zone unit at addresses 2 and 3.
        gLocatedUnits[2].ModelFamily = 85;
        gLocatedUnits[2].ZoneCount = 16;
        gLocatedUnits[2].PllMode = 11;
        gLocatedUnits[3].ModelFamily = 85;
        gLocatedUnits[3].ZoneCount = 16;
        gLocatedUnits[3].PllMode = 12;
        // The store is given its size before a reference to entry 2 is taken, because the lines
        // below write through that reference.
        online::DimOnlinePanels(4, false);
        online::OnlinePanel& p = gOnlinePanels[2];
        p.CodeRev = QStringLiteral("V1.2");
        // Circuits counts from zero while circuit numbers count from one, so circuit 1 is entry 0.
        // Panel entries, in contrast, are reached by the address itself.
        p.Circuits[0] = online::DimmerFrom(1, 17);
        p.Circuits[1] = online::DimmerFrom(2, 0);
        p.Circuits[2] = online::DimmerFrom(3, 70);
        p.Circuits[3] = online::DimmerFrom(1, 3);
        p.CircuitCount = 4;
    }
    void TearDown() override {
        for (auto& u : gLocatedUnits) u = LocatedUnit{};
        gOnlinePanels.clear();
    }
};

// The first argument of GetPanelCellValue is the row count, followed by row and column. Row 1
// therefore shows panel 2, and row 4 of 4 is already outside. A panel without a revision gives an
// empty string there, not a null.
TEST_F(OnlinePanelCells, PanelsAndCircuits) {
    EXPECT_EQ(online::GetPanelCellValue(4, 1, 0).toInt(), 2);
    EXPECT_TRUE(online::GetPanelCellValue(4, 1, 1).isNull());
    EXPECT_TRUE(online::GetPanelCellValue(4, 1, 2).isNull());
    EXPECT_EQ(online::GetPanelCellValue(4, 1, 3).toString(), QStringLiteral("V1.2"));
    EXPECT_EQ(online::GetPanelCellValue(4, 0, 3).toString(), QString());
    EXPECT_TRUE(online::GetPanelCellValue(4, 4, 0).isNull());

    // Fixes the panel address and the selected panel at 2 and the row count at 4, so the checks
    // below vary only the row and the column.
    auto cell = [](int row, int column) { return online::GetDimmerCellValue(2, 2, 4, row, column).toString(); };
    // Zone 17: the second address of the unit at 2 and 3.
    EXPECT_EQ(cell(0, 0), QStringLiteral("2"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("1"));
    EXPECT_EQ(cell(0, 2), QString());
    EXPECT_EQ(cell(0, 4), QStringLiteral("A2,3"));
    EXPECT_EQ(cell(0, 5), QStringLiteral("A3"));
    // Column 6 is the zone's number within its unit. The unit at addresses 2 and 3 starts with
    // system zone 9, so zone 17 becomes 17 - 9 + 1 = 9. Column 7 holds the place within the single
    // address, which is 1.
    EXPECT_EQ(cell(0, 6), QStringLiteral("9"));
    EXPECT_EQ(cell(0, 7), QStringLiteral("1"));
    EXPECT_EQ(cell(0, 8), QStringLiteral("1"));
    // Unassigned.
    EXPECT_EQ(cell(1, 4), QStringLiteral("---"));
    EXPECT_EQ(cell(1, 5), QStringLiteral("---"));
    EXPECT_EQ(cell(1, 6), QStringLiteral("---"));
    EXPECT_EQ(cell(1, 7), QStringLiteral("0"));
    // A zone beyond the eight addresses: its own number, no unit looked up.
    EXPECT_EQ(cell(2, 4), QStringLiteral("A9"));
    EXPECT_EQ(cell(2, 5), QStringLiteral("A9"));
    // Zone 70 works out to address (70 - 1) / 8 + 1 = 9. With no unit to count from, the zone
    // number is shown as it is.
    EXPECT_EQ(cell(2, 6), QStringLiteral("70"));
    EXPECT_EQ(cell(3, 4), QStringLiteral("A1"));
    EXPECT_EQ(cell(3, 6), QStringLiteral("3"));
    // Outside the rows or the columns: null; no panel address: empty.
    EXPECT_TRUE(online::GetDimmerCellValue(2, 2, 4, 4, 0).isNull());
    // Columns run from 0 to 9, so 10 is the first one outside, just as row 4 is the first outside
    // four rows.
    EXPECT_TRUE(online::GetDimmerCellValue(2, 2, 4, 0, 10).isNull());
    EXPECT_EQ(online::GetDimmerCellValue(QVariant(), 2, 4, 0, 4).toString(), QString());
    // A selected panel outside the store gives empty cells, never a read past it.
    EXPECT_EQ(online::GetDimmerCellValue(40, 40, 4, 0, 4).toString(), QString());
}

// A bookmark is a space followed by the zero-based row number. An empty bookmark stands before the
// first row for a positive offset and after the last row for a negative one, so with four rows 1
// gives row 0 and -1 gives row 3. Text that is not a number counts as row 0.
TEST(OnlinePanelBookmarks, RelativeRows) {
    EXPECT_EQ(online::MakeBookmark(0), QStringLiteral(" 0"));
    EXPECT_EQ(online::MakeBookmark(12), QStringLiteral(" 12"));
    const struct {
        int rows;
        const char* bookmark;
        int offset;
        int row;
    } cases[] = {
        {4, "", -1, 3}, {4, "", -4, 0}, {4, "", -5, -9999}, {4, "", 1, 0}, {4, "", 4, 3}, {4, "", 5, -9999},
        {4, " 2", 1, 3}, {4, " 3", 1, -9999}, {4, " 0", -1, -9999}, {4, "2", 0, 2}, {4, "x", 0, 0},
        {0, "", 1, -9999},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(online::RowFromBookmark(c.rows, QString::fromLatin1(c.bookmark), c.offset), c.row) << c.bookmark << c.offset;
        // The same cases go through the QVariant form, where the row -9999, meaning outside the
        // grid, must turn into a null and any other row into its bookmark text.
        const QVariant rel = online::GetRelativeBookmark(c.rows, QString::fromLatin1(c.bookmark), c.offset);
        if (c.row == -9999) EXPECT_TRUE(rel.isNull()) << c.bookmark << c.offset;
        else EXPECT_EQ(rel.toString(), online::MakeBookmark(c.row));
    }
}

// ---- The window against the simulator -------------------------------------------------------------

QJsonArray Dimmers(int count, int loadType, int firstZone = 0) {
    // A firstZone of 0 leaves all the circuits unassigned; any other value numbers them upwards.
    // Dimmers(12, 3, 9) thus gives circuits 1 to 12 the zones 9 to 20.
    QJsonArray a;
    for (int d = 1; d <= count; ++d)
        a.append(QJsonObject{{"dimmer", d}, {"loadType", loadType}, {"zone", firstZone ? firstZone + d - 1 : 0}});
    return a;
}

// Panel 1: circuits 1-8 loaded, then none; panel 2: all 48 loaded, circuit 1 on zone 17; panel 3
// not responding; panel 4 absent; panel 10: twelve circuits.
QJsonObject PanelState() {
    QJsonArray full = Dimmers(48, 1, 1);
    // Replacing entry 0 gives circuit 1 a load type and a zone that differ from the regular run,
    // so a check on it can't pass by reading a neighbour. Circuit 17 keeps zone 17 too, so two
    // circuits share that zone.
    full[0] = QJsonObject{{"dimmer", 1}, {"loadType", 2}, {"zone", 17}};
    const QJsonArray panels{
        QJsonObject{{"address", 1}, {"rev", "V1.2"}, {"dimmers", Dimmers(8, 1, 1)}},
        QJsonObject{{"address", 2}, {"rev", "REV 2.00"}, {"dimmers", full}},
        QJsonObject{{"address", 3}, {"status", 8}, {"rev", "X"}, {"dimmers", Dimmers(8, 1)}},
        QJsonObject{{"address", 10}, {"rev", "P10"}, {"dimmers", Dimmers(12, 3, 9)}},
    };
    return QJsonObject{{"device", QJsonObject{{"kind", "interface"}, {"firmware", "4.2"}, {"type", 10}, {"login", "tavinor"}}},
                       {"panels", panels}};
}

// Runs the real view and reader against a simulated interface. The link, the database, the unit
// table and the panel store are globals, so SetUp prepares them and TearDown puts them back for
// the next test.
class OnlinePanelsView : public OnlineViewTest {
protected:
    void SetUp() override {
        // The variable has to be set before InitAppPaths runs, so that the paths are worked out
        // from the temporary folder.
        qputenv("TAVINOR_APPDIR", QFile::encodeName(app_.Path()));
        InitAppPaths();
        resources::LoadStringTable(app_.File(QStringLiteral("strings.txt")));
        ASSERT_TRUE(CopyOnlineDB(app_.File("mt_kpx.mdb")));  // the view opens it
        ResetLink(0.3f);
        // The reader pauses after each read with data, 49 times for a full panel. At the usual 100
        // ms that would take about 4.9 seconds; at 1 ms it hardly counts.
        online::gPanelPauseMs = 1;
        for (auto& u : gLocatedUnits) u = LocatedUnit{};
        // Address 1 holds an 8-zone unit, so the 16-zone unit at 2 and 3 covers zones 9 to 24. The
        // cell checks on zones 9 and 17 depend on this layout.
        gLocatedUnits[1].ModelFamily = 65;
        gLocatedUnits[1].ZoneCount = 8;
        gLocatedUnits[2] = LocatedUnit{QStringLiteral("Hall"), 85, 16, 0, 0, 0, 11};
        gLocatedUnits[3] = LocatedUnit{QStringLiteral("Hall"), 85, 16, 0, 0, 0, 12};
    }
    void TearDown() override {
        // The views go first, while the link and the database they work with are still open.
        DestroyViews();
        CloseLink();
        CloseOnlineDB();
        for (auto& u : gLocatedUnits) u = LocatedUnit{};
        gOnlinePanels.clear();
        online::gPanelPauseMs = 100;
        // The delay is restored before the timeouts are computed again, so that later tests don't
        // inherit the short values used here.
        CommunicationDelay = 1.0f;
        ComputeLinkTimeouts();
        qunsetenv("TAVINOR_APPDIR");
    }
    // Opens the view (its load reads panels 1 to 4; panel 3 does not respond).
    frmOLLoadSchedule* Open() {
        // The script has to exist before the form is fetched, because loading the form already
        // reads the panels and brings up the message for panel 3.
        PromptScript script;
        script.MsgBox("Panel 3 is not responding.", ui::vbOK);
        auto* f = forms::Forms::Get<frmOLLoadSchedule>(QStringLiteral("frmOLLoadSchedule"));
        // The form is not shown here, so its activation step is called by hand. A load that failed
        // gives a null, which is passed on for the caller to assert.
        if (f) f->Form_Activate();
        return f;
    }
    static QString Cell(QTableView* grid, int row, int column) {
        return grid->model()->data(grid->model()->index(row, column), Qt::DisplayRole).toString();
    }
    // The commands the simulator received after the first one holding `from`.
    static QStringList CommandsSince(const QString& log, const QString& from) {
        QStringList out;
        // An empty `from` collects from the first line on. Otherwise collecting starts at the
        // command equal to `from`, which itself becomes entry 0 of the result.
        bool on = from.isEmpty();
        for (const QString& line : log.split(QLatin1Char('\n'))) {
            const qsizetype at = line.indexOf(QLatin1String(" < "));
            if (at < 0) continue;
            // The log spells the carriage return as a backslash and an r, so those two characters
            // are removed to allow comparing whole commands.
            const QString cmd = line.mid(at + 3).replace(QLatin1String("\\r"), QString()).trimmed();
            if (!on && cmd == from) on = true;
            if (on) out << cmd;
        }
        return out;
    }

    StartupScope startup_;  // the paths and settings the program is started on here, given back
    TempWinDir win_;
    TempProgramFolder app_;
};

// Follows one load from the commands on the wire through the panel store to the cells of both
// grids, then the switch between panels and the Done button.
TEST_F(OnlinePanelsView, LoadReadsTheFirstFourPanels) {
    DevSim sim(PanelState());
    ASSERT_TRUE(Connect(sim)) << sim.Error().toStdString() << linkLabel_.text().toStdString();
    frmOLLoadSchedule* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Caption(), QStringLiteral("Online Power Panels"));
    EXPECT_EQ(f->HelpContextID(), 1130);
    const QStringList sent = CommandsSince(sim.LogText(), QStringLiteral(":spm"));
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.value(1), QStringLiteral(":scl"));
    EXPECT_EQ(sent.value(2), QStringLiteral("pdp 1 32"));
    EXPECT_EQ(sent.value(3), QStringLiteral("pdp 1 1 1"));
    // Four circuits without load type end panel 1 at circuit 12.
    EXPECT_TRUE(sent.contains(QStringLiteral("pdp 1 1 C")));
    EXPECT_FALSE(sent.contains(QStringLiteral("pdp 1 1 D")));
    // The count includes the four circuits without load that ended the reading: 8 loaded + 4 empty
    // = 12.
    EXPECT_EQ(gOnlinePanels[1].CircuitCount, 12);
    EXPECT_EQ(gOnlinePanels[2].CircuitCount, 48);
    EXPECT_TRUE(sent.contains(QStringLiteral("pdp 2 1 30")));
    // Panel 3 answers with a failing status three times, then the link is opened again.
    EXPECT_EQ(sent.count(QStringLiteral("pdp 3 32")), 3);
    EXPECT_FALSE(sent.contains(QStringLiteral("pdp 3 1 1")));
    // One :scl comes from the start of the reading and the second from reopening the link after
    // panel 3, so that panel 4 can still be read.
    EXPECT_EQ(sent.count(QStringLiteral(":scl")), 2);
    EXPECT_EQ(gOnlinePanels[3].CodeRev, QString());
    // An absent panel is marked None, while a panel that answers with a failing status keeps an
    // empty revision. The two cases must stay distinguishable.
    EXPECT_EQ(gOnlinePanels[4].CodeRev, QStringLiteral("None"));
    ASSERT_GE(sent.size(), 2);
    EXPECT_EQ(sent.mid(sent.size() - 2), (QStringList{":rcl", ":epm"}));

    // The grids.
    QTableView* panels = f->tdbgridPanels;
    ASSERT_EQ(panels->model()->rowCount(), 4);
    EXPECT_EQ(Cell(panels, 0, 0), QStringLiteral("1"));
    EXPECT_EQ(Cell(panels, 0, 3), QStringLiteral("V1.2"));
    EXPECT_EQ(Cell(panels, 1, 3), QStringLiteral("REV 2.00"));
    EXPECT_EQ(Cell(panels, 3, 3), QStringLiteral("None"));
    EXPECT_EQ(f->SelectedPanel, 1);
    EXPECT_EQ(f->tdbgridDimmers->model()->rowCount(), 12);
    EXPECT_EQ(Cell(f->tdbgridDimmers, 11, 8), QStringLiteral("  Not Used      N/U"));

    // Changing the current row is what selects a panel: SelectedPanel follows it and the circuit
    // grid takes on that panel's row count.
    panels->setCurrentIndex(panels->model()->index(1, 0));
    EXPECT_EQ(f->SelectedPanel, 2);
    QTableView* dimmers = f->tdbgridDimmers;
    ASSERT_EQ(dimmers->model()->rowCount(), 48);
    EXPECT_EQ(Cell(dimmers, 0, 0), QStringLiteral("2"));
    EXPECT_EQ(Cell(dimmers, 0, 1), QStringLiteral("1"));
    EXPECT_EQ(Cell(dimmers, 0, 4), QStringLiteral("A2,3"));
    EXPECT_EQ(Cell(dimmers, 0, 5), QStringLiteral("A3"));
    EXPECT_EQ(Cell(dimmers, 0, 6), QStringLiteral("9"));
    EXPECT_EQ(Cell(dimmers, 0, 8), QStringLiteral("  Magnetic Low Voltage      MLV"));
    // The display role gives the load type's text from the string table, while the edit role still
    // gives the number behind it.
    EXPECT_EQ(dimmers->model()->data(dimmers->model()->index(0, 8), Qt::EditRole).toInt(), 2);
    EXPECT_EQ(Cell(dimmers, 47, 1), QStringLiteral("48"));

    // A row never read (panel 3) and an absent panel show no circuits.
    panels->setCurrentIndex(panels->model()->index(2, 0));
    EXPECT_EQ(dimmers->model()->rowCount(), 0);
    panels->setCurrentIndex(panels->model()->index(3, 0));
    EXPECT_EQ(dimmers->model()->rowCount(), 0);
    EXPECT_TRUE(f->cmdUpdate->isEnabled());
    EXPECT_TRUE(f->cmdMorePanels->isEnabled());
    EXPECT_TRUE(f->cmdDone->isEnabled());

    // Done hides the view and keeps what it read.
    f->cmdDone->click();
    EXPECT_TRUE(forms::Forms::IsLoaded(QStringLiteral("frmOLLoadSchedule")));
    EXPECT_TRUE(gOnlineDB.IsNothing());
    EXPECT_EQ(gOnlinePanels[2].CircuitCount, 48);
}

// Drives the reader without the view, with hooks that count pauses, which shows how the pauses
// follow from the reads.
TEST_F(OnlinePanelsView, ReaderPausesOnceAfterEachReadWithData) {
    DevSim sim(PanelState());
    ASSERT_TRUE(Connect(sim)) << sim.Error().toStdString();
    // No view has sized the store here, so the test must do it before the reader fills in the
    // panels.
    online::DimOnlinePanels(4, false);
    int pauses = 0;
    online::PanelReader::Hooks hooks;
    hooks.pause = [&pauses] { ++pauses; };
    // None of these panels should raise a message, so any text that arrives fails the test.
    hooks.message = [](const QString& text) { ADD_FAILURE() << text.toStdString(); };
    online::PanelReader reader(hooks);
    // A full panel: its panel read and 48 circuit reads.
    EXPECT_EQ(reader.Read(2, 2), online::PanelReader::Outcome::Finished);
    EXPECT_EQ(pauses, 49);
    EXPECT_EQ(gOnlinePanels[2].CircuitCount, 48);
    EXPECT_EQ(gOnlinePanels[2].Circuits[0].Zone, 17);
    EXPECT_EQ(gOnlinePanels[2].Circuits[0].UnitID, 3);
    EXPECT_EQ(gOnlinePanels[2].Circuits[0].ZoneID, 1);
    // Panel 1 ends after four circuits without load; an absent panel costs no pause.
    pauses = 0;
    EXPECT_EQ(reader.Read(1, 1), online::PanelReader::Outcome::Finished);
    // One panel read plus circuits 1 to 12 gives 13 pauses; the reading stops at the fourth
    // circuit in a row without load.
    EXPECT_EQ(pauses, 13);
    pauses = 0;
    EXPECT_EQ(reader.Read(4, 4), online::PanelReader::Outcome::Finished);
    EXPECT_EQ(pauses, 0);
    EXPECT_EQ(gOnlinePanels[4].CodeRev, QStringLiteral("None"));
    EXPECT_EQ(gLinkBusy, 0);
}

TEST_F(OnlinePanelsView, ALinkAlreadyDroppedLeavesTheViewUnloaded) {
    DevSim sim(PanelState());
    ASSERT_TRUE(Connect(sim)) << sim.Error().toStdString();
    gLinkDropped = -1;
    const qsizetype before = sim.LogText().size();
    EXPECT_EQ(forms::Forms::Get(QStringLiteral("frmOLLoadSchedule")), nullptr);
    // Unloading may leave the form's deletion pending, so it is carried out before asking whether
    // the form is still loaded.
    FlushDeletes();
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmOLLoadSchedule")));
    EXPECT_TRUE(CommandsSince(sim.LogText().mid(before), QString()).isEmpty());
}

TEST_F(OnlinePanelsView, MorePanelsUpToThirtyTwo) {
    DevSim sim(PanelState());
    ASSERT_TRUE(Connect(sim)) << sim.Error().toStdString();
    frmOLLoadSchedule* f = Open();
    ASSERT_NE(f, nullptr);
    // Each press adds four rows to the first four, so the seventh press reaches 4 + 4 * 7 = 32,
    // where the button turns itself off.
    for (int press = 1; press <= 7; ++press) {
        ASSERT_TRUE(f->cmdMorePanels->isEnabled()) << press;
        f->cmdMorePanels->click();
        EXPECT_EQ(f->PanelRowCount, 4 + 4 * press);
    }
    EXPECT_EQ(f->PanelRowCount, 32);
    EXPECT_FALSE(f->cmdMorePanels->isEnabled());
    EXPECT_EQ(f->tdbgridPanels->model()->rowCount(), 32);
    const QString log = sim.LogText();
    EXPECT_TRUE(log.contains(QStringLiteral("< pdp A 32")));
    EXPECT_TRUE(log.contains(QStringLiteral("< pdp A 1 B")));
    // The addresses are hex: 20 is panel 32, the last one, and 21 would be panel 33, which must
    // not be asked for.
    EXPECT_TRUE(log.contains(QStringLiteral("< pdp 20 32")));
    EXPECT_FALSE(log.contains(QStringLiteral("< pdp 21 32")));
    // Panel 10 has 12 loaded circuits, and the four empty ones that end the reading bring the
    // count to 16.
    EXPECT_EQ(gOnlinePanels[10].CircuitCount, 16);
    EXPECT_EQ(gOnlinePanels[10].CodeRev, QStringLiteral("P10"));
    EXPECT_EQ(gOnlinePanels[2].CircuitCount, 48);  // kept while growing
    f->tdbgridPanels->setCurrentIndex(f->tdbgridPanels->model()->index(9, 0));
    EXPECT_EQ(f->tdbgridDimmers->model()->rowCount(), 16);
    EXPECT_EQ(Cell(f->tdbgridDimmers, 0, 4), QStringLiteral("A2,3"));  // zone 9: the unit's first address
    // Zone 9 lies at address (9 - 1) / 8 + 1 = 2 and is the first zone of that unit, hence 1.
    EXPECT_EQ(Cell(f->tdbgridDimmers, 0, 6), QStringLiteral("1"));
}

TEST_F(OnlinePanelsView, UpdateDetailsOnANonRespondingPanelClosesTheLink) {
    DevSim sim(PanelState());
    ASSERT_TRUE(Connect(sim)) << sim.Error().toStdString();
    frmOLLoadSchedule* f = Open();
    ASSERT_NE(f, nullptr);
    f->tdbgridPanels->setCurrentIndex(f->tdbgridPanels->model()->index(2, 0));
    ASSERT_EQ(f->SelectedPanel, 3);
    const qsizetype before = sim.LogText().size();
    // Starts as true so that the check below also fails if the timer never fires during the
    // reading.
    bool enabledWhileReading = true;
    // The click does not return until the reading is over. The timer fires from the event
    // processing inside it, which is the only moment the disabled buttons can be seen.
    QTimer::singleShot(0, f, [f, &enabledWhileReading] {
        enabledWhileReading = f->cmdUpdate->isEnabled() || f->cmdMorePanels->isEnabled() || f->cmdDone->isEnabled();
    });
    {
        PromptScript script;
        script.MsgBox("Panel 3 is not responding.", ui::vbOK);
        f->cmdUpdate->click();
    }
    EXPECT_FALSE(enabledWhileReading);
    EXPECT_TRUE(f->cmdUpdate->isEnabled());
    const QStringList sent = CommandsSince(sim.LogText().mid(before), QString());
    // The panel is tried three times and the link is then closed. Unlike during the load there is
    // no second :scl, since no other panel is waiting to be read.
    EXPECT_EQ(sent, (QStringList{":spm", ":scl", "pdp 3 32", "pdp 3 32", "pdp 3 32", ":rcl", ":epm"}));

    // The panel answers again: Update Details reads it.
    QJsonObject state = PanelState();
    // The Qt JSON types are values, so the array and the object taken out here are copies, and
    // each must be written back into its parent to change the state.
    QJsonArray panels = state["panels"].toArray();
    QJsonObject p3 = panels[2].toObject();
    p3["status"] = 0;
    panels[2] = p3;
    state["panels"] = panels;
    ASSERT_TRUE(sim.LoadState(state));
    f->cmdUpdate->click();
    EXPECT_EQ(gOnlinePanels[3].CodeRev, QStringLiteral("X"));
    // The circuits of panel 3 have a load type but zone 0. They still count as loaded, since the
    // end of a panel is judged by load type: 8 + 4 = 12.
    EXPECT_EQ(gOnlinePanels[3].CircuitCount, 12);
    EXPECT_EQ(f->tdbgridDimmers->model()->rowCount(), 12);
}

TEST_F(OnlinePanelsView, RepliesWithoutDataEndTheReadingThroughTheExitPath) {
    DevSim sim(PanelState());
    ASSERT_TRUE(Connect(sim)) << sim.Error().toStdString();
    frmOLLoadSchedule* f = Open();
    ASSERT_NE(f, nullptr);
    f->tdbgridPanels->setCurrentIndex(f->tdbgridPanels->model()->index(1, 0));
    // A reply that never finishes carries no "DPR": the reading ends, says so, and the link is closed
    // all the same.
    ASSERT_TRUE(sim.AddFault({{"kind", "unfinished"}, {"prefix", "pdp 2 1 5"}, {"count", 1}}));
    const qsizetype before = sim.LogText().size();
    {
        PromptScript script;
        script.MsgBox("The reading of the power panels ended early: the interface gave a reply without panel data to "
                      "the read of circuit 5 of panel 2.",
                      ui::vbOK);
        f->cmdUpdate->click();
    }
    const QStringList sent = CommandsSince(sim.LogText().mid(before), QString());
    ASSERT_GE(sent.size(), 3);
    EXPECT_EQ(sent.mid(sent.size() - 3), (QStringList{"pdp 2 1 5", ":rcl", ":epm"}));
    // The earlier load had left 48 circuits here. A reading that breaks off leaves a count of 0,
    // so neither the old circuits nor the four just read are shown.
    EXPECT_EQ(gOnlinePanels[2].CircuitCount, 0);
    EXPECT_EQ(f->tdbgridDimmers->model()->rowCount(), 0);
    EXPECT_TRUE(f->cmdUpdate->isEnabled());
    EXPECT_TRUE(f->cmdDone->isEnabled());

    // An error reply to a circuit read: that circuit shows no load and the reading goes on.
    ASSERT_TRUE(sim.Control(QStringLiteral("faults clear")));
    // The prefix would also match circuits 20 to 2F in hex, but the count of 1 uses the fault up
    // on circuit 2, which is read first.
    ASSERT_TRUE(sim.AddFault({{"kind", "error"}, {"prefix", "pdp 2 1 2"}, {"n", 80}, {"count", 1}}));
    f->cmdUpdate->click();
    // A single circuit without load does not end the panel; that takes four in a row, so the
    // reading runs on to circuit 48.
    EXPECT_EQ(gOnlinePanels[2].CircuitCount, 48);
    EXPECT_EQ(gOnlinePanels[2].Circuits[1].LoadType, 0);
    EXPECT_EQ(gOnlinePanels[2].Circuits[2].LoadType, 1);
}

TEST_F(OnlinePanelsView, APanelWithoutTextIsPassedAndTheReadingGoesOn) {
    // Panel 2 accepts its read but sends no code revision, between two panels that answer in full.
    QJsonObject state = PanelState();
    QJsonArray panels = state["panels"].toArray();
    QJsonObject p2 = panels[1].toObject();
    p2["rev"] = "";
    panels[1] = p2;
    QJsonObject p3 = panels[2].toObject();
    p3["status"] = 0;
    p3["rev"] = "P3";
    panels[2] = p3;
    state["panels"] = panels;
    DevSim sim(state);
    ASSERT_TRUE(Connect(sim)) << sim.Error().toStdString();
    // Open() is not used because it expects the message about panel 3, which answers in this test.
    // The pointer is declared outside the block so that it outlives the script.
    frmOLLoadSchedule* f = nullptr;
    {
        PromptScript script;
        script.MsgBox("Panel 2 answered without its code revision; its circuits were not read.", ui::vbOK);
        f = forms::Forms::Get<frmOLLoadSchedule>(QStringLiteral("frmOLLoadSchedule"));
    }
    ASSERT_NE(f, nullptr);
    const QStringList sent = CommandsSince(sim.LogText(), QStringLiteral(":spm"));
    EXPECT_FALSE(sent.contains(QStringLiteral("pdp 2 1 1")));  // the panel's circuits are not asked for
    EXPECT_TRUE(sent.contains(QStringLiteral("pdp 3 32")));    // the next panel is read
    EXPECT_TRUE(sent.contains(QStringLiteral("pdp 4 32")));
    EXPECT_EQ(gOnlinePanels[1].CodeRev, QStringLiteral("V1.2"));
    EXPECT_EQ(gOnlinePanels[2].CodeRev, QString());
    EXPECT_EQ(gOnlinePanels[2].CircuitCount, 0);
    EXPECT_EQ(gOnlinePanels[3].CodeRev, QStringLiteral("P3"));
    EXPECT_EQ(gOnlinePanels[3].CircuitCount, 12);
    EXPECT_EQ(gOnlinePanels[4].CodeRev, QStringLiteral("None"));
    EXPECT_EQ(sent.mid(sent.size() - 2), (QStringList{":rcl", ":epm"}));
}

// If the link for panel reading can't be opened, the view has nothing to work with and unloads
// itself, even though its earlier load succeeded.
TEST_F(OnlinePanelsView, PanelLinkThatWillNotOpenUnloadsTheView) {
    DevSim sim(PanelState());
    ASSERT_TRUE(Connect(sim)) << sim.Error().toStdString();
    frmOLLoadSchedule* f = Open();
    ASSERT_NE(f, nullptr);
    // With no count given, the fault meets each retry as well, so all four :scl attempts in the
    // list below are refused.
    ASSERT_TRUE(sim.AddFault({{"kind", "error"}, {"prefix", ":scl"}, {"n", 6}}));
    const qsizetype before = sim.LogText().size();
    {
        PromptScript script;
        script.MsgBox("The link won't stop communicating.", ui::vbOK);
        f->cmdUpdate->click();
    }
    FlushDeletes();
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmOLLoadSchedule")));
    const QStringList sent = CommandsSince(sim.LogText().mid(before), QString());
    // No panel read is sent, but the closing pair still goes out, so the interface is not left in
    // the state that :spm began.
    EXPECT_EQ(sent, (QStringList{":spm", ":scl", ":scl", ":scl", ":scl", ":rcl", ":epm"}));
}

// A drop in the middle of a panel differs from a bad reply: the view is unloaded, and the closing
// commands are left out because there is no link to carry them.
TEST_F(OnlinePanelsView, DroppedLinkClosesTheView) {
    DevSim sim(PanelState());
    ASSERT_TRUE(Connect(sim)) << sim.Error().toStdString();
    frmOLLoadSchedule* f = Open();
    ASSERT_NE(f, nullptr);
    f->tdbgridPanels->setCurrentIndex(f->tdbgridPanels->model()->index(1, 0));
    ASSERT_TRUE(sim.AddFault({{"kind", "drop"}, {"prefix", "pdp 2 1 6"}}));
    const qsizetype before = sim.LogText().size();
    {
        PromptScript script;
        script.MsgBox("The connection has been dropped.", ui::vbOK);
        f->cmdUpdate->click();
    }
    FlushDeletes();
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmOLLoadSchedule")));
    EXPECT_NE(gLinkDropped, 0);
    const QStringList sent = CommandsSince(sim.LogText().mid(before), QString());
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.last(), QStringLiteral("pdp 2 1 6"));  // nothing after the drop
}

// A close request during a reading can't destroy the form at once, because the click handler is
// still running on it. The reading has to stop and close the link first.
TEST_F(OnlinePanelsView, CloseBoxDuringAReadingClosesAfterTheLinkIsClosed) {
    DevSim sim(PanelState());
    ASSERT_TRUE(Connect(sim)) << sim.Error().toStdString();
    frmOLLoadSchedule* f = Open();
    ASSERT_NE(f, nullptr);
    f->tdbgridPanels->setCurrentIndex(f->tdbgridPanels->model()->index(1, 0));
    f->Show();
    // Queued before the click, so it fires inside the reading's own event processing and not after
    // it.
    QTimer::singleShot(0, f, [f] { f->close(); });
    const qsizetype before = sim.LogText().size();
    f->cmdUpdate->click();
    // Lets the postponed close run and then its deletion. The form pointer must not be used from
    // here on.
    QApplication::processEvents();
    FlushDeletes();
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmOLLoadSchedule")));
    const QStringList sent = CommandsSince(sim.LogText().mid(before), QString());
    ASSERT_GE(sent.size(), 2);
    EXPECT_EQ(sent.mid(sent.size() - 2), (QStringList{":rcl", ":epm"}));
    // A full update of panel 2 sends one panel read and 48 circuit reads, which is 49 even before
    // the link commands are counted.
    EXPECT_LT(sent.count(), 49);  // ended early
}

}  // namespace
