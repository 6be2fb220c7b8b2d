// The ways a user changes a control, shared by the tables that change every control each way (the
// checkable controls' table, the Cancel and settings table): the mouse, the keys, and an assistive
// technology through the accessibility interface (what a screen reader, voice control and switch
// access call through the bus: an action, the editable text).
#pragma once

#include <QString>

class QAbstractButton;
class QLineEdit;
class QWidget;

namespace ways {

enum class Way { Mouse, Keys, Accessibility };
inline constexpr Way kAll[] = {Way::Mouse, Way::Keys, Way::Accessibility};

// "the mouse", "the keys", "the accessibility interface".
const char* Name(Way way);

// A checkable control (a check box, an option button, a button that stays down) changed by the way:
// a click on its mark, Space with the focus on it, the accessibility interface's Toggle. "" when the
// way reached it, else why not.
QString Toggle(Way way, QWidget* window, QAbstractButton* button);

// A control that acts (a push button, an arrow, a control of the program's own drawing) pressed by
// the way: a click on its middle, Space with the focus on it, the accessibility interface's Press.
QString Press(Way way, QWidget* window, QWidget* control);

// The whole text of a line replaced by `text` by the way: typed over it (the keys), dropped on it
// from another program (the mouse), or set through the accessibility interface's editable text.
// "" when the way reached it, else why not.
QString Enter(Way way, QWidget* window, QLineEdit* line, const QString& text);

}  // namespace ways
