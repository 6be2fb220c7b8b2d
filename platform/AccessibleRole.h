// Small controls the program draws itself (a colour swatch, a day of a calendar, a heading the keys
// select its days by) take the focus and act on Space and Enter, but Qt tells a screen reader what
// they are built from: a label, a frame. Here such a control gets the role that says what it does,
// and the state it has (chosen, selected), read live from the control; and a window made from a
// plain widget is read as a window.
#pragma once

#include <QAccessible>
#include <functional>

class QWidget;

namespace forms {

// Whether the control is on now: chosen (an option button, a check box) or selected (a cell, a list
// entry, a heading).
using AccessibleOn = std::function<bool(const QWidget* control)>;

// Gives the control the role, and with `on` its state: an option button or a check box is
// checkable and checked while `on` holds; a cell, a list entry or a heading selectable and
// selected. Without `on` it has no such state (a heading that selects what stands under it). The
// name stays the control's accessible name, else a label's text. The bus hears each change of the
// state as the control is drawn again. Its "press" action presses `press` on it (the key that
// acts: Space chooses or selects, Enter starts), as the keyboard does.
void SetAccessibleRole(QWidget* control, QAccessible::Role role, AccessibleOn on = {}, Qt::Key press = Qt::Key_Space);

// Qt reads a window made from a plain widget (every form, the help window) as a filler, the inside
// of some other window, so a screen reader announces no window as it comes up. From the first call
// on, such a window is read as what it is: a dialog box (a dialog for the window manager, or shown
// modal) as a modal or modeless dialog, any other window as a frame. A form shown inside the main
// window is read as Qt reads it, the contents of its sub-window (which is the frame). Every form
// calls it as it is made.
void ReadWindowsAsWindows();

}  // namespace forms
