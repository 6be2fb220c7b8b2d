// devsim: plays one lighting-control system (interface or time-clock device, its control units,
// accessories, power panels and memory) for the program's link tests and for trying the program
// without hardware.
//
//   devsim [--state FILE] [--tcp PORT [--share-port]] [--pty [--pty-link PATH]] [--pace] [--log FILE]
//   devsim --check
//
// Prints "tcp PORT" and "pty PATH" for the transports it opened, then "ready". Standard input is
// the control channel, one command a line (see README.md): fault JSON, faults clear, drop, release,
// elapse S, save FILE, load FILE, quit. Each is acknowledged on standard output with "ok ..." or
// "error ...". A reply held by a "hold" fault is told as "held COMMAND".
#include "tools/devsim/Device.h"
#include "tools/devsim/Server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace {

void Out(const QString& line)
{
    const QByteArray b = line.toUtf8() + '\n';
    fwrite(b.constData(), 1, size_t(b.size()), stdout);
    // Standard output to a pipe is buffered in blocks; without the flush, a test waiting for
    // "ready" or an "ok" would not see it.
    fflush(stdout);
}

bool LoadStateFile(devsim::Device& device, const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return false;
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    if (!doc.isObject()) {
        *error = QStringLiteral("%1: %2").arg(path, pe.errorString());
        return false;
    }
    // The state file's own folder is the base for a relative memoryFile. Load leaves the device's
    // state alone when it fails, so a bad file does not disturb a running simulator.
    return device.state.Load(doc.object(), QFileInfo(path).absolutePath(), error);
}

bool SaveStateFile(devsim::Device& device, const QString& path, QString* error)
{
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed save keeps
    // the earlier file.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = f.errorString();
        return false;
    }
    device.state.AdvanceSuperSequence();  // the saved step is the one the device is on now
    f.write(QJsonDocument(device.state.Save()).toJson(QJsonDocument::Indented));
    // commit() also fails after an earlier write error, which is why the result of write() is not
    // looked at.
    if (!f.commit()) {
        *error = f.errorString();
        return false;
    }
    return true;
}

// Runs the control commands from standard input inside the event loop, so they take turns with the
// simulator's other events and need no locking. It does not own the device or the server; both
// must outlive it, which main ensures by declaring them first.
class Control : public QObject {
public:
    Control(devsim::Device* device, devsim::Server* server) : device_(device), server_(server)
    {
        notifier_ = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { Read(); });
    }

private:
    void Read()
    {
        char buf[4096];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {  // end of input: no more control commands, the simulator keeps running
            // At end of input the descriptor stays readable, so an enabled notifier would fire
            // over and over.
            notifier_->setEnabled(false);
            return;
        }
        pending_.append(buf, int(n));
        int nl;
        // A read may end in the middle of a line: "drop\nela" runs drop and keeps "ela" until the
        // rest arrives. Text is decoded only once a line is complete, so a UTF-8 character split
        // between two reads survives.
        while ((nl = pending_.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending_.left(nl)).trimmed();
            pending_.remove(0, nl + 1);
            if (!line.isEmpty()) Handle(line);
        }
    }

    void Handle(const QString& line)
    {
        server_->Log(QStringLiteral("ctl"), line);
        const QString word = line.section(' ', 0, 0);
        // Everything after the first space, so a file name with spaces or a JSON object stays in
        // one piece.
        const QString rest = line.section(' ', 1).trimmed();
        QString error;
        if (word == "quit") {
            Out("ok quit");
            // Only asks the event loop to stop; complete lines already in pending_ are still
            // handled before it does.
            QCoreApplication::quit();
        } else if (word == "fault") {
            QJsonParseError pe;
            const QJsonDocument doc = QJsonDocument::fromJson(rest.toUtf8(), &pe);
            if (!doc.isObject()) {
                Out("error fault: " + pe.errorString());
                return;
            }
            const devsim::Fault f = devsim::Fault::FromJson(doc.object(), &error);
            if (f.kind.isEmpty()) {
                Out("error fault: " + error);
                return;
            }
            device_->state.faults.append(f);
            Out("ok fault");
        } else if (word == "elapse") {
            bool ok = false;
            const int seconds = rest.toInt(&ok);
            if (!ok || seconds < 0) {
                Out("error elapse: not a number of seconds: " + rest);
                return;
            }
            // Real time is credited first, so the simulated seconds are added to the step the
            // device is on now.
            device_->state.AdvanceSuperSequence();
            // Counts in the sequence's own seconds: with superSecondMs at 10, "elapse 5" adds 50
            // ms. The device clock does not move, and a stopped sequence ignores the time.
            device_->state.ElapseSuperSequence(qint64(seconds) * device_->state.superSecondMs);
            Out("ok elapse");
        } else if (word == "release") {
            if (server_->Release() > 0) Out("ok release");
            else Out("error release: no reply is held");
        } else if (line == "drop") {
            server_->DropNow();
            Out("ok drop");
        } else if (line == "sync") {
            // Nothing to do: what came in before it and was ready with it has been taken (see README).
            Out("ok sync");
        } else if (line == "faults clear") {
            device_->state.faults.clear();
            Out("ok faults");
        } else if (word == "save" && !rest.isEmpty()) {
            if (SaveStateFile(*device_, rest, &error)) Out("ok save");
            else Out("error save: " + error);
        } else if (word == "load" && !rest.isEmpty()) {
            // A successful load replaces the fault list too, so faults given earlier on this
            // channel are gone unless the file holds them.
            if (LoadStateFile(*device_, rest, &error)) Out("ok load");
            else Out("error load: " + error);
        } else {
            Out("error unknown control command: " + word);
        }
    }

    devsim::Device* device_;
    devsim::Server* server_;
    QSocketNotifier* notifier_;
    // Bytes read that do not yet end in a newline.
    QByteArray pending_;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("devsim"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Device simulator for the link tests"));
    parser.addHelpOption();
    const QCommandLineOption stateOpt("state", "State file (JSON).", "FILE");
    const QCommandLineOption tcpOpt("tcp", "Listen on loopback PORT (0: any free port).", "PORT");
    const QCommandLineOption shareOpt("share-port",
                                      "With --tcp PORT: join the socket that holds PORT (bound with SO_REUSEPORT, not "
                                      "listening), which keeps the port while no simulator runs.");
    const QCommandLineOption ptyOpt("pty", "Open a pty for the serial line.");
    const QCommandLineOption ptyLinkOpt("pty-link", "Keep a symbolic link at PATH to the current pty.", "PATH");
    const QCommandLineOption paceOpt("pace", "Send 960 characters a second, as 9600 baud would.");
    const QCommandLineOption logOpt("log", "Log every line received and every reply.", "FILE");
    const QCommandLineOption checkOpt("check", "Check that the simulator starts, then exit.");
    parser.addOptions({stateOpt, tcpOpt, shareOpt, ptyOpt, ptyLinkOpt, paceOpt, logOpt, checkOpt});
    parser.process(app);

    devsim::Device device;
    QString error;
    if (parser.isSet(stateOpt) && !LoadStateFile(device, parser.value(stateOpt), &error)) {
        fprintf(stderr, "devsim: %s\n", qPrintable(error));
        return 2;
    }
    if (parser.isSet(checkOpt)) {
        // value(1) gives an empty default when the reply has no second item, so a missing answer
        // also counts as broken. This runs before the server exists, so no port, pty or log is
        // opened.
        Out(device.Execute(":v").value(1).trimmed().isEmpty() ? "devsim broken" : "devsim ok");
        return 0;
    }

    devsim::Server server(&device);
    // The log is opened before the transports, so it is ready for the first line received.
    if (parser.isSet(logOpt) && !server.OpenLog(parser.value(logOpt), &error)) {
        fprintf(stderr, "devsim: log: %s\n", qPrintable(error));
        return 2;
    }
    server.SetPace(parser.isSet(paceOpt));
    if (parser.isSet(tcpOpt)) {
        bool ok = false;
        const uint port = parser.value(tcpOpt).toUInt(&ok);
        // The range is tested before the cast: 70000 would otherwise be cut to port 4464.
        if (!ok || port > 65535 || !server.ListenTcp(quint16(port), parser.isSet(shareOpt), &error)) {
            fprintf(stderr, "devsim: tcp: %s\n", ok ? qPrintable(error) : "bad port");
            return 2;
        }
        // Prints the port in use, not the one asked for, because port 0 lets the system choose.
        Out(QStringLiteral("tcp %1").arg(server.TcpPort()));
    }
    if (parser.isSet(ptyOpt)) {
        server.SetPtyLink(parser.value(ptyLinkOpt));
        if (!server.OpenPty(&error)) {
            fprintf(stderr, "devsim: pty: %s\n", qPrintable(error));
            return 2;
        }
        Out(QStringLiteral("pty %1").arg(server.PtyPath()));
    }
    // Told in the same form as at the start, so a reader of the output can follow a change of pty
    // with the same parsing.
    QObject::connect(&server, &devsim::Server::PtyReopened, [](const QString& path) { Out("pty " + path); });
    QObject::connect(&server, &devsim::Server::Held, [](const QString& command) { Out("held " + command); });
    Control control(&device, &server);
    // Comes after the transports are open and the control channel is set up. A command sent
    // earlier waits in standard input until exec() runs the loop.
    Out("ready");
    return app.exec();
}
