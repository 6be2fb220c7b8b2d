// The settings file: one [Preferences] section read once at start-up and written back at exit and
// from the Preferences dialog. Between the two the program works on the globals of Globals.h only.
#pragma once

#include <QString>
#include <utility>
#include <vector>

// Reads the fourteen keys into their globals (repairing ButtonSize, COMPort and PresetEditor in the
// file at once when out of range) and sets gTemplatePath and gOnlineDBPath.
void LoadPreferences();

// Writes the fourteen keys from the globals; DesktopColor is taken from the main window's colour.
void SavePreferences();
// The fourteen keys with the values SavePreferences writes now, in the order it writes them.
std::vector<std::pair<const char*, QString>> PreferenceValues();

// The read and write rules of the keys, exposed for tests.
namespace prefs {
// The value as a fixed 80-character buffer returns it: cut to 79 characters.
QString Buffered(const QString& value);
// Leading number rounded half to even into a 16-bit integer; false when out of range.
bool LeadingInt16(const QString& text, int& out);
// A TCP port number (0 to 65535) read as a leading number: a 16-bit integer would lose the upper
// half of the port range.
bool LeadingPort(const QString& text, int& out);
// The whole text (blanks around it allowed) must be a number; rounded into a 16-bit integer.
bool WholeTextInt16(const QString& text, int& out);
// Blanks at both ends removed, carriage returns, line feeds and NULs taken out.
QString Cleaned(const QString& text);
// Number text: a blank in front of values not below 0, a point as decimal sign, no zero before it.
QString NumberText(long long value);
QString NumberText(float value);
inline QString NumberText(int value) { return NumberText(static_cast<long long>(value)); }
// A colour given as a number text ("&H00404040" or "4210752"); false when it does not start with one.
bool ColorFromText(const QString& text, long& color);
// The default telnet address of the device.
QString DefaultIPAddress();
// The TelnetLogin of a new installation; the simulator answers it unless told another.
inline constexpr const char* kDefaultTelnetLogin = "qzt";
}  // namespace prefs
