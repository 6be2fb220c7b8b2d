// Path, program and preference globals of the program, set at start-up and by the settings code.
#pragma once

#include <QString>

// Folders end with the platform's separator ('/').
extern QString gWinDir;        // where the settings file lives ($TAVINOR_WINDIR or the user's config folder)
extern QString gSysDir;
extern QString gWorkDir;       // per-user working folder: working copies, online.mdb, logs
extern QString gAppPath;       // the program's read-only files: template, catalogs, help (AppFile)
extern QString gReportsDir;
extern QString gIniPath;       // the settings file
extern QString gCommLogPath;   // "TavCommunication.Log" in gWorkDir
extern QString gNetworkToolPath;
extern QString gAppVersion;
extern QString gAppTitle;      // "Korvan TAVINOR"
extern int gResOffset;         // always 0, added to every string-table number
extern int gOnline;            // -1 monitor mode, 0 edit mode
extern int gDebugMode;
// Set by the online super-sequence view while its sequence has been read from the device.
extern int gOLSupSeqRead;

// Preferences (the settings file's keys). Their value before LoadPreferences runs is 0 or empty.
extern int ButtonSize;         // 0 none, 1 small, 2 big with text
extern int COMPort;
extern QString LastFile1;
extern QString LastFile2;
extern int PresetEditor;
extern int ShowMonitorMessage;
extern long DesktopColor;      // colour as 0x00BBGGRR, converted from the key's text when read
extern int NeedRedirectPort;
extern int ConnectionWaitTime;
extern float CommunicationDelay;
extern int CommunicationType;  // 1 serial, otherwise telnet
extern QString IPAddress;
extern int TelnetPort;
extern QString TelnetLogin;
extern QString gTemplatePath;  // gAppPath + "mt_kpx.mdb"
extern QString gOnlineDBPath;  // gWorkDir + "online.mdb"

// The desktop colour of a fresh installation (dark grey), as the key's default text gives it.
constexpr long kDefaultDesktopColor = 0x00404040;
