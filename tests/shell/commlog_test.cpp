// The communication log: written only while switched on, readable by its owner only, never holding
// the telnet login in clear, and a log that cannot be written told.
#include "app/Globals.h"
#include "common/Fixtures.h"
#include "common/Progress.h"
#include "common/PromptScript.h"
#include "link/CommLog.h"
#include "link/SerialComm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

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
        EXPECT_TRUE(progress::Until([&] { return !script.Seen().empty(); }));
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

// A log that outgrew its cap moves its lines aside to <log>.old and starts empty, and stays the file
// it is, as a saved file does: its mode, its attributes and its second name (a link the user keeps
// elsewhere) are the log's still; the old lines are in <log>.old.
TEST(CommLog, ALogPastItsCapMovesItsLinesAsideAndStaysTheFileItIs) {
    TempDir dir;
    const QString log = dir.File("TavCommunication.Log");
    const QString second = dir.File("kept.log");
    {
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(QByteArray(kCommLogCap + 1, 'o')), kCommLogCap + 1);
    }
    ASSERT_TRUE(QFile::setPermissions(log, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QByteArray name = QFile::encodeName(log);
    ASSERT_EQ(::setxattr(name.constData(), "user.note", "the site visit", 14, 0), 0) << "this disk keeps no attributes";
    ASSERT_EQ(::link(name.constData(), QFile::encodeName(second).constData()), 0);
    struct stat before {};
    ASSERT_EQ(::stat(name.constData(), &before), 0);

    gCommLogPath = log;
    gCommLogEnabled = 1;
    {
        PromptScript none;
        WriteCommLog("the first line of the new log");
    }
    gCommLogEnabled = 0;
    gCommLogPath.clear();

    struct stat after {};
    ASSERT_EQ(::stat(name.constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "a new file took the log's name";
    EXPECT_EQ(after.st_nlink, 2u) << "the log lost its second name";
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    char note[32] = {};
    EXPECT_EQ(::getxattr(name.constData(), "user.note", note, sizeof note), 14) << "the log lost its attribute";
    QFile now(second);
    ASSERT_TRUE(now.open(QIODevice::ReadOnly));
    EXPECT_EQ(now.readAll(), "the first line of the new log\n");
    EXPECT_EQ(QFileInfo(log + ".old").size(), kCommLogCap + 1);
    EXPECT_EQ(QDir(dir.Path()).entryList({"~tav*"}, QDir::Files | QDir::Hidden), QStringList());
}
