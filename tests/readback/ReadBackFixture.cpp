/*
 * Stands in for the device and its project in read-back tests. A reader from Reader() sends each
 * command to the fake memory, which logs it, builds a reply from its 64 KiB array and lets an
 * optional fault hook alter that reply. SetUp must run first, since the database copy and the log
 * path both lie in its temporary directory.
 */
#include "ReadBackFixture.h"

#include "link/Protocol.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace readback_test {

QByteArray FromHex(const QString& text) {
    return QByteArray::fromHex(QString(text).remove(QLatin1Char(' ')).toLatin1());
}

FakeMemory::FakeMemory() : bytes(0x10000, char(0xFF)) {}

void FakeMemory::Write(int address, const QByteArray& data) {
    for (int i = 0; i < data.size() && address + i < bytes.size(); ++i) bytes[address + i] = data[i];
}

void FakeMemory::Write(const transfer::BlockImage& image) {
    for (const auto& block : image.blocks) Write(block.address, block.bytes);
}

QString FakeMemory::Answer(const QString& command) {
    commands << command;
    static const QRegularExpression rm(QStringLiteral("^:RM ?([0-9A-F]{1,4})$"));
    const auto m = rm.match(command);
    QString reply;
    if (!m.hasMatch()) {
        reply = QStringLiteral("ERROR # 6\r\n0 OK\r\n");
    } else {
        const int address = m.captured(1).toInt(nullptr, 16);
        // A record covers 16 bytes, so 0xFFF0 is the last address that fits (0xFFF0 + 16 =
        // 0x10000); 0xFFF1 gets error 12.
        reply = address > 0xFFF0 ? QStringLiteral("ERROR # 12\r\n0 OK\r\n")
                                 : QStringLiteral("~") + proto::MemoryRecord(address, bytes.mid(address, 16)) +
                                       QStringLiteral("\r\n1 OK\r\n");
    }
    // The hook also sees error replies, and the command is already logged by then.
    return fault ? fault(command, reply) : reply;
}

void ReadBackTest::SetUp() {
    dir_ = std::make_unique<TempDir>();
    db_ = OpenTemplateCopy(QStringLiteral("new.tav"));
    log_ = std::make_unique<readback::ReadBackLog>(dir_->File(QStringLiteral("TavDecomp.X")));
}

void ReadBackTest::TearDown() {
    // The database file lies in dir_, so it is closed and its handle dropped before the directory
    // goes.
    if (!db_.IsNothing()) db_.Close();
    db_ = jet::Database();
    dir_.reset();
}

jet::Database ReadBackTest::OpenTemplateCopy(const QString& name) {
    const QString path = dir_->File(name);
    const QString templ = QDir(QStringLiteral(TAV_TEST_APP_DIR)).filePath(QStringLiteral("mt_kpx.mdb"));
    EXPECT_TRUE(QFile::copy(templ, path)) << "no template at " << templ.toStdString();
    // QFile::copy carries the template's permissions over, so a read-only template would leave a
    // project that tests cannot write.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return jet::Workspace::Default().OpenDatabase(path);
}

readback::MemoryReader ReadBackTest::Reader() {
    // The reader borrows this fixture's memory and log, so it must not outlive the test.
    return readback::MemoryReader([this](const QString& c) { return memory_.Answer(c); }, log_.get());
}

QString ReadBackTest::Rows(jet::Database& db, const QString& sql) {
    jet::Recordset rs = db.OpenRecordset(sql, jet::dbOpenSnapshot);
    QStringList rows;
    while (!rs.AtEOF()) {
        QStringList f;
        for (int i = 0; i < rs.FieldCount(); ++i) f << rs.Fields(i).Value().toString();
        rows << f.join(QLatin1Char(' '));
        rs.MoveNext();
    }
    rs.Close();
    return rows.join(QStringLiteral(" | "));
}

}  // namespace readback_test
