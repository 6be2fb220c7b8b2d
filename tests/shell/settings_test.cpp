// The settings file: defaults and repairs at load, the read rules, the written form, and the reply
// time-outs derived from the communication delay.
#include "app/GenericSupport.h"
#include "app/Globals.h"
#include "app/Preferences.h"
#include "common/Fixtures.h"
#include "link/SerialComm.h"
#include "platform/guard.h"
#include "platform/profile.h"

#include <gtest/gtest.h>

#include "QtPrint.h"

#include <QFile>
#include <QFileInfo>

namespace {

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        InitAppPaths();
        ResetGlobals();
    }
    static void ResetGlobals() {
        ButtonSize = COMPort = PresetEditor = ShowMonitorMessage = 0;
        NeedRedirectPort = ConnectionWaitTime = CommunicationType = TelnetPort = 0;
        CommunicationDelay = 0;
        LastFile1.clear();
        LastFile2.clear();
        IPAddress.clear();
        TelnetLogin.clear();
        DesktopColor = kDefaultDesktopColor;
    }
    void Put(const char* key, const QString& value) {
        profile::WritePrivateProfileString(QStringLiteral("Preferences"), QLatin1String(key), value, gIniPath);
    }
    QString Get(const char* key) {
        return profile::GetPrivateProfileString(QStringLiteral("Preferences"), QLatin1String(key), QStringLiteral("<none>"),
                                                gIniPath);
    }
    QString RawLine(const QString& key) {
        QFile f(gIniPath);
        if (!f.open(QIODevice::ReadOnly)) return QString();
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith(key.toUtf8() + "=")) return QString::fromUtf8(line).trimmed();
        return QString();
    }
    StartupScope startup_;  // the paths and settings the program is started on here, given back
    TempWinDir dirs_;
};

TEST_F(SettingsFile, NoFileGivesDefaultsAndWritesOnlyTheComPortRepair) {
    ASSERT_FALSE(QFile::exists(gIniPath));
    LoadPreferences();
    EXPECT_EQ(ButtonSize, 0);
    EXPECT_EQ(COMPort, 1);
    EXPECT_EQ(LastFile1, "0");
    EXPECT_EQ(PresetEditor, 0);
    EXPECT_EQ(ShowMonitorMessage, -1);
    EXPECT_EQ(DesktopColor, 0x404040);
    EXPECT_EQ(NeedRedirectPort, 0);
    EXPECT_FLOAT_EQ(CommunicationDelay, 1.0f);
    EXPECT_EQ(CommunicationType, 1);
    EXPECT_EQ(TelnetPort, 23);
    EXPECT_EQ(TelnetLogin, "qzt");
    EXPECT_FALSE(IPAddress.isEmpty());
    EXPECT_EQ(gTemplatePath, gAppPath + "mt_kpx.mdb");
    EXPECT_EQ(gOnlineDBPath, gWorkDir + "online.mdb");
    // Only the repaired port reached the file, and the file is the owner's alone.
    EXPECT_EQ(RawLine("COMPort"), "COMPort=1");
    EXPECT_EQ(Get("ButtonSize"), "<none>");
    EXPECT_EQ(QFileInfo(gIniPath).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
}

struct Repair {
    const char* key;
    const char* stored;
    double expected;
    const char* inFile;  // the key's text in the file after the load
};

void PrintTo(const Repair& r, std::ostream* os) { *os << r.key << "=" << r.stored; }

class SettingsRepair : public SettingsFile, public ::testing::WithParamInterface<Repair> {};

// The global each key of a range is read into.
double ValueOf(const QString& key) {
    if (key == "ButtonSize") return ButtonSize;
    if (key == "COMPort") return COMPort;
    if (key == "PresetEditor") return PresetEditor;
    if (key == "ConnectionWaitTime") return ConnectionWaitTime;
    if (key == "CommunicationDelay") return CommunicationDelay;
    if (key == "TelnetPort") return TelnetPort;
    if (key == "CommunicationType") return CommunicationType;
    if (key == "NeedRedirectPort") return NeedRedirectPort;
    ADD_FAILURE() << key.toStdString() << " has no global here";
    return 0;
}

QString ErrorLog() {
    QFile f(guard::LogFile());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A value the program cannot use is mended in the file at once and the mend is in the error log; a
// value of the range is kept and nothing is logged.
TEST_P(SettingsRepair, OutOfRangeValuesAreRepairedInTheFileAtOnce) {
    const Repair& r = GetParam();
    Put(r.key, QLatin1String(r.stored));
    const QString logged = ErrorLog();
    LoadPreferences();
    const QString key = QLatin1String(r.key);
    EXPECT_DOUBLE_EQ(ValueOf(key), r.expected) << r.key << "=" << r.stored;
    EXPECT_EQ(RawLine(key), key + "=" + QLatin1String(r.inFile)) << r.key << "=" << r.stored;
    const QString added = ErrorLog().mid(logged.size());
    if (QString::fromLatin1(r.stored) == QString::fromLatin1(r.inFile).trimmed()) {
        EXPECT_EQ(added, QString()) << r.key << "=" << r.stored << " is kept, and nothing is mended";
    } else {
        EXPECT_TRUE(added.contains(key + "=" + QLatin1String(r.stored)) && added.contains(QLatin1String(r.inFile).trimmed() + " from now on"))
            << r.key << "=" << r.stored << ": the error log holds \"" << added.toStdString() << "\"";
    }
}

// Each setting of a range, below it, past it and within it (prefs::Range), and each key of a number
// holding a text.
INSTANTIATE_TEST_SUITE_P(Keys, SettingsRepair,
                         ::testing::Values(Repair{"ButtonSize", "5", 0, "0"}, Repair{"ButtonSize", "-1", 0, "0"},
                                           Repair{"ButtonSize", "2", 2, "2"}, Repair{"COMPort", "0", 1, "1"},
                                           Repair{"COMPort", "-3", 1, "1"}, Repair{"COMPort", "7", 7, "7"},
                                           Repair{"COMPort", "40000", 1, "1"}, Repair{"PresetEditor", "1", 1, "1"},
                                           Repair{"PresetEditor", "3", 0, "0"}, Repair{"ConnectionWaitTime", "500", 60, " 60"},
                                           Repair{"ConnectionWaitTime", "-7", 0, " 0"}, Repair{"ConnectionWaitTime", "60", 60, "60"},
                                           Repair{"CommunicationDelay", "99", 1, " 1"}, Repair{"CommunicationDelay", "-0.5", 1, " 1"},
                                           Repair{"CommunicationDelay", "60", 60, "60"}, Repair{"TelnetPort", "0", 23, " 23"},
                                           Repair{"TelnetPort", "-5", 23, " 23"}, Repair{"TelnetPort", "65536", 23, " 23"},
                                           Repair{"TelnetPort", "65535", 65535, "65535"},
                                           // A text where a number stands: the default, told.
                                           Repair{"ButtonSize", "two", 0, "0"}, Repair{"COMPort", "abc", 1, "1"},
                                           Repair{"PresetEditor", "one", 0, "0"}, Repair{"ConnectionWaitTime", "abc", 0, " 0"},
                                           Repair{"CommunicationDelay", "abc", 1, " 1"}, Repair{"TelnetPort", "abc", 23, " 23"},
                                           Repair{"CommunicationType", "serial", 1, " 1"}, Repair{"NeedRedirectPort", "yes", 0, " 0"}));

TEST_F(SettingsFile, ReadRules) {
    Put("IPAddress", "  10.1.2.3  ");
    Put("ShowMonitorMessage", "often");
    Put("LastFile1", QString(100, QLatin1Char('x')));
    Put("CommunicationDelay", " 1.5");
    Put("TelnetPort", "2323abc");
    Put("ConnectionWaitTime", "2.5");  // rounds half to even
    Put("NeedRedirectPort", " 1");
    Put("DesktopColor", "255");
    Put("TelnetLogin", " admin ");
    LoadPreferences();
    EXPECT_EQ(IPAddress, "10.1.2.3");
    EXPECT_EQ(ShowMonitorMessage, 0);  // not a number: keeps its start value
    EXPECT_EQ(LastFile1.size(), 79);
    EXPECT_FLOAT_EQ(CommunicationDelay, 1.5f);
    EXPECT_EQ(TelnetPort, 2323);
    EXPECT_EQ(ConnectionWaitTime, 2);
    EXPECT_NE(NeedRedirectPort, 0);
    EXPECT_EQ(DesktopColor, 255);
    EXPECT_EQ(TelnetLogin, "admin");
}

TEST_F(SettingsFile, TelnetPortTakesTheWholePortRange) {
    struct Case { const char* text; int port; };
    for (const Case c : {Case{"42211", 42211}, Case{"65535", 65535}, Case{"65536", 23}, Case{"-1", 23}}) {
        TelnetPort = 23;
        Put("TelnetPort", c.text);
        LoadPreferences();
        EXPECT_EQ(TelnetPort, c.port) << c.text;
    }
}

// A number beyond any (an exponent past a Double's, one as long as a 64-bit integer) is no setting's
// value: each keeps or mends to its default, never reads as another number (the exponent once read 0),
// and the rest of the settings load.
TEST_F(SettingsFile, ANumberBeyondAnyIsNoSettingsValue) {
    for (const char* beyond : {"1E400", "8D9223372036854775807", "-8D9223372036854775807"}) {
        for (const char* key : {"ButtonSize", "COMPort", "PresetEditor", "ConnectionWaitTime", "CommunicationDelay",
                                "CommunicationType", "TelnetPort", "DesktopColor"})
            Put(key, QLatin1String(beyond));
        Put("TelnetLogin", "admin");
        ButtonSize = 0;
        COMPort = 1;
        ConnectionWaitTime = 0;
        CommunicationType = 1;
        TelnetPort = 23;
        DesktopColor = kDefaultDesktopColor;
        EXPECT_NO_THROW(LoadPreferences()) << beyond;
        EXPECT_EQ(ButtonSize, 0) << beyond;
        EXPECT_EQ(COMPort, 1) << beyond;
        EXPECT_EQ(PresetEditor, 0) << beyond;
        EXPECT_EQ(ConnectionWaitTime, 0) << beyond;
        EXPECT_EQ(CommunicationType, 1) << beyond;
        EXPECT_EQ(TelnetPort, 23) << beyond;
        EXPECT_EQ(DesktopColor, kDefaultDesktopColor) << beyond;
        EXPECT_EQ(TelnetLogin, "admin") << beyond;  // read after them
    }
}

TEST_F(SettingsFile, ColourThatIsNoNumberKeepsTheDefault) {
    Put("DesktopColor", "grey");
    LoadPreferences();
    EXPECT_EQ(DesktopColor, kDefaultDesktopColor);
    Put("DesktopColor", "&H000000FF");
    LoadPreferences();
    EXPECT_EQ(DesktopColor, 255);
}

TEST_F(SettingsFile, SaveWritesEveryKeyInItsFormAndReadsBackUnchanged) {
    LoadPreferences();
    ButtonSize = 2;
    PresetEditor = 1;
    CommunicationDelay = 1.5f;
    IPAddress = "10.0.0.9";
    TelnetPort = 2323;
    ShowMonitorMessage = 0;
    NeedRedirectPort = -1;
    ConnectionWaitTime = 20;
    LastFile2 = QString(79, QLatin1Char('y'));
    SavePreferences();
    EXPECT_EQ(RawLine("ButtonSize"), "ButtonSize= 2");
    EXPECT_EQ(Get("PresetEditor"), "0");  // always written as 0
    EXPECT_EQ(RawLine("CommunicationDelay"), "CommunicationDelay= 1.5");
    EXPECT_EQ(RawLine("TelnetPort"), "TelnetPort= 2323");
    EXPECT_EQ(RawLine("ShowMonitorMessage"), "ShowMonitorMessage= 0");
    EXPECT_EQ(RawLine("NeedRedirectPort"), "NeedRedirectPort= 1");
    EXPECT_EQ(RawLine("DesktopColor"), "DesktopColor= 4210752");  // decimal after the first save

    const int before[] = {ButtonSize, COMPort, ShowMonitorMessage, ConnectionWaitTime, CommunicationType, TelnetPort};
    const QString texts[] = {IPAddress, TelnetLogin, LastFile1, LastFile2};
    ResetGlobals();
    LoadPreferences();
    const int after[] = {ButtonSize, COMPort, ShowMonitorMessage, ConnectionWaitTime, CommunicationType, TelnetPort};
    for (size_t i = 0; i < std::size(before); ++i) EXPECT_EQ(after[i], before[i]) << i;
    EXPECT_EQ(IPAddress, texts[0]);
    EXPECT_EQ(TelnetLogin, texts[1]);
    EXPECT_EQ(LastFile1, texts[2]);
    EXPECT_EQ(LastFile2, texts[3]);
    EXPECT_FLOAT_EQ(CommunicationDelay, 1.5f);
    EXPECT_NE(NeedRedirectPort, 0);
    EXPECT_EQ(PresetEditor, 0);
}

// Everything the start-up sets, one line each: the paths InitAppPaths sets and the error log, each
// key of the settings file as the next save writes it (the program's own list), the reply time-outs
// made from them, and the communication log's switch.
QStringList StartupState() {
    QStringList state;
    const std::pair<const char*, QString> paths[] = {
        {"gWinDir", gWinDir},         {"gSysDir", gSysDir},           {"gWorkDir", gWorkDir},
        {"gAppPath", gAppPath},       {"gReportsDir", gReportsDir},   {"gIniPath", gIniPath},
        {"gCommLogPath", gCommLogPath}, {"gNetworkToolPath", gNetworkToolPath}, {"gTemplatePath", gTemplatePath},
        {"gOnlineDBPath", gOnlineDBPath}, {"the error log", guard::LogFile()},
    };
    for (const auto& [name, value] : paths) state << QStringLiteral("%1 %2").arg(QLatin1String(name), value);
    for (const auto& [key, value] : PreferenceValues()) state << QStringLiteral("%1 %2").arg(QLatin1String(key), value);
    // The stored delay itself (the save's text shows seven digits of it).
    state << QStringLiteral("CommunicationDelay %1").arg(double(CommunicationDelay), 0, 'g', 9);
    const std::pair<const char*, float> made[] = {{"gPanelLinkTimeout", gPanelLinkTimeout},     {"gPanelReadTimeout", gPanelReadTimeout},
                                                  {"gPanelDimmerTimeout", gPanelDimmerTimeout}, {"gAccessoryRetryTimeout", gAccessoryRetryTimeout},
                                                  {"gProgramUnitTimeout", gProgramUnitTimeout}};
    for (const auto& [name, value] : made) state << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(double(value), 0, 'g', 9);
    state << QStringLiteral("gCommLogEnabled %1").arg(gCommLogEnabled);
    return state;
}

// A test that starts the program on folders and settings of its own gives every one back to the tests
// after it (StartupScope): each path the start-up sets and the error log, each key of the settings
// file, counted from the program's own list, the time-outs made from them and the log's switch.
// Inside the scope every one of them is changed (a line left as it was would check nothing), so a
// scope that forgets any one fails.
TEST_F(SettingsFile, TheStartupScopeGivesBackEverySettingPathAndValueMadeFromThem) {
    LoadPreferences();
    ComputeLinkTimeouts();
    gCommLogEnabled = 0;
    const QStringList before = StartupState();
    {
        StartupScope scope;
        TempWinDir other;
        TempProgramFolder program;
        qputenv("TAVINOR_APPDIR", QFile::encodeName(program.Path()));
        InitAppPaths();
        qunsetenv("TAVINOR_APPDIR");
        for (const auto& [key, value] : PreferenceValues()) {
            bool number = false;
            const long n = value.trimmed().toLong(&number);
            Put(key, number ? QString::number(n == 1 ? 2 : 1) : value + QStringLiteral("9"));
        }
        LoadPreferences();
        ComputeLinkTimeouts();
        gCommLogEnabled = 1;  // as the Advanced window's log box sets it
        // What no start-up here changes (a fixed folder, a tool not installed) is changed by hand.
        gSysDir = program.File(QStringLiteral("sys/"));
        gNetworkToolPath = program.File(QStringLiteral("Netvane"));
        const QStringList inside = StartupState();
        ASSERT_EQ(inside.size(), before.size());
        for (qsizetype i = 0; i < before.size(); ++i)
            if (!before[i].startsWith(QLatin1String("PresetEditor ")))  // always written as 0
                EXPECT_NE(inside[i], before[i]) << before[i].toStdString() << " was not changed: the check checks nothing";
    }
    EXPECT_EQ((QStringList{before}.join(QLatin1Char('\n'))).toStdString(), StartupState().join(QLatin1Char('\n')).toStdString());
}

// The settings' numbers are the program's own: the same on a desktop in any language, whatever
// the language the tests run under (the desktop's is set here, so a C run checks it too).
TEST(NumberText, BlankBeforeNonNegativeAndNoLeadingZero) {
    for (const char* desktop : {"en_US.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
        SCOPED_TRACE(desktop);
        LocaleScope locale(desktop);
        EXPECT_EQ(prefs::NumberText(23), " 23");
        EXPECT_EQ(prefs::NumberText(-1), "-1");
        EXPECT_EQ(prefs::NumberText(0), " 0");
        EXPECT_EQ(prefs::NumberText(4210752), " 4210752");
        EXPECT_EQ(prefs::NumberText(1.5f), " 1.5");
        EXPECT_EQ(prefs::NumberText(0.5f), " .5");
        EXPECT_EQ(prefs::NumberText(0.45f), " .45");
        EXPECT_EQ(prefs::NumberText(-1234.5f), "-1234.5");
    }
}

// The time-outs are made from the delay in use and kept in the program alone: a delay out of its
// range is used as the default, and the settings file is left as it stands (it changes when the user
// accepts, or where its reader mends it at the start).
TEST_F(SettingsFile, TheTimeoutsAreMadeInTheProgramAndWriteNothing) {
    LoadPreferences();
    CommunicationDelay = 2.5f;
    SavePreferences();
    QFile ini(gIniPath);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray file = ini.readAll();
    ini.close();
    for (const float delay : {99.0f, -1.0f, 2.5f}) {
        CommunicationDelay = delay;
        ComputeLinkTimeouts();
        EXPECT_FLOAT_EQ(gPanelLinkTimeout, (delay == 2.5f ? 2.5f : 1.0f) + 3.0f) << delay;
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(ini.readAll()).toStdString(), QString::fromUtf8(file).toStdString()) << delay;
        ini.close();
    }
}

TEST(LinkTimeouts, DerivedFromTheCommunicationDelay) {
    const struct {
        float delay;
        float expected[5];
    } cases[] = {{1.0f, {4.0f, 4.0f, 1.45f, 4.5f, 2.5f}}, {0.0f, {3.0f, 3.0f, 0.45f, 3.5f, 1.5f}},
                 {2.5f, {5.5f, 5.5f, 2.95f, 6.0f, 4.0f}}};
    for (const auto& c : cases) {
        CommunicationDelay = c.delay;
        ComputeLinkTimeouts();
        const float got[] = {gPanelLinkTimeout, gPanelReadTimeout, gPanelDimmerTimeout, gAccessoryRetryTimeout,
                             gProgramUnitTimeout};
        for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(got[i], c.expected[i]) << c.delay << " #" << i;
    }
}

TEST_F(SettingsFile, ComPortsMapToDevicesThroughTheSettings) {
    EXPECT_EQ(ComPortDeviceName(1), "/dev/ttyS0");
    EXPECT_EQ(ComPortDeviceName(4), "/dev/ttyS3");
    profile::WritePrivateProfileString("Ports", "COM2", "/dev/ttyUSB0", gIniPath);
    EXPECT_EQ(ComPortDeviceName(2), "/dev/ttyUSB0");
}

}  // namespace
