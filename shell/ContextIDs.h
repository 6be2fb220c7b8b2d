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
