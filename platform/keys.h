// The keyboard rules every box shares: which key presses type a character (the only ones a box's
// key rules judge and may refuse), and the beep a refused key gives.
#pragma once

#include <QChar>
#include <functional>

class QAbstractButton;
class QKeyEvent;
class QString;
class QWidget;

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

// A text pasted into a box the keyboard types into (a line, an editable drop-down, a spin box) by
// its keys (Ctrl+V, Shift+Insert), by its menu's Paste or by the middle button, dropped on it, or put
// into a line by an assistive technology (the accessibility interface's editable text: a screen
// reader, voice control; a spin box's number set through its value, typed over its text as its
// digits), is judged whole by the judge below where one is set, then typed into it
// character by character, as the keyboard types it: each character meets the box's key rules (its
// window's, a key filter's, the numbers' rule) as a typed one does, and is taken or refused as one
// typed would be. A drop lands where it is let go, over the text chosen there. Put on the
// application once for the run.
void TypePastedText();
// Puts `text` into the box as the paste above does: typed as its keys would type it, once the
// judge (below) let it.
void TypeInto(QWidget* box, const QString& text);

// The judge a rule of the boxes puts at the doors that move no focus (none until one is set):
// - Put is given a text put whole into a box (a paste, a drop, an assistive technology's text) and
//   how to type it; it types it, or refuses it as a whole and says why;
// - Press is asked before a push button pressed through the accessibility interface acts (a screen
//   reader's press takes no focus from the box typed into, as the mouse's does); false ends the
//   press, the judge having said why.
class Judge {
public:
    virtual ~Judge() = default;
    virtual void Put(QWidget* box, const QString& text, const std::function<void()>& type) = 0;
    virtual bool Press(QAbstractButton* button) = 0;
};
void JudgeBy(Judge* judge);  // nullptr: none
// True while an assistive technology's call runs (its text put into a line, its press of a button):
// the technology waits for the call's answer, so what a judge has to say waits for the call's end,
// to be read as soon as it is shown; what the judge decided is done at once.
bool InAssistiveCall();

// The system beep of a refused key or entry. Every refusal sounds it through here, so tests can
// count them.
void Beep();
int BeepCount();

}  // namespace keys
