/*
 * Defines the editors' shared state and the step that ends a session for it.
 */
#include "project/EditorGlobals.h"

int gCurrentPanelAddress = 0;
jet::Recordset gPanelCursor;
jet::Recordset gDimmerTable;
bool gUnitModelChanged[9] = {};

void ClearUnitModelChanged() {
    // By reference, or only copies would be cleared.
    for (bool& f : gUnitModelChanged) f = false;
}

int gEditorSession = 0;

void EndEditorSession() {
    ClearUnitModelChanged();
    // An undo copy recorded under 0 no longer matches at 1.
    ++gEditorSession;
}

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
