// The simulator's transports: a loopback telnet port with its login and a pty standing in for the
// serial line. Both feed the same Device; each frames lines the device's way (CR ends a line, LF is
// ignored, BS rubs out, empty lines are ignored, nothing is echoed) and plays the replies' timing.
#pragma once

#include "tools/devsim/Device.h"

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>

class QSocketNotifier;
class QTcpServer;
class QTcpSocket;

namespace devsim {

class Server : public QObject {
    Q_OBJECT
public:
    explicit Server(Device* device, QObject* parent = nullptr);
    ~Server() override;

    // Listens on loopback `port` (0: a free one). `shared`: the port is held by a socket bound to it
    // with SO_REUSEPORT and not listening (the test's), which this one joins.
    bool ListenTcp(quint16 port, bool shared, QString* error);
    quint16 TcpPort() const;
    bool OpenPty(QString* error);
    QString PtyPath() const { return ptyPath_; }
    // A symbolic link kept pointing at the current pty ("" = none).
    void SetPtyLink(const QString& path) { ptyLink_ = path; }
    void SetPace(bool on) { pace_ = on; }
    bool OpenLog(const QString& path, QString* error);
    void Log(const QString& transport, const QString& text);
    // Lets every held reply go (and those queued behind it); how many were held.
    int Release();
    // The device goes away now, whatever it is doing: the telnet connection is closed and the pty
    // hung up (a new one takes its place), as a drop fault does at a reply.
    void DropNow();

signals:
    // A reply to command is held until Release().
    void Held(const QString& command);
    // The pty was hung up and a new one opened in its place.
    void PtyReopened(const QString& path);

private:
    struct Pending {
        qint64 due;
        QByteArray data;
        bool drop;
        bool gate = false;  // a held reply: nothing behind it goes out until it is released
    };
    struct Endpoint {
        QString name;  // "tcp" or "pty"
        QByteArray line;
        bool awaitingLogin = false;
        int wrongLogins = 0;
        QList<Pending> queue;
        qint64 lastDue = 0;
        QByteArray paced;      // bytes waiting for the pace
        qint64 paceStart = 0;  // when the paced run began
        qint64 pacedSent = 0;
        QByteArray inbox;        // received bytes the paced line has not delivered yet
        qint64 inStartNs = 0;    // when the paced incoming run began
        qint64 inTaken = 0;      // bytes of that run delivered
        QByteArray unwritten;  // pty bytes the master could not take yet
        QTimer timer;
        QTimer paceTimer;
        QTimer inTimer;
    };

    void NewConnection();
    void ReadTcp();
    void ReadPty();
    void Receive(Endpoint& ep, const QByteArray& bytes);
    void TakePaced(Endpoint& ep);
    void Feed(Endpoint& ep, const QByteArray& bytes);
    void HandleLine(Endpoint& ep, const QByteArray& line);
    void Schedule(Endpoint& ep, const Plan& plan, const QByteArray& line);
    void Fire(Endpoint& ep);
    void Emit(Endpoint& ep, const QByteArray& data);
    void Pace(Endpoint& ep);
    void RawWrite(Endpoint& ep, const QByteArray& data);
    void FlushPty();
    void Drop(Endpoint& ep);
    void ClosePty();
    void ResetEndpoint(Endpoint& ep);
    qint64 Now() const { return clock_.elapsed(); }
    qint64 NowNs() const { return clock_.nsecsElapsed(); }

    Device* device_;
    QElapsedTimer clock_;
    QTcpServer* tcpServer_ = nullptr;
    QPointer<QTcpSocket> socket_;
    int master_ = -1, slave_ = -1;
    QString ptyPath_;
    QString ptyLink_;
    QSocketNotifier* ptyRead_ = nullptr;
    QSocketNotifier* ptyWrite_ = nullptr;
    bool pace_ = false;
    QFile log_;
    Endpoint tcp_, pty_;
};

}  // namespace devsim
