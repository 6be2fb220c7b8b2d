// Which texts follow the user's locale and which are the program's own, decided here once.
//
// The user's locale: what a person only reads or reads and types back in the windows, the reports and
// the status bar: clock times (TimeStyle in app/FormatTime.h: separator, designators, 12- or 24-hour
// clock), dates, month and day names, and a report's decimal comma (numbers::Show). Each text a
// window shows is read back by the rules it was written with (ReadTimeOfDay and FormatTime for times,
// the clock windows' typed date for dates), so what is shown can always be typed back.
//
// The program's own, the same in every locale: every number and date that is stored (the settings
// file, the project, its SQL), compiled (S-records, block files) or sent to the device; the numbers
// in the windows' boxes, held with a point as the decimal sign (whatever a person types, the desktop's
// decimal comma or another script's digits, is written in that form: app/NumberEntry.h); and
// the project's last-modified stamp, shown and printed as stored since the device holds that text.
// They go through vb::Val, Str, CDbl, CStr and vb::DateTimeText, or Qt's QString::number and
// toDouble, none of which reads the C library's locale. The C library's locale follows the desktop's
// language (Qt sets it from LANG at start), while a project or a settings file moves between machines
// and the device speaks one language: nothing of the program's own may depend on it.
#pragma once

#include <QLocale>

// The locale of the texts shown in the user's way: the desktop's (Qt's default locale, which a test
// may set); a desktop without a language (the C locale) shows them as American English. Nothing else
// in the program reads the desktop's locale however it is reached (a QLocale, a widget's locale(), %L, the
// C library's locale, strtod, sscanf, printf's %f): a check over the sources fails on any other reading.
QLocale UserLocale();
