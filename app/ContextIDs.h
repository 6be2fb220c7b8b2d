// Help by context number from the program's help file "TAVINOR.HLP" in the program folder.
#pragma once

#include <QString>

class QWidget;

// Remembers the window help belongs to and sets the help file's path.
void InitHelp(QWidget* window);
void HelpQuit();
void ShowHelpContext(long contextId);
void ShowHelpContents();
void ShowHelpSearch();

// The help file's path set by InitHelp.
QString HelpFilePath();
// The window InitHelp was given last.
QWidget* HelpWindow();

// F1 in a window of the program's own outside the main window (a dialog such as the connection-time
// dialog, or a modal window that keeps the main window's Help menu out of reach): that window's topic,
// or the contents when it has none. Returns false for the main window and its children, whose F1 is
// the Help menu's Contents, and for windows that are no form of the program.
bool HelpForWindow(QWidget* window);
// Installs the application-wide F1 handling of HelpForWindow (once).
void InstallDialogHelpKey();
