// Where the program's own files are found: the install places of its prefix, relative to the
// executable, when they are there; else beside the executable (the build tree).
#include "common/Fixtures.h"
#include "platform/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(ProgramFolders, TheInstallPlacesOfThePrefixWhenThereElseBesideTheExecutable) {
    TempDir root;
    const QString bin = root.File("prefix/bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    struct Case {
        const char* what;
        const char* made;  // folder made under the prefix ("" none)
        const char* fromExecutable;
        const char* expected;  // under the temporary root
    };
    const Case cases[] = {
        {"built tree: nothing installed beside", "", "../share/tavinor", "prefix/bin"},
        {"installed data", "prefix/share/tavinor", "../share/tavinor", "prefix/share/tavinor"},
        {"installed library", "prefix/lib/tavinor", "../lib/tavinor", "prefix/lib/tavinor"},
        {"a multiarch library folder", "prefix/lib/x86_64-linux-gnu/tavinor", "../lib/x86_64-linux-gnu/tavinor",
         "prefix/lib/x86_64-linux-gnu/tavinor"},
        {"no relative place configured", "", "", "prefix/bin"},
    };
    for (const Case& c : cases) {
        if (*c.made) { ASSERT_TRUE(QDir().mkpath(root.File(c.made))); }
        EXPECT_EQ(folders::InstalledOrBeside(bin, c.fromExecutable), QDir::cleanPath(root.File(c.expected))) << c.what;
    }
    // A file of that name is no folder of the program's.
    ASSERT_TRUE(QDir(root.File("prefix/lib/tavinor")).removeRecursively());
    QFile file(root.File("prefix/lib/tavinor"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(folders::InstalledOrBeside(bin, "../lib/tavinor"), QDir::cleanPath(bin));
    EXPECT_EQ(folders::InstalledOrBeside(QString(), "../share/tavinor"), QString());
}

TEST(ProgramFolders, TheConfiguredPlacesAreRelativeSoTheInstallCanMove) {
    for (const QString& rel : {folders::DataFromExecutable(), folders::LibraryFromExecutable()}) {
        EXPECT_FALSE(QDir::isAbsolutePath(rel)) << rel.toStdString();
        EXPECT_TRUE(rel.startsWith("../")) << rel.toStdString();
        EXPECT_TRUE(rel.endsWith("/tavinor")) << rel.toStdString();
    }
    // This test program lies in the build tree: its own folder is its program folder.
    EXPECT_EQ(folders::ProgramFolder(), QDir::cleanPath(QCoreApplication::applicationDirPath()));
    EXPECT_EQ(folders::ProgramLibraryFolder(), QDir::cleanPath(QCoreApplication::applicationDirPath()));
}

}  // namespace
