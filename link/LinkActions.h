// Every action of the user's that talks to the device, one kind each. The one place that starts an
// action names its kind (a LinkAction, or the LinkRun of a transfer or a read-back), so that a port
// failure met during it is told for it; the link tests drive every kind through its window on a
// broken port, and a kind without its case fails there. A new action that talks to the device gets
// a kind here, a LinkAction where it starts, and its case.
#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace ui {
class PromptScope;
}

// clang-format off
#define TAV_USER_ACTIONS(X)                                                                                  \
    X(EstablishCommunications) /* the Establish Communications window: the link opened, identified, located */ \
    X(TerminalLine)            /* a line typed in the terminal */                                            \
    X(TransferData)            /* the compile window's run */                                                \
    X(ReadBack)                /* the read-back window's run */                                              \
    X(SystemStatusReading)     /* System Status shows the loaded file and the clock when activated */        \
    X(SystemStatusScene)       /* a scene chosen for a unit in System Status */                              \
    X(SystemStatusAfterHours)  /* after-hours mode switched for a unit in System Status */                   \
    X(SetClockReading)         /* the set-clock window reads the clock when it opens */                      \
    X(SetClockSynchronize)     /* Synchronize in the set-clock window */                                     \
    X(EventsReading)           /* Today's Events reads sun times, schedule and events when activated */      \
    X(SuperSequenceReading)    /* the online super sequence is read when its window opens */                 \
    X(SuperSequenceButton)     /* Start, Stop or Pause of the online super sequence */                       \
    X(UnitDetailsUpdate)       /* Update in the control-unit details */                                      \
    X(AccessoryDetailsReading) /* the accessories are read when their window opens */                        \
    X(AccessoryDetailsUpdate)  /* Update on either tab of the accessory details */                           \
    X(AfterHoursReading)       /* the after-hours view reads the device when activated */                    \
    X(StoredLocationReading)   /* the stored-location view reads the device when activated */                \
    X(PowerPanelsReading)      /* the power panels read: opening the view, Update, More Panels */            \
    X(OnlineScenesUnit)        /* Online Scenes reads the unit it shows: opening, another unit chosen */     \
    X(OnlineScenesZoneRange)   /* the next zone range of Online Scenes */                                    \
    X(OnlineScenesShow)        /* a scene chosen in Online Scenes goes live */                               \
    X(OnlineScenesProgram)     /* Save in Online Scenes programs the scene */                                \
    X(OnlineScenesLevel)       /* a level typed in Online Scenes goes live */                                \
    X(OnlineScenesRibbon)      /* a raise or lower ribbon let go: the level it reached goes live */
// clang-format on

enum class UserAction {
#define TAV_USER_ACTION_MEMBER(name) name,
    TAV_USER_ACTIONS(TAV_USER_ACTION_MEMBER)
#undef TAV_USER_ACTION_MEMBER
};

#define TAV_USER_ACTION_ONE(name) +1
inline constexpr int kUserActionCount = 0 TAV_USER_ACTIONS(TAV_USER_ACTION_ONE);
#undef TAV_USER_ACTION_ONE

// The kind's name as the code spells it ("TransferData"), for tests and messages.
QString UserActionName(UserAction action);

// One thing the user asked of the device (its kind from the list above), held for its length. A
// port or socket failure met during it is told once for it, whatever the polls before it told;
// outside any action the polls tell such a failure once, until an exchange goes through again or
// the link is opened, closed or replaced. An action started within another is part of it. Every
// prompt shown during it is the link's (link/LinkPrompts.h): a drop closes it.
class LinkAction {
public:
    explicit LinkAction(UserAction kind);
    ~LinkAction();
    LinkAction(const LinkAction&) = delete;
    LinkAction& operator=(const LinkAction&) = delete;
    // Whether a port failure has been told during the action (since its last exchange that went
    // through).
    bool FailureTold() const;
    // The same for the action in progress, if any: what it still asks of the device would meet the
    // same port (the scans and runs stop there, as at a drop).
    static bool InProgressFailed();
    // The kind of the action in progress (the outermost one), if any.
    static std::optional<UserAction> Current();

    // The link's side of the story. A failure is to be told now (true, and it counts as told for the
    // action in progress, else for the polls), or it has been told already (false).
    static bool TakeFailureToTell();
    // An exchange went through: a later failure is news, for the action and for the polls.
    static void ExchangeWentThrough();
    // The link was opened, closed or replaced: what the polls met before is no news about it.
    static void ForgetPollFailure();

private:
    bool outermost_;
    std::unique_ptr<ui::PromptScope> prompts_;
};
