/*
 * Gathers what the action tables need to break a link under the program and see what comes of it:
 * the cases themselves, a simulated device, a small project and watches on windows, files, prompts
 * and timers. A case's `open` brings its window up over a working link, and its `act` then
 * performs the user's action once. The watches work by comparison: a state is noted before the
 * action and set against the state after it. The code works on program-wide state (the project
 * database, the link and the transfer flags), so a fixture has to have set that up first.
 */
#include "ActionCases.h"

#include "horarium/binding/HorariumLibrary.h"
#include "project/Catalogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QTcpSocket>

namespace linkcases {

// Walks the listed folders with their subfolders and keeps `.cpp` and `.h` files. A file that
// cannot be opened is left out without a word, and a folder that does not exist adds nothing, so a
// new source folder has to be added to the list to be seen. Files come in the order of the folder
// list, but within a folder in no promised order.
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

// Builds the line from the parts the window has: the class name, then the object name, then the
// title in quotes. A message box adds the first 100 characters of its text, which tells apart
// boxes that share a class and a title.
QString DescribeWindow(const QWidget* w) {
    QString text = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty()) text += QLatin1Char(' ') + w->objectName();
    if (!w->windowTitle().isEmpty()) text += QStringLiteral(" \"") + w->windowTitle() + QLatin1Char('"');
    if (const auto* box = qobject_cast<const QMessageBox*>(w)) text += QStringLiteral(": ") + box->text().left(100);
    return text;
}

// Collects from four sources that overlap, so `add` drops nulls and widgets already taken; a modal
// message box, for instance, is found both as a top-level window and as the active modal one. The
// pointers are guarded, so an entry turns null when its window is destroyed.
Windows Standing() {
    Windows standing;
    auto add = [&standing](QWidget* w) {
        if (w && std::find(standing.begin(), standing.end(), w) == standing.end()) standing.emplace_back(w);
    };
    // Tooltips are left out because they come and go by themselves and would show up as windows an
    // action left behind.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() != Qt::ToolTip) add(w);
    add(QApplication::activeModalWidget());
    for (QWidget* w : QApplication::allWidgets())
        if (qobject_cast<QFileDialog*>(w) && w->isVisible()) add(w);
    // Every form shown in its own right, a child window of the main window among them, whether or
    // not the main window is on the screen (the tests that leave it hidden see what a user would).
    for (forms::Form* f : forms::Forms::Loaded()) {
        // A form inside the main window is wrapped in a subwindow, and either of the two can be
        // the hidden one, so both are asked. For a frame that is not a window itself,
        // `isVisibleTo` leaves aside whether the window around it is shown, where `isVisible`
        // would give false under a hidden main window.
        QWidget* frame = f->SubWindow() ? static_cast<QWidget*>(f->SubWindow()) : f;
        if (!f->isHidden() && !frame->isHidden() && (frame->isWindow() ? frame->isVisible() : frame->isVisibleTo(frame->window())))
            add(f);
    }
    return standing;
}

QStringList StandingSince(const Windows& before) {
    QStringList since;
    // A window destroyed since `before` was taken is null there and so matches nothing. A new
    // window that happens to get the same address is therefore still reported as new.
    for (const QPointer<QWidget>& w : Standing())
        if (w && std::find(before.begin(), before.end(), w) == before.end()) since << DescribeWindow(w);
    return since;
}

// Lists the buttons of the prompt and takes out the one that closing the box stands for.
// Yes/No/Cancel closes as Cancel, which leaves Yes and No; Yes/No closes as No, which leaves Yes;
// a plain OK box leaves an empty list. The answers let a caller try the replies a drop would not
// have given by itself.
std::vector<ui::Answer> AnswersBesideTheCloseBox(const ui::Prompt& p, const QString& file) {
    std::vector<ui::Answer> answers;
    switch (p.kind) {
    case ui::PromptKind::MsgBox: {
        std::vector<int> set;
        // The low three bits choose the set of buttons. Masking them off keeps other flags added
        // to the value, such as an icon, from sending the switch to its default.
        switch (p.buttons & 7) {
        case ui::vbOKCancel: set = {ui::vbOK, ui::vbCancel}; break;
        case ui::vbAbortRetryIgnore: set = {ui::vbAbort, ui::vbRetry, ui::vbIgnore}; break;
        case ui::vbYesNoCancel: set = {ui::vbYes, ui::vbNo, ui::vbCancel}; break;
        case ui::vbYesNo: set = {ui::vbYes, ui::vbNo}; break;
        case ui::vbRetryCancel: set = {ui::vbRetry, ui::vbCancel}; break;
        default: set = {ui::vbOK}; break;
        }
        // A box closed by its frame gives its last button's meaning, No where there is no Cancel.
        const int closed = (p.buttons & 7) == ui::vbYesNo ? ui::vbNo : set.back();
        for (const int b : set)
            if (b != closed) answers.push_back({b, {}, false});
        break;
    }
    case ui::PromptKind::FileOpen:
    case ui::PromptKind::FileSave: answers.push_back({ui::vbOK, file, false}); break;
    case ui::PromptKind::InputBox: answers.push_back({ui::vbOK, QStringLiteral("1"), false}); break;
    case ui::PromptKind::PrintSetup: answers.push_back({ui::vbOK, {}, false}); break;
    }
    return answers;
}

// The initialisers run in the order the members are declared, and `Snapshot()` reads `folders_`
// and `besides_`, so those two must stay declared before `before_`. The snapshot comes before the
// watcher is set up: a change made between the two is missed by the watcher but still found when
// `Changes()` compares.
FolderWatch::FolderWatch(const QStringList& folders, const QStringList& besides, const QStringList& ending)
    : folders_(folders), besides_(besides), ending_(ending), before_(Snapshot()) {
    QStringList paths = folders;
    for (auto it = before_.begin(); it != before_.end(); ++it) paths << it.key();
    // The watcher does not look into subfolders by itself, so the subfolders and files found by
    // the snapshot are added by name. A folder made later is not watched; what is in it shows only
    // through the closing comparison.
    watcher_.addPaths(paths);
    for (const QString& path : paths)
        if (QFileInfo(path).isDir()) listings_[path] = Listing(path);
    QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, [this](const QString& path) {
        // What is there now that was not, or went, the snapshot names; a folder told changed that
        // holds what it held came by a file made and removed again (the logs aside come, not go).
        if (Listing(path) == listings_.value(path)) told_ << QStringLiteral("made and removed again in ") + path;
    });
    // The watcher also gives this signal when a file is removed or renamed, so a removed file can
    // be listed twice: as written here, and as removed by the comparison in `Changes()`.
    QObject::connect(&watcher_, &QFileSystemWatcher::fileChanged, [this](const QString& path) {
        if (!Aside(path) && !Ending(path)) told_ << QStringLiteral("written: ") + path;
    });
}

// Excuses a file only if it stood when the watch began. With the pattern `*.tmp`, an old `a.tmp`
// may be rewritten or deleted unreported, while a new `b.tmp` is still reported as made. The
// pattern is held against the file name without its folder.
bool FolderWatch::Ending(const QString& path) const {
    if (!before_.contains(path)) return false;
    return QDir::match(ending_, QFileInfo(path).fileName());
}

// Compares the bare file name, so a name in `besides_` is left aside in whichever watched folder
// it turns up.
bool FolderWatch::Aside(const QString& path) const { return besides_.contains(QFileInfo(path).fileName()); }

// Hidden and system entries are included, and the names are sorted, so two listings of an
// unchanged folder compare equal.
QStringList FolderWatch::Listing(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// Maps each path found under the folders to a line of kind, size and modification time in
// milliseconds, such as `file 120 1000`. A rewrite that keeps the size still shows through the
// time, and a file replaced by a folder shows through the kind. Subfolders have lines of their
// own, so one can be reported as written because something in it came or went. The watched folders
// themselves get no line.
QMap<QString, QString> FolderWatch::Snapshot() const {
    QMap<QString, QString> files;
    for (const QString& folder : folders_) {
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            if (Aside(info.filePath())) continue;
            files[info.filePath()] = QStringLiteral("%1 %2 %3")
                                         .arg(info.isDir() ? QStringLiteral("folder") : QStringLiteral("file"))
                                         .arg(info.size())
                                         .arg(info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch());
        }
    }
    return files;
}

// Joins what the watcher told with the difference between the first snapshot and a new one.
// Neither `told_` nor `before_` is reset, so a second call reports everything since the watch
// began, not since the first call. A rename comes out as one path removed and another made.
QStringList FolderWatch::Changes() {
    // The kernel told every change as it was made: one turn of the event loop hands it over.
    QCoreApplication::processEvents();
    QStringList changes = told_;
    const QMap<QString, QString> now = Snapshot();
    // A path that is new has no entry in `before_`, so `value()` gives an empty string, which
    // differs from any snapshot line; `contains()` then decides between made and written.
    for (auto it = now.begin(); it != now.end(); ++it)
        if (before_.value(it.key()) != it.value() && !Ending(it.key()))
            changes << (before_.contains(it.key()) ? QStringLiteral("written: ") : QStringLiteral("made: ")) + it.key();
    for (auto it = before_.begin(); it != before_.end(); ++it)
        if (!now.contains(it.key()) && !Ending(it.key())) changes << QStringLiteral("removed: ") + it.key();
    // A write noticed by both the watcher and the comparison gives the same text twice, and is
    // counted once here.
    changes.removeDuplicates();
    return changes;
}

// Asks the simulator for one faulty login, then polls until the program is seen waiting in it, and
// drops the connection there. `sim` is held by reference in the timer's handler, so it must
// outlive this object or at least the polling. Nothing here limits the polling: if no login comes,
// it goes on until this object is destroyed and `Dropped()` stays false.
DropInTheLogin::DropInTheLogin(DevSim& sim, LoginWait wait) {
    const bool prompt = wait == LoginWait::Prompt;
    EXPECT_TRUE(sim.AddFault({{"kind", prompt ? "no_login_prompt" : "no_login_answer"}, {"count", 1}}));
    const QString mark = prompt ? QStringLiteral("tcp (no login prompt)") : QStringLiteral("tcp (no login answer)");
    // Marks where the log ends now, so that the same mark left by an earlier faulty login is not
    // taken for this one.
    const qsizetype from = sim.LogText().size();
    // The program's connection is open and the device has met it with the fault: the program
    // waits in the login (it runs this timer only while it waits).
    QObject::connect(&poll_, &QTimer::timeout, [this, &sim, mark, from] {
        if (Link::Instance().Socket()->state() != QAbstractSocket::ConnectedState) return;
        if (!sim.LogText().mid(from).contains(mark)) return;
        // Stopped before the drop is asked for, so that a later tick cannot ask for a second one.
        // `dropped_` takes the simulator's answer, not the mere fact of asking.
        poll_.stop();
        dropped_ = sim.Control(QStringLiteral("drop"));
    });
    poll_.start(5);
}

::testing::AssertionResult TheDropIsTaken() {
    if (progress::Until([] { return gLinkDropped != 0; })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the device went away and the program never took the drop";
}

// Collects the timers running now, notes which of them fire, and waits until none is left that is
// still running and has not fired. Timers started during the wait are not included, and with none
// to wait for the condition holds at once.
bool TicksWhileReading() {
    // Guarded pointers, because a window may close during the wait and take its timers along; a
    // timer that is gone counts as done, as a stopped one does.
    std::vector<QPointer<QTimer>> timers;
    std::vector<QPointer<QTimer>> ticked;
    std::vector<QMetaObject::Connection> connections;
    auto take = [&](QTimer* t) {
        // An interval of 1000 ms is still taken and 1001 ms is not.
        if (!t->isActive() || t->interval() > 1000) return;
        // A window that has a parent is a top-level widget and also a descendant of another one,
        // so its timers can be found twice. Without this check they would be connected twice.
        if (std::find(timers.begin(), timers.end(), t) != timers.end()) return;
        timers.emplace_back(t);
        connections.push_back(QObject::connect(t, &QTimer::timeout, [&ticked, t] { ticked.emplace_back(t); }));
    };
    for (QWidget* w : QApplication::topLevelWidgets())
        for (QTimer* t : w->findChildren<QTimer*>()) take(t);
    for (QTimer* t : Link::Instance().findChildren<QTimer*>()) take(t);
    auto done = [&] {
        for (const QPointer<QTimer>& t : timers)
            if (t && t->isActive() && std::find(ticked.begin(), ticked.end(), t) == ticked.end()) return false;
        return true;
    };
    const bool all = progress::Until(done);
    // The handlers write into `ticked`, a local of this function, so they have to be disconnected
    // before it returns, whether or not the wait succeeded.
    for (const QMetaObject::Connection& c : connections) QObject::disconnect(c);
    return all;
}

// Units 1 and 3 are the two alike, with eight zones; unit 2 is the small one. The Online Scenes
// case that switches units goes between 1 and 3, so both addresses must stay here.
QJsonObject SystemState() {
    // Each of the two memory records is sixteen bytes: this one is eight written out and eight of
    // 0xFF, the next one is written out in full.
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

// Assigning to the key replaces the whole accessory list, so the entry is written out in full. It
// keeps address 3, the address `SmallProject()` gives its wallstation.
QJsonObject TransferSystem() {
    QJsonObject state = SystemState();
    state["accessories"] = QJsonArray{QJsonObject{{"address", 3}, {"code", 2}, {"firstByte", 0}, {"rru", QJsonArray{0, 0}}}};
    return state;
}

// Works on a project made from the template and relies on its rows: the updates expect unit 1 and
// accessories 3 and 5 to exist, and the presets are derived from the scenes of unit 1. It inserts
// rows with fixed IDs, so it is meant to run once on a project.
void SmallProject() {
    AttachCatalogTables(gProjectDB);  // as an opened project has them
    horarium::HorariumLibrary::Program().SetFolder(QStringLiteral(TAV_TEST_APP_DIR));
    auto exec = [](const QString& sql) { gProjectDB.Execute(sql); };
    exec(QStringLiteral("UPDATE Units SET Type=6508, Zones=2, Name='Hall' WHERE ID=1"));
    // `arg` fills every `%1` in the text, so for z = 2 the zone row becomes (2, 1, 2, 'Zone 2',
    // 1). The second statement then adds a preset at intensity 50 for that zone in each scene of
    // unit 1.
    for (int z = 1; z <= 2; ++z) {
        exec(QStringLiteral("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (%1, 1, %1, 'Zone %1', 1)").arg(z));
        exec(QStringLiteral("INSERT INTO Presets (SceneID, ZoneID, Intensity) SELECT ID, %1, 50 FROM Scenes WHERE UnitID = 1").arg(z));
    }
    exec(QStringLiteral("UPDATE Accessories SET Address=3, Type=3, [Function]=12, Name='Door' WHERE ID=3"));
    // And one of a kind the program cannot program: the transfer names it in a notice at its end.
    exec(QStringLiteral("UPDATE Accessories SET Address=5, Type=37, [Function]=99, Name='Lobby' WHERE ID=5"));
    exec(QStringLiteral("INSERT INTO Buttons (AccessoryID, Button, ID1, ID2) VALUES (3, 1, 255, 0)"));
    exec(QStringLiteral("INSERT INTO Panels (ID, Address, CircuitCount, PanelName) VALUES (1, 1, 3, 'PANEL 1')"));
    // The two dimmers refer to panel 1 and to zones 1 and 2 of unit 1, all inserted above.
    exec(QStringLiteral("INSERT INTO Dimmers (Panel, Dimmer, LoadType, UnitID, ZoneID) VALUES (1, 1, 1, 1, 1)"));
    exec(QStringLiteral("INSERT INTO Dimmers (Panel, Dimmer, LoadType, UnitID, ZoneID) VALUES (1, 2, 1, 1, 2)"));
}

void Everything() {
    gPartialTransfer = false;
    gProgramUnit.fill(true);
    gProgramAccessory.fill(true);
    // Has to follow the `fill`, which would otherwise switch this entry on again.
    gProgramAccessory[16] = false;
    gProgramUnitNames = gProgramFileName = gProgramPowerPanels = true;
    gProgramTimeFeatures.fill(true);
}

// `gOnline` is set to 0 for the run, so a value other than 0 afterwards must have been set during
// it. The caller's value is put back before the result is returned.
bool RunTransfer() {
    const int online = gOnline;
    gOnline = 0;
    QPointer<Compil> f = ActionFixture::Window<Compil>("Compil");
    // Hidden first, so that `Show()` counts as a new showing even if the window was already open;
    // the transfer runs once per showing.
    f->Hide();
    f->Show();
    // The window may already be gone after `Show()`, in which case the guarded pointer is null and
    // there is nothing left to activate.
    if (f) f->Form_Activate();
    const bool wentOnline = gOnline != 0;
    gOnline = online;
    return wentOnline;
}

// Builds the table afresh on each call. Where a window must already be open, `open` puts it there
// without a prompt, since `ActionFixture::Open` reports any prompt as a failure; where opening the
// window is itself the action, `open` is `nothing`.
std::vector<ActionCase> Cases() {
    auto nothing = [](ActionFixture&) {};
    using T = ActionFixture;
    // The entries are filled by position: after `act` come `names`, `never`, `answers` and
    // `commandsBeforeTheBreak`. An entry that sets a later one must give those before it too,
    // hence the `nullptr` and `{}` fillers. The 4 in the second entry lets four commands through,
    // and the fifth meets the broken port.
    return {
        {UserAction::EstablishCommunications, "Establish Communications", nothing, [](T&) { pEstablish_Click(); }},
        // The device identified, the port breaks as the control units' details are read: the scan
        // stops there, without an error for what it could not read after it.
        {UserAction::EstablishCommunications, "Establish Communications, the port breaking after the identification",
         nothing, [](T&) { pEstablish_Click(); }, nullptr, {"Error -- "}, {}, 4},
        {UserAction::TerminalLine, "a line typed in the terminal on a port that failed",
         [](T&) {
             // Closed: the polls run again (the terminal pauses them while it owns the link).
             if (forms::Form* term = forms::Forms::Find(QStringLiteral("frmTerm"))) forms::Forms::Unload(term);
             FlushDeletes();
         },
         [](T&) {
             frmTerm* term = T::View<frmTerm>("frmTerm");
             ASSERT_NE(term, nullptr);
             // Closed after the terminal has opened, so that it is the typed line that meets the
             // closed port and not the opening of the window.
             term->findChild<QSerialPort*>(QStringLiteral("MSComm1"))->close();
             QWidget* box = term->findChild<QPlainTextEdit*>(QStringLiteral("Term"));
             // The characters are sent as key events, one at a time, as from a keyboard, and
             // Return ends the line. The message that follows must name `":v"`.
             for (const QChar ch : QStringLiteral(":v")) T::Key(box, ch.unicode() == ':' ? Qt::Key_Colon : Qt::Key_V, QString(ch));
             T::Key(box, Qt::Key_Return, QStringLiteral("\r"));
         },
         "\":v\""},
        {UserAction::TransferData, "Transfer Data", nothing,
         [](T&) { T::RunAgain(T::Window<Compil>("Compil")); }},
        {UserAction::ReadBack, "Decompile", nothing,
         [](T&) {
             pDecompile_Click();
             // Looked up again by name because the click may have closed the window, or not opened
             // one.
             if (auto* f = forms::Forms::Find(QStringLiteral("DeCompil"))) f->Form_Activate();
         }},
        // The user goes on where the program lets them: no project read from nothing, nothing
        // called a success.
        {UserAction::ReadBack, "Decompile, answered to go on", nothing,
         [](T& t) {
             pDecompile_Click();
             if (auto* f = forms::Forms::Find(QStringLiteral("DeCompil"))) f->Form_Activate();
             // This is the path the answers below give to the save dialog. A file there would mean
             // that a project was written from a reading that failed.
             EXPECT_FALSE(QFile::exists(t.dir_.File(QStringLiteral("back.tav"))));
         },
         nullptr, {"Do you want to go to Edit Mode?", "Get Accessories Details Error"},
         [](T& t, const ui::Prompt& p) -> std::optional<ui::Answer> {
             if (p.kind == ui::PromptKind::FileSave) return ui::Answer{ui::vbOK, t.dir_.File(QStringLiteral("back.tav")), false};
             // Must come before the general Yes below, which would otherwise also answer a Yes/No
             // question about the power panels. An empty result leaves the prompt to `PromptLog`,
             // which then gives its cautious answer.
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
             // A cell in the first row is made current before the scene is chosen, so that the
             // choice is made with a row selected.
             f->tdbgridSystemStatus->setCurrentIndex(f->model->index(0, 3));
             f->cmbScene_Click(6);
         }},
        {UserAction::SystemStatusAfterHours, "after-hours mode switched in System Status",
         [](T&) { T::Activated<frmSystemStatus>("frmSystemStatus"); },
         [](T&) {
             auto* f = T::View<frmSystemStatus>("frmSystemStatus");
             f->tdbgridSystemStatus->setCurrentIndex(f->model->index(0, 2));
             // The option the unit is not at: choosing the one it is at changes nothing, and sends nothing.
             f->optHorarium[f->optHorarium[1]->isChecked() ? 0 : 1]->click();
         }},
        {UserAction::SetClockReading, "the set-clock window opened", nothing,
         [](T&) { T::Activated<frmSetTime>("frmSetTime"); }},
        {UserAction::SetClockSynchronize, "Synchronize", [](T&) { T::Activated<frmSetTime>("frmSetTime"); },
         [](T&) {
             auto* f = T::View<frmSetTime>("frmSetTime");
             // A time is typed before the click, and one that differs from the 09:05 the simulated
             // clock is set to.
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
             // With unit 1 shown this picks 3, and with any other shown it picks 1. The choice has
             // to differ from the current one, because a combo box set to the entry it already has
             // signals no change and the action would not start.
             const int other = f->UnitsInSystem->findData(shown == 1 ? 3 : 1);
             // `findData` gives -1 for an address not in the list; setting that would clear the
             // selection instead of choosing a unit.
             ASSERT_GE(other, 0);
             f->UnitsInSystem->setCurrentIndex(other);
         }},
        {UserAction::OnlineScenesZoneRange, "the zone-range button of Online Scenes",
         [](T&) { T::Reloaded<frmOLPresets>("frmOLPresets"); },
         [](T&) { T::View<frmOLPresets>("frmOLPresets")->Cmd_znrange->click(); }},
        {UserAction::OnlineScenesShow, "a scene chosen in Online Scenes", [](T&) { T::Reloaded<frmOLPresets>("frmOLPresets"); },
         [](T&) {
             auto* f = T::View<frmOLPresets>("frmOLPresets");
             // Another scene than the one shown (the window may open on the scene chosen last).
             f->cmbScenes->setCurrentIndex(f->cmbScenes->findData(f->cmbScenes->currentData().toInt() == 5 ? 6 : 5));
         }},
        {UserAction::OnlineScenesProgram, "Save in Online Scenes", [](T&) { T::Reloaded<frmOLPresets>("frmOLPresets"); },
         [](T&) {
             auto* f = T::View<frmOLPresets>("frmOLPresets");
             // The option is set before the click, so that Save finds it already chosen.
             f->optSave[2]->setChecked(true);
             f->cmdSave->click();
         },
         nullptr, {"did not accept the scene"}},  // nothing reached the unit
        {UserAction::OnlineScenesLevel, "a level typed in Online Scenes", [](T&) { T::Reloaded<frmOLPresets>("frmOLPresets"); },
         [](T&) {
             auto* f = T::View<frmOLPresets>("frmOLPresets");
             T::UntilPanelTakesInput(f);
             // Emptied first so that the typed 4 stands alone; after a 50 the key would make it
             // 504.
             f->ZoneInfo[0]->setText(QString());
             T::Key(f->ZoneInfo[0], Qt::Key_4, QStringLiteral("4"));
             T::Key(f->ZoneInfo[0], Qt::Key_Return, QStringLiteral("\r"));
         }},
        {UserAction::OnlineScenesRibbon, "a raise ribbon pressed and let go in Online Scenes",
         [](T&) { T::Reloaded<frmOLPresets>("frmOLPresets"); },
         [](T&) {
             auto* f = T::View<frmOLPresets>("frmOLPresets");
             T::UntilPanelTakesInput(f);
             // Press and release are two separate events, so the action covers both the start of
             // the raise and its end.
             T::Press(f->ZoneUp1[0], QEvent::MouseButtonPress);
             T::Press(f->ZoneUp1[0], QEvent::MouseButtonRelease);
         }},
    };
}

}  // namespace linkcases
