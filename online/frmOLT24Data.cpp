/*
 * Shows the connected device's after-hours settings in a window that lets nothing be altered.
 * Activation makes the link ready, checks the firmware version, reads one record into three global
 * values and then copies those globals into the controls. The globals outlive the window, so a
 * reading that brings no record on a live link leaves the earlier values on screen. A failed
 * version check or a dropped link ends instead in an unload put off to the event loop. A factory
 * for the form is registered under its name during static initialization.
 */
#include "online/frmOLT24Data.h"

#include "app/Globals.h"
#include "link/Devices.h"
#include "link/SerialComm.h"
#include "online/StatusReaders.h"
#include "online/frmSystemStatus.h"
#include "platform/events.h"
#include "platform/ui.h"
#include "link/LinkPrompts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

using events::TwipsToPixels;

int gOnlineT24Scene = 0;
int gOnlineT24Enabled = 0;
int gOnlineT24Timer = 0;

frmOLT24Data::frmOLT24Data() : forms::Form(QStringLiteral("frmOLT24Data"), true) {
    SetHelpContextID(1190);
    resize(TwipsToPixels(4800), TwipsToPixels(3300));
    setMinimumSize(size());  // the controls are placed, not laid out: the window keeps their room
    SetCaption(QStringLiteral("After Hours Mode"));
    ChkEnableT24 = new QCheckBox(QStringLiteral("After Hours Mode Enabled"), this);
    ChkEnableT24->setObjectName(QStringLiteral("ChkEnableT24"));
    ChkEnableT24->setGeometry(TwipsToPixels(240), TwipsToPixels(120), TwipsToPixels(4200), TwipsToPixels(300));
    // The box shows the device's mode: however it is changed, it goes back to what was read.
    connect(ChkEnableT24, &QCheckBox::toggled, this, &frmOLT24Data::ChkEnableT24_Click);
    FrameScene = new QGroupBox(QStringLiteral("After Hours Mode Scene"), this);
    FrameScene->setObjectName(QStringLiteral("FrameScene"));
    FrameScene->setGeometry(TwipsToPixels(120), TwipsToPixels(540), TwipsToPixels(4560), TwipsToPixels(720));
    LblScene = new QLabel(FrameScene);
    LblScene->setObjectName(QStringLiteral("LblScene"));
    LblScene->setGeometry(TwipsToPixels(240), TwipsToPixels(300), TwipsToPixels(4000), TwipsToPixels(300));
    FrameTime = new QGroupBox(QStringLiteral("After Hour Timeout Time"), this);
    FrameTime->setObjectName(QStringLiteral("FrameTime"));
    FrameTime->setGeometry(TwipsToPixels(120), TwipsToPixels(1380), TwipsToPixels(4560), TwipsToPixels(720));
    auto label = [this](QWidget* parent, const QString& name, const QString& text, int left, int width) {
        auto* l = new QLabel(text, parent);
        l->setObjectName(name);
        l->setGeometry(TwipsToPixels(left), TwipsToPixels(300), TwipsToPixels(width), TwipsToPixels(300));
        return l;
    };
    LblHourval = label(FrameTime, QStringLiteral("LblHourval"), QString(), 240, 600);
    Label1 = label(FrameTime, QStringLiteral("Label1"), QStringLiteral("hours"), 900, 900);
    LblMinuteval = label(FrameTime, QStringLiteral("LblMinuteval"), QString(), 2000, 600);
    Label2 = label(FrameTime, QStringLiteral("Label2"), QStringLiteral("minutes"), 2660, 1200);
    cmdDone = new QPushButton(QStringLiteral("&Done"), this);
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    cmdDone->setGeometry(TwipsToPixels(1680), TwipsToPixels(2340), TwipsToPixels(1440), TwipsToPixels(480));
    connect(cmdDone, &QPushButton::clicked, this, &frmOLT24Data::cmdDone_Click);
}

void frmOLT24Data::Form_Activate() {
    if (reading_) return;  // a message box of this activation gave the focus back
    reading_ = true;
    // The waits and message boxes below can run events in which the window is destroyed, so from
    // here on members are touched only after this pointer has been tested.
    QPointer<frmOLT24Data> self(this);
    LinkAction reading(UserAction::AfterHoursReading);  // the user came to the window: its reading is theirs
    ui::SetMousePointer(ui::vbHourglass);
    if (gLinkBusy != 0) Link::Instance().WaitFor(5000, [] { return gLinkBusy == 0; });
    MakeLinkReady();
    // The unload waits for the next turn of the event loop, because destroying the form here would
    // pull it from under its own activation handler. The guarded pointer makes the timer do
    // nothing if the window is gone by then.
    auto unloadLater = [self] {
        QTimer::singleShot(0, [self] {
            if (self) forms::Forms::Unload(self.data());
        });
    };
    if (!CheckFirmwareVersion(4, 2)) {
        ui::SetMousePointer(ui::vbDefault);
        // A version that could not be asked for says nothing of the device: the port's failure was told.
        if (gLinkDropped == 0 && !reading.FailureTold())
            TellLink(LinkPrompt::AfterHoursUnsupported,
                     QStringLiteral("The QTV-KPX in the system does not support After Hours Mode. Please contact Velmar "
                                    "technical support line for more details."),
                     ui::vbOKOnly, gAppTitle);
        // Cleared only after the message box has closed, so the activation that the closing box
        // causes is turned away at the top.
        if (self) reading_ = false;
        unloadLater();
        return;
    }
    if (!self) return;
    const std::optional<online::AfterHours> read = online::ReadAfterHours();
    if (!self) return;
    reading_ = false;
    if (read) {
        gOnlineT24Scene = read->scene;
        gOnlineT24Enabled = read->enabled;
        gOnlineT24Timer = read->timeout;
    } else if (gLinkDropped != 0) {
        ui::SetMousePointer(ui::vbDefault);
        unloadLater();
        return;
    }
    // No record on a live link: what was read before stays shown.
    ShowValues();
    ui::SetMousePointer(ui::vbDefault);
}

// Splits the timeout, held in minutes, into two labels: 135 gives 135 / 60 = 2 hours and 135 % 60
// = 15 minutes. A value of kNotStored leaves both labels blank.
void frmOLT24Data::ShowValues() {
    LblScene->setText(online::AfterHoursSceneText(gOnlineT24Scene));
    ChkEnableT24->setChecked(gOnlineT24Enabled == 1);
    const bool timeout = gOnlineT24Timer != online::kNotStored;
    LblHourval->setText(timeout ? QString::number(gOnlineT24Timer / 60) : QString());
    LblMinuteval->setText(timeout ? QString::number(gOnlineT24Timer % 60) : QString());
}

// Undoes a click by setting the box from the global again. That setChecked emits toggled once
// more, but the second call finds the state already right, Qt emits nothing, and the recursion
// ends.
void frmOLT24Data::ChkEnableT24_Click() { ChkEnableT24->setChecked(gOnlineT24Enabled == 1); }

void frmOLT24Data::cmdDone_Click() { forms::Forms::Unload(this); }

void RegisterAfterHoursForm() {
    // Lets the function be called again, besides the call made during static initialization,
    // without a second registration.
    if (forms::Forms::IsRegistered(QStringLiteral("frmOLT24Data"))) return;
    forms::Forms::Register(QStringLiteral("frmOLT24Data"), [] { return new frmOLT24Data(); });
}

namespace {
[[maybe_unused]] const bool kAfterHoursRegistered = (RegisterAfterHoursForm(), true);
}  // namespace
