// What the scene editor reads from and writes to the project: units, zones, scenes and presets, the
// saves with the scene-17 rule, the unit settings and the scene copies. Every write that changes a
// stored value clears gSaved. Texts go in as bound parameters; SQL holds only integers computed here.
// Failures throw jet::Error (vb::Error); a copy runs in one transaction and rolls back on failure.
#pragma once

#include "platform/jet/jet.h"
#include "scenes/PanelLogic.h"
#include "project/FieldRanges.h"

#include <QString>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace scenes {

constexpr int kNameLength = 10;  // what may be typed into a scene or zone name box
constexpr int kNameField = 32;   // what the Scenes and Zones name fields hold
constexpr int kOffScene = 17;

struct UnitRow {
    int id = 0;
    QString address;
    QString name;
    int type = 0;
    int pll = 0;
    int zoneOverride = 0;
};
struct ZoneRow {
    int id = 0;
    int zone = 0;
    QString name;
    int loadType = 0;
};
struct SceneRow {
    int id = 0;
    int scene = 0;
    QString name;
    int fade = 0;
};

// Range checks of stored values before they index anything.
inline int ClampFade(int fade) { return std::clamp(fade, fields::kFade.span.least, fields::kFade.span.most); }
inline int ClampIntensity(int v) { return std::clamp(v, fields::kIntensity.span.least, fields::kIntensity.span.most); }
// A name as stored: at most the field's 32 characters, never empty (one blank). Typing is held to
// 10 characters by the name boxes; a longer stored name is shown and kept whole.
QString StoredName(const QString& name);

struct CopyOptions {
    bool names = false;
    bool fade = true;
    bool intensities = true;
};

class SceneStore {
public:
    explicit SceneStore(jet::Database db) : db_(std::move(db)) {}

    std::vector<UnitRow> ProgrammableUnits();                   // available, Type Mod 1000 > 500, by ID
    UnitRow Unit(int unitId);
    std::vector<ZoneRow> Zones(int unitId);                     // by Zone
    std::vector<SceneRow> Scenes(int unitId);                   // by Scene
    std::optional<SceneRow> Scene(int sceneId);                 // one scene as stored now
    std::map<int, int> Presets(int sceneId);                    // zone number -> intensity

    // Writes the fade and the given zones' presets (zone number -> value); rows missing are skipped.
    // Returns whether anything changed.
    bool SaveScene(int sceneId, int fade, const std::map<int, int>& values);
    // Writes the zone names that differ (zone number -> name).
    bool SaveZoneNames(int unitId, const std::map<int, QString>& names);
    // Writes load types (zone number -> load type) and keeps each zone's off preset in step: a zone
    // becoming a shade gets -1 there, one leaving the shades 0.
    bool SaveLoadTypes(int unitId, const std::map<int, int>& loadTypes);
    bool RenameScene(int sceneId, const QString& name);
    void SetZoneOverride(int unitId, int value);
    void SetPll(int unitId, int value);
    // One master step of the presets of the zones outside the page shown (units of 16 zones or more).
    bool StepOtherPages(int sceneId, int unitId, int zoneCount, int page, bool raise);

    // Copies; progress receives 0..100 after each target. Returns false (rolled back) on failure,
    // with the engine's message in error.
    bool CopyScene(int sourceSceneId, const std::vector<int>& targetSceneIds, const CopyOptions& options,
                   const std::function<void(int)>& progress, QString* error);
    bool CopyUnit(int sourceUnitId, const std::vector<int>& targetUnitIds, const CopyOptions& options,
                  const std::function<void(int)>& progress, QString* error);

    // The progress step of n targets (100 / n, halves to even).
    static int ProgressStep(int targets);

private:
    void CopyIntensities(int sourceSceneId, int targetSceneId, const std::map<int, int>& zoneIdMap);
    // Writes what `options` asks for of one source scene (its number, name and fade given) into the
    // target scene; intensities go by zoneIdMap and never into the off scene.
    void CopyInto(int sourceSceneId, int sceneNumber, const QString& name, int fade, int targetSceneId,
                  const CopyOptions& options, const std::map<int, int>& zoneIdMap);
    jet::Database db_;
};

}  // namespace scenes
