/*
 * Checks reading and writing of INI settings files and the "intl" values that come from the
 * locale. The file tests put exact bytes on disk with Write, call the profile functions, and
 * compare the whole file through Read, so line endings, spacing and key order count as much as the
 * values. Each of them works in its own TempDir and shares no file with another. The last test
 * uses no file: it switches locales and overrides a system value, which it clears again before it
 * ends.
 */
#include "app/UserLocale.h"
#include "common/Fixtures.h"
#include "platform/profile.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace {

using profile::GetPrivateProfileString;
using profile::WritePrivateProfileString;

// Gives an empty array both for an empty file and for one that cannot be opened, so a comparison
// with expected text fails in either case.
QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening truncates what was there, and no text mode is set, so "\r\n" reaches the disk as given.
// The destructor of f closes the file, so the bytes are written out before the caller goes on. A
// failed ASSERT leaves only this helper; the test itself continues.
void Write(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

TEST(Profile, MissingFileGivesDefaultAndFirstWriteCreatesItOwnerOnly) {
    TempDir dir;
    const QString ini = dir.File(QStringLiteral("Tavinor.ini"));
    EXPECT_EQ(GetPrivateProfileString("Preferences", "COMPort", "0", ini), QStringLiteral("0"));
    // Reading a default must not create the file as a side effect.
    EXPECT_FALSE(QFile::exists(ini));
    EXPECT_TRUE(WritePrivateProfileString("Preferences", "COMPort", "1", ini));
    EXPECT_EQ(Read(ini), QByteArray("[Preferences]\nCOMPort=1\n"));
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(ini).constData(), &st), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(WritePrivateProfileString("Preferences", "COMPort", "1", dir.File("no/such/dir/x.ini")));
}

// A settings file that cannot be written stays as it was: a write-protected one (whoever runs the
// program) is not replaced, and on a full disk the write fails without putting a short file in place
// of the whole one.
TEST(Profile, AFileThatCannotBeWrittenStaysAsItWas) {
    TempDir dir;
    const QString protectedIni = dir.File(QStringLiteral("ro.ini"));
    Write(protectedIni, "[Preferences]\nCOMPort=2\n");
    // A rename over a file needs write permission on its directory, not on the file, so this mode
    // alone would not stop a replacement.
    ASSERT_EQ(::chmod(QFile::encodeName(protectedIni).constData(), 0444), 0);
    EXPECT_FALSE(WritePrivateProfileString("Preferences", "COMPort", "3", protectedIni));
    EXPECT_EQ(Read(protectedIni), QByteArray("[Preferences]\nCOMPort=2\n"));

    SmallDisk disk(256);
    ASSERT_TRUE(disk.Mounted()) << disk.Why().toStdString();
    const QString ini = disk.File(QStringLiteral("Tavinor.ini"));
    Write(ini, "[Preferences]\nCOMPort=2\n");
    // The disk is filled only now, because the original file had to fit on it first.
    disk.Fill();
    EXPECT_FALSE(WritePrivateProfileString("Preferences", "COMPort", "3", ini));
    EXPECT_EQ(Read(ini), QByteArray("[Preferences]\nCOMPort=2\n"));
}

TEST(Profile, CaseBlindNamesValuesAsWrittenAndKeysKeepTheirPlace) {
    TempDir dir;
    const QString ini = dir.File(QStringLiteral("t.ini"));
    // [Other] comes first and holds a ButtonSize too, so a search that ignored sections would find
    // 9 instead of 2.
    Write(ini, "; comment\r\n[Other]\r\nButtonSize=9\r\n\r\n[preferences]\r\n  ButtonSize =  2  \r\n"
               "IPAddress=\" 10.0.0.5 \"\r\nLastFile1=a=b\r\n\r\n[Last]\r\nx=1\r\n");
    EXPECT_EQ(GetPrivateProfileString("PREFERENCES", "buttonsize", "0", ini), QStringLiteral("2"));
    // Blanks around a bare value are trimmed, but a pair of quotes keeps those inside it and is
    // itself dropped.
    EXPECT_EQ(GetPrivateProfileString("Preferences", "IPAddress", "", ini), QStringLiteral(" 10.0.0.5 "));
    // Only the first "=" separates key from value.
    EXPECT_EQ(GetPrivateProfileString("Preferences", "LastFile1", "", ini), QStringLiteral("a=b"));
    EXPECT_EQ(GetPrivateProfileString("Preferences", "Missing", "dflt", ini), QStringLiteral("dflt"));
    EXPECT_EQ(GetPrivateProfileString("Nowhere", "x", "dflt", ini), QStringLiteral("dflt"));

    ASSERT_TRUE(WritePrivateProfileString("Preferences", "BUTTONSIZE", " 0", ini));
    ASSERT_TRUE(WritePrivateProfileString("Preferences", "TelnetPort", " 23", ini));
    ASSERT_TRUE(WritePrivateProfileString("New", "k", "v", ini));
    // The rewritten line keeps the file's spelling, ButtonSize, loses its indent and takes the
    // value with its leading blank. TelnetPort goes after the section's last key, ahead of the
    // blank line, and the new section goes to the end. Added lines end in "\r\n" like the rest.
    EXPECT_EQ(Read(ini), QByteArray("; comment\r\n[Other]\r\nButtonSize=9\r\n\r\n[preferences]\r\nButtonSize= 0\r\n"
                                    "IPAddress=\" 10.0.0.5 \"\r\nLastFile1=a=b\r\nTelnetPort= 23\r\n\r\n[Last]\r\nx=1\r\n"
                                    "[New]\r\nk=v\r\n"));
    EXPECT_EQ(GetPrivateProfileString("Preferences", "ButtonSize", "", ini), QStringLiteral("0"));
}

TEST(Profile, NullKeyDeletesSectionNullValueDeletesKey) {
    TempDir dir;
    const QString ini = dir.File(QStringLiteral("t.ini"));
    Write(ini, "[A]\na=1\nb=2\n[B]\nc=3\n");
    // A null QString as value removes the key, matched without regard to case; the section's other
    // key stays.
    ASSERT_TRUE(WritePrivateProfileString("a", "A", QString(), ini));
    EXPECT_EQ(Read(ini), QByteArray("[A]\nb=2\n[B]\nc=3\n"));
    ASSERT_TRUE(WritePrivateProfileString("A", QString(), QString(), ini));
    EXPECT_EQ(Read(ini), QByteArray("[B]\nc=3\n"));
    ASSERT_TRUE(WritePrivateProfileString("B", "c", "", ini));  // empty is a value, not a deletion
    EXPECT_EQ(Read(ini), QByteArray("[B]\nc=\n"));
    // Deleting a section that is not there counts as success.
    EXPECT_TRUE(WritePrivateProfileString("Gone", QString(), QString(), ini));
}

TEST(Profile, ReplacedAtomicallyKeepingPermissions) {
    TempDir dir;
    const QString ini = dir.File(QStringLiteral("t.ini"));
    Write(ini, "[A]\na=1\n");
    // 0640 differs from the 0600 a newly created file gets, so the check below can tell kept
    // permissions from default ones.
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    struct stat before {}, after {};
    stat(QFile::encodeName(ini).constData(), &before);
    ASSERT_TRUE(WritePrivateProfileString("A", "a", "2", ini));
    stat(QFile::encodeName(ini).constData(), &after);
    EXPECT_NE(before.st_ino, after.st_ino);  // a new file renamed over the old one
    EXPECT_EQ(after.st_mode & 0777, 0640u);
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files), QStringList{"t.ini"});  // no temporary left
}

TEST(Profile, IntlValuesFromTheLocale) {
    std::optional<LocaleScope> locale(std::in_place, "en_US.UTF-8");
    EXPECT_EQ(profile::GetProfileString("intl", "sTime", "", UserLocale()), QStringLiteral(":"));
    EXPECT_EQ(profile::GetProfileString("INTL", "s1159", "", UserLocale()), QStringLiteral("AM"));
    EXPECT_EQ(profile::GetProfileString("intl", "s2359", "", UserLocale()), QStringLiteral("PM"));
    EXPECT_EQ(profile::GetProfileString("intl", "iTime", "", UserLocale()), QStringLiteral("0"));
    EXPECT_EQ(profile::GetProfileString("intl", "sDate", "", UserLocale()), QStringLiteral("/"));
    EXPECT_EQ(profile::GetProfileString("intl", "iDate", "", UserLocale()), QStringLiteral("0"));
    EXPECT_EQ(profile::GetProfileString("intl", "sDecimal", "", UserLocale()), QStringLiteral("."));
    EXPECT_EQ(profile::GetProfileString("intl", "sList", "", UserLocale()), QStringLiteral(","));
    EXPECT_EQ(profile::GetProfileString("intl", "nonsense", "dflt", UserLocale()), QStringLiteral("dflt"));
    // A key known under "intl" still gives the default when asked for in another section.
    EXPECT_EQ(profile::GetProfileString("windows", "sTime", "dflt", UserLocale()), QStringLiteral("dflt"));

    locale.reset();
    locale.emplace("de_DE.UTF-8");
    // iTime and iDate turn from 0 to 1 as the clock goes from 12 to 24 hours and the date from
    // month first to day first.
    EXPECT_EQ(profile::GetProfileString("intl", "iTime", "", UserLocale()), QStringLiteral("1"));
    EXPECT_EQ(profile::GetProfileString("intl", "sDate", "", UserLocale()), QStringLiteral("."));
    EXPECT_EQ(profile::GetProfileString("intl", "iDate", "", UserLocale()), QStringLiteral("1"));
    EXPECT_EQ(profile::GetProfileString("intl", "sDecimal", "", UserLocale()), QStringLiteral(","));
    EXPECT_EQ(profile::GetProfileString("intl", "sList", "", UserLocale()), QStringLiteral(";"));

    profile::SetSystemProfileValue("intl", "s1159", "");
    // An override set to empty text still counts as a value: it wins over the default "AM".
    EXPECT_EQ(profile::GetProfileString("intl", "s1159", "AM", UserLocale()), QString());
    profile::ClearSystemProfileValues();
}

}  // namespace
