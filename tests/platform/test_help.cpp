#include "common/Accessible.h"
#include "common/Fixtures.h"
#include "common/Keyboard.h"
#include "common/PromptScript.h"
#include "platform/forms.h"
#include "platform/help.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace {

QString Sample() { return QStringLiteral(TAV_SOURCE_DIR "/tests/platform/data/SAMPLE.HLP"); }

TEST(Help, ParsesTopicsKeywordsAndParagraphs) {
    const help::HelpFile file = help::LoadHelpFile(Sample());
    ASSERT_TRUE(file.ok) << file.error.toStdString();
    ASSERT_EQ(file.topics.size(), 4u);  // the topic without a number is left out
    EXPECT_FALSE(file.error.isEmpty());
    const help::Topic* units = file.Find(300);
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(units->title, QStringLiteral("Control Units"));
    EXPECT_EQ(units->keywords, QStringList({"control unit", "zones", "Scenes"}));
    EXPECT_EQ(units->paragraphs,
              QStringList({"The control-unit editor shows one unit as its front panel.", "Second paragraph."}));
    EXPECT_EQ(file.Find(0)->paragraphs.size(), 2);
    EXPECT_EQ(file.Search(QStringLiteral("SCEN")).size(), 2u);
    EXPECT_EQ(help::TopicTitle(Sample(), 1040), QStringLiteral("Technical Support"));
    EXPECT_EQ(help::TopicTitle(Sample(), 1), QString());
    EXPECT_FALSE(help::ParseHelpFile(QStringLiteral("not help\n@topic 1 x\n")).ok);
}

TEST(Help, RecorderTakesTheCalls) {
    std::vector<help::Call> calls;
    help::SetRecorder([&](const help::Call& c) { calls.push_back(c); });
    EXPECT_TRUE(help::WinHelp(Sample(), help::HELP_CONTEXT, 690));
    EXPECT_FALSE(help::WinHelp(Sample(), help::HELP_CONTEXT, 4242));  // unknown topic
    EXPECT_TRUE(help::WinHelp(Sample(), help::HELP_PARTIALKEY, 0, QString()));
    EXPECT_FALSE(help::WinHelp(QStringLiteral("/no/such/TAVINOR.HLP"), help::HELP_CONTENTS));
    EXPECT_TRUE(help::WinHelp(Sample(), help::HELP_QUIT));
    help::SetRecorder(nullptr);
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].command, help::HELP_CONTEXT);
    EXPECT_EQ(calls[0].number, 690);
    EXPECT_EQ(calls[2].command, help::HELP_PARTIALKEY);
    EXPECT_EQ(calls[4].command, help::HELP_QUIT);
    EXPECT_FALSE(help::HelpWindowOpen());
}

QWidget* HelpWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("HelpWindow") && w->isVisible()) return w;
    return nullptr;
}

TEST(Help, WindowShowsTopicsContentsAndSearch) {
    ASSERT_TRUE(help::WinHelp(Sample(), help::HELP_CONTEXT, 300));
    ASSERT_TRUE(help::HelpWindowOpen());
    auto* topic = HelpWindow()->findChild<QTextBrowser*>(QStringLiteral("topic"));
    EXPECT_TRUE(topic->toPlainText().contains(QStringLiteral("front panel")));
    // A screen reader reads each of its lists and boxes by name.
    EXPECT_EQ(accessible::Unnamed(HelpWindow()).join(QLatin1Char('\n')).toStdString(), "");
    // It is read as the dialog it is, each box and list with its label.
    EXPECT_EQ(accessible::Misread(HelpWindow()).join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(accessible::Unlabelled(HelpWindow()).join(QLatin1Char('\n')).toStdString(), "");
    // An unknown topic shows the contents and reports failure.
    EXPECT_FALSE(help::WinHelp(Sample(), help::HELP_CONTEXT, 999));
    EXPECT_TRUE(topic->toPlainText().contains(QStringLiteral("Technical Support")));
    EXPECT_TRUE(help::WinHelp(Sample(), help::HELP_PARTIALKEY, 0, QStringLiteral("supp")));
    EXPECT_EQ(HelpWindow()->findChild<QLineEdit*>(QStringLiteral("search"))->text(), QStringLiteral("supp"));
    EXPECT_TRUE(topic->toPlainText().contains(QStringLiteral("Call us.")));  // the one match is shown
    EXPECT_TRUE(help::WinHelp(Sample(), help::HELP_QUIT));
    EXPECT_FALSE(help::HelpWindowOpen());
    FlushDeletes();
}

// Escape did nothing in the help window: it closes it from each of its controls, and the window
// that asked for help is the one in front again.
TEST(Help, EscapeClosesTheHelpWindowFromEveryControl) {
    auto* asking = new forms::Form(QStringLiteral("dlgAsking"), false);
    asking->setWindowFlag(Qt::Dialog);
    auto* box = new QLineEdit(asking);
    asking->resize(300, 200);
    asking->Show();
    QApplication::setActiveWindow(asking);
    box->setFocus();
    for (const char* control : {"contents", "search", "matches", "topic"}) {
        SCOPED_TRACE(control);
        ASSERT_TRUE(help::WinHelp(Sample(), help::HELP_CONTEXT, 300));
        QApplication::processEvents();
        QWidget* window = HelpWindow();
        ASSERT_NE(window, nullptr);
        QApplication::setActiveWindow(window);
        auto* w = window->findChild<QWidget*>(QLatin1String(control));
        ASSERT_NE(w, nullptr);
        w->setFocus();
        keyboard::Press(window, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(help::HelpWindowOpen());
        EXPECT_EQ(QApplication::activeWindow(), asking);
        EXPECT_EQ(QApplication::focusWidget(), box);
        help::WinHelp(Sample(), help::HELP_QUIT);
    }
    forms::Forms::DestroyAll();
    FlushDeletes();
}

// A found topic is shown by a click on it and, from the keyboard, by Enter on it.
TEST(Help, AFoundTopicIsShownByEnter) {
    ASSERT_TRUE(help::WinHelp(Sample(), help::HELP_CONTENTS));
    QWidget* window = HelpWindow();
    ASSERT_NE(window, nullptr);
    auto* search = window->findChild<QLineEdit*>(QStringLiteral("search"));
    auto* matches = window->findChild<QListWidget*>(QStringLiteral("matches"));
    auto* topic = window->findChild<QTextBrowser*>(QStringLiteral("topic"));
    ASSERT_TRUE(search && matches && topic);
    search->setText(QStringLiteral("sc"));  // "scenes in schedules" and "Scenes"
    ASSERT_GE(matches->count(), 2);
    QApplication::setActiveWindow(window);
    matches->setFocus();
    for (int row = 0; row < matches->count(); ++row) {
        matches->setCurrentRow(row);
        topic->clear();
        keyboard::Press(window, Qt::Key_Return);
        const bool controlUnits = matches->item(row)->data(Qt::UserRole).toLongLong() == 300;
        EXPECT_EQ(topic->toPlainText().contains(QStringLiteral("front panel")), controlUnits) << matches->item(row)->text().toStdString();
        EXPECT_EQ(topic->toPlainText().contains(QStringLiteral("Events of the day")), !controlUnits)
            << matches->item(row)->text().toStdString();
    }
    EXPECT_TRUE(help::WinHelp(Sample(), help::HELP_QUIT));
    FlushDeletes();
}

TEST(Help, MissingFileIsReported) {
    PromptScript script;
    script.MsgBox(QStringLiteral("Cannot open the help file TAVINOR.HLP"));
    EXPECT_FALSE(help::WinHelp(QStringLiteral("/no/such/TAVINOR.HLP"), help::HELP_CONTEXT, 300));
    EXPECT_FALSE(help::HelpWindowOpen());
}

}  // namespace

namespace {

TEST(Help, TheProgramsHelpFileReads) {
    const QString path = QStringLiteral(TAV_TEST_APP_DIR "/TAVINOR.HLP");
    ASSERT_TRUE(QFile::exists(path)) << "the build made no help file";
    const help::HelpFile file = help::LoadHelpFile(path);
    ASSERT_TRUE(file.ok) << file.error.toStdString();
    EXPECT_TRUE(file.error.isEmpty()) << file.error.toStdString();
    for (long number : {0L, 300L, 1040L}) EXPECT_NE(file.Find(number), nullptr) << number;
}

}  // namespace

#include "common/Layout.h"

#include <QListWidget>

namespace {

TEST(Help, TheWindowsListsShowTheirEntriesWhole) {
    const QString path = QStringLiteral(TAV_TEST_APP_DIR "/TAVINOR.HLP");
    ASSERT_TRUE(QFile::exists(path)) << "the build made no help file";
    ASSERT_TRUE(help::WinHelp(path, help::HELP_CONTENTS));
    QWidget* window = HelpWindow();
    ASSERT_NE(window, nullptr);
    QCoreApplication::processEvents();
    for (const char* name : {"contents", "matches"}) {
        auto* list = window->findChild<QListWidget*>(QLatin1String(name));
        ASSERT_GT(list->count(), 10) << name;
        const QStringList cut = CutListEntries(list, 0);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_TRUE(help::WinHelp(path, help::HELP_QUIT));
    FlushDeletes();
}

}  // namespace

#include "platform/forms.h"

#include <QListWidget>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <functional>

namespace {

// Whether the help window is blocked by a modal window, as Qt tells it (a blocked window takes no
// mouse or key input).
class BlockWatch : public QObject {
public:
    BlockWatch() { qApp->installEventFilter(this); }
    ~BlockWatch() override { qApp->removeEventFilter(this); }
    bool blocked = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched->objectName() == QLatin1String("HelpWindow") && watched->isWidgetType()) {
            if (event->type() == QEvent::WindowBlocked) blocked = true;
            if (event->type() == QEvent::WindowUnblocked) blocked = false;
        }
        return false;
    }
};

// Runs `inside` while `form` is shown modal, then hides the form.
void WhileModal(forms::Form* form, const std::function<void()>& inside) {
    QPointer<forms::Form> f(form);
    QTimer::singleShot(0, form, [f, inside] {
        inside();
        if (f) f->Hide();
    });
    form->Show(forms::vbModal);
}

TEST(Help, HelpAskedFromAModalWindowIsUsableAndAboveIt) {
    BlockWatch watch;
    auto* dialog = new forms::Form(QStringLiteral("dlgModal"), false);
    dialog->resize(300, 200);
    // Help opened while a modal window waits: not blocked by it, and kept above it.
    WhileModal(dialog, [&] {
        ASSERT_TRUE(help::WinHelp(Sample(), help::HELP_CONTEXT, 300));
        QCoreApplication::processEvents();
        QWidget* window = HelpWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(watch.blocked);
        ASSERT_NE(window->windowHandle(), nullptr);
        EXPECT_EQ(window->windowHandle()->transientParent(), dialog->windowHandle());
        // The window manager is told whose transient a window is only for a dialog.
        EXPECT_EQ(window->windowType(), Qt::Dialog);
        // Its close box closes it.
        EXPECT_TRUE(window->close());
        EXPECT_FALSE(help::HelpWindowOpen());
    });
    // Help open before a modal window came: asked again from that window, it becomes usable.
    ASSERT_TRUE(help::WinHelp(Sample(), help::HELP_CONTENTS));
    QCoreApplication::processEvents();
    auto* second = new forms::Form(QStringLiteral("dlgSecond"), false);
    second->resize(300, 200);
    WhileModal(second, [&] {
        QCoreApplication::processEvents();
        EXPECT_TRUE(watch.blocked);  // the modal window blocks what is not its own
        ASSERT_TRUE(help::WinHelp(Sample(), help::HELP_CONTEXT, 300));
        QCoreApplication::processEvents();
        EXPECT_FALSE(watch.blocked);
        EXPECT_TRUE(help::HelpWindowOpen());
        EXPECT_TRUE(HelpWindow()->findChild<QTextBrowser*>(QStringLiteral("topic"))->toPlainText().contains(
            QStringLiteral("front panel")));
    });
    EXPECT_TRUE(help::WinHelp(Sample(), help::HELP_QUIT));
    forms::Forms::DestroyAll();
    FlushDeletes();
}

}  // namespace
