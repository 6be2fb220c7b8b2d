// The table of the ways a checkable control changes (Checkables.h): every check box, option button
// and button that stays down, in every state of the catalogue, is changed by the mouse, by Space and
// by the accessibility interface's Toggle (what a screen reader, voice control and switch access call
// through the bus: QAccessibleActionInterface, which toggles the control without a click), and changed
// back the same way. After each, what the window shows (every control's value, whether it is shown
// and enabled), the windows open, the prompts it gave, the settings the next save writes, every row of
// the project and, online, what the device holds, must be the same whichever way it went.
//
// Each control has its row below, with what its state leads to; a control no row names fails. A
// control the window shows disabled is changed once another control has let it be (an option
// chosen, a box ticked), and a hidden one where its row says how to show it; one still out of reach
// is run as it stands, where no way may change it. A way that cannot reach a control the window lets
// the user change fails: the table never skips.
#include "CancelCases.h"
#include "Checkables.h"
#include "FormStates.h"
#include "SettingsNow.h"
#include "Ways.h"

#include "app/Globals.h"
#include "app/Preferences.h"
#include "common/Keyboard.h"
#include "common/PromptScript.h"
#include "common/TableRows.h"
#include "link/SerialComm.h"
#include "online/frmSystemStatus.h"
#include "platform/forms.h"
#include "platform/ui.h"
#include "project/ProjectGlobals.h"
#include "schedules/frmSchCopy.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFocusFrame>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSet>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

namespace checkables {

namespace {

struct Row {
    const char* form;
    const char* control;  // its name, or the start of an array's names ending in '*' ("optPrint_*")
    const char* leads;    // what its state leads to
    // Why the control may stand hidden where nothing the table does shows it (nullptr: a hidden one
    // that cannot be shown fails).
    const char* hidden = nullptr;
    // What its state leads to that neither the window shows nor the settings or the project hold.
    std::function<QString(forms::Form*)> probe = {};
    // Shows the control where the window shows it only on a step of the user's (a cell's editor).
    std::function<void(forms::Form*)> reach = {};
    // Controls that change by themselves (a clock the device ticks), left out of the comparison.
    QStringList moving = {};
};

// The time-clock cell of the first unit of the status grid, clicked as the user clicks it: its
// editor (the two options) opens over it.
void OpenTimeClockCell(forms::Form* f) {
    auto* status = static_cast<frmSystemStatus*>(f);
    // The grid's first poll tells each unit's time clock; before it the editor has nothing chosen.
    const auto& told = status->UnitHorariumState;
    while (status->isVisible() && std::all_of(told.begin(), told.end(), [](const QString& s) { return s.isEmpty(); }))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QTableView* grid = status->tdbgridSystemStatus;
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        const QModelIndex cell = grid->model()->index(row, 2);
        const QRect at = grid->visualRect(cell);
        if (at.isEmpty()) continue;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at.center());
        QApplication::processEvents();
        if (status->pnlHorarium->isVisible()) return;
    }
}

const Row kRows[] = {
    {"frmMsgStart", "Check1", "whether the notice shows again (read at Done)"},
    {"frmPreferences", "optButtons_*", "the toolbar style"},
    {"frmPreferences", "OptComType_*", "the way to the device, and the frame of its port or its address"},
    {"frmPreferences", "optCOMPort_*", "the serial port, and the box of another port's number"},
    {"frmPreferences", "optPresetPreference_*", "the preset editor", "their frame is never shown"},
    {"frmDlgConnectTime", "ChkNeedToWait", "whether the link waits longer to connect, and the connecting time's box and arrows"},
    {"frmDlgConnectTime", "chkLog", "the communication log of this run",
     nullptr, [](forms::Form*) { return QStringLiteral("log %1").arg(gCommLogEnabled); }},
    {"frmKRVN", "ssribbonMode_*", "the front panel's mode; the Zones ribbon shows the zones' names",
     "a mode the unit's panel lacks (and the power mode, which no unit has)"},
    {"frmCopyScene", "opt1_*", "what the copy takes (read at Done)"},
    {"frmCopyScene", "opt2_*", "what the copy takes (read at Done)"},
    {"frmCopyScene", "opt3_*", "what the copy takes (read at Done)"},
    {"frmSchCopy", "optCopyType_*", "the events a copy takes",
     nullptr, [](forms::Form* f) { return QStringLiteral("types %1").arg(static_cast<frmSchCopy*>(f)->EventTypes()); }},
    {"frmSchCopy", "optCopy_*", "whether a copy replaces or adds to the events",
     nullptr, [](forms::Form* f) { return QStringLiteral("option %1").arg(static_cast<frmSchCopy*>(f)->CopyOption()); }},
    {"frmYearView", "ssrbnMonth_*", "the month page shown"},
    {"frmWeekmap", "Day*", "each day's schedule"},
    {"frmSSQ", "opt_LoopOpt_*", "the super sequence's run mode"},
    {"frmT24Data", "ChkEnableT24", "after-hours mode, and its time and scene"},
    {"frmLocation", "optLocation_*", "whether the location is a city or typed coordinates, and the boxes of each"},
    {"frmPrint", "optPrint_*", "all of the project, or the sections chosen below"},
    {"frmPrint", "chkSystemOverview", "the overview, and its project information's options"},
    {"frmPrint", "optProjInfo_*", "the project information (read at OK)"},
    {"frmPrint", "optControlUnits_*", "all units, or the units' lists"},
    {"frmPrint", "optAccessories_*", "all accessories, or the accessories' lists"},
    {"frmPrint", "optHorarium_*", "all time features, or the features' boxes"},
    {"frmPrint", "chkHorarium_*", "each time feature (read at OK)"},
    {"frmPrint", "chkPower", "the power panels (read at OK)"},
    {"frmDownload", "optDownload_*", "all of the system, or the parts chosen below"},
    {"frmDownload", "optControlUnits_*", "all units, or the units' lists"},
    {"frmDownload", "optAccessories_*", "all accessories, or the accessories' lists"},
    {"frmDownload", "optHorarium_*", "all time features, or the features' boxes"},
    {"frmDownload", "chkHorarium_*", "each time feature (read at OK)"},
    {"frmDownload", "chkUnitName", "the units' names (read at OK)"},
    {"frmDownload", "chkPower", "the power panels (read at OK)"},
    {"frmDownload", "chkFilename", "the file's name and date (read at OK)"},
    {"frmDownloadORB", "optDownload_*", "all of the system, or the parts chosen below"},
    {"frmDownloadORB", "optHorarium_*", "all time features, or the features' boxes"},
    {"frmDownloadORB", "chkHorarium_*", "each time feature (read at OK)"},
    {"frmDownloadORB", "chkUnitName", "the units' names (read at OK)"},
    {"frmDownloadORB", "chkPower", "the power panels (read at OK)"},
    {"frmDownloadORB", "chkFilename", "the file's name and date (read at OK)"},
    {"frmOLT24Data", "ChkEnableT24", "nothing: it shows the device's after-hours mode"},
    {"frmOlLocation", "optLocation_*", "nothing: they show how the device's location was given"},
    {"frmSystemStatus", "optHorarium_*", "the unit's time clock on the device", nullptr, {}, OpenTimeClockCell,
     {QStringLiteral("lblTime"), QStringLiteral("lblDate")}},
    {"frmOLPresets", "optSave_*", "whether a preset goes into the project (read at Save)"},
    {"frmWhiz1", "optProjectType_*", "the kind of project the wizard builds"},
    {"frmQues1", "optKRVN_*", "whether the project has scenes"},
    {"frmQues1", "optTC_*", "whether the project has schedules"},
    {"frmQues2", "optTC_*", "whether the project has astronomic events"},
    {"frmQues3", "optLocation_*", "whether the location is a city or typed coordinates, and the lists of each"},
    {"frmQues4", "optTC_*", "whether the project has a super sequence"},
    {"frmQues8", "optPanels_*", "whether the project has power panels"},
};

bool Names(const Row& row, const QString& name) {
    const QString control = QLatin1String(row.control);
    if (control.endsWith(QLatin1Char('*'))) return name.startsWith(control.chopped(1));
    return name == control;
}

const Row* RowOf(const QString& form, const QAbstractButton* b) {
    for (const Row& r : kRows)
        if (form == QLatin1String(r.form) && Names(r, b->objectName())) return &r;
    return nullptr;
}

// Every checkable control of the window, in the order it was made.
std::vector<QAbstractButton*> Checkables(forms::Form* f) {
    std::vector<QAbstractButton*> all;
    for (QAbstractButton* b : f->findChildren<QAbstractButton*>())
        if (b->isCheckable()) all.push_back(b);
    return all;
}


// ---- What stands --------------------------------------------------------------------------------

// A widget's place in the window: the names from the window down (a class and its number among its
// parent's children of that class where there is no name).
QString PathOf(const QWidget* w, const QWidget* top) {
    QStringList parts;
    for (const QWidget* p = w; p && p != top; p = p->parentWidget()) {
        QString name = p->objectName();
        if (name.isEmpty()) {
            int index = 0;
            if (const QObject* parent = p->parent())
                for (const QObject* o : parent->children()) {
                    if (o == p) break;
                    if (o->metaObject() == p->metaObject()) ++index;
                }
            name = QString::fromLatin1(p->metaObject()->className()) + QLatin1Char('#') + QString::number(index);
        }
        parts.prepend(name);
    }
    return parts.join(QLatin1Char('/'));
}

// What a control shows: its text, its choice, the entries of a list or a grid.
QString Value(const QWidget* w) {
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text() + (b->isCheckable() ? (b->isChecked() ? QStringLiteral(" [on]") : QStringLiteral(" [off]")) : QString());
    if (const auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (const auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (const auto* c = qobject_cast<const QComboBox*>(w))
        return QStringLiteral("%1 of %2: %3").arg(c->currentIndex()).arg(c->count()).arg(c->currentText());
    if (const auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return s->text();
    if (const auto* s = qobject_cast<const QAbstractSlider*>(w)) return QString::number(s->value());
    if (const auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
    if (const auto* t = qobject_cast<const QTabWidget*>(w)) return QString::number(t->currentIndex());
    if (const auto* v = qobject_cast<const QAbstractItemView*>(w); v && v->model()) {
        const QAbstractItemModel* m = v->model();
        QStringList cells;
        for (int r = 0; r < m->rowCount(v->rootIndex()); ++r)
            for (int c = 0; c < m->columnCount(v->rootIndex()); ++c) cells << m->index(r, c, v->rootIndex()).data().toString();
        return QStringLiteral("at %1,%2: ").arg(v->currentIndex().row()).arg(v->currentIndex().column()) + cells.join(QLatin1Char('|'));
    }
    return {};
}

struct Standing {
    QStringList shown;    // each control of the window, hidden or disabled, and what it shows
    QStringList windows;  // the windows shown
    QStringList prompts;  // what the step asked or told
    QString settings;     // the file, and what the program uses of it (what the next save writes, the time-outs)
    QStringList inUse;    // what the program uses
    // Every row of the project: one reading shared by every standing taken while it stood (a round
    // keeps several standings, and a copy of every row for each cost a seventh of the walk's time).
    std::shared_ptr<const tablerows::Tables> project;
    QString device;  // what the device holds (online)
    QString probe;   // what the row's probe reads
};

// The device as it stands, its clock (which runs on its own) left out.
QString DeviceNow(formstates::Session& s) {
    if (!s.Sim() || gLinkConnected == 0) return {};
    s.Sim()->Settle();
    QJsonObject state = s.Sim()->SavedState();
    QJsonObject device = state.value(QStringLiteral("device")).toObject();
    device.remove(QStringLiteral("clock"));
    state.insert(QStringLiteral("device"), device);
    return QString::fromUtf8(QJsonDocument(state).toJson(QJsonDocument::Compact));
}

// Every row of the project, read again only where what it holds may have changed since the last
// reading (most changes of a control write nothing, and reading every table is the costliest part
// of a standing); none while no project is open.
std::shared_ptr<const tablerows::Tables> ProjectNow() {
    static QString file;
    static quint64 stamp = 0;
    static std::shared_ptr<const tablerows::Tables> rows;
    if (gProjectDB.IsNothing()) {
        file.clear();
        rows.reset();
        return rows;
    }
    const quint64 now = gProjectDB.ChangeStamp();
    if (!rows || file.isEmpty() || now != stamp || file != gProjectDB.Name()) {
        rows = std::make_shared<const tablerows::Tables>(tablerows::ReadAll(gProjectDB));
        stamp = gProjectDB.ChangeStamp();
        file = gProjectDB.Name();
    }
    return rows;
}

Standing Now(forms::Form* f, formstates::Session& s, const Row* row) {
    Standing now;
    for (const QWidget* w : f->findChildren<QWidget*>()) {
        // The frame the style draws round the control with the focus follows the focus, which the
        // ways move differently (a click and Space put it on the control, Toggle leaves it).
        if (qobject_cast<const QFocusFrame*>(w) || (row && row->moving.contains(w->objectName()))) continue;
        const QString path = PathOf(w, f);
        now.shown << path + QStringLiteral(": ") + (w->isVisibleTo(f) ? QString() : QStringLiteral("hidden ")) +
                         (w->isEnabled() ? QString() : QStringLiteral("disabled ")) + Value(w);
    }
    for (forms::Form* shown : forms::Forms::Loaded())
        if (shown->isVisible()) now.windows << shown->FormName();
    // The settings file as the window left it, and what the program uses of the settings.
    now.inUse = settingsnow::InUse();
    now.settings = QString::fromUtf8(settingsnow::File()) + QLatin1Char('\n') + now.inUse.join(QLatin1Char('\n'));
    now.project = ProjectNow();
    now.device = DeviceNow(s);
    if (row && row->probe) now.probe = row->probe(f);
    return now;
}

// What differs between two standings, one part a line or more; "" when they are the same.
QString Differences(const Standing& a, const Standing& b) {
    QStringList out;
    auto part = [&out](const char* what, const QString& diff) {
        if (!diff.isEmpty()) out << QLatin1String(what) + QStringLiteral(":\n") + diff;
    };
    part("the window", settingsnow::Differences(a.shown, b.shown));
    part("the windows shown", settingsnow::Differences(a.windows, b.windows));
    part("the prompts", settingsnow::Differences(a.prompts, b.prompts));
    part("the settings", settingsnow::Differences(a.settings.split(QLatin1Char('\n')), b.settings.split(QLatin1Char('\n'))));
    // One reading is the same rows; two are compared row by row (no project: no rows).
    if (a.project != b.project) {
        static const tablerows::Tables none;
        part("the project", tablerows::Differences(a.project ? *a.project : none, b.project ? *b.project : none));
    }
    if (a.device != b.device) part("the device", QStringLiteral("  - ") + a.device + QStringLiteral("\n  + ") + b.device);
    if (a.probe != b.probe) part("what it leads to", QStringLiteral("  - ") + a.probe + QStringLiteral("\n  + ") + b.probe);
    return out.join(QLatin1Char('\n'));
}

// ---- The ways -----------------------------------------------------------------------------------

using ways::Way;

const char* WayName(Way w) { return ways::Name(w); }

bool Exclusive(const QAbstractButton* b) { return b->autoExclusive() || (b->group() && b->group()->exclusive()); }

bool Runnable(const QAbstractButton* b) { return b->isVisible() && b->isEnabled(); }

// The control changed by the way, as the user changes it. "" when the way reached it, else why not.
QString Apply(Way way, forms::Form* f, QAbstractButton* b) { return ways::Toggle(way, f, b); }

using Checks = std::vector<std::pair<QPointer<QAbstractButton>, bool>>;

Checks ChecksOf(forms::Form* f) {
    Checks checks;
    for (QAbstractButton* b : Checkables(f)) checks.emplace_back(b, b->isChecked());
    return checks;
}

// Puts the controls' checks back as they were, by the way (an option by choosing the one that was
// chosen, a box by changing it again). False when they could not all be put back.
bool PutBack(Way way, forms::Form* f, const Checks& wanted, const std::function<void(forms::Form*)>& reach) {
    for (int pass = 0; pass < 3; ++pass) {
        bool moved = false, all = true;
        for (const bool on : {true, false}) {
            for (const auto& [b, want] : wanted) {
                if (!b || b->isChecked() == want) continue;
                all = false;
                // An option goes off when another is chosen.
                if (want != on || (!want && Exclusive(b))) continue;
                if (!Runnable(b) && reach) reach(f);
                if (!Runnable(b)) continue;
                Apply(way, f, b);
                moved = true;
            }
        }
        if (all) return true;
        if (!moved) return false;
    }
    return std::all_of(wanted.begin(), wanted.end(), [](const auto& c) { return !c.first || c.first->isChecked() == c.second; });
}

// ---- The table ----------------------------------------------------------------------------------

class Table {
public:
    Table(const formstates::FormState& c, forms::Form* f, formstates::Session& s) : c_(c), f_(f), s_(s) {
        previous_ = ui::GetPromptHandler();
        ui::SetPromptHandler([this](const ui::Prompt& p) {
            prompts_ << PromptScript::Describe(p);
            return PromptScript::SafeAnswer(p);
        });
    }
    ~Table() { ui::SetPromptHandler(previous_); }

    void Run() {
        for (QAbstractButton* b : Checkables(f_)) {
            if (RowOf(c_.form, b)) pending_.insert(b);
            else
                ADD_FAILURE() << (b->objectName().isEmpty() ? std::string("a control without a name") : b->objectName().toStdString())
                              << " (" << b->metaObject()->className() << ") has no row in CheckableTest.cpp's kRows";
        }
        for (QGroupBox* g : f_->findChildren<QGroupBox*>())
            if (g->isCheckable()) ADD_FAILURE() << g->objectName().toStdString() << " (a frame with a check box): the table cannot change it";
        if (pending_.empty()) return;
        Explore(3);
        // Shown only on a step of the user's (its row says which).
        for (QAbstractButton* b : Pending()) {
            const Row* row = RowOf(c_.form, b);
            if (b->isVisible() || !row->reach) continue;
            row->reach(f_);
            if (b->isVisible()) RunControl(b);
        }
        for (QAbstractButton* b : Pending()) {
            const Row* row = RowOf(c_.form, b);
            if (b->isVisible()) {
                RunControl(b);  // shown, and nothing lets the user change it: no way may
            } else if (!row->hidden) {
                ADD_FAILURE() << b->objectName().toStdString() << " stands hidden and nothing the table does shows it: say in its row "
                              << "how the window shows it, or why it may stay hidden";
            }
        }
    }

private:
    std::vector<QAbstractButton*> Pending() const {
        std::vector<QAbstractButton*> out;
        for (QAbstractButton* b : Checkables(f_))
            if (pending_.count(b)) out.push_back(b);
        return out;
    }

    // Runs every control the window lets the user change now; then, for those it does not, changes
    // each other control in turn (depth deep) to see whether that lets them be.
    void Explore(int depth) {
        for (QAbstractButton* b : Pending())
            if (Runnable(b)) RunControl(b);
        if (depth == 0) return;
        for (QAbstractButton* e : Checkables(f_)) {
            if (pending_.empty() || !f_->isVisible()) return;
            if (!Runnable(e) || (Exclusive(e) && e->isChecked())) continue;
            const Checks before = ChecksOf(f_);
            Apply(Way::Mouse, f_, e);
            const std::vector<QAbstractButton*> waiting = Pending();
            if (std::any_of(waiting.begin(), waiting.end(), Runnable)) Explore(depth - 1);
            PutBack(Way::Mouse, f_, before, {});
        }
    }

    // One way's round: the control changed and changed back, with what stood before, between and after.
    struct Round {
        Standing start, changed, back;
        QString why;
    };

    // `from`: what stands now, where the round before left it (read afresh when not given).
    Round RunRound(Way way, QAbstractButton* b, const Row& row, const Standing* from) {
        Round r;
        r.start = from ? *from : Now(f_, s_, &row);
        r.start.prompts.clear();
        if (!Runnable(b) && row.reach) row.reach(f_);
        const Checks before = ChecksOf(f_);
        std::set<forms::Form*> shown;
        for (forms::Form* w : forms::Forms::Loaded())
            if (w->isVisible()) shown.insert(w);
        // The change: the control itself, or, for the option chosen now, another of its group.
        QAbstractButton* target = b;
        if (Exclusive(b) && b->isChecked()) {
            target = nullptr;
            for (QAbstractButton* o : Checkables(f_))
                if (o != b && Exclusive(o) && !o->isChecked() && Runnable(o) &&
                    (b->group() ? o->group() == b->group() : o->parentWidget() == b->parentWidget()))
                    target = o;
        }
        const bool inert = !b->isEnabled();
        prompts_.clear();
        if (target && Runnable(target)) r.why = Apply(way, f_, target);
        else if (!inert && target) r.why = QStringLiteral("hidden where its change was due");
        else if (inert) Apply(way, f_, b);
        if (inert) r.why.clear();  // a disabled control: no way may change it, and none needs to reach it
        r.changed = Now(f_, s_, &row);
        r.changed.prompts = prompts_;
        prompts_.clear();
        // A window the change opened is closed as its close box closes it (a month page).
        for (forms::Form* w : forms::Forms::Loaded())
            if (w->isVisible() && !shown.count(w)) {
                (w->SubWindow() ? static_cast<QWidget*>(w->SubWindow()) : static_cast<QWidget*>(w))->close();
                QApplication::processEvents();
            }
        FlushDeletes();
        if (!PutBack(way, f_, before, row.reach)) r.why += QStringLiteral(" (it could not be changed back)");
        r.back = Now(f_, s_, &row);
        r.back.prompts = prompts_;
        return r;
    }

    void RunControl(QAbstractButton* b) {
        pending_.erase(b);
        const Row& row = *RowOf(c_.form, b);
        const std::string name = b->objectName().toStdString();
        std::vector<std::pair<Way, Round>> rounds;
        for (const Way way : ways::kAll) {
            const Standing* from = rounds.empty() ? nullptr : &rounds.back().second.back;
            if (!f_->isVisible()) {
                ADD_FAILURE() << name << ": the window went while it was changed";
                return;
            }
            Round r = RunRound(way, b, row, from);
            // A window that does not come back to where it stood (a box ticked again keeps the time
            // its clearing left; an option chosen where none was cannot be unchosen) goes once more
            // from where it came back to.
            if (!Differences(r.start, r.back).isEmpty()) {
                const Standing back = r.back;
                r = RunRound(way, b, row, &back);
            }
            if (!r.why.isEmpty()) ADD_FAILURE() << name << " by " << WayName(way) << ": " << r.why.toStdString();
            rounds.emplace_back(way, std::move(r));
        }
        // A change of the settings in use is the window's to take back or keep at its Cancel and its
        // Done: the settings table runs every window that holds one (CancelTest.cpp's kCases).
        for (const auto& [way, r] : rounds) {
            const cancels::CancelCase* c = cancels::Find(c_.form);
            if ((!c || !c->settings) && r.start.inUse != r.changed.inUse) {
                ADD_FAILURE() << name << " changed by " << WayName(way) << " changes a setting in use, and " << c_.form.toStdString()
                              << " has no settings in its case in CancelTest.cpp's kCases:\n"
                              << settingsnow::Differences(r.start.inUse, r.changed.inUse).toStdString();
                break;
            }
        }
        const auto& [firstWay, first] = rounds.front();
        for (size_t i = 1; i < rounds.size(); ++i) {
            const auto& [way, r] = rounds[i];
            const QString from = Differences(first.start, r.start);
            if (!from.isEmpty()) {
                ADD_FAILURE() << name << ": the window does not come back to where it stood after " << WayName(firstWay)
                              << ", so " << WayName(way) << " starts elsewhere:\n"
                              << from.toStdString();
                continue;
            }
            for (const auto& [what, a, b] : {std::tuple{"", &first.changed, &r.changed}, std::tuple{" back", &first.back, &r.back}}) {
                const QString differ = Differences(*a, *b);
                if (!differ.isEmpty())
                    ADD_FAILURE() << name << " changed" << what << " by " << WayName(way) << " (+) and by " << WayName(firstWay)
                                  << " (-), which should lead to the same (" << row.leads << "):\n"
                                  << differ.toStdString();
            }
        }
    }

    const formstates::FormState& c_;
    forms::Form* f_;
    formstates::Session& s_;
    ui::PromptHandler previous_;
    QStringList prompts_;
    std::set<QAbstractButton*> pending_;
};

TEST(CheckableRows, NameRegisteredForms) {
    for (const Row& r : kRows) {
        EXPECT_TRUE(forms::Forms::IsRegistered(QLatin1String(r.form))) << r.form;
        EXPECT_FALSE(formstates::Of(QLatin1String(r.form)).empty()) << r.form << " has no state in the catalogue";
    }
}

}  // namespace

void Check(const formstates::FormState& c, forms::Form* f, formstates::Session& s) {
    Table table(c, f, s);
    table.Run();
}

}  // namespace checkables
