/*
 * Computes what a control unit's panel shows and how its buttons and sliders change values,
 * without touching a widget. Callers pass in the current value, load type or unit type and get
 * back LED bars, display codes, the next value or a layout. Zone values follow the rules of
 * LevelCodes, and two settings packed into one pll number are read and stepped separately. The
 * load type functions work together: MergeLoadTypes builds the list, LoadTypeIndex finds a
 * position in it counted from 1, and LoadTypeStep moves to the next entry that LoadTypeAllowed
 * accepts.
 */
#include "scenes/PanelLogic.h"

#include "app/Globals.h"
#include "project/FieldRanges.h"
#include "platform/resources.h"
#include "scenes/LevelCodes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

QString PanelRes(int id) { return LoadResString(id + gResOffset); }

LedBar Lit(std::initializer_list<int> leds) {
    LedBar bar{};
    for (int i : leds) bar[i] = true;
    return bar;
}

// Load type 16 lights pairs of LEDs for its states. Load type 17 mostly lights a single LED,
// running from 6 for Open through 5, 4 and 3 for the presets to 0 for Close. Other values light
// the middle three, the same picture as an unaffected lighting zone.
LedBar ShadeBar(int value, int loadType) {
    if (loadType == 16) {
        switch (value) {
        case 0: return Lit({2, 4});
        case 1: return Lit({4, 6});
        case 2: return Lit({0, 2});
        default: return Lit({2, 3, 4});
        }
    }
    switch (value) {
    case 0: return Lit({2, 4});
    case 1: return Lit({6});
    case 2: return Lit({0});
    case 3: return Lit({5});
    case 4: return Lit({4});
    case 5: return Lit({3});
    case 6: return Lit({2});
    default: return Lit({2, 3, 4});
    }
}

}  // namespace

// Returns the index of the highest LED a level reaches: 13 gives 0, 14 gives 1 and 50 gives 3.
// Level 0 gives -1, which makes the fill loop in ZoneValueBar light nothing.
int LedBand(int value) {
    if (value < 1 || value > 99) return -1;
    static constexpr int kTops[7] = {13, 28, 43, 58, 73, 86, 99};
    for (int b = 0; b < 7; ++b)
        if (value <= kTops[b]) return b;
    return 6;
}

LedBar PatternToBar(int pattern) {
    LedBar bar{};
    // The bits run opposite to the LED numbers: bit 6 is LED 0 and bit 0 is LED 6, so 0x60 lights
    // LEDs 0 and 1.
    for (int k = 0; k < 7; ++k) bar[k] = (pattern >> (6 - k)) & 1;
    return bar;
}

LedBar ZoneValueBar(int value, int loadType) {
    if (IsShadeLoadType(loadType)) return ShadeBar(value, loadType);
    if (value < 0) return Lit({2, 3, 4});
    // A stored MAX lights the whole bar, as the unit does at full.
    const int band = LedBand(value > 99 ? 99 : value);
    LedBar bar{};
    for (int k = 0; k <= band; ++k) bar[k] = true;
    return bar;
}

// Updates the bar from its previous state, so for lighting zones it is right only when the value
// moved by a single step. Going from 28 to 29 lights LED 2, and going back clears it. After a
// larger jump, distant LEDs would keep their old state; ZoneValueBar builds the bar from nothing.
LedBar ZoneValueBarStep(const LedBar& current, int value, int loadType) {
    if (IsShadeLoadType(loadType)) return ShadeBar(value, loadType);
    LedBar bar = current;
    if (value < 0) {
        bar[2] = bar[3] = bar[4] = true;
        bar[0] = false;
        return bar;
    }
    // Reached from either side: coming from unaffected the middle three must go out, coming from
    // level 1 LED 0 must.
    if (value == 0) {
        bar[2] = bar[3] = bar[4] = false;
        bar[0] = false;
        return bar;
    }
    const int band = LedBand(value > 99 ? 99 : value);
    bar[band] = true;
    // Clears the LED just above, which is what shortens the bar when the value falls into a lower
    // band.
    if (band < 6) bar[band + 1] = false;
    return bar;
}

QString TemporaryModeCode(int zoneOverride) {
    static const char* kCodes[] = {"Sd", "Sb", "Sn", "4S", "bd"};
    return zoneOverride >= 0 && zoneOverride <= 4 ? QLatin1String(kCodes[zoneOverride]) : QString();
}

QString MasterSliderCode(int pll) {
    static const char* kCodes[] = {"--", "-S", "S-"};
    // The slider setting occupies the two lowest bits of pll; 3 has no code and gives an empty
    // text.
    const int s = pll & 3;
    return s <= 2 ? QLatin1String(kCodes[s]) : QString();
}

QString AirGapCode(int pll) {
    // The air gap setting sits in the next two bits: a pll of 6 holds air gap 1 and slider setting
    // 2, and so reads "LO" here and "S-" above.
    const int a = (pll / 4) & 3;
    return a == 0 ? QStringLiteral("OF") : a == 1 ? QStringLiteral("LO") : QString();
}

int StepZoneOverride(int zoneOverride, bool raise) {
    if (zoneOverride < 0 || zoneOverride > 4) return raise ? 0 : 4;  // back into the table
    int v = zoneOverride + (raise ? 1 : -1);
    if (v < 0) v = 4;
    if (v > 4) v = 0;
    return v;
}

int StepMasterSlider(int pll, bool raise) {
    const int s = pll & 3;
    if (s == 3) return pll;
    static constexpr int kLower[3] = {1, 2, 0};
    static constexpr int kRaise[3] = {2, 0, 1};
    // Replacing only the low two bits keeps the air gap setting. Raising cycles 0, 2, 1, 0 and
    // lowering runs the other way, so raising a pll of 5 gives 4.
    return pll - s + (raise ? kRaise[s] : kLower[s]);
}

// Switches between 0 and 1 by adding or taking away 4, which leaves the slider bits alone: 2
// becomes 6 and then 2 again. Settings 2 and 3 are left unchanged.
int StepAirGap(int pll) {
    const int a = (pll / 4) & 3;
    if (a == 0) return pll + 4;
    if (a == 1) return pll - 4;
    return pll;
}

QString ModeInfoText(int mode) {
    const QString nl = QStringLiteral("\n\r");
    if (mode == kModePresets) return PanelRes(130) + nl + PanelRes(131);
    if (mode == kModeTemporary) {
        QString t = PanelRes(143);
        for (int id = 133; id <= 137; ++id) t += nl + QStringLiteral("     ") + PanelRes(id);
        return t + nl + PanelRes(132);
    }
    return QString();
}

// Gives the result of one press of a zone's raise or lower button. The end of the range is tested
// first and returns the value unchanged with the leading flag set. An open shade holds 1, far
// below 99, so its upper end is recognised by the shown text instead.
ZoneStep ZoneButtonStep(int value, int loadType, bool raise, const QString& shownText) {
    ZoneStep s;
    const bool ua = shownText == QLatin1String("UA");
    if (!raise) {
        if (ua || value <= -1) return {true, value, false};
    } else {
        if ((!ua && value >= 99) || shownText == PanelRes(1004)) return {true, value, false};
    }
    if (IsOnOffLoadType(loadType)) {
        s.redrawWhole = true;
        // Lowering passes through off before unaffected: 99, then 0, then -1.
        s.value = raise ? 99 : (value == 0 ? -1 : 0);
    } else if (loadType == 16) {
        s.value = raise ? 1 : (value == 2 ? -1 : 2);
    } else if (loadType == 17) {
        // Presets lie between Close and Open in reverse number order: raising goes 2, 5, 4, 3, 1,
        // and lowering goes back the same way before ending at -1. From Stop, raising opens and
        // lowering closes.
        if (raise) {
            switch (value) { case 2: s.value = 5; break; case 5: s.value = 4; break; case 4: s.value = 3; break;
                             case 3: s.value = 1; break; default: s.value = 1; }
        } else {
            switch (value) { case 1: s.value = 3; break; case 3: s.value = 4; break; case 4: s.value = 5; break;
                             case 5: s.value = 2; break; case 2: s.value = -1; break; default: s.value = 2; }
        }
    } else {
        // Raising an unaffected zone starts it at 0.
        s.value = raise ? (value < 0 ? 0 : value + 1) : value - 1;
    }
    return s;
}

// Moves one step within -1..99 and returns false at the end with the value untouched, so a caller
// can loop until it fails.
bool ZoneRampNext(int& value, bool raise) {
    if (raise) {
        if (value >= 99) return false;
        ++value;
    } else {
        if (value <= -1) return false;
        --value;
    }
    return true;
}

bool MasterStep(int& value, int loadType, bool raise) {
    if (IsShadeLoadType(loadType)) return false;
    // Unlike a single zone's button, lowering stops at 0 and never makes a zone unaffected. A zone
    // already at -1 stays there when lowered and starts at 0 or 99 when raised.
    if (raise ? value >= 99 : value <= 0) return false;
    if (IsOnOffLoadType(loadType)) value = raise ? 99 : 0;
    else value = raise ? (value < 0 ? 0 : value + 1) : value - 1;
    return true;
}

// Joins only neighbouring rows, so rows with the same setValue must arrive together or they
// produce separate entries. Set values 1, 1, 2 give two entries, the first with both
// abbreviations; its bitmaps come from the first row alone.
std::vector<LoadTypeEntry> MergeLoadTypes(const std::vector<LoadTypeRow>& rows) {
    std::vector<LoadTypeEntry> out;
    bool first = true;
    int previous = 0;
    for (const LoadTypeRow& r : rows) {
        if (first || r.setValue != previous) {
            out.push_back({r.abbrev, r.setValue, r.onBitmap & 0x7F, r.allowedBitmap & 0xFF, r.flashBitmap & 0x7F});
        } else {
            out.back().Abbrev += QStringLiteral(", ") + r.abbrev;
        }
        previous = r.setValue;
        first = false;
    }
    return out;
}

// Each family tests its own bit of the bitmap. Shades are also refused for family 25, and for
// family 75 above 8 zones. Unlisted families accept every type, and ReplacementLoadType gives -1
// for exactly those.
bool LoadTypeAllowed(const LoadTypeEntry& e, int family, int zoneCount) {
    switch (family) {
    case 75: return (e.AllowedUnitBitmap & 2) && !(IsShadeLoadType(e.SetValue) && zoneCount > 8);
    case 25: return (e.AllowedUnitBitmap & 1) && !IsShadeLoadType(e.SetValue);
    case 65:
    case 15: return e.AllowedUnitBitmap & 1;
    case 85: return e.AllowedUnitBitmap & 4;
    default: return true;
    }
}

int ReplacementLoadType(int family) {
    switch (family) {
    case 75: case 25: case 65: case 15: return 1;
    case 85: return 0;
    default: return -1;
    }
}

int LoadTypeIndex(const std::vector<LoadTypeEntry>& types, int setValue) {
    for (size_t i = 0; i < types.size(); ++i)
        if (types[i].SetValue == setValue) return static_cast<int>(i) + 1;
    // A missing type gives the position just past the end. LoadTypeStep accepts it: with three
    // types, stepping up from 4 tries 3, 2 and 1.
    return static_cast<int>(types.size()) + 1;
}

// Returns 0 when no allowed type lies in the chosen direction. Out-of-range indexes are pulled
// back before the search, which keeps types[i - 1] within the list.
int LoadTypeStep(const std::vector<LoadTypeEntry>& types, int index, bool down, int family, int zoneCount) {
    const int n = static_cast<int>(types.size());
    if (down) {
        if (index >= n) return 0;
        for (int i = (index < 0 ? 0 : index) + 1; i <= n; ++i)
            if (LoadTypeAllowed(types[i - 1], family, zoneCount)) return i;
        return 0;
    }
    if (index <= 1) return 0;
    for (int i = (index > n + 1 ? n + 1 : index) - 1; i >= 1; --i)
        if (LoadTypeAllowed(types[i - 1], family, zoneCount)) return i;
    return 0;
}

QString LegendTitle(int family, int zoneCount) {
    const QString legend = PanelRes(1041);
    if (family == 75) return PanelRes(zoneCount > 8 ? 1044 : 1040) + QStringLiteral(" ") + legend;
    if (family == 85) return PanelRes(1060) + QStringLiteral(" ") + legend;
    if (family == 15) return PanelRes(1069) + QStringLiteral(" ") + legend;
    return PanelRes(1039) + QStringLiteral(" ") + legend;
}

int LegendPage(int family) { return family == 75 ? 1 : family == 85 ? 2 : 0; }

int SnapToRow(int position, int step) {
    if (step <= 0) return position;
    // Adding half a step before the integer division rounds to the nearest row: with a step of 25,
    // position 37 gives 25 and 38 gives 50.
    return ((position + step / 2) / step) * step;
}

// Rounds halves away from zero on both sides, so 2.5 gives 3 and -2.5 gives -3.
int RoundAway(double value) { return static_cast<int>(value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5)); }

// Centres the knob on the pointer and limits its top to 0..99 less the air gap, itself held to
// 0..3. With an air gap of 3 the lowest position is 96.
double KnobTop(double pointerY, int airGap, int halfKnob) {
    double pos = pointerY - halfKnob;
    const int f = airGap < 0 ? 0 : airGap > 3 ? 3 : airGap;
    if (pos < 0) pos = 0;
    else if (pos > 99 - f) pos = 99 - f;
    return pos;
}

int ScaledReading(double reading, int masterLevel) { return RoundAway(reading * masterLevel / 99.0); }

int MasterScaled(int knobTag, int masterLevel, int airGap) {
    // The tag's sign is ignored. A tag of -60 at master level 50 gives 30; at master level 0 the
    // air gap remains as the minimum.
    const int v = RoundAway(std::abs(knobTag) * masterLevel / 99.0);
    return v > airGap ? v : airGap;
}

int ZoneCountOfType(int unitType) { return std::min(fields::ModelZones(unitType), fields::kZoneNumber.span.most); }

PanelLayout ArrangePanel(int unitType) {
    PanelLayout l;
    l.zoneCount = ZoneCountOfType(unitType);
    // The family is the unit type without its last two digits, so 7516 belongs to family 75.
    const int family = unitType / 100;
    l.hasLedBars = family > 25 || family == 15;
    // Below two zones no branch applies, and the sizes keep the defaults of PanelLayout.
    if (l.zoneCount == 2) {
        l.resize = true; l.panelWidth = 4700; l.scenesLeft = 2500; l.infoWidth = 1600;
    } else if (l.zoneCount == 3) {
        l.resize = true; l.panelWidth = 7050; l.scenesLeft = 4850; l.infoWidth = 3950;
    } else if (l.zoneCount >= 4) {
        l.resize = true; l.panelWidth = 9350; l.scenesLeft = 7200; l.infoWidth = 6300;
    }
    l.zoneInfoTop = l.hasLedBars ? 2025 : 3525;
    l.pages = l.zoneCount >= 16;
    // Exactly 16 zones take two pages, more than 16 take three.
    l.pageCount = l.zoneCount > 16 ? 3 : l.zoneCount >= 16 ? 2 : 1;
    return l;
}
