// Which commands of the main window are offered: the state of its menu items, toolbar buttons,
// overlays and status panels as a pure function of the mode, the open project, the project kind,
// the link, the device kind and the toolbar preference. ShowMenus applies it to the widgets.
#pragma once

#include <QMap>
#include <QString>
#include <optional>

struct MenuInputs {
    // The four flags of ShowMenus.
    bool editMenus = false;
    bool onlineMenus = false;
    bool forceOnline = false;
    bool forcedVisible = false;
    // The globals it reads.
    bool online = false;       // gOnline
    bool projectOpen = false;  // gWorkCopyPath != ""
    int projectType = 0;       // gProjectType
    bool connected = false;    // gLinkConnected
    int deviceKind = 0;        // gDeviceKind
    int buttonSize = 0;        // ButtonSize
};

// One control's properties to set; an empty optional leaves the property as it is.
struct ControlState {
    std::optional<bool> visible;
    std::optional<bool> enabled;
    bool operator==(const ControlState&) const = default;
};

enum class StatusLayout {
    Unchanged,
    Edit,           // pnlStatus spans the bar; time and date hidden
    Monitor,        // message, time and date right-aligned; pnlModel left as it is
    MonitorForced,  // the same with pnlModel placed and shown
};

struct MenuState {
    // By control name: menu items and menus ("fSave", "mnuView"), toolbar buttons ("ButtonBar_4"),
    // toolbars and overlays ("toolbar_1", "imgDisabledolButtons_2"), panels ("pnlTime").
    QMap<QString, ControlState> controls;
    StatusLayout status = StatusLayout::Unchanged;

    std::optional<bool> Visible(const QString& name) const;
    std::optional<bool> Enabled(const QString& name) const;
};

MenuState ComputeMenuState(const MenuInputs& in);

// The current globals as inputs, with the given flags.
MenuInputs CurrentMenuInputs(int editMenus, int onlineMenus, int forceOnline, int forcedVisible);

// The sixteen link items of the Programmer menu, in the order they are set.
extern const char* const kLinkItems[16];
