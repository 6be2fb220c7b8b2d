// The schedule editor's switch between two schedules of 60 events each, as the user makes it: the
// changed outline of the schedule being left is written, then the chosen one is read and drawn.
// The goal is well under 20 ms a switch.
//
//   bench_schedules [google-benchmark options]   (the template comes from the program folder)
#include "platform/forms.h"
#include "platform/jet/jet.h"
#include "platform/resources.h"
#include "project/EditorGlobals.h"
#include "project/ProjectGlobals.h"
#include "schedules/EventsStore.h"
#include "schedules/frmSchSetup.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

bool OpenProject(QTemporaryDir& dir) {
    const QString templ = QStringLiteral(TAV_APP_DIR) + QStringLiteral("/mt_kpx.mdb");
    if (!QFile::exists(templ)) {
        std::fprintf(stderr, "bench_schedules: %s missing; build the program folder first\n", qPrintable(templ));
        return false;
    }
    resources::LoadStringTable(QStringLiteral(TAV_APP_DIR) + QStringLiteral("/strings.txt"));
    const QString file = dir.filePath(QStringLiteral("bench.tav"));
    QFile::copy(templ, file);
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    gProjectDB = jet::Workspace::Default().OpenDatabase(file);
    gProjectDB.Execute(QStringLiteral("UPDATE Units SET Type = 108, Name = 'Unit' WHERE ID <= 4"));
    for (int schedule = 1; schedule <= 2; ++schedule) {
        std::vector<StoredEvent> timed, astro;
        for (int i = 0; i < 40; ++i) timed.push_back(StoredEvent{i + 1, schedule, 30 * i + 7, 0, i % 17, 1 + (i % 15)});
        for (int i = 0; i < 20; ++i)
            astro.push_back(StoredEvent{i + 1, schedule, (i % 2 ? 1 : -1) * (5 * i + 5), 1 + i % 4, 32 + i % 8, 3});
        EventsStore::ReplaceEvents(gProjectDB, schedule, false, timed);
        EventsStore::ReplaceEvents(gProjectDB, schedule, true, astro);
    }
    return true;
}

void BM_SwitchScheduleWithChangedOutline(benchmark::State& state) {
    QTemporaryDir dir;
    if (!OpenProject(dir)) {
        state.SkipWithError("no template");
        return;
    }
    auto* editor = forms::Forms::Get<frmSchSetup>(QStringLiteral("frmSchSetup"));
    editor->Show();
    int row = 0;
    for (auto _ : state) {
        gTimedEventsChanged = -1;  // the outline being left holds an edit
        row = 1 - row;
        editor->listSchedule->setCurrentRow(row);
    }
    forms::Forms::DestroyAll();
    gEventsRS = jet::Recordset();
    gProjectDB.Close();
}
BENCHMARK(BM_SwitchScheduleWithChangedOutline)->Unit(benchmark::kMillisecond);

// The editor opened on a schedule of many events, far more than the device holds (a file changed
// outside the program), and switched to the other schedule and back: the time grows with the events
// and no faster (the fitted complexity is printed as O(N)).
void BM_EditorOfManyEvents(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    if (!OpenProject(dir)) return state.SkipWithError("no template");
    {
        std::vector<StoredEvent> timed;
        for (int i = 0; i < n; ++i) timed.push_back(StoredEvent{i + 1, 1, i % 1440, 0, i % 17, 1 + (i % 15)});
        EventsStore::ReplaceEvents(gProjectDB, 1, false, timed);
    }
    for (auto _ : state) {
        auto* editor = forms::Forms::Get<frmSchSetup>(QStringLiteral("frmSchSetup"));
        editor->Show();
        editor->listSchedule->setCurrentRow(1);
        editor->listSchedule->setCurrentRow(0);
        forms::Forms::DestroyAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.SetComplexityN(n);
    gEventsRS = jet::Recordset();
    gProjectDB.Close();
}
BENCHMARK(BM_EditorOfManyEvents)->Arg(120)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond)->Iterations(1)->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
