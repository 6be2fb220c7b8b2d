/*
 * Gives each shell test a known starting state and clears it away afterwards. SetUp points the
 * program at the test's own folder, installs recorders that count ends and store help calls, and
 * zeroes the shared globals; StartProgram then goes through the start screen to the main window.
 * WhenShown queues polling timers in a list shared by all tests, which TearDown checks and empties
 * before it destroys the forms.
 */
#include "ShellFixture.h"

#include "app/Globals.h"
#include "link/SerialComm.h"
#include "project/ProjectGlobals.h"
#include "shell/AppStart.h"
#include "shell/mdiStart.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>
#include <vector>

namespace {
// The watches of WhenShown not yet fired: one that outlived its test would act on the next one's
// forms with the locals of a test that has ended.
std::vector<QPointer<QTimer>>& Watches() {
    static std::vector<QPointer<QTimer>> watches;
    return watches;
}
}  // namespace

void ShellTest::SetUp() {
    qputenv("TAVINOR_APPDIR", QFile::encodeName(app_.Path()));
    help::SetRecorder([this](const help::Call& c) { helpCalls_.push_back(c); });
    mdiStart::SetEndProgram([this] { ++ends_; });
    gOnline = 0;
    gWorkCopyPath.clear();
    gProjectType = 0;
    gLinkConnected = 0;
    gDeviceKind = 0;
    ButtonSize = 0;
    ShowMonitorMessage = 0;
    COMPort = 0;
    CommunicationType = 0;
}

void ShellTest::TearDown() {
    for (const QPointer<QTimer>& watch : Watches()) {
        // A watch that fired has stopped itself and its pointer turns null once the timer is
        // deleted, so one still active never saw its form.
        if (!watch || !watch->isActive()) continue;
        ADD_FAILURE() << "the window " << watch->objectName().toStdString() << " was never shown";
        delete watch.data();
    }
    Watches().clear();
    forms::Forms::DestroyAll();
    FlushDeletes();
    // Both callbacks capture this fixture, so they must go before it does.
    help::SetRecorder(nullptr);
    mdiStart::SetEndProgram(nullptr);
    qunsetenv("TAVINOR_APPDIR");
    gWorkCopyPath.clear();
    gOnline = 0;
}

mdiStart* ShellTest::StartProgram(int choice) {
    auto* start = forms::Forms::Get<AppStart>(QStringLiteral("AppStart"));
    EXPECT_NE(start, nullptr);
    if (!start) return nullptr;
    start->Show();
    start->imgHotspot_Click(choice);
    FlushDeletes();
    return mdiStart::Instance();
}

QString ShellTest::IniLine(const QString& key) const {
    QFile f(gIniPath);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    // Gives the whole line, not just the value: key "Port" finds "Port=2" but passes over
    // "PortName=2".
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key.toUtf8() + "=")) return QString::fromUtf8(line).trimmed();
    return QString();
}

// Call this before the modal Show, which blocks its caller while its event loop keeps the timer
// polling.
void ShellTest::WhenShown(const QString& form, std::function<void()> action) {
    auto* timer = new QTimer(qApp);
    timer->setObjectName(form);
    Watches().push_back(timer);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, form, action = std::move(action)] {
        forms::Form* f = forms::Forms::Find(form);
        if (!f || !f->isVisible() || !f->IsShownModal()) return;
        // Stopped before the action, which may run an event loop of its own where another tick
        // would start it again.
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start();
}

void ShellTest::Shot(QWidget* w, const QString& name) {
    const QString dir = qEnvironmentVariable("TAV_SHOT_DIR");
    if (dir.isEmpty() || !w) return;
    QDir().mkpath(dir);
    QCoreApplication::processEvents();  // pending layout changes first
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

StandInForm::StandInForm(const QString& name, int helpId) : forms::Form(name, true) {
    SetHelpContextID(helpId);
    SetCaption(name);
    resize(300, 200);
}
