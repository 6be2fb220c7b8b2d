// Keys pressed as the user presses them: Qt's test library delivers each press to the window's
// focus widget, the shortcut override first (so a box that keeps a key keeps it and a window's
// shortcut gets the rest), then the press and the release.
#pragma once

#include <QString>
#include <Qt>

class QWidget;

namespace keyboard {

// The widget that gets the keys of `window` (the control with the focus in it, else the window).
QWidget* Target(QWidget* window);

// Presses and releases one key (Tab, Shift+Tab as Key_Backtab with Shift, Ctrl+A, Escape...) in
// `window`: the widget that has the focus there gets it.
void Press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The press alone and the release alone of one key (a key held down, and let go), for a check of
// what the window shows between the two.
void Down(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void Up(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types the characters of text into `window`, one key each.
void Type(QWidget* window, const QString& text);
// Pastes text into `window`'s focus widget through the clipboard (Ctrl+V), as the user does.
void Paste(QWidget* window, const QString& text);
// Drags text from another program and lets it go over the middle of `box` (a line, or the control
// a line is part of): what a drop of it there does. False when the box takes no drop.
bool Drop(QWidget* box, const QString& text);

}  // namespace keyboard
