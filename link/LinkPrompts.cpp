#include "link/LinkPrompts.h"

#include "link/LinkRun.h"
#include "link/SerialComm.h"
#include "platform/vb.h"

#include <array>

QString LinkPromptName(LinkPrompt which) {
#define TAV_LINK_PROMPT_NAME(name) #name,
    static constexpr std::array<const char*, kLinkPromptCount> names = {TAV_LINK_PROMPTS(TAV_LINK_PROMPT_NAME)};
#undef TAV_LINK_PROMPT_NAME
    const int i = static_cast<int>(which);
    return i >= 0 && i < kLinkPromptCount ? QString::fromLatin1(names[static_cast<size_t>(i)]) : QString();
}

bool LinkPromptUp() { return ui::OpenPromptsOf(kLinkPromptOwner) > 0; }

// The drop's own message belongs to nothing a drop could close: it tells the drop.
LinkPromptScope::LinkPromptScope(LinkPrompt which)
    : scope_(which == LinkPrompt::DropTold ? 0 : kLinkPromptOwner, LinkPromptName(which)),
      drops_(Link::Instance().DropCount()),
      linkStood_(gLinkDropped == 0) {}

bool LinkPromptScope::Stopped() const {
    if (Link::Instance().DropCount() != drops_) return true;
    // A question asked once the link was down (Establish Communications after a drop) is answered
    // on what stands now; one asked while it stood ends with it.
    return linkStood_ && LinkStopped();
}

LinkAnswer AskLink(LinkPrompt which, const QString& text, int buttons, const QString& title) {
    const LinkPromptScope scope(which);
    const int button = ui::MsgBox(text, buttons, title);
    return scope.Answer(button);
}

LinkAnswer TellLink(LinkPrompt which, const QString& text, int style, const QString& title) {
    const LinkPromptScope scope(which);
    const int button = ui::MsgBox(text, style, title);
    return scope.Answer(button);
}

bool ChooseLinkFile(LinkPrompt which, ui::CommonDialog& dialog, bool save) {
    const LinkPromptScope scope(which);
    bool chosen = false;
    try {
        chosen = save ? dialog.ShowSave() : dialog.ShowOpen();
    } catch (const vb::Error& e) {
        if (e.Number() != vb::errCancel) throw;
        chosen = false;
    }
    return chosen && !scope.Stopped();
}
