#include "app/ShowMenus.h"

#include "platform/forms.h"

namespace {

MenuRefresh& Refresh() {
    static MenuRefresh refresh;
    return refresh;
}

// The main window's form name: its first reference loads it.
const char* const kMainWindowForm = "mdiStart";

}  // namespace

void InstallShowMenus(MenuRefresh refresh) { Refresh() = std::move(refresh); }

void ShowMenus(int editMenus, int onlineMenus, int forceOnline, int forcedVisible) {
    if (!Refresh()) forms::Forms::Get(QLatin1String(kMainWindowForm));
    // A copy: the refresh may load a new main window, which installs its refresh anew.
    const MenuRefresh refresh = Refresh();
    if (refresh) refresh(editMenus, onlineMenus, forceOnline, forcedVisible);
}
