// The prompts of the link paths: every question and notice the program shows about the device, or
// from a window or a run that talks to it (the link itself, the main window's link commands, the
// online views, the transfer, the read-back), one member of the list below each. They are shown
// only through the door below (AskLink, TellLink, ChooseLinkFile), so that
//  - each belongs to the link: a drop closes it wherever it was asked (a link action, the clock
//    tick, an online window), with every question the toolkit asked by itself over it (a file
//    dialog's "already exists. Do you want to replace it?"), and the drop is told once;
//  - an answer given after the link stopped never acts: what the door hands back reads as stopped,
//    and the step after it (a write, a removal, a command) is reached only through that answer;
//  - the list is the code's own: the drop table has a row for every member, and a prompt of a link
//    path shown outside the door shows without a member, so a new prompt without a row fails there.
// A new prompt in a link path gets a member here, goes through the door, and gets its row.
#pragma once

#include "platform/ui.h"

#include <QString>

// clang-format off
#define TAV_LINK_PROMPTS(X)                                                                                   \
    /* the link */                                                                                            \
    X(DropTold)                   /* "The connection has been dropped. ..." (the drop's own: nothing closes it) */ \
    X(PortFailure)                /* "The command ... could not be sent" / "The link ... could not be opened" */ \
    X(DeviceError)                /* the device's error text for an ERROR reply */                           \
    X(ScanFailure)                /* " Get Main Details Error -- n" and the scans' other failures */         \
    X(AccessoryNotRecognized)     /* "... with rru response ... is not recognized by this software" */       \
    X(AccessoryIncomplete)        /* "The software can not get complete WK-3BT programming information" */   \
    X(AccessoryFunctionError)     /* "Getting Accessory Function Error -- n" */                              \
    X(ControllersUnsupported)     /* "The QTV-KPX in the system does not support QTV Controllers" */        \
    X(LocateAccessoryError)       /* "Locate Accessory Error -- n" */                                        \
    X(InvalidPortNumber)          /* "Invalid port number" */                                                \
    X(PortOpenError)              /* "Error n- ..." of a port that would not open */                         \
    X(CommLogNotWritten)          /* the communications log that could not be written: the file and why */   \
    /* the main window's link commands */                                                                     \
    X(PortChangeQuestion)         /* "You are currently connected on COM Port n. ... Establish Communications now?" */ \
    X(OtherPortQuestion)          /* "... a COM port other than COM 1 to 4 ..." */                           \
    X(TelnetChangeQuestion)       /* "... telnet connection ..." / "... different IP Address ..." */          \
    X(TransferSaveQuestion)       /* "File has changed since last download. ... Save Now?" */                \
    X(TransferOverwriteQuestion)  /* "You are about to overwrite the configuration. Continue?" */            \
    X(EstablishQuestion)          /* "Are you ready to Establish Communications ...?" (Go to Online Mode) */ \
    X(EstablishAtStart)           /* the same question when the program starts in Monitor Mode */            \
    X(ClockNeverSet)              /* "It appears the date of the Interface Control has never been set. ..." */ \
    /* Establish Communications */                                                                            \
    X(NotConnected)               /* "Not able to connect to IPAddress ..." / "Not able to Open COM Port ..." */ \
    X(NotLocated)                 /* "Not able to Locate a KPX ..." */                                      \
    X(OtherRs232)                 /* "This may be a QTV-RS232, but NOT a QTV-KPX or QTV-ORB." */             \
    X(CannotReadMains)            /* "Can't read mains" */                                                   \
    X(CommunicationEstablished)   /* "Communication Established" */                                          \
    /* the terminal */                                                                                        \
    X(TerminalLineEvent)          /* a port event of the terminal's line ("Click Cancel to quit, OK to ignore.") */ \
    X(TerminalDataNotSent)        /* "Data cannot be sent" */                                                \
    /* the online views */                                                                                    \
    X(UnitDetailsNotice)          /* what Update in the control-unit details tells */                        \
    X(PowerPanelsNotice)          /* what the power-panel view's reading tells */                            \
    X(ScenesNoUnits)              /* "No 6500 or 7500 series Control Units in system!" */                    \
    X(ScenesActivateError)        /* "Form Activate Error -- n" of Online Scenes */                          \
    X(ScenesDebugQuestion)        /* "Do you want to enable debug mode?" */                                  \
    X(ScenesUnitError)            /* "UnitsInSystem Click Event Error -- n" */                               \
    X(ScenesZoneRangeError)       /* "Znrange Button Click Err - n" */                                      \
    X(ScenesOffSceneNotSaved)     /* "Off scene for Uint n can not be saved. ..." */                        \
    X(ScenesRefused)              /* "The control unit did not accept the scene." */                         \
    X(ScenesSaveError)            /* "Save Event Error -- n" */                                              \
    X(ScenesRecordsUpdated)       /* "n records were updated by this raise command" */                      \
    X(ScenesUnaffectedInRed)      /* "Unaffected zone intensitities are shown in red. ..." */               \
    X(NoSuperSequence)            /* "No Super Sequence Loaded!" */                                          \
    X(SuperSequenceError)         /* "GetOLSupSeq - Error -- n" */                                           \
    X(AfterHoursUnsupported)      /* "The QTV-KPX in the system does not support After Hours Mode. ..." */  \
    X(AccessoriesActivateError)   /* "Form Activate Error -- n" of the accessory details */                  \
    X(AccessoryFunctionMissing)   /* "Can't find Function" */                                                \
    X(AccessoryUpdateNotice)      /* what Update in the accessory details tells */                           \
    X(AccessoryUpdateError)       /* "Update Accessories Error -- n" / "Update Controllers Error -- n" */    \
    X(SetTimeNoTime)              /* "Please enter a valid time." / "Invalid Time: ..." */                   \
    X(SetTimeNoDate)              /* "Please enter a valid date." / "Enter dates in the Short Date format ..." */ \
    X(SetTimeNotSet)              /* why the clock was not set */                                            \
    X(SetTimeSet)                 /* "The clock was set to ..." */                                           \
    X(SetTimeSyncQuestion)        /* "... not been synchronized ... Synchronize now?" */                     \
    /* the transfer */                                                                                        \
    X(TransferNoResponse)         /* "No Response from RS232 Interface Control" */                           \
    X(ValuesDoNotFit)             /* values the device cannot keep as they are (the transfer's, a scene's): nothing sent */ \
    X(CompilationFailed)          /* "Compilation Failed" */                                                 \
    X(CommunicationsInterrupted)  /* "Communications Interrupted!" */                                        \
    X(UnknownAccessories)         /* "Accessory Control at address ... not supported by this version ..." */ \
    X(OnlineModeQuestion)         /* "Do you want to go to Online Mode?" */                                  \
    X(PathTooLongQuestion)        /* "The Path and Filename is too long. ... continue transferring data?" */ \
    X(CompilationCanceled)        /* "Compilation Canceled" */                                               \
    X(FullPathNotice)             /* "The full Path and Filename is: ..." */                                 \
    X(NamesChanged)               /* the names the device cannot hold as they are */                          \
    X(BlockNotice)                /* a time-clock block's notice */                                          \
    X(FileNameCut)                /* "The project's file name is too long for the device; ..." */            \
    X(BlockFileNotWritten)        /* a block file that could not be written: the file and why */              \
    X(BlocksFailedQuestion)       /* "These time-clock blocks could not be built ... transfer the rest?" */  \
    X(ImageNotWritten)            /* the image file that could not be written: the file and why */            \
    X(ImageRefused)               /* the image file missing, or a line of it refused */                      \
    X(UnitProgrammingStopped)     /* a control unit's programming refused or broken off */                   \
    X(UnitMissing)                /* "There is no control in the system addressed as A..." */               \
    X(UnitWrongTypeQuestion)      /* "Address A... - The Control Unit in the system is not a QTV-... continue?" */ \
    X(UnitRefused)                /* a unit's setting the device refused */                                  \
    X(OffSceneNotProgrammable)    /* "Off scene for ... is not programmable. ..." */                         \
    X(AccessoryProgrammingNotice) /* an accessory's programming told */                                      \
    X(AccessoryNotConfiguredQuestion) /* "The ... in the system is not configured for ... continue programming?" */ \
    X(AccessoryProgrammingStopped) /* an accessory's programming refused or broken off */                    \
    X(NoAccessoriesToProgram)     /* "No Accessories to Program" */                                          \
    X(PanelProgrammingNotice)     /* what the power panels' programming tells */                             \
    /* the read-back */                                                                                       \
    X(ReadBackLogError)           /* the memory dump that could not be written: the file and why */           \
    X(ReadBackSaveAs)             /* the Save As dialog, its own "already exists" question with it */        \
    X(ReadBackDriveNotAccessible) /* "Drive X is not accessible on this machine. ... will be saved in ..." */ \
    X(ReadBackPathMissing)        /* "The path ... does not exist. Would you like to create that path now? ..." */ \
    X(ReadBackFileRefused)        /* the chosen file cannot be written: choose another? */                   \
    X(ReadBackFileFailure)        /* the project file could not be made or written */                        \
    X(ReadBackPartialNotRemoved)  /* "The partly read project could not be removed: ..." */                  \
    X(ReadBackCancelled)          /* "Decompile Cancelled" */                                                \
    X(ReadBackPanelsQuestion)     /* "Do you wish to decompile power panel data?" */                         \
    X(ReadBackPanelLinkNotOpened) /* "The power panel link could not be opened; no power panel was read." */ \
    X(ReadBackNotice)             /* a notice on what was read (a calendar day the month does not have) */   \
    X(EditModeQuestion)           /* "Do you want to go to Edit Mode?" */                                    \
    /* the main window */                                                                                     \
    X(OnlineMenuError)            /* "pOLSupSeq_Click - n" and the other link items' failures */
// clang-format on

enum class LinkPrompt {
#define TAV_LINK_PROMPT_MEMBER(name) name,
    TAV_LINK_PROMPTS(TAV_LINK_PROMPT_MEMBER)
#undef TAV_LINK_PROMPT_MEMBER
};

#define TAV_LINK_PROMPT_ONE(name) +1
inline constexpr int kLinkPromptCount = 0 TAV_LINK_PROMPTS(TAV_LINK_PROMPT_ONE);
#undef TAV_LINK_PROMPT_ONE

// The member's name as the code spells it ("ClockNeverSet"); the source every prompt it shows carries
// (ui::Prompt::source).
QString LinkPromptName(LinkPrompt which);

// The owner of the link's prompts (ui::PromptScope): a drop closes them (ui::ClosePromptsOf).
inline constexpr int kLinkPromptOwner = 1;
// Whether a prompt of the link is up now.
bool LinkPromptUp();

// What the user answered a prompt of the link, held only while the link stands. Once the link
// stopped while the prompt was up (a drop closed it, the run it belongs to was cancelled or met a
// port that failed), no button reads as chosen: the step after the prompt is reached only through
// Is(), so an answer given after the drop never writes, deletes or talks.
class LinkAnswer {
public:
    // The user chose this button, and the link still stands.
    bool Is(int button) const { return !stopped_ && button_ == button; }
    // The user chose another button than this one, and the link still stands (the way the other
    // answers go on: a cancel that is told, a refusal that is sent).
    bool IsNot(int button) const { return !stopped_ && button_ != button; }
    // The link stopped while the prompt was up: nothing after it may act.
    bool Stopped() const { return stopped_; }

private:
    friend class LinkPromptScope;
    LinkAnswer(int button, bool stopped) : button_(button), stopped_(stopped) {}
    int button_;
    bool stopped_;
};

// A prompt of the link as it is up: every prompt shown while the scope stands is the member's and
// the link's (what a dialog asks on the way, a refusal asked after a choice). Stopped() tells
// whether the link stopped since the scope began: a drop (even a drop that came and went while the
// prompt was up), or, where the link stood when it began, a cancel of its run or a port that failed.
class LinkPromptScope {
public:
    explicit LinkPromptScope(LinkPrompt which);
    LinkPromptScope(const LinkPromptScope&) = delete;
    LinkPromptScope& operator=(const LinkPromptScope&) = delete;
    bool Stopped() const;
    LinkAnswer Answer(int button) const { return LinkAnswer(button, Stopped()); }

private:
    ui::PromptScope scope_;
    int drops_;
    bool linkStood_;
};

// The door. A question of the link: the user's answer, held while the link stands.
[[nodiscard]] LinkAnswer AskLink(LinkPrompt which, const QString& text, int buttons, const QString& title = QString());
// A notice of the link (buttons vbOKOnly and an icon): whether the link stopped while it was read
// shows in the answer.
LinkAnswer TellLink(LinkPrompt which, const QString& text, int style = ui::vbOKOnly, const QString& title = QString());
// The common dialog of a link path (its own questions included): true when a file was chosen and
// the link still stands. A cancel gives false (CancelError is not thrown through the door).
[[nodiscard]] bool ChooseLinkFile(LinkPrompt which, ui::CommonDialog& dialog, bool save);
