/*
 * Drives widgets with made-up key, clipboard and drag events, sent straight to the widget rather
 * than through the desktop. Key events go to whatever Target finds at that moment, so focus must
 * be set before the call. Drop takes its widget directly and ignores focus.
 */
#include "common/Keyboard.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QWidget>

namespace keyboard {

// A window's own focusWidget is the child that last got focus in it, so this works even while the
// window is not active. A null window means the application's focus widget, and the result may
// then be null.
QWidget* Target(QWidget* window) {
    QWidget* w = window ? window->focusWidget() : QApplication::focusWidget();
    return w ? w : window;
}

void Press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(Target(window), key, modifiers);
}

void Down(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers) { QTest::keyPress(Target(window), key, modifiers); }

void Up(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers) { QTest::keyRelease(Target(window), key, modifiers); }

void Type(QWidget* window, const QString& text) {
    // The target is looked up again for each character, so typing follows a focus that moves
    // midway.
    for (const QChar c : text) {
        const char ascii = c.toLatin1();
        // toLatin1 gives 0 outside Latin-1: U+06F5 goes to the other branch with key 0x6F5.
        if (ascii) {
            QTest::keyClick(Target(window), ascii);
        } else {
            // A character of no Latin-1 key (a Persian digit): the key a desktop's layout reports
            // for it is its character.
            const auto key = static_cast<Qt::Key>(c.toUpper().unicode());
            QTest::sendKeyEvent(QTest::Press, Target(window), key, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, Target(window), key, QString(c), Qt::NoModifier);
        }
    }
}

void Paste(QWidget* window, const QString& text) {
    QApplication::clipboard()->setText(text);
    QTest::keyClick(Target(window), Qt::Key_V, Qt::ControlModifier);
}

bool Drop(QWidget* box, const QString& text) {
    auto* line = qobject_cast<QLineEdit*>(box);
    if (!line) line = box->findChild<QLineEdit*>();
    if (!line || !line->acceptDrops()) return false;
    QMimeData data;
    data.setText(text);
    const QPointF at = QRectF(line->rect()).center();
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(line, &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(line, &move);
    // The line's answer to the move decides whether the drop is sent.
    if (!move.isAccepted()) return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(line, &drop);
    return true;
}

}  // namespace keyboard
