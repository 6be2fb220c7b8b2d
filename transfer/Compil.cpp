/*
 * Drives a whole transfer from a small status window: it checks the project's values, opens the
 * link, programs units, accessories and power panels when the device is an interface, then builds
 * the time-clock image and sends it line by line. Activating the form starts Run, which takes
 * these stages in order while events are still processed, so a cancel, a closed window or a
 * dropped link can arrive in the middle of one. Run therefore asks its stopped check after steps
 * that may wait, before it trusts their result. BuildImage must succeed before TransferImage,
 * which reads the image file it wrote.
 */
#include "transfer/Compil.h"

#include "app/Globals.h"
#include "app/MainWindowServices.h"
#include "app/ShowMenus.h"
#include "app/Strings.h"
#include "link/DeviceErrors.h"
#include "link/Devices.h"
#include "link/LinkPanels.h"
#include "link/LinkRun.h"
#include "link/MainLink.h"
#include "link/Protocol.h"
#include "link/SerialComm.h"
#include "platform/events.h"
#include "platform/ui.h"
#include "project/ProjectCheck.h"
#include "project/ProjectGlobals.h"
#include "project/QTVKPX.h"
#include "scenes/LevelCodes.h"
#include "transfer/AccessoryProgramming.h"
#include "transfer/BlockFiles.h"
#include "transfer/LinkAdapter.h"
#include "transfer/MemoryMap.h"
#include "transfer/PanelProgramming.h"
#include "transfer/TransferFlags.h"
#include "transfer/UnitProgramming.h"
#include "transfer/ValueChecks.h"
#include "link/LinkPrompts.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace transfer;

namespace {
constexpr int kCompilHelpTopic = 1200;

QSerialPort* TransferPort() { return Link::Instance().SerialPort(); }

// The status text a block's step shows while it is built.
QString StepText(const QString& file) {
    if (file == QLatin1String(kCalendarFile)) return RS(826, "Building Calendar Table");
    if (file == QLatin1String(kControlsFile)) return RS(828, "Building Controls");
    if (file == QLatin1String(kDlsFile)) return RS(829, "Building DLS Table");
    if (file == QLatin1String(kRiseSetFile)) return RS(830, "Building Rise_Set Table");
    if (file == QLatin1String(kSchDataFile)) return RS(831, "Building Schedule Table");
    if (file == QLatin1String(kSuperSequenceFile)) return RS(833, "Building Super Sequence");
    if (file == QLatin1String(kWeekMapFile)) return RS(834, "Building Week Map");
    return RS(823, "Building: ") + file;
}
}  // namespace

// The widgets and timers are children of the form, so Qt deletes them with it and the destructor
// has nothing to do. Neither timer is started here.
Compil::Compil() : forms::Form(QStringLiteral("Compil"), false) {
    setWindowFlag(Qt::Dialog);
    SetHelpContextID(kCompilHelpTopic);
    auto* root = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Panel_Transfer = new QLabel(this);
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

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(3000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    timerPanelWait = new QTimer(this);
    timerPanelWait->setObjectName(QStringLiteral("timerPanelWait"));
    // The interval is read once, when the form is made; a later change of gPanelPauseMs does not
    // reach this timer.
    timerPanelWait->setInterval(gPanelPauseMs);
    // Stopping itself at its first timeout makes this a one-shot timer, so isActive() tells
    // whether the pause is still running.
    connect(timerPanelWait, &QTimer::timeout, timerPanelWait, &QTimer::stop);
}

Compil::~Compil() = default;

void Compil::Form_Load() { SetCaption(RS(800, "TAVINOR Compiler")); }

void Compil::showEvent(QShowEvent* event) {
    // A new showing may run again, but never while a run is going.
    if (!running_) ranThisShowing_ = false;
    forms::Form::showEvent(event);
}

// Activation comes more than once in a showing, for instance when a message box over the window
// closes. The two flags let only the first one start a run, and they are set before any event can
// be processed in Run.
void Compil::Form_Activate() {
    if (running_ || ranThisShowing_) return;
    ranThisShowing_ = true;
    Run();
}

// During a run the hourglass stays, because the form also loses activation to the run's own
// messages.
void Compil::Form_Deactivate() {
    Timer1->stop();
    if (!running_) ui::SetMousePointer(ui::vbDefault);
}

void Compil::Form_QueryUnload(int& cancel, int unloadMode) {
    // Closing the window by its frame while a run goes is the Cancel button.
    if (unloadMode == forms::vbFormControlMenu && running_) {
        // The close is refused because Run is still on the stack and uses the form; the cancel
        // hides the window instead.
        cancel = 1;
        Cmd_Cancel_Click();
    }
}

// Reached from the button, the window frame, Timer1 and BuildImage. The flag makes a second call
// do nothing, and Run sees it at its next check. With the link idle the cancel is finished here;
// otherwise cancelFinished_ stays false and the stopped check in Run finishes it.
void Compil::Cmd_Cancel_Click() {
    if (mCancelled) return;
    mCancelled = true;
    // Within an exchange the link refuses a second one: the run sends ":epm" and closes the link
    // when the exchange in hand is over.
    if (gLinkBusy == 0) {
        // Set before sending, so that a check made in Run meanwhile does not send ":epm" a second
        // time.
        cancelFinished_ = true;
        if (LinkIsOpen()) {
            SendCommand(QStringLiteral(":epm"));
            CloseComm(TransferPort());
        }
    }
    Label2->clear();
    Timer1->stop();
    ui::SetMousePointer(ui::vbDefault);
    Hide();
    events::DoEvents();
}

// The first firing of a run tells the user and starts the timer again; the second, with the count
// at 2, shows the cancelled text and cancels. Run sets the count back to 0.
void Compil::Timer1_Timer() {
    Timer1->stop();
    // The watchdog of a run the link has left says nothing: the drop has been told, and it goes
    // quiet with the window.
    if (LinkStopped() || IsUnloaded()) return;
    // The message waits for the user, and the link may be lost during that time; then neither the
    // count nor the timer is touched.
    if (TellLink(LinkPrompt::TransferNoResponse, RS(824, "No Response from RS232 Interface Control")).Stopped()) return;
    if (++timer1Firings_ <= 1) {
        if (!mCancelled) Timer1->start();
        return;
    }
    Panel_Transfer->setText(RS(825, "Transfer Cancelled"));
    SetFlood(Panel_Transfer, 0, 0);
    repaint();
    Cmd_Cancel_Click();
}

void Compil::SetLabel1(const QString& text) {
    Label1->setText(text);
    Label1->repaint();
}

void Compil::SetLabel2(const QString& text) {
    Label2->setText(text);
    Label2->repaint();
}

// The member keeps the highest percentage of the run, while the bar shows the value just passed.
void Compil::SetTransferPercent(double percent) {
    transferPercent_ = std::max(transferPercent_, percent);
    SetFlood(Panel_Transfer, 1, percent);
}

// Records how the run ended and restores the pointer, no more: the caller still has to hide the
// window and return.
void Compil::End(const QString& outcome) {
    outcome_ = outcome;
    ui::SetMousePointer(ui::vbDefault);
}

void Compil::UnloadSelf() { forms::Forms::Unload(this); }

// Carries out one transfer from start to end and returns when it is over, however it ended.
// Messages and exchanges inside it process events, so the form can be hidden, unloaded or
// destroyed before a call comes back; members may be used after such a call only once the stopped
// check has returned false.
void Compil::Run() {
    QPointer<Compil> self(this);
    running_ = true;
    // Clears running_ on every return path. The QPointer turns null when the form is destroyed, so
    // the destructor does not write into a deleted object.
    struct RunningGuard {
        QPointer<Compil> form;
        ~RunningGuard() {
            if (form) form->running_ = false;
        }
    } guard{self};

    // 1, 2.
    UnknownAccessoryList.clear();
    UnknownControllerList.clear();
    outcome_.clear();
    transferPercent_ = 0;
    timer1Firings_ = 0;
    ui::SetMousePointer(ui::vbHourglass);
    mCancelled = false;
    cancelFinished_ = false;
    // Pending input (the Cancel button) is let through before each exchange; after a cancel only
    // ":epm" goes out.
    LinkRun run(UserAction::TransferData, this, [self] { return !self || self->mCancelled; });
    link_ = std::make_unique<LinkAdapter>([self] { return !self || self->mCancelled; });
    SetLabel1(CommunicationType == 1 ? RS(801, "Checking Port Status") : QStringLiteral("Checking connection status"));
    SetLabel2(QString());
    Panel_Transfer->setText(RS(802, "Transfer Status"));
    SetFlood(Panel_Transfer, 0, 0);
    repaint();

    // After every step that may wait: a closed window, a cancel, a dropped link or a port that failed
    // (told) ends the run.
    auto stopped = [&]() {
        // Tested first, because the branches below use members of the form. The test of self has
        // to stand before IsUnloaded, which is itself a member.
        if (!self || IsUnloaded()) return true;
        // A cancel is looked at before a drop, so a run that had both ends as cancelled. The
        // window needs no hiding here, since Cmd_Cancel_Click has done that.
        if (mCancelled) {
            if (!cancelFinished_) {
                cancelFinished_ = true;
                // The cancel came while an exchange was going, so the closing command is still
                // owed. It goes out only on a link that is idle, open and not dropped, and
                // cancelFinished_ is set first so this happens once.
                if (gLinkBusy == 0 && gLinkDropped == 0 && LinkIsOpen()) {
                    SendCommand(QStringLiteral(":epm"));
                    CloseComm(TransferPort());
                }
            }
            End(QStringLiteral("cancelled"));
            return true;
        }
        if (gLinkDropped != 0) {
            End(QStringLiteral("dropped"));
            UnloadSelf();
            return true;
        }
        if (LinkStopped()) {  // every command after it would meet the same port
            End(QStringLiteral("port failed"));
            Hide();
            return true;
        }
        return false;
    };
    auto fail = [&](const QString& outcome) {
        End(outcome);
        Hide();
    };

    // Nothing of a project is sent while it holds a value the system does not take (the ranges every
    // door checks), nor one the device cannot keep as it is (what the writers would refuse, for a value
    // made from others): told with its items before the first byte, however the run began.
    QString why = fields::WhyNotSent(gProjectDB, fields::Door::TransferRun);
    // The second check runs only when the first finds nothing, so the user is given one list of
    // values or the other, not both.
    if (why.isEmpty())
        if (const QStringList unfit = UnfitValues(); !unfit.isEmpty()) why = UnfitText(unfit, true);
    if (!why.isEmpty()) {
        TellLink(LinkPrompt::ValuesDoNotFit, why, ui::vbExclamation + ui::vbOKOnly);
        return fail(QStringLiteral("values do not fit"));
    }

    // 3. The link.
    const bool linked = ReopenLink(TransferPort());
    // A link that did not open ends the run as "no link". When the form is gone as well, fail
    // would use it, so that case is left to the stopped check on the next line.
    if (!linked && self && !IsUnloaded()) return fail(QStringLiteral("no link"));
    if (stopped()) return;

    // 4.
    AfterHoursSupported = CheckFirmwareVersion(4, 2);
    if (stopped()) return;

    // 5-12: units, accessories and panels behind an interface device.
    if (gDeviceKind == kDeviceInterface) {
        SetLabel1(RS(803, "Starting programming mode."));
        if (!Accepted(link_->Send(QStringLiteral(":spm")))) {
            // A cancel or a drop can also leave the command without an accepted reply. Asking this
            // first keeps such an end from being told as a refusal by the device; the same order
            // is used after the other commands and stages.
            if (stopped()) return;
            TellLink(LinkPrompt::CompilationFailed, RS(804, "Compilation Failed"));
            return fail(QStringLiteral("spm refused"));
        }
        if (stopped()) return;
        // A partial transfer does not locate the units again, so the hooks below work with
        // gLocatedUnits as it already stands.
        if (!gPartialTransfer) {
            SetLabel1(RS(805, "Locating Control Units in system."));
            LocateControlUnits(TransferPort(), LinkPanel("pnlStatus"));
            if (stopped()) return;
        }
        link_->Send(QStringLiteral(":ate FF"));
        if (!Accepted(link_->Send(QStringLiteral(":spm")))) {
            if (stopped()) return;
            TellLink(LinkPrompt::CommunicationsInterrupted, RS(807, "Communications Interrupted!"), ui::vbExclamation, QString());
            return fail(QStringLiteral("spm refused"));
        }
        if (stopped()) return;
        UnitStageHooks hooks;
        hooks.located = [](int a) {
            const LocatedUnit& u = gLocatedUnits.at(static_cast<size_t>(a));
            return LocatedUnitView{u.ModelFamily, u.ZoneCount, u.CodeRev};
        };
        // Copies what was written to a unit into gLocatedUnits, so the table agrees with the
        // device without another locate. A negative value means that the plan did not write that
        // item, and the old entry stays.
        hooks.applyWrites = [](const UnitPlan& plan) {
            LocatedUnit& u = gLocatedUnits.at(static_cast<size_t>(plan.id));
            if (plan.writes.talksTo >= 0) u.TalksTo = static_cast<uint8_t>(plan.writes.talksTo);
            if (plan.writes.temporaryMode >= 0) u.TemporaryMode = static_cast<uint8_t>(plan.writes.temporaryMode);
            if (plan.writes.pllMode >= 0) u.PllMode = static_cast<uint8_t>(plan.writes.pllMode);
            // The load types are indexed by unit as well as zone, so one plan can change entries
            // of units other than plan.id. Units and zones count from 1; index 0 is not used.
            for (int a = 1; a <= 8; ++a)
                for (int z = 1; z <= 8; ++z)
                    if (plan.writes.loadType[a][z] >= 0)
                        gLocatedUnits.at(static_cast<size_t>(a)).Zones.at(static_cast<size_t>(z)).LoadType =
                            static_cast<uint8_t>(plan.writes.loadType[a][z]);
        };
        hooks.status = [this](const QString& text) { SetLabel1(text); };
        // A bar that is not shown is also set to 0, so no old percentage is left in it.
        hooks.progress = [](int percent, bool shown) { SetPanelFlood("pnlStatus", shown ? 1 : 0, shown ? percent : 0); };
        hooks.levelText = [](int level, int loadType) { return LevelCodeText(level, loadType); };
        const bool unitsDone = ProgramControlUnits(*link_, gProjectDB, gProgramUnit, hooks);
        if (stopped()) return;
        if (!unitsDone) return fail(QStringLiteral("units stopped"));

        AccessoryStageHooks accessoryHooks;
        // The event pass after the text lets a click on Cancel through between accessories.
        accessoryHooks.status = [this](const QString& text) {
            SetLabel1(text);
            events::DoEvents();
        };
        accessoryHooks.clearLocated = [] { ClearLocatedAccessories(); };
        // Locates a single address and copies its entry into the view. The code and data are
        // copied even when nothing was found, so they mean something only together with `found`.
        // The view has room for 32 values, and a.Data must not be longer than that.
        accessoryHooks.locate = [](int address) {
            LocatedAccessoryView view;
            view.found = LocateAccessories(TransferPort(), LinkPanel("pnlStatus"), address);
            const LocatedAccessory& a = gLocatedAccessories.at(static_cast<size_t>(address));
            view.rruCode = a.RruCode;
            for (size_t i = 0; i < a.Data.size(); ++i) view.data[i] = a.Data[i];
            return view;
        };
        const bool accessoriesDone =
            ProgramAccessories(*link_, gProjectDB, gProgramAccessory, accessoryHooks, UnknownAccessoryList, UnknownControllerList);
        if (stopped()) return;
        if (!accessoriesDone) return fail(QStringLiteral("accessories stopped"));

        if (gProgramPowerPanels) {
            QList<PanelRow> rows;
            try {
                rows = ReadPanelRows(gProjectDB);
            } catch (const std::exception&) {
                // Panels that cannot be read count as no panels: the stage is still called, with
                // an empty list, and its result decides whether the run goes on.
                rows.clear();
            }
            const bool panelsDone = ProgramPowerPanels(*link_, rows, [this](const QString& text) { SetLabel1(text); });
            if (stopped()) return;
            if (!panelsDone) return fail(QStringLiteral("panels stopped"));
        }
    } else {
        // Any other kind of device gets this one command and goes straight on to the time-clock
        // blocks; units, accessories and panels are not programmed through it.
        link_->Send(QStringLiteral(":ate FF"));
        if (stopped()) return;
    }

    // 13-18: the time-clock blocks and the image.
    if (!BuildImage()) {
        if (stopped()) return;
        if (outcome_.isEmpty()) End(QStringLiteral("build failed"));
        if (isVisible()) Hide();
        return;
    }
    if (stopped()) return;
    const QString imagePath = FindFileCaseBlind(ImageFolder(), QString::fromLatin1(kImageFile));
    SetLabel2(RS(820, "Transferring ") + QString::fromLatin1(kImageFile));

    // 19.
    if (!Accepted(link_->Send(QStringLiteral(":spm")))) {
        if (stopped()) return;
        TellLink(LinkPrompt::CompilationFailed, RS(804, "Compilation Failed"));
        return fail(QStringLiteral("spm refused"));
    }
    if (stopped()) return;
    // 20.
    const bool sent = TransferImage(imagePath);
    if (stopped()) return;
    if (!sent) return fail(QStringLiteral("image refused"));

    // 21, 22.
    Panel_Transfer->setText(RS(821, "Transfer Complete"));
    SetFlood(Panel_Transfer, 0, 0);
    repaint();
    // The reply is not looked at, since the image has been accepted by now; a link lost during
    // this command is still caught by the check below.
    link_->Send(QStringLiteral(":epm"));
    ui::SetMousePointer(ui::vbDefault);
    if (stopped()) return;

    // 23.
    if (!UnknownAccessoryList.isEmpty() || !UnknownControllerList.isEmpty()) {
        QString text;
        if (!UnknownAccessoryList.isEmpty())
            text += RS(1049, "Accessory Control at address ") + UnknownAccessoryList.left(UnknownAccessoryList.size() - 1);
        if (!UnknownControllerList.isEmpty()) {
            if (!text.isEmpty()) text += QStringLiteral(", ");
            text += RS(1050, "Controller at address ") + UnknownControllerList.left(UnknownControllerList.size() - 1);
        }
        text += text.contains(QLatin1Char(',')) ? QStringLiteral(" ") + RS(1052, "are") : QStringLiteral(" ") + RS(1051, "is");
        text += QStringLiteral(" ") +
                RS(1048, " not supported by this version of Tavinor. Programming for unknown accessories will not be "
                         "transferred. Please refer to the instruction sheet to program these units locally. Call "
                         "Velmar Technical Support for more details. ");
        TellLink(LinkPrompt::UnknownAccessories, text);
    }

    // 24, 25.
    End(QStringLiteral("complete"));
    // Monitor Mode is offered on the link the transfer used. One that dropped meanwhile (while the
    // user read the notice above, or this question, which the drop takes down) is gone: Monitor Mode
    // on it would show the model and the clock of a device that is no longer there.
    if (gLinkDropped == 0 &&
        AskLink(LinkPrompt::OnlineModeQuestion, RS(822, "Do you want to go to Online Mode?"), ui::vbYesNo + ui::vbQuestion).Is(ui::vbYes)) {
        // From here on the link is left open for Monitor Mode; with another answer it is closed in
        // the branch below.
        UnloadProjectForms();
        gOnline = -1;
        ClearCommStatus();
        // The link stays open to the same device: its model and its clock show again at once.
        ShowDeviceModel();
        timerTime_Timer();
        SetMainCaption(gAppTitle + QStringLiteral(" ") + RS(771, "[Monitor Mode]"));
        ui::SetMousePointer(ui::vbHourglass);
        ShowMenus(-1, -1, 0, 0);
        ui::SetMousePointer(ui::vbDefault);
    } else if (LinkIsOpen()) {
        CloseComm(TransferPort());
    }
    // The form may have been unloaded or destroyed during the question or the switch to Monitor
    // Mode, so it is hidden only if it is still there.
    if (self && !IsUnloaded()) Hide();
}

// Compiles the time-clock blocks, writes a file for each one built and merges them into the image;
// true means that the image was written. On false some paths set outcome_ and hide the window,
// while the others leave both to Run.
bool Compil::BuildImage() {
    const QString folder = ImageFolder();
    // The merge takes every block file it finds, so a file from an earlier run would bring old
    // data into this image if its block is not built this time.
    DeleteBlockFiles(folder);
    SetLabel1(RS(818, "Compiling Horarium"));

    CompileInputs in = BlockInputs();
    in.afterHoursSupported = AfterHoursSupported;
    // Asked through a callback, so the version command goes to the device only if CompileBlocks
    // calls for the reply.
    in.revisionReply = [] { return SendCommand(QLatin1String(proto::kVersion), 0, QLatin1String(proto::kVersionMarker), -1.0f); };
    if (gProgramFileName) {
        // A path of up to kMaxTransferredPath characters goes out whole. A longer one is cut down
        // to the bare file name, but only after the user has agreed.
        QString file = gProjectPath;
        if (file.size() > kMaxTransferredPath) {
            const LinkAnswer answer = AskLink(
                LinkPrompt::PathTooLongQuestion,
                RS(1000, "The Path and Filename is too long.  The length must not exceed 50 characters. \\n\\tDo you "
                         "wish to continue transferring data?"),
                ui::vbYesNo + ui::vbExclamation);
            if (!answer.Is(ui::vbYes)) {
                // No cancels the transfer, and says so; a drop while it was up has been told.
                if (answer.IsNot(ui::vbYes)) {
                    TellLink(LinkPrompt::CompilationCanceled, QStringLiteral("Compilation Canceled"), ui::vbCritical + ui::vbOKOnly);
                    Cmd_Cancel_Click();
                }
                return false;
            }
            if (TellLink(LinkPrompt::FullPathNotice,
                         QStringLiteral("The full Path and Filename is: ") + QStringLiteral("\n") + file + QStringLiteral("\n") +
                             RS(1001, "The Filename will be tranferred to the KPX, but the Path will not.\\n\\nIn order to "
                                      "transfer the Path, put the file in a directory path that occupies less characters."),
                         ui::vbExclamation + ui::vbOKOnly)
                    .Stopped())
                return false;
            file = FileNameOfPath(file);
        }
        in.fileNameText = file;
    }
    QPointer<Compil> self(this);
    // Called with each block's file name; returning false stops the compilation. The state is
    // tested again after DoEvents, because that call is where a cancel or a close can happen.
    in.beforeBlock = [this, self](const QString& file) {
        if (!self || mCancelled) return false;
        SetLabel2(StepText(file));
        events::DoEvents();  // where Cancel can act between blocks
        return self && !mCancelled;
    };
    if (gProjectDB.IsNothing()) return false;
    const CompileResult result = CompileBlocks(gProjectDB, in);
    if (!self || mCancelled) return false;
    // Assigned only after the check above, since the form may have been destroyed while the blocks
    // were compiled.
    SuperSequenceBuilt = result.superSequenceBuilt;

    // Names just transferred show in the online views without another locate.
    for (int a = 1; a <= 8; ++a) {
        LocatedUnit& u = gLocatedUnits.at(static_cast<size_t>(a));
        // Only names marked as set replace the stored ones, so a name that was not part of this
        // transfer keeps its located value. Units and zones run from 1 to 8, scenes from 0 to 17.
        if (result.names.unitSet[a]) u.Name = result.names.unit[a];
        for (int z = 1; z <= 8; ++z)
            if (result.names.zoneSet[a][z]) u.Zones.at(static_cast<size_t>(z)).Name = result.names.zone[a][z];
        for (int s = 0; s <= 17; ++s)
            if (result.names.sceneSet[a][s]) u.Scenes.at(static_cast<size_t>(s)).Name = result.names.scene[a][s];
    }

    // The names the device cannot hold as they are: said once for the transfer, all of them.
    QStringList changedNames;
    for (const BlockImage& image : result.images) changedNames << image.changedNames;
    if (!changedNames.isEmpty()) {
        TellLink(LinkPrompt::NamesChanged, NamesChangedText(changedNames), ui::vbInformation + ui::vbOKOnly);
        if (!self || mCancelled) return false;
    }

    for (const BlockImage& image : result.images) {
        for (const Notice& notice : image.notices) {
            TellLink(LinkPrompt::BlockNotice, notice.text, notice.style, notice.title);
            if (!self || mCancelled) return false;
        }
        if (image.fileCut)
            TellLink(LinkPrompt::FileNameCut,
                     QStringLiteral("The project's file name is too long for the device; only its first characters "
                                    "will be transferred."),
                     ui::vbExclamation + ui::vbOKOnly);
        // A block that was not built gets no file. As the old files were deleted at the start, the
        // merge then leaves it out, which is what the question below tells the user.
        if (image.built) {
            SetLabel2(RS(823, "Building: ") + image.file);
            if (const QString failure = WriteBlockFile(folder, horarium::HorariumLibrary::Program(), image, gProjectPath);
                !failure.isEmpty()) {
                TellLink(LinkPrompt::BlockFileNotWritten, failure, ui::vbExclamation + ui::vbOKOnly);
                // No outcome is set here, so Run records "build failed" and hides the window.
                return false;
            }
        }
    }
    const QStringList failed = result.Failed();
    if (!failed.isEmpty()) {
        QStringList lines;
        for (const BlockImage& image : result.images)
            if (!image.failure.isEmpty()) lines << image.file + QStringLiteral(": ") + image.failure;
        const LinkAnswer answer = AskLink(LinkPrompt::BlocksFailedQuestion,
                                          QStringLiteral("These time-clock blocks could not be built and will not be "
                                                         "transferred:\n") +
                                              lines.join(QLatin1Char('\n')) +
                                              QStringLiteral("\n\nDo you want to transfer the rest of the data?"),
                                          ui::vbYesNo + ui::vbExclamation);
        if (!self || mCancelled) return false;
        if (!answer.Is(ui::vbYes)) {
            // A question taken down by a dropped link is neither Is nor IsNot, so ":epm" goes out
            // only on a real No. Only the interface device has been put into programming mode by
            // this point.
            if (answer.IsNot(ui::vbYes) && gDeviceKind == kDeviceInterface) link_->Send(QStringLiteral(":epm"));
            End(QStringLiteral("blocks failed"));
            Hide();
            return false;
        }
        SetLabel1(QStringLiteral("Compiled without ") + failed.join(QStringLiteral(", ")));
    } else {
        SetLabel1(RS(819, "System Compiled Successfully"));
    }
    repaint();
    SetLabel2(RS(823, "Building: ") + QString::fromLatin1(kImageFile));
    // WriteImage has already told the user why it failed, so only the outcome is recorded.
    if (WriteImage(folder).isEmpty()) {
        End(QStringLiteral("no image"));
        Hide();
        return false;
    }
    repaint();
    return true;
}

// Collects what the device could not hold, for the same selection that the run is about to send.
// Run calls this before it opens the link, so it works from the project and the selection flags
// alone.
QStringList Compil::UnfitValues() const {
    if (gProjectDB.IsNothing()) return {};
    TransferScope scope;
    scope.programming = gDeviceKind == kDeviceInterface;
    scope.units = gProgramUnit;
    scope.accessories = gProgramAccessory;
    scope.panels = gProgramPowerPanels;
    scope.blocks = BlockInputs();
    // The qualifier is needed: inside the class the plain name would find this member and not the
    // function in the namespace.
    return transfer::UnfitValues(gProjectDB, scope, [](int level, int loadType) { return LevelCodeText(level, loadType); });
}

// Shared by the check before the run and by BuildImage, so both look at the same selection. The
// after-hours flag and the version callback are not filled in here; BuildImage adds them once the
// link is open.
CompileInputs Compil::BlockInputs() const {
    CompileInputs in;
    in.timeFeatures = gProgramTimeFeatures;
    in.unitNames = gProgramUnitNames;
    in.fileName = gProgramFileName;
    in.fileNameText = gProjectPath;
    in.sun = LibrarySun(horarium::HorariumLibrary::Program());
    return in;
}

// Sends the image one line at a time and waits for each reply before the next line. It stops at
// the first line not accepted; the lines before it have already been sent.
bool Compil::TransferImage(const QString& imagePath) {
    QPointer<Compil> self(this);
    // Returns false in every case, so callers can return its result directly. After a cancel, a
    // drop or the loss of the form it says nothing, as Run deals with those. Otherwise ":epm" goes
    // out before the message, so the device does not wait for the user to answer it.
    auto refuse = [&](const QString& text) {
        if (!self || mCancelled || gLinkDropped != 0) return false;
        link_->Send(QStringLiteral(":epm"));
        TellLink(LinkPrompt::ImageRefused, text, ui::vbExclamation + ui::vbOKOnly);
        return false;
    };
    if (!QFileInfo::exists(imagePath))
        return refuse(QStringLiteral("The image file ") + QString::fromLatin1(kImageFile) + QStringLiteral(" is missing."));
    const QList<QByteArray> lines = ImageLines(imagePath);
    const double size = static_cast<double>(QFileInfo(imagePath).size());
    SetFlood(Panel_Transfer, 1, 0);
    double estimate = 0;
    double shown = 0;
    for (int i = 0; i < lines.size(); ++i) {
        estimate += 50;
        const double p = size > 0 ? estimate / size * 100.0 : 100.0;
        // The bar moves only when the estimate passes the rounded value last shown, so it never
        // runs backwards and large images do not redraw it for each line.
        if (p > shown) {
            shown = std::min(100.0, static_cast<double>(qRound(p)));
            SetTransferPercent(shown);
        }
        const QString line = QString::fromLatin1(lines[i]);
        const QString reply = link_->Send(line);
        if (!self || mCancelled || gLinkDropped != 0) return false;
        // A line counts as accepted only when the reply has "OK" and no "ERROR"; an empty reply is
        // therefore a refusal too.
        if (reply.contains(QLatin1String("ERROR")) || !reply.contains(QLatin1String("OK"))) {
            // The device's own refusal says what it was for: the block the line's address lies in.
            QString text = QStringLiteral("The device did not accept line %1 of the image:\n").arg(i + 1) + line;
            if (DeviceRefused(reply)) {
                bool ok = false;
                // In an S1 line the address is the four hex digits after the type and the count:
                // "S1132000..." gives "2000", which is 8192. Text that is no number converts to 0
                // and could match a block by chance, so the block is named only when ok is set as
                // well.
                const MemoryBlock* block = BlockHolding(line.mid(4, 4).toInt(&ok, 16));
                text = RefusalText(block && ok ? QStringLiteral("the %1, line %2 of the image").arg(QLatin1String(block->what)).arg(i + 1)
                                              : QStringLiteral("line %1 of the image").arg(i + 1),
                                   line, reply);
            }
            return refuse(text);
        }
    }
    return true;
}

// Only a function that makes the form is registered, so no widget is created here; Qt needs its
// application object before the first one. The static flag makes further calls do nothing.
void RegisterCompilForm() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    forms::Forms::Register(QStringLiteral("Compil"), [] { return new Compil; });
}

namespace {
// Initialising this constant registers the form at program start, without a call from elsewhere.
// The comma expression only supplies a value for it.
[[maybe_unused]] const bool kCompilRegistered = (RegisterCompilForm(), true);
}
