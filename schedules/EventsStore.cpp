#include "schedules/EventsStore.h"

#include "project/ProjectGlobals.h"

#include <algorithm>

namespace EventsStore {

namespace {

StoredEvent RowOf(const jet::Recordset& rs) {
    StoredEvent e;
    e.index = rs.Value(QStringLiteral("Index")).toInt();
    e.schedule = rs.Value(QStringLiteral("Schedule")).toInt();
    e.time = rs.Value(QStringLiteral("Time")).toInt();
    e.type = rs.Value(QStringLiteral("Type")).toInt();
    e.command = rs.Value(QStringLiteral("CommandID")).toInt();
    e.device = rs.Value(QStringLiteral("DeviceID")).toInt();  // Null reads as 0
    return e;
}

std::vector<StoredEvent> Read(jet::Database& db, const QString& sql, const jet::Params& params) {
    std::vector<StoredEvent> rows;
    jet::Recordset rs = db.OpenRecordset(sql, params, jet::dbOpenSnapshot);
    for (; !rs.AtEOF(); rs.MoveNext()) rows.push_back(RowOf(rs));
    rs.Close();
    return rows;
}

const char* TypeFilter(int types) {
    switch (types) {
    case 0: return " AND Type = 0";
    case 1: return " AND Type <> 0";
    default: return "";
    }
}

void Insert(jet::Database& db, const StoredEvent& e) {
    db.Execute(QStringLiteral("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) "
                              "VALUES (?, ?, ?, ?, ?, ?)"),
               jet::Params{e.index, e.schedule, e.time, e.type, e.command, e.device});
}

// Runs `work` in a transaction of the workspace: committed when it returns, rolled back (and the
// error passed on) when it throws or its commit fails.
template <typename Fn>
void InTransaction(Fn&& work) {
    WorkspaceTransaction transaction;
    work();
    transaction.Commit();
}

}  // namespace

std::vector<StoredEvent> ReadTimed(jet::Database& db, int schedule) {
    return Read(db,
                QStringLiteral("SELECT * FROM Events WHERE Schedule = ? AND Type = 0 ORDER BY [Time], [Index] DESC"),
                jet::Params{schedule});
}

std::vector<StoredEvent> ReadAstronomic(jet::Database& db, int schedule) {
    std::vector<StoredEvent> rows =
        Read(db,
             QStringLiteral("SELECT * FROM Events WHERE Schedule = ? AND Type >= 1 AND Type <= 4 "
                            "ORDER BY Type, [Time], [Index] DESC"),
             jet::Params{schedule});
    // Events of both kinds of one side can share a time line (an event 0:00 after sunrise stands
    // under SUNRISE with those at sunrise): by side and time, then stored order whatever the kind, so
    // a save writes them back in the order they were shown.
    std::stable_sort(rows.begin(), rows.end(), [](const StoredEvent& a, const StoredEvent& b) {
        const bool sunsetA = a.type >= 3, sunsetB = b.type >= 3;
        if (sunsetA != sunsetB) return sunsetB;
        if (a.time != b.time) return a.time < b.time;
        return a.index > b.index;
    });
    return rows;
}

std::vector<StoredEvent> ReadSchedule(jet::Database& db, int schedule, int types) {
    return Read(db,
                QStringLiteral("SELECT * FROM Events WHERE Schedule = ?") + QLatin1String(TypeFilter(types)) +
                    QStringLiteral(" ORDER BY Type, [Time], [Index]"),
                jet::Params{schedule});
}

void ReplaceEvents(jet::Database& db, int schedule, bool astronomic, const std::vector<StoredEvent>& rows) {
    InTransaction([&] {
        // The astronomic rewrite leaves rows of types the editor does not know alone.
        db.Execute(astronomic ? QStringLiteral("DELETE * FROM Events WHERE Schedule = ? AND Type >= 1 AND Type <= 4")
                              : QStringLiteral("DELETE * FROM Events WHERE Schedule = ? AND Type = 0"),
                   jet::Params{schedule});
        for (StoredEvent e : rows) {
            e.schedule = schedule;
            Insert(db, e);
        }
    });
}

CopyOutcome CopySchedule(jet::Database& db, int source, int target, int types, int option) {
    const std::vector<StoredEvent> rows =
        Read(db,
             QStringLiteral("SELECT * FROM Events WHERE Schedule = ?") + QLatin1String(TypeFilter(types)) +
                 QStringLiteral(" ORDER BY [Index]"),
             jet::Params{source});
    if (rows.empty()) return CopyOutcome::NothingToCopy;
    // What the target holds afterwards: its events the copy keeps, and the copied ones.
    const auto count = [&](const char* filter) {
        return db.Lookup(QStringLiteral("SELECT Count(*) FROM Events WHERE Schedule = ?") + QLatin1String(filter), jet::Params{target})
            .toInt();
    };
    const int before = count("");
    const int kept = option == 0 ? before - count(TypeFilter(types)) : before;
    if (PastTheEventLimit(before, kept + int(rows.size()), kMostKeptEvents)) return CopyOutcome::PastTheLimit;
    InTransaction([&] {
        int offset = 0;
        if (option == 0) {
            db.Execute(QStringLiteral("DELETE * FROM Events WHERE Schedule = ?") + QLatin1String(TypeFilter(types)),
                       jet::Params{target});
        } else {
            // After the target's last row by Index (whatever its type).
            jet::Recordset last = db.OpenRecordset(
                QStringLiteral("SELECT * FROM Events WHERE Schedule = ? ORDER BY [Index]"), jet::Params{target},
                jet::dbOpenSnapshot);
            if (!last.AtEOF()) {
                last.MoveLast();
                offset = last.Value(QStringLiteral("Index")).toInt();
            }
            last.Close();
        }
        for (StoredEvent e : rows) {
            e.index += offset;
            e.schedule = target;
            Insert(db, e);
        }
    });
    return CopyOutcome::Copied;
}

std::vector<std::pair<int, QString>> SystemUnits(jet::Database& db) {
    std::vector<std::pair<int, QString>> units;
    jet::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT * FROM Units WHERE Type <> 0 and Available = -1 ORDER BY ID"), jet::dbOpenSnapshot);
    for (; !rs.AtEOF(); rs.MoveNext())
        units.emplace_back(rs.Value(QStringLiteral("ID")).toInt(), rs.Value(QStringLiteral("Name")).toString());
    rs.Close();
    return units;
}

bool AfterHoursEnabled(jet::Database& db) {
    const QVariant v = db.Lookup(QStringLiteral("Select T24ModeEnabled From SysData"));
    return !v.isNull() && v.toInt() != 0;
}

}  // namespace EventsStore
