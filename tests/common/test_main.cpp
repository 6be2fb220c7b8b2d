// Test main: the tests run on Qt's offscreen platform with one QApplication for the whole program.
// A prompt shown outside a PromptScript fails the running test instead of waiting for a click.
#include "PromptScript.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ui::SetPromptHandler(FailUnscriptedPrompt);
    const int result = RUN_ALL_TESTS();
    ui::SetPromptHandler(nullptr);
    return result;
}
