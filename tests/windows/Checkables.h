// What a checkable control (a check box, an option button, a button that stays down) does follows its
// state, however the state changed. The catalogue's walk runs the table in every form state it
// visits: each such control is changed by the mouse, by Space and by the accessibility interface's
// Toggle, and changed back, and what the window shows and lets be done, the prompts it gives, the
// settings, every row of the project and the device must come out the same whichever way it went.
// Each control has its row in CheckableTest.cpp (what its state leads to); one without fails.
#pragma once

#include <QString>
#include <QStringList>

namespace forms {
class Form;
}

namespace formstates {
struct FormState;
class Session;
}  // namespace formstates

namespace checkables {

// Runs the table over the checkable controls of the form, shown in its state.
void Check(const formstates::FormState& c, forms::Form* f, formstates::Session& s);

}  // namespace checkables
