/*
 * Translates between zone values, the unit's level codes and the texts shown or printed for them.
 * Outgoing values take their codes from a constant table, while CodeToLevel reads gLevelPercents,
 * which holds only zeros until InitLevelTable has run. The text functions branch first on the
 * shade load types, where a value is a state and not a percentage, and then on the editor.
 * ZoneValueDisplay is the central mapping: the cell functions and the shade branch of the print
 * text go through it, and ZoneValueOf inverts it by trying its results.
 */
#include "scenes/LevelCodes.h"

#include "app/Globals.h"
#include "link/Protocol.h"
#include "platform/resources.h"

std::array<QString, 101> gLevelCodes;
std::array<int16_t, 209> gLevelPercents{};

namespace {

// The unit's codes of levels 0..99. They follow no formula: the unit's own table.
constexpr std::array<uint8_t, 100> kCodeOfLevel = {
    0x00, 0x02, 0x03, 0x04, 0x06, 0x07, 0x08, 0x09, 0x0B, 0x0C,  //  0..9
    0x0D, 0x0F, 0x10, 0x11, 0x12, 0x14, 0x15, 0x16, 0x18, 0x19,  // 10..19
    0x1A, 0x1B, 0x1D, 0x1E, 0x1F, 0x20, 0x22, 0x23, 0x25, 0x26,  // 20..29
    0x27, 0x28, 0x29, 0x2B, 0x2C, 0x2D, 0x2F, 0x30, 0x31, 0x32,  // 30..39
    0x34, 0x35, 0x36, 0x38, 0x39, 0x3A, 0x3B, 0x3D, 0x3E, 0x3F,  // 40..49
    0x40, 0x42, 0x43, 0x44, 0x46, 0x47, 0x48, 0x49, 0x4B, 0x4C,  // 50..59
    0x4D, 0x4F, 0x50, 0x51, 0x52, 0x54, 0x55, 0x56, 0x58, 0x59,  // 60..69
    0x5A, 0x5B, 0x5D, 0x5E, 0x5F, 0x60, 0x62, 0x63, 0x65, 0x66,  // 70..79
    0x67, 0x68, 0x69, 0x6B, 0x6C, 0x6D, 0x6F, 0x70, 0x71, 0x72,  // 80..89
    0x74, 0x75, 0x76, 0x78, 0x79, 0x7A, 0x7C, 0x7D, 0x7E, 0x7F,  // 90..99
};

QString LevelRes(int id) { return LoadResString(id + gResOffset); }

QString HexText(int code) { return proto::Hex(code, "level code"); }

}  // namespace

// The two tables are computed separately: level to code is copied from kCodeOfLevel, code to level
// is a truncated proportion. Level 50 has code 0x40, or 64, and 64 * 100 / 128 gives 50 again. The
// overrides for code 1 and the unaffected code must follow the fill and the loop, which would
// otherwise overwrite them with 0.
void InitLevelTable() {
    gLevelCodes[0] = HexText(kUnaffectedCode);
    for (int level = 0; level < 100; ++level) gLevelCodes[level + 1] = HexText(kCodeOfLevel[level]);
    gLevelPercents.fill(0);
    for (int code = 0; code <= 127; ++code) gLevelPercents[code] = static_cast<int16_t>(code * 100 / 128);
    gLevelPercents[1] = 1;  // the unit shows its lowest step as 1 percent, not 0
    gLevelPercents[kUnaffectedCode] = -1;
}

int LevelToCode(int level) {
    if (level == -1) return kUnaffectedCode;
    // Unaffected was answered above with 208, so a result of -1 can only mean a refused level.
    // LevelCodeOf relies on this when it tests for a negative code.
    if (level < 0 || level > 99) return -1;
    return kCodeOfLevel[level];
}

int CodeToLevel(int code) {
    if (code < 0 || code > 208) return 0;
    return gLevelPercents[code];
}

QString LevelCodeOf(int level) {
    const int code = LevelToCode(level);
    return code < 0 ? QString() : HexText(code);
}

QString LevelCodeText(int level, int loadType) {
    // A level the table has no code for is no other level: refused, never sent as the nearest one.
    proto::Fit(level, kLevelField, QStringLiteral("level"));
    // Fit has thrown for anything outside -1..100, so a negative level here can only be -1.
    if (level < 0) return QStringLiteral(" ") + HexText(kUnaffectedCode);
    // Shade states are sent as a digit and not through the table: state 5 gives " 5", whereas
    // lighting level 5 gives the code 0x07.
    if (IsShadeLoadType(loadType) && level < 10) return QStringLiteral(" ") + QString::number(level);
    // 100 ("MAX") travels as the highest level the unit knows.
    return QStringLiteral(" ") + HexText(kCodeOfLevel[level > 99 ? 99 : level]);
}

// Several reported codes stand for one state, so the mapping cannot be reversed. The case labels
// are decimal; an unlisted code reads as 0, the value of Stop.
int ShadeCodeToValue(int code) {
    switch (code) {
    case 21: case 95: case 112: case 117: return 1;
    case 45: case 96: case 116: case 118: return 2;
    case 1: case 97: case 113: case 119: return 3;
    case 2: case 98: case 114: case 120: return 4;
    case 3: case 99: case 115: case 121: return 5;
    case 20: return 20;
    case 44: return 44;
    case kUnaffectedCode: return -1;
    default: return 0;
    }
}

ZoneEditor ZoneEditorOf(const QString& activeFormName) {
    if (activeFormName == QLatin1String("frmKRVN")) return ZoneEditor::SceneEditor;
    if (activeFormName == QLatin1String("frmOLPresets")) return ZoneEditor::OnlineEditor;
    return ZoneEditor::Other;
}

int ZoneTagValue(const QString& tag) {
    // The number at the start of the text: optional blanks, an optional sign, digits.
    const QString t = tag.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
    long long value = 0;
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) {
        value = value * 10 + (t[i].unicode() - '0');
        // The value is at most 1000000 before another digit is added, so it ends no higher than
        // 10000009 and fits the int cast.
        if (value > 1000000) break;  // far beyond any zone value; keeps the sum in range
    }
    return static_cast<int>(negative ? -value : value);
}

numbers::Form ZoneLevelForm() {
    numbers::Form form = numbers::Whole(99);
    form.words = QStringList{QStringLiteral("UA"), QStringLiteral("MAX")};
    for (int id = 1004; id <= 1011; ++id) form.words << LevelRes(id);
    form.takes = QStringLiteral("a level from 0 to 99, or U for unaffected");
    return form;
}

QString OnOffZoneText(const QString& typed) { return ZoneTagValue(typed) == 0 ? QStringLiteral("0") : QStringLiteral("99"); }

// Several shade values share the text "UA": load type 16 shows it for 3..5, and 20 and 44 show it
// outside the online editor.
QString ZoneValueDisplay(int loadType, int value, ZoneEditor editor) {
    const QString ua = QStringLiteral("UA");
    if (IsShadeLoadType(loadType)) {
        switch (value) {
        case 0: return LevelRes(1009);
        case 1: return LevelRes(1004);
        case 2: return LevelRes(1005);
        case 3: return loadType == 17 ? LevelRes(1006) : ua;
        case 4: return loadType == 17 ? LevelRes(1007) : ua;
        case 5: return loadType == 17 ? LevelRes(1008) : ua;
        case 20: return editor == ZoneEditor::OnlineEditor ? LevelRes(1010) : ua;
        case 44: return editor == ZoneEditor::OnlineEditor ? LevelRes(1011) : ua;
        default: return ua;
        }
    }
    if (value == 100) return QStringLiteral("MAX");
    if (value == -1) return ua;
    return QString::number(value);
}

int ZoneValueOf(int loadType, const QString& shown, ZoneEditor editor) {
    // The order matters: -1 comes first, so "UA" reads back as unaffected even though other shade
    // values show it too. Lighting texts such as "57" match no candidate and are parsed as
    // numbers.
    for (const int value : {-1, 0, 1, 2, 3, 4, 5, 20, 44, 100})
        if (ZoneValueDisplay(loadType, value, editor) == shown) return value;
    return ZoneTagValue(shown);
}

void ZoneValueText(int loadType, ZoneCell& cell, ZoneEditor editor) {
    cell.maxLength = IsShadeLoadType(loadType) ? 6 : 2;
    cell.text = ZoneValueDisplay(loadType, ZoneTagValue(cell.tag), editor);
}

QString ZoneValueTextForPrint(int loadType, int value) {
    if (value == -1) return QStringLiteral("UA");
    if (IsShadeLoadType(loadType)) {
        // Must come before the display call, which would otherwise be asked for values that have
        // no printed state. For lighting zones, 100 prints as the number, not as "MAX".
        if (value < 0 || value > 5 || (loadType == 16 && value > 2)) return QStringLiteral("UA");
        return ZoneValueDisplay(loadType, value, ZoneEditor::Other);
    }
    return QString::number(value);
}

bool IsShadeKey(QChar key, int loadType, ZoneEditor editor) {
    if (!IsShadeLoadType(loadType)) return false;
    // Accepts everything because ParseZoneCellText turns unrecognised keys into -1 in this editor.
    // The key lists of the two functions have to stay in step.
    if (editor == ZoneEditor::SceneEditor) return true;
    const char16_t k = key.unicode();
    return k == u'o' || k == u'O' || k == u'c' || k == u'C' || k == u's' || k == u'S' || (loadType == 17 && k >= u'1' && k <= u'3');
}

void ParseZoneCellText(QChar key, int loadType, ZoneCell& cell, ZoneEditor editor) {
    if (!IsShadeLoadType(loadType)) return;
    auto set = [&](int value) {
        cell.tag = QString::number(value);
        cell.text = ZoneValueDisplay(loadType, value, editor);
    };
    const char16_t k = key.unicode();
    if (k == u'o' || k == u'O') return set(1);
    if (k == u'c' || k == u'C') return set(2);
    // The stop key stores 0 only in the online editor; elsewhere it makes the zone unaffected.
    if (k == u's' || k == u'S') return set(editor == ZoneEditor::OnlineEditor ? 0 : -1);
    // Keys 1..3 become values 3..5, so "2" stores 4. This test has to precede the scene editor's
    // catch-all below.
    if (loadType == 17 && k >= u'1' && k <= u'3') return set(3 + (k - u'1'));
    if (editor == ZoneEditor::SceneEditor) return set(-1);
    // An unrecognised key in the remaining editors leaves the tag alone and restores the text from
    // it.
    ZoneValueText(loadType, cell, editor);
}
