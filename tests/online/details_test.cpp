// The unit-details window: its cells on their own, then against the device simulator.
#include "OnlineViewTest.h"
#include "app/GenericSupport.h"
#include "app/Globals.h"
#include "common/DevSim.h"
#include "common/Fixtures.h"
#include "common/PromptScript.h"
#include "link/Devices.h"
#include "link/SerialComm.h"
#include "online/UnitDetails.h"
#include "online/frmOLDetails.h"
#include "platform/forms.h"
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>

namespace {

// Checks the text helpers without a link or a form, so a wrong cell in the window test below can
// be told apart from a wrong conversion.
TEST(UnitDetails, Cells) {
    struct TypeCase {
        int family, zones;
        const char* text;
    } types[] = {{61, 4, "6104"}, {61, 12, "6112"}, {81, 4, "QXN - 6104"}, {85, 4, "QXN - 6504"}, {15, 6, "QTV-PX6"}, {65, 8, "6508"}};
    // The type is built from family and zones: 61 with 4 zones gives 6104. Families 81 and 85 show
    // as 61 and 65 behind a QXN prefix, and family 15 has a form of its own, QTV-PX6.
    for (const TypeCase& t : types)
        EXPECT_EQ(online::UnitTypeText(online::UnitTypeNumber(t.family, t.zones)), QString::fromLatin1(t.text)) << t.text;
    // Bit 0 stands for unit 1, and the unit's own bit is dropped from the list. For unit 3, 0x04
    // is only its own bit, so nobody is left, while 0x05 leaves unit 1.
    EXPECT_EQ(online::TalksToText(0x04, 3), QStringLiteral("No Units Selected"));
    EXPECT_EQ(online::TalksToText(0x05, 3), QStringLiteral("A1"));
    EXPECT_EQ(online::TalksToText(0x01, 3), QStringLiteral("A1"));  // own bit not set: nothing taken away
    EXPECT_EQ(online::TalksToText(0xFF, 8), QStringLiteral("A1, A2, A3, A4, A5, A6, A7"));
    EXPECT_EQ(online::TemporaryModeText(3), QStringLiteral("4S"));
    // A mode without a text gives an empty cell, not an error.
    EXPECT_EQ(online::TemporaryModeText(5), QString());
    EXPECT_EQ(online::PllModeText(0), QStringLiteral("generator"));
    EXPECT_EQ(online::PllModeText(1), QStringLiteral("phase lock"));
    EXPECT_EQ(online::PllModeText(11), QStringLiteral("N/A"));
}

// Gives the window its string table and an empty unit table. The unit table is global, so it is
// cleared before and after each test, and the app folder is in the environment before the paths
// and strings are set up from it.
class UnitDetailsView : public OnlineViewTest {
protected:
    void SetUp() override {
        qputenv("TAVINOR_APPDIR", QFile::encodeName(app_.Path()));
        InitAppPaths();
        resources::LoadStringTable(app_.File(QStringLiteral("strings.txt")));
        ResetLink(0.3f);
        for (auto& u : gLocatedUnits) u = LocatedUnit{};
    }
    void TearDown() override {
        DestroyViews();
        CloseLink();
        for (auto& u : gLocatedUnits) u = LocatedUnit{};
        qunsetenv("TAVINOR_APPDIR");
    }
    StartupScope startup_;  // the paths and settings the program is started on here, given back
    TempWinDir win_;
    TempProgramFolder app_;
};

// Three units that make two rows: units 3 and 4 share family 85 and 16 zones, so the window lists
// them together although their pll values differ.
QJsonObject TwoUnits() {
    return QJsonObject{
        {"device", QJsonObject{{"kind", "interface"}, {"firmware", "4.2"}, {"type", 10}, {"login", "tavinor"}}},
        {"units", QJsonArray{QJsonObject{{"address", 1}, {"family", 61}, {"zones", 4}, {"rev", 0xA1}, {"talksTo", 5},
                                         {"mode", 3}, {"pll", 1}},
                             QJsonObject{{"address", 3}, {"family", 85}, {"zones", 16}, {"rev", 90}, {"pll", 11}},
                             QJsonObject{{"address", 4}, {"family", 85}, {"zones", 16}, {"pll", 12}}}}};
}

TEST_F(UnitDetailsView, ShowsLocatedUnitsAndUpdates) {
    DevSim sim(TwoUnits());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    ASSERT_TRUE(Connect(sim)) << linkLabel_.text().toStdString();
    // The units are located before the form is loaded, because the rows are expected as soon as
    // the form exists, with no activation in between.
    ASSERT_TRUE(LocateControlUnits(Link::Instance().SerialPort(), &linkLabel_));
    auto* f = forms::Forms::Get<frmOLDetails>(QStringLiteral("frmOLDetails"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Caption(), QStringLiteral("System Details"));
    // Reads a cell through the model's display role, which is the text the grid would paint.
    auto cell = [f](int r, int c) { return f->model->data(f->model->index(r, c), Qt::DisplayRole).toString(); };
    ASSERT_EQ(f->model->rowCount(), 2);
    EXPECT_EQ(cell(0, 0), QStringLiteral("1"));
    EXPECT_EQ(cell(0, 2), QStringLiteral("6104"));
    EXPECT_EQ(cell(0, 3), QStringLiteral("A1"));
    // talksTo is 5, the bits of units 1 and 3. Unit 1's own bit is taken away, which leaves A3.
    EXPECT_EQ(cell(0, 4), QStringLiteral("A3"));
    EXPECT_EQ(cell(0, 5), QStringLiteral("4S"));
    EXPECT_EQ(cell(0, 6), QStringLiteral("phase lock"));
    // One row carries both addresses, joined by a comma.
    EXPECT_EQ(cell(1, 0), QStringLiteral("3,4"));
    EXPECT_EQ(cell(1, 2), QStringLiteral("QXN - 6516"));
    EXPECT_EQ(cell(1, 6), QStringLiteral("N/A"));

    // A unit added at the device appears after Update Details.
    QJsonObject state = sim.SavedState();
    // toArray() returns a copy, so the longer array has to be stored back into the state before it
    // is loaded.
    QJsonArray units = state.value("units").toArray();
    units.append(QJsonObject{{"address", 6}, {"family", 65}, {"zones", 8}});
    state["units"] = units;
    ASSERT_TRUE(sim.LoadState(state));
    f->cmdUpdate->click();
    // Unit 6 is of family 65 with 8 zones and matches no earlier unit, so it gets a third row. The
    // count is read right after the click, so the update must be finished when the click returns.
    EXPECT_EQ(f->model->rowCount(), 3);
    EXPECT_TRUE(f->cmdUpdate->isEnabled());

    // A device of another kind: the message, the rows as they were.
    state["device"] = QJsonObject{{"kind", "other"}, {"firmware", "4.2"}, {"type", 0}, {"login", "tavinor"}};
    // The link stays up and only the device's answers change, so this exercises a failed search
    // and not a dropped connection.
    ASSERT_TRUE(sim.LoadState(state));
    {
        PromptScript script;
        script.MsgBox("Not able to Locate a KPX at IPAddress", ui::vbOK);
        f->cmdUpdate->click();
    }
    // A failed update must not empty the grid: the three rows from the last good one remain.
    EXPECT_EQ(f->model->rowCount(), 3);
}

}  // namespace
