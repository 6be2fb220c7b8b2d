/*
 * Runs the establishment of the device link inside the window's first activation: the link is
 * opened, the device identified and its control units located, with a message for the outcome.
 * Form_Load sets the captions from the device kind found earlier, and Form_Activate then moves the
 * three rows through SetRow as its steps finish. The steps form one straight sequence in which
 * events can run, so the window may vanish or the link may drop between them. The window's
 * lifetime is therefore tracked apart from gLinkDropped, and gLinkConnected is set only after the
 * success message returns.
 */
#include "link/frmEstComm.h"

#include "app/Globals.h"
#include "app/MainWindowServices.h"
#include "app/Preferences.h"
#include "app/ShowMenus.h"
#include "app/Strings.h"
#include "link/Devices.h"
#include "link/LinkPanels.h"
#include "link/MainLink.h"
#include "link/SerialComm.h"
#include "platform/events.h"
#include "platform/ui.h"
#include "link/LinkPrompts.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

using events::TwipsToPixels;

namespace {

// &H00BBGGRR colours of the rows.
const QColor kGrey(0x80, 0x80, 0x80);
const QColor kBlack(0, 0, 0);
const QColor kBlue(0, 0, 0xFF);

// Works on a copy of the label's own palette and changes the text colour alone, so the background
// that MakeCommLabel gave the label stays.
void Colour(QLabel* label, const QColor& c) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, c);
    label->setPalette(pal);
}

// Positions are in twips and the size is the same for each label. The parent owns the label. The
// Window colour is painted only because autoFillBackground is on.
QLabel* MakeCommLabel(QWidget* parent, const QString& name, int left, int top) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setAutoFillBackground(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    l->setPalette(pal);
    l->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(2505), TwipsToPixels(255));
    // The designed 8-point face: the longest caption fits the designed width.
    QFont f = l->font();
    f.setPointSizeF(7.5);
    l->setFont(f);
    return l;
}

}  // namespace

frmEstComm::frmEstComm() : forms::Form(QStringLiteral("frmEstComm"), false) {
    // The size is fixed around the table: the status column ends at 3345 + 2505 = 5850 of 6060
    // twips, the last row at 870 + 255 = 1125 of 1290.
    setFixedSize(TwipsToPixels(6060), TwipsToPixels(1290));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(pal);
    Label2[0] = MakeCommLabel(this, QStringLiteral("Label2_0"), 165, 120);
    Label2[1] = MakeCommLabel(this, QStringLiteral("Label2_1"), 3345, 120);
    const int tops[3] = {375, 615, 870};
    for (int i = 0; i < 3; ++i) {
        lblAction[i] = MakeCommLabel(this, QStringLiteral("lblAction_%1").arg(i), 165, tops[i]);
        lblStatus[i] = MakeCommLabel(this, QStringLiteral("lblStatus_%1").arg(i), 3345, tops[i]);
        Colour(lblAction[i], kGrey);
        Colour(lblStatus[i], kGrey);
    }
    QFont bold = Label2[0]->font();
    bold.setBold(true);
    Label2[0]->setFont(bold);
    Label2[1]->setFont(bold);
    // These captions are in place before Form_Load runs. It replaces them, except the second row's
    // action, which stays as set here when gDeviceKind is neither 1 nor 2.
    lblAction[0]->setText(QStringLiteral("Connecting"));
    lblAction[1]->setText(QStringLiteral("QTV-KPX Link Established"));
    lblAction[2]->setText(QStringLiteral("6500/7500 Control Units Located"));
    lblStatus[0]->setText(QStringLiteral("Accessing"));
    lblStatus[1]->setText(QStringLiteral("Standing By"));
    lblStatus[2]->setText(QStringLiteral("Standing By"));
    SetHelpContextID(1150);
}

void frmEstComm::Form_Load() {
    SetCaption(RS(80, "Establish Communications"));
    Label2[0]->setText(RS(81, "Action"));
    Label2[1]->setText(RS(82, "Status"));
    lblAction[0]->setText(RS(85, "Connecting"));
    lblAction[2]->setText(RS(88, "6500/7500 Control Units Located"));
    lblStatus[0]->setText(RS(83, "Accessing"));
    lblStatus[1]->setText(RS(84, "Standing By"));
    lblStatus[2]->setText(RS(84, "Standing By"));
    // The kind found by the previous identification names row 2.
    if (gDeviceKind == 1) {
        lblAction[1]->setText(RS(86, "QTV-KPX Link Established"));
        lblAction[2]->setVisible(true);
    } else if (gDeviceKind == 2) {
        lblAction[1]->setText(RS(87, "QTV-ORB Link Established"));
        lblAction[2]->setVisible(false);
    }
}

// The row counts from 0 and is not checked, so it must be 0 to 2. Action and status change
// together, and the status text follows from the state alone.
void frmEstComm::SetRow(int row, RowState state) {
    switch (state) {
    case RowState::Waiting:
        Colour(lblAction[row], kGrey);
        Colour(lblStatus[row], kGrey);
        lblStatus[row]->setText(RS(84, "Standing By"));
        break;
    case RowState::Active:
        Colour(lblAction[row], kBlack);
        Colour(lblStatus[row], kBlack);
        lblStatus[row]->setText(RS(83, "Accessing"));
        break;
    case RowState::Done:
        Colour(lblAction[row], kBlue);
        Colour(lblStatus[row], kBlue);
        lblStatus[row]->setText(RS(91, "Completed"));
        break;
    }
    // Painted now: the next exchange holds the thread.
    lblAction[row]->repaint();
    lblStatus[row]->repaint();
}

void frmEstComm::Form_Activate() {
    if (started_) return;
    // Set before the first DoEvents or message, since either may activate the window again and
    // would otherwise start a second establishment inside this one.
    started_ = true;
    QPointer<frmEstComm> self(this);
    LinkAction action(UserAction::EstablishCommunications);  // the user's: a port failure during the identification is told for it
    // Captures the guarded pointer by reference, so a call after the window has been destroyed
    // does nothing.
    auto unload = [&self] {
        if (self) forms::Forms::Unload(self.data());
    };
    Link& link = Link::Instance();
    QSerialPort* port = link.SerialPort();
    QLabel* status = LinkPanel("pnlStatus");
    const bool telnet = CommunicationType == 2;

    // 1.
    events::DoEvents();
    // Both flags are cleared before the link is used: SendCommand returns an empty reply at once
    // while gLinkDropped is set, so identification after a drop would hear nothing.
    gLinkConnected = 0;
    gLinkDropped = 0;
    ShowMenus(0, -1, -1, 0);
    events::DoEvents();
    // The window may have been closed by the events just run; the link has not been opened yet, so
    // there is nothing to undo.
    if (!self) return;
    // 2.
    for (int r = 0; r < 3; ++r) SetRow(r, RowState::Waiting);
    SetRow(0, RowState::Active);
    // 3, 4.
    int comPort = COMPort;
    // EstablishComm takes the port number by reference, so it gets a local copy and cannot change
    // the COMPort setting through it.
    if (!EstablishComm(port, comPort, status, MainWindowWidget())) {
        if (telnet)
            TellLink(LinkPrompt::NotConnected,
                     QStringLiteral("Not able to connect to IPAddress ") + IPAddress + QStringLiteral(" Port: ") +
                         QString::number(TelnetPort) +
                         QStringLiteral(". Verify that all hardware connections are secure and powered. ") +
                         RS(1070, "Choose Preferences from the View menu to view or change IPAddress, Port number and Login "
                                  "Account settings."),
                     ui::vbOKOnly | ui::vbExclamation);
        else
            TellLink(LinkPrompt::NotConnected,
                     RS(89, "Not able to Open COM Port ") + QString::number(COMPort) + PortDeviceNote(COMPort) +
                         RS(90, ". Check that the selected COM Port is not in use by another application. Choose "
                                "Preferences from the View menu to select a different COM Port."),
                     ui::vbOKOnly | ui::vbExclamation);
        unload();
        ui::SetMousePointer(ui::vbDefault);
        return;
    }
    // 5, 6.
    if (self) {
        // The rows are touched only while the window exists; the establishment itself goes on
        // without it.
        SetRow(0, RowState::Done);
        SetRow(1, RowState::Active);
    }
    const int kind = IdentifyInterface(port, COMPort, status);
    // Stored for a failure too. After kind -1 or 0, for example, the next Form_Load matches
    // neither branch and leaves the second row's caption alone.
    gDeviceKind = kind;
    // 7. Nothing identified; an identification that broke off counts the same. A link that dropped
    // meanwhile has been told as dropped: one drop, one message.
    // The link found nothing to talk to: it is closed before that is said, so the message is about
    // the device not found, never about a line that went away meanwhile.
    if (kind == kDeviceNone || kind == kDeviceBrokenOff || gLinkDropped != 0) {
        // Read before the window is unloaded and the link closed, so the choice of message rests
        // on the state at the end of identification.
        const bool dropped = gLinkDropped != 0;
        unload();
        ui::SetMousePointer(ui::vbDefault);
        CloseComm(port);
        if (!dropped) {
            if (telnet)
                TellLink(LinkPrompt::NotLocated, QStringLiteral("Not able to Locate a KPX at IPAddress ") + IPAddress +
                                                     QStringLiteral(" Port: ") + QString::number(TelnetPort) +
                                                     QStringLiteral(". Verify that all hardware connections are secure and powered."));
            else
                TellLink(LinkPrompt::NotLocated, RS(95, "Not able to Locate a KPX or ORB Box at COM Port ") + QString::number(COMPort) +
                                                     RS(96, ". Verify that all hardware connections are secure and powered."));
        }
        return;
    }
    // 8.
    if (kind == kDeviceOtherRs232) {
        unload();
        ui::SetMousePointer(ui::vbDefault);
        CloseComm(port);
        TellLink(LinkPrompt::OtherRs232, RS(97, "This may be a QTV-RS232, but NOT a QTV-KPX or QTV-ORB."));
        // CloseComm leaves its status texts on the panel, so the panel is blanked after the
        // closing.
        SetPanelText("pnlStatus", QString());
        TellLink(LinkPrompt::CommunicationEstablished, RS(93, "Communication Established"));
        RestartClockTimer();
        ShowDeviceModel();
        // gLinkConnected says that communications were established, not that the port is open: the
        // link was closed above and stays closed here.
        gLinkConnected = -1;
        ShowMenus(0, -1, 0, 0);
        return;
    }
    // 9, 10.
    if (self) {
        SetRow(1, RowState::Done);
        SetRow(2, RowState::Active);
    }
    // Reached for the remaining device kinds, 1 and 2 alike, even where Form_Load has hidden the
    // third row's action.
    if (!LocateControlUnits(port, status)) {
        const bool dropped = gLinkDropped != 0;
        unload();
        ui::SetMousePointer(ui::vbDefault);
        CloseComm(port);
        if (!dropped) TellLink(LinkPrompt::CannotReadMains, RS(92, "Can't read mains"));
        return;
    }
    // 11.
    if (self) SetRow(2, RowState::Done);
    unload();
    SetPanelText("pnlStatus", QString());
    events::DoEvents();
    // A drop that came in with the events just run has had its own message, so no success is
    // announced after it.
    if (gLinkDropped != 0) return;
    // 12.
    TellLink(LinkPrompt::CommunicationEstablished, RS(93, "Communication Established"));
    // A link that dropped while the user read that is down: the drop has been told and set the
    // status bar and the menus so.
    if (gLinkDropped != 0) {
        // The link is closed only when gOnline is 0; otherwise it is left as it stands.
        if (gOnline == 0) CloseComm(port);
        ui::SetMousePointer(ui::vbDefault);
        return;
    }
    RestartClockTimer();
    ShowDeviceModel();
    // From here on a link that cannot be opened again counts as dropped (see ReopenLink), which is
    // why the flag waits until the outcome is certain.
    gLinkConnected = -1;
    if (gOnline == 0) CloseComm(port);
    ShowMenus(0, -1, 0, 0);
    ui::SetMousePointer(ui::vbDefault);
}

// Runs on success and failure alike, since the window is unloaded on both. cancel is left
// untouched, so the unload is not refused here. Starting a QTimer that already runs begins its
// interval anew.
void frmEstComm::Form_Unload(int& cancel) {
    (void)cancel;
    if (QTimer* t = ClockTimer()) t->start();
}

// The initialiser runs at program start and registers a factory under the form's name; the window
// is built only when that factory is called. The bool exists just to give the call a place to run.
static const bool registered = [] {
    forms::Forms::Register(QStringLiteral("frmEstComm"), [] { return new frmEstComm(); });
    return true;
}();
