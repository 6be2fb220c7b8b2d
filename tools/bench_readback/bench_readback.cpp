// Reading a large system back from the simulator over loopback telnet without pacing: 8 units of 8
// zones with every scene preset, four schedules of 60 events, a calendar exception on every day, a
// full super sequence, wallstation control and a location. The project is transferred once by the
// compile window; each pass then reads into a fresh copy of the template, as a read-back does.
//
//   bench_readback [google-benchmark options]   (template and libhorarium.so from the program folder)
#include "horarium/binding/HorariumLibrary.h"
#include "link/Devices.h"
#include "link/SerialComm.h"
#include "platform/forms.h"
#include "platform/jet/jet.h"
#include "platform/ui.h"
#include "project/Catalogs.h"
#include "project/ProjectGlobals.h"
#include "readback/MemoryReadBack.h"
#include "readback/UnitReadBack.h"
#include "scenes/LevelCodes.h"
#include "shell/Globals.h"
#include "tools/benchsupport/LinkSettings.h"
#include "tools/benchsupport/TimeClockRows.h"
#include "tools/benchsupport/TransferPrompts.h"
#include "transfer/Compil.h"
#include "transfer/TransferFlags.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

jet::Workspace& Ws() { return jet::Workspace::Default(); }

const QString kTemplate = QStringLiteral(TAV_APP_DIR "/mt_kpx.mdb");

jet::Database TemplateCopy(const QString& file) {
    QFile::remove(file);
    QFile::copy(kTemplate, file);
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return Ws().OpenDatabase(file);
}

struct System {
    QTemporaryDir dir;
    jet::Database db;
    QProcess sim;
    bool ok = false;
    QString error;

    bool Build() {
        if (!QFile::exists(kTemplate) || !QFile::exists(QStringLiteral(TAV_APP_DIR "/libhorarium.so"))) {
            error = QStringLiteral("template or libhorarium.so missing; build the program folder first");
            return false;
        }
        db = TemplateCopy(dir.filePath("large.tav"));
        Ws().BeginTrans();
        int zoneId = 0;
        for (int u = 1; u <= 8; ++u) {
            db.Execute("UPDATE Units SET Type = 7508, Zones = 8, Available = True, Name = ? WHERE ID = ?",
                       {QString("UNIT %1").arg(u), u});
            for (int z = 1; z <= 8; ++z)
                db.Execute("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (?, ?, ?, ?, 1)",
                           {++zoneId, u, z, QString("ZONE %1").arg(z)});
        }
        db.Execute("UPDATE Scenes SET Name = 'SCENE ' & Scene");
        db.Execute("INSERT INTO Presets (SceneID, ZoneID, Intensity) SELECT Scenes.ID, Zones.ID, 50 FROM Scenes INNER "
                   "JOIN Zones ON Scenes.UnitID = Zones.UnitID");
        FillTimeClockRows(db);
        Ws().CommitTrans();
        // The transfer compiles the open project.
        AttachCatalogTables(db);
        gProjectDB = db;
        gProjectPath = QStringLiteral("/jobs/Large.tav");
        return StartSimulator() && TransferOnce();
    }

    bool StartSimulator() {
        QJsonArray units;
        for (int u = 1; u <= 8; ++u) units.append(QJsonObject{{"address", u}, {"family", 75}, {"zones", 8}, {"rev", 120}});
        const QJsonObject state{{"device", QJsonObject{{"kind", "interface"}, {"firmware", "4.2"}, {"type", 10}, {"login", "tavinor"}}},
                                {"units", units}};
        QFile stateFile(dir.filePath("state.json"));
        stateFile.open(QIODevice::WriteOnly);
        stateFile.write(QJsonDocument(state).toJson());
        stateFile.close();
        sim.start(QStringLiteral(TAV_DEVSIM), {"--state", stateFile.fileName(), "--tcp", "0"});
        int port = 0;
        QElapsedTimer wait;
        wait.start();
        while (port == 0 && wait.elapsed() < 10000 && sim.waitForReadyRead(1000)) {
            const auto m = QRegularExpression(QStringLiteral("tcp (\\d+)")).match(QString::fromLatin1(sim.readAllStandardOutput()));
            if (m.hasMatch()) port = m.captured(1).toInt();
        }
        if (port == 0) {
            error = QStringLiteral("devsim did not start");
            return false;
        }
        PointLinkAtSimulator(port);
        gDeviceKind = kDeviceInterface;
        gLinkDropped = 0;
        return true;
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
        if (sim.state() != QProcess::NotRunning) {
            sim.write("quit\n");
            if (!sim.waitForFinished(3000)) sim.kill();
        }
    }
};

System* gSystem = nullptr;

bool EnsureLink(QLabel* label) {
    if (!LinkIsOpen()) TelnetConnect(label);
    return LinkIsOpen();
}

// Every time-clock block read from device memory into a new project.
void BM_ReadTimeClock(benchmark::State& state) {
    if (!gSystem->ok) return state.SkipWithError(qPrintable(gSystem->error));
    QLabel label;
    if (!EnsureLink(&label)) return state.SkipWithError("no link");
    const QString file = gSystem->dir.filePath("back.tav");
    readback::ReadBackLog log(gSystem->dir.filePath("TavDecomp.X"));
    int reads = 0, events = 0, days = 0;
    for (auto _ : state) {
        state.PauseTiming();
        log.Remove();
        jet::Database back = TemplateCopy(file);
        back.SetWriteBehind(true);  // as the read-back builds its new project
        state.ResumeTiming();
        readback::MemoryReader reader([](const QString& c) { return SendCommand(c); }, &log, [] { return gLinkDropped != 0; });
        readback::TimeClockSteps steps;
        steps.step = [](const QString&, int) { return true; };
        readback::ReadTimeClock(reader, back, steps);
        reads = reader.Reads();
        state.PauseTiming();
        events = back.Lookup(QStringLiteral("SELECT COUNT(*) FROM Events")).toInt();
        days = back.Lookup(QStringLiteral("SELECT COUNT(*) FROM Calendars")).toInt();
        back.Close();
        state.ResumeTiming();
        if (gLinkDropped != 0) return state.SkipWithError("link dropped");
    }
    // What came back, to see the pass read everything (240 events and 372 days were sent).
    state.counters["reads"] = reads;
    state.counters["events"] = events;
    state.counters["days"] = days;
}
BENCHMARK(BM_ReadTimeClock)->Unit(benchmark::kMillisecond)->Iterations(3);

// The control units located afresh and read, presets included, into a new project.
void BM_ReadControlUnits(benchmark::State& state) {
    if (!gSystem->ok) return state.SkipWithError(qPrintable(gSystem->error));
    QLabel label;
    if (!EnsureLink(&label)) return state.SkipWithError("no link");
    const QString file = gSystem->dir.filePath("units.tav");
    for (auto _ : state) {
        state.PauseTiming();
        jet::Database back = TemplateCopy(file);
        back.SetWriteBehind(true);  // as the read-back builds its new project
        state.ResumeTiming();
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
        state.PauseTiming();
        const int zones = back.Lookup(QStringLiteral("SELECT COUNT(*) FROM Zones")).toInt();
        back.Close();
        state.ResumeTiming();
        if (gLinkDropped != 0) return state.SkipWithError("link dropped");
        state.counters["zones"] = zones;
    }
}
BENCHMARK(BM_ReadControlUnits)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterCompilForm();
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
    gProgramAccessory.fill(false);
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
