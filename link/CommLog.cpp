#include "link/CommLog.h"

#include "app/FileActions.h"
#include "app/Globals.h"
#include "link/LinkPrompts.h"
#include "link/SerialComm.h"
#include "platform/filenames.h"
#include "platform/files.h"
#include "platform/ui.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cerrno>
#include <cstdio>

QString CommLogText(const QString& line, bool secret) {
    const QString mask = QStringLiteral("********");
    if (secret) return mask;
    QString text = line;
    if (!TelnetLogin.isEmpty()) text.replace(TelnetLogin, mask);
    return text;
}

namespace {

// A log that cannot be written is told, with why, once until a line reaches it again or the log moves
// elsewhere: not in the middle of an exchange (the log is written while the link talks), but as soon
// as the link is between exchanges.
struct Failure {
    QString path;  // the log the failure belongs to
    QString text;  // what is told
    bool told = false;
    bool pending = false;
};

Failure& LastFailure() {
    static Failure failure;
    return failure;
}

void TellWhenIdle() {
    Failure& f = LastFailure();
    f.pending = false;
    if (f.told || f.text.isEmpty() || f.path != gCommLogPath) return;
    if (gLinkBusy != 0) {
        f.pending = true;
        QTimer::singleShot(100, QCoreApplication::instance(), TellWhenIdle);
        return;
    }
    f.told = true;
    TellLink(LinkPrompt::CommLogNotWritten, f.text, ui::vbOKOnly | ui::vbExclamation);
}

void Failed(const QString& text) {
    Failure& f = LastFailure();
    if (f.path != gCommLogPath) {
        f = Failure();
        f.path = gCommLogPath;
    }
    f.text = text;
    if (f.told || f.pending) return;
    if (gLinkBusy == 0) return TellWhenIdle();
    f.pending = true;
    QTimer::singleShot(0, QCoreApplication::instance(), TellWhenIdle);
}

void Append(const QString& text) {
    if (gCommLogPath.isEmpty()) return;
    if (QFileInfo(gCommLogPath).size() > kCommLogCap) {
        // Its lines move aside to <log>.old and the log starts empty, as a save replaces a file: the
        // log stays the file it is (its owner, group, mode, access list, attributes, other names and
        // links). A log that cannot be moved aside stays whole: the lines go on being added to it.
        const QString old = files::Resolved(gCommLogPath) + QStringLiteral(".old");
        QFile empty;
        const QString fresh = files::CreateBeside(gCommLogPath, empty);
        const int error = errno;
        empty.close();
        if (fresh.isEmpty()) {
            Failed(FileFailureText(FileAction::CommLog, old, files::Reason(error, old)));
        } else if (const QString why = files::PutInPlace(fresh, gCommLogPath, old, nullptr, files::NewFile::OwnerOnly);
                   !why.isEmpty()) {
            files::RemoveTemporary(fresh);
            Failed(FileFailureText(FileAction::CommLog, old, why));
        }
    }
    // A new log is created with owner-only permissions from the start.
    const QString failure = WriteFileFor(FileAction::CommLog, gCommLogPath, text.toUtf8() + '\n', QIODevice::Append,
                                         QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!failure.isEmpty()) return Failed(failure);
    if (LastFailure().path == gCommLogPath) LastFailure() = Failure{};
}

}  // namespace

void WriteCommLog(const QString& line, bool secret) {
    if (gCommLogEnabled != 1) return;
    Append(CommLogText(line, secret));
}

void WriteCommLogAlways(const QString& line) { Append(CommLogText(line, false)); }
