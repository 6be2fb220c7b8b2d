// The program's pictures, drawn in code: toolbar icons, the splash and the start screen picture.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// Toolbar and menu icons by command: "new", "open", "save", "print", "units", "accessories",
// "program", "panel", "schedule", "calendar", "supseq", "wallstation", "weekmap", "location",
// "exit", "clock", "status", "details", "accdetails", "scenes", "events", "olsupseq",
// "olpanels", "terminal".
QIcon ToolIcon(const QString& kind);

// The start screen's 640 x 480 picture of the two choices.
QPixmap StartPicture();
// The splash picture of the product.
QPixmap SplashPicture(int width, int height);
// The window icon: the desktop entry's icon (com.korvan.Tavinor) from the icon theme when it is
// installed, else the control-unit picture of the toolbar.
QIcon AppIcon();
