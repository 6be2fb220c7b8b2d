#include "project/EditorGlobals.h"

int gCurrentPanelAddress = 0;
jet::Recordset gPanelsRS;
jet::Recordset gDimmersRS;

int gCurrentUnitID = 0;
int gCurrentSceneID = 0;
int gRestoringUnitView = 0;

int gCurrentAccessoryAddress = 0;
jet::Recordset gUnitCatalogRS;

int gScheduleTab = 0;
int gCurrentSchedule = 1;
jet::Recordset gEventsRS;

jet::Recordset gWeekMapRS;
jet::Recordset gCalendarsRS;
jet::Recordset gSuperSequenceRS;

jet::Recordset gCitiesRS;
