// What a user's hands do to the scene editor's controls, as events: keys into a widget, a pick from a
// combo box's drop-down by mouse, and an answer to a modal dialog once it shows.
#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QString>
#include <QTimer>

#include <functional>

#include "platform/forms.h"

inline void PressKey(QWidget* w, int key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &release);
}

// Types each character of text as a key press and release.
inline void TypeKeys(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        const int key = c.isLetter() && c.unicode() < 128 ? Qt::Key_A + (c.toUpper().unicode() - u'A')
                        : c.isDigit()                     ? Qt::Key_0 + (c.unicode() - u'0')
                        : c == QLatin1Char(' ')           ? Qt::Key_Space
                                                          : Qt::Key_unknown;
        PressKey(w, key, QString(c));
    }
}

// Opens the drop-down and clicks its item `index`, as the mouse does.
inline void PickByMouse(QComboBox* combo, int index) {
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    const QModelIndex item = view->model()->index(index, combo->modelColumn());
    view->setCurrentIndex(item);
    const QPoint at = view->visualRect(item).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &e);
    }
    if (combo->view()->isVisible()) combo->hidePopup();
}

// Runs fn once the named form is shown (a modal dialog's own loop is running then).
inline void WhenShown(const QString& name, std::function<void()> fn) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, name, fn] {
        forms::Form* form = forms::Forms::Find(name);
        if (!form || !form->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        fn();
    });
    timer->start();
}
