#include "shell/KeyFilter.h"

#include "platform/keys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

KeyFilter::KeyFilter(QLineEdit* box, const QString& allowed, bool passAll)
    : QObject(box), allowed_(allowed), passAll_(passAll) {
    box->installEventFilter(this);
}

bool KeyFilter::Passes(const QString& typed) const {
    if (passAll_ || typed.isEmpty()) return true;
    const QChar c = typed.front();
    if (c.unicode() < 32) return true;  // Enter, Backspace, line feed and other control keys
    return allowed_.contains(c);
}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !Passes(key->text())) {
            keys::Beep();  // refused as it is typed, with the beep every refused key gives
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

namespace {
class SelectAll : public QObject {
public:
    explicit SelectAll(QLineEdit* box) : QObject(box) { box->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            QPointer<QLineEdit> box = qobject_cast<QLineEdit*>(watched);
            // After the focus change settles, or the click that gave the focus would move the caret.
            QTimer::singleShot(0, box, [box] {
                if (box) box->selectAll();
            });
        }
        return QObject::eventFilter(watched, event);
    }
};
}  // namespace

void SelectAllOnFocus(QLineEdit* box) { new SelectAll(box); }
