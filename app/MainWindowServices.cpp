#include "app/MainWindowServices.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace {

MainWindowServices gServices;
// The installed side's window: once it is destroyed the side answers no more.
QPointer<QWidget> gWindow;

// A copy of one of the installed side's functions, empty without a main window (a copy: the call may
// end in another main window installing its side).
template <typename F>
F Side(F MainWindowServices::*member) {
    return gWindow ? gServices.*member : F();
}

}  // namespace

void InstallMainWindowServices(MainWindowServices services) {
    gServices = std::move(services);
    gWindow = gServices.window;
}

ui::CommonDialog& CMDialog1() {
    static ui::CommonDialog dialog;
    return dialog;
}

QString MainCaption() {
    const auto caption = Side(&MainWindowServices::caption);
    return caption ? caption() : QString();
}

void SetMainCaption(const QString& caption) {
    if (const auto setCaption = Side(&MainWindowServices::setCaption)) setCaption(caption);
}

QWidget* MainWindowWidget() { return gWindow; }

QMenu* MainWindowMenu(const QString& name) { return gWindow ? gWindow->findChild<QMenu*>(name) : nullptr; }

void LayoutMainStatusBar() {
    if (const auto layout = Side(&MainWindowServices::layoutStatusBar)) layout();
}

void UnloadMainWindow() {
    if (const auto unload = Side(&MainWindowServices::unload)) unload();
}

BarHeights MainWindowBars() {
    const auto bars = Side(&MainWindowServices::bars);
    return bars ? bars() : BarHeights{};
}

long MainWindowBackColor(long fallback) {
    const auto backColor = Side(&MainWindowServices::backColor);
    return backColor ? backColor() : fallback;
}
