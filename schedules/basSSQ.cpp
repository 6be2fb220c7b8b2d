/*
 * Carries the edits of a step sequence from the arrays in memory to the SuperSequence table. The
 * edit commands change gSSQSteps and set Changed on the steps they touch; SSQWriteSteps later
 * writes the steps so marked and clears the mark. No edit command takes the undo copy itself, so
 * SSQSaveUndo has to run before the edit. SSQRestoreUndo compares with gSSQStoredSteps, which
 * neither SSQReadSteps nor SSQWriteSteps refreshes: that is left to their caller.
 */
#include "schedules/basSSQ.h"

#include "app/NumberEntry.h"
#include "platform/vb.h"
#include "project/EditorGlobals.h"

#include <QString>

SSQSteps gSSQSteps{};
SSQSteps gSSQTempSteps{};
SSQSteps gSSQUndoSteps{};
SSQSteps gSSQStoredSteps{};
SSQStep gSSQClipboard{};
bool gSSQUndoTaken = false;
bool gSSQLoaded = false;

namespace {
// The editor session the undo copy was taken in: a copy never restores into another project (two
// new projects share an empty path, and a file opened again after its changes were dropped shares
// its path with what was dropped).
int gSSQUndoSession = -1;
}  // namespace

namespace {

// Marked changed from the start, because the emptied step must still reach its row, where the
// scene -1 is written as Null.
SSQStep Empty() { return SSQStep{vb::True, -1, 0, 0}; }

}  // namespace

void SSQSaveUndo() {
    for (int n = 1; n <= kSSQSteps; ++n) gSSQUndoSteps[n] = gSSQSteps[n];
    gSSQUndoTaken = true;
    gSSQUndoSession = gEditorSession;
}

void SSQRestoreUndo() {
    if (!gSSQUndoTaken || gSSQUndoSession != gEditorSession) return;
    for (int n = 1; n <= kSSQSteps; ++n) {
        gSSQSteps[n] = gSSQUndoSteps[n];
        // The comparison leaves Changed out, so a step that is back at its stored values is not
        // written again.
        gSSQSteps[n].Changed = gSSQSteps[n] == gSSQStoredSteps[n] ? vb::False : vb::True;
    }
}

void SSQDropUndo() {
    gSSQUndoTaken = false;
    gSSQUndoSteps = SSQSteps{};
}

void SSQInsertSteps(int n) {
    if (n < 1 || n > kSSQSteps) return;
    // Built in a second array so that no step is overwritten before it has been moved. With n = 3,
    // steps 1 and 2 stay, 3 takes the clipboard, 4 takes the old 3, and the old last step drops
    // out.
    for (int i = 1; i <= kSSQSteps; ++i) {
        if (i < n) {
            gSSQTempSteps[i] = gSSQSteps[i];
        } else if (i == n) {
            gSSQTempSteps[i] = gSSQClipboard;
            gSSQTempSteps[i].Changed = vb::True;
        } else {
            gSSQTempSteps[i] = gSSQSteps[i - 1];
            gSSQTempSteps[i].Changed = vb::True;
        }
    }
    for (int i = 1; i <= kSSQSteps; ++i) gSSQSteps[i] = gSSQTempSteps[i];
}

namespace {
void RemoveStep(int n) {
    // Runs upwards, so each step is read before it is overwritten; the callers have checked n.
    for (int i = n; i <= 59; ++i) {
        gSSQSteps[i] = gSSQSteps[i + 1];
        gSSQSteps[i].Changed = vb::True;
    }
    gSSQSteps[kSSQSteps] = Empty();
}
}  // namespace

void SSQDeleteSteps(int n) {
    if (n < 1 || n > kSSQSteps) return;
    // A delete empties the clipboard too, so a paste after it puts in a No Step/End; a cut through
    // SSQCopySteps keeps the step.
    gSSQClipboard = Empty();
    RemoveStep(n);
}

void SSQCopySteps(int n, bool copyOnly) {
    if (n < 1 || n > kSSQSteps) return;
    gSSQClipboard = gSSQSteps[n];
    if (!copyOnly) RemoveStep(n);
}

void SSQPasteSteps(int n) {
    if (n < 1 || n > kSSQSteps) return;
    gSSQSteps[n] = gSSQClipboard;
    gSSQSteps[n].Changed = vb::True;
}

QString SSQSceneText(int scene) {
    if (scene == -1) return QStringLiteral("No Step/End");
    if (scene == 0) return QStringLiteral("Off Scene");
    return QStringLiteral("Scene ") + QString::number(scene);
}

// 99 shows as 99 s, 100 as 1 m and 150 as 2 m: the part of a minute is dropped.
int SSQHoldShown(int dwell) { return dwell < 100 ? dwell : dwell / 60; }
int SSQHoldUnit(int dwell) { return dwell < 100 ? 0 : 1; }

bool SSQHoldDigitAccepted(const QString& oldText, int caret, int selLength, QChar digit, bool minutesMode) {
    if (minutesMode) return true;
    // With "6" in the cell and the caret behind it, a typed 0 makes 60 and is kept, a typed 1
    // makes 61 and is refused.
    QString number;
    if (selLength == 0 && caret == 0) number = QString(digit) + oldText;
    else if (selLength == 0 && caret == 1) number = oldText + digit;
    else if (selLength == 1 && caret == 0) number = QString(digit) + oldText.mid(1);
    else return true;
    // Read by the numbers' rule: digits beyond any number are past the hour too, never an error.
    return numbers::Value(number, numbers::Whole()).value_or(0) <= 60;
}

bool SSQSequenceValid(const SSQSteps& steps) {
    for (int n = 1; n <= kSSQSteps; ++n) {
        if (steps[n].Scene != -1) continue;
        if (n == 1) return true;
        return steps[n - 1].Dwell != 0;
    }
    return true;
}

int SSQUnitColumnTwips(int type) {
    if (type == -1) return 0;
    const int zones = type % 100;
    // The last two digits are the zones: type 112 gives 12 zones and 12 * 450 / 8 = 675.
    return zones > 8 ? zones * 450 / 8 : 450;
}

void SSQReadSteps(jet::Database db, SSQSteps& steps, int& runMode) {
    runMode = vb::NzInt(db.Lookup(QStringLiteral("SELECT Scene FROM SuperSequence WHERE Event = ?"), jet::Params{fields::kRunModeStep}), 255) == 238 ? 238 : 255;
    jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM SuperSequence ORDER BY Event"), jet::dbOpenSnapshot);
    while (!rs.AtEOF()) {
        const int n = vb::NzInt(rs.Value(QStringLiteral("Event")));
        // The rows come in Event order, so the first one past the steps ends the reading. A step
        // without a row keeps what the caller passed in.
        if (n > kSSQSteps) break;
        if (n >= 1) {
            const QVariant scene = rs.Value(QStringLiteral("Scene"));
            steps[n] = SSQStep{vb::False, vb::IsNull(scene) ? -1 : vb::NzInt(scene), vb::NzInt(rs.Value(QStringLiteral("Units"))),
                               vb::NzInt(rs.Value(QStringLiteral("Dwell")))};
        }
        rs.MoveNext();
    }
    rs.Close();
}

int SSQWriteSteps(jet::Database db, SSQSteps& steps) {
    int written = 0;
    for (int n = 1; n <= kSSQSteps; ++n) {
        if (!steps[n].Changed) continue;
        const SSQStep& s = steps[n];
        db.Execute(QStringLiteral("UPDATE SuperSequence SET Scene = ?, Units = ?, Dwell = ? WHERE Event = ?"),
                   {s.Scene == -1 ? QVariant() : QVariant(s.Scene), s.Units, s.Dwell, n});
        if (db.RecordsAffected() == 0) {
            // A table that lacks the step's row gets it, so the step is not lost.
            db.Execute(QStringLiteral("INSERT INTO SuperSequence (Event, Scene, Units, Dwell) VALUES (?, ?, ?, ?)"),
                       {n, s.Scene == -1 ? QVariant() : QVariant(s.Scene), s.Units, s.Dwell});
        }
        // Cleared after the statements, so a step whose write throws stays marked for the next
        // one.
        steps[n].Changed = vb::False;
        ++written;
    }
    return written;
}
