/*
 * Builds a throwaway project database for tests and reads single values back from it. The
 * constructor copies the template into a temporary folder, turns the requested unit rows into
 * programmable units with zones and presets, and adds a LoadTypes table filled from the catalog,
 * all in one transaction. Tests then work on the open database directly or through the lookup
 * helpers, and the destructor closes it.
 */
#include "ScratchProject.h"

#include "platform/resources.h"
#include "platform/vb.h"
#include "scenes/LevelCodes.h"
#include "scenes/Segment7.h"
#include "project/ProjectGlobals.h"

#include <QFile>
#include <gtest/gtest.h>

void LoadEditorTables() {
    resources::LoadStringTable(QStringLiteral(TAV_TEST_APP_DIR "/strings.txt"));
    InitLevelTable();
    InitSegment7();
}

ScratchProject::ScratchProject(const std::vector<ScratchUnit>& units) {
    path_ = dir_.File(QStringLiteral("scratch.tav"));
    // EXPECT, because gtest's ASSERT macros return from the function and cannot be used in a
    // constructor.
    EXPECT_TRUE(QFile::copy(QStringLiteral(TAV_TEST_APP_DIR "/mt_kpx.mdb"), path_));
    // QFile::copy carries the permissions over, so a read-only template would give a copy that
    // cannot be written.
    QFile(path_).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    db_ = ProjectWorkspace().OpenDatabase(path_);
    WorkspaceTransaction tx;
    for (const ScratchUnit& u : units) {
        // An UPDATE, since unit and scene rows come with the template; an id it lacks would match
        // no row. Type 7516 gives 7516 % 100 = 16 zones.
        db_.Execute(QStringLiteral("UPDATE Units SET Type = ?, Name = ?, Zones = ?, Available = True, PLL = 0, "
                                   "ZoneOverride = 0 WHERE ID = ?"), jet::Params{u.type, u.name, u.type % 100, u.id});
        for (int zone = 1; zone <= u.type % 100; ++zone) {
            db_.Execute(QStringLiteral("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (?, ?, ?, ?, 1)"), jet::Params{ZoneId(u.id, zone), u.id, zone, QStringLiteral("Z%1").arg(zone)});
            // One preset per scene and zone: an 8-zone unit gets 8 * 17 = 136 rows.
            for (int scene = 1; scene <= 17; ++scene)
                db_.Execute(QStringLiteral("INSERT INTO Presets (SceneID, ZoneID, Intensity) VALUES (?, ?, ?)"), jet::Params{SceneId(u.id, scene), ZoneId(u.id, zone), scene == 17 ? 0 : 50});
        }
    }
    // The catalog's load types, as the working copy links them.
    db_.Execute(QStringLiteral("CREATE TABLE LoadTypes (ID SHORT, SetValue SHORT, Abbrev TEXT(16), OnLEDBitmap BYTE, "
                               "FlashLEDBitmap BYTE, AllowedUnitBitmap BYTE, ProgramOrder SHORT)"));
    jet::Database catalog = ProjectWorkspace().OpenDatabase(QStringLiteral(TAV_TEST_APP_DIR "/korvns.mdb"), false, true);
    jet::Recordset rs = catalog.OpenRecordset(QStringLiteral("SELECT * FROM LoadTypes"), jet::dbOpenSnapshot);
    for (; !rs.AtEOF(); rs.MoveNext())
        db_.Execute(QStringLiteral("INSERT INTO LoadTypes (ID, SetValue, Abbrev, OnLEDBitmap, FlashLEDBitmap, AllowedUnitBitmap, "
                                   "ProgramOrder) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    jet::Params{rs.Value(QStringLiteral("ID")), rs.Value(QStringLiteral("SetValue")), rs.Value(QStringLiteral("Abbrev")),
                                rs.Value(QStringLiteral("OnLEDBitmap")), rs.Value(QStringLiteral("FlashLEDBitmap")),
                                rs.Value(QStringLiteral("AllowedUnitBitmap")), rs.Value(QStringLiteral("ProgramOrder"))});
    rs.Close();
    catalog.Close();
    tx.Commit();
}

ScratchProject::~ScratchProject() {
    // An exception leaving a destructor would end the whole test program. The database closes
    // here, before the members, and with them the folder, are destroyed.
    try {
        db_.Close();
    } catch (...) {
    }
}

QVariant ScratchProject::Scalar(const QString& sql, const jet::Params& params) { return db_.Lookup(sql, params); }

int ScratchProject::Intensity(int sceneId, int zoneId) {
    // -99 stands for a missing value; it cannot be mistaken for a stored 0 or -1.
    return vb::NzInt(Scalar(QStringLiteral("SELECT Intensity FROM Presets WHERE SceneID = ? AND ZoneID = ?"), jet::Params{sceneId, zoneId}), -99);
}
