// Placeholder bodies until the main window lands.
#include "shell/MainWindowServices.h"

ui::CommonDialog& CMDialog1() {
    static ui::CommonDialog dialog;
    return dialog;
}
static QString caption;
QString MainCaption() { return caption; }
void SetMainCaption(const QString& text) { caption = text; }
QWidget* MainWindowWidget() { return nullptr; }
void UnloadMainWindow() {}
