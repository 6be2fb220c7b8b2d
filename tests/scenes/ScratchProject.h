// A scratch project for the scene editor's tests: the built template with programmable units, their
// zones and a preset per scene and zone.
#pragma once

#include "common/Fixtures.h"
#include "platform/jet/jet.h"

#include <QString>
#include <vector>

// The string table, level table and display glyphs the main window loads before any editor opens.
void LoadEditorTables();

struct ScratchUnit {
    int id;        // 1..8 (the template's unit rows and scenes)
    int type;      // e.g. 7508: family 75, 8 zones
    QString name;
};

class ScratchProject {
public:
    // Copies the template and fills the units; zone IDs are unitId * 100 + zone number, load type 1,
    // every preset 50 (scene 17: 0). PLL 0, ZoneOverride 0.
    explicit ScratchProject(const std::vector<ScratchUnit>& units);
    ~ScratchProject();
    QString Path() const { return path_; }
    jet::Database& Db() { return db_; }
    int SceneId(int unitId, int scene) const { return (unitId - 1) * 17 + scene; }
    int ZoneId(int unitId, int zone) const { return unitId * 100 + zone; }
    int Intensity(int sceneId, int zoneId);
    QVariant Scalar(const QString& sql, const jet::Params& params = {});

private:
    TempDir dir_;
    QString path_;
    jet::Database db_;
};
