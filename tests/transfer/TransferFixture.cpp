/*
 * Gives each transfer test a fresh, writable project database, and turns bytes and srecord tool
 * runs into values a test can compare. SetUp copies the template into a temporary folder, opens
 * the copy and then loads the library. TearDown closes the database before the folder goes.
 * AttachCatalog works on the open database, so it comes after SetUp.
 */
#include "TransferFixture.h"
#include "common/Progress.h"

#include "app/Globals.h"
#include "project/Catalogs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace transfer_test {

QString HexBytes(const QByteArray& bytes) {
    QStringList parts;
    // The cast keeps bytes from 0x80 up from turning negative where char is signed: 0xFF gives
    // "FF", 0x0A gives "0A".
    for (const char b : bytes) parts << QStringLiteral("%1").arg(static_cast<unsigned char>(b), 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(QLatin1Char(' '));
}

QByteArray FromHex(const QString& text) {
    return QByteArray::fromHex(QString(text).remove(QLatin1Char(' ')).toLatin1());
}

ToolRun RunSrecTool(const QString& tool, const QStringList& arguments) {
    ToolRun run;
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty()) {
        ADD_FAILURE() << tool.toStdString() << " not found (Debian package srecord)";
        return run;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(exe, arguments);
    if (!progress::Finished(process)) {
        ADD_FAILURE() << tool.toStdString() << " did not finish";
        return run;
    }
    // A crashed tool gives -1, the same as one not found or not finished.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromLocal8Bit(process.readAll());
    return run;
}

void ProjectDbTest::SetUp() {
    dir_ = std::make_unique<TempDir>();
    path_ = dir_->File(QStringLiteral("project.tav"));
    const QString templ = QDir(QStringLiteral(TAV_TEST_APP_DIR)).filePath(QStringLiteral("mt_kpx.mdb"));
    ASSERT_TRUE(QFile::copy(templ, path_)) << "no template at " << templ.toStdString();
    QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
    db_ = jet::Workspace::Default().OpenDatabase(path_);
    library_ = std::make_unique<horarium::HorariumLibrary>(QStringLiteral(TAV_TEST_APP_DIR));
}

void ProjectDbTest::TearDown() {
    // TearDown runs even when the template copy failed in SetUp, so the database may never have
    // been opened.
    if (!db_.IsNothing()) db_.Close();
    db_ = jet::Database();
    library_.reset();
    dir_.reset();
}

void ProjectDbTest::Exec(const QString& sql) { db_.Execute(sql); }

void ProjectDbTest::AttachCatalog() {
    gAppPath = QStringLiteral(TAV_TEST_APP_DIR "/");
    AttachCatalogTables(db_);
}

}  // namespace transfer_test
