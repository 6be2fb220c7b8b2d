// The read-back window against the device simulator: a project transferred by the compile window and
// read back on the same simulator gives back what was sent; the save dialog cancelled; edit mode.
#include "ReadBackFixture.h"

#include "app/Globals.h"
#include "app/MainWindowServices.h"
#include "common/DevSim.h"
#include "common/PromptScript.h"
#include "horarium/binding/HorariumLibrary.h"
#include "link/Devices.h"
#include "link/MainLink.h"
#include "link/Protocol.h"
#include "link/SerialComm.h"
#include "platform/forms.h"
#include "platform/profile.h"
#include "project/Catalogs.h"
#include "project/ProjectCheck.h"
#include "project/ProjectGlobals.h"
#include "readback/DeCompil.h"
#include "readback/PanelReadBack.h"
#include "readback/frmPnlPower.h"
#include "scenes/LevelCodes.h"
#include "transfer/Compil.h"
#include "transfer/ImageBlocks.h"
#include "transfer/MemoryMap.h"
#include "transfer/TransferFlags.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QComboBox>
#include <QJsonArray>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <sqlite3.h>
#include <sys/stat.h>

using namespace transfer;

namespace {

// A system of one control unit at address 1 with eight zones.
QJsonObject OneUnitOfEightZones() {
    QJsonObject state = DevSim::DefaultState();
    state["units"] = QJsonArray{QJsonObject{{"address", 1}, {"family", 65}, {"zones", 8}}};
    return state;
}

// The same unit with one of its fields as given.
QJsonObject OneUnitOfEightZones(const char* field, const QJsonValue& value) {
    QJsonObject state = OneUnitOfEightZones();
    QJsonObject unit = state["units"].toArray().at(0).toObject();
    unit[field] = value;
    state["units"] = QJsonArray{unit};
    return state;
}

class DecompileRunTest : public readback_test::ReadBackTest {
protected:
    void SetUp() override {
        ReadBackTest::SetUp();
        winDir_ = std::make_unique<TempWinDir>();
        gAppPath = QStringLiteral(TAV_TEST_APP_DIR "/");
        AttachCatalogTables(db_);
        gWorkDir = dir_->Path() + QStringLiteral("/work/");
        gIniPath = dir_->File(QStringLiteral("tavinor.ini"));
        horarium::HorariumLibrary::Program().SetFolder(QStringLiteral(TAV_TEST_APP_DIR));
        InitLevelTable();
        gProjectDB = db_;
        gProjectPath = QStringLiteral("/jobs/Hall.tav");
        // What an earlier test located is no part of this one's system (a time clock's read-back
        // reads the units its link located).
        gLocatedUnits = {};
        gLocatedAccessories = {};
        gLinkDropped = 0;
        gLinkBusy = 0;
        CommunicationDelay = 1;
        ComputeLinkTimeouts();
        gPartialTransfer = false;
        gProgramFileName = gProgramUnitNames = gProgramPowerPanels = true;
        gProgramUnit.fill(true);
        gProgramAccessory.fill(false);
        gProgramTimeFeatures.fill(true);
        // Unit 1: eight zones, presets 0..99, unaffected and 100 (sent as 99).
        Exec("UPDATE Units SET Type=6508, Zones=8, Name='Main hall' WHERE ID=1");
        for (int z = 1; z <= 8; ++z) {
            Exec(QStringLiteral("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (%1, 1, %1, 'Zone %1', %2)")
                     .arg(z).arg(z == 3 ? 2 : 1));
            Exec(QStringLiteral("INSERT INTO Presets (SceneID, ZoneID, Intensity) SELECT ID, %1, (ID * 7 + %1 * 3) MOD 100 "
                                "FROM Scenes WHERE UnitID = 1").arg(z));
        }
        Exec("UPDATE Presets SET Intensity = -1 WHERE ZoneID = 8");
        Exec("UPDATE Presets SET Intensity = 0 WHERE SceneID = 17");  // the off scene: all off
        // Every time-clock feature.
        Exec("DELETE * FROM Calendars");
        Exec("INSERT INTO Calendars (Month, Day, Schedule) VALUES (12, 25, 3)");
        Exec("INSERT INTO Calendars (Month, Day, Schedule) VALUES (2, 29, 4)");
        Exec("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (1, 1, 450, 0, 5, 1)");
        Exec("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (2, 1, -20, 1, 3, 1)");
        Exec("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (3, 2, 30, 4, 40, 1)");
        Exec("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (4, 3, 1200, 0, 41, 1)");
        Exec("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (5, 4, 60, 0, 36, 0)");
        Exec("UPDATE SuperSequence SET Scene=3, Units=1, Dwell=60 WHERE Event=1");
        Exec("UPDATE SuperSequence SET Scene=5, Units=1, Dwell=400 WHERE Event=2");
        Exec("UPDATE SuperSequence SET Scene=238 WHERE Event=61");
        Exec("UPDATE Weekmap SET Sunday=3, Monday=1, Tuesday=1, Wednesday=1, Thursday=1, Friday=2, Saturday=4");
        Exec("UPDATE SQ_Control SET Address=2, Type=1, START=1, PAUSE=3, RESUME=5");
        Exec("UPDATE TC_Control SET Address=6, Type=0, [ON]=2, [OFF]=1");
        Exec("UPDATE SysData SET T24ModeEnabled=1, T24ModeScene=12, T24ModeTimer=30, LastModified='12/14/2026 11:00:00'");
        Exec("UPDATE Cities SET ID=512, StateID=14, CountryID=1, TimezoneID=7, Latitude=407, Longitude=-741, "
             "Reference=-75, DLS_StartMonth=3, DLS_EndMonth=11, DLS_StartMonthDay=2, DLS_EndMonthDay=1, "
             "DLS_StartWeekDay=1, DLS_EndWeekDay=1, DLS_StartTime=120, DLS_EndTime=120, DLS_DeltaTime=60");
    }
    void TearDown() override {
        if (LinkIsOpen()) CloseComm(Link::Instance().SerialPort());
        forms::Forms::DestroyAll();
        FlushDeletes();
        gProjectDB = jet::Database();
        gDeviceKind = 0;
        gLinkDropped = 0;
        gOnline = 0;
        gLocatedUnits = {};
        gLocatedAccessories = {};
        winDir_.reset();
        ReadBackTest::TearDown();
    }
    void Transfer() {
        PromptScript prompts;
        prompts.MsgBox("Do you want to go to Online Mode?", ui::vbNo);
        auto* form = forms::Forms::Get<Compil>(QStringLiteral("Compil"));
        form->Show();
        ASSERT_EQ(form->LastOutcome(), "complete");
    }
    DeCompil* ReadBack() {
        auto* form = forms::Forms::Get<DeCompil>(QStringLiteral("DeCompil"));
        form->Show();
        return form;
    }
    // A read-back of an interface device (in monitor mode) into `target`, No to the power panels and
    // Yes to Edit Mode, where the new project's open tells `told`. The prompts seen.
    std::vector<ui::Prompt> ReadBackToEditMode(const QString& target, const QString& told) {
        gDeviceKind = kDeviceInterface;
        gOnline = vb::True;
        PromptScript prompts;
        prompts.FileSave(target)
            .MsgBox("Do you wish to decompile power panel data?", ui::vbNo)
            .MsgBox("Do you want to go to Edit Mode?", ui::vbYes)
            .MsgBox(told);
        ReadBack();
        return prompts.Seen();
    }
    // A read-back of an interface device into `target`, where the save dialog proposes `proposed`;
    // No to the power panels and to edit mode, and the given notices in between. The prompts seen.
    std::vector<ui::Prompt> ReadBackInto(const QString& target, const QString& proposed, const QStringList& notices = {}) {
        PromptScript prompts;
        prompts.FileSave(target, proposed).MsgBox("Do you wish to decompile power panel data?", ui::vbNo);
        for (const QString& notice : notices) prompts.MsgBox(notice);
        prompts.MsgBox("Do you want to go to Edit Mode?", ui::vbNo);
        EXPECT_EQ(ReadBack()->LastOutcome(), "complete");
        return prompts.Seen();
    }
    QList<BlockImage> Build(jet::Database& db) {
        const SunFunction sun = LibrarySun(horarium::HorariumLibrary::Program());
        bool superBuilt = false;
        const QString revision = QStringLiteral(":V\r\n:v 04 02 10 \r\nOK\r\n");
        QList<BlockImage> images{BuildScheduleBlocks(db, true), BuildSuperSequenceBlock(db, &superBuilt)};
        images << BuildWeekMapBlock(db, superBuilt) << BuildControlsBlock(db, [&] { return revision; })
               << BuildCalendarBlock(db) << BuildT24Block(db, true, true) << BuildRiseSetBlocks(db, sun) << BuildDlsBlock(db);
        return images;
    }
    std::unique_ptr<TempWinDir> winDir_;
};

TEST_F(DecompileRunTest, TransferThenReadBackGivesBackWhatWasSent) {
    DevSim sim;
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointTelnet();
    gDeviceKind = kDeviceInterface;
    Transfer();
    ASSERT_FALSE(LinkIsOpen());

    const QString target = dir_->File(QStringLiteral("back"));  // no dot: ".TAV" is added
    DeCompil* form = nullptr;
    {
        PromptScript prompts;
        prompts.FileSave(target, "Hall.tav")
            .MsgBox("Do you wish to decompile power panel data?", ui::vbNo)
            .MsgBox("Do you want to go to Edit Mode?", ui::vbNo);
        form = ReadBack();
        EXPECT_EQ(form->LastOutcome(), "complete");
        EXPECT_FALSE(form->isVisible());
    }
    EXPECT_TRUE(LinkIsOpen());  // No: the link stays open
    const QString path = target + QStringLiteral(".TAV");
    ASSERT_TRUE(QFileInfo::exists(path));
    jet::Database back = jet::Workspace::Default().OpenDatabase(path);

    // The time-clock blocks come out byte-identical.
    const QList<BlockImage> sent = Build(db_);
    const QList<BlockImage> again = Build(back);
    ASSERT_EQ(sent.size(), again.size());
    for (int i = 0; i < sent.size(); ++i) {
        ASSERT_TRUE(sent[i].failure.isEmpty() && again[i].failure.isEmpty()) << sent[i].file.toStdString();
        ASSERT_EQ(sent[i].blocks.size(), again[i].blocks.size()) << sent[i].file.toStdString();
        for (int b = 0; b < sent[i].blocks.size(); ++b)
            EXPECT_EQ(again[i].blocks[b].bytes.toHex(' ').toStdString(), sent[i].blocks[b].bytes.toHex(' ').toStdString())
                << sent[i].file.toStdString();
    }
    // Units, zones and presets come back; FileType marks the kind.
    EXPECT_EQ(Rows(back, "SELECT Name, Type, Address, Zones FROM Units WHERE ID = 1"), "Main hall 6508 1 8");
    EXPECT_EQ(Rows(back, "SELECT Zone, Name, Loadtype FROM Zones WHERE UnitID = 1 AND Zone IN (3, 8) ORDER BY Zone"),
              "3 Zone 3 2 | 8 Zone 8 1");
    const QString presets = "SELECT s.Scene, z.Zone, p.Intensity FROM (Presets AS p INNER JOIN Scenes AS s ON p.SceneID = s.ID) "
                            "INNER JOIN Zones AS z ON p.ZoneID = z.ID WHERE s.UnitID = 1 ORDER BY s.Scene, z.Zone";
    EXPECT_EQ(Rows(back, presets), Rows(db_, presets));
    EXPECT_EQ(Rows(back, "SELECT FileType FROM SysData"), "KPX");
    back.Close();

    // The log: a section per reader, a line per read.
    QFile log(readback::ReadBackLog().Path());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(log.readAll());
    EXPECT_TRUE(text.startsWith("----File Name------\r\nS11337B0"));
    EXPECT_TRUE(text.contains("----Location------"));
}

// A schedule's events as the device takes them: timed ones by time, then sun events by kind and
// offset; the first 60 of them (what a schedule block holds).
QString FirstSixtyInDeviceOrder(jet::Database& db, int schedule) {
    jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT [Time], Type, CommandID, DeviceID FROM Events WHERE Schedule = %1 "
                                                        "ORDER BY IIf(Type = 0, 0, 1), Type, [Time]").arg(schedule),
                                         jet::dbOpenSnapshot);
    QStringList rows;
    for (; !rs.AtEOF() && rows.size() < 60; rs.MoveNext())
        rows << QStringLiteral("%1 %2 %3 %4").arg(rs.Fields(0).Value().toInt()).arg(rs.Fields(1).Value().toInt())
                    .arg(rs.Fields(2).Value().toInt()).arg(rs.Fields(3).Value().toInt());
    rs.Close();
    return rows.join(QStringLiteral(" | "));
}

// Every event sent comes back, wherever its list starts in the block: sun events after 59 timed ones
// (their list at the block's 61st slot), a schedule of more rows than fit, a sun list after one timed
// event and its separator, and a block of sun events alone.
TEST_F(DecompileRunTest, EveryEventSentComesBackWhereverItsListStarts) {
    Exec("DELETE * FROM Events");
    struct Shape {
        int schedule, timed, sun;
    } shapes[] = {{1, 59, 1}, {2, 59, 4}, {3, 1, 59}, {4, 0, 60}};
    int index = 0;
    for (const Shape& s : shapes) {
        for (int i = 0; i < s.timed; ++i)
            Exec(QStringLiteral("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (%1, %2, %3, 0, %4, %5)")
                     .arg(++index).arg(s.schedule).arg(i * 23 + s.schedule).arg(1 + i % 16).arg(i % 3 == 0 ? 0 : 1));
        for (int i = 0; i < s.sun; ++i) {
            const int type = 1 + i % 4, minutes = 1 + i / 4 + s.schedule;
            Exec(QStringLiteral("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (%1, %2, %3, %4, %5, %6)")
                     .arg(++index).arg(s.schedule).arg(type % 2 == 1 ? -minutes : minutes).arg(type).arg(i % 2 == 0 ? 0 : 16).arg(i % 3 == 1 ? 0 : 1));
        }
    }
    DevSim sim;
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointTelnet();
    gDeviceKind = kDeviceInterface;
    {
        PromptScript prompts;
        prompts.MsgBox("There are more than 60 events in the Weekend schedule. Only the first 60 events will be downloaded.")
            .MsgBox("Do you want to go to Online Mode?", ui::vbNo);
        auto* form = forms::Forms::Get<Compil>(QStringLiteral("Compil"));
        form->Show();
        ASSERT_EQ(form->LastOutcome(), "complete");
    }
    const QString target = dir_->File(QStringLiteral("sixty.tav"));
    ReadBackInto(target, "Hall.tav");
    jet::Database back = jet::Workspace::Default().OpenDatabase(target);
    for (const Shape& s : shapes) {
        const QString sent = FirstSixtyInDeviceOrder(db_, s.schedule);
        ASSERT_EQ(sent.count(QLatin1Char('|')) + 1, std::min(60, s.timed + s.sun));
        EXPECT_EQ(FirstSixtyInDeviceOrder(back, s.schedule).toStdString(), sent.toStdString()) << "schedule " << s.schedule;
    }
    back.Close();
}

// The other time-clock blocks at their fullest come back as sent: a calendar with an exception on
// every day of a leap year (every schedule, Suspend too), a week map of every schedule, a super
// sequence of all 60 steps at the ends of their values (run once), and the after-hours settings.
TEST_F(DecompileRunTest, TheFullestTimeClockBlocksComeBackWhole) {
    static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    Exec("DELETE * FROM Calendars");
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= kDays[m - 1]; ++d)
            Exec(QStringLiteral("INSERT INTO Calendars (Month, Day, Schedule) VALUES (%1, %2, %3)").arg(m).arg(d).arg((m + d) % 5));
    Exec("UPDATE Weekmap SET Sunday=0, Monday=1, Tuesday=2, Wednesday=3, Thursday=4, Friday=0, Saturday=4");
    for (int e = 1; e <= 60; ++e)
        Exec(QStringLiteral("UPDATE SuperSequence SET Scene=%1, Units=%2, Dwell=%3 WHERE Event=%4")
                 .arg(e % 17).arg(e % 2).arg(e == 1 ? 0 : e == 60 ? 32767 : e * 500).arg(e));
    Exec("UPDATE SuperSequence SET Scene=238 WHERE Event=61");
    Exec("UPDATE SysData SET T24ModeEnabled=1, T24ModeScene=16, T24ModeTimer=120");
    DevSim sim;
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointTelnet();
    gDeviceKind = kDeviceInterface;
    Transfer();
    const QString target = dir_->File(QStringLiteral("fullest.tav"));
    ReadBackInto(target, "Hall.tav");
    jet::Database back = jet::Workspace::Default().OpenDatabase(target);
    for (const char* sql : {"SELECT Month, Day, Schedule FROM Calendars ORDER BY Month, Day",
                            "SELECT Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday FROM Weekmap",
                            "SELECT Event, Units, Scene, Dwell FROM SuperSequence WHERE Event <= 60 ORDER BY Event",
                            "SELECT Scene FROM SuperSequence WHERE Event = 61",
                            "SELECT T24ModeEnabled, T24ModeScene, T24ModeTimer FROM SysData"})
        EXPECT_EQ(Rows(back, QString::fromLatin1(sql)).toStdString(), Rows(db_, QString::fromLatin1(sql)).toStdString()) << sql;
    EXPECT_EQ(Rows(back, "SELECT COUNT(*) FROM Calendars"), "366");
    back.Close();
}

// A dump of the memory the user write-protected stays as it was: the read-back goes on, and tells
// once, at its end, that the dump could not be written and why.
TEST_F(DecompileRunTest, ADumpThatCannotBeWrittenIsToldOnceAtTheEnd) {
    DevSim sim;
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointTelnet();
    gDeviceKind = kDeviceInterface;
    Transfer();
    const QString dump = readback::ReadBackLog().Path();
    {
        QFile earlier(dump);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("----an earlier read-back------\r\n");
    }
    QFile(dump).setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    PromptScript prompts;
    prompts.FileSave(dir_->File(QStringLiteral("back.tav")), "Hall.tav")
        .MsgBox("Do you wish to decompile power panel data?", ui::vbNo)
        .MsgBox("Do you want to go to Edit Mode?", ui::vbNo)
        .MsgBox("write-protected");
    EXPECT_EQ(ReadBack()->LastOutcome(), "complete");
    prompts.VerifyDone();
    int told = 0;
    for (const ui::Prompt& p : prompts.Seen())
        if (p.text.contains("memory dump")) {
            ++told;
            EXPECT_TRUE(p.text.contains(dump)) << p.text.toStdString();
        }
    EXPECT_EQ(told, 1);
    QFile kept(dump);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "----an earlier read-back------\r\n");
}

TEST_F(DecompileRunTest, Windows1252NamesSurviveTransferAndReadBack) {
    DevSim sim(OneUnitOfEightZones());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointTelnet();
    gDeviceKind = kDeviceInterface;
    gProjectPath = QStringLiteral("/jobs/Caf\u00e9 \u20acuro.tav");
    const QString unitName = QStringLiteral("Caf\u00e9 \u20acuro");
    db_.Execute("UPDATE Units SET Name = ? WHERE ID = 1", jet::Params{unitName});
    const QStringList zones{QStringLiteral("\u2018Foyer\u2019"), QStringLiteral("\u017Di\u017Ekov"),
                            QStringLiteral("\u0152uvre \u2026"), QStringLiteral("Na\u00efve \u2122")};
    for (int z = 1; z <= zones.size(); ++z)
        db_.Execute("UPDATE Zones SET Name = ? WHERE UnitID = 1 AND Zone = ?", jet::Params{zones[z - 1], z});
    for (int s = 1; s <= 16; ++s)
        db_.Execute("UPDATE Scenes SET Name = ? WHERE UnitID = 1 AND Scene = ?",
                    jet::Params{QStringLiteral("Sc\u00e8ne \u201C%1\u201D").arg(s), s});
    Transfer();

    const QString target = dir_->File(QStringLiteral("names.tav"));
    ReadBackInto(target, QStringLiteral("Caf\u00e9 \u20acuro.tav"));  // the stored file name, as it was written
    jet::Database back = jet::Workspace::Default().OpenDatabase(target);
    EXPECT_EQ(back.Lookup("SELECT Name FROM Units WHERE ID = 1").toString(), unitName);
    for (int z = 1; z <= zones.size(); ++z)
        EXPECT_EQ(back.Lookup("SELECT Name FROM Zones WHERE UnitID = 1 AND Zone = ?", jet::Params{z}).toString(), zones[z - 1]);
    EXPECT_EQ(back.Lookup("SELECT Name FROM Scenes WHERE UnitID = 1 AND Scene = 7").toString(),
              QStringLiteral("Sc\u00e8ne \u201C7\u201D"));
    // The next transfer writes the very bytes the first one did.
    const BlockImage blocks[][2] = {{BuildUnitNameBlock(db_, nullptr), BuildUnitNameBlock(back, nullptr)},
                                    {BuildZoneNameBlock(db_, nullptr), BuildZoneNameBlock(back, nullptr)},
                                    {BuildSceneNameBlock(db_, nullptr), BuildSceneNameBlock(back, nullptr)}};
    for (const auto& pair : blocks) {
        ASSERT_TRUE(pair[0].built && pair[1].built) << pair[0].file.toStdString();
        EXPECT_EQ(pair[1].blocks.at(0).bytes.toHex(' ').toStdString(), pair[0].blocks.at(0).bytes.toHex(' ').toStdString())
            << pair[0].file.toStdString();
    }
    EXPECT_EQ(blocks[0][1].blocks.at(0).bytes.left(10), QByteArray("Caf\xE9 \x80uro\xFF"));
    back.Close();
}

TEST_F(DecompileRunTest, NamesTheDeviceCannotHoldComeBackAsTheTransferWroteThem) {
    DevSim sim(OneUnitOfEightZones());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointTelnet();
    gDeviceKind = kDeviceInterface;
    // U+00FF (whose byte FF ends every name), a tab and emoji; a letter with a combining mark the
    // device lacks keeps its letter.
    const QString unitName = QStringLiteral("L'Ha\u00ff-les-Roses\t\U0001F600");
    const QStringList zones{QStringLiteral("\u00ffvette"), QStringLiteral("Tab\there"), QStringLiteral("\U0001F44D\U0001F3FD ok"),
                            QStringLiteral("x\u0303 \u00ff")};
    const QStringList heldZones{"?vette", "Tab?here", "? ok", "x? ?"};
    db_.Execute("UPDATE Units SET Name = ? WHERE ID = 1", jet::Params{unitName});
    for (int z = 1; z <= zones.size(); ++z)
        db_.Execute("UPDATE Zones SET Name = ? WHERE UnitID = 1 AND Zone = ?", jet::Params{zones[z - 1], z});
    db_.Execute("UPDATE Scenes SET Name = ? WHERE UnitID = 1 AND Scene = 1", jet::Params{QStringLiteral("L'Ha\u00ff")});
    db_.Execute("UPDATE Scenes SET Name = ? WHERE UnitID = 1 AND Scene = 2",
                jet::Params{QStringLiteral("\U0001F600\t\U0001F600")});
    {
        // One notice for the transfer, naming every name it changed.
        PromptScript prompts;
        prompts.MsgBox("The device cannot hold these names as they are").MsgBox("Do you want to go to Online Mode?", ui::vbNo);
        auto* form = forms::Forms::Get<Compil>(QStringLiteral("Compil"));
        form->Show();
        ASSERT_EQ(form->LastOutcome(), "complete");
        ASSERT_EQ(prompts.Seen().size(), 2u);
        const QString notice = prompts.Seen()[0].text;
        EXPECT_TRUE(notice.contains(QStringLiteral("Unit 1 \"%1\" is stored as \"L'Ha?-les-Roses??\"").arg(unitName)))
            << notice.toStdString();
        EXPECT_TRUE(notice.contains(QStringLiteral("Unit 1 zone 2 \"Tab\there\" is stored as \"Tab?here\"")));
        EXPECT_TRUE(notice.contains(QStringLiteral("Unit 1 scene 2 \"\U0001F600\t\U0001F600\" is stored as \"???\"")));
        EXPECT_EQ(notice.count(QStringLiteral(" is stored as ")), 7) << notice.toStdString();
    }
    // The located unit holds the names as the device does.
    EXPECT_EQ(gLocatedUnits[1].Name, QStringLiteral("L'Ha?-les-Roses??"));

    const QString target = dir_->File(QStringLiteral("held.tav"));
    ReadBackInto(target, QStringLiteral("Hall.tav"));
    jet::Database back = jet::Workspace::Default().OpenDatabase(target);
    EXPECT_EQ(back.Lookup("SELECT Name FROM Units WHERE ID = 1").toString(), QStringLiteral("L'Ha?-les-Roses??"));
    for (int z = 1; z <= zones.size(); ++z)
        EXPECT_EQ(back.Lookup("SELECT Name FROM Zones WHERE UnitID = 1 AND Zone = ?", jet::Params{z}).toString(), heldZones[z - 1]);
    EXPECT_EQ(back.Lookup("SELECT Name FROM Scenes WHERE UnitID = 1 AND Scene = 1").toString(), QStringLiteral("L'Ha?"));
    EXPECT_EQ(back.Lookup("SELECT Name FROM Scenes WHERE UnitID = 1 AND Scene = 2").toString(), QStringLiteral("???"));
    // Byte for byte: what the read-back gives transfers as the very bytes the first transfer wrote,
    // and those are what the device holds.
    const BlockImage blocks[][2] = {{BuildUnitNameBlock(db_, nullptr), BuildUnitNameBlock(back, nullptr)},
                                    {BuildZoneNameBlock(db_, nullptr), BuildZoneNameBlock(back, nullptr)},
                                    {BuildSceneNameBlock(db_, nullptr), BuildSceneNameBlock(back, nullptr)}};
    for (const auto& pair : blocks) {
        ASSERT_TRUE(pair[0].built && pair[1].built) << pair[0].file.toStdString();
        EXPECT_EQ(pair[1].blocks.at(0).bytes.toHex(' ').toStdString(), pair[0].blocks.at(0).bytes.toHex(' ').toStdString())
            << pair[0].file.toStdString();
        EXPECT_TRUE(pair[1].changedNames.isEmpty());  // nothing left to change
    }
    EXPECT_EQ(blocks[0][0].blocks.at(0).bytes.left(18), QByteArray("L'Ha?-les-Roses??\xFF"));
    EXPECT_EQ(blocks[1][0].blocks.at(0).bytes.left(20), QByteArray("?vette\xFF\xFF\xFF\xFFTab?here\xFF\xFF"));
    back.Close();
}

// A device whose memory holds a file name and, beyond it, only the given 16-byte records.
QJsonObject WithMemory(const QList<QPair<int, QByteArray>>& records) {
    QJsonArray memory;
    const BlockImage name = BuildFileNameBlock(QStringLiteral("C:\\Jobs\\Hall.tav"), QStringLiteral("12/14/2026 10:00"));
    QByteArray nameBytes = name.blocks.at(0).bytes;
    nameBytes.append(QByteArray(64 - nameBytes.size(), char(0xFF)));
    for (int k = 0; k < 4; ++k) memory.append(proto::MemoryRecord(kFileNameAddress + 16 * k, nameBytes.mid(16 * k, 16)));
    for (const auto& r : records) {
        QByteArray bytes = r.second;
        bytes.append(QByteArray(16 - bytes.size(), char(0xFF)));
        memory.append(proto::MemoryRecord(r.first, bytes));
    }
    QJsonObject state = DevSim::DefaultState();
    state["memory"] = memory;
    return state;
}

TEST_F(DecompileRunTest, ErasedBlocksReadBackAsNothingStored) {
    DevSim sim(WithMemory({}));  // a file name, every time-clock block erased
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointTelnet();
    gDeviceKind = kDeviceInterface;
    const QString target = dir_->File(QStringLiteral("erased.tav"));
    ReadBackInto(target, "Hall.tav");
    const QString log = sim.LogText();
    EXPECT_TRUE(log.contains(":RM B750") && log.contains(":RM B760") && log.contains(":RM 3F80"));
    EXPECT_FALSE(log.contains(":RM 3400"));  // no week map, so no super sequence either
    // Every table keeps the template's rows: what a transfer of this project sends is what a new
    // project sends, not a week that suspends every schedule.
    jet::Database back = jet::Workspace::Default().OpenDatabase(target);
    jet::Database fresh = OpenTemplateCopy(QStringLiteral("fresh.tav"));
    for (const char* sql : {"SELECT Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday FROM Weekmap",
                            "SELECT Address, Type, START, PAUSE, RESUME FROM SQ_Control",
                            "SELECT Address, Type, [ON], [OFF] FROM TC_Control",
                            "SELECT T24ModeEnabled, T24ModeScene, T24ModeTimer FROM SysData",
                            "SELECT Event, Scene, Units, Dwell FROM SuperSequence ORDER BY Event",
                            "SELECT Month, Day, Schedule FROM Calendars", "SELECT COUNT(*) FROM Events",
                            "SELECT ID, Latitude, Longitude, DLS_DeltaTime FROM Cities"})
        EXPECT_EQ(Rows(back, QString::fromLatin1(sql)), Rows(fresh, QString::fromLatin1(sql))) << sql;
    EXPECT_EQ(Rows(back, "SELECT Sunday, Monday, Saturday FROM Weekmap"), "2 1 2");
    fresh.Close();
    back.Close();
}

TEST_F(DecompileRunTest, AnImpossibleEventIsSkippedAndNamed) {
    // Schedule 1: one timed event whose hour byte is 80, then a good one.
    DevSim sim(WithMemory({{0x3000, readback_test::FromHex("01 00 FF FF 80 00 00 01 01 C2 05 05 FF FF FF FF")},
                           {0xB750, readback_test::FromHex("00 01 01 01 01 01 02 FF")}}));
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointTelnet();
    gDeviceKind = kDeviceInterface;
    const QString target = dir_->File(QStringLiteral("event.tav"));
    const auto seen = ReadBackInto(target, "Hall.tav", {"schedule 1, event 1: time 32768"});
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(seen[2].text.startsWith("Some values stored in the system are out of range"));
    ASSERT_TRUE(QFileInfo::exists(target));
    jet::Database back = jet::Workspace::Default().OpenDatabase(target);
    EXPECT_EQ(Rows(back, "SELECT Schedule, [Index], [Time], Type, CommandID, DeviceID FROM Events"), "1 1 450 0 5 5");
    EXPECT_EQ(Rows(back, "SELECT Sunday, Monday, Saturday FROM Weekmap"), "0 1 2");  // the rest came back
    back.Close();
    EXPECT_TRUE(sim.LogText().contains(":RM 3F80"));  // and the run went on to the last block
}

TEST_F(DecompileRunTest, DaysTheMonthDoesNotHaveAreSkippedAndNamed) {
    // Erased memory but for 0xB67F = F0: January's 32nd half-byte, which belongs to no day, reads 0.
    // February holds 29 (a day of the calendar) and 30; April holds 31.
    DevSim sim(WithMemory({{0xB670, readback_test::FromHex("FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF F0")},
                           {0xB680, readback_test::FromHex("FF FF FF FF FF FF FF FF FF FF FF FF FF FF 12 FF")},
                           {0xB6A0, readback_test::FromHex("FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF 3F")}}));
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointTelnet();
    gDeviceKind = kDeviceInterface;
    const QString target = dir_->File(QStringLiteral("days.tav"));
    const auto seen = ReadBackInto(target, "Hall.tav", {"Some values stored in the system are out of range"});
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(seen[2].text.contains("calendar, 1/32: no such day")) << seen[2].text.toStdString();
    EXPECT_TRUE(seen[2].text.contains("calendar, 2/30: no such day"));
    EXPECT_TRUE(seen[2].text.contains("calendar, 4/31: no such day"));
    EXPECT_FALSE(seen[2].text.contains("2/29"));
    jet::Database back = jet::Workspace::Default().OpenDatabase(target);
    EXPECT_EQ(Rows(back, "SELECT Month, Day, Schedule FROM Calendars ORDER BY Month, Day"), "2 29 1");
    // And the project compiles its whole calendar again.
    const BlockImage calendar = BuildCalendarBlock(back);
    EXPECT_TRUE(calendar.built);
    EXPECT_TRUE(calendar.notices.isEmpty());
    back.Close();
}

// A project holding a day no month has is not transferred: the run names the days and sends nothing.
// Once they are gone, the calendar goes and comes back whole.
TEST_F(DecompileRunTest, AProjectHoldingADayTheMonthDoesNotHaveIsSentOnlyOnceItIsMended) {
    DevSim sim;
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointTelnet();
    gDeviceKind = kDeviceInterface;
    Exec("INSERT INTO Calendars (Month, Day, Schedule) VALUES (1, 32, 0)");
    Exec("INSERT INTO Calendars (Month, Day, Schedule) VALUES (4, 31, 1)");
    {
        PromptScript prompts;
        prompts.MsgBox("the calendar's 32 January: day 32 is none the system takes (1 to 31)\n"
                       "the calendar's 31 April: April has no day 31");
        auto* form = forms::Forms::Get<Compil>(QStringLiteral("Compil"));
        form->Show();
        ASSERT_EQ(form->LastOutcome(), "values do not fit");
    }
    sim.Settle();
    EXPECT_EQ(sim.Received(), QStringList());
    Exec("DELETE FROM Calendars WHERE Day > 29 AND Month < 12");
    {
        PromptScript prompts;
        prompts.MsgBox("Do you want to go to Online Mode?", ui::vbNo);
        auto* form = forms::Forms::Get<Compil>(QStringLiteral("Compil"));
        form->Show();
        ASSERT_EQ(form->LastOutcome(), "complete");
    }
    const QString target = dir_->File(QStringLiteral("calendar.tav"));
    ReadBackInto(target, "Hall.tav");
    jet::Database back = jet::Workspace::Default().OpenDatabase(target);
    EXPECT_EQ(Rows(back, "SELECT Month, Day, Schedule FROM Calendars ORDER BY Month, Day"), "2 29 4 | 12 25 3");
    back.Close();
}

TEST_F(DecompileRunTest, NoStoredNameReadsUnitsOnly) {
    DevSim sim;  // erased memory: no file name stored
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointTelnet();
    gDeviceKind = kDeviceInterface;
    gLocatedUnits = {};  // nothing located before the read-back
    const QString target = dir_->File(QStringLiteral("units.tav"));
    {
        PromptScript prompts;
        prompts.FileSave(target)
            .MsgBox("Do you wish to decompile power panel data?", ui::vbNo)
            .MsgBox("Do you want to go to Edit Mode?", ui::vbNo);
        EXPECT_EQ(ReadBack()->LastOutcome(), "complete");
        ASSERT_EQ(prompts.Seen().size(), 3u);
        EXPECT_EQ(prompts.Seen()[0].fileName, "");
    }
    const QString log = sim.LogText();
    EXPECT_TRUE(log.contains(":RM 37E0"));
    EXPECT_FALSE(log.contains(":RM B750"));
    EXPECT_FALSE(log.contains(":RM 3F80"));
    jet::Database back = jet::Workspace::Default().OpenDatabase(target);
    EXPECT_EQ(Rows(back, "SELECT Sunday, Monday, Saturday FROM Weekmap"), "2 1 2");  // the template's
    EXPECT_GT(back.Lookup("SELECT COUNT(*) FROM Zones").toInt(), 0);  // located by the read-back itself
    back.Close();
}

TEST_F(DecompileRunTest, PowerPanelsComeBackWithTheirZones) {
    QJsonObject state = DevSim::DefaultState();
    state["panels"] = QJsonArray{QJsonObject{{"address", 2}, {"status", 0}, {"dimmers", QJsonArray{QJsonObject{{"dimmer", 1}}}}}};
    DevSim sim(state);
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointTelnet();
    gDeviceKind = kDeviceInterface;
    Exec("INSERT INTO Dimmers (Panel, Dimmer, LoadType, UnitID, ZoneID) VALUES (2, 1, 1, 1, 3)");
    Exec("INSERT INTO Dimmers (Panel, Dimmer, LoadType, UnitID, ZoneID) VALUES (2, 2, 2, 1, 5)");
    Exec("INSERT INTO Panels (ID, Address, CircuitCount, PanelName) VALUES (2, 2, 2, 'Stage')");
    Transfer();
    const QString target = dir_->File(QStringLiteral("panels.tav"));
    // The user picks 2 as the highest panel address.
    QTimer pick;
    QObject::connect(&pick, &QTimer::timeout, [&pick] {
        if (auto* dialog = dynamic_cast<frmPnlPower*>(forms::Forms::Find(QStringLiteral("frmPnlPower")))) {
            if (!dialog->isVisible()) return;
            pick.stop();
            dialog->cmbAddress->setCurrentIndex(1);
            dialog->cmdOK->click();
        }
    });
    pick.start(20);
    {
        PromptScript prompts;
        prompts.FileSave(target)
            .MsgBox("Do you wish to decompile power panel data?", ui::vbYes)
            .MsgBox("Do you want to go to Edit Mode?", ui::vbNo);
        EXPECT_EQ(ReadBack()->LastOutcome(), "complete");
    }
    EXPECT_EQ(gHighestPanelAddress, 2);
    jet::Database back = jet::Workspace::Default().OpenDatabase(target);
    EXPECT_EQ(Rows(back, "SELECT d.Dimmer, d.Loadtype, z.Zone FROM Dimmers AS d INNER JOIN Zones AS z ON d.ZoneID = z.ID "
                         "WHERE d.Panel = 2 ORDER BY d.Dimmer"),
              "1 1 3 | 2 2 5");
    EXPECT_EQ(Rows(back, "SELECT ID, PanelName FROM Panels"), "2 PANEL 2");
    back.Close();
    const QString log = sim.LogText();
    EXPECT_TRUE(log.contains("pdp 1 32")) << log.mid(log.indexOf(":rru"), 2500).toStdString();
    EXPECT_GT(log.lastIndexOf(":rcl"), log.lastIndexOf("pdp 2 1"));
}

TEST_F(DecompileRunTest, ALinkThatCannotBeOpenedIsToldAndCreatesNothing) {
    CommunicationType = 1;
    COMPort = 1;
    profile::WritePrivateProfileString(QStringLiteral("Ports"), QStringLiteral("COM1"), dir_->File(QStringLiteral("no-such-tty")),
                                       gIniPath);
    gDeviceKind = kDeviceInterface;
    for (const char* attempt : {"first", "second"}) {
        SCOPED_TRACE(attempt);
        PromptScript prompts;
        prompts.MsgBox("The link to the device could not be opened: COM port 1");
        DeCompil* form = ReadBack();
        EXPECT_EQ(form->LastOutcome(), "no link");
        EXPECT_FALSE(form->isVisible());
    }
    EXPECT_FALSE(QFileInfo::exists(readback::ReadBackLog().Path()));
}

TEST_F(DecompileRunTest, SaveDialogCancelledCreatesNothing) {
    DevSim sim;
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointTelnet();
    gDeviceKind = kDeviceInterface;
    PromptScript prompts;
    prompts.FileCancel(ui::PromptKind::FileSave).MsgBox("Decompile Cancelled");
    DeCompil* form = ReadBack();
    EXPECT_EQ(form->LastOutcome(), "cancelled");
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(gProjectDB.Lookup("SELECT Name FROM Units WHERE ID = 1").toString(), "Main hall");
}

TEST_F(DecompileRunTest, CancelDuringTheUnitsStopsAndRemovesThePartialFile) {
    DevSim sim;
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointTelnet();
    gDeviceKind = kDeviceInterface;
    Transfer();
    const QString target = dir_->File(QStringLiteral("part.tav"));
    auto* form = forms::Forms::Get<DeCompil>(QStringLiteral("DeCompil"));
    // The user presses Cancel while the presets of the first unit are being read.
    const auto connection = QObject::connect(&Link::Instance(), &Link::dataArrived, form, [form] {
        if (form->Label1->text().startsWith("Retrieving Presets") && !form->mCancelled) form->Cmd_Cancel->click();
    });
    {
        PromptScript prompts;
        prompts.FileSave(target).MsgBox("Decompile Cancelled");
        form->Show();
        EXPECT_EQ(form->LastOutcome(), "cancelled");
    }
    QObject::disconnect(connection);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(QFileInfo::exists(target));
    // Programming mode, entered for the unit, was left; no further unit or time-clock read followed.
    const QString log = sim.LogText();
    const qsizetype lastSpm = log.lastIndexOf(":spm");
    ASSERT_GE(lastSpm, 0);
    const qsizetype epm = log.indexOf(":epm", lastSpm);
    EXPECT_GE(epm, 0);
    EXPECT_LE(log.count(":rps"), 1);
    EXPECT_LT(log.indexOf(":RM B750", lastSpm), 0);
    EXPECT_LT(log.indexOf(":rru", lastSpm), 0);
}

// The rows a query gives of a file, read by a connection of the engine's own beside the program's
// (as another program would see the file): fields joined by " ", rows by " | ".
QString RowsSeenBeside(const QString& file, const char* sql) {
    sqlite3* raw = nullptr;
    QStringList rows;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(raw);
        return QStringLiteral("(cannot open)");
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(raw, sql, -1, &st, nullptr) == SQLITE_OK) {
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            QStringList fields;
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                fields << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
            rows << fields.join(QLatin1Char(' '));
        }
        if (rc != SQLITE_DONE) rows << QStringLiteral("(error %1)").arg(rc);
    } else {
        rows << QStringLiteral("(error)");
    }
    sqlite3_finalize(st);
    sqlite3_close(raw);
    return rows.join(QStringLiteral(" | "));
}

// What a read-back reads goes into its new project in one go, once the read is whole: part-way
// through (the units and accessories read, the power-panel question up), the staged file holds the
// template's rows alone, so a run cut off there leaves no half-read project behind.
TEST_F(DecompileRunTest, APartReadProjectIsNeverWrittenToItsFile) {
    DevSim sim;
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointTelnet();
    gDeviceKind = kDeviceInterface;
    Transfer();
    TempDir folder;
    const QString target = folder.File(QStringLiteral("whole.tav"));
    OpenTemplateCopy(QStringLiteral("fresh.tav")).Close();
    const QString fresh = dir_->File(QStringLiteral("fresh.tav"));
    const char* const tables[] = {"SELECT ID, Name, Type, Zones FROM Units ORDER BY ID", "SELECT COUNT(*) FROM Zones",
                                  "SELECT COUNT(*) FROM Presets", "SELECT FileType FROM SysData"};
    int looked = 0;
    {
        PromptScript prompts;
        // Every prompt is shown for real; the second is the power-panel question.
        prompts.ShowEach([&](QWidget*) {
            if (looked++ != 1) return;
            const QStringList staged = QDir(folder.Path()).entryList({QStringLiteral("~tavsave*.tmp")}, QDir::Files);
            ASSERT_EQ(staged.size(), 1) << staged.join(' ').toStdString();
            for (const char* sql : tables)
                EXPECT_EQ(RowsSeenBeside(folder.File(staged[0]), sql).toStdString(), RowsSeenBeside(fresh, sql).toStdString()) << sql;
        });
        prompts.FileSave(target).MsgBox("Do you wish to decompile power panel data?", ui::vbNo).MsgBox("Do you want to go to Edit Mode?", ui::vbNo);
        EXPECT_EQ(ReadBack()->LastOutcome(), "complete");
    }
    EXPECT_EQ(looked, 3);
    // And once whole, all of it is there.
    jet::Database back = jet::Workspace::Default().OpenDatabase(target);
    EXPECT_EQ(Rows(back, "SELECT Name, Type, Zones FROM Units WHERE ID = 1"), "Main hall 6508 8");
    EXPECT_EQ(Rows(back, "SELECT FileType FROM SysData"), "KPX");
    back.Close();
}

TEST_F(DecompileRunTest, CancelInTheLocateScanOrPanelEndsWithEpmAlone) {
    // Cancel while a reply is awaited in the unit scan, the accessory scan or inside a panel: the
    // exchange in hand ends, ":epm" goes out (each of them runs in programming mode), nothing else.
    for (const char* awaited : {":rmu 2", ":rru 5", "pdp 2 1 3"}) {
        SCOPED_TRACE(awaited);
        QJsonObject state = DevSim::DefaultState();
        QJsonArray dimmers;
        for (int d = 1; d <= 12; ++d) dimmers.append(QJsonObject{{"dimmer", d}, {"loadType", 1}, {"zone", d % 8 + 1}});
        state["panels"] = QJsonArray{QJsonObject{{"address", 2}, {"status", 0}, {"dimmers", dimmers}}};
        DevSim sim(state);
        ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
        sim.PointTelnet();
        gDeviceKind = kDeviceInterface;
        gLinkDropped = 0;
        // The reply is held until the user has pressed Cancel: Cancel lands in this exchange on any machine.
        ASSERT_TRUE(sim.AddFault(QJsonObject{{"kind", "hold"}, {"prefix", awaited}, {"count", 1}}));
        const bool panels = QLatin1String(awaited).startsWith(QLatin1String("pdp"));
        auto* form = forms::Forms::Get<DeCompil>(QStringLiteral("DeCompil"));
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, form, [&] {
            // The highest panel address asked for is 2.
            if (auto* dialog = dynamic_cast<frmPnlPower*>(forms::Forms::Find(QStringLiteral("frmPnlPower")));
                dialog && dialog->isVisible()) {
                dialog->cmbAddress->setCurrentIndex(1);
                dialog->cmdOK->click();
            }
            if (!sim.TakeHeld(QLatin1String(awaited))) return;
            watch.stop();
            form->Cmd_Cancel->click();
            EXPECT_TRUE(sim.Release());
        });
        const QString target = dir_->File(QStringLiteral("cancelled.tav"));
        {
            PromptScript prompts;
            prompts.FileSave(target);
            if (panels) prompts.MsgBox("Do you wish to decompile power panel data?", ui::vbYes);
            prompts.MsgBox("Decompile Cancelled");
            watch.start();
            form->Show();
            watch.stop();
            EXPECT_EQ(form->LastOutcome(), "cancelled");
        }
        EXPECT_FALSE(form->isVisible());
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_EQ(sim.ReceivedAfter(QLatin1String(awaited)).join(QStringLiteral(" | ")).toStdString(), ":epm");
        if (LinkIsOpen()) CloseComm(Link::Instance().SerialPort());
    }
}

TEST_F(DecompileRunTest, EditModeOpensTheNewProject) {
    QJsonObject state{{"device", QJsonObject{{"kind", "timeclock"}, {"firmware", "4.2"}, {"login", "tavinor"}}}};
    DevSim sim(state);
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointSerial(1);  // over the pty
    gDeviceKind = kDeviceTimeClock;
    gOnline = vb::True;
    const QString target = dir_->File(QStringLiteral("clock.tav"));
    {
        PromptScript prompts;
        prompts.FileSave(target).MsgBox("Do you want to go to Edit Mode?", ui::vbYes);
        EXPECT_EQ(ReadBack()->LastOutcome(), "edit mode");
    }
    EXPECT_EQ(gOnline, 0);
    EXPECT_FALSE(LinkIsOpen());
    EXPECT_EQ(gProjectPath, target);
    EXPECT_EQ(gProjectDB.Lookup("SELECT FileType FROM SysData").toString(), "ORB");
    EXPECT_EQ(gProjectType, kDeviceTimeClock);
}

// A read-back is a way in too: a load type the unit holds that the system does not know comes over as
// it was read, and the new project opens told of it by its unit and zone. Transfer Data then refuses
// it in words and the device gets nothing, until it is mended; then the project goes.
TEST_F(DecompileRunTest, AValueTheSystemDoesNotTakeIsToldWhenTheReadBackProjectOpens) {
    DevSim sim(OneUnitOfEightZones("loadTypes", QJsonArray{1, 14, 1, 1, 1, 1, 1, 1}));
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointTelnet();
    const QString target = dir_->File(QStringLiteral("held.tav"));
    ReadBackToEditMode(target, QStringLiteral("unit 1, zone 2: load type 14 is none the system knows"));
    EXPECT_EQ(forms::Forms::Get<DeCompil>(QStringLiteral("DeCompil"))->LastOutcome(), "edit mode");
    EXPECT_EQ(gProjectPath, target);
    EXPECT_EQ(gProjectDB.Lookup("SELECT Loadtype FROM Zones WHERE UnitID = 1 AND Zone = 2").toInt(), 14);

    // Transfer Data, as the menu gives it: told, asked nothing more, and nothing reaches the device.
    sim.Settle();
    const int before = int(sim.Received().size());
    gProgramUnit.fill(true);
    {
        PromptScript prompts;
        prompts.MsgBox("unit 1, zone 2: load type 14 is none the system knows");
        pTransfer_Click();
        EXPECT_EQ(prompts.Seen().size(), 1u);
    }
    sim.Settle();
    EXPECT_EQ(sim.Received().mid(before), QStringList());
    // The run itself, however it began, refuses it all the same.
    {
        PromptScript prompts;
        prompts.MsgBox("nothing was sent");
        auto* form = forms::Forms::Get<Compil>(QStringLiteral("Compil"));
        form->Show();
        EXPECT_EQ(form->LastOutcome(), "values do not fit");
    }
    sim.Settle();
    EXPECT_EQ(sim.Received().mid(before), QStringList());

    // Mended, the load type goes to the unit as the project holds it.
    gProjectDB.Execute(QStringLiteral("UPDATE Zones SET Loadtype = 2 WHERE UnitID = 1 AND Zone = 2"));
    EXPECT_EQ(fields::WhyNotSent(gProjectDB, fields::Door::TransferRun), QString());
    {
        PromptScript prompts;
        prompts.MsgBox("Do you want to go to Online Mode?", ui::vbNo);
        auto* form = forms::Forms::Get<Compil>(QStringLiteral("Compil"));
        form->Show();
        EXPECT_EQ(form->LastOutcome(), "complete");
    }
    sim.Settle();
    const QStringList sent = sim.Received().mid(before);
    EXPECT_TRUE(sent.filter(QRegularExpression(QStringLiteral("^:plt 1 1 2 1 1 1 1 1 1 ?$"))).size() == 1) << sent.join(" | ").toStdString();
}

// A unit that reports more zones than any model has: the read-back's project holds zones no editor
// shows, and is refused in words naming the first of them, never opened to be transferred.
TEST_F(DecompileRunTest, ZonesNoModelHasRefuseTheReadBackProject) {
    DevSim sim(OneUnitOfEightZones("zones", 30));
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointTelnet();
    const QString target = dir_->File(QStringLiteral("many.tav"));
    bool refused = false;
    for (const ui::Prompt& p : ReadBackToEditMode(target, QStringLiteral("zone 25")))
        refused = refused || p.text.contains(QLatin1String("was not opened"));
    EXPECT_TRUE(refused);
    EXPECT_NE(gProjectPath, target);
}

// The read-back's Save As starts in the open project's folder; a write-protected file chosen there is
// told and left exactly as it was, and another name may be chosen; the new project gets the
// permissions the user's umask gives new files, as a saved project does.
TEST_F(DecompileRunTest, AWriteProtectedFileIsNeverReplacedAndTheNewProjectGetsTheUsersPermissions) {
    DevSim sim;
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointTelnet();
    gDeviceKind = kDeviceInterface;
    gProjectPath = dir_->File(QStringLiteral("Hall.tav"));  // the open project's file
    const QString protectedFile = dir_->File(QStringLiteral("ro.tav"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TAV_TEST_APP_DIR "/mt_kpx.mdb"), protectedFile));
    QFile::setPermissions(protectedFile, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    QFile before(protectedFile);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    const QString target = dir_->File(QStringLiteral("back.tav"));
    const mode_t umaskBefore = ::umask(022);
    {
        PromptScript prompts;
        prompts.FileSave(protectedFile)
            .MsgBox(QStringLiteral("write-protected"), ui::vbYes)
            .FileSave(target)
            .MsgBox("Do you wish to decompile power panel data?", ui::vbNo)
            .MsgBox("Do you want to go to Edit Mode?", ui::vbNo);
        EXPECT_EQ(ReadBack()->LastOutcome(), "complete");
        ASSERT_GE(prompts.Seen().size(), 2u);
        EXPECT_TRUE(prompts.Seen()[1].text.contains(protectedFile)) << prompts.Seen()[1].text.toStdString();
    }
    ::umask(umaskBefore);
    EXPECT_EQ(QDir(CMDialog1().InitDir), QDir(dir_->Path())) << "the dialog did not start in the project's folder";
    QFile after(protectedFile);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes) << "the write-protected file was replaced";
    // The mode's bits for owner, group and others (not what this user may do).
    const auto modeOf = [](const QString& path) { return QFile::permissions(path) & QFile::Permissions(0x7077); };
    EXPECT_EQ(modeOf(protectedFile), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    EXPECT_EQ(modeOf(target), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

}  // namespace
