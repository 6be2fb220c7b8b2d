// The pages offscreen, driven through their cmdButton controls with scripted prompts.
#include "WizardFixture.h"

#include "common/Keyboard.h"
#include "app/MainWindowServices.h"
#include "platform/forms.h"
#include "platform/vb.h"
#include "project/ProjectFiles.h"
#include "project/ProjectGlobals.h"
#include "wizard/ProjectBuild.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

// Looks only among the forms already loaded and gives null for another, so a check made through it
// does not load the page it asks about. Forms::Get is the call used to bring a page up.
forms::Form* Page(const char* name) { return forms::Forms::Find(QLatin1String(name)); }

// A page may be absent, unloaded but not yet gone, or loaded and hidden. All three count as not
// visible.
bool Visible(const char* name) {
    forms::Form* f = Page(name);
    return f && !f->IsUnloaded() && f->isVisible();
}

// The one wizard page the user sees now ("" when none).
QString ShownPage() {
    // Two pages visible at once are joined, as in "frmQues1+frmQues2". Comparing the result with
    // one name therefore also shows that no other page was left standing.
    QString shown;
    for (const char* name : WizardPageNames())
        if (Visible(name)) shown += (shown.isEmpty() ? QString() : QStringLiteral("+")) + QLatin1String(name);
    return shown;
}

// Null when the page is not loaded or has no child of that type and name. A test that uses the
// result without a check relies on having just seen the page shown.
template <typename T>
T* Control(const char* page, const char* name) {
    forms::Form* f = Page(page);
    return f ? f->findChild<T*>(QLatin1String(name)) : nullptr;
}

// The pages share their button names: cmdButton_0 is Cancel, 1 is Back and 2 is Next. A fatal
// assertion leaves only this helper, not the test, so after a failed press the test goes on and
// later checks may fail as well.
void Press(const char* page, int button) {
    auto* b = Control<QPushButton>(page, qPrintable(QStringLiteral("cmdButton_%1").arg(button)));
    ASSERT_NE(b, nullptr) << page << " " << button;
    ASSERT_TRUE(b->isEnabled()) << page << " " << button;
    b->click();
    // Work that the click has queued is run here, before the caller looks at which page is shown.
    QApplication::processEvents();
}

// Picks an entry as a user would. setCurrentIndex alone does not send `activated`, which Qt keeps
// for a choice made by the user, so it is sent by hand. It goes out even when the entry was
// already the current one.
void Choose(const char* page, const char* list, const QString& text) {
    auto* c = Control<QComboBox>(page, list);
    ASSERT_NE(c, nullptr) << list;
    const int i = c->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    c->setCurrentIndex(i);
    emit c->activated(i);
}

void Pick(const char* page, const char* option) {
    auto* o = Control<QRadioButton>(page, option);
    ASSERT_NE(o, nullptr) << option;
    o->click();
}

// Replaces the whole text. setText sends textChanged but not textEdited, so a page that listened
// for typing alone would not notice.
void Type(const char* page, const char* box, const QString& text) {
    auto* t = Control<QLineEdit>(page, box);
    ASSERT_NE(t, nullptr) << box;
    t->setText(text);
}

// The start page as File > New shows it, but modeless so the test can drive it.
void StartWizard() {
    forms::Form* start = forms::Forms::Get(QStringLiteral("frmWhiz1"));
    ASSERT_NE(start, nullptr);
    start->Show();
}

// Stands in for the editors that a finished wizard opens, and tells which of them are open. It has
// to be made before the wizard finishes, since a form is created from what is registered under its
// name at that time.
class Editors {
public:
    Editors() {
        for (const char* name : {"frmLoadSchedule", "frmSSQ", "frmSchSetup", "frmRemotes1", "frmMains", "frmLocation"}) {
            // Plain stand-ins: these flows are about the wizard, not the editors it opens.
            const QString n = QLatin1String(name);
            // The name is captured by value, as the registered function is called long after this
            // loop has ended.
            forms::Forms::Register(n, [n] { return new forms::Form(n, true); });
        }
    }
    QStringList Open() const {
        QStringList open;
        for (const char* name :
             {"frmLoadSchedule", "frmSSQ", "frmSchSetup", "frmRemotes1", "frmMains", "frmLocation", "frmProjInfo"})
            if (forms::Forms::IsLoaded(QLatin1String(name))) open << QLatin1String(name);
        return open;
    }
};

}  // namespace

TEST_F(WizardTest, StartPageOffersThreeKindsAndBuildsAtOnce) {
    Editors editors;
    // Kinds 1 and 2 build straight from the start page, by Next as well as by Finish. Kind 0 is
    // the guided one: Finish builds it with the answers it starts out with, which lead to "KPX".
    struct Case {
        const char* option;
        int button;
        const char* fileType;
        QStringList editors;
    } cases[] = {
        {"optProjectType_1", Next, "KPX", {"frmMains", "frmLocation", "frmProjInfo"}},
        {"optProjectType_2", Finish, "ORB", {"frmLocation", "frmProjInfo"}},
        {"optProjectType_0", Finish, "KPX", {"frmMains", "frmLocation", "frmProjInfo"}},
    };
    for (const Case& c : cases) {
        StartWizard();
        EXPECT_EQ(Control<QLabel>("frmWhiz1", "lblHead")->text(), QStringLiteral("What type of system are you designing?"));
        EXPECT_FALSE(Control<QPushButton>("frmWhiz1", "cmdButton_1")->isEnabled());
        EXPECT_EQ(Control<QPushButton>("frmWhiz1", "cmdButton_2")->text(), QStringLiteral("&Next >"));
        // The round before left its own type here. A fresh start page puts it back to 0.
        EXPECT_EQ(gProjectType, 0);
        Pick("frmWhiz1", c.option);
        Press("frmWhiz1", c.button);
        EXPECT_EQ(ShownPage(), QString()) << c.option;
        EXPECT_EQ(vb::NzStr(gProjectDB.Lookup(QStringLiteral("SELECT FileType FROM SysData"))), QLatin1String(c.fileType));
        EXPECT_EQ(editors.Open(), c.editors) << c.option;
        EXPECT_EQ(MainCaption(), QStringLiteral("Korvan TAVINOR [New System]"));
        // Forms left open would show up in the next round's list.
        for (const QString& e : editors.Open()) forms::Forms::Unload(e);
    }
    EXPECT_EQ(WorkingCopies().size(), 1);  // each build replaced the one before
}

TEST_F(WizardTest, EveryAnswerYesGoesThroughEveryPage) {
    Editors editors;
    StartWizard();
    Press("frmWhiz1", Next);
    EXPECT_EQ(ShownPage(), QStringLiteral("frmQues1"));
    EXPECT_FALSE(Control<QPushButton>("frmQues1", "cmdButton_1")->isEnabled());
    Press("frmQues1", Next);
    EXPECT_EQ(ShownPage(), QStringLiteral("frmQues2"));
    Press("frmQues2", Next);
    ASSERT_EQ(ShownPage(), QStringLiteral("frmQues3"));
    if (app_->Has(QStringLiteral("CITIES.MDB"))) {
        EXPECT_EQ(Control<QComboBox>("frmQues3", "cmbCountry")->currentText(), QStringLiteral("United States"));
        // The city list depends on the state, so the state is chosen first and the city after it.
        Choose("frmQues3", "cmbState", Control<QComboBox>("frmQues3", "cmbState")->itemText(0));
        Choose("frmQues3", "cmbCity", QStringLiteral("Birmingham"));
    }
    Press("frmQues3", Next);
    EXPECT_EQ(ShownPage(), QStringLiteral("frmQues4"));
    Press("frmQues4", Next);
    Choose("frmQues5", "cmbUnits", QStringLiteral("2"));
    Press("frmQues5", Next);
    ASSERT_EQ(ShownPage(), QStringLiteral("frmQues6"));
    EXPECT_EQ(Control<QLineEdit>("frmQues6", "txtUnit")->text(), QStringLiteral("Control Unit 1"));
    // 8 zones fill one address, so the next unit stands at address 2.
    Choose("frmQues6", "Cmbzones", QStringLiteral("8"));
    Press("frmQues6", Next);
    EXPECT_EQ(Control<QLabel>("frmQues6", "lblAddress")->text(), QStringLiteral("Address 2"));
    Type("frmQues6", "txtUnit", QStringLiteral("Stage"));
    Press("frmQues6", Next);
    EXPECT_EQ(ShownPage(), QStringLiteral("frmQues7"));
    Choose("frmQues7", "cmbAccessories", QStringLiteral("2"));
    Press("frmQues7", Next);
    ASSERT_EQ(ShownPage(), QStringLiteral("frmQues7a"));
    EXPECT_EQ(Control<QLineEdit>("frmQues7a", "txtAccessory")->text(), QStringLiteral("ADDRESS 1"));
    // The catalog's entry for an unknown model is not to be offered to the user. findText gives -1
    // when there is no such text.
    EXPECT_EQ(Control<QComboBox>("frmQues7a", "cmbAccessories")->findText(QStringLiteral("Unknown")), -1);
    Choose("frmQues7a", "cmbAccessories", QStringLiteral("WSQTV-4B"));
    EXPECT_EQ(Control<QLabel>("frmQues7a", "lblModel")->text(), QStringLiteral("WSQTV-4B"));
    Press("frmQues7a", Next);
    // The second accessory is accepted just as the page proposes it.
    Press("frmQues7a", Next);
    ASSERT_EQ(ShownPage(), QStringLiteral("frmQues8"));
    // An 8-zone unit makes panels compulsory.
    EXPECT_TRUE(Control<QRadioButton>("frmQues8", "optPanels_1")->isHidden());
    Press("frmQues8", Next);
    ASSERT_EQ(ShownPage(), QStringLiteral("frmQues8a"));
    EXPECT_EQ(Control<QLineEdit>("frmQues8a", "txtPanelCount")->text(), QStringLiteral("1"));
    Type("frmQues8a", "txtPanelCount", QStringLiteral("2"));
    Press("frmQues8a", Next);
    ASSERT_EQ(ShownPage(), QStringLiteral("frmQues8b"));
    EXPECT_EQ(Control<QLineEdit>("frmQues8b", "txtUnit")->text(), QStringLiteral("PANEL 1"));
    Choose("frmQues8b", "cmbCkts", QStringLiteral("12"));
    Press("frmQues8b", Next);
    EXPECT_EQ(Control<QLineEdit>("frmQues8b", "txtUnit")->text(), QStringLiteral("PANEL 2"));
    // The circuit count chosen for panel 1 is proposed again for panel 2.
    EXPECT_EQ(Control<QComboBox>("frmQues8b", "cmbCkts")->currentText(), QStringLiteral("12"));
    Press("frmQues8b", Next);

    EXPECT_EQ(ShownPage(), QString());
    EXPECT_EQ(gProjectType, 1);
    jet::Database db = gProjectDB;
    // Panels, scenes and 8 zones give 7508.
    EXPECT_EQ(vb::NzInt(db.Lookup(QStringLiteral("SELECT Type FROM Units WHERE ID = 1"))), 7508);
    EXPECT_EQ(vb::NzStr(db.Lookup(QStringLiteral("SELECT Name FROM Units WHERE ID = 2"))), QStringLiteral("Stage"));
    // The two accessories together. The 24 dimmers below are two panels of 12 circuits each.
    EXPECT_EQ(vb::NzInt(db.Lookup(QStringLiteral("SELECT Count(*) FROM Buttons"))), 8);
    EXPECT_EQ(vb::NzInt(db.Lookup(QStringLiteral("SELECT Count(*) FROM Dimmers"))), 24);
    if (app_->Has(QStringLiteral("CITIES.MDB"))) {
        EXPECT_EQ(vb::NzStr(db.Lookup(QStringLiteral("SELECT City FROM Cities"))), QStringLiteral("Birmingham"));
    }
    // frmLocation is not in the list: this run went through the location page. The direct kinds
    // and the run of No answers did not, and they open that editor for it.
    EXPECT_EQ(editors.Open(), (QStringList{"frmLoadSchedule", "frmSSQ", "frmSchSetup", "frmRemotes1", "frmMains", "frmProjInfo"}));
}

TEST_F(WizardTest, EveryAnswerNoTakesTheShortPath) {
    Editors editors;
    StartWizard();
    Press("frmWhiz1", Next);
    // The second option of each pair is No. Without schedules the pages frmQues2 and frmQues3 are
    // passed over, and later the accessory pages and, after the last No, the panel pages are too.
    Pick("frmQues1", "optTC_1");
    Pick("frmQues1", "optKRVN_1");
    Press("frmQues1", Next);
    EXPECT_EQ(ShownPage(), QStringLiteral("frmQues4"));
    Pick("frmQues4", "optTC_1");
    Press("frmQues4", Next);
    Press("frmQues5", Next);
    Press("frmQues6", Next);
    ASSERT_EQ(ShownPage(), QStringLiteral("frmQues8"));
    Pick("frmQues8", "optPanels_1");
    Press("frmQues8", Next);
    EXPECT_EQ(ShownPage(), QString());
    EXPECT_EQ(gProjectType, 2);
    // The unit page was accepted as it came up, with 2 zones. Without scenes and panels that makes
    // 6102.
    EXPECT_EQ(vb::NzInt(gProjectDB.Lookup(QStringLiteral("SELECT Type FROM Units WHERE ID = 1"))), 6102);
    EXPECT_EQ(editors.Open(), (QStringList{"frmLocation", "frmProjInfo"}));
}

TEST_F(WizardTest, BackShowsHiddenPagesAsLeftAndUnloadedPagesFresh) {
    StartWizard();
    Press("frmWhiz1", Next);
    Pick("frmQues1", "optTC_1");
    Press("frmQues1", Next);  // no schedules: straight to the super sequence
    ASSERT_EQ(ShownPage(), QStringLiteral("frmQues4"));
    Press("frmQues4", Back);
    ASSERT_EQ(ShownPage(), QStringLiteral("frmQues1"));
    EXPECT_TRUE(Control<QRadioButton>("frmQues1", "optTC_0")->isChecked());  // reloaded: Yes again
    // The answer itself is back to Yes too, not just the button on the page. Otherwise Next would
    // leave out the schedule pages again.
    EXPECT_EQ(gWizardAnswers.WantsSchedules, vb::True);
    Press("frmQues1", Next);
    Press("frmQues2", Next);
    Press("frmQues3", Next);
    Press("frmQues4", Next);
    Choose("frmQues5", "cmbUnits", QStringLiteral("3"));
    Press("frmQues5", Next);
    // 16 zones take addresses 1 and 2, so the second unit stands at 3 and the third at 4. The
    // labels checked on the way back follow from this.
    Choose("frmQues6", "Cmbzones", QStringLiteral("16"));
    Press("frmQues6", Next);
    Choose("frmQues6", "Cmbzones", QStringLiteral("2"));
    Press("frmQues6", Next);
    Type("frmQues6", "txtUnit", QStringLiteral("Third"));
    Press("frmQues6", Next);
    ASSERT_EQ(ShownPage(), QStringLiteral("frmQues7"));
    Press("frmQues7", Back);  // the unit page was only hidden: it shows the last unit
    ASSERT_EQ(ShownPage(), QStringLiteral("frmQues6"));
    EXPECT_EQ(Control<QLineEdit>("frmQues6", "txtUnit")->text(), QStringLiteral("Third"));
    EXPECT_EQ(Control<QLabel>("frmQues6", "lblAddress")->text(), QStringLiteral("Address 4"));
    Press("frmQues6", Back);
    EXPECT_EQ(Control<QLabel>("frmQues6", "lblAddress")->text(), QStringLiteral("Address 3"));
    // Back goes from unit to unit, not from address to address: from 3 it lands on 1, since
    // address 2 belongs to the 16-zone unit.
    Press("frmQues6", Back);
    EXPECT_EQ(Control<QLabel>("frmQues6", "lblAddress")->text(), QStringLiteral("Address 1"));
    EXPECT_EQ(Control<QComboBox>("frmQues6", "Cmbzones")->currentText(), QStringLiteral("16"));
    // From the first unit, Back leaves the page for the one that asks for the number of units,
    // which still shows the 3.
    Press("frmQues6", Back);
    ASSERT_EQ(ShownPage(), QStringLiteral("frmQues5"));
    EXPECT_EQ(Control<QComboBox>("frmQues5", "cmbUnits")->currentText(), QStringLiteral("3"));
}

TEST_F(WizardTest, UnitPageMessagesAndTheDeviceLimit) {
    StartWizard();
    Press("frmWhiz1", Next);
    Press("frmQues1", Next);
    Pick("frmQues2", "optTC_1");
    Press("frmQues2", Next);
    Press("frmQues4", Next);
    Choose("frmQues5", "cmbUnits", QStringLiteral("8"));
    Press("frmQues5", Next);
    // Six units accepted as proposed take one address each, so the page now stands at address 7 of
    // 8.
    for (int i = 0; i < 6; ++i) Press("frmQues6", Next);
    // 24 zones need three addresses, 7 to 9, and there is no ninth.
    Choose("frmQues6", "Cmbzones", QStringLiteral("24"));
    {
        PromptScript p;
        // One message for each of the two presses. Cancel runs into the same check as Finish here,
        // and the page stays up after both.
        p.MsgBox(QStringLiteral("require multiple addresses"), ui::vbOK).MsgBox(QStringLiteral("require multiple addresses"), ui::vbOK);
        Press("frmQues6", Cancel);
        Press("frmQues6", Finish);
    }
    EXPECT_EQ(ShownPage(), QStringLiteral("frmQues6"));
    // 16 zones fit exactly, on 7 and 8. The eighth unit asked for is then left without an address,
    // so Next says so and goes on to the accessories.
    Choose("frmQues6", "Cmbzones", QStringLiteral("16"));
    {
        PromptScript p;
        p.MsgBox(QStringLiteral("No more addresses!"), ui::vbOK);
        Press("frmQues6", Next);
    }
    ASSERT_EQ(ShownPage(), QStringLiteral("frmQues7"));
    Choose("frmQues7", "cmbAccessories", QStringLiteral("15"));
    Press("frmQues7", Next);
    for (int i = 0; i < 15; ++i) Press("frmQues7a", Next);
    ASSERT_EQ(ShownPage(), QStringLiteral("frmQues8"));
    Press("frmQues8", Next);
    // With 15 accessories and the unit addresses used up, 9 panels are one too many and 8 are
    // accepted. The refusal leaves the page up so that the count can be changed.
    Type("frmQues8a", "txtPanelCount", QStringLiteral("9"));
    {
        PromptScript p;
        p.MsgBox(QStringLiteral("You currently have 24 control units"), ui::vbOK);
        Press("frmQues8a", Next);
    }
    EXPECT_EQ(ShownPage(), QStringLiteral("frmQues8a"));
    Type("frmQues8a", "txtPanelCount", QStringLiteral("8"));
    Press("frmQues8a", Next);
    EXPECT_EQ(ShownPage(), QStringLiteral("frmQues8b"));
    // Finish on the first panel's page still builds all 8 panels that were asked for, not just the
    // one seen.
    Press("frmQues8b", Finish);
    EXPECT_EQ(vb::NzInt(gProjectDB.Lookup(QStringLiteral("SELECT Count(*) FROM Panels"))), 8);
    EXPECT_EQ(vb::NzInt(gProjectDB.Lookup(QStringLiteral("SELECT Count(*) FROM Accessories WHERE Type <> 0"))), 15);
}

TEST_F(WizardTest, CancelAndCloseBoxesLeaveTheOpenProjectAsItWas) {
    const QString saved = SavedProject(QStringLiteral("Kept.tav"));
    ASSERT_EQ(OpenProjectFile(saved), OpenOutcome::Opened);
    // The edit is only in the working copy. Finding 'edited' later shows that the same open
    // database was kept, and not the file read in again.
    gProjectDB.Execute(QStringLiteral("UPDATE SysData SET ProjName = 'edited'"));
    gSaved = vb::False;
    // The start page sets this to 0 when it comes up, so a value of 1 after the wizard shows that
    // it was put back.
    gProjectType = 1;
    const QString copy = gWorkCopyPath;
    const QString caption = MainCaption();
    enum How { CancelButton, CloseBox, EscapeKey };
    struct Way {
        const char* page;
        How how;
    } ways[] = {{"frmWhiz1", CancelButton}, {"frmWhiz1", CloseBox}, {"frmWhiz1", EscapeKey}, {"frmQues1", CloseBox},
                {"frmQues2", CancelButton}, {"frmQues2", CloseBox},  {"frmQues2", EscapeKey}};
    for (const Way& w : ways) {
        StartWizard();
        if (QLatin1String(w.page) != QLatin1String("frmWhiz1")) Press("frmWhiz1", Next);
        if (QLatin1String(w.page) == QLatin1String("frmQues2")) Press("frmQues1", Next);
        ASSERT_EQ(ShownPage(), QLatin1String(w.page));
        if (w.how == CloseBox) {
            Page(w.page)->close();
            QApplication::processEvents();
        } else if (w.how == EscapeKey) {
            // Escape presses the page's Cancel, wherever the focus stands on it.
            keyboard::Press(Page(w.page), Qt::Key_Escape);
            QApplication::processEvents();
        } else {
            Press(w.page, Cancel);
        }
        EXPECT_EQ(ShownPage(), QString()) << w.page << w.how;
        // Hidden is not enough: a page left loaded would bring its old choices into the next run.
        for (const char* name : WizardPageNames()) EXPECT_FALSE(forms::Forms::IsLoaded(QLatin1String(name))) << name;
        EXPECT_EQ(gWorkCopyPath, copy);
        EXPECT_EQ(gSaved, vb::False);
        EXPECT_EQ(MainCaption(), caption);
        EXPECT_EQ(vb::NzStr(gProjectDB.Lookup(QStringLiteral("SELECT ProjName FROM SysData"))), QStringLiteral("edited"));
        EXPECT_EQ(gProjectType, 1);  // the start page's choice is undone
    }

    // No project database open while a project file is named: that file is opened again.
    CloseProjectDatabase(gWorkCopyPath);
    gWorkCopyPath.clear();
    StartWizard();
    Press("frmWhiz1", Cancel);
    EXPECT_FALSE(gProjectDB.IsNothing());
    EXPECT_EQ(gProjectPath, saved);
    EXPECT_EQ(gProjectType, 1);
}

TEST_F(WizardTest, FileNewShowsAFreshStartPageAfterTheSavePrompt) {
    StartWizard();
    Press("frmWhiz1", Next);
    Press("frmQues1", Next);
    ASSERT_EQ(ShownPage(), QStringLiteral("frmQues2"));
    Page("frmQues2")->Hide();  // a page left over from a run nobody finished
    const QString saved = SavedProject(QStringLiteral("Open.tav"));
    ASSERT_EQ(OpenProjectFile(saved), OpenOutcome::Opened);
    gSaved = vb::False;
    bool seenFresh = false;
    // File > New shows the start page as a modal window, so fNew_Click does not return until that
    // page is closed. The timer is set beforehand and runs inside that wait: it notes what is
    // loaded, then closes the page. Without it the test would hang.
    QTimer::singleShot(0, [&] {
        seenFresh = Visible("frmWhiz1") && !forms::Forms::IsLoaded(QStringLiteral("frmQues2")) &&
                    !forms::Forms::IsLoaded(QStringLiteral("frmQues1"));
        Page("frmWhiz1")->close();
    });
    {
        PromptScript p;
        // No gives up the unsaved changes, but it does not close the project: with the start page
        // closed again, the same project is still named.
        p.MsgBox(QStringLiteral("has not been saved"), ui::vbNo);
        fNew_Click();
        QApplication::processEvents();
    }
    EXPECT_TRUE(seenFresh);
    EXPECT_EQ(gProjectPath, saved);
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmWhiz1")));
}

TEST_F(WizardTest, LocationPageRestoresTheChosenCityAndNeedsOne) {
    ASSERT_TRUE(app_->Has(QStringLiteral("CITIES.MDB"))) << "no cities catalog";
    {
        // Adds a country that has neither states nor cities, before the location page is loaded
        // and reads its lists.
        jet::Database cities = ProjectWorkspace().OpenDatabase(app_->File(QStringLiteral("CITIES.MDB")));
        cities.Execute(QStringLiteral("INSERT INTO Country (ID, Name) VALUES (999, 'Zz Nowhere')"));
        cities.Close();
    }
    StartWizard();
    Press("frmWhiz1", Next);
    Press("frmQues1", Next);
    Press("frmQues2", Next);
    ASSERT_EQ(ShownPage(), QStringLiteral("frmQues3"));
    Choose("frmQues3", "cmbCity", QStringLiteral("Birmingham"));
    Press("frmQues3", Next);
    EXPECT_EQ(gWizardAnswers.CityName, QStringLiteral("Birmingham"));
    Press("frmQues4", Back);
    ASSERT_EQ(ShownPage(), QStringLiteral("frmQues3"));
    EXPECT_EQ(Control<QComboBox>("frmQues3", "cmbCity")->currentText(), QStringLiteral("Birmingham"));

    // A country without states lists its cities in the second list.
    Choose("frmQues3", "cmbCountry", QStringLiteral("Afghanistan"));
    EXPECT_TRUE(Control<QComboBox>("frmQues3", "cmbCity")->isHidden());
    EXPECT_EQ(Control<QLabel>("frmQues3", "lblHead_1")->text(), QStringLiteral("City"));
    // The second entry, not the first: if the page merely fell back to the top of the list on the
    // way back, the check after Back would notice.
    const QString city = Control<QComboBox>("frmQues3", "cmbState")->itemText(1);
    Choose("frmQues3", "cmbState", city);
    Press("frmQues3", Next);
    EXPECT_EQ(gWizardAnswers.CityName, city);
    // There is no state in such a country, so 0 is stored even though the city was picked in the
    // list that otherwise holds the states.
    EXPECT_EQ(gWizardAnswers.StateID, 0);
    EXPECT_EQ(gWizardAnswers.CountryID, 2);
    Press("frmQues4", Back);
    EXPECT_EQ(Control<QComboBox>("frmQues3", "cmbState")->currentText(), city);

    // A country with neither states nor cities leaves nothing to pick: Next asks for a city.
    Choose("frmQues3", "cmbCountry", QStringLiteral("Zz Nowhere"));
    EXPECT_FALSE(Control<QComboBox>("frmQues3", "cmbState")->isEnabled());
    EXPECT_EQ(Control<QComboBox>("frmQues3", "cmbState")->count(), 0);
    {
        PromptScript p;
        p.MsgBox(QStringLiteral("choose a city"), ui::vbOK);
        Press("frmQues3", Next);
    }
    EXPECT_EQ(ShownPage(), QStringLiteral("frmQues3"));
    // The refused Next has stored nothing, so the city from the last accepted visit is still the
    // answer.
    EXPECT_EQ(gWizardAnswers.CityName, city);
    // This option is the user's own location. It needs no entry from the lists, so Next goes
    // through where it was just refused.
    Pick("frmQues3", "optLocation_0");
    EXPECT_FALSE(Control<QComboBox>("frmQues3", "cmbCountry")->isEnabled());
    Press("frmQues3", Next);
    EXPECT_EQ(gWizardAnswers.CityName, QStringLiteral("User Defined"));
    EXPECT_EQ(gWizardAnswers.CityID, 0);
    Press("frmQues4", Back);
    EXPECT_TRUE(Control<QRadioButton>("frmQues3", "optLocation_0")->isChecked());
    // A location of the user's own names no country, so the list is back at its default and not at
    // the country chosen last.
    EXPECT_EQ(Control<QComboBox>("frmQues3", "cmbCountry")->currentText(), QStringLiteral("United States"));
}

// Enter was the page's Next wherever the focus stood: Tab to Cancel and Enter opened the next page,
// and Enter in an open list took the entry and went on as well.
TEST_F(WizardTest, EnterPressesTheFocusedButtonAndOnlyChoosesInAnOpenList) {
    ASSERT_TRUE(app_->Has(QStringLiteral("CITIES.MDB"))) << "no cities catalog";
    StartWizard();
    forms::Form* start = Page("frmWhiz1");
    QApplication::setActiveWindow(start);  // as the window manager makes a window shown the active one
    auto* cancel = Control<QPushButton>("frmWhiz1", "cmdButton_0");
    // Goes to Cancel by Tab, as a user would. The limit of 8 ends the loop when the button is
    // never reached, and the assertion below then fails.
    for (int i = 0; i < 8 && start->focusWidget() != cancel; ++i) keyboard::Press(start, Qt::Key_Tab);
    ASSERT_EQ(start->focusWidget(), cancel);
    keyboard::Press(start, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(ShownPage().toStdString(), "") << "Enter on Cancel cancels the wizard";

    StartWizard();
    Press("frmWhiz1", Next);
    Press("frmQues1", Next);
    Press("frmQues2", Next);
    ASSERT_EQ(ShownPage().toStdString(), "frmQues3");
    forms::Form* page = Page("frmQues3");
    QApplication::setActiveWindow(page);
    // A guarded pointer, as the page and its box might be gone after the key presses. It turns
    // null in that case and is checked before it is used again.
    QPointer<QComboBox> cities = Control<QComboBox>("frmQues3", "cmbCity");
    ASSERT_TRUE(cities->isEnabled());
    const int before = cities->currentIndex();
    cities->setFocus(Qt::TabFocusReason);
    cities->showPopup();
    QApplication::processEvents();
    // An open list is a window of its own, so the keys are sent to it and not to the page behind
    // it.
    QWidget* list = QApplication::activePopupWidget();
    ASSERT_NE(list, nullptr);
    keyboard::Press(list, Qt::Key_Down);
    keyboard::Press(list, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    ASSERT_EQ(ShownPage().toStdString(), "frmQues3") << "Enter in the open list only takes the entry";
    ASSERT_TRUE(cities);
    // One Down from the current entry. This needs an entry below the one the page starts on.
    EXPECT_EQ(cities->currentIndex(), before + 1) << "Enter in the open list takes the entry";
    const QString city = cities->currentText();
    // The list closed, Enter presses the default button.
    keyboard::Press(page, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(ShownPage().toStdString(), "frmQues4");
    EXPECT_EQ(gWizardAnswers.CityName, city);
    // Enter on Back goes back.
    forms::Form* next = Page("frmQues4");
    QApplication::setActiveWindow(next);
    auto* back = Control<QPushButton>("frmQues4", "cmdButton_1");
    // The focus is put on a button other than the default one. If Enter still worked the default,
    // the wizard would go forward and not back to frmQues3.
    back->setFocus(Qt::TabFocusReason);
    keyboard::Press(next, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(ShownPage().toStdString(), "frmQues3");
}

TEST_F(WizardTest, CancelWithNoProjectOpenLeavesNoneOpen) {
    const QString caption = MainCaption();
    StartWizard();
    Press("frmWhiz1", Next);
    Press("frmQues1", Next);
    Press("frmQues2", Cancel);
    // Nothing was open before, so nothing may be opened in its place, and no working copy may be
    // left on disk.
    EXPECT_TRUE(gProjectDB.IsNothing());
    EXPECT_TRUE(WorkingCopies().isEmpty());
    EXPECT_EQ(MainCaption(), caption);
    EXPECT_EQ(ShownPage(), QString());
}

TEST_F(WizardTest, FinishOnEveryPageBuildsWithTheAnswersSoFar) {
    Editors editors;
    // The order of the pages when each question keeps the Yes it starts with. A page's index here
    // is also the number of pages passed before it, which the checks on `stop` below count on.
    const char* path[] = {"frmQues1", "frmQues2", "frmQues3", "frmQues4", "frmQues5", "frmQues6",
                          "frmQues7", "frmQues7a", "frmQues8", "frmQues8a", "frmQues8b"};
    for (size_t stop = 0; stop < std::size(path); ++stop) {
        StartWizard();
        Press("frmWhiz1", Next);
        for (size_t i = 0; i < stop; ++i) {
            // One accessory is asked for, so that frmQues7a comes next as the path expects.
            if (QLatin1String(path[i]) == QLatin1String("frmQues7")) Choose("frmQues7", "cmbAccessories", QStringLiteral("1"));
            Press(path[i], Next);
        }
        ASSERT_EQ(ShownPage(), QLatin1String(path[stop]));
        Press(path[stop], Finish);
        EXPECT_EQ(ShownPage(), QString()) << path[stop];
        EXPECT_EQ(MainCaption(), QStringLiteral("Korvan TAVINOR [New System]")) << path[stop];
        EXPECT_EQ(gProjectType, 1) << path[stop];
        const int units = vb::NzInt(gProjectDB.Lookup(QStringLiteral("SELECT Count(*) FROM Units WHERE Zones > 0")));
        EXPECT_EQ(units, stop >= 5 ? 1 : 0) << path[stop];  // the unit page stores its unit on Finish
        const int panels = vb::NzInt(gProjectDB.Lookup(QStringLiteral("SELECT Count(*) FROM Panels")));
        // Index 9 is frmQues8a, the page that asks for the number of panels and proposes 1.
        // Finishing one page earlier, on frmQues8, builds none, although panels are wanted there.
        EXPECT_EQ(panels, stop >= 9 ? 1 : 0) << path[stop];
        for (const QString& e : editors.Open()) forms::Forms::Unload(e);
    }
    // Eleven builds in a row leave a single copy, as each removes the one before it.
    EXPECT_EQ(WorkingCopies().size(), 1);
}

TEST_F(WizardTest, NameBoxesTakeThirtyTwoCharactersWhateverTheirUnits) {
    // 32 characters in 33 UTF-16 units. QLineEdit's own maxLength counts units, so a plain limit
    // of 32 would not let the whole emoji in.
    const QString fits = QString(31, QLatin1Char('a')) + QStringLiteral("\U0001F3AD");
    for (const auto& [page, box] : {std::pair{"frmQues6", "txtUnit"}, std::pair{"frmQues7a", "txtAccessory"},
                                    std::pair{"frmQues8b", "txtUnit"}}) {
        // Loads the page on its own, without going through the wizard to reach it.
        forms::Form* f = forms::Forms::Get(QLatin1String(page));
        ASSERT_NE(f, nullptr) << page;
        auto* t = Control<QLineEdit>(page, box);
        ASSERT_NE(t, nullptr) << page;
        // The page may propose a name, which would use up part of the 32 characters.
        t->clear();
        // insert() puts the text in at the cursor, as pasting does, and the box's limit applies to
        // it. Of the 34 characters the two 'z' are dropped and the emoji is kept whole.
        t->insert(fits + QStringLiteral("zz"));
        EXPECT_EQ(t->text(), fits) << page;
    }
}
