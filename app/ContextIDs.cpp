/*
 * Opens the program's help file through help::WinHelp. InitHelp has to run first, because it sets
 * the path the Show calls and HelpQuit pass on; until then that path is empty. An application-wide
 * event filter takes F1 to HelpForWindow and swallows the key only when that returns true.
 */
#include "app/ContextIDs.h"

#include "app/GenericSupport.h"
#include "app/Globals.h"
#include "platform/appfilters.h"
#include "platform/forms.h"
#include "platform/help.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {
// As a QPointer this turns null when the window is destroyed, so HelpWindow never returns a
// dangling pointer.
QPointer<QWidget> helpWindow;
QString helpFile;
}  // namespace

void InitHelp(QWidget* window) {
    helpWindow = window;
    helpFile = AppFile(QStringLiteral("TAVINOR.HLP"));
}

void HelpQuit() { help::WinHelp(helpFile, help::HELP_QUIT); }

void ShowHelpContext(long contextId) { help::WinHelp(helpFile, help::HELP_CONTEXT, contextId); }

void ShowHelpContents() { help::WinHelp(helpFile, help::HELP_CONTENTS); }

void ShowHelpSearch() { help::WinHelp(helpFile, help::HELP_PARTIALKEY, 0, QString()); }

QString HelpFilePath() { return helpFile; }

QWidget* HelpWindow() { return helpWindow; }

bool HelpForWindow(QWidget* window) {
    auto* form = qobject_cast<forms::Form*>(window);
    // The cast also gives null for a null window, which QApplication::activeWindow returns when no
    // window is active.
    if (!form || form->IsMdiChild() || form->FormName() == QLatin1String("mdiStart")) return false;
    if (form->HelpContextID() != 0) ShowHelpContext(form->HelpContextID());
    else ShowHelpContents();
    return true;
}

namespace {
class DialogHelpKey : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier && !key->isAutoRepeat() &&
                HelpForWindow(QApplication::activeWindow()))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};
}  // namespace

void InstallDialogHelpKey() { appfilters::InstallOnce<DialogHelpKey>(); }
