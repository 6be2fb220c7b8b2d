// A value reaches the device only as it is meant, whatever door it came in by. Every stored field's
// range and every kind's row count is stated once (project/FieldRanges.h); a project file changed
// with the engine itself, as anyone can change it, is checked against them at File > Open: what no
// editor shows (a row out of its place, a key twice, a row that refers to nothing, far more rows than
// the system holds) refuses the file in words naming the first items; a value out of its range opens,
// told in words, and the transfer refuses it in words before the device gets a byte.
//
// The cases come from the range table itself: each field's first value past its range on either side
// (and a value inside a catalog field's span that the catalog does not list), one test per table, so
// a new field or table gets its cases. These hold the doors to the table; the table itself is held
// against the device's fields as stated apart from it in FieldStatementsTest.cpp.
#include "FileValue.h"

#include "app/Globals.h"
#include "common/DevSim.h"
#include "common/Fixtures.h"
#include "common/PromptScript.h"
#include "common/KhrFile.h"
#include "common/TableRows.h"
#include "link/Devices.h"
#include "link/MainLink.h"
#include "link/SerialComm.h"
#include "platform/forms.h"
#include "platform/jet/jet.h"
#include "platform/ui.h"
#include "project/Catalogs.h"
#include "project/FieldRanges.h"
#include "project/HorariumImport.h"
#include "project/ProjectCheck.h"
#include "project/ProjectFiles.h"
#include "project/ProjectGlobals.h"
#include "project/ProjectPaths.h"
#include "setup/UnitAddressPlanner.h"
#include "transfer/Compil.h"
#include "transfer/TransferFlags.h"
#include "wizard/ProjectBuild.h"
#include "wizard/WhizModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

using tablerows::Craft;

// A project of every kind of row the program makes, each within what the system takes: two units
// (one of 16 zones on two addresses), their zones with a shade among them and every preset, a
// wallstation of four buttons, a keypad, an interface, a panel of eight circuits, timed and sun events,
// a calendar exception, a super-sequence step, both control wallstations and a daylight-saving rule.
void FillEveryKind(jet::Database db) {
    const auto exec = [&](const QString& sql) { db.Execute(sql); };
    exec("UPDATE Units SET Type = 6508, Zones = 8, Name = 'Hall' WHERE ID = 1");
    exec("UPDATE Units SET Type = 7516, Zones = 16, Name = 'Stage', Address = '2,3' WHERE ID = 2");
    exec("UPDATE Units SET Type = -1, Available = False WHERE ID = 3");
    int id = 0;
    for (int z = 1; z <= 8; ++z)
        exec(QStringLiteral("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (%1, 1, %2, 'ZONE %2', 1)").arg(++id).arg(z));
    for (int z = 1; z <= 16; ++z)
        exec(QStringLiteral("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (%1, 2, %2, 'ZONE %2', %3)")
                 .arg(++id).arg(z).arg(z == 16 ? 16 : 1));
    exec("INSERT INTO Presets (SceneID, ZoneID, Intensity) SELECT Scenes.ID, Zones.ID, 50 FROM Scenes INNER JOIN Zones ON "
         "Scenes.UnitID = Zones.UnitID");
    exec("UPDATE Accessories SET Type = 1, [Function] = 1 WHERE ID = 1");
    exec("INSERT INTO Buttons (AccessoryID, Button, ID1) VALUES (1, -1, 255)");
    exec("UPDATE Accessories SET Type = 3, [Function] = 12, ID1 = True WHERE ID = 3");
    for (int b = 1; b <= 4; ++b) exec(QStringLiteral("INSERT INTO Buttons (AccessoryID, Button, ID1, ID2) VALUES (3, %1, 255, 3)").arg(b));
    exec("UPDATE Accessories SET Type = 1, [Function] = 80 WHERE ID = 17");
    for (int b = 1; b <= 2; ++b) exec(QStringLiteral("INSERT INTO Buttons (AccessoryID, Button, ID1) VALUES (17, %1, 1)").arg(b));
    exec("INSERT INTO Panels (ID, Address, CircuitCount, PanelName) VALUES (1, 1, 8, 'PANEL 1')");
    for (int c = 1; c <= 8; ++c)
        exec(QStringLiteral("INSERT INTO Dimmers (Panel, Dimmer, LoadType, UnitID, ZoneID) VALUES (1, %1, 1, 1, %1)").arg(c));
    exec("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (1, 1, 450, 0, 5, 1)");
    exec("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (1, 1, -30, 1, 0, 2)");
    exec("INSERT INTO Calendars ([Month], [Day], Schedule) VALUES (12, 25, 3)");
    exec("UPDATE SuperSequence SET Scene = 3, Units = 1, Dwell = 60 WHERE Event = 1");
    exec("UPDATE SQ_Control SET Address = 3, Type = 1, START = 1, PAUSE = 2, RESUME = 3");
    exec("UPDATE TC_Control SET Address = 3, Type = 1, [ON] = 4, [OFF] = 5");
    exec("UPDATE Cities SET Latitude = 407, Longitude = -741, Reference = -75, DLS_DeltaTime = 60, DLS_StartMonth = 3, "
         "DLS_EndMonth = 11, DLS_StartMonthDay = 2, DLS_EndMonthDay = -1, DLS_StartWeekDay = 1, DLS_EndWeekDay = 1, "
         "DLS_StartTime = 120, DLS_EndTime = 120");
    exec("UPDATE SysData SET T24ModeEnabled = 1, T24ModeScene = 15, T24ModeTimer = 120");
}

// The numbers a field of the engine's type can hold at all.
struct TypeBounds {
    qint64 least = LLONG_MIN, most = LLONG_MAX;
};
TypeBounds BoundsOf(int type) {
    switch (type) {
    case jet::dbByte: return {0, 255};
    case jet::dbInteger: return {-32768, 32767};
    case jet::dbLong: return {INT_MIN, INT_MAX};
    default: return {};
    }
}

// A catalog list as the checks read it.
QSet<int> CatalogList(jet::Database db, fields::List list) {
    static const QMap<fields::List, const char*> sql{
        {fields::List::ZoneLoadTypes, "SELECT SetValue FROM LoadTypes"},
        {fields::List::CircuitLoadTypes, "SELECT LoadTypeNumber FROM CSLoadType"},
        {fields::List::UnitModels, "SELECT ID FROM Korvans"},
        {fields::List::WallstationModels, "SELECT ID FROM Remotes"},
        {fields::List::InterfaceModels, "SELECT ID FROM Interfaces"},
        {fields::List::Functions, "SELECT ID FROM Functions"}};
    QSet<int> values;
    jet::Recordset rs = db.OpenRecordset(QString::fromLatin1(sql.value(list)), jet::dbOpenSnapshot);
    for (; !rs.AtEOF(); rs.MoveNext()) values.insert(vb::NzInt(rs.Fields(0).Value()));
    return values;
}

// One crafted value and what the program is to say of it.
struct PastCase {
    const fields::Range* range;
    qint64 value;
    bool pastItsType;  // the engine's own field cannot hold it
};

// A value of the field `when` names that picks the entry's rows.
int Picking(const fields::When& when) {
    switch (when.test) {
    case fields::Test::Equal: return when.value;
    case fields::Test::NotEqual:
    case fields::Test::Above: return when.value + 1;
    case fields::Test::Below: return when.value - 1;
    case fields::Test::Always: break;
    }
    return 0;
}
QString WhereSql(const fields::When& when) {
    const QString field = QStringLiteral("[%1]").arg(Name(when.field));
    switch (when.test) {
    case fields::Test::Equal: return QStringLiteral("%1 = %2").arg(field).arg(when.value);
    case fields::Test::NotEqual: return QStringLiteral("%1 <> %2").arg(field).arg(when.value);
    case fields::Test::Below: return QStringLiteral("%1 < %2").arg(field).arg(when.value);
    case fields::Test::Above: return QStringLiteral("%1 > %2").arg(field).arg(when.value);
    case fields::Test::Always: break;
    }
    return QStringLiteral("1");
}

// The tables the ranges name, in their order.
std::vector<std::string> RangeTables() {
    std::vector<std::string> tables;
    for (const fields::Range& r : fields::All())
        if (tables.empty() || tables.back() != r.table) tables.emplace_back(r.table);
    return tables;
}

// A finding a message names more than once (its findings stand one a line, or apart by "; "), or "".
QString NamedTwice(const QString& message) {
    QSet<QString> seen;
    for (const QString& line : message.split(QRegularExpression(QStringLiteral("\n|; ")), Qt::SkipEmptyParts)) {
        if (seen.contains(line)) return line;
        seen.insert(line);
    }
    return QString();
}

class ValueDoors : public ::testing::Test {
protected:
    void SetUp() override {
        app_ = std::make_unique<TempProgramFolder>();
        if (!UseProgramFolder(*app_)) GTEST_SKIP() << "the build made no data files";
        gWorkDir = work_.Path() + QLatin1Char('/');
        iniBefore_ = gIniPath;
        gIniPath = winDir_.WinDir() + QStringLiteral("/tavinor.ini");
        ResetProjectState();
        base_ = docs_.File(QStringLiteral("base.tav"));
        ASSERT_TRUE(QFile::copy(app_->File(QStringLiteral("mt_kpx.mdb")), base_));
        QFile(base_).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        jet::Database db = ProjectWorkspace().OpenDatabase(base_);
        {
            WorkspaceTransaction tx;
            FillEveryKind(db);
            tx.Commit();
        }
        // What the checks judge the base by: nothing, so each case's finding is its own.
        ASSERT_TRUE(AttachCatalogTables(db));
        const fields::Findings base = fields::CheckProject(db, fields::Door::Open);
        ASSERT_TRUE(base.Clean()) << base.Named(false, 20).toStdString();
        for (fields::List list : {fields::List::ZoneLoadTypes, fields::List::CircuitLoadTypes, fields::List::UnitModels,
                                  fields::List::WallstationModels, fields::List::InterfaceModels, fields::List::Functions})
            lists_[int(list)] = CatalogList(db, list);
        for (const jet::TableDef& t : db.TableDefs()) {
            if (t.IsLinked()) continue;
            for (const jet::Field& f : t.Fields()) types_[t.Name().toLower() + '.' + f.Name().toLower()] = f.Type();
        }
        DetachCatalogTables(db);
        db.Close();
    }
    void TearDown() override {
        ResetProjectState();
        forms::Forms::DestroyAll();
        FlushDeletes();
        gDeviceKind = 0;
        gIniPath = iniBefore_;  // its folder goes with the test
        ui::SetMousePointer(ui::vbDefault);
    }

    // The file as a copy of the base project, crafted.
    QString Crafted(const QString& sql) {
        const QString file = docs_.File(QStringLiteral("crafted.tav"));
        QFile::remove(file);
        EXPECT_TRUE(QFile::copy(base_, file));
        QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        if (!sql.isEmpty()) EXPECT_GE(Craft(file, sql), 0);
        return file;
    }

    // The cases of a table: each of its fields' first value past the range on either side, and for a
    // catalog's field the first value inside its span that the catalog does not list.
    std::vector<PastCase> CasesOf(const std::string& table) const {
        std::vector<PastCase> cases;
        for (const fields::Range& r : fields::All()) {
            if (r.table != table || r.kind != fields::Kind::Number) continue;
            const TypeBounds type = BoundsOf(types_.value(Name(r.table).toLower() + '.' + Name(r.field).toLower()));
            std::vector<qint64> values{qint64(r.span.least) - 1, qint64(r.span.most) + 1};
            if (r.step > 1) values.push_back(r.span.least + 1);
            if (r.list != fields::List::None) {
                for (int v = r.span.least; v <= r.span.most; ++v)
                    if (!lists_[int(r.list)].contains(v) && !r.also.Holds(v)) {
                        values.push_back(v);
                        break;
                    }
            }
            for (qint64 v : values) {
                const bool taken = v >= INT_MIN && v <= INT_MAX &&
                                   (r.list == fields::List::None ? r.Takes(int(v)) : r.also.Holds(int(v)) || lists_[int(r.list)].contains(int(v)));
                if (taken) continue;
                cases.push_back({&r, v, v < type.least || v > type.most});
            }
        }
        return cases;
    }

    // The SQL that puts the case's value in a row its entry holds for; the rows that refer to that
    // row by the field follow it, as the program's own writers keep them.
    static QString CaseSql(const PastCase& c, const QString& pickedRow) {
        const fields::Range& r = *c.range;
        const QString table = Name(r.table), field = Name(r.field);
        QString sql;
        for (const fields::Reference& ref : fields::kReferences)
            if (fields::SameName(ref.toTable, r.table) && fields::SameName(ref.toField, r.field))
                sql += QStringLiteral("UPDATE [%1] SET [%2] = %3 WHERE [%2] = (SELECT [%4] FROM [%5] WHERE rowid = %6); ")
                           .arg(Name(ref.table), Name(ref.field))
                           .arg(c.value)
                           .arg(field, table, pickedRow);
        return sql + QStringLiteral("UPDATE [%1] SET [%2] = %3 WHERE rowid = %4").arg(table, field).arg(c.value).arg(pickedRow);
    }
    // The first row the case's entry holds for.
    static QString PickedRow(const PastCase& c) {
        const fields::Range& r = *c.range;
        return QStringLiteral("(SELECT rowid FROM [%1] WHERE %2 ORDER BY rowid LIMIT 1)")
            .arg(Name(r.table), r.when.test == fields::Test::Always ? QStringLiteral("1") : WhereSql(r.when));
    }

    // The reference a case's field is, where its value must name a row of another table.
    static const fields::Reference* ReferenceOf(const PastCase& c) {
        for (const fields::Reference& ref : fields::kReferences)
            if (!ref.zeroNone && fields::SameName(ref.table, c.range->table) && fields::SameName(ref.field, c.range->field)) return &ref;
        return nullptr;
    }
    // Whether the case refuses the file: a value that places its row, one that names no row, one its
    // field cannot hold where the empty field it leaves would be read as a value.
    static bool Refuses(const PastCase& c) { return c.range->placesRow || ReferenceOf(c) || (c.pastItsType && c.range->empty); }

    // The words the program is to say of the case at the open: its row, its field and its value as the
    // file held it.
    static QString Words(const PastCase& c) {
        if (!c.range->placesRow && ReferenceOf(c))
            return QStringLiteral("%1 %2 is none of the project's %3").arg(Name(c.range->what)).arg(c.value).arg(Name(ReferenceOf(c)->toWhat));
        return QStringLiteral("%1 %2 is none the system %3")
            .arg(Name(c.range->what))
            .arg(c.value)
            .arg(c.range->list == fields::List::None ? QStringLiteral("takes") : QStringLiteral("knows"));
    }
    // What the transfer says of it: a value its field cannot hold is in the project as empty.
    static QString SentWords(const PastCase& c) {
        return c.pastItsType ? QStringLiteral("its %1 is empty").arg(Name(c.range->what)) : Words(c);
    }

    // Opens the file through File > Open's door. A refusal names the file and the words; a value to
    // mend opens, told, and the transfer then refuses it in words before the link: the device gets
    // nothing.
    void OpensAsMeant(const QString& file, const QString& words, bool refused, DevSim& sim, QString sentWords = QString()) {
        if (sentWords.isEmpty()) sentWords = words;
        ToldPrompts told;
        const OpenOutcome outcome = OpenProjectFile(file);
        if (refused) {
            EXPECT_EQ(outcome, OpenOutcome::Rejected) << told.All().toStdString();
            ASSERT_EQ(told.Texts().size(), 1) << told.All().toStdString();
            EXPECT_TRUE(told.Texts()[0].contains(QLatin1String("is damaged and was not opened"))) << told.All().toStdString();
            EXPECT_TRUE(told.Texts()[0].contains(words)) << words.toStdString() << " not in " << told.All().toStdString();
            EXPECT_EQ(NamedTwice(told.Texts()[0]), QString()) << told.All().toStdString();
            EXPECT_TRUE(gProjectDB.IsNothing()) << "a refused file became the open project";
            return;
        }
        ASSERT_EQ(outcome, OpenOutcome::Opened) << told.All().toStdString();
        ASSERT_EQ(told.Texts().size(), 1) << told.All().toStdString();
        EXPECT_TRUE(told.Texts()[0].contains(words)) << words.toStdString() << " not in " << told.All().toStdString();
        EXPECT_EQ(NamedTwice(told.Texts()[0]), QString()) << told.All().toStdString();
        EXPECT_TRUE(told.Texts()[0].contains(QLatin1String("nothing of the project is transferred"))) << told.All().toStdString();
        told.Clear();
        // The transfer, as its window runs it with everything chosen, against the simulator.
        sim.PointTelnet();
        gDeviceKind = kDeviceInterface;
        gPartialTransfer = false;
        gProgramFileName = gProgramUnitNames = gProgramPowerPanels = true;
        gProgramUnit.fill(true);
        gProgramAccessory.fill(true);
        gProgramTimeFeatures.fill(true);
        auto* form = forms::Forms::Get<Compil>(QStringLiteral("Compil"));
        form->Show();
        EXPECT_EQ(form->LastOutcome(), "values do not fit");
        ASSERT_EQ(told.Texts().size(), 1) << told.All().toStdString();
        EXPECT_TRUE(told.Texts()[0].startsWith(QLatin1String("The project is not transferred"))) << told.All().toStdString();
        EXPECT_TRUE(told.Texts()[0].contains(sentWords)) << sentWords.toStdString() << " not in " << told.All().toStdString();
        EXPECT_EQ(NamedTwice(told.Texts()[0]), QString()) << told.All().toStdString();
        forms::Forms::DestroyAll();
        FlushDeletes();
        sim.Settle();
        EXPECT_EQ(sim.Received(), QStringList()) << "the device got commands of a project not mended";
    }

    std::unique_ptr<TempProgramFolder> app_;
    TempDir work_, docs_;
    TempWinDir winDir_;
    QString base_;
    QString iniBefore_;
    QSet<int> lists_[7];
    QHash<QString, int> types_;
};

// A schedule of more events than the device holds is one the transfer handles itself (it tells the
// schedule and sends its first 60): the open loads it untold, and no door refuses it or tells it. A
// file is refused for its events only past what a project keeps, before a row of them is read.
TEST_F(ValueDoors, MoreEventsInAScheduleThanTheDeviceHoldsAreNoFinding) {
    const QString file = Crafted(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
        "INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) SELECT i, 1 + i % 4, i % 1440, 0, 1, 1 FROM n"));
    {
        ToldPrompts told;
        EXPECT_EQ(OpenProjectFile(file), OpenOutcome::Opened) << told.All().toStdString();
        EXPECT_EQ(told.Texts(), QStringList());
    }
    for (const fields::Door door : fields::kDoors)
        EXPECT_TRUE(fields::CheckProject(gProjectDB, door).Clean()) << fields::DoorName(door) << ": "
                                                                    << fields::CheckProject(gProjectDB, door).Named(false).toStdString();
    ResetProjectState();
    const QString far = Crafted(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30001) "
        "INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) SELECT i, i % 5, i % 1440, 0, 1, 1 FROM n"));
    {
        ToldPrompts told;
        EXPECT_EQ(OpenProjectFile(far), OpenOutcome::Rejected);
        ASSERT_EQ(told.Texts().size(), 1) << told.All().toStdString();
        EXPECT_TRUE(told.Texts()[0].contains(QLatin1String("30003 events, far more than the 30000 a project keeps")))
            << told.All().toStdString();
    }
    ResetProjectState();
}

// ---- The table itself ------------------------------------------------------------------------

// Every field of every table of the template has its range, and every range names a field there: a
// field added to the schema without one fails here.
TEST_F(ValueDoors, EveryStoredFieldHasItsRange) {
    QSet<QString> named;
    for (const fields::Range& r : fields::All()) {
        const QString key = Name(r.table).toLower() + '.' + Name(r.field).toLower();
        named.insert(key);
        EXPECT_TRUE(types_.contains(key)) << "a range of a field the schema does not have: " << key.toStdString();
        if (r.kind != fields::Kind::Number) continue;
        EXPECT_FALSE(r.what.empty()) << key.toStdString();
        EXPECT_FALSE(r.span.Empty()) << key.toStdString();
        const TypeBounds type = BoundsOf(types_.value(key));
        EXPECT_TRUE(r.span.least >= type.least && r.span.most <= type.most) << key.toStdString() << ": past what the field holds";
    }
    for (auto it = types_.constBegin(); it != types_.constEnd(); ++it)
        EXPECT_TRUE(named.contains(it.key())) << "no range for " << it.key().toStdString();
    for (const fields::Count& c : fields::kCounts)
        EXPECT_TRUE(std::any_of(types_.keyBegin(), types_.keyEnd(), [&](const QString& k) { return k.startsWith(Name(c.table).toLower() + '.'); }))
            << "a count of a table the schema does not have: " << c.table;
    for (const std::string& table : RangeTables())
        EXPECT_NE(fields::CountOf(table), nullptr) << "no row count for " << table;
}

// ---- Each field's first value past its range -----------------------------------------------------

class PastItsRange : public ValueDoors, public ::testing::WithParamInterface<std::string> {};

TEST_P(PastItsRange, IsRefusedOrToldAndNeverSent) {
    DevSim sim;
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    const std::vector<PastCase> cases = CasesOf(GetParam());
    ASSERT_FALSE(cases.empty());
    for (const PastCase& c : cases) {
        const QString sql = CaseSql(c, PickedRow(c));
        SCOPED_TRACE(sql.toStdString());
        const QString file = docs_.File(QStringLiteral("crafted.tav"));
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(base_, file));
        QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        int changed = Craft(file, sql);
        if (changed == 0 && c.range->when.test != fields::Test::Always) {
            // No row the entry holds for (a table of one row): the first row is made one.
            const QString first = QStringLiteral("(SELECT min(rowid) FROM [%1])").arg(Name(c.range->table));
            changed = Craft(file, QStringLiteral("UPDATE [%1] SET [%2] = %3 WHERE rowid = %4; ")
                                          .arg(Name(c.range->table), Name(c.range->when.field))
                                          .arg(Picking(c.range->when))
                                          .arg(first) +
                                      CaseSql(c, first));
        }
        ASSERT_EQ(changed, 1) << "no row to craft";
        OpensAsMeant(file, Words(c), Refuses(c), sim, SentWords(c));
        ResetProjectState();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryTable, PastItsRange, ::testing::ValuesIn(RangeTables()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '_', 'x');
                             return name;
                         });

// ---- The values that were sent wrapped, and the rows the editors cannot make ------------------------

// Each value a project file was found to carry to the device wrapped, and each row no editor makes:
// the values open, told in words, and are never sent; the rows refuse the file.
TEST_F(ValueDoors, WhatWasSentWrappedIsToldAndNeverSentAndWhatNoEditorMakesIsRefused) {
    DevSim sim;
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    struct Case {
        const char* sql;
        const char* words;
        bool refused;
        const char* sent = nullptr;  // what the transfer says, where it says other words than the open
    };
    const Case cases[] = {
        {"UPDATE Weekmap SET SUNDAY = 257", "the week map: schedule 257 is none the system takes (0 to 4)", false},
        {"UPDATE SysData SET T24ModeScene = 271", "after-hours scene 271 is none the system takes (0 to 16)", false},
        {"UPDATE SQ_Control SET Address = 257", "wallstation address 257 is none the system takes (0 to 16)", false},
        {"UPDATE SuperSequence SET Units = 256 WHERE Event = 1", "super-sequence step 1: unit set 256 is none", false},
        {"UPDATE SuperSequence SET Dwell = -1 WHERE Event = 1", "super-sequence step 1: hold time -1 is none", false},
        {"UPDATE Cities SET DLS_StartTime = -1", "the location: time of day -1 is none the system takes (0 to 1439)", false},
        {"UPDATE Cities SET DLS_StartMonth = 13", "the location: month 13 is none the system takes (1 to 12)", false},
        {"UPDATE Events SET [Time] = 300 WHERE Type = 1", "sun event 1: offset before sunrise 300 is none the system takes (-120 to 0)", false},
        // An offset whose sign is not its kind's: the device would get the other side of the sun event.
        {"UPDATE Events SET [Time] = 93 WHERE Type = 1", "sun event 1: offset before sunrise 93 is none the system takes (-120 to 0)", false},
        {"UPDATE Events SET Type = 2, [Time] = -93 WHERE Type = 1", "sun event 1: offset after sunrise -93 is none the system takes (0 to 120)", false},
        {"UPDATE Events SET Type = 3, [Time] = 5 WHERE Type = 1", "sun event 1: offset before sunset 5 is none the system takes (-120 to 0)", false},
        {"UPDATE Events SET Type = 4, [Time] = -120 WHERE Type = 1", "sun event 1: offset after sunset -120 is none the system takes (0 to 120)", false},
        {"UPDATE Events SET [Time] = -300 WHERE Type = 0", "timed event 1: time of day -300 is none", false},
        {"UPDATE Events SET [Time] = 1500 WHERE Type = 0", "timed event 1: time of day 1500 is none", false},
        {"UPDATE Scenes SET Fade = -1 WHERE ID = 1", "unit 1, scene 1: fade -1 is none the system takes (0 to 119)", false},
        {"UPDATE Scenes SET Fade = -5 WHERE ID = 1", "unit 1, scene 1: fade -5 is none", false},
        {"UPDATE Zones SET Loadtype = 256 WHERE ID = 7", "unit 1, zone 7: load type 256 is none the system knows", false},
        {"UPDATE Zones SET Loadtype = -9 WHERE ID = 7", "unit 1, zone 7: load type -9 is none the system knows", false},
        {"UPDATE Units SET ZoneOverride = 256 WHERE ID = 1", "unit 1: temporary mode 256 is none the system takes (0 to 4)", false},
        {"UPDATE Presets SET Intensity = -7 WHERE SceneID = 1 AND ZoneID = 1", "unit 1, scene 1, zone 1: level -7 is none", false},
        {"UPDATE Presets SET Intensity = 250 WHERE SceneID = 1 AND ZoneID = 1", "unit 1, scene 1, zone 1: level 250 is none", false},
        {"UPDATE Dimmers SET Panel = 256 WHERE Dimmer = 1", "panel 256, circuit 1: panel 256 is none of the project's power panels", true},
        {"UPDATE Zones SET Zone = -3 WHERE ID = 3", "unit 1, zone -3: zone number -3 is none the system takes (1 to 24)", true},
        // A zone past its unit's model's zones, or of a unit without a model: no editor lists it.
        {"INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (100, 1, 9, 'ZONE 9', 1)", "unit 1, zone 9: the unit's model has 8 zones",
         true},
        {"INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (100, 4, 1, 'ZONE 1', 1)", "unit 4, zone 1: the unit has no model, so no zones",
         true},
        {"INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (100, 1, 7, 'ZONE 7', 1)", "unit 1, zone 7: it is there twice", true},
        {"DELETE FROM Units", "what no project holds: 0 control units where every project holds 8", true},
        {"WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 100999) "
         "INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) SELECT i % 60000 - 30000, 1, 9, 'Z', 1 FROM n",
         "what no project holds: 100024 zones, far more than the 64 the system holds", true},
        // Refused for its count alone: nothing of the table is read, so no row is named for referring to it.
        {"WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 30999) "
         "INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) SELECT i, 1, 9, 'Z', 1 FROM n",
         "was not opened: it holds what no project holds: 30024 zones, far more than the 64 the system holds.", true},
        // A schedule of more events than the device holds opens untold (the transfer sends its first
        // 60); past what a project keeps in a schedule it is refused.
        {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6001) "
         "INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) SELECT i, 2, i % 1440, 0, 1, 1 FROM n",
         "the Weekend schedule: it holds 6001 events, far more than the 6000 a project keeps in one", true},
        // A value of the wrong kind is named by its row and field: told where an editor mends it,
        // refused where it places its row or where the empty field it leaves would read as a value.
        {"UPDATE Scenes SET Fade = 'slow' WHERE ID = 1", "unit 1, scene 1: its fade is \"slow\", no number the system takes", false,
         "unit 1, scene 1: its fade is empty"},
        {"UPDATE Scenes SET Fade = 1.5 WHERE ID = 1", "unit 1, scene 1: fade 1.5 is no whole number the system takes", false},
        {"UPDATE Scenes SET Name = X'00' WHERE ID = 1", "its table Scenes holds values the program does not allow", true},
        {"UPDATE Events SET [Time] = 600.5 WHERE Type = 0", "timed event 1: time of day 600.5 is no whole number the system takes", false},
        {"UPDATE Zones SET Zone = 'abc' WHERE ID = 3", "unit 1, zone abc: its zone number is \"abc\", no number the system takes", true},
        {"UPDATE Zones SET Zone = 2.5 WHERE ID = 3", "unit 1, zone 2.5: zone number 2.5 is no whole number the system takes", true},
        {"UPDATE Presets SET ZoneID = 1.5 WHERE ZoneID = 3; UPDATE Dimmers SET ZoneID = 1.5 WHERE ZoneID = 3; "
         "UPDATE Zones SET ID = 1.5 WHERE ID = 3",
         "unit 1, zone 3: zone key 1.5 is no whole number the system takes", true},
        {"UPDATE Presets SET Intensity = 'full' WHERE SceneID = 1 AND ZoneID = 1",
         "unit 1, scene 1, zone 1: its level is \"full\", no number the system takes", true},
        // What no editor makes across rows.
        {"UPDATE Units SET Type = 6508, Available = True WHERE ID = 3",
         "unit 3: its address is one of unit 2's, whose model takes addresses 2 to 3", true},
        {"UPDATE Units SET Type = 7524 WHERE ID = 1", "unit 2: its address is one of unit 1's, whose model takes addresses 1 to 3", true},
        {"UPDATE Dimmers SET ZoneID = 9 WHERE Dimmer = 1", "panel 1, circuit 1: it is wired to unit 1, and its zone is one of unit 2's",
         false},
        {"UPDATE Dimmers SET UnitID = 0 WHERE Dimmer = 2", "panel 1, circuit 2: it is wired to no unit, and its zone is one of unit 1's",
         false},
        // A unit an event's set names that the project has no unit at: no editor lists it, and the
        // device would get it; told, and never sent.
        {"UPDATE Events SET DeviceID = 128 WHERE Type = 0",
         "timed event 1: its unit set 128 names unit 8, and the project has no unit there (take that unit out of it)", false},
        {"UPDATE SuperSequence SET Units = 9 WHERE Event = 1",
         "super-sequence step 1: its unit set 9 names unit 4, and the project has no unit there (take that unit out of it)", false},
        {"UPDATE Events SET DeviceID = 206 WHERE Type = 1", "sun event 1: its unit set 206 names units 4, 7 and 8, and the project has no unit there (take those units out of it)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const QString file = Crafted(QString::fromLatin1(c.sql));
        WorkDeadline deadline(std::string("opening a file where ") + c.sql);
        OpensAsMeant(file, QString::fromLatin1(c.words), c.refused, sim, c.sent ? QString::fromLatin1(c.sent) : QString());
        ResetProjectState();
    }
}

// A file of far more rows than any project is refused by its count before a row of it is read:
// the verdict is the count's, in its words, however little work the machine allows the open (here
// far less than reading the rows takes, and the count alone names what the file holds).
TEST_F(ValueDoors, ARowCountIsJudgedBeforeTheRowsAreRead) {
    const QString file = Crafted(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
        "INSERT INTO Presets (SceneID, ZoneID, Intensity) SELECT 1, 1, 50 FROM n; "
        "WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 100999) "
        "INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) SELECT i % 60000 - 30000, 1, 9, 'Z', 1 FROM n"));
    ToldPrompts told;
    {
        // Far fewer of the engine's steps than a copy of the rows takes; the time and bytes as the
        // open's own.
        jet::WorkBound little({1'000'000, jet::WorkBound::kFileFromOutside.cpuMs * 100, jet::WorkBound::kFileFromOutside.rowBytes});
        EXPECT_EQ(OpenProjectFile(file), OpenOutcome::Rejected);
    }
    ASSERT_EQ(told.Texts().size(), 1) << told.All().toStdString();
    EXPECT_TRUE(told.Texts()[0].endsWith(QLatin1String(
        " is damaged and was not opened: it holds what no project holds: 100024 zones, far more than the 64 the system holds; "
        "100408 presets, far more than the 1088 the system holds.")))
        << told.All().toStdString();
}

// A check that refuses a table for its count names nothing else of it: the rows that refer to its
// rows are not named for it (a preset's zone key that the table holds is no fault).
TEST_F(ValueDoors, ACountRefusalNamesOnlyTrueItems) {
    jet::Database db = ProjectWorkspace().OpenDatabase(Crafted(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 30999) "
        "INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) SELECT i, 1, 9, 'Z', 1 FROM n")));
    ASSERT_TRUE(AttachCatalogTables(db));
    const fields::Findings found = fields::CheckProject(db, fields::Door::Open);
    DetachCatalogTables(db);
    db.Close();
    EXPECT_EQ(found.Named(false, 50), QStringLiteral("30024 zones, far more than the 64 the system holds"));
}

// A schedule, like a table, is counted before any of its events is read: one far past what a project
// keeps in a schedule refuses the project by its count alone, at every door, however its events would
// be judged (here each holds a time of day no clock has), and nothing else of them is named.
TEST_F(ValueDoors, AScheduleIsCountedBeforeItsEventsAreRead) {
    jet::Database db = ProjectWorkspace().OpenDatabase(Crafted(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
        "INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) SELECT i, 2, 1500, 0, 1, 1 FROM n")));
    ASSERT_TRUE(AttachCatalogTables(db));
    for (const fields::Door door : fields::kDoors) {
        SCOPED_TRACE(fields::DoorName(door));
        const fields::Findings found = fields::CheckProject(db, door);
        EXPECT_EQ(found.Named(false, 50).toStdString(), "the Weekend schedule: it holds 20000 events, far more than the 6000 a project keeps in one");
        EXPECT_TRUE(found.Refused());
    }
    DetachCatalogTables(db);
    db.Close();
}

// What a project keeps, every schedule at the most events a project keeps in one (6000, as the README
// says) and every event with a value to mend: the file opens, told, and the transfer refuses it in
// words; telling each of them is the program's own work, which no bound on reading a file measures.
TEST_F(ValueDoors, EveryScheduleAtWhatAProjectKeepsOpensTold) {
    DevSim sim;
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    const QString file = Crafted(QStringLiteral(
        "DELETE FROM Events; WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 29999) "
        "INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) SELECT i / 5 + 1, i % 5, 1500, 0, 1, 1 FROM n"));
    {
        jet::Database db = ProjectWorkspace().OpenDatabase(file);
        EXPECT_EQ(db.Lookup(QStringLiteral("SELECT Count(*) FROM (SELECT Schedule FROM Events GROUP BY Schedule HAVING Count(*) = 6000)")).toInt(), 5);
        db.Close();
    }
    WorkDeadline deadline("opening a project of five schedules of 6000 events");
    const QString words = QStringLiteral("time of day 1500 is none the system takes (0 to 1439)");
    OpensAsMeant(file, words + QStringLiteral("\n(and 29997 more)"), false, sim, words);
}

// A unit's address is read at any value it may hold, up to past what a number holds, and told once,
// by its range: the addresses its model takes are counted on from an address in range alone. A
// super-sequence command is sent with every unit whatever its set holds, so its set names none.
TEST_F(ValueDoors, ValuesAtTheEdgesAreJudgedOnce) {
    const auto findings = [&](const QString& sql) {
        jet::Database db = ProjectWorkspace().OpenDatabase(Crafted(sql));
        EXPECT_TRUE(AttachCatalogTables(db));
        const QString named = fields::CheckProject(db, fields::Door::Open).Named(false, 1000);
        DetachCatalogTables(db);
        db.Close();
        return named;
    };
    for (const char* id : {"9", "2147483647", "2147483648", "1e308", "-2147483648"}) {
        SCOPED_TRACE(id);
        const QString named = findings(QStringLiteral("UPDATE Units SET ID = %1 WHERE ID = 2").arg(QLatin1String(id)));
        EXPECT_TRUE(named.contains(QLatin1String("unit address"))) << named.toStdString();
        EXPECT_FALSE(named.contains(QLatin1String("addresses, past the last address"))) << named.toStdString();
        // Named once, by its own row: the rows that name the unit (its zones, its scenes, a set of
        // units) are not told again for it.
        EXPECT_EQ(named.count(QLatin1Char('\n')), 0) << named.toStdString();
        EXPECT_FALSE(named.contains(QLatin1String("none of the project's units"))) << named.toStdString();
    }
    // An event of no schedule is named as the row it is, never as an event of the schedule an
    // empty field would read as.
    const QString noSchedule = findings(QStringLiteral("UPDATE Events SET Schedule = NULL WHERE rowid = (SELECT min(rowid) FROM Events)"));
    EXPECT_TRUE(noSchedule.contains(QLatin1String(", of no schedule: its schedule is empty"))) << noSchedule.toStdString();
    EXPECT_FALSE(noSchedule.contains(QLatin1String("schedule, "))) << noSchedule.toStdString();
    EXPECT_EQ(findings(QStringLiteral("UPDATE Events SET CommandID = 36, DeviceID = 128 WHERE Type = 0")), QString());
    EXPECT_EQ(findings(QStringLiteral("UPDATE Events SET CommandID = 37, DeviceID = 255 WHERE Type = 1")), QString());
}

// A user's file kept with a write-ahead log is read with nothing written beside it, by every door that
// reads it where it stands (File > Open, File > Import): the log and index the engine would make for
// a reader go nowhere. Beside the project while it is open stands its lock file alone.
TEST_F(ValueDoors, AReadWritesNothingBesideTheUsersFile) {
    QDir folder(docs_.Path());
    const auto beside = [&] { return folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name); };
    const auto keptWithLog = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) && f.read(20).mid(18, 2) == QByteArray("\x02\x02", 2);
    };
    const QString file = Crafted(QStringLiteral("PRAGMA journal_mode = WAL"));
    ASSERT_TRUE(keptWithLog(file));
    const QStringList before = beside();
    {
        PromptScript script;
        ASSERT_EQ(OpenProjectFile(file), OpenOutcome::Opened);
    }
    QStringList withLock = QStringList(before) << QFileInfo(ProjectLockPath(file)).fileName();
    withLock.sort();
    EXPECT_EQ(beside(), withLock) << "beside the opened project";
    ResetProjectState();
    EXPECT_EQ(beside(), before);

    const QString khr = docs_.File(QStringLiteral("Logged.khr"));
    BuildKhrFile(khr);
    ASSERT_GE(Craft(khr, QStringLiteral("PRAGMA journal_mode = WAL")), 0);
    ASSERT_TRUE(keptWithLog(khr));
    const QStringList withKhr = beside();
    {
        // (Its event without a script is told.)
        PromptScript script;
        script.FileOpen(khr).MsgBox(QStringLiteral("holds values the system does not take"));
        fImport_Click();
    }
    EXPECT_FALSE(gProjectDB.IsNothing());
    EXPECT_EQ(beside(), withKhr) << "beside the imported file";
}

// Whatever the open lets through in a text field the editors write back unchanged: bytes a file
// holds there go in as the text everything reads them as, held to the field's rules as that (a name
// of one zero byte, which reads as a zero-length text, refuses the file; bytes that read as a text
// open). Every text field of the table, each crafted in its table's first row.
TEST_F(ValueDoors, WhatTheOpenLetsThroughIsWrittenBackUnchanged) {
    int opened = 0, refused = 0;
    std::vector<std::pair<QString, QString>> textFields;
    for (const fields::Range& r : fields::All())
        if (r.kind == fields::Kind::Text) textFields.emplace_back(Name(r.table), Name(r.field));
    const auto craft = [&](const QString& file, const QString& table, const QString& field, const char* bytes) {
        return Craft(file, QStringLiteral("UPDATE [%1] SET [%2] = %3 WHERE rowid = (SELECT min(rowid) FROM [%1])").arg(table, field, QLatin1String(bytes)));
    };
    // As an editor writes a row back: the value as it reads it, set again.
    const auto writeBack = [](const QString& table, const QString& field) {
        try {
            jet::Recordset rs = gProjectDB.OpenRecordset(table, jet::dbOpenDynaset);
            ASSERT_FALSE(rs.AtEOF());
            const QString read = vb::NzStr(rs.Value(field));
            rs.Edit();
            rs.SetValue(field, read);
            rs.Update();
            rs.Close();
        } catch (const vb::Error& e) {
            ADD_FAILURE() << "written back unchanged, refused: " << e.Description().toStdString();
        }
    };
    const QString file = docs_.File(QStringLiteral("crafted.tav"));
    const auto fresh = [&] {
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(base_, file));
        QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    };
    // The fields the open let through with the value before: likely to go through together with the
    // next one, in one open.
    std::vector<std::pair<QString, QString>> letThrough;
    for (const char* bytes : {"X'00'", "X'0041'", "X'414243'"}) {
        std::vector<std::pair<QString, QString>> alone = textFields, through;
        // Those fields crafted with the value in one file: where the open lets all of them through,
        // each is written back in that open. Where it does not, and for every other field, each is
        // tried in a file of its own, the open telling each.
        if (!letThrough.empty()) {
            fresh();
            ASSERT_FALSE(HasFatalFailure());
            std::vector<std::pair<QString, QString>> crafted;
            for (const auto& [table, field] : letThrough)
                if (craft(file, table, field, bytes) == 1) crafted.emplace_back(table, field);
            ToldPrompts told;
            if (OpenProjectFile(file) == OpenOutcome::Opened) {
                for (const auto& [table, field] : crafted) {
                    SCOPED_TRACE(QStringLiteral("%1.%2 = %3, with other fields alike").arg(table, field, QLatin1String(bytes)).toStdString());
                    writeBack(table, field);
                    ++opened;
                    through.emplace_back(table, field);
                    alone.erase(std::find(alone.begin(), alone.end(), std::make_pair(table, field)));
                }
            }
            ResetProjectState();
        }
        for (const auto& [table, field] : alone) {
            SCOPED_TRACE(QStringLiteral("%1.%2 = %3").arg(table, field, QLatin1String(bytes)).toStdString());
            fresh();
            ASSERT_FALSE(HasFatalFailure());
            if (craft(file, table, field, bytes) != 1) continue;  // a table the base holds no row of
            ToldPrompts told;
            const OpenOutcome outcome = OpenProjectFile(file);
            if (outcome != OpenOutcome::Opened) {
                EXPECT_EQ(outcome, OpenOutcome::Rejected) << told.All().toStdString();
                EXPECT_TRUE(gProjectDB.IsNothing());
                ++refused;
                ResetProjectState();
                continue;
            }
            ++opened;
            through.emplace_back(table, field);
            writeBack(table, field);
            ResetProjectState();
        }
        letThrough = through;
    }
    EXPECT_GT(opened, 0);
    EXPECT_GT(refused, 0);
}

// A unit's zone count (shown in the unit grid, sent nowhere, written with the model by every writer)
// that is not its model's is brought in step where the project comes in, without a word: a unit list
// that did not write it left most projects holding 0 or a former model's count. The unit list writes
// it with each model it gives a unit. The counts are the catalog's models'.
TEST_F(ValueDoors, AZoneCountOtherThanItsModelsIsBroughtInStep) {
    const QString file = Crafted(QStringLiteral("UPDATE Units SET Zones = 24 WHERE ID = 1; UPDATE Units SET Zones = 0 WHERE ID = 2"));
    {
        PromptScript script;
        ASSERT_EQ(OpenProjectFile(file), OpenOutcome::Opened);
    }
    const auto zones = [](int unit) { return vb::NzInt(gProjectDB.Lookup(QStringLiteral("SELECT Zones FROM Units WHERE ID = %1").arg(unit))); };
    EXPECT_EQ(zones(1), fields::ModelZones(6508));
    EXPECT_EQ(zones(2), fields::ModelZones(7516));
    EXPECT_EQ(fields::WhyNotSent(gProjectDB, fields::Door::TransferRun), QString());
    ChangeUnitModel(gProjectDB, 1, 6504, UnitListKind::Programmable, nullptr, {});
    EXPECT_EQ(zones(1), fields::ModelZones(6504));
}

// ---- Every door ------------------------------------------------------------------------------------

// Every door a project passes where it is judged, each walked with a value the system does not take
// (a scene's fade one past the longest): a way in tells it (the wizard, which made the project
// itself, refuses it), a way to the device sends nothing of it. The rows are the doors' own list: a
// door added there without its row here fails.
TEST_F(ValueDoors, EveryDoorJudgesTheProjectItPasses) {
    DevSim sim;
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointTelnet();
    const QString words = QStringLiteral("unit 1, scene 1: fade 120 is none the system takes (0 to 119)");
    const QString crafted = Crafted(QStringLiteral("UPDATE Scenes SET Fade = 120 WHERE ID = 1"));
    const auto openQuietly = [&] {
        ToldPrompts told;
        ASSERT_EQ(OpenProjectFile(crafted), OpenOutcome::Opened) << told.All().toStdString();
        ASSERT_FALSE(fields::CheckProject(gProjectDB, fields::Door::Open).Clean());
    };
    // Nothing of the project reached the device.
    const auto nothingSent = [&] {
        sim.Settle();
        EXPECT_EQ(sim.Received(), QStringList()) << "the device got commands of a project not mended";
    };
    const auto chooseEverything = [] {
        gDeviceKind = kDeviceInterface;
        gPartialTransfer = false;
        gProgramFileName = gProgramUnitNames = gProgramPowerPanels = true;
        gProgramUnit.fill(true);
        gProgramAccessory.fill(true);
        gProgramTimeFeatures.fill(true);
    };
    using fields::Door;
    std::map<Door, std::function<void()>> rows;
    rows[Door::Open] = [&] {
        PromptScript script;
        script.MsgBox(words);
        EXPECT_EQ(OpenProjectFile(crafted), OpenOutcome::Opened);
        EXPECT_FALSE(gProjectDB.IsNothing());
    };
    rows[Door::LeftCopy] = [&] {
        // As a run that ended without closing it leaves its working copy.
        ASSERT_TRUE(QFile::copy(crafted, gWorkDir + QStringLiteral("~tav4321.tmp")));
        PromptScript script;
        script.MsgBox(QStringLiteral("Unsaved changes to a new project that was never saved"), ui::vbYes).MsgBox(words);
        EXPECT_TRUE(OfferLeftWorkingCopies());
        EXPECT_FALSE(gProjectDB.IsNothing());
    };
    rows[Door::Import] = [&] {
        const QString khr = docs_.File(QStringLiteral("Door.khr"));
        KhrOptions whole;
        whole.eventWithoutScript = false;
        BuildKhrFile(khr, whole);
        ASSERT_EQ(Craft(khr, QStringLiteral("UPDATE Scripts SET [Time] = 1440 WHERE [index] = 10")), 1);
        PromptScript script;
        script.FileOpen(khr).MsgBox(QStringLiteral("timed event 1: time of day 1440 is none the system takes (0 to 1439)"));
        fImport_Click();
        EXPECT_FALSE(gProjectDB.IsNothing());
    };
    rows[Door::Wizard] = [&] {
        // Answers no page lets the user give: the build makes what the system does not take, and the
        // check of what it made refuses it before it replaces anything.
        gWizardAnswers.Reset();
        gWizardAnswers.WantsScenes = vb::True;
        gWizardAnswers.UnitZones[1] = 25;
        gProjectType = 0;
        PromptScript script;
        script.MsgBox(QStringLiteral("zone count 25 is none the system takes (0 to 24)"));
        EXPECT_FALSE(CreateProjectFromWizard());
        EXPECT_TRUE(gProjectDB.IsNothing());
        // A finding that any other way in only tells (a model the catalog does not list, which the
        // unit list mends) refuses the wizard's project too: it made the project itself.
        gWizardAnswers.Reset();
        gWizardAnswers.WantsScenes = vb::True;
        gWizardAnswers.UnitZones[1] = 7;
        script.MsgBox(QStringLiteral("unit 1: model 7507 is none the system knows"));
        EXPECT_FALSE(CreateProjectFromWizard());
        EXPECT_TRUE(gProjectDB.IsNothing());
        gWizardAnswers.Reset();
    };
    rows[Door::TransferCommand] = [&] {
        openQuietly();
        chooseEverything();
        PromptScript script;
        script.MsgBox(words);
        pTransfer_Click();
        nothingSent();
    };
    rows[Door::TransferRun] = [&] {
        openQuietly();
        chooseEverything();
        PromptScript script;
        script.MsgBox(words);
        auto* form = forms::Forms::Get<Compil>(QStringLiteral("Compil"));
        form->Show();
        EXPECT_EQ(form->LastOutcome(), "values do not fit");
        forms::Forms::DestroyAll();
        FlushDeletes();
        nothingSent();
    };
    for (const Door door : fields::kDoors) {
        SCOPED_TRACE(fields::DoorName(door));
        const auto row = rows.find(door);
        if (row == rows.end()) {
            ADD_FAILURE() << "no row walks the door " << fields::DoorName(door);
            continue;
        }
        row->second();
        ResetProjectState();
        forms::Forms::DestroyAll();
        FlushDeletes();
    }
    EXPECT_EQ(rows.size(), std::size(fields::kDoors)) << "a row of a door the list does not have";
}

// A table the program does not know, whatever it holds, neither refuses the file nor comes into the
// project: the file opens, the table is named, and the saved file does not keep it.
TEST_F(ValueDoors, ATableTheProgramDoesNotKnowIsLeftOutAndNamed) {
    const QString file = Crafted(QStringLiteral("CREATE TABLE Pad (v TEXT); INSERT INTO Pad VALUES (printf('%.*c', 100000, 'x'));"));
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("held tables the program does not know (Pad): they are no part of the project"));
        ASSERT_EQ(OpenProjectFile(file), OpenOutcome::Opened);
    }
    EXPECT_FALSE(gProjectDB.HasTable(QStringLiteral("Pad")));
    EXPECT_EQ(fields::WhyNotSent(gProjectDB, fields::Door::TransferRun), QString());
    ASSERT_TRUE(SaveProjectCommand());
    EXPECT_FALSE(FileValue(file, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'Pad'")).toBool());
}

// File > Import is a door too: a time-clock file's event at a time no day has is told and never sent,
// a date it holds twice refuses it.
TEST_F(ValueDoors, AnImportedFileIsCheckedAsAnOpenedOneIs) {
    const QString khr = docs_.File(QStringLiteral("Old.khr"));
    struct Case {
        const char* sql;
        const char* words;
        bool refused;
    };
    const Case cases[] = {
        {"UPDATE Scripts SET [Time] = 1500 WHERE [index] = 10", "the Weekday schedule, timed event 1: time of day 1500 is none", false},
        {"INSERT INTO Calendars VALUES (1, 12, 25, 1)", "the calendar's 25 December: it is there twice", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        KhrOptions whole;
        whole.eventWithoutScript = false;
        BuildKhrFile(khr, whole);
        ASSERT_EQ(Craft(khr, QString::fromLatin1(c.sql)), 1);
        {
            PromptScript script;
            script.FileOpen(khr).MsgBox(QString::fromLatin1(c.words));
            fImport_Click();
        }
        EXPECT_EQ(gProjectDB.IsNothing(), c.refused);
        if (!c.refused) {
            const QString why = fields::WhyNotSent(gProjectDB, fields::Door::TransferRun);
            EXPECT_TRUE(why.contains(QLatin1String(c.words))) << why.toStdString();
        }
        ResetProjectState();
    }
    // Its events counted before a row of them is read: far more than any project holds refuse it in
    // the count's words, however little work the machine allows (far less than reading them takes).
    KhrOptions whole;
    BuildKhrFile(khr, whole);
    ASSERT_GT(Craft(khr, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                                        "INSERT INTO Events SELECT i % 30000, 10, 1 FROM n")),
              0);
    {
        PromptScript script;
        script.FileOpen(khr).MsgBox(QStringLiteral("It is damaged: it holds what no project holds: 100003 events, far more than the 30000 a "
                                                   "project keeps."));
        jet::WorkBound little({1'000'000, jet::WorkBound::kFileFromOutside.cpuMs * 100, jet::WorkBound::kFileFromOutside.rowBytes});
        fImport_Click();
    }
    EXPECT_TRUE(gProjectDB.IsNothing());
}

// Every table File > Import reads is counted before a row of it is read: far more rows of any of
// them refuse the file by their count, in the words of every door's count refusal, however little
// work the machine allows (far less than reading them takes), never as taking too long to read.
// (As many rows as keep the file of the widest table within the size of any project.)
TEST_F(ValueDoors, EveryTableOfAnImportedFileIsCountedBeforeItIsRead) {
    const QString khr = docs_.File(QStringLiteral("Many.khr"));
    for (const QString& table : KhrTables()) {
        SCOPED_TRACE(table.toStdString());
        BuildKhrFile(khr);
        const int before = FileValue(khr, QStringLiteral("SELECT count(*) FROM [%1]").arg(table)).toInt();
        ASSERT_GT(before, 0) << "the file holds no row to copy";
        constexpr int kMany = 30000;
        ASSERT_EQ(Craft(khr, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                                            "INSERT INTO [%1] SELECT t.* FROM (SELECT * FROM [%1] LIMIT 1) AS t, n")
                                 .arg(table)
                                 .arg(kMany)),
                  kMany);
        {
            PromptScript script;
            script.FileOpen(khr).MsgBox(QStringLiteral("It is damaged: it holds what no project holds: %1 ").arg(before + kMany));
            jet::WorkBound little({1'000'000, jet::WorkBound::kFileFromOutside.cpuMs * 100, jet::WorkBound::kFileFromOutside.rowBytes});
            fImport_Click();
        }
        EXPECT_TRUE(gProjectDB.IsNothing());
        ResetProjectState();
    }
}

}  // namespace
