/*
 * Reads units, zones, scenes and presets from the project database as plain rows and writes the
 * editor's changes back. The scene, name and load-type saves load the stored rows first, write
 * just the values that differ and report whether they did; Changed() then marks the project as
 * unsaved. CopyScene and CopyUnit wrap their writes in one transaction and share CopyInto. What
 * separates them is the map from source zone IDs to target zone IDs, which CopyIntensities
 * follows.
 */
#include "scenes/SceneStore.h"

#include "platform/textcap.h"
#include "platform/vb.h"
#include "project/ProjectGlobals.h"
#include "scenes/LevelCodes.h"

#include <cmath>

namespace scenes {

namespace {

int SceneInt(const jet::Recordset& rs, const char* field) { return vb::NzInt(rs.Value(QLatin1String(field))); }
QString SceneText(const jet::Recordset& rs, const char* field) { return vb::NzStr(rs.Value(QLatin1String(field))); }

// Called after the writes, and in the copies after Commit, so a copy that throws never gets here.
void Changed() { gSaved = vb::False; }

}  // namespace

// Callers compare the result, not the typed text, with the stored name: a 40-character text whose
// first 32 characters are the stored name counts as unchanged. An emptied name and a single blank
// are likewise the same name.
QString StoredName(const QString& name) {
    const QString n = textcap::LeftCharacters(name, kNameField);  // whole characters, as the field counts
    return n.isEmpty() ? QStringLiteral(" ") : n;
}

// The type test looks at the last three digits: 2508 gives 508 and is listed, while 2500 gives 500
// and is left out.
std::vector<UnitRow> SceneStore::ProgrammableUnits() {
    std::vector<UnitRow> out;
    jet::Recordset rs = db_.OpenRecordset(
        QStringLiteral("SELECT ID, Address, Name, Type, PLL, ZoneOverride FROM Units "
                       "WHERE Available <> 0 AND (Type MOD 1000) > 500 ORDER BY ID"),
        jet::dbOpenSnapshot);
    for (; !rs.AtEOF(); rs.MoveNext())
        out.push_back({SceneInt(rs, "ID"), SceneText(rs, "Address"), SceneText(rs, "Name"), SceneInt(rs, "Type"), SceneInt(rs, "PLL"),
                       SceneInt(rs, "ZoneOverride")});
    return out;
}

// An unknown ID gives a default row with id 0 rather than an error, so a caller that must know
// tests the id.
UnitRow SceneStore::Unit(int unitId) {
    jet::Recordset rs = db_.OpenRecordset(
        QStringLiteral("SELECT ID, Address, Name, Type, PLL, ZoneOverride FROM Units WHERE ID = ?"), jet::Params{unitId},
        jet::dbOpenSnapshot);
    if (rs.AtEOF()) return {};
    return {SceneInt(rs, "ID"), SceneText(rs, "Address"), SceneText(rs, "Name"), SceneInt(rs, "Type"), SceneInt(rs, "PLL"), SceneInt(rs, "ZoneOverride")};
}

// The load type is handed out as stored, without a range check. The saves and copies below use
// these rows to get from a zone number to a zone ID.
std::vector<ZoneRow> SceneStore::Zones(int unitId) {
    std::vector<ZoneRow> out;
    jet::Recordset rs = db_.OpenRecordset(
        QStringLiteral("SELECT ID, Zone, Name, Loadtype FROM Zones WHERE UnitID = ? ORDER BY Zone"), jet::Params{unitId},
        jet::dbOpenSnapshot);
    for (; !rs.AtEOF(); rs.MoveNext()) out.push_back({SceneInt(rs, "ID"), SceneInt(rs, "Zone"), SceneText(rs, "Name"), SceneInt(rs, "Loadtype")});
    return out;
}

// The fade is clamped on the way out only; a stored value out of range stays in the table until a
// save changes it.
std::vector<SceneRow> SceneStore::Scenes(int unitId) {
    std::vector<SceneRow> out;
    jet::Recordset rs = db_.OpenRecordset(
        QStringLiteral("SELECT ID, Scene, Name, Fade FROM Scenes WHERE UnitID = ? ORDER BY Scene"), jet::Params{unitId},
        jet::dbOpenSnapshot);
    for (; !rs.AtEOF(); rs.MoveNext())
        out.push_back({SceneInt(rs, "ID"), SceneInt(rs, "Scene"), SceneText(rs, "Name"), ClampFade(SceneInt(rs, "Fade"))});
    return out;
}

// Unlike Unit, a missing row is reported as nullopt, so it can't be mistaken for a scene with
// empty fields.
std::optional<SceneRow> SceneStore::Scene(int sceneId) {
    jet::Recordset rs = db_.OpenRecordset(QStringLiteral("SELECT ID, Scene, Name, Fade FROM Scenes WHERE ID = ?"),
                                          jet::Params{sceneId}, jet::dbOpenSnapshot);
    if (rs.AtEOF()) return std::nullopt;
    return SceneRow{SceneInt(rs, "ID"), SceneInt(rs, "Scene"), SceneText(rs, "Name"), ClampFade(SceneInt(rs, "Fade"))};
}

std::map<int, int> SceneStore::Presets(int sceneId) {
    std::map<int, int> out;
    jet::Recordset rs = db_.OpenRecordset(
        QStringLiteral("SELECT Zones.Zone AS ZoneNumber, Presets.Intensity AS Level FROM Presets INNER JOIN Zones "
                       "ON Presets.ZoneID = Zones.ID WHERE Presets.SceneID = ? ORDER BY Presets.ZoneID"), jet::Params{sceneId}, jet::dbOpenSnapshot);
    for (; !rs.AtEOF(); rs.MoveNext()) {
        const int zone = SceneInt(rs, "ZoneNumber");
        // The query sorts by ZoneID, so when two zones carry one number the zone with the lowest
        // ID supplies the level and later rows are ignored.
        if (!out.count(zone)) out[zone] = ClampIntensity(SceneInt(rs, "Level"));
    }
    return out;
}

// Fade and presets are compared and written separately, and either one alone makes the result
// true. A scene ID below 1 means no scene and writes nothing.
bool SceneStore::SaveScene(int sceneId, int fade, const std::map<int, int>& values) {
    if (sceneId < 1) return false;
    bool changed = false;
    const QVariant stored = db_.Lookup(QStringLiteral("SELECT Fade FROM Scenes WHERE ID = ?"), jet::Params{sceneId});
    // The new fade is clamped before the comparison, so both sides lie in the same range and the
    // value written does too.
    fade = ClampFade(fade);
    // Stored values are compared as the panel shows them (clamped), so a value out of range is only
    // rewritten when the user changed it.
    if (stored.isValid() && ClampFade(vb::NzInt(stored, -1)) != fade) {
        db_.Execute(QStringLiteral("UPDATE Scenes SET Fade = ? WHERE ID = ?"), jet::Params{fade, sceneId});
        changed = true;
    }
    if (!values.empty()) {
        // The rows start from the scene's existing presets. A zone number in values that has no
        // preset here finds no row, and none is inserted for it.
        jet::Recordset rs = db_.OpenRecordset(
            QStringLiteral("SELECT Presets.ZoneID AS ZoneID, Zones.Zone AS ZoneNumber, Presets.Intensity AS Level "
                           "FROM Presets INNER JOIN Zones ON Presets.ZoneID = Zones.ID WHERE Presets.SceneID = ?"), jet::Params{sceneId}, jet::dbOpenSnapshot);
        // The differences are gathered first and written once the reading loop is over, so Presets
        // is not updated while its rows are still being walked.
        std::vector<std::pair<int, int>> writes;  // zone ID, value
        for (; !rs.AtEOF(); rs.MoveNext()) {
            const auto it = values.find(SceneInt(rs, "ZoneNumber"));
            if (it == values.end()) continue;
            const int v = ClampIntensity(it->second);
            // A Null level is tested by itself, because it has to be written even where its
            // converted number would equal the new value.
            if (rs.Value(QStringLiteral("Level")).isNull() || ClampIntensity(SceneInt(rs, "Level")) != v)
                writes.emplace_back(SceneInt(rs, "ZoneID"), v);
        }
        for (const auto& [zoneId, v] : writes) {
            db_.Execute(QStringLiteral("UPDATE Presets SET Intensity = ? WHERE SceneID = ? AND ZoneID = ?"), jet::Params{v, sceneId, zoneId});
            changed = true;
        }
    }
    if (changed) Changed();
    return changed;
}

// Walks the unit's zones, not the map: a zone without an entry keeps its name, and an entry for a
// number the unit lacks is ignored.
bool SceneStore::SaveZoneNames(int unitId, const std::map<int, QString>& names) {
    bool changed = false;
    for (const ZoneRow& z : Zones(unitId)) {
        const auto it = names.find(z.zone);
        if (it == names.end()) continue;
        // The field takes no empty text: an emptied name is stored as one blank, like a scene's.
        const QString name = StoredName(it->second);
        if (name == z.name) continue;
        db_.Execute(QStringLiteral("UPDATE Zones SET Name = ? WHERE ID = ? AND UnitID = ?"), jet::Params{name, z.id, unitId});
        changed = true;
    }
    if (changed) Changed();
    return changed;
}

bool SceneStore::SaveLoadTypes(int unitId, const std::map<int, int>& loadTypes) {
    bool changed = false;
    // Looked up once for all zones. The 17 in the SQL is kOffScene written out, so the two must
    // change together. Without such a scene the load types are still saved and just the preset
    // step is skipped.
    const QVariant offScene =
        db_.Lookup(QStringLiteral("SELECT ID FROM Scenes WHERE UnitID = ? AND Scene = 17"), jet::Params{unitId});
    for (const ZoneRow& z : Zones(unitId)) {
        const auto it = loadTypes.find(z.zone);
        if (it == loadTypes.end() || it->second == z.loadType) continue;
        const int oldType = z.loadType, newType = it->second;
        db_.Execute(QStringLiteral("UPDATE Zones SET Loadtype = ? WHERE ID = ?"), jet::Params{newType, z.id});
        changed = true;
        if (!offScene.isValid() || offScene.isNull()) continue;
        // The off scene leaves a shade where it is and turns anything else off.
        int offValue = 1000;
        // 1000 means leave the preset alone, since a change within the shades or within the other
        // types doesn't alter what off means. Only crossing the border writes: to a shade -1, away
        // from one 0.
        if (IsShadeLoadType(newType) && !IsShadeLoadType(oldType)) offValue = -1;
        else if (!IsShadeLoadType(newType) && IsShadeLoadType(oldType)) offValue = 0;
        if (offValue != 1000)
            db_.Execute(QStringLiteral("UPDATE Presets SET Intensity = ? WHERE SceneID = ? AND ZoneID = ?"), jet::Params{offValue, offScene.toInt(), z.id});
    }
    if (changed) Changed();
    return changed;
}

// An ID without a scene and a name that comes out the same after StoredName both return false and
// leave the project's saved state alone.
bool SceneStore::RenameScene(int sceneId, const QString& name) {
    const QString stored = StoredName(name);
    const QVariant old = db_.Lookup(QStringLiteral("SELECT Name FROM Scenes WHERE ID = ?"), jet::Params{sceneId});
    if (!old.isValid() || vb::NzStr(old) == stored) return false;
    db_.Execute(QStringLiteral("UPDATE Scenes SET Name = ? WHERE ID = ?"), jet::Params{stored, sceneId});
    Changed();
    return true;
}

// Writes without comparing and without a range check, so the caller passes a value already in
// range, such as the result of StepZoneOverride.
void SceneStore::SetZoneOverride(int unitId, int value) {
    db_.Execute(QStringLiteral("UPDATE Units SET ZoneOverride = ? WHERE ID = ?"), jet::Params{value, unitId});
    Changed();
}

// Replaces the whole number. Bits 0-1 hold the master slider setting and bits 2-3 the air gap, so
// a caller changing one must pass the other's bits along unchanged.
void SceneStore::SetPll(int unitId, int value) {
    db_.Execute(QStringLiteral("UPDATE Units SET PLL = ? WHERE ID = ?"), jet::Params{value, unitId});
    Changed();
}

// The zones on the page shown are left out, so the caller has to step and save those itself. Page
// counts from 1.
bool SceneStore::StepOtherPages(int sceneId, int unitId, int zoneCount, int page, bool raise) {
    if (zoneCount < 16 || sceneId < 1) return false;
    // Eight zones to a page: page 2 covers zones 9 to 16, and on a 24-zone unit the loop then
    // steps 1 to 8 and 17 to 24.
    const int first = (page - 1) * 8 + 1, last = page * 8;
    bool changed = false;
    std::map<int, ZoneRow> byNumber;
    for (const ZoneRow& z : Zones(unitId)) byNumber.emplace(z.zone, z);
    const std::map<int, int> presets = Presets(sceneId);
    // One transaction for all updates, so the other pages take the step together.
    WorkspaceTransaction tx;
    for (const auto& [number, value] : presets) {
        if (number >= first && number <= last) continue;
        // A preset may belong to a zone number beyond the unit's count; it is not stepped.
        if (number < 1 || number > zoneCount) continue;
        const auto z = byNumber.find(number);
        if (z == byNumber.end()) continue;
        int v = value;
        // False means a shade or a zone already at its end. The row is then not written and
        // doesn't count as a change.
        if (!MasterStep(v, z->second.loadType, raise)) continue;
        db_.Execute(QStringLiteral("UPDATE Presets SET Intensity = ? WHERE SceneID = ? AND ZoneID = ?"), jet::Params{v, sceneId, z->second.id});
        changed = true;
    }
    tx.Commit();
    if (changed) Changed();
    return changed;
}

// No targets gives 100, which also avoids dividing by zero. 3 targets give 33, 8 give 12 (from
// 12.5), and more than 200 give 0, so callers finish with an explicit 100.
int SceneStore::ProgressStep(int targets) {
    if (targets <= 0) return 100;
    return static_cast<int>(std::nearbyint(100.0 / targets));  // default rounding: halves to even
}

// Copies level by level: each source zone ID is translated through the map, then the target's
// preset is updated or, if there is none, inserted. Target presets without a matching source row
// keep their level.
void SceneStore::CopyIntensities(int sourceSceneId, int targetSceneId, const std::map<int, int>& zoneIdMap) {
    jet::Recordset src = db_.OpenRecordset(
        QStringLiteral("SELECT ZoneID, Intensity FROM Presets WHERE SceneID = ?"), jet::Params{sourceSceneId}, jet::dbOpenSnapshot);
    for (; !src.AtEOF(); src.MoveNext()) {
        const auto target = zoneIdMap.find(SceneInt(src, "ZoneID"));
        if (target == zoneIdMap.end()) continue;  // a zone the target unit lacks
        // Clamped here, so an out-of-range source level is not carried into the target.
        const int value = ClampIntensity(SceneInt(src, "Intensity"));
        db_.Execute(QStringLiteral("UPDATE Presets SET Intensity = ? WHERE SceneID = ? AND ZoneID = ?"),
                    jet::Params{value, targetSceneId, target->second});
        // The count belongs to the UPDATE just above, so no other statement may be put between the
        // two.
        if (db_.RecordsAffected() == 0)  // the target lacks the row: it gets one
            db_.Execute(QStringLiteral("INSERT INTO Presets (SceneID, ZoneID, Intensity) VALUES (?, ?, ?)"),
                        jet::Params{targetSceneId, target->second, value});
    }
}

bool SceneStore::CopyScene(int sourceSceneId, const std::vector<int>& targets, const CopyOptions& options,
                           const std::function<void(int)>& progress, QString* error) {
    try {
        jet::Recordset s = db_.OpenRecordset(QStringLiteral("SELECT UnitID, Scene, Name, Fade FROM Scenes WHERE ID = ?"), jet::Params{sourceSceneId}, jet::dbOpenSnapshot);
        // A source scene that no longer exists counts as success with nothing copied; no
        // transaction has been opened yet.
        if (s.AtEOF()) return true;
        const int unitId = SceneInt(s, "UnitID"), sceneNumber = SceneInt(s, "Scene"), fade = ClampFade(SceneInt(s, "Fade"));
        const QString name = SceneText(s, "Name");
        // The map leads each zone ID to itself, as scenes of one unit share its zones. It lets
        // CopyIntensities serve both kinds of copy.
        std::map<int, int> sameZones;
        for (const ZoneRow& z : Zones(unitId)) sameZones[z.id] = z.id;
        const int step = ProgressStep(static_cast<int>(targets.size()));
        int percent = 0;
        WorkspaceTransaction tx;
        for (int target : targets) {
            // A target that no longer exists, or that is the source itself, is passed over, but
            // the progress still advances for it.
            const QVariant unit = db_.Lookup(QStringLiteral("SELECT UnitID FROM Scenes WHERE ID = ?"), jet::Params{target});
            if (unit.isValid() && !unit.isNull() && target != sourceSceneId) {
                CopyInto(sourceSceneId, sceneNumber, name, fade, target, options, sameZones);
            }
            // Rounded steps can overshoot: 6 targets give 17 each, 102 in all, held at 100. With 3
            // targets the sum is 99, and the call after Commit fills the gap.
            percent = std::min(100, percent + step);
            if (progress) progress(percent);
        }
        tx.Commit();
        if (progress) progress(100);
        if (!targets.empty()) Changed();
        return true;
    } catch (const vb::Error& e) {
        // The transaction object lives inside the try block, so it is already destroyed,
        // uncommitted, when this handler runs.
        if (error) *error = e.Description();
        return false;
    }
}

// Runs inside the caller's transaction. An option that is off leaves the target's own value as it
// is.
void SceneStore::CopyInto(int sourceSceneId, int sceneNumber, const QString& name, int fade, int targetSceneId,
                          const CopyOptions& options, const std::map<int, int>& zoneIdMap) {
    if (options.names) db_.Execute(QStringLiteral("UPDATE Scenes SET Name = ? WHERE ID = ?"), jet::Params{name, targetSceneId});
    if (options.fade) db_.Execute(QStringLiteral("UPDATE Scenes SET Fade = ? WHERE ID = ?"), jet::Params{fade, targetSceneId});
    if (options.intensities && sceneNumber != kOffScene) CopyIntensities(sourceSceneId, targetSceneId, zoneIdMap);
}

// Pairs scenes and zones by number, because IDs differ from unit to unit. Scenes the target lacks
// are skipped, not created, and target scenes without a counterpart stay untouched.
bool SceneStore::CopyUnit(int sourceUnitId, const std::vector<int>& targets, const CopyOptions& options,
                          const std::function<void(int)>& progress, QString* error) {
    try {
        const std::vector<SceneRow> sourceScenes = Scenes(sourceUnitId);
        const std::vector<ZoneRow> sourceZones = Zones(sourceUnitId);
        const int step = ProgressStep(static_cast<int>(targets.size()));
        int percent = 0;
        WorkspaceTransaction tx;
        for (int targetUnit : targets) {
            if (targetUnit == sourceUnitId) continue;
            // These maps hold the target's own IDs, so they are built anew for each unit.
            std::map<int, int> targetSceneByNumber;
            for (const SceneRow& s : Scenes(targetUnit)) targetSceneByNumber.emplace(s.scene, s.id);
            std::map<int, int> targetZoneByNumber;
            for (const ZoneRow& z : Zones(targetUnit)) targetZoneByNumber.emplace(z.zone, z.id);
            // If zone 3 has ID 12 in the source and ID 40 in the target, the map gets 12 -> 40.
            // Zone 9 of a larger source has no partner in an 8-zone target, gets no entry, and
            // CopyIntensities skips its level.
            std::map<int, int> zoneIdMap;  // source zone ID -> target zone ID, by zone number
            for (const ZoneRow& z : sourceZones) {
                const auto t = targetZoneByNumber.find(z.zone);
                if (t != targetZoneByNumber.end()) zoneIdMap[z.id] = t->second;
            }
            for (const SceneRow& s : sourceScenes) {
                const auto t = targetSceneByNumber.find(s.scene);
                if (t == targetSceneByNumber.end()) continue;
                CopyInto(s.id, s.scene, s.name, s.fade, t->second, options, zoneIdMap);
            }
            percent = std::min(100, percent + step);
            if (progress) progress(percent);
        }
        tx.Commit();
        if (progress) progress(100);
        if (!targets.empty()) Changed();
        return true;
    } catch (const vb::Error& e) {
        if (error) *error = e.Description();
        return false;
    }
}

}  // namespace scenes
