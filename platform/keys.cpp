#include "platform/keys.h"

#include <QApplication>
#include <QKeyEvent>

namespace keys {

namespace {
int gBeeps = 0;
}

QChar TypedCharacter(const QKeyEvent* key) {
    if (!key) return {};
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return {};
    const QString text = key->text();
    if (text.isEmpty()) return {};
    const QChar c = text.front();
    // Control characters: Tab, Enter, Escape, Backspace, Delete and the Ctrl combinations some
    // platforms report without the modifier.
    if (c.unicode() < 32 || c.unicode() == 127) return {};
    return c;
}

bool IsFocusMove(const QKeyEvent* key) {
    if (!key || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
    return key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
}

bool IsInsertKey(const QKeyEvent* key) {
    if (!key || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    return key->key() == Qt::Key_Insert || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

void Beep() {
    ++gBeeps;
    QApplication::beep();
}

int BeepCount() { return gBeeps; }

}  // namespace keys
