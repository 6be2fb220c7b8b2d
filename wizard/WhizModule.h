// The new-project wizard's shared state: the answer record, the page stack that Back uses, and the
// per-item steps of the unit, accessory and panel pages. Nothing here needs a window, so the pages
// stay thin and tests drive the steps directly.
#pragma once

#include <QString>
#include <array>
#include <map>

// The wizard's answers; flags are -1 yes, 0 no. Arrays are 1-based (slot 0 unused).
struct WizardAnswers {
    int WantsSchedules = 0;
    int WantsScenes = 0;
    int WantsAstronomic = 0;
    QString CityName;
    int CountryID = 0;
    int StateID = 0;
    int CityID = 0;
    int WantsSuperSequence = 0;
    int UnitCount = 0;
    std::array<QString, 9> UnitNames;
    std::array<int, 9> UnitZones{};
    int AccessoryCount = 0;
    std::array<QString, 17> AccessoryNames;
    std::array<int, 17> AccessoryModels{};
    std::array<int, 17> AccessoryFunctions{};
    std::array<int, 17> AccessoryButtons{};
    int WantsPanels = 0;
    int PanelCount = 0;
    std::array<QString, 33> PanelNames;
    std::array<int, 33> PanelCircuits{};

    // The start values of a run. Every field starts afresh, so nothing of an earlier run (a panel
    // count left by Cancel, an accessory's function) can leak into the next build.
    void Reset();
};

// The text CityName holds while the location question was never answered.
inline const QString kCityNotAnswered = QStringLiteral("False");
inline const QString kCityUserDefined = QStringLiteral("User Defined");

extern WizardAnswers gWizardAnswers;

// The start page sets the program-wide project type as soon as an option is chosen. A run that ends
// without a new project (Cancel, a failed build) puts back the type the open project had.
void RememberProjectTypeBeforeWizard();
void RestoreProjectTypeBeforeWizard();
void ForgetProjectTypeBeforeWizard();

// The page stack: form names (a page that was unloaded comes back freshly loaded when shown).
// Slot 0 is never used; at most 15 pages. A push beyond that is ignored, a pop of an empty stack
// gives "".
void PushWizardPage(const QString& pageName);
QString PopWizardPage();
void ResetWizardPages();
int WizardPageIndex();
extern QString gWizardCurrentPage;

// The pages in the order UnloadWizardPages takes them down.
const std::array<const char*, 12>& WizardPageNames();

// ---- Control units (the name-and-zones page) --------------------------------------------------

struct UnitPageState {
    int address = 1;     // the address being asked
    int unitNumber = 1;  // 1 for the first unit asked, 2 for the second, ...
};

enum class UnitStep {
    Refused,         // message 743: the zone count does not fit the addresses left; nothing else
    Cancel,          // the page leaves, the wizard is cancelled
    BackToPrevious,  // first unit: back to the count page
    ShowUnit,        // the page stays and shows another unit (Back or Next)
    OutOfAddresses,  // message 744, then on to the following page (not pushed)
    Done,            // after the last unit: on to the following page (pushed)
    Finish,
};

struct UnitOutcome {
    UnitStep step = UnitStep::ShowUnit;
    QString name;        // ShowUnit: the name to show
    int zones = 0;       // ShowUnit: the zone count to select; 0 keeps the selection
};

// The zone counts a unit can have, in list order.
const std::array<int, 7>& UnitZoneChoices();
// The last address a unit with that many zones occupies when it starts at address.
int LastUnitAddress(int address, int zones);
// Button 0..3 (Cancel, Back, Next, Finish) pressed with the page showing name and zones.
UnitOutcome UnitButton(WizardAnswers& a, UnitPageState& s, int button, const QString& name, int zones);
// The default name of the unit at address / with that number.
QString DefaultUnitName(int n);

// ---- Accessory controls -------------------------------------------------------------------------

struct AccessoryModel {
    QString catalog;
    int picture = 0;
    QString description;
    int firstFunction = 0;  // the function with RFOrder 1, 0 when the model has none
    int buttons = 0;        // ButtsToDefine of that function (-1: one row for the whole keypad)
};

// The catalog's accessory models, keyed by identifier (sparse identifiers are fine). The model with
// identifier 37 is not offered, nor 0 ("None").
class AccessoryCatalog {
public:
    // Reads "korvns.mdb" at path; false (and no models) when it cannot be read.
    bool Load(const QString& path);
    const std::map<int, AccessoryModel>& Models() const { return models_; }
    const AccessoryModel* Find(int id) const;

private:
    std::map<int, AccessoryModel> models_;
};

enum class ItemStep { Cancel, BackToPrevious, ShowItem, Done, Finish, Refused };

struct ItemOutcome {
    ItemStep step = ItemStep::ShowItem;
    int number = 0;   // ShowItem: the item now shown
    QString name;     // ShowItem: its name
    int value = 0;    // ShowItem: its model / circuit count to select; 0 keeps the selection
};

// Stores accessory n (name, model and the model's first function and its button count) and acts on
// the button. Leaving the last accessory clears the models of the later addresses.
ItemOutcome AccessoryButton(WizardAnswers& a, int& n, int button, const QString& name, int model,
                            const AccessoryCatalog& catalog);
QString DefaultAccessoryName(int n);  // "ADDRESS n"

// ---- Power panels -------------------------------------------------------------------------------

const std::array<int, 13>& PanelCircuitChoices();
// Units, accessories and panels together with the system itself may not exceed 32.
bool DeviceLimitExceeded(const WizardAnswers& a);
QString DeviceLimitText(const WizardAnswers& a);
// The value of the leading digits of the count box, of any script by their value ("" gives 0), at
// most 99.
int PanelCountFromText(const QString& text);
ItemOutcome PanelButton(WizardAnswers& a, int& n, int button, const QString& name, int circuits);
QString DefaultPanelName(int n);  // "PANEL n"
// Whether a unit of more than 6 zones makes panels compulsory.
bool PanelsRequired(const WizardAnswers& a);
