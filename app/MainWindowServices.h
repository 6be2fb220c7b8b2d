// What the rest of the program needs of the main window `mdiStart` without depending on its class.
// The main window installs its side of this seam when it loads; until then (and in a test that
// loads no main window) every call answers as if there were no main window.
#pragma once

#include "app/GenericSupport.h"
#include "platform/ui.h"

#include <QString>
#include <functional>

class QMenu;
class QWidget;

// The main window's side of the seam: the window and what it does for the rest of the program.
struct MainWindowServices {
    QWidget* window = nullptr;  // the main window; its side answers for as long as it lives
    std::function<QString()> caption;
    std::function<void(const QString&)> setCaption;
    // Lays the status bar out again after a panel's text or visibility changed.
    std::function<void()> layoutStatusBar;
    // The bars a centred form is raised by.
    std::function<BarHeights()> bars;
    // The background colour as 0x00BBGGRR.
    std::function<long()> backColor;
    // What the Exit command does: unloads the main window, or confirms the close request under way.
    std::function<void()> unload;
};

// Installs the main window's side (an empty one removes it).
void InstallMainWindowServices(MainWindowServices services);

// The main window's common dialog control, shared by Open, Save, Save As, Import and Print Setup.
ui::CommonDialog& CMDialog1();

// The main window's caption ("" without a main window).
QString MainCaption();
void SetMainCaption(const QString& caption);

// The main window as a widget (nullptr before it is loaded).
QWidget* MainWindowWidget();

// The main window's menu of that object name ("mnuEdit", "mnuPop"), which a child window opens as its
// context menu; nullptr without a main window or such a menu.
QMenu* MainWindowMenu(const QString& name);

// Lays the main window's status bar out again after a panel's text or visibility changed.
void LayoutMainStatusBar();

// Unloads the main window: its Unload saves the preferences, closes help, closes the link and ends
// the program.
void UnloadMainWindow();

// The heights of the main window's bars (none shown without a main window).
BarHeights MainWindowBars();

// The main window's background colour, or `fallback` without a main window.
long MainWindowBackColor(long fallback);
