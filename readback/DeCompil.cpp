/*
 * Reads a project back from the connected device into a new project file. The first activation
 * after the window is shown starts Run, which takes the stored name, the chosen file, control
 * units, accessories, optional power panels and time clock in that order. What it reads goes into
 * a staged project that replaces the chosen file only once the read is complete. Events are let
 * through on the way, so a cancel, a dropped link or the end of the form itself can come in the
 * middle; Run therefore checks self and Stopped() after its long steps.
 */
#include "readback/DeCompil.h"

#include "app/FileActions.h"
#include "app/Globals.h"
#include "app/MainWindowServices.h"
#include "app/ShowMenus.h"
#include "app/Strings.h"
#include "link/Devices.h"
#include "link/LinkPanels.h"
#include "link/LinkPrompts.h"
#include "link/LinkRun.h"
#include "link/SerialComm.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "project/ProjectFiles.h"
#include "project/ProjectGlobals.h"
#include "project/ProjectPaths.h"
#include "readback/AccessoryReadBack.h"
#include "readback/MemoryReadBack.h"
#include "readback/PanelReadBack.h"
#include "readback/ReadBackFile.h"
#include "readback/UnitReadBack.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

using namespace readback;

namespace {
constexpr int kHelpTopic = 1210;

QSerialPort* Port() { return Link::Instance().SerialPort(); }
}  // namespace

DeCompil::DeCompil() : forms::Form(QStringLiteral("DeCompil"), false) {
    setWindowFlag(Qt::Dialog);
    SetCaption(QStringLiteral("TAVINOR Decompiler"));
    SetHelpContextID(kHelpTopic);
    auto* root = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Panel_Transfer = new QLabel(QStringLiteral("Transfer Status"), this);
    Panel_Transfer->setObjectName(QStringLiteral("Panel_Transfer"));
    Panel_Transfer->setAlignment(Qt::AlignCenter);
    Panel_Transfer->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel_Transfer->setMinimumHeight(24);
    Cmd_Cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    Cmd_Cancel->setObjectName(QStringLiteral("Cmd_Cancel"));
    forms::SetCancelButton(Cmd_Cancel);
    for (QLabel* l : {Label1, Label2}) l->setMinimumWidth(380);
    root->addWidget(Label1);
    root->addWidget(Label2);
    root->addWidget(Panel_Transfer);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Cmd_Cancel);
    buttons->addStretch();
    root->addLayout(buttons);
    connect(Cmd_Cancel, &QPushButton::clicked, this, [this] { Cmd_Cancel_Click(); });
}

// The database is closed before its file is removed. After a completed run staged_ is empty,
// because Run hands the name over to PutReadBackProject.
DeCompil::~DeCompil() {
    if (!mNewProjectDB.IsNothing()) mNewProjectDB.Close();
    // A run that ended with its window gone leaves nothing half-read behind.
    RemoveStagedProjectFile(staged_);
}

void DeCompil::showEvent(QShowEvent* event) {
    // One run per showing; showing the window again during a run only raises it.
    if (!running_) {
        // Lets the next Form_Activate start a new run; a show during a run leaves the flag as it
        // is.
        ranThisShowing_ = false;
        if (QWidget* main = MainWindowWidget()) {
            const QRect r = main->geometry();
            move(r.center() - QPoint(width() / 2, height() / 2));
        }
    }
    forms::Form::showEvent(event);
}

// Activation can come several times in one showing, for example when a message box closes.
// running_ stops a second run inside the first, and ranThisShowing_ one after it has ended. Both
// are set before the work starts, since events are handled during it.
void DeCompil::Form_Activate() {
    if (running_ || ranThisShowing_) return;
    ranThisShowing_ = true;
    Run();
}

// During a run the close box acts as Cancel: the unload is refused, because Run is still on the
// stack and using the form, and the run ends at its next check.
void DeCompil::Form_QueryUnload(int& cancel, int unloadMode) {
    if (unloadMode == forms::vbFormControlMenu && running_) {
        cancel = 1;
        Cmd_Cancel_Click();
    }
}

// Only raises the flag and hides the window. Closing the database and removing the staged file is
// left to Run, which may be in the middle of an exchange when this is called.
void DeCompil::Cmd_Cancel_Click() {
    mCancelled = true;
    Label2->clear();
    Hide();
    events::DoEvents();
}

void DeCompil::SetLabel1(const QString& text) {
    Label1->setText(text);
    // Painted at once, because the run may not return to the event loop before its next long step.
    Label1->repaint();
}

// The limits matter because callers add steps to percent_: 98 plus a step of 5 is kept at 100.
void DeCompil::SetPercent(int percent) {
    percent_ = std::clamp(percent, 0, 100);
    SetFlood(Panel_Transfer, 1, percent_);
}

bool DeCompil::Stopped() const { return mCancelled || LinkStopped(); }

// Records how the run ended and gives the normal pointer back. It does not hide the window or
// remove files, so each caller does that first where needed.
void DeCompil::End(const QString& outcome) {
    outcome_ = outcome;
    ui::SetMousePointer(ui::vbDefault);
}

// The file dialog is shown with the normal pointer, and the hourglass returns only when a name was
// chosen. An empty name means the user backed out, and mFileName is then left unchanged.
bool DeCompil::ChooseFile(const QString& storedBaseName) {
    ui::SetMousePointer(ui::vbDefault);
    const QString name = readback::ChooseReadBackFile(storedBaseName);
    if (name.isEmpty()) return false;
    mFileName = name;
    ui::SetMousePointer(ui::vbHourglass);
    return true;
}

void DeCompil::RemovePartialFile() {
    if (!mNewProjectDB.IsNothing()) {
        mNewProjectDB.Close();
        // An empty Database makes the IsNothing tests here and in the destructor treat it as
        // already closed.
        mNewProjectDB = jet::Database();
    }
    // Only what the run made goes: the chosen file, the user's, was never touched.
    const QString staged = std::exchange(staged_, QString());
    if (staged.isEmpty() || !QFileInfo::exists(staged)) return;
    RemoveStagedProjectFile(staged);
    if (QFileInfo::exists(staged))
        TellLink(LinkPrompt::ReadBackPartialNotRemoved, QStringLiteral("The partly read project could not be removed: ") + staged);
}

// Brackets the locate with ":spm" and ":epm". If the link cannot be reopened it returns without
// sending either.
void DeCompil::CheckProgramMode() {
    ui::HourglassScope hourglass;
    if (!ReopenLink(Port())) return;
    SendCommand(QStringLiteral(":spm"));
    // As a destructor this sends ":epm" on whichever way the function is left, except after a
    // dropped link, when there is nothing to send it to.
    struct LeaveProgramming {
        ~LeaveProgramming() {
            if (gLinkDropped == 0) SendCommand(QStringLiteral(":epm"));
        }
    } leave;
    LocateAccessories(Port(), LinkPanel("pnlStatus"), 0);
}

void DeCompil::BecomeOpenProject() {
    // Leave monitor mode first, so the project opens into edit mode with the link closed.
    gOnline = 0;
    CloseComm(Port());
    ClearCommStatus();
    if (OpenProjectFile(mFileName) == OpenOutcome::Opened) {
        gSaved = vb::True;
        SetLabel1(QStringLiteral("System Decompiled Successfully"));
        repaint();
    }
    // The menus are set whether or not the project opened; only the saved flag and the success
    // text depend on the outcome.
    ShowMenus(vb::True, vb::True, vb::False, vb::False);
}

// Works through the whole read and leaves by End with a word for the outcome, or without it when
// the form is gone. self turns null when the form is destroyed while events are handled, and after
// that no member may be touched, so the null test comes first after each step that can let events
// through.
void DeCompil::Run() {
    QPointer<DeCompil> self(this);
    running_ = true;
    // Resets running_ on each way out of Run, through its own QPointer because the form may no
    // longer exist by then.
    struct RunningGuard {
        QPointer<DeCompil> form;
        ~RunningGuard() {
            if (form) form->running_ = false;
        }
    } guard{self};

    ui::SetMousePointer(ui::vbHourglass);
    // Clears what an earlier run left behind, since the same form can be shown and run again.
    mCancelled = false;
    // Pending input (the Cancel button) is let through before each exchange; after a cancel only
    // ":epm" goes out.
    LinkRun run(UserAction::ReadBack, this, [self] { return !self || self->mCancelled; });
    mFileName.clear();
    staged_.clear();
    mNoFileName = false;
    outcome_.clear();
    percent_ = 0;
    SetLabel1(QStringLiteral("Checking Port Status"));
    Panel_Transfer->setText(QStringLiteral("Transfer Status"));
    SetFlood(Panel_Transfer, 0, 0);
    repaint();

    const bool linked = ReopenLink(Port());
    if (!self) return;
    if (!linked) {
        Hide();
        return End(QStringLiteral("no link"));
    }

    const ReadBackLog log;
    log.Empty();
    // A dump that could not be written is told once the run is over, however it ends.
    struct TellDumpFailure {
        const ReadBackLog& log;
        ~TellDumpFailure() { log.TellFailure(); }
    } tellDump{log};
    // Handed to the readers so that they can stop between exchanges; a destroyed form counts as
    // stopped.
    auto stop = [self] { return !self || self->Stopped(); };
    MemoryReader reader([](const QString& c) { return SendCommand(c); }, &log, stop);

    // The common way out for a stopped run. The staged project is removed first; a dropped link
    // then ends as "dropped" without the cancel message, and anything else is told and ends as
    // "cancelled".
    auto cancelled = [&](const QString& message) {
        RemovePartialFile();
        if (gLinkDropped != 0) {
            End(QStringLiteral("dropped"));
            if (self) Hide();
            return;
        }
        if (self) {
            SetLabel1(message);
            Hide();
        }
        TellLink(LinkPrompt::ReadBackCancelled, message);
        End(QStringLiteral("cancelled"));
    };

    // The stored file name.
    SetLabel1(QStringLiteral("Retrieving Filename"));
    const auto nameBytes = ReadFileNameBlock(reader);
    if (!self) return;
    StoredFileName stored;
    if (nameBytes) stored = DecodeFileName(*nameBytes);
    // True when the name block could not be read or holds no name. The user is still asked for a
    // file, but the time-clock blocks are skipped later.
    mNoFileName = !nameBytes || stored.noName;
    if (Stopped() || !ChooseFile(stored.baseName)) {
        mFileName.clear();
        return cancelled(QStringLiteral("Decompile Cancelled"));
    }
    if (!self) return;

    try {
        // A new project from the template, beside the chosen file: a file the user chose to replace
        // stays as it is until the device's data is all read.
        staged_ = CreateReadBackProject(mFileName);
        if (staged_.isEmpty()) {
            Hide();
            return End(QStringLiteral("failed"));
        }
        // Everything read goes into the new project as one transaction, written once the read is
        // whole: a run cut off part-way leaves nothing of it in the file.
        mNewProjectDB = OpenStagedReadBack(staged_);
        mNewProjectDB.Execute(QStringLiteral("UPDATE Sysdata SET FileType = ?"),
                              jet::Params{gDeviceKind == kDeviceInterface ? QStringLiteral("KPX") : QStringLiteral("ORB")});
        gProjectType = gDeviceKind;
        SetFlood(Panel_Transfer, 1, 0);

        // Control units, located afresh behind an interface device: the records of an earlier
        // locate may be missing or out of date.
        SetLabel1(QStringLiteral("Retrieving Control Unit Details"));
        if (gDeviceKind == kDeviceInterface) {
            LocateControlUnits(Port(), LinkPanel("pnlStatus"));
            if (!self) return;
            if (Stopped()) return cancelled(QStringLiteral("Decompile Cancelled"));
        }
        UnitReadBack units;
        units.units = &gLocatedUnits;
        units.interfaceDevice = gDeviceKind == kDeviceInterface;
        units.send = [](const QString& c) {
            if (c.startsWith(QLatin1String(":rps"))) return SendCommand(c, 1, QStringLiteral(":ps"));
            return SendCommand(c);
        };
        // Returning false is what stops the reader before its next item. The accessory read
        // further down uses the same callback.
        units.beforeUnit = [this, self](const QString& status) {
            if (!self || Stopped()) return false;
            SetLabel1(status);
            return true;
        };
        // Units report steps that are added to the present percentage, whereas the time-clock read
        // below reports the percentage itself.
        units.progress = [this, self](int delta) {
            if (self) SetPercent(percent_ + delta);
        };
        // Scene progress goes to the pnlStatus panel, so this window's own bar keeps showing the
        // run as a whole; 0 switches that flood off.
        units.sceneProgress = [](int percent) { SetPanelFlood("pnlStatus", percent > 0 ? 1 : 0, percent); };
        units.log = [&log](const QString& line) { log.Line(line); };
        units.stop = stop;
        ReadControlUnits(mNewProjectDB, units);
        // The order of these two tests counts: Stopped() is a member that reads mCancelled, so it
        // may only be called while the form exists.
        if (!self) return;
        if (Stopped()) return cancelled(QStringLiteral("Decompile Cancelled"));

        // Accessories behind an interface device: a fresh locate (also for the online views), then
        // the rows.
        if (gDeviceKind == kDeviceInterface) {
            SetLabel1(QStringLiteral("Retrieving Accessory Details"));
            CheckProgramMode();
            if (!self) return;
            if (Stopped()) return cancelled(QStringLiteral("Decompile Cancelled"));
            AccessoryReadBack accessories;
            accessories.located = &gLocatedAccessories;
            // The catalog stays open as long as this callback does, which is until the accessory
            // and panel steps are over.
            accessories.buttonsOf = CatalogButtons(AccessoryCatalogPath());
            accessories.beforeAccessory = units.beforeUnit;
            accessories.saved = [this, self] {
                if (self) SetPercent(percent_ + 1);
            };
            ReadAccessories(mNewProjectDB, accessories);
            if (!self) return;
            if (Stopped()) return cancelled(QStringLiteral("Decompile Cancelled"));

            const LinkAnswer panelsToo = AskLink(LinkPrompt::ReadBackPanelsQuestion,
                                                 QStringLiteral("Do you wish to decompile power panel data?"), ui::vbYesNo | ui::vbQuestion);
            // A drop while the user read the question took it down; the run ends there either way.
            if (!self) return;
            if (Stopped()) return cancelled(QStringLiteral("Decompile Cancelled"));
            if (panelsToo.Is(ui::vbYes)) {
                if (forms::Form* dialog = forms::Forms::Get(QStringLiteral("frmPnlPower"))) dialog->Show(forms::vbModal);
                if (!self) return;
                if (Stopped()) return cancelled(QStringLiteral("Decompile Cancelled"));
                PanelReadBack panels;
                // Read only after the modal dialog has closed, so a highest address set there is
                // the one used.
                panels.highest = gHighestPanelAddress;
                panels.send = [](const QString& c, PanelTimeout t) {
                    // The panel link and the panel read each have their own timeout; any other
                    // kind passes -1.
                    const float timeout = t == PanelTimeout::PanelLink ? gPanelLinkTimeout
                                          : t == PanelTimeout::PanelRead ? gPanelReadTimeout
                                                                         : -1.0f;
                    return SendCommand(c, 0, QStringLiteral("OK"), timeout);
                };
                panels.pause = [] { Link::Instance().WaitFor(gPanelPauseMs); };
                panels.stopped = stop;
                panels.status = [this, self](const QString& text) {
                    if (self) SetLabel1(text);
                };
                panels.panelDone = [this, self] {
                    if (self) SetPercent(percent_ + 1);
                };
                // A panel link that could not be opened is news only while the link stands: a drop
                // or a cancel on the way has been told (or asked for) already.
                if (!ReadPowerPanels(mNewProjectDB, panels) && !Stopped())
                    TellLink(LinkPrompt::ReadBackPanelLinkNotOpened,
                             QStringLiteral("The power panel link could not be opened; no power panel was read."),
                             ui::vbOKOnly | ui::vbExclamation);
                if (!self) return;
                if (Stopped()) return cancelled(QStringLiteral("Decompile Cancelled"));
            }
        }

        // The time-clock blocks, when the system holds a project's file name.
        if (!mNoFileName) {
            TimeClockSteps steps;
            steps.afterHoursSupported = CheckFirmwareVersion(4, 2);
            // An empty status keeps the present text and a negative progress keeps the bar where
            // it is, so a step can report one without the other.
            steps.step = [this, self](const QString& status, int progress) {
                if (!self || Stopped()) return false;
                if (!status.isEmpty()) SetLabel1(status);
                if (progress >= 0) SetPercent(progress);
                return true;
            };
            ReadTimeClock(reader, mNewProjectDB, steps);
            if (!self) return;
            if (Stopped()) return cancelled(QStringLiteral("Decompile Cancelled"));
            // Notices gathered during the read are told only after it has finished, so no message
            // box interrupts the exchange.
            for (const QString& notice : reader.Notices()) TellLink(LinkPrompt::ReadBackNotice, notice);
        }
    } catch (const vb::Error& e) {
        if (!self) return;
        // A cancel or a dropped link takes precedence over the database error, so the user is told
        // of one outcome and not of a file failure as well.
        if (Stopped()) return cancelled(QStringLiteral("Decompile Cancelled"));
        RemovePartialFile();
        Hide();
        // What the disk said, where it says more than the engine's number.
        const int os = jet::OsErrorOf(e);
        TellLink(LinkPrompt::ReadBackFileFailure,
                 FileFailureText(FileAction::ReadBackSaveAs, mFileName, os ? files::Reason(os, mFileName) : e.Description()),
                 ui::vbOKOnly | ui::vbExclamation);
        return End(QStringLiteral("failed"));
    }

    SetPercent(100);
    try {
        // The date is set before WriteStagedReadBack, so it is written together with the data that
        // was read. The project information form shows this field as its last-modified date.
        mNewProjectDB.Execute(QStringLiteral("UPDATE SysData SET LastModified = ?"), jet::Params{vb::NowText()});
        WriteStagedReadBack(mNewProjectDB);
    } catch (const vb::Error& e) {
        RemovePartialFile();
        if (self) Hide();
        const int os = jet::OsErrorOf(e);
        TellLink(LinkPrompt::ReadBackFileFailure,
                 FileFailureText(FileAction::ReadBackSaveAs, mFileName, os ? files::Reason(os, mFileName) : e.Description()),
                 ui::vbOKOnly | ui::vbExclamation);
        return End(QStringLiteral("failed"));
    }
    // Lets go of the staged project before its file is put in the place of the chosen one.
    mNewProjectDB = jet::Database();
    // The device's data is all in hand: now, and only now, it takes the place of the chosen file.
    if (!PutReadBackProject(std::exchange(staged_, QString()), mFileName)) {
        if (self) Hide();
        return End(QStringLiteral("failed"));
    }
    // The log gets its heading with file name and time only when the new project is in place;
    // failed and cancelled runs return before this.
    log.Section(mFileName + QStringLiteral("; ") + vb::NowText());
    Panel_Transfer->setText(QStringLiteral("Decompile Complete"));
    SetFlood(Panel_Transfer, 0, 0);
    repaint();
    // The project is already on disk at this point, so answering No, or losing the form during the
    // question, costs nothing of what was read.
    const LinkAnswer answer = AskLink(LinkPrompt::EditModeQuestion, QStringLiteral("Do you want to go to Edit Mode?"), ui::vbYesNo | ui::vbQuestion);
    if (!self) return;
    if (answer.Is(ui::vbYes)) {
        BecomeOpenProject();
        End(QStringLiteral("edit mode"));
    } else {
        End(QStringLiteral("complete"));
    }
    if (self) Hide();
}

void RegisterDeCompilForm() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    forms::Forms::Register(QStringLiteral("DeCompil"), [] { return new DeCompil; });
}

namespace {
[[maybe_unused]] const bool kDeCompilRegistered = (RegisterDeCompilForm(), true);
}
