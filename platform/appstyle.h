// The program's style: the one Qt chose for the desktop (or the -style option named), with each
// standard icon made once for the whole run.
//
// Message boxes, dialog buttons and file dialogs ask the style for their icons each time one is made,
// and a style draws a new icon on every request. Qt keeps the pixmaps drawn from an icon in its pixmap
// cache under that icon's identity, so the pixmaps of a new icon are new entries that no later
// dialog ever finds: every prompt and every file dialog left its icons in the cache, which only lets
// go of them at its limit (10 MB by default). A read-back's Save As alone left some 40 KB a time.
// Handing out the same icon every time lets each dialog after the first find its pixmaps in the
// cache; what Qt still adds there (pictures of header sections of new widths, say) stays within
// the cache's limit.
#pragma once

#include <QIcon>
#include <QString>

namespace appstyle {

// Puts the program's style in place of the application's; once (later calls change nothing).
// Needs the QApplication.
void Install();
// Whether the application's style is the program's.
bool Installed();

// For pictures a Qt dialog loads for itself each time it is made (the print set-up's colour choice):
// the icon handed out first under that name, else `made`, which is handed out from now on. Without
// the program's style, `made` itself.
QIcon SharedIcon(const QString& name, const QIcon& made);

}  // namespace appstyle
