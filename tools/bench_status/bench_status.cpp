// One tick of the system status view (":G" and ":at?", the grid refreshed) against the device
// simulator over loopback telnet, with eight units located.
#include "link/Devices.h"
#include "link/SerialComm.h"
#include "online/frmSystemStatus.h"
#include "platform/forms.h"
#include "shell/Globals.h"

#include "tools/benchsupport/LinkSettings.h"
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

// The simulator with this benchmark's system.
struct Simulator : SimulatorProcess {
    bool Start() {
        QJsonArray units;
        for (int a = 1; a <= 8; ++a) units.append(QJsonObject{{"address", a}, {"family", 65}, {"zones", 8}, {"rev", 90}});
        return SimulatorProcess::Start(QJsonObject{{"device", QJsonObject{{"kind", "interface"}, {"login", "tavinor"}}}, {"units", units}});
    }
};

void BM_StatusTick(benchmark::State& state) {
    Simulator sim;
    if (!sim.Start()) {
        state.SkipWithError("the simulator did not start");
        return;
    }
    PointLinkAtSimulator(sim.port);
    ConnectionWaitTime = 2;
    QLabel label;
    if (!TelnetConnect(&label)) {
        state.SkipWithError(label.text().toStdString().c_str());
        return;
    }
    gDeviceKind = 1;
    gLinkConnected = -1;
    if (!LocateControlUnits(nullptr, &label)) {
        state.SkipWithError("the locate failed");
        return;
    }
    auto* view = forms::Forms::Get<frmSystemStatus>(QStringLiteral("frmSystemStatus"));
    if (!view) {
        state.SkipWithError("no status view");
        return;
    }
    view->Show();
    for (auto _ : state) view->Timer1_Timer();
    state.counters["rows"] = view->model->rowCount();
    forms::Forms::DestroyAll();
}
BENCHMARK(BM_StatusTick)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
