#include "project/ProjectGlobals.h"

jet::Workspace* gWorkspace = nullptr;
jet::Database gProjectDB;
QString gProjectPath;
QString gWorkCopyPath;
int gSaved = -1;
int gUpgraded = 0;
int gProjectType = 0;
jet::Database gOnlineDB;

QString gActiveForm;
QStringList gOpenFormNames;
int gKeepFormsOpen = 0;

jet::Workspace& ProjectWorkspace() { return gWorkspace ? *gWorkspace : jet::Workspace::Default(); }

WorkspaceTransaction::WorkspaceTransaction() {
    ProjectWorkspace().BeginTrans();
    open_ = true;
}

WorkspaceTransaction::~WorkspaceTransaction() {
    if (!open_) return;
    try {
        ProjectWorkspace().Rollback();
    } catch (const vb::Error&) {
    }
}

void WorkspaceTransaction::Commit() {
    ProjectWorkspace().CommitTrans();
    open_ = false;
}
