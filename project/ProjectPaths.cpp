#include "project/ProjectPaths.h"

#include "app/Globals.h"
#include "app/MainWindowServices.h"
#include "platform/filenames.h"
#include "platform/files.h"
#include "platform/jet/jet.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "project/ProjectGlobals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <cerrno>

QString AppTitleText() { return gAppTitle.isEmpty() ? QStringLiteral("Korvan TAVINOR") : gAppTitle; }

QString WorkFile(const QString& name) { return QDir(gWorkDir.isEmpty() ? QStringLiteral(".") : gWorkDir).filePath(name); }

bool EnsureWorkDir() {
    const QString dir = gWorkDir.isEmpty() ? QStringLiteral(".") : gWorkDir;
    if (QFileInfo(dir).isDir()) return true;  // an existing folder keeps the rights it was given
    if (!QDir().mkpath(dir)) return false;
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

QString CreateWorkingCopy(const QString& sourcePath, QString* why) {
    const QString folder = QDir::toNativeSeparators(QFileInfo(WorkFile(QStringLiteral("x"))).absolutePath());
    auto refuse = [&](const QString& reason) {
        if (why) *why = reason;
        return QString();
    };
    auto inFolder = [&](int osError, const QString& path) {
        return QStringLiteral("The working copy could not be made in the folder %1.\n%2").arg(folder, files::Reason(osError, path));
    };
    if (!EnsureWorkDir()) return refuse(inFolder(errno, WorkFile(QStringLiteral("x"))));
    QFile source;
    if (!filenames::OpenToRead(source, sourcePath)) {
        const int error = errno;
        const QString reason = files::WhyNotReadable(sourcePath);
        return refuse(reason.isEmpty() ? files::Reason(error, sourcePath) : reason);
    }

    // 9000 names: a few random draws, then every name in turn, so a crowded folder still finds a free
    // one and a full one gives up instead of looping.
    QString failure;
    auto tryName = [&](int n, bool& stop) -> QString {
        const QString path = WorkFile(QStringLiteral("~tav%1.tmp").arg(n));
        QFile copy(path);
        if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            const int error = errno;
            if (!copy.exists()) {  // the folder cannot be written
                stop = true;
                failure = inFolder(error, path);
            }
            return QString();
        }
        copy.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const int error = files::CopyContents(source, copy);
        copy.close();
        if (error != 0) {
            QFile::remove(path);
            stop = true;
            failure = inFolder(error, path);
            return QString();
        }
        return path;
    };
    bool stop = false;
    for (int attempt = 0; attempt < 50 && !stop; ++attempt) {
        const QString path = tryName(QRandomGenerator::global()->bounded(1000, 10000), stop);
        if (!path.isEmpty()) return path;
    }
    for (int n = 1000; n <= 9999 && !stop; ++n) {
        const QString path = tryName(n, stop);
        if (!path.isEmpty()) return path;
    }
    return refuse(failure.isEmpty() ? QStringLiteral("Every working copy name in the folder %1 is taken.").arg(folder) : failure);
}

QString ProposedFolder() {
    if (!gProjectPath.isEmpty() && QFileInfo(QFileInfo(gProjectPath).absolutePath()).isDir())
        return QFileInfo(gProjectPath).absolutePath();
    const QString last = CMDialog1().FileName;
    if (!last.isEmpty() && QDir::isAbsolutePath(last)) {
        const QString folder = QFileInfo(last).absolutePath();
        if (QFileInfo(folder).isDir()) return folder;
    }
    return QString();
}

QString ProjectLockPath(const QString& projectPath) {
    const QFileInfo file(projectPath);
    return file.absoluteDir().filePath(QLatin1Char('.') + file.fileName() + QStringLiteral(".ldb"));
}

void DeleteWorkingCopy(const QString& workCopyPath) {
    if (workCopyPath.isEmpty()) return;
    QFile::remove(workCopyPath);
    QFile::remove(jet::LockFilePath(workCopyPath));
    for (const char* suffix : {"-journal", "-wal", "-shm"}) QFile::remove(workCopyPath + QLatin1String(suffix));
}

// Position of the "." that starts the file name's own extension, or -1.
static int ExtensionDot(const QString& path) {
    const int slash = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > slash + 1 ? dot : -1;  // a leading "." names a hidden file, not an extension
}

QString BackupPathFor(const QString& projectPath) {
    const int dot = ExtensionDot(projectPath);
    QString backup = dot < 0 ? projectPath + QStringLiteral(".BAK") : projectPath.left(dot + 1) + QStringLiteral("BAK");
    if (backup.compare(projectPath, Qt::CaseInsensitive) == 0) backup = projectPath + QStringLiteral(".BAK");
    return backup;
}

QString WithProjectExtension(const QString& path) {
    if (path.isEmpty()) return path;
    const int slash = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    if (path.indexOf(QLatin1Char('.'), slash + 1) >= 0) return path;
    return path + QStringLiteral(".TAV");
}

QString ImportedProjectPath(const QString& sourcePath) {
    const int dot = ExtensionDot(sourcePath);
    return (dot < 0 ? sourcePath : sourcePath.left(dot)) + QStringLiteral(".TAV");
}

static QString CurrentFolder() { return QDir::currentPath(); }

static QString InCurrentFolder(const QString& fileName) {
    QString folder = CurrentFolder();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder + fileName;
}

QString CheckSavePath(const QString& chosen) {
    if (chosen.isEmpty()) return chosen;
    // A relative name is taken from the current folder now, before the check moves that folder.
    const bool foreignForm = (chosen.size() >= 2 && chosen.at(1) == QLatin1Char(':') && chosen.at(0).isLetter()) ||
                             chosen.startsWith(QLatin1Char('\\'));
    const QString path = (foreignForm || QDir::isAbsolutePath(chosen)) ? chosen : QDir::current().absoluteFilePath(chosen);
    const int sep = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString folder = path.left(sep + 1);
    const QString fileName = path.mid(sep + 1);

    // A Windows drive letter or a network share cannot be reached from here.
    if (foreignForm) {
        ui::MsgBox(QStringLiteral("Drive ") + path.left(1).toUpper() +
                       QStringLiteral(" is not accessible on this machine. ") + fileName +
                       QStringLiteral(" will be saved in ") + CurrentFolder(),
                   ui::vbOKOnly);
        return InCurrentFolder(fileName);
    }
    if (QFileInfo(folder).isDir() && QDir::setCurrent(folder)) return path;

    const int answer = ui::MsgBox(QStringLiteral("The path ") + folder +
                                      QStringLiteral(" does not exist. Would you like to create that path now? Otherwise, ") +
                                      fileName + QStringLiteral(" will be saved in ") + CurrentFolder(),
                                  ui::vbYesNo + ui::vbQuestion);
    if (answer == ui::vbYes) {
        QString toMake = folder;
        MakePath(toMake);
        return path;
    }
    return InCurrentFolder(fileName);
}

void MakePath(QString& folder) {
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    QDir().mkpath(folder);  // every missing level; existing ones are left alone
}

static QString gStatusText;

void SetStatusText(const QString& text) {
    gStatusText = text;
    if (QWidget* main = MainWindowWidget()) {
        if (QWidget* panel = main->findChild<QWidget*>(QStringLiteral("pnlStatus"))) {
            if (panel->metaObject()->indexOfProperty("text") >= 0) panel->setProperty("text", text);
        }
    }
}

QString StatusText() { return gStatusText; }

void HideHintBalloon() {
    QWidget* main = MainWindowWidget();
    if (!main) return;
    if (auto* timer = main->findChild<QTimer*>(QStringLiteral("timerHelp"))) timer->stop();
    if (auto* balloon = main->findChild<QWidget*>(QStringLiteral("pnlBalloon"))) balloon->hide();
}
