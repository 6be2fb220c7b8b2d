// The File menu commands of the main window and the project life cycle they drive.
// The main window's menu items and toolbar buttons call these handlers.
#pragma once

#include <QString>

void fNew_Click();
void fOpen_Click();
void fSave_Click();
void fSaveAs_Click();
void fExit_Click();
void fImport_Click();

// Public methods of the main window in the program's design, implemented here.
void PromptSaveChanges();
bool bfSaveErrorOccured();

void CloseProjectDatabase(const QString& workCopyPath);
