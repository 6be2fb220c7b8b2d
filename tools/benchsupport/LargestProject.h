// The benchmarks' largest project and the system it is transferred to: 8 control units of 8 zones
// with every scene named and preset, 23 accessories (wallstations at 1-15, controllers at 17-24,
// four programmed buttons each), 16 power panels of four circuits (the most a read-back asks for),
// four schedules of 60 events, a calendar exception on every day, a full super sequence,
// wallstation control and a location with daylight saving. Header only.
#pragma once

#include "platform/jet/jet.h"
#include "tools/benchsupport/TimeClockRows.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

inline constexpr int kLargestPanels = 16;
inline constexpr int kLargestCircuits = 4;

// Fills a fresh copy of the template with the largest project.
inline void FillLargestProject(jet::Database& db) {
    jet::Workspace& ws = jet::Workspace::Default();
    ws.BeginTrans();
    int zoneId = 0;
    for (int u = 1; u <= 8; ++u) {
        db.Execute("UPDATE Units SET Type = 7508, Zones = 8, Available = True, Name = ? WHERE ID = ?",
                   {QString("UNIT NUMBER %1 OF THE HALL").arg(u), u});
        for (int z = 1; z <= 8; ++z)
            db.Execute("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (?, ?, ?, ?, 1)",
                       {++zoneId, u, z, QString("ZONE %1").arg(z)});
    }
    db.Execute("UPDATE Scenes SET Name = 'SCENE ' & Scene");
    db.Execute("INSERT INTO Presets (SceneID, ZoneID, Intensity) SELECT Scenes.ID, Zones.ID, 50 FROM Scenes INNER "
               "JOIN Zones ON Scenes.UnitID = Zones.UnitID");
    // Wallstations that report code 2, controllers that report 112.
    db.Execute("UPDATE Accessories SET Address = ID, Type = 3, [Function] = 12 WHERE ID < 16");
    db.Execute("UPDATE Accessories SET Address = ID, Type = 4, [Function] = 87 WHERE ID > 16");
    for (int a = 1; a <= 24; ++a)
        for (int b = 1; b <= 4; ++b)
            if (a != 16) db.Execute("INSERT INTO Buttons (AccessoryID, Button, ID1, ID2) VALUES (?, ?, 255, 3)", {a, b});
    // Every circuit costs the same few commands and pauses, so four a panel show the rate and keep
    // the paced runs to about a minute.
    for (int p = 1; p <= kLargestPanels; ++p) {
        db.Execute("INSERT INTO Panels (ID, Address, CircuitCount, PanelName) VALUES (?, ?, ?, ?)",
                   {p, p, kLargestCircuits, QString("PANEL %1").arg(p)});
        for (int c = 1; c <= kLargestCircuits; ++c)
            db.Execute("INSERT INTO Dimmers (Panel, Dimmer, LoadType, UnitID, ZoneID) VALUES (?, ?, 1, ?, ?)",  // a zone of its unit's
                       {p, c, (c - 1) % 8 + 1, (c - 1) % 8 * 8 + (c - 1) / 8 % 8 + 1});
    }
    FillTimeClockRows(db);
    ws.CommitTrans();
}

// A copy of the template at `file` (replacing what is there), opened.
inline jet::Database TemplateCopyAt(const QString& templ, const QString& file) {
    QFile::remove(file);
    QFile::copy(templ, file);
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return jet::Workspace::Default().OpenDatabase(file);
}

// The simulated system the largest project is transferred to: an interface device at firmware 4.2
// with the 8 units, the 23 accessories and the 16 panels, memory erased.
inline QJsonObject LargestSystemState() {
    QJsonArray units, accessories, panels;
    for (int u = 1; u <= 8; ++u) units.append(QJsonObject{{"address", u}, {"family", 75}, {"zones", 8}, {"rev", 120}});
    for (int a = 1; a <= 24; ++a)
        if (a != 16)
            accessories.append(QJsonObject{{"address", a}, {"code", a < 16 ? 2 : 112}, {"firstByte", 0}, {"rru", QJsonArray{0, 0}}});
    for (int p = 1; p <= kLargestPanels; ++p) panels.append(QJsonObject{{"address", p}, {"status", 0}});
    return QJsonObject{{"device", QJsonObject{{"kind", "interface"}, {"firmware", "4.2"}, {"type", 10}, {"login", "tavinor"}}},
                       {"units", units},
                       {"accessories", accessories},
                       {"panels", panels}};
}
