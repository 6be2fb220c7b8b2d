// Compiling the largest project into the image: 8 units of 8 zones with every scene named, 24
// accessories, 16 panels, four schedules of 60 events, a calendar exception on every day, a full
// super sequence, wallstation control, a location with daylight saving. Each pass builds every
// block, writes the twelve block files and merges them into the image, as a transfer does.
//
//   bench_transfer [google-benchmark options]   (template and libhorarium.so from the program folder)
#include "horarium/binding/HorariumLibrary.h"
#include "link/Devices.h"
#include "link/SerialComm.h"
#include "platform/jet/jet.h"
#include "platform/ui.h"
#include "project/Catalogs.h"
#include "project/ProjectGlobals.h"
#include "scenes/LevelCodes.h"
#include "shell/Globals.h"
#include "tools/benchsupport/LinkSettings.h"
#include "tools/benchsupport/TimeClockRows.h"
#include "tools/benchsupport/TransferPrompts.h"
#include "transfer/BlockFiles.h"
#include "transfer/Compil.h"
#include "transfer/Compiler.h"
#include "transfer/TransferFlags.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

jet::Workspace& Ws() { return jet::Workspace::Default(); }

struct Project {
    QTemporaryDir dir;
    jet::Database db;
    std::unique_ptr<horarium::HorariumLibrary> library;
    bool ok = false;

    Project() {
        const QString app = TAV_APP_DIR;
        const QString templ = app + "/mt_kpx.mdb";
        if (!QFile::exists(templ) || !QFile::exists(app + "/libhorarium.so")) {
            std::fprintf(stderr, "bench_transfer: %s or libhorarium.so missing; build the program folder first\n", qPrintable(templ));
            return;
        }
        library = std::make_unique<horarium::HorariumLibrary>(app);
        const QString file = dir.filePath("largest.tav");
        QFile::copy(templ, file);
        QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        db = Ws().OpenDatabase(file);
        Ws().BeginTrans();
        int zoneId = 0;
        for (int u = 1; u <= 8; ++u) {
            db.Execute("UPDATE Units SET Type = 7508, Zones = 8, Available = True, Name = ? WHERE ID = ?",
                       {QString("UNIT NUMBER %1 OF THE HALL").arg(u), u});
            for (int z = 1; z <= 8; ++z)
                db.Execute("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (?, ?, ?, ?, 1)",
                           {++zoneId, u, z, QString("ZONE %1").arg(z)});
        }
        db.Execute("UPDATE Scenes SET Name = 'SCENE ' & Scene");
        db.Execute("INSERT INTO Presets (SceneID, ZoneID, Intensity) SELECT Scenes.ID, Zones.ID, 50 FROM Scenes INNER "
                   "JOIN Zones ON Scenes.UnitID = Zones.UnitID");
        // Wallstations that report code 2, controllers that report 112.
        db.Execute("UPDATE Accessories SET Address = ID, Type = 3, [Function] = 12 WHERE ID < 16");
        db.Execute("UPDATE Accessories SET Address = ID, Type = 4, [Function] = 87 WHERE ID > 16");
        for (int a = 1; a <= 24; ++a)
            for (int b = 1; b <= 4; ++b)
                if (a != 16) db.Execute("INSERT INTO Buttons (AccessoryID, Button, ID1, ID2) VALUES (?, ?, 255, 3)", {a, b});
        // Sixteen panels of four circuits keep the paced transfer to seconds: every circuit costs
        // two commands and three 100 ms pauses.
        for (int p = 1; p <= 16; ++p)
            for (int c = 1; c <= 4; ++c)
                db.Execute("INSERT INTO Dimmers (Panel, Dimmer, LoadType, UnitID, ZoneID) VALUES (?, ?, 1, ?, ?)",
                           {p, c, (c - 1) % 8 + 1, (c - 1) % 64 + 1});
        FillTimeClockRows(db);
        Ws().CommitTrans();
        ok = true;
    }
};

Project& Largest() {
    static Project p;
    return p;
}

transfer::CompileInputs Everything() {
    transfer::CompileInputs in;
    in.timeFeatures.fill(true);
    in.unitNames = true;
    in.fileName = true;
    in.revisionReply = [] { return QStringLiteral(":V\r\n:v 04 02 10 \r\nOK\r\n"); };
    in.fileNameText = QStringLiteral("C:\\Jobs\\Largest.tav");
    in.sun = transfer::LibrarySun(*Largest().library);
    return in;
}

// The blocks alone, from the database to bytes.
void BM_CompileBlocks(benchmark::State& state) {
    if (!Largest().ok) return state.SkipWithError("no template");
    const transfer::CompileInputs in = Everything();
    for (auto _ : state) {
        transfer::CompileResult result = transfer::CompileBlocks(Largest().db, in);
        if (!result.Failed().isEmpty()) return state.SkipWithError("a block failed");
        benchmark::DoNotOptimize(result.images.size());
    }
}
BENCHMARK(BM_CompileBlocks)->Unit(benchmark::kMillisecond);

#define ONE(name, call)                                                  \
    void BM_##name(benchmark::State& state) {                            \
        if (!Largest().ok) return state.SkipWithError("no template");    \
        for (auto _ : state) benchmark::DoNotOptimize(call);             \
    }                                                                    \
    BENCHMARK(BM_##name)->Unit(benchmark::kMicrosecond);
ONE(T24, transfer::BuildT24Block(Largest().db, true, true).blocks.size())
ONE(Sch, transfer::BuildScheduleBlocks(Largest().db, true).blocks.size())
ONE(Rise, transfer::BuildRiseSetBlocks(Largest().db, transfer::LibrarySun(*Largest().library)).blocks.size())
ONE(Cal, transfer::BuildCalendarBlock(Largest().db).blocks.size())
ONE(Unit, transfer::BuildUnitNameBlock(Largest().db).blocks.size())
ONE(Zone, transfer::BuildZoneNameBlock(Largest().db).blocks.size())
ONE(Scene, transfer::BuildSceneNameBlock(Largest().db).blocks.size())
ONE(Week, transfer::BuildWeekMapBlock(Largest().db, true).blocks.size())
ONE(Sup, transfer::BuildSuperSequenceBlock(Largest().db, nullptr).blocks.size())

// The whole compile of a transfer: blocks, the twelve block files, the merged image.
void BM_CompileToImage(benchmark::State& state) {
    if (!Largest().ok) return state.SkipWithError("no template");
    const transfer::CompileInputs in = Everything();
    const QString folder = Largest().dir.filePath("work");
    QDir().mkpath(folder);
    for (auto _ : state) {
        transfer::DeleteBlockFiles(folder);
        const transfer::CompileResult result = transfer::CompileBlocks(Largest().db, in);
        for (const transfer::BlockImage& image : result.images)
            transfer::WriteBlockFile(folder, *Largest().library, image, QStringLiteral("C:\\Jobs\\Largest.tav"));
        const QString image = transfer::MergeImage(folder);
        if (image.isEmpty()) return state.SkipWithError("no image");
    }
    state.counters["image lines"] = static_cast<double>(transfer::ImageLines(folder + "/Tavinor.X").size());
}
BENCHMARK(BM_CompileToImage)->Unit(benchmark::kMillisecond);

// The characters a devsim log shows in each direction.
void CountLogCharacters(const QString& log, qint64& toDevice, qint64& fromDevice) {
    toDevice = fromDevice = 0;
    for (const QString& line : log.split(QLatin1Char('\n'))) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() < 3) continue;
        const QString text = line.section(QLatin1Char(' '), 3);
        if (parts[2] == QLatin1String("<")) {
            toDevice += text.size() + 2;  // the line and its CR LF
        } else if (parts[2] == QLatin1String(">")) {
            QString plain = text;
            plain.replace(QRegularExpression(QStringLiteral("\\\\x[0-9a-f]{2}|\\\\.")), QStringLiteral("."));
            fromDevice += plain.size();
        }
    }
}

// The whole transfer of the largest project to the simulator paced at 9600 baud over telnet, against
// what the line allows: characters both ways at 10 bits each, plus the 100 ms panel pauses.
void BM_PacedTransfer(benchmark::State& state) {
    if (!Largest().ok) return state.SkipWithError("no template");
    QTemporaryDir simDir;
    QJsonArray units, accessories, panels;
    for (int u = 1; u <= 8; ++u) units.append(QJsonObject{{"address", u}, {"family", 75}, {"zones", 8}, {"rev", 120}});
    for (int a = 1; a <= 24; ++a)
        if (a != 16)
            accessories.append(QJsonObject{{"address", a}, {"code", a < 16 ? 2 : 112}, {"firstByte", 0}, {"rru", QJsonArray{0, 0}}});
    for (int p = 1; p <= 16; ++p) panels.append(QJsonObject{{"address", p}, {"status", 0}});
    const QJsonObject simState{{"device", QJsonObject{{"kind", "interface"}, {"firmware", "4.2"}, {"type", 10}, {"login", "tavinor"}}},
                               {"units", units}, {"accessories", accessories}, {"panels", panels}};
    QFile stateFile(simDir.filePath("state.json"));
    stateFile.open(QIODevice::WriteOnly);
    stateFile.write(QJsonDocument(simState).toJson());
    stateFile.close();

    for (auto _ : state) {
        QProcess sim;
        sim.start(QStringLiteral(TAV_DEVSIM), {"--state", stateFile.fileName(), "--tcp", "0", "--pace", "--log", simDir.filePath("sim.log")});
        int port = 0;
        QElapsedTimer wait;
        wait.start();
        while (port == 0 && wait.elapsed() < 10000 && sim.waitForReadyRead(1000)) {
            const QString out = QString::fromLatin1(sim.readAllStandardOutput());
            const auto m = QRegularExpression(QStringLiteral("tcp (\\d+)")).match(out);
            if (m.hasMatch()) port = m.captured(1).toInt();
        }
        if (port == 0) return state.SkipWithError("devsim did not start");
        PointLinkAtSimulator(port);
        gDeviceKind = kDeviceInterface;
        gLinkDropped = 0;
        QElapsedTimer run;
        run.start();
        auto* form = forms::Forms::Get<Compil>(QStringLiteral("Compil"));
        form->Show();
        const double seconds = run.elapsed() / 1000.0;
        const QString outcome = form->LastOutcome();
        forms::Forms::Unload(form);
        if (LinkIsOpen()) CloseComm(Link::Instance().SerialPort());
        sim.write("quit\n");
        sim.waitForFinished(3000);
        if (outcome != QLatin1String("complete")) return state.SkipWithError(qPrintable(QStringLiteral("run ended: ") + outcome));
        QFile log(simDir.filePath("sim.log"));
        log.open(QIODevice::ReadOnly);
        const QString text = QString::fromUtf8(log.readAll());
        qint64 toDevice = 0, fromDevice = 0;
        CountLogCharacters(text, toDevice, fromDevice);
        const int pauses = static_cast<int>(text.count(QRegularExpression(QStringLiteral(" < pdp [0-9A-F]+ [34] ")))) * 3 / 2;
        const double bound = (toDevice + fromDevice) * 10.0 / 9600.0 + pauses * 0.1;
        state.SetIterationTime(seconds);
        state.counters["seconds"] = seconds;
        state.counters["line bound s"] = bound;
        state.counters["ratio"] = seconds / bound;
    }
}
BENCHMARK(BM_PacedTransfer)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterCompilForm();
    AnswerTransferPrompts("bench_transfer");
    if (Largest().ok) {
        QTemporaryDir work;
        gWorkDir = work.path() + QStringLiteral("/");
        gAppPath = QStringLiteral(TAV_APP_DIR "/");
        horarium::HorariumLibrary::Program().SetFolder(QStringLiteral(TAV_APP_DIR));
        InitLevelTable();
        AttachCatalogTables(Largest().db);
        gProjectDB = Largest().db;
        gProjectPath = QStringLiteral("/jobs/Largest.tav");
        gPartialTransfer = false;
        gProgramFileName = gProgramUnitNames = gProgramPowerPanels = true;
        gProgramUnit.fill(true);
        gProgramAccessory.fill(true);
        gProgramAccessory[16] = false;
        gProgramTimeFeatures.fill(true);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
