#include "ActionCases.h"

#include "horarium/binding/HorariumLibrary.h"
#include "project/Catalogs.h"

namespace linkcases {

std::vector<std::pair<QString, QString>> ProductSources() {
    std::vector<std::pair<QString, QString>> files;
    const QDir root(QStringLiteral(TAV_SOURCE_DIR));
    for (const char* folder : {"platform", "app", "project", "horarium", "link", "setup", "scenes", "accessories",
                               "schedules", "transfer", "readback", "online", "reports", "wizard", "shell"}) {
        QDirIterator it(root.filePath(QLatin1String(folder)), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (f.open(QIODevice::ReadOnly)) files.emplace_back(root.relativeFilePath(path), QString::fromUtf8(f.readAll()));
        }
    }
    return files;
}

QJsonObject SystemState() {
    QByteArray week = QByteArray::fromHex("0102020202020300");
    week.append(QByteArray(8, char(0xFF)));
    QByteArray steps = QByteArray::fromHex("0507005A0100003B02109C40FFEE00FF");
    return QJsonObject{
        {"device", QJsonObject{{"kind", "interface"}, {"firmware", "4.2"}, {"type", 10}, {"login", "tavinor"},
                               {"clock", QJsonObject{{"set", true}, {"date", "2024-03-04"}, {"time", "09:05:00"}, {"weekday", 2}}},
                               {"superSequence", QJsonObject{{"running", false}, {"step", 1}}}}},
        {"units", QJsonArray{QJsonObject{{"address", 1}, {"family", 65}, {"zones", 8}, {"status", "2"}},
                             QJsonObject{{"address", 2}, {"family", 61}, {"zones", 4}},
                             QJsonObject{{"address", 3}, {"family", 65}, {"zones", 8}, {"status", "1"}}}},
        {"accessories", QJsonArray{QJsonObject{{"address", 3}, {"code", 0}, {"firstByte", 0}, {"rru", QJsonArray{5, 2}}}}},
        {"panels", QJsonArray{QJsonObject{{"address", 1}, {"rev", "V1.2"},
                                          {"dimmers", QJsonArray{QJsonObject{{"dimmer", 1}, {"loadType", 1}, {"zone", 1}}}}}}},
        {"memory", QJsonArray{proto::MemoryRecord(0xB750, week), proto::MemoryRecord(0x3400, steps)}}};
}

QJsonObject TransferSystem() {
    QJsonObject state = SystemState();
    state["accessories"] = QJsonArray{QJsonObject{{"address", 3}, {"code", 2}, {"firstByte", 0}, {"rru", QJsonArray{0, 0}}}};
    return state;
}

void SmallProject() {
    AttachCatalogTables(gProjectDB);  // as an opened project has them
    horarium::HorariumLibrary::Program().SetFolder(QStringLiteral(TAV_TEST_APP_DIR));
    auto exec = [](const QString& sql) { gProjectDB.Execute(sql); };
    exec(QStringLiteral("UPDATE Units SET Type=6508, Zones=2, Name='Hall' WHERE ID=1"));
    for (int z = 1; z <= 2; ++z) {
        exec(QStringLiteral("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (%1, 1, %1, 'Zone %1', 1)").arg(z));
        exec(QStringLiteral("INSERT INTO Presets (SceneID, ZoneID, Intensity) SELECT ID, %1, 50 FROM Scenes WHERE UnitID = 1").arg(z));
    }
    exec(QStringLiteral("UPDATE Accessories SET Address=3, Type=3, [Function]=12, Name='Door' WHERE ID=3"));
    // And one of a kind the program cannot program: the transfer names it in a notice at its end.
    exec(QStringLiteral("UPDATE Accessories SET Address=5, Type=37, [Function]=99, Name='Lobby' WHERE ID=5"));
    exec(QStringLiteral("INSERT INTO Buttons (AccessoryID, Button, ID1, ID2) VALUES (3, 1, 255, 0)"));
    exec(QStringLiteral("INSERT INTO Dimmers (Panel, Dimmer, LoadType, UnitID, ZoneID) VALUES (1, 1, 1, 1, 1)"));
    exec(QStringLiteral("INSERT INTO Dimmers (Panel, Dimmer, LoadType, UnitID, ZoneID) VALUES (1, 2, 1, 1, 2)"));
}

void Everything() {
    gPartialTransfer = false;
    gProgramUnit.fill(true);
    gProgramAccessory.fill(true);
    gProgramAccessory[16] = false;
    gProgramUnitNames = gProgramFileName = gProgramPowerPanels = true;
    gProgramTimeFeatures.fill(true);
}

bool RunTransfer() {
    const int online = gOnline;
    gOnline = 0;
    QPointer<Compil> f = ActionFixture::Window<Compil>("Compil");
    f->Hide();
    f->Show();
    if (f) f->Form_Activate();
    const bool wentOnline = gOnline != 0;
    gOnline = online;
    return wentOnline;
}

std::vector<ActionCase> Cases() {
    auto nothing = [](ActionFixture&) {};
    using T = ActionFixture;
    return {
        {UserAction::EstablishCommunications, "Establish Communications", nothing, [](T&) { pEstablish_Click(); }},
        // The device identified, the port breaks as the control units' details are read: the scan
        // stops there, without an error for what it could not read after it.
        {UserAction::EstablishCommunications, "Establish Communications, the port breaking after the identification",
         nothing, [](T&) { pEstablish_Click(); }, nullptr, {"Error -- "}, {}, 4},
        {UserAction::TerminalLine, "a line typed in the terminal on a port that failed",
         [](T&) {
             // Closed: the polls run again (the terminal pauses them while it owns the link).
             if (forms::Form* term = forms::Forms::Find(QStringLiteral("frmTerm"))) forms::Forms::Unload(term);
             FlushDeletes();
         },
         [](T&) {
             frmTerm* term = T::View<frmTerm>("frmTerm");
             ASSERT_NE(term, nullptr);
             term->findChild<QSerialPort*>(QStringLiteral("MSComm1"))->close();
             QWidget* box = term->findChild<QPlainTextEdit*>(QStringLiteral("Term"));
             for (const QChar ch : QStringLiteral(":v")) T::Key(box, ch.unicode() == ':' ? Qt::Key_Colon : Qt::Key_V, QString(ch));
             T::Key(box, Qt::Key_Return, QStringLiteral("\r"));
         },
         "\":v\""},
        {UserAction::TransferData, "Transfer Data", nothing,
         [](T&) { T::RunAgain(T::Window<Compil>("Compil")); }},
        {UserAction::ReadBack, "Decompile", nothing,
         [](T&) {
             pDecompile_Click();
             if (auto* f = forms::Forms::Find(QStringLiteral("DeCompil"))) f->Form_Activate();
         }},
        // The user goes on where the program lets them: no project read from nothing, nothing
        // called a success.
        {UserAction::ReadBack, "Decompile, answered to go on", nothing,
         [](T& t) {
             pDecompile_Click();
             if (auto* f = forms::Forms::Find(QStringLiteral("DeCompil"))) f->Form_Activate();
             EXPECT_FALSE(QFile::exists(t.dir_.File(QStringLiteral("back.tav"))));
         },
         nullptr, {"Do you want to go to Edit Mode?", "Get Accessories Details Error"},
         [](T& t, const ui::Prompt& p) -> std::optional<ui::Answer> {
             if (p.kind == ui::PromptKind::FileSave) return ui::Answer{ui::vbOK, t.dir_.File(QStringLiteral("back.tav")), false};
             if (p.kind == ui::PromptKind::MsgBox && p.text.contains(QLatin1String("power panel"))) return std::nullopt;
             if (p.kind == ui::PromptKind::MsgBox && (p.buttons & 7) == ui::vbYesNo) return ui::Answer{ui::vbYes, {}, false};
             return std::nullopt;
         }},
        {UserAction::SystemStatusReading, "System Status activated", nothing,
         [](T&) { T::Activated<frmSystemStatus>("frmSystemStatus"); }},
        {UserAction::SystemStatusScene, "a scene chosen in System Status",
         [](T&) { T::Activated<frmSystemStatus>("frmSystemStatus"); },
         [](T&) {
             auto* f = T::View<frmSystemStatus>("frmSystemStatus");
             f->tdbgridSystemStatus->setCurrentIndex(f->model->index(0, 3));
             f->cmbScene_Click(6);
         }},
        {UserAction::SystemStatusAfterHours, "after-hours mode switched in System Status",
         [](T&) { T::Activated<frmSystemStatus>("frmSystemStatus"); },
         [](T&) {
             auto* f = T::View<frmSystemStatus>("frmSystemStatus");
             f->tdbgridSystemStatus->setCurrentIndex(f->model->index(0, 2));
             f->optHorarium[1]->click();
         }},
        {UserAction::SetClockReading, "the set-clock window opened", nothing,
         [](T&) { T::Activated<frmSetTime>("frmSetTime"); }},
        {UserAction::SetClockSynchronize, "Synchronize", [](T&) { T::Activated<frmSetTime>("frmSetTime"); },
         [](T&) {
             auto* f = T::View<frmSetTime>("frmSetTime");
             f->txtTime->setText(QStringLiteral("2:30 PM"));
             f->Cmd_Sync->click();
         }},
        {UserAction::EventsReading, "Today's Events activated", nothing,
         [](T&) { T::Activated<frmOLEvents>("frmOLEvents"); }},
        {UserAction::SuperSequenceReading, "the online super sequence opened", nothing,
         [](T&) { T::Reloaded<frmOLSupSeq>("frmOLSupSeq"); }},
        {UserAction::SuperSequenceButton, "Start of the online super sequence",
         [](T&) { T::Reloaded<frmOLSupSeq>("frmOLSupSeq"); },
         [](T&) { T::View<frmOLSupSeq>("frmOLSupSeq")->cmdSeq[0]->click(); }},
        {UserAction::UnitDetailsUpdate, "Update in the unit details", [](T&) { T::Activated<frmOLDetails>("frmOLDetails"); },
         [](T&) { T::View<frmOLDetails>("frmOLDetails")->cmdUpdate->click(); }},
        // The scan stops at the port that failed: no error for every address after it.
        {UserAction::AccessoryDetailsReading, "the accessory details opened", nothing,
         [](T&) { T::Reloaded<frmOLWSDets>("frmOLWSDets"); }, nullptr, {"Get Accessories Details Error"}},
        {UserAction::AccessoryDetailsUpdate, "Update on the accessories tab",
         [](T&) { T::Reloaded<frmOLWSDets>("frmOLWSDets"); },
         [](T&) { T::View<frmOLWSDets>("frmOLWSDets")->cmdUpdate->click(); }, nullptr, {"Get Accessories Details Error"}},
        {UserAction::AccessoryDetailsUpdate, "Update on the controllers tab",
         [](T&) { T::Reloaded<frmOLWSDets>("frmOLWSDets"); },
         [](T&) { T::View<frmOLWSDets>("frmOLWSDets")->cmdUpdate2->click(); }, nullptr, {"Get Accessories Details Error"}},
        {UserAction::AfterHoursReading, "the after-hours view activated", nothing,
         [](T&) { T::Activated<frmOLT24Data>("frmOLT24Data"); }, nullptr,
         {"does not support After Hours Mode"}},  // a version never read says nothing of the device
        {UserAction::StoredLocationReading, "the stored-location view activated", nothing,
         [](T&) { T::Activated<frmOlLocation>("frmOlLocation"); }},
        {UserAction::PowerPanelsReading, "the power panels opened", nothing,
         [](T&) { T::Reloaded<frmOLLoadSchedule>("frmOLLoadSchedule"); }},
        {UserAction::PowerPanelsReading, "Update in the power panels",
         [](T&) { T::Reloaded<frmOLLoadSchedule>("frmOLLoadSchedule"); },
         [](T&) { T::View<frmOLLoadSchedule>("frmOLLoadSchedule")->cmdUpdate->click(); }},
        {UserAction::PowerPanelsReading, "More Panels", [](T&) { T::Reloaded<frmOLLoadSchedule>("frmOLLoadSchedule"); },
         [](T&) { T::View<frmOLLoadSchedule>("frmOLLoadSchedule")->cmdMorePanels->click(); }},
        {UserAction::OnlineScenesUnit, "Online Scenes opened", nothing,
         [](T&) { T::Reloaded<frmOLPresets>("frmOLPresets"); }},
        {UserAction::OnlineScenesUnit, "another unit chosen in Online Scenes",
         [](T&) { T::Reloaded<frmOLPresets>("frmOLPresets"); },
         [](T&) {
             auto* f = T::View<frmOLPresets>("frmOLPresets");
             // The unit not shown now; a choice that could not be read leaves the shown one.
             const int shown = f->Session().unitAddress;
             const int other = f->UnitsInSystem->findData(shown == 1 ? 3 : 1);
             ASSERT_GE(other, 0);
             f->UnitsInSystem->setCurrentIndex(other);
         }},
        {UserAction::OnlineScenesZoneRange, "the zone-range button of Online Scenes",
         [](T&) { T::Reloaded<frmOLPresets>("frmOLPresets"); },
         [](T&) { T::View<frmOLPresets>("frmOLPresets")->Cmd_znrange->click(); }},
        {UserAction::OnlineScenesShow, "a scene chosen in Online Scenes", [](T&) { T::Reloaded<frmOLPresets>("frmOLPresets"); },
         [](T&) {
             auto* f = T::View<frmOLPresets>("frmOLPresets");
             // Another scene than the one shown (the window may open on the scene chosen last).
             f->cmbScenes->setCurrentIndex(f->cmbScenes->findData(f->cmbScenes->currentData().toInt() == 5 ? 6 : 5));
         }},
        {UserAction::OnlineScenesProgram, "Save in Online Scenes", [](T&) { T::Reloaded<frmOLPresets>("frmOLPresets"); },
         [](T&) {
             auto* f = T::View<frmOLPresets>("frmOLPresets");
             f->optSave[2]->setChecked(true);
             f->cmdSave->click();
         },
         nullptr, {"did not accept the scene"}},  // nothing reached the unit
        {UserAction::OnlineScenesLevel, "a level typed in Online Scenes", [](T&) { T::Reloaded<frmOLPresets>("frmOLPresets"); },
         [](T&) {
             auto* f = T::View<frmOLPresets>("frmOLPresets");
             T::UntilPanelTakesInput(f);
             f->ZoneInfo[0]->setText(QString());
             T::Key(f->ZoneInfo[0], Qt::Key_4, QStringLiteral("4"));
             T::Key(f->ZoneInfo[0], Qt::Key_Return, QStringLiteral("\r"));
         }},
        {UserAction::OnlineScenesRibbon, "a raise ribbon pressed and let go in Online Scenes",
         [](T&) { T::Reloaded<frmOLPresets>("frmOLPresets"); },
         [](T&) {
             auto* f = T::View<frmOLPresets>("frmOLPresets");
             T::UntilPanelTakesInput(f);
             T::Press(f->ZoneUp1[0], QEvent::MouseButtonPress);
             T::Press(f->ZoneUp1[0], QEvent::MouseButtonRelease);
         }},
    };
}

}  // namespace linkcases
