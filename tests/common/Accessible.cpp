#include "common/Accessible.h"

#include "platform/mnemonics.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QSet>
#include <QTabBar>
#include <QTextEdit>
#include <QTableView>
#include <QTreeView>

namespace accessible {

namespace {

// A caption as it reads: its underline marks gone ("&&" is an ampersand).
QString Plain(const QString& caption) {
    QString t = caption;
    t.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    t.remove(QLatin1Char('&'));
    t.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return t.trimmed();
}

bool SaysSomething(const QString& name) {
    return std::any_of(name.begin(), name.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

QString Describe(const QObject* o) {
    if (!o) return QStringLiteral("(item)");
    QString name = o->objectName();
    if (name.isEmpty() && o->parent()) name = o->parent()->objectName() + QStringLiteral(" > ");
    return name + QStringLiteral(" (") + QLatin1String(o->metaObject()->className()) + QLatin1Char(')');
}

// The text of the label that names w as Qt's accessibility looks for it: a label beside it (the
// same parent) whose buddy it is.
QString BuddyText(const QWidget* w) {
    const QWidget* parent = w->parentWidget();
    if (!parent) return {};
    for (const QObject* o : parent->children())
        if (const auto* label = qobject_cast<const QLabel*>(o); label && label->buddy() == w) return label->text();
    return {};
}

bool TakesFocus(const QWidget* w) { return w->focusPolicy() != Qt::NoFocus; }

// True when w is the only control of its frame that takes the focus.
bool OnlyControlIn(const QWidget* w, const QGroupBox* frame) {
    for (const QWidget* other : frame->findChildren<QWidget*>()) {
        if (other == w || w->isAncestorOf(other) || !TakesFocus(other) || !other->isVisibleTo(frame)) continue;
        bool part = false;  // a part of another control (its line, its scroll bar)
        for (const QWidget* p = other->parentWidget(); p && p != frame; p = p->parentWidget()) part = part || TakesFocus(p);
        if (!part) return false;
    }
    return true;
}

// Each column a grid shows has a heading, and each picture a cell shows a text.
void CheckColumns(QAbstractItemView* view, QStringList& out) {
    const QAbstractItemModel* model = view->model();
    if (!model) return;
    QHeaderView* header = nullptr;
    if (auto* table = qobject_cast<QTableView*>(view)) header = table->horizontalHeader();
    else if (auto* tree = qobject_cast<QTreeView*>(view)) header = tree->header();
    if (!header) return;
    int shown = 0;
    for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) shown += header->isSectionHidden(column) ? 0 : 1;
    // A list of one column needs no heading; cells of more columns are read with theirs.
    if (header->isHidden()) {
        if (shown > 1) out << Describe(view) + QStringLiteral(" shows %1 columns without headings").arg(shown);
        return;
    }
    for (int column = 0; column < model->columnCount(); ++column) {
        if (header->isSectionHidden(column)) continue;
        QString heading = model->headerData(column, Qt::Horizontal, Qt::AccessibleTextRole).toString();
        if (heading.isEmpty()) heading = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        if (!SaysSomething(heading))
            out << Describe(view) + QStringLiteral(" column %1 has no heading").arg(column);
    }
    // A cell that shows a picture, or a box the user does not tick through the grid itself (whose
    // state the bus would tell), is read by a text of its own.
    for (int column = 0; column < model->columnCount(); ++column) {
        if (header->isSectionHidden(column)) continue;
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < model->rowCount(root); ++row) {
            const QModelIndex cell = model->index(row, column, root);
            const bool box = model->data(cell, Qt::CheckStateRole).isValid() && !(model->flags(cell) & Qt::ItemIsUserCheckable);
            if (model->data(cell, Qt::DecorationRole).isNull() && !box) continue;
            if (SaysSomething(model->data(cell, Qt::AccessibleTextRole).toString()) || SaysSomething(model->data(cell).toString())) continue;
            out << Describe(view) + QStringLiteral(" column %1 shows pictures or boxes without a text").arg(column);
            break;
        }
    }
}

// What the bus tells of a window: the focusable objects without a name, and those read as what
// they are not (a control that takes the focus read as a label or a frame; an option button or a
// box without its checked state, a cell or an entry without its selected state).
struct Reading {
    QStringList unnamed;
    QStringList misread;
    QSet<const QObject*> seen;  // the widgets read
};

QString RoleName(QAccessible::Role role) {
    switch (role) {
    case QAccessible::StaticText: return QStringLiteral("label");
    case QAccessible::Border: return QStringLiteral("frame");
    case QAccessible::Client: return QStringLiteral("filler");
    case QAccessible::Pane: return QStringLiteral("panel");
    case QAccessible::Grouping: return QStringLiteral("group");
    case QAccessible::Graphic: return QStringLiteral("image");
    case QAccessible::Separator: return QStringLiteral("separator");
    case QAccessible::Whitespace: return QStringLiteral("white space");
    case QAccessible::Indicator: return QStringLiteral("indicator");
    case QAccessible::Animation: return QStringLiteral("animation");
    case QAccessible::ToolTip: return QStringLiteral("tool tip");
    case QAccessible::Window: return QStringLiteral("frame");
    case QAccessible::Dialog: return QStringLiteral("dialog");
    default: return QStringLiteral("role %1").arg(static_cast<int>(role));
    }
}

// Roles that say nothing is done here: what the user reads or looks at, or what holds controls.
bool Passive(QAccessible::Role role) {
    switch (role) {
    case QAccessible::StaticText:
    case QAccessible::Border:
    case QAccessible::Client:
    case QAccessible::Pane:
    case QAccessible::Grouping:
    case QAccessible::Graphic:
    case QAccessible::Separator:
    case QAccessible::Whitespace:
    case QAccessible::Indicator:
    case QAccessible::Animation:
    case QAccessible::ToolTip:
        return true;
    default:
        return false;
    }
}

bool HoldsControls(const QWidget* w) {
    const auto inside = w->findChildren<QWidget*>();
    return std::any_of(inside.begin(), inside.end(), [](const QWidget* c) { return TakesFocus(c) && c->isVisible() && !c->isWindow(); });
}

// The frames the Tab order passes through (pages, a scrolled area): what they hold is read.
bool FrameKind(const QWidget* w) {
    return qobject_cast<const QTabWidget*>(w) || qobject_cast<const QScrollArea*>(w) || qobject_cast<const QStackedWidget*>(w);
}

// A part of the control it stands in (a spin box's line, a drop-down's line): that control is read
// for it. What stands in a frame, a window or a grid's viewport (which takes no focus) is a control.
bool PartOfAControl(const QWidget* w) {
    const QWidget* parent = w->parentWidget();
    if (!parent || parent->isWindow() || !TakesFocus(parent)) return false;
    return !qobject_cast<const QGroupBox*>(parent) && !FrameKind(parent) && !qobject_cast<const QMdiSubWindow*>(parent) &&
           !parent->inherits("forms::Form");
}

// A focusable object: its name, its role and its state.
void Read(QAccessibleInterface* a, QWidget* w, Reading& out) {
    const QAccessible::State state = a->state();
    const QString what = w ? Describe(w) : Describe(nullptr) + QStringLiteral(" in ") + Describe(a->parent() ? a->parent()->object() : nullptr);
    const QString name = w ? NameOf(w) : Plain(a->text(QAccessible::Name));
    if (!SaysSomething(name)) out.unnamed << what;
    const QAccessible::Role role = a->role();
    // A text the keys select takes the focus to be read; a window or a child window takes the keys
    // itself when it holds no control; a frame (pages, a scrolled area, one that holds controls)
    // is read by what it holds.
    const auto* label = qobject_cast<const QLabel*>(w);
    const auto* page = qobject_cast<const QTextEdit*>(w);  // a page to read (a help topic)
    const bool text = (label && (label->textInteractionFlags() & Qt::TextSelectableByKeyboard)) || (page && page->isReadOnly());
    const bool window = w && (w->isWindow() || qobject_cast<const QMdiSubWindow*>(w) || qobject_cast<const QMdiArea*>(w) ||
                              w->inherits("forms::Form"));
    const bool frame = w && (HoldsControls(w) || FrameKind(w));
    if (Passive(role) && !text && !window && !frame) out.misread << what + QStringLiteral(" takes the focus and is read as a ") + RoleName(role);
    if ((role == QAccessible::RadioButton || role == QAccessible::CheckBox) && !state.checkable)
        out.misread << what + QStringLiteral(" is read as an option or a box without its checked state");
    if ((role == QAccessible::Cell || role == QAccessible::ListItem || role == QAccessible::TreeItem) && !state.selectable)
        out.misread << what + QStringLiteral(" is read as a cell or an entry without its selected state");
}

void Walk(QAccessibleInterface* a, Reading& out, int depth) {
    if (!a || !a->isValid() || depth > 64) return;
    const QAccessible::State state = a->state();
    if (state.invisible) return;
    QObject* o = a->object();
    auto* w = qobject_cast<QWidget*>(o);
    if (o) out.seen.insert(o);
    if (state.focusable) Read(a, w, out);
    // A grid's cells and a list's entries read their texts; a grid's columns are named by its headings.
    if (auto* view = qobject_cast<QAbstractItemView*>(o)) {
        CheckColumns(view, out.unnamed);
        return;
    }
    for (int i = 0; i < a->childCount(); ++i) Walk(a->child(i), out, depth + 1);
}

// A window is read as one, or a screen reader announces none as it comes up: a dialog box (a dialog
// for the window manager, or shown modal) as a dialog, any other window (a child window's frame
// included) as a frame.
void ReadAsAWindow(QWidget* window, Reading& out) {
    if (!window->isWindow() && !qobject_cast<const QMdiSubWindow*>(window)) return;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(window);
    const QAccessible::Role role = a ? a->role() : QAccessible::NoRole;
    const bool dialog = window->isWindow() && (window->windowType() == Qt::Dialog || window->isModal());
    if (dialog && role != QAccessible::Dialog) out.misread << Describe(window) + QStringLiteral(" is a dialog box read as a ") + RoleName(role);
    else if (!dialog && role != QAccessible::Window) out.misread << Describe(window) + QStringLiteral(" is a window read as a ") + RoleName(role);
}

// The bus lists what each object says it holds, and a grid holds its cells: a control standing in
// its viewport (a list floating over the current cell, a cell's editor) is not listed, yet takes
// the focus and is read when it has it. Every shown control of the window that takes the focus is
// read, listed or not.
Reading ReadWindow(QWidget* window) {
    Reading out;
    ReadAsAWindow(window, out);
    Walk(QAccessible::queryAccessibleInterface(window), out, 0);
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (out.seen.contains(w) || !TakesFocus(w) || !w->isVisible() || w->window() != window->window() || PartOfAControl(w)) continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        if (!a || !a->isValid() || a->state().invisible) continue;
        out.seen.insert(w);
        Read(a, w, out);
    }
    return out;
}

// The clashes among (key, what) pairs: one line per key used more than once.
QStringList Clashes(const QString& where, const std::vector<std::pair<QKeySequence, QString>>& used) {
    QMap<QString, QStringList> byKey;
    for (const auto& [key, what] : used) byKey[key.toString()] << what;
    QStringList out;
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
        if (it->size() > 1) out << where + it.key() + QStringLiteral(": ") + it->join(QStringLiteral(", "));
    return out;
}

}  // namespace

QString NameOf(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    if (!a) return {};
    // On this desktop a drop-down's name is the entry it shows; it is read with the label the bus
    // relates to it (the label that is its buddy, or the frame it stands in).
    if (qobject_cast<const QComboBox*>(w)) {
        for (const auto& [label, relation] : a->relations(QAccessible::Label))
            if (const QString text = Plain(label->text(QAccessible::Name)); SaysSomething(text)) return text;
        return {};
    }
    const QString heard = Plain(a->text(QAccessible::Name));
    if (!SaysSomething(heard)) return {};
    // Where what is heard comes from: only a name given to the control, its label, its own caption,
    // a window's title or its frame's title when it is the frame's only control count.
    const auto* frame = qobject_cast<const QGroupBox*>(w->parentWidget());
    const auto* button = qobject_cast<const QAbstractButton*>(w);
    const auto* own = qobject_cast<const QGroupBox*>(w);
    const auto* tabs = qobject_cast<const QTabBar*>(w);
    const auto* text = qobject_cast<const QLabel*>(w);  // a text the keys can select
    const bool named = heard == Plain(w->accessibleName()) || heard == Plain(BuddyText(w)) ||
                       (button && heard == Plain(button->text())) || (own && own->isCheckable() && heard == Plain(own->title())) ||
                       (tabs && heard == Plain(tabs->tabText(tabs->currentIndex()))) || (text && heard == Plain(text->text())) ||
                       ((w->isWindow() || qobject_cast<const QMdiSubWindow*>(w)) && heard == Plain(w->windowTitle())) ||
                       (frame && OnlyControlIn(w, frame) && heard == Plain(frame->title()));
    return named ? heard : QString();
}

QStringList Unnamed(QWidget* window) { return ReadWindow(window).unnamed; }

QStringList Misread(QWidget* window) { return ReadWindow(window).misread; }

QStringList Unlabelled(QWidget* window) {
    QStringList out;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        QWidget* control = label->buddy();
        if (!control || !label->isVisibleTo(window) || !control->isVisibleTo(window)) continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
        QAccessibleInterface* named = QAccessible::queryAccessibleInterface(label);
        // Qt's reading of a list or a grid holds no relations at all: its label is its name.
        if (a && !dynamic_cast<QAccessibleWidget*>(a)) {
            if (Plain(a->text(QAccessible::Name)) != Plain(label->text()))
                out << Describe(control) + QStringLiteral(" is not named by its label ") + Describe(label);
            continue;
        }
        bool related = false;
        if (a)
            for (const auto& [other, relation] : a->relations(QAccessible::Label)) related = related || other == named;
        if (!related) out << Describe(control) + QStringLiteral(" is not related to its label ") + Describe(label);
    }
    return out;
}

QStringList MnemonicClashes(QWidget* window) {
    std::vector<std::pair<QKeySequence, QString>> used;
    const QMdiArea* area = window->findChild<QMdiArea*>();
    auto own = [area](const QWidget* w) { return !area || !area->isAncestorOf(w); };
    for (const mnemonics::Target& t : mnemonics::Targets(window, false))
        if (own(t.control)) used.emplace_back(t.key, t.caption + QStringLiteral(" (") + t.control->objectName() + QLatin1Char(')'));
    for (const QMenuBar* bar : window->findChildren<QMenuBar*>())
        if (own(bar) && bar->isVisibleTo(window))
            for (const QAction* a : bar->actions())
                if (a->isVisible()) used.emplace_back(mnemonics::KeyOf(a->text()), a->text() + QStringLiteral(" (menu)"));
    used.erase(std::remove_if(used.begin(), used.end(), [](const auto& u) { return u.first.isEmpty(); }), used.end());
    QStringList out = Clashes(QString(), used);
    for (const QLabel* label : window->findChildren<QLabel*>())
        if (own(label) && label->isVisibleTo(window) && !label->buddy() && !mnemonics::KeyOf(label->text()).isEmpty())
            out << label->objectName() + QStringLiteral(" underlines a letter no control takes: ") + label->text();
    return out;
}

QStringList MenuClashes(QWidget* menu, const Shown& shown) {
    QStringList out;
    if (!menu) return out;
    std::vector<std::pair<QKeySequence, QString>> used;
    for (const QAction* a : menu->actions()) {
        if (a->isSeparator() || !(shown ? shown(a) : a->isVisible())) continue;
        const QKeySequence key = mnemonics::KeyOf(a->text());
        if (!key.isEmpty()) used.emplace_back(key, a->text());
        if (a->menu()) out << MenuClashes(a->menu(), shown);
    }
    const auto* asMenu = qobject_cast<const QMenu*>(menu);
    const QString where = (asMenu ? asMenu->title() : QStringLiteral("menu bar")) + QStringLiteral(": ");
    return Clashes(where, used) + out;
}

}  // namespace accessible
