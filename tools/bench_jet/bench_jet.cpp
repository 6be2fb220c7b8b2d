// The database layer on the largest project: 8 units of 8 zones, 17 scenes each with every preset,
// 24 accessories of 8 buttons each, 32 panels of 32 circuits, four schedules of 60 events, a calendar
// with an exception on every day, a full super sequence. It opens the project (the layer's
// own open, and File > Open's whole reading of the file; the goal for the latter is 20 ms), opens it
// with every schedule at the most events a project keeps, each with a value to mend, runs the
// queries the editors run most and saves it by compaction; and it translates chains of one operator
// of growing length, as a crafted stored query may hold, to show they cost time linear in their length.
//
//   bench_jet [google-benchmark options]   (the template and catalog come from the program folder)
#include "app/Globals.h"
#include "platform/files.h"
#include "platform/jet/jet.h"
#include "platform/ui.h"
#include "project/ProjectCheck.h"
#include "project/ProjectFiles.h"
#include "project/ProjectGlobals.h"
#include "tools/benchsupport/CraftedFiles.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sys/xattr.h>
#include <time.h>

namespace {

jet::Workspace& Ws() { return jet::Workspace::Default(); }

struct Project {
    QTemporaryDir dir;
    QString file;      // the saved project
    QString catalog;
    bool ok = false;

    Project() {
        const QString app = TAV_APP_DIR;
        catalog = app + "/korvns.mdb";
        const QString templ = app + "/mt_kpx.mdb";
        if (!QFile::exists(templ) || !QFile::exists(catalog)) {
            std::fprintf(stderr, "bench_jet: %s or korvns.mdb missing; build the program folder first\n", qPrintable(templ));
            return;
        }
        file = dir.filePath("largest.tav");
        QFile::copy(templ, file);
        QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        jet::Database db = Ws().OpenDatabase(file);
        Ws().BeginTrans();
        for (const char* t : {"Zones", "Presets", "Buttons", "Panels", "Dimmers", "Events", "Calendars"})
            db.Execute(QString("DELETE * FROM [%1]").arg(t));
        int zoneId = 0;
        for (int u = 1; u <= 8; ++u) {
            db.Execute("UPDATE Units SET Type = 6508, Zones = 8, Available = True, Name = ? WHERE ID = ?",
                       {QString("UNIT %1").arg(u), u});
            for (int z = 1; z <= 8; ++z)
                db.Execute("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (?, ?, ?, ?, 1)",
                           {++zoneId, u, z, QString("ZONE %1").arg(z)});
        }
        db.Execute("INSERT INTO Presets (SceneID, ZoneID, Intensity) SELECT Scenes.ID, Zones.ID, 50 FROM Scenes INNER "
                   "JOIN Zones ON Scenes.UnitID = Zones.UnitID");
        db.Execute("UPDATE Accessories SET Type = 1, [Function] = 13");
        for (int a = 1; a <= 24; ++a)
            for (int b = 1; b <= 8; ++b)
                db.Execute("INSERT INTO Buttons (AccessoryID, Button, ID1, ID2) VALUES (?, ?, 255, 3)", {a, b});
        for (int p = 1; p <= 32; ++p) {
            db.Execute("INSERT INTO Panels (ID, Address, CircuitCount, PanelName) VALUES (?, ?, 32, ?)",
                       {p, p, QString("PANEL %1").arg(p)});
            for (int c = 1; c <= 32; ++c)
                db.Execute("INSERT INTO Dimmers (Panel, Dimmer, LoadType, UnitID, ZoneID) VALUES (?, ?, 1, ?, ?)",  // a zone of its unit's
                           {p, c, (c - 1) % 8 + 1, (c - 1) % 8 * 8 + (c - 1) / 8 % 8 + 1});
        }
        for (int s = 1; s <= 4; ++s)
            for (int e = 1; e <= 60; ++e)
                db.Execute("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (?, ?, ?, ?, 3, 255)",
                           {e, s, e % 5 == 0 ? e : e * 20, e % 5 == 0 ? 2 : 0});
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= QDate(2000, m, 1).daysInMonth(); ++d)
                db.Execute("INSERT INTO Calendars ([Month], [Day], Schedule) VALUES (?, ?, ?)", {m, d, (m + d) % 4 + 1});
        db.Execute("UPDATE SuperSequence SET Scene = 1, Units = 255, Dwell = 30 WHERE Event <= 60");
        Ws().CommitTrans();
        db.Close();
        ok = true;
    }
};

Project& Largest() {
    static Project p;
    return p;
}

// Opens a working copy the way a project is opened: copy, open, link the nine catalog tables.
jet::Database OpenWorkingCopy(const QString& working) {
    QFile::remove(working);
    QFile::copy(Largest().file, working);
    jet::Database db = Ws().OpenDatabase(working);
    for (const char* t : {"Korvans", "Remotes", "Functions", "RemoteFunction", "LoadTypes", "CSLoadType", "Interfaces",
                          "InterfaceFunction", "BtnGroupDisplay"}) {
        jet::TableDef td = db.CreateTableDef(t, ";DATABASE=" + Largest().catalog, t);
        db.AppendTableDef(td);
    }
    return db;
}

void BM_OpenProject(benchmark::State& state) {
    if (!Largest().ok) return state.SkipWithError("no template");
    const QString working = Largest().dir.filePath("work.tav");
    for (auto _ : state) {
        jet::Database db = OpenWorkingCopy(working);
        benchmark::DoNotOptimize(db.Lookup("SELECT FileType FROM SysData"));
        db.Close();
    }
}
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond);

// File > Open after its dialog: the file read into a working copy, checked, brought up to date and
// made the open project with the catalogs linked.
void BM_OpenProjectFile(benchmark::State& state) {
    if (!Largest().ok) return state.SkipWithError("no template");
    gAppPath = QStringLiteral(TAV_APP_DIR "/");
    gTemplatePath = gAppPath + QStringLiteral("mt_kpx.mdb");
    gWorkDir = Largest().dir.filePath("work") + QLatin1Char('/');
    int refused = 0;
    ui::SetPromptHandler([&](const ui::Prompt& p) {
        ++refused;
        std::fprintf(stderr, "bench_jet: %s\n", qPrintable(p.text));
        return ui::Answer{};
    });
    for (auto _ : state)
        if (OpenProjectFile(Largest().file) != OpenOutcome::Opened) return state.SkipWithError("the project was not opened");
    CloseProjectForExit();
    if (refused) state.SkipWithError("the open asked or told something");
}
BENCHMARK(BM_OpenProjectFile)->Unit(benchmark::kMillisecond);

// File > Open of the most a project keeps of its largest table: the largest project with every
// schedule at the 6000 events a project keeps in one, each event with a time of day no clock has, so
// that the open tells every one of them: a time the field holds (0), or one past what the field holds,
// which the reading keeps as it came (1). The goal: opened and told, never refused for its time.
void BM_OpenEveryScheduleAtItsMost(benchmark::State& state) {
    if (!Largest().ok) return state.SkipWithError("no template");
    const bool pastTheField = state.range(0) == 1;
    state.SetLabel(pastTheField ? "times past their field" : "times out of range");
    gAppPath = QStringLiteral(TAV_APP_DIR "/");
    gTemplatePath = gAppPath + QStringLiteral("mt_kpx.mdb");
    gWorkDir = Largest().dir.filePath("work") + QLatin1Char('/');
    const QString path = Largest().dir.filePath(QStringLiteral("kept.tav"));
    QFile::remove(path);
    QFile::copy(Largest().file, path);
    if (const QString why = CraftFile(path, QStringLiteral("DELETE FROM Events; WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 "
                                                           "FROM n WHERE i < 29999) INSERT INTO Events ([Index], Schedule, [Time], "
                                                           "Type, CommandID, DeviceID) SELECT i / 5 + 1, i % 5, %1, 0, 3, 255 FROM n")
                                                .arg(pastTheField ? 100000 : 1500));
        !why.isEmpty())
        return state.SkipWithError(qPrintable(why));
    QString told;
    ui::SetPromptHandler([&](const ui::Prompt& p) {
        told = p.text;
        return ui::Answer{};
    });
    bool asMeant = true;
    for (auto _ : state) {
        told.clear();
        asMeant = OpenProjectFile(path) == OpenOutcome::Opened && told.contains(QStringLiteral("(and 29997 more)"));
        if (!asMeant) break;
    }
    CloseProjectForExit();
    QFile::remove(path);
    if (!asMeant) state.SkipWithError(qPrintable("not opened and told; the open told: " + told));
}
BENCHMARK(BM_OpenEveryScheduleAtItsMost)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// The check of everything the project holds against what the system takes, as the open and each
// transfer run it (a part of BM_OpenProjectFile's time).
void BM_CheckProject(benchmark::State& state) {
    if (!Largest().ok) return state.SkipWithError("no template");
    jet::Database db = OpenWorkingCopy(Largest().dir.filePath("check.tav"));
    for (auto _ : state) {
        const fields::Findings found = fields::CheckProject(db, fields::Door::Open);
        if (!found.Clean()) return state.SkipWithError(qPrintable(found.Named(false)));
    }
    db.Close();
}
BENCHMARK(BM_CheckProject)->Unit(benchmark::kMillisecond);

// File > Open of the largest project crafted each of the costliest ways a file can be (the label
// names it): opened or refused in words as the program means to, the goal within a second each.
void BM_OpenCraftedFile(benchmark::State& state) {
    if (!Largest().ok) return state.SkipWithError("no template");
    const std::vector<CraftedShape> shapes = CostlyShapes();
    const CraftedShape& shape = shapes.at(size_t(state.range(0)));
    state.SetLabel(shape.what);
    gAppPath = QStringLiteral(TAV_APP_DIR "/");
    gTemplatePath = gAppPath + QStringLiteral("mt_kpx.mdb");
    gWorkDir = Largest().dir.filePath("work") + QLatin1Char('/');
    const QString path = Largest().dir.filePath(QStringLiteral("crafted%1.tav").arg(state.range(0)));
    QFile::remove(path);
    QFile::copy(Largest().file, path);
    if (const QString why = CraftFile(path, shape.crafted); !why.isEmpty()) return state.SkipWithError(qPrintable(why));
    if (shape.then) shape.then(path);
    QString told;
    ui::SetPromptHandler([&](const ui::Prompt& p) {
        told = p.text;
        return ui::Answer{};
    });
    const OpenOutcome meant = shape.refusal.isEmpty() ? OpenOutcome::Opened : OpenOutcome::Rejected;
    bool asMeant = true;
    for (auto _ : state) {
        told.clear();
        asMeant = OpenProjectFile(path) == meant && (meant == OpenOutcome::Opened ? told.isEmpty() : told.startsWith(path + shape.refusal));
        if (!asMeant) break;
    }
    CloseProjectForExit();
    QFile::remove(path);
    if (!asMeant) state.SkipWithError(qPrintable("not as meant; the open told: " + told));
}
BENCHMARK(BM_OpenCraftedFile)->DenseRange(0, int(CostlyShapes().size()) - 1)->Unit(benchmark::kMillisecond)->Iterations(3);

// One pass of what the editors run most: unit grid, a unit's zones and scenes, a scene's presets
// found by zone and edited, the schedule of the day, a panel's circuits, the scene report join.
void BM_EditorQueries(benchmark::State& state) {
    if (!Largest().ok) return state.SkipWithError("no template");
    jet::Database db = OpenWorkingCopy(Largest().dir.filePath("edit.tav"));
    int unit = 0;
    for (auto _ : state) {
        unit = unit % 8 + 1;
        jet::Recordset units = db.OpenRecordset("UnitsInSystem");
        units.MoveLast();
        jet::Recordset zones = db.OpenRecordset("SELECT * FROM Zones WHERE UnitID = " + QString::number(unit) + " ORDER BY Zone");
        jet::Recordset scenes = db.OpenRecordset("SELECT * From Scenes WHERE UnitID = " + QString::number(unit) + " ORDER BY Scene");
        const int sceneId = scenes.Value("ID").toInt();
        jet::Recordset presets = db.OpenRecordset("SELECT * FROM Presets, Zones, Presets INNER JOIN Zones ON Presets.ZoneID = "
                                                  "Zones.ID WHERE SceneID = " + QString::number(sceneId) + " ORDER BY ZoneID");
        presets.FindFirst("Zone= 3");
        presets.Edit();
        presets.SetValue("Intensity", 75);
        presets.Update();
        jet::Recordset events = db.OpenRecordset("SELECT * FROM Events WHERE SCHEDULE = 1 AND Type = 0 ORDER BY Type,Time ");
        events.MoveLast();
        jet::Recordset dimmers = db.OpenRecordset("SELECT * FROM Dimmers WHERE Panel = " + QString::number(unit) + " ORDER BY Dimmer");
        dimmers.MoveLast();
        jet::Recordset report = db.OpenRecordset(
            "SELECT Scene, Scenes.Name, Fade, Zone, Intensity, LoadType FROM Zones INNER JOIN (Scenes INNER JOIN Presets ON "
            "Scenes.ID = Presets.SceneID) ON Zones.ID = Presets.ZoneID WHERE Scenes.UnitID = " + QString::number(unit),
            jet::dbOpenSnapshot);
        report.MoveLast();
        db.Execute("UPDATE Scenes SET Fade = 5 WHERE ID = " + QString::number(sceneId));
        benchmark::DoNotOptimize(report.RecordCount());
    }
    db.Close();
}
BENCHMARK(BM_EditorQueries)->Unit(benchmark::kMillisecond);

// Walking the whole Dimmers table and finding the last circuit by criteria.
void BM_DimmerTableScanAndFind(benchmark::State& state) {
    if (!Largest().ok) return state.SkipWithError("no template");
    jet::Database db = OpenWorkingCopy(Largest().dir.filePath("scan.tav"));
    for (auto _ : state) {
        jet::Recordset rs = db.OpenRecordset("Dimmers", jet::dbOpenDynaset);
        long n = 0;
        while (!rs.AtEOF()) {
            n += rs.Value("ZoneID").toInt();
            rs.MoveNext();
        }
        rs.FindFirst("Panel = 32 AND Dimmer = 32");
        benchmark::DoNotOptimize(n);
    }
    db.Close();
}
BENCHMARK(BM_DimmerTableScanAndFind)->Unit(benchmark::kMillisecond);

// Saving: unlink, close, compact the working copy onto a new project file.
void BM_SaveByCompaction(benchmark::State& state) {
    if (!Largest().ok) return state.SkipWithError("no template");
    const QString working = Largest().dir.filePath("save.tav");
    const QString target = Largest().dir.filePath("saved.tav");
    QFile::remove(working);
    QFile::copy(Largest().file, working);
    for (auto _ : state) {
        QFile::remove(target);
        Ws().CompactDatabase(working, target);
    }
    state.counters["bytes"] = double(QFile(target).size());
}
BENCHMARK(BM_SaveByCompaction)->Unit(benchmark::kMillisecond);

// The whole of a save onto the project's own file: the working copy compacted into a new file beside
// it, the previous file kept as the backup, the new file put in its place keeping everything the file
// was (owner, group, mode, and with range(0) an access list and an extended attribute of the user's).
void BM_SaveOntoTheProjectsFile(benchmark::State& state) {
    if (!Largest().ok) return state.SkipWithError("no template");
    const QString working = Largest().dir.filePath("onto.tav");
    const QString target = Largest().dir.filePath("own.tav");
    const QString backup = Largest().dir.filePath("own.BAK");
    QFile::remove(working);
    QFile::copy(Largest().file, working);
    QFile::remove(target);
    QFile::copy(Largest().file, target);
    const QByteArray file = QFile::encodeName(target);
    if (state.range(0) != 0) {
        // user::rw- user:<nobody>:rw- group::r-- mask::rw- other::---, as `setfacl -m u:65534:rw` leaves it.
        const unsigned char acl[] = {2, 0, 0, 0,  1, 0, 6, 0, 255, 255, 255, 255,  2, 0, 6, 0, 0xfe, 0xff, 0, 0,
                                     4, 0, 4, 0, 255, 255, 255, 255,  16, 0, 6, 0, 255, 255, 255, 255,
                                     32, 0, 0, 0, 255, 255, 255, 255};
        if (::setxattr(file.constData(), "system.posix_acl_access", acl, sizeof acl, 0) != 0 ||
            ::setxattr(file.constData(), "user.note", "shared with the lighting crew", 29, 0) != 0)
            return state.SkipWithError("this disk keeps no access lists or extended attributes");
    }
    for (auto _ : state) {
        const QString fresh = Largest().dir.filePath("~tavsave.tmp");
        QFile::remove(fresh);
        Ws().CompactDatabase(working, fresh);
        const QString why = files::PutInPlace(fresh, target, backup);
        if (!why.isEmpty()) return state.SkipWithError(qPrintable(why));
    }
    char value[64] = {};
    if (state.range(0) != 0 && ::getxattr(file.constData(), "user.note", value, sizeof value) != 29)
        return state.SkipWithError("the save lost the file's attribute");
}
BENCHMARK(BM_SaveOntoTheProjectsFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// How late a work bound stops the costliest work a file can ask for: every row a text as long as the
// engine takes, matched against a pattern as long as it takes, built to cost the most (a few engine
// instructions each). "late_ms" is how far past its processor time the bound stopped it, the goal a
// tenth of the bound at most; "match_ms" what one such match costs.
void BM_BoundStopsTheCostliestWork(benchmark::State& state) {
    QTemporaryDir dir;
    jet::Database db = Ws().CreateDatabase(dir.filePath("costly.tav"));
    db.Execute("CREATE TABLE T (n LONG, s MEMO)");
    Ws().BeginTrans();
    for (int k = 0; k < 200; ++k) db.Execute("INSERT INTO T (n, s) VALUES (?, ?)", {k, QString(16'000, QChar('a'))});
    Ws().CommitTrans();
    const QString costly = "SELECT Count(*) FROM T AS a, T AS b WHERE a.s LIKE '*" + QString(48, QChar('a')) + "b'";
    constexpr qint64 kBudgetMs = 200;
    const auto cpuMs = [] {
        timespec ts {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) * 1000 + double(ts.tv_nsec) / 1e6;
    };
    double late = 0;
    for (auto _ : state) {
        jet::WorkBound bound({qint64(1) << 50, kBudgetMs, qint64(1) << 50});
        const double start = cpuMs();
        try {
            db.Lookup(costly);
        } catch (const jet::Error&) {
        }
        late = std::max(late, cpuMs() - start - double(kBudgetMs));
    }
    const double start = cpuMs();
    db.Lookup("SELECT Count(*) FROM T WHERE s LIKE '*" + QString(48, QChar('a')) + "b'");
    state.counters["late_ms"] = late;
    state.counters["match_ms"] = (cpuMs() - start) / 200;
    db.Close();
}
BENCHMARK(BM_BoundStopsTheCostliestWork)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TranslateSql(benchmark::State& state) {
    const QString sql =
        "SELECT DISTINCTROW Zones.Zone, Zones.UnitID, Zones.LoadType, Scenes.Scene, Scenes.Fade, Presets.Intensity FROM "
        "Zones INNER JOIN (Units INNER JOIN (Scenes INNER JOIN Presets ON Scenes.ID = Presets.SceneID) ON Units.ID = "
        "Scenes.UnitID) ON (Units.ID = Zones.UnitID) AND (Zones.ID = Presets.ZoneID) WHERE Units.ID = 3";
    for (auto _ : state) benchmark::DoNotOptimize(jet::TranslateSql(sql));
}
BENCHMARK(BM_TranslateSql)->Unit(benchmark::kMicrosecond);

// Chains of one operator of growing length, as a crafted stored query may hold: the time and the
// text grow as the chain does (the fitted complexity is N; "bytes_per_term" stays flat).
template <const char* Op>
void BM_TranslateChain(benchmark::State& state) {
    QStringList terms;
    for (int k = 0; k < state.range(0); ++k) terms << QString("(Zone + %1)").arg(k % 100);
    const QString sql = "SELECT * FROM Zones WHERE " + terms.join(QLatin1String(Op));
    qsizetype size = 0;
    for (auto _ : state) {
        const QString out = jet::TranslateSql(sql);
        size = out.size();
        benchmark::DoNotOptimize(size);
    }
    state.SetComplexityN(state.range(0));
    state.counters["bytes_per_term"] = double(size) / double(state.range(0));
}
constexpr char kXor[] = " XOR ";
constexpr char kOr[] = " OR ";
constexpr char kAnd[] = " AND ";
constexpr char kPlus[] = " + ";
BENCHMARK_TEMPLATE(BM_TranslateChain, kXor)->RangeMultiplier(4)->Range(16, 16 << 10)->Complexity()->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_TranslateChain, kOr)->RangeMultiplier(4)->Range(16, 16 << 10)->Complexity()->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_TranslateChain, kAnd)->RangeMultiplier(4)->Range(16, 16 << 10)->Complexity()->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_TranslateChain, kPlus)->RangeMultiplier(4)->Range(16, 16 << 10)->Complexity()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // File > Open makes the program's windows' state (its common dialog, the caption): off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
