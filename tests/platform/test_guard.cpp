// The last-resort guard: an exception thrown from a slot becomes one message naming the action, is
// logged, leaves no transaction open, and the program goes on answering clicks and timers.
#include "common/Fixtures.h"
#include "common/Progress.h"
#include "common/PromptScript.h"
#include "platform/guard.h"
#include "platform/jet/jet.h"
#include "platform/vb.h"

#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A click as the window system delivers it: through the application's notify.
void Click(QPushButton* button) {
    const QPointF at(button->width() / 2.0, button->height() / 2.0);
    const QPointF global = button->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    QApplication::sendEvent(button, &release);
}

TEST(Guard, AnExceptionFromASlotIsOneMessageAndTheProgramGoesOn) {
    ASSERT_NE(dynamic_cast<guard::GuardedApplication*>(QCoreApplication::instance()), nullptr);
    TempDir dir;
    const QString log = dir.File(QStringLiteral("TavErrors.Log"));
    const QString previousLog = guard::LogFile();
    guard::SetLogFile(log);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Schedule Setup"));
    auto* layout = new QVBoxLayout(&window);
    auto* failing = new QPushButton(QStringLiteral("&Save"), &window);
    auto* working = new QPushButton(QStringLiteral("Count"), &window);
    layout->addWidget(failing);
    layout->addWidget(working);
    window.show();
    int counted = 0;
    QObject::connect(failing, &QPushButton::clicked, [] {
        jet::Workspace::Default().BeginTrans();  // begun and never ended by the failing handler
        throw vb::Error(3035, QStringLiteral("System resource exceeded."));
    });
    QObject::connect(working, &QPushButton::clicked, [&] { ++counted; });
    const int before = guard::EscapedCount();
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("The button \"Save\" in the window \"Schedule Setup\" could not be completed: error 3035"));
        Click(failing);
    }
    EXPECT_EQ(before + 1, guard::EscapedCount());
    EXPECT_EQ(0, jet::Workspace::Default().TransactionDepth());
    Click(working);
    EXPECT_EQ(1, counted);

    // A timer's slot, in the event loop: one message, and the next timer still fires.
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("could not be completed: boom"));
        QTimer::singleShot(0, [] { throw std::runtime_error("boom"); });
        bool later = false;
        QTimer::singleShot(5, [&] { later = true; });
        EXPECT_TRUE(progress::Until([&] { return later; }));
    }
    EXPECT_EQ(before + 2, guard::EscapedCount());

    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(logged.contains(QStringLiteral("Unhandled failure in the button \"Save\""))) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("boom"))) << logged.toStdString();
    guard::SetLogFile(previousLog);
}

}  // namespace
