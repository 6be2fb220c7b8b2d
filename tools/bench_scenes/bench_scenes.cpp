// The scene editor on the largest project: a 24-zone unit and five 8-zone units, every scene with a
// preset per zone. It measures Copy Unit from the big unit to all the others (goal: under 100 ms)
// and one master-ramp step over a full page of the editor (goal: under 5 ms of work).
//
//   QT_QPA_PLATFORM=offscreen bench_scenes [google-benchmark options]
#include "app/Globals.h"
#include "platform/forms.h"
#include "platform/jet/jet.h"
#include "platform/resources.h"
#include "project/Catalogs.h"
#include "project/EditorGlobals.h"
#include "project/ProjectGlobals.h"
#include "project/QTVKPX.h"
#include "scenes/LevelCodes.h"
#include "scenes/SceneStore.h"
#include "scenes/Segment7.h"
#include "scenes/frmKRVN.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

bool OpenLargestProject(QTemporaryDir& dir) {
    gAppPath = QStringLiteral(TAV_APP_DIR "/");
    const QString templ = gAppPath + QStringLiteral("mt_kpx.mdb");
    if (!QFile::exists(templ) || !QFile::exists(gAppPath + QStringLiteral("korvns.mdb"))) {
        std::fprintf(stderr, "bench_scenes: build the program folder first\n");
        return false;
    }
    gWorkCopyPath = dir.filePath(QStringLiteral("largest.tav"));
    QFile::copy(templ, gWorkCopyPath);
    QFile(gWorkCopyPath).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    gProjectDB = jet::Workspace::Default().OpenDatabase(gWorkCopyPath);
    AttachCatalogTables();
    jet::Database db = gProjectDB;
    jet::Workspace::Default().BeginTrans();
    auto addUnit = [&](int id, int type) {
        db.Execute(QStringLiteral("UPDATE Units SET Type = ?, Zones = ?, Name = ?, Available = True WHERE ID = ?"),
                   jet::Params{type, type % 100, QStringLiteral("UNIT %1").arg(id), id});
        for (int z = 1; z <= type % 100; ++z) {
            const int zoneId = id * 100 + z;
            db.Execute(QStringLiteral("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (?, ?, ?, ?, 1)"),
                       jet::Params{zoneId, id, z, QStringLiteral("ZONE %1").arg(z)});
            for (int s = 1; s <= 17; ++s)
                db.Execute(QStringLiteral("INSERT INTO Presets (SceneID, ZoneID, Intensity) VALUES (?, ?, ?)"),
                           jet::Params{(id - 1) * 17 + s, zoneId, (z * 7 + s) % 100});
        }
    };
    addUnit(1, 7524);
    db.Execute(QStringLiteral("UPDATE Units SET Type = -1 WHERE ID = 2 OR ID = 3"));
    for (int u = 4; u <= 8; ++u) addUnit(u, 7508);
    jet::Workspace::Default().CommitTrans();
    return true;
}

void BM_CopyUnitToAllOthers(benchmark::State& state) {
    scenes::SceneStore store(gProjectDB);
    QString error;
    for (auto _ : state) {
        if (!store.CopyUnit(1, {4, 5, 6, 7, 8}, {}, nullptr, &error)) state.SkipWithError(error.toStdString().c_str());
    }
}
BENCHMARK(BM_CopyUnitToAllOthers)->Unit(benchmark::kMillisecond);

void BM_MasterRampStepFullPage(benchmark::State& state) {
    SetFormDataSources(QStringLiteral("frmKRVN"));
    auto* form = forms::Forms::Get<frmKRVN>(QStringLiteral("frmKRVN"));
    form->Show();
    form->Form_Activate();
    bool raise = true;
    for (auto _ : state) {
        // One press: every column of the page steps once, then the other pages once.
        form->MasterButton_MouseDown(raise);
        form->Button_MouseUp();
        while (form->RampRunning()) form->RampTick();
        raise = !raise;
    }
}
BENCHMARK(BM_MasterRampStepFullPage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    resources::LoadStringTable(QStringLiteral(TAV_APP_DIR "/strings.txt"));
    InitLevelTable();
    InitSegment7();
    QTemporaryDir dir;
    if (!OpenLargestProject(dir)) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    forms::Forms::DestroyAll();
    gProjectDB.Close();
    return 0;
}
