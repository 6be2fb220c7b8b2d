#include "link/LinkActions.h"

#include "link/LinkPrompts.h"
#include "platform/ui.h"

#include <array>

QString UserActionName(UserAction action) {
#define TAV_USER_ACTION_NAME(name) #name,
    static constexpr std::array<const char*, kUserActionCount> names = {TAV_USER_ACTIONS(TAV_USER_ACTION_NAME)};
#undef TAV_USER_ACTION_NAME
    const int i = static_cast<int>(action);
    return i >= 0 && i < kUserActionCount ? QString::fromLatin1(names[static_cast<size_t>(i)]) : QString();
}

namespace {
// A port or socket that cannot be used is told in words once per story: once for each action the
// user starts (its own flag, cleared when the outermost action begins), and once for the polls that
// run outside any action until an exchange goes through again or the link is opened, closed or
// replaced. A reading or a poll that meets the failure at every command so says it once, not once
// per command, and a Synchronize after a failed poll is still told.
int gActionDepth = 0;
UserAction gActionKind{};  // the outermost action's, while gActionDepth > 0
bool gActionFailureTold = false;
bool gPollFailureTold = false;
}  // namespace

LinkAction::LinkAction(UserAction kind)
    : outermost_(gActionDepth == 0), prompts_(std::make_unique<ui::PromptScope>(kLinkPromptOwner)) {
    if (outermost_) {
        gActionFailureTold = false;
        gActionKind = kind;
    }
    ++gActionDepth;
}

LinkAction::~LinkAction() { --gActionDepth; }

bool LinkAction::FailureTold() const { return gActionFailureTold; }

bool LinkAction::InProgressFailed() { return gActionDepth > 0 && gActionFailureTold; }

std::optional<UserAction> LinkAction::Current() {
    return gActionDepth > 0 ? std::optional<UserAction>(gActionKind) : std::nullopt;
}


bool LinkAction::TakeFailureToTell() {
    bool& told = gActionDepth > 0 ? gActionFailureTold : gPollFailureTold;
    if (told) return false;
    told = true;
    // The user has heard of the port now: the polls after the action need not say it again.
    gPollFailureTold = true;
    return true;
}

void LinkAction::ExchangeWentThrough() {
    gActionFailureTold = false;
    gPollFailureTold = false;
}

void LinkAction::ForgetPollFailure() { gPollFailureTold = false; }
