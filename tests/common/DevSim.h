// One device simulator (tools/devsim) per test: started through QProcess on a fresh state file
// with a loopback telnet port and a pty, stopped when the fixture goes out of scope.
//
//   DevSim sim;                          // DefaultState(): an interface device with two units
//   ASSERT_TRUE(sim.Started()) << sim.Error();
//   sim.PointTelnet();                   // or sim.PointSerial(1)
//   sim.AddFault({{"kind", "silent"}, {"prefix", ":v"}, {"count", 1}});
//   QJsonObject now = sim.SavedState();  // what the device holds now
//   sim.AddFault({{"kind", "hold"}, {"prefix", ":rmu 2"}, {"count", 1}});
//   ... once sim.TakeHeld(":rmu 2"): the exchange is in hand; act, then sim.Release()
//
// Test programs using it get the CTest fixture "devsim" (see README.md).
#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// A loopback port held by a socket bound to it and not listening: a connection to it is refused,
// and no other process takes it while it is held (another test program's simulator looking for a
// free port, a server of its own). Below 32768, where the system never picks a port of its own and
// the program's 16-bit setting can hold it. A simulator started with --share-port joins it.
class HeldPort {
public:
    HeldPort();
    ~HeldPort();
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;
    bool Held() const { return fd_ >= 0; }
    quint16 Port() const { return port_; }  // 0 when none could be had

private:
    int fd_ = -1;
    quint16 port_ = 0;
};

class DevSim {
public:
    // Writes state to a fresh state file and starts the simulator with --tcp PORT --share-port --pty
    // --pty-link --log on a port it holds for the fixture's life (--tcp 0 when it could hold none);
    // extraArgs are added (e.g. "--pace"). Waits for its "tcp", "pty" and "ready" lines.
    explicit DevSim(const QJsonObject& state = DefaultState(), const QStringList& extraArgs = {});
    ~DevSim();
    DevSim(const DevSim&) = delete;
    DevSim& operator=(const DevSim&) = delete;

    bool Started() const { return started_; }
    QString Error() const { return error_; }  // why it did not start
    quint16 Port() const { return port_; }
    // The pty's slave path; after a "drop" fault hangs the pty up, the new one's.
    QString PtyPath() const;
    // A symbolic link that always points at the current pty (what PointSerial maps the port to).
    QString PtyLink() const;
    QString Login() const { return login_; }
    QString StatePath() const;
    QString LogPath() const;
    QString LogText() const;  // the simulator's log so far
    // The command lines the device received so far, in order (logins left out).
    QStringList Received() const;
    // The lines the device received after the first one starting with `awaited`, in order.
    QStringList ReceivedAfter(const QString& awaited) const;

    // Sends one control line (fault {...}, faults clear, save FILE, load FILE, quit) and waits for
    // its acknowledgement; true when it was "ok". Like every wait on the simulator, the wait is
    // measured in the program's own time (common/Progress.h), never on the wall. While it is
    // stopped (Stop()) nothing is sent: false at once, and the test fails (it cannot answer).
    bool Control(const QString& line);
    // The simulator has taken everything sent to it before the call (a connection made, the line
    // sent on it) and logged it, however slow the machine: a proof that what the log does not show
    // never reached the device. Three "sync" round trips: one turn of its event loop takes a new
    // connection, the next what came on it, the third answers after both. False when it does not
    // answer (killed, stopped).
    bool Settle();
    bool AddFault(const QJsonObject& fault);
    // A "hold" fault keeps the reply to its command until Release(). TakeHeld is true (once per
    // held reply) when the device has received a command starting with `command` and holds its
    // reply, with `wait` waiting for it: a test acts at that exchange, however slow the machine,
    // then lets the reply go.
    bool TakeHeld(const QString& command, bool wait = false);
    bool Release();
    // The device going away as a device does, not through a fault: Kill() ends the simulator at once
    // (its socket and its pty close with it); Stop() halts it where it stands (connected, answering
    // nothing, as a hung device) until Continue(); Restart() is the device killed and back within a
    // second: the state it held, the same telnet port and pty link, a new pty. True when it worked.
    bool Kill();
    bool Stop();
    bool Continue();
    bool Restart();
    bool Running() const;
    bool Stopped() const { return stopped_; }  // halted by Stop(), not continued yet

    // Replaces the simulator's state (through a file and "load").
    bool LoadState(const QJsonObject& state);
    // The whole state the simulator holds now (through "save"); empty when that failed.
    QJsonObject SavedState();

    // Points the program's settings at the simulator: telnet (CommunicationType 2, IPAddress
    // 127.0.0.1, TelnetPort, TelnetLogin) or serial (CommunicationType 1, COMPort comPort and
    // [Ports] COMn = PtyLink() in the settings file gIniPath, which must be set).
    void PointTelnet() const;
    void PointSerial(int comPort = 1) const;

    // An interface device (firmware 4.2, type 10, login "tavinor", clock never set) with unit 1
    // (family 65, 8 zones) and unit 2 (family 61, 4 zones), nothing else.
    static QJsonObject DefaultState();
    // The simulator binary ($TAV_DEVSIM, else the build's).
    static QString Binary();

private:
    bool Launch(const QStringList& extraArgs, quint16 port);
    void ReadOutput();
    bool WaitForLine(const QString& prefix, QString* line);
    // Brings the log read so far up to what the file holds now: only what was added since the last
    // look is read (the simulator appends whole lines, and a test looks after every exchange).
    void ReadLog() const;

    QTemporaryDir dir_;
    std::unique_ptr<QProcess> proc_;
    QStringList lines_;  // stdout lines not yet taken
    QStringList held_;   // commands whose replies are held, not yet taken
    bool started_ = false;
    bool stopped_ = false;
    QStringList extraArgs_;
    QString error_;
    // The telnet port, held from run to run of the simulator (Kill, Restart): a device that is off
    // keeps its address while the simulators of other test programs look for free ports.
    HeldPort hold_;  // let go after the simulator has ended
    quint16 port_ = 0;
    QString pty_;
    QString login_;
    int saves_ = 0;
    // The log as read so far: its whole lines, the commands received among them, and the bytes of a
    // line still being written.
    struct LogRead {
        qint64 bytes = 0;  // of the file, taken so far (whole lines and the pending tail)
        QString text;
        QStringList received;
        QByteArray tail;
    };
    mutable LogRead log_;
};
