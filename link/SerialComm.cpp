#include "link/SerialComm.h"

#include "platform/events.h"
#include "platform/profile.h"
#include "shell/Globals.h"
#include "shell/mdiStart.h"

#include <QSerialPort>
#include <QTcpSocket>

float gPanelLinkTimeout = 0.0f;
float gPanelReadTimeout = 0.0f;
float gPanelDimmerTimeout = 0.0f;
float gAccessoryRetryTimeout = 0.0f;
float gProgramUnitTimeout = 0.0f;

int gLinkConnected = 0;
int gLinkDropped = 0;
int gLinkBusy = 0;
int gTerminalOpen = 0;
int gDeviceKind = 0;
int gDeviceClockUnset = 0;
int gCommLogEnabled = 0;

void ComputeLinkTimeouts() {
    gPanelLinkTimeout = CommunicationDelay + 3.0f;
    gPanelReadTimeout = CommunicationDelay + 3.0f;
    gPanelDimmerTimeout = CommunicationDelay + 0.45f;
    gAccessoryRetryTimeout = CommunicationDelay + 3.5f;
    gProgramUnitTimeout = CommunicationDelay + 1.5f;
}

QString ComPortDeviceName(int comPort) {
    const QString fallback = comPort >= 1 ? QStringLiteral("/dev/ttyS%1").arg(comPort - 1) : QString();
    if (gIniPath.isEmpty()) return fallback;
    const QString mapped = profile::GetPrivateProfileString(QStringLiteral("Ports"),
                                                            QStringLiteral("COM%1").arg(comPort), QString(), gIniPath)
                               .trimmed();
    return mapped.isEmpty() ? fallback : mapped;
}

void CloseComm(QSerialPort* port) {
    mdiStart* main = mdiStart::Instance();
    if (CommunicationType == 1) {
        if (port && port->isOpen()) {
            if (main) main->SetStatusTexts(QStringLiteral("Closing COM Port"), QString());
            port->close();
            events::Wait(ConnectionWaitTime * 1000);
        }
        return;
    }
    QTcpSocket* socket = main ? main->Winsock1() : nullptr;
    if (socket && socket->state() != QAbstractSocket::UnconnectedState) {
        if (main)
            main->SetStatusTexts(QStringLiteral("Closing Connection"),
                                 QStringLiteral("IPAddress ") + IPAddress + QStringLiteral(":") + QString::number(TelnetPort));
        socket->abort();
    }
}
