/*
 * Sends test commands over a telnet socket or a pty and collects the bytes that come back. Both
 * transports share one loop, ReadUntil, which tests the text so far and calls the transport's
 * ReadSome for more. ReadSome returning true with nothing added means keep waiting; false means
 * the line is gone and ends the loop. A telnet wire has to log in before its commands count.
 */
#include "Wire.h"

#include "common/Progress.h"

#include <QHostAddress>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

bool ReplyComplete(const QByteArray& text)
{
    return text.endsWith("OK\r\n");
}

QByteArray Wire::ReadUntil(const std::function<bool(const QByteArray&)>& done, int looks)
{
    QByteArray out;
    bool open = true;
    progress::Blocking([&] { return !open || done(out); }, [&](int ms) { open = ReadSome(&out, ms); }, looks);
    return out;
}

QByteArray Wire::Exchange(const QByteArray& cmd, int looks)
{
    // A failed write gives an empty text, just as a reply that never came does.
    if (!Write(cmd + "\r\n")) return {};
    return ReadUntil(ReplyComplete, looks);
}

TcpWire::TcpWire(quint16 port)
{
    socket_.connectToHost(QHostAddress::LocalHost, port);
    progress::Connected(socket_);
}

bool TcpWire::Open() const
{
    return socket_.state() == QAbstractSocket::ConnectedState;
}

bool TcpWire::Write(const QByteArray& bytes)
{
    if (!Open()) return false;
    socket_.write(bytes);
    return progress::Blocking([this] { return socket_.bytesToWrite() == 0 || !Open(); }, [this](int ms) { socket_.waitForBytesWritten(ms); }) &&
           Open();
}

bool TcpWire::ReadSome(QByteArray* out, int waitMs)
{
    // Bytes already buffered are handed out even after the peer has closed; the line counts as
    // gone only once they are used up.
    if (socket_.bytesAvailable() == 0) {
        if (!Open()) return false;
        socket_.waitForReadyRead(waitMs);
    }
    out->append(socket_.readAll());
    return true;
}

bool TcpWire::Login(const QString& login)
{
    const QByteArray prompt = ReadUntil([](const QByteArray& t) { return t.contains("login: "); });
    if (!prompt.contains("login: ")) return false;
    Write(login.toLatin1() + "\r\n");
    return ReadUntil([](const QByteArray& t) { return t.endsWith("\r\n"); }) == "connection established\r\n";
}

PtyWire::PtyWire(const QString& path)
{
    fd_ = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd_ >= 0) {
        termios t{};
        tcgetattr(fd_, &t);
        // Raw mode turns off echo and CR/LF translation, which would alter the bytes compared.
        cfmakeraw(&t);
        tcsetattr(fd_, TCSANOW, &t);
    }
}

PtyWire::~PtyWire()
{
    if (fd_ >= 0) ::close(fd_);
}

bool PtyWire::Write(const QByteArray& bytes)
{
    if (fd_ < 0) return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.constData() + done, size_t(bytes.size() - done));
        // EAGAIN means the pty is full for now, so the rest is tried again.
        if (n < 0 && errno != EAGAIN) return false;
        if (n > 0) done += n;
    }
    return true;
}

bool PtyWire::ReadSome(QByteArray* out, int waitMs)
{
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, waitMs) <= 0) return true;
    // A hangup can arrive with unread bytes; these are read first.
    if (p.revents & (POLLHUP | POLLERR)) {
        if (!(p.revents & POLLIN)) return false;
    }
    char buf[1024];
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n > 0) out->append(buf, int(n));
    else if (n == 0 || (n < 0 && errno != EAGAIN)) return false;
    return true;
}
