// The telnet link settings of a benchmark that talks to the simulator on this machine, and the
// login. Header only.
#pragma once

#include "app/Globals.h"
#include "link/SerialComm.h"

#include <benchmark/benchmark.h>

#include <QLabel>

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

// Points the link at the simulator and logs in over telnet, the status shown in label; on failure
// the benchmark is skipped with the link's own words and false is returned.
inline bool ConnectToSimulator(benchmark::State& state, int port, QLabel& label) {
    PointLinkAtSimulator(port);
    ConnectionWaitTime = 2;
    if (TelnetConnect(&label)) return true;
    state.SkipWithError(label.text().toStdString().c_str());
    return false;
}

