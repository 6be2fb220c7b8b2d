#include "platform/keys.h"

#include "platform/appfilters.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>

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

namespace {

// The line a box's text stands in.
QLineEdit* LineOf(QWidget* box) {
    if (auto* line = qobject_cast<QLineEdit*>(box)) return line;
    if (auto* combo = qobject_cast<QComboBox*>(box)) return combo->lineEdit();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(box)) return spin->findChild<QLineEdit*>();
    return nullptr;
}

// The control the keys of a line go to: the editable drop-down or the spin box it is part of (which
// hand them on to it, their own key rules first), else the line itself.
QWidget* KeyTarget(QLineEdit* line) {
    QWidget* parent = line->parentWidget();
    if (auto* combo = qobject_cast<QComboBox*>(parent); combo && combo->lineEdit() == line) return combo;
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(parent)) return spin;
    return line;
}

// A box a paste types into: one the keyboard types into now.
QWidget* TypingBox(QObject* o) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || !w->isEnabled()) return nullptr;
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) return spin->isReadOnly() ? nullptr : spin;
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && !combo->isEditable()) return nullptr;
    QLineEdit* line = LineOf(w);
    return line && !line->isReadOnly() ? w : nullptr;
}

// The key a character is typed with: its own for the Latin letters, digits and signs; for any other,
// the code a keyboard layout that has it reports (the character itself).
int KeyOf(char32_t c) {
    if (c < 128) return QChar::toUpper(c);
    return c <= 0xFFFF ? int(QChar::toUpper(c)) : int(Qt::Key_unknown);
}

class PasteTyping : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress: {
            if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) return false;
            QWidget* box = TypingBox(watched);
            if (!box) return false;
            TypeInto(box, QGuiApplication::clipboard()->text());
            return true;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Over the text chosen in the box a drop takes its place: the box's own caret, which
            // follows the pointer, would let the choice go.
            auto* line = qobject_cast<QLineEdit*>(watched);
            auto* drag = static_cast<QDropEvent*>(event);
            if (!line || !line->hasSelectedText() || !TypingBox(KeyTarget(line)) || !drag->mimeData()->hasText() || drag->source() == line)
                return false;
            const int at = line->cursorPositionAt(drag->position().toPoint());
            if (at < line->selectionStart() || at > line->selectionEnd()) return false;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* line = qobject_cast<QLineEdit*>(watched);
            auto* drop = static_cast<QDropEvent*>(event);
            // Text moved within the box by the mouse is the box's own rearranging.
            if (!line || !TypingBox(KeyTarget(line)) || !drop->mimeData()->hasText() || drop->source() == line) return false;
            const int at = line->cursorPositionAt(drop->position().toPoint());
            const bool onChosen = line->hasSelectedText() && at >= line->selectionStart() && at <= line->selectionEnd();
            QWidget* target = KeyTarget(line);
            target->setFocus(Qt::MouseFocusReason);
            if (!onChosen) line->setCursorPosition(at);
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            TypeInto(target, drop->mimeData()->text());
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* line = qobject_cast<QLineEdit*>(watched);
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (!line || mouse->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection()) return false;
            QWidget* target = KeyTarget(line);
            if (!TypingBox(target)) return false;
            target->setFocus(Qt::MouseFocusReason);
            line->setCursorPosition(line->cursorPositionAt(mouse->position().toPoint()));
            TypeInto(target, QGuiApplication::clipboard()->text(QClipboard::Selection));
            return true;
        }
        case QEvent::Show: {
            // The box's own menu: its Paste types the clipboard as its keys do.
            auto* menu = qobject_cast<QMenu*>(watched);
            auto* line = menu ? qobject_cast<QLineEdit*>(menu->parent()) : nullptr;
            if (!line || menu->objectName() != QLatin1String("qt_edit_menu") || menu->property("pasteTyped").toBool()) return false;
            menu->setProperty("pasteTyped", true);
            for (QAction* action : menu->actions()) {
                const bool paste = QObject::disconnect(action, &QAction::triggered, line, &QLineEdit::paste) ||
                                   QObject::disconnect(action, SIGNAL(triggered()), line, SLOT(paste()));
                if (!paste) continue;
                QObject::connect(action, &QAction::triggered, line, [line] {
                    if (QWidget* box = TypingBox(KeyTarget(line))) TypeInto(box, QGuiApplication::clipboard()->text());
                });
            }
            return false;
        }
        default:
            return false;
        }
    }
};

}  // namespace

void TypePastedText() { appfilters::InstallOnce<PasteTyping>(); }

void TypeInto(QWidget* box, const QString& text) {
    QPointer<QWidget> target(box);
    if (!LineOf(box)) return;
    // Every character counts (a box's own rule may read each key alone, the last one deciding), up to
    // as many as the longest text a line holds, and one more, so its refusal is heard.
    constexpr qsizetype kLongest = 32767;
    qsizetype typed = 0;
    for (const char32_t c : text.toUcs4()) {
        if (!target || typed > kLongest) return;
        if (c < 0x20 || c == 0x7F) continue;  // a line's end, a tab: no character of a box
        const QString character = QString::fromUcs4(&c, 1);
        typed += character.size();
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent key(type, KeyOf(c), Qt::NoModifier, character);
            if (target) QCoreApplication::sendEvent(target, &key);
        }
    }
}

void Beep() {
    ++gBeeps;
    QApplication::beep();
}

int BeepCount() { return gBeeps; }

}  // namespace keys
