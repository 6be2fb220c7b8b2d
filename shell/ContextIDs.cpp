/*
 * Keeps one help file path and one window for the whole program. InitHelp has to run first, once
 * gAppPath is set, because the other functions only pass on or return what it stored.
 */
#include "shell/ContextIDs.h"

#include "platform/help.h"
#include "shell/Globals.h"

#include <QPointer>
#include <QWidget>

namespace {
// Turns null by itself when the window is destroyed, so HelpWindow can return null even after
// InitHelp.
QPointer<QWidget> helpWindow;
QString helpFile;
}  // namespace

void InitHelp(QWidget* window) {
    helpWindow = window;
    // gAppPath always ends with the separator, the root folder included.
    helpFile = gAppPath.endsWith(QLatin1Char('/')) ? gAppPath + QStringLiteral("TAVINOR.HLP")
                                                   : gAppPath + QStringLiteral("/TAVINOR.HLP");
}

void HelpQuit() { help::WinHelp(helpFile, help::HELP_QUIT); }

void ShowHelpContext(long contextId) { help::WinHelp(helpFile, help::HELP_CONTEXT, contextId); }

void ShowHelpContents() { help::WinHelp(helpFile, help::HELP_CONTENTS); }

void ShowHelpSearch() { help::WinHelp(helpFile, help::HELP_PARTIALKEY, 0, QString()); }

QString HelpFilePath() { return helpFile; }

QWidget* HelpWindow() { return helpWindow; }
