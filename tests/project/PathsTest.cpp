/*
 * Checks the path rules a project save relies on and the making of private working copies. The
 * extension rules are compared as plain strings with no files behind them, while the save-path and
 * working-copy tests use real folders from the ProjectTest fixture. CheckSavePath both reads and
 * changes the process's current folder, so the order of its blocks matters. Prompts scripts the
 * messages a block expects, and ExpectDone closes each of those blocks.
 */
#include "Fixtures.h"

#include "app/Globals.h"
#include "project/ProjectFiles.h"
#include "project/ProjectPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Only a dot in the last path component counts, so "/p.d/House" has no extension and becomes
// "/p.d/House.TAV". WithProjectExtension keeps whatever extension is there, even .khr, while
// ImportedProjectPath replaces it. A .BAK input has the suffix appended, since replacing it would
// make the backup path the same as the file being saved.
TEST(ProjectPaths, FileNameRulesLookAtTheFileNamesOwnExtension) {
    struct Case {
        const char* path;
        const char* backup;
        const char* withExtension;
        const char* imported;
    } cases[] = {
        {"/p/House.tav", "/p/House.BAK", "/p/House.tav", "/p/House.TAV"},
        {"/p/House", "/p/House.BAK", "/p/House.TAV", "/p/House.TAV"},
        {"/p.d/House", "/p.d/House.BAK", "/p.d/House.TAV", "/p.d/House.TAV"},
        {"/Site.2/Old.khr", "/Site.2/Old.BAK", "/Site.2/Old.khr", "/Site.2/Old.TAV"},
        {"/p/my.house.tav", "/p/my.house.BAK", "/p/my.house.tav", "/p/my.house.TAV"},
        // An opened backup keeps a backup of its own when saved.
        {"/p/House.BAK", "/p/House.BAK.BAK", "/p/House.BAK", "/p/House.TAV"},
        {"/p/House.bak", "/p/House.bak.BAK", "/p/House.bak", "/p/House.TAV"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(BackupPathFor(QLatin1String(c.path)), QLatin1String(c.backup));
        EXPECT_EQ(WithProjectExtension(QLatin1String(c.path)), QLatin1String(c.withExtension));
        EXPECT_EQ(ImportedProjectPath(QLatin1String(c.path)), QLatin1String(c.imported));
    }
}

TEST_F(ProjectTest, CheckSavePathKeepsExistingFoldersAndOffersToCreateMissingOnes) {
    const QString docs = QFileInfo(Docs(QStringLiteral("x"))).absolutePath();
    const QString here = Docs(QStringLiteral("here"));
    QDir().mkpath(here);
    QDir::setCurrent(here);
    {
        Prompts none;
        EXPECT_EQ(CheckSavePath(Docs(QStringLiteral("a.tav"))), Docs(QStringLiteral("a.tav")));
        EXPECT_EQ(QDir::currentPath(), docs);  // the save goes on from the project's folder
        none.ExpectDone();
    }
    QDir::setCurrent(here);
    {
        const QString missing = Docs(QStringLiteral("x/y/a.tav"));
        Prompts p;
        // The message gives the missing folder with its closing slash, then the bare file name,
        // then the current folder as the fallback.
        p.Msg(QStringLiteral("The path ") + Docs(QStringLiteral("x/y/")) +
                  QStringLiteral(" does not exist. Would you like to create that path now? Otherwise, a.tav will be saved in ") + here,
              ui::vbYes);
        EXPECT_EQ(CheckSavePath(missing), missing);
        EXPECT_TRUE(QFileInfo(Docs(QStringLiteral("x/y"))).isDir());
        p.ExpectDone();
    }
    {
        // A relative name is the current folder's.
        QDir().mkpath(here + QStringLiteral("/sub"));
        // This holds only if the block above left the current folder at here, even though it
        // created and accepted x/y.
        Prompts none;
        EXPECT_EQ(CheckSavePath(QStringLiteral("sub/c.tav")), here + QStringLiteral("/sub/c.tav"));
        none.ExpectDone();
        // Puts the current folder back, because the refusal below is expected to fall back to
        // here.
        QDir::setCurrent(here);
    }
    {
        Prompts p;
        p.Msg(QStringLiteral(" does not exist."), ui::vbNo);
        // Answering No keeps just the file name, joined to the current folder, and creates not
        // even the first missing folder, m.
        EXPECT_EQ(CheckSavePath(Docs(QStringLiteral("m/n/b.tav"))), here + QStringLiteral("/b.tav"));
        EXPECT_FALSE(QFileInfo::exists(Docs(QStringLiteral("m"))));
        p.ExpectDone();
    }
}

// The drive named in the message is the path's first character in upper case: q gives Q, and a
// network path gives a backslash. The file name is what follows the last backslash.
TEST_F(ProjectTest, CheckSavePathSendsForeignDrivesToTheCurrentFolder) {
    struct Case {
        const char* path;
        const char* message;
    } cases[] = {
        {"q:\\Jobs\\a.tav", "Drive Q is not accessible on this machine. a.tav will be saved in /"},
        {"\\\\server\\share\\a.tav", "Drive \\ is not accessible on this machine. a.tav will be saved in /"},
    };
    QDir::setCurrent(QStringLiteral("/"));  // a root folder gets no second separator
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Prompts p;
        p.Msg(QLatin1String(c.message));
        EXPECT_EQ(CheckSavePath(QLatin1String(c.path)), QStringLiteral("/a.tav"));
        p.ExpectDone();
    }
}

TEST_F(ProjectTest, WorkingCopiesNeverReuseANameInUse) {
    const QString source = Docs(QStringLiteral("src.tav"));
    BuildProjectFile(source, QStringLiteral("KPX"), 4.0);
    // The working folder is made on first use, readable by its owner only.
    const QString first = CreateWorkingCopy(source);
    ASSERT_FALSE(first.isEmpty());
    // The mask leaves just the two read bits, so comparing with empty flags proves that neither
    // group nor others can read the folder.
    EXPECT_EQ(QFile::permissions(QDir(gWorkDir).absolutePath()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
    // Frees the first copy's name. Had it been ~tav4321.tmp and stayed, the loop below would leave
    // no free name at all.
    DeleteWorkingCopy(first);
    // Every name but one is taken by other programs' copies, which must survive untouched.
    for (int n = 1000; n <= 9999; ++n) {
        if (n == 4321) continue;
        QFile f(Work(QStringLiteral("~tav%1.tmp").arg(n)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("other");
    }
    // With 8999 of the 9000 four-digit names taken, the result is certain however the number is
    // picked.
    const QString copy = CreateWorkingCopy(source);
    EXPECT_EQ(copy, Work(QStringLiteral("~tav4321.tmp")));
    EXPECT_EQ(FileBytes(copy), FileBytes(source));
    EXPECT_EQ(QFile::permissions(copy) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    EXPECT_EQ(FileBytes(Work(QStringLiteral("~tav1000.tmp"))), QByteArray("other"));
    // With no name left, making a copy fails instead of looping or overwriting.
    EXPECT_EQ(CreateWorkingCopy(source), QString());
}
