// Test-side ends of the simulator's two transports: a telnet socket and the pty, read with a
// patience counted in the program's own time (common/Progress.h), so tests see exactly the bytes
// the device sends. That nothing came is shown by what
// comes next (replies keep the order of their commands) or by the line closing, never by a quiet
// window.
#pragma once

#include "common/Progress.h"

#include <QByteArray>
#include <QString>
#include <QTcpSocket>
#include <functional>
#include <memory>

class Wire {
public:
    virtual ~Wire() = default;
    virtual bool Write(const QByteArray& bytes) = 0;
    // Reads until done(text so far), the line is gone, or `looks` looks of the program's own time
    // passed without it; the text read.
    QByteArray ReadUntil(const std::function<bool(const QByteArray&)>& done, int looks = progress::kWaitLooks);
    // Sends cmd + CR LF and reads the reply up to its final "OK" line.
    QByteArray Exchange(const QByteArray& cmd, int looks = progress::kWaitLooks);
    virtual bool Open() const = 0;

protected:
    // Appends what is readable within waitMs to out; false when the line is gone.
    virtual bool ReadSome(QByteArray* out, int waitMs) = 0;
};

// A reply ends at its "OK" line (also "1 OK" and "0 OK").
bool ReplyComplete(const QByteArray& text);

class TcpWire : public Wire {
public:
    explicit TcpWire(quint16 port);
    bool Write(const QByteArray& bytes) override;
    bool Open() const override;
    // Reads the prompt and logs in; true when the device answered "connection established".
    bool Login(const QString& login);
    QTcpSocket& Socket() { return socket_; }

protected:
    bool ReadSome(QByteArray* out, int waitMs) override;

private:
    QTcpSocket socket_;
};

class PtyWire : public Wire {
public:
    explicit PtyWire(const QString& path);
    ~PtyWire() override;
    bool Write(const QByteArray& bytes) override;
    bool Open() const override { return fd_ >= 0; }

protected:
    bool ReadSome(QByteArray* out, int waitMs) override;

private:
    int fd_ = -1;
};
