#include "readback/ReadBackFile.h"

#include "app/FileActions.h"
#include "app/MainWindowServices.h"
#include "link/LinkPrompts.h"
#include "platform/files.h"
#include "platform/jet/jet.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "project/ProjectFiles.h"
#include "project/ProjectGlobals.h"
#include "project/ProjectPaths.h"

#include <QFileInfo>

namespace readback {

QString ChooseReadBackFile(const QString& storedBaseName) {
    // The stored name only proposes a name: the dialog always opens and asks before overwriting.
    ui::CommonDialog& dialog = CMDialog1();
    for (QString proposed = storedBaseName;;) {
        dialog.InitDir = ProposedFolder();
        dialog.FileName = proposed;
        dialog.Filter = QStringLiteral("TAVINOR files (*.tav)|*.TAV|All files (*.*)|*.*");
        dialog.Flags = ui::CommonDialog::cdlOFNOverwritePrompt | ui::CommonDialog::cdlOFNHideReadOnly;
        dialog.CancelError = true;
        // A drop while the dialog or its own "replace?" question is up takes them down: no file then.
        if (!ChooseLinkFile(LinkPrompt::ReadBackSaveAs, dialog, true)) return QString();
        // The chosen folder's questions are the link's too: a drop takes them down, and an answer
        // given after it makes no folder and chooses no file.
        QString name = CheckSavePathAsking(dialog.FileName, [](SavePathPrompt which, const QString& text, int buttons) -> std::optional<int> {
            if (which == SavePathPrompt::DriveNotAccessible) {
                if (TellLink(LinkPrompt::ReadBackDriveNotAccessible, text, buttons).Stopped()) return std::nullopt;
                return ui::vbOK;
            }
            const LinkAnswer answer = AskLink(LinkPrompt::ReadBackPathMissing, text, buttons);
            if (answer.Stopped()) return std::nullopt;
            return answer.Is(ui::vbYes) ? ui::vbYes : ui::vbNo;
        });
        if (name.isEmpty()) return QString();
        if (!QFileInfo(name).fileName().contains(QLatin1Char('.'))) name += QStringLiteral(".TAV");

        // As any save onto a project file is checked: the other run that has it open is named.
        const QString why = WhyNotSaveProjectOnto(name);
        if (why.isEmpty()) return name;
        if (!AskLink(LinkPrompt::ReadBackFileRefused, FileRefusalQuestion(FileAction::ReadBackSaveAs, name, why),
                     ui::vbYesNo | ui::vbExclamation)
                 .Is(ui::vbYes))
            return QString();
        proposed = QFileInfo(name).fileName();
    }
}

QString CreateReadBackProject(const QString& path) {
    QString why;
    const QString staged = StageProjectFileFromTemplate(path, &why);
    if (staged.isEmpty()) TellLink(LinkPrompt::ReadBackFileFailure, FileFailureText(FileAction::ReadBackSaveAs, path, why), ui::vbOKOnly | ui::vbExclamation);
    return staged;
}

bool PutReadBackProject(const QString& staged, const QString& path) {
    QString why;
    if (PutStagedProjectFile(staged, path, &why)) return true;
    TellLink(LinkPrompt::ReadBackFileFailure, FileFailureText(FileAction::ReadBackSaveAs, path, why), ui::vbOKOnly | ui::vbExclamation);
    return false;
}

jet::Database OpenStagedReadBack(const QString& staged) {
    jet::Database db = ProjectWorkspace().OpenDatabase(staged);
    try {
        db.BeginOwnTrans();
    } catch (...) {
        db.Close();
        throw;
    }
    return db;
}

void WriteStagedReadBack(jet::Database& db) {
    try {
        db.CommitOwnTrans();
    } catch (...) {
        db.Close();
        throw;
    }
    db.Close();
}

}  // namespace readback
