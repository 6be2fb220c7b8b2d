// A lock file that another user's run left beside a project when it ended, in a folder the two share
// whose sticky bit keeps each file its owner's: the next user may neither take it over nor remove it.
// That user's run holds the project all the same (the lock of the file itself), and is told whose
// lock file it is and since when; every other run learns that the project is open; the lock file's
// owner takes it over at their next open. Two users in turn, each opening and saving, beside a lock
// file left by each; run as root, the suite runs the users' steps as "nobody" and as a colleague.
#include "FileValue.h"
#include "ProgramFolderTest.h"
#include "app/Globals.h"
#include "app/UserLocale.h"
#include "common/Fixtures.h"
#include "common/PromptScript.h"
#include "platform/jet/jet.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "project/ProjectFiles.h"
#include "project/ProjectGlobals.h"
#include "project/ProjectPaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <memory>
#include <linux/posix_acl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace leftbehind {
namespace {

QByteArray N(const QString& path) { return QFile::encodeName(path); }

QString UserName(unsigned uid) {
    const passwd* pw = ::getpwuid(uid);
    return pw && pw->pw_name ? QString::fromLocal8Bit(pw->pw_name) : QString::number(uid);
}

// The project the two users share, in the folder root made for them (TAV_TEST_STAGE).
QString SharedProject() { return Stage() + QStringLiteral("/shared/site.tav"); }

// The lines of a lock file ("user", "host", "since", ...), as a user who may read it reads them.
std::map<QString, QString> LockLines(const QString& lock) {
    std::map<QString, QString> lines;
    QFile file(lock);
    if (!file.open(QIODevice::ReadOnly)) return lines;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (const qsizetype eq = line.indexOf('='); eq > 0) lines[QString::fromUtf8(line.left(eq))] = QString::fromUtf8(line.mid(eq + 1));
    return lines;
}

// A time of a lock file as the program shows it.
QString Shown(const QString& iso) { return UserLocale().toString(QDateTime::fromString(iso, Qt::ISODate), QLocale::ShortFormat); }

class LockLeftBehind : public InProgramFolderOfItsOwn {
protected:
    // Each cell root gave this run (RunCellsAsNormalUser; the one the environment names where none
    // was), in a working folder of its own.
    void EachCell(const std::function<void()>& cell) {
        EachCellAsked([&] {
            TempDir work;
            cellWork_ = work.Path();
            gWorkDir = cellWork_ + QLatin1Char('/');
            cell();
            ResetProjectState();  // (before its working folder goes)
            cellWork_.clear();
            gWorkDir = work_.Path() + QLatin1Char('/');
        });
    }
    QString WorkFolder() const { return cellWork_; }

    // Another run (this user's) meets the project held: the lock of the file this run holds tells it.
    // Opens a project of this user's own (`mine`, the template) and saves it as `file`, beside a lock
    // file `leftBy`'s run left for that name: told whose it is, as an open tells it.
    void SaveMineBesideTheLockLeft(const QString& mine, const QString& file, const QString& leftBy) {
        ASSERT_TRUE(QFile::copy(app_->File(QStringLiteral("mt_kpx.mdb")), mine));
        {
            PromptScript none;
            ASSERT_EQ(OpenProjectFile(mine), OpenOutcome::Opened);
        }
        PromptScript script;
        script.FileSave(file).MsgBox(QStringLiteral("The lock file %1 beside it is %2's, left behind").arg(QDir::toNativeSeparators(ProjectLockPath(file)), leftBy));
        EXPECT_TRUE(SaveProjectAsCommand());
    }
    static void AnotherRunFindsItHeld(const QString& when, const QString& file = SharedProject()) {
        OtherRun other(ProjectLockPath(file), file);
        EXPECT_TRUE(other.FoundItHeld()) << "another run was not told the project is open " << when.toStdString()
                                         << (other.Holding() ? ": it took it" : "");
    }

private:
    QString cellWork_;
};

// This user opens the shared project, edits and saves it. Beside a lock file another user's run left
// (TAV_TEST_LEFT_BY: its owner), the open tells whose it is, on which machine and since when, as the
// lock file says; else nothing is told. While the project is open, before and after the save, another
// run learns that it is. Closed, the lock file left behind is as it was; none of this user's stays.
TEST_F(LockLeftBehind, NormalUser_OpensAndSavesTheSharedProject) {
    if (RunningAsRoot() || (Stage().isEmpty() && !CellsAsked())) GTEST_SKIP() << "run in turn as two users by LockLeftBehindAsNormalUsers";
    EachCell([&] {
        const QString file = SharedProject(), lock = ProjectLockPath(file);
        const QString leftBy = qEnvironmentVariable("TAV_TEST_LEFT_BY");
        const FileAsItStands lockBefore = Look(lock);
        {
            ToldPrompts told;
            ASSERT_EQ(OpenProjectFile(file), OpenOutcome::Opened) << told.All().toStdString();
            if (leftBy.isEmpty()) {
                EXPECT_EQ(told.Texts(), QStringList()) << told.All().toStdString();
            } else {
                ASSERT_EQ(told.Texts().size(), 1) << "the lock file left behind was not told: " << told.All().toStdString();
                const QString text = told.Texts().first();
                EXPECT_TRUE(text.startsWith(QDir::toNativeSeparators(file) + QLatin1Char('\n'))) << text.toStdString();
                // Who held it and from when, as the lock file says; where this user may not read it, when
                // it was last written.
                std::map<QString, QString> lines = LockLines(lock);
                if (QFile(lock).open(QIODevice::ReadOnly)) {
                    ASSERT_FALSE(lines["since"].isEmpty()) << "the lock file names nobody";
                    EXPECT_TRUE(text.contains(QStringLiteral("The lock file %1 beside it is %2's, left behind by a run of the program on %3 "
                                                             "that held the project from %4 and ended.")
                                                  .arg(QDir::toNativeSeparators(lock), leftBy, lines["host"], Shown(lines["since"]))))
                        << text.toStdString();
                } else {
                    EXPECT_TRUE(text.contains(QStringLiteral("The lock file %1 beside it is %2's, left behind by a run of the program that "
                                                             "ended (it was last written on %3).")
                                                  .arg(QDir::toNativeSeparators(lock), leftBy,
                                                       UserLocale().toString(QFileInfo(lock).lastModified(), QLocale::ShortFormat))))
                        << text.toStdString();
                }
                EXPECT_TRUE(text.contains(QStringLiteral("other runs of the program are told that the project is open here")));
                EXPECT_TRUE(text.contains(QStringLiteral("%1, or the owner of the folder, can remove it.").arg(leftBy))) << text.toStdString();
            }
        }
        AnotherRunFindsItHeld(QStringLiteral("once it was opened"));
        const QString mine = QStringLiteral("Saved by %1").arg(::geteuid());
        gProjectDB.Execute(QStringLiteral("UPDATE Units SET Name = ? WHERE ID = 1"), jet::Params{mine});
        gSaved = vb::False;
        {
            PromptScript none;
            EXPECT_TRUE(SaveProjectCommand());
        }
        AnotherRunFindsItHeld(QStringLiteral("once it was saved"));
        ResetProjectState();
        EXPECT_EQ(UnitName(file), mine);
        if (leftBy.isEmpty()) EXPECT_FALSE(QFileInfo::exists(lock)) << "this user's lock file stayed";
        else EXPECT_EQ(Look(lock), lockBefore) << "the lock file another user left was changed";
    });
}

// This user saves a project of their own under the shared project's name, beside a lock file another
// user's run left (TAV_TEST_LEFT_BY: its owner): told whose it is, and while the project is open under
// that name, another run learns that it is.
TEST_F(LockLeftBehind, NormalUser_SavesAProjectUnderTheSharedName) {
    if (RunningAsRoot() || (Stage().isEmpty() && !CellsAsked())) GTEST_SKIP() << "run in turn as two users by LockLeftBehindAsNormalUsers";
    EachCell([&] {
        const QString file = SharedProject();
        const QString leftBy = qEnvironmentVariable("TAV_TEST_LEFT_BY");
        const QString mine = WorkFolder() + QStringLiteral("/mine.tav");
        SaveMineBesideTheLockLeft(mine, file, leftBy);
        if (HasFatalFailure()) return;
        AnotherRunFindsItHeld(QStringLiteral("once it was saved under its name"));
        ResetProjectState();
        QFile::remove(mine);
    });
}

// This user saves a project of their own as a new file in the shared folder (TAV_TEST_STAGE/shared/
// new.tav), beside a lock file that another user's run left for that name (TAV_TEST_LEFT_BY: its owner)
// and that this user may neither take over nor remove: told whose it is, as an open tells it, and
// while the project is open under that name, another run learns that it is (the lock of the file
// itself, once the save made it).
TEST_F(LockLeftBehind, NormalUser_SavesAProjectAsANewFileBesideALockLeftBehind) {
    if (RunningAsRoot() || Stage().isEmpty()) GTEST_SKIP() << "run by LockLeftBehindAsNormalUsers";
    const QString file = Stage() + QStringLiteral("/shared/new.tav");
    const QString leftBy = qEnvironmentVariable("TAV_TEST_LEFT_BY");
    ASSERT_FALSE(QFileInfo::exists(file));
    const QString mine = work_.Path() + QStringLiteral("/mine.tav");
    SaveMineBesideTheLockLeft(mine, file, leftBy);
    if (HasFatalFailure()) return;
    EXPECT_EQ(gProjectPath, file);
    AnotherRunFindsItHeld(QStringLiteral("once it was saved as a new file under its name"), file);
    ResetProjectState();
    QFile::remove(mine);
}

TEST(LockLeftBehindAsNormalUsers, ASaveAsOntoANewFileBesideALockLeftBehindHoldsIt) {
    if (!RunningAsRoot()) GTEST_SKIP() << "the cases ran as this user already";
    TempProgramFolder app;
    ASSERT_TRUE(app.Has(QStringLiteral("mt_kpx.mdb"))) << "the build made no data files";
    TempDir stage;
    ASSERT_EQ(::chmod(N(stage.Path()).constData(), 0755), 0);
    const QString folder = stage.File(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chown(N(folder).constData(), 0, SharedGroupId()), 0);
    ASSERT_EQ(::chmod(N(folder).constData(), 01777), 0);
    const QString file = folder + QStringLiteral("/new.tav"), lock = ProjectLockPath(file);
    // The colleague's run that held a project of that name ends without letting go (the file gone since).
    {
        OtherRun run(lock, file, NormalUser::Colleague);
        ASSERT_TRUE(run.Holding());
        run.Kill();
    }
    ASSERT_TRUE(QFileInfo::exists(lock));
    const NormalUserRun run = RunAsNormalUser(QStringLiteral("LockLeftBehind.NormalUser_SavesAProjectAsANewFileBesideALockLeftBehind"),
                                              {{QStringLiteral("TAV_TEST_STAGE"), stage.Path()},
                                               {QStringLiteral("TAV_TEST_LEFT_BY"), UserName(NormalUserId(NormalUser::Colleague))}});
    ASSERT_TRUE(run.ran) << run.why.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(run.testsRun, 1) << run.output.toStdString();
}

// This user opens the shared project while another run holds it: told so, by whom as the lock file
// says (TAV_TEST_HELD_BY, its owner), or that it does not say by whom ("" : a run that holds the file
// alone, beside a lock file it could not take); the open is declined.
TEST_F(LockLeftBehind, NormalUser_IsToldTheSharedProjectIsOpenElsewhere) {
    if (RunningAsRoot() || (Stage().isEmpty() && !CellsAsked())) GTEST_SKIP() << "run in turn as two users by LockLeftBehindAsNormalUsers";
    EachCell([&] {
        const QString file = SharedProject(), lock = ProjectLockPath(file);
        const QString heldBy = qEnvironmentVariable("TAV_TEST_HELD_BY");
        std::map<QString, QString> lines = LockLines(lock);
        ToldPrompts told([](const ui::Prompt& p) { return p.kind == ui::PromptKind::MsgBox ? ui::Answer{ui::vbNo} : PromptScript::SafeAnswer(p); });
        EXPECT_EQ(OpenProjectFile(file), OpenOutcome::Failed) << "the project opened although another run holds it";
        ASSERT_EQ(told.Texts().size(), 1) << told.All().toStdString();
        const QString text = told.Texts().first();
        if (heldBy.isEmpty()) {
            EXPECT_TRUE(text.contains(QStringLiteral("The file is open in another run of the program (it does not say by whom)."))) << text.toStdString();
        } else {
            ASSERT_FALSE(lines["since"].isEmpty()) << "this user cannot read the lock file";
            EXPECT_TRUE(text.contains(QStringLiteral("The file is open in another run of the program (by %1 on %2 since %3).")
                                          .arg(heldBy, lines["host"], Shown(lines["since"]))))
                << text.toStdString();
        }
    });
}

// A project in a folder this user may read but not write (TAV_TEST_STAGE/fixed/site.tav): no lock
// file can be made beside it, and nothing is said of one at the open. While it is open, another run
// learns that it is, by the lock of the file itself.
TEST_F(LockLeftBehind, NormalUser_AProjectWhereNoLockFileCanBeMadeIsKnownOpen) {
    if (RunningAsRoot() || Stage().isEmpty()) GTEST_SKIP() << "run as \"nobody\" by LockLeftBehindAsNormalUsers";
    const QString file = Stage() + QStringLiteral("/fixed/site.tav");
    {
        PromptScript none;
        ASSERT_EQ(OpenProjectFile(file), OpenOutcome::Opened);
    }
    EXPECT_FALSE(QFileInfo::exists(ProjectLockPath(file)));
    AnotherRunFindsItHeld(QStringLiteral("in a folder where no lock file can be made"), file);
    ResetProjectState();
}

TEST(LockLeftBehindAsNormalUsers, AProjectWhereNoLockFileCanBeMadeIsKnownOpen) {
    if (!RunningAsRoot()) GTEST_SKIP() << "the cases ran as this user already";
    TempProgramFolder app;
    ASSERT_TRUE(app.Has(QStringLiteral("mt_kpx.mdb"))) << "the build made no data files";
    TempDir stage;
    ASSERT_EQ(::chmod(N(stage.Path()).constData(), 0755), 0);
    ASSERT_TRUE(QDir().mkpath(stage.File(QStringLiteral("fixed"))));
    ASSERT_EQ(::chmod(N(stage.File(QStringLiteral("fixed"))).constData(), 0755), 0);
    const QString file = stage.File(QStringLiteral("fixed/site.tav"));
    ASSERT_TRUE(QFile::copy(app.File(QStringLiteral("mt_kpx.mdb")), file));
    ASSERT_EQ(::chmod(N(file).constData(), 0644), 0);
    const NormalUserRun run = RunAsNormalUser(QStringLiteral("LockLeftBehind.NormalUser_AProjectWhereNoLockFileCanBeMadeIsKnownOpen"),
                                              {{QStringLiteral("TAV_TEST_STAGE"), stage.Path()}});
    ASSERT_TRUE(run.ran) << run.why.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(run.testsRun, 1) << run.output.toStdString();
}

unsigned Colleague() { return NormalUserId(NormalUser::Colleague); }

// Each cell: a lock file one user's run left (the first user's, "nobody", or the colleague's) in a
// folder the two share with the sticky bit (everybody's, 1777, or their group's, 1770), beside the
// colleague's project that an access list lets "nobody" read and write. Then in turn: the other user
// opens and saves the project through the program, told of the lock file; the other user's run holds
// it beside that lock file while the lock file's owner opens it, told it is open elsewhere (and, taking
// over its own lock file and letting it go, removes it); the owner opens and saves it; the owner's run
// holds it while the other user opens it, told by whom, and again by a lock file the other user may
// not read (its readers could not be set), told it is open. One cell leaves a lock file the other
// user may not read: it is told by its owner and the time it was last written. (The other user
// also saves a project of their own under its name beside it, told of it again.) After each step
// every run that holds the project is known to the others, and nothing but the project and its
// backup stays.
TEST(LockLeftBehindAsNormalUsers, EveryRunThatHoldsTheProjectIsKnownToTheOthers) {
    if (!RunningAsRoot()) GTEST_SKIP() << "the cases ran as this user already";
    TempProgramFolder app;
    ASSERT_TRUE(app.Has(QStringLiteral("mt_kpx.mdb"))) << "the build made no data files";
    const unsigned nobody = NormalUserId(), colleague = Colleague(), shared = SharedGroupId();
    ASSERT_NE(nobody, 0u) << "no user \"nobody\"";
    ASSERT_NE(colleague, 0u) << "no user number free for a colleague";
    struct Cell {
        const char* name;
        NormalUser leftBy;
        unsigned folderMode;
        bool unreadable = false;  // its readers could not be set: the other user may not read it
    };
    const Cell cells[] = {
        {"nobody's lock file, a folder everybody shares", NormalUser::Nobody, 01777},
        {"the colleague's lock file, a folder everybody shares", NormalUser::Colleague, 01777},
        {"nobody's lock file, a folder the group shares", NormalUser::Nobody, 01770},
        {"the colleague's lock file, a folder the group shares", NormalUser::Colleague, 01770},
        {"the colleague's lock file, which nobody may read", NormalUser::Colleague, 01777, true},
    };
    // The lock file as a run leaves it whose readers could not be given the right to read it: its
    // owner's alone.
    const auto ownersAlone = [](const QString& lock) {
        ::removexattr(N(lock).constData(), "system.posix_acl_access");
        ASSERT_EQ(::chmod(N(lock).constData(), 0600), 0);
    };
    // Each cell's world. The cells take their steps side by side, each step in turn: one run of a
    // user takes the step of every cell that has that user take it then, each cell from its own stage.
    struct World {
        const Cell* c;
        NormalUser owner, other;
        QString ownerName;
        std::unique_ptr<TempDir> stage;
        QString folder{}, file{}, lock{};
    };
    std::vector<World> worlds;
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.name);
        World w{&c, c.leftBy, c.leftBy == NormalUser::Nobody ? NormalUser::Colleague : NormalUser::Nobody,
                UserName(NormalUserId(c.leftBy)), std::make_unique<TempDir>()};
        const TempDir& stage = *w.stage;
        ASSERT_EQ(::chmod(N(stage.Path()).constData(), 0755), 0);
        w.folder = stage.File(QStringLiteral("shared"));
        ASSERT_TRUE(QDir().mkpath(w.folder));
        ASSERT_EQ(::chown(N(w.folder).constData(), 0, shared), 0);
        ASSERT_EQ(::chmod(N(w.folder).constData(), c.folderMode), 0);
        w.file = w.folder + QStringLiteral("/site.tav");
        ASSERT_TRUE(QFile::copy(app.File(QStringLiteral("mt_kpx.mdb")), w.file));
        ASSERT_EQ(::chown(N(w.file).constData(), colleague, NormalGroupId(NormalUser::Colleague)), 0);
        ASSERT_EQ(::chmod(N(w.file).constData(), 0640), 0);
        ASSERT_TRUE(SetAttribute(w.file, "system.posix_acl_access",
                                 AccessList({{ACL_USER_OBJ, 6}, {ACL_USER, 6, nobody}, {ACL_GROUP_OBJ, 4}, {ACL_MASK, 6}, {ACL_OTHER, 0}})))
            << "this disk keeps no access lists";
        w.lock = ProjectLockPath(w.file);
        worlds.push_back(std::move(w));
    }
    // A step of every cell: `who` (the cell's owner or the other user) runs `test`, with `key` set to
    // what `value` gives for the cell, while `holding` holds the project for the cell where given
    // (what it gets, then what it checks once the step is done). The cells of each user take it in
    // one run of theirs.
    using Holding = std::function<void(World&, std::unique_ptr<OtherRun>&)>;
    const auto turn = [&](NormalUser World::*who, const char* test, const char* key, const std::function<QString(const World&)>& value,
                          const Holding& holding = {}, const std::function<void(World&)>& after = {}) {
        std::vector<std::unique_ptr<OtherRun>> held(worlds.size());
        if (holding)
            for (size_t n = 0; n < worlds.size(); ++n) {
                SCOPED_TRACE(worlds[n].c->name);
                holding(worlds[n], held[n]);
                if (::testing::Test::HasFatalFailure()) return;
            }
        for (const NormalUser user : {NormalUser::Nobody, NormalUser::Colleague}) {
            std::vector<size_t> mine;
            std::vector<QMap<QString, QString>> envs;
            for (size_t n = 0; n < worlds.size(); ++n)
                if (worlds[n].*who == user) {
                    mine.push_back(n);
                    envs.push_back({{QStringLiteral("TAV_TEST_STAGE"), worlds[n].stage->Path()}, {QLatin1String(key), value(worlds[n])}});
                }
            if (mine.empty()) continue;
            const std::vector<NormalUserRun> runs = RunCellsAsNormalUser(QStringLiteral("LockLeftBehind.") + QLatin1String(test), envs, {}, user);
            for (size_t k = 0; k < mine.size(); ++k) {
                SCOPED_TRACE(worlds[mine[k]].c->name);
                const NormalUserRun& run = runs[k];
                ASSERT_TRUE(run.ran) << run.why.toStdString();
                EXPECT_EQ(run.exitCode, 0) << test << " as " << (user == NormalUser::Nobody ? "nobody" : "the colleague") << ":\n"
                                           << run.output.toStdString();
                EXPECT_EQ(run.testsRun, 1) << run.output.toStdString();
            }
        }
        if (after)
            for (size_t n = 0; n < worlds.size(); ++n) {
                SCOPED_TRACE(worlds[n].c->name);
                after(worlds[n]);
                if (::testing::Test::HasFatalFailure()) return;
            }
    };
    const auto ownersName = [](const World& w) { return w.ownerName; };
    const auto nobodyNamed = [](const World&) { return QString(); };

    // The owner's run ends without letting go of the project (a crash, a power failure).
    for (World& w : worlds) {
        SCOPED_TRACE(w.c->name);
        {
            OtherRun run(w.lock, w.file, w.owner);
            ASSERT_TRUE(run.Holding());
            ASSERT_FALSE(run.FileOnly());
            run.Kill();
        }
        if (w.c->unreadable) ownersAlone(w.lock);
        ASSERT_TRUE(QFileInfo::exists(w.lock));
        struct stat st {};
        ASSERT_EQ(::stat(N(w.lock).constData(), &st), 0);
        ASSERT_EQ(st.st_uid, NormalUserId(w.owner));
    }

    // The other user opens and saves it beside that lock file, told whose it is.
    turn(&World::other, "NormalUser_OpensAndSavesTheSharedProject", "TAV_TEST_LEFT_BY", ownersName, {}, [](World& w) {
        ASSERT_TRUE(QFileInfo::exists(w.lock));
        EXPECT_FALSE(jet::HeldByAnotherRun(w.lock, nullptr, w.file)) << "the project is taken for open after the run that held it ended";
    });
    if (::testing::Test::HasFatalFailure()) return;
    // The other user saves a project of their own under its name, told whose the lock file is.
    turn(&World::other, "NormalUser_SavesAProjectUnderTheSharedName", "TAV_TEST_LEFT_BY", ownersName, {},
         [](World& w) { ASSERT_TRUE(QFileInfo::exists(w.lock)); });
    if (::testing::Test::HasFatalFailure()) return;

    // The other user's run holds it beside that lock file: this run, and the owner's open, learn
    // that it is open (by nobody named); the owner's run takes over its own lock file and lets it go.
    turn(&World::owner, "NormalUser_IsToldTheSharedProjectIsOpenElsewhere", "TAV_TEST_HELD_BY", nobodyNamed,
         [](World& w, std::unique_ptr<OtherRun>& holds) {
             holds = std::make_unique<OtherRun>(w.lock, w.file, w.other);
             ASSERT_TRUE(holds->Holding()) << "a run beside a lock file another user left holds nothing";
             EXPECT_TRUE(holds->FileOnly());
             EXPECT_TRUE(jet::HeldByAnotherRun(w.lock, nullptr, w.file)) << "the other runs are not told that the project is open";
         },
         [](World& w) { EXPECT_TRUE(jet::HeldByAnotherRun(w.lock, nullptr, w.file)) << "the owner's open let go of the project another run holds"; });
    if (::testing::Test::HasFatalFailure()) return;
    for (const World& w : worlds) EXPECT_FALSE(QFileInfo::exists(w.lock)) << w.c->name << ": the owner's run took over its own lock file and left it";

    // The owner opens and saves it (told nothing); the owner's run holds it while the other user
    // opens it, told by whom.
    turn(&World::owner, "NormalUser_OpensAndSavesTheSharedProject", "TAV_TEST_LEFT_BY", nobodyNamed);
    if (::testing::Test::HasFatalFailure()) return;
    turn(&World::other, "NormalUser_IsToldTheSharedProjectIsOpenElsewhere", "TAV_TEST_HELD_BY", ownersName,
         [](World& w, std::unique_ptr<OtherRun>& holds) {
             holds = std::make_unique<OtherRun>(w.lock, w.file, w.owner);
             ASSERT_TRUE(holds->Holding());
             EXPECT_FALSE(holds->FileOnly());
         });
    if (::testing::Test::HasFatalFailure()) return;
    // The owner's run holds it by a lock file the other user may not read: the lock of the file
    // itself tells the other user that it is open, not by whom.
    turn(&World::other, "NormalUser_IsToldTheSharedProjectIsOpenElsewhere", "TAV_TEST_HELD_BY", nobodyNamed,
         [&](World& w, std::unique_ptr<OtherRun>& holds) {
             holds = std::make_unique<OtherRun>(w.lock, w.file, w.owner);
             ASSERT_TRUE(holds->Holding());
             ownersAlone(w.lock);
         });
    if (::testing::Test::HasFatalFailure()) return;
    for (const World& w : worlds) {
        SCOPED_TRACE(w.c->name);
        EXPECT_FALSE(jet::HeldByAnotherRun(w.lock, nullptr, w.file));
        EXPECT_EQ(UnitName(w.file), QStringLiteral("Saved by %1").arg(NormalUserId(w.owner)));
        EXPECT_EQ(QDir(w.folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList({QStringLiteral("site.BAK"), QStringLiteral("site.tav")}));
    }
}

}  // namespace
}  // namespace leftbehind
