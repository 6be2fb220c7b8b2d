/*
 * Polls the device over the shared link and shows the replies in a grid whose model reads the
 * window's own state arrays. Ticks and activation lead to an exchange, the reply goes into the
 * arrays, and Rebind makes the view fetch them again. User commands take the other way: they go
 * into a queue that runs at once on a free link and otherwise waits for one. The link carries one
 * exchange at a time, so LinkFree is asked before an exchange starts. An open cell editor holds
 * the poll back through editing_, so HideEditors has to come before any MayPoll test that is meant
 * to resume it.
 */
#include "online/frmSystemStatus.h"

#include "app/GenericSupport.h"

#include "app/Globals.h"
#include "app/MainWindowServices.h"
#include "app/UserLocale.h"
#include "link/Devices.h"
#include "link/LinkPanels.h"
#include "link/Protocol.h"
#include "link/SerialComm.h"
#include "platform/events.h"
#include "platform/resources.h"
#include "platform/ui.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>
#include <QTableView>
#include <QTcpSocket>
#include <QTimer>

using events::TwipsToPixels;

namespace {
// The offset is added at each call, so headings and cell texts follow a changed gResOffset at
// their next fetch, while captions set in Form_Load stay as loaded.
QString StatusRes(int id) { return LoadResString(id + gResOffset); }
}  // namespace

// With a transport override in place, this returns before it touches the serial port.
void MakeLinkReady() {
    Link& link = Link::Instance();
    if (link.TransportOverride()) return;
    ReopenLink(link.SerialPort());
}

// ---- The grid's model ---------------------------------------------------------------------------

int StatusModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(rows_.size()); }
// A valid parent means a cell, and cells of a flat table have no children, hence 0.
int StatusModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

// The unit's address, not the row number, indexes the state arrays. They have nine entries with
// slot 0 unused, so a row's address must lie in 1 to 8. The display role gives readable text and
// the edit role the raw state.
QVariant StatusModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    const online::StatusRow& r = rows_[static_cast<size_t>(index.row())];
    switch (index.column()) {
    case 0: return r.addressText;
    // The name is read from the global table at each fetch, so a renamed unit needs no new row,
    // just a repaint.
    case 1: return gLocatedUnits[r.address].Name;
    case 2: {
        const QString& v = horarium_[static_cast<size_t>(r.address)];
        if (role == Qt::EditRole || v.isEmpty()) return v;
        // A stored "1" reads as text 440 and "0" as text 439; anything else is shown as it stands.
        // The empty state of a unit not yet polled has already been returned above, so its cell
        // stays blank.
        return v == QLatin1String("1") ? StatusRes(440) : v == QLatin1String("0") ? StatusRes(439) : v;
    }
    case 3: {
        const QString& v = scene_[static_cast<size_t>(r.address)];
        return role == Qt::EditRole ? v : online::SceneStatusText(v);
    }
    default: return {};
    }
}

// Sections 0 to 3 take texts 435 to 438. The bound on section matters because 439 and 440, which
// follow directly, are the cell texts for the time-clock state.
QVariant StatusModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 3) return {};
    return StatusRes(435 + section);
}

// Announces a change of every cell but keeps the current cell and the selection, which a reset
// would drop. With no rows the last index would be row -1, so nothing is sent.
void StatusModel::Rebind() {
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(static_cast<int>(rows_.size()) - 1, 3));
}

void StatusModel::Reset() {
    beginResetModel();
    endResetModel();
}

// ---- The window ---------------------------------------------------------------------------------

frmSystemStatus::frmSystemStatus() : forms::Form(QStringLiteral("frmSystemStatus"), true) {
    resize(TwipsToPixels(7800), TwipsToPixels(5400));
    setMinimumSize(size());  // the controls are placed, not laid out: the window keeps their room
    SetHelpContextID(1070);
    auto label = [this](const QString& name, int l, int t, int w, int h) {
        auto* lbl = new QLabel(this);
        lbl->setObjectName(name);
        // Plain text keeps a file name that happens to contain markup characters from being read
        // as rich text.
        lbl->setTextFormat(Qt::PlainText);
        lbl->setGeometry(TwipsToPixels(l), TwipsToPixels(t), TwipsToPixels(w), TwipsToPixels(h));
        return lbl;
    };
    lblFilename[1] = label(QStringLiteral("lblFilename_1"), 120, 120, 1200, 300);
    lblFilename[0] = label(QStringLiteral("lblFilename_0"), 1320, 120, 6300, 300);
    lblTime = label(QStringLiteral("lblTime"), 120, 480, 2000, 300);
    lblDate = label(QStringLiteral("lblDate"), 2200, 480, 5400, 300);

    tdbgridSystemStatus = new QTableView(this);
    tdbgridSystemStatus->setObjectName(QStringLiteral("tdbgridSystemStatus"));
    tdbgridSystemStatus->setAccessibleName(QStringLiteral("System Status"));
    tdbgridSystemStatus->setGeometry(TwipsToPixels(120), TwipsToPixels(840), TwipsToPixels(7560), TwipsToPixels(3240));
    tdbgridSystemStatus->setSelectionMode(QAbstractItemView::SingleSelection);
    tdbgridSystemStatus->setSelectionBehavior(QAbstractItemView::SelectItems);
    tdbgridSystemStatus->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tdbgridSystemStatus->verticalHeader()->setVisible(false);
    // The model keeps references to these three members, not copies: a change to the arrays shows
    // after Rebind, and a replaced row list needs Reset.
    model = new StatusModel(rows_, UnitSceneStatus, UnitHorariumState, this);
    tdbgridSystemStatus->setModel(model);
    tdbgridSystemStatus->setColumnWidth(0, TwipsToPixels(1100));
    tdbgridSystemStatus->setColumnWidth(1, TwipsToPixels(2600));
    tdbgridSystemStatus->setColumnWidth(2, TwipsToPixels(1700));
    for (int c = 0; c < 3; ++c) FitHeading(tdbgridSystemStatus, c);  // bold headings whole
    tdbgridSystemStatus->horizontalHeader()->setStretchLastSection(true);

    // Both editors are children of the viewport, so the cell rectangle from visualRect serves as
    // their position without conversion.
    cmbScene = new QComboBox(tdbgridSystemStatus->viewport());
    cmbScene->setObjectName(QStringLiteral("cmbScene"));
    // List positions 0 to 15 are scenes 1 to 16, and OFF follows at position 16. SceneListIndex
    // and SceneOfListIndex have to agree with this order.
    for (int s = 1; s <= 16; ++s) cmbScene->addItem(QStringLiteral("Scene %1").arg(s), s);
    cmbScene->addItem(QStringLiteral("OFF Scene!"), 0);
    cmbScene->hide();
    pnlHorarium = new QFrame(tdbgridSystemStatus->viewport());
    pnlHorarium->setObjectName(QStringLiteral("pnlHorarium"));
    pnlHorarium->setFrameShape(QFrame::Panel);
    pnlHorarium->setFrameShadow(QFrame::Raised);
    pnlHorarium->setAutoFillBackground(true);
    pnlHorarium->resize(TwipsToPixels(1700), TwipsToPixels(600));
    for (int i = 0; i < 2; ++i) {
        optHorarium[i] = new QRadioButton(pnlHorarium);
        optHorarium[i]->setObjectName(QStringLiteral("optHorarium_%1").arg(i));
        optHorarium[i]->setGeometry(TwipsToPixels(60), TwipsToPixels(30 + 270 * i), TwipsToPixels(1600), TwipsToPixels(260));
        // The choice goes to the unit however it was made; the editor's own filling is held back by
        // HorariumOptionSetting.
        connect(optHorarium[i], &QRadioButton::toggled, this, [this, i](bool on) {
            // Switching the pair toggles both buttons, one off and one on. Acting on the one
            // turned on gives a single command for each choice.
            if (on) optHorarium_Click(i);
        });
    }
    pnlHorarium->hide();

    for (int i = 0; i < 3; ++i) {
        cmdShow[i] = new QPushButton(this);
        cmdShow[i]->setObjectName(QStringLiteral("cmdShow_%1").arg(i));
        // The buttons start at 120, 2020 and 3920 twips and are 1800 wide, so the last ends at
        // 5720, clear of Done at 6360.
        cmdShow[i]->setGeometry(TwipsToPixels(120 + 1900 * i), TwipsToPixels(4260), TwipsToPixels(1800), TwipsToPixels(600));
        connect(cmdShow[i], &QPushButton::clicked, this, [this, i] { cmdShow_Click(i); });
    }
    cmdDone = new QPushButton(this);
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    cmdDone->setGeometry(TwipsToPixels(6360), TwipsToPixels(4260), TwipsToPixels(1320), TwipsToPixels(600));
    connect(cmdDone, &QPushButton::clicked, this, &frmSystemStatus::cmdDone_Click);

    // These timers repeat by default. Timer1 and timerTime stop themselves at each tick and are
    // started again after the exchange, so a slow reply cannot pile up ticks; timerPending runs on
    // until the queue is empty.
    auto timer = [this](const QString& name, int ms) {
        auto* t = new QTimer(this);
        t->setObjectName(name);
        t->setInterval(ms);
        return t;
    };
    Timer1 = timer(QStringLiteral("Timer1"), 1000);
    timerTimedOut = timer(QStringLiteral("timerTimedOut"), 10000);
    timerTime = timer(QStringLiteral("timerTime"), 60000);
    pendingTimer_ = timer(QStringLiteral("timerPending"), 50);
    connect(Timer1, &QTimer::timeout, this, &frmSystemStatus::Timer1_Timer);
    connect(timerTimedOut, &QTimer::timeout, this, &frmSystemStatus::timerTimedOut_Timer);
    connect(timerTime, &QTimer::timeout, this, &frmSystemStatus::timerTime_Timer);
    connect(pendingTimer_, &QTimer::timeout, this, &frmSystemStatus::RunPending);

    // A click on the cell that is already current changes no index, so the click signal is needed
    // to open its editor again. When a click also moves the current cell both signals arrive, and
    // the second opening simply replaces the first.
    connect(tdbgridSystemStatus, &QTableView::clicked, this, &frmSystemStatus::OpenCellEditor);
    connect(tdbgridSystemStatus->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                HideEditors();
                timerTimedOut->stop();
                if (current.isValid() && (current.column() == 2 || current.column() == 3)) OpenCellEditor(current);
            });
    // The activated signal comes from the user's choice, also when the same scene is picked again,
    // which lets a scene be sent twice in a row.
    connect(cmbScene, &QComboBox::activated, this, &frmSystemStatus::cmbScene_Click);
}

void frmSystemStatus::Form_Load() {
    UnitSceneStatus.fill(QString());
    UnitHorariumState.fill(QString());
    SetCaption(StatusRes(430));
    lblFilename[1]->setText(StatusRes(431));
    // The text numbers do not follow the button numbers: 432 belongs to button 2, 433 to button 0
    // and 434 to button 1.
    cmdShow[2]->setText(StatusRes(432).trimmed());
    cmdShow[0]->setText(StatusRes(433).trimmed());
    cmdShow[1]->setText(StatusRes(434).trimmed());
    optHorarium[0]->setText(StatusRes(439));
    optHorarium[1]->setText(StatusRes(440));
    cmdDone->setText(StatusRes(901));
    rows_ = online::StatusRows();
    model->Reset();
}

void frmSystemStatus::Form_Activate() {
    // The rows follow the units located now: no row stands for an address without a unit.
    std::vector<online::StatusRow> rows = online::StatusRows();
    // The sizes are compared first because std::equal walks rows_ for the length of the new list
    // and would run past the end of a shorter one. Names are left out of the comparison, as the
    // model reads them live.
    const bool changed = rows.size() != rows_.size() ||
                         !std::equal(rows.begin(), rows.end(), rows_.begin(), [](const auto& a, const auto& b) {
                             return a.address == b.address && a.addressText == b.addressText;
                         });
    if (changed) {
        HideEditors();
        rows_ = std::move(rows);
        model->Reset();
    }
    cmdShow[1]->setVisible(gDeviceKind == 1);
    cmdShow[2]->setVisible(gDeviceKind == 1);
    // A view opens only when its window exists in this program.
    static const char* const items[] = {"pOLEvents", "pOLPreset", "pOLDetails"};
    static const char* const forms[] = {"frmOLEvents", "frmOLPresets", "frmOLDetails"};
    for (int i = 0; i < 3; ++i) cmdShow[i]->setEnabled(forms::Forms::IsRegistered(QLatin1String(forms[i])));
    (void)items;
    if (!LinkFree()) {  // another exchange runs: the poll starts and reads when the link is free
        Timer1->start();
        return;
    }
    MakeLinkReady();
    // The window may be gone by the time an exchange returns, so self is tested after each one
    // before a member is touched.
    QPointer<frmSystemStatus> self(this);
    if (gLinkLastState != 0 && !gLinkDropped) {
        LinkAction reading(UserAction::SystemStatusReading);  // the user came to the window: its reading is theirs
        const std::optional<QString> name = online::ReadLoadedFileName();
        if (!self) return;
        if (name) lblFilename[0]->setText(*name);
        // Called directly so that the clock shows at once instead of after the first minute; it
        // also arms timerTime for the next reading.
        timerTime_Timer();
        if (!self) return;
    }
    // Every activation resumes the poll, also after a reply that did not come: the poll is what
    // finds the link answering again.
    if (MayPoll()) Timer1->start();
}

void frmSystemStatus::Form_Deactivate() {
    // An editor left open would keep the poll from resuming: leaving the window ends the edit, as
    // its time-out would.
    HideEditors();
    Timer1->stop();
    timerTime->stop();
    timerTimedOut->stop();
}

// Closing from the window's own menu stops the timers; other unload modes leave them as they are.
// Since cancel is not set, this handler does not keep the window open.
void frmSystemStatus::Form_QueryUnload(int& cancel, int unloadMode) {
    (void)cancel;
    if (unloadMode == forms::vbFormControlMenu) {
        Timer1->stop();
        timerTimedOut->stop();
        timerTime->stop();
    }
}

bool frmSystemStatus::LinkFree() { return gLinkBusy == 0 && gLinkDropped == 0 && gTerminalOpen == 0; }

// A busy link is deliberately no obstacle here: the timer may be armed during another exchange,
// and the tick then finds the link busy and tries again. No active child at all also counts as
// permission.
bool frmSystemStatus::MayPoll() const {
    if (isHidden() || editing_ || gTerminalOpen != 0 || gLinkDropped != 0) return false;
    if (QApplication::activeModalWidget()) return false;  // the set-clock window restarts the poll when done
    forms::Form* active = forms::Forms::ActiveChild();
    return active == nullptr || active == this;
}

// Returns 0 for a row outside the list, including the -1 of an invalid current index. Callers take
// 0 as "no unit" and send nothing.
int frmSystemStatus::RowAddress(int row) const {
    return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[static_cast<size_t>(row)].address : 0;
}

void frmSystemStatus::Timer1_Timer() {
    Timer1->stop();
    // After a drop the timer stays stopped; a later activation starts it again.
    if (gLinkDropped != 0) return;
    if (!LinkFree()) {  // never two exchanges: try again on the next tick
        if (MayPoll()) Timer1->start();
        return;
    }
    // Waiting user commands go out before the poll, so that the poll reads the state they leave
    // behind. They may have used or lost the link, which is why it is tested again afterwards.
    RunPending();
    if (!LinkFree()) {
        if (MayPoll()) Timer1->start();
        return;
    }
    QPointer<frmSystemStatus> self(this);
    MakeLinkReady();
    // The scenes come as one character for each unit, the first for unit 1 and the eighth for unit
    // 8. A shorter text leaves the remaining units blank. Scenes and mask are separate, so one can
    // arrive without the other.
    const online::StatusPoll poll = online::PollStatus();
    if (!self || gLinkDropped != 0) return;
    // A reply without data changes nothing: the grid keeps what it showed.
    if (poll.scenes)
        for (int n = 1; n <= 8; ++n) UnitSceneStatus[static_cast<size_t>(n)] = poll.scenes->mid(n - 1, 1);
    // Bit 0 belongs to unit 1: a mask of 5 sets units 1 and 3 to "1" and the other six to "0".
    if (poll.mask)
        for (int n = 1; n <= 8; ++n)
            UnitHorariumState[static_cast<size_t>(n)] = (*poll.mask >> (n - 1)) & 1 ? QStringLiteral("1") : QStringLiteral("0");
    model->Rebind();
    if (MayPoll()) Timer1->start();
}

void frmSystemStatus::timerTime_Timer() {
    timerTime->stop();
    if (gLinkDropped != 0) return;
    if (!LinkFree()) {
        // A busy link delays the reading by a second instead of a whole minute. The retry gives
        // way when the window is hidden or when timerTime is running, since another call has then
        // already read the clock.
        QTimer::singleShot(1000, this, [this] {
            if (!isHidden() && !timerTime->isActive()) timerTime_Timer();
        });
        return;
    }
    QPointer<frmSystemStatus> self(this);
    const QString reply = SendCommand(QLatin1String(proto::kReadClock));
    if (!self) return;
    ShowDeviceClock(reply);
    if (!isHidden() && gLinkDropped == 0) timerTime->start();
}

void frmSystemStatus::ShowDeviceClock(const QString& reply) {
    const std::optional<online::DeviceClock> clock = online::ParseDeviceClock(reply, false);
    if (!clock) return;
    lblTime->setText(online::ClockTimeText(clock->hour, clock->minute));
    lblDate->setText(UserLocale().toString(clock->date, QLocale::LongFormat));
}

// An edit left alone for ten seconds is dropped without sending anything. HideEditors clears
// editing_ first, otherwise MayPoll would refuse and the poll would stay off.
void frmSystemStatus::timerTimedOut_Timer() {
    HideEditors();
    timerTimedOut->stop();
    if (MayPoll()) Timer1->start();
}

void frmSystemStatus::HideEditors() {
    // An editor hidden while it holds the focus would hand it on through the grid, which takes that
    // as a Tab and moves the current cell (opening the next cell's editor): the grid takes it first.
    for (QWidget* editor : {static_cast<QWidget*>(cmbScene), static_cast<QWidget*>(pnlHorarium)})
        if (editor->isVisible() && editor->isAncestorOf(QApplication::focusWidget()))
            tdbgridSystemStatus->setFocus(Qt::OtherFocusReason);
    // This ends the edit but touches neither the time-out nor the poll; callers handle those
    // themselves.
    cmbScene->hide();
    pnlHorarium->hide();
    editing_ = false;
}

void frmSystemStatus::PlaceEditor(QWidget* editor, const QModelIndex& index) {
    const QRect cell = tdbgridSystemStatus->visualRect(index);
    editor->move(cell.topLeft());
    // The list is fitted to the cell's width but never made lower than its own hint. The option
    // panel keeps its fixed size and may cover neighbouring cells.
    if (editor == cmbScene) editor->resize(cell.width(), std::max(cell.height(), editor->sizeHint().height()));
    editor->show();
    editor->raise();
    // From here until HideEditors, MayPoll answers no, so no poll changes the states under an open
    // editor.
    editing_ = true;
    timerTimedOut->start();
    Timer1->stop();
}

void frmSystemStatus::OpenCellEditor(const QModelIndex& index) {
    HideEditors();
    if (!index.isValid() || RowAddress(index.row()) == 0) return;
    const int a = RowAddress(index.row());
    if (index.column() == 3) {
        // While the flag is set, cmbScene_Click returns at once, so showing the present scene is
        // not taken for a choice.
        SceneListSetting = true;
        cmbScene->setCurrentIndex(online::SceneListIndex(UnitSceneStatus[static_cast<size_t>(a)]));
        SceneListSetting = false;
        PlaceEditor(cmbScene, index);
    } else if (index.column() == 2) {
        const QString v = UnitHorariumState[static_cast<size_t>(a)];
        HorariumOptionSetting = true;
        // A checked button in an exclusive group cannot be unchecked, so exclusivity is lifted for
        // the clearing. A unit with an unknown state then shows neither option; otherwise "1"
        // checks button 1 and any other value button 0.
        for (auto* o : optHorarium) o->setAutoExclusive(false), o->setChecked(false), o->setAutoExclusive(true);
        if (!v.isEmpty()) optHorarium[v == QLatin1String("1") ? 1 : 0]->setChecked(true);
        HorariumOptionSetting = false;
        PlaceEditor(pnlHorarium, index);
    }
}

// New work joins the end of the queue even when the link is free, so it cannot overtake commands
// still waiting.
void frmSystemStatus::Queue(std::function<void()> work) {
    pending_.push_back(std::move(work));
    RunPending();
}

void frmSystemStatus::RunPending() {
    QPointer<frmSystemStatus> self(this);
    while (self && !pending_.empty()) {
        // A dropped link discards the waiting commands, so that old choices are not sent after a
        // later reconnection.
        if (gLinkDropped != 0) {
            pending_.clear();
            break;
        }
        if (!LinkFree()) {
            pendingTimer_->start();  // the link is busy: send when it is free
            return;
        }
        // The work leaves the queue before it runs: should RunPending be entered again during the
        // exchange, it finds the next item and does not send this one twice.
        auto work = std::move(pending_.front());
        pending_.pop_front();
        work();
    }
    if (self) pendingTimer_->stop();
}

void frmSystemStatus::cmbScene_Click(int index) {
    if (SceneListSetting) return;
    const QModelIndex current = tdbgridSystemStatus->currentIndex();
    const int a = RowAddress(current.row());
    if (a != 0 && index >= 0) {
        const int scene = online::SceneOfListIndex(index);
        const QString text = rows_[static_cast<size_t>(current.row())].addressText.trimmed();
        // The text and scene are captured by value because the command may run later, when the
        // rows have been replaced or another cell is current.
        Queue([text, scene] { online::SendScene(scene, text); });
        // The cell shows the choice until the next poll brings the unit's own status.
        UnitSceneStatus[static_cast<size_t>(a)] = QString(proto::SceneCode(scene));
        model->Rebind();
    }
    HideEditors();
    timerTimedOut->stop();
    if (MayPoll()) Timer1->start();
}

void frmSystemStatus::optHorarium_Click(int index) {
    if (HorariumOptionSetting) return;
    const QModelIndex current = tdbgridSystemStatus->currentIndex();
    const int a = RowAddress(current.row());
    if (a != 0) {
        // The mask is read afresh when the command goes out: only this unit's bit changes.
        Queue([a, index] { online::SetUnitEnabled(a, index == 1); });
        // A state still unknown stays blank until a poll reports it; a known one shows the choice
        // at once, with index 1 stored as "1" and index 0 as "0".
        if (!UnitHorariumState[static_cast<size_t>(a)].isEmpty()) UnitHorariumState[static_cast<size_t>(a)] = QString::number(index);
        model->Rebind();
    }
    HideEditors();
    timerTimedOut->stop();
    if (MayPoll()) Timer1->start();
}

void frmSystemStatus::cmdShow_Click(int index) {
    // The menu commands open these views with the same steps (the online database, centring).
    static const char* const items[] = {"pOLEvents", "pOLPreset", "pOLDetails"};
    QWidget* main = MainWindowWidget();
    QAction* action = main ? main->findChild<QAction*>(QLatin1String(items[index])) : nullptr;
    // Without a main window or an action of that name the click does nothing.
    if (action) action->trigger();
}

// The window is hidden, not destroyed. The queue and its timer are left alone, so a command still
// waiting for the link goes out after the window has closed.
void frmSystemStatus::cmdDone_Click() {
    Timer1->stop();
    timerTimedOut->stop();
    timerTime->stop();
    Hide();
}

void RegisterSystemStatusForm() {
    if (forms::Forms::IsRegistered(QStringLiteral("frmSystemStatus"))) return;
    forms::Forms::Register(QStringLiteral("frmSystemStatus"), [] { return new frmSystemStatus(); });
}

namespace {
// The comma expression runs the registration while static objects are initialised and yields true
// merely to give the constant a value. The test in RegisterSystemStatusForm makes a further
// explicit call harmless.
[[maybe_unused]] const bool kSystemStatusRegistered = (RegisterSystemStatusForm(), true);
}  // namespace
