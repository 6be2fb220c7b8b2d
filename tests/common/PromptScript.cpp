/*
 * Answers the prompts of platform/ui from a list of expected steps. The builder calls all end in
 * Expect, which appends a step, and the installed handler leads each prompt to Answer, which
 * compares it with the step at next_ and moves on only when they match. VerifyDone reports the
 * steps from next_ to the end. PromptScript and ToldPrompts both put back the handler they found,
 * so nested ones must end in the reverse order of their making.
 */
#include "PromptScript.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QIcon>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// An empty fragment fits every prompt, so only the kind is checked then. The comparison is
// case-sensitive.
bool Matches(const ui::Prompt& p, const QString& fragment) {
    if (fragment.isEmpty()) return true;
    return p.text.contains(fragment) || p.title.contains(fragment) || p.filter.contains(fragment) ||
           p.fileName.contains(fragment);
}

QString KindName(ui::PromptKind kind) { return ui::PromptKindName(kind); }

}  // namespace

// The handler in place is read before the new one replaces it, and the new one holds `this`, so
// the script must stay where it was made.
PromptScript::PromptScript() : previous_(ui::GetPromptHandler()) {
    ui::SetPromptHandler([this](const ui::Prompt& p) { return Answer(p); });
}

PromptScript::~PromptScript() {
    if (!verified_) VerifyDone();
    ui::SetPromptHandler(previous_);
}

PromptScript& PromptScript::Expect(ui::PromptKind kind, const QString& fragment, const ui::Answer& answer) {
    expected_.push_back(Step{kind, fragment, answer});
    // Without ShowEach, a whileShown the caller put in the answer stays as it is.
    if (showEach_) expected_.back().answer.whileShown = showEach_;
    return *this;
}

PromptScript& PromptScript::MsgBox(const QString& fragment, int button) {
    ui::Answer a;
    a.button = button;
    return Expect(ui::PromptKind::MsgBox, fragment, a);
}

PromptScript& PromptScript::InputBox(const QString& fragment, const QString& text) {
    ui::Answer a;
    a.text = text;
    return Expect(ui::PromptKind::InputBox, fragment, a);
}

PromptScript& PromptScript::InputBoxCancel(const QString& fragment) {
    ui::Answer a;
    a.cancelled = true;
    a.button = ui::vbCancel;
    return Expect(ui::PromptKind::InputBox, fragment, a);
}

PromptScript& PromptScript::FileOpen(const QString& path, const QString& fragment) {
    ui::Answer a;
    a.text = path;
    return Expect(ui::PromptKind::FileOpen, fragment, a);
}

PromptScript& PromptScript::FileSave(const QString& path, const QString& fragment) {
    ui::Answer a;
    a.text = path;
    return Expect(ui::PromptKind::FileSave, fragment, a);
}

PromptScript& PromptScript::FileCancel(ui::PromptKind kind, const QString& fragment) {
    ui::Answer a;
    a.cancelled = true;
    a.button = ui::vbCancel;
    return Expect(kind, fragment, a);
}

PromptScript& PromptScript::PrintSetup(bool ok) {
    ui::Answer a;
    a.cancelled = !ok;
    a.button = ok ? ui::vbOK : ui::vbCancel;
    return Expect(ui::PromptKind::PrintSetup, QString(), a);
}

PromptScript& PromptScript::ShowEach(std::function<void(QWidget* dialog)> whileShown) {
    // Steps already answered are left alone, and steps added later get the callback in Expect. The
    // copies are made before the move below empties the parameter.
    for (size_t k = next_; k < expected_.size(); ++k) expected_[k].answer.whileShown = whileShown;
    showEach_ = std::move(whileShown);
    return *this;
}

QString PromptScript::Describe(const ui::Prompt& p) {
    QString s = KindName(p.kind) + QStringLiteral(" '") + p.title + QStringLiteral("': \"") + p.text + QLatin1Char('"');
    if (p.kind == ui::PromptKind::MsgBox) s += QStringLiteral(" (buttons %1)").arg(p.buttons);
    if (!p.filter.isEmpty()) s += QStringLiteral(" filter \"%1\"").arg(p.filter);
    if (!p.fileName.isEmpty()) s += QStringLiteral(" name \"%1\"").arg(p.fileName);
    if (!p.folder.isEmpty()) s += QStringLiteral(" in \"%1\"").arg(p.folder);
    return s;
}

// The result is also marked cancelled, which is what tells an input box or a file dialog that
// nothing was chosen.
ui::Answer PromptScript::SafeAnswer(const ui::Prompt& p) {
    ui::Answer a;
    a.cancelled = true;
    // The low three bits name the set of buttons, and the icon and default-button flags lie above
    // them. Yes/No with a question icon is 4 + 32 = 36, and 36 & 7 = 4 gives No. The default case
    // takes the sets that have a Cancel button.
    switch (p.buttons & 0x7) {
    case ui::vbOKOnly: a.button = ui::vbOK; break;
    case ui::vbYesNo: a.button = ui::vbNo; break;
    case ui::vbAbortRetryIgnore: a.button = ui::vbAbort; break;
    default: a.button = ui::vbCancel; break;
    }
    return a;
}

ui::Answer PromptScript::Answer(const ui::Prompt& p) {
    seen_.push_back(p);
    // Past the last step nothing is left over, so derailed_ need not be set here.
    if (next_ >= expected_.size()) {
        ADD_FAILURE() << "Prompt not in the script: " << Describe(p).toStdString();
        return SafeAnswer(p);
    }
    const Step& step = expected_[next_];
    // On a mismatch next_ stays, so the same step is held against the next prompt: with A
    // expected, an unexpected X fails the test, and an A after it still gets its scripted answer.
    if (step.kind != p.kind || !Matches(p, step.fragment)) {
        ADD_FAILURE() << "Prompt " << next_ + 1 << " of the script expected " << KindName(step.kind).toStdString()
                      << " with \"" << step.fragment.toStdString() << "\", got: " << Describe(p).toStdString();
        derailed_ = true;  // out of step: the leftovers are no news
        return SafeAnswer(p);
    }
    ++next_;
    return step.answer;
}

void PromptScript::VerifyDone() {
    verified_ = true;
    if (derailed_) next_ = expected_.size();
    for (size_t i = next_; i < expected_.size(); ++i)
        ADD_FAILURE() << "Expected prompt " << i + 1 << " never came: " << KindName(expected_[i].kind).toStdString()
                      << " with \"" << expected_[i].fragment.toStdString() << '"';
    // Leaves Remaining() at 0, and a second call reports nothing again.
    next_ = expected_.size();
}

ui::Answer FailUnscriptedPrompt(const ui::Prompt& p) {
    ADD_FAILURE() << "Prompt shown without a PromptScript: " << PromptScript::Describe(p).toStdString();
    return PromptScript::SafeAnswer(p);
}

// Icons are told apart by cache key, so one picture shared by several buttons or rows counts once.
QSet<qint64> IconsOf(QWidget* dialog, bool listRows) {
    QSet<qint64> keys;
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
        if (!b->icon().isNull()) keys.insert(b->icon().cacheKey());
    for (QLabel* l : dialog->findChildren<QLabel*>())
        if (!l->pixmap().isNull()) keys.insert(l->pixmap().cacheKey());
    if (!listRows) return keys;
    for (QAbstractItemView* v : dialog->findChildren<QAbstractItemView*>()) {
        const QAbstractItemModel* m = v->model();
        if (!m) continue;
        for (int r = 0; r < m->rowCount(v->rootIndex()); ++r) {
            // Only column 0 of the rows directly under the view's root is read, and a decoration
            // that is not a QIcon, such as a colour or a bare pixmap, is passed over.
            const QVariant d = m->data(m->index(r, 0, v->rootIndex()), Qt::DecorationRole);
            if (d.typeId() == QMetaType::QIcon && !d.value<QIcon>().isNull()) keys.insert(d.value<QIcon>().cacheKey());
        }
    }
    return keys;
}

ToldPrompts::ToldPrompts(std::function<ui::Answer(const ui::Prompt&)> answer) : previous_(ui::GetPromptHandler()) {
    ui::SetPromptHandler([this, answer = std::move(answer)](const ui::Prompt& p) {
        // The text is kept before the answer is asked for, so it is there even if `answer` throws.
        texts_ << p.text;
        return answer(p);
    });
}

ToldPrompts::~ToldPrompts() { ui::SetPromptHandler(previous_); }
