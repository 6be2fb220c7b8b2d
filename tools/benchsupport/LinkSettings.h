// The telnet link settings of a benchmark that talks to the simulator on this machine. Header only.
#pragma once

#include "link/SerialComm.h"
#include "shell/Globals.h"

// Points the telnet link settings at a simulator on this machine (login "tavinor", one second of
// communication delay) and derives the time-outs from them.
inline void PointLinkAtSimulator(int port) {
    CommunicationType = 2;
    IPAddress = QStringLiteral("127.0.0.1");
    TelnetPort = port;
    TelnetLogin = QStringLiteral("tavinor");
    CommunicationDelay = 1.0f;
    ComputeLinkTimeouts();
}
