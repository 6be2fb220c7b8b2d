#include "online/frmOLEvents.h"

#include "app/Globals.h"
#include "app/UserLocale.h"
#include "link/Protocol.h"
#include "link/SerialComm.h"
#include "online/StatusReaders.h"
#include "online/frmSystemStatus.h"
#include "platform/events.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "project/ProjectGlobals.h"
#include "schedules/Rs232.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTimer>

using events::TwipsToPixels;

namespace {

QString EventsRes(int id, const char* fallback) {
    const QString text = LoadResString(id + gResOffset);
    return text.isEmpty() ? QString::fromLatin1(fallback) : text;
}

constexpr int kClockInterval = 60000;
constexpr int kClockRetry = 1000;  // the link was busy: the clock is asked again soon

}  // namespace

// ---- The grid's model ---------------------------------------------------------------------------

EventsGridModel::EventsGridModel(jet::DataControl* source, std::function<std::optional<online::SunTimes>()> sun,
                                 QObject* parent)
    : jet::RecordsetModel(source, parent), sun_(std::move(sun)) {
    SetColumns({{QStringLiteral("Index"), QStringLiteral("Index"), true},
                {QString(), QStringLiteral("Time"), true},
                {QStringLiteral("Time"), QStringLiteral("Time"), true},
                {QStringLiteral("Schedule"), QStringLiteral("Schedule"), true},
                {QStringLiteral("Type"), QStringLiteral("Type"), true},
                {QStringLiteral("Script"), QStringLiteral("Script"), true},
                {QStringLiteral("CommandID"), QStringLiteral("Action"), true},
                {QStringLiteral("DeviceID"), QStringLiteral("Korvan Units"), true}});
}

int EventsGridModel::FieldOf(int row, int column) const {
    return jet::RecordsetModel::data(index(row, column), Qt::EditRole).toInt();
}

QVariant EventsGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return jet::RecordsetModel::data(index, role);
    switch (index.column()) {
    case 1: return online::EventTimeText(FieldOf(index.row(), 4), FieldOf(index.row(), 2), sun_ ? sun_() : std::nullopt);
    case 6: return online::EventActionText(FieldOf(index.row(), 6));
    case 7: return online::EventUnitsText(FieldOf(index.row(), 7), FieldOf(index.row(), 6));
    default: return jet::RecordsetModel::data(index, role);
    }
}

void EventsGridModel::SunTimesChanged() {
    if (rowCount() > 0) emit dataChanged(index(0, 1), index(rowCount() - 1, 1), {Qt::DisplayRole});
}

// ---- The window ---------------------------------------------------------------------------------

frmOLEvents::frmOLEvents() : forms::Form(QStringLiteral("frmOLEvents"), true) {
    resize(TwipsToPixels(7200), TwipsToPixels(5700));
    setMinimumSize(size());  // the controls are placed, not laid out: the window keeps their room
    SetCaption(QStringLiteral("System Events"));
    SetHelpContextID(1110);
    auto label = [this](QWidget* parent, const QString& name, int l, int t, int w, int h) {
        auto* lbl = new QLabel(parent);
        lbl->setObjectName(name);
        lbl->setTextFormat(Qt::PlainText);
        lbl->setGeometry(TwipsToPixels(l), TwipsToPixels(t), TwipsToPixels(w), TwipsToPixels(h));
        return lbl;
    };
    auto panel = [&](const QString& name, int t) {
        QLabel* p = label(this, name, 120, t, 1800, 330);
        p->setFrameShape(QFrame::Panel);
        p->setFrameShadow(QFrame::Raised);
        return p;
    };
    SunrisePnl = panel(QStringLiteral("SunrisePnl"), 120);
    SunsetPnl = panel(QStringLiteral("SunsetPnl"), 510);
    RiseTimeLbl = label(this, QStringLiteral("RiseTimeLbl"), 2040, 150, 1500, 300);
    SetTimeLbl = label(this, QStringLiteral("SetTimeLbl"), 2040, 540, 1500, 300);
    lblTime = label(this, QStringLiteral("lblTime"), 3720, 150, 3360, 300);
    lblDate = label(this, QStringLiteral("lblDate"), 3720, 540, 3360, 300);
    lblTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblDate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    tabEventType = new QTabBar(this);
    tabEventType->setObjectName(QStringLiteral("tabEventType"));
    tabEventType->setGeometry(TwipsToPixels(120), TwipsToPixels(960), TwipsToPixels(6960), TwipsToPixels(380));
    for (int i = 0; i < 3; ++i) tabEventType->addTab(QString());

    dataEvents = new jet::DataControl(QStringLiteral("dataEvents"), this);
    tdbgridEvents = new QTableView(this);
    tdbgridEvents->setObjectName(QStringLiteral("tdbgridEvents"));
    tdbgridEvents->setAccessibleName(QStringLiteral("Events"));
    tdbgridEvents->setGeometry(TwipsToPixels(120), TwipsToPixels(1340), TwipsToPixels(6960), TwipsToPixels(3360));
    tdbgridEvents->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tdbgridEvents->setSelectionBehavior(QAbstractItemView::SelectRows);
    tdbgridEvents->setSelectionMode(QAbstractItemView::SingleSelection);
    tdbgridEvents->verticalHeader()->setVisible(false);
    tdbgridEvents->verticalHeader()->setDefaultSectionSize(tdbgridEvents->fontMetrics().height() + 8);
    model = new EventsGridModel(dataEvents, [this] { return sun_; }, this);
    tdbgridEvents->setModel(model);
    for (int c : {0, 2, 3, 4, 5}) tdbgridEvents->setColumnHidden(c, true);
    tdbgridEvents->setColumnWidth(1, TwipsToPixels(1300));
    tdbgridEvents->setColumnWidth(6, TwipsToPixels(2800));
    tdbgridEvents->horizontalHeader()->setStretchLastSection(true);

    LegendPnl = new QFrame(this);
    LegendPnl->setObjectName(QStringLiteral("LegendPnl"));
    LegendPnl->setFrameShape(QFrame::Panel);
    LegendPnl->setFrameShadow(QFrame::Sunken);
    LegendPnl->setGeometry(TwipsToPixels(120), TwipsToPixels(4860), TwipsToPixels(4200), TwipsToPixels(420));
    Label1 = label(LegendPnl, QStringLiteral("Label1"), 90, 60, 4000, 300);
    LegendPnl->hide();

    cmdDone = new QPushButton(this);
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    cmdDone->setGeometry(TwipsToPixels(5760), TwipsToPixels(4830), TwipsToPixels(1320), TwipsToPixels(480));
    connect(cmdDone, &QPushButton::clicked, this, &frmOLEvents::cmdDone_Click);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kClockInterval);
    connect(Timer1, &QTimer::timeout, this, &frmOLEvents::Timer1_Timer);
}

void frmOLEvents::Form_Load() {
    SetCaption(QStringLiteral("Today's Events"));
    SunrisePnl->setText(QLatin1Char(' ') + EventsRes(101, "Sunrise Today:"));
    SunsetPnl->setText(QLatin1Char(' ') + EventsRes(102, "Sunset Today:"));
    tabEventType->setTabText(0, EventsRes(103, "Time of Day"));
    tabEventType->setTabText(1, EventsRes(104, "Astronomic"));
    tabEventType->setTabText(2, EventsRes(105, "Both"));
    Label1->setText(EventsRes(112, "* Indicates Sunrise/Sunset Events"));
    cmdDone->setText(EventsRes(901, "&Done"));
    // Both lists at first; the tab's handler runs for every later choice.
    {
        const QSignalBlocker block(tabEventType);
        tabEventType->setCurrentIndex(mTab);
    }
    LegendPnl->setVisible(mTab != 0);
    connect(tabEventType, &QTabBar::currentChanged, this, &frmOLEvents::tabEventType_Click, Qt::UniqueConnection);
}

void frmOLEvents::Form_Activate() {
    if (reading_) return;  // activated again from inside this activation's own exchanges
    reading_ = true;
    QPointer<frmOLEvents> self(this);
    ui::SetMousePointer(ui::vbHourglass);
    Timer1->stop();
    try {
        if (gOnlineDB.IsNothing()) gOnlineDB = ProjectWorkspace().OpenDatabase(gOnlineDBPath);
    } catch (const std::exception&) {
        // No online database: the device is read and the grid shows what it held.
    }
    if (dataEvents->DatabaseName().isEmpty()) dataEvents->SetDatabaseName(gOnlineDBPath);
    // Another exchange may still run (a poll of the view below): the reading waits for it.
    if (gLinkBusy != 0 && gLinkDropped == 0) Link::Instance().WaitFor(5000, [] { return gLinkBusy == 0; });
    MakeLinkReady();
    if (!self) return;
    {
        LinkAction reading(UserAction::EventsReading);  // the user came to the window: its reading is theirs
        if (gLinkDropped == 0) GetSunTimes();
        if (!self) return;
        if (gLinkDropped == 0) GetOLEvents();
        if (!self) return;
    }
    reading_ = false;
    tdbgridEvents->viewport()->update();
    ui::SetMousePointer(ui::vbDefault);
    if (gLinkDropped != 0) {
        QTimer::singleShot(0, [self] {
            if (self && !self->IsUnloaded()) forms::Forms::Unload(self.data());
        });
        return;
    }
    // The clock shows at once and then each minute while the view is active.
    Timer1_Timer();
}

void frmOLEvents::Form_Deactivate() { Timer1->stop(); }

bool frmOLEvents::GetSunTimes() {
    const std::optional<online::SunTimes> sun = online::ReadSunTimes();
    if (!sun) return false;
    sun_ = sun;
    RiseTimeLbl->setText(FormatTimeOfDay(sun->sunrise));
    SetTimeLbl->setText(FormatTimeOfDay(sun->sunset));
    model->SunTimesChanged();
    return true;
}

bool frmOLEvents::GetOLEvents() {
    QPointer<frmOLEvents> self(this);
    const std::optional<int> schedule = online::ReadRunningSchedule();
    if (!self || !schedule) return false;  // no answer: the view keeps what it showed
    if (*schedule < 1 || *schedule > 4) {
        // No day schedule runs: the caption names it and no events are shown.
        mSchedule = *schedule;
        SetCaption(online::EventsCaption(mSchedule));
        ApplyRecordSource();
        return false;
    }
    const std::optional<std::vector<online::OnlineEvent>> events = online::ReadScheduleEvents(*schedule);
    if (!self || !events) return false;  // a list read in part replaces nothing
    if (gOnlineDB.IsNothing()) return false;
    try {
        online::WriteScheduleRows(gOnlineDB, *schedule, *events);
    } catch (const std::exception&) {
        return false;  // the rows stay as they were (the transaction was rolled back)
    }
    mSchedule = *schedule;
    SetCaption(online::EventsCaption(mSchedule));
    ApplyRecordSource();
    return true;
}

void frmOLEvents::ApplyRecordSource() {
    dataEvents->SetRecordSource(online::EventsRecordSource(mSchedule, mTab));
    if (dataEvents->DatabaseName().isEmpty()) return;
    try {
        dataEvents->Refresh();
    } catch (const std::exception&) {
        // The online database cannot be read now: the grid shows nothing until the next reading.
    }
}

void frmOLEvents::tabEventType_Click(int tab) {
    if (tab < 0 || tab > 2) return;
    ui::SetMousePointer(ui::vbHourglass);
    mTab = tab;
    if (tab == 0) {
        LegendPnl->hide();
    } else {
        Label1->setText(EventsRes(112, "* Indicates Sunrise/Sunset Events"));
        LegendPnl->show();
    }
    ApplyRecordSource();
    ui::SetMousePointer(ui::vbDefault);
}

bool frmOLEvents::MayRun() const {
    if (isHidden() || IsUnloaded() || gTerminalOpen != 0 || gLinkDropped != 0) return false;
    if (QApplication::activeModalWidget()) return false;  // the set-clock window restarts the timer when done
    forms::Form* active = forms::Forms::ActiveChild();
    return active == nullptr || active == this;
}

void frmOLEvents::Timer1_Timer() {
    Timer1->stop();
    if (gLinkDropped != 0) return;
    if (gLinkBusy != 0 || gTerminalOpen != 0) {
        // Never a second exchange: the clock is asked again once the link is free.
        if (MayRun()) Timer1->start(kClockRetry);
        return;
    }
    QPointer<frmOLEvents> self(this);
    const QString reply = SendCommand(QLatin1String(proto::kReadClock));
    if (!self) return;
    ShowDeviceClock(reply);
    Timer1->setInterval(kClockInterval);
    if (MayRun()) Timer1->start();
}

void frmOLEvents::ShowDeviceClock(const QString& reply) {
    const std::optional<online::DeviceClock> clock = online::ParseDeviceClock(reply, false);
    if (!clock) return;
    // The same clock style as the event times and the sun times beside it.
    lblTime->setText(FormatTimeOfDay(clock->hour * 60 + clock->minute));
    lblDate->setText(UserLocale().toString(clock->date, QLocale::LongFormat));
}

void frmOLEvents::ReleaseOnlineDatabase() {
    // The handle is let go, not closed: a view that copied it keeps working until its own
    // activation opens the database again.
    gOnlineDB = jet::Database();
}

void frmOLEvents::cmdDone_Click() {
    Timer1->stop();
    ReleaseOnlineDatabase();
    events::DoEvents();
    forms::Forms::Unload(this);
}

void frmOLEvents::Form_QueryUnload(int& cancel, int unloadMode) {
    (void)cancel;
    (void)unloadMode;
    Timer1->stop();
    ReleaseOnlineDatabase();
}

void frmOLEvents::Form_Unload(int& cancel) {
    Timer1->stop();
    dataEvents->SetDatabaseName(QString());
    dataEvents->Refresh();  // the grid lets its rows go with the database
    cancel = gKeepFormsOpen ? -1 : 0;
    // A project save keeps the view open: its rows come back once the save has run.
    if (cancel) QTimer::singleShot(0, this, &frmOLEvents::ReattachRows);
}

void frmOLEvents::ReattachRows() {
    if (IsUnloaded()) return;
    if (gKeepFormsOpen) {  // still inside the save: look again shortly
        QTimer::singleShot(50, this, &frmOLEvents::ReattachRows);
        return;
    }
    if (dataEvents->DatabaseName().isEmpty()) dataEvents->SetDatabaseName(gOnlineDBPath);
    ApplyRecordSource();
}

void RegisterEventsForm() {
    if (forms::Forms::IsRegistered(QStringLiteral("frmOLEvents"))) return;
    forms::Forms::Register(QStringLiteral("frmOLEvents"), [] { return new frmOLEvents(); });
}

namespace {
[[maybe_unused]] const bool kEventsRegistered = (RegisterEventsForm(), true);
}  // namespace
