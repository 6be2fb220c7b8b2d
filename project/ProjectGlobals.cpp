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
