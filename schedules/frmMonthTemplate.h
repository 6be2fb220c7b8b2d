// The month page: one month of the calendar of exceptions at a large scale, opened from a month
// button of the year window, a new window each time. Schedules are dropped on days, weekday columns
// and the title; Delete removes the selected days' exceptions and Backspace takes back the latest
// change. The page writes its month when it is closed or deactivated, and reports back to the year
// window that opened it by signals (it knows no year window).
#pragma once

#include "platform/forms.h"
#include "project/ProjectGlobals.h"

#include <QLabel>
#include <array>

class QKeyEvent;
class QListWidget;
class QPushButton;
namespace forms { class RovingFocus; }

class frmMonthTemplate : public forms::Form {
    Q_OBJECT
    Q_CLASSINFO("WritesProject", "yes")
public:
    frmMonthTemplate();

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;

    // The window tag: "<month>,<position>".
    QString Tag;
    int Month() const;
    int Position() const;

    QLabel* lblMonth = nullptr;
    std::array<QLabel*, 7> lblWeekday{};
    std::array<QLabel*, 7> lblDefault{};
    std::array<QLabel*, 42> pnlDayHolder{};  // text and property "Tag": the day number
    std::array<QLabel*, 42> lblSchedule{};   // text: schedule name; property "Tag": its index
    QListWidget* listSchedule = nullptr;
    QLabel* lblScheduleDrag = nullptr;
    QPushButton* cmdShow = nullptr;
    QPushButton* cmdDone = nullptr;

    // Gestures (the controls' events call them; tests too). Targets: day 0..41, heading -1 - c
    // (c = 0..6), title -100.
    static constexpr int kTitle = -100;
    static int Heading(int column) { return -1 - column; }
    void dropSchedule(int target, int scheduleIndex);
    void dragOver(int target, bool isSchedule = true);
    void MouseDown(int target, bool ctrl);
    void DoubleClick(int day);
    void KeyDown(int key);
    // The days, the weekday headings and the title are one control of the keyboard: the arrows and
    // the paging keys move among them (DayGridKeys), Space and Ctrl+Space select as a click and a
    // Ctrl+click do, Enter on a day opens its day view as a double-click does. Insert or Enter in
    // the schedule list puts the chosen schedule where the keyboard stands, as a drop there does.
    forms::RovingFocus* DayKeys() const { return days_; }
    // The target the keyboard stands on (a day, Heading(c) or kTitle), and puts it there.
    int KeyboardTarget() const;
    void SetKeyboardTarget(int target);
    void DropChosenSchedule();
    // Names a day, a heading and the title for assistive technology after their texts changed.
    void Describe();
    void cmdDone_Click();
    void cmdShow_Click();
    // Writes the marks not yet written (the File commands ask before they look at gSaved).
    Q_INVOKABLE void WritePendingEdits() { StoreChanges(); }

    bool IsSelected(int day) const;
    bool mChanged = false;
    bool mSelectionShown = false;
    bool mLastCtrlClick = false;
    int mLastDayIndex = 0;
    int mHoverHeading = 0;

    // Writes the page's month (day marks of its labels) to the project.
    void WriteMonth();
    // Clears the highlights of every shown day.
    void ClearHighlights();

    // Colours of a day panel and its schedule label.
    void DayNormal(int day);
    void DayHighlight(int day);
    void HeadingColour(int column, bool highlighted);
    void TitleColour(bool highlighted);

signals:
    // The page wrote its month (block `position` of the year window).
    void monthWritten(int month, int position);
    // The page stored its changes (written or none to write) and its selection is over.
    void changesStored(int position);
    // The page was unloaded.
    void closed(int position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SavePageUndo();
    void RestorePageUndo();
    void SetSchedule(int day, const QString& name, const QString& tag);
    void StartDrag();
    // Writes the month when changed, redraws the block and clears its highlights. A write the project
    // refuses is told once and leaves the marks on the page, still changed (false).
    bool StoreChanges();
    int TargetOf(QObject* watched) const;
    QWidget* TargetWidget(int target) const;
    // Space and Enter on a day, a heading or the title; true when taken.
    bool TargetKey(int target, const QKeyEvent* key);
    // The selection shown goes when a schedule is dragged or put.
    void EndSelection();
    void DescribeDay(int day);
    forms::RovingFocus* days_ = nullptr;

    std::array<QString, 42> mPageUndo{};
    bool undoTaken_ = false;
    bool done_ = false;
    RefusalNotice refusal_;  // the same marks refused again are told once
};
