/*
 * Works out which controls to show and enable from a snapshot of the program's state, without
 * touching a widget. CurrentMenuInputs takes the snapshot from the globals and the caller's flags,
 * ComputeMenuState turns it into a map keyed by control name, and Visible and Enabled read that
 * map. Three blocks, switched by editMenus, onlineMenus and buttonSize, write to the map in that
 * order, so a later block wins where two set the same control.
 */
#include "shell/MenuState.h"

#include "app/Globals.h"
#include "link/SerialComm.h"
#include "project/ProjectGlobals.h"

// Used as a list only when the online state is forced. The unforced branch of ComputeMenuState
// sets the same names one by one, so an item added here needs a rule there too.
const char* const kLinkItems[16] = {"pOLDetails", "pOLWSDets", "pOLEvents", "pAfterHours", "pOlLocation", "pOLSupSeq",
                                    "pOLPreset",  "pSystemStatus", "pTerminal", "pTransfer", "h4", "h6", "h7",
                                    "pSetTime",   "pDecompile", "pOLLdSched"};

std::optional<bool> MenuState::Visible(const QString& name) const {
    auto it = controls.find(name);
    // Empty in two cases: the control has no entry, or its entry sets only the other property.
    // "mnuView", for example, gets an enabled value but no visible one.
    return it == controls.end() ? std::nullopt : it->visible;
}

std::optional<bool> MenuState::Enabled(const QString& name) const {
    auto it = controls.find(name);
    return it == controls.end() ? std::nullopt : it->enabled;
}

MenuState ComputeMenuState(const MenuInputs& in) {
    MenuState st;
    // operator[] creates a missing entry with both properties empty, so setting one property never
    // decides the other.
    auto vis = [&](const QString& name, bool v) { st.controls[name].visible = v; };
    auto en = [&](const QString& name, bool e) { st.controls[name].enabled = e; };
    // Enabled is set only while the item was just made visible (edit mode); otherwise it keeps
    // its earlier value.
    auto visEnWhileVisible = [&](const QString& name, bool v, bool e) {
        vis(name, v);
        if (v) en(name, e);
    };

    const bool online = in.online;
    const bool open = in.projectOpen;
    const bool programmable = in.projectType == 1;

    if (in.editMenus) {
        for (const char* n : {"fNew", "fOpen"}) vis(n, !online);
        visEnWhileVisible(QStringLiteral("fSave"), !online, open);
        visEnWhileVisible(QStringLiteral("fSaveAs"), !online, open);
        for (const char* n : {"h0", "fImport", "h1", "fPrintSetup"}) vis(n, !online);
        visEnWhileVisible(QStringLiteral("fPrint"), !online, open);
        for (const char* n : {"h3", "fConvert"}) vis(n, !online);
        vis(QStringLiteral("fMonitorMode_0"), online);
        vis(QStringLiteral("fMonitorMode_1"), !online);
        // Being online is enough here: with no project open, this menu and mnuProgram are still
        // enabled, while mnuEdit is hidden.
        en(QStringLiteral("mnuView"), online || open);
        visEnWhileVisible(QStringLiteral("mnuEdit"), !online, open);
        vis(QStringLiteral("vProjInfo"), !online);
        vis(QStringLiteral("vLocation"), !online);
        visEnWhileVisible(QStringLiteral("mnuSetUp7070"), !online, open);
        // While online these four items get no entry and so keep their last visibility, unlike the
        // items above, which are hidden outright.
        if (!online) {
            for (const char* n : {"sAddRemotes", "sProgram", "sProgramDim"}) vis(n, programmable);
            vis(QStringLiteral("sAddUnits"), true);
        }
        visEnWhileVisible(QStringLiteral("mnuHorarium"), !online, open);
        en(QStringLiteral("mnuProgram"), online || open);
        vis(QStringLiteral("imgDisabledButtons_0"), !open);
        vis(QStringLiteral("imgDisabledButtons_1"), !open);
        vis(QStringLiteral("VScroll1_1"), open);
        for (int i : {4, 5, 6, 17, 16, 15}) vis(QStringLiteral("ButtonBar_%1").arg(i), programmable);
        // When both menu flags are set and the program is online, the next block overwrites these
        // two with true and replaces the Edit layout.
        vis(QStringLiteral("pnlTime"), false);
        vis(QStringLiteral("pnlDate"), false);
        vis(QStringLiteral("pnlStatus"), true);
        st.status = StatusLayout::Edit;
    }

    if (in.onlineMenus) {
        const bool c = in.connected;
        const int k = in.deviceKind;
        const bool k1 = k == 1;
        const bool k12 = k == 1 || k == 2;
        if (in.forceOnline) {
            // Forcing bypasses the mode, the link and the device kind for all sixteen items: they
            // are shown or hidden together by forcedVisible.
            for (const char* n : kLinkItems) vis(QLatin1String(n), in.forcedVisible);
        } else {
            vis(QStringLiteral("pOLDetails"), online && c && k1);
            vis(QStringLiteral("pOLWSDets"), online && c && k1);
            vis(QStringLiteral("pOLEvents"), online && c && k12);
            vis(QStringLiteral("pAfterHours"), online && c && k12);
            vis(QStringLiteral("pOlLocation"), online && c && k12);
            vis(QStringLiteral("pOLSupSeq"), online && c && k12);
            vis(QStringLiteral("pOLPreset"), online && c && k1);
            vis(QStringLiteral("pSystemStatus"), online && c && k12);
            vis(QStringLiteral("pTerminal"), online && c);
            // The one link item that needs edit mode. Offline, connected and with device kind 2,
            // only this and h4 come out visible; h4 does not depend on the mode.
            vis(QStringLiteral("pTransfer"), !online && c && k12);
            vis(QStringLiteral("h4"), c && k12);
            vis(QStringLiteral("h6"), online && c && k12);
            vis(QStringLiteral("h7"), online && c);
            vis(QStringLiteral("pSetTime"), online && c && k12);
            vis(QStringLiteral("pDecompile"), online && c && k12);
            vis(QStringLiteral("pOLLdSched"), online && c && k1);
        }
        // These two follow the actual mode and link even when forceOnline is set.
        vis(QStringLiteral("imgDisabledolButtons_1"), !(c && online));
        vis(QStringLiteral("imgDisabledolButtons_2"), !(c && online));
        // Each row drives two buttons by one condition: {2, 9, k1} shows or hides both
        // olButtonBar_2 and olButtonBar_9. The device kind alone decides, not the link, and the
        // last row is visible for every kind.
        const struct {
            int small, big;
            bool visible;
        } buttons[] = {{0, 17, k12}, {1, 11, k12}, {2, 9, k1},  {3, 14, k1}, {4, 15, k1},
                       {5, 10, k12}, {6, 13, k12}, {7, 16, k1}, {8, 19, true}};
        for (const auto& b : buttons) {
            vis(QStringLiteral("olButtonBar_%1").arg(b.small), b.visible);
            vis(QStringLiteral("olButtonBar_%1").arg(b.big), b.visible);
        }
        // The device's clock panels belong to monitor mode: the mode switch back to edit mode
        // refreshes both halves and must leave the edit layout (time and date hidden) in place.
        if (in.forceOnline || online) {
            vis(QStringLiteral("pnlTime"), true);
            vis(QStringLiteral("pnlDate"), true);
            if (in.forceOnline) vis(QStringLiteral("pnlModel"), true);
            st.status = in.forceOnline ? StatusLayout::MonitorForced : StatusLayout::Monitor;
        }
        vis(QStringLiteral("pnlStatus"), true);
    }

    // Only the toolbars of the chosen size get entries. Size 2 in edit mode shows toolbar_2 and
    // hides oltoolbar_2, but says nothing of toolbar_1; size 0 writes nothing at all.
    if (in.buttonSize != 0) {
        const int n = in.buttonSize;
        vis(QStringLiteral("toolbar_%1").arg(n), !online);
        vis(QStringLiteral("oltoolbar_%1").arg(n), online);
        vis(QStringLiteral("pnlDesktop"), n == 1);
    }
    return st;
}

MenuInputs CurrentMenuInputs(int editMenus, int onlineMenus, int forceOnline, int forcedVisible) {
    MenuInputs in;
    // Any nonzero flag counts as true, so -1 works as well as 1.
    in.editMenus = editMenus != 0;
    in.onlineMenus = onlineMenus != 0;
    in.forceOnline = forceOnline != 0;
    in.forcedVisible = forcedVisible != 0;
    in.online = gOnline != 0;
    in.projectOpen = !gWorkCopyPath.isEmpty();
    in.projectType = gProjectType;
    in.connected = gLinkConnected != 0;
    in.deviceKind = gDeviceKind;
    in.buttonSize = ButtonSize;
    return in;
}
