/*
 * Shows twelve months as blocks of day cells and lets the user put schedules on single days or
 * whole months, by mouse, drag or keyboard. LoadCalendar reads the stored marks and DrawYearMonth
 * fills the blocks. Edits change only the cells' marks and flag their block in gMonthChanged,
 * until SaveMonth writes the flagged blocks to the project. Input from the child widgets arrives
 * in one event filter, which turns the widget into a position (1 to 12) and a cell (0 to 41, or -1
 * for the title). Month pages opened from a block are filled from its cells and report back by
 * signals.
 */
#include "schedules/frmYearView.h"

#include "app/EditOptions.h"
#include "app/MainWindowServices.h"
#include "app/Strings.h"
#include "app/UserLocale.h"
#include "platform/events.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "project/EditorGlobals.h"
#include "platform/AccessibleRole.h"
#include "platform/RovingFocus.h"
#include "platform/keys.h"
#include "project/ProjectGlobals.h"
#include "schedules/DayGridKeys.h"
#include "schedules/basCalendar.h"
#include "schedules/frmMonthTemplate.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDate>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <algorithm>

using namespace calendar;

namespace {

// Layout in pixels: blocks of 7 x 6 day cells, three columns by four rows.
constexpr int kCellW = 22, kCellH = 15, kBlockW = 7 * kCellW + 12, kBlockH = 6 * kCellH + 28, kGap = 6;

// The background colour shows only on widgets that fill their background, which is why the form,
// the day cells and the month titles turn autoFillBackground on. The legend labels do not, so for
// them only the text colour counts.
void SetYearColors(QWidget* w, const QColor& background, const QColor& text) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, text);
    w->setPalette(pal);
}

// The schedule a drag event carries, or -1 when it carries something else.
int DraggedYearSchedule(const QMimeData* mime) {
    // The payload is tab-separated text with the schedule index in its first field: "2", a tab and
    // anything after it gives 2, while a first field that is no number gives -1. A negative number
    // comes through as it is, so callers test for 0 or more rather than for -1.
    if (!mime || !mime->hasFormat(QLatin1String(kScheduleMime))) return -1;
    const QString text = QString::fromUtf8(mime->data(QLatin1String(kScheduleMime)));
    bool ok = false;
    const int index = text.section(QLatin1Char('\t'), 0, 0).toInt(&ok);
    return ok ? index : -1;
}

}  // namespace

// ---- DayCell ------------------------------------------------------------------------------------

DayCell::DayCell(QWidget* parent) : QLabel(parent) {
    forms::SetAccessibleRole(this, QAccessible::Cell, [](const QWidget* w) { return static_cast<const DayCell*>(w)->IsHighlighted(); });
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setAutoFillBackground(true);
    setAcceptDrops(true);
    Paint(Grey192(), Qt::black);
}

void DayCell::Paint(const QColor& background, const QColor& text) { SetYearColors(this, background, text); }

// Builds the accessible name from the date and the mark, so whatever changes either of them has to
// call this afterwards. The name is set only when it differs, which leaves unchanged cells alone
// when a block is drawn again.
void DayCell::Describe() {
    const QString name = DayName(date, mark.isEmpty() ? QString() : ScheduleName(mark.toInt()));
    if (accessibleName() != name) setAccessibleName(name);
}

void DayCell::SetDate(const QDate& day) {
    date = day;
    Describe();
}

void DayCell::Highlight() {
    highlighted_ = true;
    Paint(Navy(), Qt::white);
}

// Takes the text colour from the current mark, so a caller that changes the mark of a highlighted
// cell sets the mark first and calls this after it. In the other order the cell would keep the
// colour of the old schedule.
void DayCell::Normal() {
    highlighted_ = false;
    Paint(Grey192(), mark.isEmpty() ? QColor(Qt::black) : ScheduleColor(mark.toInt()));
}

// An empty string means the day has no exception; otherwise the mark is the schedule index as
// text. A highlighted cell gets the new mark and font but keeps its highlight colours until Normal
// is called.
void DayCell::SetMark(const QString& newMark) {
    mark = newMark;
    QFont f = font();
    f.setBold(!mark.isEmpty());
    setFont(f);
    if (!highlighted_) Normal();
    Describe();
}

// Turns the cell into one of the unused places before or after the month's days. The other
// procedures test the shown flag and not isVisible, which is false for every cell while the window
// itself is hidden, as it can be during loading. The invalid date keeps the cell from being taken
// for today.
void DayCell::Blank() {
    clear();
    mark.clear();
    shown = false;
    date = QDate();
    QFont f = font();
    f.setBold(false);
    setFont(f);
    Describe();
    hide();
}

// ---- frmYearView --------------------------------------------------------------------------------

frmYearView::frmYearView() : forms::Form(QStringLiteral("frmYearView"), true) {
    SetHelpContextID(100);
    setProperty("Tag", QStringLiteral("0"));
    setAutoFillBackground(true);
    SetYearColors(this, Grey192(), Qt::black);
    QFont small = font();
    small.setPointSizeF(7.5);

    // Positions count from 1, so slot 0 of the arrays indexed by position is not used here. A
    // position is a place in the window and not a month number; the month standing there is kept
    // in the title's Tag.
    for (int p = 1; p <= 12; ++p) {
        auto* block = new QFrame(this);
        block->setObjectName(QStringLiteral("pnlMonthContainer_%1").arg(p));
        block->setFrameShape(QFrame::Panel);
        block->setFrameShadow(QFrame::Raised);
        // Blocks fill row by row, three to a row. A block is 166 by 118 pixels with gaps of 6, so
        // position 5 gives column 1 and row 1 and is placed at x = 6 + 172 = 178, y = 6 + 124 =
        // 130.
        const int col = (p - 1) % 3, row = (p - 1) / 3;
        block->setGeometry(kGap + col * (kBlockW + kGap), kGap + row * (kBlockH + kGap), kBlockW, kBlockH);
        lblMonth[p] = new QLabel(block);
        forms::SetAccessibleRole(lblMonth[p], QAccessible::ColumnHeader);  // Space selects the days under it
        lblMonth[p]->setObjectName(QStringLiteral("lblMonth_%1").arg(p));
        lblMonth[p]->setAlignment(Qt::AlignCenter);
        lblMonth[p]->setAutoFillBackground(true);
        lblMonth[p]->setAcceptDrops(true);
        lblMonth[p]->setGeometry(4, 3, kBlockW - 30, 18);
        QFont tf = font();
        tf.setBold(true);
        tf.setPointSizeF(8);
        lblMonth[p]->setFont(tf);
        SetYearColors(lblMonth[p], Grey192(), Qt::black);
        lblMonth[p]->installEventFilter(this);
        lblMonth[p]->setAccessibleDescription(QStringLiteral("Space selects every day of the month, Enter opens its page"));
        ssrbnMonth[p] = new QPushButton(block);
        ssrbnMonth[p]->setObjectName(QStringLiteral("ssrbnMonth_%1").arg(p));
        ssrbnMonth[p]->setCheckable(true);
        ssrbnMonth[p]->setGeometry(kBlockW - 22, 4, 16, 16);
        ssrbnMonth[p]->setToolTip(QStringLiteral("Month page"));
        lblMonth[p]->setBuddy(ssrbnMonth[p]);  // the button is read by its month
        // Reacts to toggled and not to clicked, so that DayKey can open the page by checking the
        // button in code. The button coming up again is ignored here; PageClosed does that part.
        connect(ssrbnMonth[p], &QPushButton::toggled, this, [this, p](bool down) {
            if (down) MonthButton_Click(p);
        });
        for (int i = 0; i < 42; ++i) {
            auto* cell = new DayCell(block);
            cell->setObjectName(QStringLiteral("lblM%1DayHolder_%2").arg(p).arg(i));
            cell->setFont(small);
            // The index runs through the weeks from left to right: cell 16 is column 2 of row 2,
            // at x = 6 + 44 = 50 and y = 24 + 30 = 54 within its block.
            cell->setGeometry(6 + (i % 7) * kCellW, 24 + (i / 7) * kCellH, kCellW - 2, kCellH - 1);
            cell->installEventFilter(this);
            // These two numbers are how SpotOf gets from a widget back to its place, so they must
            // match the slot in cells_.
            cell->position = p;
            cell->index = i;
            cell->setAccessibleDescription(QStringLiteral("Space selects the day, Ctrl+Space adds it to the days selected, "
                                                          "Enter opens the month's page"));
            cells_[p][i] = cell;
        }
    }
    const int right = kGap + 3 * (kBlockW + kGap);
    auto* how0 = new QLabel(QStringLiteral("To view a single month, click on the button."), this);
    how0->setObjectName(QStringLiteral("lblHow_0"));
    how0->setWordWrap(true);
    how0->setGeometry(right + 24, kGap, 160, 34);
    auto* example = new QPushButton(this);
    example->setObjectName(QStringLiteral("ssrbnExample"));
    example->setEnabled(false);
    example->setFocusPolicy(Qt::NoFocus);  // a picture of the month button beside its explanation
    example->setGeometry(right + 2, kGap + 8, 16, 16);
    auto* how1 = new QLabel(
        QStringLiteral("Create schedule exceptions by dragging and dropping a schedule from the list below to any day of the year."), this);
    how1->setObjectName(QStringLiteral("lblHow_1"));
    how1->setWordWrap(true);
    how1->setGeometry(right + 2, kGap + 40, 182, 64);

    auto* pnlSchedule = new QFrame(this);
    pnlSchedule->setObjectName(QStringLiteral("pnlSchedule"));
    pnlSchedule->setFrameShape(QFrame::Panel);
    pnlSchedule->setFrameShadow(QFrame::Raised);
    pnlSchedule->setGeometry(right + 2, kGap + 108, 182, 140);
    listSchedule = new QListWidget(pnlSchedule);
    listSchedule->setObjectName(QStringLiteral("listSchedule"));
    listSchedule->setAccessibleName(QStringLiteral("Schedules"));
    listSchedule->setGeometry(8, 8, 166, 92);
    // Mouse presses in a list go to its viewport and not to the list widget, so the drag can only
    // be caught there. Keys go to the list itself.
    listSchedule->viewport()->installEventFilter(this);
    cmdShow = new QPushButton(pnlSchedule);
    cmdShow->setObjectName(QStringLiteral("cmdShow"));
    cmdShow->setGeometry(8, 106, 166, 26);
    lblScheduleDrag = new QLabel(this);
    lblScheduleDrag->setObjectName(QStringLiteral("lblScheduleDrag"));
    lblScheduleDrag->hide();

    auto* frameLegend = new QGroupBox(this);
    frameLegend->setObjectName(QStringLiteral("frameLegend"));
    frameLegend->setGeometry(right + 2, kGap + 254, 182, 118);
    // Top to bottom: Weekday, Weekend, Special 1, Special 2, Suspend.
    const int order[] = {1, 2, 3, 4, 0};
    // The labels are stored by schedule index but placed by their rank in the order: index 0 comes
    // last, at y = 20 + 4 * 18 = 92.
    for (int k = 0; k < 5; ++k) {
        const int s = order[k];
        lblLegend[s] = new QLabel(ScheduleName(s), frameLegend);
        lblLegend[s]->setObjectName(QStringLiteral("lblLegend_%1").arg(s));
        QFont bf = font();
        bf.setBold(true);
        lblLegend[s]->setFont(bf);
        SetYearColors(lblLegend[s], Grey192(), ScheduleColor(s));
        lblLegend[s]->setGeometry(16, 20 + k * 18, 150, 16);
    }
    cmdDone = new QPushButton(this);
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    cmdDone->setGeometry(right + 40, kGap + 4 * (kBlockH + kGap) - 36, 110, 28);

    // With the sizes above this is 714 by 502 pixels; the size is then fixed, since the children
    // have absolute positions and would not follow a resize.
    resize(right + 192, kGap + 4 * (kBlockH + kGap));
    setFixedSize(size());

    connect(cmdShow, &QPushButton::clicked, this, [this] { cmdShow_Click(); });
    connect(cmdDone, &QPushButton::clicked, this, [this] { cmdDone_Click(); });
    // The window sees the keys whichever of its controls has the focus.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    installEventFilter(this);

    // The days and the titles are one Tab stop; the arrows reach them before the window's keys.
    days_ = new forms::RovingFocus(this, [this](QWidget* from, const QKeyEvent* key) -> QWidget* {
        // SpotOf calls a title cell -1 while the key grid calls it kTitleSpot, so the value is
        // translated on the way in and again on the way out. A null result means the key has no
        // target among the days.
        int position = 0, cell = 0;
        if (!SpotOf(from, position, cell)) return nullptr;
        const DayGridKeys grid(12, false, [this](int p, int c) { return cells_[p][c]->shown; });
        const auto to = grid.Move({position, cell < 0 ? kTitleSpot : cell}, key->key(), key->modifiers());
        return to ? SpotWidget(to->block, to->cell == kTitleSpot ? -1 : to->cell) : nullptr;
    });
    // Cells that are hidden now are members too, because which of the 42 places hold a day depends
    // on the month drawn later. The grid learns which ones are in use from the predicate on the
    // shown flag.
    std::vector<QWidget*> spots;
    for (int p = 1; p <= 12; ++p) {
        spots.push_back(lblMonth[p]);
        for (DayCell* cell : cells_[p]) spots.push_back(cell);
    }
    days_->SetMembers(spots);

    // The two callbacks capture nothing and call procedures that look the window up by name. They
    // therefore hold no pointer to this object, and find nothing to do when no year window is
    // loaded.
    RegisterEditTarget(QStringLiteral("frmYearView"), {[](int code) { CalendarEdit(code); }, [] { CalendarUndo(0); }});
}

void frmYearView::Form_Load() {
    SetCaption(RS(480, "Schedule Exceptions"));
    cmdShow->setText(RS(481, "&Show Events"));
    if (auto* legend = findChild<QGroupBox*>(QStringLiteral("frameLegend"))) legend->setTitle(RS(482, "Legend"));
    cmdDone->setText(RS(901, "&Done"));
    FillScheduleList(listSchedule, true);
    // A copy taken before this window was loaded belongs to blocks (or a project) no longer shown.
    gCalendarUndoMarks.clear();
    gCalendarUndoTaken = false;
    // -1 means that no day or title has been pressed yet. It must be tested before mLastPosition
    // is used as an index into the cells or titles.
    mLastPosition = -1;
    mLastDayIndex = 0;
    if (!gProjectDB.IsNothing()) LoadCalendar(this, QDate::currentDate());
    // Runs after the calendar is loaded, so that Backspace has the loaded marks to go back to even
    // before the first Delete. Dropping a schedule takes no copy, so Backspace undoes the drops
    // made since the last copy as well.
    SaveYearUndo(0);
}

void frmYearView::Form_Activate() { gActiveForm = QStringLiteral("frmYearView"); }

void frmYearView::Form_QueryUnload(int& cancel, int unloadMode) {
    cancel = 0;
    // Other kinds of unload pass through here without storing anything; for them the storing
    // happens in Form_Unload.
    if (unloadMode != forms::vbFormControlMenu) return;
    // The close box is Done: a write that was refused keeps the window and its marks.
    BeginUserAction();
    if (!StoreChangedBlocks()) {
        cancel = 1;
        return;
    }
    Hide();
}

void frmYearView::Form_Unload(int& cancel) {
    // Open month pages go first: each writes its own changes and hands its month button back.
    for (int p = 1; p <= 12; ++p)
        if (pages_[p]) forms::Forms::Unload(pages_[p].data());
    // Block edits the user has not yet saved with Done belong in the file too; a page or blocks the
    // project refused keep the window.
    bool stored = StoreChangedBlocks();
    // Pages are looked at again after the unloading loop: one that still exists and is not
    // unloaded counts as not stored, even if all the blocks were written.
    for (int p = 1; p <= 12; ++p)
        if (pages_[p] && !pages_[p]->IsUnloaded()) stored = false;
    cancel = EditorUnloadCancel(!stored);
}

// Copies the marks of one block, or of all twelve for position 0, into the window's own undo copy,
// which Backspace restores. The Edit menu works with a separate copy in gCalendarUndoMarks, and
// neither touches the other. Pending events are processed before the caller goes on to change the
// marks.
void frmYearView::SaveYearUndo(int position) {
    for (int p = 1; p <= 12; ++p) {
        if (position != 0 && p != position) continue;
        for (int i = 0; i < 42; ++i) mYearUndo[p][i] = cells_[p][i]->mark;
    }
    events::DoEvents();
}

// Puts back the marks from the last SaveYearUndo. A block is flagged for writing only if one of
// its days really differed, so a Backspace with nothing to undo leaves gSaved alone. The copy is
// kept, and a second call gives the same marks again.
void frmYearView::RestoreYearUndo(int position) {
    for (int p = 1; p <= 12; ++p) {
        if (position != 0 && p != position) continue;
        bool changed = false;
        for (int i = 0; i < 42; ++i) {
            DayCell* cell = cells_[p][i];
            if (!cell->shown) continue;
            if (cell->mark != mYearUndo[p][i]) changed = true;
            cell->SetMark(mYearUndo[p][i]);
        }
        if (changed) {
            gMonthChanged[static_cast<size_t>(p)] = 1;
            gSaved = vb::False;
        }
    }
}

void frmYearView::TitleNormal(int position) {
    if (position >= 1 && position <= 12) SetYearColors(lblMonth[position], Grey192(), Qt::black);
}

// Moves the highlight along with a drag, undoing the one left behind. It shares mLastPosition and
// mLastDayIndex with the mouse and keyboard selection, so a drag also changes what the next press
// takes for the previous day.
void frmYearView::dragOver(int position, int cell, bool isSchedule) {
    if (cell < 0) {  // over a month title
        if (mLastPosition != -1) {
            DayCell* last = cells_[mLastPosition][mLastDayIndex];
            if (last->IsHighlighted()) last->Normal();
            TitleNormal(mLastPosition);
        }
        // Data that is no schedule still clears the earlier highlight above but sets no new one.
        // Remembering the position lets the next call return this title to its normal colours.
        if (isSchedule) {
            SetYearColors(lblMonth[position], Navy(), Qt::white);
            mLastPosition = position;
        }
        return;
    }
    // The previous target may have been a title and not a day; repainting a title that was not
    // highlighted changes nothing.
    if (mLastPosition != -1) TitleNormal(mLastPosition);
    if (cell == mLastDayIndex || !isSchedule) return;
    if (mLastPosition != -1) cells_[mLastPosition][mLastDayIndex]->Normal();
    cells_[position][cell]->Highlight();
    mLastDayIndex = cell;
    mLastPosition = position;
}

// Puts a schedule on one day, or on every shown day of the month when cell is negative. The change
// stays in the window: it flags the block for SaveMonth and clears gSaved, and the project is
// written later.
void frmYearView::dropSchedule(int position, int cell, int scheduleIndex) {
    if (position < 1 || position > 12 || scheduleIndex < 0) return;
    const QString mark = QString::number(scheduleIndex);
    if (cell < 0) {
        for (int i = 0; i < 42; ++i)
            if (cells_[position][i]->shown) cells_[position][i]->SetMark(mark);
        TitleNormal(position);
    } else {
        DayCell* c = cells_[position][cell];
        if (!c->shown) return;
        c->SetMark(mark);
        // Needed after SetMark, which leaves the highlight of the drag in place; this ends it and
        // shows the colour of the new schedule.
        c->Normal();
    }
    gMonthChanged[static_cast<size_t>(position)] = 1;
    gSaved = vb::False;
}

void frmYearView::PopupEditMenu(const QPoint& globalPos) {
    if (QMenu* menu = MainWindowMenu(QStringLiteral("mnuEdit"))) menu->popup(globalPos);
}

// Selects a day for the mouse and for the Space key. Without Ctrl an earlier selection is cleared
// first; with Ctrl the day is added to it or taken out of it.
void frmYearView::DayMouseDown(int position, int index, bool ctrl, Qt::MouseButton button) {
    // The right button's press selects nothing: its context-menu event opens the Edit menu.
    if (button == Qt::RightButton) return;
    if (!ctrl && mLastPosition != -1) {
        // Days chosen with Ctrl can lie in several months, so all twelve blocks are cleared after
        // such a press; otherwise the block of the last press is enough.
        if (mLastCtrlClick) {
            SetDayColors(this, 0);
        } else if (index != mLastDayIndex) {
            SetDayColors(this, mLastPosition);
            cells_[mLastPosition][mLastDayIndex]->Normal();
        }
    }
    DayCell* c = cells_[position][index];
    // A toggle, so pressing the one selected day again without Ctrl skips the clearing above and
    // deselects it. After a Ctrl selection everything has just been cleared, and the day pressed
    // ends up highlighted.
    if (c->IsHighlighted()) c->Normal();
    else c->Highlight();
    mLastPosition = position;
    mLastDayIndex = index;
    mLastCtrlClick = ctrl;
}

void frmYearView::TitleMouseDown(int position, bool ctrl, Qt::MouseButton button) {
    // Holds the state of Ctrl at the press, because the selection itself happens in TitleClick, on
    // the release. TitleMouseDown must therefore come first, also when the keyboard stands in for
    // the mouse.
    mTitleShift = ctrl;
    (void)position;
    (void)button;
}

// Toggles every shown day of the month, so a second plain click on the same title takes the
// selection away again. Another title clicked without Ctrl first clears the earlier selection, as
// a day press does.
void frmYearView::TitleClick(int position) {
    if (mLastPosition != -1 && !mTitleShift) {
        if (mLastCtrlClick) {
            SetDayColors(this, 0);
        } else if (mLastPosition != position) {
            SetDayColors(this, mLastPosition);
            DayCell* last = cells_[mLastPosition][mLastDayIndex];
            if (last->shown) last->Normal();
        }
    }
    for (int i = 0; i < 42; ++i) {
        DayCell* c = cells_[position][i];
        if (!c->shown) continue;
        if (c->IsHighlighted()) c->Normal();
        else c->Highlight();
    }
    mLastPosition = position;
    // Passes the Ctrl state on to the next press, so that one without Ctrl clears all the blocks a
    // Ctrl selection may have reached.
    mLastCtrlClick = mTitleShift;
}

void frmYearView::DeleteHighlighted() {
    for (int p = 1; p <= 12; ++p) {
        for (int i = 0; i < 42; ++i) {
            DayCell* c = cells_[p][i];
            if (!c->IsHighlighted()) continue;
            // The mark goes before the highlight, so that Normal paints the text black and not in
            // the colour of the schedule removed.
            c->SetMark(QString());
            c->Normal();
            gMonthChanged[static_cast<size_t>(p)] = 1;
            gSaved = vb::False;
        }
    }
}

// Handles the keys DayKey did not take. Only Delete takes a new undo copy, so Backspace leads back
// to the marks as they stood just before the last Delete; a key not named here drops the
// selection.
void frmYearView::KeyDown(int key) {
    switch (key) {
    case Qt::Key_Backspace: RestoreYearUndo(0); break;
    // A modifier alone is on its way to a chord or to the menu bar (Alt, then E, then D for Edit >
    // Delete): it keeps the days selected for the command it leads to.
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta: break;
    case Qt::Key_Delete:
        SaveYearUndo(0);
        DeleteHighlighted();
        break;
    default: SetDayColors(this, 0); break;
    }
}

// Writes all flagged blocks and returns false when the project refuses one. With no project open
// SaveMonth returns at once, which counts as stored.
bool frmYearView::StoreChangedBlocks() {
    try {
        SaveMonth(this, 0);
        refusal_.Clear();
        return true;
    } catch (const vb::Error& e) {
        QStringList tried;
        // Only blocks still flagged are listed, since SaveMonth clears the flag of each block it
        // has written. Their marks identify the attempt, so that the same refusal is not told over
        // and over.
        for (int p = 1; p <= 12; ++p) {
            if (!gMonthChanged[static_cast<size_t>(p)]) continue;
            QStringList marks;
            for (int i = 0; i < 42; ++i) marks << cells_[p][i]->mark;
            tried << marks.join(QLatin1Char(','));
        }
        refusal_.Tell(tried, QStringLiteral("The calendar"), e);
        return false;
    }
}

void frmYearView::cmdDone_Click() {
    BeginUserAction();
    if (StoreChangedBlocks()) Hide();
}

void frmYearView::cmdShow_Click() {
    QListWidgetItem* item = listSchedule->currentItem();
    // Nothing is shown until a schedule has been chosen in the list.
    if (!item) return;
    ui::SetMousePointer(ui::vbHourglass);
    gSelectedSchedule = item->data(Qt::UserRole).toInt();
    gSelectedDate = QDate();
    gSelectedScheduleName = item->text();
    QPointer<forms::Form> view = DayViewOrExplain();
    if (!view) return;
    if (QWidget* main = MainWindowWidget()) {
        // Forms are moved in twips while Qt gives pixels, hence the conversion. The view's right
        // edge meets that of the main window: with the main window at 1000 and 9000 wide, a view
        // 4000 wide starts at 6000.
        const int mainLeft = events::PixelsToTwips(main->x()), mainWidth = events::PixelsToTwips(main->width());
        const int mainHeight = events::PixelsToTwips(main->height());
        view->Move(mainLeft + mainWidth - view->Width(), (mainHeight - view->Height()) / 2);
    }
    view->Show(forms::vbModal);
    ui::SetMousePointer(ui::vbDefault);
}

void frmYearView::MonthButton_Click(int position) {
    const int m = lblMonth[position]->property("Tag").toString().toInt();
    const int year = YearShown(m, gTodayMonth, gTodayYear);
    // The button stays disabled as long as the page is open, so a second page for the same block
    // cannot be started from it. DayKey reads this state to tell whether to open a page or to show
    // the existing one.
    ssrbnMonth[position]->setEnabled(false);
    pages_[position] = ShowMonth(m, position, year);
    // No page came up, so no closed signal will bring the button back; it is released here
    // instead.
    if (!pages_[position]) PageClosed(position);
}

frmMonthTemplate* frmYearView::Page(int position) const { return pages_[position].data(); }

// Forgets the page and gives its month button back, unchecked and enabled. Called when the page
// reports that it closed, and when it could not be opened at all.
void frmYearView::PageClosed(int position) {
    if (position < 1 || position > 12) return;
    pages_[position] = nullptr;
    const QSignalBlocker block(ssrbnMonth[position]);
    ssrbnMonth[position]->setChecked(false);
    ssrbnMonth[position]->setEnabled(true);
}

void frmYearView::StartDrag() {
    StartScheduleDrag(listSchedule, lblScheduleDrag);
}

// Gives position and cell for a day or a title and false for other widgets. A null pointer is
// allowed and gives false. The outputs may have been written even when the result is false, so
// they count only on true.
bool frmYearView::SpotOf(const QObject* watched, int& position, int& cell) const {
    if (const auto* dc = dynamic_cast<const DayCell*>(watched)) {
        position = dc->position;
        cell = dc->index;
        return position >= 1;
    }
    for (int p = 1; p <= 12; ++p)
        if (watched == lblMonth[p]) {
            position = p;
            cell = -1;
            return true;
        }
    return false;
}

// The reverse of SpotOf: any negative cell means the title, and places outside the year give null.
QWidget* frmYearView::SpotWidget(int position, int cell) const {
    if (position < 1 || position > 12) return nullptr;
    if (cell < 0) return lblMonth[position];
    return cell < 42 ? cells_[position][cell] : nullptr;
}

void frmYearView::KeyboardSpot(int& position, int& cell) const {
    position = 0;
    cell = 0;
    // Position 0 tells the caller that the keyboard is on no day or title; it is set again because
    // SpotOf may have written to it before failing.
    if (!SpotOf(days_->Current(), position, cell)) position = 0;
}

void frmYearView::SetKeyboardSpot(int position, int cell) { days_->SetCurrent(SpotWidget(position, cell)); }

bool frmYearView::DayKey(int position, int cell, const QKeyEvent* key) {
    // The keypad flag is dropped because the Enter key of the keypad carries it and would
    // otherwise fail the test for no modifiers.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_Space && (mods == Qt::NoModifier || mods == Qt::ControlModifier)) {
        const bool ctrl = mods == Qt::ControlModifier;
        if (cell < 0) {
            // Stands in for a press and a release on the title, in the order the mouse would give
            // them.
            TitleMouseDown(position, ctrl);
            TitleClick(position);
        } else {
            DayMouseDown(position, cell, ctrl);
        }
        return true;
    }
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
        // Checking the button fires its toggled signal, which runs MonthButton_Click. A disabled
        // button means the page is already open, so that page is shown instead.
        if (ssrbnMonth[position]->isEnabled()) ssrbnMonth[position]->setChecked(true);
        else if (frmMonthTemplate* page = Page(position)) page->Show();
        return true;
    }
    return false;
}

// The keyboard counterpart of drag and drop: the schedule chosen in the list goes to the day or
// title where the keyboard last stood. It beeps when either of the two is missing.
void frmYearView::DropChosenSchedule() {
    int position = 0, cell = 0;
    KeyboardSpot(position, cell);
    QListWidgetItem* item = listSchedule->currentItem();
    if (!item || position < 1) {
        keys::Beep();
        return;
    }
    dropSchedule(position, cell, item->data(Qt::UserRole).toInt());
}

bool frmYearView::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress) {
        const auto* ke = static_cast<QKeyEvent*>(event);
        int position = 0, cell = 0;
        // The day keys come before KeyDown, whose default would clear the selection that Space is
        // about to change.
        if (SpotOf(watched, position, cell) && DayKey(position, cell, ke)) return true;
        if (watched == listSchedule && keys::IsInsertKey(ke)) {
            DropChosenSchedule();
            return true;
        }
        KeyDown(ke->key());
        // Only the two keys that changed marks are swallowed. The rest go on to their widget, so
        // the list can still be moved through; a key nobody accepts travels up to the parents,
        // where this filter sees it again, which is harmless because clearing twice changes
        // nothing.
        return ke->key() == Qt::Key_Delete || ke->key() == Qt::Key_Backspace;
    }
    if (watched == listSchedule->viewport() && type == QEvent::MouseButtonPress) {
        // Let the list select the item under the pointer first, then start the drag from it.
        auto* me = static_cast<QMouseEvent*>(event);
        if (QListWidgetItem* item = listSchedule->itemAt(me->position().toPoint())) listSchedule->setCurrentItem(item);
        StartDrag();
        return true;
    }
    // Which day cell or title the event is for.
    int position = 0, cell = -2;
    if (!SpotOf(watched, position, cell)) return forms::Form::eventFilter(watched, event);

    switch (type) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* de = static_cast<QDragMoveEvent*>(event);
        const int schedule = DraggedYearSchedule(de->mimeData());
        // The highlight is updated on entering only, since moves within one cell or title do not
        // change the target. The move events still have to be answered, or the drop would not stay
        // allowed.
        if (type == QEvent::DragEnter) dragOver(position, cell, schedule >= 0);
        if (schedule >= 0) de->acceptProposedAction();
        else de->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* de = static_cast<QDropEvent*>(event);
        const int schedule = DraggedYearSchedule(de->mimeData());
        if (schedule >= 0) {
            dropSchedule(position, cell, schedule);
            de->acceptProposedAction();
        }
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        // Ctrl counts only without Shift and Alt; Ctrl+Shift is treated as a plain press.
        const bool ctrl = (me->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) == Qt::ControlModifier;
        if (cell < 0) TitleMouseDown(position, ctrl, me->button());
        else DayMouseDown(position, cell, ctrl, me->button());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        // A title acts on release, and only if the left button comes up inside it, so a press can
        // be abandoned by moving off the title.
        if (cell < 0 && me->button() == Qt::LeftButton && lblMonth[position]->rect().contains(me->position().toPoint()))
            TitleClick(position);
        return true;
    }
    case QEvent::ContextMenu:  // the right button, the Menu key, Shift+F10
        PopupEditMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    default: break;
    }
    return forms::Form::eventFilter(watched, event);
}

// ---- The year window's procedures -------------------------------------------------------------

namespace {

// Null when the window is not loaded, and also when the form found under that name is of another
// class; callers have to check for it.
frmYearView* YearWindow() { return qobject_cast<frmYearView*>(forms::Forms::Find(QStringLiteral("frmYearView"))); }

}  // namespace

void LoadCalendar(frmYearView* year, const QDate& today) {
    gCalendarsRS = gProjectDB.OpenRecordset(QStringLiteral("SELECT * FROM Calendars ORDER BY Month,Day"));
    gTodayYear = today.year();
    gTodayMonth = today.month();
    // The marks are read once for all twelve blocks. Today's month and year are set before the
    // drawing, because DrawYearMonth works out each block's year from them.
    const CalendarMarks marks = ReadCalendarMarks(gProjectDB);
    for (int p = 1; p <= 12; ++p) DrawYearMonth(year, marks, MonthAtPosition(p, gTodayMonth), p);
    // The keyboard starts on today.
    for (int i = 0; i < 42; ++i)
        if (year->Cell(1, i)->date == today) year->SetKeyboardSpot(1, i);
}

// Fills one block from the stored marks. Whatever was edited there and not yet written is
// replaced, and the changed flag is cleared because the block now equals the project.
void DrawYearMonth(frmYearView* year, const CalendarMarks& marks, int month, int position) {
    if (!year) return;
    const int y = YearShown(month, gTodayMonth, gTodayYear);
    year->lblMonth[position]->setText(MonthTitle(month, y));
    // The Tag ties the block to its month number; MonthButton_Click and SaveMonth read it back, so
    // it has to be set whenever a block is drawn.
    year->lblMonth[position]->setProperty("Tag", QString::number(month));
    year->lblMonth[position]->parentWidget()->setAccessibleName(MonthTitle(month, y));
    const std::array<int, 42> days = MonthCells(month, y);
    const MonthMarks stored = marks.value(month);
    for (int i = 0; i < 42; ++i) {
        DayCell* cell = year->Cell(position, i);
        const int d = days[static_cast<size_t>(i)];
        if (d == 0) {
            cell->Blank();
            continue;
        }
        cell->setText(QString::number(d));
        cell->shown = true;
        cell->SetDate(QDate(y, month, d));
        cell->show();
        const auto it = stored.constFind(d);
        // A day with no entry among the stored marks gets an empty mark, which also removes one
        // left from an earlier drawing.
        cell->SetMark(it == stored.constEnd() ? QString() : QString::number(*it));
    }
    gMonthChanged[static_cast<size_t>(position)] = 0;
}

// Draws a single block again from a fresh reading of the project, as after a month page has
// written its month.
void DrawYearMonth(int month, int position) {
    frmYearView* year = YearWindow();
    if (!year || gProjectDB.IsNothing()) return;
    DrawYearMonth(year, ReadCalendarMarks(gProjectDB), month, position);
}

// Takes the highlights off a month page, or off one block of the year window, or off all its
// blocks for position 0. Marks are not touched.
void SetDayColors(forms::Form* form, int position) {
    if (auto* page = qobject_cast<frmMonthTemplate*>(form)) {
        page->ClearHighlights();
        return;
    }
    auto* year = qobject_cast<frmYearView*>(form);
    if (!year) return;
    for (int p = 1; p <= 12; ++p) {
        if (position != 0 && p != position) continue;
        for (int i = 0; i < 42; ++i)
            if (year->Cell(p, i)->shown) year->Cell(p, i)->Normal();
    }
}

// Opens the page of one month, filled from the block's cells and not from the project, so marks
// not yet written appear on it too. Returns null without a year window or a project.
frmMonthTemplate* ShowMonth(int month, int position, int year) {
    frmYearView* yv = YearWindow();
    if (!yv || gProjectDB.IsNothing()) return nullptr;
    QHash<int, int> weekmap;
    {
        jet::Recordset wm = gProjectDB.OpenRecordset(QStringLiteral("Weekmap"), jet::dbOpenSnapshot);
        static const char* fields[] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};
        // Without a Weekmap row the map stays empty, and the lookup further down then gives
        // schedule 0 for every weekday.
        if (!wm.AtEOF())
            for (int c = 0; c < 7; ++c) weekmap.insert(c, vb::NzInt(wm.Value(QLatin1String(fields[c]))));
        wm.Close();
    }
    auto* page = new frmMonthTemplate;
    // The page reports back: a month it wrote is drawn again here while this window is shown, its
    // block's highlights go when it stores, and its month button comes back when it closes.
    QObject::connect(page, &frmMonthTemplate::monthWritten, yv, [](int writtenMonth, int writtenPosition) {
        frmYearView* shown = YearWindow();
        if (shown && shown->isVisible()) DrawYearMonth(writtenMonth, writtenPosition);
    });
    // The year window is the context object of these connections, so Qt drops them when it is
    // destroyed, even if the page lives on.
    QObject::connect(page, &frmMonthTemplate::changesStored, yv, [](int storedPosition) {
        if (frmYearView* shown = YearWindow()) SetDayColors(shown, storedPosition);
    });
    QObject::connect(page, &frmMonthTemplate::closed, yv, [](int closedPosition) {
        if (frmYearView* shown = YearWindow()) shown->PageClosed(closedPosition);
    });
    page->SetCaption(yv->lblMonth[position]->text());
    // Month and position joined by a comma: month 3 shown in block 2 gives "3,2".
    page->Tag = yv->lblMonth[position]->property("Tag").toString() + QLatin1Char(',') + QString::number(position);
    page->lblMonth->setText(yv->lblMonth[position]->text());
    page->lblMonth->setProperty("Tag", yv->lblMonth[position]->property("Tag"));
    forms::Forms::Adopt(page);
    const QLocale locale = UserLocale();
    for (int i = 0; i < 42; ++i) {
        DayCell* cell = yv->Cell(position, i);
        QLabel* panel = page->pnlDayHolder[static_cast<size_t>(i)];
        QLabel* label = page->lblSchedule[static_cast<size_t>(i)];
        panel->setText(cell->text());
        panel->setProperty("Tag", cell->text());
        panel->setEnabled(cell->shown);
        if (cell->shown && !cell->mark.isEmpty()) {
            label->setText(ScheduleName(cell->mark.toInt()));
            label->setProperty("Tag", cell->mark);
        } else {
            label->clear();
            label->setProperty("Tag", QString());
        }
        const int day = cell->text().toInt();
        // The first seven days touch each weekday column once, so they serve to fill the headings
        // and default schedules. With day 1 in cell 3, days 1 to 7 lie in cells 3 to 9, which are
        // columns 3, 4, 5, 6, 0, 1 and 2.
        if (cell->shown && day <= 7) {
            const int c = i % 7;
            const QDate date(year, month, day);
            page->lblWeekday[static_cast<size_t>(c)]->setText(locale.dayName(date.dayOfWeek(), QLocale::ShortFormat));
            const int schedule = weekmap.value(c);
            page->lblDefault[static_cast<size_t>(c)]->setText(ScheduleName(schedule));
            page->lblDefault[static_cast<size_t>(c)]->setProperty("Tag", QString::number(schedule));
        }
    }
    page->Describe();
    page->Show(forms::vbModeless);
    return page;
}

// Takes the undo copy for the Edit menu. The old copy is dropped first, so after copying a single
// position only that block can be undone.
void SaveCalendarUndo(int position) {
    frmYearView* year = YearWindow();
    gCalendarUndoMarks.clear();
    gCalendarUndoTaken = true;
    if (!year) return;
    for (int p = 1; p <= 12; ++p) {
        if (position != 0 && p != position) continue;
        std::array<QString, 42>& copy = gCalendarUndoMarks[p];
        for (int i = 0; i < 42; ++i) copy[static_cast<size_t>(i)] = year->Cell(p, i)->mark;
    }
    events::DoEvents();
}

void CalendarUndo(int position) {
    frmYearView* year = YearWindow();
    if (!year || !gCalendarUndoTaken) return;
    for (int p = 1; p <= 12; ++p) {
        if (position != 0 && p != position) continue;
        const auto it = gCalendarUndoMarks.constFind(p);
        // Blocks that were not part of the last copy are left as they are.
        if (it == gCalendarUndoMarks.constEnd()) continue;
        bool changed = false;
        for (int i = 0; i < 42; ++i) {
            DayCell* cell = year->Cell(p, i);
            if (!cell->shown) continue;
            const QString& mark = (*it)[static_cast<size_t>(i)];
            if (cell->mark != mark) changed = true;
            // The copy is not used up, so undoing again leads to the same marks and does not bring
            // the deletion back.
            cell->SetMark(mark);
        }
        // Marks that differ from what was saved again need writing.
        if (changed) {
            gMonthChanged[static_cast<size_t>(p)] = 1;
            gSaved = vb::False;
        }
    }
}

void CalendarEdit(int command) {
    // Only command 3, which empties the highlighted days, is handled. It does the same to the
    // cells as the Delete key but takes the copy that CalendarUndo restores.
    if (command != 3) return;
    frmYearView* year = YearWindow();
    if (!year) return;
    SaveCalendarUndo(0);
    events::DoEvents();
    for (int p = 1; p <= 12; ++p) {
        for (int i = 0; i < 42; ++i) {
            DayCell* cell = year->Cell(p, i);
            if (!cell->IsHighlighted()) continue;
            cell->SetMark(QString());
            cell->Normal();
            gMonthChanged[static_cast<size_t>(p)] = 1;
            gSaved = vb::False;
        }
    }
}

// Writes a month page, or from the year window the given block whether flagged or not, or with
// position 0 just the flagged blocks. Errors from the project go through to the caller.
void SaveMonth(forms::Form* form, int position) {
    if (gProjectDB.IsNothing()) return;
    if (auto* page = qobject_cast<frmMonthTemplate*>(form)) {
        page->WriteMonth();
        return;
    }
    auto* year = qobject_cast<frmYearView*>(form);
    if (!year) return;
    auto saveBlock = [year](int p) {
        const int month = year->lblMonth[p]->property("Tag").toString().toInt();
        if (month < 1 || month > 12) return;
        MonthMarks marks;
        int shownDays = 0;
        for (int i = 0; i < 42; ++i) {
            DayCell* cell = year->Cell(p, i);
            if (!cell->shown) continue;
            const int day = cell->text().toInt();
            // The highest day number in the block is the length of the month as shown, for example
            // 30. It is passed along because the marks list only the days that have one.
            shownDays = std::max(shownDays, day);
            if (!cell->mark.isEmpty()) marks.insert(day, cell->mark.toInt());
        }
        WriteMonthMarks(gProjectDB, month, shownDays, marks);
        // Cleared only after the write has succeeded. If blocks 2, 5 and 9 are flagged and 5 is
        // refused, 2 is done while 5 and 9 keep their flags for the next attempt.
        gMonthChanged[static_cast<size_t>(p)] = 0;
        gSaved = vb::False;
    };
    if (position >= 1 && position <= 12) {
        saveBlock(position);
        return;
    }
    for (int p = 1; p <= 12; ++p)
        if (gMonthChanged[static_cast<size_t>(p)]) saveBlock(p);
}

void RegisterCalendarForms() {
    // The registration runs during static initialisation through the constant below and may be
    // called again by others; the flag turns every later call into nothing.
    static bool registered = false;
    if (registered) return;
    registered = true;
    // A form registered under this name before (a stand-in of a test program) is kept.
    if (!forms::Forms::IsRegistered(QStringLiteral("frmYearView")))
        forms::Forms::Register(QStringLiteral("frmYearView"), [] { return new frmYearView; });
}

namespace {
[[maybe_unused]] const bool kYearViewRegistered = (RegisterCalendarForms(), true);
}
