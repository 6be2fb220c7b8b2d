// The accessory editor on the largest project: eight units (one of 24 zones), all fifteen
// wallstations with eight buttons each and all eight controllers with their relays. It measures a
// row change of the wallstation grid (button rows, function list, model panel) between two models,
// and drawing the button grid (which reads only memory).
//
//   QT_QPA_PLATFORM=offscreen bench_accessories [google-benchmark options]
#include "accessories/frmRemotes1.h"
#include "app/Globals.h"
#include "platform/forms.h"
#include "platform/jet/jet.h"
#include "project/Catalogs.h"
#include "project/ProjectGlobals.h"
#include "project/QTVKPX.h"

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// Set by main before the benchmarks run, since both use it without a null check; it must not be
// used after DestroyAll.
frmRemotes1* gForm = nullptr;

bool OpenLargestProject(QTemporaryDir& dir) {
    gAppPath = QStringLiteral(TAV_APP_DIR "/");
    const QString templ = gAppPath + QStringLiteral("mt_kpx.mdb");
    if (!QFile::exists(templ) || !QFile::exists(gAppPath + QStringLiteral("korvns.mdb"))) {
        std::fprintf(stderr, "bench_accessories: build the program folder first\n");
        return false;
    }
    gWorkCopyPath = dir.filePath(QStringLiteral("largest.tav"));
    QFile::copy(templ, gWorkCopyPath);
    // QFile::copy carries the template's permissions over, so a read-only template would give a
    // copy the updates below could not write to.
    QFile(gWorkCopyPath).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    gProjectDB = jet::Workspace::Default().OpenDatabase(gWorkCopyPath);
    AttachCatalogTables();
    jet::Database db = gProjectDB;
    // One transaction takes in all of the roughly 230 statements below, so they are committed once
    // and not one by one.
    jet::Workspace::Default().BeginTrans();
    db.Execute(QStringLiteral("UPDATE Units SET Type = 6524, Zones = 24, Name = 'Ballroom', Address = '1-3' WHERE ID = 1"));
    // Unit 1 has the address range 1-3, so rows 2 and 3 are marked -1 and get no zones of their
    // own.
    db.Execute(QStringLiteral("UPDATE Units SET Type = -1 WHERE ID = 2 OR ID = 3"));
    // Zone IDs run on across the units: unit 1 takes 1 to 24, unit 4 starts at 25 and unit 8 ends
    // at 64.
    int zoneId = 0;
    for (int z = 1; z <= 24; ++z)
        db.Execute(QStringLiteral("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (?, 1, ?, ?, 1)"), jet::Params{++zoneId, z, QStringLiteral("BALL %1").arg(z)});
    for (int u = 4; u <= 8; ++u) {
        db.Execute(QStringLiteral("UPDATE Units SET Type = 6508, Zones = 8, Name = ? WHERE ID = ?"), jet::Params{QStringLiteral("UNIT %1").arg(u), u});
        for (int z = 1; z <= 8; ++z)
            db.Execute(QStringLiteral("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (?, ?, ?, ?, 1)"), jet::Params{++zoneId, u, z, QStringLiteral("ZONE %1").arg(z)});
    }
    // Wallstations alternate between two eight-button models; controllers are shade controllers.
    for (int a = 1; a <= 15; ++a) {
        db.Execute(QStringLiteral("UPDATE Accessories SET Type = ?, [Function] = ? WHERE Address = ?"), jet::Params{a % 2 ? 5 : 35, a % 2 ? 13 : 15, a});
        // Odd addresses get eight button rows and even ones six, so a step between neighbouring
        // addresses also changes the number of rows: 8 * 8 + 7 * 6 = 106 in all.
        for (int b = 1; b <= (a % 2 ? 8 : 6); ++b)
            db.Execute(QStringLiteral("INSERT INTO Buttons (AccessoryID, Button, ID1, ID4) VALUES (?, ?, 255, 255)"), jet::Params{a, b});
    }
    // Address 16 is passed over and keeps what the template holds.
    for (int a = 17; a <= 24; ++a) {
        db.Execute(QStringLiteral("UPDATE Accessories SET Type = 1, [Function] = 82 WHERE Address = ?"), jet::Params{a});
        for (int b = 1; b <= 4; ++b)
            db.Execute(QStringLiteral("INSERT INTO Buttons (AccessoryID, Button, ID5) VALUES (?, ?, 4)"), jet::Params{a, b});
    }
    jet::Workspace::Default().CommitTrans();
    return true;
}

void BM_WallstationRowChange(benchmark::State& state) {
    int row = 0;
    for (auto _ : state) {
        // Qt signals a current-row change only when the index differs, so selecting the same row
        // each pass would measure nothing.
        row = row == 0 ? 1 : 0;  // the two rows hold different models
        gForm->tdbgridRemotes->setCurrentIndex(gForm->remotesModel()->index(row, 2));
        benchmark::DoNotOptimize(gForm->buttonsModel()->rowCount());
    }
}
BENCHMARK(BM_WallstationRowChange)->Unit(benchmark::kMillisecond);

void BM_PaintButtonGrid(benchmark::State& state) {
    // The row is chosen before the loop, so loading its buttons stays out of the measured time.
    gForm->tdbgridRemotes->setCurrentIndex(gForm->remotesModel()->index(0, 1));
    for (auto _ : state) {
        // grab() renders the widget at once, so the painting falls inside the timed pass without
        // an event loop.
        QPixmap shot = gForm->tdbGridButtons->grab();
        benchmark::DoNotOptimize(shot);
    }
}
BENCHMARK(BM_PaintButtonGrid)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The platform must be set before QApplication is constructed, which reads it to load its
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!OpenLargestProject(dir)) return 1;
    SetFormDataSources(QStringLiteral("frmRemotes1"));
    gForm = forms::Forms::Get<frmRemotes1>(QStringLiteral("frmRemotes1"));
    if (!gForm) return 1;
    gForm->resize(1100, 700);
    gForm->show();
    gForm->Form_Activate();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The forms go while the database is still open, and the database closes before the temporary
    // folder is deleted on return.
    forms::Forms::DestroyAll();
    gProjectDB.Close();
    return 0;
}
