// The program's binding: finding the library, binding its exports by name, the errors of a
// missing library or export, and the S-record lines it produces as the compile step writes them.
#include "HorariumTestSupport.h"

#include "horarium/binding/HorariumLibrary.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

using horarium::HorariumLibrary;
using horarium::LibraryError;
using horarium_test::CheckWithSrecInfo;

namespace {

// Runs `call` and returns the LibraryError it throws (fails the test when it throws none).
template <typename Call>
LibraryError ErrorOf(Call call)
{
    try {
        call();
    } catch (const LibraryError& e) {
        return e;
    }
    ADD_FAILURE() << "no LibraryError thrown";
    return LibraryError(0, QString());
}

TEST(HorariumBinding, ProgramBindingUsesTheProgramFolder)
{
    HorariumLibrary& program = HorariumLibrary::Program();
    // The binding as the program starts with it (no folder set), whatever a test before this one
    // pointed it at.
    program.SetFolder(QString());
    EXPECT_EQ(program.Path(), QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("libhorarium.so"));
    // The test programs live outside the program folder, so the default binding finds nothing here
    // and says so instead of crashing.
    EXPECT_EQ(ErrorOf([&] { program.GetSunTimes(1, 0, 0, 0); }).Number(), LibraryError::FileNotFound);

    // Pointed at the program folder it works; pointed elsewhere the next call fails cleanly again.
    program.SetFolder(horarium_test::ProgramFolder());
    const horarium::SunTimes t = program.GetSunTimes(172, -75, 40, -75);
    EXPECT_EQ(t.sunrise, 272);
    EXPECT_EQ(t.sunset, 1172);
    QTemporaryDir empty;
    program.SetFolder(empty.path());
    EXPECT_EQ(ErrorOf([&] { program.GetSunTimes(1, 0, 0, 0); }).Number(), LibraryError::FileNotFound);
    program.SetFolder(horarium_test::ProgramFolder());
    EXPECT_EQ(program.GetSunTimes(1, -75, 40, -75).sunrise, 443);
}

TEST(HorariumBinding, SunTimesThroughTheBinding)
{
    HorariumLibrary lib(horarium_test::ProgramFolder());
    horarium::SunTimes t = lib.GetSunTimes(1, -75, 40, -75);
    EXPECT_TRUE(t.risesAndSets);
    EXPECT_EQ(t.status, 0);
    EXPECT_EQ(t.sunrise, 443);
    EXPECT_EQ(t.sunset, 1005);
    t = lib.GetSunTimes(355, 0, 80, 0);
    EXPECT_FALSE(t.risesAndSets);
    EXPECT_EQ(t.status, -1);
    EXPECT_EQ(t.sunrise, 704);
    EXPECT_EQ(t.sunset, 733);
}

TEST(HorariumBinding, DaysOfTheYearWithoutLeapDays)
{
    struct Case {
        int month, day, expected;
    };
    const Case cases[] = {{1, 1, 1}, {1, 16, 16}, {2, 1, 32}, {3, 1, 60}, {7, 1, 182},
                          {12, 1, 335}, {12, 16, 350}, {12, 32, 366}, {13, 1, 366}};
    for (const Case& c : cases)
        EXPECT_EQ(HorariumLibrary::DayOfYear(c.month, c.day), c.expected) << c.month << "/" << c.day;
}

TEST(HorariumBinding, MissingLibraryIsAnErrorOfTheCall)
{
    QTemporaryDir empty;
    HorariumLibrary lib(empty.path());
    const LibraryError e = ErrorOf([&] { lib.GetSunTimes(1, 0, 0, 0); });
    EXPECT_EQ(e.Number(), LibraryError::FileNotFound);
    EXPECT_TRUE(e.Description().contains("libhorarium.so")) << e.Description().toStdString();
    EXPECT_TRUE(e.Description().contains(empty.path())) << e.Description().toStdString();
    qint32 counter = 0;
    EXPECT_EQ(ErrorOf([&] { lib.LoadInt(1, counter); }).Number(), LibraryError::FileNotFound);
    // The program's handlers see it as any run-time error.
    EXPECT_THROW(lib.GetSunTimes(1, 0, 0, 0), vb::Error);
    EXPECT_EQ(counter, 0);

    // The next call looks again: a library put in place later is found.
    ASSERT_TRUE(QFile::copy(horarium_test::LibraryPath(), empty.filePath("libhorarium.so")));
    EXPECT_EQ(lib.GetSunTimes(172, -75, 40, -75).sunrise, 272);
}

TEST(HorariumBinding, UnloadableLibraryIsAnErrorOfTheCall)
{
    QTemporaryDir dir;
    QFile junk(dir.filePath("libhorarium.so"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a shared library\n");
    junk.close();
    HorariumLibrary lib(dir.path());
    qint16 count = 1;
    qint32 address = 0;
    const std::vector<qint16> data{1};
    const LibraryError e = ErrorOf([&] { lib.MakeS1(data, count, address); });
    EXPECT_EQ(e.Number(), LibraryError::LoadFailed);
    EXPECT_TRUE(e.Description().contains("libhorarium.so")) << e.Description().toStdString();
}

TEST(HorariumBinding, MissingExportIsAnErrorOfThatCallOnly)
{
    HorariumLibrary lib(horarium_test::PartialFolder());
    qint16 count = 3;
    qint32 address = 0x1000;
    const std::vector<qint16> data{1, 2, 3};
    const LibraryError e = ErrorOf([&] { lib.MakeS1(data, count, address); });
    EXPECT_EQ(e.Number(), LibraryError::EntryPointMissing);
    EXPECT_TRUE(e.Description().contains("Make_S1")) << e.Description().toStdString();
    EXPECT_EQ(count, 3);
    EXPECT_EQ(address, 0x1000);
    // The exports that are there still work.
    EXPECT_EQ(lib.GetSunTimes(172, -75, 40, -75).sunset, 1172);
    qint32 counter = 0;
    EXPECT_EQ(lib.LoadInt(0x1234, counter), (std::array<qint16, 2>{0x12, 0x34}));
    EXPECT_EQ(counter, 2);
}

TEST(HorariumBinding, S1LinesOfTheKnownCasesPassSrecInfo)
{
    HorariumLibrary lib(horarium_test::ProgramFolder());
    QList<QByteArray> lines;

    qint16 count = 3;
    qint32 address = 0x1000;
    const std::vector<qint16> three{1, 2, 3};
    horarium::S1Line line = lib.MakeS1(three, count, address);
    EXPECT_EQ(line.text, "S1061000010203E3");
    EXPECT_EQ(line.dataBytes, 3);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(address, 0x1003);
    lines << line.text;

    std::vector<qint16> forty(40);
    for (int i = 0; i < 40; ++i)
        forty[i] = static_cast<qint16>(i % 2 ? 0x1A5 : -1);  // low bytes A5 and FF
    count = 40;
    address = 0x2000;
    while (count > 0) {
        line = lib.MakeS1(std::span(forty).subspan(static_cast<size_t>(40 - count)), count, address);
        EXPECT_TRUE(line.text.contains("FFA5")) << line.text.toStdString();
        lines << line.text;
    }
    EXPECT_EQ(address, 0x2028);
    EXPECT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[3].mid(2, 2), "0B");

    const horarium_test::ToolResult check = CheckWithSrecInfo(lines);
    EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
    EXPECT_TRUE(check.output.contains("1000 - 1002")) << check.output.toStdString();
    EXPECT_TRUE(check.output.contains("2000 - 2027")) << check.output.toStdString();

    // The check is meaningful: one wrong checksum digit fails it.
    lines[0][15] = '4';
    EXPECT_NE(CheckWithSrecInfo(lines).exitCode, 0);
}

TEST(HorariumBinding, SunTimeTableAndLocationRecordAsTheCompileStepBuildsThem)
{
    // Sunrise and sunset of the 1st and 16th of every month and of 1 January again, split into
    // bytes, then written as S1 lines of 16 bytes from 0xB600; the location record's 16 words
    // from 0x3F80.
    HorariumLibrary lib(horarium_test::ProgramFolder());
    QList<qint16> rises, sets;
    qint32 riseIndex = 0, setIndex = 0;
    for (int month = 1; month <= 12; ++month) {
        for (int day : {1, 16}) {
            const horarium::SunTimes t = lib.GetSunTimes(HorariumLibrary::DayOfYear(month, day), -0.1, 51.5, 0);
            lib.LoadInt(t.sunrise, riseIndex, rises);
            lib.LoadInt(t.sunset, setIndex, sets);
        }
    }
    const horarium::SunTimes jan1 = lib.GetSunTimes(1, -0.1, 51.5, 0);
    lib.LoadInt(jan1.sunrise, riseIndex, rises);
    lib.LoadInt(jan1.sunset, setIndex, sets);
    ASSERT_EQ(rises.size(), 50);
    ASSERT_EQ(riseIndex, 50);
    EXPECT_EQ(rises[0] * 256 + rises[1], jan1.sunrise);
    EXPECT_EQ(rises.mid(0, 2), rises.mid(48, 2));

    QList<qint16> block = rises + sets;
    qint32 address = 0xB600;
    QList<QByteArray> lines = lib.MakeS1Lines(block, address);
    EXPECT_EQ(address, 0xB664);
    ASSERT_EQ(lines.size(), 7);
    EXPECT_TRUE(lines[5].startsWith("S113B650"));
    EXPECT_TRUE(lines[6].startsWith("S107B660"));

    QList<qint16> record;
    qint32 index = 0;
    const int fields[16] = {2643743, 0, 826, 0, 515, -1, 0, 3, 10, -1, -1, 1, 1, 60, 120, 60};
    for (int value : fields)
        lib.LoadInt(value, index, record);
    qint32 recordAddress = 0x3F80;
    const QList<QByteArray> recordLines = lib.MakeS1Lines(record, recordAddress);
    ASSERT_EQ(recordLines.size(), 2);
    EXPECT_TRUE(recordLines[1].startsWith("S1133F90"));
    lines += recordLines;

    const horarium_test::ToolResult check = CheckWithSrecInfo(lines);
    EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
    EXPECT_TRUE(check.output.contains("3F80 - 3F9F")) << check.output.toStdString();
    EXPECT_TRUE(check.output.contains("B600 - B663")) << check.output.toStdString();
}

TEST(HorariumBinding, RefusedS1CallsThrowAndChangeNothing)
{
    HorariumLibrary lib(horarium_test::ProgramFolder());
    const std::vector<qint16> data(16, 7);

    qint16 count = 16;
    qint32 address = 0xFFF8;
    LibraryError e = ErrorOf([&] { lib.MakeS1(data, count, address); });
    EXPECT_EQ(e.Number(), LibraryError::CallRefused);
    EXPECT_TRUE(e.Description().contains("&HFFF8")) << e.Description().toStdString();
    EXPECT_EQ(count, 16);
    EXPECT_EQ(address, 0xFFF8);

    address = 0x10000;
    count = 1;
    EXPECT_EQ(ErrorOf([&] { lib.MakeS1(data, count, address); }).Number(), LibraryError::CallRefused);

    // A block that would run past 0xFFFF stops with an error instead of looping or wrapping.
    address = 0xFFF0;
    EXPECT_EQ(lib.MakeS1Lines(data, address).size(), 1);  // 16 bytes up to 0xFFFF fit
    EXPECT_EQ(address, 0x10000);
    address = 0xFFF1;
    EXPECT_EQ(ErrorOf([&] { lib.MakeS1Lines(data, address); }).Number(), LibraryError::CallRefused);

    // Fewer data elements than the count asks for: refused before the library reads past them.
    count = 5;
    address = 0x1000;
    EXPECT_EQ(ErrorOf([&] { lib.MakeS1(std::span(data).first(4), count, address); }).Number(),
              LibraryError::SubscriptOutOfRange);
    EXPECT_EQ(count, 5);
}

}  // namespace
