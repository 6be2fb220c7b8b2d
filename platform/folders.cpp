#include "platform/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// Set by the build from the install layout (GNUInstallDirs); a build without them runs in place.
#ifndef TAV_DATA_FROM_BIN
#define TAV_DATA_FROM_BIN "../share/tavinor"
#endif
#ifndef TAV_LIB_FROM_BIN
#define TAV_LIB_FROM_BIN "../lib/tavinor"
#endif

namespace folders {

namespace {

QString ExecutableFolder() {
    // Resolved through /proc/self/exe, so a symbolic link to the program finds the real tree.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

}  // namespace

QString DataFromExecutable() { return QStringLiteral(TAV_DATA_FROM_BIN); }
QString LibraryFromExecutable() { return QStringLiteral(TAV_LIB_FROM_BIN); }

QString InstalledOrBeside(const QString& executableFolder, const QString& fromExecutable) {
    if (executableFolder.isEmpty()) return QString();
    const QDir beside(executableFolder);
    const QString installed = QDir::cleanPath(beside.absoluteFilePath(fromExecutable));
    if (!fromExecutable.isEmpty() && QFileInfo(installed).isDir()) return installed;
    return QDir::cleanPath(beside.absolutePath());
}

QString ProgramFolder() { return InstalledOrBeside(ExecutableFolder(), DataFromExecutable()); }

QString ProgramLibraryFolder() { return InstalledOrBeside(ExecutableFolder(), LibraryFromExecutable()); }

}  // namespace folders
