#include "online/frmSetTime.h"

#include "app/FormatTime.h"
#include "app/Globals.h"
#include "link/LinkPanels.h"
#include "link/MainLink.h"
#include "link/Protocol.h"
#include "link/SerialComm.h"
#include "online/StatusReaders.h"
#include "online/frmSystemStatus.h"
#include "platform/events.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "link/LinkPrompts.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

using events::TwipsToPixels;

namespace {
QString SetTimeRes(int id) { return LoadResString(id + gResOffset); }
}  // namespace

frmSetTime::frmSetTime() : forms::Form(QStringLiteral("frmSetTime"), false) {
    resize(TwipsToPixels(5400), TwipsToPixels(3000));
    setMinimumSize(size());  // the controls are placed, not laid out: the window keeps their room
    SetHelpContextID(1060);
    auto label = [this](const QString& name, int l, int t, int w, int h) {
        auto* lbl = new QLabel(this);
        lbl->setObjectName(name);
        lbl->setWordWrap(true);
        lbl->setGeometry(TwipsToPixels(l), TwipsToPixels(t), TwipsToPixels(w), TwipsToPixels(h));
        return lbl;
    };
    Label1 = label(QStringLiteral("Label1"), 120, 120, 5160, 500);
    Lbl_Time = label(QStringLiteral("Lbl_Time"), 120, 660, 2800, 450);
    Lbl_Date = label(QStringLiteral("Lbl_Date"), 120, 1140, 2800, 450);
    txtTime = new QLineEdit(this);
    txtTime->setObjectName(QStringLiteral("txtTime"));
    txtTime->setGeometry(TwipsToPixels(3000), TwipsToPixels(690), TwipsToPixels(2280), TwipsToPixels(330));
    txtDate = new QLineEdit(this);
    txtDate->setObjectName(QStringLiteral("txtDate"));
    txtDate->setGeometry(TwipsToPixels(3000), TwipsToPixels(1170), TwipsToPixels(2280), TwipsToPixels(330));
    Lbl_Time->setBuddy(txtTime);
    Lbl_Date->setBuddy(txtDate);
    txtTime->installEventFilter(this);
    txtDate->installEventFilter(this);
    Cmd_Sync = new QPushButton(this);
    Cmd_Sync->setObjectName(QStringLiteral("Cmd_Sync"));
    Cmd_Sync->setGeometry(TwipsToPixels(1200), TwipsToPixels(2100), TwipsToPixels(1500), TwipsToPixels(450));
    Cmd_Done = new QPushButton(this);
    Cmd_Done->setObjectName(QStringLiteral("Cmd_Done"));
    Cmd_Done->setGeometry(TwipsToPixels(2900), TwipsToPixels(2100), TwipsToPixels(1500), TwipsToPixels(450));
    Cmd_Sync->setAutoDefault(false);
    Cmd_Done->setDefault(true);  // Enter outside the two boxes (whose Enter is their own) presses Done
    connect(Cmd_Sync, &QPushButton::clicked, this, &frmSetTime::Cmd_Sync_Click);
    connect(Cmd_Done, &QPushButton::clicked, this, &frmSetTime::Cmd_Done_Click);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(60000);
    connect(Timer1, &QTimer::timeout, this, &frmSetTime::Timer1_Timer);
}

void frmSetTime::Form_Load() {
    SetCaption(SetTimeRes(400));
    Lbl_Time->setText(SetTimeRes(401));
    Lbl_Date->setText(SetTimeRes(402));
    Label1->setText(SetTimeRes(403));
    Cmd_Sync->setText(SetTimeRes(404));
    Cmd_Done->setText(SetTimeRes(901));
}

void frmSetTime::SetActiveViewPoll(bool on) {
    forms::Form* active = forms::Forms::ActiveChild();
    if (!active) return;
    const QString name = active->FormName();
    if (name != QLatin1String("frmSystemStatus") && name != QLatin1String("frmOLSupSeq") &&
        name != QLatin1String("frmOLPresets") && name != QLatin1String("frmOLEvents"))
        return;
    if (auto* t = active->findChild<QTimer*>(QStringLiteral("Timer1"))) {
        if (on) t->start();
        else t->stop();
    }
}

void frmSetTime::Form_Activate() {
    // The window activated again on its way out (a message box of Done closing after the window
    // hid) reads nothing and pauses nothing: the view below polls on.
    if (refreshing_ || finished_) return;
    QPointer<frmSetTime> self(this);
    txtTime->clear();
    txtDate->clear();
    ui::SetMousePointer(ui::vbHourglass);
    SetActiveViewPoll(false);
    MakeLinkReady();
    // A poll of the view below may still be talking: the clock is read once the link is free.
    if (gLinkBusy != 0) Link::Instance().WaitFor(5000, [] { return gLinkBusy == 0; });
    QString reply;
    {
        LinkAction opening(UserAction::SetClockReading);  // the user opened the window: its first read is the user's action
        reply = SendCommand(QLatin1String(proto::kReadClock));
    }
    if (!self) return;
    LoadDeviceClock(reply);
    if (QTimer* clock = ClockTimer()) clock->stop();
    txtTime->setEnabled(true);
    txtDate->setEnabled(true);
    Cmd_Sync->setEnabled(true);
    Timer1->start();
    ClockSynchronized = true;
    ClockEdited = false;
    ui::SetMousePointer(ui::vbDefault);
}

void frmSetTime::LoadDeviceClock(const QString& reply) {
    const std::optional<online::DeviceClock> clock = online::ParseDeviceClock(reply, gDeviceClockUnset != 0);
    if (!clock) return;
    txtTime->setText(online::ClockTimeText(clock->hour, clock->minute));
    ShowClockDate(clock->date);
    LastTimeText = txtTime->text();
    LastDateText = txtDate->text();
    SetPanelText("pnlTime", txtTime->text());
    SetPanelText("pnlDate", StatusDateText(clock->date));
}

void frmSetTime::ShowClockDate(const QDate& date) {
    ClockDate = date;
    ClockDateShown = online::ClockDateText(date);
    txtDate->setText(ClockDateShown);
}

void frmSetTime::Timer1_Timer() {
    Timer1->stop();
    if (gLinkDropped != 0) return;
    if (gLinkBusy == 0) {
        refreshing_ = true;
        txtTime->setEnabled(false);
        txtDate->setEnabled(false);
        Cmd_Sync->setEnabled(false);
        QPointer<frmSetTime> self(this);
        const QString reply = SendCommand(QLatin1String(proto::kReadClock));
        if (!self) return;
        refreshing_ = false;
        LoadDeviceClock(reply);
        txtTime->setEnabled(true);
        txtDate->setEnabled(true);
        Cmd_Sync->setEnabled(true);
    }
    if (isVisible()) Timer1->start();
}

void frmSetTime::AcceptTime() {
    // A text that is no time is told (the time normaliser's own message) and the device's time comes
    // back: what was typed is never turned into another time unasked.
    const QString normal = FormatTime(txtTime->text(), QString(), [](const QString& text) {
        TellLink(LinkPrompt::SetTimeNoTime, text, ui::vbInformation, QStringLiteral("Alert"));
    });
    const std::optional<int> minutes = normal.isEmpty() ? std::nullopt : online::ReadTypedTime(normal);
    txtTime->setText(minutes ? online::ClockTimeText(*minutes / 60, *minutes % 60) : LastTimeText);
}

void frmSetTime::AcceptDate() {
    if (txtDate->text().trimmed() == ClockDateShown && ClockDate.isValid()) {
        ClockEdited = false;  // the date shown is the one kept
        return;
    }
    const std::optional<QDate> d = online::ReadTypedDate(txtDate->text());
    if (!d) {
        TellLink(LinkPrompt::SetTimeNoDate, SetTimeRes(409));
        if (txtDate->text().trimmed().isEmpty()) {
            txtDate->setText(LastDateText);
            if (const std::optional<QDate> last = online::ReadTypedDate(LastDateText)) ShowClockDate(*last);
        }
        return;
    }
    ShowClockDate(*d);
    ClockEdited = false;
}

bool frmSetTime::eventFilter(QObject* watched, QEvent* event) {
    if (watched != txtTime && watched != txtDate) return forms::Form::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        ClockEdited = true;
        ClockSynchronized = false;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Taken now, once: the message a text that is no date brings takes the focus from the
            // box, and the box left must not take the same text again.
            ClockEdited = false;
            if (watched == txtTime) AcceptTime();
            else AcceptDate();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            static_cast<QLineEdit*>(watched)->clear();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && ClockEdited) {
        ClockEdited = false;
        if (watched == txtTime) AcceptTime();
        else AcceptDate();
    } else if (event->type() == QEvent::MouseButtonDblClick && watched == txtDate) {
        txtDate->setText(online::StripWeekdayName(txtDate->text()));
    }
    return forms::Form::eventFilter(watched, event);
}

void frmSetTime::Cmd_Sync_Click() {
    if (txtTime->text().trimmed().isEmpty()) {
        TellLink(LinkPrompt::SetTimeNoTime, QStringLiteral("Please enter a valid time."), ui::vbOKOnly, gAppTitle);
        txtTime->setText(LastTimeText);
        txtTime->setFocus();
        return;
    }
    if (txtDate->text().trimmed().isEmpty()) {
        TellLink(LinkPrompt::SetTimeNoDate, QStringLiteral("Please enter a valid date."), ui::vbOKOnly, gAppTitle);
        txtDate->setText(LastDateText);
        txtDate->setFocus();
        return;
    }
    const std::optional<int> minutes = online::ReadTypedTime(txtTime->text());
    if (!minutes) {
        TellLink(LinkPrompt::SetTimeNoTime, QStringLiteral("Please enter a valid time."), ui::vbOKOnly, gAppTitle);
        txtTime->setText(LastTimeText);
        txtTime->setFocus();
        return;
    }
    // The date sent is the one the box shows: a text typed since the date was kept is read now, and
    // one that is no date sends nothing.
    QDate date = ClockDate;
    if (txtDate->text().trimmed() != ClockDateShown || !date.isValid()) {
        const std::optional<QDate> typed = online::ReadTypedDate(txtDate->text());
        if (!typed) {
            TellLink(LinkPrompt::SetTimeNoDate, SetTimeRes(409));
            txtDate->setFocus();
            return;
        }
        date = *typed;
    }
    QPointer<frmSetTime> self(this);
    // The user's own action: a port failure is told for it even when a poll told it before.
    LinkAction action(UserAction::SetClockSynchronize);
    // A poll still talking finishes first; the clock is then sent, never dropped.
    if (gLinkBusy != 0) Link::Instance().WaitFor(5000, [] { return gLinkBusy == 0; });
    const bool linkBusy = gLinkBusy != 0;
    const int weekday = date.dayOfWeek() % 7 + 1;  // Sunday 1 .. Saturday 7
    const QString reply = SendCommand(
        proto::SetClock(*minutes / 60, *minutes % 60, date.month(), date.day(), date.year() % 100, weekday));
    if (!self) return;
    // Only a reply that says so counts as set: a busy, silent or refusing device changes nothing,
    // and the user is told so (a drop has told it already, and closed this window).
    if (!online::ClockSetAccepted(reply)) {
        if (gLinkDropped != 0) return;
        TellLink(LinkPrompt::SetTimeNotSet, online::ClockNotSetText(reply, linkBusy, action.FailureTold()),
                 ui::vbOKOnly | ui::vbExclamation, gAppTitle);
        return;
    }
    // The boxes, the message and the status bar name what was sent.
    txtTime->setText(online::ClockTimeText(*minutes / 60, *minutes % 60));
    ShowClockDate(date);
    LastTimeText = txtTime->text();
    LastDateText = txtDate->text();
    ClockEdited = false;
    ClockSynchronized = true;
    SetPanelText("pnlTime", txtTime->text());
    SetPanelText("pnlDate", StatusDateText(date));
    TellLink(LinkPrompt::SetTimeSet, SetTimeRes(407) + txtTime->text() + QStringLiteral("  ") + txtDate->text(), ui::vbOKOnly, gAppTitle);
}

void frmSetTime::FinishSteps() {
    if (QTimer* clock = ClockTimer()) clock->start();
    Timer1->stop();
    finished_ = true;
    Hide();
}

void frmSetTime::showEvent(QShowEvent* event) {
    finished_ = false;  // opened again
    forms::Form::showEvent(event);
}

void frmSetTime::Cmd_Done_Click() {
    QPointer<frmSetTime> self(this);
    // A box left by the click still accepts what was typed.
    if (ClockEdited) {
        if (txtTime->hasFocus()) AcceptTime();
        else if (txtDate->hasFocus()) AcceptDate();
        ClockEdited = false;
    }
    if (!self) return;
    if (ClockSynchronized) {
        FinishSteps();
    } else {
        const LinkAnswer answer = AskLink(LinkPrompt::SetTimeSyncQuestion, SetTimeRes(406), ui::vbYesNoCancel | ui::vbExclamation, gAppTitle);
        if (!self) return;
        // A drop while it was up closed it and this window: nothing more is done for it.
        if (answer.Stopped()) return;
        if (answer.Is(ui::vbYes)) {
            Cmd_Sync_Click();
            if (!self) return;
            events::DoEvents();
            if (!self) return;
            if (ClockSynchronized) FinishSteps();
        } else if (answer.Is(ui::vbNo)) {
            FinishSteps();
        }
    }
    Timer1->stop();
    SetActiveViewPoll(true);
}

void frmSetTime::Form_QueryUnload(int& cancel, int unloadMode) {
    if (unloadMode != forms::vbFormControlMenu) return;
    Cmd_Done_Click();
    if (isVisible()) cancel = 1;  // Done kept the window open (Cancel, or a failed synchronization)
}

void RegisterSetTimeForm() {
    if (forms::Forms::IsRegistered(QStringLiteral("frmSetTime"))) return;
    forms::Forms::Register(QStringLiteral("frmSetTime"), [] { return new frmSetTime(); });
}

namespace {
[[maybe_unused]] const bool kSetTimeRegistered = (RegisterSetTimeForm(), true);
}  // namespace
