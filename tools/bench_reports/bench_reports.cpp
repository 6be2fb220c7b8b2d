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
#include <QDate>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>

namespace {

// A copy of the template named `name` in the folder, opened with the catalogs linked.
bool OpenCopy(QTemporaryDir& dir, const QString& name, jet::Database& db) {
    const QString templ = QStringLiteral(TAV_APP_DIR "/mt_kpx.mdb");
    if (!QFile::exists(templ)) {
        std::fprintf(stderr, "bench_reports: %s missing; build the program folder first\n", qPrintable(templ));
        return false;
    }
    gAppPath = QStringLiteral(TAV_APP_DIR "/");
    resources::LoadStringTable(QStringLiteral(TAV_APP_DIR "/strings.txt"));
    const QString file = dir.filePath(name);
    QFile::remove(file);
    QFile::copy(templ, file);
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    db = ProjectWorkspace().OpenDatabase(file);
    AttachCatalogTables(db);
    return true;
}

// Prints what `select` chooses (everything when it is empty) to a PDF in the folder, once per
// iteration; the pages of the last as a counter.
void PrintToPdf(benchmark::State& state, QTemporaryDir& dir, const jet::Database& db,
                const std::function<void(reports::PrintSelection&)>& select = {}) {
    reports::ReportContext ctx;
    ctx.db = db;
    ctx.projectPath = dir.filePath(QStringLiteral("bench.tav"));
    ctx.citiesPath = QStringLiteral(TAV_APP_DIR "/CITIES.MDB");
    ctx.modelStrip = QImage(QStringLiteral(TAV_APP_DIR "/models.png"));
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("bench.pdf")));
        reports::PrinterCanvas canvas(printer);
        reports::ReportWriter w(canvas);
        reports::PrintSelection ps;
        if (select) {
            select(ps);
        } else {
            ps.OverviewSelected = ps.ProjectInfoOption = ps.AnyAccessorySelected = ps.PanelsSelected = true;
            ps.UnitSelected.fill(true);
            ps.AccessorySelected.fill(true);
            ps.ScheduleFeatureSelected.fill(true);
        }
        reports::RunPrint(w, ps, ctx, {});
        state.counters["pages"] = w.PagesEmitted();
    }
}

bool BuildProject(QTemporaryDir& dir, jet::Database& db) {
    if (!OpenCopy(dir, QStringLiteral("bench.tav"), db)) return false;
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
    if (!BuildProject(dir, db)) return state.SkipWithError("no template");
    PrintToPdf(state, dir, db);
}
BENCHMARK(BM_WholeReportToPdf)->Unit(benchmark::kMillisecond);

// The whole report of a project holding the most rows of each kind a File > Open lets through (twice
// what the system holds, which it opens and tells to be mended): 126 zones (48 on each of two units),
// 2142 presets, 368 buttons (16 on every accessory), four schedules of 120 events, an exception on
// every day, the full super sequence, 32 panels of 96 circuits. The goal is under 2 seconds, as for
// every report.
bool BuildMost(QTemporaryDir& dir, jet::Database& db) {
    if (!OpenCopy(dir, QStringLiteral("bench.tav"), db)) return false;
    WorkspaceTransaction tx;
    db.Execute(QStringLiteral("UPDATE Units SET Type = 6524, Zones = 24, Available = True, Name = 'Unit', ID1 = True, ID2 = True"));
    int zoneId = 0;
    for (int u = 1; u <= 8; ++u)
        for (int z = 1; z <= (u <= 2 ? 48 : 5); ++z) {
            db.Execute(QStringLiteral("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (?, ?, ?, 'Zone', 1)"), {++zoneId, u, z});
            for (int s = 1; s <= 17; ++s)
                db.Execute(QStringLiteral("INSERT INTO Presets (SceneID, ZoneID, Intensity) VALUES (?, ?, ?)"),
                           {(u - 1) * 17 + s, zoneId, (s * z) % 101});
        }
    db.Execute(QStringLiteral("UPDATE Accessories SET Type = 5, [Function] = 11, Name = 'Wallstation' WHERE Address < 16"));
    db.Execute(QStringLiteral("UPDATE Accessories SET Type = 1, [Function] = 1, Name = 'Interface' WHERE Address > 16"));
    for (int a = 1; a <= 24; ++a)
        for (int b = 1; b <= 16; ++b)
            if (a != 16) db.Execute(QStringLiteral("INSERT INTO Buttons (AccessoryID, Button, ID1, ID3) VALUES (?, ?, 255, 1)"), {a, b});
    for (int s = 1; s <= 4; ++s)
        for (int e = 0; e < 120; ++e)
            db.Execute(QStringLiteral("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (?, ?, ?, ?, ?, ?)"),
                       {e + 1, s, e < 80 ? 15 * e : e - 100, e < 80 ? 0 : 1 + e % 4, e % 42, e % 256});
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= 31; ++d)
            if (d <= QDate(2024, m, 1).daysInMonth())
                db.Execute(QStringLiteral("INSERT INTO Calendars ([Month], [Day], Schedule) VALUES (?, ?, ?)"), {m, d, (m + d) % 4 + 1});
    db.Execute(QStringLiteral("UPDATE SuperSequence SET Scene = 1, Units = 255, Dwell = 30 WHERE Event <= 60"));
    for (int p = 1; p <= 32; ++p) {
        db.Execute(QStringLiteral("INSERT INTO Panels (ID, Address, CircuitCount, PanelName) VALUES (?, ?, 48, 'Panel')"), {p, p});
        for (int d = 1; d <= 96; ++d)
            db.Execute(QStringLiteral("INSERT INTO Dimmers (Panel, Dimmer, LoadType, UnitID, ZoneID, CircuitNumber, CircuitName) "
                                      "VALUES (?, ?, 1, ?, ?, 'C', 'Circuit')"),
                       {p, d, 1 + d % 8, 1 + d % 96});
    }
    tx.Commit();
    return true;
}

void BM_WholeReportOfTheMostRowsTheOpenLetsThrough(benchmark::State& state) {
    QTemporaryDir dir;
    jet::Database db;
    if (!BuildMost(dir, db)) return state.SkipWithError("no template");
    PrintToPdf(state, dir, db);
}
BENCHMARK(BM_WholeReportOfTheMostRowsTheOpenLetsThrough)->Unit(benchmark::kMillisecond)->Iterations(3);

// The report of a project with many rows of one kind, far past what the system holds (a file changed
// outside the program): each section's time grows with its rows and no faster (the fitted complexity
// is printed as O(N)). Kinds: 0 zones of one unit, numbered out of order; 1 events of one schedule;
// 2 buttons of one wallstation; 3 super-sequence rows.
enum class Many { Zones, Events, Buttons, SuperSequence };

bool BuildMany(QTemporaryDir& dir, jet::Database& db, Many kind, int n) {
    if (!OpenCopy(dir, QStringLiteral("bench.tav"), db)) return false;
    WorkspaceTransaction tx;
    switch (kind) {
    case Many::Zones:
        db.Execute(QStringLiteral("UPDATE Units SET Type = 6524, Zones = 24, Available = True, Name = 'Unit' WHERE ID = 1"));
        // Numbered the way a changed file may hold them: every zone of one number, each taking the
        // next free line of its group.
        for (int z = 1; z <= n; ++z)
            db.Execute(QStringLiteral("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (?, 1, ?, 'Zone', 1)"), {z, z});
        break;
    case Many::Events:
        for (int e = 1; e <= n; ++e)
            db.Execute(QStringLiteral("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (?, 1, ?, 0, 3, 255)"),
                       {e % 30000, e % 1440});
        break;
    case Many::Buttons:
        db.Execute(QStringLiteral("UPDATE Accessories SET Type = 5, [Function] = 11, Name = 'Wallstation' WHERE Address = 1"));
        for (int b = 1; b <= n; ++b)
            db.Execute(QStringLiteral("INSERT INTO Buttons (AccessoryID, Button, ID1, ID3) VALUES (1, ?, 255, 1)"), QVariantList{b % 30000});
        break;
    case Many::SuperSequence:
        db.Execute(QStringLiteral("DELETE * FROM SuperSequence WHERE Event <> 61"));
        for (int e = 1; e <= n; ++e)
            db.Execute(QStringLiteral("INSERT INTO SuperSequence (Event, Scene, Units, Dwell) VALUES (?, 1, 255, 30)"), QVariantList{e % 30000 + 62});
        break;
    }
    tx.Commit();
    return true;
}

void BM_ReportSectionOfManyRows(benchmark::State& state, Many kind) {
    const int n = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    jet::Database db;
    if (!BuildMany(dir, db, kind, n)) return state.SkipWithError("no template");
    static const char* const kLabels[] = {"zones", "events", "buttons", "super-sequence rows"};
    state.SetLabel(kLabels[static_cast<int>(kind)]);
    PrintToPdf(state, dir, db, [kind](reports::PrintSelection& ps) {
        if (kind == Many::Zones) ps.UnitSelected[1] = true;
        if (kind == Many::Buttons) ps.AnyAccessorySelected = ps.AccessorySelected[1] = true;
        if (kind == Many::Events) ps.ScheduleFeatureSelected[0] = true;
        if (kind == Many::SuperSequence) ps.ScheduleFeatureSelected[3] = true;
    });
    state.SetComplexityN(n);
}
// Up to 32,000 rows, about what a 16-bit key holds.
#define TAV_MANY_ROWS(kind) \
    BENCHMARK_CAPTURE(BM_ReportSectionOfManyRows, kind, Many::kind)->RangeMultiplier(4)->Range(2000, 32000)->Unit(benchmark::kMillisecond)->Iterations(1)->Complexity(benchmark::oN)
TAV_MANY_ROWS(Zones);
TAV_MANY_ROWS(Events);
TAV_MANY_ROWS(Buttons);
TAV_MANY_ROWS(SuperSequence);
#undef TAV_MANY_ROWS

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
