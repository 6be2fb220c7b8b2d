/*
 * Words the failure of a file action for the user and writes bytes in place into a user's file.
 * WriteFileFor asks whether the file may be written, then opens, writes and flushes it, and the
 * first step to fail ends it with FileFailureText's message. FileRefusalQuestion builds on that
 * same text, so the wording of a kind is kept in one switch.
 */
#include "app/FileActions.h"

#include "app/Strings.h"
#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <cerrno>

QString FileActionName(FileAction action) {
#define TAV_FILE_ACTION_NAME(name) #name,
    // The list that makes the enum also makes this array, so index and enumerator agree: Open is
    // 0, Save 1, SaveAs 2. A value outside the list gives an empty string.
    static constexpr std::array<const char*, kFileActionCount> names = {TAV_FILE_ACTIONS(TAV_FILE_ACTION_NAME)};
#undef TAV_FILE_ACTION_NAME
    const int i = static_cast<int>(action);
    return i >= 0 && i < kFileActionCount ? QString::fromLatin1(names[static_cast<size_t>(i)]) : QString();
}

QString FileFailureText(FileAction action, const QString& path, const QString& reason) {
    const QString file = QDir::toNativeSeparators(path);
    QString head;
    // There is no default case: a kind without a case leaves head empty, and the message would
    // then hold only the reason after a line break.
    switch (action) {
    case FileAction::Open: head = RS(175, "Error while opening file.") + QLatin1Char('\n') + file; break;
    case FileAction::Save:
    case FileAction::SaveAs:
    case FileAction::ExitYes:
    case FileAction::NewYes:
    case FileAction::OpenYes:
    case FileAction::OnlineYes: head = QStringLiteral("The project could not be saved as %1.").arg(file); break;
    case FileAction::New:
    case FileAction::WizardFinish: head = QStringLiteral("The new project could not be created from %1.").arg(file); break;
    case FileAction::Import: head = QStringLiteral("The project could not be imported from %1.").arg(file); break;
    case FileAction::ReadBackSaveAs: head = QStringLiteral("The project read from the system could not be made as %1.").arg(file); break;
    case FileAction::PrintToFile: head = QStringLiteral("The file %1 could not be written.").arg(file); break;
    case FileAction::Settings: head = QStringLiteral("Your settings could not be saved in %1.").arg(file); break;
    case FileAction::ErrorLog: head = QStringLiteral("The error log %1 could not be written.").arg(file); break;
    case FileAction::CommLog: head = QStringLiteral("The communication log %1 could not be written.").arg(file); break;
    case FileAction::MemoryDump: head = QStringLiteral("The memory dump %1 of the read-back could not be written.").arg(file); break;
    case FileAction::BlockFiles: head = QStringLiteral("The transfer's file %1 could not be written.").arg(file); break;
    }
    return reason.isEmpty() ? head : head + QLatin1Char('\n') + reason;
}

QString FileRefusalQuestion(FileAction action, const QString& path, const QString& reason) {
    QString text = FileFailureText(action, path, reason);
    // Said only when something exists at the path now; for a save to a new name there is no file
    // to speak of.
    if (QFileInfo::exists(path)) text += QStringLiteral("\nThe file was not changed.");
    return text + QStringLiteral("\n\nDo you want to save the project under another name?");
}

QString WriteFileFor(FileAction action, const QString& path, const QByteArray& bytes, QIODevice::OpenMode how,
                     std::optional<QFileDevice::Permissions> newFile) {
    // (Root may write a write-protected file: the program asks first, as the user's would be refused.)
    if (const QString why = files::WhyNotWritable(path, files::Write::InPlace); !why.isEmpty())
        return FileFailureText(action, path, why);
    QFile file(path);
    // A device the file is sent to (/dev/null, a printer's) has no end to add at and nothing to cut.
    if (QFileInfo(path).exists() && !QFileInfo(path).isFile()) how &= ~(QIODevice::Append | QIODevice::Truncate);
    // Cleared before the open and again before the write, so that a value left by an earlier call
    // cannot pass for the reason. A failure that leaves errno at 0 is told as EIO.
    errno = 0;
    // The permissions in newFile count only when this open creates the file; an existing one keeps
    // its own.
    const bool open = newFile ? file.open(QIODevice::WriteOnly | how, *newFile) : file.open(QIODevice::WriteOnly | how);
    if (!open) return FileFailureText(action, path, files::Reason(errno ? errno : EIO, path));
    errno = 0;
    // A write that fails only when the buffer goes to the disk (a full disk) fails at the flush.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError)
        return FileFailureText(action, path, files::Reason(errno ? errno : EIO, path));
    return QString();
}
