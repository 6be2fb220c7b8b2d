// Every action of the user's that talks to the device (the kinds of link/LinkActions.h), driven
// through its window on a port that breaks: tried twice in a row, and once more on a port that a poll
// has already found broken, each attempt is told once, in words, as that action's own. The cases come
// from the code's list: a kind without a case fails, and so does a kind that no place or two places
// start.
#include "app/GenericSupport.h"
#include "app/Globals.h"
#include "common/DevSim.h"
#include "common/Fixtures.h"
#include "common/PromptScript.h"
#include "link/Devices.h"
#include "link/LinkActions.h"
#include "link/MainLink.h"
#include "link/Protocol.h"
#include "link/SerialComm.h"
#include "link/frmTerm.h"
#include "online/OnlineViewTest.h"
#include "online/OnlinePanels.h"
#include "online/frmOLDetails.h"
#include "online/frmOLEvents.h"
#include "online/frmOLLoadSchedule.h"
#include "online/frmOLPresets.h"
#include "online/frmOLSupSeq.h"
#include "online/frmOLT24Data.h"
#include "online/frmOLWSDets.h"
#include "online/frmOlLocation.h"
#include "online/frmSetTime.h"
#include "online/frmSystemStatus.h"
#include "platform/forms.h"
#include "platform/resources.h"
#include "project/ProjectGlobals.h"
#include "scenes/LevelCodes.h"
#include "scenes/Segment7.h"
#include "transfer/Compil.h"
#include "transfer/TransferFlags.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTableView>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

// A port that stays open but takes nothing: every write fails, as on an adapter that went away.
class BrokenPort : public QIODevice {
public:
    BrokenPort() {
        open(QIODevice::ReadWrite | QIODevice::Unbuffered);
        setErrorString(QStringLiteral("The port failed"));
    }

protected:
    qint64 readData(char*, qint64) override { return 0; }
    qint64 writeData(const char*, qint64) override { return -1; }
};

// Every prompt shown while it lives, with the action in progress when it was shown; each gets the
// answer given, else the safe one (Cancel, No, a cancelled dialog).
class PromptLog {
public:
    struct Entry {
        ui::Prompt prompt;
        std::optional<UserAction> during;
    };
    using Answers = std::function<std::optional<ui::Answer>(const ui::Prompt&)>;
    explicit PromptLog(Answers answers = {}) : previous_(ui::GetPromptHandler()) {
        ui::SetPromptHandler([this, answers](const ui::Prompt& p) {
            entries_.push_back({p, LinkAction::Current()});
            if (answers)
                if (const std::optional<ui::Answer> a = answers(p)) return *a;
            return PromptScript::SafeAnswer(p);
        });
    }
    ~PromptLog() { ui::SetPromptHandler(previous_); }
    PromptLog(const PromptLog&) = delete;
    PromptLog& operator=(const PromptLog&) = delete;

    // The messages that tell a port failure.
    std::vector<Entry> PortFailures() const {
        std::vector<Entry> told;
        for (const Entry& e : entries_)
            if (e.prompt.text.startsWith(QLatin1String("The command \"")) &&
                e.prompt.text.contains(QLatin1String("could not be sent to the device:")))
                told.push_back(e);
        return told;
    }
    QString Dump() const {
        QStringList lines;
        for (const Entry& e : entries_)
            lines << PromptScript::Describe(e.prompt) + QStringLiteral("  [during ") +
                         (e.during ? UserActionName(*e.during) : QStringLiteral("no action")) + QLatin1Char(']');
        return lines.isEmpty() ? QStringLiteral("(no prompt)") : lines.join(QLatin1Char('\n'));
    }
    bool Empty() const { return entries_.empty(); }

private:
    ui::PromptHandler previous_;
    std::vector<Entry> entries_;
};

// The system every case meets: two programmable units and a small one, a wallstation, a panel, a
// loaded super sequence and the clock set.
QJsonObject SystemState() {
    QByteArray week = QByteArray::fromHex("0102020202020300");
    week.append(QByteArray(8, char(0xFF)));
    QByteArray steps = QByteArray::fromHex("0507005A0100003B02109C40FFEE00FF");
    return QJsonObject{
        {"device", QJsonObject{{"kind", "interface"}, {"firmware", "4.2"}, {"type", 10}, {"login", "tavinor"},
                               {"clock", QJsonObject{{"set", true}, {"date", "2024-03-04"}, {"time", "09:05:00"}, {"weekday", 2}}},
                               {"superSequence", QJsonObject{{"running", false}, {"step", 1}}}}},
        {"units", QJsonArray{QJsonObject{{"address", 1}, {"family", 65}, {"zones", 8}, {"status", "2"}},
                             QJsonObject{{"address", 2}, {"family", 61}, {"zones", 4}},
                             QJsonObject{{"address", 3}, {"family", 65}, {"zones", 8}, {"status", "1"}}}},
        {"accessories", QJsonArray{QJsonObject{{"address", 3}, {"code", 0}, {"firstByte", 0}, {"rru", QJsonArray{5, 2}}}}},
        {"panels", QJsonArray{QJsonObject{{"address", 1}, {"rev", "V1.2"},
                                          {"dimmers", QJsonArray{QJsonObject{{"dimmer", 1}, {"loadType", 1}, {"zone", 1}}}}}}},
        {"memory", QJsonArray{proto::MemoryRecord(0xB750, week), proto::MemoryRecord(0x3400, steps)}}};
}

class ActionTable;

// One way the user starts an action: `open` brings its window to where the user acts while the link
// works; `act` is the user's action, once (it opens the window again where an earlier attempt closed it).
struct ActionCase {
    UserAction kind;
    const char* how;
    std::function<void(ActionTable&)> open;
    std::function<void(ActionTable&)> act;
    const char* names = nullptr;          // what the message must name, when the case says
    std::vector<const char*> never = {};  // messages the failure must not bring (claims the port makes untrue)
    std::function<std::optional<ui::Answer>(ActionTable&, const ui::Prompt&)> answers = {};  // the user's, where given
};

std::vector<ActionCase> Cases();

class ActionTable : public OnlineViewTest, public ::testing::WithParamInterface<size_t> {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartScenesProgram(app_));
        ResetLink(0.3f);
        ConnectionWaitTime = 0;
        gLinkLastState = -1;
        gOnline = -1;
        gDebugMode = 0;
        gDeviceClockUnset = 0;
        online::gPanelPauseMs = 1;
        for (auto& u : gLocatedUnits) u = LocatedUnit{};
        gLocatedAccessories = {};
        // The project a transfer sends: the template as it is.
        project_ = dir_.File(QStringLiteral("show.tav"));
        ASSERT_TRUE(QFile::copy(app_.File(QStringLiteral("mt_kpx.mdb")), project_));
        QFile::setPermissions(project_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        gProjectDB = ProjectWorkspace().OpenDatabase(project_);
        gProjectPath = project_;
        gPartialTransfer = false;
        gProgramFileName = gProgramUnitNames = gProgramPowerPanels = true;
        gProgramUnit.fill(true);
        gProgramAccessory.fill(false);
        gProgramTimeFeatures.fill(true);
    }
    void TearDown() override {
        Link::Instance().SetTransportOverride(nullptr, false);
        DestroyViews();
        Link::Instance().SerialPort()->close();
        CloseLink();
        CloseOnlineDB();
        if (!gProjectDB.IsNothing()) gProjectDB.Close();
        gProjectDB = jet::Database();
        gProjectPath.clear();
        gOnline = 0;
        gLinkLastState = 0;
        for (auto& u : gLocatedUnits) u = LocatedUnit{};
        gLocatedAccessories = {};
        qunsetenv("TAVINOR_APPDIR");
    }

public:
    // Over the simulator's serial line: the link open, the device identified and its units located.
    ::testing::AssertionResult Live(DevSim& sim) {
        if (!sim.Started()) return ::testing::AssertionFailure() << "the simulator did not start: " << sim.Error().toStdString();
        sim.PointSerial(1);
        QSerialPort* port = Link::Instance().SerialPort();
        port->setProperty("CommPort", QVariant());
        if (!port->isOpen() && !OpenCommPort(port)) return ::testing::AssertionFailure() << "the serial port did not open";
        gLinkConnected = -1;
        gDeviceKind = 1;
        if (!LocateControlUnits(port, nullptr)) return ::testing::AssertionFailure() << "the units were not located";
        gLinkLastState = -1;
        return ::testing::AssertionSuccess();
    }
    // The program's window of that name (a test of the program must not have put a stand-in there).
    template <typename T>
    static T* Window(const char* name) {
        auto* f = forms::Forms::Get<T>(QLatin1String(name));
        if (!f) throw std::runtime_error(std::string("no window ") + name + " of the program's own kind");
        return f;
    }
    // A view as the user finds it: shown (showing a window activates it).
    template <typename T>
    static T* View(const char* name) {
        T* f = Window<T>(name);
        if (f->isHidden()) f->Show();
        return f;
    }
    // A view the user comes to: shown, which activates it, or activated again when it was shown.
    template <typename T>
    static T* Activated(const char* name) {
        T* f = Window<T>(name);
        if (f->isHidden()) f->Show();
        else f->Form_Activate();
        return f;
    }
    // A view loaded afresh: what it reads when it loads is read again.
    template <typename T>
    static T* Reloaded(const char* name) {
        if (forms::Form* loaded = forms::Forms::Find(QLatin1String(name))) forms::Forms::Unload(loaded);
        FlushDeletes();
        return Activated<T>(name);
    }
    // A run window shown again: it runs once per showing (the activation that showing brings; here,
    // without a main window to take the activation in between, the window is activated itself).
    template <typename T>
    static void RunAgain(T* f) {
        ASSERT_NE(f, nullptr);
        f->Hide();
        f->Show();
        f->Form_Activate();
    }
    // Online Scenes holds input back for a moment after a live change: the user's next press or key
    // comes once it takes input again.
    static void UntilPanelTakesInput(frmOLPresets* f) {
        QDeadlineTimer deadline(10000);
        while (f->Held() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(f->Held());
    }
    static void Press(QWidget* w, QEvent::Type type) {
        QMouseEvent e(type, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    static void Key(QWidget* w, int key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(w, &release);
    }

    // One attempt of the case's action: told once, as that action's own.
    void ExpectToldOnce(const ActionCase& c, const char* attempt) {
        PromptLog::Answers answers;
        if (c.answers) answers = [this, &c](const ui::Prompt& p) { return c.answers(*this, p); };
        PromptLog log(answers);
        c.act(*this);
        const auto told = log.PortFailures();
        EXPECT_EQ(told.size(), 1u) << attempt << "\n" << log.Dump().toStdString();
        for (const auto& t : told) {
            EXPECT_TRUE(t.during == c.kind) << attempt << ": told outside the action\n" << log.Dump().toStdString();
            if (c.names) {
                EXPECT_TRUE(t.prompt.text.contains(QLatin1String(c.names))) << attempt << ": " << t.prompt.text.toStdString();
            }
        }
        EXPECT_EQ(gLinkDropped, 0) << attempt << ": a port that fails is no dropped link\n" << log.Dump().toStdString();
        for (const char* never : c.never)
            EXPECT_FALSE(log.Dump().contains(QLatin1String(never))) << attempt << "\n" << log.Dump().toStdString();
    }
    void Open(const ActionCase& c, const char* when) {
        PromptLog log;
        c.open(*this);
        EXPECT_TRUE(log.Empty()) << "while the link worked, " << when << ":\n" << log.Dump().toStdString();
    }

    TempWinDir win_;
    TempProgramFolder app_;
    TempDir dir_;
    QString project_;
};

std::vector<ActionCase> Cases() {
    auto nothing = [](ActionTable&) {};
    using T = ActionTable;
    return {
        {UserAction::EstablishCommunications, "Establish Communications", nothing, [](T&) { pEstablish_Click(); }},
        {UserAction::TerminalLine, "a line typed in the terminal on a port that failed",
         [](T&) {
             // Closed: the polls run again (the terminal pauses them while it owns the link).
             if (forms::Form* term = forms::Forms::Find(QStringLiteral("frmTerm"))) forms::Forms::Unload(term);
             FlushDeletes();
         },
         [](T&) {
             frmTerm* term = T::View<frmTerm>("frmTerm");
             ASSERT_NE(term, nullptr);
             term->findChild<QSerialPort*>(QStringLiteral("MSComm1"))->close();
             QWidget* box = term->findChild<QPlainTextEdit*>(QStringLiteral("Term"));
             for (const QChar ch : QStringLiteral(":v")) T::Key(box, ch.unicode() == ':' ? Qt::Key_Colon : Qt::Key_V, QString(ch));
             T::Key(box, Qt::Key_Return, QStringLiteral("\r"));
         },
         "\":v\""},
        {UserAction::TransferData, "Transfer Data", nothing,
         [](T&) { T::RunAgain(T::Window<Compil>("Compil")); }},
        {UserAction::ReadBack, "Decompile", nothing,
         [](T&) {
             pDecompile_Click();
             if (auto* f = forms::Forms::Find(QStringLiteral("DeCompil"))) f->Form_Activate();
         }},
        // The user goes on where the program lets them: no project read from nothing, nothing
        // called a success.
        {UserAction::ReadBack, "Decompile, answered to go on", nothing,
         [](T& t) {
             pDecompile_Click();
             if (auto* f = forms::Forms::Find(QStringLiteral("DeCompil"))) f->Form_Activate();
             EXPECT_FALSE(QFile::exists(t.dir_.File(QStringLiteral("back.tav"))));
         },
         nullptr, {"Do you want to go to Edit Mode?", "Get Accessories Details Error"},
         [](T& t, const ui::Prompt& p) -> std::optional<ui::Answer> {
             if (p.kind == ui::PromptKind::FileSave) return ui::Answer{ui::vbOK, t.dir_.File(QStringLiteral("back.tav")), false};
             if (p.kind == ui::PromptKind::MsgBox && p.text.contains(QLatin1String("power panel"))) return std::nullopt;
             if (p.kind == ui::PromptKind::MsgBox && (p.buttons & 7) == ui::vbYesNo) return ui::Answer{ui::vbYes, {}, false};
             return std::nullopt;
         }},
        {UserAction::SystemStatusReading, "System Status activated", nothing,
         [](T&) { T::Activated<frmSystemStatus>("frmSystemStatus"); }},
        {UserAction::SystemStatusScene, "a scene chosen in System Status",
         [](T&) { T::Activated<frmSystemStatus>("frmSystemStatus"); },
         [](T&) {
             auto* f = T::View<frmSystemStatus>("frmSystemStatus");
             f->tdbgridSystemStatus->setCurrentIndex(f->model->index(0, 3));
             f->cmbScene_Click(6);
         }},
        {UserAction::SystemStatusAfterHours, "after-hours mode switched in System Status",
         [](T&) { T::Activated<frmSystemStatus>("frmSystemStatus"); },
         [](T&) {
             auto* f = T::View<frmSystemStatus>("frmSystemStatus");
             f->tdbgridSystemStatus->setCurrentIndex(f->model->index(0, 2));
             f->optHorarium[1]->click();
         }},
        {UserAction::SetClockReading, "the set-clock window opened", nothing,
         [](T&) { T::Activated<frmSetTime>("frmSetTime"); }},
        {UserAction::SetClockSynchronize, "Synchronize", [](T&) { T::Activated<frmSetTime>("frmSetTime"); },
         [](T&) {
             auto* f = T::View<frmSetTime>("frmSetTime");
             f->txtTime->setText(QStringLiteral("2:30 PM"));
             f->Cmd_Sync->click();
         }},
        {UserAction::EventsReading, "Today's Events activated", nothing,
         [](T&) { T::Activated<frmOLEvents>("frmOLEvents"); }},
        {UserAction::SuperSequenceReading, "the online super sequence opened", nothing,
         [](T&) { T::Reloaded<frmOLSupSeq>("frmOLSupSeq"); }},
        {UserAction::SuperSequenceButton, "Start of the online super sequence",
         [](T&) { T::Reloaded<frmOLSupSeq>("frmOLSupSeq"); },
         [](T&) { T::View<frmOLSupSeq>("frmOLSupSeq")->cmdSeq[0]->click(); }},
        {UserAction::UnitDetailsUpdate, "Update in the unit details", [](T&) { T::Activated<frmOLDetails>("frmOLDetails"); },
         [](T&) { T::View<frmOLDetails>("frmOLDetails")->cmdUpdate->click(); }},
        // The scan stops at the port that failed: no error for every address after it.
        {UserAction::AccessoryDetailsReading, "the accessory details opened", nothing,
         [](T&) { T::Reloaded<frmOLWSDets>("frmOLWSDets"); }, nullptr, {"Get Accessories Details Error"}},
        {UserAction::AccessoryDetailsUpdate, "Update on the accessories tab",
         [](T&) { T::Reloaded<frmOLWSDets>("frmOLWSDets"); },
         [](T&) { T::View<frmOLWSDets>("frmOLWSDets")->cmdUpdate->click(); }, nullptr, {"Get Accessories Details Error"}},
        {UserAction::AccessoryDetailsUpdate, "Update on the controllers tab",
         [](T&) { T::Reloaded<frmOLWSDets>("frmOLWSDets"); },
         [](T&) { T::View<frmOLWSDets>("frmOLWSDets")->cmdUpdate2->click(); }, nullptr, {"Get Accessories Details Error"}},
        {UserAction::AfterHoursReading, "the after-hours view activated", nothing,
         [](T&) { T::Activated<frmOLT24Data>("frmOLT24Data"); }, nullptr,
         {"does not support After Hours Mode"}},  // a version never read says nothing of the device
        {UserAction::StoredLocationReading, "the stored-location view activated", nothing,
         [](T&) { T::Activated<frmOlLocation>("frmOlLocation"); }},
        {UserAction::PowerPanelsReading, "the power panels opened", nothing,
         [](T&) { T::Reloaded<frmOLLoadSchedule>("frmOLLoadSchedule"); }},
        {UserAction::PowerPanelsReading, "Update in the power panels",
         [](T&) { T::Reloaded<frmOLLoadSchedule>("frmOLLoadSchedule"); },
         [](T&) { T::View<frmOLLoadSchedule>("frmOLLoadSchedule")->cmdUpdate->click(); }},
        {UserAction::PowerPanelsReading, "More Panels", [](T&) { T::Reloaded<frmOLLoadSchedule>("frmOLLoadSchedule"); },
         [](T&) { T::View<frmOLLoadSchedule>("frmOLLoadSchedule")->cmdMorePanels->click(); }},
        {UserAction::OnlineScenesUnit, "Online Scenes opened", nothing,
         [](T&) { T::Reloaded<frmOLPresets>("frmOLPresets"); }},
        {UserAction::OnlineScenesUnit, "another unit chosen in Online Scenes",
         [](T&) { T::Reloaded<frmOLPresets>("frmOLPresets"); },
         [](T&) {
             auto* f = T::View<frmOLPresets>("frmOLPresets");
             // The unit not shown now; a choice that could not be read leaves the shown one.
             const int shown = f->Session().unitAddress;
             const int other = f->UnitsInSystem->findData(shown == 1 ? 3 : 1);
             ASSERT_GE(other, 0);
             f->UnitsInSystem->setCurrentIndex(other);
         }},
        {UserAction::OnlineScenesZoneRange, "the zone-range button of Online Scenes",
         [](T&) { T::Reloaded<frmOLPresets>("frmOLPresets"); },
         [](T&) { T::View<frmOLPresets>("frmOLPresets")->Cmd_znrange->click(); }},
        {UserAction::OnlineScenesShow, "a scene chosen in Online Scenes", [](T&) { T::Reloaded<frmOLPresets>("frmOLPresets"); },
         [](T&) {
             auto* f = T::View<frmOLPresets>("frmOLPresets");
             f->cmbScenes->setCurrentIndex(f->cmbScenes->findData(5));
         }},
        {UserAction::OnlineScenesProgram, "Save in Online Scenes", [](T&) { T::Reloaded<frmOLPresets>("frmOLPresets"); },
         [](T&) {
             auto* f = T::View<frmOLPresets>("frmOLPresets");
             f->optSave[2]->setChecked(true);
             f->cmdSave->click();
         },
         nullptr, {"did not accept the scene"}},  // nothing reached the unit
        {UserAction::OnlineScenesLevel, "a level typed in Online Scenes", [](T&) { T::Reloaded<frmOLPresets>("frmOLPresets"); },
         [](T&) {
             auto* f = T::View<frmOLPresets>("frmOLPresets");
             T::UntilPanelTakesInput(f);
             f->ZoneInfo[0]->setText(QString());
             T::Key(f->ZoneInfo[0], Qt::Key_4, QStringLiteral("4"));
             T::Key(f->ZoneInfo[0], Qt::Key_Return, QStringLiteral("\r"));
         }},
        {UserAction::OnlineScenesRibbon, "a raise ribbon pressed and let go in Online Scenes",
         [](T&) { T::Reloaded<frmOLPresets>("frmOLPresets"); },
         [](T&) {
             auto* f = T::View<frmOLPresets>("frmOLPresets");
             T::UntilPanelTakesInput(f);
             T::Press(f->ZoneUp1[0], QEvent::MouseButtonPress);
             T::Press(f->ZoneUp1[0], QEvent::MouseButtonRelease);
         }},
    };
}

// Twice in a row on a port that breaks, then on a port a poll has found broken first.
TEST_P(ActionTable, EachAttemptOnABrokenPortIsToldOnceAsTheActionsOwn) {
    const ActionCase c = Cases().at(GetParam());
    SCOPED_TRACE(c.how);
    DevSim sim(SystemState());
    ASSERT_TRUE(Live(sim));
    Open(c, "opening");
    ASSERT_FALSE(HasFailure());
    {
        BrokenPort broken;
        Link::Instance().SetTransportOverride(&broken, false);
        ExpectToldOnce(c, "first attempt");
        ExpectToldOnce(c, "second attempt");
        Link::Instance().SetTransportOverride(nullptr, false);
    }
    Open(c, "opening again");
    BrokenPort broken;
    Link::Instance().SetTransportOverride(&broken, false);
    {
        PromptLog log;
        SendCommand(QLatin1String(proto::kStatus), 0, QLatin1String(proto::kStatusTag));  // a poll meets it first
        const auto told = log.PortFailures();
        ASSERT_EQ(told.size(), 1u) << log.Dump().toStdString();
        EXPECT_FALSE(told[0].during) << "the poll runs in no action";
    }
    ExpectToldOnce(c, "after a poll found the port broken");
    Link::Instance().SetTransportOverride(nullptr, false);
}

INSTANTIATE_TEST_SUITE_P(EveryUserAction, ActionTable, ::testing::Range<size_t>(0, Cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return QStringLiteral("%1_%2").arg(UserActionName(Cases().at(info.param).kind)).arg(info.param)
                                 .toStdString();
                         });

// The product's sources, each file's text (the program's folders, not the tests or the tools).
std::vector<std::pair<QString, QString>> ProductSources() {
    std::vector<std::pair<QString, QString>> files;
    const QDir root(QStringLiteral(TAV_SOURCE_DIR));
    for (const char* folder : {"platform", "app", "project", "horarium", "link", "setup", "scenes", "accessories",
                               "schedules", "transfer", "readback", "online", "reports", "wizard", "shell"}) {
        QDirIterator it(root.filePath(QLatin1String(folder)), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (f.open(QIODevice::ReadOnly)) files.emplace_back(root.relativeFilePath(path), QString::fromUtf8(f.readAll()));
        }
    }
    return files;
}

TEST(UserActions, EveryKindHasItsCaseAndOnePlaceThatStartsIt) {
    const std::vector<ActionCase> cases = Cases();
    const auto sources = ProductSources();
    ASSERT_FALSE(sources.empty());
    for (int i = 0; i < kUserActionCount; ++i) {
        const auto kind = static_cast<UserAction>(i);
        const QString name = UserActionName(kind);
        ASSERT_FALSE(name.isEmpty()) << i;
        const bool hasCase = std::any_of(cases.begin(), cases.end(), [&](const ActionCase& c) { return c.kind == kind; });
        EXPECT_TRUE(hasCase) << name.toStdString() << " has no case in the action table";
        // Named where it starts, and only there: the list and the code that holds it agree.
        const QRegularExpression use(QStringLiteral("\\bUserAction::%1\\b").arg(name));
        QStringList places;
        for (const auto& [path, text] : sources)
            if (!path.startsWith(QLatin1String("link/LinkActions.")))
                for (auto m = use.globalMatch(text); m.hasNext(); m.next()) places << path;
        EXPECT_EQ(places.size(), 1) << name.toStdString() << " is started at: " << places.join(QStringLiteral(", ")).toStdString();
    }
}

}  // namespace
