// The keyboard in every form: Tab and Shift+Tab follow the controls as they stand and leave every
// control (a grid and a multi-line box too), and Escape answers in modal windows and dialog boxes.
#include "common/Fixtures.h"
#include "common/Keyboard.h"
#include "platform/forms.h"
#include "platform/keys.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

using keyboard::Press;

namespace {

// Controls made in an order that is not the order they stand in: a box low down first, a frame whose
// two boxes stand side by side, a grid, a multi-line box and two buttons on one row.
class Scrambled : public forms::Form {
public:
    explicit Scrambled(bool dialog) : Form(QStringLiteral("dlgScrambled"), false) {
        if (dialog) setWindowFlag(Qt::Dialog);
        resize(420, 400);
        low = Box(this, "low", 10, 250);
        low->installEventFilter(this);
        ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("ok"));
        ok->setGeometry(300, 360, 100, 28);
        ok->setDefault(true);
        cancel = new QPushButton(QStringLiteral("Cancel"), this);
        cancel->setObjectName(QStringLiteral("cancel"));
        cancel->setGeometry(190, 362, 100, 26);
        auto* frame = new QGroupBox(QStringLiteral("Frame"), this);
        frame->setGeometry(10, 40, 400, 60);
        right = Box(frame, "right", 200, 24);
        left = Box(frame, "left", 10, 26);
        top = Box(this, "top", 10, 8);
        hidden = Box(this, "hidden", 200, 8);
        hidden->hide();
        disabled = Box(this, "disabled", 300, 8);
        disabled->setEnabled(false);
        grid = new QTableView(this);
        grid->setObjectName(QStringLiteral("grid"));
        auto* model = new QStandardItemModel(3, 3, grid);
        grid->setModel(model);
        grid->setGeometry(10, 110, 300, 120);
        notes = new QPlainTextEdit(this);
        notes->setObjectName(QStringLiteral("notes"));
        notes->setGeometry(10, 290, 300, 60);
        new QLabel(QStringLiteral("no focus"), this);
        connect(ok, &QPushButton::clicked, this, [this] { ++oks; });
        connect(cancel, &QPushButton::clicked, this, [this] { ++cancels; });
    }
    QLineEdit* Box(QWidget* parent, const char* name, int x, int y) {
        auto* b = new QLineEdit(parent);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(x, y, 150, 24);
        return b;
    }
    void Form_QueryUnload(int& cancel, int mode) override {
        closeBoxes += mode == forms::vbFormControlMenu;
        cancel = 0;
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A box with an Escape of its own (emptying it) keeps the key.
        if (watched == low && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            low->clear();
            return true;
        }
        return Form::eventFilter(watched, event);
    }
    QLineEdit *low, *right, *left, *top, *hidden, *disabled;
    QTableView* grid;
    QPlainTextEdit* notes;
    QPushButton *ok, *cancel;
    int oks = 0, cancels = 0, closeBoxes = 0;
};

class KeyboardTest : public ::testing::Test {
protected:
    void TearDown() override {
        forms::Forms::DestroyAll();
        FlushDeletes();
    }
    Scrambled* Open(bool dialog) {
        forms::Forms::Register(QStringLiteral("dlgScrambled"), [dialog] { return new Scrambled(dialog); });
        auto* f = forms::Forms::Get<Scrambled>(QStringLiteral("dlgScrambled"));
        f->Show();
        return f;
    }
};

}  // namespace

TEST(Keys, TypedCharactersAreThoseABoxJudges) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* text;
        QChar typed;
    } cases[] = {{Qt::Key_A, Qt::NoModifier, "a", u'a'},
                 {Qt::Key_5, Qt::KeypadModifier, "5", u'5'},
                 {Qt::Key_Space, Qt::NoModifier, " ", u' '},
                 {Qt::Key_Tab, Qt::NoModifier, "\t", QChar()},
                 {Qt::Key_Backtab, Qt::ShiftModifier, "\x19", QChar()},
                 {Qt::Key_A, Qt::ControlModifier, "\x01", QChar()},
                 {Qt::Key_Z, Qt::ControlModifier, "z", QChar()},
                 {Qt::Key_Return, Qt::NoModifier, "\r", QChar()},
                 {Qt::Key_Escape, Qt::NoModifier, "\x1b", QChar()},
                 {Qt::Key_Backspace, Qt::NoModifier, "\b", QChar()},
                 {Qt::Key_Delete, Qt::NoModifier, "\x7f", QChar()},
                 {Qt::Key_Left, Qt::NoModifier, "", QChar()},
                 {Qt::Key_F, Qt::AltModifier, "f", QChar()}};
    for (const Case& c : cases) {
        QKeyEvent e(QEvent::KeyPress, c.key, c.mods, QLatin1String(c.text));
        EXPECT_EQ(keys::TypedCharacter(&e), c.typed) << c.key;
        EXPECT_EQ(keys::IsFocusMove(&e), c.key == Qt::Key_Tab || c.key == Qt::Key_Backtab) << c.key;
    }
}

// Tab went the order the controls were made in, and a grid or a multi-line box kept it for itself.
TEST_F(KeyboardTest, TabFollowsTheControlsAsTheyStandAndLeavesEveryOne) {
    Scrambled* f = Open(false);
    const std::vector<QWidget*> expected = {f->top, f->left, f->right, f->grid, f->low, f->notes, f->cancel, f->ok};
    EXPECT_EQ(forms::TabOrder(f), expected);
    EXPECT_EQ(f->focusWidget(), f->top);  // the first control takes the focus when the window shows
    for (size_t i = 1; i <= expected.size(); ++i) {
        Press(f, Qt::Key_Tab);
        EXPECT_EQ(f->focusWidget(), expected[i % expected.size()]) << i;
    }
    for (size_t i = expected.size(); i-- > 0;) {
        Press(f, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(f->focusWidget(), expected[i]) << i;
    }
    // A cell being edited keeps what was typed when Tab leaves the grid.
    f->grid->setFocus();
    f->grid->setCurrentIndex(f->grid->model()->index(1, 1));
    f->grid->edit(f->grid->currentIndex());
    QApplication::processEvents();
    ASSERT_NE(f->grid->focusWidget(), f->grid);
    keyboard::Type(f, QStringLiteral("77"));
    Press(f, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(f->focusWidget(), f->low);
    EXPECT_EQ(f->grid->model()->index(1, 1).data().toString(), QStringLiteral("77"));
    EXPECT_EQ(f->notes->toPlainText(), QString());
}

// Escape did nothing in any window.
TEST_F(KeyboardTest, EscapePressesCancelInADialogBoxAfterABoxOwnEscape) {
    Scrambled* f = Open(true);
    forms::SetCancelButton(f->cancel);
    EXPECT_EQ(f->CancelButton(), f->cancel);
    EXPECT_TRUE(f->AnswersEscape());
    f->left->setFocus();
    Press(f, Qt::Key_Escape);
    EXPECT_EQ(f->cancels, 1);
    f->low->setText(QStringLiteral("typed"));
    f->low->setFocus();
    Press(f, Qt::Key_Escape);  // the box's own Escape
    EXPECT_EQ(f->low->text(), QString());
    EXPECT_EQ(f->cancels, 1);
    f->cancel->setEnabled(false);
    f->left->setFocus();
    Press(f, Qt::Key_Escape);  // a disabled Cancel: nothing
    EXPECT_EQ(f->cancels, 1);
    EXPECT_EQ(f->closeBoxes, 0);
    Press(f, Qt::Key_Return);  // Enter still presses the default button
    EXPECT_EQ(f->oks, 1);
    EXPECT_TRUE(forms::Forms::IsLoaded(QStringLiteral("dlgScrambled")));
}

TEST_F(KeyboardTest, EscapeClosesAModalWindowWithoutCancelAsItsCloseBoxDoes) {
    forms::Forms::Register(QStringLiteral("dlgScrambled"), [] { return new Scrambled(false); });
    QPointer<Scrambled> f = forms::Forms::Get<Scrambled>(QStringLiteral("dlgScrambled"));
    int closeBoxes = -1;
    QTimer::singleShot(0, f, [&] {
        EXPECT_TRUE(f->AnswersEscape());
        f->right->setFocus();
        Press(f, Qt::Key_Escape);
        if (f) closeBoxes = f->closeBoxes;
        if (f) forms::Forms::Unload(f);  // Escape did not take it down: end the wait, and the test fails
    });
    f->Show(forms::vbModal);  // returns once Escape took it down
    FlushDeletes();
    EXPECT_EQ(closeBoxes, 1);
}

TEST_F(KeyboardTest, AWindowShownModelessThatIsNoDialogIgnoresEscape) {
    Scrambled* f = Open(false);
    forms::SetCancelButton(f->cancel);
    EXPECT_FALSE(f->AnswersEscape());
    f->left->setFocus();
    Press(f, Qt::Key_Escape);
    EXPECT_EQ(f->cancels, 0);
    EXPECT_EQ(f->closeBoxes, 0);
}

namespace {
class Options : public forms::Form {
public:
    Options() : Form(QStringLiteral("dlgOptions"), false) {
        setWindowFlag(Qt::Dialog);
        resize(300, 200);
        for (int i = 0; i < 3; ++i) {
            option[i] = new QRadioButton(QStringLiteral("Option %1").arg(i), this);
            option[i]->setObjectName(QStringLiteral("option_%1").arg(i));
            option[i]->setGeometry(10, 10 + 30 * i, 200, 24);
        }
        option[2]->setChecked(true);
        button = new QPushButton(QStringLiteral("OK"), this);
        button->setGeometry(10, 150, 80, 26);
    }
    QRadioButton* option[3];
    QPushButton* button;
};
}  // namespace

// A group of option buttons is one Tab stop, at its chosen button, as in every dialog box; the arrows
// move (and choose) within it.
TEST_F(KeyboardTest, AnOptionGroupIsOneStopAtItsChosenButton) {
    forms::Forms::Register(QStringLiteral("dlgOptions"), [] { return new Options; });
    auto* f = forms::Forms::Get<Options>(QStringLiteral("dlgOptions"));
    f->Show();
    QApplication::setActiveWindow(f);  // the arrows work in the active window only
    QApplication::processEvents();
    const std::vector<QWidget*> expected = {f->option[2], f->button};
    EXPECT_EQ(forms::TabOrder(f), expected);
    f->button->setFocus();
    Press(f, Qt::Key_Tab);
    EXPECT_EQ(f->focusWidget(), f->option[2]);
    Press(f, Qt::Key_Up);
    EXPECT_TRUE(f->option[1]->isChecked());
    Press(f, Qt::Key_Tab);
    EXPECT_EQ(f->focusWidget(), f->button);
    Press(f, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(f->focusWidget(), f->option[1]);
}
