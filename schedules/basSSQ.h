// The super sequence of the open project in memory: 60 steps (scene, units, hold), the one-step
// clipboard, the one-level undo copy, the step arithmetic of the five edit commands, and the reading
// and writing of the steps. Nothing here needs or calls a window: the editor (frmSSQ) calls these
// and refreshes its grid afterwards.
#pragma once

#include "platform/jet/jet.h"
#include "project/FieldRanges.h"

#include <QString>
#include <array>

struct SSQStep {
    int Changed = 0;  // True (-1) when the step differs from its row and must be written
    int Scene = 0;    // -1 No Step/End, 0 Off Scene, 1..16
    int Units = 0;    // UnitMask: bit (ID - 1)
    int Dwell = 0;    // hold in seconds
    bool operator==(const SSQStep& o) const { return Scene == o.Scene && Units == o.Units && Dwell == o.Dwell; }
};
inline constexpr int kSSQSteps = fields::kRunModeStep - 1;  // the steps of a sequence; the row after them holds the run mode
using SSQSteps = std::array<SSQStep, kSSQSteps + 1>;          // elements 1..kSSQSteps

extern SSQSteps gSSQSteps;
extern SSQSteps gSSQTempSteps;
extern SSQSteps gSSQUndoSteps;
extern SSQSteps gSSQStoredSteps;  // the steps as the table holds them (after a load or a write)
extern SSQStep gSSQClipboard;
extern bool gSSQUndoTaken;
extern bool gSSQLoaded;           // a load happened: cells may be read and written

// The step arithmetic of the edit commands, on gSSQSteps and the clipboard.
void SSQSaveUndo();
// Restores the undo copy; the steps that then differ from the table are marked changed. Nothing
// happens when no copy was taken since the project was opened.
void SSQRestoreUndo();
void SSQDropUndo();
void SSQInsertSteps(int n);
void SSQDeleteSteps(int n);
void SSQCopySteps(int n, bool copyOnly);
void SSQPasteSteps(int n);

// Text of a scene value: "No Step/End", "Off Scene", "Scene n".
QString SSQSceneText(int scene);
// The hold as shown: seconds below 100, else whole minutes; and its unit 0 "s" / 1 "m".
int SSQHoldShown(int dwell);
int SSQHoldUnit(int dwell);
// Whether a digit typed into the Hold cell is kept: the number it would make may not exceed 60 in
// seconds mode. selLength/caret as the cell editor has them.
bool SSQHoldDigitAccepted(const QString& oldText, int caret, int selLength, QChar digit, bool minutesMode);
// The first No Step/End step's predecessor must hold for more than 0 seconds.
bool SSQSequenceValid(const SSQSteps& steps);
// Grid column width of a control unit in twips: 0 hides the column (an address without a unit of its
// own), otherwise 450, or zones x 450 / 8 for more than 8 zones.
int SSQUnitColumnTwips(int type);

// Reads the 60 steps and the run mode (255 loop, 238 once) from the project.
void SSQReadSteps(jet::Database db, SSQSteps& steps, int& runMode);
// Writes the changed steps and clears their Changed flags. Returns how many were written.
int SSQWriteSteps(jet::Database db, SSQSteps& steps);
