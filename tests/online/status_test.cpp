// The system status and set-clock windows: their readers on their own, then the windows against the
// device simulator through their controls.
#include "OnlineViewTest.h"
#include "common/DevSim.h"
#include "common/Progress.h"
#include "common/Fixtures.h"
#include "common/PromptScript.h"
#include "link/Devices.h"
#include "link/LinkPanels.h"
#include "link/Protocol.h"
#include "link/SerialComm.h"
#include "online/StatusReaders.h"
#include "online/frmSetTime.h"
#include "online/frmSystemStatus.h"
#include "platform/forms.h"
#include "platform/resources.h"
#include "app/Globals.h"
#include "app/GenericSupport.h"
#include "app/ShowMenus.h"
#include "shell/mdiStart.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTableView>
#include <QTimer>

namespace {

using online::StatusRow;

void SetUnit(int a, int family, int pll, const QString& name = QString()) {
    gLocatedUnits[a] = LocatedUnit{};
    gLocatedUnits[a].ModelFamily = static_cast<uint8_t>(family);
    gLocatedUnits[a].PllMode = static_cast<uint8_t>(pll);
    gLocatedUnits[a].Name = name;
}
void ClearUnits() {
    for (auto& u : gLocatedUnits) u = LocatedUnit{};
}

TEST(StatusReaders, SceneCodesShowAndPreselect) {
    struct Case {
        const char* code;
        const char* shown;
        int item;
    } cases[] = {{"1", "Scene 1", 0},   {"9", "Scene 9", 8},     {"A", "Scene 10", 9}, {"G", "Scene 16", 15},
                 {"0", "OFF Scene", 16}, {"H", "Temporary", -1}, {"M", "M", -1},        {"", "", -1},
                 {"10", "10", -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(online::SceneStatusText(QString::fromLatin1(c.code)), QString::fromLatin1(c.shown)) << c.code;
        EXPECT_EQ(online::SceneListIndex(QString::fromLatin1(c.code)), c.item) << c.code;
    }
    EXPECT_EQ(online::SceneOfListIndex(15), 16);
    EXPECT_EQ(online::SceneOfListIndex(16), 0);
    // Scene 16 goes out as its one character, never as "10" (which reads as scene 1 on unit 07).
    EXPECT_EQ(proto::ActivateScene(online::SceneOfListIndex(15), QStringLiteral("7")), QStringLiteral(":AG7"));
}

TEST(StatusReaders, EnableMaskRepliesWithoutDataAreNoData) {
    struct Case {
        const char* reply;
        int mask;  // -1: no data
    } cases[] = {{":at 5 \r\nOK\r\n", 5},  {":at FF\r\nOK", 255}, {":at 0 ", 0},          {"", -1},
                 {"ERROR # 6\r\n0 OK\r\n", -1}, {"5 \r\nOK", -1},  {":at ZZ \r\nOK", -1}, {":at 1FF \r\nOK", -1},
                 {":at", -1}};
    for (const Case& c : cases) {
        const auto m = online::ParseEnableMask(QString::fromLatin1(c.reply));
        EXPECT_EQ(m ? *m : -1, c.mask) << c.reply;
    }
    EXPECT_EQ(online::MaskWithUnit(0x05, 3, false), 0x01);
    EXPECT_EQ(online::MaskWithUnit(0x05, 8, true), 0x85);
    EXPECT_EQ(online::MaskWithUnit(0x05, 9, true), 0x05);
}

TEST(StatusReaders, RowsJoinTheAddressesOfOneUnit) {
    ClearUnits();
    EXPECT_TRUE(online::StatusRows().empty());
    SetUnit(1, 85, 11);
    SetUnit(2, 85, 12);
    SetUnit(3, 85, 13);
    SetUnit(5, 65, 0);
    SetUnit(6, 81, 11);
    SetUnit(7, 81, 12);
    SetUnit(8, 81, 11);  // a first address at the end never runs past 8
    const auto rows = online::StatusRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].addressText, QStringLiteral("1,2,3"));
    EXPECT_EQ(rows[1].addressText, QStringLiteral("5"));
    EXPECT_EQ(rows[2].addressText, QStringLiteral("6,7"));
    EXPECT_EQ(rows[3].addressText, QStringLiteral("8"));
    EXPECT_EQ(rows[2].address, 6);
    ClearUnits();
}

TEST(StatusReaders, FileNameBlock) {
    EXPECT_EQ(online::DecodeFileNameBlock(QByteArray(64, char(0xFF))), QString());
    QByteArray b("a.tav\t3/4/2024");
    b.append(QByteArray(64 - b.size(), char(0xFF)));
    EXPECT_EQ(online::DecodeFileNameBlock(b), QStringLiteral("a.tav     3/4/2024"));
    EXPECT_EQ(online::DecodeFileNameBlock(QByteArray(64, 'x')).size(), 64);
    EXPECT_EQ(online::DecodeFileNameBlock(QByteArray("<b>\x01x", 5)), QStringLiteral("<b>x"));
    // Windows-1252, as the compile writes it; undefined bytes are dropped like control bytes.
    EXPECT_EQ(online::DecodeFileNameBlock(QByteArray("Caf\xE9 \x80uro.tav\t\x81" "1/2\xFF")),
              QStringLiteral("Caf\u00e9 \u20acuro.tav     1/2"));
}

TEST(StatusReaders, DeviceClock) {
    LocaleScope american("en_US.UTF-8");
    auto c = online::ParseDeviceClock(QStringLiteral(":rt 14 5 3 7 85 5 \r\nOK\r\n"), false);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->date, QDate(1985, 3, 7));  // 58 to 89: a clock that was never set
    EXPECT_EQ(online::ParseDeviceClock(QStringLiteral(":rt 14 5 3 7 24 5 \r\nOK"), false)->date, QDate(2024, 3, 7));
    EXPECT_EQ(online::ParseDeviceClock(QStringLiteral(":rt 14 5 3 7 24 5 \r\nOK"), true)->date, QDate(1924, 3, 7));
    // Every two-digit year reads as the status bar's clock reads it.
    for (int yy = 0; yy < 100; ++yy)
        EXPECT_EQ(online::ParseDeviceClock(QStringLiteral(":rt 14 5 3 7 %1 5 \r\nOK").arg(yy), false)->date.year(),
                  proto::FullYear(yy))
            << yy;
    EXPECT_EQ(online::ClockTimeText(c->hour, c->minute), QStringLiteral("2:05 PM"));
    EXPECT_FALSE(online::ParseDeviceClock(QString(), false));
    EXPECT_FALSE(online::ParseDeviceClock(QStringLiteral("ERROR # 13\r\n0 OK"), false));
    EXPECT_FALSE(online::ParseDeviceClock(QStringLiteral(":rt 14 5 13 40 24 1 \r\nOK"), false));
    EXPECT_EQ(online::StripWeekdayName(QStringLiteral("Monday, March 4, 2024")), QStringLiteral("March 4, 2024"));
    EXPECT_EQ(online::StripWeekdayName(QStringLiteral("March 4, 2024")), QStringLiteral("March 4, 2024"));
    EXPECT_EQ(online::ReadTypedDate(QStringLiteral("1/1/45")), QDate(2045, 1, 1));
    EXPECT_EQ(online::ReadTypedDate(QStringLiteral("March 1, 2024")), QDate(2024, 3, 1));
    EXPECT_FALSE(online::ReadTypedDate(QStringLiteral("soon")));
    EXPECT_TRUE(online::ClockSetAccepted(QStringLiteral("1 OK\r\n")));
    EXPECT_FALSE(online::ClockSetAccepted(QStringLiteral("ERROR\r\n0 OK\r\n")));
    EXPECT_FALSE(online::ClockSetAccepted(QString()));
}

// A date typed in the digits of any script is the same date, as a number or a time is: the digits
// were matched as digits and then read as none, so the date was refused.
TEST(StatusReaders, ADateTypedInAnyScriptsDigitsIsTheSameDate) {
    struct Case {
        const char* locale;
        const char* typed;
        QDate date;
    };
    const Case cases[] = {
        {"en_US.UTF-8", "12/25/2024", QDate(2024, 12, 25)},
        {"en_US.UTF-8", "١٢/٢٥/٢٠٢٤", QDate(2024, 12, 25)},   // Arabic-Indic
        {"en_US.UTF-8", "۱۲/۲۵/۲۰۲۴", QDate(2024, 12, 25)},   // Persian
        {"en_US.UTF-8", "１２/２５/２０２４", QDate(2024, 12, 25)},   // full width
        {"en_US.UTF-8", "１２／２５／２４", QDate(2024, 12, 25)},   // its slash too
        {"en_US.UTF-8", "१२-२५-२४", QDate(2024, 12, 25)},              // Devanagari
        {"en_US.UTF-8", "December 25, ٢٠٢٤", QDate(2024, 12, 25)},
        {"de_DE.UTF-8", "٢٥.١٢.٢٠٢٤", QDate(2024, 12, 25)},  // the desktop's order
        {"fa_IR.UTF-8", "۲۰۲۴/۱۲/۲۵", QDate(2024, 12, 25)},
        {"fa_IR.UTF-8", "2024/12/25", QDate(2024, 12, 25)},
    };
    for (const Case& c : cases) {
        LocaleScope desktop(c.locale);
        ASSERT_TRUE(desktop.Generated()) << desktop.Missing();
        EXPECT_EQ(online::ReadTypedDate(QString::fromUtf8(c.typed)), std::optional<QDate>(c.date)) << c.locale << " " << c.typed;
    }
    LocaleScope american("en_US.UTF-8");
    EXPECT_FALSE(online::ReadTypedDate(QString::fromUtf8("١٣/٢٥/٢٠٢٤")));  // no 13th month
}

// ---- Against the simulator ---------------------------------------------------------------------

QJsonObject SystemState() {
    QByteArray name("show.tav\t1/2/2024");
    name.append(QByteArray(64 - name.size(), char(0xFF)));
    QJsonArray memory;
    for (int i = 0; i < 4; ++i) memory.append(proto::MemoryRecord(0x37B0 + 16 * i, name.mid(16 * i, 16)));
    return QJsonObject{
        {"device", QJsonObject{{"kind", "interface"}, {"firmware", "4.2"}, {"type", 10}, {"login", "tavinor"},
                               {"afterHoursMask", 4},
                               {"clock", QJsonObject{{"set", true}, {"date", "2024-03-04"}, {"time", "09:05:00"}, {"weekday", 2}}}}},
        {"units", QJsonArray{QJsonObject{{"address", 1}, {"family", 65}, {"zones", 8}, {"status", "5"}},
                             QJsonObject{{"address", 3}, {"family", 85}, {"zones", 16}, {"pll", 11}, {"status", "0"}},
                             QJsonObject{{"address", 4}, {"family", 85}, {"zones", 16}, {"pll", 12}, {"status", "0"}}}},
        {"memory", memory}};
}

class OnlineViews : public OnlineViewTest {
protected:
    void SetUp() override {
        qputenv("TAVINOR_APPDIR", QFile::encodeName(app_.Path()));
        InitAppPaths();
        resources::LoadStringTable(app_.File(QStringLiteral("strings.txt")));
        ResetLink(0.3f);
        gDeviceClockUnset = 0;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ClearUnits();
        SetUnit(1, 65, 0, QStringLiteral("Lobby"));
        SetUnit(3, 85, 11, QStringLiteral("Hall"));
        SetUnit(4, 85, 12);
    }
    void TearDown() override {
        DestroyViews();
        CloseLink();
        gDeviceClockUnset = 0;
        ClearUnits();
        QLocale::setDefault(QLocale::system());
        qunsetenv("TAVINOR_APPDIR");
    }
    frmSystemStatus* OpenStatus() {
        auto* f = forms::Forms::Get<frmSystemStatus>(QStringLiteral("frmSystemStatus"));
        if (!f) return nullptr;
        f->Show();
        f->Form_Activate();  // no main window here: activation is run as the view gets it
        return f;
    }
    // The status view on a started simulator, polled once; nullptr (after a failure) otherwise.
    frmSystemStatus* OpenPolledStatus(DevSim& sim) {
        EXPECT_TRUE(sim.Started()) << sim.Error().toStdString();
        if (!sim.Started() || !Connect(sim)) return nullptr;
        frmSystemStatus* f = OpenStatus();
        if (f) f->Timer1_Timer();
        return f;
    }
    static QString Cell(frmSystemStatus* f, int row, int col) {
        return f->model->data(f->model->index(row, col), Qt::DisplayRole).toString();
    }
    StartupScope startup_;  // the paths and settings the program is started on here, given back
    TempWinDir win_;
    TempProgramFolder app_;
};

TEST_F(OnlineViews, StatusShowsUnitsFileNameAndLiveChanges) {
    DevSim sim(SystemState());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    ASSERT_TRUE(Connect(sim));
    frmSystemStatus* f = OpenStatus();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Caption(), QStringLiteral("System Status"));
    EXPECT_EQ(f->lblFilename[0]->text(), QStringLiteral("show.tav     1/2/2024"));
    EXPECT_EQ(f->lblTime->text(), QStringLiteral("9:05 AM"));
    EXPECT_TRUE(f->lblDate->text().contains(QStringLiteral("March 4, 2024")));
    ASSERT_EQ(f->model->rowCount(), 2);
    EXPECT_EQ(Cell(f, 0, 0), QStringLiteral("1"));
    EXPECT_EQ(Cell(f, 0, 1), QStringLiteral("Lobby"));
    EXPECT_EQ(Cell(f, 1, 0), QStringLiteral("3,4"));
    EXPECT_EQ(Cell(f, 1, 3), QString());  // nothing polled yet
    f->Timer1_Timer();
    EXPECT_EQ(Cell(f, 0, 3), QStringLiteral("Scene 5"));
    EXPECT_EQ(Cell(f, 1, 3), QStringLiteral("OFF Scene"));
    EXPECT_EQ(Cell(f, 0, 2), QStringLiteral("Disabled"));
    EXPECT_EQ(Cell(f, 1, 2), QStringLiteral("Enabled"));  // mask 4: address 3
    EXPECT_TRUE(f->Timer1->isActive());

    // A change made at the device shows at the next tick.
    QJsonObject state = sim.SavedState();
    QJsonArray units = state.value("units").toArray();
    QJsonObject u1 = units.at(0).toObject();
    u1["status"] = "G";
    units[0] = u1;
    state["units"] = units;
    QJsonObject dev = state.value("device").toObject();
    dev["afterHoursMask"] = 1;
    state["device"] = dev;
    ASSERT_TRUE(sim.LoadState(state));
    f->Timer1_Timer();
    EXPECT_EQ(Cell(f, 0, 3), QStringLiteral("Scene 16"));
    EXPECT_EQ(Cell(f, 0, 2), QStringLiteral("Enabled"));
    EXPECT_EQ(Cell(f, 1, 2), QStringLiteral("Disabled"));

    // A unit no longer located loses its row on the next activation.
    SetUnit(3, 0, 0);
    SetUnit(4, 0, 0);
    f->Form_Activate();
    EXPECT_EQ(f->model->rowCount(), 1);
}

TEST_F(OnlineViews, EditorsSendSceneAndOneUnitsBit) {
    DevSim sim(SystemState());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    ASSERT_TRUE(Connect(sim));
    frmSystemStatus* f = OpenStatus();
    ASSERT_NE(f, nullptr);
    f->Timer1_Timer();
    // The scene editor over the multi-address unit's cell: Scene 16.
    f->tdbgridSystemStatus->setCurrentIndex(f->model->index(1, 3));
    EXPECT_TRUE(f->cmbScene->isVisible());
    EXPECT_FALSE(f->Timer1->isActive());
    EXPECT_TRUE(f->timerTimedOut->isActive());
    EXPECT_EQ(f->cmbScene->currentIndex(), 16);  // "0" preselects "OFF Scene!"
    f->cmbScene_Click(15);
    EXPECT_FALSE(f->cmbScene->isVisible());
    EXPECT_TRUE(f->Timer1->isActive());
    EXPECT_TRUE(sim.LogText().contains(QStringLiteral(":AG3,4")));
    EXPECT_EQ(Cell(f, 1, 3), QStringLiteral("Scene 16"));

    // Enabling unit 1 while the device's mask changed meanwhile: only unit 1's bit moves.
    QJsonObject state = sim.SavedState();
    QJsonObject dev = state.value("device").toObject();
    dev["afterHoursMask"] = 0x84;
    state["device"] = dev;
    ASSERT_TRUE(sim.LoadState(state));
    f->tdbgridSystemStatus->setCurrentIndex(f->model->index(0, 2));
    EXPECT_TRUE(f->pnlHorarium->isVisible());
    EXPECT_TRUE(f->optHorarium[0]->isChecked());
    f->optHorarium_Click(1);
    EXPECT_TRUE(sim.LogText().contains(QStringLiteral(":ate85")));
    EXPECT_EQ(sim.SavedState().value("device").toObject().value("afterHoursMask").toInt(), 0x85);

    // Moving to the name column hides the editor and leaves the poll as it was.
    f->tdbgridSystemStatus->setCurrentIndex(f->model->index(0, 3));
    f->tdbgridSystemStatus->setCurrentIndex(f->model->index(0, 1));
    EXPECT_FALSE(f->cmbScene->isVisible());
    f->timerTimedOut_Timer();
    EXPECT_TRUE(f->Timer1->isActive());
}

TEST_F(OnlineViews, BusyLinkSendsNothingAndKeepsTheUsersCommand) {
    DevSim sim(SystemState());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    ASSERT_TRUE(Connect(sim));
    frmSystemStatus* f = OpenStatus();
    ASSERT_NE(f, nullptr);
    f->Timer1_Timer();
    const QString before = sim.LogText();
    gLinkBusy = -1;  // another exchange is running
    f->Timer1_Timer();
    EXPECT_EQ(Cell(f, 0, 3), QStringLiteral("Scene 5"));  // nothing changed, nothing shown as disabled
    EXPECT_EQ(Cell(f, 1, 2), QStringLiteral("Enabled"));
    EXPECT_TRUE(f->Timer1->isActive());
    f->tdbgridSystemStatus->setCurrentIndex(f->model->index(0, 3));
    f->cmbScene_Click(2);
    EXPECT_EQ(f->PendingCommands(), 1);
    EXPECT_EQ(sim.LogText(), before);
    gLinkBusy = 0;
    QTimer::singleShot(0, [] {});
    EXPECT_TRUE(progress::Until([f] { return f->PendingCommands() == 0; }));
    EXPECT_EQ(f->PendingCommands(), 0);
    EXPECT_TRUE(sim.LogText().contains(QStringLiteral(":A31")));
}

TEST_F(OnlineViews, TheOpenTerminalPausesThePoll) {
    DevSim sim(SystemState());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    ASSERT_TRUE(Connect(sim));
    frmSystemStatus* f = OpenStatus();
    ASSERT_NE(f, nullptr);
    f->Timer1_Timer();
    const QString before = sim.LogText();
    gTerminalOpen = -1;  // the terminal owns the link: the tick sends nothing and does not rearm
    f->Timer1_Timer();
    EXPECT_FALSE(f->Timer1->isActive());
    EXPECT_EQ(sim.LogText(), before);
    gTerminalOpen = 0;
    f->Timer1->start();  // what the terminal does by name when it closes
    f->Timer1_Timer();
    EXPECT_TRUE(f->Timer1->isActive());
    // Done hides the view with what it read; its timers stop.
    f->cmdDone_Click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_FALSE(f->Timer1->isActive());
    EXPECT_FALSE(f->timerTime->isActive());
    EXPECT_TRUE(forms::Forms::IsLoaded(QStringLiteral("frmSystemStatus")));
    EXPECT_EQ(Cell(f, 0, 3), QStringLiteral("Scene 5"));
}

TEST_F(OnlineViews, ErrorRepliesKeepWhatWasShown) {
    DevSim sim(SystemState());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    ASSERT_TRUE(Connect(sim));
    frmSystemStatus* f = OpenStatus();
    ASSERT_NE(f, nullptr);
    f->Timer1_Timer();
    sim.AddFault({{"kind", "error"}, {"prefix", ":G"}, {"n", 6}, {"count", 1}});
    sim.AddFault({{"kind", "error"}, {"prefix", ":at?"}, {"n", 6}, {"count", 2}});
    f->Timer1_Timer();
    EXPECT_EQ(Cell(f, 0, 3), QStringLiteral("Scene 5"));
    EXPECT_EQ(Cell(f, 1, 2), QStringLiteral("Enabled"));
    // An option chosen while the mask cannot be read sends no ":ate".
    f->tdbgridSystemStatus->setCurrentIndex(f->model->index(0, 2));
    f->optHorarium_Click(1);
    EXPECT_FALSE(sim.LogText().contains(QStringLiteral(":ate")));
}

TEST_F(OnlineViews, DroppedLinkUnloadsTheViews) {
    DevSim sim(SystemState());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    ASSERT_TRUE(Connect(sim));
    ASSERT_NE(OpenStatus(), nullptr);
    PromptScript script;
    script.MsgBox("connection has been dropped", ui::vbOK);
    ConnectionDropped();
    FlushDeletes();
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmSystemStatus")));
}

TEST_F(OnlineViews, SetClockReadsAndSynchronizes) {
    DevSim sim(SystemState());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    ASSERT_TRUE(Connect(sim));
    auto* f = forms::Forms::Get<frmSetTime>(QStringLiteral("frmSetTime"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Caption(), QStringLiteral("Set Time and Date"));
    f->Form_Activate();
    EXPECT_EQ(f->txtTime->text(), QStringLiteral("9:05 AM"));
    EXPECT_EQ(f->txtDate->text(), QStringLiteral("March 4, 2024"));
    EXPECT_TRUE(f->ClockSynchronized);
    EXPECT_TRUE(f->Timer1->isActive());

    f->txtTime->setText(QStringLiteral("2:30 PM"));
    f->txtDate->setText(QStringLiteral("3/1/24"));
    f->AcceptDate();
    EXPECT_EQ(f->txtDate->text(), QStringLiteral("March 1, 2024"));
    {
        PromptScript script;
        script.MsgBox("The horarium has now been set to 2:30 PM  March 1, 2024", ui::vbOK);
        f->Cmd_Sync_Click();
    }
    EXPECT_TRUE(sim.LogText().contains(QStringLiteral(":ST 14 30 3 1 24 6")));
    EXPECT_TRUE(f->ClockSynchronized);

    // A refused clock: no success message, nothing marked synchronized.
    f->Show();
    f->ClockSynchronized = false;
    sim.AddFault({{"kind", "error"}, {"prefix", ":ST"}, {"n", 12}, {"count", 1}});
    {
        PromptScript script;
        script.MsgBox("The horarium has not been set: the device refused the time and date.", ui::vbOK);
        f->Cmd_Sync_Click();
    }
    EXPECT_FALSE(f->ClockSynchronized);

    // Done unsynchronized asks; Cancel keeps the window.
    {
        PromptScript script;
        script.MsgBox("has not been synchronized", ui::vbCancel);
        f->Cmd_Done_Click();
    }
    EXPECT_TRUE(f->isVisible());
    {
        PromptScript script;
        script.MsgBox("has not been synchronized", ui::vbNo);
        f->Cmd_Done_Click();
    }
    EXPECT_FALSE(f->isVisible());
}

TEST_F(OnlineViews, ASynchronizeOnAPortAPollFoundBrokenIsToldAndSaysTheClockWasNotSet) {
    DevSim sim(SystemState());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    ASSERT_TRUE(Connect(sim));
    frmSystemStatus* status = OpenStatus();
    ASSERT_NE(status, nullptr);
    auto* f = forms::Forms::Get<frmSetTime>(QStringLiteral("frmSetTime"));
    ASSERT_NE(f, nullptr);
    f->Form_Activate();
    ASSERT_EQ(f->txtTime->text(), QStringLiteral("9:05 AM"));
    f->txtTime->setText(QStringLiteral("2:30 PM"));
    // The port goes away: every write fails from now on.
    QBuffer broken;
    Link::Instance().SetTransportOverride(&broken, true);
    {
        PromptScript script;
        script.MsgBox("The command \":G\" could not be sent to the device", ui::vbOK)
            .MsgBox("The command \":ST 14 30 ", ui::vbOK)
            .MsgBox("The horarium has not been set: the command could not be sent to the device.", ui::vbOK);
        status->Timer1_Timer();  // a run of polls meets the broken port: told once
        status->Timer1_Timer();
        f->Cmd_Sync_Click();     // the user's Synchronize: told again, and the clock is not set
        EXPECT_EQ(script.Seen().size(), 3u);
    }
    Link::Instance().SetTransportOverride(nullptr, false);
    EXPECT_FALSE(sim.LogText().contains(QStringLiteral(":ST")));
}

// Types text into a box key by key, as the keyboard does.
void Type(QWidget* box, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, static_cast<int>(c.toUpper().unicode()), Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
    }
}

TEST_F(OnlineViews, SetClockTakesDatesAndTimesAsPeopleTypeThem) {
    DevSim sim(SystemState());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    ASSERT_TRUE(Connect(sim));
    auto* f = forms::Forms::Get<frmSetTime>(QStringLiteral("frmSetTime"));
    ASSERT_NE(f, nullptr);
    const QString refusedDate = QStringLiteral("Enter dates in the Short Date format of your system settings.");
    const QString refusedTime = QStringLiteral("Please enter a valid time.");
    struct Case {
        QLocale locale;
        const char* date;
        const char* time;
        const char* sent;  // the clock command, or "" when nothing may be sent
        const char* told;  // the success message's end, or the refusal
    };
    const QLocale gb(QLocale::English, QLocale::UnitedKingdom);  // 24-hour, dd/MM/yyyy
    const QLocale us(QLocale::English, QLocale::UnitedStates);   // 12-hour, M/d/yy
    const QLocale se(QLocale::Swedish, QLocale::Sweden);         // 24-hour, yyyy-MM-dd
    const Case cases[] = {
        {gb, "7/4/2025", "14:30", ":ST 14 30 4 7 25 2", "14:30  7 April 2025"},
        {gb, "07.04.25", "9:5", ":ST 9 5 4 7 25 2", "9:05  7 April 2025"},
        {gb, "7-4-25", "2:30 pm", ":ST 14 30 4 7 25 2", "14:30  7 April 2025"},
        {gb, "2025-04-07", "14:30", ":ST 14 30 4 7 25 2", "14:30  7 April 2025"},
        {gb, "31/12/99", "0:00", ":ST 0 0 12 31 99 6", "0:00  31 December 1999"},
        {gb, "2/1/49", "23:59", ":ST 23 59 1 2 49 7", "23:59  2 January 2049"},
        {gb, "31/2/2025", "14:30", "", "Enter dates"},
        {gb, "7/4/5", "14:30", "", "Enter dates"},
        {gb, "7/4/2025", "25:00", "", "Please enter a valid time."},
        {us, "7/4/25", "2:30 pm", ":ST 14 30 7 4 25 6", "2:30 PM  July 4, 2025"},
        {us, "12-31-2024", "930p", ":ST 21 30 12 31 24 3", "9:30 PM  December 31, 2024"},
        {us, "7/4/2025", "1430", ":ST 14 30 7 4 25 6", "2:30 PM  July 4, 2025"},
        {us, "13/1/2025", "2:30 PM", "", "Enter dates"},
        {se, "2025-4-7", "14:30", ":ST 14 30 4 7 25 2", "14:30  måndag 7 april 2025"},
        {se, "25-4-7", "8:15", ":ST 8 15 4 7 25 2", "8:15  måndag 7 april 2025"},
        {se, "7/4/2025", "14:30", "", "Enter dates"},
    };
    for (const Case& c : cases) {
        const QString label = c.locale.name() + QStringLiteral(" ") + QLatin1String(c.date) + QStringLiteral(" ") + QLatin1String(c.time);
        QLocale::setDefault(c.locale);
        f->Form_Activate();  // reads the device's clock into the boxes
        f->txtDate->clear();
        Type(f->txtDate, QString::fromLatin1(c.date));
        f->txtTime->clear();
        Type(f->txtTime, QString::fromLatin1(c.time));
        const qsizetype before = sim.LogText().count(QStringLiteral("< :ST"));
        {
            PromptScript script;
            const QString told = QString::fromUtf8(c.told);
            if (*c.sent) script.MsgBox(QStringLiteral("The horarium has now been set to ") + told, ui::vbOK);
            else script.MsgBox(told == QLatin1String("Enter dates") ? refusedDate : refusedTime, ui::vbOK);
            f->Cmd_Sync_Click();
            EXPECT_EQ(script.Remaining(), 0) << label.toStdString();
        }
        const QStringList log = sim.LogText().split(QLatin1Char('\n')).filter(QStringLiteral("< :ST"));
        if (*c.sent) {
            ASSERT_EQ(log.size(), before + 1) << label.toStdString();
            EXPECT_EQ(log.last().mid(log.last().indexOf(QLatin1String("< ")) + 2).trimmed(), QLatin1String(c.sent)) << label.toStdString();
            EXPECT_TRUE(f->ClockSynchronized) << label.toStdString();
        } else {
            EXPECT_EQ(log.size(), before) << label.toStdString();  // nothing sent, nothing reported
            EXPECT_FALSE(f->ClockSynchronized) << label.toStdString();
        }
    }
    // Enter takes a typed date into the box in its long form.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    f->Form_Activate();
    f->txtDate->clear();
    Type(f->txtDate, QStringLiteral("7/4/2025"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(f->txtDate, &enter);
    EXPECT_EQ(f->txtDate->text(), QStringLiteral("7 April 2025"));
    // A typed text that is no time went back to the device's time without a word: it is told.
    const QString deviceTime = f->txtTime->text();
    f->txtTime->clear();
    Type(f->txtTime, QStringLiteral("25:61"));
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("Invalid Time: "));
        QApplication::sendEvent(f->txtTime, &enter);
    }
    EXPECT_EQ(f->txtTime->text(), deviceTime);
}

// A date that is no date, taken with Enter: told once. (The message takes the focus from the box it
// was typed in; leaving the box does not take the same text again.)
TEST_F(OnlineViews, SetClockTellsADateThatIsNoDateOnce) {
    DevSim sim(SystemState());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    ASSERT_TRUE(Connect(sim));
    auto* f = forms::Forms::Get<frmSetTime>(QStringLiteral("frmSetTime"));
    ASSERT_NE(f, nullptr);
    f->Show();
    f->Form_Activate();
    f->activateWindow();
    f->txtDate->setFocus();
    ASSERT_TRUE(progress::Until([&] { return QApplication::focusWidget() == f->txtDate; }));
    f->txtDate->clear();
    Type(f->txtDate, QStringLiteral("31/31/31"));
    for (const bool time : {false, true}) {
        QLineEdit* box = time ? f->txtTime : f->txtDate;
        if (time) {
            f->activateWindow();
            box->setFocus(Qt::OtherFocusReason);
            box->clear();
            Type(box, QStringLiteral("25:61"));
        }
        ASSERT_TRUE(progress::Until([&] { return QApplication::focusWidget() == box; })) << (time ? "time" : "date");
        PromptScript script;
        // Each message shown for real: it takes the focus, as on the desktop.
        script.ShowEach([](QWidget*) {});
        script.MsgBox(time ? QStringLiteral("Invalid Time: ") : QStringLiteral("Enter dates in the Short Date format"), ui::vbOK);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(box, &enter);
        // The box lost the focus to the message while it was up; what the message's going posted
        // (its window gone, the focus it held) is delivered now, with no time waited.
        QCoreApplication::processEvents();
        EXPECT_EQ(script.Seen().size(), 1u) << (time ? "time" : "date");
    }
}

TEST_F(OnlineViews, AfterSetTimeTheStatusBarDateKeepsItsWeekday) {
    DevSim sim(SystemState());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    ASSERT_TRUE(Connect(sim));
    mdiStart::SetEndProgram([] {});
    ShowMenus(0, -1, 0, 0);  // the main window, with its status bar
    ASSERT_NE(mdiStart::Instance(), nullptr);
    auto* f = forms::Forms::Get<frmSetTime>(QStringLiteral("frmSetTime"));
    ASSERT_NE(f, nullptr);
    f->Form_Activate();
    EXPECT_EQ(PanelText("pnlDate"), QStringLiteral("Monday, March 4, 2024"));  // as the main clock shows it
    f->txtDate->clear();
    Type(f->txtDate, QStringLiteral("6/15/24"));
    {
        PromptScript script;
        script.MsgBox("The horarium has now been set to 9:05 AM  June 15, 2024", ui::vbOK);
        f->Cmd_Sync_Click();
    }
    EXPECT_EQ(PanelText("pnlDate"), QStringLiteral("Saturday, June 15, 2024"));
    EXPECT_EQ(PanelText("pnlTime"), QStringLiteral("9:05 AM"));
    forms::Forms::DestroyAll();
    FlushDeletes();
    mdiStart::SetEndProgram(nullptr);
}

TEST_F(OnlineViews, PollingResumesAfterAWindowSwitchDuringAnEdit) {
    DevSim sim(SystemState());
    frmSystemStatus* f = OpenPolledStatus(sim);
    ASSERT_NE(f, nullptr);
    // The scene list is open over a cell when the user goes to System Details and back.
    f->tdbgridSystemStatus->setCurrentIndex(f->model->index(0, 3));
    ASSERT_TRUE(f->cmbScene->isVisible());
    ASSERT_FALSE(f->Timer1->isActive());
    f->Form_Deactivate();
    EXPECT_FALSE(f->cmbScene->isVisible());  // leaving ends the edit
    f->Form_Activate();
    EXPECT_TRUE(f->Timer1->isActive());
    // The unit changes scene meanwhile: the poll shows it.
    ASSERT_TRUE(SendCommand(QStringLiteral(":A71"), 0, QStringLiteral(":ss")).contains(QStringLiteral(":ss")));
    const qsizetype polls = sim.LogText().count(QStringLiteral("< :G"));
    EXPECT_TRUE(progress::Until([&] { return Cell(f, 0, 3) == QLatin1String("Scene 7"); }));
    EXPECT_GT(sim.LogText().count(QStringLiteral("< :G")), polls);
    EXPECT_EQ(Cell(f, 0, 3), QStringLiteral("Scene 7"));

    // An activation after a reply that did not come resumes the poll too.
    f->Form_Deactivate();
    gLinkLastState = 0;
    f->Form_Activate();
    EXPECT_TRUE(f->Timer1->isActive());
}

TEST_F(OnlineViews, DoneInSystemDetailsLeavesTheStatusPolling) {
    DevSim sim(SystemState());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    ASSERT_TRUE(Connect(sim));
    QMdiArea area;
    area.resize(1200, 900);
    area.show();
    forms::Forms::SetMdiArea(&area);
    auto* status = forms::Forms::Get<frmSystemStatus>(QStringLiteral("frmSystemStatus"));
    ASSERT_NE(status, nullptr);
    status->Show();
    ASSERT_EQ(forms::Forms::ActiveChild(), status) << "no active child on this platform";
    status->Timer1_Timer();
    // The scene list is open when the user opens System Details and presses its Done.
    status->tdbgridSystemStatus->setCurrentIndex(status->model->index(0, 3));
    ASSERT_TRUE(status->cmbScene->isVisible());
    auto* details = forms::Forms::Get<forms::Form>(QStringLiteral("frmOLDetails"));
    ASSERT_NE(details, nullptr);
    details->Show();
    EXPECT_EQ(forms::Forms::ActiveChild(), details);
    EXPECT_FALSE(status->Timer1->isActive());
    details->findChild<QPushButton*>(QStringLiteral("cmdDone"))->click();
    EXPECT_EQ(forms::Forms::ActiveChild(), status);
    EXPECT_FALSE(status->cmbScene->isVisible());
    EXPECT_TRUE(status->Timer1->isActive());
    forms::Forms::DestroyAll();
    FlushDeletes();
    forms::Forms::SetMdiArea(nullptr);
}

TEST_F(OnlineViews, ATimeClockChoiceOpensNoSceneList) {
    DevSim sim(SystemState());
    frmSystemStatus* f = OpenPolledStatus(sim);
    ASSERT_NE(f, nullptr);
    f->activateWindow();
    QApplication::setActiveWindow(f);
    f->tdbgridSystemStatus->setFocus();
    f->tdbgridSystemStatus->setCurrentIndex(f->model->index(0, 2));
    ASSERT_TRUE(f->pnlHorarium->isVisible());
    // The user clicks "Enabled": the button takes the focus, the editor closes.
    f->optHorarium[1]->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), f->optHorarium[1]) << "no keyboard focus on this platform";
    f->optHorarium[1]->click();
    EXPECT_FALSE(f->pnlHorarium->isVisible());
    EXPECT_FALSE(f->cmbScene->isVisible());  // the next cell's editor stays closed
    EXPECT_EQ(f->tdbgridSystemStatus->currentIndex(), f->model->index(0, 2));
    EXPECT_TRUE(f->Timer1->isActive());
    // The same after a scene is chosen in the list.
    f->tdbgridSystemStatus->setCurrentIndex(f->model->index(0, 3));
    ASSERT_TRUE(f->cmbScene->isVisible());
    f->cmbScene->setFocus(Qt::MouseFocusReason);
    f->cmbScene_Click(2);
    EXPECT_FALSE(f->cmbScene->isVisible());
    EXPECT_FALSE(f->pnlHorarium->isVisible());
    EXPECT_EQ(f->tdbgridSystemStatus->currentIndex(), f->model->index(0, 3));
}

TEST_F(OnlineViews, SetClockPausesAndResumesTheStatusPoll) {
    DevSim sim(SystemState());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    ASSERT_TRUE(Connect(sim));
    QMdiArea area;
    forms::Forms::SetMdiArea(&area);
    frmSystemStatus* status = OpenStatus();
    ASSERT_NE(status, nullptr);
    ASSERT_EQ(forms::Forms::ActiveChild(), status) << "no active child on this platform";
    status->Timer1->start();
    auto* f = forms::Forms::Get<frmSetTime>(QStringLiteral("frmSetTime"));
    ASSERT_NE(f, nullptr);
    f->Form_Activate();
    EXPECT_FALSE(status->Timer1->isActive());
    f->Cmd_Done_Click();
    EXPECT_TRUE(status->Timer1->isActive());
    // An activation that reaches the window after it hid (a message box of Done closing) neither
    // reads the clock nor pauses the view below.
    const qsizetype reads = sim.LogText().count(QStringLiteral("< :RT"));
    f->Form_Activate();
    EXPECT_TRUE(status->Timer1->isActive());
    EXPECT_FALSE(f->Timer1->isActive());
    EXPECT_EQ(sim.LogText().count(QStringLiteral("< :RT")), reads);
    forms::Forms::DestroyAll();
    FlushDeletes();
    forms::Forms::SetMdiArea(nullptr);
}

}  // namespace
