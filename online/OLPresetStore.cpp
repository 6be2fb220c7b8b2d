/*
 * Turns unit, scene and zone numbers into row IDs and reads or writes the rows through those IDs.
 * SceneID and ZoneID are the gate: the preset methods resolve their IDs first and give up, or
 * return an empty map, on -1. EnsureSceneRows and WriteZoneRows create the rows those lookups
 * find, so they have to run before a unit's presets can be stored. The multi-row writers hold a
 * WorkspaceTransaction and call Commit as their last step.
 */
#include "online/OLPresetStore.h"

#include "project/ProjectGlobals.h"

namespace {
// An aggregate such as Max or Min over no rows yields Null in SQL, so the fallback covers an empty
// table as well as a null column.
int IntOr(const QVariant& v, int fallback) { return v.isNull() || !v.isValid() ? fallback : v.toInt(); }
}  // namespace

void OLPresetStore::EnsureSceneRows() {
    WorkspaceTransaction tx;
    // Read once and then counted up in memory: an empty table starts at 0 + 1 = 1, a largest ID of
    // 40 at 41.
    int next = IntOr(db_.Lookup(QStringLiteral("SELECT Max(ID) FROM Scenes")), 0) + 1;
    for (int unit = 1; unit <= 8; ++unit) {
        for (int scene = 0; scene <= 17; ++scene) {
            // Existing pairs are skipped, so a repeat call adds nothing; an empty table gets 8 *
            // 18 = 144 rows.
            if (SceneID(unit, scene) >= 0) continue;
            const QString name = scene == 0    ? QStringLiteral("OFF SCENE")
                                 : scene == 17 ? QStringLiteral("TEMPORARY SCENE")
                                               : QStringLiteral("SCENE %1").arg(scene);
            db_.Execute(QStringLiteral("INSERT INTO Scenes (ID, UnitID, Scene, Name, Fade) VALUES (?, ?, ?, ?, 0)"),
                        {next++, unit, scene, name});
        }
    }
    tx.Commit();
}

int OLPresetStore::SceneID(int unit, int scene) {
    // Min settles duplicate rows on the lowest ID, so repeated lookups agree on one row.
    return IntOr(db_.Lookup(QStringLiteral("SELECT Min(ID) FROM Scenes WHERE UnitID = ? AND Scene = ?"), {unit, scene}),
                 -1);
}

int OLPresetStore::ZoneID(int unit, int zone) {
    return IntOr(db_.Lookup(QStringLiteral("SELECT Min(ID) FROM Zones WHERE UnitID = ? AND Zone = ?"), {unit, zone}),
                 -1);
}

int OLPresetStore::Fade(int sceneID) {
    // A missing scene row also reads as 0, just like a stored fade of 0; SceneID tells the two
    // apart.
    return IntOr(db_.Lookup(QStringLiteral("SELECT Fade FROM Scenes WHERE ID = ?"), {sceneID}), 0);
}

void OLPresetStore::SetFade(int sceneID, int fade) {
    db_.Execute(QStringLiteral("UPDATE Scenes SET Fade = ? WHERE ID = ?"), {fade, sceneID});
}

void OLPresetStore::WriteZoneRows(int unit, const QList<OLZoneInfo>& zones) {
    WorkspaceTransaction tx;
    // Zones count from 1 and the list from 0. Rows of zones beyond the list's size are left as
    // they are.
    for (int z = 1; z <= zones.size(); ++z) {
        const OLZoneInfo& info = zones[z - 1];
        // A zone the unit reports without a name is stored without one (the field takes no "").
        const QVariant name = info.name.isEmpty() ? QVariant() : QVariant(info.name);
        const int id = ZoneID(unit, z);
        if (id >= 0) {
            db_.Execute(QStringLiteral("UPDATE Zones SET Name = ?, Loadtype = ? WHERE ID = ?"),
                        {name, info.loadType, id});
        } else {
            // Looked up again for each insert, so it takes in the row this loop added before.
            const int next = IntOr(db_.Lookup(QStringLiteral("SELECT Max(ID) FROM Zones")), 0) + 1;
            db_.Execute(QStringLiteral("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (?, ?, ?, ?, ?)"),
                        {next, unit, z, name, info.loadType});
        }
    }
    tx.Commit();
}

bool OLPresetStore::ReplacePresets(int unit, int scene, int firstZone, const QList<int>& values) {
    const int sceneID = SceneID(unit, scene);
    if (sceneID < 0) return false;
    QList<int> zoneIDs;
    // Every zone ID is resolved before the first delete, which is what lets a missing zone return
    // false with the old presets intact.
    for (int i = 0; i < values.size(); ++i) {
        const int id = ZoneID(unit, firstZone + i);
        if (id < 0) return false;
        zoneIDs.append(id);
    }
    WorkspaceTransaction tx;
    for (int i = 0; i < values.size(); ++i) {
        // Delete and insert, not update, so it works with no row present and reduces duplicates to
        // one.
        db_.Execute(QStringLiteral("DELETE FROM Presets WHERE SceneID = ? AND ZoneID = ?"), {sceneID, zoneIDs[i]});
        db_.Execute(QStringLiteral("INSERT INTO Presets (SceneID, ZoneID, Intensity) VALUES (?, ?, ?)"),
                    {sceneID, zoneIDs[i], values[i]});
    }
    tx.Commit();
    return true;
}

void OLPresetStore::ClearPresets(int unit, int scene, int firstZone, int count) {
    const int sceneID = SceneID(unit, scene);
    if (sceneID < 0) return;
    // firstZone 9 with count 8 covers zones 9 to 16; a count of 0 puts the upper bound below the
    // lower and matches nothing.
    db_.Execute(QStringLiteral("DELETE FROM Presets WHERE SceneID = ? AND ZoneID IN "
                               "(SELECT ID FROM Zones WHERE UnitID = ? AND Zone >= ? AND Zone <= ?)"),
                {sceneID, unit, firstZone, firstZone + count - 1});
}

QMap<int, int> OLPresetStore::Presets(int unit, int scene, int firstZone, int count) {
    QMap<int, int> out;
    const int sceneID = SceneID(unit, scene);
    if (sceneID < 0) return out;
    jet::Recordset rs = db_.OpenRecordset(
        QStringLiteral("SELECT Zones.Zone, Presets.Intensity FROM Presets INNER JOIN Zones ON Presets.ZoneID = Zones.ID "
                       "WHERE Presets.SceneID = ? AND Zones.UnitID = ? AND Zones.Zone >= ? AND Zones.Zone <= ? "
                       "ORDER BY Zones.Zone"),
        {sceneID, unit, firstZone, firstZone + count - 1}, jet::dbOpenSnapshot);
    while (!rs.AtEOF()) {
        const int zone = rs.Value(QStringLiteral("Zone")).toInt();
        // The first row of a zone wins over duplicates. Zones without a Presets row are absent
        // from the map, while a Null intensity appears as 0.
        if (!out.contains(zone)) out.insert(zone, IntOr(rs.Value(QStringLiteral("Intensity")), 0));
        rs.MoveNext();
    }
    return out;
}

bool OLPresetStore::UpdateIntensity(int unit, int scene, int zone, int value, long* affected) {
    // Set before the lookups so an early return reports 0 and not the caller's old value.
    if (affected) *affected = 0;
    const int sceneID = SceneID(unit, scene);
    const int zoneID = ZoneID(unit, zone);
    if (sceneID < 0 || zoneID < 0) return false;
    db_.Execute(QStringLiteral("UPDATE Presets SET Intensity = ? WHERE SceneID = ? AND ZoneID = ?"),
                {value, sceneID, zoneID});
    // Read straight after the UPDATE, before another statement can replace the count. Zero means
    // the preset row does not exist; none is inserted here.
    const long n = db_.RecordsAffected();
    if (affected) *affected = n;
    return n > 0;
}
