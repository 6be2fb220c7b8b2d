/*
 * Turns an Edit menu command number into a call on the given form. The year view, frmSSQ and
 * frmSchSetup are served by callbacks looked up by form name; other forms answer only to
 * editDelete, which deletes a panel in frmLoadSchedule and text in the focused box elsewhere. A
 * null form throws in the two menu entry points, while an index out of range or an unset callback
 * does nothing.
 */
#include "shell/EditRouter.h"

#include "platform/forms.h"
#include "platform/jet/jet.h"
#include "platform/ui.h"
#include "project/ProjectGlobals.h"
#include "setup/PanelService.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <stdexcept>

namespace {

void Edit(const QString& form, int code) {
    const EditTarget target = RegisteredEditTarget(form);
    if (target.edit) target.edit(code);
}

}  // namespace

void EditMenu(int index, forms::Form* frm) {
    if (!frm) throw std::runtime_error("no form to edit");
    const QString name = frm->FormName();
    if (index < 0 || index > 4) return;
    if (name == QLatin1String("frmYearView")) {
        // Index 4 passes the range check above but stops here: this form's branch has already
        // matched, so the command does not fall through to the text box delete either.
        if (index <= 3) Edit(name, index);
    } else if (name == QLatin1String("frmSSQ") || name == QLatin1String("frmSchSetup")) {
        Edit(name, index);
    } else if (index == editDelete) {
        if (name == QLatin1String("frmLoadSchedule")) DeletePanel();
        else DeleteInTextBox(frm);
    }
}

void EditUndo(forms::Form* frm) {
    if (!frm) throw std::runtime_error("no form to undo");
    const QString name = frm->FormName();
    if (name != QLatin1String("frmSchSetup") && name != QLatin1String("frmYearView") && name != QLatin1String("frmSSQ"))
        return;
    const EditTarget target = RegisteredEditTarget(name);
    if (target.undo) target.undo();
}

void DeleteInTextBox(forms::Form* frm) {
    QWidget* focus = QApplication::focusWidget();
    // isAncestorOf is false for the form itself and for widgets of other windows, so a focus
    // outside this form's children leaves all text alone.
    if (!focus || !frm || !frm->isAncestorOf(focus)) return;
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        if (line->hasSelectedText()) {
            line->del();
        } else if (line->cursorPosition() < line->text().size()) {
            line->del();
        }
        return;
    }
    QTextCursor cursor;
    if (auto* text = qobject_cast<QTextEdit*>(focus)) {
        cursor = text->textCursor();
        if (cursor.hasSelection() || !cursor.atEnd()) cursor.deleteChar();
        // textCursor() returns a copy. Deleting through it edits the document, and setting it back
        // gives the widget the caret and cleared selection that result.
        text->setTextCursor(cursor);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
        cursor = plain->textCursor();
        if (cursor.hasSelection() || !cursor.atEnd()) cursor.deleteChar();
        plain->setTextCursor(cursor);
    }
}

void DeletePanel() {
    const PanelEditor& editor = RegisteredPanelEditor();
    if (!editor.currentAddress) return;
    const QString address = editor.currentAddress().trimmed();
    if (address.isEmpty()) return;
    if (ui::MsgBox(QStringLiteral("Do you really want to delete this panel and all its dimmers from the system?"),
                   ui::vbYesNo) != ui::vbYes)
        return;
    // The address is a grid cell: it goes to the database as a number, never as SQL text.
    bool ok = false;
    // The whole text has to be a number: "12a" leaves ok false and throws before the database is
    // touched.
    const int panel = address.toInt(&ok);
    if (!ok) throw std::runtime_error("panel address is not a number");
    // The panel window's own deletion: both tables or neither, the project marked changed, and a
    // refusal said in words (the project then counts as unsaved too).
    try {
        // Only vb::Error becomes a message; other exceptions leave this function. The refresh
        // below runs only after a deletion that succeeded.
        DeletePanelAndCircuits(gProjectDB, panel);
    } catch (const vb::Error& e) {
        ShowRefusal(QStringLiteral("The panel could not be deleted"), e);
        return;
    }
    if (editor.refresh) editor.refresh();
}
