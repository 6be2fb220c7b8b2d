// What a screen reader reads of a window, and the underlined letters of its controls and menus.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QWidget;

namespace accessible {

// The name a screen reader reads for the control (as the accessibility bus gives it), when it is
// the control's own: its accessible name, the text of the label that is its buddy, its own caption
// (a button, a check or option box, a checkable frame, a tab bar's tab, a text the keys can select),
// a window's title, or the title of the frame it is the only control of. A drop-down is read as the entry it shows with the
// label the bus relates to it: that label's text. What a box or a list holds is no name, nor a
// caption of signs alone ("▲", ">>"): "" then.
QString NameOf(QWidget* control);

// The controls of `window` that take the focus and have no name, one line each ("ProjName
// (QLineEdit)"), as the desktop's accessibility bus lists them: every focusable object in view,
// parts of controls included (a drop-down's line, a spin box's line). A grid or a list needs a name
// of its own, and each column a grid shows a heading (the name of its cells' column).
// The bus's tree is walked, and every shown control of the window that takes the focus besides
// (a list floating over a grid's cell is not in the tree, yet read when it has the focus).
QStringList Unnamed(QWidget* window);

// The controls of `window` that take the focus and are read as what they are not, one line each:
// read as a label, a frame, a panel or a picture, though they act (a text the keys select, a page to
// read and a window that takes the keys itself aside); an option button or a box without its checked state; a
// cell or a list entry without its selected state. The same controls as Unnamed; and `window`
// itself, when it is a window (or a child window's frame) not read as one: a dialog box (a dialog
// for the window manager, or shown modal) as a dialog, any other as a frame.
QStringList Misread(QWidget* window);

// The controls of `window` that a shown label names (its buddy) and that the bus does not relate to
// that label ("labelled by"), one line each: a screen reader speaks a drop-down's label by that
// relation, and reads it for any control it finds by it. Qt relates a label to its buddy when both
// stand in the same frame. Qt's reading of a list or a grid holds no relation: such a control is
// named by its label instead, or listed.
QStringList Unlabelled(QWidget* window);

// The underlined letters of `window`'s shown controls (a window's own: not those of the child
// windows it holds) that more than one control uses, one line each ("Alt+O: &OK (cmdOK), &Open
// (cmdOpen)"), the menu bar's titles included; and labels that underline a letter no control takes.
QStringList MnemonicClashes(QWidget* window);

// The underlined letters that more than one item of a menu uses, among the items `shown` says are
// shown together (by default: those visible now), for `menu` (a menu or a menu bar) and every menu
// below it. One line each ("&File: Alt+O: &Open, Go to &Online Mode").
using Shown = std::function<bool(const QAction* item)>;
QStringList MenuClashes(QWidget* menu, const Shown& shown = {});

}  // namespace accessible
