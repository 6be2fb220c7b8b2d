// One poll tick of Online Scenes against the device simulator over loopback telnet: ":G", ":rzi",
// the unit's present levels rewritten in the online database and the panel redrawn. The 200 ms
// period holds while a tick stays well under 20 ms.
// One status tick of Online Super Sequence (":Q?", the label and the step's row): its CPU time is
// the user-interface thread's work, which should stay under 10 ms; the real time adds the wait.
#include "app/Globals.h"
#include "link/Devices.h"
#include "link/Protocol.h"
#include "link/SerialComm.h"
#include "online/frmOLPresets.h"
#include "online/frmOLSupSeq.h"
#include "platform/forms.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "project/ProjectGlobals.h"
#include "scenes/LevelCodes.h"
#include "scenes/Segment7.h"

#include "tools/benchsupport/SimulatorLink.h"
#include "tools/benchsupport/OnlineDatabase.h"
#include "tools/benchsupport/WindowBenchMain.h"
#include "tools/benchsupport/SimulatorProcess.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// This benchmark's system: one 8-zone unit at address 1.
QJsonObject OneUnitSystem() {
    const QJsonArray units{QJsonObject{{"address", 1}, {"status", "2"}, {"family", 65}, {"zones", 8}, {"rev", 112}}};
    return QJsonObject{{"device", QJsonObject{{"kind", "interface"}, {"login", "tavinor"}}}, {"units", units}};
}

void BM_PollTick(benchmark::State& state) {
    SimulatorProcess sim;
    QLabel label;
    if (!StartAndConnect(state, sim, OneUnitSystem(), label)) return;
    InitLevelTable();
    InitSegment7();
    if (!OpenFreshOnlineDatabase(state, sim.dir)) return;
    LocatedUnit& u = gLocatedUnits[1];
    u.Name = QStringLiteral("Unit 1");
    u.ModelFamily = 65;
    u.ZoneCount = 8;
    u.PllMode = 1;
    for (int k = 1; k <= 8; ++k) u.Zones[k].LoadType = 1;
    auto* form = forms::Forms::Get<frmOLPresets>(QStringLiteral("frmOLPresets"));
    form->Show();
    form->Timer1->stop();
    for (auto _ : state) {
        form->Timer1_Timer();
        form->Timer1->stop();
        QApplication::processEvents();
    }
    state.counters["interval_ms"] = form->Timer1->interval();
    forms::Forms::DestroyAll();
    gOnlineDB.Close();
    gOnlineDB = jet::Database();
}
BENCHMARK(BM_PollTick)->Unit(benchmark::kMillisecond)->Iterations(50);

// A looping sequence of 60 steps of one second, each second lasting 2 ms, running while the view polls.
QJsonObject SequenceSystem() {
    QByteArray block;
    for (int k = 0; k < 60; ++k) block += QByteArray::fromHex("01") + char(k % 16 + 1) + QByteArray::fromHex("0001");
    block += QByteArray::fromHex("FFFF00FF");
    block.append(QByteArray(12, char(0xFF)));
    QByteArray week = QByteArray::fromHex("0102020202020300");
    week.append(QByteArray(8, char(0xFF)));
    QJsonArray memory{proto::MemoryRecord(0xB750, week)};
    for (int i = 0; i < block.size(); i += 16) memory.append(proto::MemoryRecord(0x3400 + i, block.mid(i, 16)));
    const QJsonArray units{QJsonObject{{"address", 1}, {"status", "2"}, {"family", 65}, {"zones", 8}}};
    return QJsonObject{
        {"device", QJsonObject{{"kind", "interface"}, {"login", "tavinor"},
                               {"superSequence", QJsonObject{{"running", true}, {"step", 1}, {"secondMs", 2}}}}},
        {"units", units},
        {"memory", memory}};
}

void BM_SuperSequenceTick(benchmark::State& state) {
    SimulatorProcess sim;
    QLabel label;
    if (!StartAndConnect(state, sim, SequenceSystem(), label)) return;
    if (!OpenFreshOnlineDatabase(state, sim.dir)) return;
    auto* form = forms::Forms::Get<frmOLSupSeq>(QStringLiteral("frmOLSupSeq"));
    if (!form || gOLSupSeqRead != -1) {
        state.SkipWithError("the sequence was not read");
        return;
    }
    form->Show();
    form->Form_Activate();
    form->Timer1->stop();
    int changes = 0, last = form->SelectedStep();
    for (auto _ : state) {
        form->Timer1_Timer();
        form->Timer1->stop();
        QApplication::processEvents();
        if (form->SelectedStep() != last) ++changes, last = form->SelectedStep();
    }
    state.counters["step_changes"] = changes;  // the device's steps seen moving (one each 2 ms)
    state.counters["rows"] = form->model->rowCount();
    state.counters["step"] = form->SelectedStep();
    forms::Forms::DestroyAll();
    gOnlineDB.Close();
    gOnlineDB = jet::Database();
}
BENCHMARK(BM_SuperSequenceTick)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv, QStringLiteral(TAV_APP_DIR "/strings.txt")); }
