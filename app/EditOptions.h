// The Edit menu and the editors' popup menu hand each command to the active child window by its
// form name. Editors that take clipboard commands register what to call.
#pragma once

#include <QString>
#include <functional>

namespace forms { class Form; }

// Edit command codes.
enum EditCode { editCut = 0, editCopy = 1, editPaste = 2, editDelete = 3, editInsert = 4 };

// What an editor offers the router: `edit` takes the command codes the routing table gives that
// form (frmSchSetup, frmYearView: 0-3; frmSSQ: 0-4), `undo` its undo.
struct EditTarget {
    std::function<void(int)> edit;
    std::function<void()> undo;
};
void RegisterEditTarget(const QString& formName, EditTarget target);

// The power-panel editor's part in Delete: the address in its panel grid's current row ("" when
// none) and the refresh of its data controls and grids afterwards.
struct PanelEditor {
    std::function<QString()> currentAddress;
    std::function<void()> refresh;
};
void RegisterPanelEditor(PanelEditor editor);

// Carries out edit command `index` on the form. Throws when there is no form to edit.
void EditMenu(int index, forms::Form* frm);
// The Undo routing. Throws when there is no form.
void EditUndo(forms::Form* frm);

// Delete in a form with no editing of its own: the focused text box loses its selection, or the
// character after the caret.
void DeleteInTextBox(forms::Form* frm);
// Delete in the power-panel editor.
void DeletePanel();
