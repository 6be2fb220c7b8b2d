// Every box that takes a number, in every form state of the catalogue, typed and pasted in the forms
// a desktop user types numbers in: the point, the decimal comma of a German desktop, the digits of a
// Persian desktop and of another script, grouping, blanks, a sign, a number past the box's most.
// Each form is read as the same number in the program's own form, or refused with the beep; never
// taken as another number. The check runs inside the keyboard check's visit of each form state.
#pragma once

#include "FormStates.h"

#include <QString>
#include <functional>

namespace numberboxes {

// The boxes of the window that take a number (every typing box that `takesText` does not name, every
// spin box, every grid cell holding a number), each checked against its row: a box without a row
// fails, naming itself.
void Check(const formstates::FormState& c, forms::Form* f, const std::function<bool(const QString& box)>& takesText);

}  // namespace numberboxes
