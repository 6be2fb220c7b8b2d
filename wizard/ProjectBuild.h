// Building a new project from the wizard's answers, the wizard's Cancel, and handing the new project
// to the editors.
#pragma once

#include "platform/jet/jet.h"
#include "wizard/WhizModule.h"

#include <QString>
#include <QStringList>

// Writes the answers into db, an open copy of the project template, inside the caller's transaction.
// course 1: a programmable system as the template has it, 2: time clock only, anything else: the
// guided build (units, zones, presets, accessories, panels, location). Every value goes to SQL as a
// bound parameter. Returns the new project's type (1 or 2); throws vb::Error when a write fails. The
// cities catalog is only read; when it cannot be read the location keeps the template's values.
int WriteWizardProject(jet::Database db, const WizardAnswers& a, int course, const QString& citiesPath);

// The unit model code the build gives a unit of that many zones.
int UnitTypeCode(const WizardAnswers& a, int zones);

// The whole build from gWizardAnswers: a new working copy of the template is made, opened and written
// in one transaction; only then is the previous project closed and the new one opened in its place
// (caption, menus, editors). On any failure the new copy is deleted, the failure is reported and the
// previous project stays open as it was; false is returned.
bool CreateProjectFromWizard();

// Cancel of every page: the pages go; a project that is open stays exactly as it is. Only when no
// project database is open while gProjectPath names a file is that file opened again.
void CancelWizard();

// Unloads every wizard page that is loaded.
void UnloadWizardPages();

// Opens the editors the answers call for, bound to the open project, and cascades them. Editors that
// are not part of this program are skipped. Returns the names of the forms it showed.
QStringList ShowProjectForms();
