// The largest guided build the wizard can make: every unit address used (8 units of 8 zones, every
// preset of every scene), 15 accessories of a many-button model, and as many panels of 48 circuits
// as the device limit allows, written into a fresh copy of the template in one transaction. The goal
// is well under one second per build.
//
//   bench_wizard [google-benchmark options]   (the template and cities catalog come from the program folder)
#include "platform/jet/jet.h"
#include "platform/vb.h"
#include "project/ProjectGlobals.h"
#include "wizard/ProjectBuild.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

WizardAnswers LargestAnswers() {
    WizardAnswers a;
    a.Reset();
    a.WantsScenes = a.WantsPanels = vb::True;
    a.UnitCount = 8;
    for (int i = 1; i <= 8; ++i) {
        a.UnitNames[i] = QStringLiteral("Unit %1").arg(i);
        a.UnitZones[i] = 8;
    }
    a.AccessoryCount = 15;
    for (int n = 1; n <= 15; ++n) {
        a.AccessoryNames[n] = QStringLiteral("Station %1").arg(n);
        a.AccessoryModels[n] = 5;
        a.AccessoryFunctions[n] = 13;
        a.AccessoryButtons[n] = 8;
    }
    a.PanelCount = 32 - 1 - a.UnitCount - a.AccessoryCount;
    for (int p = 1; p <= a.PanelCount; ++p) {
        a.PanelNames[p] = QStringLiteral("Panel %1").arg(p);
        a.PanelCircuits[p] = 48;
    }
    a.CityName = QStringLiteral("Auburn");
    a.CountryID = 1;
    a.StateID = 1;
    a.CityID = 1;
    return a;
}

void BM_LargestGuidedBuild(benchmark::State& state) {
    const QString app = TAV_APP_DIR;
    const QString templ = app + "/mt_kpx.mdb";
    if (!QFile::exists(templ)) {
        state.SkipWithError("the program folder has no template; build it first");
        return;
    }
    const WizardAnswers a = LargestAnswers();
    QTemporaryDir dir;
    int serial = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString file = dir.filePath(QStringLiteral("new%1.tav").arg(++serial));
        QFile::copy(templ, file);
        QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        state.ResumeTiming();
        jet::Database db = ProjectWorkspace().OpenDatabase(file);
        {
            WorkspaceTransaction t;
            WriteWizardProject(db, a, 0, app + "/CITIES.MDB");
            t.Commit();
        }
        db.Close();
    }
}
BENCHMARK(BM_LargestGuidedBuild)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
