#include "common/Fixtures.h"
#include "platform/events.h"
#include "platform/forms.h"

#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A form that writes its events into a shared log and cancels unloading on request.
class LogForm : public forms::Form {
public:
    LogForm(const QString& name, bool child, QStringList* log) : Form(name, child), log_(log) {}
    void Form_Load() override { *log_ << objectName() + QStringLiteral(":Load"); }
    void Form_Activate() override { *log_ << objectName() + QStringLiteral(":Activate"); }
    void Form_Deactivate() override { *log_ << objectName() + QStringLiteral(":Deactivate"); }
    void Form_QueryUnload(int& cancel, int mode) override {
        *log_ << objectName() + QStringLiteral(":QueryUnload%1").arg(mode);
        cancel = cancelQuery;
    }
    void Form_Unload(int& cancel) override {
        *log_ << objectName() + QStringLiteral(":Unload");
        cancel = cancelUnload;
    }
    int cancelQuery = 0;
    int cancelUnload = 0;

private:
    QStringList* log_;
};

class FormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* n : {"frmA", "frmB", "frmC", "dlgC"}) {
            const QString name = QString::fromLatin1(n);
            forms::Forms::Register(name, [this, name] { return new LogForm(name, name.startsWith(u'f'), &log); });
        }
    }
    void TearDown() override {
        forms::Forms::DestroyAll();
        forms::Forms::SetMdiArea(nullptr);
        FlushDeletes();
    }
    // Loads and shows a main window "mdiMain" holding the MDI area.
    forms::Form* ShowMainWindow() {
        forms::Forms::Register(QStringLiteral("mdiMain"), [this] {
            auto* main = new LogForm(QStringLiteral("mdiMain"), false, &log);
            auto* area = new QMdiArea(main);
            area->resize(600, 400);
            forms::Forms::SetMdiArea(area);
            return main;
        });
        forms::Form* main = forms::Forms::Get(QStringLiteral("mdiMain"));
        main->Show();
        return main;
    }
    QStringList log;
};

TEST_F(FormsTest, GetLoadsOnceFindNeverLoads) {
    EXPECT_EQ(forms::Forms::Find(QStringLiteral("frmA")), nullptr);
    EXPECT_EQ(forms::Forms::Get(QStringLiteral("nope")), nullptr);
    forms::Form* a = forms::Forms::Get(QStringLiteral("frmA"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(forms::Forms::Get(QStringLiteral("FRMA")), a);  // names are case-blind
    forms::Form* b = forms::Forms::Get(QStringLiteral("frmB"));
    EXPECT_EQ(log, QStringList({"frmA:Load", "frmB:Load"}));
    EXPECT_EQ(forms::Forms::Loaded(), (std::vector<forms::Form*>{a, b}));
    EXPECT_EQ(forms::Forms::Get<LogForm>(QStringLiteral("frmB")), b);
}

TEST_F(FormsTest, UnloadCanBeCancelledAndAFreshInstanceFollows) {
    QPointer<LogForm> a = forms::Forms::Get<LogForm>(QStringLiteral("frmA"));
    a->cancelQuery = 1;
    EXPECT_FALSE(forms::Forms::Unload(a));
    a->cancelQuery = 0;
    a->cancelUnload = 1;
    EXPECT_FALSE(forms::Forms::Unload(QStringLiteral("frmA")));
    EXPECT_TRUE(forms::Forms::IsLoaded(QStringLiteral("frmA")));
    a->cancelUnload = 0;
    EXPECT_TRUE(forms::Forms::Unload(a, forms::vbFormCode));
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmA")));
    EXPECT_TRUE(forms::Forms::Unload(QStringLiteral("frmA")));  // not loaded: nothing happens
    FlushDeletes();
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(log, QStringList({"frmA:Load", "frmA:QueryUnload1", "frmA:QueryUnload1", "frmA:Unload",
                                "frmA:QueryUnload1", "frmA:Unload"}));
    log.clear();
    forms::Form* again = forms::Forms::Get(QStringLiteral("frmA"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(log, QStringList({"frmA:Load"}));
}

TEST_F(FormsTest, MdiChildrenActivateWhenTheUserMovesBetweenThem) {
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    forms::Forms::SetMdiArea(&area);
    forms::Form* a = forms::Forms::Get(QStringLiteral("frmA"));
    forms::Form* b = forms::Forms::Get(QStringLiteral("frmB"));
    a->SetCaption(QStringLiteral("Alpha"));
    a->Show();
    b->Show();
    ASSERT_NE(a->SubWindow(), nullptr);
    EXPECT_EQ(a->SubWindow()->windowTitle(), QStringLiteral("Alpha"));
    EXPECT_EQ(forms::Forms::ActiveChild(), b);
    area.setActiveSubWindow(a->SubWindow());
    EXPECT_EQ(forms::Forms::ActiveChild(), a);
    // The whole program losing and regaining the focus is no move between children.
    emit area.subWindowActivated(nullptr);
    emit area.subWindowActivated(a->SubWindow());
    EXPECT_EQ(log, QStringList({"frmA:Load", "frmB:Load", "frmA:Activate", "frmA:Deactivate", "frmB:Activate",
                                "frmB:Deactivate", "frmA:Activate"}));
}

// Hiding the active child (a view's Done) hands the activation to the child used before it, not to
// the last one opened: it gets its Activate, and the hidden one its Deactivate. A hidden child that
// was not the active one takes nothing away.
TEST_F(FormsTest, HidingTheActiveChildActivatesTheOneUsedBeforeIt) {
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    forms::Forms::SetMdiArea(&area);
    forms::Form* a = forms::Forms::Get(QStringLiteral("frmA"));
    forms::Form* b = forms::Forms::Get(QStringLiteral("frmB"));
    forms::Form* c = forms::Forms::Get(QStringLiteral("frmC"));
    a->Show();
    b->Show();
    c->Show();
    // Used last: c, before it a, before that b.
    area.setActiveSubWindow(a->SubWindow());
    area.setActiveSubWindow(c->SubWindow());
    ASSERT_EQ(forms::Forms::ActiveChild(), c);
    log.clear();
    c->Hide();
    EXPECT_EQ(forms::Forms::ActiveChild(), a);
    EXPECT_EQ(log, QStringList({"frmC:Deactivate", "frmA:Activate"}));
    log.clear();
    b->Hide();  // not the active one
    EXPECT_EQ(forms::Forms::ActiveChild(), a);
    EXPECT_EQ(log, QStringList());
    a->Hide();  // none visible is left
    EXPECT_EQ(forms::Forms::ActiveChild(), nullptr);
    EXPECT_EQ(log, QStringList({"frmA:Deactivate"}));
    forms::Forms::SetMdiArea(nullptr);
}

TEST_F(FormsTest, CloseBoxRunsQueryUnloadAndHonoursCancel) {
    QMdiArea area;
    area.show();
    forms::Forms::SetMdiArea(&area);
    auto* a = forms::Forms::Get<LogForm>(QStringLiteral("frmA"));
    a->Show();
    QPointer<QMdiSubWindow> sub = a->SubWindow();
    a->cancelQuery = 1;
    EXPECT_FALSE(sub->close());
    EXPECT_TRUE(forms::Forms::IsLoaded(QStringLiteral("frmA")));
    EXPECT_TRUE(sub->isVisible());
    a->cancelQuery = 0;
    EXPECT_TRUE(sub->close());
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmA")));
    FlushDeletes();
    EXPECT_TRUE(sub.isNull());
    EXPECT_TRUE(area.subWindowList().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("frmA:QueryUnload0")));
}

TEST_F(FormsTest, ModalShowWaitsUntilHiddenOrUnloaded) {
    QPointer<forms::Form> c = forms::Forms::Get(QStringLiteral("dlgC"));
    QTimer::singleShot(0, c, [c] {
        EXPECT_TRUE(c->IsShownModal());
        c->Hide();
    });
    c->Show(forms::vbModal);
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->IsShownModal());
    EXPECT_TRUE(forms::Forms::IsLoaded(QStringLiteral("dlgC")));  // hidden, still loaded

    QTimer::singleShot(0, c, [] { forms::Forms::Unload(QStringLiteral("dlgC")); });
    c->Show(forms::vbModal);
    FlushDeletes();
    EXPECT_TRUE(c.isNull());
    EXPECT_EQ(log, QStringList({"dlgC:Load", "dlgC:Activate", "dlgC:Deactivate", "dlgC:Activate", "dlgC:QueryUnload1",
                                "dlgC:Unload"}));
}

TEST_F(FormsTest, TwipsGeometry) {
    forms::Form* c = forms::Forms::Get(QStringLiteral("dlgC"));
    c->Resize(3000, 2010);
    c->Move(150, 300);
    EXPECT_EQ(c->Width(), 3000);
    EXPECT_EQ(c->Height(), 2010);
    EXPECT_EQ(c->Left(), 150);
    EXPECT_EQ(c->Top(), 300);
    // An MDI child placed before it is shown: its sub-window takes the place and size.
    QMdiArea area;
    area.resize(900, 700);
    area.show();
    forms::Forms::SetMdiArea(&area);
    forms::Form* a = forms::Forms::Get(QStringLiteral("frmA"));
    a->Resize(4500, 3000);
    a->Move(600, 450);
    EXPECT_EQ(a->Left(), 600);
    EXPECT_EQ(a->Width(), 4500);
    a->Show();
    ASSERT_NE(a->SubWindow(), nullptr);
    EXPECT_EQ(a->SubWindow()->geometry(), QRect(40, 30, 300, 200));
    EXPECT_EQ(a->Left(), 600);
    EXPECT_EQ(a->Height(), 3000);
    EXPECT_EQ(events::TwipsToPixels(22), 1);
    EXPECT_EQ(events::TwipsToPixels(23), 2);
}

}  // namespace

namespace {

TEST_F(FormsTest, MainWindowTakesItsChildrenDownFirst) {
    forms::Form* main = ShowMainWindow();
    auto* a = forms::Forms::Get<LogForm>(QStringLiteral("frmA"));
    a->Show();
    forms::Forms::Get(QStringLiteral("frmB"))->Show();
    log.clear();

    a->cancelQuery = 1;  // one child refuses: nothing is unloaded
    EXPECT_FALSE(forms::Forms::Unload(main));
    EXPECT_EQ(forms::Forms::Loaded().size(), 3u);
    a->cancelQuery = 0;
    EXPECT_TRUE(forms::Forms::Unload(main, forms::vbFormControlMenu));
    EXPECT_TRUE(forms::Forms::Loaded().empty());
    EXPECT_EQ(log, QStringList({"mdiMain:QueryUnload1", "frmA:QueryUnload4", "mdiMain:QueryUnload0",
                                "frmA:QueryUnload4", "frmB:QueryUnload4", "frmA:Unload", "frmB:Unload",
                                "mdiMain:Unload"}));
}

}  // namespace

#include "platform/ui.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <functional>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// A small dialog: a list to choose from and an OK button marked as the default.
class ChoiceDialog : public forms::Form {
public:
    ChoiceDialog() : Form(QStringLiteral("dlgChoice"), false) {
        setWindowFlag(Qt::Dialog);
        SetCaption(QStringLiteral("Power Panel Address"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("Highest address"), this));
        combo = new QComboBox(this);
        combo->addItems({QStringLiteral("1"), QStringLiteral("2")});
        layout->addWidget(combo);
        ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setDefault(true);
        layout->addWidget(ok);
        connect(ok, &QPushButton::clicked, this, [this] { ++clicks; });
    }
    QComboBox* combo;
    QPushButton* ok;
    int clicks = 0;
};

void PressEnter(QWidget* target) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
}

TEST_F(FormsTest, WindowsBelongToTheMainWindowTakeTheFocusAndAnswerEnter) {
    forms::Forms::Register(QStringLiteral("dlgChoice"), [] { return new ChoiceDialog; });
    // Before the main window exists a window stays a window of its own (the start screens).
    auto* early = forms::Forms::Get<ChoiceDialog>(QStringLiteral("dlgChoice"));
    early->Show();
    EXPECT_EQ(early->parentWidget(), nullptr);
    forms::Forms::Unload(early);
    FlushDeletes();

    forms::Form* main = ShowMainWindow();
    EXPECT_EQ(forms::Forms::MainWindow(), main);
    auto* dialog = forms::Forms::Get<ChoiceDialog>(QStringLiteral("dlgChoice"));
    dialog->Show();
    // The main window is its parent and, for the window manager, the window it stays above.
    EXPECT_EQ(dialog->parentWidget(), main);
    EXPECT_TRUE(dialog->isWindow());
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::Dialog));
    ASSERT_NE(dialog->windowHandle(), nullptr);
    EXPECT_EQ(dialog->windowHandle()->transientParent(), main->windowHandle());
    // Wide enough for its whole title, and the focus on its first control.
    EXPECT_GE(dialog->width(), ui::TitleWidth(QStringLiteral("Power Panel Address")));
    EXPECT_EQ(dialog->focusWidget(), dialog->combo);
    // Enter in the list clicks the default button; on a focused button, that button.
    PressEnter(dialog->combo);
    EXPECT_EQ(dialog->clicks, 1);
    dialog->ok->setDefault(false);
    PressEnter(dialog->combo);
    EXPECT_EQ(dialog->clicks, 1);
    dialog->ok->setFocus();
    PressEnter(dialog->ok);
    EXPECT_EQ(dialog->clicks, 2);
    // A caption set while shown widens the window too.
    dialog->SetCaption(QStringLiteral("Power Panel Address of the Highest Panel to Read Back"));
    EXPECT_GE(dialog->width(), ui::TitleWidth(dialog->Caption()));
}

TEST_F(FormsTest, SubWindowsNeverCutTheirForms) {
    QMdiArea area;
    area.resize(900, 700);
    area.show();
    forms::Forms::SetMdiArea(&area);
    // A form of fixed size keeps it whatever is done to its sub-window.
    forms::Forms::Register(QStringLiteral("frmFixed"), [] {
        auto* f = new forms::Form(QStringLiteral("frmFixed"), true);
        f->setFixedSize(400, 300);
        return f;
    });
    // A form of placed controls with a minimum size, and one with a layout.
    forms::Forms::Register(QStringLiteral("frmPlaced"), [] {
        auto* f = new forms::Form(QStringLiteral("frmPlaced"), true);
        f->setMinimumSize(350, 250);
        f->resize(500, 400);
        return f;
    });
    forms::Forms::Register(QStringLiteral("frmLaidOut"), [] {
        auto* f = new forms::Form(QStringLiteral("frmLaidOut"), true);
        auto* grid = new QLabel(f);
        grid->setMinimumSize(320, 220);
        (new QVBoxLayout(f))->addWidget(grid);
        return f;
    });
    forms::Form* fixed = forms::Forms::Get(QStringLiteral("frmFixed"));
    forms::Form* placed = forms::Forms::Get(QStringLiteral("frmPlaced"));
    forms::Form* laidOut = forms::Forms::Get(QStringLiteral("frmLaidOut"));
    for (forms::Form* f : {fixed, placed, laidOut}) f->Show();
    for (forms::Form* f : {fixed, placed, laidOut}) f->SubWindow()->setGeometry(0, 0, 120, 90);
    QCoreApplication::processEvents();
    EXPECT_EQ(fixed->size(), QSize(400, 300));
    EXPECT_FALSE(fixed->SubWindow()->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_GE(placed->width(), 350);
    EXPECT_GE(placed->height(), 250);
    EXPECT_GE(laidOut->width(), 320);
    EXPECT_GE(laidOut->height(), 220);
    // A form that changes its fixed size while shown takes its sub-window along.
    fixed->setFixedSize(500, 320);
    QCoreApplication::processEvents();
    fixed->SubWindow()->resize(2000, 2000);
    QCoreApplication::processEvents();
    EXPECT_EQ(fixed->size(), QSize(500, 320));
}

// A window placed past the edge of what holds it opens inside it, moved back as far as it needs: a
// child inside the area, a window of its own inside the screen's work area; one larger than that
// keeps its top left corner (its title bar) in view.
TEST_F(FormsTest, PlacedWindowsOpenInsideWhatHoldsThem) {
    QMdiArea area;
    area.resize(900, 700);
    area.show();
    forms::Forms::SetMdiArea(&area);
    const QRect screen = area.screen()->availableGeometry();
    struct Case {
        const char* name;
        bool child;
        QSize size;
        QPoint at;      // where the program places it
        QPoint expect;  // where it opens (a window of its own: from the screen's corner, frame included)
    };
    const Case cases[] = {
        {"frmInside", true, {300, 200}, {100, 80}, {100, 80}},
        {"frmPastBottom", true, {300, 500}, {100, 400}, {100, -1}},
        {"frmPastRight", true, {400, 200}, {700, 50}, {-1, 50}},
        {"frmTaller", true, {300, 900}, {100, 50}, {100, 0}},
        {"dlgPastCorner", false, {300, 200}, {screen.width() - 100, screen.height() - 50}, {-1, -1}},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        forms::Forms::Register(name, [name, c] {
            auto* f = new forms::Form(name, c.child);
            f->setMinimumSize(c.size);
            f->resize(c.size);
            return f;
        });
        forms::Form* f = forms::Forms::Get(name);
        f->Move(events::PixelsToTwips(screen.x() * !c.child + c.at.x()), events::PixelsToTwips(screen.y() * !c.child + c.at.y()));
        f->Show();
        QCoreApplication::processEvents();
        QWidget* host = c.child ? static_cast<QWidget*>(f->SubWindow()) : f;
        const QRect room = c.child ? area.viewport()->rect() : screen;
        const QRect r = c.child ? host->geometry() : host->frameGeometry();
        // -1: against the far edge.
        const QPoint expect(c.expect.x() < 0 ? room.right() + 1 - r.width() : room.x() + c.expect.x(),
                            c.expect.y() < 0 ? room.bottom() + 1 - r.height() : room.y() + c.expect.y());
        EXPECT_EQ(r.topLeft(), expect) << c.name;
        if (r.height() <= room.height()) EXPECT_TRUE(room.contains(r)) << c.name;
        forms::Forms::Unload(f);
    }
}

// A window whose run waits in an event loop, as a transfer waits in the link; a timer that is not the
// window's own (the link's drop) unloads it in code mode meanwhile.
class WaitingForm : public forms::Form {
public:
    WaitingForm() : Form(QStringLiteral("frmWaiting"), false) {
        button = new QPushButton(QStringLiteral("Go"), this);
        connect(button, &QPushButton::clicked, this, [this] { Run(); });
    }
    void Form_Activate() override {
        if (runOnActivate) Run();
    }
    void Run() {
        QPointer<WaitingForm> self(this);
        for (int exchange = 0; exchange < 3; ++exchange) {
            QTimer drop;  // not the window's: its deletion would not end the wait
            drop.setSingleShot(true);
            QObject::connect(&drop, &QTimer::timeout, [] { forms::Forms::Unload(QStringLiteral("frmWaiting")); });
            if (exchange == 1) drop.start(0);
            QEventLoop wait;
            QTimer::singleShot(5, &wait, &QEventLoop::quit);
            wait.exec();  // carries out deferred deletions posted meanwhile
            if (!self) {
                deletedUnderRun = true;  // only the flag: `this` is gone
                return;
            }
            exchangesAfterUnload += IsUnloaded() ? 1 : 0;  // touches the window, as the run does
        }
    }
    QPushButton* button;
    bool runOnActivate = false;
    int exchangesAfterUnload = 0;
    static inline bool deletedUnderRun = false;
};

TEST_F(FormsTest, AWindowUnloadedWhileItsOwnCodeWaitsIsDeletedOnlyWhenThatCodeHasReturned) {
    forms::Forms::Register(QStringLiteral("frmWaiting"), [] { return new WaitingForm; });
    // Through its Activate (a run started by Show) and through a click (a handler of its own).
    for (const bool fromShow : {true, false}) {
        SCOPED_TRACE(fromShow ? "run by Show" : "run by a click");
        WaitingForm::deletedUnderRun = false;
        QPointer<WaitingForm> form = forms::Forms::Get<WaitingForm>(QStringLiteral("frmWaiting"));
        ASSERT_TRUE(form);
        form->runOnActivate = fromShow;
        form->Show();
        if (!fromShow) QTest::mouseClick(form->button, Qt::LeftButton);
        EXPECT_FALSE(WaitingForm::deletedUnderRun);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->exchangesAfterUnload, 2);  // the unload happened, the window held on
        EXPECT_TRUE(form->IsUnloaded());
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(forms::Forms::Find(QStringLiteral("frmWaiting")), nullptr);
        FlushDeletes();
        EXPECT_TRUE(form.isNull());  // and it goes once its code has returned
    }
}


// A child with an option group, its second button chosen, above a box and a Done button that takes
// the window down from its own click (as the editors' Done buttons do).
class OptionsChild : public forms::Form {
public:
    OptionsChild(const QString& name, bool child) : Form(name, child) {
        if (!child) setWindowFlag(Qt::Dialog);
        resize(300, 200);
        for (int i = 0; i < 2; ++i) {
            option[i] = new QRadioButton(QStringLiteral("Option %1").arg(i), this);
            option[i]->setGeometry(10, 10 + 30 * i, 200, 24);
        }
        option[1]->setChecked(true);
        box = new QLineEdit(this);
        box->setGeometry(10, 80, 200, 24);
        done = new QPushButton(QStringLiteral("&Done"), this);
        done->setGeometry(10, 120, 80, 26);
        connect(done, &QPushButton::clicked, this, [this] { forms::Forms::Unload(this); });
    }
    QRadioButton* option[2];
    QLineEdit* box;
    QPushButton* done;
};

// The first focus went to the first option made, chosen or not; and once a child went (its Done,
// Hide, the close box) or a window of its own closed, nothing had the focus and typing went nowhere.
// Qt gives a window back the control it had last by itself; the landing is the program's own only
// where that control went meanwhile, so the cases take it away too.
TEST_F(FormsTest, TheFocusLandsOnAControlOfTheWindowInFront) {
    for (const char* n : {"frmP", "frmQ", "dlgR"}) {
        const QString name = QLatin1String(n);
        forms::Forms::Register(name, [name] { return new OptionsChild(name, name.startsWith(u'f')); });
    }
    forms::Form* main = ShowMainWindow();
    QApplication::setActiveWindow(main);
    auto* p = forms::Forms::Get<OptionsChild>(QStringLiteral("frmP"));
    p->Show();
    EXPECT_EQ(QApplication::focusWidget(), p->option[1]) << "the chosen option of the group";
    p->box->setFocus();
    struct Way {
        const char* name;
        std::function<void(OptionsChild*)> go;
    } ways[] = {
        {"Done", [](OptionsChild* q) {
             q->done->setFocus();
             QTest::keyClick(q->done, Qt::Key_Space);
         }},
        {"Hide", [](OptionsChild* q) { q->Hide(); }},
        {"Unload", [](OptionsChild* q) { forms::Forms::Unload(q); }},
        {"close box", [](OptionsChild* q) { q->SubWindow()->close(); }},
    };
    // The control the child behind had last may go while a window stands in front of it (what that
    // window did hid or disabled it): the focus then lands on the child's first control, its chosen
    // option, never on a control the keys do not reach first or on nothing.
    enum class Box { Kept, Hidden, Disabled };
    auto take = [p](Box box) {
        if (box == Box::Hidden) p->box->hide();
        if (box == Box::Disabled) p->box->setEnabled(false);
    };
    auto expected = [p](Box box) { return box == Box::Kept ? static_cast<QWidget*>(p->box) : p->option[1]; };
    auto giveBack = [p] {
        p->box->show();
        p->box->setEnabled(true);
        p->box->setFocus();
    };
    const std::pair<Box, const char*> boxes[] = {{Box::Kept, ""}, {Box::Hidden, ", the box behind hidden"}, {Box::Disabled, ", the box behind disabled"}};
    for (const auto& [box, boxName] : boxes) {
        for (const Way& w : ways) {
            SCOPED_TRACE(std::string(w.name) + boxName);
            giveBack();
            auto* q = forms::Forms::Get<OptionsChild>(QStringLiteral("frmQ"));
            q->Show();
            EXPECT_EQ(QApplication::focusWidget(), q->option[1]);
            q->box->setFocus();
            take(box);
            w.go(q);
            QApplication::processEvents();
            EXPECT_EQ(forms::Forms::ActiveChild(), p);
            EXPECT_EQ(QApplication::focusWidget(), expected(box));
            forms::Forms::Unload(QStringLiteral("frmQ"));
            FlushDeletes();
        }
    }
    // A window of its own over the child hands the focus back to it when it goes.
    for (const auto& [box, boxName] : boxes) {
        for (const bool unload : {true, false}) {
            SCOPED_TRACE(std::string(unload ? "window of its own unloaded" : "window of its own hidden") + boxName);
            giveBack();
            auto* r = forms::Forms::Get<OptionsChild>(QStringLiteral("dlgR"));
            r->Show();
            QApplication::setActiveWindow(r);
            EXPECT_EQ(QApplication::focusWidget(), r->option[1]);
            take(box);
            if (unload) forms::Forms::Unload(r);
            else r->Hide();
            QApplication::processEvents();
            EXPECT_EQ(QApplication::activeWindow(), main);
            EXPECT_EQ(QApplication::focusWidget(), expected(box));
            forms::Forms::Unload(QStringLiteral("dlgR"));
            FlushDeletes();
        }
    }
    giveBack();
}

}  // namespace
