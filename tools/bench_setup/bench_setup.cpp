// The largest unit shift (a unit moved down, then five units shifted up and renumbered in every table)
// followed by the leave pass for all eight units, on a project built from the template with full
// zones, presets, events and buttons. The goal is well under 100 ms per round.
#include "app/Globals.h"
#include "platform/jet/jet.h"
#include "platform/vb.h"
#include "project/Catalogs.h"
#include "project/ProjectGlobals.h"
#include "setup/UnitAddressPlanner.h"
#include "setup/UnitTables.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void Fill(jet::Database db) {
    ProjectWorkspace().BeginTrans();
    db.Execute(QStringLiteral("UPDATE Units SET Type = 6508, Available = -1"));
    db.Execute(QStringLiteral("UPDATE Units SET Type = 0 WHERE ID = 2"));
    int zone = 0;
    for (int u = 1; u <= 8; ++u) {
        if (u == 2) continue;
        for (int z = 1; z <= 8; ++z) {
            ++zone;
            db.Execute(QStringLiteral("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (?, ?, ?, ?, 1)"),
                       jet::Params{zone, u, z, QStringLiteral("ZONE %1").arg(z)});
            db.Execute(QStringLiteral("INSERT INTO Presets (SceneID, ZoneID, Intensity) SELECT ID, %1, 50 FROM Scenes WHERE UnitID = %2")
                           .arg(zone)
                           .arg(u));
        }
    }
    for (int e = 0; e < 200; ++e)
        db.Execute(QStringLiteral("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (?, 1, ?, 0, 1, ?)"),
                   jet::Params{e, e, e % 256});
    for (int b = 0; b < 120; ++b)
        db.Execute(QStringLiteral("INSERT INTO Buttons (AccessoryID, Button, ID1, ID7) VALUES (?, ?, 255, 3)"), jet::Params{b / 8, b % 8});
    ProjectWorkspace().CommitTrans();
}

void BM_LargestShiftAndLeavePass(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.tav"));
    gAppPath = QStringLiteral(TAV_APP_DIR) + QLatin1Char('/');
    QFile::copy(gAppPath + QStringLiteral("mt_kpx.mdb"), path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    jet::Database db = jet::Workspace::Default().OpenDatabase(path);
    AttachCatalogTables(db);
    Fill(db);
    bool flags[9] = {true, true, true, true, true, true, true, true, false};
    for (auto _ : state) {
        // Unit 7 takes two addresses: it moves down to 2, the units 3..6 shift up behind it.
        state.PauseTiming();
        ProjectWorkspace().BeginTrans();
        state.ResumeTiming();
        const AddressPlan plan = PlanUnitModelChange(ReadUnitRows(db), 7, 7516, UnitListKind::Programmable);
        ApplyAddressPlan(db, plan);
        ApplyUnitModelChanges(db, flags);
        benchmark::DoNotOptimize(plan.renumberings.size());
        state.PauseTiming();
        ProjectWorkspace().Rollback();
        state.ResumeTiming();
    }
    db.Close();
}
BENCHMARK(BM_LargestShiftAndLeavePass)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
