#include "Fixtures.h"

#include "app/Globals.h"
#include "platform/forms.h"
#include "platform/jet/jet.h"
#include "platform/vb.h"
#include "project/ProjectFiles.h"
#include "project/ProjectGlobals.h"
#include "project/ProjectPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <csignal>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

TempDir::TempDir() { EXPECT_TRUE(dir_.isValid()) << "cannot create a temporary folder"; }

TempProgramFolder::TempProgramFolder() {
    const QDir app(QStringLiteral(TAV_TEST_APP_DIR));
    for (const char* name : {"mt_kpx.mdb", "korvns.mdb", "CITIES.MDB", "TAVINOR.HLP", "strings.txt", "libhorarium.so"}) {
        const QString from = app.filePath(QString::fromLatin1(name));
        if (QFile::exists(from)) {
            EXPECT_TRUE(QFile::copy(from, File(QString::fromLatin1(name)))) << name;
        }
    }
}

bool TempProgramFolder::Has(const QString& name) const { return QFile::exists(File(name)); }

TempWinDir::TempWinDir()
    : hadWin_(qEnvironmentVariableIsSet("TAVINOR_WINDIR")),
      hadWork_(qEnvironmentVariableIsSet("TAVINOR_WORKDIR")),
      oldWin_(qgetenv("TAVINOR_WINDIR")),
      oldWork_(qgetenv("TAVINOR_WORKDIR")) {
    qputenv("TAVINOR_WINDIR", QFile::encodeName(win_.Path()));
    qputenv("TAVINOR_WORKDIR", QFile::encodeName(work_.Path()));
}

TempWinDir::~TempWinDir() {
    if (hadWin_) qputenv("TAVINOR_WINDIR", oldWin_);
    else qunsetenv("TAVINOR_WINDIR");
    if (hadWork_) qputenv("TAVINOR_WORKDIR", oldWork_);
    else qunsetenv("TAVINOR_WORKDIR");
}

LocaleScope::LocaleScope(const char* name) : name_(name), oldC_(std::setlocale(LC_ALL, nullptr)) {
    generated_ = std::setlocale(LC_ALL, name) != nullptr;
    QLocale::setDefault(QLocale(QString::fromLatin1(name)));
}

LocaleScope::~LocaleScope() {
    std::setlocale(LC_ALL, oldC_.c_str());
    QLocale::setDefault(oldQt_);
}

std::string LocaleScope::Missing() const {
    return "the locale " + name_ + " is not generated on this machine (scripts/setup.sh generates de_DE.UTF-8)";
}

void FlushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

FixtureBatch::FixtureBatch() { jet::Workspace::Default().BeginTrans(); }

FixtureBatch::~FixtureBatch() {
    if (open_) jet::Workspace::Default().Rollback();
}

void FixtureBatch::Commit() {
    jet::Workspace::Default().CommitTrans();
    open_ = false;
}

void ResetProjectState() {
    // Unloading runs the forms' own clean-up, which may still want the database: unload first.
    gKeepFormsOpen = 0;
    for (forms::Form* f : forms::Forms::Loaded())
        if (f->FormName() != QLatin1String("mdiStart")) forms::Forms::Unload(f);
    FlushDeletes();
    try {
        if (!gProjectDB.IsNothing()) gProjectDB.Close();
    } catch (const vb::Error&) {
    }
    gProjectDB = jet::Database();
    gProjectPath.clear();
    ForgetProjectFile();
    // The working copy goes as a closed project's does (with the note this run holds beside it).
    DeleteWorkingCopy(gWorkCopyPath);
    gWorkCopyPath.clear();
    gSaved = vb::True;
    gUpgraded = vb::False;
    gProjectType = 0;
    gOnline = 0;
    gActiveForm.clear();
    gOpenFormNames.clear();
    gKeepFormsOpen = 0;
}

SmallDisk::SmallDisk(int kilobytes) {
    if (::geteuid() != 0) {
        why_ = QStringLiteral("mounting a small tmpfs needs root");
        return;
    }
    const QByteArray target = QFile::encodeName(dir_.path());
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0700";
    if (::mount("tmpfs", target.constData(), "tmpfs", 0, options.constData()) != 0) {
        why_ = QStringLiteral("this machine does not allow mounting a tmpfs: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    mounted_ = true;
}

SmallDisk::~SmallDisk() {
    if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
}

void SmallDisk::Fill() {
    QFile filler(File(QStringLiteral("filler.bin")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    // The last few bytes too, so not even one page fits.
    const QByteArray byte(1, 'x');
    while (filler.write(byte) == 1) {
    }
}

void SmallDisk::Free() { QFile::remove(File(QStringLiteral("filler.bin"))); }

bool RunningAsRoot() { return ::geteuid() == 0; }

unsigned NormalUserId() {
    const passwd* pw = ::getpwnam("nobody");
    return pw ? pw->pw_uid : 0;
}

unsigned NormalGroupId() {
    const passwd* pw = ::getpwnam("nobody");
    return pw ? pw->pw_gid : 0;
}

NormalUserRun RunAsNormalUser(const QString& gtestFilter, const QMap<QString, QString>& environment) {
    NormalUserRun run;
    if (!RunningAsRoot()) {
        run.why = QStringLiteral("only root can run tests as another user");
        return run;
    }
    const uid_t uid = NormalUserId();
    const gid_t gid = NormalGroupId();
    if (uid == 0) {
        run.why = QStringLiteral("this machine has no user \"nobody\"");
        return run;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"XDG_RUNTIME_DIR", "TAVINOR_WINDIR", "TAVINOR_WORKDIR", "TMPDIR"}) env.remove(name);
    // The tests named run whole there, not a shard of them, in their own order.
    for (const QString& name : env.keys())
        if (name.startsWith(QLatin1String("GTEST_"))) env.remove(name);
    env.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
    for (auto it = environment.begin(); it != environment.end(); ++it) env.insert(it.key(), it.value());
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(QStringLiteral("/"));  // this process's may be a folder of root's own
    // In the child, between fork and exec: only system calls.
    process.setChildProcessModifier([uid, gid] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(126);
    });
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + gtestFilter});
    if (!process.waitForStarted(-1)) {
        run.why = process.errorString();
        return run;
    }
    process.waitForFinished(-1);
    run.ran = process.exitStatus() == QProcess::NormalExit && process.exitCode() != 126;
    if (!run.ran)
        run.why = QStringLiteral("the test program did not run as \"nobody\" (is it readable by every user?): exit %1, %2")
                      .arg(process.exitCode())
                      .arg(QString::fromLocal8Bit(process.readAll()).left(2000));
    run.exitCode = process.exitCode();
    run.output = QString::fromLocal8Bit(process.readAll());
    static const QRegularExpression started(QStringLiteral("^\\[ RUN      \\] "), QRegularExpression::MultilineOption);
    static const QRegularExpression skipped(QStringLiteral("^\\[  SKIPPED \\] [^0-9]"), QRegularExpression::MultilineOption);
    for (auto m = started.globalMatch(run.output); m.hasNext(); m.next()) ++run.testsRun;
    for (auto m = skipped.globalMatch(run.output); m.hasNext(); m.next()) --run.testsRun;
    return run;
}

OtherRun::OtherRun(const QString& lockPath, const QString& file) {
    int ready[2];
    int hold[2];
    if (::pipe(ready) != 0) return;
    if (::pipe(hold) != 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {  // the other run: takes the lock, says so, and holds it until told to end
        ::close(ready[0]);
        ::close(hold[1]);
        jet::FileLock lock;
        const char taken = lock.Take(lockPath, file, false, true) == jet::FileLock::Outcome::Taken ? 'y' : 'n';
        if (::write(ready[1], &taken, 1) != 1) ::_exit(1);
        char c = 0;
        while (::read(hold[0], &c, 1) < 0) {
        }
        lock.Release();
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    hold_ = hold[1];
    char taken = 0;
    holding_ = pid_ > 0 && ::read(ready[0], &taken, 1) == 1 && taken == 'y';
    ::close(ready[0]);
}

OtherRun::~OtherRun() {
    if (hold_ >= 0) ::close(hold_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
}

void OtherRun::Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}
