// The keys of the child windows, as a desktop user knows them from document windows: Ctrl+F4 closes
// the child in front as its close box does, Ctrl+Tab and Ctrl+F6 go to the next child of the window
// list and, with Shift, back; each activation runs the children's Activate and Deactivate as a click
// on a title bar does. Each child's own window menu shows the keys. A child's underlined letters
// reach its own controls before the menu bar's.
#include "ShellFixture.h"
#include "QtPrint.h"
#include "common/Keyboard.h"
#include "platform/jet/jet.h"
#include "platform/vb.h"
#include "project/ProjectFiles.h"
#include "project/ProjectGlobals.h"
#include "shell/mdiStart.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QVBoxLayout>

namespace {

QStringList gLog;

// A child window with a text box, that writes its events into gLog and refuses to close on request
// (as an editor does while a write is refused or a run goes on).
class LogChild : public forms::Form {
public:
    explicit LogChild(const QString& name) : Form(name, true) {
        SetCaption(name);
        auto* layout = new QVBoxLayout(this);
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("txtBox"));
        layout->addWidget(box);
        resize(300, 200);
    }
    void Form_Activate() override { gLog << objectName() + QStringLiteral(":Activate"); }
    void Form_Deactivate() override { gLog << objectName() + QStringLiteral(":Deactivate"); }
    void Form_QueryUnload(int& cancel, int mode) override {
        gLog << objectName() + QStringLiteral(":QueryUnload%1").arg(mode);
        cancel = refuse;
    }
    int refuse = 0;
};

// A dialog box of its own, shown modal over the main window.
class LogDialog : public forms::Form {
public:
    LogDialog() : Form(QStringLiteral("dlgKeys"), false) {
        auto* layout = new QVBoxLayout(this);
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("txtBox"));
        layout->addWidget(box);
    }
};

// A child window whose controls underline letters the menu bar underlines too: "&Help" (a button),
// "&Window size:" (a label beside its box) and "&Fit" (a check box); "&Done" is its own.
class LetterChild : public forms::Form {
public:
    LetterChild() : Form(QStringLiteral("frmLetters"), true) {
        SetCaption(QStringLiteral("Letters"));
        auto* layout = new QVBoxLayout(this);
        box = new QLineEdit(this);
        auto* label = new QLabel(QStringLiteral("&Window size:"), this);
        label->setBuddy(box);
        fit = new QCheckBox(QStringLiteral("&Fit"), this);
        help = new QPushButton(QStringLiteral("&Help"), this);
        done = new QPushButton(QStringLiteral("&Done"), this);
        other = new QLineEdit(this);
        for (QWidget* w : std::initializer_list<QWidget*>{other, label, box, fit, help, done}) layout->addWidget(w);
        QObject::connect(help, &QPushButton::clicked, [this] { ++helps; });
        QObject::connect(done, &QPushButton::clicked, [this] { ++dones; });
        resize(300, 260);
    }
    QLineEdit* box;
    QLineEdit* other;
    QCheckBox* fit;
    QPushButton* help;
    QPushButton* done;
    int helps = 0;
    int dones = 0;
};

const bool childrenRegistered = [] {
    forms::Forms::Register(QStringLiteral("frmLetters"), [] { return new LetterChild(); });
    for (const char* n : {"frmKeyA", "frmKeyB", "frmKeyC", "frmKeyD"}) {
        const QString name = QLatin1String(n);
        forms::Forms::Register(name, [name] { return new LogChild(name); });
    }
    forms::Forms::Register(QStringLiteral("dlgKeys"), [] { return new LogDialog(); });
    return true;
}();

class ChildKeys : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        gLog.clear();
        main_ = StartProgram(0);
        ASSERT_NE(main_, nullptr);
        main_->activateWindow();
        QApplication::processEvents();
    }
    LogChild* Open(const char* name) {
        auto* f = forms::Forms::Get<LogChild>(QLatin1String(name));
        f->Show();
        return f;
    }
    // A click on the child's title bar.
    void Click(forms::Form* f) { main_->MdiArea()->setActiveSubWindow(f->SubWindow()); }
    // A key as the user presses it, wherever the focus is in the main window; the windows that went
    // are gone before the test looks.
    void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::ControlModifier) {
        keyboard::Press(main_, key, mods);
        FlushDeletes();
    }
    QString Active() const {
        forms::Form* f = forms::Forms::ActiveChild();
        return f ? f->FormName() : QStringLiteral("(none)");
    }
    // The keys the user types next land in the active child.
    bool FocusIn(forms::Form* f) const {
        return f && f->SubWindow() && f->SubWindow()->isAncestorOf(QApplication::focusWidget());
    }
    QStringList TakeLog() {
        QStringList log = gLog;
        gLog.clear();
        return log;
    }
    mdiStart* main_ = nullptr;
};

TEST_F(ChildKeys, CtrlF4ClosesTheChildInFrontAsItsCloseBoxDoes) {
    Open("frmKeyA");
    LogChild* b = Open("frmKeyB");
    Open("frmKeyC");
    LogChild* d = Open("frmKeyD");
    // Used last: D, before it B, before that C, then A.
    Click(b);
    Click(d);
    TakeLog();

    // D refuses (a write it cannot store): it stays open and in front, nothing else moves.
    d->refuse = 1;
    Press(Qt::Key_F4);
    EXPECT_EQ(TakeLog(), QStringList({"frmKeyD:QueryUnload0"}));
    EXPECT_TRUE(forms::Forms::IsLoaded(QStringLiteral("frmKeyD")));
    EXPECT_TRUE(d->SubWindow()->isVisible());
    EXPECT_EQ(Active(), "frmKeyD");
    EXPECT_TRUE(FocusIn(d));

    // Once it lets go it closes, and the child used before it takes its place with its Activate.
    d->refuse = 0;
    Press(Qt::Key_F4);
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmKeyD")));
    EXPECT_EQ(TakeLog(), QStringList({"frmKeyD:QueryUnload0", "frmKeyB:Activate"}));
    EXPECT_EQ(Active(), "frmKeyB");
    EXPECT_TRUE(FocusIn(b));

    // Pressed on, it closes the children in the order they were used, back to none.
    Press(Qt::Key_F4);
    EXPECT_EQ(TakeLog(), QStringList({"frmKeyB:QueryUnload0", "frmKeyC:Activate"}));
    Press(Qt::Key_F4);
    EXPECT_EQ(TakeLog(), QStringList({"frmKeyC:QueryUnload0", "frmKeyA:Activate"}));
    Press(Qt::Key_F4);
    EXPECT_EQ(TakeLog(), QStringList({"frmKeyA:QueryUnload0"}));
    EXPECT_TRUE(main_->MdiArea()->subWindowList().isEmpty());
    // With no child left nothing happens.
    Press(Qt::Key_F4);
    EXPECT_EQ(TakeLog(), QStringList());
    EXPECT_TRUE(main_->isVisible());
}

TEST_F(ChildKeys, CtrlTabAndCtrlF6GoRoundEveryVisibleChildInOrder) {
    // No child: nothing happens.
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_F6}) Press(key);
    Press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(TakeLog(), QStringList());

    // One child: it stays the active one, with no Deactivate and Activate.
    LogChild* a = Open("frmKeyA");
    TakeLog();
    Press(Qt::Key_Tab);
    Press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(TakeLog(), QStringList());
    EXPECT_EQ(Active(), "frmKeyA");

    // A, B, C and D open in that order, D hidden again (a view put away by its Done): the ring is A,
    // B, C in the order of the window list, whichever was used last.
    LogChild* b = Open("frmKeyB");
    LogChild* c = Open("frmKeyC");
    Open("frmKeyD")->Hide();
    Click(a);
    Click(c);
    TakeLog();
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        LogChild* to;
    } steps[] = {
        {Qt::Key_Tab, Qt::ControlModifier, a},
        {Qt::Key_Tab, Qt::ControlModifier, b},
        {Qt::Key_Tab, Qt::ControlModifier, c},
        {Qt::Key_Tab, Qt::ControlModifier, a},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, c},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, b},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, a},
        {Qt::Key_F6, Qt::ControlModifier, b},
        {Qt::Key_F6, Qt::ControlModifier, c},
        {Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier, b},
        {Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier, a},
    };
    QString from = Active();
    for (const auto& s : steps) {
        Press(s.key, s.mods);
        const QString to = s.to->FormName();
        EXPECT_EQ(Active(), to) << "from " << from.toStdString();
        EXPECT_EQ(TakeLog(), QStringList({from + ":Deactivate", to + ":Activate"})) << "from " << from.toStdString();
        EXPECT_EQ(main_->MdiArea()->activeSubWindow(), s.to->SubWindow());
        EXPECT_TRUE(FocusIn(s.to)) << to.toStdString();
        from = to;
    }
}

TEST_F(ChildKeys, TheKeysWaitWhileAModalWindowIsUp) {
    Open("frmKeyA");
    Open("frmKeyB");
    LogChild* c = Open("frmKeyC");
    TakeLog();
    QStringList during;
    bool shown = false;
    WhenShown("dlgKeys", [&] {
        shown = true;
        forms::Form* dialog = forms::Forms::Find("dlgKeys");
        // Until the window manager activates the modal window, the main window is the active one;
        // keys typed then must wait all the same.
        main_->activateWindow();
        QApplication::processEvents();
        for (Qt::Key key : {Qt::Key_Tab, Qt::Key_F6, Qt::Key_F4}) keyboard::Press(dialog, key, Qt::ControlModifier);
        keyboard::Press(dialog, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        FlushDeletes();
        during = TakeLog();
        EXPECT_TRUE(forms::Forms::IsLoaded(QStringLiteral("dlgKeys")));
        EXPECT_TRUE(forms::Forms::IsLoaded(QStringLiteral("frmKeyC")));
        forms::Forms::Unload(dialog);
    });
    forms::Forms::Get("dlgKeys")->Show(forms::vbModal);
    EXPECT_TRUE(shown);
    EXPECT_EQ(during, QStringList());
    // Back in the main window the keys work again, in the order of the window list.
    main_->activateWindow();
    c->findChild<QLineEdit*>()->setFocus();
    QApplication::processEvents();
    TakeLog();
    Press(Qt::Key_Tab);
    EXPECT_EQ(Active(), "frmKeyA");
}

TEST_F(ChildKeys, EachChildsWindowMenuShowsCloseAndNextWithTheirKeys) {
    LogChild* a = Open("frmKeyA");
    LogChild* b = Open("frmKeyB");
    for (LogChild* f : {a, b}) {
        QMenu* menu = f->SubWindow()->systemMenu();
        ASSERT_NE(menu, nullptr);
        QAction* close = nullptr;
        QAction* next = nullptr;
        for (QAction* act : menu->actions()) {
            if (act->text() == QMdiSubWindow::tr("&Close")) close = act;
            if (act->text() == QLatin1String("N&ext")) next = act;
        }
        ASSERT_NE(close, nullptr) << f->FormName().toStdString();
        ASSERT_NE(next, nullptr) << f->FormName().toStdString();
        // The first key is the one the menu shows.
        EXPECT_EQ(close->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F4));
        EXPECT_EQ(next->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F6));
    }
    // Chosen from the menu they do what their keys do: Next goes on from A to B, Close closes B as
    // its close box does.
    Click(a);
    TakeLog();
    for (QAction* act : a->SubWindow()->systemMenu()->actions())
        if (act->text() == QLatin1String("N&ext")) act->trigger();
    EXPECT_EQ(Active(), "frmKeyB");
    for (QAction* act : b->SubWindow()->systemMenu()->actions())
        if (act->text() == QMdiSubWindow::tr("&Close")) act->trigger();
    FlushDeletes();
    EXPECT_EQ(TakeLog(), QStringList({"frmKeyA:Deactivate", "frmKeyB:Activate", "frmKeyB:QueryUnload0", "frmKeyA:Activate"}));
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmKeyB")));
}

// The File commands' keys, as the desktop's programs have them, reach the program wherever the focus
// is in the main window, a child's text box included: Ctrl+S saves, Ctrl+O opens, Ctrl+N starts a
// new project, Ctrl+P prints and Ctrl+Q ends the program. Each key belongs to its command alone.
TEST_F(ChildKeys, TheFileCommandsKeysWorkFromAChildsTextBox) {
    TempDir docs;
    const QString project = docs.File(QStringLiteral("House.tav"));
    ASSERT_TRUE(QFile::copy(app_.File(QStringLiteral("mt_kpx.mdb")), project));
    QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner);
    {
        PromptScript none;
        ASSERT_EQ(OpenProjectFile(project), OpenOutcome::Opened);
    }
    const struct {
        const char* item;
        Qt::Key key;
    } keys[] = {{"fNew", Qt::Key_N}, {"fOpen", Qt::Key_O}, {"fSave", Qt::Key_S}, {"fPrint", Qt::Key_P}, {"fExit", Qt::Key_Q}};
    for (const auto& k : keys) {
        const QKeySequence sequence(Qt::CTRL | k.key);
        QStringList owners;
        for (QAction* act : main_->findChildren<QAction*>())
            if (act->shortcuts().contains(sequence)) owners << act->objectName();
        EXPECT_EQ(owners, QStringList{QLatin1String(k.item)}) << sequence.toString().toStdString();
    }

    LogChild* a = Open("frmKeyA");
    auto* box = a->findChild<QLineEdit*>();
    auto focusTheBox = [&] {
        main_->activateWindow();
        Click(a);
        box->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), box);
    };
    const auto unitName = [&] {
        jet::Database db = jet::Workspace::Default().OpenDatabase(project, false, true);
        const QString name = db.Lookup(QStringLiteral("SELECT Name FROM Units WHERE ID = 1")).toString();
        db.Close();
        return name;
    };

    gProjectDB.Execute(QStringLiteral("UPDATE Units SET Name = 'Keyed' WHERE ID = 1"));
    gSaved = vb::False;
    focusTheBox();
    {
        PromptScript none;
        Press(Qt::Key_S);
    }
    EXPECT_EQ(gSaved, vb::True) << "Ctrl+S did not save";
    EXPECT_EQ(unitName(), QStringLiteral("Keyed"));

    focusTheBox();
    {
        PromptScript script;
        script.FileCancel(ui::PromptKind::FileOpen);
        Press(Qt::Key_O);
    }
    for (const auto& [key, form] : {std::pair{Qt::Key_N, "frmWhiz1"}, std::pair{Qt::Key_P, "frmPrint"}}) {
        SCOPED_TRACE(form);
        bool shown = false;
        WhenShown(QLatin1String(form), [&shown, name = form] {
            shown = true;
            forms::Forms::Unload(forms::Forms::Find(QLatin1String(name)));
        });
        focusTheBox();
        Press(key);
        EXPECT_TRUE(shown);
    }

    focusTheBox();
    {
        PromptScript none;
        Press(Qt::Key_Q);
    }
    EXPECT_EQ(ends_, 1) << "Ctrl+Q did not end the program";
}

// Alt and a letter the child underlines reach the child's control while it has the focus, as in a
// dialog box: the menu bar that underlines the same letter opens no menu. A letter the child does
// not use still opens the bar's menu.
TEST_F(ChildKeys, AChildsUnderlinedLettersWinOverTheMenuBar) {
    auto* f = forms::Forms::Get<LetterChild>(QStringLiteral("frmLetters"));
    ASSERT_NE(f, nullptr);
    f->Show();
    auto press = [&](Qt::Key key) {
        main_->activateWindow();
        f->other->setFocus();
        QApplication::processEvents();
        keyboard::Press(main_, key, Qt::AltModifier);
        QWidget* popup = QApplication::activePopupWidget();
        const QString menu = popup ? popup->objectName() : QString();
        if (popup) popup->close();
        QApplication::processEvents();
        return menu;
    };
    EXPECT_EQ(press(Qt::Key_H), QString());
    EXPECT_EQ(f->helps, 1) << "Alt+H presses Help";
    EXPECT_EQ(press(Qt::Key_W), QString());
    EXPECT_EQ(QApplication::focusWidget(), f->box) << "Alt+W goes to the box its label names";
    EXPECT_EQ(press(Qt::Key_F), QString());
    EXPECT_TRUE(f->fit->isChecked()) << "Alt+F ticks Fit";
    EXPECT_EQ(QApplication::focusWidget(), f->fit);
    EXPECT_EQ(press(Qt::Key_D), QString());
    EXPECT_EQ(f->dones, 1);
    EXPECT_EQ(f->other->text(), QString()) << "a letter taken is typed into no box";
    // The bar keeps the letters the child leaves: Fit without its letter, Alt+F opens File.
    f->fit->setText(QStringLiteral("Fit"));
    EXPECT_EQ(press(Qt::Key_F), QStringLiteral("mnuFileEdit"));
    EXPECT_EQ(f->helps, 1);
}

}  // namespace
