#include "app/ShowMenus.h"

#include "shell/MenuState.h"
#include "shell/mdiStart.h"

void ShowMenus(int editMenus, int onlineMenus, int forceOnline, int forcedVisible) {
    // The first reference loads the main window (its Load runs here).
    mdiStart* main = mdiStart::Get();
    if (!main) return;
    main->ApplyMenuState(ComputeMenuState(CurrentMenuInputs(editMenus, onlineMenus, forceOnline, forcedVisible)));
}
