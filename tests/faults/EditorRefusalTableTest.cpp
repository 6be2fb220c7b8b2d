// Every window that writes the project keeps what the project could not store. One row per such
// window, taken from the form registry (a window that writes declares it with the class info
// "WritesProject"; every other registered window is named below with what it writes instead), and
// every path that stores is tried with the write refused: the working copy's disk is full (the
// folder a save writes to still has room, so a save does write the file). On each path the window
//   - tells the refusal once, in words, with the engine's reason;
//   - stays open and keeps showing the edit (a control that writes at once shows what the project
//     holds again, or keeps the choice and stores it at the next occasion);
//   - leaves the project unsaved, so no save calls it saved and Exit, New and Open ask;
//   - stores the edit at the next Done, switch or save once the disk has room.
// The paths: the window's own (Done, the close box, switching to another window and back, and what
// else of it stores, such as another scene), File > Save and Save As, every command that has the open
// editors store their edits before it goes on (the code's list in project/QTVKPX.h: Exit, New, Open,
// Import and Go to Online Mode answered Yes to their save question, and Transfer Data, which sends
// nothing), and each control that writes at once (a dialog's button that writes among them).
#include "FileValue.h"
#include "common/Fixtures.h"
#include "common/PromptScript.h"
#include "platform/forms.h"
#include "platform/jet/jet.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "project/EditorGlobals.h"
#include "project/ProjectFiles.h"
#include "project/ProjectGlobals.h"
#include "project/QTVKPX.h"
#include "project/frmProjInfo.h"
#include "scenes/frmCopyScene.h"
#include "scenes/frmKRVN.h"
#include "schedules/EventOutline.h"
#include "schedules/EventsStore.h"
#include "schedules/WSControl.h"
#include "schedules/basSSQ.h"
#include "schedules/frmLocation.h"
#include "schedules/frmMonthTemplate.h"
#include "schedules/frmSSQ.h"
#include "schedules/frmSchCopy.h"
#include "schedules/frmSchSetup.h"
#include "schedules/frmT24Data.h"
#include "schedules/frmWeekmap.h"
#include "schedules/frmYearView.h"
#include "setup/PanelService.h"
#include "setup/frmLoadSchedule.h"
#include "setup/frmMains.h"
#include "accessories/frmRemotes1.h"
#include "app/Globals.h"
#include "shell/EditRouter.h"
#include "shell/mdiStart.h"
#include "wizard/ProjectBuild.h"
#include "wizard/WhizModule.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMetaClassInfo>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace {

// ---- what the rows use ------------------------------------------------------------------------

int FileInt(const QString& path, const QString& sql) { return vb::NzInt(FileValue(path, sql), -9999); }

// Types text key by key into whatever has it (the box's own key handling runs).
void Type(QWidget* box, const QString& text) {
    box->setFocus();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
    }
}
void Leave(QWidget* box) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
}
void Choose(QComboBox* box, int index) {
    box->setCurrentIndex(index);
    emit box->activated(index);
}
template <typename T>
T* As(forms::Form* f) {
    return dynamic_cast<T*>(f);
}

// The window as the user sees it: loaded, and shown (in its sub-window when it is a child).
bool Shown(const QPointer<forms::Form>& f) {
    if (!f || f->IsUnloaded()) return false;
    if (forms::Forms::Find(f->FormName()) != f.data()) return false;
    // (The main window is not shown here: what counts is that nothing hid the window.)
    return f->SubWindow() ? !f->SubWindow()->isHidden() && !f->isHidden() : !f->isHidden();
}

// ---- the table --------------------------------------------------------------------------------

// A path of the window's own that stores the edit it keeps: Done, the close box, switching to
// another window, or another of its controls (another scene, another schedule).
struct OwnPath {
    const char* name;
    std::function<void(forms::Form*)> take;
};

// A control that writes the user's choice at once (a dialog's OK that writes belongs here too).
struct AtOnce {
    const char* name = "";
    std::function<void(forms::Form*)> choose{};
    std::function<bool(forms::Form*)> shows{};  // the window shows the choice
    std::function<bool(const QString& file)> landed{};
    const char* told = "";
    // A refused choice stays shown and what `retry` does stores it (else the stored value shows
    // again and choosing again stores it).
    bool keeps = false;
    std::function<void(forms::Form*)> retry{};   // once the disk has room (default: choose again)
    std::function<void(PromptScript&)> asks{};  // the questions the choice asks before it writes
    const char* says = nullptr;                 // what a choice stored says ("" any text)
};

struct WriterRow {
    const char* form = "";             // the registered name, or the name of a window another one makes
    const char* madeBy = nullptr;      // the registered window that makes it
    std::function<void()> prepare{};   // what the project needs first (before it is saved)
    std::function<forms::Form*()> open{};
    bool modal = false;                // a dialog: no File command or other window is reachable while it is up
    // The edit the window keeps until a path stores it (null: every change is written at once).
    std::function<void(forms::Form*)> edit{};
    std::function<bool(forms::Form*)> shows{};
    std::function<bool(const QString& file)> landed{};
    const char* told = "";             // what a refusal of the kept edit says
    std::vector<OwnPath> stores{};     // the window's own paths that store it
    std::vector<OwnPath> keeps{};      // its own paths that leave it for later (a switch that stores nothing)
    std::vector<AtOnce> atOnce{};
};

forms::Form* RunAndFind(const char* command, const char* form) {
    mdiStart::Get()->RunCommand(QLatin1String(command));
    QApplication::processEvents();
    forms::Form* f = forms::Forms::Find(QLatin1String(form));
    if (f) f->Form_Activate();  // offscreen windows do not always get the activation
    return f;
}

// Another window, one that writes nothing to the project, comes in front; then the window again.
void SwitchAway() {
    mdiStart::Get()->RunCommand(QStringLiteral("vPreferences"));
    QApplication::processEvents();
}
void SwitchBack(forms::Form* f) {
    f->Show();
    QApplication::processEvents();
}
void CloseBox(forms::Form* f) {
    if (f->SubWindow()) f->SubWindow()->close();
    else f->close();
    QApplication::processEvents();
}
void Click(forms::Form* f, const char* button) {
    auto* b = f->findChild<QPushButton*>(QLatin1String(button));
    ASSERT_TRUE(b) << button;
    b->click();
    QApplication::processEvents();
}
OwnPath Done(const char* button = "cmdDone") {
    return {"Done", [button](forms::Form* f) { Click(f, button); }};
}
OwnPath CloseBoxPath() { return {"the close box", CloseBox}; }
// Another window and back: the window is judged as the user finds it again.
OwnPath SwitchPath() {
    return {"a switch to another window and back", [](forms::Form* f) {
                SwitchAway();
                SwitchBack(f);
            }};
}

// A cell of a grid written as the grid's editor writes it, and read as the grid shows it.
void SetCell(forms::Form* f, const char* grid, int row, int column, const QVariant& value) {
    auto* view = f->findChild<QTableView*>(QLatin1String(grid));
    ASSERT_TRUE(view) << grid;
    view->model()->setData(view->model()->index(row, column), value, Qt::EditRole);
}
QString CellText(forms::Form* f, const char* grid, int row, int column) {
    auto* view = f->findChild<QTableView*>(QLatin1String(grid));
    return view ? view->model()->index(row, column).data(Qt::DisplayRole).toString() : QString();
}

int CellOfDay(frmYearView* year, int position, int day) {
    for (int i = 0; i < 42; ++i)
        if (year->Cell(position, i)->shown && year->Cell(position, i)->text().toInt() == day) return i;
    return -1;
}
int PageCellOfDay(frmMonthTemplate* page, int day) {
    for (int i = 0; i < 42; ++i)
        if (page->pnlDayHolder[static_cast<size_t>(i)]->property("Tag").toString().toInt() == day) return i;
    return -1;
}
int OutlineLineOf(frmSchSetup* f, int minutes) {
    const EventOutline& o = f->Outline(0);
    for (int i = 0; i < o.Count(); ++i)
        if (o.at(i).level == 1 && o.at(i).itemData == minutes) return i;
    return -1;
}
// The timed outline has an event under the time line of `minutes`.
bool HasEventAt(frmSchSetup* f, int minutes) {
    const int line = OutlineLineOf(f, minutes);
    return line >= 0 && line + 1 < f->Outline(0).Count() && f->Outline(0).at(line + 1).level > 1;
}
QVariant PresetOfSceneOne(const QString& file, int zone) {
    return FileValue(file, QStringLiteral("SELECT Intensity FROM Presets INNER JOIN Zones ON Presets.ZoneID = Zones.ID "
                                          "INNER JOIN Scenes ON Presets.SceneID = Scenes.ID WHERE Scenes.UnitID = 1 AND "
                                          "Scenes.Scene = 1 AND Zones.Zone = %1")
                                .arg(zone));
}

const std::vector<WriterRow>& Rows() {
    static int shownLevel = -1;  // the scene editor's first zone after the edit
    static int month = 0;        // the calendar's month edited
    static int unitType = 0;     // unit 1's model as the project holds it
    static int accessoryAddress = 0;
    static const std::vector<WriterRow> rows = {
        {.form = "frmProjInfo",
         .open = [] { return RunAndFind("vProjInfo", "frmProjInfo"); },
         .edit = [](forms::Form* f) {
             As<frmProjInfo>(f)->ProjName->selectAll();
             Type(As<frmProjInfo>(f)->ProjName, QStringLiteral("Hall one"));
         },
         .shows = [](forms::Form* f) { return As<frmProjInfo>(f)->ProjName->text() == QLatin1String("Hall one"); },
         .landed = [](const QString& file) { return FileValue(file, QStringLiteral("SELECT ProjName FROM SysData")) == QStringLiteral("Hall one"); },
         .told = "The project information",
         .stores = {Done("cmdOK"), CloseBoxPath(), SwitchPath()}},
        {.form = "frmT24Data",
         .prepare = [] { gProjectDB.Execute(QStringLiteral("UPDATE SysData SET T24ModeEnabled = 1, T24ModeTimer = 120")); },
         .open = [] { return RunAndFind("tAfterHours", "frmT24Data"); },
         .edit = [](forms::Form* f) {
             auto* w = As<frmT24Data>(f);
             w->Txthour->selectAll();
             Type(w->Txthour, QStringLiteral("1"));
             w->TxtMinute->selectAll();
             Type(w->TxtMinute, QStringLiteral("15"));
         },
         .shows = [](forms::Form* f) { return As<frmT24Data>(f)->Txthour->text() == QLatin1String("1") && As<frmT24Data>(f)->TxtMinute->text() == QLatin1String("15"); },
         .landed = [](const QString& file) { return FileInt(file, QStringLiteral("SELECT T24ModeTimer FROM SysData")) == 75; },
         .told = "The after-hours settings",
         .stores = {Done(), CloseBoxPath(), SwitchPath()}},
        {.form = "frmLocation",
         .prepare = [] {
             gProjectDB.Execute(QStringLiteral("UPDATE Cities SET ID = 0, StateID = 0, CountryID = 0, Latitude = 100, Longitude = 100, "
                                               "DLS_StartMonth = 3, DLS_EndMonth = 10, DLS_StartMonthDay = 2, DLS_EndMonthDay = 1, "
                                               "DLS_StartWeekDay = 1, DLS_EndWeekDay = 1, DLS_StartTime = 120, DLS_EndTime = 120, DLS_DeltaTime = 0"));
         },
         .open = [] { return RunAndFind("vLocation", "frmLocation"); },
         .edit = [](forms::Form* f) {
             auto* w = As<frmLocation>(f);
             w->LatitudeTxt->setFocus();
             w->LatitudeTxt->selectAll();
             Type(w->LatitudeTxt, QStringLiteral("12.5"));
             Leave(w->LatitudeTxt);
         },
         .shows = [](forms::Form* f) { return As<frmLocation>(f)->LatitudeTxt->text() == QLatin1String("12.5 N"); },
         .landed = [](const QString& file) { return FileInt(file, QStringLiteral("SELECT Latitude FROM Cities")) == 125; },
         .told = "location",
         .stores = {Done(), CloseBoxPath(), SwitchPath()},
         .atOnce = {{.name = "the daylight-saving shift",
                     .choose = [](forms::Form* f) { Choose(As<frmLocation>(f)->Combo1, 2); },
                     .shows = [](forms::Form* f) { return As<frmLocation>(f)->Combo1->currentIndex() == 2; },
                     .landed = [](const QString& file) { return FileInt(file, QStringLiteral("SELECT DLS_DeltaTime FROM Cities")) == 60; },
                     .told = "The daylight-saving time shift"}}},
        {.form = "frmSSQ",
         .open = [] { return RunAndFind("tSuperSEQ", "frmSSQ"); },
         .edit = [](forms::Form* f) {
             auto* w = As<frmSSQ>(f);
             w->model->setData(w->model->index(0, 1), 5, Qt::EditRole);
             w->model->setData(w->model->index(0, 11), QStringLiteral("7"), Qt::EditRole);
         },
         .shows = [](forms::Form* f) {
             auto* w = As<frmSSQ>(f);
             return w->model->index(0, 1).data(Qt::EditRole).toInt() == 5 && w->model->index(0, 11).data(Qt::DisplayRole).toString() == QLatin1String("7");
         },
         .landed = [](const QString& file) {
             return FileInt(file, QStringLiteral("SELECT Scene FROM SuperSequence WHERE Event = 1")) == 5 &&
                    FileInt(file, QStringLiteral("SELECT Dwell FROM SuperSequence WHERE Event = 1")) == 7;
         },
         .told = "The super sequence",
         .stores = {Done(), CloseBoxPath(), SwitchPath()},
         .atOnce = {{.name = "the run mode",
                     .choose = [](forms::Form* f) { As<frmSSQ>(f)->opt_LoopOpt[1]->click(); },
                     .shows = [](forms::Form* f) { return As<frmSSQ>(f)->opt_LoopOpt[1]->isChecked(); },
                     .landed = [](const QString& file) { return FileInt(file, QStringLiteral("SELECT Scene FROM SuperSequence WHERE Event = 61")) == 238; },
                     .told = "The super sequence's run mode"}}},
        {.form = "WSControl",
         .open = [] { return RunAndFind("tWallstation", "WSControl"); },
         .edit = [](forms::Form* f) { Choose(As<WSControl>(f)->Combo_SQ, 3); },
         .shows = [](forms::Form* f) { return As<WSControl>(f)->Combo_SQ->currentText() == QLatin1String("3"); },
         .landed = [](const QString& file) { return FileInt(file, QStringLiteral("SELECT Address FROM SQ_Control")) == 3; },
         .told = "The wallstation control settings",
         .stores = {Done(), CloseBoxPath()},
         .keeps = {SwitchPath()}},
        {.form = "frmWeekmap",
         .open = [] { return RunAndFind("tWeekmap", "frmWeekmap"); },
         .atOnce = {{.name = "a day's schedule",
                     .choose = [](forms::Form* f) { As<frmWeekmap>(f)->DayOpt[1][3]->click(); },
                     .shows = [](forms::Form* f) { return As<frmWeekmap>(f)->DayOpt[1][3]->isChecked(); },
                     .landed = [](const QString& file) { return FileInt(file, QStringLiteral("SELECT MONDAY FROM WeekMap")) == 3; },
                     .told = "The weekday and weekend setting",
                     .keeps = true,
                     .retry = [](forms::Form*) {}}}},  // the next save stores it
        {.form = "frmYearView",
         // With a month page open beside it: a refused close keeps the page too.
         .open = [] {
             auto* y = As<frmYearView>(RunAndFind("tCalendar", "frmYearView"));
             if (!y) return static_cast<forms::Form*>(nullptr);
             y->ssrbnMonth[6]->click();
             QApplication::processEvents();
             y->Show();
             return static_cast<forms::Form*>(y);
         },
         .edit = [](forms::Form* f) {
             auto* y = As<frmYearView>(f);
             month = y->lblMonth[4]->property("Tag").toString().toInt();
             y->dropSchedule(4, CellOfDay(y, 4, 12), 3);
         },
         .shows = [](forms::Form* f) {
             auto* y = As<frmYearView>(f);
             const int c = CellOfDay(y, 4, 12);
             return c >= 0 && y->Cell(4, c)->mark == QLatin1String("3") && y->Page(6) && !y->Page(6)->IsUnloaded();
         },
         .landed = [](const QString& file) {
             return FileInt(file, QStringLiteral("SELECT Schedule FROM Calendars WHERE Month = %1 AND Day = 12").arg(month)) == 3;
         },
         .told = "The calendar",
         .stores = {Done(), CloseBoxPath()},
         .keeps = {SwitchPath()}},
        {.form = "frmMonthTemplate",
         .madeBy = "frmYearView",
         .open = [] {
             auto* y = As<frmYearView>(RunAndFind("tCalendar", "frmYearView"));
             if (!y) return static_cast<forms::Form*>(nullptr);
             y->ssrbnMonth[4]->click();
             QApplication::processEvents();
             frmMonthTemplate* page = y->Page(4);
             if (page) page->Form_Activate();
             return static_cast<forms::Form*>(page);
         },
         .edit = [](forms::Form* f) {
             auto* p = As<frmMonthTemplate>(f);
             month = p->Month();
             p->dropSchedule(PageCellOfDay(p, 12), 2);
         },
         .shows = [](forms::Form* f) {
             auto* p = As<frmMonthTemplate>(f);
             const int c = PageCellOfDay(p, 12);
             return c >= 0 && p->lblSchedule[static_cast<size_t>(c)]->property("Tag").toString() == QLatin1String("2");
         },
         .landed = [](const QString& file) {
             return FileInt(file, QStringLiteral("SELECT Schedule FROM Calendars WHERE Month = %1 AND Day = 12").arg(month)) == 2;
         },
         .told = "The calendar of",
         .stores = {Done(), CloseBoxPath(), SwitchPath()}},
        {.form = "frmSchSetup",
         .prepare = [] { EventsStore::ReplaceEvents(gProjectDB, 1, false, {{1, 1, 420, 0, 3, 1}, {2, 1, 480, 0, 5, 1}}); },
         .open = [] {
             gScheduleTab = 0;
             return RunAndFind("tSchedules", "frmSchSetup");
         },
         .edit = [](forms::Form* f) {
             auto* w = As<frmSchSetup>(f);
             w->Outline(0).selected = OutlineLineOf(w, 420) + 1;
             EditMenu(editDelete, w);
         },
         .shows = [](forms::Form* f) { return !HasEventAt(As<frmSchSetup>(f), 420) && HasEventAt(As<frmSchSetup>(f), 480); },
         .landed = [](const QString& file) {
             return FileInt(file, QStringLiteral("SELECT Count(*) FROM Events WHERE Schedule = 1")) == 1 &&
                    FileInt(file, QStringLiteral("SELECT [Time] FROM Events WHERE Schedule = 1")) == 480;
         },
         .told = "The schedule's events could not be saved",
         .stores = {Done(), CloseBoxPath(), SwitchPath(),
                    {"another schedule", [](forms::Form* f) { As<frmSchSetup>(f)->listSchedule->setCurrentRow(2); }}}},
        {.form = "frmKRVN",
         .open = [] { return RunAndFind("sProgram", "frmKRVN"); },
         .edit = [](forms::Form* f) {
             auto* w = As<frmKRVN>(f);
             const QString before = w->zoneTag_[0];
             for (const bool raise : {true, false}) {  // raised, or lowered when at the top
                 w->ZoneButton_MouseDown(0, raise);
                 w->Button_MouseUp();
                 while (w->RampRunning()) w->RampTick();
                 if (w->zoneTag_[0] != before) break;
             }
             shownLevel = w->zoneTag_[0].toInt();
         },
         .shows = [](forms::Form* f) { return As<frmKRVN>(f)->zoneTag_[0].toInt() == shownLevel && As<frmKRVN>(f)->mSceneID > 0; },
         .landed = [](const QString& file) { return PresetOfSceneOne(file, 1).toInt() == shownLevel; },
         .told = "Error - 3035(",
         // (Leaving the window stores nothing; coming back stores the page shown.)
         .stores = {Done(), CloseBoxPath(), SwitchPath(), {"another scene", [](forms::Form* f) { As<frmKRVN>(f)->cmdScene_Click(1); }},
                    {"the next zone page", [](forms::Form* f) { As<frmKRVN>(f)->Cmd_znrange_Click(); }},
                    {"another mode", [](forms::Form* f) { As<frmKRVN>(f)->ssribbonMode_MouseDown(1); }}}},
        {.form = "frmMains",
         .prepare = [] {
             gProjectDB.Execute(QStringLiteral("UPDATE Units SET Type = (SELECT Type FROM Units WHERE ID = 1), Available = -1, "
                                               "Address = '2', Name = 'Hall' WHERE ID = 2"));
             unitType = vb::NzInt(gProjectDB.Lookup(QStringLiteral("SELECT Type FROM Units WHERE ID = 1")));
         },
         .open = [] { return RunAndFind("sAddUnits", "frmMains"); },
         // A model with fewer zones: written at once; the unit's zones and scenes follow when the
         // window is left.
         .edit = [](forms::Form* f) {
             auto* w = As<frmMains>(f);
             w->Model()->setData(w->Model()->index(0, ucType), unitType / 100 * 100 + 3, Qt::EditRole);
         },
         .shows = [](forms::Form* f) { return As<frmMains>(f)->Model()->TypeAt(0) == unitType / 100 * 100 + 3; },
         .landed = [](const QString& file) {
             return FileInt(file, QStringLiteral("SELECT Type FROM Units WHERE ID = 1")) == unitType / 100 * 100 + 3 &&
                    FileInt(file, QStringLiteral("SELECT Count(*) FROM Zones WHERE UnitID = 1")) == 3;
         },
         .told = "The zones and scenes of the control units whose model changed",
         .stores = {Done(), CloseBoxPath(), SwitchPath()},
         .atOnce = {{.name = "a talks-to cell",
                     .choose = [](forms::Form* f) {
                         auto* w = As<frmMains>(f);
                         w->tdbgridMains->selectionModel()->setCurrentIndex(w->Model()->index(0, ucName), QItemSelectionModel::ClearAndSelect);
                         w->tdbgridMains->selectionModel()->setCurrentIndex(w->Model()->index(0, ucTalks1 + 1), QItemSelectionModel::ClearAndSelect);
                     },
                     .shows = [](forms::Form* f) {
                         auto* w = As<frmMains>(f);
                         return w->Model()->index(0, ucTalks1 + 1).data(Qt::CheckStateRole).toInt() == Qt::Checked;
                     },
                     .landed = [](const QString& file) { return FileInt(file, QStringLiteral("SELECT ID2 FROM Units WHERE ID = 1")) != 0; },
                     .told = "The talks-to setting"},
                    {.name = "a name cell",
                     .choose = [](forms::Form* f) {
                         auto* w = As<frmMains>(f);
                         w->Model()->setData(w->Model()->index(0, ucName), QStringLiteral("Foyer"), Qt::EditRole);
                     },
                     .shows = [](forms::Form* f) {
                         auto* w = As<frmMains>(f);
                         return w->Model()->index(0, ucName).data(Qt::DisplayRole).toString() == QLatin1String("Foyer");
                     },
                     .landed = [](const QString& file) { return FileValue(file, QStringLiteral("SELECT Name FROM Units WHERE ID = 1")) == QStringLiteral("Foyer"); },
                     .told = "The change was not stored"},
                    {.name = "a model picked",
                     .choose = [](forms::Form* f) {
                         auto* w = As<frmMains>(f);
                         w->Model()->setData(w->Model()->index(0, ucType), unitType / 100 * 100 + 3, Qt::EditRole);
                     },
                     .shows = [](forms::Form* f) { return As<frmMains>(f)->Model()->TypeAt(0) == unitType / 100 * 100 + 3; },
                     .landed = [](const QString& file) { return FileInt(file, QStringLiteral("SELECT Type FROM Units WHERE ID = 1")) == unitType / 100 * 100 + 3; },
                     .told = "The control unit's model"}}},
        {.form = "frmSystem",
         .prepare = [] {
             gProjectDB.Execute(QStringLiteral("UPDATE SysData SET FileType = 'ORB'"));
             gProjectType = 2;
         },
         .open = [] { return RunAndFind("sAddUnits", "frmSystem"); },
         .atOnce = {{.name = "a name cell",
                     .choose = [](forms::Form* f) {
                         auto* w = As<frmSystem>(f);
                         w->Model()->setData(w->Model()->index(0, ucName), QStringLiteral("Clock"), Qt::EditRole);
                     },
                     .shows = [](forms::Form* f) {
                         auto* w = As<frmSystem>(f);
                         return w->Model()->index(0, ucName).data(Qt::DisplayRole).toString() == QLatin1String("Clock");
                     },
                     .landed = [](const QString& file) { return FileValue(file, QStringLiteral("SELECT Name FROM Units WHERE ID = 1")) == QStringLiteral("Clock"); },
                     .told = "The change was not stored"}}},
        {.form = "frmLoadSchedule",
         .prepare = [] {
             WorkspaceTransaction trans;
             AddPanel(gProjectDB, 1);
             trans.Commit();
         },
         .open = [] { return RunAndFind("sProgramDim", "frmLoadSchedule"); },
         .atOnce = {{.name = "a panel's name",
                     .choose = [](forms::Form* f) { SetCell(f, "tdbgridPanels", 0, 1, QStringLiteral("Stage left")); },
                     .shows = [](forms::Form* f) { return CellText(f, "tdbgridPanels", 0, 1) == QLatin1String("Stage left"); },
                     .landed = [](const QString& file) { return FileValue(file, QStringLiteral("SELECT PanelName FROM Panels WHERE Address = 1")) == QStringLiteral("Stage left"); },
                     .told = "The change was not stored"},
                    {.name = "a panel's name typed, then Done",
                     .choose = [](forms::Form* f) {
                         auto* view = f->findChild<QTableView*>(QStringLiteral("tdbgridPanels"));
                         const QModelIndex cell = view->model()->index(0, 1);
                         view->setCurrentIndex(cell);
                         view->edit(cell);
                         if (auto* box = qobject_cast<QLineEdit*>(view->indexWidget(cell))) box->setText(QStringLiteral("Balcony"));
                         Click(f, "cmdDone");
                     },
                     .shows = [](forms::Form* f) { return CellText(f, "tdbgridPanels", 0, 1) == QLatin1String("Balcony"); },
                     .landed = [](const QString& file) { return FileValue(file, QStringLiteral("SELECT PanelName FROM Panels WHERE Address = 1")) == QStringLiteral("Balcony"); },
                     .told = "The change was not stored"},
                    {.name = "a circuit's name",
                     .choose = [](forms::Form* f) { SetCell(f, "tdbgridDimmers", 0, dcCircuitName, QStringLiteral("Pipe")); },
                     .shows = [](forms::Form* f) { return CellText(f, "tdbgridDimmers", 0, dcCircuitName) == QLatin1String("Pipe"); },
                     .landed = [](const QString& file) { return FileValue(file, QStringLiteral("SELECT CircuitName FROM Dimmers WHERE Panel = 1 AND Dimmer = 1")) == QStringLiteral("Pipe"); },
                     .told = "The change was not stored"},
                    {.name = "Add Panel",
                     .choose = [](forms::Form* f) { Click(f, "cmdAddPanel"); },
                     .shows = [](forms::Form* f) { return f->findChild<QTableView*>(QStringLiteral("tdbgridPanels"))->model()->rowCount() == 2; },
                     .landed = [](const QString& file) { return FileInt(file, QStringLiteral("SELECT Count(*) FROM Panels")) == 2; },
                     .told = "The panel could not be added"},
                    {.name = "Edit > Delete of a panel",
                     .choose = [](forms::Form*) { mdiStart::Get()->RunCommand(QStringLiteral("eEdit_3")); },
                     .shows = [](forms::Form* f) { return f->findChild<QTableView*>(QStringLiteral("tdbgridPanels"))->model()->rowCount() == 0; },
                     .landed = [](const QString& file) { return FileInt(file, QStringLiteral("SELECT Count(*) FROM Panels")) == 0; },
                     .told = "The panel could not be deleted",
                     .asks = [](PromptScript& p) { p.MsgBox(QStringLiteral("delete this panel"), ui::vbYes); }}}},
        {.form = "frmRemotes1",
         .open = [] {
             auto* w = As<frmRemotes1>(RunAndFind("sAddRemotes", "frmRemotes1"));
             if (w) accessoryAddress = vb::NzInt(w->remotesModel()->Stored(0, QStringLiteral("Address")));
             return static_cast<forms::Form*>(w);
         },
         .atOnce = {{.name = "a description",
                     .choose = [](forms::Form* f) { As<frmRemotes1>(f)->remotesModel()->setData(As<frmRemotes1>(f)->remotesModel()->index(0, 3), QStringLiteral("Door"), Qt::EditRole); },
                     .shows = [](forms::Form* f) { return As<frmRemotes1>(f)->remotesModel()->index(0, 3).data(Qt::DisplayRole).toString() == QLatin1String("Door"); },
                     .landed = [](const QString& file) { return FileValue(file, QStringLiteral("SELECT Name FROM Accessories WHERE Address = %1").arg(accessoryAddress)) == QStringLiteral("Door"); },
                     .told = "The change was not stored"},
                    {.name = "a description typed, then Done",
                     .choose = [](forms::Form* f) {
                         auto* w = As<frmRemotes1>(f);
                         const QModelIndex cell = w->remotesModel()->index(0, 3);
                         w->tdbgridRemotes->setCurrentIndex(cell);
                         w->tdbgridRemotes->edit(cell);
                         if (auto* box = qobject_cast<QLineEdit*>(w->tdbgridRemotes->indexWidget(cell))) box->setText(QStringLiteral("Desk"));
                         Click(f, "cmdDone");
                     },
                     .shows = [](forms::Form* f) { return As<frmRemotes1>(f)->remotesModel()->index(0, 3).data(Qt::DisplayRole).toString() == QLatin1String("Desk"); },
                     .landed = [](const QString& file) { return FileValue(file, QStringLiteral("SELECT Name FROM Accessories WHERE Address = %1").arg(accessoryAddress)) == QStringLiteral("Desk"); },
                     .told = "The change was not stored"}}},
        {.form = "frmCopyScene",
         .prepare = [] {
             gProjectDB.Execute(QStringLiteral("UPDATE Scenes SET Fade = 37 WHERE UnitID = 1 AND Scene = 1"));
             gProjectDB.Execute(QStringLiteral("UPDATE Scenes SET Fade = 2 WHERE UnitID = 1 AND Scene = 2"));
         },
         .open = [] {
             if (!RunAndFind("sProgram", "frmKRVN")) return static_cast<forms::Form*>(nullptr);
             auto* d = forms::Forms::Get<frmCopyScene>(QStringLiteral("frmCopyScene"));
             if (!d) return static_cast<forms::Form*>(nullptr);
             d->Prepare(0);
             d->Show();  // (its owner shows it modal)
             return static_cast<forms::Form*>(d);
         },
         .modal = true,
         .atOnce = {{.name = "Done with a scene chosen",
                     .choose = [](forms::Form* f) {
                         auto* d = As<frmCopyScene>(f);
                         for (int i = 0; i < d->listScenes->count(); ++i)
                             if (d->listScenes->item(i)->text().startsWith(QLatin1String("2)"))) d->listScenes->item(i)->setSelected(true);
                         Click(f, "cmdDone");
                     },
                     .shows = [](forms::Form* f) { return !As<frmCopyScene>(f)->listScenes->selectedItems().isEmpty(); },
                     .landed = [](const QString& file) { return FileInt(file, QStringLiteral("SELECT Fade FROM Scenes WHERE UnitID = 1 AND Scene = 2")) == 37; },
                     .told = "could not be copied",
                     .keeps = true,
                     .retry = [](forms::Form* f) { Click(f, "cmdDone"); },
                     .says = ""}}},
        {.form = "frmSchCopy",
         .prepare = [] { EventsStore::ReplaceEvents(gProjectDB, 1, false, {{1, 1, 420, 0, 3, 1}, {2, 1, 480, 0, 5, 1}}); },
         .open = [] {
             auto* d = forms::Forms::Get<frmSchCopy>(QStringLiteral("frmSchCopy"));
             if (d) d->Show();  // (the schedule editor shows it modal)
             return static_cast<forms::Form*>(d);
         },
         .modal = true,
         .atOnce = {{.name = "a schedule dropped on another",
                     .choose = [](forms::Form* f) {
                         auto* d = As<frmSchCopy>(f);
                         for (int i = 0; i < d->listCopyTo->count(); ++i)
                             if (d->listCopyTo->item(i)->data(Qt::UserRole).toInt() == 2) d->listCopyTo->setCurrentRow(i);
                         d->listCopyTo_DragDrop(1, QStringLiteral("Weekday"));
                     },
                     .shows = [](forms::Form* f) { return As<frmSchCopy>(f)->listCopyTo->currentItem() != nullptr; },
                     .landed = [](const QString& file) { return FileInt(file, QStringLiteral("SELECT Count(*) FROM Events WHERE Schedule = 2 AND [Time] IN (420, 480)")) == 2; },
                     .told = "The events could not be copied",
                     .keeps = true,
                     .retry = [](forms::Form* f) { As<frmSchCopy>(f)->listCopyTo_DragDrop(1, QStringLiteral("Weekday")); },
                     .asks = [](PromptScript& p) { p.MsgBox(QStringLiteral("?"), ui::vbYes); },
                     .says = "Event Copy Complete"}}},
    };
    return rows;
}

// Every registered window that writes nothing of the project, with what it writes instead.
const std::map<QString, const char*>& NotWriters() {
    static const std::map<QString, const char*> list = {
        {"mdiStart", "the File commands themselves: the paths every row is tried on"},
        {"frmRefControl", "shows the units and their zones; reads only"},
        {"frmEvent", "hands the event to the schedule editor, which stores it"},
        {"frmRLZones", "hands the zones picked to the accessory editor, which stores them"},
        {"frmPreferences", "the settings file"},
        {"frmDlgConnectTime", "the settings file"},
        {"frmSplash", "nothing"},
        {"AppStart", "nothing"},
        {"frmMsgStart", "the settings file"},
        {"frmAbout", "nothing"},
        {"frmEstComm", "the device link"},
        {"frmTerm", "the device link"},
        {"frmPrint", "the printer; reads the project"},
        {"frmPrintStatus", "the printer"},
        {"Compil", "the device; reads the project"},
        {"frmDownload", "the transfer choices"},
        {"frmDownloadORB", "the transfer choices"},
        {"DeCompil", "a new project built from the device (the read-back tests hold it)"},
        {"frmPnlPower", "the read-back's choice of panels"},
        {"frmSystemStatus", "the online database and the device"},
        {"frmSetTime", "the device's clock"},
        {"frmOLDetails", "the online database and the device"},
        {"frmOLEvents", "the online database and the device"},
        {"frmOLSupSeq", "the online database and the device"},
        {"frmOLT24Data", "the online database and the device"},
        {"frmOLLoadSchedule", "the online database and the device"},
        {"frmOLWSDets", "the online database and the device"},
        {"frmOLPresets", "the online database and the device"},
        {"frmOlLocation", "the online database and the device"},
    };
    return list;
}

bool IsWizardPage(const QString& name) { return name.startsWith(QLatin1String("frmWhiz")) || name.startsWith(QLatin1String("frmQues")); }

bool DeclaresWriting(const QString& name) {
    std::unique_ptr<forms::Form> form(forms::Forms::CreateUnloaded(name));
    return form && form->metaObject()->indexOfClassInfo("WritesProject") >= 0;
}

// Each registered window is a row or is known to write nothing of the project; a window that
// declares it writes has a row, and a row's window declares it.
TEST(EditorRefusalTable, EveryWindowThatWritesTheProjectHasARow) {
    std::set<QString> rows;
    for (const WriterRow& r : Rows()) rows.insert(QLatin1String(r.form));
    const QStringList names = forms::Forms::RegisteredNames();
    ASSERT_GT(names.size(), 40);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const bool declares = DeclaresWriting(name);
        const bool row = rows.count(name) > 0;
        // The wizard's pages and the read-back build a new project: they have their own paths.
        const bool listed = NotWriters().count(name) > 0 || IsWizardPage(name);
        EXPECT_TRUE(row || listed) << "is neither a row nor known to write nothing of the project";
        EXPECT_FALSE(row && listed) << "is a row and listed as writing nothing";
        if (declares) {
            EXPECT_TRUE(row) << "writes the project and has no row";
        }
        if (row) {
            EXPECT_TRUE(declares) << "has a row but does not declare that it writes the project";
        }
    }
    for (const WriterRow& r : Rows()) {
        const QString name = QLatin1String(r.madeBy ? r.madeBy : r.form);
        EXPECT_TRUE(forms::Forms::IsRegistered(name)) << name.toStdString();
    }
    for (const auto& [name, what] : NotWriters()) EXPECT_TRUE(forms::Forms::IsRegistered(name)) << name.toStdString();
}

// ---- the paths --------------------------------------------------------------------------------

const QString kAskSave = QStringLiteral("has not been saved");
const QString kDiskFull = QStringLiteral("System resource exceeded");  // the engine's words for a full disk

// A File command that saves, or a command of the code's list that has the open editors store their
// edits before it goes on: what it asks once the refusal was told (answered so that it goes as far as
// it will), and what holds once it stopped.
struct CommandRow {
    const char* name;
    const char* item;                        // the menu item that runs it
    std::optional<EditorsStoredFor> command;  // its member of the code's list (none: the save itself)
    std::function<void(PromptScript&)> asks = {};
    std::function<void()> after = {};
    bool savesAs = false;                     // the file dialog names another file
};

void AskedToSave(PromptScript& p) { p.MsgBox(kAskSave, ui::vbYes); }

const std::vector<CommandRow>& CommandRows() {
    static const std::vector<CommandRow> rows = {
        {"File > Save", "fSave", std::nullopt},
        {"File > Save As", "fSaveAs", std::nullopt, {}, {}, true},
        {"Exit answered Yes", "fExit", EditorsStoredFor::Exit, AskedToSave},
        {"New answered Yes", "fNew", EditorsStoredFor::NewProject, AskedToSave},
        {"Open answered Yes", "fOpen", EditorsStoredFor::OpenProject, AskedToSave},
        {"Import answered Yes", "fiKHR", EditorsStoredFor::Import, AskedToSave},
        {"Go to Online Mode answered Yes", "fMonitorMode_1", EditorsStoredFor::MonitorMode, AskedToSave,
         [] { EXPECT_EQ(gOnline, 0) << "the program went online over the refused edit"; }},
        // Nothing more is asked: neither the save for the time stamp nor whether to overwrite the
        // device, and no transfer starts.
        {"Transfer Data", "pTransfer", EditorsStoredFor::TransferData, {},
         [] { EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("Compil"))) << "a transfer started over the refused edit"; }},
    };
    return rows;
}

// Every command of the code's list has its row, one each.
TEST(EditorRefusalTable, EveryCommandThatStoresTheEditorsFirstHasARow) {
    for (int i = 0; i < kEditorsStoredForCount; ++i) {
        const auto command = static_cast<EditorsStoredFor>(i);
        const auto rows = std::count_if(CommandRows().begin(), CommandRows().end(), [&](const CommandRow& r) { return r.command == command; });
        EXPECT_EQ(rows, 1) << EditorsStoredForName(command).toStdString() << " has " << rows << " rows";
    }
}

class EditorRefusals : public ::testing::TestWithParam<size_t> {
protected:
    static void SetUpTestSuite() {
        app_ = new TempProgramFolder;
        docs_ = new TempDir;
        if (!app_->Has(QStringLiteral("mt_kpx.mdb")) || !app_->Has(QStringLiteral("korvns.mdb"))) return;
        Point();
        ResetProjectState();
        // One project for every case: a unit with four zones and its scenes, built as the wizard does.
        gWizardAnswers.Reset();
        ResetWizardPages();
        gWizardAnswers.WantsScenes = vb::True;
        gWizardAnswers.UnitZones[1] = 4;
        gWizardAnswers.UnitNames[1] = QStringLiteral("Stage");
        gProjectType = 0;
        CreateProjectFromWizard();
        for (forms::Form* f : forms::Forms::Loaded())
            if (f->FormName() != QLatin1String("mdiStart")) forms::Forms::Unload(f);
        FlushDeletes();
        {
            PromptScript p;
            p.FileSave(docs_->File(QStringLiteral("Base.tav")));
            SaveProjectAsCommand();
        }
        ResetProjectState();
    }
    static void TearDownTestSuite() {
        UnloadWizardPages();
        ResetProjectState();
        delete docs_;
        delete app_;
        docs_ = nullptr;
        app_ = nullptr;
    }
    static void Point() {
        gAppPath = app_->Path() + QLatin1Char('/');
        gTemplatePath = app_->File(QStringLiteral("mt_kpx.mdb"));
        gAppTitle = QStringLiteral("Korvan TAVINOR");
        gWorkDir = docs_->Path() + QStringLiteral("/work/");
        QDir().mkpath(gWorkDir);
        gOnlineDBPath = gWorkDir + QStringLiteral("online.mdb");
        mdiStart::SetEndProgram([] {});
    }

    void SetUp() override {
        ASSERT_TRUE(QFileInfo::exists(docs_->File(QStringLiteral("Base.tav")))) << "the build made no data files";
        Point();
        ASSERT_NE(mdiStart::Get(), nullptr);
        ResetProjectState();
    }
    void TearDown() override {
        jet::ClearFault();
        forms::Forms::DestroyAll();
        FlushDeletes();
        ResetProjectState();
        ui::SetMousePointer(ui::vbDefault);
    }

    // A fresh copy of the project, prepared for the row and saved, with the row's window open.
    forms::Form* OpenCase(const WriterRow& row, const QString& folder) {
        const QString file = folder + QStringLiteral("/Case.tav");
        QFile::remove(file);
        if (!QFile::copy(docs_->File(QStringLiteral("Base.tav")), file)) return nullptr;
        QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        if (OpenProjectFile(file) != OpenOutcome::Opened) return nullptr;
        if (row.prepare) row.prepare();
        {
            PromptScript none;
            if (!SaveProjectCommand()) return nullptr;
        }
        forms::Form* f = row.open();
        if (f) f->Form_Activate();
        return f;
    }

    // The refusal was told once, in words, with the engine's reason.
    static void ToldOnce(const PromptScript& script, const char* told) {
        int times = 0;
        for (const ui::Prompt& p : script.Seen())
            if (p.text.contains(QLatin1String(told))) {
                ++times;
                EXPECT_TRUE(p.text.contains(kDiskFull)) << "without the engine's reason: " << p.text.toStdString();
            }
        EXPECT_EQ(times, 1) << "the refusal was told " << times << " times";
    }

    // The window still shows the edit, the project is unsaved and the file lacks the edit.
    void Kept(const WriterRow& row, const QPointer<forms::Form>& f, const QString& file) {
        EXPECT_TRUE(Shown(f)) << "the window is gone";
        if (f) {
            EXPECT_TRUE(row.shows(f)) << "the window no longer shows the edit";
        }
        EXPECT_EQ(gSaved, vb::False) << "the project counts as saved";
        EXPECT_FALSE(gWorkCopyPath.isEmpty()) << "the project was closed";
        EXPECT_FALSE(row.landed(file)) << "the refused edit is in the file";
        EXPECT_EQ(jet::Workspace::Default().TransactionDepth(), 0);
    }

    // Once the disk has room, File > Save lands the edit.
    void SaveLands(const std::function<bool(const QString&)>& landed) {
        {
            PromptScript none;
            mdiStart::Get()->RunCommand(QStringLiteral("fSave"));
        }
        EXPECT_EQ(gSaved, vb::True) << "the save after the disk was freed";
        EXPECT_TRUE(landed(gProjectPath)) << "the edit is not in " << gProjectPath.toStdString();
    }

    static void RefuseWrites() { jet::InjectFault({.statement = 1, .persistent = true, .sparesCompaction = true}); }

    void OwnPathCase(const WriterRow& row, const OwnPath& path, bool stores) {
        SCOPED_TRACE(path.name);
        TempDir folder;
        QPointer<forms::Form> f(OpenCase(row, folder.Path()));
        ASSERT_TRUE(f) << "the window did not open";
        row.edit(f);
        ASSERT_TRUE(row.shows(f)) << "the edit did not take";
        const QString file = gProjectPath;
        RefuseWrites();
        {
            PromptScript script;
            if (stores) script.MsgBox(QLatin1String(row.told));
            path.take(f);
            if (stores) ToldOnce(script, row.told);
        }
        if (stores) {
            EXPECT_GE(jet::InjectedFaultsRaised(), 1) << "nothing was written";
        }
        Kept(row, f, file);
        jet::ClearFault();
        if (f && stores) {
            // The same path again stores it.
            PromptScript none;
            path.take(f);
            EXPECT_TRUE(row.landed(gWorkCopyPath)) << "the same path did not store it once the disk had room";
        }
        SaveLands(row.landed);
    }

    void CommandCase(const WriterRow& row, const CommandRow& path) {
        SCOPED_TRACE(path.name);
        TempDir folder;
        QPointer<forms::Form> f(OpenCase(row, folder.Path()));
        ASSERT_TRUE(f) << "the window did not open";
        row.edit(f);
        ASSERT_TRUE(row.shows(f)) << "the edit did not take";
        QString file = gProjectPath;
        if (path.savesAs) file = folder.File(QStringLiteral("Other.tav"));
        RefuseWrites();
        {
            PromptScript script;
            // Should the command go on all the same into a window of its own (the wizard, the
            // monitor-mode note, the transfer's options), that window goes again at once.
            QString modal;
            QTimer guard;
            QObject::connect(&guard, &QTimer::timeout, [&] {
                for (forms::Form* w : forms::Forms::Loaded())
                    if (w->IsShownModal() && w->isVisible()) {
                        modal = w->FormName();
                        forms::Forms::Unload(w);
                        return;
                    }
            });
            guard.start(0);
            if (path.savesAs) script.FileSave(file);
            script.MsgBox(QLatin1String(row.told));
            if (path.asks) path.asks(script);
            mdiStart::Get()->RunCommand(QLatin1String(path.item));
            if (path.savesAs) {
                EXPECT_EQ(gProjectPath, file) << "the project file written is not the project's file";
            }
            if (path.command) {
                EXPECT_EQ(LastEditorsStoredFor(), path.command) << "the command stored the editors as another";
            }
            if (path.after) path.after();
            EXPECT_TRUE(modal.isEmpty()) << modal.toStdString() << " came up over the refused edit";
            ToldOnce(script, row.told);
        }
        EXPECT_GE(jet::InjectedFaultsRaised(), 1) << "nothing was written";
        Kept(row, f, file);
        jet::ClearFault();
        SaveLands(row.landed);
    }

    void AtOnceCase(const WriterRow& row, const AtOnce& control) {
        SCOPED_TRACE(control.name);
        TempDir folder;
        QPointer<forms::Form> f(OpenCase(row, folder.Path()));
        ASSERT_TRUE(f) << "the window did not open";
        RefuseWrites();
        {
            PromptScript script;
            if (control.asks) control.asks(script);
            script.MsgBox(QLatin1String(control.told));
            control.choose(f);
            ToldOnce(script, control.told);
        }
        EXPECT_GE(jet::InjectedFaultsRaised(), 1) << "nothing was written";
        EXPECT_TRUE(Shown(f)) << "the window is gone";
        if (f) {
            if (control.keeps) {
                EXPECT_TRUE(control.shows(f)) << "the refused choice is not kept for the next try";
            } else {
                EXPECT_FALSE(control.shows(f)) << "the refused choice is shown as if stored";
            }
        }
        EXPECT_EQ(gSaved, vb::False) << "the project counts as saved";
        EXPECT_FALSE(control.landed(gWorkCopyPath));
        EXPECT_EQ(jet::Workspace::Default().TransactionDepth(), 0);
        jet::ClearFault();
        // Once the disk has room the choice is stored: made again, or kept and stored by what follows.
        if (f) {
            PromptScript script;
            if (control.asks) control.asks(script);
            if (control.says) script.MsgBox(QLatin1String(control.says));
            if (control.retry) control.retry(f);
            else control.choose(f);
        }
        if (Shown(f)) {
            EXPECT_TRUE(control.shows(f));
        }
        SaveLands(control.landed);
    }

    static TempProgramFolder* app_;
    static TempDir* docs_;
};

TempProgramFolder* EditorRefusals::app_ = nullptr;
TempDir* EditorRefusals::docs_ = nullptr;

TEST_P(EditorRefusals, ARefusedWriteIsToldKeptAndStoredLater) {
    const WriterRow& row = Rows()[GetParam()];
    SCOPED_TRACE(row.form);
    if (row.edit) {
        for (const OwnPath& p : row.stores) {
            OwnPathCase(row, p, true);
            forms::Forms::DestroyAll();
            FlushDeletes();
            ResetProjectState();
        }
        for (const OwnPath& p : row.keeps) {
            OwnPathCase(row, p, false);
            forms::Forms::DestroyAll();
            FlushDeletes();
            ResetProjectState();
        }
        if (!row.modal) {
            for (const CommandRow& p : CommandRows()) {
                CommandCase(row, p);
                forms::Forms::DestroyAll();
                FlushDeletes();
                ResetProjectState();
            }
        }
    }
    for (const AtOnce& c : row.atOnce) {
        AtOnceCase(row, c);
        forms::Forms::DestroyAll();
        FlushDeletes();
        ResetProjectState();
    }
}

// A project never saved: File > Save asks for its file, and a file written without an edit an editor
// could not store is the project's file all the same: the next Save goes there without asking, and
// lands the edit once the disk has room.
class UntitledSave : public EditorRefusals {};
TEST_F(UntitledSave, AFileWrittenWithoutARefusedEditIsTheProjectsFile) {
    const auto row = std::find_if(Rows().begin(), Rows().end(), [](const WriterRow& r) { return r.form == std::string("frmProjInfo"); });
    ASSERT_NE(row, Rows().end());
    TempDir folder;
    QPointer<forms::Form> f(OpenCase(*row, folder.Path()));
    ASSERT_TRUE(f) << "the window did not open";
    gProjectPath.clear();  // as the wizard leaves a new project
    row->edit(f);
    const QString file = folder.File(QStringLiteral("New.tav"));
    RefuseWrites();
    {
        PromptScript script;
        script.FileSave(file).MsgBox(QLatin1String(row->told));
        mdiStart::Get()->RunCommand(QStringLiteral("fSave"));
    }
    EXPECT_TRUE(QFileInfo::exists(file)) << "no file was written";
    EXPECT_EQ(gProjectPath, file) << "the file written is not the project's";
    Kept(*row, f, file);
    jet::ClearFault();
    SaveLands(row->landed);
    EXPECT_EQ(gProjectPath, file);
}

std::string RowName(const ::testing::TestParamInfo<size_t>& info) { return Rows()[info.param].form; }

INSTANTIATE_TEST_SUITE_P(Windows, EditorRefusals, ::testing::Range<size_t>(0, Rows().size()), RowName);

}  // namespace
