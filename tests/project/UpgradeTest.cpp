/*
 * Runs the project upgrade on databases built at older revisions, both through the normal open and
 * directly on a database. An open works on a copy, so the tests compare three things: the project
 * file, the working copy behind gProjectDB, and the globals that say whether the project was
 * upgraded or saved. The first test follows successful upgrades to one common schema. The second
 * plants a value that makes a middle step fail, then checks that neither the open project nor the
 * database keeps a trace of the attempt.
 */
#include "Fixtures.h"

#include "project/Compatibility.h"
#include "project/ProjectFiles.h"
#include "project/ProjectGlobals.h"

#include <QFile>
#include <QFileInfo>

namespace {

}  // namespace

// Every older revision reaches the current schema in one open; the current one is left alone.
TEST_F(ProjectTest, OpeningUpgradesEachOlderRevisionToTheCurrentSchema) {
    // The changed flag says whether opening upgrades the file. Revision 3.0 is raised to 4.0, but
    // 3.2 already has the current schema and keeps its own number.
    struct Case {
        const char* fileType;
        double revision;
        bool changed;
    } cases[] = {
        {"TAV", 1.0, true},  {"KPX", 1.2, true},  {"KPX", 1.3, true}, {"KPX", 2.0, true}, {"KPX", 2.1, true},
        {"KPX", 2.5, true},  {"KPX", 2.92, true}, {"KPX", 3.0, true}, {"KPX", 3.2, false}, {"KPX", 4.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.fileType)).arg(c.revision).toStdString());
        const QString file = MakeProject(QStringLiteral("Old.tav"), QLatin1String(c.fileType), c.revision);
        // Taken before the open, so that a write to the user's file during the upgrade would show
        // up below.
        const QByteArray before = FileBytes(file);
        OpenQuietly(file);

        EXPECT_EQ(gUpgraded, c.changed ? vb::True : vb::False);
        // An upgraded project opens as unsaved, because the new schema exists only in the working
        // copy until the user saves.
        EXPECT_EQ(gSaved, c.changed ? vb::False : vb::True);
        EXPECT_EQ(gProjectType, 1);
        EXPECT_EQ(FileBytes(file), before);  // only the working copy changes
        EXPECT_EQ(Value(QStringLiteral("SELECT FileType FROM SysData")).toString(), QStringLiteral("KPX"));
        // Both sides are compared in single precision, since values such as 3.2 have no exact
        // binary form and differ between float and double.
        EXPECT_FLOAT_EQ(Value(QStringLiteral("SELECT RevNumber FROM SysData")).toFloat(),
                        c.changed ? 4.0f : static_cast<float>(c.revision));

        // The current schema, whatever the starting point.
        EXPECT_TRUE(gProjectDB.HasQuery(QStringLiteral("KPXUnitsInSystem")));
        const jet::TableDef buttons = gProjectDB.GetTableDef(QStringLiteral("Buttons"));
        EXPECT_EQ(buttons.GetField(QStringLiteral("ID3")).Type(), jet::dbByte);
        // Checks that row values survive the column changes. ID3 is a Boolean at revision 2.0 and
        // a Byte afterwards; Jet's True is -1, which is 255 as an unsigned byte, and False stays
        // 0.
        if (c.revision >= 2.0) {
            EXPECT_EQ(Value(QStringLiteral("SELECT ID3 FROM Buttons WHERE AccessoryID = 2 AND Button = 1")).toInt(), 255);
            EXPECT_EQ(Value(QStringLiteral("SELECT ID5 FROM Buttons WHERE AccessoryID = 2 AND Button = 1")).toInt(), 0);
            EXPECT_EQ(Value(QStringLiteral("SELECT CircuitName FROM Dimmers WHERE Dimmer = 2")).toString(), QStringLiteral("Stairs"));
        }
        const jet::TableDef dimmers = gProjectDB.GetTableDef(QStringLiteral("Dimmers"));
        EXPECT_EQ(dimmers.GetField(QStringLiteral("CircuitNumber")).Size(), 8);
        EXPECT_EQ(dimmers.GetField(QStringLiteral("CircuitName")).Size(), 16);
        EXPECT_EQ(Value(QStringLiteral("SELECT Count(*) FROM Accessories")).toInt(), 24);
        // Accessory names depend on the starting revision. Files older than 2.92 end with
        // "Address" names whose numbering restarts after 16, so ID 16 is "Address 16" and ID 24 is
        // "Address 8" (24 - 16). From 2.92 on, ID 16 reads "ACC 16".
        EXPECT_EQ(Value(QStringLiteral("SELECT Name FROM Accessories WHERE ID = 16")).toString(),
                  c.revision < 2.92 ? QStringLiteral("Address 16") : QStringLiteral("ACC 16"));
        if (c.revision < 2.92) {
            EXPECT_EQ(Value(QStringLiteral("SELECT Name FROM Accessories WHERE ID = 24")).toString(), QStringLiteral("Address 8"));
        }
        // One off-scene preset per zone of each unit with a model; -1 for the shade zone.
        EXPECT_EQ(Value(QStringLiteral("SELECT Count(*) FROM Presets WHERE SceneID = 17")).toInt(), 4);
        EXPECT_EQ(Value(QStringLiteral("SELECT Count(*) FROM Presets WHERE SceneID = 51")).toInt(), 4);
        EXPECT_EQ(Value(QStringLiteral("SELECT Intensity FROM Presets WHERE SceneID = 17 AND ZoneID = 4")).toInt(), -1);
        EXPECT_EQ(Value(QStringLiteral("SELECT Intensity FROM Presets WHERE SceneID = 17 AND ZoneID = 1")).toInt(), 0);
        EXPECT_EQ(Value(QStringLiteral("SELECT T24ModeScene FROM SysData")).toInt(), 15);
        EXPECT_EQ(Value(QStringLiteral("SELECT T24ModeTimer FROM SysData")).toInt(), 120);
        EXPECT_EQ(Value(QStringLiteral("SELECT T24ModeEnabled FROM SysData")).toInt(), 0);

        // Only the TAV row goes through these checks: its city must end up as catalog ids, with no
        // Name or TimeZone text fields left in the table.
        if (QLatin1String(c.fileType) == QLatin1String("TAV")) {
            EXPECT_FALSE(gProjectDB.HasTable(QStringLiteral("Scripts")));
            const jet::TableDef cities = gProjectDB.GetTableDef(QStringLiteral("Cities"));
            EXPECT_FALSE(cities.HasField(QStringLiteral("Name")));
            EXPECT_FALSE(cities.HasField(QStringLiteral("TimeZone")));
            // "Springfield, IL": the first catalog city containing the name.
            EXPECT_EQ(Value(QStringLiteral("SELECT ID FROM Cities")).toInt(), 1);
            EXPECT_EQ(Value(QStringLiteral("SELECT TimezoneID FROM Cities")).toInt(), 1);
            EXPECT_EQ(Value(QStringLiteral("SELECT Count(*) FROM Panels")).toInt(), 0);
        }
        // Closes the project before the next pass builds another file under the same name,
        // Old.tav.
        CloseProjectForExit();
    }
}

// A step that fails takes every step before it back, names where it stopped, and the file is not
// opened; the project that was open stays open.
TEST_F(ProjectTest, AFailedUpgradeRollsBackAndKeepsThePreviousProject) {
    const QString open = MakeProject(QStringLiteral("House.tav"));
    OpenQuietly(open);
    // Remembered so that the test can tell the same working copy is still in use after the failed
    // open, not a fresh copy of House.tav.
    const QString copy = gWorkCopyPath;

    const QString file = MakeProject(QStringLiteral("Rev2.tav"), QStringLiteral("KPX"), 2.0);
    {
        jet::Database db = jet::Workspace::Default().OpenDatabase(file);
        // The text has 13 characters and the upgraded CircuitNumber holds 8, so the value is
        // accepted at revision 2.0 and fails only when the upgrade reaches Dimmers.
        db.Execute(QStringLiteral("UPDATE Dimmers SET CircuitNumber = 'MUCH TOO LONG' WHERE Dimmer = 2"));
        db.Close();
    }
    {
        Prompts p;
        p.Open(file).Msg(QStringLiteral("table Dimmers, field CircuitNumber"));
        fOpen_Click();
        p.ExpectDone();
    }
    EXPECT_EQ(gProjectPath, open);
    EXPECT_EQ(gWorkCopyPath, copy);
    // The one copy left is House.tav's; the copy made for the failed open must have been removed.
    EXPECT_EQ(WorkingCopies().size(), 1);

    // On the database itself: the query made before the failing step is gone again.
    const QString scratch = Docs(QStringLiteral("scratch.tav"));
    QFile::copy(file, scratch);
    jet::Database db = jet::Workspace::Default().OpenDatabase(scratch);
    // Called directly because the failed open leaves no database to look into. The file itself is
    // still at revision 2.0, so its copy fails at the same step.
    const UpgradeResult result = UpgradeProjectDatabase(db, true);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.failure.table, QStringLiteral("Dimmers"));
    EXPECT_FALSE(db.HasQuery(QStringLiteral("KPXUnitsInSystem")));
    // ID3 is Boolean again and the revision is still 2.0, so the database describes itself
    // correctly and a later attempt starts from the beginning.
    EXPECT_EQ(db.GetTableDef(QStringLiteral("Buttons")).GetField(QStringLiteral("ID3")).Type(), jet::dbBoolean);
    EXPECT_FLOAT_EQ(db.Lookup(QStringLiteral("SELECT RevNumber FROM SysData")).toFloat(), 2.0f);
    db.Close();
}
