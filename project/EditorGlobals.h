// What the editors remember of where the user was (current unit, scene, panel, accessory, schedule)
// and the recordsets they keep open on the project database. Each editor writes its own; the reopening
// after a save reads them all and opens the recordsets again on the reopened working copy.
#pragma once

#include "platform/jet/jet.h"

// Counts the times the project's editor windows were closed for good: a project opened, created,
// imported or closed (and monitor mode switched). What an editor keeps beyond its window, such as an
// undo copy, records the count it was taken under and is used under that count only, so it never
// reaches another project.
extern int gEditorSession;
// Ends the current one: the next count, and gUnitModelChanged cleared.
void EndEditorSession();

// Control-unit and power-panel set-up.
extern int gCurrentPanelAddress;      // Panels.Address of the current row of tdbgridPanels
extern jet::Recordset gPanelCursor;   // "SELECT * FROM Panels WHERE CircuitCount > 0 ORDER BY ID"
extern jet::Recordset gDimmerTable;   // the table "Dimmers"
// Element (unit address - 1) set when a unit list changed that unit's model or moved it; the leave pass
// of the unit lists reads it. Cleared when a project is opened, created or closed.
extern bool gUnitModelChanged[9];
void ClearUnitModelChanged();

// Scene and preset editor.
extern int gCurrentUnitID;            // Units.ID chosen in frmKRVN
extern int gCurrentSceneID;           // Scenes.ID chosen in cmbScenes
extern int gRestoringUnitView;        // True while frmKRVN is put back on its unit after a save

// Accessory controls.
extern int gCurrentAccessoryAddress;  // Accessories.Address of the current wallstation or interface
extern jet::Recordset gUnitCatalogRS;

// Time-clock event schedules.
extern int gScheduleTab;              // 0 timed events, 1 astronomic events
extern int gCurrentSchedule;          // 1..4
extern jet::Recordset gEventsRS;

// Calendar, week map, super sequence.
extern jet::Recordset gWeekMapRS;
extern jet::Recordset gCalendarsRS;
extern jet::Recordset gSuperSequenceRS;

// Location.
extern jet::Recordset gCitiesRS;
