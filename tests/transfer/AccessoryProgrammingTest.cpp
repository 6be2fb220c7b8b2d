// Accessory programming against a recording fake link and scripted locates, over the shipped
// catalog: the checks of both passes, the commands and where programming mode is entered and left.
#include "FakeLink.h"
#include "TransferFixture.h"

#include "common/PromptScript.h"
#include "transfer/AccessoryProgramming.h"

#include <map>
#include <tuple>

using namespace transfer;
using transfer_test::FakeLink;

namespace {

class AccessoryTest : public transfer_test::ProjectDbTest {
protected:
    void SetUp() override {
        ProjectDbTest::SetUp();
        AttachCatalog();
        selected_.fill(true);
        selected_[16] = false;
    }
    void Accessory(int id, int type, int function) {
        Exec(QStringLiteral("UPDATE Accessories SET Address=%1, Type=%2, [Function]=%3, Name='A%1' WHERE ID=%1").arg(id).arg(type).arg(function));
    }
    void Button(int id, int button, int id1, int id2 = 0) {
        Exec(QStringLiteral("INSERT INTO Buttons (AccessoryID, Button, ID1, ID2) VALUES (%1, %2, %3, %4)").arg(id).arg(button).arg(id1).arg(id2));
    }
    bool Run(FakeLink& link) {
        AccessoryStageHooks hooks;
        hooks.locate = [this](int a) {
            auto it = found_.find(a);
            return it == found_.end() ? LocatedAccessoryView{} : it->second;
        };
        return ProgramAccessories(link, db_, selected_, hooks, unknownAccessories_, unknownControllers_);
    }
    static LocatedAccessoryView Found(int code, std::map<int, int> data = {}) {
        LocatedAccessoryView v;
        v.found = true;
        v.rruCode = code;
        for (auto [i, value] : data) v.data[static_cast<size_t>(i)] = value;
        return v;
    }
    std::array<bool, 25> selected_{};
    std::map<int, LocatedAccessoryView> found_;
    QString unknownAccessories_, unknownControllers_;
};

TEST_F(AccessoryTest, WallstationChecksAndTheFailedPrs) {
    Accessory(2, 3, 12);  // WSQTV-4B, reports the code of another model
    Accessory(4, 5, 14);  // DIP setting 1 expected, 0 reported
    Accessory(5, 37, 99);  // the catalog cannot program it
    Accessory(6, 3, 12);  // not in the system
    Accessory(9, 3, 12);  // programmed: one mask per row
    Button(9, 1, 255);
    Button(9, 2, 0, 3);
    Accessory(11, 39, 77);  // code 97: ":pru" and ":prs"
    Button(11, 1, 1);
    Button(11, 2, 0, 255);
    found_ = {{2, Found(3)}, {4, Found(34, {{5, 0}})}, {9, Found(2)}, {11, Found(97)}};
    FakeLink link;
    link.script = {{":prs", "ERROR # 6\r\n0 OK\r\n"}};
    PromptScript prompts;
    prompts.MsgBox("The accessory control in the system is not a WSQTV-4B. Programming information for 2 will not be downloaded.", ui::vbOK)
        .MsgBox("in the system is not configured for Scenes 9 - 16. Do you want to continue programming?", ui::vbYes)
        .MsgBox("Programming information for 4 will not be downloaded.", ui::vbOK)
        .MsgBox("There is no accessory in the system addressed as 6.  Programming information for 6 will not be downloaded.", ui::vbOK)
        .MsgBox("Can not complete WK-3BT programming.", ui::vbOK);
    EXPECT_FALSE(Run(link));
    EXPECT_EQ(link.Commands(),
              (QStringList{":spm", ":spm", ":spm", ":spm", ":pru 9 2 1 2",
                           ":pru B 61 1 1 2 0 3 0 4 0 5 0 6 0 7 0 8 0", ":prs B 1 61 1 0 2 FF 3 0 4 0 5 0 6 0 7 0 8 0", ":epm"}));
    EXPECT_EQ(unknownAccessories_, " 5,");
}

TEST_F(AccessoryTest, NoToTheQuestionFailsTheCompilation) {
    Accessory(4, 5, 14);
    found_ = {{4, Found(34, {{5, 0}})}};
    FakeLink link;
    PromptScript prompts;
    prompts.MsgBox("Do you want to continue programming?", ui::vbNo).MsgBox("Compilation Failed", ui::vbOK);
    EXPECT_FALSE(Run(link));
    EXPECT_EQ(link.Commands(), (QStringList{":spm", ":epm"}));
}

TEST_F(AccessoryTest, ControllersOnlyLeaveProgrammingModeAtTheEnd) {
    Accessory(18, 4, 87);  // relay interface in zone mode: code 112, u and v per row
    Button(18, 1, 0, 6);
    Button(18, 2, 0, 0);
    Accessory(19, 2, 99);  // unknown controller
    Accessory(20, 5, 90);  // scene mode expected, zone mode reported
    for (int a = 1; a <= 15; ++a) selected_[a] = false;
    found_ = {{18, Found(112)}, {20, Found(112)}};
    FakeLink link;
    PromptScript prompts;
    prompts.MsgBox("The QTV-RLO in the system is not configured As Scene mode. Programming information for controller 4 will not be downloaded.", ui::vbOK);
    EXPECT_TRUE(Run(link));
    EXPECT_EQ(link.Commands(), (QStringList{":pru 12 70 2 6 0 0", ":spm", ":epm"}));
    EXPECT_EQ(unknownControllers_, " 3,");
}

TEST_F(AccessoryTest, NothingToProgram) {
    FakeLink link;
    {
        PromptScript prompts;
        prompts.MsgBox("No Accessories to Program", ui::vbOK);
        EXPECT_TRUE(Run(link));
    }
    for (int a = 1; a <= 15; ++a) selected_[a] = false;
    EXPECT_TRUE(Run(link));
    EXPECT_TRUE(link.log.isEmpty());
}

TEST(AccessoryData, PruFieldsByCode) {
    const QList<ButtonRow> rows{{255, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 5, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}};
    struct Case { int code; bool controller; const char* data; };
    const Case cases[] = {
        {49, false, " 1 FF 2 0 3 0 4 0 5 0 6 0 7 0 8 0"}, {2, false, " 1 4 0"}, {36, false, " 1 4 0"}, {0, false, " 1"},
        {96, true, " 1"}, {112, true, " 1 FF 3 5 0 0"}, {114, true, " 1 FF"}, {40, true, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(PruData(c.code, c.controller, rows), c.data) << c.code;
    EXPECT_EQ(PruData(114, true, {ButtonRow{}}), "");
    EXPECT_EQ(PruData(0, false, {}), " 0");  // no rows: an empty mask
    QString prs;
    EXPECT_EQ(PruData(98, false, rows, &prs), " 1 FF 2 0 3 0 4 0 5 0 6 0 7 0 8 0");
    EXPECT_EQ(prs, " 1 0 2 0 3 5 4 0 5 0 6 0 7 0 8 0");
    EXPECT_EQ(ReportedWallstationDip(3, {0, 0, 0, 0, 0, 3}), 2);
    EXPECT_EQ(ReportedWallstationDip(128, {}), -1);
}

// A button's byte of a unit travels whole or not at all: one past a byte on either side is refused,
// naming the button and the unit (its low bits once went: 256 as 0, -1 as FF).
TEST(AccessoryData, AButtonByteThatDoesNotFitItsFieldIsRefusedByName) {
    for (const auto& [code, controller, button, unit] : {std::tuple{49, false, 1, 3}, {98, false, 2, 3}, {112, true, 2, 3}, {114, true, 1, 3}}) {
        for (const int past : {-1, 256}) {
            QList<ButtonRow> rows{ButtonRow{}, ButtonRow{}};
            rows[button - 1][unit - 1] = past;
            QString prs;
            try {
                const QString command = PruCommand(3, code, controller, rows, &prs);
                // A controller's row whose bytes are none above 0 names no unit: -1 reads as none.
                if (controller && past < 0) continue;
                ADD_FAILURE() << code << " " << past << " built as " << command.toStdString() << prs.toStdString();
            } catch (const proto::Unfit& e) {
                EXPECT_EQ(e.Item(), QStringLiteral("button %1, unit %2, zones").arg(button).arg(unit)) << code;
                EXPECT_EQ(e.Value(), past);
            }
        }
    }
}

}  // namespace
