// The device link: the one serial port or telnet socket of the program, the send-and-await exchange
// (SendCommand), the link flags, the reply time-outs, opening and closing the link and the drop
// state. Windows only show its state; every device exchange of the program goes through here.
#pragma once

#include "link/LinkActions.h"

#include <QByteArray>
#include <QIODevice>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QIODevice;
class QLabel;
class QSerialPort;
class QTcpSocket;
class QWidget;

// Reply time-outs in seconds, each CommunicationDelay plus a fixed amount (see ComputeLinkTimeouts).
extern float gPanelLinkTimeout;       // ":scl"
extern float gPanelReadTimeout;       // "pdp" panel reads (function 32), dimmer reads during read-back
extern float gPanelDimmerTimeout;     // "pdp" dimmer reads of the online power-panel view
extern float gAccessoryRetryTimeout;  // repeated ":rru" / ":rrs"
extern float gProgramUnitTimeout;     // unit programming commands of a transfer
// The pause after an exchange with a power panel, in milliseconds: the panel bus's own pace, kept by
// the transfer's panel programming, the read-back's panel reading and the online panels alike.
// Tests against the simulator shorten it.
extern int gPanelPauseMs;

// Recomputes the five reply time-outs from CommunicationDelay, in this order. A delay outside its
// range (prefs::kCommunicationDelay) is taken as the default 1 first, in the program only: the
// settings file is written when the user accepts (SavePreferences), never from here.
void ComputeLinkTimeouts();
// The delay as the link uses it: CommunicationDelay when it is a finite number in its range, else 1.
float SaneCommunicationDelay(float delay);
// The default reply time-out: CommunicationDelay + 0.5.
float DefaultReplyTimeout();

// Link flags (16-bit VB flags: -1/0, tested for non-zero).
extern int gLinkConnected;   // communications were established
extern int gLinkDropped;     // the link was declared lost and the user told so
extern int gLinkBusy;        // an exchange is in progress
extern int gLinkLastState;   // the last exchange got a reply
extern int gTerminalOpen;    // the terminal owns the link
extern int gDeviceKind;      // 0 none, 1 interface device, 2 time-clock device, 3 other RS-232, -1 broken off
extern int gDeviceClockUnset;
extern int gCommLogEnabled;  // the communication log is written only while this is 1

// The serial device behind a COM port number. The section [Ports] of the settings file may map
// "COM<n>" to a device path; without an entry COM n is /dev/ttyS<n-1>.
QString ComPortDeviceName(int comPort);
// " (device)" naming the serial device of a COM port in a message; "" when the number has none.
QString PortDeviceNote(int comPort);

// ---- The exchange -------------------------------------------------------------------------

// Sends one command line (command + CR LF) and returns the reply as received, line ends kept; ""
// when nothing usable came back. port: the serial port the caller names (the main window's
// commRS232; ignored on telnet, may be null). expectedMarker: the text that completes the reply (""
// means "OK"; on telnet "" is written back as "OK"). timeout: seconds; -1 is written back as
// CommunicationDelay + 0.5.
// While another exchange runs, the link is dropped or the terminal owns it, "" comes back at once:
// nothing is sent, logged or changed. A reply the device stopped in the middle of (incomplete when
// its time is up, and more than the "~" of a device still working) is no reply: it is not handed
// on, and the command is tried again as after silence. Two attempts without a reply declare the
// link dropped (one message naming why, the online windows closed) once the device has answered
// on the link or communications were established; before that (the identification) silence is
// only silence, and the caller says what it did not find. showDeviceError: an "ERROR" reply shows
// the device's error text.
QString SendCommand(QSerialPort* port, const QString& command, int showDeviceError, QString& expectedMarker,
                    float& timeout);
// The same with the marker and time-out given by value.
QString SendCommand(const QString& command, int showDeviceError = 0, const QString& expectedMarker = QString(),
                    float timeout = -1.0f);

struct LinkFailure;
// Says in words that a command could not be sent to the device and why: once per action, or once
// for the polls (see LinkAction). SendCommand calls it; the terminal too, for a typed line.
void TellPortFailure(const QString& command, const LinkFailure& failure);

// Called after every exchange: panels and gLinkLastState (the panels change only on a change of state).
void UpdateConnectionStatus(bool connected);
// Why the link dropped: its one message names it.
enum class DropReason {
    Closed,       // the device closed the connection, or the line went away
    NoReply,      // two attempts at a command went unanswered (detail: the command)
    CutOff,       // the device stopped in the middle of a reply (detail: the command)
    NotReopened,  // the link could not be opened again (detail: why, as the status panel said it)
};
// Declares the link lost: one message per drop naming why, flags, menus, every prompt of the link
// closed wherever it was asked (link/LinkPrompts.h), and the online, compile, read-back, terminal
// and set-clock windows unloaded. Exchanges waiting on the link end at once.
void ConnectionDropped(DropReason reason = DropReason::Closed, const QString& detail = QString());

// ---- Opening and closing -----------------------------------------------------------------

// Opens the link of the configured kind; true when it is open. label: the status panel (pnlStatus).
bool EstablishComm(QSerialPort* port, int& portNumber, QLabel* label, QWidget* mainWindow);
// The serial half of EstablishComm: one port (left open) or, for port 0, ports 1 to 4 (none left open).
bool CheckCommPorts(QSerialPort* port, int& portNumber, QLabel* label, QWidget* mainWindow);
// Connects the telnet socket and logs in; false (with the reason on label and in why) otherwise.
// It declares nothing dropped: the caller says what a failure means (ReopenLink).
bool TelnetConnect(QLabel* label, QString* why = nullptr);
// Opens a serial port when it is closed (COMPort's device, 9600 8N1), with the status texts and the
// port-redirect pause. True when the port is open afterwards.
bool OpenCommPort(QSerialPort* port);
// Opens the link of the configured kind when it is closed, as a run does before it talks (serial:
// OpenCommPort; telnet: TelnetConnect with the status panel). True when it is open afterwards;
// otherwise the reason is told once: as the established link dropped (DropReason::NotReopened)
// when communications were established, else once for the action in progress (see LinkAction).
// While a prompt of the link is up, once the link dropped, or while the terminal owns the link,
// nothing opens it (false, nothing told): a question is about the link as it stands, only
// Establish Communications opens a link that dropped, and the terminal's line is its own.
bool ReopenLink(QSerialPort* port);
// Closes the link of the configured kind with the status texts (port: serial only; may be the
// terminal's own port).
void CloseComm(QSerialPort* port);
// Closes a serial port (the link's own or the terminal's). A port whose line went away reports
// errors while it closes (its settings cannot be put back): those are no news of a drop.
void ClosePort(QSerialPort* port);
// Whether ClosePort is closing a port now (its port's error handlers keep quiet meanwhile).
bool ClosingPort();
// Whether a serial port's error (a QSerialPort::SerialPortError) says its line is gone: hung up,
// unplugged. The link is dropped then.
bool PortWentAway(int error);
// Blanks the link's status panels.
void ClearCommStatus();
// Whether the link of the configured kind is open (serial port open, or socket connected).
bool LinkIsOpen();

// Appends one line ("mm-dd hh:mm:ss - text") to the communication log, whether or not the log is
// switched on (callers test gCommLogEnabled where the log is optional).
void LogCommunication(const QString& text);

// ---- The link object ------------------------------------------------------------------------

// Owns the serial port "commRS232" and the socket "Winsock1"; the main window shows their state.
class Link : public QObject {
    Q_OBJECT
public:
    static Link& Instance();

    QSerialPort* SerialPort() const { return serial_; }
    QTcpSocket* Socket() const { return socket_; }

    // Tests may put another device (a fake transport) in place of the serial port or the socket;
    // nullptr restores the real one. telnet: how replies are completed on it.
    void SetTransportOverride(QIODevice* device, bool telnet);
    QIODevice* TransportOverride() const { return override_; }

    // The received text not yet taken by an exchange (the login prompt, for instance).
    QByteArray Received() const { return received_; }
    void ClearReceived() { received_.clear(); }

    // Waits while window events other than user input keep running; ends early when stop returns true
    // (checked on every event) or the link drops. Returns whether stop ended it.
    bool WaitFor(int milliseconds, const std::function<bool()>& stop = {});
    // Whether the link dropped since the given drop count.
    int DropCount() const { return dropCount_; }

    // The terminal takes the socket's received data while it is open.
    void SetTerminalSink(std::function<void(const QByteArray&)> sink) { terminalSink_ = std::move(sink); }

    // Internal: the exchange on the current transport (the telnet half bypasses the guards for the
    // login). Throws LinkFailure on a port or socket failure.
    QString Exchange(const QString& command, int showDeviceError, QString& marker, float& timeout, bool secret);
    // Whether the last exchange's reply was cut off: incomplete when its time was up, and more than
    // the "~" of a device still working.
    bool LastReplyCutOff() const { return cutOff_; }
    // Whether the device answered a command on the link since it was opened.
    bool Answered() const { return answered_; }

signals:
    // The link was declared dropped.
    void dropped();
    // Data arrived (any transport).
    void dataArrived();
    // Something a wait may be waiting for happened (data, a write, a socket state change).
    void wake();

private:
    Link();
    void OnSocketData();
    void OnSerialData();
    void OnSocketClosed();
    void OnSocketError(int error);
    void OnSerialError(int error);
    QIODevice* Transport(bool& telnet) const;

    friend void ConnectionDropped(DropReason, const QString&);
    friend void CloseComm(QSerialPort*);
    friend bool TelnetConnect(QLabel*, QString*);
    friend bool OpenCommPort(QSerialPort*);
    friend QString SendCommand(QSerialPort*, const QString&, int, QString&, float&);
    

    QSerialPort* serial_ = nullptr;
    QTcpSocket* socket_ = nullptr;
    QPointer<QIODevice> override_;
    bool overrideTelnet_ = false;
    QByteArray received_;
    bool exchanging_ = false;
    bool loginRunning_ = false;
    bool closingSocket_ = false;
    bool socketEstablished_ = false;
    bool opening_ = false;  // OpenCommPort's pause on the link's own port
    bool cutOff_ = false;
    bool answered_ = false;
    int dropCount_ = 0;
    std::function<void(const QByteArray&)> terminalSink_;
};

// A failure of the port or the socket during an exchange: its number as the component gives it.
struct LinkFailure {
    int number = 0;
    QString description;
};
