// Window-free rules of the online scene editor: the unit status, scene and zone-level replies of the
// interface device (":ss", ":ps", ":zi"), the live and programming commands (":szi", ":pps", ":A"),
// the front panel's LED bands, fade digits and panel classes, and the fade box's key check. Nothing
// here talks to a device, a database or a widget.
#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace olpresets {

// ---- Replies ---------------------------------------------------------------------------------

// The eight status characters of a ":G" / ":A" reply (one per unit address 1..8). A reply without
// ":ss", without its closing "OK" or with an "ERROR" is no data: false, status untouched.
bool ParseUnitStatus(const QString& reply, QString* status);
// The scene a status character names: "0".."F" scenes 0..15, "G" 16, "H" 17; any other character
// ("M" no unit, none) gives current back unchanged.
int SceneFromStatusChar(QChar c, int current);
// The character of a scene 0..17 in ":A" and the status ("0".."F", "G", "H"); '\0' outside.
QChar SceneCode(int scene);

// A ":ps a s fade l1..ln" reply: the address, scene and fade (hex) and the level codes as sent.
struct ScenePresets {
    int address = 0;
    int scene = 0;
    int fade = 0;
    QStringList levels;  // "D0" = unaffected
};
// False (nothing read) for an empty reply, one without ":ps" or "OK" after it, an error reply, or
// fields that are no hex numbers. Fields are split on any white space, so serial and telnet forms and
// a last field glued to the line end read the same.
bool ParsePs(const QString& reply, ScenePresets* out);

// A ":zi a v1..vn" reply: the address and the zones' present level codes (numbers).
struct ZoneLevels {
    int address = 0;
    QList<int> codes;
};
bool ParseZi(const QString& reply, ZoneLevels* out);

// The zone value of a level code a unit reports, by the zone's load type: shades (16, 17) their shade
// code, switched zones (0, 4, 5) -1 for D0, 0 for 0 and 99 otherwise, dimmed zones the percent.
int IntensityFromCode(int code, int loadType);
// Whether a load type is switched (non-dim or unassigned).
inline bool IsSwitchedLoadType(int lt) { return lt == 0 || lt == 4 || lt == 5; }

// ---- Commands --------------------------------------------------------------------------------

// The live field of one zone from its value: " D0" for -1, shades " " + the code in decimal, other
// loads a blank and the level code. A value no field holds throws proto::Unfit, as every command's
// field does below.
QString LiveField(int value, int loadType);
// ":szi u 1" + fields (u in decimal); arg is the text between address and fields, " 1" when empty.
QString SziCommand(int address, const QStringList& fields, const QString& arg = QString());
// ":pps a s fade" + fields; address, scene and fade in hex.
QString PpsCommand(int address, int scene, int fadeCode, const QStringList& fields);
// ":A" + scene character + address digit.
QString ActivateCommand(int scene, int address);
// ":rps a s" / ":rzi a" (hex).
QString RpsCommand(int address, int scene);
QString RziCommand(int address);

// Units whose off scene always turns zones off (model family and code revision).
bool OffSceneAlwaysOff(int family, int codeRev);

// ---- Front panel -----------------------------------------------------------------------------

// LEDs 0 (bottom) .. 6 (top) of a zone column as a 7-bit mask (bit k = LED k), redrawn whole.
int LedMask(int value, int loadType);
// The step update of a ramp from the LEDs shown now to the value (dimmed zones only; shades redraw).
int LedStepMask(int shown, int value, int loadType);
// The LED band 0..6 of a dimmed value; -1 none (0, 100 and above), -2 for -2.
int LedBand(int value);

// The two fade digits: whether "M" is lit, the number shown (seconds or minutes) and the segment
// masks of the tens and units digits.
struct FadeDigits {
    bool minutes = false;
    int number = 0;
    int tensMask = 0;
    int unitsMask = 0;
};
FadeDigits FadeDisplay(int fadeCode);
// The fade code of the number in the fade box with "S" or "M" lit, read by the numbers' rule; an
// empty box reads 0, "M" with 0 is 0 (not 59), and the result stays within 0..119. nullopt for a bad
// fade, refused as a digit making more than 60 is: a text that is no number from 0 to 60.
std::optional<int> FadeCodeFromBox(const QString& text, bool minutes);
// Whether a digit typed into the fade box may stay: the text it makes must not exceed 60. caret and
// selection as the box has them before the key.
bool FadeDigitAccepted(const QString& text, int caret, int selStart, int selLength, QChar digit);

// Panel class of a zone count: width of the unit, left of the scene block, width of the hints;
// false for 0 or 1 zone (left unchanged).
struct PanelClass {
    int width = 0;
    int sceneLeft = 0;
    int hintWidth = 0;
};
bool PanelClassOf(int zoneCount, PanelClass* out);
// The zone range after the range button: 1 -> 2 -> (3 when more than 16 zones) -> 1.
int NextZoneRange(int range, int zoneCount);

}  // namespace olpresets
