/*
 * Shows the super sequence read from the connected device and lets the user start, pause and stop
 * it. Form_Load reads the steps over the link into the online database, and BindGrid shows them
 * through the data control, the recordset model and the text proxy. Once the window is active,
 * Timer1 sends queued button commands first and then polls the run state, which sets the label,
 * its colour and the selected row. The window can be destroyed during a link exchange, so a
 * QPointer is tested before members are touched again, and polling_ keeps a second poll from
 * starting meanwhile.
 */
#include "online/frmOLSupSeq.h"

#include "app/Globals.h"
#include "link/SerialComm.h"
#include "online/frmSystemStatus.h"
#include "platform/events.h"
#include "platform/jet/datacontrol.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "project/ProjectGlobals.h"
#include "link/LinkPrompts.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

using events::TwipsToPixels;

namespace {

// The offset is added to the id before the lookup, so callers pass the base number: 411 loads
// string 411 + gResOffset. The English fallback is used when that string comes back empty.
QString SupSeqRes(int id, const char* fallback) {
    const QString text = LoadResString(id + gResOffset);
    return text.isEmpty() ? QString::fromLatin1(fallback) : text;
}

// The steps shown: rows with a step (a scene, damaged ones included, so the rows keep the device's
// step numbers), without the run-mode row.
const char* const kStepsSource = "SELECT * FROM SuperSequence WHERE Scene IS NOT NULL AND Event <> 61 ORDER BY Event";

// Keeps a database that is already open. A failed open is not reported: gOnlineDB is left as
// Nothing, so callers that use it directly must test IsNothing first.
void OpenOnlineDatabaseIfNothing() {
    if (!gOnlineDB.IsNothing() && gOnlineDB.IsOpen()) return;
    try {
        gOnlineDB = ProjectWorkspace().OpenDatabase(gOnlineDBPath);
    } catch (const jet::Error&) {
        gOnlineDB = jet::Database();
    }
}

}  // namespace

// ---- The grid's texts ---------------------------------------------------------------------------

QVariant SupSeqGridModel::data(const QModelIndex& index, int role) const {
    // Display text is built from the edit value, so the wording functions get the stored data. The
    // edit role itself passes through unworded, which SelectStep and SelectedStep rely on to read
    // the step as a number.
    const QVariant v = QIdentityProxyModel::data(index, role == Qt::DisplayRole ? Qt::EditRole : role);
    if (role != Qt::DisplayRole) return v;
    switch (index.column()) {
    case 1: return online::SceneCellText(v);
    case 2: return online::UnitsCellText(v);
    case 3: return online::HoldCellText(v);
    default: return v;
    }
}

Qt::ItemFlags SupSeqGridModel::flags(const QModelIndex& index) const {
    return QIdentityProxyModel::flags(index) & ~Qt::ItemIsEditable;
}

// ---- The window ---------------------------------------------------------------------------------

frmOLSupSeq::frmOLSupSeq() : forms::Form(QStringLiteral("frmOLSupSeq"), true) {
    resize(TwipsToPixels(8400), TwipsToPixels(5700));
    setMinimumSize(size());  // the controls are placed, not laid out: the window keeps their room
    SetHelpContextID(1120);

    dataSupSeq = new jet::DataControl(QStringLiteral("dataSupSeq"), this);
    dataSupSeq->SetRecordSource(QLatin1String(kStepsSource));
    source_ = new jet::RecordsetModel(dataSupSeq, this);
    // The order of these columns is fixed by other code: SupSeqGridModel::data words columns 1, 2
    // and 3 by number, and the step lookups read Event from column 0.
    source_->SetColumns({{QStringLiteral("Event"), SupSeqRes(411, "Step"), true},
                         {QStringLiteral("Scene"), SupSeqRes(412, "Scene to Select"), true},
                         {QStringLiteral("Units"), SupSeqRes(108, "Korvan Units"), true},
                         {QStringLiteral("Dwell"), SupSeqRes(414, "Hold Time"), true}});
    model = new SupSeqGridModel(this);
    model->setSourceModel(source_);

    lblSupSeqStatus = new QLabel(QStringLiteral("Super Sequence is Stopped"), this);
    lblSupSeqStatus->setObjectName(QStringLiteral("lblSupSeqStatus"));
    lblSupSeqStatus->setTextFormat(Qt::PlainText);
    lblSupSeqStatus->setAlignment(Qt::AlignCenter);
    lblSupSeqStatus->setAutoFillBackground(true);
    lblSupSeqStatus->setGeometry(TwipsToPixels(120), TwipsToPixels(120), TwipsToPixels(8160), TwipsToPixels(420));
    QFont bold = lblSupSeqStatus->font();
    bold.setBold(true);
    lblSupSeqStatus->setFont(bold);
    QPalette red = lblSupSeqStatus->palette();
    red.setColor(QPalette::Window, QColor(255, 0, 0));
    red.setColor(QPalette::WindowText, Qt::black);
    lblSupSeqStatus->setPalette(red);

    lblLoopMode = new QLabel(this);
    lblLoopMode->setObjectName(QStringLiteral("lblLoopMode"));
    lblLoopMode->setTextFormat(Qt::PlainText);
    lblLoopMode->setAlignment(Qt::AlignCenter);
    lblLoopMode->setGeometry(TwipsToPixels(120), TwipsToPixels(600), TwipsToPixels(8160), TwipsToPixels(300));

    tdbgridSeq = new QTableView(this);
    tdbgridSeq->setObjectName(QStringLiteral("tdbgridSeq"));
    tdbgridSeq->setAccessibleName(QStringLiteral("Super Sequence Steps"));
    tdbgridSeq->setModel(model);
    tdbgridSeq->setGeometry(TwipsToPixels(120), TwipsToPixels(960), TwipsToPixels(8160), TwipsToPixels(3780));
    tdbgridSeq->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tdbgridSeq->setSelectionBehavior(QAbstractItemView::SelectRows);
    tdbgridSeq->setSelectionMode(QAbstractItemView::SingleSelection);
    tdbgridSeq->verticalHeader()->setVisible(false);
    tdbgridSeq->horizontalHeader()->setSectionsClickable(false);
    tdbgridSeq->setColumnWidth(0, TwipsToPixels(700));
    tdbgridSeq->setColumnWidth(1, TwipsToPixels(2400));
    tdbgridSeq->setColumnWidth(2, TwipsToPixels(3300));
    tdbgridSeq->horizontalHeader()->setStretchLastSection(true);

    static const char* const captions[] = {"Start", "Pause", "Stop"};
    // The loop index is both the button's place (left edges at 120, 1620 and 3120 twips) and the
    // value cmdSeq_Click casts to online::SequenceButton, so the captions must stay in that enum's
    // order.
    for (int i = 0; i < 3; ++i) {
        cmdSeq[i] = new QPushButton(QLatin1String(captions[i]), this);
        cmdSeq[i]->setObjectName(QStringLiteral("cmdSeq_%1").arg(i));
        cmdSeq[i]->setGeometry(TwipsToPixels(120 + 1500 * i), TwipsToPixels(4920), TwipsToPixels(1380), TwipsToPixels(500));
        connect(cmdSeq[i], &QPushButton::clicked, this, [this, i] { cmdSeq_Click(i); });
    }
    cmdDone = new QPushButton(SupSeqRes(901, "&Done"), this);
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    cmdDone->setGeometry(TwipsToPixels(6900), TwipsToPixels(4920), TwipsToPixels(1380), TwipsToPixels(500));
    connect(cmdDone, &QPushButton::clicked, this, &frmOLSupSeq::cmdDone_Click);

    // Neither timer is started here. Form_Activate starts the one-second poll, and RunPending
    // starts the 50 ms retry when a command finds the link taken.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &frmOLSupSeq::Timer1_Timer);
    pendingTimer_ = new QTimer(this);
    pendingTimer_->setObjectName(QStringLiteral("timerPending"));
    pendingTimer_->setInterval(50);
    connect(pendingTimer_, &QTimer::timeout, this, &frmOLSupSeq::RunPending);
}

void frmOLSupSeq::Form_Load() {
    ui::SetMousePointer(ui::vbHourglass);
    SetCaption(QStringLiteral("Online Super Sequence"));
    QPointer<frmOLSupSeq> self(this);
    // A poll of another view may be talking: the reading starts once the link is free.
    if (gLinkBusy != 0) Link::Instance().WaitFor(5000, [] { return gLinkBusy == 0; });
    if (!self) return;
    MakeLinkReady();
    gOLSupSeqRead = -1;
    bool found = false;
    {
        // The block limits the LinkAction to the reading itself, so it has ended before the
        // message box below is shown.
        LinkAction reading(UserAction::SuperSequenceReading);  // the user opened the window
        found = GetOLSupSeq();
    }
    if (!self) return;
    if (!found) {
        ui::SetMousePointer(ui::vbDefault);
        TellLink(LinkPrompt::NoSuperSequence, QStringLiteral("No Super Sequence Loaded!"), ui::vbExclamation, gAppTitle);
        gOLSupSeqRead = 0;
        return;
    }
    BindGrid();
    ui::SetMousePointer(ui::vbDefault);
}

// Returns false only when the device reports no sequence. A dropped link, a failed database write
// or a window destroyed meanwhile all return true, so Form_Load tests its own pointer before it
// looks at the result.
bool frmOLSupSeq::GetOLSupSeq() {
    QPointer<frmOLSupSeq> self(this);
    polling_ = true;
    const online::SequenceRead read = online::ReadSuperSequence();
    if (!self) return true;
    // Cleared only after the test above, since polling_ is a member of a window that may no longer
    // exist.
    polling_ = false;
    if (read.outcome == online::SequenceRead::Outcome::None) return false;
    if (gLinkDropped != 0) return true;  // the rows read so far stay; the view is closing
    OpenOnlineDatabaseIfNothing();
    if (!gOnlineDB.IsNothing()) {
        try {
            // A write error is told to the user but does not end the method: the loop mode is
            // still shown from what was read, and the caller still binds the grid.
            online::WriteSequenceRows(gOnlineDB, read);
        } catch (const jet::Error& e) {
            TellLink(LinkPrompt::SuperSequenceError, QStringLiteral("GetOLSupSeq - Error -- ") + QString::number(e.Number()),
                     ui::vbOKOnly, gAppTitle);
        }
    }
    lblLoopMode->setText(online::LoopModeText(read));
    return true;
}

// The database path is set only the first time, while the refresh runs on each call, so rows
// written since the last binding appear.
void frmOLSupSeq::BindGrid() {
    if (dataSupSeq->DatabaseName().isEmpty()) dataSupSeq->SetDatabaseName(gOnlineDBPath);
    dataSupSeq->SetRecordSource(QLatin1String(kStepsSource));
    try {
        dataSupSeq->Refresh();
    } catch (const jet::Error&) {
        // The online database cannot be opened: the grid stays empty.
    }
}

void frmOLSupSeq::Form_Activate() {
    if (polling_) return;  // a message box of this activation gave the focus back
    QPointer<frmOLSupSeq> self(this);
    ui::SetMousePointer(ui::vbHourglass);
    OpenOnlineDatabaseIfNothing();
    // Taken before BindGrid because the refresh can lose the selection. With no row selected it is
    // 0, and nothing is marked again below.
    const int step = SelectedStep();
    BindGrid();
    if (step > 0) SelectStep(step);  // the rows are bound afresh: the device's step stays marked
    if (LinkFree()) {
        MakeLinkReady();
        if (!self) return;
        // The order of the conditions matters: the poll runs first, and only then is self tested,
        // because the window may have gone during the exchange.
        if (GetOLSupSeqStatus() == online::SequenceStatus::State::NotLoaded && self && gLinkDropped == 0) {
            ui::SetMousePointer(ui::vbDefault);
            // Held while the message box is open: closing the box activates this window again, and
            // without the flag that activation would poll and show the same message once more.
            polling_ = true;
            TellLink(LinkPrompt::NoSuperSequence, QStringLiteral("No Super Sequence Loaded!"), ui::vbExclamation, gAppTitle);
            if (self) polling_ = false;
        }
    }
    if (!self) return;
    ui::SetMousePointer(ui::vbDefault);
    if (gLinkDropped != 0) {
        // The unload waits for the event loop, so the window is not destroyed inside its own
        // activation handler. The captured pointer covers a window that has gone by then.
        QTimer::singleShot(0, [self] {
            if (self) forms::Forms::Unload(self.data());
        });
        return;
    }
    // A busy link: the poll reads once it is free.
    if (MayPoll()) Timer1->start();
}

// Only the poll stops. pendingTimer_ keeps running, so a command already given is still sent while
// another window is active.
void frmOLSupSeq::Form_Deactivate() { Timer1->stop(); }

void frmOLSupSeq::Form_QueryUnload(int& cancel, int unloadMode) {
    (void)cancel;
    // The window's own close box gets the same ending as the Done button: the database is closed
    // first. cancel is left untouched, so the unload goes on.
    if (unloadMode == forms::vbFormControlMenu) cmdDone_Click();
    Timer1->stop();
}

bool frmOLSupSeq::LinkFree() { return gLinkBusy == 0 && gLinkDropped == 0 && gTerminalOpen == 0; }

// Tells whether the timer may keep ticking, not whether the link can be used now. A busy link is
// deliberately not tested: the tick checks LinkFree itself and simply skips that reading.
bool frmOLSupSeq::MayPoll() const {
    if (isHidden() || gTerminalOpen != 0 || gLinkDropped != 0) return false;
    if (QApplication::activeModalWidget()) return false;  // the set-clock window restarts the poll when done
    forms::Form* active = forms::Forms::ActiveChild();
    return active == nullptr || active == this;
}

// NoData stands for every case without a usable reading: a poll already running, a link not free,
// a window destroyed, a link dropped during the exchange or gLinkLastState at 0. Only a parsed
// reply reaches ShowStatus.
online::SequenceStatus::State frmOLSupSeq::GetOLSupSeqStatus() {
    if (polling_ || !LinkFree()) return online::SequenceStatus::State::NoData;
    QPointer<frmOLSupSeq> self(this);
    polling_ = true;
    mCommand = QStringLiteral(":Q?");
    const QString reply = SendCommand(mCommand, 0, QStringLiteral("~:s?"));
    if (!self) return online::SequenceStatus::State::NoData;
    polling_ = false;
    if (gLinkDropped != 0 || gLinkLastState == 0) return online::SequenceStatus::State::NoData;
    const online::SequenceStatus status = online::ParseSequenceStatus(reply);
    ShowStatus(status);
    return status.state;
}

void frmOLSupSeq::ShowStatus(const online::SequenceStatus& status) {
    using State = online::SequenceStatus::State;
    if (status.state == State::NoData || status.state == State::NotLoaded) return;  // the display stays
    // A command still waiting was given after this reading: the flag it set stands.
    mPaused = online::PausedAfterPoll(mPaused, status.state, !pending_.empty());
    // A state without a label keeps the present text and colour, but the step below is still
    // marked.
    if (const auto label = online::SequenceStatusLabel(status.state, mPaused)) {
        lblSupSeqStatus->setText(label->text);
        QPalette p = lblSupSeqStatus->palette();
        p.setColor(QPalette::Window, QColor::fromRgb(static_cast<QRgb>(label->rgb)));
        lblSupSeqStatus->setPalette(p);
    }
    SelectStep(status.step);
}

void frmOLSupSeq::SelectStep(std::optional<int> step) {
    QItemSelectionModel* sel = tdbgridSeq->selectionModel();
    if (!sel) return;
    int row = -1;
    // The row is searched by its Event value because row and step numbers can differ. If step 3
    // has no scene, the query leaves it out, and step 4 stands in row 2 after steps 1 and 2 in
    // rows 0 and 1.
    if (step)
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 0).data(Qt::EditRole).toInt() == *step) {
                row = r;
                break;
            }
    if (row < 0) {
        sel->clearSelection();  // a step without a row marks none
        return;
    }
    const QModelIndex at = model->index(row, 0);
    // When the same step is reported again nothing is done, so the grid is not scrolled back each
    // second while the user looks at other rows.
    if (sel->isRowSelected(row, QModelIndex()) && sel->selectedRows().size() == 1) return;
    sel->select(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    tdbgridSeq->scrollTo(at);
}

int frmOLSupSeq::SelectedStep() const {
    const QModelIndexList rows = tdbgridSeq->selectionModel() ? tdbgridSeq->selectionModel()->selectedRows() : QModelIndexList();
    if (rows.size() != 1) return 0;
    return model->index(rows.first().row(), 0).data(Qt::EditRole).toInt();
}

void frmOLSupSeq::Timer1_Timer() {
    // Stopped for the length of the tick, so a slow exchange cannot be overtaken by the next one.
    // The second is counted from the end of the work, when the timer is started again.
    Timer1->stop();
    if (gLinkDropped != 0 || polling_) return;
    QPointer<frmOLSupSeq> self(this);
    RunPending();  // the user's command goes before the poll
    if (!self) return;
    // Commands still queued mean RunPending found the link taken; the poll is then left out so
    // that it does not go ahead of them.
    if (LinkFree() && pending_.empty()) {
        MakeLinkReady();
        if (!self) return;
        GetOLSupSeqStatus();
        if (!self) return;
    }
    if (MayPoll()) Timer1->start();
}

void frmOLSupSeq::cmdSeq_Click(int index) {
    if (index < 0 || index > 2) return;
    // The command is chosen from mPaused at the moment of the click and queued as text, so a later
    // poll does not change what a waiting click sends.
    mCommand = online::SequenceCommand(static_cast<online::SequenceButton>(index), mPaused);
    pending_.push_back(mCommand);
    RunPending();
}

// Sends the queued commands in the order they were given. If the link is taken, the rest stay
// queued and pendingTimer_ calls this again every 50 ms; once the queue is empty the timer is
// stopped. After a dropped link the queue is discarded.
void frmOLSupSeq::RunPending() {
    QPointer<frmOLSupSeq> self(this);
    while (self && !pending_.empty()) {
        if (gLinkDropped != 0) {
            pending_.clear();
            break;
        }
        if (!LinkFree()) {
            pendingTimer_->start();  // a poll or another window is talking: send when the link is free
            return;
        }
        // Copied and removed before sending, so a call that comes in during the exchange cannot
        // send it twice, and the queue need not be touched afterwards, when the window may be
        // gone.
        const QString command = pending_.front();
        pending_.pop_front();
        LinkAction action(UserAction::SuperSequenceButton);  // each button pressed is the user's: a port failure is told for it
        SendCommand(command);  // the reply is not looked at: the next poll shows the new state
    }
    if (self) pendingTimer_->stop();
}

// Ends the view by hiding it, not unloading it. An open transaction is committed before the
// database is closed, and a later Form_Activate opens the database again.
void frmOLSupSeq::cmdDone_Click() {
    Timer1->stop();
    try {
        jet::Workspace& ws = ProjectWorkspace();
        if (ws.TransactionDepth() > 0) ws.CommitTrans();
    } catch (const jet::Error& e) {
        // The commit rolled its work back and closed the transaction; nothing else waits on it.
        qWarning("The super sequence view's transaction could not be committed: %s", qPrintable(e.Description()));
    }
    try {
        if (!gOnlineDB.IsNothing()) gOnlineDB.Close();
    } catch (const jet::Error&) {
    }
    // Reset even when Close failed, so the next OpenOnlineDatabaseIfNothing starts from Nothing
    // and opens afresh.
    gOnlineDB = jet::Database();
    QPointer<frmOLSupSeq> self(this);
    // Pending events may destroy the window, hence the test before Hide.
    events::DoEvents();
    if (!self) return;
    Hide();
    ui::SetMousePointer(ui::vbDefault);
}

void RegisterOnlineSuperSequenceForm() {
    if (forms::Forms::IsRegistered(QStringLiteral("frmOLSupSeq"))) return;
    forms::Forms::Register(QStringLiteral("frmOLSupSeq"), [] { return new frmOLSupSeq(); });
}

namespace {
// The comma expression runs the registration while static objects are initialised and yields true
// merely to give the constant a value. The form collection must therefore be usable that early.
[[maybe_unused]] const bool kOnlineSuperSequenceRegistered = (RegisterOnlineSuperSequenceForm(), true);
}  // namespace
