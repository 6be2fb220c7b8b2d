// The online scene editor's rows in the online database (never the project): the Scenes rows of
// every unit address, a unit's Zones rows, and the Presets rows of a scene read from a unit. Each
// multi-row write runs in one short transaction; nothing stays open between calls. A lookup that
// finds no row gives -1 and the write that needed it does nothing.
#pragma once

#include "platform/jet/jet.h"

#include <QList>
#include <QMap>
#include <QString>

struct OLZoneInfo {
    QString name;
    int loadType = 0;
};

class OLPresetStore {
public:
    explicit OLPresetStore(jet::Database db) : db_(std::move(db)) {}

    // Adds the Scenes rows missing for unit addresses 1..8 and scenes 0..17 (0 the off scene, 17 the
    // temporary scene), with IDs above the table's largest; rows already there stay as they are.
    void EnsureSceneRows();
    int SceneID(int unit, int scene);
    int ZoneID(int unit, int zone);
    int Fade(int sceneID);
    void SetFade(int sceneID, int fade);

    // The unit's Zones rows 1..zones.size(): new rows get IDs above the largest, existing rows get
    // their names and load types rewritten.
    void WriteZoneRows(int unit, const QList<OLZoneInfo>& zones);
    // Replaces the Presets rows of the scene for zones firstZone.. (one per value). False, with
    // nothing written, when the scene or a zone row is missing.
    bool ReplacePresets(int unit, int scene, int firstZone, const QList<int>& values);
    // Drops the scene's Presets rows of zones firstZone..firstZone + count - 1.
    void ClearPresets(int unit, int scene, int firstZone, int count);
    // The stored values of the scene by zone number, for zones firstZone..firstZone + count - 1.
    QMap<int, int> Presets(int unit, int scene, int firstZone, int count);
    // Sets one stored value; false (nothing written) when the scene, the zone or the row is missing.
    bool UpdateIntensity(int unit, int scene, int zone, int value, long* affected = nullptr);

private:
    jet::Database db_;
};
