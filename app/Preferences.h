// The settings file: one [Preferences] section read once at start-up and written back at exit and
// from the Preferences dialog. Between the two the program works on the globals of Globals.h only.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// Reads the fourteen keys into their globals and sets gTemplatePath and gOnlineDBPath. A setting of
// a prefs::Range that the file holds outside it (ButtonSize, COMPort, PresetEditor,
// ConnectionWaitTime, a CommunicationDelay no link can use, TelnetPort), and a key of a number that
// holds none ("abc": those, NeedRedirectPort, CommunicationType, DesktopColor), is mended in the
// file at once, to the setting's default where it holds no number, and the mend written to the
// error log with what the file held.
void LoadPreferences();

// The settings file is written here and nowhere else, and only when the user says so: the
// Preferences' Done (or its close box), a command that is a setting of its own (a COM port of the
// menu), and the program's end. A window that changes a setting at once changes what the program
// uses, never the file; its Cancel takes it back before anything is written.
//
// Writes the fourteen keys from the globals; DesktopColor is taken from the main window's colour. A
// file that cannot be written is told once, with why.
void SavePreferences();
// The same for the named keys alone (what a command changed, and nothing a window holds unfinished).
void SavePreferences(const QStringList& keys);
// The devices chosen for COM ports (number -> device path; an empty one goes back to the port's usual
// device) written into the [Ports] section, then the fourteen keys: the Preferences' Done.
using PortDevices = QMap<int, QString>;
void SavePreferences(const PortDevices& devices);
// The fourteen keys with the values SavePreferences writes now, in the order it writes them.
std::vector<std::pair<const char*, QString>> PreferenceValues();

namespace numbers {
struct Form;
}

// The read and write rules of the keys, exposed for tests.
namespace prefs {
// The values a setting takes, stated here once: the box that types it takes these and refuses the
// rest in words (NumberForm), the settings file's reader mends a value the program cannot use, and
// the link keeps to them.
struct Range {
    double least;
    double most;
    int decimals = 0;  // digits after the decimal sign a box keeps (-1, numbers::kAnyDecimals: as typed)
    constexpr bool Holds(double v) const { return v >= least && v <= most; }
};
inline constexpr Range kButtonSize{0, 2};
inline constexpr Range kPresetEditor{0, 1};
inline constexpr Range kComPort{1, 32767};  // COMPort is a 16-bit integer
inline constexpr Range kTelnetPort{1, 65535};
inline constexpr Range kConnectionWaitTime{0, 60};  // seconds added to the link's open and close
inline constexpr Range kCommunicationDelay{0, 60, -1};  // the reply time-out's seconds, any decimals
// What the delay is taken as where it is none of those (an empty box, a damaged file).
inline constexpr float kDefaultCommunicationDelay = 1.0f;
// The number rule's form for a box that types the setting: its decimals and its most.
numbers::Form NumberForm(const Range& range);

// The longest value a key gives back (a fixed 80-character buffer): a box that types a text setting
// takes no more, so that what the user typed is what the next start reads.
inline constexpr int kLongestValue = 79;
// The value as a fixed 80-character buffer returns it: cut to kLongestValue characters.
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
// Whether a text (blanks at both ends aside) is an address the link can reach the device at: four
// numbers from 0 to 255 parted by points ("192.168.1.200"), or a host name (labels of letters,
// digits and hyphens parted by points, the last not all digits). "70000" and "3" are neither.
bool IsAddress(const QString& text);
// Whether a setting's text starts with a number its reader reads (digits, a sign or a point before
// them, a hexadecimal or octal number): "abc" and "two" do not.
bool StartsWithNumber(const QString& text);
// The TelnetLogin of a new installation; the simulator answers it unless told another.
inline constexpr const char* kDefaultTelnetLogin = "qzt";
}  // namespace prefs
