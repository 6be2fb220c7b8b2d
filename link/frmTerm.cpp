#include "link/frmTerm.h"

#include "app/Globals.h"
#include "link/LinkPanels.h"
#include "link/SerialComm.h"
#include "platform/events.h"
#include "platform/ui.h"
#include "platform/keys.h"
#include "link/LinkPrompts.h"

#include <QApplication>
#include <QEventLoop>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSerialPort>
#include <QTcpSocket>
#include <QTimer>

using events::TwipsToPixels;

namespace {
// The terminal keeps the last of what it shows, as its text box held at most 16 K characters: the
// oldest 4 K go once it is full, whether the device sent the text or the user typed it, so a long
// session or a long paste costs each new key no more than a full box's work.
QString KeptText(const QString& text) { return text.size() >= 16384 ? text.mid(4096) : text; }
}  // namespace

QString TerminalShowData(const QString& text, QString data) {
    QString t = KeptText(text);
    qsizetype selStart = t.size(), selLength = 0;
    for (qsizetype i = data.indexOf(QChar(8)); i >= 0; i = data.indexOf(QChar(8))) {
        if (i == 0) {
            if (!t.isEmpty()) {
                selStart = t.size() - 1;
                selLength = 1;
            }
            data.remove(0, 1);
        } else {
            data.remove(i - 1, 2);
        }
    }
    data.remove(QChar(10));
    data.replace(QChar(13), QStringLiteral("\r\n"));
    t.replace(selStart, selLength, data);
    return t;
}

QString PortEventText(int code, bool& isError) {
    struct Entry {
        int code;
        const char* text;
        bool error;
    };
    static const Entry entries[] = {
        {3, "Change in CTS Detected", false},  {4, "Change in DSR Detected", false},
        {5, "Change in CD Detected", false},   {6, "The Phone is Ringing", false},
        {7, "End of File Detected", false},    {1001, "Break Received", false},
        {1002, "CTS Timeout", true},           {1003, "DSR Timeout", true},
        {1004, "Framing Error", false},        {1006, "Overrun Error", true},
        {1007, "Carrier Detect Timeout", true}, {1008, "Receive Buffer Overflow", true},
        {1009, "Parity Error", false},         {1010, "Transmit Buffer Full", true},
    };
    for (const Entry& e : entries) {
        if (e.code == code) {
            isError = e.error;
            return QLatin1String(e.text);
        }
    }
    isError = true;
    return QStringLiteral("Unknown error or event");
}

frmTerm::frmTerm() : forms::Form(QStringLiteral("frmTerm"), false) {
    resize(TwipsToPixels(7200), TwipsToPixels(4800));
    lblStatus = new QFrame(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setFrameShape(QFrame::Panel);
    lblStatus->setFrameShadow(QFrame::Raised);
    lblStatus->setGeometry(0, 0, width(), TwipsToPixels(600));
    cmdDone = new QPushButton(QStringLiteral("&Done"), lblStatus);
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    cmdDone->setDefault(true);  // Enter outside the terminal presses Done
    cmdDone->setGeometry(TwipsToPixels(120), TwipsToPixels(90), TwipsToPixels(1095), TwipsToPixels(420));
    Label1 = new QLabel(lblStatus);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(TwipsToPixels(1440), TwipsToPixels(150), TwipsToPixels(5400), TwipsToPixels(300));
    pnlTerm = new QFrame(this);
    pnlTerm->setObjectName(QStringLiteral("pnlTerm"));
    pnlTerm->setFrameShape(QFrame::Panel);
    pnlTerm->setFrameShadow(QFrame::Sunken);
    Term = new QPlainTextEdit(pnlTerm);
    Term->setObjectName(QStringLiteral("Term"));
    Term->setAccessibleName(QStringLiteral("Terminal"));
    Term->setReadOnly(true);  // keys are taken by the terminal itself and echoed
    Term->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    Term->setLineWrapMode(QPlainTextEdit::NoWrap);
    Term->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Term->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Term->setFont(QFont(QStringLiteral("Monospace")));
    Term->installEventFilter(this);
    MSComm1 = new QSerialPort(this);
    MSComm1->setObjectName(QStringLiteral("MSComm1"));
    connect(MSComm1, &QSerialPort::readyRead, this, [this] {
        if (MSComm1->isOpen()) ShowData(QString::fromLatin1(MSComm1->readAll()));
    });
    connect(MSComm1, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        // The port reports failures only; the line events of the table cannot come from it. A port
        // whose modem lines cannot be read (a pty) just has no line events.
        if (e == QSerialPort::UnsupportedOperationError) {
            modemPoll_->stop();
            MSComm1->clearError();
            return;
        }
        if (e == QSerialPort::NoError || e == QSerialPort::TimeoutError || !MSComm1->isOpen() || ClosingPort()) return;
        MSComm1->clearError();
        if (PortWentAway(e)) {
            // The port went away (a hung-up line, an unplugged adapter): the link dropped, as on the
            // link's own port, told once, with the terminal closed among the online windows.
            modemPoll_->stop();
            ClosePort(MSComm1);
            if (gLinkDropped == 0) ConnectionDropped();
            return;
        }
        MSComm1_OnComm(0);
    });
    // Qt reports no modem-line events: the lines are looked at a few times a second instead.
    modemPoll_ = new QTimer(this);
    modemPoll_->setInterval(250);
    connect(modemPoll_, &QTimer::timeout, this, &frmTerm::PollModemLines);
    connect(cmdDone, &QPushButton::clicked, this, &frmTerm::cmdDone_Click);
    setFocusProxy(Term);
    SetHelpContextID(1140);
}

void frmTerm::Form_Load() {
    SetCaption(QStringLiteral("Terminal "));
    mTelnetLine.clear();
    TakeLinkOver();
}

void frmTerm::Form_Activate() {
    PauseOnlineView();
    TakeLinkOver();
    Term->setFocus();
}

void frmTerm::TakeLinkOver() {
    Link& link = Link::Instance();
    // The terminal owns the link before it closes the link's port: the pause after its own line
    // opens runs the program's timers, and nothing of theirs may open the link's port on that line.
    gTerminalOpen = -1;
    if (CommunicationType == 1) {
        if (link.SerialPort()->isOpen()) CloseComm(link.SerialPort());
        if (!MSComm1->isOpen()) {
            const QVariant number = link.SerialPort()->property("CommPort");
            MSComm1->setProperty("CommPort", number.isValid() ? number.toInt() : COMPort);
            OpenCommPort(MSComm1);
            lastPinout_ = -1;
            if (MSComm1->isOpen()) modemPoll_->start();
        }
    } else if (CommunicationType == 2 && link.Socket()->state() != QAbstractSocket::ConnectedState) {
        // The terminal opens on a closed socket all the same (each line it cannot send is told); a
        // link that communications were established on is gone then, and said once why.
        QString why;
        if (!TelnetConnect(LinkPanel("pnlStatus"), &why) && gLinkConnected != 0 && gLinkDropped == 0)
            ConnectionDropped(DropReason::NotReopened, why);
    }
    QPointer<frmTerm> self(this);
    link.SetTerminalSink([self](const QByteArray& chunk) {
        if (self) self->ShowData(QString::fromLatin1(chunk));
    });
}

void frmTerm::PauseOnlineView() {
    forms::Form* active = forms::Forms::ActiveChild();
    if (!active) return;
    QStringList timers;
    const QString name = active->FormName();
    if (name == QLatin1String("frmOLSupSeq") || name == QLatin1String("frmOLEvents")) timers = {QStringLiteral("Timer1")};
    else if (name == QLatin1String("frmOLPresets"))
        timers = {QStringLiteral("Timer1"), QStringLiteral("timerTimedOut"), QStringLiteral("timerZoneInfo")};
    else if (name == QLatin1String("frmSystemStatus"))
        timers = {QStringLiteral("Timer1"), QStringLiteral("timerTimedOut"), QStringLiteral("timerTime")};
    for (const QString& t : timers)
        if (auto* timer = active->findChild<QTimer*>(t)) timer->stop();
}

void frmTerm::ShowData(const QString& data) {
    text_ = TerminalShowData(text_, data);
    Render();
}

void frmTerm::Render() {
    QString shown = text_;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QChar(13), QChar(10));
    Term->setPlainText(shown);
    Term->moveCursor(QTextCursor::End);
    Term->verticalScrollBar()->setValue(Term->verticalScrollBar()->maximum());
}

void frmTerm::TellLineFailure(const QString& typed, int number, const QString& why) {
    // The device applies a backspace to the line being typed: the message names what it would read.
    QString line;
    for (const QChar c : typed) {
        if (c == QChar(8)) line.chop(1);
        else line += c;
    }
    LinkAction action(UserAction::TerminalLine);
    TellPortFailure(line, LinkFailure{number, why});
}

void frmTerm::TypeKey(const QString& key) {
    if (key.isEmpty()) return;
    const QChar c = key.at(0);
    const bool lineEnd = c == QChar(13) || c == QChar(10);
    if (CommunicationType == 1) {
        // Keys go out one by one; a key that cannot go out is noted, and the line is told once,
        // whole, when it ends (as the telnet side tells its line).
        if (!lineEnd) serialLine_ += key;
        const QByteArray bytes = key.toLatin1();
        if (!serialFailure_) {
            if (!MSComm1->isOpen())
                serialFailure_.emplace(QSerialPort::NotOpenError, QStringLiteral("the port is not open"));
            else if (MSComm1->write(bytes) != bytes.size())
                serialFailure_.emplace(QSerialPort::WriteError, MSComm1->errorString());
        }
        if (lineEnd) {
            if (serialFailure_) TellLineFailure(serialLine_, serialFailure_->first, serialFailure_->second);
            serialLine_.clear();
            serialFailure_.reset();
        }
    } else if (CommunicationType == 2) {
        if (!lineEnd) {
            mTelnetLine += key;
        } else {
            QTcpSocket* socket = Link::Instance().Socket();
            // A line typed while the socket is down goes nowhere: it is not kept for later, and the
            // user is told.
            const QByteArray line = mTelnetLine.toLatin1() + "\r\n";
            if (socket->state() != QAbstractSocket::ConnectedState)
                TellLineFailure(mTelnetLine, QAbstractSocket::RemoteHostClosedError,
                                QStringLiteral("the connection to the device is closed"));
            else if (socket->write(line) != line.size())
                TellLineFailure(mTelnetLine, socket->error(), socket->errorString());
            mTelnetLine.clear();
        }
    }
    // Local echo, as the text box would take the key.
    text_ = KeptText(text_);
    if (c == QChar(8)) text_.chop(1);
    else if (c == QChar(13)) text_ += QStringLiteral("\r\n");
    else text_ += key;
    Render();
}

bool frmTerm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Term && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        QString key;
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) key = QString(QChar(13));
        else if (k->key() == Qt::Key_Backspace) key = QString(QChar(8));
        else if (!k->text().isEmpty() && !(k->modifiers() & Qt::ControlModifier)) key = k->text();
        if (!key.isEmpty()) {
            TypeKey(key);
            return true;
        }
    }
    return forms::Form::eventFilter(watched, event);
}

void frmTerm::MSComm1_OnComm(int code) {
    if (!MSComm1->isOpen()) return;
    bool isError = false;
    const QString text = PortEventText(code, isError);
    if (!isError) {
        Label1->setText(text);
        return;
    }
    keys::Beep();
    if (AskLink(LinkPrompt::TerminalLineEvent, text, ui::vbOKCancel, QStringLiteral("Click Cancel to quit, OK to ignore."))
            .Is(ui::vbCancel)) {
        modemPoll_->stop();
        CloseComm(MSComm1);
    }
}

void frmTerm::PollModemLines() {
    if (!MSComm1->isOpen()) {
        modemPoll_->stop();
        return;
    }
    const int now = static_cast<int>(MSComm1->pinoutSignals());
    if (!modemPoll_->isActive()) return;  // the lines cannot be read on this port
    if (lastPinout_ >= 0 && now != lastPinout_) {
        const int changed = now ^ lastPinout_;
        if (changed & QSerialPort::ClearToSendSignal) MSComm1_OnComm(3);
        if (changed & QSerialPort::DataSetReadySignal) MSComm1_OnComm(4);
        if (changed & QSerialPort::DataCarrierDetectSignal) MSComm1_OnComm(5);
        if ((changed & QSerialPort::RingIndicatorSignal) && (now & QSerialPort::RingIndicatorSignal)) MSComm1_OnComm(6);
    }
    lastPinout_ = now;
}

bool frmTerm::CloseSteps() {
    // A drop while the line drains or the question is up unloads the terminal with the link's other
    // windows: it is gone by the time the wait or the question returns, and nothing is left to close.
    const QPointer<frmTerm> self(this);
    if (CommunicationType == 1 && MSComm1->isOpen()) {
        for (;;) {
            // Other events keep running while the port sends what is left, for 10 s at most.
            if (MSComm1->bytesToWrite() > 0) {
                QEventLoop loop;
                QTimer limit;
                limit.setSingleShot(true);
                connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
                connect(MSComm1, &QSerialPort::bytesWritten, &loop, [this, &loop] {
                    if (MSComm1->bytesToWrite() == 0) loop.quit();
                });
                connect(MSComm1, &QObject::destroyed, &loop, &QEventLoop::quit);
                limit.start(10000);
                loop.exec();
                if (!self) return true;
            }
            if (MSComm1->bytesToWrite() == 0 || !MSComm1->isOpen()) break;
            const LinkAnswer answer =
                AskLink(LinkPrompt::TerminalDataNotSent, QStringLiteral("Data cannot be sent"), ui::vbAbortRetryIgnore | ui::vbQuestion, gAppTitle);
            if (!self) return true;
            if (answer.Is(ui::vbAbort)) return false;
            // The line went away meanwhile: nothing is left to send on it.
            if (answer.Is(ui::vbIgnore) || answer.Stopped()) break;
        }
        modemPoll_->stop();
        CloseComm(MSComm1);
    }
    Hide();
    gTerminalOpen = 0;
    Link::Instance().SetTerminalSink({});
    if (forms::Form* active = forms::Forms::ActiveChild()) {
        const QString name = active->FormName();
        if (name == QLatin1String("frmSystemStatus") || name == QLatin1String("frmOLSupSeq") ||
            name == QLatin1String("frmOLPresets") || name == QLatin1String("frmOLEvents"))
            if (auto* timer = active->findChild<QTimer*>(QStringLiteral("Timer1"))) timer->start();
    }
    return true;
}

void frmTerm::cmdDone_Click() { CloseSteps(); }

void frmTerm::Form_QueryUnload(int& cancel, int unloadMode) {
    if (unloadMode == forms::vbFormControlMenu && !CloseSteps()) cancel = 1;
}

void frmTerm::Form_Unload(int& cancel) {
    if (!CloseSteps()) cancel = 1;
}

void frmTerm::resizeEvent(QResizeEvent* event) {
    forms::Form::resizeEvent(event);
    lblStatus->resize(width(), lblStatus->height());
    const int w = std::max(0, width() - TwipsToPixels(120));
    const int h = std::max(0, height() - lblStatus->height() - TwipsToPixels(400));
    pnlTerm->setGeometry(TwipsToPixels(60), lblStatus->height() + TwipsToPixels(60), w, h);
    Term->setGeometry(2, 2, std::max(0, w - 4), std::max(0, h - 4));
}

static const bool termRegistered = [] {
    forms::Forms::Register(QStringLiteral("frmTerm"), [] { return new frmTerm(); });
    return true;
}();
