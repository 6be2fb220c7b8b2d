// The catalogue of form states holds every registered form, and each of its cases opens and shows
// its form as the program does; shown, each control that takes the focus has a name a screen reader
// reads, no two controls of a window underline the same letter, and a child window's letter that
// the menu bar underlines too reaches the child's control, not the menu.
#include "FormStates.h"

#include "common/Accessible.h"
#include "common/Keyboard.h"
#include "platform/mnemonics.h"

#include <QApplication>
#include <QMdiArea>
#include <QMenuBar>
#include <QSet>
#include <QSignalBlocker>
#include <gtest/gtest.h>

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

class EveryFormState : public ::testing::TestWithParam<formstates::FormState> {};

TEST_P(EveryFormState, OpensAndShowsItsForm) {
    const formstates::FormState& c = GetParam();
    EXPECT_TRUE(formstates::Visit(c, [&c](forms::Form* f, formstates::Session&) {
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->FormName(), c.form);
        EXPECT_TRUE(f->isVisible());
        QWidget* host = f->SubWindow() ? static_cast<QWidget*>(f->SubWindow()) : f;
        EXPECT_EQ(accessible::Unnamed(host).join(QLatin1Char('\n')).toStdString(), "") << "controls without a name";
        EXPECT_EQ(accessible::MnemonicClashes(f).join(QLatin1Char('\n')).toStdString(), "") << "letters underlined twice";
        CheckLettersWinOverTheMenuBar(f);
    }));
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EveryFormState, ::testing::ValuesIn(formstates::All()), formstates::TestName);

}  // namespace
