// The Edit menu's routing: the main window's Edit menu and the editors' popup menu hand each command
// to the active child window by its form name, through what the editors registered
// (app/EditOptions.h).
#pragma once

#include "app/EditOptions.h"

namespace forms { class Form; }

// Carries out edit command `index` on the form. Throws when there is no form to edit.
void EditMenu(int index, forms::Form* frm);
// The Undo routing. Throws when there is no form.
void EditUndo(forms::Form* frm);

// Delete in a form with no editing of its own: the focused text box loses its selection, or the
// character after the caret.
void DeleteInTextBox(forms::Form* frm);
// Delete in the power-panel editor.
void DeletePanel();
