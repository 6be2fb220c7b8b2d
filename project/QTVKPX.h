// Binding the editor forms to the open project and taking them down again.
#pragma once

#include <QString>

#include <optional>

// Points the named form's Data controls at the working copy (or the online database).
void SetFormDataSources(const QString& formName);
// Unloads the project and online forms in their fixed order.
void UnloadProjectForms();
// Records the open forms and unloads the project forms with gKeepFormsOpen set (before a save).
void RememberOpenForms();
// Binds the forms recorded by RememberOpenForms to the reopened working copy.
void RefreshOpenForms();

// The commands that go on from what the open editors show: each has them store what they keep
// first (WriteOpenEditors), then looks at gSaved. One that sends the project to the device stops
// when the project refused an edit (the device would get the project without what the window
// shows); one that takes the editors down asks whether to save, and stops when the save leaves an
// edit out. (File > Save and Save As store them as part of the save.) A new command of this kind
// gets a member here, passes it, and has a row in the refusal table, which fails until it does.
// clang-format off
#define TAV_EDITORS_STORED_FOR(X)                                                                          \
    X(Exit)         /* File > Exit, and the main window's close box */                                    \
    X(NewProject)   /* File > New: the wizard's project replaces the open one */                          \
    X(OpenProject)  /* File > Open */                                                                     \
    X(Import)       /* File > Import: the project made from the file replaces the open one */             \
    X(MonitorMode)  /* File > Go to Online Mode: Edit Mode left, its windows taken down */                \
    X(TransferData) /* Online Options > Transfer Data: the project sent. Its run lets no other window   \
                       take input, so its offer of Online Mode at the end finds the editors as this       \
                       left them. */
// clang-format on

enum class EditorsStoredFor {
#define TAV_EDITORS_STORED_FOR_MEMBER(name) name,
    TAV_EDITORS_STORED_FOR(TAV_EDITORS_STORED_FOR_MEMBER)
#undef TAV_EDITORS_STORED_FOR_MEMBER
};

#define TAV_EDITORS_STORED_FOR_ONE(name) +1
inline constexpr int kEditorsStoredForCount = 0 TAV_EDITORS_STORED_FOR(TAV_EDITORS_STORED_FOR_ONE);
#undef TAV_EDITORS_STORED_FOR_ONE

// The member's name as the code spells it ("TransferData"), for tests and messages.
QString EditorsStoredForName(EditorsStoredFor command);

// Has every loaded form that keeps an edit not yet stored write it into the working copy (forms offer
// this as an invokable WritePendingEdits()), for the command named, so nothing typed is lost or left
// out of what it does next. It begins the command's user action (BeginUserAction): a refusal is told
// once in it. True when every edit is in the working copy; false when the project refused one.
// Every window that writes the project declares it with Q_CLASSINFO("WritesProject", "yes"); a
// modeless one also offers WritePendingEdits().
bool WriteOpenEditors(EditorsStoredFor command);
// The command that had the open editors store their edits last (none before the first).
std::optional<EditorsStoredFor> LastEditorsStoredFor();
