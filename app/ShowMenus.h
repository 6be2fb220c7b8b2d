// Menu and toolbar state of the main window, recomputed from the globals on every call. The main
// window installs how it applies the state when it loads.
#pragma once

#include <functional>

// editMenus: refresh the edit-mode half; onlineMenus: the monitor-mode half; forceOnline with
// forcedVisible: every link item takes forcedVisible instead of its rule. The toolbar choice is
// applied last whatever the flags. Safe to call before the main window exists (it then loads it
// through the form registry, and the main window's Load installs the refresh).
void ShowMenus(int editMenus, int onlineMenus, int forceOnline, int forcedVisible);

// The main window's refresh that ShowMenus runs, with ShowMenus' arguments. An empty function
// removes it.
using MenuRefresh = std::function<void(int editMenus, int onlineMenus, int forceOnline, int forcedVisible)>;
void InstallShowMenus(MenuRefresh refresh);
