// The keyboard rules every box shares: which key presses type a character (the only ones a box's
// key rules judge and may refuse), and the beep a refused key gives.
#pragma once

#include <QChar>

class QKeyEvent;

namespace keys {

// The character a key press types into a box, or a null QChar when it types none: Tab and Shift+Tab
// (they move the focus), Enter, Escape, Backspace, Delete, the arrows and every key held with Ctrl,
// Alt or Meta (Ctrl+A, Ctrl+C, Ctrl+V, Ctrl+Z: the box's own editing commands). A box that takes
// digits only refuses a letter, never one of these.
QChar TypedCharacter(const QKeyEvent* key);

// True when the key press is Tab or Shift+Tab (with no Ctrl or Alt): the move to the next or the
// previous control, which no box keeps for itself.
bool IsFocusMove(const QKeyEvent* key);

// True when the key press is Insert or Enter (of the main keys or the keypad) with no modifier: on a
// list whose entries the mouse drags elsewhere, the key that puts the chosen entry where the
// keyboard stands in the other control, as the drop there does.
bool IsInsertKey(const QKeyEvent* key);

// The system beep of a refused key or entry. Every refusal sounds it through here, so tests can
// count them.
void Beep();
int BeepCount();

}  // namespace keys
