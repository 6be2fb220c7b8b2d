// Update Details of the online power-panel view on one panel whose 48 circuits all carry a load
// type, against the device simulator over loopback telnet: 49 reads, each followed by its 100 ms
// pause. The budget is those pauses plus 10 %; "within_budget" is 1 when the slowest read kept it.
#include "app/Globals.h"
#include "link/SerialComm.h"
#include "online/OnlinePanels.h"
#include "online/frmOLLoadSchedule.h"
#include "platform/forms.h"
#include "platform/resources.h"
#include "platform/ui.h"

#include "tools/benchsupport/SimulatorLink.h"
#include "tools/benchsupport/WindowBenchMain.h"
#include "tools/benchsupport/SimulatorProcess.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cstdio>

namespace {

// This benchmark's system: panel 1 with 48 loaded circuits, no other panel.
QJsonObject FullPanelSystem() {
    QJsonArray dimmers;
    for (int d = 1; d <= 48; ++d) dimmers.append(QJsonObject{{"dimmer", d}, {"loadType", 1}, {"zone", (d - 1) % 64 + 1}});
    const QJsonArray panels{QJsonObject{{"address", 1}, {"rev", "REV 1.00"}, {"dimmers", dimmers}}};
    return 
        QJsonObject{{"device", QJsonObject{{"kind", "interface"}, {"login", "tavinor"}}}, {"panels", panels}};
}

void BM_ReadFullPanel(benchmark::State& state) {
    SimulatorProcess sim;
    QLabel label;
    if (!StartAndConnect(state, sim, FullPanelSystem(), label)) return;
    gLinkConnected = -1;
    gDeviceKind = 1;
    online::gPanelPauseMs = 100;
    auto* view = forms::Forms::Get<frmOLLoadSchedule>(QStringLiteral("frmOLLoadSchedule"));
    if (!view || gOnlinePanels.size() < 2 || gOnlinePanels[1].CircuitCount != 48) {
        state.SkipWithError("the first reading did not find the 48 circuits");
        return;
    }
    view->Show();
    const double budgetMs = 49 * online::gPanelPauseMs * 1.1;
    double slowestMs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        view->cmdUpdate->click();
        const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
        slowestMs = std::max(slowestMs, ms);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["circuits"] = gOnlinePanels[1].CircuitCount;
    state.counters["budget_ms"] = budgetMs;
    state.counters["slowest_ms"] = slowestMs;
    state.counters["within_budget"] = slowestMs <= budgetMs ? 1 : 0;
    forms::Forms::DestroyAll();
}
BENCHMARK(BM_ReadFullPanel)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv, QStringLiteral(TAV_APP_DIR "/strings.txt")); }
