/*
 * Runs a simulated device as a child process for tests and talks to it by lines. Launch starts the
 * process on a state file in a directory of its own and waits for its ready line. After that,
 * commands go to its standard input, and ReadOutput sorts what it prints into the port, the pty,
 * held commands and replies, which the waiting methods search. Received commands are read from the
 * simulator's log file instead. Stopping, killing and restarting act on the same process, and the
 * stopped_ flag keeps commands from being sent while it is suspended.
 */
#include "common/DevSim.h"

#include "app/Globals.h"
#include "common/Progress.h"
#include "link/Protocol.h"
#include "platform/profile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <sys/types.h>

namespace {

bool WriteJson(const QString& path, const QJsonObject& o)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           f.write(QJsonDocument(o).toJson()) > 0;
}

}  // namespace

QString DevSim::Binary()
{
    // An empty variable counts as unset, so the path built into the tests is used then.
    const QByteArray env = qgetenv("TAV_DEVSIM");
    if (!env.isEmpty()) return QString::fromLocal8Bit(env);
    return QStringLiteral(TAV_DEVSIM_PATH);
}

QJsonObject DevSim::DefaultState()
{
    return QJsonObject{
        {"device", QJsonObject{{"kind", "interface"}, {"firmware", "4.2"}, {"type", 10}, {"login", "tavinor"}}},
        {"units", QJsonArray{QJsonObject{{"address", 1}, {"family", 65}, {"zones", 8}},
                             QJsonObject{{"address", 2}, {"family", 61}, {"zones", 4}}}}};
}

// Tries up to 64 random ports and keeps the first it can bind. When none can be had the descriptor
// stays negative, and Launch then leaves out --share-port.
HeldPort::HeldPort()
{
    for (int attempt = 0; attempt < 64 && fd_ < 0; ++attempt) {
        // The upper bound is exclusive: 20000 to 32767, just below the range from which Linux by
        // default picks ports for outgoing connections.
        const quint16 candidate = quint16(QRandomGenerator::global()->bounded(20000, 32768));
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Without a socket another port number would not help, so the search ends here.
        if (fd < 0) return;
        const int one = 1;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(candidate);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Bound alone first, so that no other socket holds the port; without SO_REUSEADDR, which
        // would let another process's socket that sets it too (as QTcpServer does) bind the port
        // beside this one while nothing listens on it. Then open to a simulator that joins it.
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one) == 0) {
            fd_ = fd;
            port_ = candidate;
        } else {
            ::close(fd);
        }
    }
}

HeldPort::~HeldPort()
{
    if (fd_ >= 0) ::close(fd_);
}

// A constructor returns nothing, so the outcome is left in started_ and error_. The login is taken
// from the state, so that PointTelnet hands out the one the simulator was given.
DevSim::DevSim(const QJsonObject& state, const QStringList& extraArgs)
{
    login_ = state.value("device").toObject().value("login").toString(QLatin1String(proto::kDefaultTelnetLogin));
    if (!dir_.isValid() || !WriteJson(StatePath(), state)) {
        error_ = QStringLiteral("cannot write the state file");
        return;
    }
    extraArgs_ = extraArgs;
    started_ = Launch(extraArgs, hold_.Port());
}

// Starts a new process and forgets all that the one before it printed. True only once the ready
// line has come and both the port and the pty are known; otherwise error_ says what was lacking.
bool DevSim::Launch(const QStringList& extraArgs, quint16 port)
{
    proc_ = std::make_unique<QProcess>();
    proc_->setProcessChannelMode(QProcess::SeparateChannels);
    QObject::connect(proc_.get(), &QProcess::readyReadStandardOutput, proc_.get(), [this] { ReadOutput(); });
    port_ = 0;
    pty_.clear();
    lines_.clear();
    held_.clear();
    QStringList tcp{"--tcp", QString::number(port)};
    if (hold_.Held()) tcp << "--share-port";
    proc_->start(Binary(), QStringList{"--state", StatePath()} + tcp + QStringList{"--pty", "--pty-link", PtyLink(), "--log", LogPath()} +
                               extraArgs);
    if (!progress::Started(*proc_)) {
        error_ = QStringLiteral("cannot start %1: %2").arg(Binary(), proc_->errorString());
        return false;
    }
    QString line;
    if (!WaitForLine("ready", &line)) {
        error_ = QStringLiteral("no ready line; stderr: ") + QString::fromLocal8Bit(proc_->readAllStandardError());
        return false;
    }
    // The tcp and pty lines must come before the ready line, for nothing waits for them after it.
    if (port_ == 0 || pty_.isEmpty()) {
        error_ = QStringLiteral("no tcp or pty line");
        return false;
    }
    return true;
}

bool DevSim::Running() const { return proc_ && proc_->state() == QProcess::Running; }

bool DevSim::Kill()
{
    if (!Running()) return false;
    // Continue also clears stopped_. Left set, it would make Control refuse every line to the
    // process started next.
    if (stopped_) Continue();
    proc_->kill();
    return progress::Finished(*proc_);
}

bool DevSim::Stop()
{
    if (!Running() || stopped_) return false;
    stopped_ = ::kill(static_cast<pid_t>(proc_->processId()), SIGSTOP) == 0;
    return stopped_;
}

bool DevSim::Continue()
{
    if (!Running() || !stopped_) return false;
    // kill() returns 0 on success, so the flag stays set when the signal could not be sent.
    stopped_ = ::kill(static_cast<pid_t>(proc_->processId()), SIGCONT) != 0;
    return !stopped_;
}

bool DevSim::Restart()
{
    // The device keeps what it held (its memory, its clock's setting) through the power cut.
    const QString saved = dir_.filePath(QStringLiteral("saved%1.json").arg(++saves_));
    // Saving needs a simulator that answers. A stopped one, or one that refuses to save, starts
    // again from the state file as it stands.
    if (!stopped_ && Running() && Control("save " + saved)) {
        // QFile::rename does not replace an existing file, so the old state has to go first.
        QFile::remove(StatePath());
        QFile::rename(saved, StatePath());
    }
    // Copied first because Launch sets port_ to 0. The same port lets a client connect again
    // without new settings.
    const quint16 port = port_;
    if (!Kill()) return false;
    return Launch(extraArgs_, port);
}

DevSim::~DevSim()
{
    // A suspended process could not read the quit line.
    if (stopped_) Continue();
    if (!proc_ || proc_->state() == QProcess::NotRunning) return;
    proc_->write("quit\n");
    if (!progress::Finished(*proc_)) {
        proc_->kill();
        progress::Finished(*proc_);
        ADD_FAILURE() << "devsim did not quit";
        return;
    }
    // A sanitizer report of the simulator ends it with a failure code: show it in the test.
    if (proc_->exitStatus() != QProcess::NormalExit || proc_->exitCode() != 0)
        ADD_FAILURE() << "devsim ended with code " << proc_->exitCode() << ": "
                      << proc_->readAllStandardError().toStdString();
}

// Takes whole lines only; a part of a line stays in the pipe's buffer until its end comes. A later
// tcp or pty line replaces the value before it.
void DevSim::ReadOutput()
{
    while (proc_->canReadLine()) {
        const QString line = QString::fromUtf8(proc_->readLine()).trimmed();
        if (line.startsWith("tcp ")) port_ = quint16(line.mid(4).toUInt());
        else if (line.startsWith("pty ")) pty_ = line.mid(4);
        else if (line.startsWith("held ")) held_.append(line.mid(5));
        else lines_.append(line);
    }
}

// Takes the first line that fits out of the queue and leaves the others for later waits. A wait
// for "ok" also takes an "error" line: the wait ends at once, and the last check returns false
// because the line does not start with "ok". The end of the process ends the wait too.
bool DevSim::WaitForLine(const QString& prefix, QString* line)
{
    auto found = [&] {
        ReadOutput();
        for (int i = 0; i < lines_.size(); ++i) {
            if (lines_[i].startsWith(prefix) || (prefix.startsWith("ok") && lines_[i].startsWith("error"))) {
                *line = lines_.takeAt(i);
                return true;
            }
        }
        return false;
    };
    const bool answered = progress::Blocking([&] { return found() || proc_->state() == QProcess::NotRunning; },
                                             [&](int ms) { proc_->waitForReadyRead(ms); });
    return answered && line->startsWith(prefix);
}

QString DevSim::PtyPath() const
{
    // The line of a new pty may still sit in the pipe when no event loop ran since.
    if (proc_ && proc_->state() == QProcess::Running) proc_->waitForReadyRead(0);
    const_cast<DevSim*>(this)->ReadOutput();
    return pty_;
}

QString DevSim::PtyLink() const
{
    return dir_.filePath("ttyDEVSIM");
}

QString DevSim::StatePath() const
{
    return dir_.filePath("state.json");
}

QString DevSim::LogPath() const
{
    return dir_.filePath("devsim.log");
}

// Reads only what was added since the last call. An unfinished last line is kept as bytes in the
// tail, so that a character cut in two is not decoded by halves: after "a\nbc" the text gains
// "a\n" and the tail keeps "bc".
void DevSim::ReadLog() const
{
    QFile f(LogPath());
    if (!f.open(QIODevice::ReadOnly)) {
        log_ = LogRead{};
        return;
    }
    // A shorter file is another log: read it from its start.
    if (f.size() < log_.bytes) log_ = LogRead{};
    if (f.size() == log_.bytes || !f.seek(log_.bytes)) return;
    const QByteArray added = f.readAll();
    log_.bytes += added.size();
    log_.tail += added;
    const qsizetype end = log_.tail.lastIndexOf('\n');
    if (end < 0) return;
    const QString lines = QString::fromUtf8(log_.tail.constData(), end + 1);
    log_.tail.remove(0, end + 1);
    log_.text += lines;
    // A line is "time transport < command" for what the device received.
    for (QStringView line : QStringView(lines).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // In "12 tcp < get x" the spaces a, b and c are at 2, 6 and 8: the field between b and c
        // is "<", and the command is "get x".
        const qsizetype a = line.indexOf(QLatin1Char(' '));
        const qsizetype b = a < 0 ? -1 : line.indexOf(QLatin1Char(' '), a + 1);
        if (b < 0) continue;
        const qsizetype c = line.indexOf(QLatin1Char(' '), b + 1);
        if (line.sliced(b + 1, (c < 0 ? line.size() : c) - b - 1) != QLatin1String("<")) continue;
        const QStringView text = c < 0 ? QStringView() : line.sliced(c + 1);
        if (text != QLatin1String("(login)") && text != QLatin1String("(wrong login)")) log_.received << text.toString();
    }
}

QString DevSim::LogText() const
{
    ReadLog();
    // The unfinished line is shown here but is not yet among the received commands.
    return log_.tail.isEmpty() ? log_.text : log_.text + QString::fromUtf8(log_.tail);
}

QStringList DevSim::Received() const
{
    ReadLog();
    return log_.received;
}

// The first command that starts with the awaited text is left out, later ones like it are kept:
// from A, B, A, C, awaiting A gives B, A, C. Empty when it never came.
QStringList DevSim::ReceivedAfter(const QString& awaited) const
{
    QStringList after;
    bool seen = false;
    for (const QString& received : Received()) {
        if (seen) after << received;
        else seen = received.startsWith(awaited);
    }
    return after;
}

bool DevSim::Control(const QString& line)
{
    if (!proc_ || proc_->state() != QProcess::Running) return false;
    // A hung simulator answers nothing until it goes on: a wait for its answer would wait out its
    // whole patience for an answer sure not to come, and the line would be carried out at some
    // later moment nobody chose.
    if (stopped_) {
        ADD_FAILURE() << "the control line \"" << line.toStdString() << "\" was sent to the simulator while it is stopped: Continue() it first";
        return false;
    }
    proc_->write(line.toUtf8() + '\n');
    QString reply;
    return WaitForLine("ok", &reply);
}

bool DevSim::Settle()
{
    // Each round waits for its answer before the next is sent.
    for (int round = 0; round < 3; ++round)
        if (!Control(QStringLiteral("sync"))) return false;
    return true;
}

bool DevSim::AddFault(const QJsonObject& fault)
{
    // The compact form has no line breaks; the indented one would be cut into several control
    // lines.
    return Control("fault " + QString::fromUtf8(QJsonDocument(fault).toJson(QJsonDocument::Compact)));
}

// Each held line is taken once, so two equal commands held need two calls.
bool DevSim::TakeHeld(const QString& command, bool wait)
{
    if (!proc_) return false;
    auto take = [&] {
        ReadOutput();
        for (int i = 0; i < held_.size(); ++i) {
            if (held_[i].startsWith(command)) {
                held_.removeAt(i);
                return true;
            }
        }
        return false;
    };
    // The pipe is read even without a wait: no event loop may have run since the line came.
    if (!wait) {
        if (proc_->state() == QProcess::Running) proc_->waitForReadyRead(0);
        return take();
    }
    bool taken = false;
    // The lines are searched before the state is checked, so one printed just before the process
    // ended still counts.
    progress::Blocking([&] { return (taken = take()) || proc_->state() != QProcess::Running; },
                       [&](int ms) { proc_->waitForReadyRead(ms); });
    return taken;
}

bool DevSim::Release()
{
    return Control(QStringLiteral("release"));
}

bool DevSim::LoadState(const QJsonObject& state)
{
    // The counter is shared with the saves and only grows, so no file name is used twice.
    const QString path = dir_.filePath(QStringLiteral("load%1.json").arg(++saves_));
    return WriteJson(path, state) && Control("load " + path);
}

QJsonObject DevSim::SavedState()
{
    const QString path = dir_.filePath(QStringLiteral("saved%1.json").arg(++saves_));
    // The file is opened only after the simulator's ok. Any failure gives an empty object.
    if (!Control("save " + path)) return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

void DevSim::PointTelnet() const
{
    CommunicationType = 2;
    IPAddress = QStringLiteral("127.0.0.1");
    TelnetPort = port_;
    TelnetLogin = login_;
}

// The port is mapped to the link, whose path stays the same through a restart, not to the pty's
// own path, which may change. Without an ini path only the globals are set.
void DevSim::PointSerial(int comPort) const
{
    CommunicationType = 1;
    COMPort = comPort;
    if (!gIniPath.isEmpty())
        profile::WritePrivateProfileString(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(comPort), PtyLink(),
                                           gIniPath);
}
