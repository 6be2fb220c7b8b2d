/*
 * Fills a list box from the Schedules table, tying each entry to its row through the Index kept as
 * item data. It does nothing without a list or an open project.
 */
#include "schedules/ScheduleList.h"

#include "platform/jet/jet.h"
#include "project/ProjectGlobals.h"

#include <QListWidget>

void FillScheduleList(QListWidget* list, bool allSchedules) {
    if (!list || gProjectDB.IsNothing()) return;
    auto add = [list](jet::Recordset& rs) {
        auto* item = new QListWidgetItem(rs.Value(QStringLiteral("Name")).toString(), list);
        item->setData(Qt::UserRole, rs.Value(QStringLiteral("Index")).toInt());
    };
    if (!allSchedules) {
        jet::Recordset rs = gProjectDB.OpenRecordset(
            QStringLiteral("SELECT * FROM Schedules WHERE [Index] > 0 ORDER BY [Index]"), jet::dbOpenSnapshot);
        for (; !rs.AtEOF(); rs.MoveNext()) add(rs);
        return;
    }
    // Every schedule, the Suspend schedule (Index 0) after the others.
    jet::Recordset rs =
        gProjectDB.OpenRecordset(QStringLiteral("SELECT * FROM Schedules ORDER BY [Index]"), jet::dbOpenSnapshot);
    for (; !rs.AtEOF(); rs.MoveNext())
        if (rs.Value(QStringLiteral("Index")).toInt() != 0) add(rs);
    // The same snapshot is walked a second time for the row with Index 0, which sorting alone
    // would put first. The count check keeps MoveFirst from an empty recordset.
    if (rs.RecordCount() > 0) {
        rs.MoveFirst();
        for (; !rs.AtEOF(); rs.MoveNext())
            if (rs.Value(QStringLiteral("Index")).toInt() == 0) add(rs);
    }
}
