// The after-hours view against the device simulator.
#include "OnlineViewTest.h"
#include "app/Globals.h"
#include "common/DevSim.h"
#include "common/Fixtures.h"
#include "common/PromptScript.h"
#include "link/Protocol.h"
#include "link/SerialComm.h"
#include "online/StatusReaders.h"
#include "online/frmOLT24Data.h"
#include "platform/events.h"
#include "platform/forms.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonObject>

namespace {

// The three bytes are scene, enable and time-out in minutes: 0F 18 78 gives scene 15, enabled, and
// 0x78 = 120 minutes. The enable byte is not copied as it stands: 0x18 decodes to 1, while both
// 0x00 and 0xFF decode to 0.
TEST(AfterHoursBlock, Decodes) {
    struct Case {
        const char* bytes;
        int scene, enabled, timeout;
        const char* text;
    } cases[] = {{"\x0F\x18\x78", 15, 1, 120, "Scene  15"}, {"\x00\xFF\x5A", 0, 0, 90, "Scene Off"}, {"\x03\x00\x02", 3, 0, 2, "Scene  3"}};
    for (const Case& c : cases) {
        // The length is given because two of the cases hold a zero byte, where a conversion from a
        // plain C string would stop.
        const online::AfterHours a = online::DecodeAfterHours(QByteArray(c.bytes, 3));
        EXPECT_EQ(a.scene, c.scene);
        EXPECT_EQ(a.enabled, c.enabled);
        EXPECT_EQ(a.timeout, c.timeout);
        EXPECT_EQ(online::AfterHoursSceneText(a.scene), QString::fromLatin1(c.text));
    }
    EXPECT_EQ(online::DecodeAfterHours(QByteArray("\x01", 1)).scene, 0);  // short: nothing read
    // Erased bytes hold nothing: no scene, no time-out (never "Scene 255", "4 h 15 min").
    const online::AfterHours erased = online::DecodeAfterHours(QByteArray(3, char(0xFF)));
    EXPECT_EQ(erased.scene, online::kNotStored);
    EXPECT_EQ(erased.enabled, 0);
    EXPECT_EQ(erased.timeout, online::kNotStored);
    EXPECT_EQ(online::AfterHoursSceneText(erased.scene), QString());
}

// Drives the view over a real telnet link to the simulator. Each test starts its own simulator
// from State(), links, then activates the form by hand, and the activation reads the block.
class AfterHoursView : public OnlineViewTest {
protected:
    void SetUp() override {
        ResetLink(0.3f);
        // These globals outlive a test, so they are cleared to keep one test's settings out of the
        // next.
        gOnlineT24Scene = gOnlineT24Enabled = gOnlineT24Timer = 0;
    }
    void TearDown() override {
        DestroyViews();
        CloseLink();
    }
    // Puts one 16-byte record at B760: the three setting bytes from the decode test, then 13
    // erased ones. The firmware is a parameter because the view refuses older versions.
    static QJsonObject State(const char* firmware) {
        QByteArray block("\x0F\x18\x78", 3);
        block.append(QByteArray(13, char(0xFF)));
        return QJsonObject{{"device", QJsonObject{{"kind", "interface"}, {"firmware", firmware}, {"type", 10}, {"login", "tavinor"}}},
                           {"memory", QJsonArray{proto::MemoryRecord(0xB760, block)}}};
    }
    StartupScope startup_;  // the paths and settings the program is started on here, given back
    TempWinDir win_;
};

TEST_F(AfterHoursView, ShowsTheStoredSettingsAndKeepsTheBox) {
    DevSim sim(State("4.2"));
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    ASSERT_TRUE(TelnetTo(sim));
    auto* f = forms::Forms::Get<frmOLT24Data>(QStringLiteral("frmOLT24Data"));
    ASSERT_NE(f, nullptr);
    f->Form_Activate();
    EXPECT_EQ(f->LblScene->text(), QStringLiteral("Scene  15"));
    EXPECT_TRUE(f->ChkEnableT24->isChecked());
    // The stored 120 minutes are split into 2 hours and 0 minutes.
    EXPECT_EQ(f->LblHourval->text(), QStringLiteral("2"));
    EXPECT_EQ(f->LblMinuteval->text(), QStringLiteral("0"));
    // A click would normally clear the box. The view has to put the mark back, since the box only
    // reports what the device holds.
    f->ChkEnableT24->click();
    EXPECT_TRUE(f->ChkEnableT24->isChecked());
    // A read that brings no record keeps what was shown.
    sim.AddFault({{"kind", "error"}, {"prefix", ":RM"}, {"n", 12}, {"count", 1}});
    f->Form_Activate();
    EXPECT_EQ(f->LblScene->text(), QStringLiteral("Scene  15"));
}

TEST_F(AfterHoursView, ErasedMemoryShowsNothingStored) {
    QJsonObject state = State("4.2");
    state.remove("memory");  // nothing was ever transferred: the block reads FF FF FF
    DevSim sim(state);
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    ASSERT_TRUE(TelnetTo(sim));
    auto* f = forms::Forms::Get<frmOLT24Data>(QStringLiteral("frmOLT24Data"));
    ASSERT_NE(f, nullptr);
    f->Form_Activate();
    // Proves that the read was sent, so the blank labels below come from decoded FF bytes and not
    // from a read that never took place.
    EXPECT_TRUE(sim.LogText().contains(QStringLiteral(":RM B760")));
    EXPECT_EQ(f->LblScene->text(), QString());
    EXPECT_FALSE(f->ChkEnableT24->isChecked());
    EXPECT_EQ(f->LblHourval->text(), QString());
    EXPECT_EQ(f->LblMinuteval->text(), QString());
}

TEST_F(AfterHoursView, OlderFirmwareIsToldAndTheViewCloses) {
    DevSim sim(State("4.1"));
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    ASSERT_TRUE(TelnetTo(sim));
    auto* f = forms::Forms::Get<frmOLT24Data>(QStringLiteral("frmOLT24Data"));
    ASSERT_NE(f, nullptr);
    {
        // The script lives only around the activation, so the message has to appear during that
        // call.
        PromptScript script;
        script.MsgBox("does not support After Hours Mode", ui::vbOK);
        f->Form_Activate();
    }
    // The view closes from within its own activation, so pending events and deletions are run
    // before the test asks whether it is still loaded.
    events::DoEvents();
    FlushDeletes();
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmOLT24Data")));
    // The firmware is checked before any memory is read, so the log must hold no read at all.
    EXPECT_FALSE(sim.LogText().contains(QStringLiteral(":RM")));
}

}  // namespace
