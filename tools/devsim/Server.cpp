#include "tools/devsim/Server.h"

#include <QHostAddress>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>

#include <cerrno>
#include <cstring>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace devsim {

namespace {

constexpr int kMaxLine = 4096;
constexpr int kCharsPerSecond = 960;

QString Escaped(const QByteArray& bytes)
{
    QString s;
    for (char c : bytes) {
        const quint8 u = quint8(c);
        if (c == '\r') s += QStringLiteral("\\r");
        else if (c == '\n') s += QStringLiteral("\\n");
        else if (c == '\\') s += QStringLiteral("\\\\");
        else if (u < 32 || u >= 127) s += QStringLiteral("\\x%1").arg(u, 2, 16, QChar('0'));
        else s += QChar(c);
    }
    return s;
}

}  // namespace

Server::Server(Device* device, QObject* parent) : QObject(parent), device_(device)
{
    clock_.start();
    tcp_.name = QStringLiteral("tcp");
    pty_.name = QStringLiteral("pty");
    for (Endpoint* ep : {&tcp_, &pty_}) {
        ep->timer.setSingleShot(true);
        ep->timer.setTimerType(Qt::PreciseTimer);
        connect(&ep->timer, &QTimer::timeout, this, [this, ep] { Fire(*ep); });
        ep->paceTimer.setSingleShot(true);
        ep->paceTimer.setTimerType(Qt::PreciseTimer);
        connect(&ep->paceTimer, &QTimer::timeout, this, [this, ep] { Pace(*ep); });
        ep->inTimer.setSingleShot(true);
        ep->inTimer.setTimerType(Qt::PreciseTimer);
        connect(&ep->inTimer, &QTimer::timeout, this, [this, ep] { TakePaced(*ep); });
    }
}

Server::~Server()
{
    ClosePty();
    if (!ptyLink_.isEmpty()) ::unlink(ptyLink_.toLocal8Bit().constData());
}

bool Server::OpenLog(const QString& path, QString* error)
{
    log_.setFileName(path);
    if (!log_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        *error = log_.errorString();
        return false;
    }
    return true;
}

void Server::Log(const QString& transport, const QString& text)
{
    if (!log_.isOpen()) return;
    log_.write(QStringLiteral("%1 %2 %3\n").arg(Now(), 8, 10, QChar('0')).arg(transport, text).toUtf8());
    log_.flush();
}

bool Server::ListenTcp(quint16 port, bool shared, QString* error)
{
    tcpServer_ = new QTcpServer(this);
    if (shared && port != 0) {
        // The port is held by a socket that is bound but not listening (the test's, across a
        // restart of the simulator): this one joins it, and no other process can take the port
        // while the device is off; a connection then is refused, as by a device that is off.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
            ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one) != 0 ||
            ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 50) != 0) {
            *error = QString::fromLocal8Bit(std::strerror(errno));  // before close() may set another
            if (fd >= 0) ::close(fd);
            return false;
        }
        if (!tcpServer_->setSocketDescriptor(fd)) {
            // Qt's refusal is no system call's: errno says nothing of it.
            *error = tcpServer_->errorString();
            ::close(fd);
            return false;
        }
        connect(tcpServer_, &QTcpServer::newConnection, this, &Server::NewConnection);
        return true;
    }
    if (port == 0) {
        // The program keeps the telnet port in a 16-bit signed setting, so a free port is looked
        // for below 32768 first (the system's own choice lies above it).
        for (int attempt = 0; attempt < 64; ++attempt) {
            const quint16 candidate = quint16(QRandomGenerator::global()->bounded(20000, 32768));
            if (tcpServer_->listen(QHostAddress::LocalHost, candidate)) break;
        }
    }
    if (!tcpServer_->isListening() && !tcpServer_->listen(QHostAddress::LocalHost, port)) {
        *error = tcpServer_->errorString();
        return false;
    }
    connect(tcpServer_, &QTcpServer::newConnection, this, &Server::NewConnection);
    return true;
}

quint16 Server::TcpPort() const
{
    return tcpServer_ ? tcpServer_->serverPort() : 0;
}

void Server::ResetEndpoint(Endpoint& ep)
{
    ep.line.clear();
    ep.queue.clear();
    ep.timer.stop();
    ep.paceTimer.stop();
    ep.paced.clear();
    ep.inTimer.stop();
    ep.inbox.clear();
    ep.inTaken = 0;
    ep.unwritten.clear();
    ep.lastDue = 0;
    ep.awaitingLogin = false;
    ep.wrongLogins = 0;
}

void Server::NewConnection()
{
    while (QTcpSocket* s = tcpServer_->nextPendingConnection()) {
        // A new connection replaces the old one.
        if (socket_) {
            Log(tcp_.name, QStringLiteral("replaced"));
            socket_->disconnect(this);
            socket_->abort();
            socket_->deleteLater();
        }
        ResetEndpoint(tcp_);
        socket_ = s;
        // A paced reply goes out a few characters at a time: each must leave at once, as on a
        // line, not wait for the acknowledgement of the one before.
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(s, &QTcpSocket::readyRead, this, &Server::ReadTcp);
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            if (socket_ == s) {
                Log(tcp_.name, QStringLiteral("closed by peer"));
                ResetEndpoint(tcp_);
            }
            s->deleteLater();
        });
        Log(tcp_.name, QStringLiteral("connect"));
        tcp_.awaitingLogin = true;
        if (device_->TakeConnectionFault(QStringLiteral("no_login_prompt")))
            Log(tcp_.name, QStringLiteral("(no login prompt)"));
        else
            Emit(tcp_, "login: ");
    }
}

void Server::ReadTcp()
{
    if (socket_) Receive(tcp_, socket_->readAll());
}

bool Server::OpenPty(QString* error)
{
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        *error = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    termios t{};
    tcgetattr(slave_, &t);
    cfmakeraw(&t);
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    tcsetattr(slave_, TCSANOW, &t);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    ptyPath_ = QString::fromLocal8Bit(name);
    if (!ptyLink_.isEmpty()) {
        // Replace the link in one step, so a port opened meanwhile never sees it missing.
        const QByteArray tmp = (ptyLink_ + QStringLiteral(".new")).toLocal8Bit();
        ::unlink(tmp.constData());
        if (::symlink(name, tmp.constData()) != 0 || ::rename(tmp.constData(), ptyLink_.toLocal8Bit().constData()) != 0) {
            *error = QStringLiteral("cannot link %1: %2").arg(ptyLink_, QString::fromLocal8Bit(strerror(errno)));
            return false;
        }
    }
    ptyRead_ = new QSocketNotifier(master_, QSocketNotifier::Read, this);
    connect(ptyRead_, &QSocketNotifier::activated, this, &Server::ReadPty);
    ptyWrite_ = new QSocketNotifier(master_, QSocketNotifier::Write, this);
    ptyWrite_->setEnabled(false);
    connect(ptyWrite_, &QSocketNotifier::activated, this, &Server::FlushPty);
    return true;
}

void Server::ClosePty()
{
    delete ptyRead_;
    delete ptyWrite_;
    ptyRead_ = ptyWrite_ = nullptr;
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
    master_ = slave_ = -1;
}

void Server::ReadPty()
{
    char buf[1024];
    for (;;) {
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) {
            Receive(pty_, QByteArray(buf, int(n)));
            continue;
        }
        break;  // EAGAIN, or EIO while no one holds the slave (we always do)
    }
}

void Server::Receive(Endpoint& ep, const QByteArray& bytes)
{
    if (!pace_) {
        Feed(ep, bytes);
        return;
    }
    // A 9600-baud line delivers 960 characters a second: the bytes wait in the inbox and each is
    // taken when it would have arrived, so a line is acted on when its CR would have. The log tells
    // when they came (no later than the line starts to deliver them).
    Log(ep.name, QStringLiteral("(in %1)").arg(bytes.size()));
    TakePaced(ep);  // what has come down the line by now (an LF after the last CR, say)
    const qint64 now = NowNs();
    if (ep.inbox.isEmpty() && now >= ep.inStartNs + ep.inTaken * 1000000000LL / kCharsPerSecond) {
        ep.inStartNs = now;  // the line was idle: a new run starts
        ep.inTaken = 0;
    }
    ep.inbox += bytes;
    TakePaced(ep);
}

void Server::TakePaced(Endpoint& ep)
{
    const qint64 now = NowNs();
    const qint64 due = (now - ep.inStartNs) * kCharsPerSecond / 1000000000LL - ep.inTaken;
    if (due > 0 && !ep.inbox.isEmpty()) {
        const QByteArray part = ep.inbox.left(int(qMin<qint64>(due, ep.inbox.size())));
        ep.inbox.remove(0, part.size());
        ep.inTaken += part.size();
        Feed(ep, part);
    }
    // Only a CR makes the device act: wake up when the next one has arrived.
    const qsizetype cr = ep.inbox.indexOf('\r');
    if (cr < 0) return;
    const qint64 at = ep.inStartNs + (ep.inTaken + cr + 1) * 1000000000LL / kCharsPerSecond;
    ep.inTimer.start(int(qMax<qint64>(0, (at - NowNs() + 999999) / 1000000)));
}

void Server::Feed(Endpoint& ep, const QByteArray& bytes)
{
    for (char c : bytes) {
        if (c == '\r') {
            const QByteArray line = ep.line;
            ep.line.clear();
            if (!line.isEmpty()) HandleLine(ep, line);
        } else if (c == '\n') {
        } else if (c == '\b') {
            if (!ep.line.isEmpty()) ep.line.chop(1);
        } else if (ep.line.size() < kMaxLine) {
            ep.line.append(c);
        }
    }
}

void Server::HandleLine(Endpoint& ep, const QByteArray& line)
{
    if (&ep == &tcp_ && ep.awaitingLogin) {
        if (line == device_->state.login.toLatin1()) {
            Log(ep.name, QStringLiteral("< (login)"));
            if (device_->TakeConnectionFault(QStringLiteral("no_login_answer"))) {
                // Taken, and never answered: the program waits on the login until the device goes.
                Log(ep.name, QStringLiteral("(no login answer)"));
                return;
            }
            ep.awaitingLogin = false;
            Emit(ep, "connection established\r\n");
        } else {
            Log(ep.name, QStringLiteral("< (wrong login)"));
            if (++ep.wrongLogins >= 3) {
                Emit(ep, "login incorrect\r\n");
                Pending p{qMax(Now(), ep.lastDue), {}, true};
                ep.queue.append(p);
                Fire(ep);
            } else {
                Emit(ep, "login incorrect\r\nlogin: ");
            }
        }
        return;
    }
    Log(ep.name, QStringLiteral("< ") + Escaped(line));
    Schedule(ep, device_->Respond(line), line);
}

void Server::Schedule(Endpoint& ep, const Plan& plan, const QByteArray& line)
{
    qint64 t = qMax(Now(), ep.lastDue);
    if (plan.held) {
        ep.queue.append({t, {}, false, true});
        Log(ep.name, QStringLiteral("(held)"));
        emit Held(Escaped(line));
    }
    for (const Plan::Chunk& c : plan.chunks) {
        t += c.delayMs;
        ep.queue.append({t, c.data, false});
    }
    if (plan.drop) ep.queue.append({t, {}, true});
    ep.lastDue = t;
    if (plan.chunks.isEmpty() && !plan.drop) Log(ep.name, QStringLiteral("(no reply)"));
    Fire(ep);
}

void Server::Emit(Endpoint& ep, const QByteArray& data)
{
    ep.queue.append({qMax(Now(), ep.lastDue), data, false});
    Fire(ep);
}

int Server::Release()
{
    int released = 0;
    for (Endpoint* ep : {&tcp_, &pty_}) {
        // What waited behind a held reply goes out as it would have, counted from the release.
        qint64 shift = 0;
        int here = 0;
        for (auto it = ep->queue.begin(); it != ep->queue.end();) {
            it->due += shift;
            if (!it->gate) {
                ++it;
                continue;
            }
            shift += qMax<qint64>(0, Now() - it->due);
            it = ep->queue.erase(it);
            ++here;
        }
        if (here == 0) continue;
        ep->lastDue += shift;
        released += here;
        Log(ep->name, QStringLiteral("(released)"));
        Fire(*ep);
    }
    return released;
}

void Server::DropNow()
{
    if (socket_) Drop(tcp_);
    if (master_ >= 0) Drop(pty_);
}

void Server::Fire(Endpoint& ep)
{
    while (!ep.queue.isEmpty() && ep.queue.first().due <= Now()) {
        if (ep.queue.first().gate) return;  // held until Release()
        const Pending p = ep.queue.takeFirst();
        if (p.drop) {
            Drop(ep);
            return;
        }
        if (pace_) {
            if (ep.paced.isEmpty()) {
                ep.paceStart = Now();
                ep.pacedSent = 0;
            }
            ep.paced += p.data;
            Pace(ep);
        } else {
            RawWrite(ep, p.data);
        }
    }
    if (!ep.queue.isEmpty() && !ep.queue.first().gate)
        ep.timer.start(int(qMax<qint64>(0, ep.queue.first().due - Now())));
}

void Server::Pace(Endpoint& ep)
{
    const qint64 allowed = (Now() - ep.paceStart) * kCharsPerSecond / 1000 + 1 - ep.pacedSent;
    if (allowed > 0 && !ep.paced.isEmpty()) {
        const QByteArray part = ep.paced.left(int(allowed));
        ep.paced.remove(0, part.size());
        ep.pacedSent += part.size();
        RawWrite(ep, part);
    }
    if (ep.paced.isEmpty()) {
        ep.paceTimer.stop();
        return;
    }
    // A few characters at a time, and the last one exactly when it is due (the reader waits for it).
    const qint64 last = ep.paceStart + ((ep.pacedSent + ep.paced.size() - 1) * 1000 + kCharsPerSecond - 1) / kCharsPerSecond;
    ep.paceTimer.start(int(qBound(qint64(0), last - Now(), qint64(5))));
}

void Server::RawWrite(Endpoint& ep, const QByteArray& data)
{
    if (data.isEmpty()) return;
    Log(ep.name, QStringLiteral("> ") + Escaped(data));
    if (&ep == &tcp_) {
        if (socket_) {
            socket_->write(data);
            socket_->flush();
        }
        return;
    }
    ep.unwritten += data;
    FlushPty();
}

void Server::FlushPty()
{
    while (master_ >= 0 && !pty_.unwritten.isEmpty()) {
        const ssize_t n = ::write(master_, pty_.unwritten.constData(), size_t(pty_.unwritten.size()));
        if (n <= 0) break;
        pty_.unwritten.remove(0, int(n));
    }
    if (ptyWrite_) ptyWrite_->setEnabled(!pty_.unwritten.isEmpty());
}

void Server::Drop(Endpoint& ep)
{
    if (&ep == &tcp_) {
        Log(ep.name, QStringLiteral("drop"));
        ResetEndpoint(ep);
        if (socket_) {
            QTcpSocket* s = socket_;
            socket_ = nullptr;
            s->disconnect(this);
            s->abort();
            s->deleteLater();
        }
        return;
    }
    // Hang up: the old pty goes away, a new one takes its place.
    Log(ep.name, QStringLiteral("hang up"));
    ResetEndpoint(ep);
    ClosePty();
    QString error;
    if (OpenPty(&error)) {
        Log(ep.name, QStringLiteral("reopened ") + ptyPath_);
        emit PtyReopened(ptyPath_);
    } else {
        Log(ep.name, QStringLiteral("cannot reopen: ") + error);
    }
}

}  // namespace devsim
