#include "link/SerialComm.h"

#include "app/Globals.h"
#include "app/MainWindowServices.h"
#include "app/Preferences.h"
#include "app/ShowMenus.h"
#include "link/CommLog.h"
#include "link/DeviceErrors.h"
#include "link/LinkPanels.h"
#include "link/LinkPrompts.h"
#include "link/LinkRun.h"
#include "link/Protocol.h"
#include "platform/forms.h"
#include "platform/profile.h"
#include "platform/ui.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QLabel>
#include <QSerialPort>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cmath>

float gPanelLinkTimeout = 0.0f;
float gPanelReadTimeout = 0.0f;
float gPanelDimmerTimeout = 0.0f;
float gAccessoryRetryTimeout = 0.0f;
float gProgramUnitTimeout = 0.0f;
int gPanelPauseMs = 100;

int gLinkConnected = 0;
int gLinkDropped = 0;
int gLinkBusy = 0;
int gLinkLastState = 0;
int gTerminalOpen = 0;
int gDeviceKind = 0;
int gDeviceClockUnset = 0;
int gCommLogEnabled = 0;

float SaneCommunicationDelay(float delay) {
    return std::isfinite(delay) && prefs::kCommunicationDelay.Holds(delay) ? delay : prefs::kDefaultCommunicationDelay;
}

void ComputeLinkTimeouts() {
    // A delay no link can use would make every wait negative or endless: the default is used. The
    // time-outs are the program's own, made from the setting in use; nothing is written here (the
    // settings file changes when the user accepts, and the reader of the file mends it).
    CommunicationDelay = SaneCommunicationDelay(CommunicationDelay);
    gPanelLinkTimeout = CommunicationDelay + 3.0f;
    gPanelReadTimeout = CommunicationDelay + 3.0f;
    gPanelDimmerTimeout = CommunicationDelay + 0.45f;
    gAccessoryRetryTimeout = CommunicationDelay + 3.5f;
    gProgramUnitTimeout = CommunicationDelay + 1.5f;
}

float DefaultReplyTimeout() { return SaneCommunicationDelay(CommunicationDelay) + 0.5f; }

QString ComPortDeviceName(int comPort) {
    const QString fallback = comPort >= 1 ? QStringLiteral("/dev/ttyS%1").arg(comPort - 1) : QString();
    if (gIniPath.isEmpty()) return fallback;
    const QString mapped = profile::GetPrivateProfileString(QStringLiteral("Ports"),
                                                            QStringLiteral("COM%1").arg(comPort), QString(), gIniPath)
                               .trimmed();
    return mapped.isEmpty() ? fallback : mapped;
}

QString PortDeviceNote(int comPort) {
    const QString device = ComPortDeviceName(comPort);
    return device.isEmpty() ? QString() : QStringLiteral(" (") + device + QLatin1Char(')');
}

void LogCommunication(const QString& text) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("MM-dd hh:mm:ss"));
    WriteCommLogAlways(stamp + QStringLiteral(" - ") + text);
}

namespace {

int ConnectionWaitSeconds() {
    return std::clamp(ConnectionWaitTime, static_cast<int>(prefs::kConnectionWaitTime.least), static_cast<int>(prefs::kConnectionWaitTime.most));
}

QString OneLine(const QString& text) {
    QString s = text;
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    return s;
}

// A reply of nothing but the "~" of a device that is still working (and blanks and line ends).
bool OnlyWorking(const QString& reply) {
    for (const QChar c : reply)
        if (c != QLatin1Char('~') && !c.isSpace()) return false;
    return true;
}

// "what: why. Please check ...": a failure of the link in words.
QString LinkTroubleText(const QString& what, QString why) {
    why = why.trimmed();
    while (why.endsWith(QLatin1Char('.'))) why.chop(1);
    return what + QStringLiteral(": ") + why +
           QStringLiteral(". Please check your hardware connection or device IP settings and re-establish communication.");
}

}  // namespace

// ---- The link object ------------------------------------------------------------------------

Link& Link::Instance() {
    // Lives until the program ends: the main window and the forms hold its port and socket.
    static Link* link = new Link();
    return *link;
}

Link::Link() {
    serial_ = new QSerialPort(this);
    serial_->setObjectName(QStringLiteral("commRS232"));
    socket_ = new QTcpSocket(this);
    socket_->setObjectName(QStringLiteral("Winsock1"));
    connect(serial_, &QSerialPort::readyRead, this, &Link::OnSerialData);
    connect(serial_, &QSerialPort::bytesWritten, this, &Link::wake);
    connect(serial_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) { OnSerialError(e); });
    connect(socket_, &QTcpSocket::readyRead, this, &Link::OnSocketData);
    connect(socket_, &QTcpSocket::bytesWritten, this, &Link::wake);
    connect(socket_, &QTcpSocket::stateChanged, this, &Link::wake);
    connect(socket_, &QTcpSocket::disconnected, this, &Link::OnSocketClosed);
    connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) { OnSocketError(e); });
    connect(socket_, &QTcpSocket::connected, this, [] {
        if (gCommLogEnabled == 1) LogCommunication(QStringLiteral("Winsock Connect"));
    });
}

void Link::SetTransportOverride(QIODevice* device, bool telnet) {
    if (override_) disconnect(override_, nullptr, this, nullptr);
    LinkAction::ForgetPollFailure();  // another port: what the last one did is no news about this one
    override_ = device;
    overrideTelnet_ = telnet;
    answered_ = false;
    if (device) {
        connect(device, &QIODevice::readyRead, this, [this] {
            if (!override_) return;
            const QByteArray chunk = override_->readAll();
            if (gTerminalOpen != 0 && terminalSink_) {
                terminalSink_(chunk);
                return;
            }
            received_ += chunk;
            emit dataArrived();
            emit wake();
        });
        connect(device, &QIODevice::bytesWritten, this, &Link::wake);
    }
}

QIODevice* Link::Transport(bool& telnet) const {
    if (override_) {
        telnet = overrideTelnet_;
        return override_;
    }
    telnet = CommunicationType != 1;
    return telnet ? static_cast<QIODevice*>(socket_) : static_cast<QIODevice*>(serial_);
}

void Link::OnSerialData() {
    const QByteArray chunk = serial_->readAll();
    received_ += chunk;
    emit dataArrived();
    emit wake();
}

bool PortWentAway(int error) {
    // A hung-up line reads as ended: the port reports a read error at every turn of the event loop
    // (or a write error for what is left to write) long before it reports the resource gone.
    return error == QSerialPort::ResourceError || error == QSerialPort::ReadError || error == QSerialPort::WriteError;
}

void Link::OnSerialError(int error) {
    // A port that went away (a hung-up line, an unplugged adapter) is a drop now, not after two
    // exchanges have waited out their time-outs on it.
    if (!PortWentAway(error) || !serial_->isOpen() || ClosingPort()) return;
    LogCommunication(QStringLiteral("Serial port error ") + prefs::NumberText(error) + QStringLiteral(" -- ") +
                     serial_->errorString());
    // The port is closed at once: what it still held to write would only fail again later, and
    // tell the drop again once communications are being established anew.
    ClosePort(serial_);
    emit wake();
    // A line that goes away while it is being opened has not given the link: OpenCommPort's caller
    // tells that once, as it tells a port that would not open.
    if (opening_) return;
    if (gLinkDropped == 0) ConnectionDropped();
}

void Link::OnSocketData() {
    const QByteArray chunk = socket_->readAll();
    if (gTerminalOpen != 0 && terminalSink_) {
        // The terminal owns the link: its data is shown there and never logged.
        terminalSink_(chunk);
        return;
    }
    received_ += chunk;
    // Nothing is logged while the login runs: an echoing device would put the login into the log.
    if (gCommLogEnabled == 1 && !loginRunning_)
        LogCommunication(QStringLiteral("Winsock_DataArrived: ") + OneLine(QString::fromLatin1(chunk)));
    emit dataArrived();
    emit wake();
}

void Link::OnSocketClosed() {
    if (closingSocket_) return;
    const bool wasEstablished = socketEstablished_;
    socketEstablished_ = false;
    LogCommunication(QStringLiteral("Winsock closed by the remote device."));
    emit wake();
    // While connecting and logging in, TelnetConnect's caller reports the failure itself.
    if (wasEstablished) ConnectionDropped();
}

void Link::OnSocketError(int error) {
    if (closingSocket_ || error == QAbstractSocket::RemoteHostClosedError) return;  // the close reports it
    emit wake();
    if (!socketEstablished_) return;  // a failed connect is TelnetConnect's to report
    socketEstablished_ = false;
    LogCommunication(QStringLiteral("Winsock error ") + prefs::NumberText(error) + QStringLiteral(" -- ") +
                     socket_->errorString());
    ConnectionDropped();
}

bool Link::WaitFor(int milliseconds, const std::function<bool()>& stop) {
    if (stop && stop()) return true;
    if (milliseconds <= 0 || !QCoreApplication::instance()) return false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    bool stopped = false;
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &Link::dropped, &loop, &QEventLoop::quit);
    connect(this, &Link::wake, &loop, [&] {
        if (stop && stop()) {
            stopped = true;
            loop.quit();
        }
    });
    const int drops = dropCount_;
    timer.start(milliseconds);
    // Window events keep running (timers, painting); the user's input waits until the reply is in.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return stopped || (drops == dropCount_ && stop && stop());
}

QString Link::Exchange(const QString& command, int showDeviceError, QString& marker, float& timeout, bool secret) {
    (void)secret;
    bool telnet = false;
    QIODevice* dev = Transport(telnet);
    if (timeout == -1.0f) timeout = DefaultReplyTimeout();
    if (telnet && marker.isEmpty()) marker = QStringLiteral("OK");
    if (!dev || !dev->isOpen()) throw LinkFailure{QSerialPort::NotOpenError, QStringLiteral("The link is not open")};
    if (dev == socket_ && socket_->state() != QAbstractSocket::ConnectedState)
        throw LinkFailure{QAbstractSocket::OperationError, QStringLiteral("The socket is not connected")};

    // Whatever is left of an earlier exchange (a late tail) must not complete this one.
    dev->readAll();
    received_.clear();
    exchanging_ = true;
    const QByteArray line = command.toLatin1() + "\r\n";
    // Waits are measured on a monotonic clock from the send (midnight or a clock change never ends
    // one), and none of them lasts beyond the time-out + 3 s, the line's drain included.
    QElapsedTimer clock;
    clock.start();
    if (dev->write(line) != line.size()) {
        exchanging_ = false;
        throw LinkFailure{QSerialPort::WriteError, dev->errorString()};
    }
    const int drops = dropCount_;
    const qint64 limit = static_cast<qint64>(std::max(0.0f, std::min(timeout, 3600.0f)) * 1000.0f);
    const qint64 bound = limit + 3000;
    auto left = [&](qint64 until) { return static_cast<int>(std::max<qint64>(0, std::min(until, bound) - clock.elapsed())); };
    WaitFor(left(bound), [dev] { return dev->bytesToWrite() == 0; });

    // The reply's time-out runs from the moment the line has gone out.
    // Complete, or no reply can come any more: a socket the device closed ends the wait (the
    // login's, where the close is no drop yet; an established link's drop ends it anyway).
    auto complete = [&] {
        return proto::ReplyComplete(QString::fromLatin1(received_), marker) ||
               (dev == socket_ && socket_->state() != QAbstractSocket::ConnectedState);
    };
    bool done = drops != dropCount_ || WaitFor(left(clock.elapsed() + limit), complete);
    if (!done && drops == dropCount_ && proto::ReplyUnfinished(QString::fromLatin1(received_)) &&
        clock.elapsed() < 3000) {
        // A device that answered "~" is still working: read on until 3 s after the send, no longer.
        done = WaitFor(left(3000), complete);
    }
    exchanging_ = false;
    const QString reply = drops == dropCount_ ? QString::fromLatin1(received_) : QString();
    received_.clear();
    // A device that stopped in the middle of a reply: what came is no reply (a device still working
    // says only "~").
    cutOff_ = !reply.isEmpty() && !proto::ReplyComplete(reply, marker) && !OnlyWorking(reply);

    if (showDeviceError != 0 && reply.contains(QLatin1String("ERROR")))
        ShowDeviceError(proto::DeviceErrorNumber(reply).value_or(0));
    UpdateConnectionStatus(!reply.trimmed().isEmpty());
    return reply;
}

// ---- SendCommand ----------------------------------------------------------------------------

namespace {

// Says what the link could not do and why, once per action or once for the polls (see LinkAction).
void TellLinkFailureOnce(const QString& what, const QString& why) {
    if (!LinkAction::TakeFailureToTell()) return;
    TellLink(LinkPrompt::PortFailure, LinkTroubleText(what, why), ui::vbOKOnly | ui::vbExclamation);
}

const QLatin1String kNotOpened("The link to the device could not be opened");

}  // namespace

void TellPortFailure(const QString& command, const LinkFailure& failure) {
    QString why = failure.description.trimmed();
    if (why.isEmpty()) why = QStringLiteral("the port reported error %1").arg(failure.number);
    else why[0] = why[0].toLower();
    TellLinkFailureOnce(QStringLiteral("The command \"%1\" could not be sent to the device").arg(command), why);
}

bool ReopenLink(QSerialPort* port) {
    if (LinkIsOpen()) return true;
    // A question about the link is answered on the link as it stands: nothing opens it behind one.
    // A link that dropped is opened again only by the user's Establish Communications: the drop
    // has been told, and a device that came back is not logged in to behind the user's back.
    if (LinkPromptUp() || gLinkDropped != 0) return false;
    // The terminal owns the link: over the serial line it holds the line on a port of its own (the
    // link's closed), and the link's port opened on it would fail on the terminal's lock.
    if (gTerminalOpen != 0) return false;
    if (!port) port = Link::Instance().SerialPort();
    QString why;
    if (CommunicationType == 1) {
        if (OpenCommPort(port) && LinkIsOpen()) return true;
        const QVariant number = port->property("CommPort");
        const int comPort = number.isValid() ? number.toInt() : COMPort;
        why = QStringLiteral("COM port %1%2: %3")
                  .arg(comPort)
                  .arg(PortDeviceNote(comPort), port->errorString());
    } else {
        if (TelnetConnect(LinkPanel("pnlStatus"), &why) && LinkIsOpen()) return true;
    }
    // Communications were established: the link is gone, and this is its one message, with the
    // reason it could not be opened again (the device not there, or there and giving no login).
    if (gLinkConnected != 0) {
        if (gLinkDropped == 0) ConnectionDropped(DropReason::NotReopened, why);
        return false;
    }
    TellLinkFailureOnce(kNotOpened, why);
    return false;
}


QString SendCommand(QSerialPort* port, const QString& command, int showDeviceError, QString& expectedMarker,
                    float& timeout) {
    (void)port;
    // A run's Cancel is taken here, between exchanges; once cancelled, only its ":epm" goes out.
    if (LinkRun* run = LinkRun::Current(); run && gLinkBusy == 0) run->BeforeExchange();
    if (gLinkBusy != 0 || gLinkDropped != 0 || gTerminalOpen != 0) return QString();
    if (!LinkRunAllows(command)) return QString();
    gLinkBusy = -1;
    Link& link = Link::Instance();
    const int drops = link.DropCount();
    QString reply;
    bool cutOff = false;
    try {
        for (int attempt = 1; attempt <= 2; ++attempt) {
            if (gCommLogEnabled == 1)
                LogCommunication(QStringLiteral(" %1 attempt to transmit: ").arg(attempt) + command);
            reply = link.Exchange(command, showDeviceError, expectedMarker, timeout, false);
            // The command went out: a later port failure is news.
            LinkAction::ExchangeWentThrough();
            if (gCommLogEnabled == 1)
                LogCommunication(QStringLiteral(" %1 Received: ").arg(attempt) + OneLine(reply));
            // Half a reply is none: it is tried again, and never handed on.
            if (link.LastReplyCutOff()) {
                cutOff = true;
                reply.clear();
            }
            // After a cancel the exchange in hand is the last: no second attempt.
            if (!reply.isEmpty() || link.DropCount() != drops || LinkCancelled()) break;
        }
    } catch (const LinkFailure& failure) {
        gLinkBusy = 0;
        TellPortFailure(command, failure);
        return QString();
    }
    gLinkBusy = 0;
    NoteProgrammingMode(command, reply);
    if (!reply.isEmpty()) link.answered_ = true;
    // Silence drops a link the device has answered on, or one communications were established on;
    // at the identification it is only a device not found.
    if (reply.isEmpty() && link.DropCount() == drops && !LinkCancelled() && (gLinkConnected != 0 || link.Answered()))
        ConnectionDropped(cutOff ? DropReason::CutOff : DropReason::NoReply, command);
    return reply;
}

QString SendCommand(const QString& command, int showDeviceError, const QString& expectedMarker, float timeout) {
    QString marker = expectedMarker;
    float t = timeout;
    return SendCommand(Link::Instance().SerialPort(), command, showDeviceError, marker, t);
}

void UpdateConnectionStatus(bool connected) {
    const QString linkText = CommunicationType == 2
                                 ? QStringLiteral("Telnet to: ") + IPAddress + QStringLiteral(":") + prefs::NumberText(TelnetPort)
                                 : QStringLiteral("COM ") + QString::number(COMPort);
    if (connected && gLinkLastState == 0) {
        SetPanelText("pnlTime", QString());
        SetPanelText("pnlDate", QString());
        RestartClockTimer();
    }
    if (!connected) {
        SetPanelText("pnlTime", linkText);
        SetPanelText("pnlDate", QStringLiteral("Disconnected"));
    }
    gLinkLastState = connected ? -1 : 0;
}

namespace {

QString DropText(DropReason reason, const QString& detail) {
    const QString tail = QStringLiteral(" Please check your hardware connection or device IP settings and re-establish communication.");
    switch (reason) {
    case DropReason::Closed: break;
    case DropReason::NoReply:
        return QStringLiteral("The connection has been dropped. The device did not answer \"%1\".").arg(detail) + tail;
    case DropReason::CutOff:
        return QStringLiteral("The connection has been dropped. The device stopped in the middle of its reply to \"%1\".")
                   .arg(detail) + tail;
    case DropReason::NotReopened: return LinkTroubleText(kNotOpened, detail);
    }
    return QStringLiteral("The connection has been dropped.") + tail;
}

}  // namespace

void ConnectionDropped(DropReason reason, const QString& detail) {
    const bool first = gLinkDropped == 0;
    // The flags go first, so that a timer running while the message is up gets no reply either.
    gLinkDropped = -1;
    gLinkConnected = 0;
    gLinkLastState = 0;
    LinkAction::ForgetPollFailure();  // the drop is told; the next link starts a new story
    Link& link = Link::Instance();
    ++link.dropCount_;
    emit link.dropped();
    // The status bar says the link is down, in either mode: the device's clock and model it showed
    // belong to a link that is gone (the clock's poll stops with gLinkConnected).
    UpdateConnectionStatus(false);
    SetPanelText("pnlModel", QString());
    SetPanelText("pnlStatus", QString());  // it said "Connected to IP: ..."
    // Every prompt of the link goes, whoever asked it (an action, the clock tick, an online window)
    // and with the questions a dialog of theirs asked by itself: no answer to them could reach the
    // device, and a notice of them would speak of a link that is gone. (What is up at a later call
    // came after the drop, its message among it.)
    if (first) {
        ui::ClosePromptsOf(kLinkPromptOwner);
        TellLink(LinkPrompt::DropTold, DropText(reason, detail));
    }
    ui::SetMousePointer(ui::vbDefault);
    if (MainWindowWidget()) ShowMenus(0, -1, -1, 0);
    static const char* const windows[] = {"frmOLPresets", "frmOLEvents",  "frmOLSupSeq",  "frmSystemStatus",
                                          "frmOLLoadSchedule", "frmOLWSDets", "frmLocation", "frmOLDetails",
                                          "frmOLT24Data", "frmOlLocation", "Compil", "DeCompil",
                                          "frmTerm", "frmSetTime", "frmPnlPower"};
    for (const char* name : windows) {
        if (forms::Form* form = forms::Forms::Find(QLatin1String(name))) forms::Forms::Unload(form);
    }
}

// ---- Opening and closing -----------------------------------------------------------------

bool LinkIsOpen() {
    Link& link = Link::Instance();
    if (link.TransportOverride()) return link.TransportOverride()->isOpen();
    if (CommunicationType == 1) return link.SerialPort()->isOpen();
    return link.Socket()->state() == QAbstractSocket::ConnectedState;
}

bool EstablishComm(QSerialPort* port, int& portNumber, QLabel* label, QWidget* mainWindow) {
    if (CommunicationType != 1) return TelnetConnect(label);
    return CheckCommPorts(port, portNumber, label, mainWindow);
}

namespace {

enum class OpenResult { Opened, Unavailable, InvalidNumber, OtherFailure };

OpenResult TryOpen(QSerialPort* port, int number) {
    port->setProperty("CommPort", number);
    if (ComPortDeviceName(number).isEmpty()) return OpenResult::InvalidNumber;
    port->clearError();
    OpenCommPort(port);
    if (port->isOpen()) return OpenResult::Opened;
    // A line that went away in the pause after it opened is not there, as a missing port is not.
    if (PortWentAway(port->error())) return OpenResult::Unavailable;
    switch (port->error()) {
    case QSerialPort::DeviceNotFoundError:
    case QSerialPort::PermissionError:
    case QSerialPort::OpenError:
    case QSerialPort::NotOpenError:
        return OpenResult::Unavailable;
    default:
        return OpenResult::OtherFailure;
    }
}

}  // namespace

bool CheckCommPorts(QSerialPort* port, int& portNumber, QLabel* label, QWidget* mainWindow) {
    (void)mainWindow;
    if (!port) port = Link::Instance().SerialPort();
    CloseComm(port);
    bool found = false;
    auto check = [&](int number) -> bool {  // false: stop the check
        if (label) {
            label->setText(QStringLiteral("Checking for Port Availability at COM Port ") + QString::number(number));
            label->repaint();
        }
        const OpenResult r = TryOpen(port, number);
        if (r == OpenResult::Opened) found = true;
        if (r == OpenResult::InvalidNumber) {
            TellLink(LinkPrompt::InvalidPortNumber, QStringLiteral("Invalid port number"));
            found = false;
            return false;
        }
        if (r == OpenResult::OtherFailure)
            TellLink(LinkPrompt::PortOpenError, QStringLiteral("Error ") + QString::number(port->error()) + QStringLiteral("- ") +
                                                    port->errorString() + PortDeviceNote(number));
        return true;
    };
    if (portNumber != 0) {
        check(portNumber);
    } else {
        for (int n = 1; n <= 4; ++n) {
            if (!check(n)) break;
            if (port->isOpen()) CloseComm(port);
        }
    }
    if (label) label->hide();
    return found;
}

bool OpenCommPort(QSerialPort* port) {
    if (!port) port = Link::Instance().SerialPort();
    if (port->isOpen()) return true;
    if (gOnline == 0) LayoutLinkPanels();
    SetPanelText("pnlTime", QStringLiteral("COM ") + QString::number(COMPort));
    SetPanelText("pnlDate", QStringLiteral("Connecting"));
    SetPanelText("pnlStatus", QStringLiteral("Port Redirect Time ") + prefs::NumberText(ConnectionWaitTime));
    ShowPanel("pnlTime");
    ShowPanel("pnlDate");
    ShowPanel("pnlStatus");
    const QVariant number = port->property("CommPort");
    port->setPortName(ComPortDeviceName(number.isValid() ? number.toInt() : COMPort));
    port->setBaudRate(QSerialPort::Baud9600);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    if (!port->open(QIODevice::ReadWrite)) {
        // The port stays closed: the panels say so as a closed link's do, not "Connecting".
        if (gOnline == 0) ClearCommStatus();
        return false;
    }
    Link& link = Link::Instance();
    const bool own = port == link.SerialPort();
    if (own) link.answered_ = false;
    LinkAction::ForgetPollFailure();
    // The port-redirect pause; a line that goes away meanwhile ends it, and the port is not open.
    link.opening_ = own;
    link.WaitFor(ConnectionWaitSeconds() * 1000, [port] { return !port->isOpen(); });
    link.opening_ = false;
    if (!port->isOpen()) {
        if (gOnline == 0) ClearCommStatus();
        return false;
    }
    SetPanelText("pnlDate", QStringLiteral("Open"));
    SetPanelText("pnlStatus", QStringLiteral(" "));
    return true;
}

void CloseComm(QSerialPort* port) {
    Link& link = Link::Instance();
    LinkAction::ForgetPollFailure();
    if (CommunicationType != 1) {
        QTcpSocket* socket = link.Socket();
        if (socket->state() != QAbstractSocket::ConnectedState) {
            if (socket->state() != QAbstractSocket::UnconnectedState) {
                link.closingSocket_ = true;
                socket->abort();
                link.closingSocket_ = false;
            }
            if (gOnline == 0) ClearCommStatus();
            return;
        }
        SetPanelText("pnlTime", QStringLiteral("IPAddress ") + IPAddress + QStringLiteral(":") + prefs::NumberText(TelnetPort));
        SetPanelText("pnlDate", QStringLiteral("Disconnecting"));
        link.closingSocket_ = true;
        link.socketEstablished_ = false;
        socket->abort();
        link.closingSocket_ = false;
        if (gCommLogEnabled == 1) LogCommunication(QStringLiteral("Close winsock"));
        SetPanelText("pnlDate", QStringLiteral("Close"));
        SetPanelText("pnlStatus", QStringLiteral(" "));
    } else {
        if (!port) port = link.SerialPort();
        if (!port->isOpen()) {
            if (gOnline == 0) ClearCommStatus();
            return;
        }
        SetPanelText("pnlTime", QStringLiteral("COM ") + QString::number(COMPort));
        SetPanelText("pnlDate", QStringLiteral("Disconnecting"));
        SetPanelText("pnlStatus", QStringLiteral("Port Redirect Time ") + prefs::NumberText(ConnectionWaitTime));
        ClosePort(port);
        link.WaitFor(ConnectionWaitSeconds() * 1000);
        SetPanelText("pnlDate", QStringLiteral("Close"));
        SetPanelText("pnlStatus", QStringLiteral(" "));
    }
    if (gOnline == 0) ClearCommStatus();
}

namespace {
int gClosingPort = 0;
}  // namespace

void ClosePort(QSerialPort* port) {
    ++gClosingPort;
    port->close();
    --gClosingPort;
}

bool ClosingPort() { return gClosingPort > 0; }

void ClearCommStatus() {
    SetPanelFlood("pnlStatus", 0, 0.0);
    for (const char* name : {"pnlTime", "pnlDate", "pnlStatus", "pnlModel"}) SetPanelText(name, QString());
}

bool TelnetConnect(QLabel* label, QString* why) {
    Link& link = Link::Instance();
    QTcpSocket* socket = link.Socket();
    auto say = [label, why](const QString& text) {
        if (why) *why = text;
        if (!label) return;
        label->setText(text);
        label->repaint();
    };
    // A connecting time of 0 waits for nothing: the connect raises it to a second in the setting itself,
    // which the next save of the settings keeps.
    if (ConnectionWaitTime == 0) ConnectionWaitTime = 1;
    const int waitMs = std::max(ConnectionWaitSeconds(), 1) * 1000;
    say(QStringLiteral("Connecting to IP Address: ") + IPAddress + QStringLiteral(", Port Number ") +
        prefs::NumberText(TelnetPort));
    if (socket->state() != QAbstractSocket::UnconnectedState) {
        link.closingSocket_ = true;
        socket->abort();
        link.closingSocket_ = false;
        link.WaitFor(waitMs, [socket] { return socket->state() == QAbstractSocket::UnconnectedState; });
    }
    link.socketEstablished_ = false;
    link.answered_ = false;
    link.ClearReceived();
    LinkAction::ForgetPollFailure();
    socket->connectToHost(IPAddress, static_cast<quint16>(TelnetPort));
    link.WaitFor(waitMs, [socket] {
        return socket->state() == QAbstractSocket::ConnectedState || socket->state() == QAbstractSocket::UnconnectedState;
    });
    bool ok = false;
    auto closeSocket = [&] {
        link.closingSocket_ = true;
        socket->abort();
        link.closingSocket_ = false;
    };
    if (socket->state() != QAbstractSocket::ConnectedState) {
        closeSocket();
        say(QStringLiteral("Cannot connect to IP: ") + IPAddress + QStringLiteral(" Port ") + prefs::NumberText(TelnetPort));
    } else {
        say(QStringLiteral("Connected to IP: ") + socket->peerAddress().toString() + QStringLiteral(" Port ") +
            QString::number(socket->peerPort()));
        // The login is part of connecting: a device that closes the connection meanwhile has not
        // given the link, and the caller tells that once (at Establish Communications, that it
        // could not connect; on a reopen, as the established link's drop). The socket counts as
        // established, so that its close is a drop, only once the device has taken the login.
        link.loginRunning_ = true;
        const bool prompt = link.WaitFor(waitMs, [&link, socket] {
            return link.received_.contains("login") || socket->state() != QAbstractSocket::ConnectedState;
        });
        if (!prompt || socket->state() != QAbstractSocket::ConnectedState) {
            closeSocket();
            say(QStringLiteral("Did not get the Login prompt from the target device, please make sure the target devcie "
                               "is a QTV-NI-KPX and re-establish communication."));
        } else {
            QString marker = QLatin1String(proto::kLoginMarker);
            float timeout = -1.0f;
            QString reply;
            try {
                reply = link.Exchange(TelnetLogin, 0, marker, timeout, true);
            } catch (const LinkFailure&) {
                reply.clear();
            }
            ok = reply.contains(QLatin1String(proto::kLoginMarker)) && socket->state() == QAbstractSocket::ConnectedState;
            link.socketEstablished_ = ok;
            if (!ok) {
                closeSocket();
                say(QStringLiteral("Cannot login to the KPX, please check your login and re-establish communication."));
            }
        }
        link.loginRunning_ = false;
    }
    return ok;
}
