/*
 * Keeps the wizard's answers and decides what a page button does, without touching a window. A
 * page passes what it shows to UnitButton, AccessoryButton or PanelButton; the step stores it in
 * the answer record, then returns whether to leave the page or which item to show next. The page
 * stack and the remembered project type are kept beside the record. The build reads the record
 * afterwards, so what a step stores or clears decides which rows the new project gets.
 */
#include "wizard/WhizModule.h"

#include "app/NumberEntry.h"
#include "app/Strings.h"
#include "platform/jet/jet.h"
#include "platform/vb.h"
#include "project/ProjectGlobals.h"

WizardAnswers gWizardAnswers;
QString gWizardCurrentPage;

namespace {
// gWizardPageIndex is the slot of the top page, 0 when the stack is empty.
std::array<QString, 16> gWizardPages;
int gWizardPageIndex = 0;
bool gTypeRemembered = false;
int gTypeBeforeWizard = 0;
}  // namespace

void RememberProjectTypeBeforeWizard() {
    gTypeBeforeWizard = gProjectType;
    gTypeRemembered = true;
}

// Works once: the flag is dropped, so a second call, or one after ForgetProjectTypeBeforeWizard,
// leaves gProjectType alone.
void RestoreProjectTypeBeforeWizard() {
    if (gTypeRemembered) gProjectType = gTypeBeforeWizard;
    gTypeRemembered = false;
}

void ForgetProjectTypeBeforeWizard() { gTypeRemembered = false; }

// Differs from a default-made record in two fields: astronomic starts as yes, and the city holds
// the marker that makes WriteLocation keep the template's location.
void WizardAnswers::Reset() { *this = WizardAnswers(); WantsAstronomic = vb::True; CityName = kCityNotAnswered; }

void PushWizardPage(const QString& pageName) {
    if (gWizardPageIndex >= 15) return;
    gWizardPages[static_cast<size_t>(++gWizardPageIndex)] = pageName;
}

QString PopWizardPage() {
    if (gWizardPageIndex <= 0) return QString();
    const QString page = gWizardPages[static_cast<size_t>(gWizardPageIndex)];
    gWizardPages[static_cast<size_t>(gWizardPageIndex)].clear();
    --gWizardPageIndex;
    return page;
}

// Names stay in their slots but cannot be popped, since a push overwrites its slot.
void ResetWizardPages() { gWizardPageIndex = 0; }
int WizardPageIndex() { return gWizardPageIndex; }

const std::array<const char*, 12>& WizardPageNames() {
    static const std::array<const char*, 12> names = {"frmWhiz1", "frmQues1", "frmQues2", "frmQues3",
                                                      "frmQues4", "frmQues5", "frmQues6", "frmQues7",
                                                      "frmQues7a", "frmQues8", "frmQues8a", "frmQues8b"};
    return names;
}

// ---- Control units ------------------------------------------------------------------------------

const std::array<int, 7>& UnitZoneChoices() {
    static const std::array<int, 7> zones = {2, 3, 4, 6, 8, 16, 24};
    return zones;
}

// Each address carries 8 zones; taking 1 off first keeps a full unit from spilling over: at
// address 3, 8 zones end at 3, 16 at 4 and 24 at 5. The result may exceed 8, so UnitButton tests
// it and WriteUnits caps it.
int LastUnitAddress(int address, int zones) { return address + (zones > 0 ? (zones - 1) / 8 : 0); }

QString DefaultUnitName(int n) { return RS(742, "Control Unit ") + QString::number(n); }

// Address and unit number are counted apart, because a wide unit uses several addresses but one
// number. Both move only when another unit is shown.
UnitOutcome UnitButton(WizardAnswers& a, UnitPageState& s, int button, const QString& name, int zones) {
    UnitOutcome out;
    const int addr = s.address;
    if (addr < 1 || addr > 8) {
        out.step = UnitStep::Refused;
        return out;
    }
    a.UnitZones[addr] = zones;
    const int last = LastUnitAddress(addr, zones);
    if (last > 8) {
        out.step = UnitStep::Refused;
        return out;
    }
    a.UnitNames[addr] = name;
    // Back relies on these zeros to find where a wide unit starts, and WriteUnits to build nothing
    // at its further addresses.
    for (int i = addr + 1; i <= last; ++i) {
        a.UnitNames[i] = DefaultUnitName(i);
        a.UnitZones[i] = 0;
    }
    switch (button) {
    case 0:
        out.step = UnitStep::Cancel;
        return out;
    case 1: {
        if (s.unitNumber < 2) {
            out.step = UnitStep::BackToPrevious;
            return out;
        }
        // With 16 zones at address 3, Back from address 5 passes 4 and lands on 3.
        int prev = addr - 1;
        while (prev > 1 && a.UnitZones[prev] == 0) --prev;  // skip the extra addresses of a wide unit
        s.address = prev;
        --s.unitNumber;
        out.name = a.UnitNames[prev];
        out.zones = a.UnitZones[prev];
        return out;
    }
    case 2: {
        if (s.unitNumber < a.UnitCount) {
            const int next = last + 1;
            if (next > 8) {
                out.step = UnitStep::OutOfAddresses;
                return out;
            }
            s.address = next;
            ++s.unitNumber;
            if (a.UnitZones[next] != 0) {
                out.name = a.UnitNames[next];
                out.zones = a.UnitZones[next];
            } else {
                // After a 16-zone unit at address 1 the next one starts at 3 but is offered as
                // number 2.
                out.name = DefaultUnitName(s.unitNumber);
            }
            return out;
        }
        // WriteUnits builds every address that has zones without looking at UnitCount, so units
        // left from a larger count must be emptied here.
        for (int i = addr + 1; i <= 8; ++i) a.UnitZones[i] = 0;
        out.step = UnitStep::Done;
        return out;
    }
    default:
        out.step = UnitStep::Finish;
        return out;
    }
}

// ---- Accessory controls -------------------------------------------------------------------------

bool AccessoryCatalog::Load(const QString& path) {
    models_.clear();
    try {
        jet::Database db = ProjectWorkspace().OpenDatabase(path, false, true);
        std::map<int, int> firstFunction;
        {
            jet::Recordset rs = db.OpenRecordset(
                QStringLiteral("SELECT RemoteID, FunctionID FROM RemoteFunction WHERE RFOrder = 1 ORDER BY RemoteID, FunctionID"),
                jet::dbOpenSnapshot);
            for (; !rs.AtEOF(); rs.MoveNext()) {
                const int remote = vb::NzInt(rs.Value(QStringLiteral("RemoteID")));
                // The rows are sorted, so a model with several first functions gets the one with
                // the lowest ID.
                if (!firstFunction.count(remote)) firstFunction[remote] = vb::NzInt(rs.Value(QStringLiteral("FunctionID")));
            }
        }
        std::map<int, int> buttons;
        {
            jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT ID, ButtsToDefine FROM Functions"), jet::dbOpenSnapshot);
            for (; !rs.AtEOF(); rs.MoveNext()) {
                const int id = vb::NzInt(rs.Value(QStringLiteral("ID")));
                if (!buttons.count(id)) buttons[id] = vb::NzInt(rs.Value(QStringLiteral("ButtsToDefine")));
            }
        }
        jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Remotes WHERE ID <> 0 ORDER BY ID"), jet::dbOpenSnapshot);
        for (; !rs.AtEOF(); rs.MoveNext()) {
            const int id = vb::NzInt(rs.Value(QStringLiteral("ID")));
            if (id == 37 || id == 0) continue;
            AccessoryModel m;
            m.catalog = vb::NzStr(rs.Value(QStringLiteral("Catalog")));
            m.picture = vb::NzInt(rs.Value(QStringLiteral("Picture")));
            m.description = vb::NzStr(rs.Value(QStringLiteral("Description")));
            const auto f = firstFunction.find(id);
            if (f != firstFunction.end()) {
                m.firstFunction = f->second;
                const auto b = buttons.find(f->second);
                // A function missing from Functions counts as 0 buttons.
                m.buttons = b != buttons.end() ? b->second : 0;
            }
            models_[id] = m;
        }
        rs.Close();
        db.Close();
    } catch (const vb::Error&) {
        models_.clear();
        return false;
    }
    return true;
}

// The pointer leads into the map and is valid only until the next Load.
const AccessoryModel* AccessoryCatalog::Find(int id) const {
    const auto it = models_.find(id);
    return it == models_.end() ? nullptr : &it->second;
}

QString DefaultAccessoryName(int n) { return RS(755, "Address ").toUpper() + QString::number(n); }

ItemOutcome AccessoryButton(WizardAnswers& a, int& n, int button, const QString& name, int model,
                            const AccessoryCatalog& catalog) {
    ItemOutcome out;
    if (n >= 1 && n <= 16) {
        a.AccessoryNames[n] = name;
        const AccessoryModel* m = catalog.Find(model);
        // A model the catalog lacks is stored as 0, the mark for unanswered, and WriteAccessories
        // then leaves the template's row alone.
        a.AccessoryModels[n] = m ? model : 0;
        a.AccessoryFunctions[n] = m ? m->firstFunction : 0;
        a.AccessoryButtons[n] = m && m->firstFunction != 0 ? m->buttons : 0;
    }
    switch (button) {
    case 0:
        out.step = ItemStep::Cancel;
        return out;
    case 1:
        if (n <= 1) {
            out.step = ItemStep::BackToPrevious;
            return out;
        }
        --n;
        out.number = n;
        out.name = a.AccessoryNames[n];
        out.value = a.AccessoryModels[n];
        return out;
    case 2:
        // Matches the cap in WriteAccessories: with a count of 20, accessory 15 is still the last
        // one asked.
        if (n < a.AccessoryCount && n < 15) {
            ++n;
            out.number = n;
            if (a.AccessoryModels[n] != 0) {
                out.name = a.AccessoryNames[n];
                out.value = a.AccessoryModels[n];
            } else {
                out.name = DefaultAccessoryName(n);
            }
            return out;
        }
        // If the count is raised later, these addresses come up as new, with default names,
        // instead of showing old models.
        for (int i = n + 1; i <= 16; ++i) {
            a.AccessoryModels[i] = 0;
            a.AccessoryFunctions[i] = 0;
            a.AccessoryButtons[i] = 0;
        }
        out.step = ItemStep::Done;
        return out;
    default:
        out.step = ItemStep::Finish;
        return out;
    }
}

// ---- Power panels -------------------------------------------------------------------------------

const std::array<int, 13>& PanelCircuitChoices() {
    static const std::array<int, 13> c = {3, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48};
    return c;
}

// With the system itself, 8 units, 15 accessories and 8 panels make exactly 32 and pass; a ninth
// panel does not.
bool DeviceLimitExceeded(const WizardAnswers& a) { return a.UnitCount + a.AccessoryCount + a.PanelCount + 1 > 32; }

QString DeviceLimitText(const WizardAnswers& a) {
    return QStringLiteral("The total number of Korvan control units, ") +
           QStringLiteral("accessory controls, and power panels may not exceed 32.  ") + QStringLiteral("You currently have ") +
           QString::number(a.UnitCount + a.AccessoryCount + 1) +
           QStringLiteral(" control units and accessory controls in your system.");
}

// Reading ends at the first character that is no digit, so 12a gives 12 and a12 gives 0.
int PanelCountFromText(const QString& text) {
    int value = 0;
    for (const QChar c : text) {
        const QChar digit = numbers::ProgramChar(QStringView(&c, 1), numbers::Whole());  // of any script, by its value
        if (digit.isNull()) break;
        value = value * 10 + (digit.unicode() - u'0');
        // Stopping here also keeps a long row of digits from overflowing the int.
        if (value > 99) return 99;
    }
    return value;
}

QString DefaultPanelName(int n) { return RS(763, "PANEL ") + QString::number(n); }

ItemOutcome PanelButton(WizardAnswers& a, int& n, int button, const QString& name, int circuits) {
    ItemOutcome out;
    if (n >= 1 && n <= 32) {
        a.PanelCircuits[n] = circuits;
        a.PanelNames[n] = name;
    }
    switch (button) {
    case 0:
        out.step = ItemStep::Cancel;
        return out;
    case 1:
        if (n < 2) {
            out.step = ItemStep::BackToPrevious;
            return out;
        }
        --n;
        out.number = n;
        out.name = a.PanelNames[n];
        out.value = a.PanelCircuits[n];
        return out;
    case 2:
        if (n < a.PanelCount && n < 32) {
            ++n;
            out.number = n;
            // A circuit count of 0 is the mark for a panel not answered yet.
            if (a.PanelCircuits[n] != 0) {
                out.name = a.PanelNames[n];
                out.value = a.PanelCircuits[n];
            } else {
                out.name = DefaultPanelName(n);
            }
            return out;
        }
        // Answers of later panels may stay, because WritePanels goes no further than PanelCount.
        out.step = ItemStep::Done;
        return out;
    default:
        out.step = ItemStep::Finish;
        return out;
    }
}

// A unit of 8 zones makes panels compulsory, one of 6 does not; the same limit stands behind the
// 1000 in UnitTypeCode.
bool PanelsRequired(const WizardAnswers& a) {
    for (int i = 1; i <= 8; ++i)
        if (a.UnitZones[i] > 6) return true;
    return false;
}
