// The catalogue of form states holds every registered form, and each of its cases opens and shows
// its form as the program does; shown, each control that takes the focus has a name a screen reader
// reads and a role that says what it does, no two controls of a window underline the same letter, and a child window's letter that
// the menu bar underlines too reaches the child's control, not the menu; and each checkable control
// does the same whichever way it changes (Checkables.h).
#include "Checkables.h"
#include "FormStates.h"

#include "common/Accessible.h"
#include "common/Keyboard.h"
#include "platform/AccessibleRole.h"
#include "platform/mnemonics.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QAccessible>
#include <QLineEdit>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QMdiArea>
#include <QMenuBar>
#include <QSet>
#include <QSignalBlocker>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(FormStates, EveryRegisteredFormHasACase) {
    const QStringList missing = formstates::Uncatalogued();
    EXPECT_TRUE(missing.isEmpty()) << "no case for: " << missing.join(QStringLiteral(", ")).toStdString();
    // Every case names a registered form, once per state.
    QSet<QString> names;
    for (const formstates::FormState& c : formstates::All()) {
        EXPECT_TRUE(forms::Forms::IsRegistered(c.form)) << c.form.toStdString();
        const QString name = QString::fromStdString(formstates::CaseName(c));
        EXPECT_FALSE(names.contains(name)) << name.toStdString() << " twice";
        names.insert(name);
    }
}

// Each letter the child window underlines that the main window's menu bar underlines too, pressed
// with Alt while the child has the focus: the child's control takes it (its signals held back, so
// nothing it would run runs) and no menu of the bar opens.
void CheckLettersWinOverTheMenuBar(forms::Form* f) {
    QMdiArea* area = forms::Forms::MdiArea();
    QMenuBar* bar = area ? area->window()->findChild<QMenuBar*>() : nullptr;
    if (!f->SubWindow() || !bar) return;
    QSet<QKeySequence> barKeys;
    for (const QAction* a : bar->actions())
        if (a->isVisible() && a->isEnabled()) barKeys.insert(mnemonics::KeyOf(a->text()));
    for (const mnemonics::Target& t : mnemonics::Targets(f)) {
        if (!barKeys.contains(t.key)) continue;
        area->window()->activateWindow();
        area->setActiveSubWindow(f->SubWindow());
        const std::vector<QWidget*> order = forms::TabOrder(f);
        (order.empty() ? static_cast<QWidget*>(f) : order.front())->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QSignalBlocker quiet(t.control);
        const QKeyCombination key = t.key[0];
        keyboard::Press(area->window(), key.key(), key.keyboardModifiers());
        QWidget* popup = QApplication::activePopupWidget();
        EXPECT_EQ(popup, nullptr) << t.key.toString().toStdString() << " opened a menu of the bar instead of reaching "
                                  << t.caption.toStdString();
        if (popup) popup->close();
        QApplication::processEvents();
    }
}

// The check reaches what the bus does not list and hears the role as well as the name: a new
// control that takes the focus without a name, or read as a label or a frame though it acts, fails
// it, wherever it stands.
TEST(ScreenReaderCheck, HearsEveryControlThatTakesTheFocusByNameRoleAndState) {
    const std::unique_ptr<forms::Form> program(new forms::Form(QStringLiteral("frmNamedLists"), false));  // names lists over cells
    QWidget window;
    window.resize(400, 300);
    auto* grid = new QTableView(&window);
    auto* model = new QStandardItemModel(3, 2, grid);
    model->setHorizontalHeaderLabels({QStringLiteral("Unit"), QStringLiteral("Function")});
    grid->setModel(model);
    grid->setAccessibleName(QStringLiteral("Buttons"));
    grid->setGeometry(0, 0, 300, 150);
    auto* floating = new QComboBox(grid->viewport());  // a list floating over a cell, no heading said
    floating->setObjectName(QStringLiteral("floating"));
    floating->setFocusPolicy(Qt::StrongFocus);
    floating->hide();  // until it floats
    auto* swatch = new QFrame(&window);  // a frame that acts on Space
    swatch->setObjectName(QStringLiteral("swatch"));
    swatch->setAccessibleName(QStringLiteral("Red"));
    swatch->setFocusPolicy(Qt::StrongFocus);
    swatch->setGeometry(0, 160, 20, 20);
    auto* day = new QLabel(QStringLiteral("12"), &window);  // a label that acts on Space
    day->setObjectName(QStringLiteral("day"));
    day->setFocusPolicy(Qt::ClickFocus);
    day->setGeometry(30, 160, 20, 20);
    auto* stateless = new QLabel(QStringLiteral("13"), &window);  // a cell that cannot be selected
    stateless->setObjectName(QStringLiteral("stateless"));
    forms::SetAccessibleRole(stateless, QAccessible::Cell);
    stateless->setFocusPolicy(Qt::ClickFocus);
    stateless->setGeometry(60, 160, 20, 20);
    auto* text = new QLabel(QStringLiteral("Read me"), &window);  // a text the keys select: a label
    text->setTextInteractionFlags(Qt::TextSelectableByKeyboard);
    text->setGeometry(90, 160, 80, 20);
    auto* spin = new QSpinBox(&window);  // its line is a part of it
    spin->setAccessibleName(QStringLiteral("Hours"));
    spin->setGeometry(180, 160, 60, 24);
    window.show();
    // Below the rows: over no cell, so no heading names it.
    const QRect below = grid->visualRect(model->index(2, 1)).translated(0, grid->rowHeight(2) + 2);
    ASSERT_TRUE(grid->viewport()->rect().contains(below));
    floating->setGeometry(below);
    floating->show();

    EXPECT_EQ(accessible::Unnamed(&window), QStringList{QStringLiteral("floating (QComboBox)")});
    EXPECT_EQ(accessible::Misread(&window),
              (QStringList{QStringLiteral("swatch (QFrame) takes the focus and is read as a frame"),
                           QStringLiteral("day (QLabel) takes the focus and is read as a label"),
                           QStringLiteral("stateless (QLabel) is read as a cell or an entry without its selected state")}));

    // Read as what they do, they pass; the list floating over a cell is read by its column's heading.
    forms::SetAccessibleRole(swatch, QAccessible::RadioButton, [](const QWidget*) { return true; });
    forms::SetAccessibleRole(day, QAccessible::Cell, [](const QWidget*) { return false; });
    forms::SetAccessibleRole(stateless, QAccessible::Cell, [](const QWidget*) { return false; });
    floating->setGeometry(grid->visualRect(model->index(1, 1)));
    EXPECT_EQ(accessible::NameOf(floating), QStringLiteral("Function"));
    EXPECT_EQ(accessible::Unnamed(&window), QStringList{});
    EXPECT_EQ(accessible::Misread(&window), QStringList{});
}

// A window is read as one, or a screen reader announces none as it comes up: a form of its own, and
// any window made from a plain widget, as a frame; a dialog box (a dialog for the window manager, or
// shown modal while it is) as a dialog. A control a label names is related to that label, which Qt
// does where both stand in one frame: the check finds one that is not.
TEST(ScreenReaderCheck, ReadsAWindowAsAWindowAndAControlByItsLabel) {
    const auto roleOf = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w)->role(); };
    const std::unique_ptr<forms::Form> own(new forms::Form(QStringLiteral("frmOwn"), false));
    own->resize(200, 100);
    own->show();
    EXPECT_EQ(roleOf(own.get()), QAccessible::Window);
    const std::unique_ptr<forms::Form> box(new forms::Form(QStringLiteral("frmBox"), false));
    box->setWindowFlag(Qt::Dialog);
    box->show();
    EXPECT_EQ(roleOf(box.get()), QAccessible::Dialog);
    own->setWindowModality(Qt::ApplicationModal);
    EXPECT_EQ(roleOf(own.get()), QAccessible::Dialog);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(own.get())->state().modal);
    own->setWindowModality(Qt::NonModal);
    EXPECT_EQ(roleOf(own.get()), QAccessible::Window);

    QWidget window;
    window.resize(300, 200);
    auto* label = new QLabel(QStringLiteral("&Name"), &window);
    auto* name = new QLineEdit(&window);
    name->setObjectName(QStringLiteral("name"));
    label->setBuddy(name);
    auto* frame = new QGroupBox(QStringLiteral("Address"), &window);
    auto* street = new QLineEdit(frame);
    street->setObjectName(QStringLiteral("street"));
    auto* far = new QLabel(QStringLiteral("&Street"), &window);  // outside the frame its box stands in
    far->setObjectName(QStringLiteral("far"));
    far->setBuddy(street);
    auto* listed = new QLabel(QStringLiteral("&Units"), &window);  // a list's label: Qt relates none
    listed->setObjectName(QStringLiteral("listed"));
    auto* units = new QListWidget(&window);
    units->setObjectName(QStringLiteral("units"));
    listed->setBuddy(units);
    label->setGeometry(0, 0, 60, 20);
    name->setGeometry(70, 0, 100, 20);
    far->setGeometry(0, 30, 60, 20);
    frame->setGeometry(70, 30, 200, 60);
    street->setGeometry(10, 20, 100, 20);
    listed->setGeometry(0, 100, 60, 20);
    units->setGeometry(70, 100, 100, 60);
    window.show();
    EXPECT_EQ(accessible::Misread(&window), QStringList{}) << "a plain window is read as a frame";
    EXPECT_EQ(accessible::Unlabelled(&window), (QStringList{QStringLiteral("street (QLineEdit) is not related to its label far (QLabel)"),
                                                            QStringLiteral("units (QListWidget) is not named by its label listed (QLabel)")}));
    far->setParent(frame);
    far->show();
    forms::NameByLabels(&window);  // as every form is named as it is shown
    EXPECT_EQ(accessible::Unlabelled(&window), QStringList{});
}

// A list the window floats over a grid's current cell (its own, not a cell editor) is out of Tab's
// way, part of the grid: from that cell F4 and Alt+Down hand it the focus, or a keyboard and a
// screen reader never reach it; a drop-down drops its entries as it takes the focus, and Escape
// takes them up again, as every drop-down does.
void CheckFloatingListsReachable(forms::Form* f) {
    for (QAbstractItemView* grid : f->findChildren<QAbstractItemView*>()) {
        for (QObject* o : grid->viewport()->children()) {
            auto* floating = qobject_cast<QWidget*>(o);
            if (!floating || !floating->isVisible() || grid->indexWidget(grid->currentIndex()) == floating) continue;
            const std::vector<QWidget*> inner = forms::TabOrder(floating);
            if (floating->focusPolicy() == Qt::NoFocus && inner.empty()) continue;
            for (const Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::AltModifier)}) {
                const Qt::Key key = mods ? Qt::Key_Down : Qt::Key_F4;
                grid->window()->activateWindow();
                grid->setFocus(Qt::TabFocusReason);
                QApplication::processEvents();
                auto* box = qobject_cast<QComboBox*>(floating);
                const QString held = box ? box->currentText() : QString();
                keyboard::Press(grid->window(), key, mods);
                QApplication::processEvents();
                // A drop-down's entries drop in a window of their own, and Escape takes them up again
                // with the entry it showed; the list keeps the focus.
                const std::string which = QKeySequence(key | mods).toString().toStdString() + " on " + grid->objectName().toStdString();
                if (box) {
                    const bool down = box->view()->isVisible();
                    EXPECT_TRUE(down) << which << " dropped no list of " << floating->objectName().toStdString();
                    if (QWidget* popup = QApplication::activePopupWidget(); popup && down) {
                        keyboard::Press(popup, Qt::Key_Escape);
                        QApplication::processEvents();
                        EXPECT_FALSE(box->view()->isVisible()) << which << ": Escape left the list down";
                    }
                    if (box->view()->isVisible()) box->hidePopup();
                    EXPECT_EQ(box->currentText().toStdString(), held.toStdString()) << which << ": Escape changed the entry";
                }
                if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
                QApplication::processEvents();
                QWidget* focus = grid->window()->focusWidget();  // the window's, active again or not
                EXPECT_TRUE(focus && (focus == floating || floating->isAncestorOf(focus)))
                    << which << " left " << floating->objectName().toStdString() << " out of reach";
            }
        }
    }
}

class EveryFormState : public ::testing::TestWithParam<formstates::FormState> {};

TEST_P(EveryFormState, OpensAndShowsItsForm) {
    const formstates::FormState& c = GetParam();
    EXPECT_TRUE(formstates::Visit(c, [&c](forms::Form* f, formstates::Session& s) {
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->FormName(), c.form);
        EXPECT_TRUE(f->isVisible());
        // A window the program makes itself, outside the registry (a month page), has no case of its
        // own: it is read with the state that shows it.
        for (forms::Form* shown : forms::Forms::Loaded()) {
            if (shown != f && (!shown->isVisible() || forms::Forms::IsRegistered(shown->FormName()))) continue;
            SCOPED_TRACE(shown->FormName().toStdString());
            QWidget* host = shown->SubWindow() ? static_cast<QWidget*>(shown->SubWindow()) : shown;
            EXPECT_EQ(accessible::Unnamed(host).join(QLatin1Char('\n')).toStdString(), "") << "controls without a name";
            EXPECT_EQ(accessible::Misread(host).join(QLatin1Char('\n')).toStdString(), "") << "controls read as what they are not";
            EXPECT_EQ(accessible::Unlabelled(host).join(QLatin1Char('\n')).toStdString(), "") << "controls not related to their labels";
            EXPECT_EQ(accessible::MnemonicClashes(shown).join(QLatin1Char('\n')).toStdString(), "") << "letters underlined twice";
        }
        CheckLettersWinOverTheMenuBar(f);
        CheckFloatingListsReachable(f);
        // Last, as it changes the window: each check box, option button and button that stays down
        // does the same whichever way it changes (Checkables.h).
        checkables::Check(c, f, s);
    }));
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EveryFormState, ::testing::ValuesIn(formstates::All()), formstates::TestName);

}  // namespace
