// The Schedule Events window: the events of one day schedule in a timed and an astronomic outline,
// composed by dragging commands and units onto time lines. The outlines' lines live in EventOutline
// (window-free); the two trees only draw them.
#pragma once

#include "platform/forms.h"
#include "project/ProjectGlobals.h"
#include "schedules/EventOutline.h"

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QTreeWidget>

class QFrame;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMimeData;
class QPushButton;
class QTabBar;
class QTreeWidgetItem;
class ScheduleLineCarryFilter;

// The outlines hold edits not yet written to Events (True = -1).
extern int gTimedEventsChanged;
extern int gAstroEventsChanged;

// The drag of a command, a unit or an outline line, as the outlines receive it.
struct ScheduleDrag {
    DragKind kind = DragKind::Other;
    int code = 0;        // command code, unit ID or line index
    QString caption;     // the dragged entry's or line's text
    int sourceOutline = -1;  // the outline a line was picked up from
};
constexpr const char* kScheduleDragMime = "application/x-tavinor-schedule-drag";
QMimeData* MakeScheduleDragData(const ScheduleDrag& drag);
bool ReadScheduleDragData(const QMimeData* data, ScheduleDrag& drag);

class frmSchSetup : public forms::Form {
    Q_OBJECT
    Q_CLASSINFO("WritesProject", "yes")
public:
    frmSchSetup();
    ~frmSchSetup() override;

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;

    void listSchedule_Click();
    void tabSchedule_Click();
    void cmdDone_Click();
    void cmdCopy_Click();
    void cmdNewTime_Click();
    // Rewrites txtNewTime into a usable time; false (box emptied) after a message.
    bool NormalizeTimeText();

    void LoadScheduleOutline();
    // Writes the changed outlines; false after a failure (shown), whose outline stays changed.
    bool SaveScheduleEvents();
    // Marks the outline gScheduleTab names changed and yields.
    void mSaveUndoArray2();

    // The Edit menu on this editor: 0 Cut, 1 Copy, 2 Paste, 3 Delete, 4 Insert (the popup menu's); and Undo.
    void ScheduleEdit(int command);
    void ScheduleUndo();

    // A drag passing over outline `index` at `pos` (viewport coordinates): selects the line there.
    void outlnEvents_DragOver(int index, const QPoint& pos);
    // A drop on outline `index` (on its selected line).
    void outlnEvents_DragDrop(int index, const ScheduleDrag& drag);
    // Line drags: the release that picks the selected line up, and the release that drops it.
    void BeginLineDrag(int index);
    bool IsCarryingLine() const { return carrySource_ >= 0; }
    void EndLineDrag();
    // Pointer events anywhere in the program while a line is carried.
    void CarryEvent(QEvent* event);
    // Shift, Ctrl or Alt + Delete on an outline: its own removal of the selected line.
    void RemoveLineByKey(int index);
    // A press on a command or unit entry: the after-hours check; false when no drag may start.
    bool MayDragCommand(QListWidgetItem* item);
    // Insert or Enter on a command or unit entry, and the popup menu's Insert: the entry chosen in
    // the list goes onto the selected line of the outline in use, as its drop there does (after the
    // same after-hours check). A command put on a time becomes the selected line, so the units
    // inserted next go under it; an insert that changes nothing beeps.
    void InsertChosen(QListWidget* list);

    EventOutline& Outline(int index) { return outline_[index == 0 ? 0 : 1]; }
    // Writes the edits not yet written (the File commands ask before they look at gSaved).
    Q_INVOKABLE void WritePendingEdits();
    // Redraws outline `index` from its lines.
    void DrawOutline(int index);

    QGroupBox* frameWhat[4];
    QLabel* lblHow[2];
    QListWidget* listSchedule;
    QPushButton* cmdCopy;
    QLineEdit* txtNewTime;
    QPushButton* cmdNewTime;
    QLabel* pnlHelp[2];
    QListWidget* listCommands;
    QListWidget* listUnits;
    QLabel* lblCommand;
    QLabel* lblUnit;
    QLabel* lblEvent;
    QTabBar* tabSchedule;
    QTreeWidget* outlnEvents[2];
    QPushButton* cmdDone;
    UnitNameTable UnitNames;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MarkChanged(int index);
    void CutCopyEvents(bool keep);
    void SaveScheduleUndo();
    void ShowPopup(int index, const QPoint& globalPos);
    int OutlineOfViewport(QObject* viewport) const;
    void StartListDrag(QListWidget* list);
    // What a command or unit entry carries when it is dragged.
    ScheduleDrag EntryDrag(QListWidget* list, QListWidgetItem* item) const;
    void MoveCarry(const QPoint& globalPos);
    void DropCarry(const QPoint& globalPos);
    void ScrollUpDuringDrag(const QPoint& globalPos);

    EventOutline outline_[2];
    bool drawing_ = false;
    int prompts_ = 0;              // a message box of this editor is up: no deactivation
    RefusalNotice refusal_;        // the same refused edits are told once
    bool activating_ = false;      // the activation is choosing the schedule, not the user
    QPointer<QListWidget> pressList_;
    QPointer<QListWidget> lastList_;  // the command or unit list used last (the popup menu's Insert takes its entry)
    QPoint pressPos_;
    int carrySource_ = -1;         // outline a line is being carried from
    int carryLine_ = -1;
    QFrame* carry_ = nullptr;
    ScheduleLineCarryFilter* carryFilter_ = nullptr;      // the rectangle that follows the pointer while a line is carried
    bool swallowRelease_ = false;
    bool rowChangedByPress_ = false;  // the press on listSchedule chose another schedule  // the release after a double-click that ended a carry
};

// How a test or a caller without a pointer device starts a list drag (default: QDrag::exec).
using ScheduleDragStarter = std::function<void(QWidget* source, QMimeData* data)>;
void SetScheduleDragStarter(ScheduleDragStarter starter);
