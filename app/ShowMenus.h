// Menu and toolbar state of the main window, recomputed from the globals on every call.
#pragma once

// editMenus: refresh the edit-mode half; onlineMenus: the monitor-mode half; forceOnline with
// forcedVisible: every link item takes forcedVisible instead of its rule. The toolbar choice is
// applied last whatever the flags. Safe to call before the main window exists (it then loads it).
void ShowMenus(int editMenus, int onlineMenus, int forceOnline, int forcedVisible);
