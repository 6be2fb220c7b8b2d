/*
 * Keeps the project's other tables in step with the Units table. MoveUnitReferences carries bit
 * masks, button columns and owner numbers from one address to another, and MoveUnitID adds the
 * talks-to columns of Units. ApplyUnitModelChanges fits Zones, Presets and Dimmers to the models
 * stored in Units, so the new models must be written before it runs. No function here opens a
 * transaction, so a caller that needs all or nothing has to supply one.
 */
#include "setup/UnitTables.h"

#include "platform/vb.h"
#include "setup/UnitModels.h"

#include <vector>

namespace {

QString Column(int n) { return QStringLiteral("ID%1").arg(n); }

// Clears bit f and sets bit t in every mask of table.field that holds bit f. The masks that already
// hold t only lose f; the others gain t as they lose f.
void MoveMaskBit(jet::Database& db, const QString& table, const QString& field, int f, int t) {
    const int bf = 1 << (f - 1), bt = 1 << (t - 1);
    // With f = 3 and t = 5 the bits are 4 and 16: mask 21 becomes 17 here, and mask 5 becomes 17
    // below. This statement goes first, because its rows then lack bit f and the second one, which
    // would add 16 again, skips them.
    db.Execute(QStringLiteral("UPDATE %1 SET %2 = %2 - %3 WHERE (%2 AND %3) = %3 AND (%2 AND %4) = %4")
                   .arg(table, field).arg(bf).arg(bt));
    db.Execute(QStringLiteral("UPDATE %1 SET %2 = %2 - %3 + %4 WHERE (%2 AND %3) = %3").arg(table, field).arg(bf).arg(bt));
}

void ExchangeOwner(jet::Database& db, const QString& table, int f, int t) {
    // 9 is a parking number outside 1 to 8. Without it the rows of f and t would merge in the
    // second statement and could not be told apart.
    db.Execute(QStringLiteral("UPDATE %1 SET UnitID = 9 WHERE UnitID = %2").arg(table).arg(f));
    db.Execute(QStringLiteral("UPDATE %1 SET UnitID = %2 WHERE UnitID = %3").arg(table).arg(f).arg(t));
    db.Execute(QStringLiteral("UPDATE %1 SET UnitID = %2 WHERE UnitID = 9").arg(table).arg(t));
}

void CheckIds(int f, int t) {
    // Equal addresses are refused because the button step would copy a column onto itself and then
    // clear it.
    if (f < 1 || f > 8 || t < 1 || t > 8 || f == t) throw jet::Error(5, QStringLiteral("Invalid unit address"));
}

}  // namespace

void MoveUnitReferences(jet::Database db, int f, int t) {
    CheckIds(f, t);
    MoveMaskBit(db, QStringLiteral("Events"), QStringLiteral("DeviceID"), f, t);
    MoveMaskBit(db, QStringLiteral("SuperSequence"), QStringLiteral("Units"), f, t);
    // Only nonzero values are copied, so a button with 0 for f keeps its value for t. The copy
    // must precede the clearing.
    db.Execute(QStringLiteral("UPDATE Buttons SET %1 = %2 WHERE %2 <> 0").arg(Column(t), Column(f)));
    db.Execute(QStringLiteral("UPDATE Buttons SET %1 = 0").arg(Column(f)));
    ExchangeOwner(db, QStringLiteral("Zones"), f, t);
    ExchangeOwner(db, QStringLiteral("Scenes"), f, t);
    ExchangeOwner(db, QStringLiteral("Dimmers"), f, t);
}

void MoveUnitID(jet::Database db, int f, int t) {
    CheckIds(f, t);
    MoveUnitReferences(db, f, t);
    db.Execute(QStringLiteral("UPDATE Units SET %1 = -1 WHERE %2 = -1").arg(Column(t), Column(f)));
    // The row at f keeps its own column f, as in the planner's MoveTalks.
    db.Execute(QStringLiteral("UPDATE Units SET %1 = 0 WHERE ID <> %2").arg(Column(f)).arg(f));
}

int DefaultZoneLoadType(int unitType) { return ModelFamily(unitType) == 85 ? 0 : 1; }

int DefaultPresetIntensity(int scene, int zoneLoadType) {
    switch (scene) {
    case 1: return 99;
    case 2: return 75;
    case 3: return 50;
    case 4: return 25;
    case 17: return (zoneLoadType == 16 || zoneLoadType == 17) ? -1 : 0;
    default: return 25;
    }
}

void ApplyUnitModelChanges(jet::Database db, const bool* changed) {
    struct Unit {
        int id, type;
    };
    std::vector<Unit> units;
    {
        jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT ID, Type FROM Units ORDER BY ID"), jet::dbOpenSnapshot);
        while (!rs.AtEOF()) {
            units.push_back({vb::NzInt(rs.Value(QStringLiteral("ID"))), vb::NzInt(rs.Value(QStringLiteral("Type")))});
            rs.MoveNext();
        }
        rs.Close();
    }
    for (const Unit& u : units) {
        if (u.id < 1 || u.id > 9 || !changed[u.id - 1]) continue;
        if (u.type > 0) {
            // Read anew for each unit, since the previous one may have added zones. An empty table
            // gives 0. With 40 as the highest ID, a unit that has zones 1 to 8 and needs 16 gets
            // IDs 49 to 56.
            const int m = vb::NzInt(db.Lookup(QStringLiteral("SELECT Max(ID) FROM Zones")));
            const int n = ZoneCount(u.type);
            std::vector<bool> have(size_t(n + 1), false);
            {
                jet::Recordset zones = db.OpenRecordset(
                    QStringLiteral("SELECT Zone FROM Zones WHERE UnitID = %1 ORDER BY Zone").arg(u.id), jet::dbOpenSnapshot);
                while (!zones.AtEOF()) {
                    const int z = vb::NzInt(zones.Value(QStringLiteral("Zone")));
                    // Zones above n are not noted here; the delete below removes them.
                    if (z >= 1 && z <= n) have[size_t(z)] = true;
                    zones.MoveNext();
                }
                zones.Close();
            }
            struct Scene {
                int id, scene;
            };
            std::vector<Scene> scenes;
            {
                jet::Recordset rs = db.OpenRecordset(
                    QStringLiteral("SELECT ID, Scene FROM Scenes WHERE UnitID = %1 ORDER BY Scene").arg(u.id),
                    jet::dbOpenSnapshot);
                while (!rs.AtEOF()) {
                    scenes.push_back({vb::NzInt(rs.Value(QStringLiteral("ID"))), vb::NzInt(rs.Value(QStringLiteral("Scene")))});
                    rs.MoveNext();
                }
                rs.Close();
            }
            const int loadType = DefaultZoneLoadType(u.type);
            for (int z = 1; z <= n; ++z) {
                if (have[size_t(z)]) continue;
                const int zoneId = m + z;
                db.Execute(QStringLiteral("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (?, ?, ?, ?, ?)"),
                           jet::Params{zoneId, u.id, z, QStringLiteral("ZONE %1").arg(z), loadType});
                for (const Scene& s : scenes) {
                    if (s.scene > 17) continue;
                    db.Execute(QStringLiteral("INSERT INTO Presets (SceneID, ZoneID, Intensity) VALUES (?, ?, ?)"),
                               jet::Params{s.id, zoneId, DefaultPresetIntensity(s.scene, loadType)});
                }
            }
            // A deleted zone's presets go with it, so a later zone that gets the same ID starts clean.
            db.Execute(QStringLiteral("DELETE * FROM Presets WHERE ZoneID IN (SELECT ID FROM Zones WHERE UnitID = %1 AND Zone > %2)")
                           .arg(u.id)
                           .arg(n));
            // Comes after the presets, whose statement still looks up these Zones rows.
            db.Execute(QStringLiteral("DELETE * FROM Zones WHERE UnitID = %1 AND Zone > %2").arg(u.id).arg(n));
            // Covers the dimmers of all units: a ZoneID without a Zones row becomes 0, while the
            // dimmer keeps its unit.
            db.Execute(QStringLiteral("UPDATE DISTINCTROW Dimmers LEFT JOIN Zones ON Dimmers.ZoneID = Zones.ID "
                                      "SET Dimmers.ZoneID = 0 Where ((Zones.ID Is Null))"));
        } else if (u.type == 0) {
            // Dimmers of a free address lose both unit and zone. A further address (type -1)
            // reaches neither branch.
            db.Execute(QStringLiteral("UPDATE DISTINCTROW Dimmers LEFT JOIN Units ON Dimmers.UnitID = Units.ID "
                                      "SET Dimmers.UnitID = 0, Dimmers.ZoneID = 0 Where ((Units.Type = 0))"));
        }
    }
}
