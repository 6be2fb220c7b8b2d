#include "Ways.h"

#include "common/Keyboard.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleEditableTextInterface>
#include <QApplication>
#include <QEventLoop>
#include <QButtonGroup>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTest>

namespace ways {

namespace {

bool Exclusive(const QAbstractButton* b) { return b->autoExclusive() || (b->group() && b->group()->exclusive()); }

// Where a click changes the control: a box's or an option's mark, another button's middle.
QPoint ClickPoint(QAbstractButton* b) {
    QStyleOptionButton option;
    option.initFrom(b);
    if (qobject_cast<QCheckBox*>(b)) return b->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, b).center();
    if (qobject_cast<QRadioButton*>(b)) return b->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, b).center();
    return b->rect().center();
}

// The focus put on the control as Tab puts it there; false when it takes none.
bool Focus(QWidget* window, QWidget* control) {
    control->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    QWidget* focus = window->focusWidget();
    return focus == control || (focus && control->isAncestorOf(focus));
}

// The accessibility interface's action on the control; "" when it has the action.
QString Act(QWidget* control, const QString& action) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
    QAccessibleActionInterface* actions = iface ? iface->actionInterface() : nullptr;
    if (!actions || !actions->actionNames().contains(action))
        return QStringLiteral("the accessibility interface offers no %1 on it").arg(action);
    actions->doAction(action);
    return QString();
}

}  // namespace

const char* Name(Way way) {
    switch (way) {
    case Way::Mouse: return "the mouse";
    case Way::Keys: return "the keys";
    case Way::Accessibility: return "the accessibility interface";
    }
    return "";
}

QString Toggle(Way way, QWidget* window, QAbstractButton* b) {
    QPointer<QAbstractButton> button(b);
    const bool wasOn = b->isChecked();
    int clicks = 0, toggles = 0;
    const QMetaObject::Connection clicked = QObject::connect(b, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    const QMetaObject::Connection toggled = QObject::connect(b, &QAbstractButton::toggled, [&toggles] { ++toggles; });
    QString why;
    switch (way) {
    case Way::Mouse:
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, ClickPoint(b));
        if (clicks == 0) why = QStringLiteral("a click on it sent no click");
        break;
    case Way::Keys:
        if (!Focus(window, b)) {
            why = QStringLiteral("it takes no focus, so Space never reaches it");
            break;
        }
        keyboard::Press(window, Qt::Key_Space);
        if (clicks == 0) why = QStringLiteral("Space on it sent no click");
        break;
    case Way::Accessibility:
        why = Act(b, QAccessibleActionInterface::toggleAction());
        // An option already chosen stays chosen: Toggle leaves it as it is.
        if (why.isEmpty() && toggles == 0 && !(Exclusive(b) && wasOn)) why = QStringLiteral("Toggle did not change it");
        break;
    }
    QApplication::processEvents();
    if (button) {
        QObject::disconnect(clicked);
        QObject::disconnect(toggled);
    }
    return why;
}

QString Press(Way way, QWidget* window, QWidget* control) {
    QString why;
    switch (way) {
    case Way::Mouse:
        QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
        break;
    case Way::Keys:
        if (!Focus(window, control)) {
            why = QStringLiteral("it takes no focus, so Space never reaches it");
            break;
        }
        keyboard::Press(window, Qt::Key_Space);
        break;
    case Way::Accessibility: {
        // A button's Press clicks it as a click it sees (down, then up a moment later): what the
        // click does is done once the button comes up again, or is gone.
        QPointer<QAbstractButton> button(qobject_cast<QAbstractButton*>(control));
        why = Act(control, QAccessibleActionInterface::pressAction());
        while (why.isEmpty() && button && button->isDown()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        break;
    }
    }
    QApplication::processEvents();
    return why;
}

QString Enter(Way way, QWidget* window, QLineEdit* line, const QString& text) {
    QPointer<QLineEdit> box(line);
    QString why;
    switch (way) {
    case Way::Keys: {
        // The keys of a drop-down's or a spin box's line go to the control it is part of.
        QWidget* control = line;
        if (qobject_cast<QComboBox*>(line->parentWidget()) || qobject_cast<QAbstractSpinBox*>(line->parentWidget()))
            control = line->parentWidget();
        if (!Focus(window, control)) return QStringLiteral("it takes no focus, so no key reaches it");
        line->selectAll();
        keyboard::Type(window, text);
        break;
    }
    case Way::Mouse:
        line->selectAll();
        if (!keyboard::Drop(line, text)) why = QStringLiteral("it takes no drop");
        break;
    case Way::Accessibility: {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(line);
        QAccessibleEditableTextInterface* editable = iface ? iface->editableTextInterface() : nullptr;
        if (!editable) return QStringLiteral("the accessibility interface offers no editable text on it");
        editable->replaceText(0, static_cast<int>(line->text().size()), text);
        break;
    }
    }
    QApplication::processEvents();
    return why;
}

}  // namespace ways
