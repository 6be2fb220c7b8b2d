// The year calendar window: twelve month blocks from the current month on, where schedules are
// dragged onto days and month titles, days are selected and their exceptions deleted, and month
// pages and the day view of a schedule are opened.
#pragma once

#include "platform/forms.h"
#include "project/ProjectGlobals.h"
#include "schedules/basCalendar.h"

#include <QDate>
#include <QLabel>
#include <QPointer>
#include <array>

class QKeyEvent;
class QListWidget;
class QPushButton;
class QGroupBox;
class frmMonthTemplate;

namespace forms { class RovingFocus; }

// One day cell of a month block: the day number, its mark (the ScheduleIndex of its exception as
// text, "" for none), whether it is shown and whether it is highlighted (selected). Its accessible
// name tells the date and the schedule of its exception; whether it is selected is its state.
class DayCell : public QLabel {
public:
    explicit DayCell(QWidget* parent);
    QString mark;
    bool shown = false;
    QDate date;        // the day it shows (invalid while blank)
    int position = 0;  // its block, 1..12
    int index = 0;     // its place in the block, 0..41
    // Sets the day the cell shows.
    void SetDate(const QDate& day);
    bool IsHighlighted() const { return highlighted_; }
    // Navy background and white text.
    void Highlight();
    // Grey background and the text colour of the mark (black when unmarked).
    void Normal();
    // Sets the mark, boldness and text colour without touching the background.
    void SetMark(const QString& newMark);
    // Blank cell: no number, no mark, hidden.
    void Blank();

private:
    void Paint(const QColor& background, const QColor& text);
    void Describe();
    bool highlighted_ = false;
};

class frmYearView : public forms::Form {
    Q_OBJECT
    Q_CLASSINFO("WritesProject", "yes")
public:
    frmYearView();

    void Form_Load() override;
    void Form_Activate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;

    DayCell* Cell(int position, int index) const { return cells_[position][index]; }
    QLabel* lblMonth[13] = {};
    QPushButton* ssrbnMonth[13] = {};
    QLabel* lblLegend[5] = {};
    QListWidget* listSchedule = nullptr;
    QLabel* lblScheduleDrag = nullptr;
    QPushButton* cmdShow = nullptr;
    QPushButton* cmdDone = nullptr;

    // Gestures, as the controls' events call them (tests call them too, since a drag cannot run
    // offscreen). cell -1 stands for the block's month title.
    void dropSchedule(int position, int cell, int scheduleIndex);
    void dragOver(int position, int cell, bool isSchedule = true);
    void DayMouseDown(int position, int index, bool ctrl, Qt::MouseButton button = Qt::LeftButton);
    void TitleMouseDown(int position, bool ctrl, Qt::MouseButton button = Qt::LeftButton);
    void TitleClick(int position);
    void KeyDown(int key);
    // The day cells and month titles are one control of the keyboard: the arrows and the paging
    // keys move among them (DayGridKeys), Space and Ctrl+Space select as a click and a Ctrl+click
    // do (on a title: every day of its month), Enter opens the month's page, the Menu key opens
    // the Edit menu there. Insert or Enter in the schedule list puts the chosen schedule on the day
    // (or the month) the keyboard stands on, as a drop there does.
    forms::RovingFocus* DayKeys() const { return days_; }
    // The day (cell -1: the title) the keyboard stands on, and puts it there.
    void KeyboardSpot(int& position, int& cell) const;
    void SetKeyboardSpot(int position, int cell);
    // Insert or Enter in the schedule list.
    void DropChosenSchedule();
    void cmdDone_Click();
    void cmdShow_Click();
    void MonthButton_Click(int position);
    // Writes the blocks not yet written (the File commands ask before they look at gSaved).
    Q_INVOKABLE void WritePendingEdits() { StoreChangedBlocks(); }

    // The month page open for a block, or nullptr.
    frmMonthTemplate* Page(int position) const;
    void PageClosed(int position);

    int mLastDayIndex = 0;
    int mLastPosition = -1;
    bool mLastCtrlClick = false;
    bool mTitleShift = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Writes the blocks changed since the last write; a refused write is told (once for the same
    // marks) and leaves the marks on screen (false), so Done can be pressed again.
    bool StoreChangedBlocks();
    RefusalNotice refusal_;
    void SaveYearUndo(int position);
    void RestoreYearUndo(int position);
    void DeleteHighlighted();
    void StartDrag();
    void PopupEditMenu(const QPoint& globalPos);
    // The spot of a day cell or a month title (cell -1), or false.
    bool SpotOf(const QObject* watched, int& position, int& cell) const;
    QWidget* SpotWidget(int position, int cell) const;
    // Space and Enter on a day or a title; true when taken.
    bool DayKey(int position, int cell, const QKeyEvent* key);
    void TitleNormal(int position);

    std::array<std::array<DayCell*, 42>, 13> cells_{};
    std::array<std::array<QString, 42>, 13> mYearUndo{};
    std::array<QPointer<frmMonthTemplate>, 13> pages_{};
    forms::RovingFocus* days_ = nullptr;
};

// ---- The year window's procedures ------------------------------------------------------------

// Open gCalendarsRS, take today, draw the twelve blocks. `today` is the date to take
// (QDate::currentDate() in the program; tests pass their own).
void LoadCalendar(frmYearView* year, const QDate& today);
void DrawYearMonth(frmYearView* year, const calendar::CalendarMarks& marks, int month, int position);
// Redraws one block of the loaded year window from the table (a month page after it saved).
void DrawYearMonth(int month, int position);
// Clears highlights: of a month page, or of block p (0: all twelve) of the year window.
void SetDayColors(forms::Form* form, int position);
// Opens a new month page for block p of the loaded year window; the page reports back to it.
frmMonthTemplate* ShowMonth(int month, int position, int year);
// The Edit menu's Delete and Undo on the loaded year window's highlighted days.
void SaveCalendarUndo(int position);
void CalendarUndo(int position);
void CalendarEdit(int command);
// Writes day marks: a month page's month, or block p (0: every changed block) of the year window.
void SaveMonth(forms::Form* form, int position);

void RegisterCalendarForms();
