/*
 * Holds the single storage for the program's shared paths, modes and preferences, with the values
 * they have until start-up and the settings code fill them.
 */
#include "app/Globals.h"

QString gWinDir;
QString gSysDir;
QString gWorkDir;
QString gAppPath;
QString gReportsDir;
QString gIniPath;
QString gCommLogPath;
QString gNetworkToolPath;
QString gAppVersion;
QString gAppTitle = QStringLiteral("Korvan TAVINOR");
int gResOffset = 0;
int gOnline = 0;
int gDebugMode = 0;
int gOLSupSeqRead = 0;

int ButtonSize = 0;
int COMPort = 0;
QString LastFile1;
QString LastFile2;
int PresetEditor = 0;
int ShowMonitorMessage = 0;
// Unlike the preferences around it, starts non-zero: 0x00404040, 64 each of blue, green and red.
long DesktopColor = kDefaultDesktopColor;
int NeedRedirectPort = 0;
int ConnectionWaitTime = 0;
float CommunicationDelay = 0.0f;
int CommunicationType = 0;
QString IPAddress;
int TelnetPort = 0;
QString TelnetLogin;
QString gTemplatePath;
QString gOnlineDBPath;
