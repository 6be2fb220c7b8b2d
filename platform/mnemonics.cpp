/*
 * Finds the controls under a widget whose captions carry an Alt key, and acts on the one a key
 * names. Targets walks the child widgets and pairs each marked caption with its key, TargetsOf
 * narrows that list to one key, and Press chooses among the matches and hands its choice to
 * Activate. No list is kept between calls, so a changed caption or a hidden control counts at the
 * next press.
 */
#include "platform/mnemonics.h"

#include "platform/forms.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QTabBar>

namespace mnemonics {

QKeySequence KeyOf(const QString& caption) { return QKeySequence::mnemonic(caption); }

// Gives the same form as the caption overload, so the two compare equal: Shift and the keypad flag
// are dropped first, so Alt+Shift+D yields Alt+D, while Ctrl+Alt+D yields an empty sequence.
QKeySequence KeyOf(const QKeyEvent* press) {
    if (!press) return {};
    const Qt::KeyboardModifiers mods = press->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (mods != Qt::AltModifier) return {};
    const int key = press->key();
    const bool letterOrDigit = (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9);
    if (!letterOrDigit) return {};
    return QKeySequence(QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(key)));
}

namespace {

// Visibility is taken relative to `within`, so its controls count even before it is itself shown;
// the window test leaves out those of a child dialog.
bool Answers(const QWidget* w, const QWidget* within, bool enabledOnly) {
    return w->window() == within->window() && w->isVisibleTo(within) && (!enabledOnly || w->isEnabled());
}

// The control that takes the focus for the target.
QWidget* FocusOf(const Target& t) {
    if (auto* label = qobject_cast<QLabel*>(t.control)) return label->buddy();
    if (auto* frame = qobject_cast<QGroupBox*>(t.control); frame && !frame->isCheckable()) {
        // A plain frame takes no focus for itself: the first control in its tab order stands for
        // it, or null when it has none.
        const std::vector<QWidget*> order = forms::TabOrder(frame);
        return order.empty() ? nullptr : order.front();
    }
    return t.control;
}

bool HoldsFocus(const Target& t) {
    QWidget* focus = QApplication::focusWidget();
    QWidget* own = FocusOf(t);
    // The focus may sit on an inner part of the control, such as the line of a spin box.
    return focus && own && (focus == own || own->isAncestorOf(focus));
}

}  // namespace

std::vector<Target> Targets(const QWidget* within, bool enabledOnly) {
    std::vector<Target> out;
    if (!within) return out;
    auto add = [&out](QWidget* control, int tab, const QString& caption) {
        const QKeySequence key = KeyOf(caption);
        if (!key.isEmpty()) out.push_back({control, tab, key, caption});
    };
    for (QWidget* w : within->findChildren<QWidget*>()) {
        if (!Answers(w, within, enabledOnly)) continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            add(button, -1, button->text());
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->buddy()) add(label, -1, label->text());
        } else if (auto* frame = qobject_cast<QGroupBox*>(w)) {
            add(frame, -1, frame->title());
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i) && (!enabledOnly || tabs->isTabEnabled(i))) add(tabs, i, tabs->tabText(i));
        }
    }
    return out;
}

std::vector<Target> TargetsOf(const QWidget* within, const QKeySequence& key) {
    std::vector<Target> out;
    if (key.isEmpty()) return out;
    for (const Target& t : Targets(within))
        if (t.key == key) out.push_back(t);
    return out;
}

void Activate(const Target& t, bool only) {
    QWidget* focus = FocusOf(t);
    if (!only) {
        if (focus && focus->focusPolicy() != Qt::NoFocus) focus->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    // Handled before the general case because the target is one tab, not the whole bar.
    if (auto* tabs = qobject_cast<QTabBar*>(t.control)) {
        tabs->setCurrentIndex(t.tab);
        if (tabs->focusPolicy() != Qt::NoFocus) tabs->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    if (auto* frame = qobject_cast<QGroupBox*>(t.control); frame && frame->isCheckable()) {
        frame->setFocus(Qt::ShortcutFocusReason);
        frame->setChecked(!frame->isChecked());
        return;
    }
    // Taken from `focus`, not t.control, so a label whose buddy is a button clicks that button.
    auto* button = qobject_cast<QAbstractButton*>(focus);
    // A check or option box takes the focus with its tick; a push button is pressed where the focus is.
    if (focus && (!button || button->isCheckable()) && focus->focusPolicy() != Qt::NoFocus)
        focus->setFocus(Qt::ShortcutFocusReason);
    if (button && button->isEnabled()) button->click();
}

bool Press(const QWidget* within, const QKeySequence& key) {
    const std::vector<Target> targets = TargetsOf(within, key);
    if (targets.empty()) return false;
    if (targets.size() == 1) {
        Activate(targets.front(), true);
        return true;
    }
    // Repeated presses go round the matches: with three, focus on the last gives (2 + 1) % 3 = 0,
    // the first again. When none holds the focus, the first is taken.
    size_t next = 0;
    for (size_t i = 0; i < targets.size(); ++i)
        if (HoldsFocus(targets[i])) next = (i + 1) % targets.size();
    Activate(targets[next], false);
    return true;
}

}  // namespace mnemonics
