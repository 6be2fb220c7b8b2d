// Reading the largest system (tools/benchsupport/LargestProject.h) back from the simulator over
// loopback telnet. The project is transferred once by the compile window; each pass then reads into
// a fresh copy of the template, as a read-back does: the time-clock memory and the control units
// unpaced, and the whole read-back window's run paced as a 9600-baud line, against the time the line
// needs for its characters and the panel pauses.
//
//   bench_readback [google-benchmark options]   (template and libhorarium.so from the program folder)
#include "app/Globals.h"
#include "horarium/binding/HorariumLibrary.h"
#include "link/Devices.h"
#include "link/SerialComm.h"
#include "platform/forms.h"
#include "platform/jet/jet.h"
#include "platform/ui.h"
#include "project/Catalogs.h"
#include "project/ProjectGlobals.h"
#include "readback/DeCompil.h"
#include "readback/MemoryReadBack.h"
#include "readback/ReadBackFile.h"
#include "readback/UnitReadBack.h"
#include "readback/frmPnlPower.h"
#include "scenes/LevelCodes.h"
#include "tools/benchsupport/LargestProject.h"
#include "tools/benchsupport/LinkSettings.h"
#include "tools/benchsupport/PacedLine.h"
#include "tools/benchsupport/SimulatorProcess.h"
#include "tools/benchsupport/TransferPrompts.h"
#include "transfer/Compil.h"
#include "transfer/TransferFlags.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>

namespace {

const QString kTemplate = QStringLiteral(TAV_APP_DIR "/mt_kpx.mdb");

jet::Database TemplateCopy(const QString& file) { return TemplateCopyAt(kTemplate, file); }

// The bytes this process has had written to the disk so far (the system's count; 0 where it keeps
// none), and the processor time it has used, in milliseconds.
double BytesWritten() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("write_bytes:")) return line.mid(12).trimmed().toDouble();
    return 0;
}
double ProcessorMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct System {
    QTemporaryDir dir;
    jet::Database db;
    SimulatorProcess sim;
    bool ok = false;
    QString error;

    bool Build() {
        if (!QFile::exists(kTemplate) || !QFile::exists(QStringLiteral(TAV_APP_DIR "/libhorarium.so"))) {
            error = QStringLiteral("template or libhorarium.so missing; build the program folder first");
            return false;
        }
        db = TemplateCopy(dir.filePath("large.tav"));
        FillLargestProject(db);
        // The transfer compiles the open project.
        AttachCatalogTables(db);
        gProjectDB = db;
        gProjectPath = QStringLiteral("/jobs/Large.tav");
        if (!sim.Start(LargestSystemState())) {
            error = QStringLiteral("devsim did not start");
            return false;
        }
        PointLinkAtSimulator(sim.port);
        gDeviceKind = kDeviceInterface;
        gLinkDropped = 0;
        return TransferOnce();
    }

    bool TransferOnce() {
        auto* form = forms::Forms::Get<Compil>(QStringLiteral("Compil"));
        form->Show();
        const QString outcome = form->LastOutcome();
        forms::Forms::Unload(form);
        if (outcome != QLatin1String("complete")) {
            error = QStringLiteral("transfer ended: ") + outcome;
            return false;
        }
        return true;
    }

    void Stop() {
        if (LinkIsOpen()) CloseComm(Link::Instance().SerialPort());
    }
};

System* gSystem = nullptr;

bool EnsureLink(QLabel* label) {
    if (!LinkIsOpen()) TelnetConnect(label);
    return LinkIsOpen();
}

// Every time-clock block read from device memory into a new project, staged as the read-back stages
// it (one transaction, written once the read is whole).
void BM_ReadTimeClock(benchmark::State& state) {
    if (!gSystem->ok) return state.SkipWithError(qPrintable(gSystem->error));
    QLabel label;
    if (!EnsureLink(&label)) return state.SkipWithError("no link");
    const QString file = gSystem->dir.filePath("back.tav");
    readback::ReadBackLog log(gSystem->dir.filePath("TavDecomp.X"));
    int reads = 0, events = 0, days = 0;
    double written = 0, processor = 0;
    for (auto _ : state) {
        state.PauseTiming();
        log.Empty();
        TemplateCopy(file).Close();
        const double writtenBefore = BytesWritten(), processorBefore = ProcessorMs();
        state.ResumeTiming();
        jet::Database back = readback::OpenStagedReadBack(file);  // as the read-back stages its new project
        readback::MemoryReader reader([](const QString& c) { return SendCommand(c); }, &log, [] { return gLinkDropped != 0; });
        readback::TimeClockSteps steps;
        steps.step = [](const QString&, int) { return true; };
        readback::ReadTimeClock(reader, back, steps);
        reads = reader.Reads();
        readback::WriteStagedReadBack(back);
        state.PauseTiming();
        written += BytesWritten() - writtenBefore;
        processor += ProcessorMs() - processorBefore;
        back = jet::Workspace::Default().OpenDatabase(file);
        events = back.Lookup(QStringLiteral("SELECT COUNT(*) FROM Events")).toInt();
        days = back.Lookup(QStringLiteral("SELECT COUNT(*) FROM Calendars")).toInt();
        back.Close();
        state.ResumeTiming();
        if (gLinkDropped != 0) return state.SkipWithError("link dropped");
    }
    // What came back, to see the pass read everything (240 events and 366 days were sent).
    state.counters["reads"] = reads;
    state.counters["events"] = events;
    state.counters["days"] = days;
    // What a pass wrote to the disk (the read-back's log beside the project) and the processor it used.
    state.counters["written_KB"] = benchmark::Counter(written / 1024, benchmark::Counter::kAvgIterations);
    state.counters["cpu_ms"] = benchmark::Counter(processor, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ReadTimeClock)->Unit(benchmark::kMillisecond)->Iterations(3);

// The control units located afresh and read, presets included, into a new project.
void BM_ReadControlUnits(benchmark::State& state) {
    if (!gSystem->ok) return state.SkipWithError(qPrintable(gSystem->error));
    QLabel label;
    if (!EnsureLink(&label)) return state.SkipWithError("no link");
    const QString file = gSystem->dir.filePath("units.tav");
    double written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TemplateCopy(file).Close();
        const double writtenBefore = BytesWritten();
        state.ResumeTiming();
        jet::Database back = readback::OpenStagedReadBack(file);  // as the read-back stages its new project
        LocateControlUnits(Link::Instance().SerialPort(), &label);
        readback::UnitReadBack in;
        in.units = &gLocatedUnits;
        in.interfaceDevice = true;
        in.send = [](const QString& c) {
            if (c.startsWith(QLatin1String(":rps"))) return SendCommand(c, 1, QStringLiteral(":ps"));
            return SendCommand(c);
        };
        in.beforeUnit = [](const QString&) { return true; };
        in.progress = [](int) {};
        in.sceneProgress = [](int) {};
        in.log = [](const QString&) {};
        in.stop = [] { return gLinkDropped != 0; };
        readback::ReadControlUnits(back, in);
        readback::WriteStagedReadBack(back);
        state.PauseTiming();
        written += BytesWritten() - writtenBefore;
        back = jet::Workspace::Default().OpenDatabase(file);
        const int zones = back.Lookup(QStringLiteral("SELECT COUNT(*) FROM Zones")).toInt();
        back.Close();
        state.ResumeTiming();
        if (gLinkDropped != 0) return state.SkipWithError("link dropped");
        state.counters["zones"] = zones;
    }
    state.counters["written_KB"] = benchmark::Counter(written / 1024, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ReadControlUnits)->Unit(benchmark::kMillisecond)->Iterations(3);

// The whole read-back window's run (file name, units, accessories, every panel, the time-clock
// blocks) from the simulator holding the transferred system, paced at 9600 baud both ways.
void BM_PacedReadBack(benchmark::State& state) {
    if (!gSystem->ok) return state.SkipWithError(qPrintable(gSystem->error));
    const QJsonObject held = gSystem->sim.Saved();
    if (held.isEmpty()) return state.SkipWithError("the simulator's state could not be saved");
    if (LinkIsOpen()) CloseComm(Link::Instance().SerialPort());
    const QString file = gSystem->dir.filePath("paced.tav");
    const ui::PromptHandler before = ui::GetPromptHandler();
    ui::SetPromptHandler([&](const ui::Prompt& p) {
        ui::Answer a;
        if (p.kind == ui::PromptKind::FileSave) a.text = file;
        else if (p.text.contains(QLatin1String("power panel data"))) a.button = ui::vbYes;
        else if (p.text.contains(QLatin1String("Edit Mode"))) a.button = ui::vbNo;
        else std::fprintf(stderr, "bench_readback: prompt: %s\n", qPrintable(p.text));
        return a;
    });
    // The highest panel address asked for: every panel of the system.
    QTimer panelDialog;
    QObject::connect(&panelDialog, &QTimer::timeout, [] {
        if (auto* dialog = dynamic_cast<frmPnlPower*>(forms::Forms::Find(QStringLiteral("frmPnlPower"))); dialog && dialog->isVisible()) {
            dialog->cmbAddress->setCurrentIndex(kLargestPanels - 1);
            dialog->cmdOK->click();
        }
    });
    panelDialog.start(10);
    for (auto _ : state) {
        QFile::remove(file);
        SimulatorProcess paced;
        const std::optional<PacedRun> run = RunWindowPaced<DeCompil>(paced, held, QStringLiteral("DeCompil"));
        if (!run || run->outcome != QLatin1String("complete")) {
            state.SkipWithError(run ? qPrintable(QStringLiteral("read-back ended: ") + run->outcome) : "devsim did not start");
            break;
        }
        state.SetIterationTime(run->seconds);
        ReportLineUse(state, "paced read-back", run->seconds, ReadLineUse(paced.LogPath(), ReadBackPauses{}));
    }
    ui::SetPromptHandler(before);
    PointLinkAtSimulator(gSystem->sim.port);
}
BENCHMARK(BM_PacedReadBack)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterCompilForm();
    RegisterDeCompilForm();
    AnswerTransferPrompts("bench_readback");
    QTemporaryDir work;
    gWorkDir = work.path() + QStringLiteral("/");
    gAppPath = QStringLiteral(TAV_APP_DIR "/");
    horarium::HorariumLibrary::Program().SetFolder(QStringLiteral(TAV_APP_DIR));
    InitLevelTable();
    System system;
    gSystem = &system;
    gPartialTransfer = false;
    gProgramFileName = gProgramUnitNames = gProgramPowerPanels = true;
    gProgramUnit.fill(true);
    gProgramAccessory.fill(true);
    gProgramAccessory[16] = false;
    gProgramTimeFeatures.fill(true);
    system.ok = system.Build();
    if (!system.ok) std::fprintf(stderr, "bench_readback: %s\n", qPrintable(system.error));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    system.Stop();
    gProjectDB = jet::Database();
    return 0;
}
