#include "schedules/frmWeekmap.h"

#include "app/Strings.h"
#include "app/UserLocale.h"
#include "platform/vb.h"
#include "project/EditorGlobals.h"
#include "project/ProjectGlobals.h"

#include <QButtonGroup>
#include <QDate>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

QString gPressedDoneButton;

const char* WeekmapField(int day) {
    static const char* fields[] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};
    return day >= 0 && day <= 6 ? fields[day] : "";
}

namespace {

// Left to right the columns hold the schedules 2 Weekend, 1 Weekday, 3 Special 1, 4 Special 2, 0 None.
constexpr int kColumnOf[5] = {4, 1, 0, 2, 3};  // by ScheduleIndex
constexpr int kHeadingOf[5] = {1, 0, 2, 3, 4};  // the element of lblSchedule over each schedule's column
constexpr int kRowH = 30, kLeft = 120, kColW = 84, kTop = 34;

}  // namespace

frmWeekmap::frmWeekmap() : forms::Form(QStringLiteral("frmWeekmap"), true) {
    SetHelpContextID(400);
    // Headings: element 0 Weekday (index 1), 1 No Schedule (0), 2 Weekend (2), 3 Special 1, 4 Special 2.
    const struct {
        int element, schedule;
        const char* text;
    } headings[] = {{0, 1, "Weekday"}, {1, 0, "No Schedule"}, {2, 2, "Weekend"}, {3, 3, "Special 1"}, {4, 4, "Special 2"}};
    for (const auto& h : headings) {
        auto* l = new QLabel(QLatin1String(h.text), this);
        l->setObjectName(QStringLiteral("lblSchedule_%1").arg(h.element));
        l->setAlignment(Qt::AlignCenter);
        l->setGeometry(kLeft + kColumnOf[h.schedule] * kColW, 8, kColW, 22);
    }
    for (int d = 0; d < 7; ++d) {
        auto* row = new QLabel(this);
        row->setObjectName(QStringLiteral("Day_%1").arg(d));
        row->setFrameShape(QFrame::Panel);
        row->setFrameShadow(QFrame::Raised);
        row->setGeometry(8, kTop + d * kRowH, kLeft - 8 + 5 * kColW, kRowH - 4);
        row->setIndent(6);
        Day[static_cast<size_t>(d)] = row;
        auto* group = new QButtonGroup(this);
        for (int k = 0; k < 5; ++k) {
            auto* opt = new QRadioButton(row);
            opt->setObjectName(QStringLiteral("Day%1_Opt_%2").arg(d).arg(k));
            opt->move(kLeft - 8 + kColumnOf[k] * kColW + kColW / 2 - 8, (kRowH - 4) / 2 - 8);
            group->addButton(opt, k);
            DayOpt[static_cast<size_t>(d)][static_cast<size_t>(k)] = opt;
            // The day's schedule follows the choice, however it was made; the window's own filling
            // is held back by mLoading.
            connect(opt, &QRadioButton::toggled, this, [this, d, k](bool on) {
                if (on) mSetDaySchedule(d, k);
            });
        }
    }
    Cmd_Done = new QPushButton(this);
    Cmd_Done->setObjectName(QStringLiteral("Cmd_Done"));
    Cmd_Cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    Cmd_Cancel->setObjectName(QStringLiteral("Cmd_Cancel"));
    forms::SetCancelButton(Cmd_Cancel);
    const int bottom = kTop + 7 * kRowH + 8;
    Cmd_Done->setGeometry(kLeft + 5 * kColW - 210, bottom, 100, 28);
    Cmd_Cancel->setGeometry(kLeft + 5 * kColW - 100, bottom, 100, 28);
    Cmd_Done->installEventFilter(this);
    connect(Cmd_Done, &QPushButton::clicked, this, [this] { Cmd_Done_Click(); });
    connect(Cmd_Cancel, &QPushButton::clicked, this, [this] { Cmd_Cancel_Click(); });
    setFixedSize(kLeft + 5 * kColW + 8, bottom + 36);
}

void frmWeekmap::Form_Load() {
    SetCaption(RS(451, "Default Schedule for Day"));
    Cmd_Done->setText(RS(901, "&Done"));
    const QLocale locale = UserLocale();
    for (int i = 1; i <= 7; ++i) Day[static_cast<size_t>(i - 1)]->setText(locale.toString(QDate(1997, 6, i), QStringLiteral("dddd")));
    // Each option is read by its day and the heading of its column ("Monday, Weekend").
    for (size_t d = 0; d < 7; ++d)
        for (size_t k = 0; k < 5; ++k) {
            const auto* heading = findChild<QLabel*>(QStringLiteral("lblSchedule_%1").arg(kHeadingOf[k]));
            DayOpt[d][k]->setAccessibleName(Day[d]->text() + QStringLiteral(", ") + (heading ? heading->text() : QString()));
        }
}

void frmWeekmap::LoadOptions() {
    gWeekMapRS = gProjectDB.OpenRecordset(QStringLiteral("Weekmap"), jet::dbOpenDynaset);
    mLoading = true;
    if (!gWeekMapRS.AtEOF()) {
        for (int d = 0; d < 7; ++d) ShowDay(d, gWeekMapRS.Value(QLatin1String(WeekmapField(d))));
    }
    mLoading = false;
}

void frmWeekmap::ShowDay(int day, const QVariant& stored) {
    const auto& options = DayOpt[static_cast<size_t>(day)];
    const int k = vb::NzInt(stored, -1);
    if (k >= 0 && k <= 4) {
        options[static_cast<size_t>(k)]->setChecked(true);
        return;
    }
    // An exclusive group keeps one option chosen: it lets go only while it is not exclusive.
    QButtonGroup* group = options[0]->group();
    if (group) group->setExclusive(false);
    for (QRadioButton* option : options) option->setChecked(false);
    if (group) group->setExclusive(true);
}

void frmWeekmap::Form_Activate() {
    gActiveForm = QStringLiteral("frmWeekmap");
    if (gPressedDoneButton == QLatin1String("cmd_Done")) return;
    if (gProjectDB.IsNothing()) return;
    try {
        LoadOptions();
    } catch (const vb::Error&) {
        mLoading = false;
    }
    ShowUnstored();
}

void frmWeekmap::ShowUnstored() {
    const bool loading = mLoading;
    mLoading = true;
    for (const auto& [day, value] : mUnstored) ShowDay(day, value);
    mLoading = loading;
}

void frmWeekmap::StoreUnstored() {
    if (mUnstored.empty() || gProjectDB.IsNothing()) return;
    try {
        if (gWeekMapRS.IsGone()) LoadOptions();
        gWeekMapRS.MoveFirst();
        gWeekMapRS.Edit();
        for (const auto& [day, value] : mUnstored) gWeekMapRS.SetValue(QLatin1String(WeekmapField(day)), value);
        gWeekMapRS.Update();
        mUnstored.clear();
        mRefusal.Clear();
        gSaved = vb::False;
    } catch (const vb::Error& e) {
        gWeekMapRS.CancelPendingEdit();
        QStringList tried;
        for (const auto& [day, value] : mUnstored) tried << QStringLiteral("%1:%2").arg(day).arg(value.isNull() ? QStringLiteral("NULL") : value.toString());
        mRefusal.Tell(tried, QStringLiteral("The weekday and weekend setting"), e);
    }
    ShowUnstored();
}

void frmWeekmap::ShowChoice(int day, int schedule) {
    QRadioButton* option = DayOpt[static_cast<size_t>(day)][static_cast<size_t>(schedule)];
    const QSignalBlocker quiet(option);  // the choice being written, shown again: no new choice
    option->setChecked(true);
}

void frmWeekmap::mSetDaySchedule(int day, int schedule) {
    if (mLoading) return;
    gPressedDoneButton.clear();
    auto store = [&] {
        gWeekMapRS.MoveFirst();
        // The day as it stood before this opening's first choice, for Cancel to put back.
        if (!mBefore.count(day)) mBefore[day] = gWeekMapRS.Value(QLatin1String(WeekmapField(day)));
        gWeekMapRS.Edit();
        gWeekMapRS.SetValue(QLatin1String(WeekmapField(day)), schedule);
        gWeekMapRS.Update();
    };
    try {
        // A recordset closed by a save is opened again (re-reading the options) before the write.
        if (gWeekMapRS.IsGone()) {
            LoadOptions();
            ShowChoice(day, schedule);
        }
        store();
        mUnstored.erase(day);
        gSaved = vb::False;
    } catch (const vb::Error&) {
        try {
            LoadOptions();
            ShowChoice(day, schedule);
            store();
            mUnstored.erase(day);
            gSaved = vb::False;
        } catch (const vb::Error& e) {
            gWeekMapRS.CancelPendingEdit();
            mUnstored[day] = schedule;  // the choice stays shown and is written at the next occasion
            ShowUnstored();
            ShowWriteFailure(QStringLiteral("The weekday and weekend setting"), e);
        }
    }
}

void frmWeekmap::Cmd_Done_Click() {
    gPressedDoneButton.clear();
    // Choices not yet written are tried once more; the window stays while the project refuses them.
    BeginUserAction();
    StoreUnstored();
    if (!mUnstored.empty()) return;
    mBefore.clear();
    Hide();
}

void frmWeekmap::Cmd_Cancel_Click() {
    gPressedDoneButton.clear();
    BeginUserAction();
    // Choices the project refused never landed and go; what this opening wrote goes back. A put-back
    // the project refuses stays shown and is written at the next occasion, as a refused choice is.
    mUnstored = mBefore;
    StoreUnstored();
    if (!mUnstored.empty()) return;
    mBefore.clear();
    if (!gProjectDB.IsNothing()) {
        try {
            LoadOptions();
        } catch (const vb::Error&) {
            mLoading = false;
        }
    }
    Hide();
}

void frmWeekmap::Form_QueryUnload(int& cancel, int unloadMode) {
    cancel = 0;
    if (unloadMode != forms::vbFormControlMenu) return;
    Cmd_Done_Click();
    if (!mUnstored.empty()) cancel = 1;
}

void frmWeekmap::Form_Unload(int& cancel) {
    StoreUnstored();  // a save unloads the window first: what is shown goes into the project
    cancel = EditorUnloadCancel(!mUnstored.empty());
    if (!cancel) {
        mUnstored.clear();
        mBefore.clear();
    }
    try {
        if (!gWeekMapRS.IsNothing()) gWeekMapRS.Close();
    } catch (const vb::Error&) {
    }
    gWeekMapRS = jet::Recordset();
}

bool frmWeekmap::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Cmd_Done && event->type() == QEvent::MouseButtonPress) gPressedDoneButton = QStringLiteral("cmd_Done");
    return forms::Form::eventFilter(watched, event);
}

namespace {
// A form registered under this name before (a stand-in of a test program) is kept.
[[maybe_unused]] const bool kWeekmapRegistered = forms::Forms::IsRegistered(QStringLiteral("frmWeekmap")) ||
                                          (forms::Forms::Register(QStringLiteral("frmWeekmap"), [] { return new frmWeekmap; }), true);
}
