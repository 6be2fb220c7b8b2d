// The open project: the working copy's database and the project-file globals.
#pragma once

#include "platform/jet/jet.h"

#include <QString>
#include <QStringList>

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

// A transaction of the workspace that rolls back unless committed.
class WorkspaceTransaction {
public:
    WorkspaceTransaction();
    ~WorkspaceTransaction();
    void Commit();
    WorkspaceTransaction(const WorkspaceTransaction&) = delete;
    WorkspaceTransaction& operator=(const WorkspaceTransaction&) = delete;

private:
    bool open_ = false;
};
