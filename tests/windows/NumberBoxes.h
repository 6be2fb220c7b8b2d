// Every box that takes a number, in every form state of the catalogue, typed, pasted, dropped and put
// by an assistive technology (the accessibility interface's editable text) in the forms a desktop
// user types numbers in: the point, the decimal comma of a German desktop, the digits of a Persian
// desktop and of another script, grouping, blanks, a sign, a number past the box's most and one past
// every number (400 nines), and texts that are no number of the box's form once complete ("1e3",
// "0x10", "4,5" on a Hindi desktop, "12,5" on a Swiss one, "1.234,5" on a French one). Once the box
// is left each form is the same number in the program's own form, or refused out loud with the box
// showing what it held, or what the box's own rule makes of a number past its most; never another
// number, and never an error. Every box that takes any text holds the same for a text pasted,
// dropped or put by an assistive technology as for the text typed. A text that changes a setting in
// use does so in a window whose case names its settings (CancelCases.h). A text put whole is told
// as it is put, never typed in part into another number; so is a spin box's number set by an assistive
// technology (the accessibility interface's value), in the words the box says of it typed. Every Done of a window with a number box
// (its default button, a Done, an OK) judges every box before it stores anything: "1e3" typed and
// Done pressed through the accessibility interface (no focus moved) is refused in words, the window,
// the settings in use and the file as they were. The check runs inside the keyboard check's visit of
// each form state.
#pragma once

#include "FormStates.h"

#include <QString>
#include <functional>

namespace numberboxes {

// The boxes of the window that take a number (every typing box that `takesText` does not name, every
// spin box, every grid cell holding a number), each checked against its row: a box without a row
// fails, naming itself; and the boxes `takesText` names, typed, pasted and dropped alike.
void Check(const formstates::FormState& c, forms::Form* f, const std::function<bool(const QString& box)>& takesText);

}  // namespace numberboxes
