// Goals: the year window over an exception on every day of the year opens in under 200 ms; a country
// change in the location window fills its lists from the shipped cities catalog in under 50 ms.
#include "app/Globals.h"
#include "platform/forms.h"
#include "platform/jet/jet.h"
#include "project/ProjectGlobals.h"
#include "schedules/frmLocation.h"
#include "schedules/frmYearView.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Points at main's local folder, so it is valid only while main runs.
QTemporaryDir* gBenchDir = nullptr;

// A copy of the shipped template as the open project; with exceptions, one on every day.
void OpenProject(bool everyDay) {
    // The benchmark library may call a benchmark function several times while it settles the
    // iteration count, so an earlier call's project can still be open here.
    if (!gProjectDB.IsNothing()) gProjectDB.Close();
    const QString path = gBenchDir->filePath(everyDay ? QStringLiteral("full.tav") : QStringLiteral("plain.tav"));
    // QFile::copy does not overwrite, so a file left by an earlier call has to go first.
    QFile::remove(path);
    QFile::copy(QStringLiteral(TAV_APP_DIR "/mt_kpx.mdb"), path);
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    gProjectDB = jet::Workspace::Default().OpenDatabase(path);
    gAppPath = QStringLiteral(TAV_APP_DIR "/");
    if (!everyDay) return;
    jet::Workspace::Default().BeginTrans();
    // Writes 12 * 31 = 372 rows, with schedules cycling through 0 to 4: day 4 gets 4, day 5 gets
    // 0.
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= 31; ++d)
            gProjectDB.Execute(QStringLiteral("INSERT INTO Calendars (Month, Day, Schedule) VALUES (?, ?, ?)"), {m, d, d % 5});
    jet::Workspace::Default().CommitTrans();
}

// No event loop runs here, so objects released with deleteLater would pile up unless their delete
// events are sent by hand.
void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

void BM_YearWindowOverEveryDayOpens(benchmark::State& state) {
    OpenProject(true);
    for (auto _ : state) {
        forms::Form* year = forms::Forms::Get(QStringLiteral("frmYearView"));
        benchmark::DoNotOptimize(year);
        // Tearing the window down is untimed, and makes the next pass build it anew.
        state.PauseTiming();
        forms::Forms::DestroyAll();
        FlushDeletes();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_YearWindowOverEveryDayOpens)->Unit(benchmark::kMillisecond);

void BM_CountryChangeFillsTheLists(benchmark::State& state) {
    OpenProject(false);
    auto* loc = forms::Forms::Get<frmLocation>(QStringLiteral("frmLocation"));
    loc->Show();
    loc->optLocation[1]->setChecked(true);
    // setChecked does not emit clicked(), so the handler is called directly.
    loc->optLocation_Click(1);
    const int us = loc->cmbCountry->findData(1), austria = loc->cmbCountry->findData(14);
    bool flip = false;
    for (auto _ : state) {
        // The assignment inside the condition flips first: pass one picks us, pass two austria, so
        // each pass is a real change.
        loc->cmbCountry->setCurrentIndex((flip = !flip) ? us : austria);
        loc->cmbCountry_Click();
    }
    forms::Forms::DestroyAll();
    FlushDeletes();
}
BENCHMARK(BM_CountryChangeFillsTheLists)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    gBenchDir = &dir;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A filter that matches no benchmark leaves no project open, hence the test.
    if (!gProjectDB.IsNothing()) gProjectDB.Close();
    return 0;
}
