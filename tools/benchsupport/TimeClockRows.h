// The time-clock part of the benchmarks' largest project: four full schedules, a calendar
// exception on every day, a full super sequence, wallstation control and a location with its
// daylight-saving rule. Header only.
#pragma once

#include "platform/jet/jet.h"

#include <QDate>

inline void FillTimeClockRows(jet::Database& db) {
    for (int s = 1; s <= 4; ++s)
        for (int e = 1; e <= 60; ++e)
            db.Execute("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (?, ?, ?, ?, 3, 255)",
                       {e, s, e % 5 == 0 ? 30 : e * 20, e % 5 == 0 ? 2 : 0});
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= QDate(2000, m, 1).daysInMonth(); ++d)
            db.Execute("INSERT INTO Calendars ([Month], [Day], Schedule) VALUES (?, ?, ?)", {m, d, (m + d) % 4 + 1});
    db.Execute("UPDATE SuperSequence SET Scene = 1, Units = 255, Dwell = 30 WHERE Event <= 60");
    db.Execute("UPDATE SQ_Control SET Address = 3, Type = 1, START = 1, PAUSE = 2, RESUME = 3");
    db.Execute("UPDATE TC_Control SET Address = 4, Type = 0, [ON] = 1, [OFF] = 2");
    db.Execute("UPDATE Cities SET Latitude = 407, Longitude = -741, Reference = -75, DLS_StartMonth = 3, "
               "DLS_EndMonth = 11, DLS_StartMonthDay = 2, DLS_EndMonthDay = 1, DLS_StartWeekDay = 1, "
               "DLS_EndWeekDay = 1, DLS_StartTime = 120, DLS_EndTime = 120, DLS_DeltaTime = 60");
    db.Execute("UPDATE SysData SET LastModified = '12/14/2026 11:00:00'");
}
