// What a run used of a 9600-baud 8N1 line, read from the simulator's log: the characters each way
// and the panel pauses the protocol requires, and the time the line needs for them (960 characters
// a second, both directions added up). A paced run's time against that is its ratio. Header only.
#pragma once

#include "app/Globals.h"
#include "link/SerialComm.h"
#include "platform/forms.h"
#include "tools/benchsupport/LinkSettings.h"
#include "tools/benchsupport/SimulatorProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <optional>

struct LineUse {
    qint64 toDevice = 0;
    qint64 fromDevice = 0;
    int exchanges = 0;
    int pauses = 0;  // 100 ms panel pauses
    double BytesSeconds() const { return (toDevice + fromDevice) / 960.0; }
    double PauseSeconds() const { return pauses * 0.1; }
    double Seconds() const { return BytesSeconds() + PauseSeconds(); }
};

// pausesAfter(command, reply): how many required pauses the program makes after that exchange.
inline LineUse ReadLineUse(const QString& logPath, const std::function<int(const QString&, const QString&)>& pausesAfter) {
    LineUse use;
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly)) return use;
    static const QRegularExpression escape(QStringLiteral("\\\\x[0-9a-f]{2}|\\\\."));
    QString command, reply;
    auto close = [&] {
        if (command.isEmpty()) return;
        ++use.exchanges;
        use.pauses += pausesAfter(command, reply);
    };
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString direction = line.section(QLatin1Char(' '), 2, 2);
        const QString text = line.section(QLatin1Char(' '), 3);
        if (direction == QLatin1String("<")) {
            close();
            command = text;
            reply.clear();
            use.toDevice += text.size() + 2;  // the line and its CR LF
        } else if (direction == QLatin1String(">")) {
            QString plain = text;
            plain.replace(escape, QStringLiteral("."));
            use.fromDevice += plain.size();
            reply += text;
        }
    }
    close();
    return use;
}

// The transfer's panel pauses: one before each circuit, one after its load type and one after its
// zone.
inline int TransferPauses(const QString& command, const QString&) {
    static const QRegularExpression loadType(QStringLiteral("^pdp [0-9A-F]+ 3 ")), zone(QStringLiteral("^pdp [0-9A-F]+ 4 "));
    if (loadType.match(command).hasMatch()) return 2;
    return zone.match(command).hasMatch() ? 1 : 0;
}

// The read-back's panel pauses: one after a panel read the panel answered, and one after each of its
// circuit reads but the fourth empty one in a row, which ends the panel (panels that answer at once).
struct ReadBackPauses {
    int emptyRun = 0;
    int operator()(const QString& command, const QString& reply) {
        static const QRegularExpression panel(QStringLiteral("^pdp [0-9A-F]+ 32$")), circuit(QStringLiteral("^pdp [0-9A-F]+ 1 [0-9A-F]+$"));
        if (reply.contains(QLatin1String("ERROR"))) return 0;
        if (panel.match(command).hasMatch()) {
            emptyRun = 0;
            return 1;
        }
        if (!circuit.match(command).hasMatch()) return 0;
        // "DPR hi lo status dimmer loadtype zonehi zonelo": an empty circuit has load type 0.
        const QStringList fields = reply.mid(reply.indexOf(QLatin1String("DPR"))).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() > 5 && fields[5] == QLatin1String("0")) return ++emptyRun >= 4 ? 0 : 1;
        emptyRun = 0;
        return 1;
    }
};

// The figures of a paced run: its seconds, the line's seconds (characters and pauses) and their
// ratio, also printed on standard error.
inline void ReportLineUse(benchmark::State& state, const char* what, double seconds, const LineUse& line) {
    state.counters["seconds"] = seconds;
    state.counters["exchanges"] = line.exchanges;
    state.counters["chars s"] = line.BytesSeconds();
    state.counters["pauses s"] = line.PauseSeconds();
    state.counters["line s"] = line.Seconds();
    state.counters["ratio"] = seconds / line.Seconds();
    std::fprintf(stderr, "%s: %.1f s for %d exchanges; the line needs %.1f s (%.1f s of characters, %.1f s of panel pauses): ratio %.3f\n",
                 what, seconds, line.exchanges, line.Seconds(), line.BytesSeconds(), line.PauseSeconds(),
                 seconds / line.Seconds());
}

struct PacedRun {
    double seconds = 0;
    QString outcome;  // the window's LastOutcome()
};

// Starts `sim` on `system` paced as a 9600-baud line with its log, points the telnet link at it and
// shows the window `formName` (its activation runs the whole run); the seconds that took and how it
// ended. nullopt when the simulator did not start.
template <class Window>
std::optional<PacedRun> RunWindowPaced(SimulatorProcess& sim, const QJsonObject& system, const QString& formName) {
    if (!sim.Start(system, {"--pace", "--log", sim.LogPath()})) return std::nullopt;
    PointLinkAtSimulator(sim.port);
    gLinkDropped = 0;
    QElapsedTimer clock;
    clock.start();
    auto* window = forms::Forms::Get<Window>(formName);
    window->Show();
    PacedRun run{clock.elapsed() / 1000.0, window->LastOutcome()};
    forms::Forms::Unload(window);
    if (LinkIsOpen()) CloseComm(Link::Instance().SerialPort());
    return run;
}
