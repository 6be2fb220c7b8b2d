// Compiling the largest project (tools/benchsupport/LargestProject.h) into the image: each pass builds
// every block, writes the twelve block files and merges them into the image, as a transfer does.
// Then the whole transfer to the simulator paced as a 9600-baud line, against the time the line
// needs for its characters and the panel pauses.
//
//   bench_transfer [google-benchmark options]   (template and libhorarium.so from the program folder)
#include "app/Globals.h"
#include "horarium/binding/HorariumLibrary.h"
#include "link/Devices.h"
#include "link/SerialComm.h"
#include "platform/jet/jet.h"
#include "platform/ui.h"
#include "project/Catalogs.h"
#include "project/ProjectGlobals.h"
#include "scenes/LevelCodes.h"
#include "tools/benchsupport/LargestProject.h"
#include "tools/benchsupport/LinkSettings.h"
#include "tools/benchsupport/PacedLine.h"
#include "tools/benchsupport/SimulatorProcess.h"
#include "tools/benchsupport/TransferPrompts.h"
#include "transfer/BlockFiles.h"
#include "transfer/Compil.h"
#include "transfer/Compiler.h"
#include "transfer/TransferFlags.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// The project the benchmarks share. When a needed file is missing, the constructor returns early
// with `ok` false, `library` null and `db` unopened, so a benchmark must test `ok` before it
// touches either. `dir` is declared first and so destroyed last, after the database whose file
// lies in it.
struct Project {
    QTemporaryDir dir;
    jet::Database db;
    std::unique_ptr<horarium::HorariumLibrary> library;
    bool ok = false;

    Project() {
        const QString app = TAV_APP_DIR;
        const QString templ = app + "/mt_kpx.mdb";
        // Both files are checked before anything is opened, so a failure leaves nothing half
        // built; the message goes to stderr and the benchmarks then report themselves as skipped.
        if (!QFile::exists(templ) || !QFile::exists(app + "/libhorarium.so")) {
            std::fprintf(stderr, "bench_transfer: %s or libhorarium.so missing; build the program folder first\n", qPrintable(templ));
            return;
        }
        library = std::make_unique<horarium::HorariumLibrary>(app);
        db = TemplateCopyAt(templ, dir.filePath("largest.tav"));
        FillLargestProject(db);
        // Set last, so true means that the library, the copy and its rows are all in place.
        ok = true;
    }
};

Project& Largest() {
    // Built at the first call and kept until the program exits. Later calls cost only the check
    // that it exists, so they can stand inside timed loops.
    static Project p;
    return p;
}

// Inputs with every time feature and both names switched on, so no block is left out by choice. It
// dereferences the library, so call it only after `ok` has been tested.
transfer::CompileInputs Everything() {
    transfer::CompileInputs in;
    in.timeFeatures.fill(true);
    in.unitNames = true;
    in.fileName = true;
    // A fixed reply stands in for the panel's answer, so compiling needs no link.
    in.revisionReply = [] { return QStringLiteral(":V\r\n:v 04 02 10 \r\nOK\r\n"); };
    in.fileNameText = QStringLiteral("C:\\Jobs\\Largest.tav");
    in.sun = transfer::LibrarySun(*Largest().library);
    return in;
}

// The blocks alone, from the database to bytes.
void BM_CompileBlocks(benchmark::State& state) {
    if (!Largest().ok) return state.SkipWithError("no template");
    // Made before the loop, so the time covers the compile and not the preparation of its inputs.
    const transfer::CompileInputs in = Everything();
    for (auto _ : state) {
        transfer::CompileResult result = transfer::CompileBlocks(Largest().db, in);
        // One failed block ends the benchmark with an error, since the time of a partial compile
        // would look better than it is.
        if (!result.Failed().isEmpty()) return state.SkipWithError("a block failed");
        benchmark::DoNotOptimize(result.images.size());
    }
}
BENCHMARK(BM_CompileBlocks)->Unit(benchmark::kMillisecond);

// Defines and registers one benchmark per block. `call` is pasted into the loop as text, so it is
// evaluated anew at each pass: ONE(T24, ...) makes BM_T24, which builds that block every time.
// Commas inside the call's own parentheses don't split the macro's arguments. The semicolon is
// part of the macro, so its uses carry none.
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
        // Clears the previous pass's files first, so the merge can't take in an old block; the
        // deletion is part of the measured time.
        transfer::DeleteBlockFiles(folder);
        const transfer::CompileResult result = transfer::CompileBlocks(Largest().db, in);
        for (const transfer::BlockImage& image : result.images)
            if (!transfer::WriteBlockFile(folder, *Largest().library, image, QStringLiteral("C:\\Jobs\\Largest.tav")).isEmpty())
                return state.SkipWithError("a block file could not be written");
        const QString image = transfer::MergeImage(folder);
        if (image.isEmpty()) return state.SkipWithError("no image");
    }
    // Counted once after the loop, outside the timing, from the image that the last pass left in
    // the folder.
    state.counters["image lines"] = static_cast<double>(transfer::ImageLines(folder + "/Tavinor.X").size());
}
BENCHMARK(BM_CompileToImage)->Unit(benchmark::kMillisecond);

// The whole transfer of the largest project to the simulator paced at 9600 baud over telnet (both
// ways), against what the line allows: the characters both ways at 960 a second, plus the 100 ms
// panel pauses.
void BM_PacedTransfer(benchmark::State& state) {
    if (!Largest().ok) return state.SkipWithError("no template");
    for (auto _ : state) {
        // Each pass has a simulator of its own, which lives to the end of the pass, so its log is
        // still there when the line use is read below.
        SimulatorProcess sim;
        gDeviceKind = kDeviceInterface;
        const std::optional<PacedRun> run = RunWindowPaced<Compil>(sim, LargestSystemState(), QStringLiteral("Compil"));
        if (!run) return state.SkipWithError("devsim did not start");
        if (run->outcome != QLatin1String("complete")) return state.SkipWithError(qPrintable(QStringLiteral("run ended: ") + run->outcome));
        // With UseManualTime this is the only time reported, so starting the simulator and reading
        // its log don't count.
        state.SetIterationTime(run->seconds);
        ReportLineUse(state, "paced transfer", run->seconds, ReadLineUse(sim.LogPath(), TransferPauses));
    }
}
BENCHMARK(BM_PacedTransfer)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform when constructed. A platform already
    // set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterCompilForm();
    AnswerTransferPrompts("bench_transfer");
    // This first call builds the project, before any benchmark is timed. The paced run is handed
    // no CompileInputs, so its project and choices are set through the globals below.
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
        // Must follow the fill, which has just set this element along with the rest.
        gProgramAccessory[16] = false;
        gProgramTimeFeatures.fill(true);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
