// What the editors offer the Edit menu and their popup menus: an editor that takes clipboard
// commands registers what to call under its form name, and the main window's router
// (shell/EditRouter.h) hands each command to the active child window through it.
#pragma once

#include <QString>
#include <functional>

// Edit command codes.
enum EditCode { editCut = 0, editCopy = 1, editPaste = 2, editDelete = 3, editInsert = 4 };

// What an editor offers the router: `edit` takes the command codes the routing table gives that
// form (frmSchSetup, frmYearView: 0-3; frmSSQ: 0-4), `undo` its undo.
struct EditTarget {
    std::function<void(int)> edit;
    std::function<void()> undo;
};
void RegisterEditTarget(const QString& formName, EditTarget target);
// What the form registered (empty functions when nothing).
EditTarget RegisteredEditTarget(const QString& formName);

// The power-panel editor's part in Delete: the address in its panel grid's current row ("" when
// none) and the refresh of its data controls and grids afterwards.
struct PanelEditor {
    std::function<QString()> currentAddress;
    std::function<void()> refresh;
};
void RegisterPanelEditor(PanelEditor editor);
// What the power-panel editor registered last.
const PanelEditor& RegisteredPanelEditor();
