/*
 * Brings the program's real windows into a catalogue of states so that tests can visit them. A
 * FormState names a form and holds the step that opens it; Build makes the entries from fixed
 * lists and from the models in the catalog database, All sorts and keeps them, and Visit plays one
 * entry inside a Session of its own. The Session clears the program's globals before and after the
 * case, supplies temporary folders, and builds projects or links to the simulator, mostly by
 * running menu commands. A modal window blocks the step that opens it, so Visit and WhenShown
 * reach such windows from timers that fire in the nested event loop.
 */
#include "FormStates.h"

#include "common/PromptScript.h"

#include "accessories/frmRemotes1.h"
#include "readback/DeCompil.h"
#include "reports/frmPrint.h"
#include "online/frmOLPresets.h"
#include "schedules/frmLocation.h"
#include "schedules/frmSchSetup.h"
#include "schedules/frmYearView.h"
#include "transfer/Compil.h"
#include "transfer/frmDownload.h"
#include "app/Globals.h"
#include "app/Preferences.h"
#include "app/ShowMenus.h"
#include "link/Devices.h"
#include "link/Protocol.h"
#include "link/SerialComm.h"
#include "platform/events.h"
#include "platform/help.h"
#include "platform/jet/jet.h"
#include "platform/printing.h"
#include "platform/vb.h"
#include "project/EditorGlobals.h"
#include "project/ProjectGlobals.h"
#include "scenes/PanelLogic.h"
#include "scenes/frmKRVN.h"
#include "setup/UnitAddressPlanner.h"
#include "setup/UnitTables.h"
#include "shell/AppStart.h"
#include "shell/frmPreferences.h"
#include "shell/mdiStart.h"
#include "wizard/ProjectBuild.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QListWidget>
#include <QRadioButton>
#include <QTabBar>
#include <QMdiArea>
#include <QPointer>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace formstates {

// ---- Session ------------------------------------------------------------------------------------

namespace {

// The program-wide state a case may leave behind, put back before and after each one.
void ResetProgramState() {
    // The order matters from here on: the forms go first, while the project, the link and the
    // databases they may still use exist, and FlushDeletes finishes their deferred deletion before
    // that state is cleared.
    gKeepFormsOpen = 0;
    forms::Forms::DestroyAll();
    FlushDeletes();
    ResetProjectState();
    gLinkDropped = -1;  // a link closed here is no drop to tell
    CloseComm(nullptr);
    // Also ends the -1 that gLinkDropped held for the length of the CloseComm call.
    gLinkBusy = gLinkDropped = gLinkConnected = gTerminalOpen = 0;
    gDeviceKind = 0;
    gDeviceClockUnset = 0;
    for (auto& u : gLocatedUnits) u = LocatedUnit{};
    for (auto& a : gLocatedAccessories) a = LocatedAccessory{};
    // An error on closing is swallowed so that the rest of the reset still runs; the handle is
    // replaced by an empty one below whether or not the close succeeded.
    if (!gOnlineDB.IsNothing()) {
        try {
            gOnlineDB.Close();
        } catch (const vb::Error&) {
        }
    }
    gOnlineDB = jet::Database();
    gWizardAnswers.Reset();
    ResetWizardPages();
    gOnline = 0;
    gProjectType = 0;
    CommunicationType = 0;
    COMPort = 0;
    ButtonSize = 0;
    ShowMonitorMessage = 0;
}

}  // namespace

// The reset comes before the new folders, so forms left by an earlier case are gone before
// TAVINOR_APPDIR points at the new program folder. The help recorder and the end-program hook are
// replaced by functions that do nothing, which lets a case run a help or exit command and carry on
// in the same process.
Session::Session() {
    ResetProgramState();
    app_ = std::make_unique<TempProgramFolder>();
    dirs_ = std::make_unique<TempWinDir>();
    qputenv("TAVINOR_APPDIR", QFile::encodeName(app_->Path()));
    help::SetRecorder([](const help::Call&) {});
    mdiStart::SetEndProgram([] {});
}

// Teardown runs in dependency order: the watches first, so none can fire on a form that is being
// destroyed, then the program state, with its link closed while the simulator still exists, then
// the simulator, and last the hooks and the environment variable. The prompt scripts stay in place
// during the reset, so a prompt raised while the forms close still meets them.
Session::~Session() {
    for (const QPointer<QTimer>& watch : watches_) {
        // A watch that ran its action has deleted itself through deleteLater and reads as null
        // here. One that is stopped but not yet deleted is removed quietly; one that is still
        // active never saw its form, so the action the case relied on did not run, and that counts
        // as a failure.
        if (!watch) continue;
        if (watch->isActive()) ADD_FAILURE() << "the window " << watch->objectName().toStdString() << " was never shown";
        delete watch.data();
    }
    ResetProgramState();
    sim_.reset();
    // The scripts check that every prompt they expected came.
    while (!scripts_.empty()) scripts_.pop_back();
    help::SetRecorder(nullptr);
    mdiStart::SetEndProgram(nullptr);
    qunsetenv("TAVINOR_APPDIR");
}

// Shows the start screen and, when choose is true, clicks its first hotspot to reach the main
// window. Passing false leaves the start screen up, which the case for that screen needs. If no
// main window exists after the click, the sizing is skipped and Main() stays null for the caller
// to meet.
void Session::Start(bool choose) {
    auto* start = forms::Forms::Get<AppStart>(QStringLiteral("AppStart"));
    if (!start) return;
    start->Show();
    if (!choose) return;
    start->imgHotspot_Click(0);
    FlushDeletes();
    if (mdiStart* main = Main()) {
        // The user's screen (the offscreen one is smaller): its width lays the big toolbar out in
        // one row.
        main->LayoutBigEditToolbar(events::PixelsToTwips(1600));
        // The window leaves any maximised or minimised state first, because such a state would
        // override the size asked for. The width of 1600 pixels is the one the toolbar was laid
        // out for above, and the two must stay equal.
        main->setWindowState(Qt::WindowNoState);
        main->resize(1600, 1000);
        QCoreApplication::processEvents();
    }
}

mdiStart* Session::Main() const { return mdiStart::Instance(); }

// Ends the program through its own exit command and starts it again within the same Session. The
// temporary folders are kept, so what the first run saved is there for the second to read.
void Session::Restart() {
    Command(QStringLiteral("fExit"));
    FlushDeletes();
    forms::Forms::DestroyAll();
    FlushDeletes();
    // What the next run uses comes from the settings file alone.
    ButtonSize = COMPort = PresetEditor = ShowMonitorMessage = NeedRedirectPort = ConnectionWaitTime = CommunicationType = TelnetPort = -7;
    // These values, like the -7 above, are ones no normal setting would have, so a setting that
    // the new start fails to load shows up instead of passing on what the first run left in
    // memory.
    CommunicationDelay = -7.0f;
    DesktopColor = 0x123456;
    IPAddress = TelnetLogin = LastFile1 = LastFile2 = QStringLiteral("(not read)");
    gCommLogEnabled = 7;
    Start();
}

// The baseline the other projects build on: scenes and schedules wanted, the remaining options
// declined, and no units yet. A caller adds units from index 1 and changes the options it needs
// before it hands the answers to NewProject.
WizardAnswers Session::Answers() {
    WizardAnswers a;
    a.Reset();
    a.WantsScenes = vb::True;
    a.WantsSchedules = vb::True;
    a.WantsAstronomic = vb::False;
    a.WantsSuperSequence = vb::False;
    a.WantsPanels = vb::False;
    return a;
}

// Builds a project the way the wizard does, from answers placed in gWizardAnswers. The main window
// is started first if there is none. The answers and gProjectType must be set before
// CreateProjectFromWizard, which takes no arguments and works from the globals. With keepEditors
// the forms opened by the build stay up; otherwise the main window alone is left.
void Session::NewProject(const WizardAnswers& answers, bool keepEditors) {
    if (!Main()) Start();
    gWizardAnswers = answers;
    ResetWizardPages();
    gProjectType = 0;  // the guided course builds from the answers
    CreateProjectFromWizard();
    if (keepEditors) return;
    // The editors the build showed go again: the case opens its own.
    for (forms::Form* f : forms::Forms::Loaded())
        if (f->FormName() != QLatin1String("mdiStart")) forms::Forms::Unload(f);
    // The unloaded editors are really gone after this, so a later Forms::Find in the case cannot
    // return one of them.
    FlushDeletes();
}

// The wizard's answers give a number of zones, not a model, so the unit is first created with four
// zones and then switched to the wanted model by SetUnitModel. The four zones are just a starting
// point.
void Session::ProjectWithUnit(int type) {
    WizardAnswers a = Answers();
    a.UnitZones[1] = 4;
    a.UnitNames[1] = QStringLiteral("Lobby");
    NewProject(a);
    SetUnitModel(1, type);
}

void Session::FullProject() { NewProject(FullAnswers()); }

// The answers behind the full project, which many cases assume in detail: unit 3 has 8 zones,
// accessory 2 is the raise/lower wallstation, and panel 1 has 12 circuits. Changing a number here
// can empty or alter the cases that pick rows by position.
WizardAnswers Session::FullAnswers() {
    WizardAnswers a = Answers();
    a.WantsPanels = vb::True;
    const std::pair<int, const char*> units[] = {{2, "Lobby"}, {4, "Dining Room"}, {8, "Grand Ballroom"}, {0, ""}, {16, "Exhibition Hall"}};
    // The array counts from 0 and the answers from 1, so "Lobby" lands in unit 1 and "Exhibition
    // Hall" in unit 5. Unit 4 has zero zones and no name, which puts a gap in the middle of the
    // list.
    for (int i = 0; i < 5; ++i) {
        a.UnitZones[size_t(i + 1)] = units[i].first;
        a.UnitNames[size_t(i + 1)] = QLatin1String(units[i].second);
    }
    a.AccessoryCount = 2;
    a.AccessoryNames[1] = QStringLiteral("Front Door");
    a.AccessoryModels[1] = 5;  // WSQTV-8B
    a.AccessoryFunctions[1] = 13;
    a.AccessoryButtons[1] = 8;
    a.AccessoryNames[2] = QStringLiteral("Stage");
    a.AccessoryModels[2] = 7;  // WSQTV-RL
    a.AccessoryFunctions[2] = 4;
    a.AccessoryButtons[2] = -1;  // the catalog's for Raise / Lower: one row for the whole keypad
    a.PanelCount = 2;
    a.PanelNames[1] = QStringLiteral("Basement Panel");
    a.PanelCircuits[1] = 12;
    a.PanelNames[2] = QStringLiteral("Roof Panel");
    a.PanelCircuits[2] = 48;
    return a;
}

// Declining scenes is what makes this a time-clock project, since the schedules stay wanted from
// the baseline. Its units have 8 and 24 zones, one within a single group of eight and one that
// needs three.
void Session::TimeClockProject() {
    WizardAnswers a = Answers();
    a.WantsScenes = vb::False;
    a.UnitZones[1] = 8;
    a.UnitNames[1] = QStringLiteral("Lobby");
    a.UnitZones[2] = 24;
    a.UnitNames[2] = QStringLiteral("Exhibition Hall");
    NewProject(a);
}

// Needs an open project, because gProjectType decides which list of models the type is looked up
// in. The change and its follow-up sit in one transaction, so an error thrown by either leaves
// before the Commit.
void Session::SetUnitModel(int unitId, int type) {
    const UnitListKind kind = gProjectType == 1 ? UnitListKind::Programmable : UnitListKind::TimeClock;
    WorkspaceTransaction trans;
    ChangeUnitModel(gProjectDB, unitId, type, kind, gUnitModelChanged, {});
    ApplyUnitModelChanges(gProjectDB, gUnitModelChanged);
    trans.Commit();
    // The flags are global and go to both calls above. Clearing them after the commit keeps this
    // unit's mark from being applied again with a later change.
    for (bool& c : gUnitModelChanged) c = false;
}

// Runs a menu item by its name, as a click on it would. Without a main window it does nothing, and
// a case that depended on the command then fails in Visit because its form is not there. A command
// that opens a modal form does not return until that form closes.
void Session::Command(const QString& item) {
    if (mdiStart* main = Main()) main->RunCommand(item);
}

// Opens a form directly, without the menu command that normally leads to it. The caller must
// therefore set up any globals the form reads beforehand, as the wizard page cases do. Returns
// null if the form cannot be had.
forms::Form* Session::Show(const QString& name) {
    forms::Form* f = forms::Forms::Get(name);
    if (f) f->Show();
    return f;
}

// Prepares a simulated device and the link settings without connecting; Connect and GoOnline do
// that. It returns false with the reason in why_, which Visit adds to its failure text when the
// form is then missing.
bool Session::StartSimulator(const QJsonObject& device) {
    if (!Main()) Start();
    sim_ = std::make_unique<DevSim>(device);
    if (!sim_->Started()) {
        why_ = QStringLiteral("the simulator did not start: ") + sim_->Error();
        return false;
    }
    sim_->PointTelnet();
    // The simulator answers every command: a time-out here is only ever a loaded machine's, and a
    // short one would drop the link under a test that has nothing to do with drops.
    CommunicationDelay = 1.5f;
    // Comes after CommunicationDelay is set, so that the time-outs are worked out from the new
    // delay and not from the one loaded at start.
    ComputeLinkTimeouts();
    ConnectionWaitTime = 1;
    return true;
}

// Establishes the link while staying in edit mode. A non-empty hold makes the simulator keep back
// the first exchange with that prefix, so the command stays inside its connecting window until
// someone calls Release. The fault is added before the command, since the exchange may be over by
// the time the command returns.
bool Session::Connect(const QJsonObject& device, const QString& hold) {
    if (!StartSimulator(device)) return false;
    if (!hold.isEmpty()) sim_->AddFault({{"kind", "hold"}, {"prefix", hold}, {"count", 1}});
    {
        // The script lives in a block of its own so that it checks its prompt, and is gone, before
        // the link is judged and before the case installs scripts for its next step.
        PromptScript script;
        script.MsgBox(QStringLiteral("Communication Established"));
        Command(QStringLiteral("pEstablish"));
    }
    if (gLinkConnected == 0) {
        why_ = QStringLiteral("no link after Establish Communications");
        return false;
    }
    return true;
}

// Registers an action for a form that is not open yet and returns at once. It has to be called
// before the command that shows the form, because a modal form blocks that command and leaves no
// later moment to act. With modal set, a form that is visible but not yet in its modal loop is
// passed over until a later tick.
void Session::WhenShown(const QString& form, std::function<void(forms::Form*)> action, bool modal) {
    auto* timer = new QTimer(qApp);
    timer->setObjectName(form);
    // The list holds guarded pointers, so the entry turns null by itself when the timer is
    // deleted, and the destructor can tell a finished watch from a waiting one.
    watches_.push_back(timer);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, form, modal, action = std::move(action)] {
        forms::Form* f = forms::Forms::Find(form);
        if (!f || !f->isVisible() || (modal && !f->IsShownModal())) return;
        // Stopped before the action runs, because the action may open another window with its own
        // event loop, in which the timer would fire again and repeat the action. The deletion is
        // deferred since the timer is still in the middle of its timeout signal.
        timer->stop();
        timer->deleteLater();
        action(f);
    });
    timer->start();
}

// Adds a script that lasts until the Session ends, for prompts that come up during a long command
// or after the case's own step. The reference stays valid when more scripts are added, because the
// list stores pointers and the scripts themselves do not move.
PromptScript& Session::Prompts() {
    scripts_.push_back(std::make_unique<PromptScript>());
    return *scripts_.back();
}

// Describes a device with some of everything the read-back and online windows show: units of
// different sizes, wallstations, relays, shades, two panels, a week map and a super sequence.
// Cases rely on its numbers, such as the 24-zone unit whose first address is 5.
QJsonObject Session::RichDevice() {
    // A unit of more than eight zones answers at each of its addresses: the head with PLL mode 11,
    // the further ones with 12 and 13.
    auto unit = [](int address, int family, int zones, int pll) {
        return QJsonObject{{"address", address}, {"family", family}, {"zones", zones}, {"rev", 120}, {"pll", pll}};
    };
    // Eight addresses stand for five units here: 3 and 4 are one unit of 16 zones, and 5, 6 and 7
    // are one unit of 24. The zones value repeats the size of the whole unit at each of its
    // addresses.
    const QJsonArray units{unit(1, 75, 2, 1),   unit(2, 65, 8, 1),   unit(3, 85, 16, 11), unit(4, 85, 16, 12),
                           unit(5, 75, 24, 11), unit(6, 75, 24, 12), unit(7, 75, 24, 13), unit(8, 15, 6, 1)};
    auto acc = [](int address, int code, QJsonArray rru, QJsonArray rrs = {}) {
        return QJsonObject{{"address", address}, {"code", code}, {"firstByte", 0}, {"rru", rru}, {"rrs", rrs}};
    };
    const QJsonArray accessories{acc(1, 0, {5, 2}),                 // WSQTV-2B, Scene / Off
                                 acc(2, 3, {1, 2, 4, 8, 0x10, 2}),  // WSQTV-5B, 4 Scenes + Off
                                 acc(3, 34, {1, 2, 4, 8, 0, 1}),    // WSQTV-8B, Scenes 9 - 16
                                 acc(4, 98, {2, 1, 5, 0}, {3, 1}),  // WK-3BT, two groups
                                 acc(5, 8, {1, 0}),                 // WSQTV-RL
                                 acc(17, 96, {6, 0}),               // relays following scenes
                                 acc(18, 112, {2, 4, 1, 1, 0, 0, 0, 0}),  // relays in zone mode
                                 acc(19, 113, {1, 0}, {12, 0})};          // shades with presets
    // Puts consecutive dimmers on consecutive zones. With a count of 48 and a first zone of 9,
    // dimmer 1 gets zone 9 and dimmer 48 gets 9 + 48 - 1 = 56, which is also the total of the
    // units above: 2 + 8 + 16 + 24 + 6.
    auto dimmers = [](int count, int loadType, int firstZone) {
        QJsonArray a;
        for (int d = 1; d <= count; ++d) a.append(QJsonObject{{"dimmer", d}, {"loadType", loadType}, {"zone", firstZone + d - 1}});
        return a;
    };
    const QJsonArray panels{QJsonObject{{"address", 1}, {"rev", "V1.2"}, {"dimmers", dimmers(12, 7, 1)}},
                            QJsonObject{{"address", 2}, {"rev", "REV 2.00"}, {"dimmers", dimmers(48, 1, 9)}}};
    // A week map and a super sequence of three steps that loops.
    QByteArray week = QByteArray::fromHex("0102020202020300");
    // Eight more bytes fill the record up to 16, the size in which the sequence below is cut as
    // well.
    week.append(QByteArray(8, char(0xFF)));
    const QByteArray sequence = QByteArray::fromHex("0507005A0100003B0210" "9C40" "FFFF00FF");
    QByteArray padded = sequence;
    // The outer modulo avoids a needless extra record: the sequence is 16 bytes long, so 16 - 0 =
    // 16 becomes 0 and nothing is added, while a sequence of 10 bytes would get 6.
    padded.append(QByteArray((16 - padded.size() % 16) % 16, char(0xFF)));
    QJsonArray memory{proto::MemoryRecord(0xB750, week)};
    // One record for each 16 bytes, at addresses that rise by 16 from 0x3400. The present sequence
    // fills a single record; a longer one would continue at 0x3410 without a change here.
    for (int i = 0; i < padded.size(); i += 16) memory.append(proto::MemoryRecord(0x3400 + i, padded.mid(i, 16)));
    // The clock starts from constants and the super sequence stands still at step 1, so what the
    // windows show does not hang on the date or time of the machine that runs the test.
    return QJsonObject{
        {"device", QJsonObject{{"kind", "interface"}, {"firmware", "4.2"}, {"type", 10}, {"login", "tavinor"},
                               {"clock", QJsonObject{{"set", true}, {"date", "2004-03-07"}, {"time", "09:05:00"}, {"weekday", 1}}},
                               {"superSequence", QJsonObject{{"running", false}, {"step", 1}, {"secondMs", 1000}}}}},
        {"units", units},
        {"memory", memory},
        {"accessories", accessories},
        {"panels", panels}};
}

// Switches the program to monitor mode against the simulator. Unlike Connect, the link is opened
// on the way: the program first asks whether to establish it, and the script answers yes. Success
// needs both gOnline and gLinkConnected, since either one alone would leave the online windows
// without live data.
bool Session::GoOnline(const QJsonObject& device) {
    if (!StartSimulator(device)) return false;
    ShowMonitorMessage = 0;  // the notice has a case of its own
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("Establish Communications"), ui::vbYes).MsgBox(QStringLiteral("Communication Established"));
        Command(QStringLiteral("fMonitorMode_1"));
    }
    if (gOnline == 0 || gLinkConnected == 0) {
        why_ = QStringLiteral("not online after Establish Communications");
        return false;
    }
    return true;
}

// ---- Visiting -----------------------------------------------------------------------------------

::testing::AssertionResult Visit(const FormState& c, const Visitor& visit, const Afterwards& afterwards) {
    // A new Session for each visit, so no state passes from one entry to the next. It is declared
    // first and so outlives the locals below, whose lambdas refer to it.
    Session session;
    bool visited = false;
    QString failure;
    // The visit itself, shared by the timer path and the direct path. The order is the visitor,
    // then the entry's after step, which may cancel a run or let a held exchange go, and then
    // hiding a form that is still modal.
    auto look = [&](forms::Form* f) {
        // Set before the visitor runs, as the visitor may process events.
        visited = true;
        visit(f, session);
        if (c.after) c.after(session);
        // A modal form the visitor left open goes, so its opening step can return.
        QPointer<forms::Form> still(forms::Forms::Find(c.form));
        if (still && still->isVisible() && still->IsShownModal()) still->Hide();
    };
    QPointer<QTimer> watch;
    // With insideOpen the form lives just while c.open is running, so it has to be watched from a
    // timer. Without it the form outlasts the open step and is visited after c.open returns.
    if (c.insideOpen) {
        watch = new QTimer(qApp);
        watch->setInterval(5);
        // The lambda refers to locals of this function, which is why the timer is deleted as soon
        // as the open step returns.
        QObject::connect(watch.data(), &QTimer::timeout, qApp, [&] {
            if (visited) return;
            forms::Form* f = forms::Forms::Find(c.form);
            if (!f || f->IsUnloaded()) return;
            // Unless the entry brings its own test, ready means visible and in its modal loop. An
            // entry replaces it when the window is not modal or when the moment to look depends on
            // the simulator.
            const bool ready = c.ready ? c.ready(session, f) : (f->isVisible() && f->IsShownModal());
            if (!ready) return;
            watch->stop();
            look(f);
        });
        watch->start();
    }
    // For a modal entry the whole visit happens inside this call: the form's event loop lets the
    // timer fire, look hides the form, and the open step returns.
    c.open(session);
    if (watch) delete watch.data();
    if (!visited) {
        QPointer<forms::Form> f = forms::Forms::Find(c.form);
        if (c.insideOpen) failure = QStringLiteral("it was never shown while its opening step ran");
        else if (!f) failure = QStringLiteral("it was not loaded") + (session.Why().isEmpty() ? QString() : QStringLiteral(": ") + session.Why());
        else if (!f->isVisible()) failure = QStringLiteral("it was not shown") + (session.Why().isEmpty() ? QString() : QStringLiteral(": ") + session.Why());
        else {
            // Lets pending layout and paint work finish, so the visitor sees the form as a user
            // would.
            QCoreApplication::processEvents();
            look(f);
        }
    }
    if (!failure.isEmpty())
        return ::testing::AssertionFailure() << c.form.toStdString() << " (" << c.state.toStdString() << "): " << failure.toStdString();
    // Runs after a successful visit with the Session still alive, so it can check what closing the
    // form left behind. The events are processed first to let that closing finish.
    if (afterwards) {
        QCoreApplication::processEvents();
        afterwards(session);
    }
    return ::testing::AssertionSuccess();
}

// ---- The catalogue ------------------------------------------------------------------------------

namespace {

using Open = std::function<void(Session&)>;

// Makes an entry whose form stays open after its open step. The ready and after steps are left
// empty, and callers that need them fill them in on the returned value.
FormState Case(const char* form, const QString& state, Open open) {
    FormState c;
    c.form = QLatin1String(form);
    c.state = state;
    c.open = std::move(open);
    return c;
}

// Shown modal by its opening step.
FormState Modal(const char* form, const QString& state, Open open) {
    FormState c = Case(form, state, std::move(open));
    // Tells Visit to look from its timer. An entry with a modal form but without this flag would
    // block in its open step with nobody to close the form.
    c.insideOpen = true;
    return c;
}


// The rows of a catalog table, read from the built catalog ("korvns.mdb"): the cases follow the
// models the program offers.
struct CatalogRow {
    int id;
    QString name;
};
// `sql` selects ID and Catalog.
std::vector<CatalogRow> CatalogRows(const QString& sql) {
    // An unreadable catalog is reported as a test failure and the rows read so far are returned,
    // possibly none. The lists built from them then just have fewer cases.
    std::vector<CatalogRow> rows;
    try {
        jet::Database db = jet::Workspace::Default().OpenDatabase(QStringLiteral(TAV_TEST_APP_DIR "/korvns.mdb"), false, true);
        jet::Recordset rs = db.OpenRecordset(sql, jet::dbOpenSnapshot);
        for (; !rs.AtEOF(); rs.MoveNext()) rows.push_back({vb::NzInt(rs.Value(QStringLiteral("ID"))), vb::NzStr(rs.Value(QStringLiteral("Catalog")))});
        rs.Close();
        db.Close();
    } catch (const vb::Error& e) {
        ADD_FAILURE() << "the catalog cannot be read: " << e.Description().toStdString();
    }
    return rows;
}

// The table is read on the first call and kept. A type that is not in it is named by its number,
// so a case for 7502 would be called "7502" and the list can still be built.
QString ModelName(int type) {
    static const std::vector<CatalogRow> models = CatalogRows(QStringLiteral("SELECT ID, Catalog FROM Korvans"));
    for (const CatalogRow& m : models)
        if (m.id == type) return m.name;
    return QString::number(type);
}

frmKRVN* OpenSceneEditor(Session& s, int type) {
    s.ProjectWithUnit(type);
    s.Command(QStringLiteral("sProgram"));
    // Find comes first because Get creates a form that is not loaded, which would hide that the
    // menu command failed to open the editor. A null result makes the case stop, and Visit then
    // reports the missing form.
    return forms::Forms::Find(QStringLiteral("frmKRVN")) ? forms::Forms::Get<frmKRVN>(QStringLiteral("frmKRVN")) : nullptr;
}

void AddSceneEditorCases(std::vector<FormState>& all) {
    // Every model of a programmable system the scene editor draws, in each mode its ribbon offers
    // (the panel's own rule: load types and temporary mode with LED bars, else master slider and
    // air gap), with its zone names shown, and on each further page of zones.
    const QString modeNames[] = {QStringLiteral("presets"), QStringLiteral("load types"), QStringLiteral("temporary mode"), QString(),
                                 QString(), QStringLiteral("master slider"), QStringLiteral("air gap")};
    for (const CatalogRow& m : CatalogRows(QStringLiteral("SELECT ID, Catalog FROM Korvans WHERE ProjectType = 1 ORDER BY ID"))) {
        const int type = m.id;
        // The layout is computed while the list is being built, before any window exists, because
        // it decides how many entries a model gets.
        const PanelLayout layout = ArrangePanel(type);
        std::vector<int> modes{kModePresets};
        if (layout.hasLedBars) modes.insert(modes.end(), {kModeLoadTypes, kModeTemporary});
        else modes.insert(modes.end(), {kModeMasterSlider, kModeAirGap});
        for (int mode : modes) {
            // Presets and load types are shown on each page of zones, the other modes on the first
            // page alone. A model with LED bars and three pages gets 3 + 3 + 1 entries here, and
            // one more for its zone names below.
            for (int page = 1; page <= (mode <= kModeLoadTypes ? layout.pageCount : 1); ++page) {
                QString state = m.name;
                if (mode != kModePresets) state += QLatin1Char(' ') + modeNames[mode];
                // Page 2 gives 2 * 8 - 7 = 9 to 16, and page 3 gives 17 to 24.
                if (page > 1) state += QStringLiteral(" zones %1-%2").arg(page * 8 - 7).arg(page * 8);
                // The lambdas capture by value, here and throughout the list, because they run
                // long after the loop variables are gone.
                all.push_back(Case("frmKRVN", state, [type, mode, page](Session& s) {
                    frmKRVN* f = OpenSceneEditor(s, type);
                    if (!f) return;
                    if (mode != kModePresets) f->ssribbonMode_MouseDown(mode);
                    // A click moves on by one page, so page 3 takes two clicks. The mode is chosen
                    // before the paging starts.
                    for (int p = 1; p < page; ++p) f->Cmd_znrange_Click();
                }));
            }
        }
        all.push_back(Case("frmKRVN", m.name + QStringLiteral(" zone names"), [type](Session& s) {
            if (frmKRVN* f = OpenSceneEditor(s, type)) f->ZonesRibbon_Click(true);
        }));
    }
    // Copying is offered for a scene (index 0) and for a whole unit (index 1), and each is shown
    // with two models. The click opens the window modal and does not return before it closes,
    // hence Modal.
    for (int index : {0, 1}) {
        for (int type : {7502, 7508}) {
            all.push_back(Modal("frmCopyScene", (index == 0 ? QStringLiteral("Copy Scene, ") : QStringLiteral("Copy Unit, ")) + ModelName(type),
                                [type, index](Session& s) {
                                    if (frmKRVN* f = OpenSceneEditor(s, type)) f->cmdCopy_Click(index);
                                }));
        }
    }
}

// Opens the accessory editor on the full project. Its accessories fill the first two addresses,
// which is why the cases below edit the row after them.
frmRemotes1* OpenAccessories(Session& s) {
    s.FullProject();
    s.Command(QStringLiteral("sAddRemotes"));
    return qobject_cast<frmRemotes1*>(forms::Forms::Find(QStringLiteral("frmRemotes1")));
}

void AddAccessoryCases(std::vector<FormState>& all) {
    // Each wallstation and remote model the editor offers, at address 3 with its first function;
    // each interface model on the Controllers page.
    for (const CatalogRow& m : CatalogRows(QStringLiteral("SELECT ID, Catalog FROM Remotes WHERE Family > 0 ORDER BY RemotesOrder"))) {
        const int model = m.id;
        all.push_back(Case("frmRemotes1", m.name, [model](Session& s) {
            frmRemotes1* f = OpenAccessories(s);
            if (!f) return;
            // Rows count from 0, so row 2 is address 3. Setting the model in column 0 goes through
            // the grid's own model, as typing into the cell would, and so brings the editor's
            // follow-up changes with it.
            f->tdbgridRemotes->setCurrentIndex(f->remotesModel()->index(2, 3));
            f->remotesModel()->setData(f->remotesModel()->index(2, 0), model);
            f->tdbgridRemotes->setCurrentIndex(f->remotesModel()->index(2, 2));
        }));
    }
    for (const CatalogRow& m : CatalogRows(QStringLiteral("SELECT ID, Catalog FROM Interfaces WHERE Family > 0 ORDER BY RemotesOrder"))) {
        const int model = m.id;
        all.push_back(Case("frmRemotes1", QStringLiteral("Controllers ") + m.name, [model](Session& s) {
            frmRemotes1* f = OpenAccessories(s);
            if (!f) return;
            // The Controllers page must be in front before its grid is used. Row 1 here is address
            // 2, in a grid and model of its own apart from the wallstations.
            f->SSTab1->setCurrentIndex(1);
            f->tdbgridInterface->setCurrentIndex(f->interfacesModel()->index(1, 3));
            f->interfacesModel()->setData(f->interfacesModel()->index(1, 0), model);
            f->tdbgridInterface->setCurrentIndex(f->interfacesModel()->index(1, 2));
        }));
    }
    // The raise/lower picker for a unit of each size (the full project's wallstation at address 2).
    for (int unit : {1, 3, 5}) {
        all.push_back(Modal("frmRLZones", QStringLiteral("unit %1").arg(unit), [unit](Session& s) {
            frmRemotes1* f = OpenAccessories(s);
            if (!f) return;
            // Row 1 is the raise/lower wallstation from FullAnswers. Its buttons grid has a column
            // for each unit number, and moving to that column opens the picker. Units 1, 3 and 5
            // have 2, 8 and 16 zones, which gives three sizes of picker.
            f->tdbgridRemotes->setCurrentIndex(f->remotesModel()->index(1, 3));
            f->tdbGridButtons->setCurrentIndex(f->buttonsModel()->index(0, unit));
        }));
    }
}

// Opened by a menu command in a project the session builds first.
FormState ByMenu(const char* form, const QString& state, const char* command, void (Session::*project)() = &Session::FullProject,
                 bool modal = false) {
    // The command is turned into a QString so that the stored step owns its text. The project is a
    // pointer to a Session method, called on the Session of the visit and not when the list is
    // built.
    const QString item = QLatin1String(command);
    FormState c = Case(form, state, [project, item](Session& s) {
        (s.*project)();
        s.Command(item);
    });
    c.insideOpen = modal;
    return c;
}

// Lists the entries without opening a window: the open steps are stored and run later by Visit.
// Just the catalog tables and the panel layouts are read here, since they decide which entries
// exist. The order matters within a form, as All keeps it.
std::vector<FormState> Build() {
    std::vector<FormState> all;

    // Start-up.
    all.push_back(Case("frmSplash", QStringLiteral("splash"), [](Session& s) {
        (void)s;
        if (forms::Form* f = forms::Forms::Get(QStringLiteral("frmSplash"))) {
            f->Show();
            // The splash screen's own timer is stopped so that it cannot end the splash before the
            // visitor has looked.
            if (auto* t = f->findChild<QTimer*>()) t->stop();
        }
    }));
    all.push_back(Case("AppStart", QStringLiteral("start screen"), [](Session& s) { s.Start(false); }));
    all.push_back(Modal("frmMsgStart", QStringLiteral("monitor notice"), [](Session& s) {
        s.Start();
        if (forms::Form* f = forms::Forms::Get(QStringLiteral("frmMsgStart"))) f->Show(forms::vbModal);
    }));

    // The main window.
    all.push_back(Case("mdiStart", QStringLiteral("edit mode, no project"), [](Session& s) { s.Start(); }));
    all.push_back(Case("mdiStart", QStringLiteral("programmable project"), [](Session& s) { s.FullProject(); }));
    all.push_back(Case("mdiStart", QStringLiteral("time-clock project"), [](Session& s) { s.TimeClockProject(); }));
    for (int size : {1, 2}) {
        all.push_back(Case("mdiStart", QStringLiteral("programmable project, button size %1").arg(size), [size](Session& s) {
            s.FullProject();
            // Set after the project is built, because starting the program loads this setting. The
            // toolbars were laid out for the loaded size by then, so they are laid out again and
            // the menus refreshed.
            ButtonSize = size;
            LayoutToolbarsForButtonSize();
            ShowMenus(-1, -1, 0, 0);
        }));
    }
    all.push_back(Case("mdiStart", QStringLiteral("online"), [](Session& s) { s.GoOnline(Session::RichDevice()); }));

    // Help and settings.
    all.push_back(Modal("frmAbout", QStringLiteral("about"), [](Session& s) {
        s.Start();
        s.Command(QStringLiteral("hAbout"));
    }));
    const struct {
        int type, port;
        const char* state;
    } links[] = {{1, 1, "serial port"}, {1, 7, "serial, another port"}, {2, 1, "telnet"}};
    for (const auto& l : links) {
        const int type = l.type, port = l.port;
        all.push_back(Case("frmPreferences", QLatin1String(l.state), [type, port](Session& s) {
            s.Start();
            // The values are written after Start, which loads the settings and would overwrite
            // them, and before the command, since the window reads them as it opens.
            CommunicationType = type;
            COMPort = port;
            s.Command(QStringLiteral("vPreferences"));
        }));
    }
    for (const bool wait : {false, true}) {
        all.push_back(Case("frmDlgConnectTime", wait ? QStringLiteral("more connecting time") : QStringLiteral("connection times"),
                           [wait](Session& s) {
                               s.Start();
                               // As with the other settings, these follow Start. The window is
                               // reached through Preferences, so that form is opened first and its
                               // button clicked.
                               NeedRedirectPort = wait ? -1 : 0;
                               ConnectionWaitTime = wait ? 20 : 0;
                               s.Command(QStringLiteral("vPreferences"));
                               if (forms::Form* p = forms::Forms::Find(QStringLiteral("frmPreferences")))
                                   QMetaObject::invokeMethod(p, [p] { static_cast<frmPreferences*>(p)->CmdAdvComm_Click(); });
                           }));
    }

    // Project.
    all.push_back(ByMenu("frmProjInfo", QStringLiteral("programmable project"), "vProjInfo"));

    // Set-up.
    all.push_back(ByMenu("frmMains", QStringLiteral("units of 2 to 16 zones"), "sAddUnits"));
    all.push_back(ByMenu("frmSystem", QStringLiteral("time-clock units"), "sAddUnits", &Session::TimeClockProject));
    all.push_back(ByMenu("frmLoadSchedule", QStringLiteral("12 and 48 circuits"), "sProgramDim"));
    all.push_back(Case("frmLoadSchedule", QStringLiteral("circuits of every load type"), [](Session& s) {
        // The update below gives circuits 1 to 9 the types 0 to 8 and circuits 10 to 12 the types
        // 0 to 2 again. All twelve share one zone, the lowest ID of unit 3, so that unit must
        // exist in the full project.
        s.FullProject();
        // The first panel's circuits take the catalog's load types in turn, each circuit on a zone.
        gProjectDB.Execute(QStringLiteral("UPDATE Dimmers SET LoadType = (Dimmer - 1) Mod 9, UnitID = 3, "
                                          "ZoneID = (SELECT Min(ID) FROM Zones WHERE UnitID = 3) WHERE Panel = 1"));
        // Opened after the update, so that the window reads the changed rows.
        s.Command(QStringLiteral("sProgramDim"));
    }));
    all.push_back(ByMenu("frmRefControl", QStringLiteral("units of 2 to 16 zones"), "sProgramDim"));

    AddSceneEditorCases(all);

    // Accessories.
    all.push_back(Case("frmRemotes1", QStringLiteral("the full project"), [](Session& s) { OpenAccessories(s); }));
    AddAccessoryCases(all);

    // Schedules.
    for (int tab = 0; tab < 3; ++tab) {
        all.push_back(Case("frmSchSetup", QStringLiteral("tab %1").arg(tab), [tab](Session& s) {
            s.FullProject();
            s.Command(QStringLiteral("tSchedules"));
            if (auto* f = qobject_cast<frmSchSetup*>(forms::Forms::Find(QStringLiteral("frmSchSetup")))) {
                f->tabSchedule->setCurrentIndex(tab);
                // The handler is called directly because setting the index of a tab that is
                // already current, as with tab 0, signals no change.
                f->tabSchedule_Click();
            }
        }));
    }
    all.push_back(ByMenu("frmSchSetup", QStringLiteral("time-clock project"), "tSchedules", &Session::TimeClockProject));
    all.push_back(Modal("frmSchCopy", QStringLiteral("copy a schedule"), [](Session& s) {
        s.FullProject();
        s.Command(QStringLiteral("tSchedules"));
        if (auto* f = qobject_cast<frmSchSetup*>(forms::Forms::Find(QStringLiteral("frmSchSetup")))) f->cmdCopy_Click();
    }));
    all.push_back(Modal("frmEvent", QStringLiteral("a schedule's day"), [](Session& s) {
        s.FullProject();
        s.Command(QStringLiteral("tCalendar"));
        if (auto* f = qobject_cast<frmYearView*>(forms::Forms::Find(QStringLiteral("frmYearView")))) {
            // A schedule has to be selected before Show is clicked. The click opens the day's
            // events modal and blocks here until Visit has closed them.
            f->listSchedule->setCurrentRow(1);
            f->cmdShow_Click();
        }
    }));
    all.push_back(ByMenu("frmYearView", QStringLiteral("year"), "tCalendar"));
    all.push_back(Case("frmYearView", QStringLiteral("a month open"), [](Session& s) {
        s.FullProject();
        s.Command(QStringLiteral("tCalendar"));
        if (auto* f = qobject_cast<frmYearView*>(forms::Forms::Find(QStringLiteral("frmYearView")))) f->MonthButton_Click(1);
    }));
    all.push_back(ByMenu("frmWeekmap", QStringLiteral("week"), "tWeekmap"));
    all.push_back(ByMenu("frmSSQ", QStringLiteral("super sequence"), "tSuperSEQ"));
    all.push_back(ByMenu("WSControl", QStringLiteral("wallstation control"), "tWallstation"));
    all.push_back(Case("WSControl", QStringLiteral("a wallstation at each address"), [](Session& s) {
        s.FullProject();
        s.Command(QStringLiteral("tWallstation"));
        // The two lists get different entries so that they can be told apart: the character at
        // position 6 is 'S' in "Combo_SQ", which takes index 3, and 'T' in "Combo_TC", which takes
        // index 5.
        if (forms::Form* f = forms::Forms::Find(QStringLiteral("WSControl")))
            for (const char* name : {"Combo_SQ", "Combo_TC"})
                if (auto* address = f->findChild<QComboBox*>(QLatin1String(name))) address->setCurrentIndex(name[6] == 'S' ? 3 : 5);
    }));
    all.push_back(ByMenu("frmT24Data", QStringLiteral("after hours"), "tAfterHours"));
    all.push_back(Case("frmT24Data", QStringLiteral("after hours on, for an hour"), [](Session& s) {
        s.FullProject();
        // Written straight to the project database before the window opens, so the state comes
        // from stored data and not from clicks.
        gProjectDB.Execute(QStringLiteral("UPDATE SysData SET T24ModeEnabled = 1, T24ModeTimer = 60"));
        s.Command(QStringLiteral("tAfterHours"));
    }));
    {
        // Shared by the location cases, which capture it by copy because they run after this block
        // has ended.
        auto openLocation = [](Session& s) -> frmLocation* {
            s.FullProject();
            s.Command(QStringLiteral("vLocation"));
            return qobject_cast<frmLocation*>(forms::Forms::Find(QStringLiteral("frmLocation")));
        };
        all.push_back(Case("frmLocation", QStringLiteral("the project's location"), [openLocation](Session& s) { openLocation(s); }));
        // By city: a country with states, and one whose cities are listed without them.
        for (bool states : {true, false}) {
            all.push_back(Case("frmLocation", states ? QStringLiteral("a country with states") : QStringLiteral("a country without states"),
                               [openLocation, states](Session& s) {
                                   frmLocation* f = openLocation(s);
                                   if (!f) return;
                                   f->optLocation[1]->setFocus(Qt::TabFocusReason);  // chosen with the arrows
                                   f->optLocation[1]->setChecked(true);
                                   f->optLocation_Click(1);
                                   // Tries the countries in list order, running the handler as a
                                   // user's choice would, and stops at the first one where the
                                   // visibility of the city list matches the wanted kind. This
                                   // keeps country names out of the test. If none matches, the
                                   // last country stays selected. isVisibleTo asks about the
                                   // control within the form, so it does not matter whether the
                                   // form itself is on screen.
                                   for (int i = 0; i < f->cmbCountry->count(); ++i) {
                                       f->cmbCountry->setCurrentIndex(i);
                                       f->cmbCountry_Click();
                                       if (f->cmbCity->isVisibleTo(f) == states) return;
                                   }
                               }));
        }
        all.push_back(Case("frmLocation", QStringLiteral("by latitude and longitude"), [openLocation](Session& s) {
            frmLocation* f = openLocation(s);
            if (!f) return;
            f->optLocation[0]->setFocus(Qt::TabFocusReason);
            f->optLocation[0]->setChecked(true);
            f->optLocation_Click(0);
        }));
        all.push_back(Case("frmLocation", QStringLiteral("a daylight-saving rule of its own"), [openLocation](Session& s) {
            frmLocation* f = openLocation(s);
            // With fewer than two rules to choose from, the form is visited as it opened.
            if (!f || f->Combo1->count() < 2) return;
            f->Combo1->setCurrentIndex(1);
            f->Combo1_Click();
        }));
    }

    // Reports.
    all.push_back(ByMenu("frmPrint", QStringLiteral("programmable project"), "fPrint", &Session::FullProject, true));
    {
        // It prints inside its showing: the run's first step waits there until the window was
        // visited, however fast the machine prints (a run done before the visit saw no window).
        auto visited = std::make_shared<bool>(false);
        // The flag is shared by three parties: the open step clears it, the hook waits for it and
        // the after step sets it. It is cleared on each run because the stored entry can be
        // visited more than once.
        FormState c = Modal("frmPrintStatus", QStringLiteral("printing"), [visited](Session& s) {
            *visited = false;
            s.FullProject();
            printing::SetPdfOutput(s.File(QStringLiteral("print.pdf")));
            frmPrintStatus::CheckHook() = [visited](frmPrintStatus* status, int) {
                while (!*visited && status->isVisible()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            };
            // Registered before the print command, which blocks in the print window. The watch
            // clicks its print button from inside that loop, and the status window comes up from
            // there.
            s.WhenShown(QStringLiteral("frmPrint"), [](forms::Form* f) { static_cast<frmPrint*>(f)->cmdPrint_Click(0); });
            s.Command(QStringLiteral("fPrint"));
            // The hook and the PDF output belong to the whole program, so they are put back here
            // and do not reach later print runs.
            frmPrintStatus::CheckHook() = nullptr;
            printing::SetPdfOutput(QString());
        });
        // Visible is enough here, without the default test for a modal loop, as the hook holds the
        // run inside the window. While the hook processes events, Visit's timer can fire, and the
        // after step then ends the wait.
        c.ready = [](Session&, forms::Form* f) { return f->isVisible(); };
        c.after = [visited](Session&) { *visited = true; };
        all.push_back(c);
    }

    // Transfer and read-back, against the simulator in edit mode.
    all.push_back(Modal("frmDownload", QStringLiteral("interface device, programmable project"), [](Session& s) {
        s.FullProject();
        if (!s.Connect(Session::RichDevice())) return;
        // Installed after Connect, which uses and drops a script of its own. Declining to save
        // keeps a file dialog out of the way, and agreeing to overwrite leads on to the download
        // window.
        s.Prompts().MsgBox(QStringLiteral("Save Now?"), ui::vbNo).MsgBox(QStringLiteral("overwrite the configuration"), ui::vbYes);
        s.Command(QStringLiteral("pTransfer"));
    }));
    all.push_back(Modal("frmDownloadORB", QStringLiteral("time-clock project"), [](Session& s) {
        s.TimeClockProject();
        if (!s.Connect(Session::RichDevice())) return;
        s.Prompts().MsgBox(QStringLiteral("Save Now?"), ui::vbNo).MsgBox(QStringLiteral("overwrite the configuration"), ui::vbYes);
        s.Command(QStringLiteral("pTransfer"));
    }));
    // Gives the entries added so far for these two forms an after step that cancels the window, so
    // that the transfer does not start. Entries added further down are not touched and would need
    // their own. One class serves both names.
    for (FormState& c : all)
        if (c.form == QLatin1String("frmDownload") || c.form == QLatin1String("frmDownloadORB"))
            c.after = [](Session&) {
                for (const char* name : {"frmDownload", "frmDownloadORB"})
                    if (auto* d = dynamic_cast<frmDownload*>(forms::Forms::Find(QLatin1String(name)))) d->cmdCancel_Click();
            };
    // The transfer's and the read-back's windows, at the first exchange of their runs (held by the
    // simulator); then their Cancel, and the exchange let go.
    auto heldRun = [](const char* form, const QString& state, bool project, const QString& held, Open open,
                      std::function<void(forms::Form*)> cancel) {
        FormState c = Modal(form, state, [project, held, open](Session& s) {
            if (project) s.FullProject();
            if (!s.Connect(Session::RichDevice())) return;
            // Added after Connect, so the exchanges that identify the device go through and the
            // first one of the run itself is held.
            s.Sim()->AddFault({{"kind", "hold"}, {"prefix", held}, {"count", 1}});
            open(s);
        });
        // The visibility test comes first, so the held exchange is not taken before there is a
        // window to look at.
        c.ready = [held](Session& s, forms::Form* f) { return f->isVisible() && s.Sim()->TakeHeld(held); };
        const QString name = QLatin1String(form);
        // The form is looked up again by name, since the visitor may have closed it. Cancelling
        // before the release means that the run finds the request waiting when its exchange comes
        // back, and does not go on to the next one.
        c.after = [name, cancel](Session& s) {
            if (forms::Form* f = forms::Forms::Find(name)) cancel(f);
            s.Sim()->Release();
        };
        return c;
    };
    // The Compil window follows the download window, so a watch presses OK there while the
    // transfer command is running. The prompts must be scripted first because they come before
    // that window.
    all.push_back(heldRun(
        "Compil", QStringLiteral("programming the units"), true, QStringLiteral(":spm"),
        [](Session& s) {
            s.Prompts().MsgBox(QStringLiteral("Save Now?"), ui::vbNo).MsgBox(QStringLiteral("overwrite the configuration"), ui::vbYes);
            s.WhenShown(QStringLiteral("frmDownload"), [](forms::Form* f) { static_cast<frmDownload*>(f)->cmdOK_Click(); });
            s.Command(QStringLiteral("pTransfer"));
        },
        [](forms::Form* f) { static_cast<Compil*>(f)->Cmd_Cancel_Click(); }));
    // No project is built first, since reading back makes its own from the device. The last prompt
    // answers the cancel from the after step, so the script has to outlive this lambda's later
    // statements, which a Session script does.
    all.push_back(heldRun(
        "DeCompil", QStringLiteral("reading the system back"), false, QStringLiteral(":RM"),
        [](Session& s) {
            s.Prompts().MsgBox(QStringLiteral("Decompile Cancelled"));
            s.Command(QStringLiteral("pDecompile"));
        },
        [](forms::Form* f) { static_cast<DeCompil*>(f)->Cmd_Cancel_Click(); }));
    {
        FormState c = Modal("frmPnlPower", QStringLiteral("the highest panel address"), [](Session& s) {
            s.Start();
            if (!s.Connect(Session::RichDevice())) return;
            // The prompts come in this order while the read-back runs: where to save, whether to
            // read the panels, and the notice that follows the cancel. Agreeing to the panels is
            // what brings up this window.
            s.Prompts()
                .FileSave(s.File(QStringLiteral("read.tav")))
                .MsgBox(QStringLiteral("decompile power panel data"), ui::vbYes)
                .MsgBox(QStringLiteral("Decompile Cancelled"));
            s.Command(QStringLiteral("pDecompile"));
        });
        c.after = [](Session&) {
            if (auto* f = qobject_cast<DeCompil*>(forms::Forms::Find(QStringLiteral("DeCompil")))) f->Cmd_Cancel_Click();
        };
        all.push_back(c);
    }
    {
        FormState c = Modal("frmEstComm", QStringLiteral("identifying the device"), [](Session& s) {
            s.Start();
            s.Connect(Session::RichDevice(), QStringLiteral(":v"));
        });
        // Sim() is tested because the timer may tick before Connect has created the simulator.
        c.ready = [](Session& s, forms::Form* f) { return f->isVisible() && s.Sim() && s.Sim()->TakeHeld(QStringLiteral(":v")); };
        // The exchange is let go and not cancelled, because the script in Connect still waits for
        // the message that the link was established.
        c.after = [](Session& s) { s.Sim()->Release(); };
        all.push_back(c);
    }

    // Online.
    const struct {
        const char* form;
        const char* command;
    } online[] = {{"frmOLDetails", "pOLDetails"}, {"frmOLWSDets", "pOLWSDets"},   {"frmOLPresets", "pOLPreset"},
                  {"frmOLEvents", "pOLEvents"},   {"frmOLLoadSchedule", "pOLLdSched"}, {"frmOLT24Data", "pAfterHours"},
                  {"frmOlLocation", "pOlLocation"}, {"frmSystemStatus", "pSystemStatus"}, {"frmOLSupSeq", "pOLSupSeq"}};
    // If going online fails, the command is left out and the form stays missing; Visit then quotes
    // the reason GoOnline left in why_.
    for (const auto& o : online) {
        const QString command = QLatin1String(o.command);
        all.push_back(Case(o.form, QStringLiteral("the simulator's system"), [command](Session& s) {
            if (s.GoOnline(Session::RichDevice())) s.Command(command);
        }));
    }
    all.push_back(Case("frmOLWSDets", QStringLiteral("controllers"), [](Session& s) {
        if (!s.GoOnline(Session::RichDevice())) return;
        s.Command(QStringLiteral("pOLWSDets"));
        if (forms::Form* f = forms::Forms::Find(QStringLiteral("frmOLWSDets")))
            if (auto* tabs = f->findChild<QTabWidget*>(QStringLiteral("SSTab1"))) tabs->setCurrentIndex(1);
    }));
    all.push_back(Case("frmOLPresets", QStringLiteral("a unit of 24 zones"), [](Session& s) {
        if (!s.GoOnline(Session::RichDevice())) return;
        s.Command(QStringLiteral("pOLPreset"));
        if (forms::Form* f = forms::Forms::Find(QStringLiteral("frmOLPresets")))
            if (auto* units = f->findChild<QComboBox*>(QStringLiteral("UnitsInSystem")))
                for (int i = 0; i < units->count(); ++i)
                    if (units->itemText(i).contains(QStringLiteral("5"))) {
                        // The entry sought is the simulator's unit at address 5, the one of 24
                        // zones. The selection is followed by the form's own handler, which fills
                        // the rest of the window.
                        units->setCurrentIndex(i);
                        QMetaObject::invokeMethod(f, [f] { static_cast<frmOLPresets*>(f)->UnitsInSystem_Click(); });
                        break;
                    }
    }));
    all.push_back(Modal("frmSetTime", QStringLiteral("the simulator's clock"), [](Session& s) {
        if (s.GoOnline(Session::RichDevice())) s.Command(QStringLiteral("pSetTime"));
    }));
    all.push_back(Modal("frmTerm", QStringLiteral("terminal"), [](Session& s) {
        if (s.GoOnline(Session::RichDevice())) s.Command(QStringLiteral("pTerminal"));
    }));

    // Wizard.
    all.push_back(Modal("frmWhiz1", QStringLiteral("start page"), [](Session& s) {
        s.Start();
        s.Command(QStringLiteral("fNew"));
    }));
    for (const char* page : {"frmQues1", "frmQues2", "frmQues3", "frmQues4", "frmQues5", "frmQues6", "frmQues7", "frmQues7a",
                             "frmQues8", "frmQues8a", "frmQues8b"}) {
        const QString name = QLatin1String(page);
        all.push_back(Case(page, QStringLiteral("guided"), [name](Session& s) {
            s.Start();
            // The answers are set after Start and cover the options of all the pages, so any page
            // can be opened without walking through those before it. Counts of 2 give the pages
            // that repeat for each unit, accessory or panel something to list.
            gWizardAnswers.Reset();
            gWizardAnswers.WantsScenes = gWizardAnswers.WantsSchedules = vb::True;
            gWizardAnswers.WantsAstronomic = gWizardAnswers.WantsSuperSequence = vb::True;
            gWizardAnswers.WantsPanels = vb::True;
            gWizardAnswers.UnitCount = 2;
            gWizardAnswers.AccessoryCount = 2;
            gWizardAnswers.PanelCount = 2;
            ResetWizardPages();
            // Puts the start page on the emptied page stack, so the page shown has one to go back
            // to.
            PushWizardPage(QStringLiteral("frmWhiz1"));
            s.Show(name);
        }));
    }
    for (const CatalogRow& m : CatalogRows(QStringLiteral("SELECT ID, Catalog FROM Remotes WHERE Family > 0 ORDER BY RemotesOrder"))) {
        const int model = m.id;
        all.push_back(Case("frmQues7a", m.name, [model](Session& s) {
            s.Start();
            gWizardAnswers.Reset();
            // The page under test needs little more than one accessory with its model, so the
            // panels and units are left out.
            gWizardAnswers.WantsScenes = vb::True;
            gWizardAnswers.AccessoryCount = 1;
            gWizardAnswers.AccessoryModels[1] = model;
            gWizardAnswers.AccessoryNames[1] = QStringLiteral("Front Door");
            ResetWizardPages();
            PushWizardPage(QStringLiteral("frmWhiz1"));
            s.Show(QStringLiteral("frmQues7a"));
        }));
    }
    return all;
}

}  // namespace

// Builds the list on the first call and keeps it for the process, so the catalog is read once. The
// forms must be registered by then, because the order is fixed from the registry at that moment.
// References into the list stay valid afterwards.
const std::vector<FormState>& All() {
    static const std::vector<FormState> all = [] {
        std::vector<FormState> cases = Build();
        // In registry order, each form's states in the order given.
        const QStringList names = forms::Forms::RegisteredNames();
        std::stable_sort(cases.begin(), cases.end(), [&names](const FormState& a, const FormState& b) {
            // A form that is not registered has index -1 and sorts to the front. The stable sort
            // keeps a form's states as Build listed them.
            return names.indexOf(a.form) < names.indexOf(b.form);
        });
        return cases;
    }();
    return all;
}

// Returns copies in catalogue order; an unknown form gives an empty list.
std::vector<FormState> Of(const QString& form) {
    std::vector<FormState> out;
    for (const FormState& c : All())
        if (c.form == form) out.push_back(c);
    return out;
}

// Names the registered forms that have no entry, so a test can notice a new form that nobody added
// to the catalogue.
QStringList Uncatalogued() {
    QStringList missing;
    for (const QString& name : forms::Forms::RegisteredNames()) {
        const auto& all = All();
        if (std::none_of(all.begin(), all.end(), [&name](const FormState& c) { return c.form == name; })) missing << name;
    }
    return missing;
}

// Test names may hold letters, digits and underscores, so each run of other characters becomes one
// underscore: "serial, another port" gives "frmPreferences_serial_another_port". A state that ends
// in punctuation loses the trailing underscore. Two states of a form that differ in punctuation
// alone would get the same name, which the test framework does not accept.
std::string CaseName(const FormState& c) {
    QString s = c.form + QLatin1Char('_') + c.state;
    static const QRegularExpression notInAName(QStringLiteral("[^A-Za-z0-9]+"));  // once: every test's name is made at start
    s.replace(notInAName, QStringLiteral("_"));
    if (s.endsWith(QLatin1Char('_'))) s.chop(1);
    return s.toStdString();
}

std::string TestName(const ::testing::TestParamInfo<FormState>& info) { return CaseName(info.param); }

// The test framework finds this by argument lookup, so it has to stay in the namespace of
// FormState. Without it a failure would print the raw bytes of the entry.
void PrintTo(const FormState& c, std::ostream* os) { *os << c.form.toStdString() << " (" << c.state.toStdString() << ')'; }

}  // namespace formstates
