// The link and online-database steps every online-view fixture shares. Header only.
//
// A fixture derives from OnlineViewTest and calls these from its own SetUp and TearDown, around
// whatever else it sets (locale, string table, located units, app folder):
// - ResetLink(delay): short link time-outs from `delay` seconds of communication delay, one second
//   to wait for a connection, and every link flag (busy, dropped, connected, terminal) cleared.
// - DestroyViews(): unloads every form and deletes it. It comes before CloseLink, so that no view
//   still polling sees the link close; the simulator's closed socket is marked as an expected drop
//   first, so that no view reports it.
// - CloseLink(): closes the telnet link (again with no drop to report) and clears the link flags
//   and the device kind, so the next test starts offline. A fixture without views calls it alone.
// - TelnetTo(sim): logs in to a started simulator over telnet, the link's status in linkLabel_; a
//   failure says whether the simulator did not start or the link did not come up. Connect(sim) does
//   the same and then marks the link connected to an interface device, as the connect command
//   leaves it.
// - CopyOnlineDB(template) / OpenOnlineDB(template): a fresh, writable copy of the template as
//   gOnlineDBPath in the working folder (the online-view commands' own file), the second opened as
//   gOnlineDB; CloseOnlineDB() closes gOnlineDB whoever opened it.
// - StartScenesProgram(app): the program's folder, paths, string table, level and glyph tables as
//   the online scene editor needs them, and the online database opened from app's template.
#pragma once

#include "app/GenericSupport.h"
#include "app/Globals.h"
#include "common/DevSim.h"
#include "common/Fixtures.h"
#include "link/SerialComm.h"
#include "platform/forms.h"
#include "platform/jet/jet.h"
#include "platform/resources.h"
#include "project/ProjectGlobals.h"
#include "scenes/LevelCodes.h"
#include "scenes/Segment7.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QString>

class OnlineViewTest : public ::testing::Test {
protected:
    static void ResetLink(float delay) {
        CommunicationDelay = delay;
        ComputeLinkTimeouts();
        ConnectionWaitTime = 1;
        gLinkBusy = gLinkDropped = gLinkConnected = gTerminalOpen = 0;
    }

    static void DestroyViews() {
        gLinkDropped = -1;  // the simulator goes away: its closed socket is no drop to report
        forms::Forms::DestroyAll();
        FlushDeletes();
    }

    static void CloseLink() {
        gLinkDropped = -1;
        CommunicationType = 2;
        ConnectionWaitTime = 0;
        CloseComm(nullptr);
        gLinkBusy = gLinkDropped = gLinkConnected = gTerminalOpen = 0;
        gDeviceKind = 0;
    }

    ::testing::AssertionResult TelnetTo(DevSim& sim) {
        if (!sim.Started())
            return ::testing::AssertionFailure() << "the simulator did not start: " << sim.Error().toStdString();
        sim.PointTelnet();
        if (!TelnetConnect(&linkLabel_))
            return ::testing::AssertionFailure() << "no telnet link: " << linkLabel_.text().toStdString();
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult Connect(DevSim& sim) {
        ::testing::AssertionResult linked = TelnetTo(sim);
        if (!linked) return linked;
        gLinkConnected = -1;
        gDeviceKind = 1;
        return linked;
    }

    [[nodiscard]] static bool CopyOnlineDB(const QString& templateFile) {
        gOnlineDBPath = gWorkDir + QStringLiteral("online.mdb");
        QFile::remove(gOnlineDBPath);
        if (!QFile::copy(templateFile, gOnlineDBPath)) return false;
        QFile::setPermissions(gOnlineDBPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return true;
    }

    [[nodiscard]] static bool OpenOnlineDB(const QString& templateFile) {
        if (!CopyOnlineDB(templateFile)) return false;
        gOnlineDB = jet::Workspace::Default().OpenDatabase(gOnlineDBPath);
        return true;
    }

    [[nodiscard]] static bool StartScenesProgram(const TempProgramFolder& app) {
        qputenv("TAVINOR_APPDIR", QFile::encodeName(app.Path()));
        InitAppPaths();
        InitLevelTable();
        InitSegment7();
        resources::LoadStringTable(app.File(QStringLiteral("strings.txt")));
        return OpenOnlineDB(app.File(QStringLiteral("mt_kpx.mdb")));
    }

    static void CloseOnlineDB() {
        if (!gOnlineDB.IsNothing()) gOnlineDB.Close();
        gOnlineDB = jet::Database();
    }

    QLabel linkLabel_;  // what the link says while connecting
};
