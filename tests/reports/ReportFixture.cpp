#include "ReportFixture.h"

#include "platform/resources.h"
#include "project/Catalogs.h"
#include "project/ProjectGlobals.h"
#include "shell/Globals.h"

#include <QFile>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

ReportProject::ReportProject() {
    resources::LoadStringTable(QStringLiteral(TAV_TEST_APP_DIR "/strings.txt"));
    savedAppPath_ = gAppPath;
    gAppPath = QStringLiteral(TAV_TEST_APP_DIR "/");
    path_ = dir_.File(QStringLiteral("report.tav"));
    EXPECT_TRUE(QFile::copy(QStringLiteral(TAV_TEST_APP_DIR "/mt_kpx.mdb"), path_));
    QFile(path_).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    db_ = ProjectWorkspace().OpenDatabase(path_);
    AttachCatalogTables(db_);
    WorkspaceTransaction tx;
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
    for (const auto& u : units) {
        Exec(QStringLiteral("UPDATE Units SET Type = ?, Name = ?, Zones = ?, Available = True, PLL = ?, ZoneOverride = ? WHERE ID = ?"),
             {u.type, QString::fromLatin1(u.name), u.type % 100, u.pll, u.mode, u.id});
        if (u.type / 100 % 5 != 0) continue;
        for (int z = 1; z <= u.type % 100; ++z) {
            const int zoneId = u.id * 100 + z;
            const int loadType = z == 2 ? 16 : z == 3 ? 99 : 1;
            Exec(QStringLiteral("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (?, ?, ?, ?, ?)"),
                 {zoneId, u.id, z, QStringLiteral("Zone %1").arg(z), loadType});
            for (int scene = 1; scene <= 17; ++scene) {
                const int value = scene == 17 ? 0 : (z == 2 ? 1 : scene == 2 ? -1 : 5 * scene + z);
                Exec(QStringLiteral("INSERT INTO Presets (SceneID, ZoneID, Intensity) VALUES (?, ?, ?)"),
                     {(u.id - 1) * 17 + scene, zoneId, value});
            }
        }
    }
    Exec(QStringLiteral("UPDATE Units SET ID2 = True, ID3 = True WHERE ID = 1"));
    Exec(QStringLiteral("UPDATE Scenes SET Fade = 60, Name = 'Evening' WHERE UnitID = 1 AND Scene = 2"));
    // Accessories: a four-button wallstation at 2, a shade interface at 17 (controller 1).
    Exec(QStringLiteral("UPDATE Accessories SET Type = 3, Function = 1, Name = 'Entrance' WHERE ID = 2"));
    Exec(QStringLiteral("UPDATE Accessories SET Type = 1, Function = 1, Name = 'Shades' WHERE ID = 17"));
    Exec(QStringLiteral("INSERT INTO Buttons (AccessoryID, Button, ID1, ID2) VALUES (2, -1, 255, 1)"));
    // Panels: 1 with three circuits, 2 with one; one circuit unassigned, one unknown load type.
    Exec(QStringLiteral("INSERT INTO Panels (ID, Address, CircuitCount, PanelName) VALUES (1, 1, 3, 'Stage left')"));
    Exec(QStringLiteral("INSERT INTO Panels (ID, Address, CircuitCount, PanelName) VALUES (2, 2, 1, 'Stage right')"));
    Exec(QStringLiteral("INSERT INTO Dimmers (Panel, Dimmer, LoadType, UnitID, ZoneID, CircuitNumber, CircuitName) VALUES "
                        "(1, 1, 1, 2, 211, '101', 'Front wash')"));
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
    Exec(QStringLiteral("INSERT INTO Calendars (Month, Day, Schedule) VALUES (12, 25, 2)"));
    Exec(QStringLiteral("INSERT INTO Calendars (Month, Day, Schedule) VALUES (1, 1, 3)"));
    Exec(QStringLiteral("INSERT INTO Calendars (Month, Day, Schedule) VALUES (5, 5, 7)"));
    Exec(QStringLiteral("DELETE FROM SuperSequence"));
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

ReportProject::~ReportProject() {
    try {
        db_.Close();
    } catch (...) {
    }
    gAppPath = savedAppPath_;
}

void ReportProject::Exec(const QString& sql, const jet::Params& params) { db_.Execute(sql, params); }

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

double Recording::LineHeight(double size, bool bold) const {
    return QFontMetricsF(reports::ReportFont(size, bold), const_cast<reports::RecordingCanvas&>(canvas).MetricsDevice()).height();
}

void Recording::Collect() {
    texts.clear();
    reports::ReportWriter columns(canvas);  // measures only
    for (const auto& op : canvas.ops) {
        if (op.kind != reports::DrawOp::Text) continue;
        const QFontMetricsF m(reports::ReportFont(op.size, op.bold, op.underline), canvas.MetricsDevice());
        columns.SetFontSize(op.size);
        texts.push_back({op.text, op.page, op.pos.x(), op.pos.y(), int(std::lround(op.pos.x() / columns.ColumnWidth())) + 1,
                         m.horizontalAdvance(op.text), m.height(), op.size, op.bold, op.underline});
    }
}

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

const RecordedText* Recording::OnLineAt(const RecordedText& t, int column) const {
    for (const auto& o : texts)
        if (o.page == t.page && std::abs(o.y - t.y) < 1.0 && o.column == column) return &o;
    return nullptr;
}

std::vector<RecordedText> Recording::LineOf(const RecordedText& t) const {
    std::vector<RecordedText> line;
    for (const auto& o : texts)
        if (o.page == t.page && std::abs(o.y - t.y) < 1.0) line.push_back(o);
    std::sort(line.begin(), line.end(), [](const RecordedText& a, const RecordedText& b) { return a.x < b.x; });
    return line;
}

QString Recording::Dump() const {
    QString s;
    for (const auto& t : texts)
        s += QStringLiteral("p%1 y%2 c%3 %4%5 '%6'\n").arg(t.page).arg(t.y, 0, 'f', 1).arg(t.column).arg(t.bold ? "B" : "")
                 .arg(t.underline ? "U" : "").arg(t.text);
    return s;
}
