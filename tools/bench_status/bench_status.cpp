// One tick of the system status view (":G" and ":at?", the grid refreshed) against the device
// simulator over loopback telnet, with eight units located; and one activation of the today's-events
// view on a full schedule (60 events: sun times, schedule number, 62 memory reads, the rows replaced
// in the online database, the grid and the clock), which should stay under half a second.
#include "link/Devices.h"
#include "link/SerialComm.h"
#include "link/Protocol.h"
#include "online/frmOLEvents.h"
#include "online/frmSystemStatus.h"
#include "platform/forms.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "project/ProjectGlobals.h"
#include "app/Globals.h"

#include "tools/benchsupport/SimulatorLink.h"
#include "tools/benchsupport/OnlineDatabase.h"
#include "tools/benchsupport/WindowBenchMain.h"
#include "tools/benchsupport/SimulatorProcess.h"

#include <benchmark/benchmark.h>

#include <cstdio>

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

namespace {

void BM_StatusTick(benchmark::State& state) {
    SimulatorProcess sim;
    QLabel label;
    if (!StartAndConnect(state, sim, EightUnitSystem(), label)) return;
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

// The weekday schedule full: 30 timed events, their end group, 30 astronomic events and theirs;
// every day of the week map runs it.
QByteArray Group(int a, int b, int c, int d) { return QByteArray{} + char(a) + char(b) + char(c) + char(d); }

QJsonArray FullScheduleMemory() {
    QByteArray block;
    block.append(QByteArray("\x01\x20\x00\x00", 4));
    for (int i = 0; i < 30; ++i) block.append(Group(0x01, i * 8, 0x0F, i % 16));
    block.append(QByteArray(4, char(0xFF)));
    for (int i = 0; i < 30; ++i) block.append(Group(8 * (1 + i % 4), i, 0xF0, 34));
    block.append(QByteArray(256 - block.size(), char(0xFF)));
    QJsonArray memory;
    for (int off = 0; off < 256; off += 16) memory.append(proto::MemoryRecord(0x3000 + off, block.mid(off, 16)));
    QByteArray week(16, char(0xFF));
    for (int d = 0; d < 7; ++d) week[d] = 1;
    memory.append(proto::MemoryRecord(0xB750, week));
    return memory;
}

void BM_TodaysEvents(benchmark::State& state) {
    SimulatorProcess sim;
    const QJsonObject device{{"kind", "interface"}, {"login", "tavinor"}, {"sun", QJsonArray{6, 30, 18, 45}}};
    QLabel label;
    if (!StartAndConnect(state, sim, QJsonObject{{"device", device}, {"memory", FullScheduleMemory()}}, label)) return;
    if (!OpenFreshOnlineDatabase(state, sim.dir)) return;
    gDeviceKind = 1;
    gLinkConnected = -1;
    auto* view = forms::Forms::Get<frmOLEvents>(QStringLiteral("frmOLEvents"));
    if (!view) {
        state.SkipWithError("no events view");
        return;
    }
    view->Show();
    for (auto _ : state) view->Form_Activate();
    state.counters["rows"] = view->model->rowCount();
    forms::Forms::DestroyAll();
    gOnlineDB = jet::Database();
}
BENCHMARK(BM_TodaysEvents)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv, QStringLiteral(TAV_APP_DIR "/strings.txt")); }
