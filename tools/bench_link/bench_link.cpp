// A full locate of eight control units (names, zones, scenes, load types) against the device
// simulator over loopback telnet: about 230 exchanges, each ending at its last byte; and single
// exchanges, a reply and an error.
#include "app/Globals.h"
#include "link/Devices.h"
#include "link/SerialComm.h"

#include "tools/benchsupport/SimulatorLink.h"
#include "tools/benchsupport/SimulatorProcess.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

namespace {

void BM_LocateEightUnits(benchmark::State& state) {
    SimulatorProcess sim;
    QLabel label;
    if (!StartAndConnect(state, sim, EightUnitSystem(), label)) return;
    gDeviceKind = 1;
    for (auto _ : state) {
        if (!LocateControlUnits(nullptr, &label)) state.SkipWithError("the locate failed");
    }
    state.counters["units"] = static_cast<double>(gLocatedUnits[8].ModelFamily == 65 ? 8 : 0);
}
BENCHMARK(BM_LocateEightUnits)->Unit(benchmark::kMillisecond)->Iterations(5);

// One memory read: the exchange the read-back and the online views repeat most.
void BM_MemoryRead(benchmark::State& state) {
    SimulatorProcess sim;
    QLabel label;
    if (!StartAndConnect(state, sim, EightUnitSystem(), label)) return;
    for (auto _ : state) {
        if (!SendCommand(QStringLiteral(":RM3000"), 0, QString(), -1).contains(QLatin1String("S1")))
            state.SkipWithError("no record");
    }
}
BENCHMARK(BM_MemoryRead)->Unit(benchmark::kMillisecond)->Iterations(100);

// An error answering a command that awaits a tag (":rt" awaits ":RT"): the exchange ends at the
// error's "0 OK", a few milliseconds, never at the time-out (5 s here).
void BM_ErrorToATagCommand(benchmark::State& state) {
    SimulatorProcess sim;
    QLabel label;
    QJsonObject system = EightUnitSystem();
    system["faults"] = QJsonArray{QJsonObject{{"kind", "error"}, {"prefix", ":rt"}, {"n", 13}}};
    if (!StartAndConnect(state, sim, system, label)) return;
    for (auto _ : state) {
        if (!SendCommand(QStringLiteral(":rt"), 0, QStringLiteral(":RT"), 5.0f).contains(QLatin1String("0 OK")))
            state.SkipWithError("no error reply");
    }
}
BENCHMARK(BM_ErrorToATagCommand)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
