/*
 * Gives the schedule editor tests a project of their own and the means to work the editor as a
 * user would. SetUp copies the template database into a temporary folder and opens it as
 * gProjectDB, which the editor and the event helpers share, so a test can store rows, open the
 * form and read back what it wrote. Mouse and drag input is built as Qt events and sent
 * synchronously to the widgets. TearDown removes the forms before it closes the database.
 */
#include "ScheduleEditorFixture.h"

#include "app/Globals.h"
#include "platform/resources.h"
#include "project/EditorGlobals.h"
#include "project/ProjectGlobals.h"
#include "schedules/EventOutline.h"
#include "schedules/frmEvent.h"
#include "schedules/frmSchCopy.h"
#include "schedules/frmSchSetup.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

void ScheduleTest::SetUp() {
    // Other tests of this program may have put stand-ins under these names.
    forms::Forms::Register(QStringLiteral("frmSchSetup"), [] { return new frmSchSetup; });
    forms::Forms::Register(QStringLiteral("frmSchCopy"), [] { return new frmSchCopy; });
    forms::Forms::Register(QStringLiteral("frmEvent"), [] { return new frmEvent; });
    ASSERT_TRUE(program_.Has(QStringLiteral("mt_kpx.mdb")));
    resources::LoadStringTable(program_.File(QStringLiteral("strings.txt")));
    path_ = dir_.File(QStringLiteral("work.tav"));
    ASSERT_TRUE(QFile::copy(program_.File(QStringLiteral("mt_kpx.mdb")), path_));
    QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
    gProjectDB = jet::Workspace::Default().OpenDatabase(path_);
    gWorkCopyPath = path_;
    // These updates only alter rows the template already has at ID 1 and 3. An event's DeviceID
    // holds units as bits, ID n being bit n - 1: Lobby is 1, Hall is 4 and both together are 5.
    gProjectDB.Execute(QStringLiteral("UPDATE Units SET Type = 104, Name = 'Lobby' WHERE ID = 1"));
    gProjectDB.Execute(QStringLiteral("UPDATE Units SET Type = 108, Name = 'Hall' WHERE ID = 3"));
    gScheduleTab = 0;
    gCurrentSchedule = 0;
    gTimedEventsChanged = 0;
    gAstroEventsChanged = 0;
    // Starts as saved (-1), so that a test can see an edit turn it to 0.
    gSaved = -1;
    gKeepFormsOpen = 0;
    // The undo snapshot and the clipboard outlive a form, so one test's lines could otherwise be
    // undone or pasted in the next.
    ForgetScheduleUndo();
    ScheduleClipboard().lines.clear();
}

void ScheduleTest::TearDown() {
    // Forms go first, with their deferred deletes run, so that none outlives the database it works
    // on. The shared recordset is then let go before the database is closed.
    forms::Forms::DestroyAll();
    FlushDeletes();
    gEventsRS = jet::Recordset();
    gProjectDB.Close();
    gProjectDB = jet::Database();
    gWorkCopyPath.clear();
    gTimedEventsChanged = 0;
    gAstroEventsChanged = 0;
}

// The values are bound by position, and `index` comes before `schedule` in the statement though
// after it in the arguments. Index and Time are bracketed because they are reserved words in Jet
// SQL.
void InsertEvent(jet::Database& db, int schedule, int index, int time, int type, int command, int device) {
    db.Execute(QStringLiteral("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) "
                              "VALUES (?, ?, ?, ?, ?, ?)"),
               jet::Params{index, schedule, time, type, command, device});
}

// Indexes are numbered within a type, so the sort by Type comes first: timed events (type 0)
// precede the astronomic ones. A schedule without events gives an empty vector.
std::vector<StoredEvent> ReadEvents(jet::Database& db, int schedule) {
    std::vector<StoredEvent> rows;
    jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Events WHERE Schedule = ? ORDER BY Type, [Index]"),
                                         jet::Params{schedule}, jet::dbOpenSnapshot);
    for (; !rs.AtEOF(); rs.MoveNext()) {
        StoredEvent e;
        e.index = rs.Value(QStringLiteral("Index")).toInt();
        e.schedule = schedule;
        e.time = rs.Value(QStringLiteral("Time")).toInt();
        e.type = rs.Value(QStringLiteral("Type")).toInt();
        e.command = rs.Value(QStringLiteral("CommandID")).toInt();
        e.device = rs.Value(QStringLiteral("DeviceID")).toInt();
        rows.push_back(e);
    }
    return rows;
}

void ScheduleTest::AddEvent(int schedule, int index, int time, int type, int command, int device) {
    InsertEvent(gProjectDB, schedule, index, time, type, command, device);
}

std::vector<StoredEvent> ScheduleTest::Events(int schedule) { return ReadEvents(gProjectDB, schedule); }

frmSchSetup* ScheduleTest::OpenEditor() {
    auto* f = forms::Forms::Get<frmSchSetup>(QStringLiteral("frmSchSetup"));
    if (!f) return nullptr;
    f->Show();
    // Lets the pending show and layout events run, so that row positions measured afterwards are
    // those on screen.
    QApplication::processEvents();
    return f;
}

// Each tree item keeps its outline line index in the UserRole data of column 0. The row is
// scrolled into view before it is measured, because visualItemRect is relative to the viewport and
// changes with scrolling. A line without an item gives (-1, -1).
QPoint ScheduleTest::RowOfLine(QTreeWidget* tree, int line) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toInt() != line) continue;
        tree->scrollToItem(*it);
        return tree->visualItemRect(*it).center();
    }
    return QPoint(-1, -1);
}

void ScheduleTest::DropOn(QTreeWidget* tree, int line, DragKind kind, int code, const QString& caption, int source) {
    ScheduleDrag drag;
    drag.kind = kind;
    drag.code = code;
    drag.caption = caption;
    drag.sourceOutline = source;
    // No QDrag takes this data over, so it stays owned here. It must last until the drop has been
    // handled, and sendEvent returns only then.
    QMimeData* data = MakeScheduleDragData(drag);
    const QPoint pos = RowOfLine(tree, line);
    QDragEnterEvent enter(pos, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &enter);
    QDragMoveEvent move(pos, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &move);
    QDropEvent drop(QPointF(pos), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &drop);
    delete data;
}

void ScheduleTest::Press(QWidget* w, const QPoint& pos, Qt::MouseButton button) {
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, button, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void ScheduleTest::Release(QWidget* w, const QPoint& pos, Qt::MouseButton button) {
    // Qt reports the buttons still held after the event, hence NoButton here, while a press lists
    // its own button.
    QMouseEvent e(QEvent::MouseButtonRelease, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Sends no move in between, so it is never taken for a drag. A line is picked up only once the
// event loop has run after the release, so callers call processEvents before checking for it.
void ScheduleTest::Click(QWidget* w, const QPoint& pos, Qt::MouseButton button) {
    Press(w, pos, button);
    Release(w, pos, button);
}
