// The front panel's rules without a window: LED bar patterns, mode codes and unit-setting steps, the
// zone and master step rules, the load-type table and the allowance rule, and the layout values for a
// unit's zone count. The scene editor draws what these return; the tests call them directly.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

// Front-panel modes (the index of the mode ribbon). 3 is never entered; 4 is the Zones toggle.
enum PanelMode { kModePresets = 0, kModeLoadTypes = 1, kModeTemporary = 2, kModePower = 3, kModeZones = 4,
                 kModeMasterSlider = 5, kModeAirGap = 6 };

// One zone bar: seven LEDs, index 0 the bottom one.
using LedBar = std::array<bool, 7>;

// The band (index of the top lit LED) of a lighting value 1..99; -1 for 0, negatives and above 99.
int LedBand(int value);
// A 7-bit pattern (bit 0 the top LED) as a bar.
LedBar PatternToBar(int pattern);
// The bar of a zone value drawn whole: shades by position, lighting by band (-1 lights 2, 3, 4; 100
// lights the whole bar, like 99).
LedBar ZoneValueBar(int value, int loadType);
// One step of a ramp: only the LEDs at the band boundary change, the others keep what the bar had.
LedBar ZoneValueBarStep(const LedBar& current, int value, int loadType);

// Display codes of the unit settings; "" for a value without a code.
QString TemporaryModeCode(int zoneOverride);  // 0..4: Sd Sb Sn 4S bd
QString MasterSliderCode(int pll);            // PLL bits 0-1: -- -S S-
QString AirGapCode(int pll);                  // PLL bits 2-3: OF LO
// One press of a master button (raise true) on a unit setting. The result stays in the table's range;
// values without a code are left as they are.
int StepZoneOverride(int zoneOverride, bool raise);
int StepMasterSlider(int pll, bool raise);
int StepAirGap(int pll);
// The info text of a mode (lines joined by LF CR); "" for modes that keep the text they have.
QString ModeInfoText(int mode);

// On/off load types: the buttons only give 0, 99 and unaffected.
inline bool IsOnOffLoadType(int loadType) { return loadType == 0 || loadType == 4 || loadType == 5; }

// The first step of a zone's lower or raise button. refused: the press does nothing. redrawWhole: the
// bar must be drawn whole (an on/off zone jumped).
struct ZoneStep {
    bool refused = false;
    int value = 0;
    bool redrawWhole = false;
};
ZoneStep ZoneButtonStep(int value, int loadType, bool raise, const QString& shownText);
// A held lighting button's next value; false when the ramp ends.
bool ZoneRampNext(int& value, bool raise);

// One step of the master buttons on one zone; false when the zone is left alone (shade or at its end).
bool MasterStep(int& value, int loadType, bool raise);

// A load type of the catalog, consecutive rows with one SetValue merged.
struct LoadTypeEntry {
    QString Abbrev;
    int SetValue = 0;
    int OnLEDBitmap = 0;
    int AllowedUnitBitmap = 0;
    int FlashLEDBitmap = 0;
};
struct LoadTypeRow {
    QString abbrev;
    int setValue = 0;
    int onBitmap = 0;
    int allowedBitmap = 0;
    int flashBitmap = 0;
};
// Merges rows (in ProgramOrder, ID order) into entries.
std::vector<LoadTypeEntry> MergeLoadTypes(const std::vector<LoadTypeRow>& rows);
// Whether a unit of that family (Type \ 100) and zone count may use the entry.
bool LoadTypeAllowed(const LoadTypeEntry& entry, int family, int zoneCount);
// The load type written over one that the family does not allow; -1 when the family repairs nothing.
int ReplacementLoadType(int family);
// The 1-based index of the first entry with that SetValue; size + 1 when none.
int LoadTypeIndex(const std::vector<LoadTypeEntry>& types, int setValue);
// One press of a zone button in the load-type mode: the new index, or 0 when nothing changes. down
// moves to the next entry in the table (higher index).
int LoadTypeStep(const std::vector<LoadTypeEntry>& types, int index, bool down, int family, int zoneCount);
// The legend's title for a family and zone count.
QString LegendTitle(int family, int zoneCount);
// The legend page (0, 1, 2) for a family.
int LegendPage(int family);
// A vertical scroll position snapped to whole rows of that step.
int SnapToRow(int position, int step);

// Sliders of units drawn without LED bars. A knob's top runs 0..99 face units (reading 99 - top);
// the air-gap setting f keeps the reading at f or above. Halves round away from zero.
int RoundAway(double value);
double KnobTop(double pointerY, int airGap, int halfKnob = 5);
// An ordinary knob at reading r: the zone's value, scaled by the master level.
int ScaledReading(double reading, int masterLevel);
// A column set by the master: its knob's reference level scaled by the master level, never below f.
int MasterScaled(int knobTag, int masterLevel, int airGap);

// The panel's layout for a unit: widths and positions in twips, and which parts show.
struct PanelLayout {
    int zoneCount = 0;
    bool hasLedBars = false;
    bool resize = false;       // 0 or 1 zones leave the widths as they are
    int panelWidth = 0;
    int scenesLeft = 0;
    int infoWidth = 0;
    int zoneInfoTop = 0;
    bool pages = false;        // 16 or more zones: page row instead of zone labels
    int pageCount = 1;
};
PanelLayout ArrangePanel(int unitType);
// Zone count of a unit type, kept within 0..24 so it can index a page's columns.
int ZoneCountOfType(int unitType);
// Column 0..7 of a zone index (zone number - 1). One mapping for load, save and the handlers on every
// layout, the master-slider ones included, so a column never goes beyond 7.
inline int ColumnOfZone(int zoneIndex) { return ((zoneIndex % 8) + 8) % 8; }
