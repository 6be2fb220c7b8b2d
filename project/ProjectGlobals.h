// The open project: the working copy's database and the project-file globals.
#pragma once

#include "platform/jet/jet.h"

#include <QString>
#include <QStringList>
#include <functional>

extern jet::Workspace* gWorkspace;  // the engine's default workspace (set by the main window's Load)
extern jet::Database gProjectDB;    // the open working copy; Nothing when no project is open
extern QString gProjectPath;        // the project file; "" for a project never saved
extern QString gWorkCopyPath;       // the working copy; a project counts as open while not ""
extern int gSaved;                  // True (-1) when the project file holds everything
extern int gUpgraded;
extern int gProjectType;            // 0 undecided, 1 programmable system, 2 time clock only
extern jet::Database gOnlineDB;     // the online database, opened by the online-view commands

extern QString gActiveForm;         // the editor activated last
extern QStringList gOpenFormNames;  // forms open when a save began ("" at the main window's place)
extern int gKeepFormsOpen;

// The workspace every database of the program is opened in (gWorkspace, or the engine's default one
// before the main window set it).
jet::Workspace& ProjectWorkspace();

// An edit that could not be written to the working copy (a full disk, a broken file): it stays on
// screen, the project counts as unsaved, and a save under way (which asks the open editors to store
// their edits) does not report the project saved. ShowWriteFailure also says so, once, with the
// engine's text: "<what> could not be saved: <text>"; ShowRefusal with a lead of the window's own:
// "<lead>: <text>".
void NoteWriteFailure();
void ShowWriteFailure(const QString& what, const vb::Error& error);
void ShowRefusal(const QString& lead, const vb::Error& error);
int WriteFailures();  // counted since the program started
// Runs a store (an open cell written, say) and tells whether it went without a refusal: a refusal is
// told and counted (WriteFailures) wherever it is met.
bool StoredWithoutRefusal(const std::function<void()>& store);

// A read of the project that failed (rows a window shows, read again after a save): said with the
// engine's text, "<what> could not be read: <text>". The project is not changed by it.
void ShowReadFailure(const QString& what, const vb::Error& error);

// What the user asks for at once (a File command, Done, the close box) is one action: a refusal is
// told once in it, however many of its steps meet it (a File command has the open editors store
// their edits, and the save asks them again). Switching windows is no action of its own.
void BeginUserAction();

// An editor tells the same refusal once: the values it tried to store, refused again in the same
// action or at a window switch, only count as a failure (NoteWriteFailure). Other values, the same
// in a new action, or the same after a write that landed (Clear), are told again.
class RefusalNotice {
public:
    void Tell(const QStringList& tried, const QString& what, const vb::Error& error);
    void TellAs(const QStringList& tried, const QString& lead, const vb::Error& error);  // with ShowRefusal's lead
    // For a window with a message of its own: true when the same refusal was told already (it is
    // only counted then); false when the caller is to tell it (NoteWriteFailure and its message).
    bool AlreadyTold(const QStringList& tried);
    void Clear() { told_.clear(); }

private:
    QStringList told_;
    int action_ = -1;
};

// The Cancel of an editor's Form_Unload: the window stays while the project services save the project
// (gKeepFormsOpen), and when it is closed over an edit it could not store (`unstored`), which it keeps
// showing for the next Done or save. When the program takes the project's windows down for good
// (another project, Exit, monitor mode) it goes whatever it holds.
int EditorUnloadCancel(bool unstored);
// Set while the project's windows are taken down for good (UnloadProjectForms outside a save).
void SetProjectFormsClosing(bool closing);

// Rolls back any workspace transaction still open (logged: it means a caller did not end what it
// began). Called before the working copy is closed for a save and before a project file is opened,
// so neither the saved file nor a database opened afterwards takes part in it.
void EndLeftOverTransactions();

// A transaction of the workspace that rolls back unless committed. Commit throws when the work could
// not be kept; it is rolled back then, and the workspace is back at the depth before the transaction.
class WorkspaceTransaction {
public:
    WorkspaceTransaction();
    ~WorkspaceTransaction();
    void Commit();
    WorkspaceTransaction(const WorkspaceTransaction&) = delete;
    WorkspaceTransaction& operator=(const WorkspaceTransaction&) = delete;

private:
    bool open_ = false;
    int level_ = 0;
};
