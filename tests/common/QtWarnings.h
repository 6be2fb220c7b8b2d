// Qt's warnings about the program's own widgets fail the running test: "QAbstractItemView::commitData
// called with an editor that does not belong to this view", "QWidget::setMinimumSize: ...", a
// layout added twice, a connection to a signal that does not exist. Warnings about the machine the
// tests run on (the platform plugin, the runtime folder, a printer file a fault test refuses) are
// only printed.
#pragma once

#include <QString>

// Installs the check (test_main does, for every test program).
void InstallQtWarningCheck();
// True for a warning the check fails a test on.
bool IsWarningAboutOwnWidgets(const QString& category, const QString& message);
