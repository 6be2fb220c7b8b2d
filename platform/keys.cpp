#include "platform/keys.h"

#include "platform/appfilters.h"

#include <QAbstractSpinBox>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <memory>

namespace keys {

namespace {
int gBeeps = 0;
Judge* gJudge = nullptr;
int gAssistiveCalls = 0;

// An assistive technology's call, for as long as it runs.
struct AssistiveCall {
    AssistiveCall() { ++gAssistiveCalls; }
    ~AssistiveCall() { --gAssistiveCalls; }
};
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

// A line as an assistive technology reads and edits it (what Qt's own line does for it), but what
// the technology puts into it (a screen reader's or a voice control's text, through the bus's
// editable text) is put into it as a paste is: judged whole by the judge (Judge), then typed, the
// box's key rules judging each character. Qt's own would write the text past every rule of the box.
class TypedLineAccessible : public QAccessibleWidget, public QAccessibleTextInterface, public QAccessibleEditableTextInterface {
public:
    explicit TypedLineAccessible(QLineEdit* line) : QAccessibleWidget(line, QAccessible::EditableText) {}

    QLineEdit* Line() const { return static_cast<QLineEdit*>(object()); }
    bool Hidden() const { return Line()->echoMode() != QLineEdit::Normal; }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override {
        QString str;
        if (t == QAccessible::Value) str = Hidden() ? Line()->displayText() : Line()->text();
        if (str.isEmpty()) str = QAccessibleWidget::text(t);
        if (str.isEmpty() && t == QAccessible::Description) str = Line()->placeholderText();
        return str;
    }
    void setText(QAccessible::Text t, const QString& text) override {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, text);
            return;
        }
        replaceText(0, characterCount(), text);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (Line()->isReadOnly()) state.readOnly = true;
        else state.editable = true;
        if (Hidden()) state.passwordEdit = true;
        state.selectableText = true;
        return state;
    }

    // The text's reading.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || !Line()->hasSelectedText()) return;
        *startOffset = Line()->selectionStart();
        *endOffset = Line()->selectionEnd();
    }
    int selectionCount() const override { return Line()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0) Line()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex == 0) Line()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return Line()->cursorPosition(); }
    void setCursorPosition(int position) override { Line()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override {
        if (startOffset > endOffset || Hidden()) return QString();
        return Line()->text().mid(startOffset, endOffset - startOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset, int* endOffset) const override {
        if (Hidden()) return Nothing(startOffset, endOffset);
        return QAccessibleTextInterface::textBeforeOffset(offset, type, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset, int* endOffset) const override {
        if (Hidden()) return Nothing(startOffset, endOffset);
        return QAccessibleTextInterface::textAfterOffset(offset, type, startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset, int* endOffset) const override {
        if (Hidden()) return Nothing(startOffset, endOffset);
        return QAccessibleTextInterface::textAtOffset(offset, type, startOffset, endOffset);
    }
    int characterCount() const override { return static_cast<int>(Line()->text().size()); }
    QRect characterRect(int offset) const override {
        const QLineEdit* line = Line();
        const QRect inside = line->contentsRect();
        const QFontMetrics metrics = line->fontMetrics();
        const QString shown = line->displayText();
        const int x = inside.left() + metrics.horizontalAdvance(shown.left(offset));
        const int width = offset < shown.size() ? metrics.horizontalAdvance(shown.at(offset)) : 0;
        return QRect(line->mapToGlobal(QPoint(x, inside.top())), QSize(width, inside.height()));
    }
    int offsetAtPoint(const QPoint& point) const override { return Line()->cursorPositionAt(Line()->mapFromGlobal(point)); }
    void scrollToSubstring(int startIndex, int endIndex) override {
        Line()->setCursorPosition(endIndex);
        Line()->setCursorPosition(startIndex);
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;  // a line's text has no attributes of its own
        return QString();
    }

    // The text's editing: typed, in the place it is put.
    void deleteText(int startOffset, int endOffset) override {
        if (!Editable() || endOffset <= startOffset) return;
        Line()->setSelection(startOffset, endOffset - startOffset);
        Line()->del();  // rubbed out, as Delete does
    }
    void insertText(int offset, const QString& text) override {
        if (!Editable()) return;
        Line()->setCursorPosition(offset);
        TypeHere(text);
    }
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        if (!Editable()) return;
        Line()->setSelection(startOffset, endOffset - startOffset);
        TypeHere(text);
    }

private:
    static QString Nothing(int* startOffset, int* endOffset) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    bool Editable() const { return Line()->isEnabled() && !Line()->isReadOnly(); }
    // The box takes the focus first (keeping the place just chosen), so that leaving it judges what
    // was typed as leaving it after the keys does.
    void TypeHere(const QString& text) {
        const AssistiveCall call;
        QLineEdit* line = Line();
        QWidget* box = KeyTarget(line);
        if (!box->hasFocus() && !line->hasFocus()) {
            const int start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
            const int length = line->hasSelectedText() ? int(line->selectedText().size()) : 0;
            box->setFocus(Qt::OtherFocusReason);
            if (length > 0) line->setSelection(start, length);
            else line->setCursorPosition(start);
        }
        TypeInto(box, text);
    }
};

// A push button as an assistive technology reads and presses it (what Qt's own reading does: its
// caption as its name, checkable as a check box, its menu shown by its press), but its press asks the
// press judge first: a screen reader's press moves no focus, so nothing else would judge what the
// box it was typed into holds before the button acts on it.
class JudgedButtonAccessible : public QAccessibleWidget {
public:
    explicit JudgedButtonAccessible(QPushButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QPushButton* Button() const { return static_cast<QPushButton*>(object()); }

    QAccessible::Role role() const override {
        if (Button()->menu()) return QAccessible::ButtonMenu;
        if (Button()->isCheckable()) return Button()->autoExclusive() ? QAccessible::RadioButton : QAccessible::CheckBox;
        return QAccessible::Button;
    }
    QString text(QAccessible::Text t) const override {
        QString str;
        if (t == QAccessible::Accelerator) {
            str = Button()->isDefault() ? QKeySequence(Qt::Key_Enter).toString(QKeySequence::NativeText) : HotKey(Button()->text());
        } else if (t == QAccessible::Name) {
            str = Button()->accessibleName();
            if (str.isEmpty()) str = WithoutUnderline(Button()->text());
        }
        if (str.isEmpty()) str = QAccessibleWidget::text(t);
        return str;
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (Button()->isCheckable()) state.checkable = true;
        if (Button()->isChecked()) state.checked = true;
        if (Button()->isDown()) state.pressed = true;
        if (Button()->isDefault()) state.defaultButton = true;
        if (Button()->menu()) state.hasPopup = true;
        return state;
    }
    QStringList actionNames() const override {
        QStringList names;
        if (widget()->isEnabled()) {
            switch (role()) {
            case QAccessible::ButtonMenu:
                names << showMenuAction();
                break;
            case QAccessible::RadioButton:
                names << toggleAction();
                break;
            default:
                if (Button()->isCheckable()) names << toggleAction();
                names << pressAction();
                break;
            }
        }
        names << QAccessibleWidget::actionNames();
        return names;
    }
    void doAction(const QString& action) override {
        if (!widget()->isEnabled()) return;
        if (action == pressAction() || action == showMenuAction()) {
            const QPointer<QPushButton> button = Button();
            const AssistiveCall call;
            if (gJudge && !gJudge->Press(button)) return;
            if (!button || !button->isEnabled()) return;
            if (button->menu()) button->showMenu();
            else button->animateClick();
        } else if (action == toggleAction()) {
            Button()->toggle();
        } else {
            QAccessibleWidget::doAction(action);
        }
    }
    QStringList keyBindingsForAction(const QString& action) const override {
        if (action == pressAction()) return {Button()->shortcut().toString()};
        return {};
    }

private:
    // The caption as it reads: its underline marks gone ("&&" is an ampersand).
    static QString WithoutUnderline(const QString& text) {
        QString out;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i) == QLatin1Char('&') && i + 1 < text.size()) ++i;
            out += text.at(i);
        }
        return out;
    }
    // The underlined letter's keys ("Alt+D"), or "".
    static QString HotKey(const QString& text) {
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text.at(i) != QLatin1Char('&')) continue;
            if (text.at(i + 1) == QLatin1Char('&')) {
                ++i;
                continue;
            }
            return QKeySequence(Qt::ALT).toString(QKeySequence::NativeText) + text.at(i + 1).toUpper();
        }
        return QString();
    }
};

// A spin box as an assistive technology reads and sets it (what Qt's own does: its number as its
// value and range, its line's text as its text), but a number set through its value (a screen
// reader's own number box) is put as that number typed over the box's text, and its text through its
// line's editable text above: judged whole by the judge, as a paste is. Qt's own would pull a number
// past the box's range back into it without a word (500 in a box of at most 59 becomes 59), and write
// a text past the judge.
class JudgedSpinBoxAccessible : public QAccessibleWidget,
                                public QAccessibleValueInterface,
                                public QAccessibleTextInterface,
                                public QAccessibleEditableTextInterface {
public:
    explicit JudgedSpinBoxAccessible(QAbstractSpinBox* spin) : QAccessibleWidget(spin, QAccessible::SpinBox) {}

    QAbstractSpinBox* Spin() const { return static_cast<QAbstractSpinBox*>(object()); }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return Spin()->text();
        return QAccessibleWidget::text(t);
    }

    // The number.
    QVariant currentValue() const override { return Spin()->property("value"); }
    QVariant maximumValue() const override { return Spin()->property("maximum"); }
    QVariant minimumValue() const override { return Spin()->property("minimum"); }
    QVariant minimumStepSize() const override { return Spin()->property("stepSize"); }
    void setCurrentValue(const QVariant& value) override {
        QAbstractSpinBox* spin = Spin();
        QLineEdit* line = LineOf(spin);
        if (!line || !spin->isEnabled() || spin->isReadOnly()) return;
        // The number as its digits and point, every digit of it: 1e300 is a number past the box's most,
        // never a text of letters.
        bool number = false;
        const double v = value.toDouble(&number);
        const QString text = number ? QString::number(v, 'f', QLocale::FloatingPointShortest) : value.toString();
        const AssistiveCall call;
        const QPointer<QAbstractSpinBox> guard(spin);
        if (!spin->hasFocus()) spin->setFocus(Qt::OtherFocusReason);
        line->selectAll();
        TypeInto(spin, text);
        // Taken: the box's number is that of its text now, as leaving it would make it.
        if (guard && guard->hasAcceptableInput()) guard->interpretText();
    }

    // The text: its line's, as the line's own reading and editing above give it.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        Text()->selection(selectionIndex, startOffset, endOffset);
    }
    int selectionCount() const override { return Text()->selectionCount(); }
    void addSelection(int startOffset, int endOffset) override { Text()->addSelection(startOffset, endOffset); }
    void removeSelection(int selectionIndex) override { Text()->removeSelection(selectionIndex); }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        Text()->setSelection(selectionIndex, startOffset, endOffset);
    }
    int cursorPosition() const override { return Text()->cursorPosition(); }
    void setCursorPosition(int position) override { Text()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override { return Text()->text(startOffset, endOffset); }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset, int* endOffset) const override {
        return Text()->textBeforeOffset(offset, type, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset, int* endOffset) const override {
        return Text()->textAfterOffset(offset, type, startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset, int* endOffset) const override {
        return Text()->textAtOffset(offset, type, startOffset, endOffset);
    }
    int characterCount() const override { return Text()->characterCount(); }
    QRect characterRect(int offset) const override { return Text()->characterRect(offset); }
    int offsetAtPoint(const QPoint& point) const override { return Text()->offsetAtPoint(point); }
    void scrollToSubstring(int startIndex, int endIndex) override { Text()->scrollToSubstring(startIndex, endIndex); }
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        return Text()->attributes(offset, startOffset, endOffset);
    }
    void deleteText(int startOffset, int endOffset) override { Edit()->deleteText(startOffset, endOffset); }
    void insertText(int offset, const QString& text) override { Edit()->insertText(offset, text); }
    void replaceText(int startOffset, int endOffset, const QString& text) override { Edit()->replaceText(startOffset, endOffset, text); }

private:
    // Its line's reading and editing, as above (kept with the box's, as Qt keeps its own).
    TypedLineAccessible* Line() const {
        if (!line_) line_ = std::make_unique<TypedLineAccessible>(LineOf(Spin()));
        return line_.get();
    }
    QAccessibleTextInterface* Text() const { return Line(); }
    QAccessibleEditableTextInterface* Edit() const { return Line(); }

    mutable std::unique_ptr<TypedLineAccessible> line_;
};

QAccessibleInterface* JudgedSpinBoxFactory(const QString& className, QObject* object) {
    auto* spin = qobject_cast<QAbstractSpinBox*>(object);
    if (!spin || !LineOf(spin) || (className != QLatin1String("QSpinBox") && className != QLatin1String("QDoubleSpinBox"))) return nullptr;
    return new JudgedSpinBoxAccessible(spin);
}

QAccessibleInterface* JudgedButtonFactory(const QString& className, QObject* object) {
    auto* button = qobject_cast<QPushButton*>(object);
    if (!button || className != QLatin1String("QPushButton")) return nullptr;
    return new JudgedButtonAccessible(button);
}

QAccessibleInterface* TypedLineFactory(const QString& className, QObject* object) {
    auto* line = qobject_cast<QLineEdit*>(object);
    if (!line || className != QLatin1String("QLineEdit")) return nullptr;
    return new TypedLineAccessible(line);
}

}  // namespace

void TypePastedText() {
    static const bool accessible = [] {
        QAccessible::installFactory(TypedLineFactory);
        QAccessible::installFactory(JudgedButtonFactory);
        QAccessible::installFactory(JudgedSpinBoxFactory);
        return true;
    }();
    (void)accessible;
    appfilters::InstallOnce<PasteTyping>();
}

bool InAssistiveCall() { return gAssistiveCalls > 0; }

void JudgeBy(Judge* judge) { gJudge = judge; }

namespace {

void TypeKeys(QWidget* box, const QString& text) {
    QPointer<QWidget> target(box);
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

}  // namespace

void TypeInto(QWidget* box, const QString& text) {
    if (!LineOf(box)) return;
    if (!gJudge) {
        TypeKeys(box, text);
        return;
    }
    const QPointer<QWidget> target(box);
    gJudge->Put(box, text, [target, text] {
        if (target) TypeKeys(target, text);
    });
}

void Beep() {
    ++gBeeps;
    QApplication::beep();
}

int BeepCount() { return gBeeps; }

}  // namespace keys
