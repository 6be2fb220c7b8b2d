// Binding the editor forms to the open project and taking them down again.
#pragma once

#include <QString>

// Points the named form's Data controls at the working copy (or the online database).
void SetFormDataSources(const QString& formName);
// Unloads the project and online forms in their fixed order.
void UnloadProjectForms();
// Records the open forms and unloads the project forms with gKeepFormsOpen set (before a save).
void RememberOpenForms();
// Binds the forms recorded by RememberOpenForms to the reopened working copy.
void RefreshOpenForms();
// Has every loaded form that keeps an edit not yet stored write it into the working copy (forms offer
// this as an invokable WritePendingEdits()); the File commands call it before they look at gSaved,
// so nothing typed is lost or left out of the question to save. It begins the command's user action
// (BeginUserAction). Every window that writes the project declares it with
// Q_CLASSINFO("WritesProject", "yes"); a modeless one also offers WritePendingEdits().
void WriteOpenEditors();
