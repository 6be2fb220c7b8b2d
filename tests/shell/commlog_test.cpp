// The communication log: written only while switched on, readable by its owner only, and never
// holding the telnet login in clear.
#include "app/Globals.h"
#include "common/Fixtures.h"
#include "link/CommLog.h"
#include "link/SerialComm.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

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
