// What the rest of the program needs of the main window `mdiStart` without depending on its class.
#pragma once

#include "platform/ui.h"

#include <QString>

class QWidget;

// The main window's common dialog control, shared by Open, Save, Save As, Import and Print Setup.
ui::CommonDialog& CMDialog1();

// The main window's caption.
QString MainCaption();
void SetMainCaption(const QString& caption);

// The main window as a widget (nullptr before it is loaded).
QWidget* MainWindowWidget();

// Lays the main window's status bar out again after a panel's text or visibility changed.
void LayoutMainStatusBar();

// Unloads the main window: its Unload saves the preferences, closes help, closes the link and ends
// the program.
void UnloadMainWindow();
