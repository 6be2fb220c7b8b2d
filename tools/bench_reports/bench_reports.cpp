// The whole report of the largest project a system allows, printed to PDF: eight 24-zone units with
// every preset, fifteen wallstations and eight interfaces with buttons, five schedules of 60 events,
// eight power panels of 48 circuits. The goal is under 2 seconds a report.
//
//   bench_reports [google-benchmark options]   (the template and catalogs come from the program folder)
#include "app/Globals.h"
#include "platform/jet/jet.h"
#include "platform/resources.h"
#include "project/Catalogs.h"
#include "project/ProjectGlobals.h"
#include "reports/PrintRun.h"

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

bool BuildProject(QTemporaryDir& dir, jet::Database& db) {
    const QString templ = QStringLiteral(TAV_APP_DIR "/mt_kpx.mdb");
    if (!QFile::exists(templ)) {
        std::fprintf(stderr, "bench_reports: %s missing; build the program folder first\n", qPrintable(templ));
        return false;
    }
    gAppPath = QStringLiteral(TAV_APP_DIR "/");
    resources::LoadStringTable(QStringLiteral(TAV_APP_DIR "/strings.txt"));
    const QString file = dir.filePath(QStringLiteral("bench.tav"));
    QFile::copy(templ, file);
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    db = ProjectWorkspace().OpenDatabase(file);
    AttachCatalogTables(db);
    WorkspaceTransaction tx;
    db.Execute(QStringLiteral("UPDATE Units SET Type = 6524, Zones = 24, Available = True, Name = 'Unit', ID1 = True, ID2 = True"));
    for (int u = 1; u <= 8; ++u)
        for (int z = 1; z <= 24; ++z) {
            db.Execute(QStringLiteral("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (?, ?, ?, 'Zone', 1)"),
                       {u * 100 + z, u, z});
            for (int s = 1; s <= 17; ++s)
                db.Execute(QStringLiteral("INSERT INTO Presets (SceneID, ZoneID, Intensity) VALUES (?, ?, ?)"),
                           {(u - 1) * 17 + s, u * 100 + z, (s * z) % 101});
        }
    db.Execute(QStringLiteral("UPDATE Accessories SET Type = 5, Function = 11, Name = 'Wallstation' WHERE Address < 16"));
    db.Execute(QStringLiteral("UPDATE Accessories SET Type = 1, Function = 1, Name = 'Interface' WHERE Address > 16"));
    for (int a = 1; a <= 24; ++a)
        for (int b = 1; b <= 8; ++b)
            if (a != 16) db.Execute(QStringLiteral("INSERT INTO Buttons (AccessoryID, Button, ID1, ID3) VALUES (?, ?, 255, 1)"), {a, b});
    for (int s = 0; s < 5; ++s)
        for (int e = 0; e < 60; ++e)
            db.Execute(QStringLiteral("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (?, ?, ?, ?, ?, ?)"),
                       {e + 1, s, e < 40 ? 30 * e : e - 50, e < 40 ? 0 : 1 + e % 4, e % 42, e % 256});
    for (int p = 1; p <= 8; ++p) {
        db.Execute(QStringLiteral("INSERT INTO Panels (ID, Address, CircuitCount, PanelName) VALUES (?, ?, 48, 'Panel')"), {p, p});
        for (int d = 1; d <= 48; ++d)
            db.Execute(QStringLiteral("INSERT INTO Dimmers (Panel, Dimmer, LoadType, UnitID, ZoneID, CircuitNumber, CircuitName) "
                                      "VALUES (?, ?, 1, ?, ?, 'C', 'Circuit')"),
                       {p, d, 1 + d % 8, (1 + d % 8) * 100 + 1 + d % 24});
    }
    tx.Commit();
    return true;
}

void BM_WholeReportToPdf(benchmark::State& state) {
    QTemporaryDir dir;
    jet::Database db;
    if (!BuildProject(dir, db)) {
        state.SkipWithError("no template");
        return;
    }
    reports::ReportContext ctx;
    ctx.db = db;
    ctx.projectPath = dir.filePath(QStringLiteral("bench.tav"));
    ctx.citiesPath = QStringLiteral(TAV_APP_DIR "/CITIES.MDB");
    ctx.modelStrip = QImage(QStringLiteral(TAV_APP_DIR "/models.png"));
    int pages = 0;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("bench.pdf")));
        reports::PrinterCanvas canvas(printer);
        reports::ReportWriter w(canvas);
        reports::PrintSelection ps;
        ps.OverviewSelected = ps.ProjectInfoOption = ps.AnyAccessorySelected = ps.PanelsSelected = true;
        ps.UnitSelected.fill(true);
        ps.AccessorySelected.fill(true);
        ps.ScheduleFeatureSelected.fill(true);
        reports::RunPrint(w, ps, ctx, {});
        pages = w.PagesEmitted();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_WholeReportToPdf)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
