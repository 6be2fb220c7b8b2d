#include "link/MainLink.h"

#include "app/FormatTime.h"
#include "app/GenericSupport.h"
#include "app/Globals.h"
#include "app/MainWindowServices.h"
#include "app/Preferences.h"
#include "app/ShowMenus.h"
#include "app/Strings.h"
#include "app/UserLocale.h"
#include "link/Devices.h"
#include "link/LinkPanels.h"
#include "link/Protocol.h"
#include "link/SerialComm.h"
#include "platform/events.h"
#include "platform/forms.h"
#include "platform/ui.h"
#include "project/ProjectCheck.h"
#include "project/ProjectFiles.h"
#include "project/ProjectGlobals.h"
#include "project/QTVKPX.h"
#include "link/LinkPrompts.h"

#include <QAction>
#include <QDate>
#include <QLabel>
#include <QLocale>
#include <QSerialPort>
#include <QTcpSocket>
#include <QTime>
#include <QApplication>
#include <QTimer>
#include <QWidget>

int gTransferProceed = 0;
int gReadBackStarted = 0;

namespace {

QAction* MainItem(const QString& name) {
    QWidget* main = MainWindowWidget();
    return main ? main->findChild<QAction*>(name) : nullptr;
}

void Check(const QString& name, bool checked, const QString& caption = QString()) {
    if (QAction* a = MainItem(name)) {
        a->setChecked(checked);
        if (!caption.isEmpty()) a->setText(caption);
    }
}

QString PortText() { return QString::number(TelnetPort); }

forms::Form* ShowFormByName(const QString& name, forms::ShowMode mode) {
    if (!forms::Forms::IsRegistered(name)) return nullptr;
    forms::Form* form = forms::Forms::Get(name);
    if (!form) return nullptr;
    CenterForm(form);
    form->Show(mode);
    return form;
}

void StopHelpBalloon() {
    QWidget* main = MainWindowWidget();
    if (!main) return;
    if (auto* t = main->findChild<QTimer*>(QStringLiteral("timerHelp"))) t->stop();
    if (auto* b = main->findChild<QWidget*>(QStringLiteral("pnlBalloon"))) b->hide();
}

QString EstablishQuestionText() {
    if (CommunicationType == 2)
        return QStringLiteral("Are you ready to Establish Communications to IPAddress: ") + IPAddress + QStringLiteral(" Port: ") +
               PortText() + QStringLiteral("?");
    return RS(997, "Are you ready to Establish Communications at COM Port ") + QString::number(COMPort) + QStringLiteral("?");
}

}  // namespace

void SetPsComTelnetCaption() {
    const bool serial = CommunicationType == 1;
    for (int i = 1; i <= 4; ++i) Check(QStringLiteral("psCOM_%1").arg(i), serial && COMPort == i);
    if (serial && COMPort >= 5) Check(QStringLiteral("psOtherCom"), true, QStringLiteral("COM") + QString::number(COMPort));
    else Check(QStringLiteral("psOtherCom"), false, QStringLiteral("Other COM Port"));
    if (serial) Check(QStringLiteral("psTelnet"), false, QStringLiteral("Telnet:"));
    else Check(QStringLiteral("psTelnet"), true, QStringLiteral("Telnet:") + IPAddress + QStringLiteral(":") + PortText());
}

void psCOM_Click(int index) {
    auto change = [index] {
        if (COMPort >= 5) Check(QStringLiteral("psOtherCom"), false, QStringLiteral("Other Com Port"));
        else Check(QStringLiteral("psCOM_%1").arg(COMPort), false);
        Check(QStringLiteral("psTelnet"), false, QStringLiteral("Telnet:"));
        COMPort = index;
        Check(QStringLiteral("psCOM_%1").arg(COMPort), true);
        CommunicationType = 1;
        // The command is the user's word for these two settings alone: what a window holds
        // unfinished meanwhile is not theirs to store.
        SavePreferences(QStringList{QStringLiteral("COMPort"), QStringLiteral("CommunicationType")});
    };
    const QString tail = QStringLiteral("If you would like to save your COM Port setting, you must re-establish ") +
                         QStringLiteral("communications on COM Port ") + QString::number(index) +
                         QStringLiteral(". Establish Communications now?");
    QString question;
    if (CommunicationType == 1) {
        if (gLinkConnected == 0 || index == COMPort) {
            change();
            return;
        }
        question = QStringLiteral("You are currently connected on COM Port ") + QString::number(COMPort) + QStringLiteral(". ") + tail;
    } else if (CommunicationType == 2) {
        if (gLinkConnected == 0) {
            change();
            return;
        }
        question = QStringLiteral("You are currently connected to ") + IPAddress + QStringLiteral(":") + PortText() +
                   QStringLiteral(". ") + tail;
    } else {
        SetPsComTelnetCaption();  // the clicked item loses the check it took
        return;
    }
    if (!AskLink(LinkPrompt::PortChangeQuestion, question, ui::vbOKCancel | ui::vbCritical, QStringLiteral("COM Port Setting Change"))
             .Is(ui::vbOK)) {
        SetPsComTelnetCaption();
        return;
    }
    // The open link belongs to the old setting: it is closed before the setting changes.
    if (LinkIsOpen()) CloseComm(Link::Instance().SerialPort());
    change();
    pEstablish_Click();
}

void psOtherCom_Click() {
    SetPsComTelnetCaption();
    if (gLinkConnected != 0) {
        const QString tail = QStringLiteral("If you would like to use a COM port other than COM 1 to 4, ") +
                             QStringLiteral("you need to specify the COM port using the Preference form and re-establish "
                                            "communication after that.");
        const QString text = CommunicationType == 1
                                 ? QStringLiteral("You are currently connected to COM port ") + QString::number(COMPort) +
                                       QStringLiteral(". ") + tail
                                 : QStringLiteral("You are currently communicating with ") + IPAddress + QStringLiteral(":") +
                                       PortText() + QStringLiteral(". ") + tail;
        if (!AskLink(LinkPrompt::OtherPortQuestion, text, ui::vbOKCancel | ui::vbCritical, QStringLiteral("COM Port Setting Change"))
                 .Is(ui::vbOK))
            return;
    }
    ShowFormByName(QStringLiteral("frmPreferences"), forms::vbModeless);
    StopHelpBalloon();
}

void psTelnet_Click() {
    SetPsComTelnetCaption();
    if (gLinkConnected != 0) {
        const QString text =
            CommunicationType == 1
                ? QStringLiteral("You are currently connected to COM port ") + QString::number(COMPort) + QStringLiteral(". ") +
                      QStringLiteral("If you would like to use telnet connection, you must set the IPAddress and port number ") +
                      QStringLiteral("of the KPX in the Preference form and re-establish communication after that.")
                : QStringLiteral("You are currently communicating with ") + IPAddress + QStringLiteral(":") + PortText() +
                      QStringLiteral(". ") +
                      QStringLiteral("If you would like to communicate to different IP Address and port number, ") +
                      QStringLiteral("you need to set information using Preference form and re-establish communication after "
                                     "that.");
        if (!AskLink(LinkPrompt::TelnetChangeQuestion, text, ui::vbOKCancel | ui::vbCritical, QStringLiteral("Device IP Setting Change"))
                 .Is(ui::vbOK))
            return;
    }
    ShowFormByName(QStringLiteral("frmPreferences"), forms::vbModeless);
    StopHelpBalloon();
}

void pEstablish_Click() {
    ui::SetMousePointer(ui::vbHourglass);
    if (QTimer* t = ClockTimer()) {
        t->stop();
        t->setInterval(1000);
    }
    if (!ShowFormByName(QStringLiteral("frmEstComm"), forms::vbModal)) ui::SetMousePointer(ui::vbDefault);
}

void pTransfer_Click() {
    // The open editors store what they hold first: the transfer reads the working copy, and the
    // question to save looks at gSaved. An edit the project refused (told) stops it: the device would
    // get the project without what the window shows.
    if (!WriteOpenEditors(EditorsStoredFor::TransferData)) return;
    // A project holding values the system does not take is not sent: told before anything is asked.
    if (const QString why = fields::WhyNotSent(gProjectDB, fields::Door::TransferCommand); !why.isEmpty()) {
        TellLink(LinkPrompt::ValuesDoNotFit, why, ui::vbOKOnly | ui::vbExclamation);
        return;
    }
    if (gSaved == 0) {
        if (AskLink(LinkPrompt::TransferSaveQuestion,
                    QStringLiteral("File has changed since last download. You should save your data now so that the "
                                   "timestamp is current. Save Now?"),
                    ui::vbYesNo | ui::vbQuestion, QStringLiteral("TRANSFER DATA"))
                .Is(ui::vbYes)) {
            // The save is part of this command: a refusal it meets again is not told again, and stops it.
            const bool whole = StoredWithoutRefusal([] { SaveProjectCommand(); });
            events::DoEvents();
            if (!whole) return;
        }
    }
    if (!AskLink(LinkPrompt::TransferOverwriteQuestion, QStringLiteral("You are about to overwrite the configuration. Continue?"),
                 ui::vbYesNo | ui::vbQuestion, QStringLiteral("TRANSFER DATA"))
             .Is(ui::vbYes))
        return;
    events::DoEvents();
    gTransferProceed = -1;
    const QString dialog = gDeviceKind == 1 && gProjectType == 1 ? QStringLiteral("frmDownload") : QStringLiteral("frmDownloadORB");
    ShowFormByName(dialog, forms::vbModal);
    if (gTransferProceed != 0) ShowFormByName(QStringLiteral("Compil"), forms::vbModeless);
}

void pDecompile_Click() {
    ui::SetMousePointer(ui::vbHourglass);
    gReadBackStarted = 0;
    ShowFormByName(QStringLiteral("DeCompil"), forms::vbModeless);
    ui::SetMousePointer(ui::vbDefault);
}

void fMonitorMode_Click(int index) {
    // 1. Unsaved edits (the open editors store theirs first) are offered a save first; a save that
    // fails, or leaves out an edit an editor could not store, stops the switch, with the project file,
    // the working copy and the editors as they were.
    if (gOnline == 0 && !gProjectDB.IsNothing()) {
        WriteOpenEditors(EditorsStoredFor::MonitorMode);
        if (gSaved == 0 && !AskSaveChanges()) return;
    }
    // 2.
    UnloadProjectForms();
    events::DoEvents();
    // 3. Leaving monitor mode: the online database is compacted and the link closed.
    if (gOnline != 0) {
        CompactOnlineDatabase();
        if (LinkIsOpen()) CloseComm(Link::Instance().SerialPort());
    }
    // 4.
    gOnline = index == 1 ? -1 : 0;
    ClearCommStatus();
    ui::SetMousePointer(ui::vbHourglass);
    // 5. The caption; back in edit mode the project is reopened on a fresh working copy.
    if (gOnline != 0) {
        SetMainCaption(gAppTitle + QStringLiteral(" ") + RS(771, "[Monitor Mode]"));
    } else if (gProjectDB.IsNothing()) {
        SetMainCaption(gAppTitle);
    } else if (gProjectPath.isEmpty()) {
        SetMainCaption(gAppTitle + QStringLiteral(" ") + RS(770, "[New System]"));
    } else {
        OpenProjectFile(gProjectPath);
    }
    // 6.
    ShowMenus(-1, -1, 0, 0);
    ui::SetMousePointer(ui::vbDefault);
    if (gOnline == 0) return;
    // 7.
    if (ShowMonitorMessage != 0) ShowFormByName(QStringLiteral("frmMsgStart"), forms::vbModal);
    // 8, 9.
    if (AskLink(LinkPrompt::EstablishQuestion, EstablishQuestionText(), ui::vbYesNo | ui::vbQuestion).Is(ui::vbYes)) {
        ui::SetMousePointer(ui::vbHourglass);
        if (!ShowFormByName(QStringLiteral("frmEstComm"), forms::vbModal)) ui::SetMousePointer(ui::vbDefault);
    }
}

void timerTime_Timer() {
    if (gLinkConnected == 0 || gOnline == 0 || (gDeviceKind != 1 && gDeviceKind != 2)) return;
    // A tick that comes while the previous one waits (on the device or on its question) is skipped.
    static bool running = false;
    if (running) return;
    struct Running {
        Running() { running = true; }
        ~Running() { running = false; }
    } guard;
    // Nothing opens the link behind a question about it (Go to Online Mode's own "Are you ready to
    // Establish Communications?") or a window shown modal on the way there: the tick waits for the
    // answer.
    if (!LinkIsOpen() && (LinkPromptUp() || QApplication::activeModalWidget())) return;
    ReopenLink(Link::Instance().SerialPort());
    const QString reply = SendCommand(QLatin1String(proto::kReadClock), 0, QString(), 65.0f);
    UpdateStatusClock(reply);
    QTimer* timer = ClockTimer();
    if (timer && timer->interval() == 1000 && gDeviceClockUnset != 0 && gLinkConnected != 0) {
        // One question at a time: while the user answers another (Go to Online Mode's own question,
        // a window shown modal), a later tick asks.
        if (QApplication::activeModalWidget()) return;
        // Asked outside any action: a drop closes it all the same, and a Yes given after the drop
        // opens nothing.
        if (AskLink(LinkPrompt::ClockNeverSet,
                    QStringLiteral("It appears the date of the Interface Control has never been set.  Would you like to "
                                   "set the time and date now?"),
                    ui::vbYesNo | ui::vbQuestion)
                .Is(ui::vbYes))
            ShowFormByName(QStringLiteral("frmSetTime"), forms::vbModal);
    }
    if (timer) timer->setInterval(60000);
}

bool StatusClockTexts(const QString& reply, QString& timeText, QString& dateText) {
    if (reply.trimmed().isEmpty()) return false;
    const proto::ClockReading c = proto::ParseClock(reply);
    if (!c.valid) return false;
    // The never-set test looks at the two-digit year alone, whatever the computer's own year.
    // Each reading decides: a clock set since (Set Time, or another device on a new link) no longer
    // looks never set, here or in the set-clock window's reading of the year.
    gDeviceClockUnset = proto::ClockLooksUnset(c.year) ? -1 : 0;
    const QTime time(c.hour, c.minute);
    const QDate date(proto::FullYear(c.year), c.month, c.day);
    if (!time.isValid() || !date.isValid()) return false;
    // The same regional clock style as every other time the program shows.
    timeText = TimeOfDayText(c.hour * 60 + c.minute, SystemTimeStyle());
    dateText = StatusDateText(date);
    return true;
}

QString StatusDateText(const QDate& date) { return UserLocale().toString(date, QLocale::LongFormat); }

void ShowDeviceModel() {
    QString model;
    if (gDeviceKind == kDeviceInterface) model = QStringLiteral("QTV-KPX");
    else if (gDeviceKind == kDeviceTimeClock) model = QStringLiteral("QTV-ORB");
    else if (gDeviceKind == kDeviceOtherRs232) model = QStringLiteral("QTV-RS232");
    SetPanelText("pnlModel", model);
}

void UpdateStatusClock(const QString& reply) {
    QString timeText, dateText;
    if (!StatusClockTexts(reply, timeText, dateText)) return;
    SetPanelText("pnlTime", timeText);
    SetPanelText("pnlDate", dateText);
}
