#include "readback/ReadBackFile.h"

#include "app/FileActions.h"
#include "app/MainWindowServices.h"
#include "platform/files.h"
#include "platform/jet/jet.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "project/ProjectFiles.h"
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
        try {
            if (!dialog.ShowSave()) return QString();
        } catch (const vb::Error&) {
            return QString();
        }
        QString name = CheckSavePath(dialog.FileName);
        if (name.isEmpty()) return QString();
        if (!QFileInfo(name).fileName().contains(QLatin1Char('.'))) name += QStringLiteral(".TAV");

        // As any save onto a project file is checked: the other run that has it open is named.
        const QString why = WhyNotSaveProjectOnto(name);
        if (why.isEmpty()) return name;
        if (ui::MsgBox(FileRefusalQuestion(FileAction::ReadBackSaveAs, name, why), ui::vbYesNo | ui::vbExclamation) != ui::vbYes)
            return QString();
        proposed = QFileInfo(name).fileName();
    }
}

bool CreateReadBackProject(const QString& path) {
    QString why;
    if (CreateProjectFileFromTemplate(path, &why)) return true;
    ui::MsgBox(FileFailureText(FileAction::ReadBackSaveAs, path, why), ui::vbOKOnly | ui::vbExclamation);
    return false;
}

}  // namespace readback
