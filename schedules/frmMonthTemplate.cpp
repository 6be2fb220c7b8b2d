/*
 * Runs a page that shows one month as 42 day cells and lets the user put schedules on days by drag
 * and drop or by keyboard. Mouse, drag and key events come in through eventFilter, where TargetOf
 * turns the widget into a target number that the gesture methods work on. The page's current marks
 * are the Tag properties of the lblSchedule labels, and its selection is the navy paint of the day
 * panels. Gestures that change marks copy them with SavePageUndo first and set mChanged, and
 * StoreChanges later has WriteMonth put them into the project and reports by signals.
 */
#include "schedules/frmMonthTemplate.h"

#include "app/Strings.h"
#include "platform/AccessibleRole.h"
#include "platform/RovingFocus.h"
#include "platform/events.h"
#include "platform/keys.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "project/ProjectGlobals.h"
#include "schedules/DayGridKeys.h"
#include "schedules/basCalendar.h"

#include <QDate>
#include <QLocale>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

using namespace calendar;

namespace {

constexpr int kDayW = 76, kDayH = 44, kLeft = 8, kTop = 70;

void SetColors(QWidget* w, const QColor& background, const QColor& text) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, text);
    w->setPalette(pal);
}

// Reads the dragged text as index, tab, name: "7\tHoliday" gives 7 and the name "Holiday". The
// name is everything after the first tab, so further tabs stay in it. A missing format or an index
// that is no number gives -1, and callers take a result below 0 as no schedule.
int DraggedSchedule(const QMimeData* mime, QString* name) {
    if (!mime || !mime->hasFormat(QLatin1String(kScheduleMime))) return -1;
    const QString text = QString::fromUtf8(mime->data(QLatin1String(kScheduleMime)));
    bool ok = false;
    const int index = text.section(QLatin1Char('\t'), 0, 0).toInt(&ok);
    if (name) *name = text.section(QLatin1Char('\t'), 1);
    return ok ? index : -1;
}

// A day is selected while it shows so (navy).
bool ShowsSelected(const QWidget* day) { return day->palette().color(QPalette::Window) == Navy(); }

}  // namespace

frmMonthTemplate::frmMonthTemplate() : forms::Form(QStringLiteral("frmMonthTemplate"), true) {
    SetHelpContextID(100);
    setAutoFillBackground(true);
    SetColors(this, Grey192(), Qt::black);
    setAcceptDrops(true);

    // The title, the weekday headings and the days take the focus and act on Space and Enter: a
    // screen reader reads them as the headings and the cells they are.
    lblMonth = new QLabel(this);
    forms::SetAccessibleRole(lblMonth, QAccessible::ColumnHeader);
    lblMonth->setObjectName(QStringLiteral("lblMonth"));
    lblMonth->setAlignment(Qt::AlignCenter);
    lblMonth->setAutoFillBackground(true);
    lblMonth->setAcceptDrops(true);
    QFont tf = font();
    tf.setBold(true);
    tf.setPointSizeF(12);
    lblMonth->setFont(tf);
    lblMonth->setGeometry(kLeft, 6, 7 * kDayW, 24);
    SetColors(lblMonth, Grey192(), Qt::black);

    auto* container = new QFrame(this);
    container->setObjectName(QStringLiteral("pnlMonthContainer"));
    container->setGeometry(0, 0, 1, 1);
    container->lower();
    for (int c = 0; c < 7; ++c) {
        auto* heading = new QLabel(this);
        forms::SetAccessibleRole(heading, QAccessible::ColumnHeader);
        // The number behind the underscore is read back by TargetOf to find the column, and the
        // day cells below rely on the same scheme. Renaming one of these objects cuts its events
        // off from the page.
        heading->setObjectName(QStringLiteral("lblWeekday_%1").arg(c));
        heading->setAlignment(Qt::AlignCenter);
        heading->setAutoFillBackground(true);
        heading->setAcceptDrops(true);
        heading->setGeometry(kLeft + c * kDayW, 34, kDayW - 2, 17);
        SetColors(heading, Grey128(), Qt::white);
        lblWeekday[static_cast<size_t>(c)] = heading;
        auto* def = new QLabel(this);
        def->setObjectName(QStringLiteral("lblDefault_%1").arg(c));
        def->setAlignment(Qt::AlignCenter);
        def->setAcceptDrops(true);
        def->setGeometry(kLeft + c * kDayW, 51, kDayW - 2, 16);
        lblDefault[static_cast<size_t>(c)] = def;
    }
    for (int i = 0; i < 42; ++i) {
        auto* panel = new QLabel(this);
        // The callback reads the selection from the panel's colour whenever it is asked, so a
        // repaint by DayNormal or DayHighlight is all it takes to change the selected state
        // reported for the cell.
        forms::SetAccessibleRole(panel, QAccessible::Cell, [](const QWidget* day) { return ShowsSelected(day); });
        panel->setObjectName(QStringLiteral("pnlDayHolder_%1").arg(i));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Raised);
        panel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        panel->setAutoFillBackground(true);
        panel->setAcceptDrops(true);
        // Six weeks of seven cells, filled row by row. Cell 17 is column 3 of row 2, so it stands
        // at x = 8 + 3 * 76 = 236 and y = 70 + 2 * 44 = 158; the 2 pixels taken off each size
        // leave the gap between cells.
        panel->setGeometry(kLeft + (i % 7) * kDayW, kTop + (i / 7) * kDayH, kDayW - 2, kDayH - 2);
        SetColors(panel, Grey192(), Qt::black);
        // An empty Tag reads as day 0, which WriteMonth and DescribeDay treat as a cell without a
        // day.
        panel->setProperty("Tag", QString());
        // The label is a child of its panel, so its geometry counts from the panel's corner and Qt
        // disables it together with the panel. It covers part of the cell and gets events of its
        // own, which is why TargetOf maps both to the same index.
        auto* label = new QLabel(panel);
        label->setObjectName(QStringLiteral("lblSchedule_%1").arg(i));
        label->setAlignment(Qt::AlignCenter);
        label->setAutoFillBackground(true);
        label->setAcceptDrops(true);
        label->setGeometry(2, kDayH - 20, kDayW - 6, 16);
        SetColors(label, Grey192(), Qt::black);
        label->setProperty("Tag", QString());
        pnlDayHolder[static_cast<size_t>(i)] = panel;
        lblSchedule[static_cast<size_t>(i)] = label;
    }
    // The schedule list starts right of the seven columns, at 8 + 532 + 8 = 548. With the six rows
    // the window comes to 706 by 342 pixels.
    const int right = kLeft + 7 * kDayW + 8;
    auto* pnlSchedule = new QFrame(this);
    pnlSchedule->setObjectName(QStringLiteral("pnlSchedule"));
    pnlSchedule->setFrameShape(QFrame::Panel);
    pnlSchedule->setFrameShadow(QFrame::Raised);
    pnlSchedule->setGeometry(right, kTop, 150, 190);
    listSchedule = new QListWidget(pnlSchedule);
    listSchedule->setObjectName(QStringLiteral("listSchedule"));
    listSchedule->setAccessibleName(QStringLiteral("Schedules"));
    listSchedule->setGeometry(8, 8, 134, 100);
    cmdShow = new QPushButton(QStringLiteral("&Show Events"), pnlSchedule);
    cmdShow->setObjectName(QStringLiteral("cmdShow"));
    cmdShow->setGeometry(8, 116, 134, 28);
    cmdDone = new QPushButton(RS(901, "&Done"), pnlSchedule);
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    cmdDone->setGeometry(8, 152, 134, 28);
    lblScheduleDrag = new QLabel(this);
    lblScheduleDrag->setObjectName(QStringLiteral("lblScheduleDrag"));
    lblScheduleDrag->hide();
    resize(right + 158, kTop + 6 * kDayH + 8);
    setFixedSize(size());

    connect(cmdShow, &QPushButton::clicked, this, [this] { cmdShow_Click(); });
    connect(cmdDone, &QPushButton::clicked, this, [this] { cmdDone_Click(); });
    // findChildren goes through nested widgets too, but finds only those that exist by now, so a
    // control created after this loop would need the filter installed on its own.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    listSchedule->viewport()->installEventFilter(this);
    // The form is not among its own children; without this the page would not see drags over its
    // bare background, which have to take the hover highlight away.
    installEventFilter(this);

    // The days first: the first day of the month is the Tab stop until the keyboard moves on.
    days_ = new forms::RovingFocus(this, [this](QWidget* from, const QKeyEvent* key) -> QWidget* {
        const int target = TargetOf(from);
        if (target < kTitle || target >= 42) return nullptr;
        // The grid numbers the title kTitleSpot where the page uses kTitle, so the title is
        // translated on the way in and on the way out; days and headings keep their numbers. The
        // callback lets the grid ask which cells are enabled. When Move finds no destination,
        // nullptr is returned.
        const DayGridKeys grid(1, true, [this](int, int c) { return pnlDayHolder[static_cast<size_t>(c)]->isEnabled(); });
        const auto to = grid.Move({1, target == kTitle ? kTitleSpot : target}, key->key(), key->modifiers());
        return to ? TargetWidget(to->cell == kTitleSpot ? kTitle : to->cell) : nullptr;
    });
    std::vector<QWidget*> spots(pnlDayHolder.begin(), pnlDayHolder.end());
    spots.insert(spots.end(), lblWeekday.begin(), lblWeekday.end());
    spots.push_back(lblMonth);
    for (QLabel* day : pnlDayHolder)
        day->setAccessibleDescription(QStringLiteral("Space selects the day, Ctrl+Space adds it to the days selected, "
                                                     "Enter shows its events"));
    for (QLabel* heading : lblWeekday) heading->setAccessibleDescription(QStringLiteral("Space selects every such weekday"));
    lblMonth->setAccessibleDescription(QStringLiteral("Space selects every day of the month"));
    days_->SetMembers(spots);
}

// A Tag of "3,5" gives month 3 and position 5. An empty or malformed Tag gives 0 for both, so
// whoever opens the page has to set Tag before the month is written or reported.
int frmMonthTemplate::Month() const { return Tag.section(QLatin1Char(','), 0, 0).toInt(); }
int frmMonthTemplate::Position() const { return Tag.section(QLatin1Char(','), 1, 1).toInt(); }

void frmMonthTemplate::Form_Load() {
    cmdShow->setText(RS(170, "&Show Events"));
    mChanged = false;
    FillScheduleList(listSchedule, true);
}

void frmMonthTemplate::Form_Activate() {
    // The page as filled is what Backspace goes back to until the first change.
    if (!undoTaken_) {
        // This copy is made once per page. A later activation leaves it alone, because by then
        // mPageUndo may hold the state before the latest change.
        for (int i = 0; i < 42; ++i) mPageUndo[static_cast<size_t>(i)] = lblSchedule[static_cast<size_t>(i)]->property("Tag").toString();
        undoTaken_ = true;
    }
}

// With nothing changed the write is skipped, but changesStored still goes out so that listeners
// learn the selection is over. After a refused write neither signal is sent and mChanged stays
// true, so the next deactivation, Done or unload tries again.
bool frmMonthTemplate::StoreChanges() {
    if (mChanged) {
        try {
            WriteMonth();
        } catch (const vb::Error& e) {
            // The marks stay on the page (still changed) for the next occasion.
            QStringList tried;
            // All 42 tags in cell order, empty ones included, identify this attempt, so that
            // refusal_ can tell the same marks from different ones.
            for (QLabel* l : lblSchedule) tried << l->property("Tag").toString();
            refusal_.Tell(tried, QStringLiteral("The calendar of %1").arg(QLocale::c().monthName(Month())), e);
            return false;
        }
        refusal_.Clear();
        emit monthWritten(Month(), Position());
        mChanged = false;
    }
    emit changesStored(Position());
    mSelectionShown = false;
    return true;
}

void frmMonthTemplate::Form_Deactivate() {
    // Done and the close box set done_ before they hide the page, so the deactivation that hiding
    // brings does not store a second time.
    if (done_) return;
    StoreChanges();
}

// Only the close box is handled here. Other ways of unloading pass through with cancel at 0 and do
// their storing in Form_Unload.
void frmMonthTemplate::Form_QueryUnload(int& cancel, int unloadMode) {
    cancel = 0;
    if (unloadMode == forms::vbFormControlMenu && !done_) {
        // As Done: marks the project refused keep the page.
        BeginUserAction();
        if (!StoreChanges()) {
            cancel = 1;
            return;
        }
        done_ = true;
        Hide();
    }
}

void frmMonthTemplate::Form_Unload(int& cancel) {
    // A page the program unloads keeps what was dropped on it and gives the month button back.
    const bool stored = StoreChanges();
    // EditorUnloadCancel decides whether a refused write stops the unload. The closed signal goes
    // out only when the unload goes ahead, so a page that stays open is not reported as gone.
    cancel = EditorUnloadCancel(!stored);
    if (!cancel) {
        done_ = true;
        emit closed(Position());
    }
}

void frmMonthTemplate::cmdDone_Click() {
    BeginUserAction();
    if (!StoreChanges()) return;  // told; the page stays with its marks
    done_ = true;
    Hide();
    forms::Forms::Unload(this);
}

// Collects the marks from the labels by day number, not by cell: cell 9 showing day 7 with tag "3"
// becomes mark 7 -> 3. Errors of the write are left to StoreChanges to catch. Without an open
// project the method returns normally, and StoreChanges goes on as after a write.
void frmMonthTemplate::WriteMonth() {
    if (gProjectDB.IsNothing()) return;
    const int month = Month();
    MonthMarks marks;
    int shownDays = 0;
    for (int i = 0; i < 42; ++i) {
        const int day = pnlDayHolder[static_cast<size_t>(i)]->property("Tag").toString().toInt();
        // The highest day number on the page, such as 30, is passed along with the marks, so the
        // writer knows how far the month reaches even when its last days carry no mark.
        shownDays = std::max(shownDays, day);
        const QString tag = lblSchedule[static_cast<size_t>(i)]->property("Tag").toString();
        if (!tag.isEmpty() && day > 0) marks.insert(day, tag.toInt());
    }
    WriteMonthMarks(gProjectDB, month, shownDays, marks);
}

// Repaints enabled cells only, so disabled ones keep whatever colours they were given.
// mSelectionShown and mLastDayIndex are left as they are; a caller that ends the selection resets
// mSelectionShown itself.
void frmMonthTemplate::ClearHighlights() {
    for (int i = 0; i < 42; ++i)
        if (pnlDayHolder[static_cast<size_t>(i)]->isEnabled()) DayNormal(i);
}

// This paint is also what deselects a day, since IsSelected compares the panel's colour with navy.
// The label is painted along only to match.
void frmMonthTemplate::DayNormal(int day) {
    SetColors(pnlDayHolder[static_cast<size_t>(day)], Grey192(), Qt::black);
    SetColors(lblSchedule[static_cast<size_t>(day)], Grey192(), Qt::black);
}

// Used for selected days and for the day under a drag alike, so IsSelected answers true for a
// hovered day too.
void frmMonthTemplate::DayHighlight(int day) {
    SetColors(pnlDayHolder[static_cast<size_t>(day)], Navy(), Qt::white);
    SetColors(lblSchedule[static_cast<size_t>(day)], Navy(), Qt::white);
}

// Builds the name a screen reader speaks from the day number, the month in lblMonth's Tag and the
// schedule's text. It has to run after any of these change. A disabled or blank cell, or a month
// outside 1 to 12, gets an empty name, and QDate is never built from such values.
void frmMonthTemplate::DescribeDay(int day) {
    QLabel* panel = pnlDayHolder[static_cast<size_t>(day)];
    const int d = panel->property("Tag").toString().toInt();
    const int month = lblMonth->property("Tag").toString().toInt();
    const bool shown = panel->isEnabled() && d > 0 && month >= 1 && month <= 12;
    const QString name =
        shown ? DayName(QDate(YearShown(month, gTodayMonth, gTodayYear), month, d), lblSchedule[static_cast<size_t>(day)]->text())
              : QString();
    // Setting an accessible name notifies assistive technology, so an unchanged name is not set
    // again.
    if (panel->accessibleName() != name) panel->setAccessibleName(name);
}

void frmMonthTemplate::Describe() {
    for (int i = 0; i < 42; ++i) DescribeDay(i);
    for (int c = 0; c < 7; ++c) {
        const QString def = lblDefault[static_cast<size_t>(c)]->text();
        // A heading "Mon" whose column default reads "Open" is named "Mon, Open"; without a
        // default it is just "Mon".
        lblWeekday[static_cast<size_t>(c)]->setAccessibleName(lblWeekday[static_cast<size_t>(c)]->text() +
                                                              (def.isEmpty() ? QString() : QStringLiteral(", ") + def));
    }
}

bool frmMonthTemplate::IsSelected(int day) const { return ShowsSelected(pnlDayHolder[static_cast<size_t>(day)]); }

void frmMonthTemplate::HeadingColour(int column, bool highlighted) {
    SetColors(lblWeekday[static_cast<size_t>(column)], highlighted ? Navy() : Grey128(), Qt::white);
}

void frmMonthTemplate::TitleColour(bool highlighted) {
    SetColors(lblMonth, highlighted ? Navy() : Grey192(), highlighted ? QColor(Qt::white) : QColor(Qt::black));
}

// Must run before the labels change, and once per gesture, so that one Backspace takes back a
// whole column or month. There is a single level: each call replaces the copy before it. DoEvents
// then lets waiting events run before the caller makes its change.
void frmMonthTemplate::SavePageUndo() {
    for (int i = 0; i < 42; ++i) mPageUndo[static_cast<size_t>(i)] = lblSchedule[static_cast<size_t>(i)]->property("Tag").toString();
    undoTaken_ = true;
    events::DoEvents();
}

// Puts the copied tags back without taking a new copy, so a second Backspace finds the same tags
// and alters nothing. The copy holds indexes only, so the names are looked up again; an empty tag
// clears the text as well.
void frmMonthTemplate::RestorePageUndo() {
    if (!undoTaken_) return;
    for (int i = 0; i < 42; ++i) {
        const QString& tag = mPageUndo[static_cast<size_t>(i)];
        QLabel* label = lblSchedule[static_cast<size_t>(i)];
        if (label->property("Tag").toString() != tag) mChanged = true;  // the restored marks need writing
        label->setText(tag.isEmpty() ? QString() : ScheduleName(tag.toInt()));
        label->setProperty("Tag", tag);
        DescribeDay(i);
    }
    if (mChanged) gSaved = vb::False;
}

// Keeps the label's text, its Tag and the spoken name in step; two empty strings remove a mark.
// The undo copy, mChanged and gSaved are the caller's business.
void frmMonthTemplate::SetSchedule(int day, const QString& name, const QString& tag) {
    lblSchedule[static_cast<size_t>(day)]->setText(name);
    lblSchedule[static_cast<size_t>(day)]->setProperty("Tag", tag);
    DescribeDay(day);
}

// Puts one schedule on a day, on each enabled day of a column, or on each enabled day of the
// month. A negative index, a disabled day or an unknown target returns before the undo copy and
// the change flags are touched. The hover paint on the target is taken off at the end.
void frmMonthTemplate::dropSchedule(int target, int scheduleIndex) {
    if (scheduleIndex < 0) return;
    const QString tag = QString::number(scheduleIndex);
    // The text of the schedule list wins over this name when the list has a row with the same
    // index.
    QString name = ScheduleName(scheduleIndex);
    for (int r = 0; r < listSchedule->count(); ++r)
        if (listSchedule->item(r)->data(Qt::UserRole).toInt() == scheduleIndex) name = listSchedule->item(r)->text();
    if (target >= 0 && target < 42) {
        if (!pnlDayHolder[static_cast<size_t>(target)]->isEnabled()) return;
        SavePageUndo();
        SetSchedule(target, name, tag);
        DayNormal(target);
    } else if (target <= -1 && target >= -7) {
        // Heading targets count down from -1: target -3 is column 2, whose cells are 2, 9, 16, 23,
        // 30 and 37.
        const int c = -1 - target;
        SavePageUndo();
        for (int i = c; i < 42; i += 7)
            if (pnlDayHolder[static_cast<size_t>(i)]->isEnabled()) SetSchedule(i, name, tag);
        HeadingColour(c, false);
    } else if (target == kTitle) {
        SavePageUndo();
        for (int i = 0; i < 42; ++i)
            if (pnlDayHolder[static_cast<size_t>(i)]->isEnabled()) SetSchedule(i, name, tag);
        TitleColour(false);
    } else {
        return;
    }
    mChanged = true;
    gSaved = vb::False;
}

// Moves the hover highlight to the target just entered and takes it off the one left before.
// mLastDayIndex and mHoverHeading remember what is painted, with -1 for none. Something dragged
// that is no schedule removes highlights from other kinds of target but paints none.
void frmMonthTemplate::dragOver(int target, bool isSchedule) {
    auto restoreDay = [this] {
        if (mLastDayIndex != -1) DayNormal(mLastDayIndex);
        mLastDayIndex = -1;
    };
    auto restoreHeading = [this] {
        if (mHoverHeading != -1) HeadingColour(mHoverHeading, false);
        mHoverHeading = -1;
    };
    if (target >= 0 && target < 42) {
        TitleColour(false);
        restoreHeading();
        // A day's panel and its label share one index, so crossing between them enters the same
        // target again and needs no repaint.
        if (isSchedule && mLastDayIndex != target) {
            if (mLastDayIndex != -1) DayNormal(mLastDayIndex);
            DayHighlight(target);
            mLastDayIndex = target;
        }
    } else if (target <= -1 && target >= -7) {
        const int c = -1 - target;
        TitleColour(false);
        restoreDay();
        if (isSchedule && mHoverHeading != c) {
            if (mHoverHeading != -1) HeadingColour(mHoverHeading, false);
            HeadingColour(c, true);
            mHoverHeading = c;
        }
    } else if (target == kTitle) {
        restoreDay();
        restoreHeading();
        if (isSchedule) TitleColour(true);
    } else {  // the window's background
        TitleColour(false);
        restoreDay();
        restoreHeading();
    }
}

// Space and the mouse both come here. A plain click on a day replaces the selection, a Ctrl+click
// adds to it, and headings and title highlight their enabled days on top of what is already
// selected.
void frmMonthTemplate::MouseDown(int target, bool ctrl) {
    if (target >= 0 && target < 42) {
        if (!pnlDayHolder[static_cast<size_t>(target)]->isEnabled()) return;
        if (!ctrl && mLastDayIndex != -1) {
            // After a plain click on 3, a plain click on 5 only has to reset day 3. After
            // Ctrl+clicks several days may be navy, so all are cleared: 3, Ctrl+5, then 8 leaves
            // just 8.
            if (!mLastCtrlClick) {
                if (mLastDayIndex != target) DayNormal(mLastDayIndex);
            } else {
                ClearHighlights();
            }
        }
        // A second click on the day clicked last turns it off again. If it was cleared just above,
        // after a Ctrl+click, it is no longer navy and is highlighted anew.
        if (mLastDayIndex != target) DayHighlight(target);
        else if (IsSelected(target)) DayNormal(target);
        else DayHighlight(target);
        mSelectionShown = true;
        mLastDayIndex = target;
        mLastCtrlClick = ctrl;
    } else if (target <= -1 && target >= -7) {
        const int c = -1 - target;
        for (int i = c; i < 42; i += 7)
            if (pnlDayHolder[static_cast<size_t>(i)]->isEnabled()) DayHighlight(i);
        mSelectionShown = true;
    } else if (target == kTitle) {
        for (int i = 0; i < 42; ++i)
            if (pnlDayHolder[static_cast<size_t>(i)]->isEnabled()) DayHighlight(i);
        mSelectionShown = true;
    }
}

void frmMonthTemplate::KeyDown(int key) {
    switch (key) {
    case Qt::Key_Backspace: RestorePageUndo(); break;
    // A modifier alone is on its way to a chord or to the menu bar (Alt, then E, then D for Edit >
    // Delete): it keeps the days selected for the command it leads to.
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta: break;
    case Qt::Key_Delete:
        // One copy ahead of the loop, so a single Backspace brings back the marks of all the days
        // deleted here.
        SavePageUndo();
        for (int i = 0; i < 42; ++i) {
            if (!IsSelected(i)) continue;
            DayNormal(i);
            SetSchedule(i, QString(), QString());
            mChanged = true;
            gSaved = vb::False;
        }
        break;
    default:
        if (mSelectionShown) {
            ClearHighlights();
            mSelectionShown = false;
        }
        break;
    }
}

// Hands the day to the day view through the gSelected globals, which are filled before the view is
// asked for. A day without a mark of its own shows the default of its weekday: cell 16 uses column
// 16 % 7 = 2.
void frmMonthTemplate::DoubleClick(int day) {
    if (day < 0 || day >= 42 || !pnlDayHolder[static_cast<size_t>(day)]->isEnabled()) return;
    ui::SetMousePointer(ui::vbHourglass);
    const QLabel* label = lblSchedule[static_cast<size_t>(day)];
    if (label->property("Tag").toString().isEmpty()) {
        const QLabel* def = lblDefault[static_cast<size_t>(day % 7)];
        gSelectedSchedule = def->property("Tag").toString().toInt();
        gSelectedScheduleName = def->text();
    } else {
        gSelectedSchedule = label->property("Tag").toString().toInt();
        gSelectedScheduleName = label->text();
    }
    const int d = pnlDayHolder[static_cast<size_t>(day)]->property("Tag").toString().toInt();
    const int month = lblMonth->property("Tag").toString().toInt();
    const int year = YearShown(month, gTodayMonth, gTodayYear);
    gSelectedMonth = month;
    gSelectedDay = d;
    gSelectedYear = year;
    gSelectedDate = QDate(year, month, d);
    QPointer<forms::Form> view = DayViewOrExplain();
    if (!view) return;
    view->Move((Width() - view->Width()) / 2, Top());
    view->Show(forms::vbModal);
    ui::SetMousePointer(ui::vbDefault);
}

void frmMonthTemplate::cmdShow_Click() {
    QListWidgetItem* item = listSchedule->currentItem();
    if (!item) return;
    ui::SetMousePointer(ui::vbHourglass);
    gSelectedSchedule = item->data(Qt::UserRole).toInt();
    // The invalid date goes with a schedule opened from the list, where no calendar day is
    // involved; DoubleClick sets a real one.
    gSelectedDate = QDate();
    gSelectedScheduleName = item->text();
    QPointer<forms::Form> view = DayViewOrExplain();
    if (!view) return;
    int screenWidth = 0;
    if (QScreen* screen = this->screen()) screenWidth = events::PixelsToTwips(screen->geometry().width());
    // Form positions are in twips, hence the converted screen width. The view is centred across
    // the screen and its lower edge meets the page's: top 1000, height 5000 and a view 3000 high
    // put it at 3000.
    view->Move((screenWidth - view->Width()) / 2, Top() + Height() - view->Height());
    view->Show(forms::vbModal);
    ui::SetMousePointer(ui::vbDefault);
}

void frmMonthTemplate::EndSelection() {
    if (!mSelectionShown) return;
    ClearHighlights();
    mSelectionShown = false;
}

// The selection goes first because the hover highlight uses the same navy; selected days left over
// would look like targets of the drag.
void frmMonthTemplate::StartDrag() {
    EndSelection();
    StartScheduleDrag(listSchedule, lblScheduleDrag);
}

// The way back from TargetOf, but to one widget per target: the panel for a day and the weekday
// label for a column. The background and unknown targets give nullptr, which callers use as their
// validity check.
QWidget* frmMonthTemplate::TargetWidget(int target) const {
    if (target == kTitle) return lblMonth;
    if (target <= -1 && target >= -7) return lblWeekday[static_cast<size_t>(-1 - target)];
    return target >= 0 && target < 42 ? pnlDayHolder[static_cast<size_t>(target)] : nullptr;
}

int frmMonthTemplate::KeyboardTarget() const { return days_->Current() ? TargetOf(days_->Current()) : -2000; }

void frmMonthTemplate::SetKeyboardTarget(int target) { days_->SetCurrent(TargetWidget(target)); }

bool frmMonthTemplate::TargetKey(int target, const QKeyEvent* key) {
    // Keys of the numeric pad carry KeypadModifier; without masking it, Enter there would not
    // count as unmodified.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_Space && (mods == Qt::NoModifier || mods == Qt::ControlModifier)) {
        MouseDown(target, mods == Qt::ControlModifier);
        return true;
    }
    // Enter opens days only. On a heading or the title it is not taken and goes on to KeyDown like
    // other keys.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier && target >= 0) {
        DoubleClick(target);
        return true;
    }
    return false;
}

void frmMonthTemplate::DropChosenSchedule() {
    const int target = KeyboardTarget();
    QListWidgetItem* item = listSchedule->currentItem();
    if (!item || !TargetWidget(target)) {
        keys::Beep();
        return;
    }
    EndSelection();
    dropSchedule(target, item->data(Qt::UserRole).toInt());
}

// Finds the target from the object name: "lblSchedule_17" gives day 17 and "lblWeekday_4" gives
// Heading(4) = -5. The background is -1000 and anything else -2000, both outside the ranges of
// days, headings and title.
int frmMonthTemplate::TargetOf(QObject* watched) const {
    if (watched == lblMonth) return kTitle;
    if (watched == this) return -1000;  // the background
    const QString name = watched->objectName();
    const int index = name.section(QLatin1Char('_'), 1).toInt();
    if (name.startsWith(QLatin1String("pnlDayHolder_")) || name.startsWith(QLatin1String("lblSchedule_"))) return index;
    if (name.startsWith(QLatin1String("lblWeekday_")) || name.startsWith(QLatin1String("lblDefault_"))) return Heading(index);
    return -2000;
}

bool frmMonthTemplate::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress) {
        const auto* ke = static_cast<QKeyEvent*>(event);
        const int target = TargetOf(watched);
        // Only the widget that stands for its target may act on Space and Enter. For the list and
        // the buttons TargetWidget gives nullptr, so their own use of these keys is untouched.
        if (TargetWidget(target) == watched && TargetKey(target, ke)) return true;
        if (watched == listSchedule && keys::IsInsertKey(ke)) {
            DropChosenSchedule();
            return true;
        }
        KeyDown(ke->key());
        // Delete and Backspace end here. Other keys have at most cleared the selection and still
        // reach the widget, so the list can move its row and a button can react.
        return ke->key() == Qt::Key_Delete || ke->key() == Qt::Key_Backspace;
    }
    if (watched == listSchedule->viewport() && type == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        // The list never sees this press, since the filter consumes it to start the drag, so the
        // row under the pointer has to be made current here.
        if (QListWidgetItem* item = listSchedule->itemAt(me->position().toPoint())) listSchedule->setCurrentItem(item);
        StartDrag();
        return true;
    }
    const int target = TargetOf(watched);
    if (target == -2000) return forms::Form::eventFilter(watched, event);
    switch (type) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so the cast serves both cases. Highlights
        // change only on entering, while each move is accepted or ignored afresh; over the
        // background a schedule is ignored and cannot be dropped.
        auto* de = static_cast<QDragMoveEvent*>(event);
        const int schedule = DraggedSchedule(de->mimeData(), nullptr);
        if (type == QEvent::DragEnter) dragOver(target, schedule >= 0);
        if (schedule >= 0 && target != -1000) de->acceptProposedAction();
        else de->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* de = static_cast<QDropEvent*>(event);
        const int schedule = DraggedSchedule(de->mimeData(), nullptr);
        if (schedule >= 0 && target != -1000) {
            dropSchedule(target, schedule);
            de->acceptProposedAction();
        }
        return true;
    }
    case QEvent::MouseButtonPress: {
        if (target == -1000) break;
        auto* me = static_cast<QMouseEvent*>(event);
        // Ctrl counts only without Shift or Alt; with either of them the click is a plain one.
        const bool ctrl = (me->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) == Qt::ControlModifier;
        MouseDown(target, ctrl);
        return true;
    }
    case QEvent::MouseButtonDblClick:
        // Qt sends an ordinary press ahead of the double-click, so the day has already passed
        // through MouseDown by now.
        if (target >= 0) {
            DoubleClick(target);
            return true;
        }
        break;
    default: break;
    }
    return forms::Form::eventFilter(watched, event);
}
