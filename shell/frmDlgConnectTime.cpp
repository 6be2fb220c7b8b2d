#include "shell/frmDlgConnectTime.h"

#include "app/Globals.h"
#include "app/NumberEntry.h"
#include "app/Preferences.h"
#include "link/SerialComm.h"
#include "platform/events.h"
#include "shell/KeyFilter.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <optional>

using events::TwipsToPixels;

namespace {
void Place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

// The boxes take their settings' ranges by the numbers' rule. A connecting time typed past its most
// is held at the most by the box's own rule (SetConnectionWaitTime), as it shows: " 60". A reply
// time-out past its most is refused whole, in words, the box showing what it held.
numbers::Form WaitForm() {
    numbers::Form form = prefs::NumberForm(prefs::kConnectionWaitTime);
    form.pastMost = numbers::PastMost::Kept;
    return form;
}
numbers::Form DelayForm() { return prefs::NumberForm(prefs::kCommunicationDelay); }

// The number a box's text holds by the rule, past the box's most too (400 nines are infinity);
// nothing for a text that holds none: empty, or a start of one.
std::optional<double> Typed(const QString& text, numbers::Form form) {
    form.most.reset();
    return numbers::Value(text, form);
}

// A connecting time within its range, from what the box holds (a text with no number is none: 0).
int WaitSeconds(const QString& text) {
    const double typed = Typed(text, WaitForm()).value_or(0);
    return static_cast<int>(std::clamp(typed, prefs::kConnectionWaitTime.least, prefs::kConnectionWaitTime.most));
}
}  // namespace

QString DelayText(float delay) {
    // Always a point as the decimal sign and never a power of ten (a tiny delay from the file), so
    // that the box takes back what it shows and reading it keeps the stored delay.
    QString text = QString::number(static_cast<double>(delay), 'f', 7);
    while (text.contains(QLatin1Char('.')) && (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.')))) text.chop(1);
    return text;
}

frmDlgConnectTime::frmDlgConnectTime() : forms::Form(QStringLiteral("frmDlgConnectTime"), false) {
    SetHelpContextID(990);
    setWindowFlag(Qt::Dialog);  // a dialog box: Escape closes it as its close box does
    setFixedSize(TwipsToPixels(5400), TwipsToPixels(3480));
    auto* frame1 = new QGroupBox(this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    Place(frame1, 120, 60, 5160, 1980);
    ChkNeedToWait_ = new QCheckBox(QStringLiteral("Need More Connecting Time"), frame1);
    ChkNeedToWait_->setObjectName(QStringLiteral("ChkNeedToWait"));
    Place(ChkNeedToWait_, 120, 180, 3600, 300);
    connect(ChkNeedToWait_, &QCheckBox::toggled, this, &frmDlgConnectTime::ChkNeedToWait_Click);
    auto* label0 = new QLabel(QStringLiteral("Connecting Timeout (Seconds)"), frame1);
    label0->setObjectName(QStringLiteral("Label1_0"));
    Place(label0, 120, 660, 3000, 285);
    TxtTime_ = new QLineEdit(QStringLiteral("0"), frame1);
    TxtTime_->setObjectName(QStringLiteral("TxtTime"));
    label0->setBuddy(TxtTime_);
    Place(TxtTime_, 3240, 630, 720, 330);
    connect(TxtTime_, &QLineEdit::textChanged, this, &frmDlgConnectTime::TxtTime_Change);
    numbers::Take(TxtTime_, WaitForm());
    SelectAllOnFocus(TxtTime_);
    UpDTime_ = new QWidget(frame1);
    UpDTime_->setObjectName(QStringLiteral("UpDTime"));
    Place(UpDTime_, 3960, 630, 255, 330);
    auto* upDown = new QVBoxLayout(UpDTime_);
    upDown->setContentsMargins(0, 0, 0, 0);
    upDown->setSpacing(0);
    for (int d : {1, -1}) {
        auto* b = new QToolButton(UpDTime_);
        b->setArrowType(d > 0 ? Qt::UpArrow : Qt::DownArrow);
        b->setAccessibleName(d > 0 ? QStringLiteral("Up") : QStringLiteral("Down"));
        b->setAutoRepeat(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        upDown->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, d] { UpDTime_Step(d); });
    }
    auto* clear = new QPushButton(QStringLiteral("&Clear"), frame1);
    clear->setObjectName(QStringLiteral("BtnClear"));
    Place(clear, 4320, 600, 720, 390);
    connect(clear, &QPushButton::clicked, this, &frmDlgConnectTime::BtnClear_Click);
    auto* label1 = new QLabel(QStringLiteral("Response Timeout    (Seconds)"), frame1);
    label1->setObjectName(QStringLiteral("Label1_1"));
    Place(label1, 120, 1260, 3000, 285);
    DelayTime_ = new QLineEdit(QStringLiteral("1"), frame1);
    DelayTime_->setObjectName(QStringLiteral("DelayTime"));
    label1->setBuddy(DelayTime_);
    Place(DelayTime_, 3240, 1230, 720, 330);
    connect(DelayTime_, &QLineEdit::textChanged, this, &frmDlgConnectTime::DelayTime_Change);
    numbers::Take(DelayTime_, DelayForm());
    SelectAllOnFocus(DelayTime_);

    chkLog_ = new QCheckBox(QStringLiteral(" Log Communciaiton.") + QString(38, QLatin1Char(' ')) +
                                QStringLiteral("This should only be used for troubleshooting."),
                            this);
    chkLog_->setObjectName(QStringLiteral("chkLog"));
    // The blanks push the second sentence onto its own line; here it wraps by the width.
    chkLog_->setText(QStringLiteral(" Log Communciaiton.\nThis should only be used for troubleshooting."));
    Place(chkLog_, 240, 2160, 4920, 540);
    connect(chkLog_, &QCheckBox::toggled, this, &frmDlgConnectTime::chkLog_Click);
    auto* done = new QPushButton(QStringLiteral("&Done"), this);
    done->setObjectName(QStringLiteral("BtnDone"));
    done->setDefault(true);
    Place(done, 4080, 2880, 1200, 420);
    connect(done, &QPushButton::clicked, this, &frmDlgConnectTime::BtnDone_Click);
    SetCaption(QStringLiteral("Connection or Communication Time"));
}

void frmDlgConnectTime::Form_Activate() {
    // The box shows the setting, and its handling runs once, whether or not the box changed.
    {
        const QSignalBlocker quiet(ChkNeedToWait_);
        ChkNeedToWait_->setChecked(NeedRedirectPort != 0);
    }
    ChkNeedToWait_Click();
    SetConnectionWaitTime(ConnectionWaitTime);
    DelayTime_->setText(DelayText(CommunicationDelay));  // its Change handling runs
    const QSignalBlocker quiet(chkLog_);
    chkLog_->setChecked(gCommLogEnabled != 0);
}

void frmDlgConnectTime::ChkNeedToWait_Click() {
    const bool ticked = ChkNeedToWait_->isChecked();
    TxtTime_->setEnabled(ticked);
    UpDTime_->setEnabled(ticked);
    if (!ticked) {
        TxtTime_->setText(QStringLiteral("0"));
        ConnectionWaitTime = 0;
    }
    NeedRedirectPort = ticked ? -1 : 0;
}

void frmDlgConnectTime::TxtTime_Change() {
    if (updatingTime) return;
    SetConnectionWaitTime(WaitSeconds(TxtTime_->text()));
}

void frmDlgConnectTime::SetConnectionWaitTime(int seconds) {
    updatingTime = true;
    ConnectionWaitTime = seconds;
    // The box's text holds the time to its range (a text past the most is the most).
    const double typed = Typed(TxtTime_->text(), WaitForm()).value_or(0);
    if (typed < prefs::kConnectionWaitTime.least) ConnectionWaitTime = static_cast<int>(prefs::kConnectionWaitTime.least);
    else if (typed > prefs::kConnectionWaitTime.most) ConnectionWaitTime = static_cast<int>(prefs::kConnectionWaitTime.most);
    // What the user is typing stays as typed, key by key (blanks, an empty box, a number being
    // written): the box is never written under their keys. A number past the range is held at its
    // most as the box shows it (" 60"); what the program puts shows the number text.
    const bool held = typed < prefs::kConnectionWaitTime.least || typed > prefs::kConnectionWaitTime.most;
    if (!TxtTime_->isModified() || held) TxtTime_->setText(prefs::NumberText(ConnectionWaitTime));
    // No window events run in here: a key typed meanwhile would change the box while its changes are
    // not read, and the box would show "31" beside a time of 3.
    updatingTime = false;
}

void frmDlgConnectTime::DelayTime_Change() {
    // The delay in use follows the box while it holds a number of its range (an empty box is the
    // default); a start of one ("." typed first) leaves it as it was until the box holds one.
    const QString text = DelayTime_->text();
    if (text.trimmed().isEmpty()) {
        CommunicationDelay = prefs::kDefaultCommunicationDelay;
    } else if (const std::optional<double> delay = numbers::Value(text, DelayForm())) {
        CommunicationDelay = static_cast<float>(*delay);
    }
    ComputeLinkTimeouts();
}

void frmDlgConnectTime::BtnClear_Click() {
    ChkNeedToWait_->setChecked(false);  // its handling runs when it was ticked
    TxtTime_->setText(prefs::NumberText(0));
}

void frmDlgConnectTime::chkLog_Click() { gCommLogEnabled = chkLog_->isChecked() ? 1 : 0; }

void frmDlgConnectTime::BtnDone_Click() { forms::Forms::Unload(this); }

void frmDlgConnectTime::UpDTime_Step(int delta) {
    const int value = std::clamp(WaitSeconds(TxtTime_->text()) + delta, static_cast<int>(prefs::kConnectionWaitTime.least),
                                 static_cast<int>(prefs::kConnectionWaitTime.most));
    TxtTime_->setText(QString::number(value));
}

static const bool connectTimeRegistered = [] {
    forms::Forms::Register(QStringLiteral("frmDlgConnectTime"), [] { return new frmDlgConnectTime(); });
    return true;
}();
