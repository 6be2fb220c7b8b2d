/*
 * Builds a throwaway project database with known contents for report tests, and turns a recorded
 * drawing into text records that tests can search. Constructing a ReportProject copies the
 * template database, points the global gAppPath at the test directory and fills in a small
 * project. MakeLargest then optionally replaces that with one full of long names and full tables.
 * Context packs the open database with fixed settings for a report run, and SelectAll switches the
 * report's parts on. After drawing, Recording::Collect must run before the lookups, because they
 * read only the texts list it fills.
 */
#include "ReportFixture.h"

#include "app/Globals.h"
#include "platform/resources.h"
#include "project/Catalogs.h"
#include "project/ProjectGlobals.h"

#include <QFile>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

ReportProject::ReportProject() {
    resources::LoadStringTable(QStringLiteral(TAV_TEST_APP_DIR "/strings.txt"));
    // The old value has to be saved before the next line overwrites this global; the destructor
    // puts it back so that later tests see the path they had.
    savedAppPath_ = gAppPath;
    gAppPath = QStringLiteral(TAV_TEST_APP_DIR "/");
    path_ = dir_.File(QStringLiteral("report.tav"));
    EXPECT_TRUE(QFile::copy(QStringLiteral(TAV_TEST_APP_DIR "/mt_kpx.mdb"), path_));
    // QFile::copy passes on the permissions of the source, so a read-only template would give a
    // read-only copy and the updates below would fail. This must come before the database is
    // opened.
    QFile(path_).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    db_ = ProjectWorkspace().OpenDatabase(path_);
    AttachCatalogTables(db_);
    WorkspaceTransaction tx;
    // There is no WHERE clause, so the statement needs no key. The addresses go in as parameters,
    // which carries the line breaks of the first one into the field without putting them in the
    // SQL text.
    Exec(QStringLiteral("UPDATE SysData SET ProjName = 'Riverside Hall', Description = 'Main building', "
                        "LastModified = '3/4/2026 10:15', DesignBy = 'Ann Lee', DesignFor = 'Tom Ray', CompanyBy = 'Lumen Co', "
                        "CompanyFor = 'Riverside Ltd', AddressBy = ?, AddressFor = ?, T24ModeEnabled = 1, T24ModeScene = 15, "
                        "T24ModeTimer = 120"),
         {QStringLiteral("1 Main St\r\nSuite 4\r\nSpringfield"), QStringLiteral("9 River Rd")});
    // Unit 1: 8 zones, talks to 2 and 3; unit 2: 16 zones; unit 3: a unit without programming.
    const struct {
        int id, type;
        const char* name;
        int pll, mode;
    } units[] = {{1, 6508, "Lobby", 1, 3}, {2, 6516, "Ballroom", 0, 0}, {3, 6104, "Corridor", 0, 0}};
    // These are updates, not inserts: they rely on the template already having rows with IDs 1 to
    // 3, since an UPDATE that matches no row changes nothing. The last two digits of the type give
    // the zone count, so 6508 has 8 zones and 6516 has 16.
    for (const auto& u : units) {
        Exec(QStringLiteral("UPDATE Units SET Type = ?, Name = ?, Zones = ?, Available = True, PLL = ?, ZoneOverride = ? WHERE ID = ?"),
             {u.type, QString::fromLatin1(u.name), u.type % 100, u.pll, u.mode, u.id});
        // Only types whose hundreds part divides by 5 get zones and presets. 6508 gives 65, and 65
        // % 5 is 0; 6104 gives 61, and 61 % 5 is 1, so unit 3 stops here.
        if (u.type / 100 % 5 != 0) continue;
        for (int z = 1; z <= u.type % 100; ++z) {
            // Unit and zone are packed into one key: unit 2, zone 11 becomes 211. The Dimmers rows
            // below refer to zones by this number, so both must change together.
            const int zoneId = u.id * 100 + z;
            // Zones 2 and 3 get load types of their own, so that the zone list is not uniform; the
            // rest take type 1.
            const int loadType = z == 2 ? 16 : z == 3 ? 99 : 1;
            Exec(QStringLiteral("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (?, ?, ?, ?, ?)"),
                 {zoneId, u.id, z, QStringLiteral("Zone %1").arg(z), loadType});
            for (int scene = 1; scene <= 17; ++scene) {
                // The order of the tests matters. Scene 17 is 0 in all zones, then zone 2 is 1
                // even in scene 2, then scene 2 is -1. Other values tell scene and zone apart:
                // scene 3, zone 4 gives 19. The largest, scene 16 in zone 16, is 96 and so stays
                // below 100.
                const int value = scene == 17 ? 0 : (z == 2 ? 1 : scene == 2 ? -1 : 5 * scene + z);
                // Scene IDs run on through the units, 17 to each: unit 1 has 1 to 17 and unit 2
                // has 18 to 34.
                Exec(QStringLiteral("INSERT INTO Presets (SceneID, ZoneID, Intensity) VALUES (?, ?, ?)"),
                     {(u.id - 1) * 17 + scene, zoneId, value});
            }
        }
    }
    // Every unit talks to itself, as the set-up code always records it; unit 1 also to 2 and 3.
    Exec(QStringLiteral("UPDATE Units SET ID1 = True, ID2 = True, ID3 = True WHERE ID = 1"));
    Exec(QStringLiteral("UPDATE Units SET ID2 = True WHERE ID = 2"));
    Exec(QStringLiteral("UPDATE Units SET ID3 = True WHERE ID = 3"));
    Exec(QStringLiteral("UPDATE Scenes SET Fade = 60, Name = 'Evening' WHERE UnitID = 1 AND Scene = 2"));
    // Accessories: a four-button wallstation at 2, a shade interface at 17 (controller 1).
    Exec(QStringLiteral("UPDATE Accessories SET Type = 3, Function = 1, Name = 'Entrance' WHERE ID = 2"));
    Exec(QStringLiteral("UPDATE Accessories SET Type = 1, Function = 1, Name = 'Shades' WHERE ID = 17"));
    Exec(QStringLiteral("INSERT INTO Buttons (AccessoryID, Button, ID1, ID2) VALUES (2, -1, 255, 1)"));
    // Panels: 1 with three circuits, 2 with one; one circuit unassigned, one unknown load type.
    Exec(QStringLiteral("INSERT INTO Panels (ID, Address, CircuitCount, PanelName) VALUES (1, 1, 3, 'Stage left')"));
    // The circuit counts, 3 and 1, match the number of Dimmers rows inserted for each panel below.
    Exec(QStringLiteral("INSERT INTO Panels (ID, Address, CircuitCount, PanelName) VALUES (2, 2, 1, 'Stage right')"));
    // ZoneID 211 is zone 11 of unit 2, following the key formula used for Zones above.
    Exec(QStringLiteral("INSERT INTO Dimmers (Panel, Dimmer, LoadType, UnitID, ZoneID, CircuitNumber, CircuitName) VALUES "
                        "(1, 1, 1, 2, 211, '101', 'Front wash')"));
    // Zero for both UnitID and ZoneID makes this the unassigned circuit.
    Exec(QStringLiteral("INSERT INTO Dimmers (Panel, Dimmer, LoadType, UnitID, ZoneID, CircuitNumber, CircuitName) VALUES "
                        "(1, 2, 3, 0, 0, '', '')"));
    Exec(QStringLiteral("INSERT INTO Dimmers (Panel, Dimmer, LoadType, UnitID, ZoneID, CircuitNumber, CircuitName) VALUES "
                        "(1, 3, 42, 1, 103, '103', 'Back')"));
    Exec(QStringLiteral("INSERT INTO Dimmers (Panel, Dimmer, LoadType, UnitID, ZoneID, CircuitNumber, CircuitName) VALUES "
                        "(2, 1, 2, 1, 101, '201', 'Aisle')"));
    // Events: schedule 1 timed at 7:30 and 30 minutes before sunrise; schedule 2 at sunset.
    Exec(QStringLiteral("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (1, 1, 450, 0, 5, 5)"));
    Exec(QStringLiteral("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (2, 1, -30, 1, 0, 0)"));
    Exec(QStringLiteral("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (3, 2, 0, 3, 36, 3)"));
    Exec(QStringLiteral("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (4, 9, 0, 0, 1, 1)"));
    // Schedule 2 has an event above, while schedules 3 and 7 of the next two rows get none here,
    // so calendar days with and without inserted events both occur.
    Exec(QStringLiteral("INSERT INTO Calendars (Month, Day, Schedule) VALUES (12, 25, 2)"));
    Exec(QStringLiteral("INSERT INTO Calendars (Month, Day, Schedule) VALUES (1, 1, 3)"));
    Exec(QStringLiteral("INSERT INTO Calendars (Month, Day, Schedule) VALUES (5, 5, 7)"));
    // Clears the steps that come with the template, so that only the rows inserted below remain.
    Exec(QStringLiteral("DELETE FROM SuperSequence"));
    // The dwell values 59 and 60 in this row and the next lie on either side of a multiple of 60;
    // 150 further down is two and a half times 60.
    Exec(QStringLiteral("INSERT INTO SuperSequence (Event, Scene, Units, Dwell) VALUES (1, 0, 1, 59)"));
    Exec(QStringLiteral("INSERT INTO SuperSequence (Event, Scene, Units, Dwell) VALUES (2, 16, 0, 60)"));
    Exec(QStringLiteral("INSERT INTO SuperSequence (Event, Scene, Units, Dwell) VALUES (3, Null, 0, 0)"));
    Exec(QStringLiteral("INSERT INTO SuperSequence (Event, Scene, Units, Dwell) VALUES (5, 3, 5, 150)"));
    Exec(QStringLiteral("INSERT INTO SuperSequence (Event, Scene, Units, Dwell) VALUES (6, 17, 5, 150)"));
    Exec(QStringLiteral("INSERT INTO SuperSequence (Event, Scene, Units, Dwell) VALUES (61, 238, 0, 0)"));
    Exec(QStringLiteral("UPDATE SQ_Control SET Address = 5, Type = 0, START = 1, PAUSE = 0, RESUME = 2"));
    Exec(QStringLiteral("UPDATE Cities SET ID = 1, StateID = 1, Latitude = 326, Longitude = -855, TimezoneID = 13, "
                        "DLS_DeltaTime = 60, DLS_StartMonth = 3, DLS_StartMonthDay = -1, DLS_StartWeekDay = 1, DLS_StartTime = 120, "
                        "DLS_EndMonth = 11, DLS_EndMonthDay = 3, DLS_EndWeekDay = 7, DLS_EndTime = 90"));
    tx.Commit();
}

// Picks one of four name widths by address, so that neighbouring accessories differ. The first
// case is the widest, 32 letters W, and falls on addresses such as 4, 8 and 12. The second is 29
// or 30 characters for addresses of one or two digits, so its cut to 32 is only an upper bound.
QString AccessoryNameOfLargest(int address) {
    switch (address % 4) {
    case 0: return QString(32, QLatin1Char('W'));
    case 1: return QStringLiteral("Westminster Wing Entrance W %1").arg(address).left(32);
    case 2: return QStringLiteral("Foyer entrance east %1").arg(address);
    default: return QStringLiteral("Gallery %1").arg(address);
    }
}

// Works on the project the constructor has already filled. Tables whose rows are inserted here are
// emptied first; otherwise the small project's rows would mix with the new ones, and zone key 101,
// for example, would be used twice. SysData, Units, Scenes, Accessories and Cities keep their rows
// and are updated in place.
void ReportProject::MakeLargest() {
    WorkspaceTransaction tx;
    for (const char* table : {"Zones", "Presets", "Buttons", "Panels", "Dimmers", "Events", "Calendars", "SuperSequence"})
        Exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
    Exec(QStringLiteral("UPDATE SysData SET ProjName = ?, Description = ?, DesignBy = ?, DesignFor = ?, CompanyBy = ?, "
                        "CompanyFor = ?, AddressBy = ?, AddressFor = ?, T24ModeEnabled = 1, T24ModeScene = 16, T24ModeTimer = 150"),
         {QStringLiteral("Riverside Hall and Conference Centre, East Wing Renovation, Phase Two"),
          QStringLiteral("Main building, ballroom, conference rooms, foyer and the whole of the east wing with its galleries"),
          QStringLiteral("Annabel Wilhelmina Montgomery-Whitworth"), QStringLiteral("Maximilian Worthington-Wolstenholme"),
          QStringLiteral("Wolverhampton Lighting Design Partnership Limited"),
          QStringLiteral("Riverside Waterfront Hospitality Management Group"),
          QStringLiteral("Wellington House, Marlborough Wharf Business Park\r\nSuite 1400, Fourteenth Floor\r\n"
                         "Westminster Bridge Road\r\nLondon SW1A 2WW, United Kingdom"),
          QStringLiteral("Riverside Waterfront Conference and Events Centre\r\n1234 Mississippi Riverfront Boulevard\r\n"
                         "Minneapolis, MN 55401-2345")});
    // A 24-zone unit at A1 (A1 to A3), a 24-zone interface unit at A4 (A4 to A6), a 16-zone unit at
    // A7 (A7, A8); each talks to itself and the others.
    Exec(QStringLiteral("UPDATE Units SET Available = False, Type = 0, Zones = 0"));
    // The IDs are first addresses, at eight zones to an address: 24 zones take three, so the next
    // unit starts at 4, then at 7. A changed type or ID must keep these ranges apart. Each name is
    // exactly 32 characters long.
    const struct {
        int id, type;
        const char* name;
    } units[] = {{1, 6524, "Grand Ballroom North Wing Stages"}, {4, 8524, "Westminster Gallery Mezzanine WW"},
                 {7, 6516, "Wolverhampton Conference Suite W"}};
    const int loadTypes[] = {9, 12, 2, 3, 4, 5, 6, 7, 8, 16, 17, 99, 1, 0, 10, 11, 13};
    for (const auto& u : units) {
        Exec(QStringLiteral("UPDATE Units SET Type = ?, Name = ?, Zones = ?, Available = True, PLL = 1, ZoneOverride = 4, ID1 = True, "
                            "ID2 = False, ID3 = False, ID4 = True, ID5 = False, ID6 = False, ID7 = True, ID8 = False WHERE ID = ?"),
             {u.type, QString::fromLatin1(u.name), u.type % 100, u.id});
        // The full name would be 36 characters and is cut to 32. The fade cycles with the scene
        // number: scene 1 gets 59, scene 2 gets 60, scene 3 gets 75 and scene 4 gets 0.
        for (int scene = 1; scene <= 17; ++scene)
            Exec(QStringLiteral("UPDATE Scenes SET Name = ?, Fade = ? WHERE UnitID = ? AND Scene = ?"),
                 {QStringLiteral("U%1 S%2 Wedding reception, full stage").arg(u.id).arg(scene, 2, 10, QLatin1Char('0')).left(32),
                  QList<int>{0, 59, 60, 75}[scene % 4], u.id, scene});
        for (int z = 1; z <= u.type % 100; ++z) {
            const int zoneId = u.id * 100 + z;
            // Cycles through the 17 load types, so a 24-zone unit shows each of them and zone 18
            // starts again with the first. The 16-zone unit reaches all but the last, 13.
            const int loadType = loadTypes[(z - 1) % std::size(loadTypes)];
            Exec(QStringLiteral("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (?, ?, ?, ?, ?)"),
                 {zoneId, u.id, z, QStringLiteral("Z%1 Mezzanine Balcony West Wall WW").arg(z).left(32), loadType});
            for (int scene = 1; scene <= 17; ++scene) {
                // Load types 16 and 17 get small values, 0 to 2 and 0 to 5, and are tested first,
                // so scene 2 is -1 only for the others. The remainder by 101 keeps the rest within
                // 0 to 100: scene 14 gives 100 in zone 2 and wraps to 0 in zone 3.
                const int value = loadType == 16 ? scene % 3 : loadType == 17 ? scene % 6 : scene == 2 ? -1 : (7 * scene + z) % 101;
                Exec(QStringLiteral("INSERT INTO Presets (SceneID, ZoneID, Intensity) VALUES (?, ?, ?)"),
                     {(u.id - 1) * 17 + scene, zoneId, value});
            }
        }
    }
    // Every accessory address: wallstations 1 to 15, interfaces 17 to 24, with the widest models
    // and the longest function names; every button talks to every unit. The names: the widest the
    // field takes, a long one of words, and two that fit the Name column.
    const int remotes[] = {2, 14, 35, 3, 16, 18};
    const int interfaces[] = {5, 4, 1, 3};
    const int functions[] = {76, 78, 5, 16, 70, 21};
    for (int a = 1; a <= 24; ++a) {
        // Address 16 belongs to neither group, so its row stays as the template has it.
        if (a == 16) continue;
        // The remotes and functions lists both have six entries, so among the wallstations a model
        // always comes with the same function. The interfaces list has four, which mixes the pairs
        // from 17 on.
        const int type = a < 16 ? remotes[a % std::size(remotes)] : interfaces[a % std::size(interfaces)];
        Exec(QStringLiteral("UPDATE Accessories SET Type = ?, Function = ?, Name = ? WHERE ID = ?"),
             {type, functions[a % std::size(functions)], AccessoryNameOfLargest(a), a});
        for (int b : {-1, 1, 2, 3, 4, 5, 6})
            Exec(QStringLiteral("INSERT INTO Buttons (AccessoryID, Button, ID1, ID2, ID3, ID4, ID5, ID6, ID7, ID8) "
                                "VALUES (?, ?, 255, 255, 255, 255, 255, 255, 255, 255)"),
                 {a, b});
    }
    // 16 panels of 12 circuits, assigned over all three units, one unassigned, one unknown load type.
    for (int p = 1; p <= 16; ++p) {
        Exec(QStringLiteral("INSERT INTO Panels (ID, Address, CircuitCount, PanelName) VALUES (?, ?, 12, ?)"),
             {p, p, QStringLiteral("Panel %1 Westminster Mezzanine WW").arg(p).left(32)});
        for (int d = 1; d <= 12; ++d) {
            // Panel 1, circuit 2 gives 3 % 3 = 0, hence unit 1, and zone (12 + 2) % 24 + 1 = 15,
            // stored as 115. The divisor 16 or 24 is the unit's zone count, so an assigned circuit
            // refers to a zone inserted above.
            const int unit = QList<int>{1, 4, 7}[(p + d) % 3];
            const int zone = unit == 7 ? (p + d) % 16 + 1 : (p * 12 + d) % 24 + 1;
            const bool unassigned = d == 12;
            Exec(QStringLiteral("INSERT INTO Dimmers (Panel, Dimmer, LoadType, UnitID, ZoneID, CircuitNumber, CircuitName) VALUES "
                                "(?, ?, ?, ?, ?, ?, ?)"),
                 {p, d, d == 11 ? 42 : d % 9, unassigned ? 0 : unit, unassigned ? 0 : unit * 100 + zone,
                  QStringLiteral("WW-%1-%2").arg(p, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0')),
                  QStringLiteral("Wash WW Wall %1").arg(d).left(16)});
        }
    }
    // Events of every schedule with the longest command names and every unit.
    const int commands[] = {41, 40, 37, 36, 0, 16, 38, 39, 32, 33, 34, 35};
    // Every fourth event has a late time counted in minutes from midnight: event 4 gets 1439 - 4 =
    // 1435, or 23:55. The others get negative offsets that grow with the number, from -7 for event
    // 1 to -273 for event 39.
    for (int e = 1; e <= 40; ++e)
        Exec(QStringLiteral("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (?, ?, ?, ?, ?, 255)"),
             {e, e % 5, e % 4 == 0 ? 23 * 60 + 59 - e : -(e * 7), e % 4 == 0 ? 0 : e % 5, commands[e % std::size(commands)]});
    // Days stay within 1 to 28, so each date exists in its month. Rows 12 apart share a month but
    // differ in day, such as 4 and 12 February for rows 1 and 13, so no date occurs twice.
    for (int c = 1; c <= 20; ++c)
        Exec(QStringLiteral("INSERT INTO Calendars (Month, Day, Schedule) VALUES (?, ?, ?)"), {(c % 12) + 1, (c * 3) % 28 + 1, c % 5});
    // Scenes run from 0 to 16, and the dwell wraps below 3600: step 37 gives 3589 and step 38
    // gives 86.
    for (int step = 1; step <= 60; ++step)
        Exec(QStringLiteral("INSERT INTO SuperSequence (Event, Scene, Units, Dwell) VALUES (?, ?, 255, ?)"),
             {step, step % 17, step * 97 % 3600});
    Exec(QStringLiteral("INSERT INTO SuperSequence (Event, Scene, Units, Dwell) VALUES (61, 255, 0, 0)"));
    Exec(QStringLiteral("UPDATE SQ_Control SET Address = 5, Type = 0, START = 1, PAUSE = 2, RESUME = 3"));
    // The brackets keep ON from being read as an SQL keyword.
    Exec(QStringLiteral("UPDATE TC_Control SET Address = 6, Type = 1, [ON] = 1, [OFF] = 0"));
    // The longest place name of the cities catalog, in the longest time zone name.
    Exec(QStringLiteral("UPDATE Cities SET ID = 1335, StateID = 64, CountryID = 35, TimezoneID = 24, Latitude = -475, "
                        "Longitude = -1592, DLS_DeltaTime = 60, DLS_StartMonth = 9, DLS_StartMonthDay = -2, DLS_StartWeekDay = 4, "
                        "DLS_StartTime = 1439, DLS_EndMonth = 4, DLS_EndMonthDay = 2, DLS_EndWeekDay = 4, DLS_EndTime = 1380"));
    tx.Commit();
}

// An exception leaving a destructor would end the test program, so a failing Close is swallowed
// and gAppPath is restored either way. The body runs before the members are destroyed, so the
// database is closed before dir_ goes.
ReportProject::~ReportProject() {
    try {
        db_.Close();
    } catch (...) {
    }
    gAppPath = savedAppPath_;
}

void ReportProject::Exec(const QString& sql, const jet::Params& params) { db_.Execute(sql, params); }

// Locale, date and clock style are fixed here so that the expected report text does not depend on
// the machine or the day of the run.
reports::ReportContext ReportProject::Context() {
    reports::ReportContext ctx;
    ctx.db = db_;
    ctx.projectPath = path_;
    ctx.citiesPath = QStringLiteral(TAV_TEST_APP_DIR "/CITIES.MDB");
    ctx.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    ctx.today = QDate(2026, 12, 14);
    ctx.timeStyle.hour24 = true;
    ctx.modelStrip = QImage(QStringLiteral(TAV_TEST_APP_DIR "/models.png"));
    return ctx;
}

// Starts from a default selection, so whatever the caller had set is lost and options not named
// below keep their defaults. AnyAccessorySelected is set by hand because filling the array does
// not update it.
void SelectAll(reports::PrintSelection& ps) {
    ps = reports::PrintSelection();
    ps.OverviewSelected = ps.ProjectInfoOption = true;
    ps.UnitSelected.fill(true);
    ps.AccessorySelected.fill(true);
    ps.AnyAccessorySelected = true;
    ps.ScheduleFeatureSelected.fill(true);
    ps.PanelsSelected = true;
}

// Measures on the same device as Collect, so the result can be compared with the heights stored
// there. The cast is needed because canvas is const inside a const method.
double Recording::LineHeight(double size, bool bold) const {
    return QFontMetricsF(reports::ReportFont(size, bold), const_cast<reports::RecordingCanvas&>(canvas).MetricsDevice()).height();
}

// Rebuilds the list from scratch, so it can be called again after more drawing. Pointers obtained
// earlier from Find, Starting or OnLineAt are then no longer valid.
void Recording::Collect() {
    texts.clear();
    reports::ReportWriter columns(canvas);  // measures only
    for (const auto& op : canvas.ops) {
        if (op.kind != reports::DrawOp::Text) continue;
        const QFontMetricsF m(reports::ReportFont(op.size, op.bold, op.underline, op.stretch), canvas.MetricsDevice());
        // The column width is taken at the size of the text itself, so the size must be set before
        // the division below. Columns count from 1 and round to the nearest: with a width of 6, an
        // x of 11.9 gives column 3.
        columns.SetFontSize(op.size);
        texts.push_back({op.text, op.page, op.pos.x(), op.pos.y(), int(std::lround(op.pos.x() / columns.ColumnWidth())) + 1,
                         m.horizontalAdvance(op.text), m.height(), op.size, op.bold, op.underline, op.stretch});
    }
}

// Matches the whole text, in drawing order, with nth counting from 0. The && lets nth go down only
// on a match, so nth = 1 skips one match and returns the second; with too few matches the result
// is null.
const RecordedText* Recording::Find(const QString& text, int nth) const {
    for (const auto& t : texts)
        if (t.text == text && nth-- == 0) return &t;
    return nullptr;
}

const RecordedText* Recording::Starting(const QString& prefix, int nth) const {
    for (const auto& t : texts)
        if (t.text.startsWith(prefix) && nth-- == 0) return &t;
    return nullptr;
}

// Baselines less than 1.0 apart on the same page count as one line, which absorbs small rounding
// differences. The first match in drawing order wins, and it can be t itself if its own column is
// asked for.
const RecordedText* Recording::OnLineAt(const RecordedText& t, int column) const {
    for (const auto& o : texts)
        if (o.page == t.page && std::abs(o.y - t.y) < 1.0 && o.column == column) return &o;
    return nullptr;
}

// Uses the same line test as OnLineAt, but returns copies, which stay valid after another Collect.
// The sort is needed because texts holds drawing order, which need not run from left to right.
std::vector<RecordedText> Recording::LineOf(const RecordedText& t) const {
    std::vector<RecordedText> line;
    for (const auto& o : texts)
        if (o.page == t.page && std::abs(o.y - t.y) < 1.0) line.push_back(o);
    std::sort(line.begin(), line.end(), [](const RecordedText& a, const RecordedText& b) { return a.x < b.x; });
    return line;
}

QString Recording::Dump() const {
    QString s;
    // Gives one line per text for failure messages, such as p1 y72.0 c3 BU 'Lobby'. The text is
    // filled in last because a percent sign and digit inside it would otherwise be taken as a
    // placeholder by a later arg call.
    for (const auto& t : texts)
        s += QStringLiteral("p%1 y%2 c%3 %4%5 '%6'\n").arg(t.page).arg(t.y, 0, 'f', 1).arg(t.column).arg(t.bold ? "B" : "")
                 .arg(t.underline ? "U" : "").arg(t.text);
    return s;
}
