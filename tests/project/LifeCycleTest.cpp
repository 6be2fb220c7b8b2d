/*
 * Runs the File commands with scripted dialogs and follows a project through opening, saving,
 * saving under another name, failing and closing. The data lives in three places that the tests
 * compare: the project file, its .BAK beside it, and a private working copy that gProjectDB has
 * open. Edit changes only the working copy, ProjName reads a file on disk, and a save is what
 * carries the one to the other. Prompts have to be queued before the command that shows them, and
 * ExpectDone afterwards checks that the whole script was used. The globals gProjectPath,
 * gWorkCopyPath and gSaved tell which project is open and whether it has changes.
 */
#include "Fixtures.h"

#include <QCoreApplication>
#include <QTimer>

#include "platform/jet/jet.h"
#include "platform/forms.h"
#include "project/Catalogs.h"
#include "project/ProjectFiles.h"
#include "project/ProjectGlobals.h"
#include "app/Globals.h"
#include "app/MainWindowServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// These are parts of longer messages. kInvalid starts with a space because the file's path stands
// before it, and its two spaces after "file." are needed for the match.
const QString kInvalid = QStringLiteral(" is not a valid file.  Please check the filename and select again.");const QString kSaveFailed = QStringLiteral("could not be saved");

// Reads the file on disk, so it sees only what a save has written, not pending edits in the
// working copy.
QString ProjName(const QString& file) { return Scalar(file, QStringLiteral("SELECT ProjName FROM SysData")).toString(); }

// The SQL goes past the forms, which would otherwise mark the change, so gSaved is cleared by
// hand; the question about unsaved changes depends on it.
void Edit(const QString& name) {
    gProjectDB.Execute(QStringLiteral("UPDATE SysData SET ProjName = ?"), jet::Params{name});
    gSaved = vb::False;
}

bool HasCatalogLinks(jet::Database db) {
    // A table that exists but is local counts as a failure too. HasTable comes first so that
    // GetTableDef is asked only for tables that are there.
    for (const QString& t : CatalogTableNames())
        if (!db.HasTable(t) || !db.GetTableDef(t).IsLinked()) return false;
    return true;
}

}  // namespace

TEST_F(ProjectTest, OpenAcceptedWorksOnAPrivateCopyWithTheCatalogLinked) {
    const QString file = MakeProject(QStringLiteral("House.tav"));
    const QByteArray before = FileBytes(file);
    Prompts p;
    p.Open(file);
    fOpen_Click();
    p.ExpectDone();

    EXPECT_EQ(gProjectPath, file);
    ASSERT_FALSE(gProjectDB.IsNothing());
    EXPECT_EQ(gSaved, vb::True);
    EXPECT_EQ(gProjectType, 1);
    EXPECT_EQ(MainCaption(), QStringLiteral("Korvan TAVINOR [") + file + QStringLiteral("]"));
    // The name has exactly four digits, as in ~tav0042.tmp.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/~tav\\d{4}\\.tmp$")).match(gWorkCopyPath).hasMatch()) << gWorkCopyPath.toStdString();
    EXPECT_TRUE(gWorkCopyPath.startsWith(gWorkDir));
    EXPECT_TRUE(HasCatalogLinks(gProjectDB));
    EXPECT_TRUE(gProjectDB.GetTableDef(QStringLiteral("Korvans")).Connect().endsWith(App(QStringLiteral("korvns.mdb"))));
    // Reading a row through the link proves that it reaches the catalog; the checks above only
    // show that the link is defined.
    EXPECT_EQ(gProjectDB.Lookup(QStringLiteral("SELECT Catalog FROM Korvans WHERE ID = 6504")).toString(), QStringLiteral("QTV-65-4"));
    // Byte equality shows that neither opening the project nor adding the links wrote to the
    // user's file.
    EXPECT_EQ(FileBytes(file), before);

    // A time-clock project opens as that kind; the previous working copy goes.
    const QString orb = MakeProject(QStringLiteral("Clock.tav"), QStringLiteral("ORB"));
    // Kept now because the next open puts a new path into gWorkCopyPath.
    const QString firstCopy = gWorkCopyPath;
    Prompts q;
    q.Open(orb);
    fOpen_Click();
    q.ExpectDone();
    EXPECT_EQ(gProjectType, 2);
    EXPECT_FALSE(QFileInfo::exists(firstCopy));
    EXPECT_FALSE(QFileInfo::exists(jet::LockFilePath(firstCopy)));
    EXPECT_EQ(WorkingCopies().size(), 1);
}

TEST_F(ProjectTest, OpenRefusedOrCancelledLeavesTheOpenProjectAsItWas) {
    const QString file = MakeProject(QStringLiteral("House.tav"));
    OpenQuietly(file);
    const QString copy = gWorkCopyPath;

    const QString text = MakeTextFile(QStringLiteral("notes.tav"), "just some text, not a project\n");
    const QString other = Docs(QStringLiteral("other.tav"));
    {
        // This one is a real database without the project tables, so it can only be refused by
        // looking inside, whereas the text file is no database at all.
        jet::Database db = jet::Workspace::Default().CreateDatabase(other);
        db.Execute(QStringLiteral("CREATE TABLE Things (ID SHORT)"));
        db.Close();
    }

    Prompts p;
    // Each refusal brings the file dialog back, so the script alternates files and messages until
    // the empty path cancels it.
    p.Open(text).Msg(text + kInvalid).Open(other).Msg(other + kInvalid).Open(QString());
    fOpen_Click();
    p.ExpectDone();
    EXPECT_EQ(gProjectPath, file);
    EXPECT_EQ(gWorkCopyPath, copy);
    EXPECT_FALSE(gProjectDB.IsNothing());
    EXPECT_EQ(gProjectDB.Lookup(QStringLiteral("SELECT ProjName FROM SysData")).toString(), QStringLiteral("Fixture"));
    // The refused files must leave no working copies behind, so the only name in the folder is the
    // one from before.
    EXPECT_EQ(WorkingCopies(), QStringList{QFileInfo(copy).fileName()});

    // A refused file, then a good one.
    const QString good = MakeProject(QStringLiteral("Good.tav"));
    Prompts q;
    q.Open(text).Msg(kInvalid).Open(good);
    fOpen_Click();
    q.ExpectDone();
    EXPECT_EQ(gProjectPath, good);
    EXPECT_EQ(WorkingCopies().size(), 1);
}

TEST_F(ProjectTest, SaveRotatesTheBackupAndKeepsTheLinksOutOfTheFile) {
    const QString file = MakeProject(QStringLiteral("House.tav"));
    OpenQuietly(file);
    Edit(QStringLiteral("First"));
    {
        // The script is empty because saving to a known path should ask nothing.
        Prompts none;
        fSave_Click();
        none.ExpectDone();
    }
    EXPECT_EQ(gSaved, vb::True);
    EXPECT_EQ(ProjName(file), QStringLiteral("First"));
    // The backup holds the file as it was before the save, so it still has the name the fixture
    // gave it.
    EXPECT_EQ(ProjName(Docs(QStringLiteral("House.BAK"))), QStringLiteral("Fixture"));
    EXPECT_NE(Scalar(file, QStringLiteral("SELECT LastModified FROM SysData")).toString(), QStringLiteral("1/1/2020"));
    {
        jet::Database saved = jet::Workspace::Default().OpenDatabase(file, false, true);
        // The links serve only the working copy. They must be absent from the saved file yet
        // present again in gProjectDB right after the save.
        for (const QString& t : CatalogTableNames()) EXPECT_FALSE(saved.HasTable(t)) << t.toStdString();
        saved.Close();
    }
    EXPECT_TRUE(HasCatalogLinks(gProjectDB));
    EXPECT_FALSE(QFileInfo::exists(jet::LockFilePath(file)));

    Edit(QStringLiteral("Second"));
    fSave_Click();
    EXPECT_EQ(ProjName(file), QStringLiteral("Second"));
    // One generation is kept: the second save replaces the "Fixture" backup with the file that
    // held "First".
    EXPECT_EQ(ProjName(Docs(QStringLiteral("House.BAK"))), QStringLiteral("First"));
    // A temporary file that a save makes beside the project must not outlive it.
    EXPECT_EQ(QDir(Docs(QString())).entryList({QStringLiteral("~tav*")}, QDir::Files), QStringList());

    // An opened backup saved again still leaves a backup of its own.
    OpenQuietly(Docs(QStringLiteral("House.BAK")));
    Edit(QStringLiteral("From backup"));
    fSave_Click();
    EXPECT_EQ(ProjName(Docs(QStringLiteral("House.BAK"))), QStringLiteral("From backup"));
    // House.tav is backed up as House.BAK, but for House.BAK that rule would give the file's own
    // name, so the ending is added once more.
    EXPECT_EQ(ProjName(Docs(QStringLiteral("House.BAK.BAK"))), QStringLiteral("First"));
}

TEST_F(ProjectTest, SaveAsOntoTheSamePathAnotherPathAndForANeverSavedProject) {
    const QString file = MakeProject(QStringLiteral("House.tav"));
    OpenQuietly(file);

    // The same path: the previous file becomes the backup.
    Edit(QStringLiteral("Same"));
    {
        Prompts p;
        p.Save(file);
        fSaveAs_Click();
        p.ExpectDone();
    }
    EXPECT_EQ(ProjName(file), QStringLiteral("Same"));
    EXPECT_EQ(ProjName(Docs(QStringLiteral("House.BAK"))), QStringLiteral("Fixture"));

    // Another existing file: replaced, no backup of it; the previous project file stays.
    const QString other = MakeProject(QStringLiteral("Other.tav"));
    Edit(QStringLiteral("Moved"));
    {
        Prompts p;
        p.Save(other);
        fSaveAs_Click();
        p.ExpectDone();
    }
    EXPECT_EQ(gProjectPath, other);
    EXPECT_EQ(MainCaption(), QStringLiteral("Korvan TAVINOR [") + other + QStringLiteral("]"));
    EXPECT_EQ(ProjName(other), QStringLiteral("Moved"));
    // The edit "Moved" went only to the new path; the earlier file keeps its last saved state.
    EXPECT_EQ(ProjName(file), QStringLiteral("Same"));
    EXPECT_FALSE(QFileInfo::exists(Docs(QStringLiteral("Other.BAK"))));

    // A cancelled dialog changes nothing.
    {
        Prompts p;
        p.Save(QString());
        fSaveAs_Click();
        p.ExpectDone();
    }
    EXPECT_EQ(gProjectPath, other);

    // A project never saved: Save asks for a name, ".TAV" is added to a bare name.
    gProjectPath.clear();
    Edit(QStringLiteral("Fresh"));
    {
        Prompts p;
        p.Save(Docs(QStringLiteral("Fresh")));
        fSave_Click();
        p.ExpectDone();
    }
    EXPECT_EQ(gProjectPath, Docs(QStringLiteral("Fresh.TAV")));
    EXPECT_EQ(ProjName(Docs(QStringLiteral("Fresh.TAV"))), QStringLiteral("Fresh"));
    // Nothing stood at this path before, so there was nothing to back up.
    EXPECT_FALSE(QFileInfo::exists(Docs(QStringLiteral("Fresh.BAK"))));
    EXPECT_EQ(gSaved, vb::True);

    // A project never saved, saved onto a file that is no project (the dialog asked before writing
    // over it): what the file held is its backup, a database of another program's as much as text.
    {
        jet::Database db = jet::Workspace::Default().CreateDatabase(Docs(QStringLiteral("Theirs.tav")));
        db.Execute(QStringLiteral("CREATE TABLE Fixtures (Name TEXT(50))"));
        db.Close();
        // A lock file left from creating the database could look like another user having it open
        // when the save comes.
        QFile::remove(jet::LockFilePath(Docs(QStringLiteral("Theirs.tav"))));
    }
    QFile text(Docs(QStringLiteral("Notes.tav")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("the rigging notes\n");
    text.close();
    for (const QString name : {QStringLiteral("Notes"), QStringLiteral("Theirs")}) {
        SCOPED_TRACE(name.toStdString());
        const QFileInfo was(Docs(name + QStringLiteral(".tav")));
        QFile before(was.filePath());
        ASSERT_TRUE(before.open(QIODevice::ReadOnly));
        // Read before the save, because afterwards the path holds the project and only the backup
        // can show the old bytes.
        const QByteArray held = before.readAll();
        before.close();
        // Needed in each round: the save before has set a path, and with one set Save would not
        // ask for a name.
        gProjectPath.clear();
        Edit(name);
        {
            Prompts p;
            p.Save(was.filePath());
            fSave_Click();
            p.ExpectDone();
        }
        EXPECT_EQ(ProjName(was.filePath()), name);
        QFile backup(Docs(name + QStringLiteral(".BAK")));
        ASSERT_TRUE(backup.open(QIODevice::ReadOnly)) << "what the file held was not kept";
        // The whole content is compared, so the backup must be the old file itself and not a
        // converted or compacted copy of it.
        EXPECT_EQ(backup.readAll(), held);
    }
}

TEST_F(ProjectTest, AFailedSaveLosesNothingAndStopsTheCommandThatAsked) {
    const QString file = MakeProject(QStringLiteral("House.tav"));
    OpenQuietly(file);
    const QByteArray before = FileBytes(file);
    const QString caption = MainCaption();
    // The backup's name is taken by a folder, so the previous file cannot be moved aside.
    ASSERT_TRUE(QDir().mkpath(Docs(QStringLiteral("House.BAK/inside"))));
    Edit(QStringLiteral("Unsaved"));

    {
        Prompts p;
        // House.BAK is now a folder with something in it, so it can be neither overwritten by a
        // file nor removed as an empty folder.
        p.Msg(kSaveFailed);
        fSave_Click();
        p.ExpectDone();
    }
    EXPECT_EQ(gSaved, vb::False);
    EXPECT_EQ(FileBytes(file), before);
    EXPECT_EQ(MainCaption(), caption);
    ASSERT_FALSE(gProjectDB.IsNothing());
    // The edit must survive in a reopened working copy, since after a failed save that is the only
    // place that has it.
    EXPECT_EQ(gProjectDB.Lookup(QStringLiteral("SELECT ProjName FROM SysData")).toString(), QStringLiteral("Unsaved"));
    EXPECT_EQ(QDir(Docs(QString())).entryList({QStringLiteral("~tav*")}, QDir::Files), QStringList());

    // Save As onto a name held by a folder: the path goes back to the project file.
    ASSERT_TRUE(QDir().mkpath(Docs(QStringLiteral("Folder.tav/inside"))));
    {
        Prompts p;
        p.Save(Docs(QStringLiteral("Folder.tav"))).Msg(kSaveFailed);
        fSaveAs_Click();
        p.ExpectDone();
    }
    // The chosen name must not stick after the failure, or the next plain Save would aim at the
    // folder.
    EXPECT_EQ(gProjectPath, file);
    EXPECT_EQ(gSaved, vb::False);

    // Yes in the save question of Open, Import and Exit: the failed save stops them.
    const QString copy = gWorkCopyPath;
    {
        Prompts p;
        // No file dialog is queued after the failure message: the command has to end there, before
        // it asks for a file to open.
        p.Msg(kNotSaved, ui::vbYes).Msg(kSaveFailed);
        fOpen_Click();
        p.ExpectDone();
    }
    {
        Prompts p;
        p.Msg(kNotSaved, ui::vbYes).Msg(kSaveFailed);
        fImport_Click();
        p.ExpectDone();
    }
    {
        Prompts p;
        p.Msg(kNotSaved, ui::vbYes).Msg(kSaveFailed);
        fExit_Click();
        p.ExpectDone();
    }
    {
        Prompts p;
        // Cancel tries no save, so no failure message follows, and the exit is called off just the
        // same.
        p.Msg(kNotSaved, ui::vbCancel);
        fExit_Click();
        p.ExpectDone();
    }
    // Both exits were stopped, so the working copy must be the same one, still on disk and still
    // open.
    EXPECT_EQ(gWorkCopyPath, copy);
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_FALSE(gProjectDB.IsNothing());
    EXPECT_EQ(gProjectDB.Lookup(QStringLiteral("SELECT ProjName FROM SysData")).toString(), QStringLiteral("Unsaved"));
}

TEST_F(ProjectTest, TheSaveQuestionSavesWithABackupAndKeepsTheProjectOpen) {
    const QString file = MakeProject(QStringLiteral("House.tav"));
    OpenQuietly(file);
    Edit(QStringLiteral("Asked"));
    Prompts p;
    // The script gives the order: question, save, then the file dialog. Cancelling that dialog
    // leaves the saved project open.
    p.Msg(kNotSaved, ui::vbYes).Open(QString());
    fOpen_Click();
    p.ExpectDone();
    EXPECT_EQ(ProjName(file), QStringLiteral("Asked"));
    EXPECT_EQ(ProjName(Docs(QStringLiteral("House.BAK"))), QStringLiteral("Fixture"));
    EXPECT_EQ(gSaved, vb::True);
    EXPECT_FALSE(gProjectDB.IsNothing());
    EXPECT_EQ(gProjectPath, file);

    // No: nothing saved, the command goes on.
    Edit(QStringLiteral("Dropped"));
    const QString good = MakeProject(QStringLiteral("Good.tav"));
    Prompts q;
    q.Msg(kNotSaved, ui::vbNo).Open(good);
    fOpen_Click();
    q.ExpectDone();
    EXPECT_EQ(gProjectPath, good);
    // "Dropped" existed only in the working copy, which went when the other project opened, so the
    // file still has the name from the earlier save.
    EXPECT_EQ(ProjName(file), QStringLiteral("Asked"));
}

TEST_F(ProjectTest, ClosingForExitRemovesTheWorkingCopyAndItsLock) {
    const QString file = MakeProject(QStringLiteral("House.tav"));
    OpenQuietly(file);
    const QString copy = gWorkCopyPath;
    // Checked first, as the lock file's absence after closing would otherwise prove nothing.
    ASSERT_TRUE(QFileInfo::exists(jet::LockFilePath(copy)));
    CloseProjectForExit();
    EXPECT_TRUE(gProjectDB.IsNothing());
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_FALSE(QFileInfo::exists(jet::LockFilePath(copy)));
    EXPECT_TRUE(QFileInfo::exists(file));
}

TEST_F(ProjectTest, NewAsksToSaveThenShowsTheWizardWhoseCloseBoxChangesNothing) {
    const QString file = MakeProject(QStringLiteral("House.tav"));
    OpenQuietly(file);
    gSaved = vb::False;
    bool shown = false;
    // Queued before the command so that it runs whether fNew_Click waits in an event loop of its
    // own or returns at once. It writes to a local through a reference, so it has to fire before
    // the test ends.
    QTimer::singleShot(0, [&] {
        forms::Form* start = forms::Forms::Find(QStringLiteral("frmWhiz1"));
        shown = start && start->isVisible();
        // Closes the wizard as its close box would, with no step completed.
        if (start) start->close();
    });
    Prompts p;
    p.Msg(QStringLiteral("has not been saved"), ui::vbNo);
    fNew_Click();
    // Gives the timer its turn if fNew_Click has returned without running events.
    QCoreApplication::processEvents();
    p.ExpectDone();
    EXPECT_TRUE(shown);
    EXPECT_EQ(gProjectPath, file);
    // Answering No did not discard the changes: with the wizard abandoned, the project is still
    // open and still counts as unsaved.
    EXPECT_EQ(gSaved, vb::False);
}
