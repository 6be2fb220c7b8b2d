#include "app/FileActions.h"

#include "app/Strings.h"

#include <QDir>
#include <QFileInfo>
#include <array>

QString FileActionName(FileAction action) {
#define TAV_FILE_ACTION_NAME(name) #name,
    static constexpr std::array<const char*, kFileActionCount> names = {TAV_FILE_ACTIONS(TAV_FILE_ACTION_NAME)};
#undef TAV_FILE_ACTION_NAME
    const int i = static_cast<int>(action);
    return i >= 0 && i < kFileActionCount ? QString::fromLatin1(names[static_cast<size_t>(i)]) : QString();
}

QString FileFailureText(FileAction action, const QString& path, const QString& reason) {
    const QString file = QDir::toNativeSeparators(path);
    QString head;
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
    }
    return reason.isEmpty() ? head : head + QLatin1Char('\n') + reason;
}

QString FileRefusalQuestion(FileAction action, const QString& path, const QString& reason) {
    QString text = FileFailureText(action, path, reason);
    if (QFileInfo::exists(path)) text += QStringLiteral("\nThe file was not changed.");
    return text + QStringLiteral("\n\nDo you want to save the project under another name?");
}
