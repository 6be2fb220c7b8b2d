// One keyboard check over every registered form in every state (the catalogue of FormStates.h), as
// the user meets them at the keyboard:
// - Tab visits every enabled control, in the order the controls stand (top to bottom, left to right
//   within a row, a frame's controls together), leaves each one and comes round again; Shift+Tab
//   walks the same way back. No control keeps the focus on Tab.
// - The Menu key and Shift+F10 open, at the control, the context menu the right button opens there.
// - Every drop-down, the window's own and those a grid's cell opens for editing, drops its list on F4
//   and on Alt+Down, and Escape takes it up again with what it held.
// - In a modal window or a dialog box, Enter presses the default button, and Escape presses the
//   Cancel button or, where the window has none, closes it as its close box does.
// Every such window has its case below (its default and its Cancel button): a new one without fails.
// - In a child window, from every control (a grid's cell being edited too), Ctrl+Tab leaves it for
//   the next child, Ctrl+Shift+Tab comes back, and Ctrl+F4 asks it to close as its close box does;
//   no control keeps the File commands' keys (Ctrl+N, O, S, P, Q) from the program.
//   In a window of its own (a modal window, a dialog box) these keys leave the children alone.
#include "CancelCases.h"
#include "FormStates.h"
#include "NumberBoxes.h"

#include "common/Keyboard.h"
#include "online/frmOLPresets.h"
#include "platform/forms.h"
#include "platform/keys.h"
#include "platform/ui.h"
#include "common/PromptScript.h"

#include <QAbstractButton>
#include <QAction>
#include <QContextMenuEvent>
#include <QKeySequence>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>
#include <functional>
#include <map>

namespace {

// The buttons Enter and Escape press in each modal window and dialog box. nullptr as the default:
// the window has no default button, and Enter presses nothing (a window that shows a run's progress,
// whose only button stops the run). nullptr as the Cancel: Escape closes the window as its close
// box does.
struct ModalKeys {
    const char* form;
    const char* defaultButton;
    const char* cancelButton;
};
const ModalKeys kModal[] = {
    {"frmMsgStart", "cmdDone", nullptr},
    {"frmAbout", "Cmd_OK", nullptr},
    {"frmDlgConnectTime", "BtnDone", nullptr},
    {"frmRLZones", "cmdDone", "cmdCancel"},
    {"frmSchCopy", "cmdDone", nullptr},
    {"frmEvent", "cmdDone", nullptr},
    {"frmCopyScene", "cmdDone", nullptr},
    {"frmPrint", "cmdPrint_0", "cmdPrint_1"},
    {"frmPrintStatus", nullptr, "cmdCancel"},
    {"frmDownload", "cmdOK", "cmdCancel"},
    {"frmDownloadORB", "cmdOK", "cmdCancel"},
    {"Compil", nullptr, "Cmd_Cancel"},
    {"DeCompil", nullptr, "Cmd_Cancel"},
    {"frmPnlPower", "cmdOK", nullptr},
    {"frmEstComm", nullptr, nullptr},
    {"frmSetTime", "Cmd_Done", nullptr},
    {"frmTerm", "cmdDone", nullptr},
    {"frmWhiz1", "cmdButton_2", "cmdButton_0"},
    {"frmQues1", "cmdButton_2", "cmdButton_0"},
    {"frmQues2", "cmdButton_2", "cmdButton_0"},
    {"frmQues3", "cmdButton_2", "cmdButton_0"},
    {"frmQues4", "cmdButton_2", "cmdButton_0"},
    {"frmQues5", "cmdButton_2", "cmdButton_0"},
    {"frmQues6", "cmdButton_2", "cmdButton_0"},
    {"frmQues7", "cmdButton_2", "cmdButton_0"},
    {"frmQues7a", "cmdButton_2", "cmdButton_0"},
    {"frmQues8", "cmdButton_2", "cmdButton_0"},
    {"frmQues8a", "cmdButton_2", "cmdButton_0"},
    {"frmQues8b", "cmdButton_2", "cmdButton_0"},
};

const ModalKeys* ModalCase(const QString& form) {
    for (const ModalKeys& m : kModal)
        if (form == QLatin1String(m.form)) return &m;
    return nullptr;
}

// The child windows whose Enter presses a default button or whose Escape presses a Cancel button
// (nullptr: none). Every other child window has neither; a new one needs its line here.
const ModalKeys kChild[] = {
    {"frmProjInfo", "cmdOK", nullptr},
    {"frmPreferences", "OKButton", "CancelButton"},
    {"frmWeekmap", nullptr, "Cmd_Cancel"},
};

const ModalKeys* ChildCase(const QString& form) {
    for (const ModalKeys& m : kChild)
        if (form == QLatin1String(m.form)) return &m;
    return nullptr;
}

QString Name(const QWidget* w) {
    if (!w) return QStringLiteral("(nothing)");
    QString n = w->objectName();
    if (n.isEmpty()) n = QString::fromLatin1(w->metaObject()->className());
    return n;
}

QString Names(const std::vector<QWidget*>& order) {
    QStringList names;
    for (const QWidget* w : order) names << Name(w);
    return names.join(QStringLiteral(", "));
}

const QObject* OptionGroup(const QWidget* w);

// The control of `order` that holds w (a combo box's line, a grid's cell editor, an option group's
// stop for any of its buttons), else w itself.
QWidget* ControlOf(QWidget* w, const std::vector<QWidget*>& order) {
    for (QWidget* c : order)
        if (w && (c == w || c->isAncestorOf(w) || (OptionGroup(w) && OptionGroup(c) == OptionGroup(w)))) return c;
    return w;
}

// The child of `common` that holds w.
QWidget* UnitIn(QWidget* common, QWidget* w) {
    while (w && w->parentWidget() != common) w = w->parentWidget();
    return w;
}

QWidget* CommonAncestor(QWidget* a, QWidget* b) {
    for (QWidget* p = a->parentWidget(); p; p = p->parentWidget())
        if (p->isAncestorOf(b)) return p;
    return nullptr;
}

bool IsFrameKind(const QWidget* w) {
    return qobject_cast<const QTabWidget*>(w) || qobject_cast<const QScrollArea*>(w) || qobject_cast<const QStackedWidget*>(w);
}

// The buttons of an option group exclude one another: the group is one Tab stop (its chosen button),
// the arrows move within it. nullptr for any other control.
const QObject* OptionGroup(const QWidget* w) {
    const auto* b = qobject_cast<const QAbstractButton*>(w);
    if (!b || !b->isCheckable()) return nullptr;
    if (b->group()) return b->group()->exclusive() ? b->group() : nullptr;
    return b->autoExclusive() ? b->parentWidget() : nullptr;
}

// Every control of the form the keyboard can reach: shown, enabled, taking the focus by Tab (an
// option button whether or not its group lends it the stop now), not part of another control and
// not itself a frame.
std::vector<QWidget*> Reachable(forms::Form* f) {
    std::vector<QWidget*> all;
    const auto widgets = f->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (w->isWindow() || !w->isVisibleTo(f) || !w->isEnabled() || IsFrameKind(w) || w->focusProxy()) continue;
        const bool takesTab = OptionGroup(w) ? w->focusPolicy() != Qt::NoFocus : (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
        if (!takesTab) continue;
        bool inside = false;
        for (QWidget* p = w->parentWidget(); p && p != f; p = p->parentWidget())
            inside = inside || qobject_cast<forms::Form*>(p) || (!IsFrameKind(p) && (p->focusPolicy() & Qt::TabFocus) == Qt::TabFocus);
        if (!inside) all.push_back(w);
    }
    return all;
}

// Groups of controls that stand side by side without a frame of their own, their rows not lined up
// (by the start of their names): Tab visits each group whole, never across the groups row by row.
// The windows where Tab went across such groups.
struct TabGroups {
    const char* form;
    std::vector<std::vector<const char*>> groups;
};
const TabGroups kTabGroups[] = {
    // The zones' buttons and boxes; beside them the fade and the scene buttons.
    {"frmKRVN", {{"ZoneUp1_", "ZoneDown1_", "ZoneInfo_", "Cmd_znrange"}, {"FadeUp", "FadeDown", "FadeInfo", "cmdScene_", "cmdMstr"}}},
    // The schedule list, the new time and Done; the events; the commands and units.
    {"frmSchSetup", {{"listSchedule", "cmdCopy", "txtNewTime", "cmdNewTime", "cmdDone"}, {"qt_tabwidget_tabbar", "outlnEvents_"}, {"listCommands", "listUnits"}}},
    // The twelve months and the days (one Tab stop, where the day chosen last stands); beside them the
    // schedules to drop and Show Events.
    {"frmYearView", {{"ssrbnMonth_", "lblM"}, {"listSchedule", "cmdShow"}}},
};

void CheckTabGroups(forms::Form* f, const std::vector<QWidget*>& order) {
    for (const TabGroups& t : kTabGroups) {
        if (f->FormName() != QLatin1String(t.form)) continue;
        for (const auto& group : t.groups) {
            std::vector<size_t> at;
            for (size_t i = 0; i < order.size(); ++i)
                for (const char* start : group)
                    if (Name(order[i]).startsWith(QLatin1String(start))) {
                        at.push_back(i);
                        break;
                    }
            if (at.size() < 2) continue;
            EXPECT_EQ(at.back() - at.front() + 1, at.size())
                << "Tab leaves the group of " << group.front() << " and comes back to it, in: " << Names(order).toStdString();
        }
    }
}

void CheckTabOrder(forms::Form* f) {
    const std::vector<QWidget*> order = forms::TabOrder(f);
    std::map<const QObject*, int> stops;  // option group -> its buttons that Tab visits
    for (QWidget* w : Reachable(f)) {
        const bool visited = std::find(order.begin(), order.end(), w) != order.end();
        if (const QObject* group = OptionGroup(w)) stops[group] += visited ? 1 : 0;
        else EXPECT_TRUE(visited) << Name(w).toStdString() << " is never reached by Tab";
    }
    for (const auto& [group, n] : stops) EXPECT_EQ(n, 1) << "option group " << Name(qobject_cast<const QWidget*>(group) ? static_cast<const QWidget*>(group) : nullptr).toStdString();
    // As they stand: the next control never stands wholly above the one before it (within the frame
    // both share) but at the top of a column to its right, nor, on the same row, wholly to its left
    // when it starts no lower.
    for (size_t i = 1; i < order.size(); ++i) {
        QWidget* common = CommonAncestor(order[i - 1], order[i]);
        if (!common) continue;
        const QRect a = UnitIn(common, order[i - 1])->geometry(), b = UnitIn(common, order[i])->geometry();
        const bool sameRow = b.top() <= a.bottom() && a.top() <= b.bottom();
        EXPECT_FALSE((b.bottom() < a.top() && b.left() <= a.right()) || (sameRow && b.right() < a.left() && b.top() <= a.top()))
            << Name(order[i]).toStdString() << " comes after " << Name(order[i - 1]).toStdString() << " (within "
            << Name(common).toStdString() << ": " << Name(UnitIn(common, order[i])).toStdString() << " at " << b.top() << ".."
            << b.bottom() << ", " << b.left() << " after " << Name(UnitIn(common, order[i - 1])).toStdString() << " at " << a.top()
            << ".." << a.bottom() << ", " << a.left() << ") in: " << Names(order).toStdString();
    }
    CheckTabGroups(f, order);
    if (order.size() < 2) return;
    const size_t n = order.size();
    order[0]->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    std::vector<QWidget*> seen{ControlOf(f->focusWidget(), order)};
    for (size_t i = 1; i <= n; ++i) {
        keyboard::Press(f, Qt::Key_Tab);
        QApplication::processEvents();
        seen.push_back(ControlOf(f->focusWidget(), order));
        if (seen.back() != order[i % n]) break;
    }
    std::vector<QWidget*> expected(order);
    expected.push_back(order[0]);
    EXPECT_EQ(Names(seen).toStdString(), Names(expected).toStdString()) << "Tab";
    if (seen != expected) return;
    seen = {order[0]};
    for (size_t i = n; i-- > 0;) {
        keyboard::Press(f, Qt::Key_Backtab, Qt::ShiftModifier);
        QApplication::processEvents();
        seen.push_back(ControlOf(f->focusWidget(), order));
        if (seen.back() != order[i]) break;
    }
    std::vector<QWidget*> back{order[0]};
    for (size_t i = n; i-- > 0;) back.push_back(order[i]);
    EXPECT_EQ(Names(seen).toStdString(), Names(back).toStdString()) << "Shift+Tab";
}

// Counts a button's presses instead of running what it does (the window stays for the next check).
class PressCounter {
public:
    explicit PressCounter(QPushButton* b) : button_(b) {
        if (!b) return;
        QObject::disconnect(b, &QAbstractButton::clicked, nullptr, nullptr);
        connection_ = QObject::connect(b, &QAbstractButton::clicked, [this] { ++presses; });
    }
    ~PressCounter() { QObject::disconnect(connection_); }
    int presses = 0;

private:
    QPushButton* button_;
    QMetaObject::Connection connection_;
};

// Counts the close requests the window gets (its close box) and keeps it open.
class CloseCounter : public QObject {
public:
    explicit CloseCounter(QWidget* host) : host_(host) { host->installEventFilter(this); }
    ~CloseCounter() override {
        if (host_) host_->removeEventFilter(this);
    }
    int closes = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == host_ && event->type() == QEvent::Close) {
            ++closes;
            event->ignore();
            return true;
        }
        return false;
    }

private:
    QPointer<QWidget> host_;
};

// Presses the key with the focus on one control after another until `done` holds: the lists, grids,
// option and check boxes first, then (for Escape) the push buttons but the Cancel, then the text
// boxes, which may keep Enter or Escape for themselves (normalising or emptying what they hold), and
// last (for Enter) the default button itself.
void PressFromControls(forms::Form* f, Qt::Key key, QPushButton* own, const std::function<bool()>& done) {
    std::vector<QWidget*> from, boxes;
    const std::vector<QWidget*> order = forms::TabOrder(f);
    for (QWidget* w : order) {
        if (qobject_cast<QPushButton*>(w)) continue;
        (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ? boxes : from).push_back(w);
    }
    if (key == Qt::Key_Escape)
        for (QWidget* w : order)
            if (qobject_cast<QPushButton*>(w) && w != own) from.push_back(w);
    from.insert(from.end(), boxes.begin(), boxes.end());
    if (key != Qt::Key_Escape && own) from.push_back(own);
    if (from.empty()) from.push_back(f);
    for (QWidget* w : from) {
        w->setFocus(Qt::TabFocusReason);
        keyboard::Press(f, key);
        QApplication::processEvents();
        if (done()) return;
    }
}

// Enter presses the default button from every control, and Escape the Cancel button; in a modal
// window or a dialog box with no Cancel button, Escape closes it as its close box does.
void CheckEnterAndEscape(forms::Form* f, const ModalKeys* keys, bool modal) {
    auto* def = keys->defaultButton ? f->findChild<QPushButton*>(QLatin1String(keys->defaultButton)) : nullptr;
    auto* cancel = keys->cancelButton ? f->findChild<QPushButton*>(QLatin1String(keys->cancelButton)) : nullptr;
    if (keys->defaultButton) ASSERT_NE(def, nullptr) << keys->defaultButton;
    if (keys->cancelButton) ASSERT_NE(cancel, nullptr) << keys->cancelButton;
    EXPECT_EQ(f->DefaultButton(), def) << "default button";
    EXPECT_EQ(f->CancelButton(), cancel) << "Cancel button";
    CloseCounter closes(f->SubWindow() ? static_cast<QWidget*>(f->SubWindow()) : f);
    if (def) {
        PressCounter enter(def);
        PressFromControls(f, Qt::Key_Return, def, [&] { return enter.presses > 0; });
        EXPECT_EQ(enter.presses, 1) << "Enter presses " << keys->defaultButton;
    }
    PressCounter escape(cancel);
    const int before = closes.closes;
    if (!cancel && !modal) return;  // a child without a Cancel button leaves Escape to its boxes
    PressFromControls(f, Qt::Key_Escape, cancel, [&] { return escape.presses > 0 || closes.closes > before; });
    if (cancel) {
        EXPECT_EQ(escape.presses, 1) << "Escape presses " << keys->cancelButton;
        EXPECT_EQ(closes.closes, before) << "Escape closed the window instead of pressing " << keys->cancelButton;
    } else if (modal) {
        EXPECT_EQ(closes.closes, before + 1) << "Escape closes the window as its close box does";
    }
}

// ---- Context menus ------------------------------------------------------------------------------

// The menu a step opens (a menu that waits in its own loop is read there), its visible entries and
// where it stood; the menu is closed again.
struct OpenedMenu {
    bool open = false;
    QStringList entries;
    QRect geometry;
};

OpenedMenu MenuOpenedBy(const std::function<void()>& step) {
    OpenedMenu seen;
    auto look = [&seen] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || seen.open) return;
        seen.open = true;
        seen.geometry = menu->geometry();
        for (const QAction* a : menu->actions())
            if (a->isVisible() && !a->isSeparator()) seen.entries << a->text().section(QLatin1Char('\t'), 0, 0);  // without its key
    };
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        look();
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    });
    watch.start();
    step();
    QApplication::processEvents();
    look();
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        QApplication::processEvents();
    }
    return seen;
}

// Where a control's current item stands (a view's current cell or line), else its middle.
QPoint CurrentItemPoint(QWidget* w) {
    if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
        const QRect item = view->visualRect(view->currentIndex()).intersected(view->viewport()->rect());
        if (!item.isEmpty()) return view->viewport()->mapTo(w, item.center());
    }
    return w->rect().center();
}

// Every control whose right-click opens a menu opens the same menu on the Menu key and on Shift+F10,
// standing in the control (at its current item where it has one).
void CheckContextMenuKeys(forms::Form* f) {
    for (QWidget* w : forms::TabOrder(f)) {
        if (!w->isVisible() || !w->isEnabled()) continue;
        auto* area = qobject_cast<QAbstractScrollArea*>(w);
        QWidget* pointer = area ? area->viewport() : w;
        const QPoint at = pointer->mapFrom(w, CurrentItemPoint(w));
        const OpenedMenu right = MenuOpenedBy([&] {
            QContextMenuEvent menu(QContextMenuEvent::Mouse, at, pointer->mapToGlobal(at), Qt::NoModifier);
            QApplication::sendEvent(pointer, &menu);
        });
        if (!right.open) continue;
        const QRect screen = w->screen()->availableGeometry();
        const QRect control(w->mapToGlobal(QPoint(0, 0)), w->size());
        for (const auto& [key, mods] : {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers(Qt::NoModifier)},
                                        std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
            const std::string which = Name(w).toStdString() + " " + QKeySequence(key | mods).toString().toStdString();
            const OpenedMenu byKey = MenuOpenedBy([&, k = key, m = mods] {
                w->setFocus(Qt::TabFocusReason);
                QApplication::processEvents();
                keyboard::Press(f, k, m);
            });
            EXPECT_TRUE(byKey.open) << which << " opens no menu where the right button opens one";
            if (!byKey.open) continue;
            EXPECT_EQ(byKey.entries.join(QStringLiteral(", ")).toStdString(), right.entries.join(QStringLiteral(", ")).toStdString())
                << which;
            if (screen.contains(QRect(control.center(), byKey.geometry.size())))
                EXPECT_TRUE(control.contains(byKey.geometry.topLeft())) << which << ": the menu stands away from the control";
        }
    }
}

// ---- Drop-downs ---------------------------------------------------------------------------------

// A drop-down's list is down: its entries stand in a window of their own.
bool ListDown(const QComboBox* box) { return box && box->view() && box->view()->isVisible(); }

// Escape, as the user presses it: to the list while one is down, else to the control with the focus.
void PressEscape(forms::Form* f) {
    QWidget* popup = QApplication::activePopupWidget();
    keyboard::Press(popup ? popup : static_cast<QWidget*>(f), Qt::Key_Escape);
    QApplication::processEvents();
}

const std::pair<Qt::Key, Qt::KeyboardModifiers> kDropKeys[] = {{Qt::Key_F4, Qt::NoModifier}, {Qt::Key_Down, Qt::AltModifier}};

std::string KeyName(Qt::Key key, Qt::KeyboardModifiers mods) { return QKeySequence(QKeyCombination(mods, key)).toString().toStdString(); }

// A drop-down of the window drops its list on F4 and on Alt+Down, as the desktop's own do, and
// Escape takes the list up again with the entry it showed, the window staying as it was.
void CheckFormDropDown(forms::Form* f, QComboBox* box) {
    for (const auto& [key, mods] : kDropKeys) {
        const std::string what = Name(box).toStdString() + " " + KeyName(key, mods);
        box->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        const int index = box->currentIndex();
        const QString text = box->currentText();
        keyboard::Press(f, key, mods);
        QApplication::processEvents();
        EXPECT_TRUE(ListDown(box)) << what << " dropped no list";
        if (!ListDown(box)) continue;
        PressEscape(f);
        EXPECT_FALSE(ListDown(box)) << what << ": Escape left the list down";
        if (ListDown(box)) box->hidePopup();
        EXPECT_EQ(box->currentIndex(), index) << what << ": Escape changed the entry";
        EXPECT_EQ(box->currentText().toStdString(), text.toStdString()) << what << ": Escape changed the entry";
        EXPECT_TRUE(f->isVisible()) << what << ": Escape closed the window with the list";
    }
}

// The editor a grid's cell opens for editing, as F2 opens it; closed again with Escape.
QWidget* CellEditorKind(forms::Form* f, QAbstractItemView* view, const QModelIndex& cell, QString& kind) {
    view->setFocus(Qt::TabFocusReason);
    view->setCurrentIndex(cell);
    QApplication::processEvents();
    view->edit(cell);
    QApplication::processEvents();
    QWidget* editor = view->indexWidget(cell);
    kind = editor ? QString::fromLatin1(editor->metaObject()->className()) : QString();
    const bool dropDown = qobject_cast<QComboBox*>(editor) != nullptr;
    for (int i = 0; i < 3 && (view->indexWidget(cell) || QApplication::activePopupWidget()); ++i) PressEscape(f);
    return dropDown ? view : nullptr;
}

// A grid's cell whose editor is a drop-down (its column's list of models, units, load types) opens
// it with the list down on F4 and on Alt+Down, as every drop-down does, and stays the current cell;
// Escape takes the list up, and Escape again the editor, the cell holding what it held.
void CheckCellDropDowns(forms::Form* f, QAbstractItemView* view) {
    QAbstractItemModel* model = view->model();
    if (!model || view->editTriggers() == QAbstractItemView::NoEditTriggers) return;
    const auto* table = qobject_cast<const QTableView*>(view);
    for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
        if (table && table->isColumnHidden(column)) continue;
        // On the current row where it can be edited there (another row may change what the window
        // shows beside the grid).
        QModelIndex cell;
        const int rows = model->rowCount(view->rootIndex());
        const int current = std::max(0, view->currentIndex().row());
        for (int k = 0; k < rows && !cell.isValid(); ++k) {
            const QModelIndex i = model->index((current + k) % rows, column, view->rootIndex());
            if ((model->flags(i) & Qt::ItemIsEditable) && (model->flags(i) & Qt::ItemIsEnabled)) cell = i;
        }
        QString kind;
        if (!cell.isValid() || !CellEditorKind(f, view, cell, kind)) continue;
        const QVariant held = model->data(cell, Qt::EditRole);
        const QString shown = model->data(cell, Qt::DisplayRole).toString();
        for (const auto& [key, mods] : kDropKeys) {
            const std::string what = Name(view).toStdString() + " column " + std::to_string(column) + " " + KeyName(key, mods);
            view->setFocus(Qt::TabFocusReason);
            view->setCurrentIndex(cell);
            QApplication::processEvents();
            keyboard::Press(f, key, mods);
            QApplication::processEvents();
            auto* box = qobject_cast<QComboBox*>(view->indexWidget(cell));
            EXPECT_TRUE(ListDown(box)) << what << " dropped no list (only F2 opens the cell's " << kind.toStdString() << ")";
            EXPECT_EQ(view->currentIndex(), cell) << what << " left the cell";
            if (ListDown(box)) {
                PressEscape(f);
                EXPECT_FALSE(ListDown(box)) << what << ": Escape left the list down";
            }
            for (int i = 0; i < 3 && (view->indexWidget(cell) || QApplication::activePopupWidget()); ++i) PressEscape(f);
            EXPECT_EQ(view->indexWidget(cell), nullptr) << what << ": Escape left the editor open";
            EXPECT_EQ(model->data(cell, Qt::EditRole), held) << what << ": Escape lost what the cell held";
            EXPECT_EQ(model->data(cell, Qt::DisplayRole).toString().toStdString(), shown.toStdString()) << what;
            EXPECT_TRUE(f->isVisible()) << what << ": Escape closed the window with the list";
        }
    }
}

// Every drop-down of the window, wherever it stands: its own drop-downs and those its grids' cells
// open (the lists floating over a grid's cell are the catalogue's screen-reader check's).
void CheckDropDowns(forms::Form* f) {
    for (QWidget* w : forms::TabOrder(f)) {
        if (auto* box = qobject_cast<QComboBox*>(w)) CheckFormDropDown(f, box);
        else if (auto* view = qobject_cast<QAbstractItemView*>(w)) CheckCellDropDowns(f, view);
    }
}

bool IsModalOrDialog(forms::Form* f, const formstates::FormState& c) {
    return c.insideOpen || f->IsShownModal() || (f->isWindow() && f->windowType() == Qt::Dialog);
}

// Visits the case's window; the window that holds the children is left out (its controls are the
// menus and the toolbars).
::testing::AssertionResult VisitWindow(const formstates::FormState& c, const std::function<void(forms::Form*)>& look) {
    return formstates::Visit(c, [&look](forms::Form* f, formstates::Session&) {
        ASSERT_NE(f, nullptr);
        if (f->findChild<QMdiArea*>()) return;
        const formstates::PaintedAsLeft painted(f->window());
        look(f);
    });
}

class KeyboardCheck : public ::testing::TestWithParam<formstates::FormState> {};

// The window shown, its focus stands on a control Tab stops at (an option group's chosen button,
// not the first one made), when it has taken the focus at all.
void CheckFirstFocus(forms::Form* f) {
    QWidget* first = f->focusWidget();
    if (!first || first == f) return;
    const std::vector<QWidget*> order = forms::TabOrder(f);
    const bool stop = std::any_of(order.begin(), order.end(), [first](QWidget* c) { return c == first || (!OptionGroup(first) && c->isAncestorOf(first)); });
    EXPECT_TRUE(stop) << "the first focus is on " << Name(first).toStdString() << ", no Tab stop of: " << Names(order).toStdString();
}

TEST_P(KeyboardCheck, TabEnterAndEscape) {
    const formstates::FormState& c = GetParam();
    EXPECT_TRUE(VisitWindow(c, [&c](forms::Form* f) {
        CheckFirstFocus(f);
        CheckContextMenuKeys(f);
        CheckTabOrder(f);
        CheckDropDowns(f);
        // A window with a Cancel button takes back what was changed in it: the Cancel check runs it.
        if (f->CancelButton()) {
            EXPECT_NE(cancels::Find(c.form), nullptr) << c.form.toStdString() << " has a Cancel button and no case in CancelTest.cpp's kCases";
        }
        if (IsModalOrDialog(f, c)) {
            const ModalKeys* keys = ModalCase(c.form);
            ASSERT_NE(keys, nullptr) << c.form.toStdString()
                                     << " is a modal window or dialog box with no case in kModal: name its default and Cancel buttons";
            CheckEnterAndEscape(f, keys, true);
            return;
        }
        EXPECT_EQ(ModalCase(c.form), nullptr) << c.form.toStdString() << " is no modal window: its case in kModal is stale";
        static const ModalKeys kNone{"", nullptr, nullptr};
        const ModalKeys* keys = ChildCase(c.form);
        CheckEnterAndEscape(f, keys ? keys : &kNone, false);
    }));
}

INSTANTIATE_TEST_SUITE_P(EveryFormState, KeyboardCheck, ::testing::ValuesIn(formstates::All()), formstates::TestName);

// A child window standing beside the one looked at, so that there is another child to go to (made
// directly, not registered: the catalogue stays whole). Nullptr where no main window holds children.
QPointer<forms::Form> ShowCompanion() {
    if (!forms::Forms::MdiArea()) return nullptr;
    auto* f = new forms::Form(QStringLiteral("keysCompanion"), true);
    f->SetCaption(QStringLiteral("Companion"));
    f->resize(240, 120);
    f->Show();
    return f;
}

// The first cell of a grid the user can edit, or an invalid index.
QModelIndex EditableCell(const QAbstractItemView* view) {
    const QAbstractItemModel* model = view->model();
    if (!model || view->editTriggers() == QAbstractItemView::NoEditTriggers) return {};
    if (view->currentIndex().isValid() && (model->flags(view->currentIndex()) & Qt::ItemIsEditable)) return view->currentIndex();
    for (int row = 0; row < model->rowCount(); ++row)
        for (int col = 0; col < model->columnCount(); ++col) {
            const QModelIndex i = model->index(row, col);
            if ((model->flags(i) & Qt::ItemIsEditable) && (model->flags(i) & Qt::ItemIsEnabled)) return i;
        }
    return {};
}

// The focus stands on a control of the window in front: of the active window, and in the main
// window of its active child (the area that holds the children when none is shown); a window
// without controls holds it itself.
::testing::AssertionResult FocusInFront() {
    QWidget* front = QApplication::activeWindow();
    QWidget* focus = QApplication::focusWidget();
    if (!front) {
        // The program's last window went (the start screens before the main window): none is left.
        const auto windows = QApplication::topLevelWidgets();
        if (std::none_of(windows.begin(), windows.end(), [](QWidget* w) { return qobject_cast<forms::Form*>(w) && w->isVisible(); }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no window is active";
    }
    if (!focus) return ::testing::AssertionFailure() << "nothing has the focus (the window in front: " << Name(front).toStdString() << ")";
    if (focus->window() != front)
        return ::testing::AssertionFailure() << Name(focus).toStdString() << " has the focus, in " << Name(focus->window()).toStdString()
                                             << ", not in the window in front (" << Name(front).toStdString() << ")";
    if (!focus->isVisible() || !focus->isEnabled())
        return ::testing::AssertionFailure() << Name(focus).toStdString() << " has the focus, " << (focus->isVisible() ? "disabled" : "hidden");
    if (qobject_cast<QMenuBar*>(focus)) return ::testing::AssertionFailure() << "the menu bar kept the focus";
    forms::Form* form = nullptr;
    QMdiArea* area = forms::Forms::MdiArea();
    if (area && front->isAncestorOf(area)) {
        form = forms::Forms::ActiveChild();
        if (!form || !form->isVisible()) {
            if (focus == area || area->isAncestorOf(focus) || !forms::Forms::ActiveChild()) return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << Name(focus).toStdString() << " has the focus, no child being active";
        }
    } else {
        form = qobject_cast<forms::Form*>(front);
        if (!form) return ::testing::AssertionSuccess();  // a window of Qt's or of the help
    }
    const std::vector<QWidget*> order = forms::TabOrder(form);
    if (order.empty() && (focus == form || form->isAncestorOf(focus))) return ::testing::AssertionSuccess();
    if (std::find(order.begin(), order.end(), ControlOf(focus, order)) == order.end())
        return ::testing::AssertionFailure() << Name(focus).toStdString() << " has the focus, no control of " << form->FormName().toStdString()
                                             << " (" << Names(order).toStdString() << ")";
    return ::testing::AssertionSuccess();
}

// The letters of the Alt keys the window's own controls answer to.
QSet<QChar> OwnMnemonics(const forms::Form* f) {
    QSet<QChar> letters;
    auto take = [&letters](const QString& text) {
        for (qsizetype i = text.indexOf(QLatin1Char('&')); i >= 0 && i + 1 < text.size(); i = text.indexOf(QLatin1Char('&'), i + 2))
            if (text.at(i + 1) != QLatin1Char('&')) letters.insert(text.at(i + 1).toUpper());
    };
    for (const QAbstractButton* b : f->findChildren<QAbstractButton*>()) take(b->text());
    for (const QLabel* l : f->findChildren<QLabel*>())
        if (l->buddy()) take(l->text());
    for (const QGroupBox* g : f->findChildren<QGroupBox*>()) take(g->title());
    for (const QTabBar* t : f->findChildren<QTabBar*>())
        for (int i = 0; i < t->count(); ++i) take(t->tabText(i));
    return letters;
}

// Opens a menu of the main window with its Alt key, as the user does (one whose letter no control of
// the window takes), and leaves the menus again with Escape. False where the main window has none.
bool OpenAndLeaveAMenu(forms::Form* f) {
    QWidget* main = forms::Forms::MainWindow();
    auto* bar = main ? main->findChild<QMenuBar*>() : nullptr;
    if (!bar) return false;
    const QSet<QChar> own = OwnMnemonics(f);
    for (QAction* a : bar->actions()) {
        if (!a->isVisible() || !a->isEnabled() || !a->menu()) continue;
        const QString text = a->text();
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        if (amp < 0 || amp + 1 >= text.size() || own.contains(text.at(amp + 1).toUpper())) continue;
        const QChar letter = text.at(amp + 1).toUpper();
        if (letter < QLatin1Char('A') || letter > QLatin1Char('Z')) continue;
        keyboard::Press(f, static_cast<Qt::Key>(letter.unicode()), Qt::AltModifier);
        QApplication::processEvents();
        const bool opened = QApplication::activePopupWidget() != nullptr;
        for (int i = 0; i < 3 && (QApplication::activePopupWidget() || QApplication::focusWidget() == bar); ++i) {
            QWidget* popup = QApplication::activePopupWidget();
            keyboard::Press(popup ? popup : main, Qt::Key_Escape);
            QApplication::processEvents();
        }
        return opened;
    }
    return false;
}

// The File commands' keys (Ctrl+N, Ctrl+O, Ctrl+S, Ctrl+P, Ctrl+Q) are the program's from every
// control: the control with the focus does not keep them for itself.
void CheckFileKeysReachTheProgram(const std::string& where) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return;
    for (const Qt::Key key : {Qt::Key_N, Qt::Key_O, Qt::Key_S, Qt::Key_P, Qt::Key_Q}) {
        QKeyEvent override(QEvent::ShortcutOverride, key, Qt::ControlModifier);
        override.ignore();
        QApplication::sendEvent(focus, &override);
        EXPECT_FALSE(override.isAccepted()) << where << " keeps Ctrl+" << char(key) << " from the File menu";
    }
}

// The keys pressed from one place of a child: a control, or the cell editor of a grid (`cell`).
void CheckChildKeysFrom(forms::Form* f, QWidget* w, const QModelIndex& cell, CloseCounter& closes) {
    QMdiArea* area = forms::Forms::MdiArea();
    QMdiSubWindow* sub = f->SubWindow();
    const std::string where = (Name(w) + (cell.isValid() ? QStringLiteral(" cell editor") : QString())).toStdString();
    auto focusHere = [&] {
        // The user works in the main window (a window of its own that the case left active steps back).
        if (!area->window()->isActiveWindow()) {
            area->window()->activateWindow();
            QApplication::processEvents();
        }
        area->setActiveSubWindow(sub);
        w->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        if (auto* view = qobject_cast<QAbstractItemView*>(w); view && cell.isValid()) {
            view->setCurrentIndex(cell);
            view->edit(cell);
            QApplication::processEvents();
            // An editor that drops its list at once: the list goes up again, the editor keeps the focus.
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            QApplication::processEvents();
            EXPECT_NE(view->indexWidget(cell), nullptr) << where << ": no cell editor opened";
        }
        return sub->isAncestorOf(QApplication::focusWidget());
    };
    ASSERT_TRUE(focusHere()) << where << " does not take the focus";
    CheckFileKeysReachTheProgram(where);
    keyboard::Press(f, Qt::Key_Tab, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_NE(forms::Forms::ActiveChild(), f) << where << ": Ctrl+Tab stayed in the window";
    EXPECT_NE(area->activeSubWindow(), sub) << where;
    keyboard::Press(area->window(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(forms::Forms::ActiveChild(), f) << where << ": Ctrl+Shift+Tab did not come back";
    ASSERT_TRUE(focusHere()) << where << " does not take the focus again";
    const int before = closes.closes;
    keyboard::Press(f, Qt::Key_F4, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(closes.closes, before + 1) << where << ": Ctrl+F4 did not ask the window to close";
    // A menu opened and left from here gives the focus back to this control (the grid of a cell
    // editor the menu ended). (A tab page the keys above turned leaves its controls out.)
    if (!w->isVisible()) return;
    ASSERT_TRUE(focusHere()) << where << " does not take the focus again";
    if (OpenAndLeaveAMenu(f)) {
        EXPECT_TRUE(FocusInFront()) << where << ": after a menu";
        EXPECT_EQ(ControlOf(QApplication::focusWidget(), forms::TabOrder(f)), w) << where << ": after a menu the focus is on "
                                                                                  << Name(QApplication::focusWidget()).toStdString();
    }
    // A cell editor ended with Escape (its list first) leaves the focus on its grid.
    auto* view = qobject_cast<QAbstractItemView*>(w);
    if (!view || !cell.isValid()) return;
    ASSERT_TRUE(focusHere()) << where << " does not take the focus again";
    for (int i = 0; i < 3 && (view->indexWidget(cell) || QApplication::activePopupWidget()); ++i) {
        QWidget* popup = QApplication::activePopupWidget();
        keyboard::Press(popup ? popup : static_cast<QWidget*>(f), Qt::Key_Escape);
        QApplication::processEvents();
    }
    EXPECT_EQ(QApplication::focusWidget(), view) << where << ": after the editor ended the focus is on "
                                                 << Name(QApplication::focusWidget()).toStdString();
}

void CheckChildKeys(forms::Form* f) {
    QPointer<forms::Form> companion = ShowCompanion();
    ASSERT_TRUE(companion);
    CloseCounter closes(f->SubWindow());
    std::vector<QWidget*> from = forms::TabOrder(f);
    if (from.empty()) from.push_back(f);
    for (QWidget* w : from) {
        CheckChildKeysFrom(f, w, {}, closes);
        if (auto* view = qobject_cast<QAbstractItemView*>(w))
            if (const QModelIndex cell = EditableCell(view); cell.isValid()) CheckChildKeysFrom(f, w, cell, closes);
    }
}

// In a window of its own the child keys leave the main window's children as they are, and the
// window stays.
void CheckChildKeysStayOut(forms::Form* f) {
    QPointer<forms::Form> companion = ShowCompanion();
    if (f->isWindow() && f->isVisible()) {
        f->activateWindow();
        QApplication::processEvents();
    }
    forms::Form* active = forms::Forms::ActiveChild();
    const size_t loaded = forms::Forms::Loaded().size();
    CloseCounter closes(f);
    std::vector<QWidget*> from = forms::TabOrder(f);
    if (from.empty()) from.push_back(f);
    QWidget* w = from.front();
    w->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_F6, Qt::Key_F4}) keyboard::Press(f, key, Qt::ControlModifier);
    keyboard::Press(f, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(forms::Forms::ActiveChild(), active) << "a child key moved the children behind the window";
    EXPECT_EQ(forms::Forms::Loaded().size(), loaded) << "a child key closed a window";
    EXPECT_EQ(closes.closes, 0) << "a child key asked the window to close";
    EXPECT_TRUE(f->isVisible());
}

// The prompts a window gives to one of these keys as the user would meet them otherwise too: a
// window that tells what is missing when it is left (by a click on another child's title bar as
// well), the start screen's F6 question (its F6 key asks whatever is held with it).
struct OwnAnswer {
    const char* form;
    const char* state;
    const char* fragment;
};
const OwnAnswer kOwnAnswers[] = {
    {"AppStart", "start screen", "Do you want to enable debug mode?"},
    {"frmLocation", "a daylight-saving rule of its own", "information is not complete"},
    // Closed by its close box, the clock window asks whether to synchronize the time it shows.
    {"frmSetTime", "the simulator's clock", "has not been synchronized"},
};

// While it lives, the window's own prompts (kOwnAnswers) are answered with OK and counted; any other
// prompt fails the test as everywhere.
class OwnPrompts {
public:
    explicit OwnPrompts(const formstates::FormState& c) : previous_(ui::GetPromptHandler()) {
        for (const OwnAnswer& a : kOwnAnswers)
            if (c.form == QLatin1String(a.form) && c.state == QLatin1String(a.state)) fragment_ = QLatin1String(a.fragment);
        ui::SetPromptHandler([this](const ui::Prompt& p) {
            if (!fragment_.isEmpty() && p.text.contains(fragment_)) {
                ++told;
                return ui::Answer{};
            }
            return previous_ ? previous_(p) : FailUnscriptedPrompt(p);
        });
    }
    ~OwnPrompts() { ui::SetPromptHandler(previous_); }
    bool Expected() const { return !fragment_.isEmpty(); }
    int told = 0;

private:
    ui::PromptHandler previous_;
    QString fragment_;
};

class ChildWindowKeysCheck : public ::testing::TestWithParam<formstates::FormState> {};

// The window closed as the user closes it (a child with Ctrl+F4, a window of its own with its close
// box): the focus lands on a control of the window in front, or stays in the window where it
// refused to close.
void CheckFocusAfterClose(forms::Form* f, bool child) {
    QPointer<forms::Form> window(f);
    if (child) {
        if (QWidget* main = forms::Forms::MainWindow(); main && !main->isActiveWindow()) {
            main->activateWindow();
            QApplication::processEvents();
        }
        forms::Forms::MdiArea()->setActiveSubWindow(f->SubWindow());
        const std::vector<QWidget*> order = forms::TabOrder(f);
        (order.empty() ? static_cast<QWidget*>(f) : order.front())->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        keyboard::Press(f, Qt::Key_F4, Qt::ControlModifier);
    } else {
        if (f->isWindow()) f->activateWindow();
        QApplication::processEvents();
        f->close();
    }
    QApplication::processEvents();
    const bool closed = !window || !window->isVisible();
    EXPECT_TRUE(FocusInFront()) << (closed ? "after the window closed" : "after the window refused to close");
}

TEST_P(ChildWindowKeysCheck, ChildKeysFromEveryControl) {
    const formstates::FormState& c = GetParam();
    EXPECT_TRUE(VisitWindow(c, [&c](forms::Form* f) {
        OwnPrompts own(c);
        const bool child = f->SubWindow() && !IsModalOrDialog(f, c);
        if (child) CheckChildKeys(f);
        else CheckChildKeysStayOut(f);
        CheckFocusAfterClose(f, child);
        if (own.Expected()) EXPECT_GT(own.told, 0) << "its line in kOwnAnswers is stale";
    }));
}

INSTANTIATE_TEST_SUITE_P(EveryFormState, ChildWindowKeysCheck, ::testing::ValuesIn(formstates::All()), formstates::TestName);

// The boxes that take any text (names, descriptions, addresses; times and dates, which are read when
// the box is left or at Done and told in words when they are none). Every other box holds a number
// and refuses a letter as it is typed, with a beep. A new box that takes text needs its line here.
struct TextBox {
    const char* form;
    const char* box;
};
const TextBox kTextBoxes[] = {
    // Names and descriptions.
    {"frmProjInfo", "ProjName"},   {"frmProjInfo", "Description"}, {"frmProjInfo", "ByName"},   {"frmProjInfo", "ByCompany"},
    {"frmProjInfo", "ByAddress"},  {"frmProjInfo", "ForName"},     {"frmProjInfo", "ForCompany"}, {"frmProjInfo", "ForAddress"},
    {"frmKRVN", "txtScene"},       {"frmKRVN", "txtZoneName_0"},   {"frmKRVN", "txtZoneName_1"}, {"frmKRVN", "txtZoneName_2"},
    {"frmKRVN", "txtZoneName_3"},  {"frmKRVN", "txtZoneName_4"},   {"frmKRVN", "txtZoneName_5"}, {"frmKRVN", "txtZoneName_6"},
    {"frmKRVN", "txtZoneName_7"},  {"frmOLPresets", "txtZoneName_0"}, {"frmOLPresets", "txtZoneName_1"},
    {"frmOLPresets", "txtZoneName_2"}, {"frmOLPresets", "txtZoneName_3"}, {"frmOLPresets", "txtZoneName_4"},
    {"frmOLPresets", "txtZoneName_5"}, {"frmOLPresets", "txtZoneName_6"}, {"frmOLPresets", "txtZoneName_7"},
    {"frmQues6", "txtUnit"},       {"frmQues8b", "txtUnit"},       {"frmQues7a", "txtAccessory"},
    // The link's login and the serial device's path.
    {"frmPreferences", "TxtLogin"}, {"frmPreferences", "cmbDevice"},
    // Times and dates, read when the box is left or a button pressed, and told in words when they are none.
    {"frmSchSetup", "txtNewTime"}, {"frmSetTime", "txtTime"},       {"frmSetTime", "txtDate"},
    {"frmLocation", "StartTimeTxt"}, {"frmLocation", "EndTimeTxt"},
};

bool TakesText(const QString& form, const QString& box) {
    for (const TextBox& t : kTextBoxes)
        if (form == QLatin1String(t.form) && box == QLatin1String(t.box)) return true;
    return false;
}

// The text boxes of a form the user can type into.
std::vector<QLineEdit*> TypingBoxes(forms::Form* f) {
    std::vector<QLineEdit*> boxes;
    for (QWidget* c : forms::TabOrder(f)) {
        auto* box = qobject_cast<QLineEdit*>(c);
        if (auto* combo = qobject_cast<QComboBox*>(c); combo && combo->isEditable()) box = combo->lineEdit();
        if (box && !box->isReadOnly() && box->isEnabled()) boxes.push_back(box);
    }
    return boxes;
}

class TypedInputCheck : public ::testing::TestWithParam<formstates::FormState> {};

// A letter typed into each box, judged while the key is down and again once it is let go: a box
// that holds a number refuses it as it is typed, with a beep as the key goes down (never shows it
// while the key is held, nor takes it to store 0 or another number later); a box that takes text is
// named above. Then every box that takes a number is given numbers as desktop users type them
// (NumberBoxes.h).
TEST_P(TypedInputCheck, ALetterIsRefusedWithABeepOrTakenByATextBox) {
    const formstates::FormState& c = GetParam();
    EXPECT_TRUE(VisitWindow(c, [&c](forms::Form* f) {
        for (QLineEdit* box : TypingBoxes(f)) {
            QWidget* control = box->parentWidget() && qobject_cast<QComboBox*>(box->parentWidget()) ? box->parentWidget() : box;
            const QString name = Name(control);
            const QString before = box->text();
            control->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            // The preset editor's front panel waits a second after leaving a zone box sent its value
            // to the unit (what is typed meanwhile is typed afterwards): the second is over.
            if (auto* presets = dynamic_cast<frmOLPresets*>(f)) presets->EndHold();
            QApplication::processEvents();
            box->selectAll();
            const int beeps = keys::BeepCount();
            for (const bool down : {true, false}) {
                const char* when = down ? " while the key is down" : " once the key is let go";
                if (down) keyboard::Down(f, Qt::Key_X);
                else keyboard::Up(f, Qt::Key_X);
                QApplication::processEvents();
                const bool taken = box->text() != before;
                if (taken) {
                    EXPECT_TRUE(TakesText(c.form, name)) << name.toStdString() << " took the letter" << when << ": \""
                                                         << box->text().toStdString() << "\" (a box that takes text is named in kTextBoxes)";
                } else if (!TakesText(c.form, name)) {
                    EXPECT_GT(keys::BeepCount(), beeps) << name.toStdString() << " refused the letter without a beep" << when;
                }
            }
            box->setText(before);  // as it was, so leaving it tells nothing
        }
        numberboxes::Check(c, f, [&c](const QString& box) { return TakesText(c.form, box); });
    }));
}

INSTANTIATE_TEST_SUITE_P(EveryFormState, TypedInputCheck, ::testing::ValuesIn(formstates::All()), formstates::TestName);

TEST(KeyboardCheckCases, NameRegisteredForms) {
    for (const ModalKeys& m : kModal) EXPECT_TRUE(forms::Forms::IsRegistered(QLatin1String(m.form))) << m.form;
    for (const ModalKeys& m : kChild) EXPECT_TRUE(forms::Forms::IsRegistered(QLatin1String(m.form))) << m.form;
    for (const TabGroups& t : kTabGroups) EXPECT_TRUE(forms::Forms::IsRegistered(QLatin1String(t.form))) << t.form;
}

}  // namespace
