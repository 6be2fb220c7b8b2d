// A script of the prompts a test expects (message boxes, input boxes, file and print dialogs) with
// their answers. While a PromptScript lives, every prompt of platform/ui goes to it instead of a
// window: the next expected prompt must be of the same kind and contain its text fragment, else the
// test fails (showing the prompt) and the prompt gets a safe answer (Cancel / No / cancelled).
// Prompts left over when the script ends fail the test too (unless it already failed out of step).
#pragma once

#include "platform/ui.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class PromptScript {
public:
    PromptScript();   // installs itself as the prompt handler
    ~PromptScript();  // checks the script was used up, then puts the previous handler back
    PromptScript(const PromptScript&) = delete;
    PromptScript& operator=(const PromptScript&) = delete;

    // A message box whose text (or title) contains fragment, answered with a button (ui::vbYes ...).
    PromptScript& MsgBox(const QString& fragment, int button = ui::vbOK);
    // An input box answered with text, or cancelled.
    PromptScript& InputBox(const QString& fragment, const QString& text);
    PromptScript& InputBoxCancel(const QString& fragment = QString());
    // File dialogs answered with the chosen path, or cancelled. The fragment is matched against the
    // dialog's title, filter and proposed name.
    PromptScript& FileOpen(const QString& path, const QString& fragment = QString());
    PromptScript& FileSave(const QString& path, const QString& fragment = QString());
    PromptScript& FileCancel(ui::PromptKind kind, const QString& fragment = QString());
    PromptScript& PrintSetup(bool ok = true);
    // Any prompt kind with a full answer.
    PromptScript& Expect(ui::PromptKind kind, const QString& fragment, const ui::Answer& answer);
    // Every expected prompt from here on is shown for real (offscreen), `whileShown` runs while it is
    // up, and then it gets its scripted answer (see ui::Answer::whileShown).
    PromptScript& ShowEach(std::function<void(QWidget* dialog)> whileShown);

    // Every prompt shown so far, expected or not.
    const std::vector<ui::Prompt>& Seen() const { return seen_; }
    int Remaining() const { return static_cast<int>(expected_.size() - next_); }
    // Fails the test for each expected prompt not shown yet (the destructor does this too).
    void VerifyDone();

    // The safe answer to an unexpected prompt.
    static ui::Answer SafeAnswer(const ui::Prompt& prompt);
    // "MsgBox 'title': text" for failure messages.
    static QString Describe(const ui::Prompt& prompt);

private:
    struct Step {
        ui::PromptKind kind;
        QString fragment;
        ui::Answer answer;
    };
    ui::Answer Answer(const ui::Prompt& prompt);

    std::vector<Step> expected_;
    std::function<void(QWidget*)> showEach_;
    size_t next_ = 0;
    std::vector<ui::Prompt> seen_;
    ui::PromptHandler previous_;
    bool verified_ = false;
    bool derailed_ = false;
};

// The handler the test main installs: every prompt outside a PromptScript fails the test.
ui::Answer FailUnscriptedPrompt(const ui::Prompt& prompt);

// Every icon a shown dialog carries, by identity: on its buttons and tool buttons, in its labels,
// and (with `listRows`) on the rows its lists show (a file dialog's folders and files, its side bar,
// which it reads in a thread of its own). A picture made anew for a dialog is a new entry in Qt's
// pixmap cache.
QSet<qint64> IconsOf(QWidget* dialog, bool listRows = true);

// Every prompt shown while it lives answered as a user closing it would (PromptScript::SafeAnswer),
// or with `answer`, and kept: for a step whose prompts are looked at after it, whatever their number.
class ToldPrompts {
public:
    explicit ToldPrompts(std::function<ui::Answer(const ui::Prompt&)> answer = &PromptScript::SafeAnswer);
    ~ToldPrompts();
    ToldPrompts(const ToldPrompts&) = delete;
    ToldPrompts& operator=(const ToldPrompts&) = delete;

    const QStringList& Texts() const { return texts_; }
    // Every text, apart, for a failure's message.
    QString All() const { return texts_.join(QStringLiteral("\n----\n")); }
    void Clear() { texts_.clear(); }

private:
    ui::PromptHandler previous_;
    QStringList texts_;
};
