/*
 * Edits one schedule's events as two trees, timed and astronomic, filled from the project
 * database. Each tree is a view of an EventOutline: edits change the outline's lines, DrawOutline
 * rebuilds the tree from them, and the tree items carry line indexes back. Commands and units
 * arrive from the lists by Qt drag or by key, while existing lines are moved by a click-to-carry
 * mode driven by a program-wide event filter. Changed flags mark which outline must be written,
 * and pending edits are saved before another schedule is loaded. gScheduleTab names the outline
 * that edits act on.
 */
#include "schedules/frmSchSetup.h"

#include "platform/events.h"
#include "platform/jet/jet.h"
#include "platform/keys.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "project/EditorGlobals.h"
#include "project/ProjectGlobals.h"
#include "app/EditOptions.h"
#include "app/FormatTime.h"
#include "app/GenericSupport.h"
#include "app/MainWindowServices.h"
#include "app/Strings.h"
#include "schedules/EventTimes.h"
#include "schedules/EventsStore.h"
#include "schedules/Rs232.h"
#include "schedules/ScheduleList.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QVBoxLayout>

using events::DoEvents;

// Each flag covers one outline of the current schedule: MarkChanged sets it, and a completed load
// or a successful write of that outline clears it. A refused write leaves it set, which is how the
// closing code knows that edits are still unsaved.
int gTimedEventsChanged = 0;
int gAstroEventsChanged = 0;

namespace {

// The starter lives in a function-local static, so it is constructed on first use and can be set
// at any point of start-up. While it is empty, StartListDrag runs a real QDrag.
ScheduleDragStarter& DragStarter() {
    static ScheduleDragStarter starter;
    return starter;
}

// Returns a reference so that callers can set or clear the flag through it. Index 0 is the timed
// outline, and 1 the astronomic one.
int& ChangedFlag(int index) { return index == 0 ? gTimedEventsChanged : gAstroEventsChanged; }

// The outlines' three item pictures: a closed and an open folder, and a leaf.
QIcon PictureIcon(int kind) {
    // The pictures are painted at the first call and then kept, because a QPixmap cannot be made
    // before the application object exists.
    static QIcon icons[3];
    if (icons[0].isNull()) {
        for (int k = 0; k < 3; ++k) {
            QPixmap pm(14, 14);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            if (k == picLeaf) {
                p.setPen(QColor(0, 100, 0));
                p.setBrush(QColor(120, 190, 90));
                p.drawEllipse(QRectF(3, 3, 8, 8));
            } else {
                p.setPen(QColor(120, 90, 0));
                p.setBrush(k == picOpen ? QColor(255, 235, 150) : QColor(230, 190, 60));
                p.drawRect(QRectF(1.5, 3.5, 11, 8));
                if (k == picOpen) p.drawLine(QPointF(1.5, 6.5), QPointF(12.5, 6.5));
            }
            icons[k] = QIcon(pm);
        }
    }
    // A kind outside 0 to 2 falls back to picture 0 rather than reading past the array.
    return icons[kind < 0 || kind > 2 ? 0 : kind];
}

// Looks the editor up by name at each call and yields null when it is not loaded, or when another
// form class is registered under that name.
frmSchSetup* LoadedEditor() {
    return dynamic_cast<frmSchSetup*>(forms::Forms::Find(QStringLiteral("frmSchSetup")));
}

// DrawOutline stores each line's index in its item's user data. That index holds until the lines
// change, so the tree must be redrawn after an edit. No item gives -1.
int LineOfItem(const QTreeWidgetItem* item) { return item ? item->data(0, Qt::UserRole).toInt() : -1; }

}  // namespace

// Sees every event of the program while a line is carried, and hands the pointer's to the editor.
class ScheduleLineCarryFilter : public QObject {
public:
    // The editor is the filter's parent, so the filter is deleted with it and the plain pointer
    // does not outlive the editor.
    explicit ScheduleLineCarryFilter(frmSchSetup* editor) : QObject(editor), editor_(editor) {}
    bool eventFilter(QObject*, QEvent* event) override {
        editor_->CarryEvent(event);
        // Nothing is consumed here: the event still goes on to its widget, so the outline's own
        // filter sees the same release afterwards.
        return false;
    }

private:
    frmSchSetup* editor_;
};

void SetScheduleDragStarter(ScheduleDragStarter starter) { DragStarter() = std::move(starter); }

// Writes the kind, code, source outline and caption as text fields separated by newlines. The
// caption is appended after the substitutions and comes last, so a percent sign or a newline in it
// does no harm to the other fields.
QMimeData* MakeScheduleDragData(const ScheduleDrag& drag) {
    auto* data = new QMimeData;
    const QString text = QStringLiteral("%1\n%2\n%3\n").arg(static_cast<int>(drag.kind)).arg(drag.code).arg(drag.sourceOutline) +
                         drag.caption;
    data->setData(QLatin1String(kScheduleDragMime), text.toUtf8());
    return data;
}

// Returns false and leaves drag untouched when the format is absent or there are fewer than four
// fields. A number that cannot be parsed reads as 0, and a kind outside 0 to 3 becomes Other.
bool ReadScheduleDragData(const QMimeData* data, ScheduleDrag& drag) {
    if (!data || !data->hasFormat(QLatin1String(kScheduleDragMime))) return false;
    const QString text = QString::fromUtf8(data->data(QLatin1String(kScheduleDragMime)));
    const QStringList parts = text.split(QLatin1Char('\n'));
    if (parts.size() < 4) return false;
    const int kind = parts[0].toInt();
    drag.kind = kind >= 0 && kind <= 3 ? static_cast<DragKind>(kind) : DragKind::Other;
    drag.code = parts[1].toInt();
    drag.sourceOutline = parts[2].toInt();
    // The caption may itself contain newlines, so everything from the fourth field on is joined
    // again: "1\n3\n0\nA\nB" gives code 3 and the caption "A\nB".
    drag.caption = parts.mid(3).join(QLatin1Char('\n'));
    return true;
}

// ---- Construction ------------------------------------------------------------------------------

frmSchSetup::frmSchSetup() : forms::Form(QStringLiteral("frmSchSetup"), true) {
    SetHelpContextID(690);
    for (int i = 0; i < 4; ++i) {
        frameWhat[i] = new QGroupBox(this);
        frameWhat[i]->setObjectName(QStringLiteral("frameWhat_%1").arg(i));
    }
    for (int i = 0; i < 2; ++i) {
        lblHow[i] = new QLabel(frameWhat[i]);
        lblHow[i]->setObjectName(QStringLiteral("lblHow_%1").arg(i));
        lblHow[i]->setWordWrap(true);
    }
    listSchedule = new QListWidget(frameWhat[0]);
    listSchedule->setObjectName(QStringLiteral("listSchedule"));
    cmdCopy = new QPushButton(frameWhat[0]);
    cmdCopy->setObjectName(QStringLiteral("cmdCopy"));
    txtNewTime = new QLineEdit(frameWhat[1]);
    txtNewTime->setObjectName(QStringLiteral("txtNewTime"));
    cmdNewTime = new QPushButton(frameWhat[1]);
    cmdNewTime->setObjectName(QStringLiteral("cmdNewTime"));
    listCommands = new QListWidget(frameWhat[2]);
    listCommands->setObjectName(QStringLiteral("listCommands"));
    listUnits = new QListWidget(frameWhat[3]);
    listUnits->setObjectName(QStringLiteral("listUnits"));
    for (int i = 0; i < 2; ++i) {
        pnlHelp[i] = new QLabel(frameWhat[2 + i]);
        pnlHelp[i]->setObjectName(QStringLiteral("pnlHelp_%1").arg(i));
        pnlHelp[i]->setWordWrap(true);
        pnlHelp[i]->setFrameShape(QFrame::Panel);
        pnlHelp[i]->setFrameShadow(QFrame::Sunken);
        pnlHelp[i]->setStyleSheet(QStringLiteral("background: #ffffe1;"));
        pnlHelp[i]->hide();
    }
    // These hidden labels record what is being dragged: the caption as their text and the code or
    // line index in the "Tag" property. DropCarry reads the line's text back from lblEvent.
    lblCommand = new QLabel(this);
    lblCommand->setObjectName(QStringLiteral("lblCommand"));
    lblUnit = new QLabel(this);
    lblUnit->setObjectName(QStringLiteral("lblUnit"));
    lblEvent = new QLabel(this);
    lblEvent->setObjectName(QStringLiteral("lblEvent"));
    for (QLabel* l : {lblCommand, lblUnit, lblEvent}) {
        l->setTextFormat(Qt::PlainText);  // names and typed texts are never markup
        l->hide();
    }

    tabSchedule = new QTabBar(this);
    tabSchedule->setObjectName(QStringLiteral("tabSchedule"));
    // The first two tabs stay nameless until Form_Load sets their texts. Their positions matter: 0
    // and 1 match the outline indexes, and 2 shows both outlines.
    tabSchedule->addTab(QString());
    tabSchedule->addTab(QString());
    tabSchedule->addTab(QStringLiteral("Both"));
    tabSchedule->setAcceptDrops(true);
    tabSchedule->installEventFilter(this);
    auto* outlines = new QWidget(this);
    auto* outlineLayout = new QVBoxLayout(outlines);
    outlineLayout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 2; ++i) {
        auto* tree = new QTreeWidget(outlines);
        tree->setObjectName(QStringLiteral("outlnEvents_%1").arg(i));
        tree->setHeaderHidden(true);
        tree->setColumnCount(1);
        // The double-click handler below toggles the line in the outline and redraws. If the tree
        // expanded by itself as well, the two would work against each other.
        tree->setExpandsOnDoubleClick(false);
        tree->setSelectionMode(QAbstractItemView::SingleSelection);
        tree->setAcceptDrops(true);
        tree->viewport()->setAcceptDrops(true);
        tree->viewport()->installEventFilter(this);
        tree->installEventFilter(this);
        outlnEvents[i] = tree;
        outlineLayout->addWidget(tree);
        // The drawing_ guard is essential here: clearing the tree during a redraw reports a change
        // to no item, which would otherwise overwrite the outline's selected line with -1.
        connect(tree, &QTreeWidget::currentItemChanged, this, [this, i](QTreeWidgetItem* current) {
            if (drawing_) return;
            outline_[i].selected = LineOfItem(current);
        });
        connect(tree, &QTreeWidget::itemDoubleClicked, this, [this, i](QTreeWidgetItem* item) {
            if (drawing_) return;
            outline_[i].selected = LineOfItem(item);
            ToggleSelected(outline_[i]);
            DrawOutline(i);
        });
        // The tree has already opened or closed the item, so only the outline has to follow. The
        // selected line's picture may change with it, and its icon is replaced in place instead of
        // rebuilding the tree. Expansions made by DrawOutline itself are skipped, as they come
        // from the outline.
        auto expansion = [this, i](QTreeWidgetItem* item, bool expanded) {
            if (drawing_) return;
            const int line = LineOfItem(item);
            if (!outline_[i].Valid(line)) return;
            outline_[i].at(line).expanded = expanded;
            PictureUpkeep(outline_[i]);
            const int s = outline_[i].selected;
            if (outline_[i].Valid(s)) {
                for (QTreeWidgetItemIterator it(outlnEvents[i]); *it; ++it)
                    if (LineOfItem(*it) == s) (*it)->setIcon(0, PictureIcon(outline_[i].at(s).picture));
            }
        };
        connect(tree, &QTreeWidget::itemExpanded, this, [expansion](QTreeWidgetItem* item) { expansion(item, true); });
        connect(tree, &QTreeWidget::itemCollapsed, this, [expansion](QTreeWidgetItem* item) { expansion(item, false); });
    }
    cmdDone = new QPushButton(this);
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    cmdDone->setText(QStringLiteral("&Done"));

    carry_ = new QFrame(this);
    carry_->setObjectName(QStringLiteral("lblEventCarry"));
    carry_->setFrameShape(QFrame::Box);
    carry_->setStyleSheet(QStringLiteral("QFrame { border: 1px dotted black; background: transparent; }"));
    carry_->hide();
    // The frame is centred on the pointer while a line is carried. Without this attribute it would
    // lie between the pointer and the outline and take the mouse events meant for the tree.
    carry_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The filter is created once but installed on the application only while a line is carried,
    // from BeginLineDrag to EndLineDrag.
    carryFilter_ = new ScheduleLineCarryFilter(this);

    // Both the list and its viewport are filtered, because keys and focus go to the list itself
    // while mouse events go to the viewport. Mouse tracking delivers moves made with no button
    // held, and those hide the help panel.
    for (QListWidget* list : {listCommands, listUnits}) {
        list->installEventFilter(this);
        list->viewport()->installEventFilter(this);
        list->viewport()->setMouseTracking(true);
        list->setAccessibleDescription(QStringLiteral("Insert or Enter puts the chosen entry on the line chosen in the events"));
    }
    // The popup menu's Insert needs a list to take its entry from, even before either list has had
    // the focus.
    lastList_ = listCommands;

    // Layout: schedule, new time and Done on the left, the outlines in the middle, the lists right.
    auto* f0 = new QVBoxLayout(frameWhat[0]);
    f0->addWidget(lblHow[0]);
    f0->addWidget(listSchedule);
    f0->addWidget(cmdCopy);
    auto* f1 = new QVBoxLayout(frameWhat[1]);
    f1->addWidget(lblHow[1]);
    f1->addWidget(txtNewTime);
    f1->addWidget(cmdNewTime);
    auto* f2 = new QVBoxLayout(frameWhat[2]);
    f2->addWidget(listCommands, 1);
    f2->addWidget(pnlHelp[0]);
    auto* f3 = new QVBoxLayout(frameWhat[3]);
    f3->addWidget(listUnits, 1);
    f3->addWidget(pnlHelp[1]);
    auto* left = new QVBoxLayout;
    left->addWidget(frameWhat[0], 1);
    left->addWidget(frameWhat[1]);
    left->addStretch();
    left->addWidget(cmdDone);
    auto* middle = new QVBoxLayout;
    middle->setSpacing(0);
    middle->addWidget(tabSchedule);
    middle->addWidget(outlines, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(frameWhat[2], 3);
    right->addWidget(frameWhat[3], 2);
    auto* main = new QHBoxLayout(this);
    main->addLayout(left, 0);
    main->addLayout(middle, 1);
    main->addLayout(right, 0);
    listSchedule->setMaximumWidth(200);
    frameWhat[0]->setFixedWidth(210);
    frameWhat[1]->setFixedWidth(210);
    frameWhat[2]->setFixedWidth(230);
    frameWhat[3]->setFixedWidth(230);
    outlnEvents[0]->setMinimumWidth(260);
    resize(900, 520);

    // The user choosing a schedule asks for the edits to be written: a refusal is told again then,
    // not when the window's activation chooses it.
    connect(listSchedule, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0) return;
        // A click that changes the row raises this signal first and itemPressed second. The flag
        // tells the second handler that the schedule was already loaded by this press. A change by
        // keyboard has no button down and leaves it false.
        rowChangedByPress_ = QApplication::mouseButtons() != Qt::NoButton;
        if (!activating_) BeginUserAction();
        listSchedule_Click();
    });
    // Clicking the schedule already shown reloads it too (after writing its edits).
    connect(listSchedule, &QListWidget::itemPressed, this, [this](QListWidgetItem* item) {
        const bool changed = rowChangedByPress_;
        rowChangedByPress_ = false;
        if (changed || item != listSchedule->currentItem()) return;
        BeginUserAction();
        listSchedule_Click();
    });
    connect(tabSchedule, &QTabBar::currentChanged, this, [this] { tabSchedule_Click(); });
    connect(cmdDone, &QPushButton::clicked, this, [this] { cmdDone_Click(); });
    connect(cmdCopy, &QPushButton::clicked, this, [this] { cmdCopy_Click(); });
    connect(cmdNewTime, &QPushButton::clicked, this, [this] { cmdNewTime_Click(); });
    connect(txtNewTime, &QLineEdit::returnPressed, this, [this] { cmdNewTime_Click(); });
    // Applies the starting tab's visibility by hand: the tabs were added before currentChanged was
    // connected, so no signal has done it.
    tabSchedule_Click();
}

// If a line is still being carried, the filter comes off the application before the editor is torn
// down. Otherwise program events could reach an editor that is partly destroyed.
frmSchSetup::~frmSchSetup() { qApp->removeEventFilter(carryFilter_); }

// ---- Life cycle --------------------------------------------------------------------------------

void frmSchSetup::Form_Load() {
    // The Edit menu and Undo reach this editor through its name.
    RegisterEditTarget(QStringLiteral("frmSchSetup"), EditTarget{
                                                          [](int code) {
                                                              // The editor is looked up when the command arrives
                                                              // and not captured here, so a command that comes
                                                              // after the window is gone does nothing.
                                                              if (frmSchSetup* f = LoadedEditor()) f->ScheduleEdit(code);
                                                          },
                                                          [] {
                                                              if (frmSchSetup* f = LoadedEditor()) f->ScheduleUndo();
                                                          }});
    SetCaption(RS(380, "Schedule Events"));
    frameWhat[0]->setTitle(RS(381, "Schedule"));
    listSchedule->setAccessibleName(frameWhat[0]->title());
    cmdCopy->setText(RS(382, "C&opy Schedule"));
    frameWhat[1]->setTitle(RS(383, "Enter New Time"));
    txtNewTime->setAccessibleName(frameWhat[1]->title());
    cmdNewTime->setText(RS(384, "&Add New Time"));
    tabSchedule->setTabText(0, RS(385, "Time of Day"));
    tabSchedule->setTabText(1, RS(386, "Astronomic"));
    // The event outlines, read by their tabs; the new time's box by its frame.
    for (int i = 0; i < 2; ++i) outlnEvents[i]->setAccessibleName(tabSchedule->tabText(i) + QStringLiteral(" Events"));
    frameWhat[2]->setTitle(RS(387, "Actions"));
    frameWhat[3]->setTitle(RS(388, "Control Units"));
    lblHow[0]->setText(RS(393, "Click on the list below to view a different schedule"));
    lblHow[1]->setText(RS(394, "Type a new time to add to the event list"));
    pnlHelp[0]->setText(RS(395, "Drag to a time or event in the event list"));
    pnlHelp[1]->setText(RS(396, "Drag to an event or Control Unit in the event list"));

    {
        // Signals are blocked so that filling the list loads no schedule yet. The unit names that
        // the event lines need are read in Form_Activate, which then chooses a row.
        const QSignalBlocker block(listSchedule);
        listSchedule->clear();
        FillScheduleList(listSchedule, false);
        listSchedule->setCurrentRow(-1);
        listSchedule->clearSelection();
    }
    listCommands->clear();
    // Entries 1 to 16 read "SELECT SCENE n" and carry the code n. The seventeenth reads "SELECT
    // OFF SCENE" and carries the code 0.
    for (int n = 1; n <= 17; ++n) {
        auto* item = new QListWidgetItem(QStringLiteral("SELECT ") +
                                             (n < 17 ? QStringLiteral("SCENE ") + QString::number(n) : QStringLiteral("OFF SCENE")),
                                         listCommands);
        item->setData(Qt::UserRole, n < 17 ? n : 0);
    }
    // The list shows these codes in the order given here, so 38 and 39 stand ahead of 32. The item
    // carries the code, and the rows can be reordered without touching stored events.
    const int more[] = {38, 39, 32, 33, 34, 35, 36, 37, 40, 41};
    for (int code : more) {
        auto* item = new QListWidgetItem(GetCommandName(code), listCommands);
        item->setData(Qt::UserRole, code);
    }
}

void frmSchSetup::Form_Activate() {
    // A message box or DoEvents runs a nested event loop in which this window may be destroyed.
    // The QPointer turns null then, and members must not be touched after such a call unless it is
    // still set.
    QPointer<frmSchSetup> self(this);
    gActiveForm = QStringLiteral("frmSchSetup");
    std::vector<std::pair<int, QString>> units;
    try {
        units = EventsStore::SystemUnits(gProjectDB);
    } catch (const std::exception& e) {
        // prompts_ counts the editor's own boxes and dialogs that are open. Form_Deactivate
        // returns early while it is above zero, so showing one does not trigger a save.
        ++prompts_;
        ui::MsgBox(QString::fromUtf8(e.what()), ui::vbExclamation);
        --prompts_;
        return;
    }
    if (units.empty()) {
        ++prompts_;
        ui::MsgBox(RS(397, "No Control Units in System!"), ui::vbExclamation + ui::vbOKOnly);
        if (!self) return;
        --prompts_;
        forms::Forms::Unload(this);
        return;
    }
    listUnits->clear();
    // An event may name an address the project has no unit at (a unit taken out since, or a file made
    // so): its line says so, for the user to take it out, and the transfer sends nothing until then.
    UnitNames = UnitNameTable();
    // Every address gets the fallback text first, and the units found then overwrite theirs. With
    // a unit at 3 only, entry 3 holds its name and entry 1 stays "A1 (no unit there)".
    for (int id = 1; id < static_cast<int>(UnitNames.size()); ++id) UnitNames[static_cast<size_t>(id)] = QStringLiteral("A%1 (no unit there)").arg(id);
    for (const auto& [id, name] : units) {
        auto* item = new QListWidgetItem(name, listUnits);
        item->setData(Qt::UserRole, id);
        // Only ids 1 to 8 are written to the name table. Another id is still offered in the list,
        // but the check keeps it from indexing outside the table's range.
        if (id >= 1 && id <= 8) UnitNames[static_cast<size_t>(id)] = name;
    }
    if (listSchedule->count() == 0) return;
    // Marks the load below as the window's own doing, so the row-changed handler does not call
    // BeginUserAction for it.
    activating_ = true;
    if (listSchedule->currentRow() < 0) listSchedule->setCurrentRow(0);  // raises listSchedule_Click
    else listSchedule_Click();
    if (self) activating_ = false;
}

void frmSchSetup::Form_Deactivate() {
    // A message box of the editor's own is no leaving of the window.
    if (prompts_ > 0) return;
    // On leaving the window the edits are written to the project. If that is refused the flags
    // stay set, and the next save point tries again.
    if (gTimedEventsChanged || gAstroEventsChanged) SaveScheduleEvents();
    DoEvents();
}

// Handles a close from the window's own control menu only; other unloads do their saving in
// Form_Unload. cmdDone_Click hides the window when it succeeds, so a window still showing means
// the save was refused, and the close is cancelled.
void frmSchSetup::Form_QueryUnload(int& cancel, int unloadMode) {
    if (unloadMode != forms::vbFormControlMenu) return;
    // As Done: edits the project refused keep the window.
    cmdDone_Click();
    if (!isHidden()) cancel = 1;
}

// The changed flags are read again after the save attempt: if one is still set, the write failed,
// and EditorUnloadCancel is told so when it decides whether the unload goes on. The carry is ended
// first so that the program-wide filter is removed.
void frmSchSetup::Form_Unload(int& cancel) {
    EndLineDrag();
    if (gTimedEventsChanged || gAstroEventsChanged) SaveScheduleEvents();
    DoEvents();
    cancel = EditorUnloadCancel(gTimedEventsChanged || gAstroEventsChanged);
    // The editor's session ends with its window (a save keeps both): its undo copy goes with it.
    if (!cancel) ForgetScheduleUndo();
}

void frmSchSetup::listSchedule_Click() {
    QPointer<frmSchSetup> self(this);
    // The save must come before gCurrentSchedule changes. SaveScheduleEvents writes under that
    // number, so saving later would put the old schedule's edits into the newly chosen one.
    if ((gTimedEventsChanged || gAstroEventsChanged) && !SaveScheduleEvents()) {
        // The edits could not be written: stay on their schedule rather than drop them.
        if (!self) return;
        // The row is put back with signals blocked; otherwise choosing it would call this method
        // again and repeat the refused save.
        const QSignalBlocker block(listSchedule);
        for (int r = 0; r < listSchedule->count(); ++r)
            if (listSchedule->item(r)->data(Qt::UserRole).toInt() == gCurrentSchedule) listSchedule->setCurrentRow(r);
        return;
    }
    DoEvents();
    if (!self) return;
    QListWidgetItem* item = listSchedule->currentItem();
    if (!item) return;
    gCurrentSchedule = item->data(Qt::UserRole).toInt();
    SetCaption(RS(380, "Schedule Events") + QStringLiteral(" - ") + item->text());
    LoadScheduleOutline();
}

// Only the tab at position 1 makes the astronomic outline current. "Both" shows the two trees and
// starts with the timed one as the target; focus, a click or a drag in a tree then moves
// gScheduleTab to it.
void frmSchSetup::tabSchedule_Click() {
    const int tab = tabSchedule->currentIndex();
    gScheduleTab = tab == 1 ? 1 : 0;
    outlnEvents[0]->setVisible(tab != 1);
    outlnEvents[1]->setVisible(tab != 0);
}

// The window is hidden, not unloaded, so the editor and its outlines stay in memory. The unsaved
// check also covers a save that was refused earlier, since its flag is still set.
void frmSchSetup::cmdDone_Click() {
    QPointer<frmSchSetup> self(this);
    BeginUserAction();
    EndLineDrag();
    // Edits the project refused stay in the outline and the window with them.
    if ((gTimedEventsChanged || gAstroEventsChanged) && !SaveScheduleEvents()) return;
    DoEvents();
    if (self) Hide();
}

void frmSchSetup::WritePendingEdits() {
    if (gTimedEventsChanged || gAstroEventsChanged) SaveScheduleEvents();
}

void frmSchSetup::cmdCopy_Click() {
    QPointer<frmSchSetup> self(this);
    if (gTimedEventsChanged || gAstroEventsChanged) {
        // A failed save keeps the edits in the outline; copying would read the old rows.
        if (!SaveScheduleEvents()) return;
    }
    DoEvents();
    if (!self) return;
    if (forms::Form* dlg = forms::Forms::Get(QStringLiteral("frmSchCopy"))) {
        CenterForm(dlg);
        // The modal dialog deactivates this window. Counting it as one of the editor's own prompts
        // keeps Form_Deactivate from running its save while the dialog is open.
        ++prompts_;
        dlg->Show(forms::vbModal);
        if (!self) return;
        --prompts_;
    }
    // The schedule on show may have been the target of the copy, so its events are read again.
    // Nothing is lost by this, as pending edits were written above.
    LoadScheduleOutline();
}

// ---- Loading and saving ------------------------------------------------------------------------

void frmSchSetup::LoadScheduleOutline() {
    const TimeStyle style = SystemTimeStyle();
    try {
        gEventsRS = gProjectDB.OpenRecordset(
            QStringLiteral("SELECT * FROM Events WHERE SCHEDULE = ? AND Type = ? ORDER BY Type,Time "),
            jet::Params{gCurrentSchedule, gScheduleTab}, jet::dbOpenDynaset);
        // Both reads are done before either outline is rebuilt. If one throws, the lines shown and
        // their changed flags stay as they were, and the trees are simply drawn again.
        const auto timed = EventsStore::ReadTimed(gProjectDB, gCurrentSchedule);
        const auto astro = EventsStore::ReadAstronomic(gProjectDB, gCurrentSchedule);
        // The placeholder time lines are laid down first and the stored events are then placed
        // among them, so the two calls must keep this order for each outline.
        BuildTimedPlaceholders(outline_[0], style);
        PlaceTimedEvents(outline_[0], timed, UnitNames, style);
        BuildAstroPlaceholders(outline_[1], style);
        PlaceAstroEvents(outline_[1], astro, UnitNames, style);
        // The flags are cleared only once both outlines have been built from the stored rows, the
        // point at which the outlines and the database agree.
        gTimedEventsChanged = vb::False;
        gAstroEventsChanged = vb::False;
    } catch (const std::exception& e) {
        ++prompts_;
        ui::MsgBox(QStringLiteral("The schedule's events could not be read: ") + QString::fromUtf8(e.what()),
                   ui::vbExclamation);
        --prompts_;
    }
    DrawOutline(0);
    DrawOutline(1);
}

// Writes each changed outline on its own, replacing that type's stored events for the current
// schedule as a whole. A refusal of one does not stop the other: if the timed write fails and the
// astronomic one succeeds, only the timed flag stays set and the result is false. With nothing
// changed the result is true.
bool frmSchSetup::SaveScheduleEvents() {
    bool ok = true;
    for (int i = 0; i < 2; ++i) {
        if (!ChangedFlag(i)) continue;
        try {
            EventsStore::ReplaceEvents(gProjectDB, gCurrentSchedule, i == 1, EventsOfOutline(outline_[i], i == 1, gCurrentSchedule));
            ChangedFlag(i) = vb::False;
        } catch (const std::exception& e) {
            ok = false;
            // The edits stay in the outline; the same refused edits are told once.
            QStringList tried;
            // The texts of all lines identify this set of edits. Passing them to refusal_ lets it
            // recognise the same edits when a later save fails again.
            for (int k = 0; k < outline_[i].Count(); ++k) tried << outline_[i].at(k).text;
            // A vb::Error is passed on as it is; another exception is wrapped as one with number 0
            // and its message.
            const vb::Error* error = dynamic_cast<const vb::Error*>(&e);
            ++prompts_;
            refusal_.Tell(tried, QStringLiteral("The schedule's events"), error ? *error : vb::Error(0, QString::fromUtf8(e.what())));
            --prompts_;
        }
    }
    gSaved = vb::False;
    if (ok) refusal_.Clear();
    return ok;
}

void frmSchSetup::MarkChanged(int index) {
    ChangedFlag(index) = vb::True;
    gSaved = vb::False;
}

// Despite its name this takes no undo copy: it marks the outline named by gScheduleTab as changed.
// Callers therefore have to set gScheduleTab to the outline they are about to edit first.
void frmSchSetup::mSaveUndoArray2() {
    MarkChanged(gScheduleTab);
    DoEvents();
}

// ---- Drawing -----------------------------------------------------------------------------------

void frmSchSetup::DrawOutline(int index) {
    // A carried line is known by its index: once the lines change it is put down.
    EndLineDrag();
    QTreeWidget* tree = outlnEvents[index];
    const EventOutline& o = outline_[index];
    // From here until the end of the redraw the tree's signals are ignored, so that clearing,
    // expanding and selecting do not write back into the outline being drawn.
    drawing_ = true;
    // Clearing the tree loses the scroll position, so it is noted here and put back once the items
    // exist again.
    const int scroll = tree->verticalScrollBar()->value();
    tree->clear();
    // Holds the latest item seen at each level. Levels run from 1 to 3, so slot 0 is unused.
    std::vector<QTreeWidgetItem*> parents(4, nullptr);
    std::vector<QTreeWidgetItem*> items;
    items.reserve(static_cast<size_t>(o.Count()));
    for (int i = 0; i < o.Count(); ++i) {
        const OutlineLine& line = o.at(i);
        const int level = std::clamp(line.level, 1, 3);
        QTreeWidgetItem* parent = nullptr;
        // Takes the nearest shallower item as parent. A level 3 line that follows a level 1 line
        // with no level 2 between them hangs directly under the level 1 item; with nothing above
        // it, it becomes a top item.
        for (int l = level - 1; l >= 1 && !parent; --l) parent = parents[static_cast<size_t>(l)];
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, line.text);
        item->setData(0, Qt::UserRole, i);
        item->setIcon(0, PictureIcon(line.picture));
        parents[static_cast<size_t>(level)] = item;
        // Forgets deeper items once a new branch begins. For levels 1, 2, 3, 1, 3 the last line
        // must go under the second level 1 item; without this it would join the level 2 item of
        // the first branch.
        for (int l = level + 1; l <= 3; ++l) parents[static_cast<size_t>(l)] = nullptr;
        items.push_back(item);
    }
    // The items vector runs parallel to the outline's lines, so line i is always items[i], here
    // and for the selection below.
    for (int i = 0; i < o.Count(); ++i)
        if (o.at(i).expanded) items[static_cast<size_t>(i)]->setExpanded(true);
    if (o.Valid(o.selected)) tree->setCurrentItem(items[static_cast<size_t>(o.selected)]);
    else tree->setCurrentItem(nullptr);
    tree->verticalScrollBar()->setValue(scroll);
    drawing_ = false;
}

// ---- Time entry --------------------------------------------------------------------------------

bool frmSchSetup::NormalizeTimeText() {
    QString text = txtNewTime->text().trimmed().toUpper();
    txtNewTime->setText(text);
    if (gScheduleTab == 0) {
        QString reference;
        const EventOutline& o = outline_[0];
        // A selected time line (level 1) hands its itemData to FormatTime as the reference. With
        // an event or unit line selected, or none, the reference stays empty.
        if (o.Valid(o.selected) && o.at(o.selected).level == 1) reference = QString::number(o.at(o.selected).itemData);
        ++prompts_;
        text = FormatTime(text, reference);
        --prompts_;
        txtNewTime->setText(text);
        return !text.isEmpty();
    }
    const QString sep = SystemTimeStyle().sep;
    const AstroEntry entry = NormalizeAstroTime(text, sep);
    ++prompts_;
    if (entry.result == AstroEntry::TooLong) {
        ui::MsgBox(RS(392, "Maximum Time Value is 2 hours"), ui::vbOKOnly);
    } else if (entry.result == AstroEntry::Invalid) {
        ui::MsgBox(RS(390, "Invalid Astronomic Time: ") + text + RS(391, ".  Include suffixes BR, AR, BS, or AS with time"),
                   ui::vbInformation + ui::vbOKOnly);
    }
    --prompts_;
    // An entry that is too long or invalid empties the box, and cmdNewTime_Click takes the empty
    // box as the sign to stop.
    if (entry.result != AstroEntry::Ok) {
        txtNewTime->clear();
        return false;
    }
    txtNewTime->setText(entry.text);
    return true;
}

// The normalised text is passed through the box itself, which is why the return value is not used:
// after a failure the box is empty. The new line goes to the outline named by gScheduleTab, so
// under "Both" it is the one worked in last.
void frmSchSetup::cmdNewTime_Click() {
    NormalizeTimeText();
    const QString text = txtNewTime->text();
    if (text.isEmpty()) return;
    const int tab = gScheduleTab;
    int added = -1;
    if (tab == 0) {
        // A text that does not convert gives a negative value and adds no line. The box is cleared
        // at the end in either case.
        const int v = TimeTextToMinutes(text, SystemTimeStyle());
        if (v >= 0) added = AddTimeLine(outline_[0], false, text, v, 0);
    } else if (tab == 1) {
        // A text without an offset adds nothing (it is never taken for sunrise or sunset).
        if (const std::optional<int> offset = ParseAstroOffset(text)) added = AddTimeLine(outline_[1], true, text, *offset, ParseAstroKind(text));
    }
    if (added >= 0) DrawOutline(tab);
    txtNewTime->clear();
}

// ---- Drag sources ------------------------------------------------------------------------------

bool frmSchSetup::MayDragCommand(QListWidgetItem* item) {
    // Answers whether this entry may be picked up. Commands outside the after-hours group pass at
    // once, without reading the database. For the others the stored setting decides, and the user
    // is asked when it is off.
    if (!item) return false;
    const int code = item->data(Qt::UserRole).toInt();
    if (!EventCommand::IsAfterHours(code)) return true;
    bool enabled = false;
    try {
        enabled = EventsStore::AfterHoursEnabled(gProjectDB);
    } catch (const std::exception&) {
        enabled = false;  // an unreadable setting counts as off
    }
    if (enabled) return true;
    QPointer<frmSchSetup> self(this);
    ++prompts_;
    const int answer = ui::MsgBox(RS(1055, "After Hours Mode must be enabled before this action item can be selected. "
                                           "Do you want to enable After Hours Mode?"),
                                  ui::vbYesNo + ui::vbQuestion);
    if (!self) return false;
    --prompts_;
    // Yes opens the form where the mode is set, but the answer is still false: the pick-up under
    // way is dropped, and the user picks the entry again after enabling the mode.
    if (answer == ui::vbYes) {
        if (forms::Form* t24 = forms::Forms::Get(QStringLiteral("frmT24Data"))) {
            CenterForm(t24);
            t24->Show();
            t24->setFocus();
        }
    }
    return false;
}

// Shared by the mouse drag and the Insert key, so both hand the drop code the same data. The item
// must not be null.
ScheduleDrag frmSchSetup::EntryDrag(QListWidget* list, QListWidgetItem* item) const {
    ScheduleDrag drag;
    drag.kind = list == listCommands ? DragKind::Command : DragKind::Unit;
    drag.code = item->data(Qt::UserRole).toInt();
    drag.caption = item->text();
    return drag;
}

// Runs the same code as a drop, with the outline's selected line as the target. As
// outlnEvents_DragDrop returns nothing, the lines are copied before and compared after: if they
// are equal, the entry was not taken and a beep says so.
void frmSchSetup::InsertChosen(QListWidget* list) {
    QListWidgetItem* item = list ? list->currentItem() : nullptr;
    if (!item) {
        keys::Beep();
        return;
    }
    if (list == listCommands && !MayDragCommand(item)) return;
    const int index = gScheduleTab == 1 ? 1 : 0;
    const ScheduleDrag drag = EntryDrag(list, item);
    const std::vector<OutlineLine> before = outline_[index].lines;
    const int target = outline_[index].Valid(outline_[index].selected) ? outline_[index].selected : 0;
    outlnEvents_DragDrop(index, drag);
    EventOutline& o = outline_[index];
    if (o.lines == before) {
        keys::Beep();
        return;
    }
    if (drag.kind == DragKind::Command && o.Count() > static_cast<int>(before.size()) && o.Valid(target + 1) &&
        o.at(target).level == 1) {
        o.selected = target + 1;
        DrawOutline(index);
    }
}

void frmSchSetup::StartListDrag(QListWidget* list) {
    QListWidgetItem* item = list->currentItem();
    if (!item) return;
    const bool command = list == listCommands;
    const ScheduleDrag drag = EntryDrag(list, item);
    QLabel* label = command ? lblCommand : lblUnit;
    label->setText(drag.caption);
    label->setProperty("Tag", QString::number(drag.code));
    pnlHelp[command ? 0 : 1]->show();
    QMimeData* data = MakeScheduleDragData(drag);
    // An installed starter takes over the list and the data in place of the QDrag, and the method
    // ends without entering a drag loop.
    if (DragStarter()) {
        DragStarter()(list, data);
        return;
    }
    auto* qdrag = new QDrag(list);
    qdrag->setMimeData(data);
    // The feedback is the outline of one text row, as wide as the list.
    QPixmap pm(list->viewport()->width(), list->fontMetrics().height() + 2);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    }
    qdrag->setPixmap(pm);
    // The horizontal hot spot is where the button went down in the list, so the row outline keeps
    // its place relative to the pointer instead of jumping sideways.
    qdrag->setHotSpot(QPoint(pressPos_.x(), pm.height() / 2));
    qdrag->exec(Qt::CopyAction);
}

// Picks up the selected line of one outline. This is not a Qt drag: the button is already up, the
// frame follows the pointer, and the next release over an outline drops the line.
void frmSchSetup::BeginLineDrag(int index) {
    EventOutline& o = outline_[index];
    if (!o.Valid(o.selected)) return;
    carrySource_ = index;
    // The index is noted before the pointer is followed, because MoveCarry moves the outline's
    // selection to whatever line lies under the pointer.
    carryLine_ = o.selected;
    lblEvent->setText(o.at(o.selected).text);
    lblEvent->setProperty("Tag", QString::number(o.selected));
    QTreeWidget* tree = outlnEvents[index];
    carry_->resize(tree->viewport()->width(), tree->fontMetrics().height() + 4);
    carry_->raise();
    carry_->show();
    MoveCarry(QCursor::pos());
    // No button is held during a carry, and Qt reports such moves only to widgets that have mouse
    // tracking on.
    setMouseTracking(true);
    for (QTreeWidget* t : outlnEvents) t->viewport()->setMouseTracking(true);
    qApp->installEventFilter(carryFilter_);
}

// Safe to call at any time: a negative carrySource_ means that nothing is carried, and the call
// returns at once. DrawOutline relies on this and calls it at every redraw.
void frmSchSetup::EndLineDrag() {
    if (carrySource_ < 0) return;
    carrySource_ = -1;
    carryLine_ = -1;
    qApp->removeEventFilter(carryFilter_);
    carry_->hide();
}

void frmSchSetup::MoveCarry(const QPoint& globalPos) {
    const QPoint p = mapFromGlobal(globalPos);
    carry_->move(p.x() - carry_->width() / 2, p.y() - carry_->height() / 2);
    // Under "Both" the two trees are visible at once, so each viewport is tested with the pointer
    // in its own coordinates. The one that contains it becomes the target.
    for (int i = 0; i < 2; ++i) {
        QWidget* vp = outlnEvents[i]->viewport();
        const QPoint local = vp->mapFromGlobal(globalPos);
        if (vp->isVisible() && vp->rect().contains(local)) outlnEvents_DragOver(i, local);
    }
    ScrollUpDuringDrag(globalPos);
}

// The source, line and text are copied first, since EndLineDrag resets the indexes to -1. A point
// outside both outlines just ends the carry and changes nothing.
void frmSchSetup::DropCarry(const QPoint& globalPos) {
    const int source = carrySource_;
    const int line = carryLine_;
    const QString text = lblEvent->text();
    EndLineDrag();
    for (int i = 0; i < 2; ++i) {
        QWidget* vp = outlnEvents[i]->viewport();
        const QPoint local = vp->mapFromGlobal(globalPos);
        if (vp->isVisible() && vp->rect().contains(local)) {
            // Selects the line under the pointer, which the drop then uses as its target.
            outlnEvents_DragOver(i, local);
            ScheduleDrag drag;
            drag.kind = DragKind::Line;
            drag.code = line;
            drag.caption = text;
            drag.sourceOutline = source;
            outlnEvents_DragDrop(i, drag);
            return;
        }
    }
}

void frmSchSetup::ScrollUpDuringDrag(const QPoint& globalPos) {
    // Held above the outline (over the tab strip), the drag scrolls it up a visible line at a time.
    const int index = gScheduleTab == 1 ? 1 : 0;
    QTreeWidget* tree = outlnEvents[index];
    if (!tree->isVisible()) return;
    const QPoint inTree = tree->mapFromGlobal(globalPos);
    const QPoint inTabs = tabSchedule->mapFromGlobal(globalPos);
    // Scrolls only while the pointer is over the tab strip and more than two pixels above the
    // tree.
    if (!tabSchedule->rect().contains(inTabs) || inTree.y() >= -2) return;
    QTreeWidgetItem* top = tree->itemAt(QPoint(1, 1));
    QTreeWidgetItem* current = tree->currentItem();
    // Scrolling starts only when the selection is already on the topmost visible line. Each call
    // then selects the line above and brings it to the top, so repeated drag moves climb one line
    // at a time.
    if (!top || current != top) return;
    QTreeWidgetItem* above = tree->itemAbove(top);
    if (!above) return;
    tree->setCurrentItem(above);
    tree->scrollToItem(above, QAbstractItemView::PositionAtTop);
}

// ---- Drops -------------------------------------------------------------------------------------

void frmSchSetup::outlnEvents_DragOver(int index, const QPoint& pos) {
    gScheduleTab = index;
    QTreeWidget* tree = outlnEvents[index];
    QTreeWidgetItem* item = tree->itemAt(pos);
    if (!item) return;  // past the last line: the selection stays
    // The tree's own selection signal is silenced here, and the outline's selected line is set
    // directly afterwards.
    drawing_ = true;
    tree->setCurrentItem(item);
    drawing_ = false;
    outline_[index].selected = LineOfItem(item);
}

// Applies a drop to the outline's selected line, which the callers have set beforehand. A redraw
// follows unless the drop is turned away, and a turned-away drop leaves the changed flag alone
// except where a line was dropped on a time line.
void frmSchSetup::outlnEvents_DragDrop(int index, const ScheduleDrag& drag) {
    pnlHelp[0]->hide();
    pnlHelp[1]->hide();
    // A line belongs to the outline it was picked up from: dropped on the other one it changes nothing.
    if (drag.kind == DragKind::Line && drag.sourceOutline != index) return;
    EventOutline& o = outline_[index];
    if (o.Count() == 0) return;
    if (!o.Valid(o.selected)) o.selected = 0;
    // A line without text accepts no drop.
    if (o.at(o.selected).text.isEmpty()) return;
    // Dropping a line on itself changes nothing. This is also what happens when a line is picked
    // up and put down by two clicks in the same place.
    if (drag.kind == DragKind::Line && drag.code == o.selected) return;
    if (drag.kind == DragKind::Line && o.at(o.selected).level == 1) {
        gScheduleTab = index;
        mSaveUndoArray2();
        DoEvents();
    }
    // The event limit covers both outlines of the schedule together, so the other outline's
    // command count is passed along.
    const DropResult result = DropOnOutline(o, drag.kind, drag.code, drag.caption, outline_[1 - index].CommandCount());
    if (result == DropResult::LimitReached) {
        ++prompts_;
        ui::MsgBox(EventLimitText(), ui::vbOKOnly);
        --prompts_;
        return;
    }
    if (result == DropResult::Marked) MarkChanged(index);
    DrawOutline(index);
}

int frmSchSetup::OutlineOfViewport(QObject* viewport) const {
    for (int i = 0; i < 2; ++i)
        if (outlnEvents[i]->viewport() == viewport) return i;
    return -1;
}

// ---- Keys, mouse and the pop-up ----------------------------------------------------------------

void frmSchSetup::RemoveLineByKey(int index) {
    // The outline the user works in is the one marked and edited.
    gScheduleTab = index;
    mSaveUndoArray2();
    DoEvents();
    if (RemoveSelected(outline_[index])) DrawOutline(index);
}

void frmSchSetup::ShowPopup(int index, const QPoint& globalPos) {
    // The menu belongs to the main window, and its commands come back through ScheduleEdit, which
    // reads gScheduleTab. It therefore has to name this outline before the menu opens.
    gScheduleTab = index;
    QMenu* menu = MainWindowMenu(QStringLiteral("mnuPop"));
    if (!menu) return;
    // Insert puts the entry chosen in the list used last on the line.
    for (QAction* a : menu->actions()) {
        if (a->objectName() != QLatin1String("pPop_4")) continue;
        a->setVisible(true);
        a->setEnabled(lastList_ && lastList_->currentItem());
    }
    menu->popup(globalPos);
}

void frmSchSetup::CarryEvent(QEvent* event) {
    // While a line is carried (the program-wide filter is installed): the rectangle follows the
    // pointer, a release over an outline drops the line there, a click anywhere else ends the carry.
    if (IsCarryingLine() && event->isPointerEvent()) {
        const QEvent::Type type = event->type();
        // Other pointer events, such as those of the wheel or a tablet, are not QMouseEvents; the
        // cast gives null for them and the carry goes on.
        auto* me = dynamic_cast<QMouseEvent*>(event);
        if (me) {
            const QPoint g = me->globalPosition().toPoint();
            bool overOutline = false;
            for (int i = 0; i < 2; ++i) {
                QWidget* vp = outlnEvents[i]->viewport();
                if (vp->isVisible() && vp->rect().contains(vp->mapFromGlobal(g))) overOutline = true;
            }
            if (type == QEvent::MouseMove) {
                MoveCarry(g);
            } else if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
                if (!overOutline || me->button() == Qt::RightButton) EndLineDrag();
            } else if (type == QEvent::MouseButtonRelease) {
                if (overOutline && me->button() != Qt::RightButton) {
                    // The application's filter sees the release before the viewport's own filter
                    // does, and after DropCarry nothing is carried any more. Without this flag the
                    // viewport would take the same release for a new click and pick a line up
                    // again.
                    swallowRelease_ = true;
                    DropCarry(g);
                } else {
                    EndLineDrag();
                }
            }
        }
    }

}

// Serves the tab strip, the two lists, their viewports, the trees and the trees' viewports, told
// apart by the watched object. True stops the event here; false lets the widget handle it as
// usual.
bool frmSchSetup::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();

    // The tab strip: scrolling up while a list entry is dragged above the outline.
    if (watched == tabSchedule && (type == QEvent::DragEnter || type == QEvent::DragMove)) {
        auto* de = static_cast<QDragMoveEvent*>(event);
        ScheduleDrag drag;
        if (ReadScheduleDragData(de->mimeData(), drag)) {
            // Accepting the move keeps the drag events coming while the pointer rests on the
            // strip, which the line-by-line scrolling depends on.
            if (type == QEvent::DragMove) ScrollUpDuringDrag(tabSchedule->mapToGlobal(de->position().toPoint()));
            de->acceptProposedAction();
            return true;
        }
        return false;
    }

    // The lists' own keys: Insert and Enter put the chosen entry where a drop of it would go.
    for (QListWidget* list : {listCommands, listUnits}) {
        if (watched != list) continue;
        if (type == QEvent::FocusIn) lastList_ = list;
        if (type == QEvent::KeyPress && keys::IsInsertKey(static_cast<QKeyEvent*>(event))) {
            lastList_ = list;
            InsertChosen(list);
            return true;
        }
        return false;
    }

    // The lists: a press picks an entry up (after the after-hours check), a move starts the drag.
    for (QListWidget* list : {listCommands, listUnits}) {
        if (watched != list->viewport()) continue;
        const int panel = list == listCommands ? 0 : 1;
        if (type == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            QListWidgetItem* item = list->itemAt(me->position().toPoint());
            // Forgets the previous press first, so a press on empty space or on a refused command
            // cannot lead to a drag when the mouse moves.
            pressList_ = nullptr;
            if (!item) return false;
            // The press is consumed below and never reaches the list, so the entry has to be
            // selected by hand.
            list->setCurrentItem(item);
            if (list == listCommands && !MayDragCommand(item)) return true;
            pressList_ = list;
            pressPos_ = me->position().toPoint();
            return true;
        }
        if (type == QEvent::MouseMove) {
            auto* me = static_cast<QMouseEvent*>(event);
            pnlHelp[panel]->hide();
            // Either button can drag. The move must reach Qt's start distance, counted as across
            // plus down: with a distance of 10, 6 across and 4 down start the drag, and 5 and 4 do
            // not.
            if (pressList_ == list && (me->buttons() & (Qt::LeftButton | Qt::RightButton)) &&
                (me->position().toPoint() - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
                // Cleared before the drag starts, as the drag runs its own event loop and the
                // button's release may never arrive at this list.
                pressList_ = nullptr;
                StartListDrag(list);
                return true;
            }
            return false;
        }
        if (type == QEvent::MouseButtonRelease) {
            pnlHelp[panel]->hide();
            pressList_ = nullptr;
            return false;
        }
        return false;
    }

    // The outlines.
    const int viewportOf = OutlineOfViewport(watched);
    if (viewportOf >= 0) {
        const int i = viewportOf;
        switch (type) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* de = static_cast<QDragMoveEvent*>(event);
            ScheduleDrag drag;
            // Data in another format is left to the tree's own handling.
            if (!ReadScheduleDragData(de->mimeData(), drag)) return false;
            outlnEvents_DragOver(i, de->position().toPoint());
            de->setDropAction(Qt::CopyAction);
            de->accept();
            return true;
        }
        case QEvent::Drop: {
            auto* de = static_cast<QDropEvent*>(event);
            ScheduleDrag drag;
            if (!ReadScheduleDragData(de->mimeData(), drag)) return false;
            // The drop acts on the outline's selected line, so the line under the pointer is
            // selected first. Past the last line the earlier selection remains the target.
            outlnEvents_DragOver(i, de->position().toPoint());
            outlnEvents_DragDrop(i, drag);
            de->setDropAction(Qt::CopyAction);
            de->accept();
            return true;
        }
        case QEvent::MouseButtonPress:
            gScheduleTab = i;
            return false;
        case QEvent::ContextMenu: {
            // The right button: the popup menu acts on the line under the pointer.
            auto* ce = static_cast<QContextMenuEvent*>(event);
            // A click below the last line finds no item and keeps the selection, so the menu then
            // acts on the line chosen before.
            if (QTreeWidgetItem* item = outlnEvents[i]->itemAt(ce->pos())) outline_[i].selected = LineOfItem(item);
            ShowPopup(i, ce->globalPos());
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(event);
            // While a line is carried, or just after it was dropped, the release belongs to that
            // carry and must not start another one. The flag is used up here, so it affects a
            // single release.
            if (swallowRelease_ || IsCarryingLine()) {
                swallowRelease_ = false;
                return false;
            }
            gScheduleTab = i;
            if (QTreeWidgetItem* item = outlnEvents[i]->itemAt(me->position().toPoint())) {
                // The release lands after the view's own press handling: the line under it is the selected one.
                outline_[i].selected = LineOfItem(item);
            }
            if (me->button() == Qt::RightButton) return false;  // its context-menu event opens the popup menu
            // Clicking the expand arrow is no pick-up.
            const QModelIndex at = outlnEvents[i]->indexAt(me->position().toPoint());
            // The item's rectangle begins after the indentation and the arrow. If it starts at 40,
            // a click at 12 hit the arrow or the space before it and picks nothing up.
            const int indent = outlnEvents[i]->visualRect(at).left();
            if (at.isValid() && me->position().x() < indent) return false;
            // Queued so that the carry begins after this release has been fully handled, by the
            // tree as well. The program-wide filter is then not in place while the release is
            // still under way.
            QMetaObject::invokeMethod(this, [this, i] { BeginLineDrag(i); }, Qt::QueuedConnection);
            return false;
        }
        default:
            return false;
        }
    }

    // The outline widgets themselves: focus and keys.
    for (int i = 0; i < 2; ++i) {
        if (watched != outlnEvents[i]) continue;
        if (type == QEvent::FocusIn) {
            gScheduleTab = i;
        } else if (type == QEvent::ContextMenu) {
            // The Menu key and Shift+F10: the popup menu at the selected line.
            ShowPopup(i, static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        } else if (type == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(event);
            if (ke->key() == Qt::Key_Escape && IsCarryingLine()) {
                EndLineDrag();
                return true;
            }
            if (!ke->text().isEmpty() && ke->text().at(0).isPrint()) PictureUpkeep(outline_[i]);
        } else if (type == QEvent::KeyRelease) {
            auto* ke = static_cast<QKeyEvent*>(event);
            const auto mods = ke->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
            // Delete counts only together with Shift, Ctrl or Alt. Acting on the release and
            // skipping auto-repeat removes one line for each press, however long the key is held.
            if (ke->key() == Qt::Key_Delete && mods && !ke->isAutoRepeat()) {
                RemoveLineByKey(i);
                return true;
            }
        }
        return false;
    }
    return forms::Form::eventFilter(watched, event);
}

// ---- Clipboard and undo ------------------------------------------------------------------------

void frmSchSetup::SaveScheduleUndo() {
    // There is one snapshot, and each call overwrites it. Session, schedule and tab are stored
    // with the lines because RestoreUndo is given the current ones to compare against.
    EventUndoSnapshot& snap = ScheduleUndoSnapshot();
    snap.taken = true;
    snap.session = gEditorSession;
    snap.schedule = gCurrentSchedule;
    snap.tab = gScheduleTab;
    snap.lines = outline_[gScheduleTab == 1 ? 1 : 0].lines;
}

// Copies the selected lines to the schedule clipboard and, unless keep is true, removes them as
// well. The undo snapshot and the copy are both taken before the removal, since they need the
// lines still in place.
void frmSchSetup::CutCopyEvents(bool keep) {
    const int tab = gScheduleTab == 1 ? 1 : 0;
    EventOutline& o = outline_[tab];
    if (!o.Valid(o.selected)) return;
    SaveScheduleUndo();
    DoEvents();
    ScheduleClipboard().lines = LinesToCopy(o);
    if (keep) return;
    RemoveSelected(o);
    MarkChanged(tab);
    DrawOutline(tab);
    DoEvents();
}

void frmSchSetup::ScheduleEdit(int command) {
    // In the new-time box the Edit commands edit its text.
    if (QApplication::focusWidget() == txtNewTime) {
        switch (command) {
        case editCut: txtNewTime->cut(); break;
        case editCopy: txtNewTime->copy(); break;
        case editPaste: txtNewTime->paste(); break;
        case editDelete: txtNewTime->del(); break;
        default: break;
        }
        return;
    }
    const int tab = gScheduleTab == 1 ? 1 : 0;
    EventOutline& o = outline_[tab];
    switch (command) {
    case editCut: CutCopyEvents(false); break;
    case editCopy: CutCopyEvents(true); break;
    case editPaste: {
        // As with a drop, the other outline's commands are passed so that the limit can apply to
        // the whole schedule. A refusal or a reached limit is told to the user, and the outline is
        // marked and redrawn only when lines were really pasted.
        const PasteResult r = PasteLines(o, ScheduleClipboard().lines, outline_[1 - tab].CommandCount());
        if (r == PasteResult::Refused || r == PasteResult::LimitReached) {
            ++prompts_;
            ui::MsgBox(r == PasteResult::Refused ? QStringLiteral("Only Events can be pasted to time") : KeptEventsLimitText(QStringLiteral("pasted")),
                       ui::vbOKOnly);
            --prompts_;
        } else if (r == PasteResult::Pasted) {
            MarkChanged(tab);
            DrawOutline(tab);
            DoEvents();
        }
        break;
    }
    case editDelete:
        if (!o.Valid(o.selected)) return;
        // The snapshot has to hold the lines as they were before the removal; taken after it, Undo
        // would have nothing to bring back.
        SaveScheduleUndo();
        DoEvents();
        RemoveSelected(o);
        MarkChanged(tab);
        DrawOutline(tab);
        break;
    case editInsert: InsertChosen(lastList_); break;
    default:
        break;
    }
}

void frmSchSetup::ScheduleUndo() {
    const int tab = gScheduleTab == 1 ? 1 : 0;
    // The other outline may have gained events since the snapshot was taken: the undo keeps the
    // schedule within what a project keeps (the device's count is no limit of it).
    EventOutline undone = outline_[tab];
    // The restore works on a copy, so the live outline stays as it is if there is nothing to
    // restore or the limit check below turns the result down.
    if (!RestoreUndo(undone, ScheduleUndoSnapshot(), gCurrentSchedule, tab, gEditorSession)) return;
    const int other = outline_[1 - tab].CommandCount();
    // Compares the schedule's total before and after the undo. With 10 commands here, 5 in the
    // other outline and 12 after the restore, the totals passed are 15 and 17.
    if (PastTheEventLimit(outline_[tab].CommandCount() + other, undone.CommandCount() + other, kMostKeptEvents)) {
        ++prompts_;
        ui::MsgBox(KeptEventsLimitText(QStringLiteral("undone")), ui::vbOKOnly);
        --prompts_;
        return;
    }
    outline_[tab] = undone;
    // An undo is an edit like the others: the restored lines differ from the stored rows until the
    // next save.
    MarkChanged(tab);
    DrawOutline(tab);
}

// ---- Registration ------------------------------------------------------------------------------

namespace {

// Registers a factory under the form's name, so other code can obtain the editor by name without
// including its class. The form itself is created when the factory is called, not here.
bool RegisterScheduleEditor() {
    // A stand-in registered first (by a test program) keeps its place.
    if (!forms::Forms::IsRegistered(QStringLiteral("frmSchSetup")))
        forms::Forms::Register(QStringLiteral("frmSchSetup"), [] { return new frmSchSetup; });
    return true;
}

// Initialising this constant is what runs the registration during program start-up. Its value is
// never read, hence the attribute.
[[maybe_unused]] const bool kScheduleEditorRegistered = RegisterScheduleEditor();

}  // namespace
