// A run of the program that ends without closing its project (kill -9, a crash, a power cut) leaves
// its working copy behind. The next start offers back what it held unsaved, named by its project and
// the time of its last change: Yes opens it as a new, untitled project (saved only under a name the
// user then chooses), No discards it, Cancel keeps it for a later start. The copy of a run that still
// runs is never offered, and one that held nothing unsaved goes without a word. The other run is the
// built program itself, started on a project and killed.
#include "ShellFixture.h"
#include "common/Progress.h"

#include "app/Globals.h"
#include "app/MainWindowServices.h"
#include "app/UserLocale.h"
#include "platform/vb.h"
#include "project/ProjectCheck.h"
#include "project/ProjectFiles.h"
#include "project/ProjectGlobals.h"
#include "shell/mdiStart.h"

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <memory>

namespace {

QByteArray Hash(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

QString UnitNameIn(const QString& file) {
    QString name;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT Name FROM Units WHERE ID = 1", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return name;
}

// SQL run on a working copy as any program could write it.
void CraftCopy(const QString& copy, const QByteArray& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(copy).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // While the other run holds the file, the edit waits its turn: for the patience of a wait in the
    // program's own time (common/Progress.h), not the wall's.
    progress::Patience patience;
    sqlite3_busy_handler(
        db,
        [](void* p, int) -> int {
            if (static_cast<progress::Patience*>(p)->Over()) return 0;
            QThread::msleep(10);
            return 1;
        },
        &patience);
    EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// What an editor of the other run does: an edit committed to its working copy.
void EditCopy(const QString& copy, const QString& name) { CraftCopy(copy, "UPDATE Units SET Name = '" + name.toUtf8() + "' WHERE ID = 1"); }

class LeftCopyTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ResetProjectState();
        program_ = QDir(QStringLiteral(TAV_TEST_APP_DIR)).filePath(QStringLiteral("tavinor"));
        ASSERT_TRUE(QFileInfo(program_).isExecutable()) << "the program was not built";
        project_ = docs_.File(QStringLiteral("House.tav"));
        ASSERT_TRUE(QFile::copy(app_.File(QStringLiteral("mt_kpx.mdb")), project_));
        QFile::setPermissions(project_, QFile::ReadOwner | QFile::WriteOwner);
    }
    void TearDown() override {
        if (other_) {
            other_->kill();
            other_->waitForFinished(-1);
        }
        ResetProjectState();
        ShellTest::TearDown();
    }

    // The working copies in the working folder.
    QStringList Copies() const {
        return QDir(dirs_.WorkDir()).entryList({QStringLiteral("~tav*.tmp")}, QDir::Files | QDir::Hidden);
    }

    // Another run of the program, started on the project, once it has the project open: its working
    // copy (a guard, not a timing: the test goes on the moment the copy says what it is of).
    QString StartOtherRun() {
        other_ = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), home_.Path());
        env.insert(QStringLiteral("TAVINOR_WINDIR"), otherWin_.Path());
        env.insert(QStringLiteral("TAVINOR_WORKDIR"), dirs_.WorkDir());  // the same user's working folder
        env.insert(QStringLiteral("TAVINOR_APPDIR"), app_.Path());
        env.remove(QStringLiteral("TAVINOR_AUTOEXIT"));
        other_->setProcessEnvironment(env);
        other_->start(program_, {project_});
        EXPECT_TRUE(other_->waitForStarted(-1));
        const QByteArray names = "file=" + QFile::encodeName(project_);
        auto copy = [&]() -> QString {
            for (const QString& name : Copies()) {
                QFile note(QDir(dirs_.WorkDir()).filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".run")));
                if (note.open(QIODevice::ReadOnly) && note.readAll().contains(names)) return QDir(dirs_.WorkDir()).filePath(name);
            }
            return QString();
        };
        progress::Blocking([&] { return !copy().isEmpty() || other_->state() != QProcess::Running; },
                           [](int) { QThread::msleep(20); }, 2 * progress::kWaitLooks);
        EXPECT_FALSE(copy().isEmpty()) << "the other run did not open the project: "
                                       << QString::fromLocal8Bit(other_->readAllStandardError()).toStdString();
        return copy();
    }

    void KillOtherRun() {
        other_->kill();  // SIGKILL: nothing of its own is closed
        other_->waitForFinished(-1);
        other_.reset();
    }

    // A start of this program in edit mode, with `script` answering what it asks.
    mdiStart* Start() {
        ResetProjectState();
        forms::Forms::DestroyAll();
        FlushDeletes();
        return StartProgram(0);
    }

    QString program_;
    QString project_;
    TempDir docs_, home_, otherWin_;
    std::unique_ptr<QProcess> other_;
};

TEST_F(LeftCopyTest, AKilledRunsUnsavedEditIsOfferedBackAtTheNextStart) {
    const QByteArray before = Hash(project_);
    const QString copy = StartOtherRun();
    ASSERT_FALSE(copy.isEmpty());
    EditCopy(copy, QStringLiteral("Unsaved"));
    KillOtherRun();
    ASSERT_TRUE(QFileInfo::exists(copy));

    {
        PromptScript script;
        script.MsgBox(QStringLiteral("Unsaved changes to the project ") + project_, ui::vbYes);
        ASSERT_NE(Start(), nullptr);
        ASSERT_EQ(script.Seen().size(), 1u);
        EXPECT_TRUE(script.Seen()[0].text.contains(QLatin1String("last changed"))) << script.Seen()[0].text.toStdString();
        EXPECT_FALSE(script.Seen()[0].text.contains(QLatin1String("project file was changed"))) << "the file stands as it did";
    }
    // An untitled project holding the edit, in the copy the other run left.
    EXPECT_FALSE(gProjectDB.IsNothing());
    EXPECT_EQ(gProjectPath, QString());
    EXPECT_EQ(gWorkCopyPath, copy);
    EXPECT_EQ(gSaved, vb::False);
    EXPECT_EQ(vb::NzStr(gProjectDB.Lookup(QStringLiteral("SELECT Name FROM Units WHERE ID = 1"))), QStringLiteral("Unsaved"));
    EXPECT_EQ(Hash(project_), before) << "the offered copy wrote over the project by itself";

    // Saved only where the user chooses: the dialog starts in the project's folder.
    const QString saved = docs_.File(QStringLiteral("House again.tav"));
    {
        PromptScript script;
        script.FileSave(saved);
        EXPECT_TRUE(SaveProjectCommand());
    }
    EXPECT_EQ(QDir(CMDialog1().InitDir), QDir(docs_.Path()));
    EXPECT_EQ(UnitNameIn(saved), QStringLiteral("Unsaved"));
    EXPECT_EQ(Hash(project_), before);

    // Closed as any project: nothing is left to offer at the start after.
    ResetProjectState();
    {
        PromptScript none;
        ASSERT_NE(Start(), nullptr);
    }
}

// The project file written after the copy was made (another run saved it): the offer says so, with
// when, since saving the kept changes over it would undo that.
TEST_F(LeftCopyTest, TheOfferSaysWhenTheProjectFileWasChangedAfterTheCopyWasMade) {
    const QString copy = StartOtherRun();
    ASSERT_FALSE(copy.isEmpty());
    EditCopy(copy, QStringLiteral("Unsaved"));
    KillOtherRun();
    // Another run's save: a new file in the project's place, last changed at a known time.
    const QString theirs = docs_.File(QStringLiteral("theirs.tmp"));
    ASSERT_TRUE(QFile::copy(app_.File(QStringLiteral("mt_kpx.mdb")), theirs));
    const QDateTime when(QDate(2031, 3, 12), QTime(16, 38));
    {
        QFile f(theirs);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(QFile::remove(project_));
    ASSERT_TRUE(QFile::rename(theirs, project_));

    PromptScript script;
    script.MsgBox(QStringLiteral("Unsaved changes to the project ") + project_, ui::vbNo);
    ASSERT_NE(Start(), nullptr);
    ASSERT_EQ(script.Seen().size(), 1u);
    const QString text = script.Seen()[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("The project file was changed after these changes were kept (on %1)")
                                  .arg(UserLocale().toString(when, QLocale::ShortFormat))))
        << text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(copy));
}

// Cancel keeps the edit for a later start, which offers it again; No discards it.
TEST_F(LeftCopyTest, CancelKeepsTheEditForLaterAndNoDiscardsIt) {
    const QString copy = StartOtherRun();
    ASSERT_FALSE(copy.isEmpty());
    EditCopy(copy, QStringLiteral("Unsaved"));
    KillOtherRun();
    for (const int answer : {ui::vbCancel, ui::vbNo}) {
        PromptScript script;
        script.MsgBox(QStringLiteral("Unsaved changes to the project ") + project_, answer);
        ASSERT_NE(Start(), nullptr);
        EXPECT_TRUE(gProjectDB.IsNothing());
        EXPECT_EQ(QFileInfo::exists(copy), answer == ui::vbCancel);
    }
    EXPECT_EQ(Copies(), QStringList());
    EXPECT_EQ(QDir(dirs_.WorkDir()).entryList({QStringLiteral("~tav*")}, QDir::Files | QDir::Hidden), QStringList());
}

// The copy stands in the working folder where anything may have written it since: it is read as a
// file is at Open, so one grown far past any project is refused in words with its size before any of
// it is read, and nothing of it is opened.
TEST_F(LeftCopyTest, ACopyCarryingWhatAFileMayNotIsRefusedAsAFileIs) {
    const QString copy = StartOtherRun();
    ASSERT_FALSE(copy.isEmpty());
    KillOtherRun();
    ASSERT_TRUE(QFile(copy).resize(qint64(1) << 30));

    PromptScript script;
    script.MsgBox(QStringLiteral("Unsaved changes to the project ") + project_, ui::vbYes);
    // The size in the desktop's own digits and decimal sign.
    const QString size = UserLocale().formattedDataSize(qint64(1) << 30, 1, QLocale::DataSizeTraditionalFormat);
    script.MsgBox(QStringLiteral(" was not opened: it is %1, far larger than any project can be").arg(size), ui::vbNo);
    {
        WorkDeadline deadline("offering back a copy grown to a gibibyte", qint64(16) << 20);
        ASSERT_NE(Start(), nullptr);
    }
    EXPECT_EQ(script.Seen().size(), 2u);
    EXPECT_TRUE(gProjectDB.IsNothing());
    // Not removed unasked: kept aside, whole, under the name told.
    const QStringList aside = QDir(dirs_.WorkDir()).entryList({QStringLiteral("House (unsaved changes of *).tav")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1) << QDir(dirs_.WorkDir()).entryList(QDir::Files | QDir::Hidden).join(QStringLiteral(", ")).toStdString();
    const QString kept = QDir(dirs_.WorkDir()).filePath(aside.first());
    EXPECT_EQ(QFileInfo(kept).size(), qint64(1) << 30) << "a copy that was not opened is kept for the user to discard";
    ASSERT_EQ(script.Seen().size(), 2u);
    EXPECT_TRUE(script.Seen()[1].text.contains(kept)) << script.Seen()[1].text.toStdString();
}

// A copy that cannot be opened (a calendar day no month has, written into it after its run ended) is
// told as the copy of its project it is, with why, never by its name in the working folder; and it is
// offered once: kept aside under a name the user is told, which no later start offers again, or
// removed when the user says so.
TEST_F(LeftCopyTest, ACopyThatCannotBeOpenedIsToldAsItsProjectsAndOfferedOnce) {
    for (const int remove : {ui::vbNo, ui::vbYes}) {
        SCOPED_TRACE(remove == ui::vbYes ? "removed" : "kept aside");
        const QString copy = StartOtherRun();
        ASSERT_FALSE(copy.isEmpty());
        EditCopy(copy, QStringLiteral("Unsaved"));
        KillOtherRun();
        CraftCopy(copy, "INSERT INTO Calendars (horarium, Month, Day, Schedule) VALUES ('', 2, 30, 1)");
        QString refusal;
        {
            PromptScript script;
            script.MsgBox(QStringLiteral("Unsaved changes to the project ") + project_, ui::vbYes)
                .MsgBox(QStringLiteral("February has no day 30"), remove);
            ASSERT_NE(Start(), nullptr);
            ASSERT_EQ(script.Seen().size(), 2u);
            refusal = script.Seen()[1].text;
        }
        EXPECT_TRUE(gProjectDB.IsNothing());
        EXPECT_TRUE(refusal.contains(QStringLiteral("The copy of the project ") + project_)) << refusal.toStdString();
        EXPECT_FALSE(refusal.contains(QFileInfo(copy).fileName())) << "named by its name in the working folder: " << refusal.toStdString();
        EXPECT_FALSE(QFileInfo::exists(copy));
        const QStringList aside = QDir(dirs_.WorkDir()).entryList({QStringLiteral("House (unsaved changes of *).tav")}, QDir::Files);
        if (remove == ui::vbYes) {
            EXPECT_EQ(aside, QStringList());
        } else {
            ASSERT_EQ(aside.size(), 1);
            const QString kept = QDir(dirs_.WorkDir()).filePath(aside.first());
            EXPECT_TRUE(refusal.contains(kept)) << "not told where it is kept: " << refusal.toStdString();
            EXPECT_EQ(UnitNameIn(kept), QStringLiteral("Unsaved")) << "what it held was not kept";
        }
        // No later start offers it again.
        {
            PromptScript none;
            ASSERT_NE(Start(), nullptr);
        }
        EXPECT_EQ(Copies(), QStringList());
        EXPECT_EQ(QDir(dirs_.WorkDir()).entryList({QStringLiteral("~tav*")}, QDir::Files | QDir::Hidden), QStringList());
        for (const QString& name : aside) QFile::remove(QDir(dirs_.WorkDir()).filePath(name));
    }
}

// A copy is checked against what the system takes as a file is at Open: a value out of its range
// opens, told by the item, and the project is not transferred until it is mended.
TEST_F(LeftCopyTest, ACopyHoldingAValueTheSystemDoesNotTakeOpensToldAndIsNotSent) {
    const QString copy = StartOtherRun();
    ASSERT_FALSE(copy.isEmpty());
    EditCopy(copy, QStringLiteral("Unsaved"));
    KillOtherRun();
    CraftCopy(copy, "UPDATE Scenes SET Fade = 200 WHERE ID = 1");

    PromptScript script;
    script.MsgBox(QStringLiteral("Unsaved changes to the project ") + project_, ui::vbYes)
        .MsgBox(QStringLiteral("unit 1, scene 1: fade 200 is none the system takes (0 to 119)"));
    ASSERT_NE(Start(), nullptr);
    ASSERT_FALSE(gProjectDB.IsNothing());
    EXPECT_EQ(vb::NzStr(gProjectDB.Lookup(QStringLiteral("SELECT Name FROM Units WHERE ID = 1"))), QStringLiteral("Unsaved"));
    EXPECT_TRUE(fields::WhyNotSent(gProjectDB, fields::Door::TransferRun).contains(QLatin1String("unit 1, scene 1: fade 200")));
}

// A copy that carries code of its own (a trigger, which would run on the program's own writes) is
// read as data: it opens without it, and the program's writes run nothing of it.
TEST_F(LeftCopyTest, ACopyCarryingATriggerOpensWithoutIt) {
    const QString copy = StartOtherRun();
    ASSERT_FALSE(copy.isEmpty());
    EditCopy(copy, QStringLiteral("Unsaved"));
    KillOtherRun();
    CraftCopy(copy, "CREATE TRIGGER Wipe AFTER UPDATE ON Zones BEGIN DELETE FROM Units; END");

    PromptScript script;
    script.MsgBox(QStringLiteral("Unsaved changes to the project ") + project_, ui::vbYes);
    ASSERT_NE(Start(), nullptr);
    ASSERT_FALSE(gProjectDB.IsNothing());
    EXPECT_EQ(vb::NzStr(gProjectDB.Lookup(QStringLiteral("SELECT Name FROM Units WHERE ID = 1"))), QStringLiteral("Unsaved"));
    gProjectDB.Execute(QStringLiteral("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (1, 1, 1, 'Z', 1)"));
    gProjectDB.Execute(QStringLiteral("UPDATE Zones SET Name = 'Hall'"));
    EXPECT_EQ(gProjectDB.Lookup(QStringLiteral("SELECT Count(*) FROM Units")).toInt(), 8);
}

// The copy of a run that still runs is its own: not offered. Killed with nothing unsaved, its copy
// goes without a word.
TEST_F(LeftCopyTest, ALiveRunsCopyIsNotOfferedAndOneWithNothingUnsavedGoes) {
    const QString copy = StartOtherRun();
    ASSERT_FALSE(copy.isEmpty());
    {
        PromptScript none;
        ASSERT_NE(Start(), nullptr);
    }
    EXPECT_TRUE(QFileInfo::exists(copy));
    KillOtherRun();
    {
        PromptScript none;
        ASSERT_NE(Start(), nullptr);
    }
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_EQ(Copies(), QStringList());
}

}  // namespace
