#include "platform/forms.h"

#include "platform/AccessibleRole.h"
#include "platform/appfilters.h"
#include "platform/events.h"
#include "platform/keys.h"
#include "platform/mnemonics.h"
#include "platform/ui.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QGroupBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QHash>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace forms {

namespace {

struct Registry {
    QHash<QString, Forms::Factory> factories;  // by lower-case name
    QHash<QString, QString> names;             // lower-case name -> as registered
    std::vector<QPointer<Form>> loaded;         // load order
    QPointer<QMdiArea> area;
    QMetaObject::Connection areaConnection;
    QPointer<Form> activeChild;  // the MDI child that got Activate last
    QPointer<Form> activeTop;    // the top-level form that got Activate last
};

Registry& R() {
    static Registry registry;
    return registry;
}

bool InList(const Form* form) {
    const auto& l = R().loaded;
    return std::any_of(l.begin(), l.end(), [form](const QPointer<Form>& p) { return p == form; });
}

void RemoveFromList(const Form* form) {
    auto& l = R().loaded;
    l.erase(std::remove_if(l.begin(), l.end(), [form](const QPointer<Form>& p) { return p.isNull() || p == form; }),
            l.end());
}

bool Live(const Form* form) { return form && !form->IsUnloaded() && InList(form); }

// Activate/Deactivate when the user moves to another form of the same kind (MDI child or window).
// The same form again (the whole program regaining the focus) fires nothing.
void MoveActivation(QPointer<Form>& current, Form* next) {
    if (!Live(next) || current == next) return;
    QPointer<Form> previous = current;
    QPointer<Form> guard(next);
    current = next;
    if (Live(previous)) {
        Forms::Hold hold(previous);
        previous->Form_Deactivate();
    }
    if (Live(guard)) {
        Forms::Hold hold(guard);
        guard->Form_Activate();
    }
}

void OnSubWindowActivated(QMdiSubWindow* window) {
    if (!window) return;  // the program lost the focus, or no child is left
    MoveActivation(R().activeChild, qobject_cast<Form*>(window->widget()));
}

bool HoldsMdiArea(const QWidget* w) {
    QMdiArea* area = Forms::MdiArea();
    return area && w->isAncestorOf(area);
}

// Activates the visible child used last before `leaving`, and the focus goes to its control; with
// no child left, to the area that holds them.
void ActivatePreviousChild(QMdiSubWindow* leaving) {
    QMdiArea* area = Forms::MdiArea();
    if (!area) return;
    const QList<QMdiSubWindow*> order = area->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = order.crbegin(); it != order.crend(); ++it) {
        if (*it == leaving || !(*it)->isVisible()) continue;
        area->setActiveSubWindow(*it);
        OnSubWindowActivated(*it);
        if (auto* f = qobject_cast<Form*>((*it)->widget()); Live(f)) f->TakeFocus();
        return;
    }
    if (area->isVisible()) area->setFocus(Qt::OtherFocusReason);
}

// A window of its own that was the active one went: the window under it takes the activation (a
// modal window still waiting, else the window it belongs to), and the focus goes to its control.
void ActivateWindowBelow(const QWidget* leaving) {
    QWidget* below = QApplication::activeModalWidget();
    if (!below || below == leaving || !below->isVisible()) below = leaving->parentWidget() ? leaving->parentWidget()->window() : nullptr;
    if (!below || below == leaving || !below->isVisible()) below = Forms::MainWindow();
    if (!below || !below->isVisible()) return;
    below->activateWindow();
    Form* front = HoldsMdiArea(below) ? Forms::ActiveChild() : qobject_cast<Form*>(below);
    if (front && Live(front) && front->isVisible()) front->TakeFocus();
    else if (HoldsMdiArea(below)) Forms::MdiArea()->setFocus(Qt::OtherFocusReason);
}

// ---- Tab order ----------------------------------------------------------------------------------

// The group of an option button whose buttons exclude one another (its button group, or else its
// parent), or nullptr.
const QObject* OptionGroup(const QWidget* w) {
    const auto* b = qobject_cast<const QAbstractButton*>(w);
    if (!b || !b->isCheckable()) return nullptr;
    if (b->group()) return b->group()->exclusive() ? b->group() : nullptr;
    return b->autoExclusive() ? b->parentWidget() : nullptr;
}

// A frame holds controls; a control takes the focus itself and keeps what lies inside it (a combo
// box's line, a grid's cell editor) to itself.
bool IsFrame(const QWidget* w) {
    if (qobject_cast<const QTabWidget*>(w) || qobject_cast<const QScrollArea*>(w) || qobject_cast<const QStackedWidget*>(w))
        return true;
    // An option button is a control even while its group lends the Tab stop to another of its buttons.
    if (OptionGroup(w)) return w->focusPolicy() == Qt::NoFocus;
    return (w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus;
}

// An item's controls are shared by its copies: the order is found by sorting and grouping the items
// again and again, and a copy of each list at every step would cost more than the finding.
struct Placed {
    QRect rect;
    std::shared_ptr<const std::vector<QWidget*>> controls;
};
using Placing = std::vector<Placed>;

int Start(const QRect& r, bool across) { return across ? r.left() : r.top(); }
int End(const QRect& r, bool across) { return across ? r.right() : r.bottom(); }

// The strips the items stand in, divided by the lines no item crosses: columns left to right
// (`across`), or bands top to bottom.
std::vector<Placing> Strips(Placing items, bool across) {
    std::stable_sort(items.begin(), items.end(), [across](const Placed& a, const Placed& b) {
        return Start(a.rect, across) != Start(b.rect, across) ? Start(a.rect, across) < Start(b.rect, across)
                                                              : Start(a.rect, !across) < Start(b.rect, !across);
    });
    std::vector<Placing> strips;
    int reach = 0;
    for (Placed& p : items) {
        if (strips.empty() || Start(p.rect, across) > reach) {
            strips.emplace_back();
            reach = End(p.rect, across);
        } else {
            reach = std::max(reach, End(p.rect, across));
        }
        strips.back().push_back(std::move(p));
    }
    return strips;
}

// The free rows between bands, each as the last line of the band above and the first of the band
// below.
std::vector<std::pair<int, int>> Gaps(const std::vector<Placing>& bands) {
    std::vector<std::pair<int, int>> gaps;
    for (size_t k = 1; k < bands.size(); ++k) {
        int above = bands[k - 1].front().rect.bottom();
        for (const Placed& p : bands[k - 1]) above = std::max(above, p.rect.bottom());
        gaps.emplace_back(above, bands[k].front().rect.top());
    }
    return gaps;
}

// Columns standing side by side are read row by row only where their rows are rows of the whole:
// each row has controls of more than one column, and each free row between two controls of a
// column lies beside a free row of the other columns. Else each column is a group of its own (a
// stack of buttons beside a block of controls), read whole before the next.
bool RowsRunAcross(const std::vector<Placing>& columns, const std::vector<Placing>& bands) {
    for (const Placing& band : bands) {
        const auto inColumn = [&columns](const Placed& p) {
            for (size_t c = 0; c < columns.size(); ++c)
                for (const Placed& q : columns[c])
                    if (q.controls == p.controls) return c;
            return columns.size();
        };
        const size_t first = inColumn(band.front());
        if (std::all_of(band.begin(), band.end(), [&](const Placed& p) { return inColumn(p) == first; })) return false;
    }
    const std::vector<std::pair<int, int>> whole = Gaps(bands);
    for (const Placing& column : columns)
        for (const std::pair<int, int>& gap : Gaps(Strips(column, false)))
            if (std::none_of(whole.begin(), whole.end(), [&](const std::pair<int, int>& g) { return g.first < gap.second && g.second > gap.first; }))
                return false;
    return true;
}

// Items that stand neither in bands nor in columns (they overlap): rows, an item that starts
// before every item of the row has ended standing beside all of them; each row left to right.
void RowsInOrder(Placing& items, std::vector<QWidget*>& out) {
    std::stable_sort(items.begin(), items.end(), [](const Placed& a, const Placed& b) {
        return a.rect.top() != b.rect.top() ? a.rect.top() < b.rect.top() : a.rect.left() < b.rect.left();
    });
    size_t i = 0;
    while (i < items.size()) {
        int rowBottom = items[i].rect.bottom();
        size_t end = i + 1;
        while (end < items.size() && items[end].rect.top() <= rowBottom) {
            rowBottom = std::min(rowBottom, items[end].rect.bottom());
            ++end;
        }
        std::stable_sort(items.begin() + static_cast<std::ptrdiff_t>(i), items.begin() + static_cast<std::ptrdiff_t>(end),
                         [](const Placed& a, const Placed& b) {
                             return a.rect.left() != b.rect.left() ? a.rect.left() < b.rect.left() : a.rect.top() < b.rect.top();
                         });
        for (size_t k = i; k < end; ++k) out.insert(out.end(), items[k].controls->begin(), items[k].controls->end());
        i = end;
    }
}

// The items stand in columns side by side whose rows do not line up: each column is a group. (A
// single row is read left to right; so is a row above or under others unless columns of more than
// one row stand there.)
bool ColumnsStandApart(const Placing& items) {
    const std::vector<Placing> columns = Strips(items, true);
    if (columns.size() < 2) return false;
    const std::vector<Placing> bands = Strips(items, false);
    if (bands.size() == 1) return true;
    const auto stacks = std::count_if(columns.begin(), columns.end(), [](const Placing& c) { return Strips(c, false).size() > 1; });
    return stacks >= 2 && !RowsRunAcross(columns, bands);
}

// Bands top to bottom, columns left to right, each group whole before the next: a group of
// controls standing beside another (without a frame of its own) is never interleaved with it.
// Bands that only part side-by-side columns between two of their rows (a control across the whole
// width under them ends the columns) are taken together, as the columns they are.
void PlaceInOrder(Placing items, std::vector<QWidget*>& out) {
    if (items.size() < 2) {
        RowsInOrder(items, out);
        return;
    }
    if (ColumnsStandApart(items)) {
        for (Placing& c : Strips(std::move(items), true)) PlaceInOrder(std::move(c), out);
        return;
    }
    std::vector<Placing> bands = Strips(items, false);
    if (bands.size() < 2) {
        RowsInOrder(items, out);
        return;
    }
    for (size_t i = 0; i < bands.size();) {
        // The most bands from here on that together stand in columns apart.
        size_t last = i;
        Placing merged = bands[i];
        for (size_t j = i + 1; j < bands.size(); ++j) {
            merged.insert(merged.end(), bands[j].begin(), bands[j].end());
            if (ColumnsStandApart(merged)) last = j;
        }
        Placing group;
        for (size_t k = i; k <= last; ++k) group.insert(group.end(), bands[k].begin(), bands[k].end());
        PlaceInOrder(std::move(group), out);
        i = last + 1;
    }
}

void CollectTabOrder(const QWidget* container, const QWidget* form, std::vector<QWidget*>& out) {
    Placing items;
    for (QObject* o : container->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || qobject_cast<Form*>(w) || !w->isVisibleTo(form) || !w->isEnabled()) continue;
        if (!IsFrame(w)) {
            items.push_back({w->geometry(), std::make_shared<const std::vector<QWidget*>>(1, w)});
            continue;
        }
        std::vector<QWidget*> inner;
        CollectTabOrder(w, form, inner);
        if (!inner.empty()) items.push_back({w->geometry(), std::make_shared<const std::vector<QWidget*>>(std::move(inner))});
    }
    PlaceInOrder(std::move(items), out);
}

// The form an object belongs to (itself or its innermost ancestor that is one: a control's, a
// timer's), or nullptr.
Form* FormOf(QObject* o) {
    for (; o; o = o->parent())
        if (auto* f = qobject_cast<Form*>(o)) return f;
    return nullptr;
}

// The control of the form that holds w (a grid for its cell editor, a combo box for its line), else
// w itself.
QWidget* ControlHolding(Form* form, QWidget* w) {
    for (QWidget* c : TabOrder(form))
        if (c == w || c->isAncestorOf(w)) return c;
    return w;
}

// What keeps the keyboard at work in every form, whatever the control:
// - Grids and multi-line boxes take Tab for themselves (the next cell, a tab character); in a form
//   Tab leaves them for the next control as it leaves every other control. A cell being edited
//   keeps what was typed: the focus leaving the editor commits it.
// - A grid's cell editor that goes while it has the focus (the rows read again under it, its list
//   picked) hands the focus to its grid, not to the next control nor to nothing.
// - The menu bar gives the focus back when its menus close: to the control that had it, or to the
//   grid of a cell editor the menu ended, or to the window in front.
// - A list the window floats over a grid's current cell is part of the grid, which Tab passes as
//   one control: the keys that drop a list (F4, Alt+Down) on that cell hand it the focus and drop it.
//   On a cell whose own editor is a drop-down, they open the editor with its list down.
class KeyboardKeeper : public QObject {
public:
    explicit KeyboardKeeper(QObject* parent) : QObject(parent) {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            if (!qobject_cast<QMenuBar*>(now) || !old || qobject_cast<QMenuBar*>(old)) return;
            before_ = old;
            beforeForm_ = FormOf(old);
            beforeControl_ = beforeForm_ ? ControlHolding(beforeForm_, old) : nullptr;
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::KeyPress:
            if (TabLeavesGrid(w, static_cast<QKeyEvent*>(event))) return true;
            if (EntersFloatingList(w, static_cast<QKeyEvent*>(event))) return true;
            if (DropsCellList(w, static_cast<QKeyEvent*>(event))) return true;
            if (qobject_cast<QMenuBar*>(w)) CheckMenuBarSoon();
            break;
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease:
            if (qobject_cast<QMenuBar*>(w)) CheckMenuBarSoon();
            break;
        case QEvent::Hide:
            if (qobject_cast<QMenu*>(w)) CheckMenuBarSoon();
            else EditorGoes(w);
            break;
        default:
            break;
        }
        return false;
    }

private:
    static bool TabLeavesGrid(QWidget* w, const QKeyEvent* key) {
        if (!keys::IsFocusMove(key)) return false;
        Form* form = FormOf(w);
        if (!form || HoldsMdiArea(form) || w->window() != form->window()) return false;
        bool keepsTab = false;
        for (QWidget* p = w; p && p != form; p = p->parentWidget()) {
            if (qobject_cast<QAbstractItemView*>(p) || qobject_cast<QTextEdit*>(p) || qobject_cast<QPlainTextEdit*>(p)) {
                keepsTab = true;
                break;
            }
        }
        if (!keepsTab) return false;
        const bool next = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
        form->MoveFocus(next);
        return true;
    }

    // The keys that drop a drop-down's list: F4 and Alt+Down.
    static bool DropsAList(const QKeyEvent* key) {
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        return (key->key() == Qt::Key_F4 && mods == Qt::NoModifier) || (key->key() == Qt::Key_Down && mods == Qt::AltModifier);
    }

    static bool EntersFloatingList(QWidget* w, const QKeyEvent* key) {
        auto* view = qobject_cast<QAbstractItemView*>(w);
        // (While a cell is edited its editor has the keys, not the grid.)
        if (!DropsAList(key) || !view || !view->currentIndex().isValid()) return false;
        const QPoint corner = view->visualRect(view->currentIndex()).topLeft() + QPoint(1, 1);
        for (QObject* o : view->viewport()->children()) {
            auto* floating = qobject_cast<QWidget*>(o);
            if (!floating || floating->isHidden() || !floating->isEnabled() || !floating->geometry().contains(corner) ||
                view->indexWidget(view->currentIndex()) == floating)
                continue;
            // The list itself, or a panel's first control (its chosen option).
            QWidget* to = floating->focusPolicy() != Qt::NoFocus ? floating : nullptr;
            if (!to) {
                const std::vector<QWidget*> order = TabOrder(floating);
                if (!order.empty()) to = order.front();
            }
            if (!to) continue;
            to->setFocus(Qt::OtherFocusReason);
            if (auto* box = qobject_cast<QComboBox*>(to)) box->showPopup();
            return true;
        }
        return false;
    }

    // A cell whose editor is a drop-down (a column's list of models, units, load types) is one to
    // the keys: F4 and Alt+Down open its editor with the list down, as they drop any drop-down's
    // list, where the grid alone would do nothing or move to the next row. The delegate's editor
    // for the cell is made first unseen, to tell; a cell edited in a box keeps the keys' meaning
    // in the grid. Escape then takes the list up, and again the editor, writing nothing.
    static bool DropsCellList(QWidget* w, const QKeyEvent* key) {
        auto* view = qobject_cast<QAbstractItemView*>(w);
        if (!DropsAList(key) || !view || view->editTriggers() == QAbstractItemView::NoEditTriggers) return false;
        const QModelIndex cell = view->currentIndex();
        if (!cell.isValid() || !(cell.flags() & Qt::ItemIsEditable) || !(cell.flags() & Qt::ItemIsEnabled) || view->indexWidget(cell))
            return false;
        QAbstractItemDelegate* delegate = view->itemDelegateForIndex(cell);
        if (!delegate) return false;
        QStyleOptionViewItem option;
        option.rect = view->visualRect(cell);
        // Made with no show and no focus, and gone again at once: nothing sees it.
        const std::unique_ptr<QWidget> probe(delegate->createEditor(view->viewport(), option, cell));
        if (!qobject_cast<QComboBox*>(probe.get())) return false;
        view->edit(cell);
        auto* box = qobject_cast<QComboBox*>(view->indexWidget(cell));
        if (!box) return true;
        // After the editor's own opening (a delegate may drop its list itself once it is shown).
        QTimer::singleShot(0, box, [box] {
            if (box->isVisible() && !box->view()->isVisible()) box->showPopup();
        });
        return true;
    }

    // Qt moves the focus off a hidden widget to the next one in the window's chain once its hide
    // event has been sent: a cell editor's grid takes it first.
    static void EditorGoes(QWidget* w) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || (focus != w && !w->isAncestorOf(focus)) || w->isWindow()) return;
        for (QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
            auto* view = qobject_cast<QAbstractItemView*>(p);
            if (!view) continue;
            if (view->isVisible() && view->isEnabled() && view->focusPolicy() != Qt::NoFocus) view->setFocus(Qt::OtherFocusReason);
            return;
        }
    }

    void CheckMenuBarSoon() {
        if (checkQueued_) return;
        checkQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            checkQueued_ = false;
            GiveBackFromMenuBar();
        });
    }

    // The menu bar holds the focus with no menu open and no title chosen: the user left the menus.
    void GiveBackFromMenuBar() {
        auto* bar = qobject_cast<QMenuBar*>(QApplication::focusWidget());
        if (!bar || bar->activeAction() || QApplication::activePopupWidget()) return;
        if (before_ && before_->isVisible() && before_->isEnabled() && before_->window() == bar->window()) {
            before_->setFocus(Qt::MenuBarFocusReason);
        } else if (beforeControl_ && beforeControl_->isVisible() && beforeControl_->isEnabled() &&
                   beforeControl_->window() == bar->window()) {
            beforeControl_->setFocus(Qt::MenuBarFocusReason);
        } else if (Form* child = Forms::ActiveChild(); child && bar->window()->isAncestorOf(child)) {
            child->TakeFocus();
        } else if (Forms::MdiArea() && bar->window()->isAncestorOf(Forms::MdiArea())) {
            Forms::MdiArea()->setFocus(Qt::MenuBarFocusReason);
        }
    }

    QPointer<QWidget> before_;
    QPointer<Form> beforeForm_;
    QPointer<QWidget> beforeControl_;
    bool checkQueued_ = false;
};

// The child window of the main window that holds the focus, or nullptr (the focus elsewhere, a menu
// or another window of the program's open in front).
Form* FocusedChild() {
    QMdiArea* area = Forms::MdiArea();
    QWidget* focus = QApplication::focusWidget();
    if (!area || !focus || QApplication::activePopupWidget() || !area->isAncestorOf(focus)) return nullptr;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && !modal->isAncestorOf(focus)) return nullptr;
    for (QWidget* w = focus; w && w != area; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) return qobject_cast<Form*>(sub->widget());
    return nullptr;
}

// A child window's underlined letters win over the menu bar's while it has the focus, as a dialog
// box's do: Alt+O in a window with an "&OK" button presses it rather than opening "&Online Options".
// The child and the menu bar share one window, where Qt would take such a key for whichever of them
// came first; claiming the key at its shortcut override keeps it from the menu bar, and the press
// then reaches the child's own control. A letter the child does not use still opens its menu.
class ChildMnemonics : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) || !watched->isWidgetType()) return false;
        const QKeySequence key = mnemonics::KeyOf(static_cast<QKeyEvent*>(event));
        if (key.isEmpty()) return false;
        Form* child = FocusedChild();
        if (!child || watched != QApplication::focusWidget()) return false;
        if (type == QEvent::ShortcutOverride) {
            if (mnemonics::TargetsOf(child, key).empty()) return false;
            event->accept();
            return true;
        }
        Forms::Hold hold(child);
        return mnemonics::Press(child, key);
    }
};

// A control over a grid's cell is read by its column's heading: a cell editor (a box, a drop-down)
// and a list the window floats over the current cell alike, named as it comes up or moves, before
// it takes the focus. On this desktop a drop-down is read as the entry it shows, with the label
// related to it: it gets a label of its own beside it (not shown) that says the heading.
class CellEditorNames : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((event->type() != QEvent::Show && event->type() != QEvent::Move) || !watched->isWidgetType()) return false;
        auto* editor = static_cast<QWidget*>(watched);
        if (editor->focusPolicy() == Qt::NoFocus || editor->isWindow()) return false;
        QWidget* viewport = editor->parentWidget();
        auto* view = viewport ? qobject_cast<QAbstractItemView*>(viewport->parentWidget()) : nullptr;
        if (!view || view->viewport() != viewport || !view->model()) return false;
        // A list floating over a cell may stand wider than it: the cell is the one at its corner.
        const QModelIndex cell = view->indexAt(editor->geometry().topLeft() + QPoint(1, 1));
        if (!cell.isValid()) return false;
        QString heading = view->model()->headerData(cell.column(), Qt::Horizontal, Qt::AccessibleTextRole).toString();
        if (heading.isEmpty()) heading = view->model()->headerData(cell.column(), Qt::Horizontal).toString();
        if (editor->accessibleName() != heading) editor->setAccessibleName(heading);
        if (auto* box = qobject_cast<QComboBox*>(editor)) HeadingLabel(box)->setText(heading);
        return false;
    }

private:
    static QLabel* HeadingLabel(QComboBox* box) {
        for (QObject* o : box->parentWidget()->children())
            if (auto* label = qobject_cast<QLabel*>(o); label && label->buddy() == box) return label;
        auto* label = new QLabel(box->parentWidget());
        label->setObjectName(box->objectName() + QStringLiteral("Heading"));
        label->hide();
        label->setBuddy(box);
        // An editor comes and goes with each edit: its label goes with it.
        QObject::connect(box, &QObject::destroyed, label, &QObject::deleteLater);
        return label;
    }
};

using appfilters::InstallOnce;

// The Menu key and Shift+F10 open the context menu of the control with the focus, at its current
// item, as a right-click opens it at the pointer: the control gets a context-menu event from the
// keyboard, so a window handles the menu once for both. (The platform's own event for the Menu key
// stands at the pointer wherever that is, and Shift+F10 has none: both come from here instead.)
class KeyboardContextMenu : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ContextMenu && !watched->isWidgetType())
            return static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard;
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool menuKey = key->key() == Qt::Key_Menu && mods == Qt::NoModifier;
        const bool shiftF10 = key->key() == Qt::Key_F10 && mods == Qt::ShiftModifier;
        if ((!menuKey && !shiftF10) || QApplication::activePopupWidget()) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isEnabled()) return false;
        if (!key->isAutoRepeat()) {
            const QPoint at = KeyboardMenuPoint(w);
            QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, w->mapToGlobal(at), Qt::NoModifier);
            QCoreApplication::sendEvent(w, &menu);
        }
        return true;
    }
};

}  // namespace

QPoint KeyboardMenuPoint(const QWidget* control) {
    if (!control) return {};
    if (const auto* view = qobject_cast<const QAbstractItemView*>(control)) {
        const QModelIndex current = view->currentIndex();
        const QRect item = current.isValid() ? view->visualRect(current).intersected(view->viewport()->rect()) : QRect();
        if (!item.isEmpty()) return view->viewport()->mapTo(control, item.center());
    }
    const QRect cursor = control->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    if (cursor.isValid() && control->rect().contains(cursor.center())) return cursor.center();
    return control->rect().center();
}

std::vector<QWidget*> TabOrder(const QWidget* form) {
    std::vector<QWidget*> order;
    if (!form) return order;
    CollectTabOrder(form, form, order);
    // A group of option buttons is one stop, as in every dialog box: its chosen button, else its
    // first; the arrows move within the group.
    QHash<const QObject*, QWidget*> stop;
    for (QWidget* w : order) {
        const QObject* group = OptionGroup(w);
        if (!group) continue;
        QWidget*& s = stop[group];
        if (!s || (static_cast<const QAbstractButton*>(w)->isChecked() && !static_cast<const QAbstractButton*>(s)->isChecked())) s = w;
    }
    order.erase(std::remove_if(order.begin(), order.end(),
                               [&stop](QWidget* w) {
                                   const QObject* group = OptionGroup(w);
                                   return group && stop.value(group) != w;
                               }),
                order.end());
    return order;
}

namespace {

QString WithoutUnderline(QString caption) {
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return caption.trimmed();
}

// The text of the label beside w that is its buddy (Qt looks among w's siblings), or "".
QString BuddyText(const QWidget* w) {
    if (!w->parentWidget()) return {};
    for (const QObject* o : w->parentWidget()->children())
        if (const auto* label = qobject_cast<const QLabel*>(o); label && label->buddy() == w) return label->text();
    return {};
}

// True when w is the only control of the frame that takes the focus (parts of controls aside).
bool OnlyControlOf(const QWidget* w, const QWidget* frame) {
    for (const QWidget* other : frame->findChildren<QWidget*>()) {
        if (other == w || w->isAncestorOf(other) || other->focusPolicy() == Qt::NoFocus) continue;
        bool part = false;
        for (const QWidget* p = other->parentWidget(); p && p != frame; p = p->parentWidget()) part = part || p->focusPolicy() != Qt::NoFocus;
        if (!part) return false;
    }
    return true;
}

}  // namespace

void NameByLabels(QWidget* form) {
    if (!form) return;
    const char* kGiven = "nameFromLabel";
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (!qobject_cast<QAbstractItemView*>(w)) continue;
        if (!w->accessibleName().isEmpty() && !w->property(kGiven).toBool()) continue;  // a name of its own
        QString name = BuddyText(w);
        const auto* frame = qobject_cast<const QGroupBox*>(w->parentWidget());
        if (name.isEmpty() && frame && OnlyControlOf(w, frame)) name = frame->title();
        w->setAccessibleName(WithoutUnderline(name));
        w->setProperty(kGiven, !name.isEmpty());
    }
    // The line of a drop-down the user types into holds the focus: it is read by its drop-down's
    // label (the drop-down itself is read as the entry it shows, with that label).
    for (QComboBox* box : form->findChildren<QComboBox*>())
        if (QLineEdit* line = box->lineEdit()) line->setAccessibleName(WithoutUnderline(BuddyText(box)));
}

void SetCancelButton(QPushButton* button, bool cancel) {
    if (button) button->setProperty("cancelButton", cancel);
}

bool IsCancelButton(const QPushButton* button) { return button && button->property("cancelButton").toBool(); }

// ---- Form -------------------------------------------------------------------------------------

Form::Form(const QString& name, bool mdiChild, QWidget* parent) : QWidget(parent), mdiChild_(mdiChild) {
    setObjectName(name);
    InstallOnce<KeyboardKeeper>();
    InstallOnce<ChildMnemonics>();
    InstallOnce<CellEditorNames>();
    InstallOnce<KeyboardContextMenu>();
    keys::TypePastedText();
    ReadWindowsAsWindows();
}

Form::~Form() {
    if (modalLoop_) modalLoop_->quit();
    RemoveFromList(this);
}

QString Form::Caption() const { return windowTitle(); }

void Form::SetCaption(const QString& caption) {
    caption_ = caption;
    setWindowTitle(caption);
    if (subWindow_) subWindow_->setWindowTitle(caption);
    else if (isWindow() && isVisible()) FitCaption();
}

QWidget* Form::Host() const {
    if (subWindow_) return subWindow_;
    return const_cast<Form*>(this);
}

void Form::Show(ShowMode mode) {
    if (unloaded_) return;
    Forms::Hold hold(this);  // its Activate may run it (a transfer), and a modal Show waits here
    QPointer<Form> self(this);
    if (!InList(this)) Forms::Adopt(this);  // showing a form loads it
    if (!self || unloaded_) return;

    NameByLabels(this);
    if (mode == vbModal) {
        if (modal_) return;
        if (Host()->isVisible()) Host()->hide();
    }

    QMdiArea* area = Forms::MdiArea();
    if (mdiChild_ && area) {
        if (!subWindow_) {
            subWindow_ = area->addSubWindow(this);
            subWindow_->setAttribute(Qt::WA_DeleteOnClose, false);  // Forms::Unload deletes it
            subWindow_->setWindowTitle(windowTitle());
            // A change of the form's size limits reaches the sub-window as a layout request.
            subWindow_->installEventFilter(this);
            if (hasPendingSize_) subWindow_->resize(pendingSize_);
            if (hasPendingPos_) subWindow_->move(pendingPos_);
            hasPendingPos_ = hasPendingSize_ = false;
        }
        QWidget::show();
        FitSubWindow();
        KeepInView();
        subWindow_->show();
        TakeFocus();  // before the sub-window's activation, which keeps the form's focus
        area->setActiveSubWindow(subWindow_);
        OnSubWindowActivated(subWindow_);
    } else {
        JoinMainWindow();
        if (mode == vbModal && isWindow()) setWindowModality(Qt::ApplicationModal);
        FitCaption();
        KeepInView();
        QWidget::show();
        KeepInView();  // again with the frame it has once shown
        raise();
        activateWindow();
        TakeFocus();
        MoveActivation(R().activeTop, this);
    }
    if (mode != vbModal || !self || unloaded_) return;

    modal_ = true;
    QEventLoop loop;
    modalLoop_ = &loop;
    if (Host()->isVisible()) loop.exec(QEventLoop::DialogExec);
    if (self) {
        modalLoop_ = nullptr;
        modal_ = false;
        if (isWindow()) setWindowModality(Qt::NonModal);
    }
}

void Form::JoinMainWindow() {
    QWidget* main = Forms::MainWindow();
    if (!main || main == this || parentWidget() || !isWindow() || isAncestorOf(main)) return;
    // A window with a parent is the window manager's transient of it: it stays above the main window.
    // setParent hides a shown window; Show shows it again at once.
    const QPoint at = pos();
    const bool placed = testAttribute(Qt::WA_Moved);
    setParent(main, windowFlags() | Qt::Window);
    if (placed) move(at);
}

void Form::FitCaption() {
    if (!isWindow() || subWindow_) return;
    const int need = ui::TitleWidth(windowTitle());
    if (width() >= need && minimumWidth() >= need) return;
    if (maximumWidth() < need) setMaximumWidth(need);
    // A minimum set here replaces the one a layout keeps for its window: it takes the layout's in.
    QSize least(std::max(minimumWidth(), need), minimumHeight());
    if (layout()) least = least.expandedTo(layout()->totalMinimumSize());
    setMinimumSize(least);
}

QPushButton* Form::DefaultButton() const {
    const auto buttons = findChildren<QPushButton*>();
    for (QPushButton* b : buttons)
        if (b->isDefault() && b->window() == window() && b->isVisibleTo(const_cast<Form*>(this)) && b->isEnabled())
            return b;
    return nullptr;
}

QPushButton* Form::CancelButton() const {
    const auto buttons = findChildren<QPushButton*>();
    for (QPushButton* b : buttons)
        if (IsCancelButton(b) && b->window() == window() && b->isVisibleTo(const_cast<Form*>(this))) return b;
    return nullptr;
}

bool Form::AnswersEscape() const {
    if (HoldsMdiArea(this)) return false;
    if (modal_) return true;
    // A child window with a Cancel button answers Escape with it, as a dialog box does.
    if (subWindow_ && CancelButton()) return true;
    // Shown modal and still in its showing (a window that works inside its Activate), or a dialog box.
    return isWindow() && (windowModality() != Qt::NonModal || windowType() == Qt::Dialog);
}

bool Form::IsFixedSize() const {
    const QSize min = minimumSize();
    return min == maximumSize() && min.width() > 0 && min.height() > 0;
}

void Form::TakeFocus() {
    const std::vector<QWidget*> order = TabOrder(this);
    QWidget* current = focusWidget();
    bool keep = current && current != this && current->isVisible() && current->isEnabled();
    // An option button holds the focus at its group's stop only (the chosen one).
    if (keep && OptionGroup(current)) keep = std::find(order.begin(), order.end(), current) != order.end();
    QWidget* target = keep ? current : (order.empty() ? DefaultButton() : order.front());
    if (!target) target = this;  // a window without controls takes the keys itself
    if (QApplication::focusWidget() != target) target->setFocus(Qt::ActiveWindowFocusReason);
}

void Form::FitSubWindow() {
    QMdiSubWindow* sub = subWindow_;
    if (!sub || sub->isMinimized()) return;
    // The sub-window's frame and title bar are its contents margins around the form.
    const QMargins m = sub->contentsMargins();
    const QSize frame(m.left() + m.right(), m.top() + m.bottom());
    if (IsFixedSize()) {
        if (sub->isMaximized()) sub->showNormal();
        sub->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
        sub->setFixedSize(minimumSize() + frame);
        return;
    }
    // The form's own minimum size, or else what its layout needs.
    QSize least = minimumSize();
    if (least.isEmpty() && layout()) least = least.expandedTo(layout()->totalMinimumSize());
    sub->setMinimumSize((least + frame).expandedTo(sub->minimumSizeHint()));
    const QSize most = maximumSize();
    sub->setMaximumSize(most.width() >= QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : most.width() + frame.width(),
                        most.height() >= QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : most.height() + frame.height());
}

namespace {
// Where a window of `size` placed at `at` ends up kept inside `room`: moved back in as far as it
// needs past the right or bottom edge, never above or left of the room's corner (a window larger than
// the room keeps its title bar in view).
QPoint KeptInside(const QPoint& at, const QSize& size, const QRect& room) {
    return QPoint(std::max(room.left(), std::min(at.x(), room.left() + room.width() - size.width())),
                  std::max(room.top(), std::min(at.y(), room.top() + room.height() - size.height())));
}
}  // namespace

void Form::KeepInView() {
    // A window placed for the screen (a child centred on it, a window beside the control it was
    // opened from) may reach past the edge of what holds it where that leaves little room (a small
    // screen, a large font): a child stays inside the area, a window of its own inside the screen's
    // work area.
    if (QMdiSubWindow* sub = subWindow_) {
        QMdiArea* area = sub->mdiArea();
        if (!area || !area->isVisible() || sub->isMaximized() || sub->isMinimized()) return;
        const QPoint at = KeptInside(sub->pos(), sub->size().expandedTo(sub->minimumSize()), area->viewport()->rect());
        if (at != sub->pos()) sub->move(at);
        return;
    }
    // Only a window the program placed: the window manager places the others itself.
    if (!isWindow() || !testAttribute(Qt::WA_Moved) || isMaximized() || isMinimized() || !screen()) return;
    const QPoint at = KeptInside(pos(), frameGeometry().size().expandedTo(minimumSize()), screen()->availableGeometry());
    if (at != pos()) move(at);
}

bool Form::eventFilter(QObject* watched, QEvent* event) {
    // The type first: the sub-window also reports events while it is being destroyed, when it is no
    // sub-window any more.
    if (event->type() == QEvent::LayoutRequest && watched == subWindow_.data()) FitSubWindow();
    return QWidget::eventFilter(watched, event);
}

void Form::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    QMdiArea* area = Forms::MdiArea();
    const bool mainWindow = area && isAncestorOf(area);
    // A child window answers Enter as a window of its own does: its default button is its own.
    if (enter && mods == Qt::NoModifier && (isWindow() || subWindow_) && !mainWindow) {
        QPushButton* button = qobject_cast<QPushButton*>(focusWidget());
        if (!button || !button->isEnabled() || !button->isVisible()) button = DefaultButton();
        if (button) {
            button->click();
            return;
        }
    }
    if (event->key() == Qt::Key_Escape && mods == Qt::NoModifier && AnswersEscape()) {
        if (QPushButton* cancel = CancelButton()) {
            if (cancel->isEnabled()) cancel->click();
        } else {
            Host()->close();  // as the close box: QueryUnload and Unload decide
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

bool Form::focusNextPrevChild(bool next) {
    if (HoldsMdiArea(this)) return QWidget::focusNextPrevChild(next);
    return MoveFocus(next);
}

bool Form::MoveFocus(bool next) {
    const std::vector<QWidget*> order = TabOrder(this);
    if (order.empty()) return false;
    QWidget* current = focusWidget();  // this form's, whether or not its window is the active one
    // An option button stands at its group's stop.
    const QObject* group = OptionGroup(current);
    const auto at = std::find_if(order.begin(), order.end(), [current, group](QWidget* w) {
        return current && (w == current || w->isAncestorOf(current) || (group && OptionGroup(w) == group));
    });
    const auto n = static_cast<std::ptrdiff_t>(order.size());
    std::ptrdiff_t i = at == order.end() ? (next ? -1 : n) : at - order.begin();
    i = ((next ? i + 1 : i - 1) % n + n) % n;
    order[static_cast<size_t>(i)]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void Form::Hide() {
    const bool activeChild = mdiChild_ && subWindow_ && R().activeChild == this;
    const bool activeWindow = isWindow() && isActiveWindow() && isVisible();
    Host()->hide();
    if (Host() != this) QWidget::hide();
    // The child active before this one takes its place (and its Activate), as when a child closes:
    // a view hidden by its Done button leaves the view below it working.
    if (activeChild) ActivatePreviousChild(subWindow_);
    if (activeWindow) ActivateWindowBelow(this);
}

int Form::GetWindowState() const {
    const Qt::WindowStates s = Host()->windowState();
    if (s & Qt::WindowMinimized) return vbMinimized;
    if (s & Qt::WindowMaximized) return vbMaximized;
    return vbNormal;
}

void Form::SetWindowState(int state) {
    QWidget* host = Host();
    const Qt::WindowState s = state == vbMinimized   ? Qt::WindowMinimized
                              : state == vbMaximized ? Qt::WindowMaximized
                                                     : Qt::WindowNoState;
    if (!host->isVisible()) {
        host->setWindowState(s);
        return;
    }
    if (s == Qt::WindowMinimized) host->showMinimized();
    else if (s == Qt::WindowMaximized) host->showMaximized();
    else host->showNormal();
}

// An MDI child not yet in its sub-window keeps what it was given for the sub-window to take.
int Form::Left() const { return events::PixelsToTwips(hasPendingPos_ ? pendingPos_.x() : Host()->x()); }
int Form::Top() const { return events::PixelsToTwips(hasPendingPos_ ? pendingPos_.y() : Host()->y()); }
int Form::Width() const {
    return events::PixelsToTwips(hasPendingSize_ ? pendingSize_.width() : Host()->frameGeometry().width());
}
int Form::Height() const {
    return events::PixelsToTwips(hasPendingSize_ ? pendingSize_.height() : Host()->frameGeometry().height());
}

void Form::Move(int leftTwips, int topTwips) {
    const QPoint p(events::TwipsToPixels(leftTwips), events::TwipsToPixels(topTwips));
    if (mdiChild_ && !subWindow_) {
        pendingPos_ = p;
        hasPendingPos_ = true;
    }
    Host()->move(p);
}

void Form::Resize(int widthTwips, int heightTwips) {
    if (mdiChild_ && !subWindow_) {
        pendingSize_ = QSize(events::TwipsToPixels(widthTwips), events::TwipsToPixels(heightTwips));
        hasPendingSize_ = true;
        resize(pendingSize_);
        return;
    }
    QWidget* host = Host();
    // Width and Height are of the whole window: take the frame off for the client size.
    const int fw = host->isWindow() ? host->frameGeometry().width() - host->width() : 0;
    const int fh = host->isWindow() ? host->frameGeometry().height() - host->height() : 0;
    host->resize(std::max(0, events::TwipsToPixels(widthTwips) - fw),
                 std::max(0, events::TwipsToPixels(heightTwips) - fh));
}

void Form::closeEvent(QCloseEvent* event) {
    if (unloaded_ || !InList(this)) {
        event->accept();
        return;
    }
    if (unloading_) {
        event->ignore();
        return;
    }
    // (Taking the window down hands the activation and the focus on.)
    if (!Forms::Unload(this, vbFormControlMenu)) {
        event->ignore();
        return;
    }
    event->accept();
}

void Form::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous()) return;  // minimised with its window: still the active form
    // A hidden form is no longer the active one: it gets Deactivate, and Activate when shown again.
    QPointer<Form>& active = (isWindow() ? R().activeTop : R().activeChild);
    if (active == this && Live(this)) {
        active = nullptr;
        QPointer<Form> self(this);
        Form_Deactivate();
        if (!self) return;
    }
    if (modalLoop_) modalLoop_->quit();
}

void Form::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isWindow() && isActiveWindow())
        MoveActivation(R().activeTop, this);
}

// ---- Forms ------------------------------------------------------------------------------------

void Forms::Register(const QString& name, Factory factory) {
    R().factories.insert(name.toLower(), std::move(factory));
    R().names.insert(name.toLower(), name);
}

bool Forms::IsRegistered(const QString& name) { return R().factories.contains(name.toLower()); }

QStringList Forms::RegisteredNames() {
    QStringList names = R().names.values();
    names.sort(Qt::CaseInsensitive);
    return names;
}

Form* Forms::CreateUnloaded(const QString& name) {
    const auto it = R().factories.constFind(name.toLower());
    if (it == R().factories.constEnd() || !*it) return nullptr;
    return (*it)();
}

Form* Forms::Find(const QString& name) {
    for (const QPointer<Form>& f : R().loaded)
        if (f && !f->unloaded_ && f->objectName().compare(name, Qt::CaseInsensitive) == 0) return f;
    return nullptr;
}

Form* Forms::Get(const QString& name) {
    if (Form* f = Find(name)) return f;
    const auto it = R().factories.constFind(name.toLower());
    if (it == R().factories.constEnd() || !*it) return nullptr;
    QPointer<Form> f = (*it)();
    if (!f) return nullptr;
    Adopt(f);
    return f && !f->unloaded_ ? f.data() : nullptr;
}

void Forms::Adopt(Form* form) {
    if (!form || form->unloaded_ || InList(form)) return;
    R().loaded.emplace_back(form);
    Hold hold(form);
    form->Form_Load();
}

bool Forms::Unload(const QString& name, int unloadMode) { return Unload(Find(name), unloadMode); }

namespace {

// Asks one form's QueryUnload; true when it lets the unload go on (or went away meanwhile).
bool AskQueryUnload(Form* form, int mode, bool& gone) {
    QPointer<Form> guard(form);
    int cancel = 0;
    {
        Forms::Hold hold(form);
        form->Form_QueryUnload(cancel, mode);
    }
    gone = !guard;
    return gone || cancel == 0;
}

}  // namespace

// Runs the form's Unload and, unless it cancels, takes the form down.
bool Forms::FinishUnload(Form* form) {
    QPointer<Form> guard(form);
    int cancel = 0;
    {
        Hold hold(form);
        form->Form_Unload(cancel);
    }
    if (!guard) return true;
    if (cancel != 0) return false;
    TakeDown(form);
    return true;
}

void Forms::TakeDown(Form* form) {
    form->unloading_ = false;
    form->unloaded_ = true;
    // The window going was the one the user worked in: the one in front of the rest takes its place
    // (its Done button, its close box, Escape, the program taking it down).
    const bool activeChild = form->mdiChild_ && form->subWindow_ && R().activeChild == form;
    const bool activeWindow = form->isWindow() && form->isActiveWindow() && form->isVisible();
    RemoveFromList(form);
    if (R().activeChild == form) R().activeChild = nullptr;
    if (R().activeTop == form) R().activeTop = nullptr;
    QPointer<QMdiSubWindow> sub = form->subWindow_;
    form->QWidget::hide();  // ends a modal Show
    if (sub) sub->hide();
    if (activeChild && sub) ActivatePreviousChild(sub);
    if (activeWindow) ActivateWindowBelow(form);
    if (form->held_ > 0) {
        form->deleteWhenFree_ = true;  // its own code is still running: the last Hold deletes it
        return;
    }
    Delete(form);
}

void Forms::Delete(Form* form) {
    form->deleteWhenFree_ = false;
    if (QMdiSubWindow* sub = form->subWindow_) sub->deleteLater();  // the form goes with it
    form->deleteLater();
}

Forms::Hold::Hold(QObject* inside) : form_(FormOf(inside)) {
    if (form_) ++form_->held_;
}

Forms::Hold::~Hold() {
    if (!form_) return;
    if (--form_->held_ == 0 && form_->deleteWhenFree_) Delete(form_);
}

bool Forms::Unload(Form* form, int unloadMode) {
    if (!form || form->unloaded_ || !InList(form)) return true;
    if (form->unloading_) return false;  // its QueryUnload or Unload is running now
    QPointer<Form> guard(form);
    form->unloading_ = true;
    auto stop = [&] {
        if (guard) guard->unloading_ = false;
        return false;
    };
    bool gone = false;
    if (!AskQueryUnload(form, unloadMode, gone)) return stop();
    if (gone) return true;

    // The window that holds the MDI area takes its children down with it, as VB's MDI form does:
    // every child's QueryUnload (vbFormMDIForm) first, any of them may cancel; then the children's
    // Unload, then its own.
    QMdiArea* area = R().area;
    if (area && form->isAncestorOf(area)) {
        std::vector<QPointer<Form>> children;
        for (Form* f : Loaded())
            if (f != form && f->mdiChild_ && !f->unloading_) children.emplace_back(f);
        for (QPointer<Form>& child : children) {
            if (!child || !Live(child)) continue;
            child->unloading_ = true;
            bool childGone = false;
            const bool ok = AskQueryUnload(child, vbFormMDIForm, childGone);
            if (child) child->unloading_ = false;
            if (!ok) return stop();
            if (!guard) return true;
        }
        for (QPointer<Form>& child : children) {
            if (!child || !Live(child)) continue;
            child->unloading_ = true;
            const bool ok = FinishUnload(child);
            if (child && !ok) child->unloading_ = false;
            if (!ok) return stop();
            if (!guard) return true;
        }
    }
    if (!FinishUnload(form)) return stop();
    return true;
}

std::vector<Form*> Forms::Loaded() {
    std::vector<Form*> result;
    for (const QPointer<Form>& f : R().loaded)
        if (f && !f->unloaded_) result.push_back(f);
    return result;
}

void Forms::SetMdiArea(QMdiArea* area) {
    Registry& r = R();
    if (r.areaConnection) QObject::disconnect(r.areaConnection);
    r.area = area;
    r.activeChild = nullptr;
    if (area) r.areaConnection = QObject::connect(area, &QMdiArea::subWindowActivated, area, &OnSubWindowActivated);
}

QMdiArea* Forms::MdiArea() { return R().area; }

QWidget* Forms::MainWindow() { return R().area ? R().area->window() : nullptr; }

Form* Forms::ActiveChild() {
    Form* f = R().activeChild;
    return Live(f) ? f : nullptr;
}

void Forms::DestroyAll() {
    std::vector<QPointer<Form>> all;
    all.swap(R().loaded);
    R().activeChild = nullptr;
    R().activeTop = nullptr;
    for (QPointer<Form>& f : all) {
        if (!f) continue;
        f->unloaded_ = true;
        QPointer<QMdiSubWindow> sub = f->subWindow_;
        if (sub) delete sub.data();
        if (f) delete f.data();
    }
}

}  // namespace forms
