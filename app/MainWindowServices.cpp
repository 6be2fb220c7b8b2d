#include "app/MainWindowServices.h"

#include "app/Globals.h"
#include "platform/forms.h"
#include "shell/mdiStart.h"

ui::CommonDialog& CMDialog1() {
    static ui::CommonDialog dialog;
    return dialog;
}

QString MainCaption() {
    mdiStart* main = mdiStart::Instance();
    return main ? main->Caption() : QString();
}

void SetMainCaption(const QString& caption) {
    if (mdiStart* main = mdiStart::Instance()) main->SetCaption(caption);
}

QWidget* MainWindowWidget() { return mdiStart::Instance(); }

void LayoutMainStatusBar() {
    if (mdiStart* main = mdiStart::Instance()) main->LayoutStatusBar();
}

void UnloadMainWindow() {
    mdiStart* main = mdiStart::Instance();
    if (!main) return;
    // Inside the close box's request the Exit command only confirms; the request then unloads.
    if (main->InCloseRequest()) {
        main->ConfirmExit();
        return;
    }
    forms::Forms::Unload(main, forms::vbFormCode);
}
