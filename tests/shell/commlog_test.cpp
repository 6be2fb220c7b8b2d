// The communication log: written only while switched on, readable by its owner only, never holding
// the telnet login in clear, and a log that cannot be written told.
#include "app/Globals.h"
#include "common/Fixtures.h"
#include "common/PromptScript.h"
#include "link/CommLog.h"
#include "link/SerialComm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTest>

TEST(CommLog, OwnerOnlyAndTheLoginMasked) {
    TempDir dir;
    gCommLogPath = dir.File("TavCommunication.Log");
    TelnetLogin = "qzt";
    gCommLogEnabled = 0;
    WriteCommLog("ignored while off");
    EXPECT_FALSE(QFile::exists(gCommLogPath));
    gCommLogEnabled = 1;
    WriteCommLog("login: qzt");
    WriteCommLog("qzt", true);
    WriteCommLog(":rru 03");
    gCommLogEnabled = 0;
    QFile f(gCommLogPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_FALSE(text.contains("qzt"));
    EXPECT_TRUE(text.contains(":rru 03"));
    EXPECT_EQ(text.count('\n'), 3);
    EXPECT_EQ(QFileInfo(gCommLogPath).permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
}

// A log that cannot be written is told, with why, as soon as the link is between exchanges (never in
// the middle of one), and once only until a line reaches it again; a later failure is told again.
TEST(CommLog, AFailureIsToldBetweenExchangesOnceUntilALineLandsAgain) {
    TempDir dir;
    gCommLogPath = dir.File("TavCommunication.Log");
    QFile(gCommLogPath).open(QIODevice::WriteOnly);
    QFile(gCommLogPath).setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    gCommLogEnabled = 1;
    gLinkBusy = -1;
    {
        PromptScript none;
        WriteCommLog(" 1 attempt to transmit: :rt");
        QApplication::processEvents();
    }
    {
        PromptScript script;
        script.MsgBox("write-protected");
        gLinkBusy = 0;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !script.Seen().empty(); }, 5000));
        WriteCommLog(" 1 Received: OK");
        QApplication::processEvents();
        ASSERT_EQ(script.Seen().size(), 1u);
        EXPECT_TRUE(script.Seen().front().text.contains(gCommLogPath)) << script.Seen().front().text.toStdString();
        EXPECT_TRUE(script.Seen().front().text.contains("communication log")) << script.Seen().front().text.toStdString();
    }
    QFile(gCommLogPath).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    {
        PromptScript none;
        WriteCommLog("a line that lands");
    }
    QFile(gCommLogPath).setPermissions(QFile::ReadOwner);
    {
        PromptScript script;
        script.MsgBox("write-protected");
        WriteCommLog("a line refused again");
    }
    gCommLogEnabled = 0;
    gCommLogPath.clear();
    QFile log(dir.File("TavCommunication.Log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), "a line that lands\n");
}
