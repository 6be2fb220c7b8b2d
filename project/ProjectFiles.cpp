// Placeholder bodies until the project life cycle lands.
#include "project/ProjectFiles.h"

void fNew_Click() {}
void fOpen_Click() {}
void fSave_Click() {}
void fSaveAs_Click() {}
void fExit_Click() {}
void fImport_Click() {}
void PromptSaveChanges() {}
bool bfSaveErrorOccured() { return false; }
void CloseProjectDatabase(const QString&) {}
