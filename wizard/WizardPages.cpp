// The wizard's pages: the start page and the question pages. Each page stores its answers into
// gWizardAnswers first and then moves on; the per-item logic of the unit, accessory and panel pages
// lives in WhizModule, the build in ProjectBuild.
#include "app/GenericSupport.h"
#include "app/NumberEntry.h"
#include "app/Strings.h"
#include "platform/events.h"
#include "platform/jet/jet.h"
#include "platform/textcap.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "platform/keys.h"
#include "project/ProjectGlobals.h"
#include "project/ProjectPaths.h"
#include "wizard/ProjectBuild.h"
#include "wizard/WhizModule.h"
#include "wizard/WizardPage.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

// Left edges of the button row in twips. The base constructor turns them into pixels and takes off
// 10, so 2205 becomes 147 - 10 = 137 and 2550 becomes 170 - 10 = 160.
constexpr int kQuestionButtonsLeft = 2205;
constexpr int kStartButtonsLeft = 2550;

// The label starts without text; the pages fill in their captions in Form_Load.
QLabel* MakeWizardLabel(QWidget* parent, const QString& name, bool wrap = true) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setWordWrap(wrap);
    return l;
}

QRadioButton* MakeOption(QWidget* parent, const QString& name) {
    auto* o = new QRadioButton(parent);
    o->setObjectName(name);
    return o;
}

QComboBox* MakeList(QWidget* parent, const QString& name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    return c;
}

// Selects the entry whose item data is value; false when there is none.
bool SelectItemData(QComboBox* list, int value) {
    // A value that is not in the list leaves the selection as it was, which callers use to keep a
    // default. setCurrentIndex emits currentIndexChanged when the index changes but does not emit
    // activated, so a page listening for activated has to call its handler itself after selecting
    // here.
    const int i = list->findData(value);
    if (i < 0) return false;
    list->setCurrentIndex(i);
    return true;
}

// Zero stands for "nothing selected", so an entry whose data is 0 looks the same as no choice. The
// accessory count makes use of that, and the country query leaves out ID 0 because of it.
int SelectedData(const QComboBox* list) { return list->currentIndex() < 0 ? 0 : list->currentData().toInt(); }

// A yes/no pair in a frame, "Yes" (option 0) selected.
struct YesNo {
    QGroupBox* frame;
    QRadioButton* opt[2];
};
// The radio buttons are children of the frame, not of the page. Qt makes radio buttons with the
// same parent exclude each other, so two such pairs on one page, as on frmQues1, stay independent.
YesNo MakeYesNo(QWidget* parent, const QString& frameName, const QString& optName) {
    YesNo y;
    y.frame = new QGroupBox(parent);
    y.frame->setObjectName(frameName);
    auto* l = new QHBoxLayout(y.frame);
    for (int i = 0; i < 2; ++i) {
        y.opt[i] = MakeOption(y.frame, QStringLiteral("%1_%2").arg(optName).arg(i));
        l->addWidget(y.opt[i]);
    }
    l->addStretch();
    y.opt[0]->setChecked(true);
    return y;
}
void YesNoCaptions(YesNo& y) {
    y.opt[0]->setText(RS(910, "Yes"));
    y.opt[1]->setText(RS(911, "No"));
}
// The answers are int flags, not bools. The pages test them for zero or nonzero, so vb::True must
// stay nonzero and vb::False zero.
int VbFlag(bool b) { return b ? vb::True : vb::False; }

// ---- frmWhiz1 -----------------------------------------------------------------------------------

class frmWhiz1 : public WizardPage {
public:
    QLabel* lblHead;
    QRadioButton* optProjectType[3];
    QLabel* lblDesc[3];

    frmWhiz1() : WizardPage(QStringLiteral("frmWhiz1"), kStartButtonsLeft) {
        lblHead = MakeWizardLabel(this, QStringLiteral("lblHead"));
        QFont f = lblHead->font();
        f.setBold(true);
        lblHead->setFont(f);
        body->addWidget(lblHead);
        auto* grid = new QGridLayout;
        // From top to bottom: time clock only, programmable, guided.
        const int order[3] = {2, 1, 0};
        for (int row = 0; row < 3; ++row) {
            // Options are indexed by project type, descriptions by row. In row 0, i is 2:
            // optProjectType[2] goes to grid row 0 and lblDesc[0] below it to grid row 1. The
            // captions in Form_Load must follow the same two orders.
            const int i = order[row];
            optProjectType[i] = MakeOption(this, QStringLiteral("optProjectType_%1").arg(i));
            lblDesc[row] = MakeWizardLabel(this, QStringLiteral("lblDesc_%1").arg(row));
            grid->addWidget(optProjectType[i], row * 2, 0);
            grid->addWidget(lblDesc[row], row * 2 + 1, 0);
            lblDesc[row]->setIndent(24);
            connect(optProjectType[i], &QRadioButton::toggled, this, [i](bool on) {
                // toggled fires for the button switched off as well as for the one switched on.
                // Without the test, the option being left could write its own type over the new
                // one.
                if (on) gProjectType = i;
            });
        }
        body->addLayout(grid);
        body->addStretch();
        cmdButton[1]->setEnabled(false);
    }

    void Form_Load() override {
        SetCaption(RS(700, "New"));
        lblHead->setText(RS(701, "What type of system are you designing?"));
        optProjectType[2]->setText(RS(702, "Horarium Only "));
        optProjectType[1]->setText(RS(703, "Programmable System"));
        optProjectType[0]->setText(RS(704, "Velmar Lighting Wizard"));
        lblDesc[0]->setText(RS(705, "I only need to schedule events using a horarium or sequence."));
        lblDesc[1]->setText(RS(706, "I want to program my entire system using a computer."));
        lblDesc[2]->setText(RS(707, "I don't know. Guide me through the design process."));
        SetButtonCaptions();
        gWizardAnswers.Reset();
        // Must come before gProjectType is set to 0 below; afterwards the type in force before the
        // wizard would be lost and could no longer be remembered.
        RememberProjectTypeBeforeWizard();
        CenterForm(this);
        optProjectType[0]->setChecked(true);
        // When option 0 is already checked, setChecked changes nothing and toggled is not emitted,
        // so the type is also set directly.
        gProjectType = 0;
    }

    // Next with the guided type goes on to the questions. For the other two types Next falls
    // through to the Finish branch and builds at once, since there is nothing to ask.
    void cmdButton_Click(int index) override {
        switch (index) {
        case 0:
            forms::Forms::Unload(this);
            CancelWizard();
            return;
        case 1:
            return;
        case 2:
            if (gProjectType == 0) {
                Hide();
                // Starting values for the guided path. They matter when a question is skipped or
                // Finish is pressed early: Finish on frmQues1 stores just schedules and scenes, so
                // astronomic events and the super sequence then stay at the True set here.
                gWizardAnswers.WantsPanels = vb::False;
                gWizardAnswers.WantsSchedules = gWizardAnswers.WantsScenes = vb::True;
                gWizardAnswers.WantsAstronomic = gWizardAnswers.WantsSuperSequence = vb::True;
                // The start page is left without being pushed. Back is disabled on frmQues1, so no
                // page asks for this one again.
                if (forms::Form* next = forms::Forms::Get(QStringLiteral("frmQues1"))) {
                    CenterForm(next);
                    next->Show();
                }
                return;
            }
            [[fallthrough]];
        default:
            Hide();
            // Type 2 is built without scenes. Everything else ends as type 1 with scenes: Finish
            // pressed while the guided option (0) is selected turns 0 into 1, so no project is
            // built from here with type 0.
            if (gProjectType == 2) {
                gWizardAnswers.WantsScenes = vb::False;
            } else {
                gWizardAnswers.WantsScenes = vb::True;
                gProjectType = 1;
            }
            CreateProjectFromWizard();
            return;
        }
    }
};

// ---- frmQues1, frmQues2, frmQues4: yes/no questions ---------------------------------------------

class frmQues1 : public WizardPage {
public:
    QLabel* lblHead;
    QLabel* lblTC;
    QLabel* lblKpx[2];
    // tc answers the schedule question and krvn the scenes question; Store copies option 0 of each
    // into the answers.
    YesNo tc, krvn;
    QLabel* imgTC;
    QLabel* imgKPX;

    frmQues1() : WizardPage(QStringLiteral("frmQues1"), kQuestionButtonsLeft) {
        lblHead = MakeWizardLabel(this, QStringLiteral("lblHead"));
        lblTC = MakeWizardLabel(this, QStringLiteral("lblTC"));
        lblKpx[0] = MakeWizardLabel(this, QStringLiteral("lblKpx_0"));
        lblKpx[1] = MakeWizardLabel(this, QStringLiteral("lblKpx_1"));
        tc = MakeYesNo(this, QStringLiteral("frameHorarium"), QStringLiteral("optTC"));
        krvn = MakeYesNo(this, QStringLiteral("Frame1"), QStringLiteral("optKRVN"));
        imgTC = Picture("imgTC", WizardPicture(QStringLiteral("clock")));
        imgKPX = Picture("imgKPX", WizardPicture(QStringLiteral("scenes")));
        body->addWidget(lblHead);
        auto* grid = new QGridLayout;
        grid->addWidget(imgTC, 0, 0, 2, 1);
        grid->addWidget(lblTC, 0, 1);
        grid->addWidget(tc.frame, 1, 1);
        grid->addWidget(imgKPX, 2, 0, 3, 1);
        grid->addWidget(lblKpx[0], 2, 1);
        grid->addWidget(lblKpx[1], 3, 1);
        grid->addWidget(krvn.frame, 4, 1);
        body->addLayout(grid);
        // This is the first question page and has nowhere to go back to, so index 1 is also
        // ignored in cmdButton_Click.
        cmdButton[1]->setEnabled(false);
    }
    void Form_Load() override {
        // Done while loading, before a button of this page can push its name, so the page history
        // starts with this page.
        ResetWizardPages();
        SetCaption(RS(700, "New"));
        lblHead->setText(RS(710, "Are you planning to use this software to:"));
        lblTC->setText(RS(711, "Create a horarium schedule?"));
        lblKpx[0]->setText(RS(712, "Create scenes for your Korvan units?"));
        lblKpx[1]->setText(RS(713, "(and/or define communications between Control Units and Accessories, assign dimmers "
                                   "in dimming panel to zones, and monitor status of the system)"));
        YesNoCaptions(tc);
        YesNoCaptions(krvn);
        SetButtonCaptions();
    }
    void Store() {
        gWizardAnswers.WantsSchedules = VbFlag(tc.opt[0]->isChecked());
        gWizardAnswers.WantsScenes = VbFlag(krvn.opt[0]->isChecked());
    }
    // Activation copies the options into the answers, so the answers match what is on screen even
    // before a button is pressed.
    void Form_Activate() override { Store(); }
    void cmdButton_Click(int index) override {
        // Comes before the switch because Next picks its page from the fresh WantsSchedules:
        // without schedules the astronomic and location questions are left out and frmQues4
        // follows directly.
        Store();
        switch (index) {
        case 0: CancelPage(); return;
        case 1: return;
        case 2:
            GoTo(gWizardAnswers.WantsSchedules ? QStringLiteral("frmQues2") : QStringLiteral("frmQues4"), true, true);
            return;
        default: FinishPage(true); return;
        }
    }
};

// One question with a picture: frmQues2 (astronomic events) and frmQues4 (super sequence).
class YesNoPage : public WizardPage {
public:
    QLabel* lblTC[2];
    YesNo tc;
    QLabel* imgTC;
    // Points at the answer field this page fills, handed in by the derived class. The page does
    // not own it, and it must outlive the page; both derived classes pass fields of the global
    // gWizardAnswers.
    int* answer;
    // String numbers given to RS in Form_Load together with the texts below.
    int question, example;
    // Both texts are kept as bare pointers and read later in Form_Load, so they must be string
    // literals or live as long as the page.
    const char* questionText;
    const char* exampleText;

    YesNoPage(const QString& name, int* answerField, const QString& picture, int q, const char* qText, int e,
              const char* eText)
        : WizardPage(name, kQuestionButtonsLeft), answer(answerField), question(q), example(e), questionText(qText),
          exampleText(eText) {
        lblTC[0] = MakeWizardLabel(this, QStringLiteral("lblTC_0"));
        lblTC[1] = MakeWizardLabel(this, QStringLiteral("lblTC_1"));
        tc = MakeYesNo(this, QStringLiteral("frameHorarium"), QStringLiteral("optTC"));
        imgTC = Picture("imgTC", WizardPicture(picture));
        auto* grid = new QGridLayout;
        grid->addWidget(imgTC, 0, 0, 3, 1, Qt::AlignTop);
        grid->addWidget(lblTC[0], 0, 1);
        grid->addWidget(lblTC[1], 1, 1);
        grid->addWidget(tc.frame, 2, 1);
        body->addLayout(grid);
        body->addStretch();
    }
    void Form_Load() override {
        SetCaption(RS(700, "New"));
        lblTC[0]->setText(RS(question, questionText));
        lblTC[1]->setText(RS(example, exampleText));
        YesNoCaptions(tc);
        SetButtonCaptions();
    }
    // Called for Next after *answer has been written, so an override may base its choice on the
    // answer just given.
    virtual QString NextPage() const = 0;
    // The answer is written whichever button was pressed, Back and Cancel included. Next then asks
    // NextPage, so a derived page supplies just its texts, its picture, its answer field and its
    // successor.
    void cmdButton_Click(int index) override {
        *answer = VbFlag(tc.opt[0]->isChecked());
        switch (index) {
        case 0: CancelPage(); return;
        case 1: GoBack(true); return;
        case 2: GoTo(NextPage(), true, true); return;
        default: FinishPage(true); return;
        }
    }
};

class frmQues2 : public YesNoPage {
public:
    frmQues2()
        : YesNoPage(QStringLiteral("frmQues2"), &gWizardAnswers.WantsAstronomic, QStringLiteral("sun"), 720,
                    "Will your system use astronomic events?", 721,
                    "For example, turn your lights on (selecting a scene) one hour before sunset or starting a sequence "
                    "of lighting changes one hour after sunrise.") {}
    QString NextPage() const override {
        // The location is asked for only when astronomic events are wanted; otherwise frmQues3 is
        // skipped.
        return gWizardAnswers.WantsAstronomic ? QStringLiteral("frmQues3") : QStringLiteral("frmQues4");
    }
};

class frmQues4 : public YesNoPage {
public:
    frmQues4()
        : YesNoPage(QStringLiteral("frmQues4"), &gWizardAnswers.WantsSuperSequence, QStringLiteral("sequence"), 730,
                    "Is there a need for super sequencing?", 731,
                    "Sequence scenes in any order from any Korvan Control Unit.  Use \"Hold Times\" to create dramatic "
                    "lighting sequences.") {}
    QString NextPage() const override { return QStringLiteral("frmQues5"); }
};

// ---- frmQues3: the location ---------------------------------------------------------------------

class frmQues3 : public WizardPage {
public:
    QLabel* lblTC;
    // Index 0 is the user-defined location and index 1 the choice from the catalog. The layout
    // shows them the other way round, with 1 on the left.
    QRadioButton* optLocation[2];
    QLabel* lblHead[3];
    QComboBox* cmbCountry;
    QComboBox* cmbState;
    QComboBox* cmbCity;
    QLabel* imgLocation;
    // Opened in Form_Load and kept open while the page is loaded, because each choice of a country
    // or state runs new queries on it. It holds nothing when the file could not be opened.
    jet::Database catalog;
    // True when the chosen country has no states. cmbState then lists cities, its item data are
    // city IDs, and cmbCity is hidden and empty. StateChosen, Store and Form_Load must check this
    // before they read cmbState.
    bool citiesMode = false;
    bool catalogUsable = false;

    frmQues3() : WizardPage(QStringLiteral("frmQues3"), kQuestionButtonsLeft) {
        lblTC = MakeWizardLabel(this, QStringLiteral("lblTC_0"));
        for (int i = 0; i < 2; ++i) optLocation[i] = MakeOption(this, QStringLiteral("optLocation_%1").arg(i));
        // Checked before the toggled handlers are connected, so LocationOption does not run while
        // the lists and labels it touches are still uncreated.
        optLocation[1]->setChecked(true);
        for (int i = 0; i < 3; ++i) lblHead[i] = MakeWizardLabel(this, QStringLiteral("lblHead_%1").arg(i), false);
        cmbCountry = MakeList(this, QStringLiteral("cmbCountry"));
        cmbState = MakeList(this, QStringLiteral("cmbState"));
        cmbCity = MakeList(this, QStringLiteral("cmbCity"));
        lblHead[0]->setBuddy(cmbCountry);
        lblHead[1]->setBuddy(cmbState);
        lblHead[2]->setBuddy(cmbCity);
        imgLocation = Picture("imgLocation", WizardPicture(QStringLiteral("globe")));
        auto* top = new QHBoxLayout;
        top->addWidget(imgLocation, 0, Qt::AlignTop);
        top->addWidget(lblTC, 1);
        body->addLayout(top);
        auto* opts = new QHBoxLayout;
        opts->addWidget(optLocation[1]);
        opts->addWidget(optLocation[0]);
        body->addLayout(opts);
        auto* grid = new QGridLayout;
        grid->addWidget(lblHead[0], 0, 0);
        grid->addWidget(lblHead[1], 0, 1);
        grid->addWidget(lblHead[2], 0, 2);
        grid->addWidget(cmbCountry, 1, 0);
        grid->addWidget(cmbState, 1, 1);
        grid->addWidget(cmbCity, 1, 2);
        body->addLayout(grid);
        body->addStretch();
        // activated reports choices made by the user and stays silent for setCurrentIndex.
        // Form_Load can therefore select entries without queries running in between, but must call
        // CountryChosen and StateChosen itself.
        connect(cmbCountry, qOverload<int>(&QComboBox::activated), this, [this] { CountryChosen(); });
        connect(cmbState, qOverload<int>(&QComboBox::activated), this, [this] { StateChosen(); });
        // The lists follow the choice, however it was made.
        for (int i = 0; i < 2; ++i)
            connect(optLocation[i], &QRadioButton::toggled, this, [this](bool on) {
                if (on) LocationOption();
            });
    }
    // Covers a page destroyed without an unload. After Form_Unload the second call finds catalog
    // empty and does nothing more than reset it.
    ~frmQues3() override { CloseCatalog(); }
    void Form_Unload(int& cancel) override {
        (void)cancel;
        CloseCatalog();
    }

    void CloseCatalog() {
        try {
            // Errors from Close are swallowed because this also runs in the destructor, where an
            // escaping exception would end the program. The reset below happens whether or not
            // Close succeeded.
            if (!catalog.IsNothing()) catalog.Close();
        } catch (const vb::Error&) {
        }
        catalog = jet::Database();
    }

    // Rows of a catalog query as (name, id); empty when the catalog cannot answer.
    QList<QPair<QString, int>> Rows(const QString& sql, const jet::Params& params, const QString& nameField) {
        // An unopened catalog, a failing query and a query without matches all give an empty list,
        // so callers need just one test for "nothing to offer".
        QList<QPair<QString, int>> rows;
        if (catalog.IsNothing()) return rows;
        try {
            jet::Recordset rs = catalog.OpenRecordset(sql, params, jet::dbOpenSnapshot);
            for (; !rs.AtEOF(); rs.MoveNext())
                rows.append({vb::NzStr(rs.Value(nameField)), vb::NzInt(rs.Value(QStringLiteral("ID")))});
            rs.Close();
        } catch (const vb::Error&) {
            // Rows read before the error are dropped, so a caller gets the whole result or none of
            // it, not a list cut short.
            rows.clear();
        }
        return rows;
    }
    static void Fill(QComboBox* list, const QList<QPair<QString, int>>& rows) {
        list->clear();
        for (const auto& r : rows) list->addItem(r.first, r.second);
        // An empty list keeps index -1, which SelectedData reports as 0 and Store refuses as a
        // city.
        if (list->count() > 0) list->setCurrentIndex(0);
    }

    // Opens the catalog, fills the countries and then restores the stored answer from the top
    // down: country, state, city. Each level has to be selected before the list below it can be
    // filled.
    void Form_Load() override {
        SetCaption(RS(700, "New"));
        lblTC->setText(RS(722, "Where will the project be located?  Pick from the list or select \" User Defined Location\" ."));
        optLocation[1]->setText(RS(727, "Select from default locations"));
        optLocation[0]->setText(RS(726, "User Defined Location"));
        lblHead[0]->setText(RS(723, "Country"));
        lblHead[1]->setText(RS(724, "State"));
        lblHead[2]->setText(RS(725, "City"));
        SetButtonCaptions();

        try {
            catalog = ProjectWorkspace().OpenDatabase(AppFile(QStringLiteral("CITIES.MDB")), false, true);
        } catch (const vb::Error&) {
            // An empty database object makes Rows return nothing, so a file that cannot be opened
            // takes the same path as one without countries.
            catalog = jet::Database();
        }
        const auto countries =
            Rows(QStringLiteral("SELECT * FROM Country WHERE ID <> 0 ORDER BY Name ASC"), {}, QStringLiteral("Name"));
        Fill(cmbCountry, countries);
        // An empty country list is taken as the sign that the catalog is missing or unreadable.
        catalogUsable = !countries.isEmpty();
        if (!catalogUsable) {
            // Without a readable catalog only a user-defined location can be chosen.
            optLocation[1]->setEnabled(false);
            optLocation[0]->setChecked(true);
            cmbState->clear();
            cmbCity->clear();
            // Called directly as well, since toggled is not emitted when option 0 was already
            // checked. Running it after the lists were cleared leaves the headings and lists
            // disabled.
            LocationOption();
            return;
        }
        int usa = cmbCountry->findText(QStringLiteral("United States"), Qt::MatchExactly | Qt::MatchCaseSensitive);
        // Without an exact match the first country is the default; the list is known to have at
        // least one entry here.
        if (usa < 0) usa = 0;
        const WizardAnswers& a = gWizardAnswers;
        // Neither marker comes with catalog IDs to look up, so the lists get the default country
        // and its first entries.
        if (a.CityName == kCityUserDefined || a.CityName == kCityNotAnswered) {
            cmbCountry->setCurrentIndex(usa);
            CountryChosen();
            if (a.CityName == kCityUserDefined) {
                // The lists were filled first on purpose: they are disabled now but ready if the
                // user switches back to the catalog.
                optLocation[0]->setChecked(true);
                LocationOption();
            }
            return;
        }
        // A stored country that is no longer in the catalog falls back to the default one. The
        // lists below are filled from whichever was selected.
        if (!SelectItemData(cmbCountry, a.CountryID)) cmbCountry->setCurrentIndex(usa);
        CountryChosen();
        if (citiesMode) {
            // In this mode the cities are in cmbState, so the stored city ID is looked up there
            // and the state ID is not used.
            SelectItemData(cmbState, a.CityID);
        } else {
            SelectItemData(cmbState, a.StateID);
            // Needed between the two selections: it fills cmbCity with the cities of the restored
            // state and selects the first. Selecting the stored city any earlier would be undone
            // by that refill.
            StateChosen();
            SelectItemData(cmbCity, a.CityID);  // the stored city, not the first of its state
        }
    }

    // Refills everything below the country and decides which of two layouts applies. With states,
    // the second list shows states and the third their cities; without states, the second list
    // shows the country's cities and the third is hidden.
    void CountryChosen() {
        const int c = SelectedData(cmbCountry);
        const auto states =
            Rows(QStringLiteral("SELECT * FROM State WHERE CountryID = ? ORDER BY Name ASC"), {c}, QStringLiteral("Name"));
        if (states.isEmpty()) {
            const auto cities = Rows(QStringLiteral("SELECT * FROM Cities WHERE CountryID = ? ORDER BY City ASC"), {c},
                                     QStringLiteral("City"));
            citiesMode = true;
            lblHead[1]->setText(RS(725, "City"));
            forms::NameByLabels(this);  // the second list is read by its new heading
            lblHead[1]->show();
            lblHead[2]->hide();
            cmbCity->hide();
            // Cities of the country chosen before must not stay behind in the hidden list.
            cmbCity->clear();
            cmbState->show();
            Fill(cmbState, cities);
            // A country without cities leaves nothing to choose below it.
            cmbState->setEnabled(!cities.isEmpty() && optLocation[1]->isChecked());
            lblHead[1]->setEnabled(optLocation[1]->isChecked());
            return;
        }
        // Set before StateChosen is called below, which returns at once while citiesMode is true.
        citiesMode = false;
        lblHead[1]->setText(RS(724, "State"));
        forms::NameByLabels(this);  // the second list is read by its new heading
        // The third list and its heading may still be hidden from a country without states, so all
        // four are shown again.
        for (QWidget* w : {static_cast<QWidget*>(cmbState), static_cast<QWidget*>(cmbCity),
                           static_cast<QWidget*>(lblHead[1]), static_cast<QWidget*>(lblHead[2])})
            w->show();
        cmbState->setEnabled(optLocation[1]->isChecked());
        Fill(cmbState, states);
        // Fill has selected the first state without emitting activated, so its cities are loaded
        // by hand.
        StateChosen();
    }

    void StateChosen() {
        // cmbState holds city IDs in this mode; using one as a StateID would look up the wrong
        // cities.
        if (citiesMode) return;
        const int c = SelectedData(cmbCountry);
        const int s = SelectedData(cmbState);
        const auto cities = Rows(QStringLiteral("SELECT * FROM Cities WHERE CountryID = ? AND StateID = ? ORDER BY City ASC"),
                                 {c, s}, QStringLiteral("City"));
        Fill(cmbCity, cities);
        // Usable only if there is something to choose and the catalog option is on. The list is
        // refilled even while the user-defined option is selected, and must not become enabled by
        // that.
        cmbCity->setEnabled(!cities.isEmpty() && optLocation[1]->isChecked());
    }

    // Brings the enabled state of headings and lists in line with the option. The catalog option
    // enables what the current layout shows, apart from empty lists; the user-defined option
    // disables all six.
    void LocationOption() {
        const bool fromCatalog = optLocation[1]->isChecked();
        QWidget* controls[] = {lblHead[0], lblHead[1], lblHead[2], cmbCountry, cmbState, cmbCity};
        // isHidden tells whether a widget was hidden explicitly. isVisible would also be false for
        // every control while the page itself is not yet on screen, and would disable them all
        // during Form_Load.
        for (QWidget* w : controls) w->setEnabled(fromCatalog && !w->isHidden());
        if (fromCatalog) {
            if (cmbState->count() == 0) cmbState->setEnabled(false);
            if (cmbCity->count() == 0) cmbCity->setEnabled(false);
        }
    }

    // Stores the location; false when a city from the catalog is wanted but none is chosen.
    bool Store() {
        WizardAnswers& a = gWizardAnswers;
        if (optLocation[0]->isChecked()) {
            a.CityName = kCityUserDefined;
            // Zero IDs mark a location without a catalog entry; the name is set to the marker that
            // Form_Load tests for.
            a.CountryID = a.StateID = a.CityID = 0;
            return true;
        }
        // The list that holds cities depends on the layout. With country 7 lacking states and city
        // 42 chosen in cmbState, the answers become CountryID 7, StateID 0 and CityID 42, and
        // Form_Load finds 42 in cmbState again.
        QComboBox* cityList = citiesMode ? cmbState : cmbCity;
        // Returns before anything is written, so an earlier stored location survives an incomplete
        // choice.
        if (cityList->currentIndex() < 0 || SelectedData(cmbCountry) == 0) return false;
        a.CityName = cityList->currentText();
        a.CountryID = SelectedData(cmbCountry);
        a.StateID = citiesMode ? 0 : SelectedData(cmbState);
        a.CityID = SelectedData(cityList);
        return true;
    }

    void cmdButton_Click(int index) override {
        const bool stored = Store();
        // An incomplete choice stops Next and Finish only. Cancel and Back go through and leave
        // the earlier answer untouched.
        if (!stored && (index == 2 || index == 3)) {
            ui::MsgBox(QStringLiteral("Please choose a city, or select \"User Defined Location\"."),
                       ui::vbOKOnly + ui::vbExclamation, AppTitleText());
            return;
        }
        switch (index) {
        case 0: CancelPage(); return;
        case 1: GoBack(true); return;
        case 2: GoTo(QStringLiteral("frmQues4"), true, true); return;
        default: FinishPage(true); return;
        }
    }
};

// ---- frmQues5, frmQues6: control units ----------------------------------------------------------

class frmQues5 : public WizardPage {
public:
    QLabel* lblWhat;
    QLabel* lblHowmany;
    QComboBox* cmbUnits;
    QLabel* Image1;

    frmQues5() : WizardPage(QStringLiteral("frmQues5"), kQuestionButtonsLeft) {
        lblWhat = MakeWizardLabel(this, QStringLiteral("lblWhat"));
        lblHowmany = MakeWizardLabel(this, QStringLiteral("lblHowmany"));
        cmbUnits = MakeList(this, QStringLiteral("cmbUnits"));
        lblHowmany->setBuddy(cmbUnits);
        Image1 = Picture("Image1", WizardPicture(QStringLiteral("unit")));
        auto* grid = new QGridLayout;
        grid->addWidget(Image1, 0, 0, 3, 1, Qt::AlignTop);
        grid->addWidget(lblWhat, 0, 1);
        grid->addWidget(lblHowmany, 1, 1);
        grid->addWidget(cmbUnits, 2, 1, Qt::AlignLeft);
        body->addLayout(grid);
        body->addStretch();
    }
    void Form_Load() override {
        SetCaption(RS(700, "New"));
        lblWhat->setText(RS(735, "There are eight available addresses in a Korvan system."));
        lblHowmany->setText(RS(736, "How many Korvan Control Units are in your system?"));
        cmbUnits->clear();
        // The item data equals the number shown, so SelectedData yields the count itself and
        // SelectItemData finds a stored one: 3 is at index 2.
        for (int i = 1; i <= 8; ++i) cmbUnits->addItem(QString::number(i), i);
        SetButtonCaptions();
    }
    void Form_Activate() override {
        // With no count stored yet, or one outside 1 to 8, the first entry is selected, which
        // means one unit. The list is therefore not left without a choice.
        if (gWizardAnswers.UnitCount <= 0 || !SelectItemData(cmbUnits, gWizardAnswers.UnitCount)) cmbUnits->setCurrentIndex(0);
    }
    void cmdButton_Click(int index) override {
        gWizardAnswers.UnitCount = SelectedData(cmbUnits);
        switch (index) {
        case 0: CancelPage(); return;
        case 1: GoBack(true); return;
        case 2: GoTo(QStringLiteral("frmQues6"), true, true); return;
        default: FinishPage(true); return;
        }
    }
};

class frmQues6 : public WizardPage {
public:
    QLabel* lblAddress;
    QLineEdit* txtUnit;
    QLabel* lblHowmany;
    QComboBox* Cmbzones;
    QLabel* Image1;
    // The position in the run of units. address indexes UnitZones and UnitNames, and unitNumber is
    // tracked apart from it because a large unit can occupy several addresses. It lives in the
    // page object, so hiding the page keeps the position.
    UnitPageState state;

    frmQues6() : WizardPage(QStringLiteral("frmQues6"), kQuestionButtonsLeft) {
        lblAddress = MakeWizardLabel(this, QStringLiteral("lblAddress"), false);
        txtUnit = new QLineEdit(this);
        txtUnit->setObjectName(QStringLiteral("txtUnit"));
        textcap::CapLineEdit(txtUnit, 32);
        txtUnit->installEventFilter(this);
        lblHowmany = MakeWizardLabel(this, QStringLiteral("lblHowmany"), false);
        Cmbzones = MakeList(this, QStringLiteral("Cmbzones"));
        // Filled once here rather than in Form_Load; the item data is the zone count that
        // Form_Activate and the ShowUnit step select by.
        for (int z : UnitZoneChoices()) Cmbzones->addItem(QString::number(z), z);
        lblAddress->setBuddy(txtUnit);
        lblHowmany->setBuddy(Cmbzones);
        Image1 = Picture("Image1", WizardPicture(QStringLiteral("unit")));
        auto* grid = new QGridLayout;
        grid->addWidget(Image1, 0, 0, 4, 1, Qt::AlignTop);
        grid->addWidget(lblAddress, 0, 1);
        grid->addWidget(txtUnit, 1, 1);
        grid->addWidget(lblHowmany, 2, 1);
        grid->addWidget(Cmbzones, 3, 1, Qt::AlignLeft);
        body->addLayout(grid);
        body->addStretch();
    }
    // Copies the position into the controls' "Tag" properties. Call it after each change of state,
    // or the tags still describe the previous unit.
    void SyncTags() {
        lblAddress->setProperty("Tag", QString::number(state.address));
        txtUnit->setProperty("Tag", QString::number(state.unitNumber));
    }
    void Form_Load() override {
        SetCaption(RS(700, "New"));
        lblHowmany->setText(RS(740, "Number of zones:"));
        lblAddress->setText(RS(741, "Address ") + QString::number(state.address));
        txtUnit->setText(DefaultUnitName(state.address));
        SyncTags();
        SetButtonCaptions();
    }
    void Form_Activate() override {
        const int a = state.address;
        // A nonzero zone count marks an address that was already answered, and its stored name
        // then replaces the default from Form_Load. For a new address just the zone list is reset
        // and the name stays.
        if (gWizardAnswers.UnitZones[a] != 0) {
            txtUnit->setText(gWizardAnswers.UnitNames[a]);
            SelectItemData(Cmbzones, gWizardAnswers.UnitZones[a]);
        } else {
            Cmbzones->setCurrentIndex(0);
        }
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A mouse click that gives the field focus is handled after FocusIn and would clear a
        // selection made here. The zero timer selects the text once that is done; with txtUnit as
        // its context it is dropped if the field is destroyed.
        if (watched == txtUnit && event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, txtUnit, [this] { txtUnit->selectAll(); });
        // The event is passed on, so the field still gets its normal focus handling.
        return WizardPage::eventFilter(watched, event);
    }
    // Accessory controls are asked about only when scenes are wanted; otherwise the wizard goes
    // straight to the panel question. Both ways of leaving this page forwards use this choice.
    QString Following() const { return gWizardAnswers.WantsScenes ? QStringLiteral("frmQues7") : QStringLiteral("frmQues8"); }
    // UnitButton decides what the button means for the current unit, and this method carries out
    // the step it returns. Next can therefore stay on this page and show another unit, and Back
    // can show an earlier unit rather than leave the page.
    void cmdButton_Click(int index) override {
        const UnitOutcome out = UnitButton(gWizardAnswers, state, index, txtUnit->text(), SelectedData(Cmbzones));
        switch (out.step) {
        case UnitStep::Refused:
            ui::MsgBox(RS(743, "16 and 24 zone units require multiple addresses.  You do not have enough addresses available."),
                       ui::vbOKOnly, AppTitleText());
            // The page stays as it is, with the typed name and chosen zones, so that a smaller
            // unit can be picked.
            return;
        case UnitStep::Cancel: CancelPage(); return;
        case UnitStep::BackToPrevious: GoBack(true); return;
        case UnitStep::ShowUnit:
            lblAddress->setText(RS(741, "Address ") + QString::number(state.address));
            txtUnit->setText(out.name);
            // Zero zones means there is no stored choice to show, and the list keeps its current
            // entry.
            if (out.zones != 0) SelectItemData(Cmbzones, out.zones);
            SyncTags();
            return;
        case UnitStep::OutOfAddresses:
            ui::MsgBox(RS(744, "No more addresses!"), ui::vbOKOnly, AppTitleText());
            // Goes on like Done but without pushing, so this move adds no entry for this page to
            // the history.
            GoTo(Following(), false, false);
            return;
        // Hidden rather than unloaded, so that Back can return to it with state still at the last
        // unit.
        case UnitStep::Done: GoTo(Following(), false, true); return;
        case UnitStep::Finish: FinishPage(true); return;
        }
    }
};

// ---- frmQues7, frmQues7a: accessory controls ----------------------------------------------------

class frmQues7 : public WizardPage {
public:
    QLabel* lblWhat;
    QLabel* lblHowmany;
    QComboBox* cmbAccessories;
    QLabel* Image1;

    frmQues7() : WizardPage(QStringLiteral("frmQues7"), kQuestionButtonsLeft) {
        lblWhat = MakeWizardLabel(this, QStringLiteral("lblWhat"));
        lblHowmany = MakeWizardLabel(this, QStringLiteral("lblHowmany"));
        cmbAccessories = MakeList(this, QStringLiteral("cmbAccessories"));
        lblHowmany->setBuddy(cmbAccessories);
        Image1 = Picture("Image1", WizardPicture(QStringLiteral("remote")));
        auto* grid = new QGridLayout;
        grid->addWidget(Image1, 0, 0, 3, 1, Qt::AlignTop);
        grid->addWidget(lblWhat, 0, 1);
        grid->addWidget(lblHowmany, 1, 1);
        grid->addWidget(cmbAccessories, 2, 1, Qt::AlignLeft);
        body->addLayout(grid);
        body->addStretch();
    }
    void Form_Load() override {
        SetCaption(RS(700, "New"));
        lblWhat->setText(RS(750, "There are fifteen available Accessory Control addresses in a Korvan system."));
        lblHowmany->setText(RS(751, "How many Korvan Accessory Controls are in your system?"));
        cmbAccessories->clear();
        // Unlike the unit count, this list starts at 0, since a system may have no accessory
        // controls; index and count are the same here.
        for (int i = 0; i <= 15; ++i) cmbAccessories->addItem(QString::number(i), i);
        SetButtonCaptions();
    }
    void Form_Activate() override {
        // A stored 0 and a missing answer both lead to the first entry, which is 0.
        if (gWizardAnswers.AccessoryCount <= 0 || !SelectItemData(cmbAccessories, gWizardAnswers.AccessoryCount))
            cmbAccessories->setCurrentIndex(0);
    }
    void cmdButton_Click(int index) override {
        gWizardAnswers.AccessoryCount = SelectedData(cmbAccessories);
        switch (index) {
        case 0: CancelPage(); return;
        case 1: GoBack(false); return;
        case 2:
            // With no accessory controls there is nothing to name, and frmQues7a is skipped.
            GoTo(gWizardAnswers.AccessoryCount == 0 ? QStringLiteral("frmQues8") : QStringLiteral("frmQues7a"), true, true);
            return;
        default: FinishPage(true); return;
        }
    }
};

class frmQues7a : public WizardPage {
public:
    QLabel* lblAddress;
    QLineEdit* txtAccessory;
    QLabel* lblHowmany;
    QComboBox* cmbAccessories;
    QLabel* lblModel;
    QLabel* lblDesc;
    QLabel* imgRemote;
    QPixmap strip;  // the model pictures: one row of 32 cells of 40 x 45 pixels
    // Loaded in Form_Load; ModelChosen looks models up in it by the ID held in the list's item
    // data.
    AccessoryCatalog catalog;
    // The accessory address being edited, starting at 1. It indexes AccessoryNames and
    // AccessoryModels directly, without subtracting 1.
    int n = 1;

    frmQues7a() : WizardPage(QStringLiteral("frmQues7a"), kQuestionButtonsLeft) {
        lblAddress = MakeWizardLabel(this, QStringLiteral("lblAddress"), false);
        txtAccessory = new QLineEdit(this);
        txtAccessory->setObjectName(QStringLiteral("txtAccessory"));
        textcap::CapLineEdit(txtAccessory, 32);
        txtAccessory->installEventFilter(this);
        lblHowmany = MakeWizardLabel(this, QStringLiteral("lblHowmany"), false);
        cmbAccessories = MakeList(this, QStringLiteral("cmbAccessories"));
        lblAddress->setBuddy(txtAccessory);
        lblHowmany->setBuddy(cmbAccessories);
        lblModel = MakeWizardLabel(this, QStringLiteral("lblModel"), false);
        lblDesc = MakeWizardLabel(this, QStringLiteral("lblDesc"));
        imgRemote = new QLabel(this);
        imgRemote->setObjectName(QStringLiteral("imgRemote"));
        imgRemote->setFixedSize(40, 45);
        auto* grid = new QGridLayout;
        grid->addWidget(lblAddress, 0, 0);
        grid->addWidget(txtAccessory, 1, 0);
        grid->addWidget(lblHowmany, 2, 0);
        grid->addWidget(cmbAccessories, 3, 0);
        grid->addWidget(imgRemote, 0, 1, 3, 1, Qt::AlignCenter);
        grid->addWidget(lblModel, 3, 1);
        grid->addWidget(lblDesc, 4, 0, 1, 2);
        body->addLayout(grid);
        body->addStretch();
        // currentIndexChanged also fires for changes made by code, so the picture and texts follow
        // when Form_Activate or ShowItem selects a model, not just when the user does.
        connect(cmbAccessories, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { ModelChosen(); });
    }
    void SyncTags() {
        lblAddress->setProperty("Tag", QString::number(n));
        txtAccessory->setProperty("Tag", QString::number(n));
    }
    void Form_Load() override {
        SetCaption(RS(700, "New"));
        lblAddress->setText(RS(755, "Address ") + QString::number(n));
        txtAccessory->setText(DefaultAccessoryName(n));
        lblHowmany->setText(RS(756, "Model:"));
        SetButtonCaptions();
        SyncTags();
        // The strip and the catalog must be loaded before the list is filled: the first addItem
        // into an empty list selects it, and that already runs ModelChosen.
        strip = QPixmap(AppFile(QStringLiteral("models.png")));
        catalog.Load(AppFile(QStringLiteral("korvns.mdb")));
        cmbAccessories->clear();
        for (const auto& [id, model] : catalog.Models()) cmbAccessories->addItem(model.catalog, id);
        if (cmbAccessories->count() > 0) cmbAccessories->setCurrentIndex(0);
        // When the catalog yields no models the index may not change and no signal comes, so this
        // call blanks the picture and texts.
        ModelChosen();
    }
    void ModelChosen() {
        // No model is a normal case here; the tests on m below then leave both texts empty.
        const AccessoryModel* m = catalog.Find(SelectedData(cmbAccessories));
        lblModel->setText(m ? m->catalog : QString());
        lblDesc->setText(m ? m->description : QString());
        QPixmap cell;
        // Cell 5, for example, is cut from x = 200 to 239. A picture number outside 0 to 31 or a
        // strip that did not load gives an empty pixmap, which clears the previous picture.
        if (m && !strip.isNull() && m->picture >= 0 && m->picture < 32) cell = strip.copy(m->picture * 40, 0, 40, 45);
        imgRemote->setPixmap(cell);
    }
    void Form_Activate() override {
        // A nonzero model marks an address already answered. Otherwise the first model is selected
        // and the name stays as it is; the count test avoids selecting in an empty list.
        if (gWizardAnswers.AccessoryModels[n] != 0) {
            txtAccessory->setText(gWizardAnswers.AccessoryNames[n]);
            SelectItemData(cmbAccessories, gWizardAnswers.AccessoryModels[n]);
        } else if (cmbAccessories->count() > 0) {
            cmbAccessories->setCurrentIndex(0);
        }
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Selects the name once the click that brought the focus has been handled, as on the unit
        // page.
        if (watched == txtAccessory && event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, txtAccessory, [this] { txtAccessory->selectAll(); });
        return WizardPage::eventFilter(watched, event);
    }
    // AccessoryButton stores or steps and says what to do next; the page then shows another
    // address or leaves. The heading and tags are set from n after the call, so they show the
    // address the step ended on.
    void cmdButton_Click(int index) override {
        const ItemOutcome out =
            AccessoryButton(gWizardAnswers, n, index, txtAccessory->text(), SelectedData(cmbAccessories), catalog);
        switch (out.step) {
        case ItemStep::Cancel: CancelPage(); return;
        case ItemStep::BackToPrevious: GoBack(false); return;
        case ItemStep::ShowItem:
            lblAddress->setText((index == 1 ? RS(741, "Address ") : RS(755, "Address ")) + QString::number(n));
            txtAccessory->setText(out.name);
            // Zero means no stored model, and the one chosen for the accessory just shown stays
            // selected.
            if (out.value != 0) SelectItemData(cmbAccessories, out.value);
            SyncTags();
            return;
        case ItemStep::Done: GoTo(QStringLiteral("frmQues8"), false, true); return;
        case ItemStep::Finish: FinishPage(true); return;
        // Nothing on the page changes and no message is shown.
        case ItemStep::Refused: return;
        }
    }
};

// ---- frmQues8, frmQues8a, frmQues8b: power panels -----------------------------------------------

class frmQues8 : public WizardPage {
public:
    QLabel* lblWhat;
    QRadioButton* optPanels[2];
    QLabel* Image1;

    frmQues8() : WizardPage(QStringLiteral("frmQues8"), kQuestionButtonsLeft) {
        lblWhat = MakeWizardLabel(this, QStringLiteral("lblWhat"));
        auto* row = new QHBoxLayout;
        for (int i = 0; i < 2; ++i) {
            optPanels[i] = MakeOption(this, QStringLiteral("optPanels_%1").arg(i));
            row->addWidget(optPanels[i]);
        }
        row->addStretch();
        optPanels[0]->setChecked(true);
        Image1 = Picture("Image1", WizardPicture(QStringLiteral("panel")));
        auto* grid = new QGridLayout;
        grid->addWidget(Image1, 0, 0, 2, 1, Qt::AlignTop);
        grid->addWidget(lblWhat, 0, 1);
        grid->addLayout(row, 1, 1);
        body->addLayout(grid);
        body->addStretch();
    }
    void Form_Load() override {
        SetCaption(RS(700, "New"));
        lblWhat->setText(RS(760, "Does your project require the use of dimming and/or switching panels?"));
        optPanels[0]->setText(RS(910, "Yes"));
        optPanels[1]->setText(RS(911, "No"));
        SetButtonCaptions();
    }
    void Form_Activate() override {
        if (PanelsRequired(gWizardAnswers)) {
            // The question is answered for the user: Yes is checked while both options are hidden,
            // so cmdButton_Click stores WantsPanels as True without a special case.
            optPanels[0]->setChecked(true);
            optPanels[0]->hide();
            optPanels[1]->hide();
            lblWhat->setText(RS(761, "Your system requires dimming panels because you have selected units with more than 6 zones."));
        } else {
            // Undoes the branch above, since the user can go back, choose smaller units and return
            // to this page.
            optPanels[0]->show();
            optPanels[1]->show();
            lblWhat->setText(RS(760, "Does your project require the use of dimming and/or switching panels?"));
            optPanels[0]->setEnabled(true);
            optPanels[1]->setEnabled(true);
        }
    }
    void cmdButton_Click(int index) override {
        gWizardAnswers.WantsPanels = VbFlag(optPanels[0]->isChecked());
        switch (index) {
        case 0: CancelPage(); return;
        case 1: GoBack(false); return;
        case 2:
            if (gWizardAnswers.WantsPanels) {
                GoTo(QStringLiteral("frmQues8a"), true, true);
            } else {
                // Without panels this is the last question, so Next builds the project just as
                // Finish does. The page is unloaded before the build starts.
                forms::Forms::Unload(this);
                CreateProjectFromWizard();
            }
            return;
        default: FinishPage(false); return;
        }
    }
};

class frmQues8a : public WizardPage {
public:
    QLabel* lblHowmany;
    QLineEdit* txtPanelCount;
    QLabel* Image1;

    frmQues8a() : WizardPage(QStringLiteral("frmQues8a"), kQuestionButtonsLeft) {
        lblHowmany = MakeWizardLabel(this, QStringLiteral("lblHowmany"));
        txtPanelCount = new QLineEdit(this);
        txtPanelCount->setObjectName(QStringLiteral("txtPanelCount"));
        txtPanelCount->setMaxLength(2);
        // Together with the length of 2 this keeps the entry to whole numbers of at most 99.
        numbers::Take(txtPanelCount, numbers::Whole(99));
        txtPanelCount->setFixedWidth(48);
        lblHowmany->setBuddy(txtPanelCount);
        Image1 = Picture("Image1", WizardPicture(QStringLiteral("panel")));
        auto* grid = new QGridLayout;
        grid->addWidget(Image1, 0, 0, 2, 1, Qt::AlignTop);
        grid->addWidget(lblHowmany, 0, 1);
        grid->addWidget(txtPanelCount, 1, 1, Qt::AlignLeft);
        body->addLayout(grid);
        body->addStretch();
    }
    void Form_Load() override {
        SetCaption(RS(700, "New"));
        lblHowmany->setText(RS(762, "How many power panels are in your system?"));
        SetButtonCaptions();
    }
    void Form_Activate() override {
        // No stored count is shown as 1, so the page opens with a usable number.
        txtPanelCount->setText(gWizardAnswers.PanelCount > 0 ? QString::number(gWizardAnswers.PanelCount) : QStringLiteral("1"));
    }
    void cmdButton_Click(int index) override {
        // Stored before the check because DeviceLimitExceeded reads the count from the answers. A
        // refused count therefore stays stored until the next button press replaces it.
        gWizardAnswers.PanelCount = PanelCountFromText(txtPanelCount->text());
        // Cancel is exempt, so the user can leave the wizard whatever is typed. Back, Next and
        // Finish stay on the page until the count fits.
        if (index != 0 && DeviceLimitExceeded(gWizardAnswers)) {
            ui::MsgBox(DeviceLimitText(gWizardAnswers), ui::vbOKOnly + ui::vbExclamation);
            return;
        }
        switch (index) {
        case 0: CancelPage(); return;
        case 1: GoBack(false); return;
        case 2: GoTo(QStringLiteral("frmQues8b"), false, true); return;
        default: FinishPage(false); return;
        }
    }
};

class frmQues8b : public WizardPage {
public:
    QLabel* lblAddress;
    QLineEdit* txtUnit;
    QLabel* lblHowmany;
    QComboBox* cmbCkts;
    QLabel* Image1;
    // The panel being edited, counted from 1 and used directly as the index into PanelNames and
    // PanelCircuits.
    int n = 1;

    frmQues8b() : WizardPage(QStringLiteral("frmQues8b"), kQuestionButtonsLeft) {
        lblAddress = MakeWizardLabel(this, QStringLiteral("lblAddress"), false);
        txtUnit = new QLineEdit(this);
        txtUnit->setObjectName(QStringLiteral("txtUnit"));
        textcap::CapLineEdit(txtUnit, 32);
        lblHowmany = MakeWizardLabel(this, QStringLiteral("lblHowmany"), false);
        cmbCkts = MakeList(this, QStringLiteral("cmbCkts"));
        for (int c : PanelCircuitChoices()) cmbCkts->addItem(QString::number(c), c);
        lblAddress->setBuddy(txtUnit);
        lblHowmany->setBuddy(cmbCkts);
        Image1 = Picture("Image1", WizardPicture(QStringLiteral("panel")));
        auto* grid = new QGridLayout;
        grid->addWidget(Image1, 0, 0, 4, 1, Qt::AlignTop);
        grid->addWidget(lblAddress, 0, 1);
        grid->addWidget(txtUnit, 1, 1);
        grid->addWidget(lblHowmany, 2, 1);
        grid->addWidget(cmbCkts, 3, 1, Qt::AlignLeft);
        body->addLayout(grid);
        body->addStretch();
        // The heading and name for panel 1 are set here and not in Form_Load. They match the
        // initial n, and Form_Activate replaces the name if that panel was already answered.
        lblAddress->setText(QStringLiteral("Address 1"));
        txtUnit->setText(QStringLiteral("PANEL 1"));
        SyncTags();
    }
    void SyncTags() {
        lblAddress->setProperty("Tag", QString::number(n));
        txtUnit->setProperty("Tag", QString::number(n));
    }
    void Form_Load() override {
        SetCaption(RS(700, "New"));
        lblHowmany->setText(RS(765, "Number of circuits:"));
        SetButtonCaptions();
    }
    void Form_Activate() override {
        // A nonzero circuit count marks a panel already answered; for a new one the list returns
        // to its first entry.
        if (gWizardAnswers.PanelCircuits[n] != 0) {
            txtUnit->setText(gWizardAnswers.PanelNames[n]);
            SelectItemData(cmbCkts, gWizardAnswers.PanelCircuits[n]);
        } else {
            cmbCkts->setCurrentIndex(0);
        }
    }
    void cmdButton_Click(int index) override {
        // PanelButton handles the step from panel to panel; ShowItem then redraws the page for the
        // n it ended on.
        const ItemOutcome out = PanelButton(gWizardAnswers, n, index, txtUnit->text(), SelectedData(cmbCkts));
        switch (out.step) {
        case ItemStep::Cancel: CancelPage(); return;
        case ItemStep::BackToPrevious: GoBack(false); return;
        case ItemStep::ShowItem:
            lblAddress->setText(RS(764, "Address ") + QString::number(n));
            txtUnit->setText(out.name);
            if (out.value != 0) SelectItemData(cmbCkts, out.value);
            SyncTags();
            return;
        // After the last panel there is no further page, so Next ends in the same build as Finish.
        case ItemStep::Done:
        case ItemStep::Finish: FinishPage(false); return;
        case ItemStep::Refused: return;
        }
    }
};

template <typename T>
void RegisterPage(const char* name) {
    // Registers a way to create the page, not a page: nothing is constructed until the form
    // collection calls the function. T needs a constructor without arguments.
    forms::Forms::Register(QLatin1String(name), [] { return new T; });
}

// Registers the pages while static objects are being initialized, before main. The order between
// source files is not fixed, so Register has to work that early. The comma expression is there to
// give the constant a value after the call.
[[maybe_unused]] const bool kWizardFormsRegistered = (RegisterWizardForms(), true);

}  // namespace

void RegisterWizardForms() {
    // A constant-initialized bool has its value before any dynamic initialization, so the guard
    // already works when kWizardFormsRegistered calls this. Later calls return without registering
    // twice.
    static bool registered = false;
    if (registered) return;
    registered = true;
    // Each name must equal the one the page passes to its base constructor and the one used in
    // GoTo and Forms::Get. GoBack looks pages up by the FormName that was pushed, so a mismatch
    // would leave no page to show.
    RegisterPage<frmWhiz1>("frmWhiz1");
    RegisterPage<frmQues1>("frmQues1");
    RegisterPage<frmQues2>("frmQues2");
    RegisterPage<frmQues3>("frmQues3");
    RegisterPage<frmQues4>("frmQues4");
    RegisterPage<frmQues5>("frmQues5");
    RegisterPage<frmQues6>("frmQues6");
    RegisterPage<frmQues7>("frmQues7");
    RegisterPage<frmQues7a>("frmQues7a");
    RegisterPage<frmQues8>("frmQues8");
    RegisterPage<frmQues8a>("frmQues8a");
    RegisterPage<frmQues8b>("frmQues8b");
}
