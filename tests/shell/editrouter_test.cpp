// The Edit menu and popup menu hand each command to the active child by its name; Delete also
// removes a power panel or text in a text box.
#include "ShellFixture.h"
#include "QtPrint.h"
#include "platform/jet/jet.h"
#include "project/ProjectGlobals.h"
#include "shell/EditRouter.h"
#include "shell/mdiStart.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QStringList gCalls;

// Stand-ins for the editors of other parts of the program, registered for the whole test program.
const bool editorsRegistered = [] {
    const struct {
        const char* name;
        int help;
    } forms[] = {{"frmSchSetup", 690}, {"frmYearView", 100}, {"frmSSQ", 680},
                 {"frmLoadSchedule", 710}, {"frmWeekmap", 400}, {"frmTestText", 0}};
    for (const auto& f : forms) {
        const QString name = QLatin1String(f.name);
        const int help = f.help;
        // Captured by value: the factory runs long after this loop's locals are gone.
        forms::Forms::Register(name, [name, help] {
            auto* form = new StandInForm(name, help);
            if (name == QLatin1String("frmTestText")) {
                auto* layout = new QVBoxLayout(form);
                auto* box = new QLineEdit(QStringLiteral("abcdef"), form);
                // The object name is what findChild looks up in DeleteInATextBox.
                box->setObjectName(QStringLiteral("txtBox"));
                layout->addWidget(box);
            }
            return form;
        });
    }
    // The forms left out here have no edit target, so they show what a command does when the
    // active form takes none.
    for (const char* n : {"frmSchSetup", "frmYearView", "frmSSQ"}) {
        const QString name = QLatin1String(n);
        // An edit logs the form name and the command code, such as "frmSSQ 4"; an undo logs the
        // name and "undo".
        RegisterEditTarget(name, EditTarget{[name](int code) { gCalls << QStringLiteral("%1 %2").arg(name).arg(code); },
                                            [name] { gCalls << name + QStringLiteral(" undo"); }});
    }
    return true;
}();

class EditRouter : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        gCalls.clear();
        main_ = StartProgram(0);
        ASSERT_NE(main_, nullptr);
    }
    void Open(const char* name) { forms::Forms::Get(QLatin1String(name))->Show(); }
    mdiStart* main_ = nullptr;
};

// The number after the underscore arrives as the code, from the Edit menu and the popup alike:
// pPop_3 on frmSchSetup logs "frmSchSetup 3". The tables differ by form: pPop_4 reaches
// frmSchSetup and frmSSQ but not frmYearView.
TEST_F(EditRouter, CommandsReachTheActiveEditorByItsRoutingTable) {
    const struct {
        const char* form;
        const char* item;
        const char* expected;  // "" nothing
    } cases[] = {
        {"frmSchSetup", "eEdit_0", "frmSchSetup 0"}, {"frmSchSetup", "pPop_3", "frmSchSetup 3"},
        {"frmSchSetup", "pPop_4", "frmSchSetup 4"},  {"frmYearView", "eEdit_3", "frmYearView 3"},
        {"frmYearView", "pPop_4", ""},               {"frmSSQ", "pPop_4", "frmSSQ 4"},
        {"frmSSQ", "eEdit_2", "frmSSQ 2"},           {"frmWeekmap", "eEdit_2", ""},
        {"frmSchSetup", "eUndo", "frmSchSetup undo"}, {"frmYearView", "eUndo", "frmYearView undo"},
        {"frmSSQ", "eUndo", "frmSSQ undo"},          {"frmWeekmap", "eUndo", ""},
    };
    // One empty script covers all rows: with a form open, a command it does not take passes
    // without a message, unlike the case with nothing open.
    PromptScript none;
    for (const auto& c : cases) {
        gCalls.clear();
        // Earlier forms are not closed between rows, so the form shown last has to be the one that
        // gets the command.
        Open(c.form);
        main_->RunCommand(QLatin1String(c.item));
        EXPECT_EQ(gCalls.join(","), QLatin1String(c.expected)) << c.form << " " << c.item;
    }
}

TEST_F(EditRouter, NothingOpenGivesItsMessages) {
    PromptScript script;
    script.MsgBox("Nothing to Edit").MsgBox("Nothing to Undo").MsgBox("Nothing to Edit");
    main_->RunCommand("eEdit_1");
    main_->RunCommand("eUndo");
    main_->RunCommand("pPop_0");
    EXPECT_EQ(script.Seen()[0].title, "Korvan TAVINOR");
    EXPECT_EQ(script.Seen()[0].buttons, ui::vbOKOnly);
}

// From "abcdef", the cursor at 4 removes the "e" after it, a selection of two removes "ab" and
// leaves the cursor alone, and the cursor at the end of "cdf" has nothing to remove.
TEST_F(EditRouter, DeleteInATextBox) {
    Open("frmTestText");
    auto* box = forms::Forms::Find("frmTestText")->findChild<QLineEdit*>("txtBox");
    box->setFocus();
    auto del = [&] { DeleteInTextBox(forms::Forms::Find("frmTestText")); };
    // DeleteInTextBox works on the focused box; offscreen focus needs the window active.
    QApplication::setActiveWindow(main_);
    box->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), box) << "no keyboard focus on this platform";
    box->setCursorPosition(4);
    del();
    EXPECT_EQ(box->text(), "abcdf");
    box->setSelection(0, 2);
    del();
    EXPECT_EQ(box->text(), "cdf");
    box->setCursorPosition(3);
    del();
    EXPECT_EQ(box->text(), "cdf");
    main_->RunCommand("eEdit_0");  // Cut does nothing outside the three editors
    EXPECT_EQ(box->text(), "cdf");
}

// Panel 1 has two dimmers and panel 2 has one, so the counts after the delete show that only the
// rows of panel 1 went. Dimmers.Panel holds the panel's Address.
TEST_F(EditRouter, DeleteInThePowerPanelEditorRemovesThePanelAndItsDimmers) {
    const QString path = dirs_.WorkDir() + "/panels.mdb";
    gProjectDB = jet::Workspace::Default().CreateDatabase(path);
    gProjectDB.Execute("CREATE TABLE Panels (Address INTEGER, CircuitCount INTEGER)");
    gProjectDB.Execute("CREATE TABLE Dimmers (Panel INTEGER, CircuitNumber INTEGER)");
    gProjectDB.Execute("INSERT INTO Panels (Address, CircuitCount) VALUES (1, 2)");
    gProjectDB.Execute("INSERT INTO Panels (Address, CircuitCount) VALUES (2, 1)");
    for (int c = 1; c <= 2; ++c) gProjectDB.Execute(QStringLiteral("INSERT INTO Dimmers VALUES (1, %1)").arg(c));
    gProjectDB.Execute("INSERT INTO Dimmers VALUES (2, 1)");
    QString current = "1";
    int refreshes = 0;
    // Both callbacks refer to locals of this test, so they must be unregistered before it returns.
    RegisterPanelEditor(PanelEditor{[&] { return current; }, [&] { ++refreshes; }});
    Open("frmLoadSchedule");
    // Starts from a value other than 0, so the later check proves that the delete itself set the
    // flag.
    gSaved = -1;
    auto count = [](const char* sql) { return gProjectDB.Lookup(QLatin1String(sql)).toInt(); };
    {
        PromptScript script;
        script.MsgBox("Do you really want to delete this panel and all its dimmers from the system?", ui::vbNo);
        main_->RunCommand("eEdit_3");
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM Panels"), 2);
    {
        PromptScript script;
        script.MsgBox("delete this panel", ui::vbYes);
        main_->RunCommand("eEdit_3");
        EXPECT_EQ(script.Seen()[0].buttons, ui::vbYesNo);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM Panels"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Dimmers"), 1);
    // One refresh over both attempts: the answer No caused none.
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(gSaved, 0);
    {
        PromptScript none;  // no panel row current: nothing asked
        current.clear();
        main_->RunCommand("eEdit_3");
    }
    {
        // A cell that is no address is never put into the statement.
        PromptScript script;
        script.MsgBox("delete this panel", ui::vbYes).MsgBox("Nothing to Edit");
        // As a condition this text would match the remaining row, so the unchanged count shows
        // that no delete ran with it.
        current = "2 OR 1=1";
        main_->RunCommand("eEdit_3");
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM Panels"), 1);
    RegisterPanelEditor(PanelEditor{});
    gProjectDB.Close();
    gProjectDB = jet::Database();
}

}  // namespace
