// Block files, their trailer, the merge into the image, and the image against the memory map,
// checked with srecord's own tools.
#include "TransferFixture.h"

#include "transfer/BlockFiles.h"
#include "transfer/Compiler.h"
#include "transfer/MemoryMap.h"
#include "transfer/TransferFlags.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace transfer;

namespace {

// Compiles a test project into block images, writes them as S-record files, merges those into one
// image and checks records, addresses and order, partly by running srec_info and srec_cat.
// FillProject supplies the database rows and Everything the compile inputs, and the feature and
// failure tests start from that full state and take single parts away. The path runs from
// CompileBlocks through WriteBlockFile to MergeImage and ImageLines. The files must be written
// before the merge, because it works from what is in the folder.
class FilesTest : public transfer_test::ProjectDbTest {
protected:
    // Finds the file whatever the case of its name. A file that cannot be opened gives an empty
    // string, which then fails the caller's check of the line count.
    QString Read(const QString& name) {
        QFile f(FindFileCaseBlind(dir_->Path(), name));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    // A project with something in every block.
    void FillProject() {
        Exec("UPDATE Units SET Type=7508, Zones=8, Name='Main hall' WHERE ID=1");
        Exec("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (1, 1, 1, 'Stage', 1)");
        Exec("INSERT INTO Calendars (Month, Day, Schedule) VALUES (12, 25, 3)");
        Exec("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (1, 1, 450, 0, 5, 1)");
        Exec("UPDATE SuperSequence SET Scene=3, Units=1, Dwell=60 WHERE Event=1");
        Exec("UPDATE SQ_Control SET Address=2, Type=1, START=1, PAUSE=2, RESUME=3");
        Exec("UPDATE Cities SET Latitude=407, Longitude=-741, Reference=-75, DLS_DeltaTime=60, DLS_StartMonth=3");
        // This exact text ends up in the file name block, so the length worked out in the memory
        // map test depends on it.
        Exec("UPDATE SysData SET LastModified='12/14/2026 11:00:00'");
    }
    // Returns a fresh set with every feature switched on, so a test can turn one off without
    // affecting later compilations.
    CompileInputs Everything() {
        CompileInputs in;
        in.timeFeatures.fill(true);
        in.unitNames = true;
        in.fileName = true;
        in.revisionReply = [] { return QStringLiteral(":V\r\n:v 04 02 10 \r\nOK\r\n"); };
        in.fileNameText = "C:\\Jobs\\Hall.tav";
        in.sun = LibrarySun(*library_);
        return in;
    }
};

TEST_F(FilesTest, BlockFileHoldsS1LinesAndTrailer) {
    BlockImage image;
    image.file = kControlsFile;
    // Seven data bytes give the count 0A in the record below: two address bytes, seven of data and
    // one checksum make ten.
    image.blocks.append({0xB759, QByteArray::fromHex("02010200FFFFFF")});
    image.built = true;
    ASSERT_EQ(WriteBlockFile(dir_->Path(), *library_, image, ""), "");
    const QStringList lines = Read(kControlsFile).split("\r\n");
    // The record, the trailer and the empty piece after the last line break.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("S10AB759"));
    EXPECT_TRUE(lines[1].startsWith("S9 CTL_DATA.MOT of ; ")) << lines[1].toStdString();
    EXPECT_EQ(lines[2], "");

    BlockImage hundred;
    hundred.file = kCalendarFile;
    // 100 bytes make six records of 16 and one of 4. The full ones carry the count 13 hex (2 + 16
    // + 1 = 19), and the last one starts at B670 + 60 hex = B6D0 with the count 07.
    hundred.blocks.append({0xB670, QByteArray(100, char(0x11))});
    const QByteArray text = BlockFileText(*library_, hundred, "/p/x.tav", QDateTime::currentDateTime());
    const QList<QByteArray> all = text.split('\n');
    ASSERT_EQ(all.size(), 9);  // 7 records, trailer, empty rest
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(all[i].startsWith(QStringLiteral("S113%1").arg(0xB670 + 16 * i, 4, 16).toUpper().toLatin1()));
    EXPECT_TRUE(all[6].startsWith("S107B6D0"));
    EXPECT_TRUE(all[7].startsWith("S9 CAL_DATA.MOT of /p/x.tav; "));

    // The block file without its trailer is a clean S-record file.
    QFile f(dir_->File("noTrailer.mot"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Only the seven records are copied. The trailer begins like an S9 record but goes on as plain
    // text, which the tool could not read as one.
    for (int i = 0; i < 7; ++i) f.write(all[i] + "\n");
    f.close();
    const transfer_test::ToolRun info = transfer_test::RunSrecTool("srec_info", {f.fileName()});
    EXPECT_EQ(info.exitCode, 0) << info.output.toStdString();
    // The end address is inclusive: B670 plus 99, or 63 hex, is B6D3.
    EXPECT_TRUE(info.output.contains("B670 - B6D3")) << info.output.toStdString();
}

TEST_F(FilesTest, FullImageMatchesTheMemoryMap) {
    FillProject();
    const CompileResult result = CompileBlocks(db_, Everything());
    ASSERT_TRUE(result.Failed().isEmpty()) << result.Failed().join(",").toStdString();
    EXPECT_TRUE(result.superSequenceBuilt);
    for (const BlockImage& image : result.images) ASSERT_EQ(WriteBlockFile(dir_->Path(), *library_, image, "/p/Hall.tav"), "");
    EXPECT_EQ(QDir(dir_->Path()).entryList({"*.MOT"}, QDir::Files).size(), 12);

    // Every block file without its trailer line is a clean S-record file.
    for (const QString& name : BlockFilesInMergeOrder()) {
        QFile block(dir_->File(name));
        ASSERT_TRUE(block.open(QIODevice::ReadOnly)) << name.toStdString();
        QList<QByteArray> lines = block.readAll().split('\n');
        block.close();
        while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
        ASSERT_TRUE(lines.last().startsWith("S9 " + name.toLatin1() + " of /p/Hall.tav; ")) << name.toStdString();
        lines.removeLast();
        // The stripped copy gets a name of its own, so the block file stays whole for the merge
        // below.
        QFile plain(dir_->File(name + ".s1"));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        plain.write(lines.join('\n') + '\n');
        plain.close();
        const transfer_test::ToolRun info = transfer_test::RunSrecTool("srec_info", {plain.fileName()});
        EXPECT_EQ(info.exitCode, 0) << name.toStdString() << info.output.toStdString();
    }
    const QString imagePath = MergeImage(dir_->Path());
    ASSERT_FALSE(imagePath.isEmpty());
    EXPECT_EQ(QFileInfo(imagePath).fileName(), "Tavinor.X");
    const QList<QByteArray> lines = ImageLines(imagePath);
    for (const QByteArray& line : lines) EXPECT_TRUE(line.startsWith("S1")) << line.constData();

    // Lines in merge order: schedules first, the after-hours block, ..., the sun-time table before
    // the location record, scene names last.
    auto addressOf = [](const QByteArray& line) { return line.mid(4, 4).toInt(nullptr, 16); };
    EXPECT_EQ(addressOf(lines.first()), 0x3000);
    // The 64 lines before this one, at 16 bytes each, cover 3000 to 33FF. One line for B760 comes
    // between them and the block at 3400, which shows that the image follows the merge order and
    // not the addresses.
    EXPECT_EQ(addressOf(lines[64]), 0xB760);
    EXPECT_EQ(addressOf(lines[65]), 0x3400);
    EXPECT_EQ(addressOf(lines[81]), 0xB600);
    EXPECT_EQ(addressOf(lines[88]), 0x3F80);
    // The last record starts 16 bytes before the end of the 1280 byte block: 3A80 + 500 - 10 hex
    // is 3F70.
    EXPECT_EQ(addressOf(lines.last()), 0x3A80 + 1280 - 16);

    // srec_info: the data ranges are exactly the map's blocks (the file name at its built length).
    const transfer_test::ToolRun info = transfer_test::RunSrecTool("srec_info", {imagePath});
    ASSERT_EQ(info.exitCode, 0) << info.output.toStdString();
    QStringList expected;
    QList<std::pair<int, int>> ranges;
    for (const MemoryBlock& block : MemoryMap()) {
        int count = block.count;
        // This block is as long as its text, so the map's count cannot be used. The path has 16
        // characters, the tab 1 and the date 19; with 2 more bytes the block takes 38.
        if (QString(block.file) == kFileNameFile) count = QByteArray("C:\\Jobs\\Hall.tav\t12/14/2026 11:00:00").size() + 2;
        ranges.append({block.address, block.address + count - 1});
    }
    // Joining compares each range only with the one before it, so the ranges must be in address
    // order.
    std::sort(ranges.begin(), ranges.end());
    // Neighbouring blocks that touch show as one range.
    QList<std::pair<int, int>> merged;
    for (const auto& r : ranges) {
        // Ends are inclusive, so a block ending at 3F7F and one starting at 3F80 become a single
        // range.
        if (!merged.isEmpty() && merged.last().second + 1 == r.first) merged.last().second = r.second;
        else merged.append(r);
    }
    for (const auto& r : merged)
        expected << QStringLiteral("%1 - %2").arg(r.first, 4, 16, QLatin1Char('0')).arg(r.second, 4, 16, QLatin1Char('0')).toUpper();
    QStringList seen;
    const QRegularExpression range("([0-9A-F]{4}) - ([0-9A-F]{4})");
    for (auto it = range.globalMatch(info.output); it.hasNext();) {
        const auto m = it.next();
        seen << m.captured(1) + " - " + m.captured(2);
    }
    EXPECT_EQ(seen, expected) << info.output.toStdString();

    // srec_cat refuses overlapping bytes: the image has none.
    const transfer_test::ToolRun cat = transfer_test::RunSrecTool("srec_cat", {imagePath, "-o", dir_->File("copy.srec")});
    EXPECT_EQ(cat.exitCode, 0) << cat.output.toStdString();
    EXPECT_FALSE(cat.output.contains("multiple")) << cat.output.toStdString();
}

TEST_F(FilesTest, MergeSkipsMissingFilesFindsAnySpellingAndDropsTrailers) {
    QFile f(dir_->File("t24data.mot"));  // written by hand in another spelling
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("S106B7600F187869\r\nS9 T24Data.MOT of ; now\r\n");
    f.close();
    BlockImage image = BuildFileNameBlock("x.tav", "d");
    ASSERT_EQ(WriteBlockFile(dir_->Path(), *library_, image, ""), "");
    // A file with a trailer and no records must add nothing to the image, so the merge below has
    // two lines from three files.
    ASSERT_EQ(WriteTrailerOnly(dir_->Path(), kCalendarFile, ""), "");
    const QList<QByteArray> lines = ImageLines(MergeImage(dir_->Path()));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "S106B7600F187869");
    // The text "x.tav", a tab and "d" make 7 bytes, plus 2 as in the map test. With address and
    // checksum the count is 12, or 0C hex.
    EXPECT_TRUE(lines[1].startsWith("S10C37B0"));

    DeleteBlockFiles(dir_->Path());
    // The hand-written file in the other spelling has to be gone too, or the merge below would
    // still pick up its record.
    EXPECT_TRUE(QDir(dir_->Path()).entryList({"*.mot", "*.MOT"}, QDir::Files).isEmpty());
    EXPECT_TRUE(ImageLines(MergeImage(dir_->Path())).isEmpty());
}

TEST_F(FilesTest, CompileFollowsTheChosenFeaturesAndNamesFailures) {
    FillProject();
    CompileInputs in = Everything();
    in.timeFeatures.fill(false);
    // With these switched off, only the file name is still asked for, hence the single image.
    in.unitNames = false;
    CompileResult result = CompileBlocks(db_, in);
    ASSERT_EQ(result.images.size(), 1);
    EXPECT_EQ(result.images[0].file, kFileNameFile);

    in = Everything();
    in.timeFeatures[transfer::SuperSequence] = false;
    result = CompileBlocks(db_, in);
    EXPECT_FALSE(result.superSequenceBuilt);
    for (const BlockImage& image : result.images) {
        if (image.file == kWeekMapFile) {
            // Without the super sequence, the byte at index 7 of the week map must be FF. The cast
            // matters because a signed char would hold that value as -1 and never equal 0xFF.
            EXPECT_EQ(uchar(image.blocks[0].bytes[7]), 0xFF);
        }
    }

    // One null day is enough to fail the week map, and the empty city table fails the two blocks
    // built from it. The exact list also shows that the remaining blocks still compile.
    Exec("UPDATE Weekmap SET Friday=Null");
    Exec("DELETE * FROM Cities");
    result = CompileBlocks(db_, Everything());
    EXPECT_EQ(result.Failed(), (QStringList{kRiseSetFile, kWeekMapFile, kDlsFile}));
}

}  // namespace
