// One tick of the system status view (":G" and ":at?", the grid refreshed) against the device
// simulator over loopback telnet, with eight units located.
#include "link/Devices.h"
#include "link/SerialComm.h"
#include "online/frmSystemStatus.h"
#include "platform/forms.h"
#include "shell/Globals.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct Simulator {
    QTemporaryDir dir;
    QProcess process;
    int port = 0;

    bool Start() {
        QJsonArray units;
        for (int a = 1; a <= 8; ++a) units.append(QJsonObject{{"address", a}, {"family", 65}, {"zones", 8}, {"rev", 90}});
        const QJsonObject state{{"device", QJsonObject{{"kind", "interface"}, {"login", "tavinor"}}}, {"units", units}};
        QFile f(dir.filePath("state.json"));
        if (!f.open(QIODevice::WriteOnly)) return false;
        f.write(QJsonDocument(state).toJson());
        f.close();
        process.start(QStringLiteral(TAV_DEVSIM_PATH), {"--state", f.fileName(), "--tcp", "0"});
        if (!process.waitForStarted(5000)) return false;
        while (process.waitForReadyRead(5000)) {
            while (process.canReadLine()) {
                const QString line = QString::fromUtf8(process.readLine()).trimmed();
                if (line.startsWith("tcp ")) port = line.mid(4).toInt();
                if (line == "ready") return port > 0;
            }
        }
        return false;
    }
    ~Simulator() {
        process.write("quit\n");
        if (!process.waitForFinished(3000)) process.kill();
    }
};

void BM_StatusTick(benchmark::State& state) {
    Simulator sim;
    if (!sim.Start()) {
        state.SkipWithError("the simulator did not start");
        return;
    }
    CommunicationType = 2;
    IPAddress = QStringLiteral("127.0.0.1");
    TelnetPort = sim.port;
    TelnetLogin = QStringLiteral("tavinor");
    ConnectionWaitTime = 2;
    CommunicationDelay = 1.0f;
    ComputeLinkTimeouts();
    QLabel label;
    if (!TelnetConnect(&label)) {
        state.SkipWithError(label.text().toStdString().c_str());
        return;
    }
    gDeviceKind = 1;
    gLinkConnected = -1;
    if (!LocateControlUnits(nullptr, &label)) {
        state.SkipWithError("the locate failed");
        return;
    }
    auto* view = forms::Forms::Get<frmSystemStatus>(QStringLiteral("frmSystemStatus"));
    if (!view) {
        state.SkipWithError("no status view");
        return;
    }
    view->Show();
    for (auto _ : state) view->Timer1_Timer();
    state.counters["rows"] = view->model->rowCount();
    forms::Forms::DestroyAll();
}
BENCHMARK(BM_StatusTick)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
