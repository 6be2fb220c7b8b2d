#include "app/Preferences.h"

#include "app/FileActions.h"
#include "app/GenericSupport.h"
#include "app/Globals.h"
#include "app/MainWindowServices.h"
#include "app/NumberEntry.h"
#include "platform/guard.h"
#include "platform/profile.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <QRegularExpression>
#include <cmath>
#include <utility>

namespace {

const QString kSection = QStringLiteral("Preferences");

QString Read(const char* key, const QString& defaultValue) {
    return prefs::Buffered(profile::GetPrivateProfileString(kSection, QLatin1String(key), defaultValue, gIniPath));
}

// The one write of the settings file (see SavePreferences): a key of a section.
bool Write(const QString& section, const QString& key, const QString& value) {
    return profile::WritePrivateProfileString(section, key, value, gIniPath);
}
bool Write(const char* key, const QString& value) { return Write(kSection, QLatin1String(key), value); }

// Val of a setting's text; a number beyond any Double (Val's Overflow, "1E400") is infinity: a
// setting past every range, which no reader takes, never another number.
double SettingNumber(const QString& text) {
    try {
        return vb::Val(text);
    } catch (const vb::Error&) {
        return text.trimmed().startsWith(QLatin1Char('-')) ? -HUGE_VAL : HUGE_VAL;
    }
}

bool RoundInt16(double value, int& out) {
    if (!std::isfinite(value)) return false;
    const double rounded = std::nearbyint(value);  // default rounding mode: ties to even
    if (rounded < -32768.0 || rounded > 32767.0) return false;
    out = static_cast<int>(rounded);
    return true;
}

}  // namespace

namespace prefs {

QString Buffered(const QString& value) { return value.left(kLongestValue); }

bool LeadingInt16(const QString& text, int& out) { return RoundInt16(SettingNumber(text), out); }

bool LeadingPort(const QString& text, int& out) {
    const double value = SettingNumber(text);
    if (!std::isfinite(value)) return false;
    const double rounded = std::nearbyint(value);
    if (rounded < 0.0 || rounded > 65535.0) return false;
    out = static_cast<int>(rounded);
    return true;
}

bool WholeTextInt16(const QString& text, int& out) {
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?\\s*(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$|^\\s*&[Hh][0-9A-Fa-f]+\\s*$"));
    if (!number.match(text).hasMatch()) return false;
    return RoundInt16(SettingNumber(text), out);
}

QString Cleaned(const QString& text) {
    QString s = text;
    s.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QChar(0));
    int start = 0, end = s.size();
    while (start < end && s.at(start) == QLatin1Char(' ')) ++start;
    while (end > start && s.at(end - 1) == QLatin1Char(' ')) --end;
    return s.mid(start, end - start);
}

QString NumberText(long long value) {
    return value < 0 ? QString::number(value) : QStringLiteral(" ") + QString::number(value);
}

QString NumberText(float value) {
    // Seven significant digits, as a single-precision value prints.
    QString digits = QString::number(static_cast<double>(std::fabs(value)), 'g', 7);
    if (digits.startsWith(QLatin1String("0."))) digits.remove(0, 1);
    return (value < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + digits;
}

bool ColorFromText(const QString& text, long& color) {
    static const QRegularExpression startsWithNumber(QStringLiteral("^\\s*([+-]?\\s*[\\d.]|&[HhOo])"));
    if (!startsWithNumber.match(text).hasMatch()) return false;
    const double value = SettingNumber(text);
    if (!std::isfinite(value) || value < -2147483648.0 || value > 4294967295.0) return false;
    color = static_cast<long>(static_cast<unsigned long>(static_cast<long long>(value)) & 0xFFFFFFFFul);
    return true;
}

QString DefaultIPAddress() { return QStringLiteral("192.168.1.200"); }

bool IsAddress(const QString& text) {
    const QString address = text.trimmed();
    if (address.isEmpty() || address.size() > 253) return false;
    static const QRegularExpression dotted(QStringLiteral("^([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})$"));
    if (const QRegularExpressionMatch m = dotted.match(address); m.hasMatch()) {
        for (int i = 1; i <= 4; ++i)
            if (m.captured(i).toInt() > 255) return false;
        return true;
    }
    // A host name: its last label is no number, so that a number alone, or one part short of an
    // address ("10.0.0"), is none.
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    const QStringList labels = address.split(QLatin1Char('.'));
    for (const QString& l : labels)
        if (!label.match(l).hasMatch()) return false;
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return !digits.match(labels.last()).hasMatch();
}

bool StartsWithNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?\\s*([0-9]|\\.[0-9])|&[Hh][0-9A-Fa-f]|&[Oo]?[0-7])"));
    return number.match(text).hasMatch();
}

static_assert(kCommunicationDelay.decimals == numbers::kAnyDecimals);

numbers::Form NumberForm(const Range& range) {
    numbers::Form form = range.decimals == 0 ? numbers::Whole(range.most) : numbers::Decimal(range.decimals, range.most);
    form.negative = range.least < 0;
    form.least = range.least;  // a port's message names 1, the least Done takes, not 0
    return form;
}

}  // namespace prefs

namespace {

// A setting the file holds outside its range is mended at the start: the program uses `mended`, the
// file is written with it at once, and the error log says what was mended (unless the key was not
// in the file at all: a first start is no damage).
// A text where a number stands ("abc", "two") is mended so too, to the setting's default: its reader
// would read it as 0, a number the file never held.
QString Stored(const char* key) { return profile::GetPrivateProfileString(kSection, QLatin1String(key), QString(), gIniPath); }

void MendText(const char* key, const QString& mendedText, const QString& why) {
    const QString stored = Stored(key);
    Write(key, mendedText);
    if (stored.trimmed().isEmpty()) return;
    guard::LogLine(QStringLiteral("The settings file %1 held %2=%3, which %4: %2 is %5 from now on.")
                       .arg(gIniPath, QLatin1String(key), stored.trimmed(), why, mendedText.trimmed()));
}

template <typename T>
void Mend(const char* key, T& global, T mended, const QString& mendedText, const prefs::Range& range) {
    global = mended;
    MendText(key, mendedText,
             prefs::StartsWithNumber(Stored(key)) ? QStringLiteral("is not from %1 to %2").arg(QString::number(range.least), QString::number(range.most))
                                                  : QStringLiteral("is no number"));
}

// A key the file holds with no number where one stands (a key that is not there, or empty, is the
// default, and no damage).
bool HoldsNoNumber(const char* key) {
    const QString stored = Stored(key);
    return !stored.trimmed().isEmpty() && !prefs::StartsWithNumber(stored);
}

}  // namespace

void LoadPreferences() {
    int n = 0;
    if (prefs::LeadingInt16(Read("ButtonSize", QStringLiteral("0")), n)) ButtonSize = n;
    if (!prefs::kButtonSize.Holds(ButtonSize) || HoldsNoNumber("ButtonSize"))
        Mend("ButtonSize", ButtonSize, 0, QStringLiteral("0"), prefs::kButtonSize);
    COMPort = prefs::LeadingInt16(Read("COMPort", QStringLiteral("0")), n) ? n : 0;  // past a 16-bit number: none
    if (!prefs::kComPort.Holds(COMPort)) Mend("COMPort", COMPort, 1, QStringLiteral("1"), prefs::kComPort);
    LastFile1 = Read("LastFile1", QStringLiteral("0"));
    LastFile2 = Read("LastFile2", QStringLiteral("0"));
    if (prefs::WholeTextInt16(Read("PresetEditor", QStringLiteral("0")), n)) PresetEditor = n;
    if (!prefs::kPresetEditor.Holds(PresetEditor) || HoldsNoNumber("PresetEditor"))
        Mend("PresetEditor", PresetEditor, 0, QStringLiteral("0"), prefs::kPresetEditor);
    if (prefs::WholeTextInt16(Read("ShowMonitorMessage", QStringLiteral("-1")), n)) ShowMonitorMessage = n;
    long color = 0;
    if (prefs::ColorFromText(Read("DesktopColor", QStringLiteral("&H00404040")), color)) DesktopColor = color;
    if (HoldsNoNumber("DesktopColor")) {
        DesktopColor = kDefaultDesktopColor;
        MendText("DesktopColor", prefs::NumberText(static_cast<long long>(kDefaultDesktopColor)), QStringLiteral("is no number"));
    }
    NeedRedirectPort = SettingNumber(Read("NeedRedirectPort", QStringLiteral("0"))) != 0.0 ? -1 : 0;
    if (HoldsNoNumber("NeedRedirectPort")) MendText("NeedRedirectPort", prefs::NumberText(0), QStringLiteral("is no number"));
    if (prefs::LeadingInt16(Read("ConnectionWaitTime", QStringLiteral("0")), n)) ConnectionWaitTime = n;
    if (HoldsNoNumber("ConnectionWaitTime")) {
        Mend("ConnectionWaitTime", ConnectionWaitTime, 0, prefs::NumberText(0), prefs::kConnectionWaitTime);
    } else if (!prefs::kConnectionWaitTime.Holds(ConnectionWaitTime)) {
        // Held to its range as the Advanced window holds a time typed past it.
        const int held = static_cast<int>(ConnectionWaitTime < prefs::kConnectionWaitTime.least ? prefs::kConnectionWaitTime.least
                                                                                                : prefs::kConnectionWaitTime.most);
        Mend("ConnectionWaitTime", ConnectionWaitTime, held, prefs::NumberText(held), prefs::kConnectionWaitTime);
    }
    const QString delayText = Read("CommunicationDelay", QStringLiteral("1"));
    const double delay = SettingNumber(delayText);
    // A delay no link can use ("inf" and "nan" are none either) would make every wait negative or
    // endless: it is read as the default and the file mended at once, as the keys above are.
    const bool word = delayText.contains(QLatin1String("inf"), Qt::CaseInsensitive) ||
                      delayText.contains(QLatin1String("nan"), Qt::CaseInsensitive);
    CommunicationDelay = static_cast<float>(delay);
    if (word || !std::isfinite(delay) || !prefs::kCommunicationDelay.Holds(CommunicationDelay) || HoldsNoNumber("CommunicationDelay"))
        Mend("CommunicationDelay", CommunicationDelay, prefs::kDefaultCommunicationDelay, prefs::NumberText(prefs::kDefaultCommunicationDelay),
             prefs::kCommunicationDelay);
    if (prefs::LeadingInt16(Read("CommunicationType", QStringLiteral("1")), n)) CommunicationType = n;
    if (HoldsNoNumber("CommunicationType")) {
        CommunicationType = 1;
        MendText("CommunicationType", prefs::NumberText(1), QStringLiteral("is no number"));
    }
    IPAddress = prefs::Cleaned(Read("IPAddress", prefs::DefaultIPAddress()));
    // A port no 16-bit number holds (65536, 1E400) is none.
    TelnetPort = prefs::LeadingPort(Read("TelnetPort", QStringLiteral("23")), n) ? n : 0;
    if (!prefs::kTelnetPort.Holds(TelnetPort)) Mend("TelnetPort", TelnetPort, 23, prefs::NumberText(23), prefs::kTelnetPort);
    TelnetLogin = prefs::Cleaned(Read("TelnetLogin", QLatin1String(prefs::kDefaultTelnetLogin)));

    gTemplatePath = AppFile(QStringLiteral("mt_kpx.mdb"));
    gOnlineDBPath = gWorkDir + QStringLiteral("online.mdb");
}

std::vector<std::pair<const char*, QString>> PreferenceValues() {
    const long color = MainWindowBackColor(DesktopColor);
    return {
        {"ButtonSize", prefs::NumberText(ButtonSize)},
        {"COMPort", prefs::NumberText(COMPort)},
        {"LastFile1", LastFile1},
        {"LastFile2", LastFile2},
        {"PresetEditor", QStringLiteral("0")},
        {"ShowMonitorMessage", prefs::NumberText(ShowMonitorMessage)},
        {"DesktopColor", prefs::NumberText(static_cast<long long>(color))},
        {"NeedRedirectPort", prefs::NumberText(NeedRedirectPort ? 1LL : 0LL)},
        {"ConnectionWaitTime", prefs::NumberText(ConnectionWaitTime)},
        {"CommunicationDelay", prefs::NumberText(CommunicationDelay)},
        {"CommunicationType", prefs::NumberText(CommunicationType)},
        {"IPAddress", IPAddress},
        {"TelnetPort", prefs::NumberText(TelnetPort)},
        {"TelnetLogin", TelnetLogin},
    };
}

namespace {

// Writes the ports' devices and then the keys named (every key when `only` is null), and tells the
// first refusal once, with why; the program goes on.
void Save(const PortDevices& devices, const QStringList* only) {
    QString failure;
    const auto wrote = [&failure](bool ok) {
        if (!ok && failure.isEmpty()) failure = profile::WriteFailure();
    };
    for (auto it = devices.cbegin(); it != devices.cend(); ++it)
        wrote(Write(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(it.key()), it.value().isEmpty() ? QString() : it.value()));
    for (const auto& [key, value] : PreferenceValues())
        if (!only || only->contains(QLatin1String(key))) wrote(Write(key, value));
    if (!failure.isEmpty() && !gIniPath.isEmpty())
        ui::MsgBox(FileFailureText(FileAction::Settings, gIniPath, failure), ui::vbOKOnly + ui::vbExclamation);
}

}  // namespace

void SavePreferences() { Save({}, nullptr); }

void SavePreferences(const QStringList& keys) { Save({}, &keys); }

void SavePreferences(const PortDevices& devices) { Save(devices, nullptr); }
