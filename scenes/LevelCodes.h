// Level codes of the control units and the texts of zone values, shared by the editors, the transfer,
// the read-back, the online editor and the reports. Window-free: nothing here talks to a device, a
// database or a widget.
//
// A zone value (Presets.Intensity) is 0..99 percent for lighting zones (100 shows "MAX"), -1 for
// unaffected ("UA"); shade zones (load types 16 and 17) use 0 Stop, 1 Open, 2 Close and, for type 17,
// 3..5 Pr 1..Pr 3. A level code is the unit's hexadecimal byte of a level: 0..7F, D0 for unaffected.
#pragma once

#include "app/NumberEntry.h"
#include "link/Protocol.h"

#include <QString>
#include <array>
#include <cstdint>

// Level to code: index 0 holds "D0", index L + 1 the code of level L (0..99), so index 100 holds
// "7F"; a level of 100 has no code of its own. Filled by InitLevelTable.
extern std::array<QString, 101> gLevelCodes;
// Code to level, indexed by the code's value 0..208: codes above 127 and below 208 read 0, 208 reads -1.
extern std::array<int16_t, 209> gLevelPercents;

constexpr int kUnaffectedCode = 0xD0;
constexpr int kShadeLoadType = 16;      // shades: Stop, Open, Close
constexpr int kShadePresetLoadType = 17; // shades with three preset positions

inline bool IsShadeLoadType(int loadType) { return loadType == 16 || loadType == 17; }

// Fills gLevelCodes and gLevelPercents (once at start-up; calling it again does no harm).
void InitLevelTable();

// The code of a level 0..99 as its numeric value, -1 -> 208 (D0); -1 is returned for any other level.
int LevelToCode(int level);
// The level of a code, read from gLevelPercents; codes outside 0..208 read 0.
int CodeToLevel(int code);
// The code text of level 0..99 ("7F" for 99), "D0" for -1, "" for anything else.
QString LevelCodeOf(int level);

// What a level field of a unit command holds: -1 (unaffected) to 100 ("MAX").
inline constexpr proto::Width kLevelField{-1, 100, "level field"};
// One level field of a unit command: a blank followed by the code, exactly one field, so that a caller
// appending one per zone never drops a zone: -1 travels as D0, 100 as 7F (the highest level); shades
// (16, 17) below 10 travel as the plain digit. A level outside kLevelField has no code: it throws
// proto::Unfit ("level"), never the nearest level.
QString LevelCodeText(int level, int loadType);

// The shade value (0..5, 20, 44 or -1) of the code a unit reports for a shade zone.
int ShadeCodeToValue(int code);

// Where a zone value box is being edited: the texts and keys differ between the editors.
enum class ZoneEditor {
    Other,        // neither editor is the active child window
    SceneEditor,  // the control-unit scene editor (frmKRVN)
    OnlineEditor, // the online scene and preset editor (frmOLPresets)
};
// The editor context of the active child window's form name.
ZoneEditor ZoneEditorOf(const QString& activeFormName);

// A zone value box: the shown text, the tag (the stored value as decimal text) and the longest text
// the user may type.
struct ZoneCell {
    QString text;
    QString tag;
    int maxLength = 0;
};

// The number at the start of a tag ("" or non-numeric reads 0).
int ZoneTagValue(const QString& tag);
// What a zone value box takes by the numbers' rule: a level up to 99 typed or pasted in any script's
// digits, or a text the box shows (UA, MAX, a shade's state).
numbers::Form ZoneLevelForm();
// What an on/off zone's box (which shows "0", off, or "99", on) shows for a text or a typed digit:
// "0" for a number of 0, "99" for any other. Each digit typed into the box is read alone, as a
// switch: "5" switches the zone on, and "50" on and then off.
QString OnOffZoneText(const QString& typed);
inline QString OnOffZoneText(QChar digit) { return OnOffZoneText(QString(digit)); }
// The shown text of a value for a load type in an editor context.
QString ZoneValueDisplay(int loadType, int value, ZoneEditor editor);
// The value a zone value box's shown text stands for (the text ZoneValueDisplay shows for it; a
// number as it reads).
int ZoneValueOf(int loadType, const QString& shown, ZoneEditor editor);
// Sets the cell's maximum length (6 for shades, else 2) and its shown text from its tag; the tag
// stays as it is.
void ZoneValueText(int loadType, ZoneCell& cell, ZoneEditor editor);
// The printed text of a value: like the display, but no "MAX" and no Raise/Lower.
QString ZoneValueTextForPrint(int loadType, int value);
// Applies one typed character to a shade zone's cell (load type 16 or 17), setting text and tag.
void ParseZoneCellText(QChar key, int loadType, ZoneCell& cell, ZoneEditor editor);
// True for a character that sets a shade zone (load type 16 or 17) in the editor: open, close,
// stop, a preset of load type 17; in the scene editor any other character too (it leaves the zone
// unaffected). Another character is refused.
bool IsShadeKey(QChar key, int loadType, ZoneEditor editor);
