// Every registered form in every state that changes what it shows: a catalogue of cases, and the
// means to open each one as the program does and look at it while it is shown.
//
// A case names a registered form and one of its states ("QTV-7502", "Controllers QTV-SHC",
// "serial port"). Its `open` step runs in a Session: the program started through its start screen
// into the main window (edit mode), with the project, the simulator and the settings the case makes
// through the program's own paths (the wizard's build, the unit planner, the editors' handlers, the
// menus, Go to Online Mode and Establish Communications against the device simulator).
//
//   for (const formstates::FormState& c : formstates::All())
//       EXPECT_TRUE(formstates::Visit(c, [](forms::Form* f, formstates::Session&) { ... }));
//
// or, one test per case:
//
//   class MyCheck : public ::testing::TestWithParam<formstates::FormState> {};
//   TEST_P(MyCheck, Holds) { EXPECT_TRUE(formstates::Visit(GetParam(), ...)); }
//   INSTANTIATE_TEST_SUITE_P(Every, MyCheck, ::testing::ValuesIn(formstates::All()), formstates::TestName);
//
// Visit calls the visitor while the form is shown: a modeless form after its opening step returned,
// a modal one from inside its modal loop (a window that shows itself only while it works, such as
// Establish Communications, at a device exchange the simulator holds). The visitor may close the
// form (Escape, a button); Visit takes everything down afterwards, whatever the visitor left open.
// A registered form with no case is reported by Uncatalogued(), so a new window cannot be missed.
#pragma once

#include "common/DevSim.h"
#include "common/Fixtures.h"
#include "platform/forms.h"
#include "wizard/WhizModule.h"

#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class mdiStart;
class PromptScript;

namespace formstates {

class Session;

struct FormState {
    QString form;   // the registered name
    QString state;  // what sets this state apart, in a few words
    // Opens the form in its state (the visitor is called once it is shown).
    std::function<void(Session&)> open;
    // Shown modal, or a window that is only there while its opening step runs: visited from inside
    // that step, once `ready` holds (by default: the form is visible and shown modal).
    bool insideOpen = false;
    std::function<bool(Session&, forms::Form*)> ready;
    // Runs after the visitor, still inside the opening step (lets a held exchange go, say).
    std::function<void(Session&)> after;
};

// Every case, grouped by form in registry order.
const std::vector<FormState>& All();
// The cases of one form.
std::vector<FormState> Of(const QString& form);
// Registered names with no case (a new window must get one).
QStringList Uncatalogued();
// A test name for a case: "frmKRVN_QTV_7502"; TestName gives it to INSTANTIATE_TEST_SUITE_P.
std::string CaseName(const FormState& c);
std::string TestName(const ::testing::TestParamInfo<FormState>& info);
// Printed by GoogleTest for a parameter.
void PrintTo(const FormState& c, std::ostream* os);

using Visitor = std::function<void(forms::Form*, Session&)>;
// Runs the case in a fresh Session: opens the form, calls the visitor while it is shown, and takes
// the program down again. Fails (with why) when the form could not be opened or was never shown;
// an unexpected prompt fails the running test as everywhere. `afterwards`, when given, runs once
// the opening step has returned (a modal window's opener has gone on after it), before the program
// is taken down.
using Afterwards = std::function<void(Session&)>;
::testing::AssertionResult Visit(const FormState& c, const Visitor& visit, const Afterwards& afterwards = {});

// Holds a window's painting while a check works key after key in it, and paints it once, whole, as
// the check leaves it: a repaint after every key (most of a walk's time) draws nothing a key check
// looks at, and the window's drawing still runs on what the keys made of it. The window's dialogs
// and menus are windows of their own, painted as ever.
class PaintedAsLeft {
public:
    explicit PaintedAsLeft(QWidget* window) : window_(window) {
        if (window_) window_->setUpdatesEnabled(false);
    }
    ~PaintedAsLeft() {
        if (!window_) return;
        window_->setUpdatesEnabled(true);
        window_->repaint();
    }
    PaintedAsLeft(const PaintedAsLeft&) = delete;
    PaintedAsLeft& operator=(const PaintedAsLeft&) = delete;

private:
    QPointer<QWidget> window_;
};

// The program as a case finds it, and the steps the cases take through the program's own paths.
class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Loads the start screen; `choose` then picks "Create or Edit a Project from File" and the main
    // window opens in edit mode (what every case but the start-up windows' starts from).
    void Start(bool choose = true);
    mdiStart* Main() const;
    // The program ended as the user ends it (File > Exit: its end saves the settings), nothing of the
    // settings it held left in memory, and started again on the same folders and settings file, into
    // its main window.
    void Restart();

    // A new project from the wizard's build with these answers; the editors the build shows are
    // unloaded again unless `keepEditors`. Answers() is a programmable system with scenes and
    // schedules; units, accessories and panels are added by the caller.
    static WizardAnswers Answers();
    void NewProject(const WizardAnswers& answers, bool keepEditors = false);
    // FullProject()'s answers.
    static WizardAnswers FullAnswers();
    // A programmable project with one unit of that model at address 1 ("Lobby"), e.g. 7502, 8516.
    void ProjectWithUnit(int type);
    // A programmable project with units of 2, 4 and 8 zones, a 16-zone unit, a wallstation and two
    // power panels of 12 and 48 circuits: most windows have something in each of their lists.
    void FullProject();
    // A time-clock-only project with two units.
    void TimeClockProject();
    // The unit planner's model change, as the control-unit list makes it when a model is picked.
    void SetUnitModel(int unitId, int type);

    // A menu command of the main window ("sProgram", "vPreferences").
    void Command(const QString& item);
    // The form's default instance, shown modeless as the menus show it.
    forms::Form* Show(const QString& name);

    // Starts the simulator with `device` (DevSim state), points the settings at it over telnet and
    // goes online as the user does: Go to Online Mode, Yes to establish communications, the
    // Establish Communications window's whole run. False with the reason in Why() when not online.
    bool GoOnline(const QJsonObject& device);
    // An interface device with one unit of each family the program knows, accessories of several
    // models, two panels and a running clock.
    static QJsonObject RichDevice();
    DevSim* Sim() const { return sim_.get(); }
    QString Why() const { return why_; }

    // Starts the simulator and establishes communications in edit mode (Establish Communications
    // from the menu), as before a transfer or a read-back. `hold`: the reply to the first command
    // starting with it is held until Sim()->Release() (a case looks at the window meanwhile).
    bool Connect(const QJsonObject& device, const QString& hold = QString());

    // Runs `action` once the named form is shown (modal: inside its modal loop), for the steps a
    // case takes inside a dialog that its opening step waits on.
    void WhenShown(const QString& form, std::function<void(forms::Form*)> action, bool modal = true);

    // Prompts the next steps will show, with their answers (a script lives until the case ends).
    PromptScript& Prompts();
    // A file of the case's own (removed with it).
    QString File(const QString& name) const { return app_->File(name); }

    TempProgramFolder& Program() { return *app_; }

private:
    // The simulator with `device`, the settings pointed at it over telnet with short time-outs.
    bool StartSimulator(const QJsonObject& device);
    std::unique_ptr<TempProgramFolder> app_;
    std::unique_ptr<TempWinDir> dirs_;
    std::unique_ptr<DevSim> sim_;
    std::vector<std::unique_ptr<PromptScript>> scripts_;
    std::vector<QPointer<QTimer>> watches_;
    QString why_;
};

}  // namespace formstates
