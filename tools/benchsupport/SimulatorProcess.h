// The device simulator as a child process for the benchmarks: written a state, started on a free
// loopback telnet port, told to quit when it goes. Header only; the benchmark's CMake file defines
// TAV_DEVSIM_PATH.
#pragma once

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

struct SimulatorProcess {
    QTemporaryDir dir;
    QProcess process;
    int port = 0;

    // Starts the simulator on `state` and waits for its "tcp PORT" and "ready" lines. extraArgs:
    // "--pace" for a 9600-baud line; "--log" with LogPath() for the log.
    bool Start(const QJsonObject& state, const QStringList& extraArgs = {}) {
        QFile f(dir.filePath("state.json"));
        if (!f.open(QIODevice::WriteOnly)) return false;
        f.write(QJsonDocument(state).toJson());
        f.close();
        process.start(QStringLiteral(TAV_DEVSIM_PATH), QStringList{"--state", f.fileName(), "--tcp", "0"} + extraArgs);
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
    QString LogPath() const { return dir.filePath("sim.log"); }
    // The whole state the simulator holds now (its "save" control command); empty on failure.
    QJsonObject Saved() {
        const QString path = dir.filePath("saved.json");
        process.write(("save " + path + "\n").toUtf8());
        while (process.waitForReadyRead(10000)) {
            while (process.canReadLine()) {
                const QString line = QString::fromUtf8(process.readLine()).trimmed();
                if (line.startsWith("error")) return {};
                if (line != "ok save") continue;
                QFile f(path);
                if (!f.open(QIODevice::ReadOnly)) return {};
                return QJsonDocument::fromJson(f.readAll()).object();
            }
        }
        return {};
    }
    ~SimulatorProcess() {
        process.write("quit\n");
        if (!process.waitForFinished(3000)) process.kill();
    }
};

// An interface device (login "tavinor") with eight 8-zone control units at addresses 1 to 8.
inline QJsonObject EightUnitSystem() {
    QJsonArray units;
    for (int a = 1; a <= 8; ++a) units.append(QJsonObject{{"address", a}, {"family", 65}, {"zones", 8}, {"rev", 90}});
    return QJsonObject{{"device", QJsonObject{{"kind", "interface"}, {"login", "tavinor"}}}, {"units", units}};
}
