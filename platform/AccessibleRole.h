// Small controls the program draws itself (a colour swatch, a day of a calendar, a heading the keys
// select its days by) take the focus and act on Space and Enter, but Qt tells a screen reader what
// they are built from: a label, a frame. Here such a control gets the role that says what it does,
// and the state it has (chosen, selected), read live from the control.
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

}  // namespace forms
