// Underlined letters: the letter a caption marks with '&' ("&OK"), which Alt and that letter reach.
// Qt serves these keys per window. A child window of the main window shares that window with the
// menu bar, and where both hold the same letter Qt would serve the menu bar first; the registry of
// forms hands such a key to the child instead (forms.cpp), through the targets and the Activate
// below.
#pragma once

#include <QKeySequence>
#include <QString>
#include <vector>

class QKeyEvent;
class QWidget;

namespace mnemonics {

// The key of the letter a caption underlines ("&OK" -> Alt+O; "&&" is a plain ampersand); empty when
// the caption underlines none.
QKeySequence KeyOf(const QString& caption);

// The key an Alt+letter press stands for (Alt+O, Shift held or not), or an empty one for any other
// press.
QKeySequence KeyOf(const QKeyEvent* press);

// A control that answers an underlined letter: a button, a check or option box, a label with a buddy
// (the buddy takes the focus), a frame's title, or one tab of a tab bar.
struct Target {
    QWidget* control = nullptr;
    int tab = -1;  // the tab's index when control is a tab bar
    QKeySequence key;
    QString caption;
};

// The targets inside `within` that are shown, in the order the controls were made; `enabledOnly`
// leaves out the disabled ones (a disabled control answers no key).
std::vector<Target> Targets(const QWidget* within, bool enabledOnly = true);

// The targets of that key inside `within` (shown and enabled).
std::vector<Target> TargetsOf(const QWidget* within, const QKeySequence& key);

// What the key does to the target, as in any dialog box: the only target of its key presses a button
// (ticks a check box, chooses an option), puts the focus on a label's buddy (pressing it when it is a
// button), ticks a checkable frame or puts the focus into the frame, shows a tab. Where several
// targets share the key (`only` false), each press puts the focus on the next of them and presses
// nothing.
void Activate(const Target& target, bool only);

// Activates the target of `key` inside `within`: the only one, or the one after the target holding
// the focus when several share it. False when `within` holds none.
bool Press(const QWidget* within, const QKeySequence& key);

}  // namespace mnemonics
