// A full locate of eight control units (names, zones, scenes, load types) against the device
// simulator over loopback telnet: about 230 exchanges, each ending at its last byte.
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

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
