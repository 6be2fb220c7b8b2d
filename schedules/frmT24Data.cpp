#include "schedules/frmT24Data.h"

#include "app/NumberEntry.h"
#include "app/Strings.h"
#include "platform/events.h"
#include "platform/keys.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "project/ProjectGlobals.h"
#include "project/FieldRanges.h"

#include <QApplication>
#include <QPointer>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QValidator>
#include <algorithm>

int ClampT24Timeout(int minutes) {
    if (minutes >= 120) return 120;
    if (minutes < 3) return 2;
    return minutes;
}

bool HasAfterHoursEvents(jet::Database db) {
    const QVariant n = db.Lookup(QStringLiteral("SELECT COUNT(*) FROM Events WHERE CommandID = 40 OR CommandID = 41"));
    return vb::NzInt(n) > 0;
}

namespace {

const char* const kSql = "Select T24ModeEnabled, T24ModeScene, T24ModeTimer From SysData";

constexpr int kLeastTimeout = fields::kAfterHoursTimeout.span.least;
constexpr int kMostTimeout = fields::kAfterHoursTimeout.span.most;

// The hour and minute boxes take whole numbers by the numbers' rule, and no digit or pasted text
// that would carry the timeout beyond two hours (the box beeps): nothing typed is held at the limit
// unasked.
class TimeoutDigits : public numbers::Validator {
public:
    TimeoutDigits(QLineEdit* other, bool hours, QObject* parent) : numbers::Validator(BoxForm(hours), parent), other_(other), hours_(hours) {}
    State validate(QString& input, int& pos) const override {
        if (numbers::Validator::validate(input, pos) == Invalid) return Invalid;
        const int mine = BoxMinutes(input), theirs = BoxMinutes(other_->text());
        return (hours_ ? mine * 60 + theirs : theirs * 60 + mine) <= kMostTimeout ? Acceptable : Invalid;
    }
    // What a box holds, in its own unit; a number past the longest timeout counts as just past it.
    static int BoxMinutes(const QString& text) {
        return static_cast<int>(std::min(numbers::Value(text, numbers::Whole()).value_or(0), kMostTimeout + 1.0));
    }
    static numbers::Form BoxForm(bool hours) {
        numbers::Form form = numbers::Whole();
        form.takes = QStringLiteral("a number of %1 that, with the %2 beside it, makes a timeout of 2 minutes to 2 hours")
                         .arg(hours ? QStringLiteral("hours") : QStringLiteral("minutes"), hours ? QStringLiteral("minutes") : QStringLiteral("hours"));
        return form;
    }

private:
    QLineEdit* other_;
    bool hours_;
};

}  // namespace

frmT24Data::frmT24Data() : forms::Form(QStringLiteral("frmT24Data"), true) {
    SetHelpContextID(1190);
    ChkEnableT24 = new QCheckBox(QStringLiteral("Enable After Hours Mode"), this);
    ChkEnableT24->setObjectName(QStringLiteral("ChkEnableT24"));
    ChkEnableT24->setGeometry(12, 10, 260, 22);

    auto* frameScene = new QGroupBox(QStringLiteral("After Hours Mode Scene"), this);
    frameScene->setObjectName(QStringLiteral("FrameScene"));
    frameScene->setGeometry(12, 40, 260, 60);
    cmbScene = new QComboBox(frameScene);
    cmbScene->setObjectName(QStringLiteral("cmbScene"));
    cmbScene->setGeometry(12, 24, 236, 26);

    auto* frameTime = new QGroupBox(QStringLiteral("After Hour Timeout Time"), this);
    frameTime->setObjectName(QStringLiteral("FrameTime"));
    frameTime->setGeometry(12, 108, 260, 64);
    Txthour = new QLineEdit(QStringLiteral("2"), frameTime);
    Txthour->setObjectName(QStringLiteral("Txthour"));
    Txthour->setMaxLength(1);
    Txthour->setGeometry(12, 26, 30, 24);
    UpDHour = new numbers::SpinBox(frameTime);
    UpDHour->setObjectName(QStringLiteral("UpDHour"));
    UpDHour->setRange(0, 2);
    UpDHour->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    UpDHour->setGeometry(42, 26, 18, 24);
    auto* l1 = new QLabel(QStringLiteral("hours"), frameTime);
    l1->setObjectName(QStringLiteral("Label1"));
    l1->setGeometry(66, 28, 50, 20);
    l1->setBuddy(Txthour);
    UpDHour->setAccessibleName(QStringLiteral("Hours Up Down"));
    TxtMinute = new QLineEdit(QStringLiteral("0"), frameTime);
    TxtMinute->setObjectName(QStringLiteral("TxtMinute"));
    TxtMinute->setMaxLength(2);
    TxtMinute->setGeometry(124, 26, 34, 24);
    UpDMinute = new numbers::SpinBox(frameTime);
    UpDMinute->setObjectName(QStringLiteral("UpDMinute"));
    UpDMinute->setRange(0, 59);
    UpDMinute->setGeometry(158, 26, 18, 24);
    auto* l2 = new QLabel(QStringLiteral("minutes"), frameTime);
    l2->setObjectName(QStringLiteral("Label2"));
    l2->setGeometry(182, 28, 60, 20);
    l2->setBuddy(TxtMinute);
    UpDMinute->setAccessibleName(QStringLiteral("Minutes Up Down"));

    cmdDone = new QPushButton(QStringLiteral("&Done"), this);
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    cmdDone->setGeometry(172, 182, 100, 28);
    setFixedSize(284, 220);

    // After-hours mode follows the box, however it changed; the window's own filling is held back by
    // mLoading.
    connect(ChkEnableT24, &QCheckBox::toggled, this, [this] { ChkEnableT24_Click(); });
    connect(cmbScene, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (mLoading || index < 0) return;
        mT24Scene = cmbScene->itemData(index).toInt();
        mChanged = true;
        gSaved = vb::False;
    });
    connect(Txthour, &QLineEdit::textChanged, this, [this] { TimeChanged(); });
    connect(TxtMinute, &QLineEdit::textChanged, this, [this] { TimeChanged(); });
    // The up-down controls step their box's number.
    connect(UpDHour, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        if (!mLoading && !mSettingTime) Txthour->setText(QString::number(v));
    });
    connect(UpDMinute, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        if (!mLoading && !mSettingTime) TxtMinute->setText(QString::number(v));
    });
    connect(cmdDone, &QPushButton::clicked, this, [this] {
        BeginUserAction();
        forms::Forms::Unload(this);
    });
    numbers::Take(Txthour, new TimeoutDigits(TxtMinute, true, Txthour));
    numbers::Take(TxtMinute, new TimeoutDigits(Txthour, false, TxtMinute));
    // An up-down control types its box's number: it refuses in its box's words.
    static_cast<numbers::SpinBox*>(UpDHour)->SetTakes(TimeoutDigits::BoxForm(true).takes);
    static_cast<numbers::SpinBox*>(UpDMinute)->SetTakes(TimeoutDigits::BoxForm(false).takes);
    for (QLineEdit* box : {Txthour, TxtMinute}) box->installEventFilter(this);
    UpDHour->installEventFilter(this);
    UpDMinute->installEventFilter(this);
}

void frmT24Data::Form_Load() {
    SetCaption(QStringLiteral("After Hours Mode"));
    mChanged = false;
    if (!gProjectDB.IsNothing()) mT24RS = gProjectDB.OpenRecordset(QLatin1String(kSql), jet::dbOpenDynaset);
    for (int i = 1; i <= 17; ++i)
        cmbScene->addItem(QStringLiteral("SCENE ") + (i == 17 ? QStringLiteral("OFF") : QString::number(i)), i == 17 ? 0 : i);
}

void frmT24Data::EnableT24Controls(bool enabled) {
    for (QWidget* w : {static_cast<QWidget*>(Txthour), static_cast<QWidget*>(TxtMinute), static_cast<QWidget*>(UpDHour),
                       static_cast<QWidget*>(UpDMinute), static_cast<QWidget*>(cmbScene)})
        w->setEnabled(enabled);
}

void frmT24Data::Form_Activate() {
    if (gProjectDB.IsNothing()) return;
    try {
        // A window kept open over a refused write outlives the working copy a save reopened.
        if (mT24RS.IsGone()) mT24RS = gProjectDB.OpenRecordset(QLatin1String(kSql), jet::dbOpenDynaset);
    } catch (const vb::Error&) {
        return;
    }
    mLoading = true;
    // Settings whose write was refused stay as the user left them; otherwise the row is read again.
    if (!mChanged) {
        try {
            mT24RS.Requery();
            mT24RS.MoveFirst();
            mT24Enabled = vb::NzInt(mT24RS.Value(QStringLiteral("T24ModeEnabled")), 0);
            mT24Scene = vb::NzInt(mT24RS.Value(QStringLiteral("T24ModeScene")), 15);
            mT24Timer = vb::NzInt(mT24RS.Value(QStringLiteral("T24ModeTimer")), 120);
        } catch (const vb::Error&) {
        }
    }
    ChkEnableT24->setChecked(mT24Enabled != 0);
    const int found = cmbScene->findData(mT24Scene);
    if (found >= 0) cmbScene->setCurrentIndex(found);
    Txthour->setText(QString::number(mT24Timer / 60));
    TxtMinute->setText(QString::number(mT24Timer % 60));
    UpDHour->setValue(std::clamp(mT24Timer / 60, 0, 2));
    UpDMinute->setValue(mT24Timer % 60);
    EnableT24Controls(mT24Enabled != 0);
    mLoading = false;
}

void frmT24Data::ChkEnableT24_Click() {
    if (mLoading) return;
    if (!ChkEnableT24->isChecked()) {
        bool found = false;
        try {
            found = HasAfterHoursEvents(gProjectDB);
        } catch (const vb::Error&) {
        }
        if (found) {
            const QSignalBlocker block(ChkEnableT24);
            ChkEnableT24->setChecked(true);
            ui::MsgBox(RS(1059, "There are After Hours Mode events in the schedule. Please delete After Hours Mode events "
                                "before disabling  After Hours Mode."),
                       ui::vbOKOnly);
            return;
        }
    }
    mT24Enabled = ChkEnableT24->isChecked() ? 1 : 0;
    mT24Scene = 15;
    mT24Timer = 120;
    SetT24Timeout(120);
    cmbScene->setCurrentIndex(14);
    EnableT24Controls(ChkEnableT24->isChecked());
    mChanged = true;
    gSaved = vb::False;
}

void frmT24Data::SetT24Timeout(int minutes) {
    mSettingTime = true;
    typedShort_ = false;
    mT24Timer = ClampT24Timeout(minutes);
    // A box that shows its number already keeps its text, caret and undo (a blank typed after the
    // number too, so that a digit after the blank is refused rather than joined to it).
    for (const auto& [box, n] : {std::pair{Txthour, mT24Timer / 60}, std::pair{TxtMinute, mT24Timer % 60}})
        if (box->text().trimmed() != QString::number(n)) box->setText(QString::number(n));
    UpDHour->setValue(mT24Timer / 60);
    UpDMinute->setValue(mT24Timer % 60);
    mSettingTime = false;
}

int frmT24Data::TypedTimeout() const {
    return TimeoutDigits::BoxMinutes(Txthour->text()) * 60 + TimeoutDigits::BoxMinutes(TxtMinute->text());
}

void frmT24Data::TimeChanged() {
    if (mLoading || mSettingTime) return;
    const int total = TypedTimeout();
    mChanged = true;
    gSaved = vb::False;
    if (total < kLeastTimeout) {
        // Still being typed (a box emptied to type it anew): the boxes stay as typed, and leaving them
        // tells the least timeout in words.
        mT24Timer = kLeastTimeout;
        typedShort_ = true;
        return;
    }
    SetT24Timeout(total);
}

void frmT24Data::TimeoutBoxLeft() {
    if (mLoading || mSettingTime || !typedShort_ || TypedTimeout() >= kLeastTimeout) return;
    SetT24Timeout(kLeastTimeout);
    ui::MsgBox(QStringLiteral("The after-hours timeout is at least 2 minutes: it is set to 0 hours 2 minutes."),
               ui::vbOKOnly + ui::vbInformation);
}

void frmT24Data::SaveT24Data() {
    if (gProjectDB.IsNothing()) return;
    if (mT24RS.IsGone()) mT24RS = gProjectDB.OpenRecordset(QLatin1String(kSql), jet::dbOpenDynaset);
    mT24RS.MoveFirst();
    mT24RS.Edit();
    mT24RS.SetValue(QStringLiteral("T24ModeEnabled"), mT24Enabled);
    mT24RS.SetValue(QStringLiteral("T24ModeScene"), mT24Scene);
    mT24RS.SetValue(QStringLiteral("T24ModeTimer"), mT24Timer);
    mT24RS.Update();
    gSaved = vb::False;
    mChanged = false;
}

bool frmT24Data::StoreChanges() {
    try {
        SaveT24Data();
        mRefusal.Clear();
        return true;
    } catch (const vb::Error& e) {
        mT24RS.CancelPendingEdit();
        // The settings stay shown and the project unsaved (a save under way does not call it saved);
        // the same refused settings are told once, not at every window switch.
        mRefusal.Tell({QString::number(mT24Enabled), QString::number(mT24Scene), QString::number(mT24Timer)},
                      QStringLiteral("The after-hours settings"), e);
        return false;
    }
}

void frmT24Data::WritePendingEdits() {
    if (mChanged) StoreChanges();
}

void frmT24Data::Form_Deactivate() {
    if (!mChanged || mLoading) return;
    StoreChanges();
}

void frmT24Data::Form_QueryUnload(int& cancel, int unloadMode) {
    cancel = 0;
    if (unloadMode == forms::vbFormControlMenu) BeginUserAction();
}

void frmT24Data::Form_Unload(int& cancel) {
    cancel = 0;
    if (!mChanged) return;
    // A save takes the window down once its settings are stored; settings it could not store keep
    // it open (Done, the close box and a save alike), so they are not lost with it.
    if (!StoreChanges()) cancel = EditorUnloadCancel(true);
}

bool frmT24Data::eventFilter(QObject* watched, QEvent* event) {
    // The keys themselves are judged by the boxes' validators (digits only, at most two hours), so
    // Tab, Ctrl+A and Ctrl+Z work in them as in any box.
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && event->type() == QEvent::FocusIn) QTimer::singleShot(0, box, [box] { box->selectAll(); });
    if (event->type() == QEvent::FocusOut) {
        // Told when the focus has left the timeout's boxes and their up-down controls, not on the way
        // from the hours to the minutes.
        QTimer::singleShot(0, this, [self = QPointer<frmT24Data>(this)] {
            if (!self) return;
            QWidget* now = self->focusWidget();
            for (QWidget* w : {static_cast<QWidget*>(self->Txthour), static_cast<QWidget*>(self->TxtMinute),
                               static_cast<QWidget*>(self->UpDHour), static_cast<QWidget*>(self->UpDMinute)})
                if (now && (now == w || w->isAncestorOf(now))) return;
            self->TimeoutBoxLeft();
        });
    }
    return forms::Form::eventFilter(watched, event);
}

namespace {
// A form registered under this name before (a stand-in of a test program) is kept.
[[maybe_unused]] const bool kT24DataRegistered = forms::Forms::IsRegistered(QStringLiteral("frmT24Data")) ||
                                          (forms::Forms::Register(QStringLiteral("frmT24Data"), [] { return new frmT24Data; }), true);
}
