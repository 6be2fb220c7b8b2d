#include "app/UserLocale.h"

// The one place the program reads the desktop's locale. The regional settings of the system profile
// (the clock style of app/FormatTime.h) are read from it too, so the clock style and the names and
// dates shown always agree.
QLocale UserLocale() {
    const QLocale desktop;
    return desktop.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : desktop;
}
