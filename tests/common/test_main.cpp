// Test main: the tests run on Qt's offscreen platform with one QApplication for the whole program.
// A prompt shown outside a PromptScript fails the running test instead of waiting for a click.
// An exception escaping an event handler is caught by the program's guard, as in the program.
// A warning Qt prints about the program's own widgets, models and objects fails the running test.
#include "Fixtures.h"
#include "PromptScript.h"
#include "QtWarnings.h"
#include "platform/appstyle.h"
#include "platform/guard.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Started again as another run of the program (OtherRun): that run only.
    if (const int other = OtherRun::RunIfAsked(argc, argv); other >= 0) return other;
    // Started again as a run whose save is cut off (CutOffSave): that run only.
    if (const int cut = CutOffSaveIfAsked(argc, argv); cut >= 0) return cut;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's own guard: a handler that throws fails its test with the guard's message.
    guard::GuardedApplication app(argc, argv);
    appstyle::Install();  // the program's style, as the program runs
    ::testing::InitGoogleTest(&argc, argv);
    ui::SetPromptHandler(FailUnscriptedPrompt);
    InstallQtWarningCheck();
    const int result = RUN_ALL_TESTS();
    ui::SetPromptHandler(nullptr);
    return result;
}
