#include "platform/AccessibleRole.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace forms {

namespace {

const char kGiven[] = "accessibleRoleGiven";  // the property that marks a control with a role given

enum class StateKind { None, Checked, Selected };

StateKind KindOf(QAccessible::Role role) {
    switch (role) {
    case QAccessible::RadioButton:
    case QAccessible::CheckBox:
        return StateKind::Checked;
    case QAccessible::Cell:
    case QAccessible::ListItem:
    case QAccessible::TreeItem:
    case QAccessible::ColumnHeader:
    case QAccessible::RowHeader:
    case QAccessible::PageTab:
        return StateKind::Selected;
    default:
        return StateKind::None;
    }
}

// What a control was given, kept by the control itself (a child of it); it watches the control's
// drawing, which follows every change the user sees, and tells the bus when the state it last told
// no longer holds.
class Given : public QObject {
public:
    Given(QWidget* control, QAccessible::Role role, AccessibleOn on, Qt::Key press)
        : QObject(control), role_(role), on_(std::move(on)), press_(press) {
        setObjectName(QLatin1String(kGiven));
        told_ = On();
        control->installEventFilter(this);
    }
    void Set(QAccessible::Role role, AccessibleOn on, Qt::Key press) {
        role_ = role;
        on_ = std::move(on);
        press_ = press;
        told_ = On();
    }
    QAccessible::Role Role() const { return role_; }
    Qt::Key Press() const { return press_; }
    bool On() const { return on_ && on_(static_cast<const QWidget*>(parent())); }
    // The state the control has: none without `on`.
    StateKind Kind() const { return on_ ? KindOf(role_) : StateKind::None; }

    static Given* Of(const QObject* control) {
        if (!control || !control->property(kGiven).toBool()) return nullptr;
        for (QObject* child : control->children())
            if (auto* given = dynamic_cast<Given*>(child)) return given;
        return nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || watched != parent() || Kind() == StateKind::None) return false;
        const bool now = On();
        if (now == told_) return false;
        told_ = now;
        if (!QAccessible::isActive()) return false;
        if (Kind() == StateKind::Checked) {
            QAccessible::State changed;
            changed.checked = true;
            QAccessibleStateChangeEvent tell(watched, changed);
            QAccessible::updateAccessibility(&tell);
        } else {
            // The bus hears an object's own selection from a selection event, not a state change.
            QAccessibleEvent tell(watched, QAccessible::Selection);
            QAccessible::updateAccessibility(&tell);
        }
        return false;
    }

private:
    QAccessible::Role role_;
    AccessibleOn on_;
    Qt::Key press_;
    bool told_ = false;
};

// A label's text as it reads: its underline marks gone ("&&" is an ampersand).
QString Plain(QString caption) {
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return caption.trimmed();
}

class ActingControl : public QAccessibleWidget {
public:
    ActingControl(QWidget* control, Given* given) : QAccessibleWidget(control, given->Role()), given_(given) {}

    QAccessible::Role role() const override { return given_ ? given_->Role() : QAccessibleWidget::role(); }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (!given_) return s;
        switch (given_->Kind()) {
        case StateKind::Checked:
            s.checkable = true;
            s.checked = given_->On();
            break;
        case StateKind::Selected:
            s.selectable = true;
            s.selected = given_->On();
            break;
        case StateKind::None:
            break;
        }
        return s;
    }

    QString text(QAccessible::Text t) const override {
        QString s = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && s.isEmpty())
            if (const auto* label = qobject_cast<const QLabel*>(widget())) s = Plain(label->text());
        return s;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (widget()->isEnabled()) names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& action) override {
        if (action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        if (!widget()->isEnabled() || !given_) return;
        const Qt::Key key = given_->Press();
        const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : key == Qt::Key_Return ? QStringLiteral("\r") : QString();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(widget(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(widget(), &release);
    }

    QStringList keyBindingsForAction(const QString& action) const override {
        if (action == pressAction() && given_) return {QKeySequence(given_->Press()).toString(QKeySequence::NativeText)};
        return QAccessibleWidget::keyBindingsForAction(action);
    }

private:
    QPointer<Given> given_;
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    Given* given = Given::Of(object);
    return given ? new ActingControl(static_cast<QWidget*>(object), given) : nullptr;
}

// A window made from a plain widget, read as a window: its role follows what it is while it is read
// (a form's window turns modal while it is shown modal, and back).
class PlainWindow : public QAccessibleWidget {
public:
    explicit PlainWindow(QWidget* window) : QAccessibleWidget(window) {}

    QAccessible::Role role() const override {
        const QWidget* w = widget();
        if (!w->isWindow()) return QAccessibleWidget::role();
        return w->windowType() == Qt::Dialog || w->isModal() ? QAccessible::Dialog : QAccessible::Window;
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (widget()->isWindow()) s.modal = widget()->isModal();
        return s;
    }
};

// Qt asks for each class of the object in turn, the object's own first: a form is taken at its own
// class, a plain widget at QWidget's (Qt comes that far only with no reading of its own for the
// object's classes) while it is a window.
QAccessibleInterface* WindowFactory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    auto* w = static_cast<QWidget*>(object);
    const bool form = object->inherits("forms::Form") && className == QLatin1String(object->metaObject()->className());
    const bool plain = className == QLatin1String("QWidget") && w->isWindow();
    return form || plain ? new PlainWindow(w) : nullptr;
}

}  // namespace

void ReadWindowsAsWindows() {
    static const bool installed = (QAccessible::installFactory(&WindowFactory), true);
    (void)installed;
}

void SetAccessibleRole(QWidget* control, QAccessible::Role role, AccessibleOn on, Qt::Key press) {
    if (!control) return;
    static const bool installed = (QAccessible::installFactory(&Factory), true);
    (void)installed;
    if (Given* given = Given::Of(control)) {
        given->Set(role, std::move(on), press);
    } else {
        new Given(control, role, std::move(on), press);
        control->setProperty(kGiven, true);
    }
    // The control may have been read already (as what it is built from, a screen reader listening
    // while it was made): that reading goes, and the next one is the role's.
    QAccessibleInterface* was = QAccessible::queryAccessibleInterface(control);
    if (was && !dynamic_cast<ActingControl*>(was)) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(was));
}

}  // namespace forms
