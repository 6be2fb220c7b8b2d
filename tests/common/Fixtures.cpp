#include "Fixtures.h"
#include "common/Progress.h"

#include "app/Globals.h"
#include "link/SerialComm.h"
#include "platform/guard.h"
#include "platform/filenames.h"
#include "platform/files.h"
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
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <grp.h>
#include <pwd.h>
#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

// A short name: a project the tests transfer from a folder of theirs must keep a path the device
// keeps whole (50 characters), whatever the program's name (QTemporaryDir's own names start with it).
TempDir::TempDir() : dir_(QDir::tempPath() + QStringLiteral("/XXXXXX")) {
    EXPECT_TRUE(dir_.isValid()) << "cannot create a temporary folder";
}

TempDir::~TempDir() {
    // By the bytes of the names; what that leaves (a folder a test made unwritable, as a normal user)
    // QTemporaryDir's own removal tries after, with the permissions it sets.
    std::error_code ignored;
    if (dir_.isValid()) std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(dir_.path()).toStdString()), ignored);
}

TempProgramFolder::TempProgramFolder() {
    const QDir app(QStringLiteral(TAV_TEST_APP_DIR));
    for (const char* name : {"mt_kpx.mdb", "korvns.mdb", "CITIES.MDB", "TAVINOR.HLP", "strings.txt", "libhorarium.so"}) {
        const QString from = app.filePath(QString::fromLatin1(name));
        if (QFile::exists(from)) {
            EXPECT_TRUE(QFile::copy(from, File(QString::fromLatin1(name)))) << name;
        }
    }
}

TempProgramFolder::~TempProgramFolder() {
    const QString inside = QDir(Path()).absolutePath() + QLatin1Char('/');
    for (QString* path : {&gAppPath, &gTemplatePath})
        if (!path->isEmpty() && (QDir::cleanPath(*path) + QLatin1Char('/')).startsWith(inside)) path->clear();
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
    // The communication log is written whether or not it is switched on: a log the paths put in this
    // working folder goes with it, so that a later test that sets no paths of its own writes none
    // into a folder that is gone (and is told of it).
    if (!gCommLogPath.isEmpty() && gCommLogPath.startsWith(QDir(work_.Path()).absolutePath())) gCommLogPath.clear();
}

struct StartupValues {
    QString winDir = gWinDir, sysDir = gSysDir, workDir = gWorkDir, appPath = gAppPath, reportsDir = gReportsDir,
            iniPath = gIniPath, commLogPath = gCommLogPath, networkToolPath = gNetworkToolPath,
            templatePath = gTemplatePath, onlineDBPath = gOnlineDBPath, errorLog = guard::LogFile();
    int buttonSize = ButtonSize, comPort = COMPort, presetEditor = PresetEditor, showMonitorMessage = ShowMonitorMessage;
    QString lastFile1 = LastFile1, lastFile2 = LastFile2;
    long desktopColor = DesktopColor;
    int needRedirectPort = NeedRedirectPort, connectionWaitTime = ConnectionWaitTime;
    float communicationDelay = CommunicationDelay;
    int communicationType = CommunicationType, telnetPort = TelnetPort;
    QString ipAddress = IPAddress, telnetLogin = TelnetLogin;
    // Made from them at start-up, and set for the run.
    float panelLinkTimeout = gPanelLinkTimeout, panelReadTimeout = gPanelReadTimeout, panelDimmerTimeout = gPanelDimmerTimeout,
          accessoryRetryTimeout = gAccessoryRetryTimeout, programUnitTimeout = gProgramUnitTimeout;
    int commLogEnabled = gCommLogEnabled;
};

StartupScope::StartupScope() : saved_(std::make_unique<StartupValues>()) {}

StartupScope::~StartupScope() {
    const StartupValues& s = *saved_;
    gWinDir = s.winDir, gSysDir = s.sysDir, gWorkDir = s.workDir, gAppPath = s.appPath, gReportsDir = s.reportsDir;
    gIniPath = s.iniPath, gCommLogPath = s.commLogPath, gNetworkToolPath = s.networkToolPath;
    gTemplatePath = s.templatePath, gOnlineDBPath = s.onlineDBPath;
    guard::SetLogFile(s.errorLog);
    ButtonSize = s.buttonSize, COMPort = s.comPort, PresetEditor = s.presetEditor, ShowMonitorMessage = s.showMonitorMessage;
    LastFile1 = s.lastFile1, LastFile2 = s.lastFile2, DesktopColor = s.desktopColor;
    NeedRedirectPort = s.needRedirectPort, ConnectionWaitTime = s.connectionWaitTime;
    CommunicationDelay = s.communicationDelay, CommunicationType = s.communicationType;
    TelnetPort = s.telnetPort, IPAddress = s.ipAddress, TelnetLogin = s.telnetLogin;
    gPanelLinkTimeout = s.panelLinkTimeout, gPanelReadTimeout = s.panelReadTimeout, gPanelDimmerTimeout = s.panelDimmerTimeout;
    gAccessoryRetryTimeout = s.accessoryRetryTimeout, gProgramUnitTimeout = s.programUnitTimeout;
    gCommLogEnabled = s.commLogEnabled;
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
    return "the locale " + name_ + " is not generated on this machine (scripts/setup.sh generates the locales the tests name)";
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
        why_ = QStringLiteral("mounting a small tmpfs for a full disk needs root: run this test program as root");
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

void SmallDisk::Leave(qint64 bytes) {
    Free();
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(Path()).constData(), &fs) != 0) return;
    const qint64 fill = qint64(fs.f_bavail) * qint64(fs.f_frsize) - bytes;
    QFile filler(File(QStringLiteral("filler.bin")));
    if (fill <= 0 || !filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return;
    const QByteArray block(4096, 'x');
    for (qint64 written = 0; written < fill;) {
        const QByteArray part = block.left(qMin<qint64>(block.size(), fill - written));
        if (filler.write(part) != part.size()) return;
        written += part.size();
    }
}

void SmallDisk::Free() { QFile::remove(File(QStringLiteral("filler.bin"))); }

bool RunningAsRoot() { return ::geteuid() == 0; }

namespace {
// The cells a run of a normal user's is given (RunCellsAsNormalUser), as a list of objects in JSON.
constexpr const char kCellsVariable[] = "TAV_TEST_CELLS";
}  // namespace

namespace {

// The first of a few numbers from `from` that the machine's list (users, or groups) does not name.
template <typename Named>
unsigned FreeNumber(unsigned from, Named named, unsigned besides = 0) {
    for (unsigned n = from; n < from + 1000; ++n)
        if (n != besides && !named(n)) return n;
    return 0;
}
unsigned ColleagueUserId() {
    static const unsigned id = FreeNumber(61000, [](unsigned n) { return ::getpwuid(n) != nullptr; });
    return id;
}
unsigned ColleagueGroupId() {
    static const unsigned id = FreeNumber(61000, [](unsigned n) { return ::getgrgid(n) != nullptr; });
    return id;
}

}  // namespace

unsigned SharedGroupId() {
    static const unsigned id = FreeNumber(61000, [](unsigned n) { return ::getgrgid(n) != nullptr; }, ColleagueGroupId());
    return id;
}

unsigned NormalUserId(NormalUser who) {
    if (who == NormalUser::Colleague) return ColleagueUserId();
    const passwd* pw = ::getpwnam("nobody");
    return pw ? pw->pw_uid : 0;
}

unsigned NormalGroupId(NormalUser who) {
    if (who == NormalUser::Colleague) return ColleagueGroupId();
    const passwd* pw = ::getpwnam("nobody");
    return pw ? pw->pw_gid : 0;
}

NormalUserRun RunAsNormalUser(const QString& gtestFilter, const QMap<QString, QString>& environment, NormalUser who) {
    NormalUserRun run;
    if (!RunningAsRoot()) {
        run.why = QStringLiteral("only root can run tests as another user");
        return run;
    }
    const uid_t uid = NormalUserId(who);
    const gid_t gid = NormalGroupId(who);
    const gid_t shared = SharedGroupId();
    if (uid == 0 || gid == 0 || shared == 0) {
        run.why = who == NormalUser::Nobody ? QStringLiteral("this machine has no user \"nobody\"")
                                            : QStringLiteral("no user number is free for a colleague");
        return run;
    }
    const QString name = who == NormalUser::Nobody ? QStringLiteral("\"nobody\"") : QStringLiteral("the colleague (user %1)").arg(uid);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"XDG_RUNTIME_DIR", "TAVINOR_WINDIR", "TAVINOR_WORKDIR", "TMPDIR", kCellsVariable}) env.remove(name);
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
    process.setChildProcessModifier([uid, gid, shared] {
        if (::setgroups(1, &shared) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(126);
    });
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + gtestFilter});
    if (!process.waitForStarted(-1)) {
        run.why = process.errorString();
        return run;
    }
    // Unbounded here: the run is this test program, whose own watchdog cuts it when it hangs. One
    // that ended is a step of this program's progress: a test that runs many in turn, each in its
    // time, is not taken for one that hangs.
    process.waitForFinished(-1);
    progress::Step();
    run.ran = process.exitStatus() == QProcess::NormalExit && process.exitCode() != 126;
    if (!run.ran)
        run.why = QStringLiteral("the test program did not run as %1 (is it readable by every user?): exit %2, %3")
                      .arg(name)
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

// ---- many cells in one run of a normal user's -------------------------------------------------------

namespace {

// What a cell of the run said of itself, a line of its own: "[   CELL   ] 3 begins", then "passed",
// "failed" or "skipped" once it ended.
QByteArray CellLine(qsizetype cell, const char* what) { return QByteArray("[   CELL   ] ") + QByteArray::number(cell) + ' ' + what + '\n'; }

std::vector<QMap<QString, QString>> CellsGiven() {
    std::vector<QMap<QString, QString>> cells;
    const QJsonDocument doc = QJsonDocument::fromJson(qgetenv(kCellsVariable));
    for (const QJsonValue& cell : doc.array()) {
        QMap<QString, QString> vars;
        const QJsonObject object = cell.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) vars.insert(it.key(), it.value().toString());
        cells.push_back(vars);
    }
    return cells;
}

}  // namespace

std::vector<NormalUserRun> RunCellsAsNormalUser(const QString& gtest, const std::vector<QMap<QString, QString>>& cells,
                                                const QMap<QString, QString>& environment, NormalUser who) {
    QJsonArray list;
    for (const QMap<QString, QString>& cell : cells) {
        QJsonObject object;
        for (auto it = cell.begin(); it != cell.end(); ++it) object.insert(it.key(), it.value());
        list.append(object);
    }
    QMap<QString, QString> env = environment;
    env.insert(QLatin1String(kCellsVariable), QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
    const NormalUserRun whole = RunAsNormalUser(gtest, env, who);
    std::vector<NormalUserRun> runs(cells.size(), whole);
    if (!whole.ran) return runs;
    const QByteArray output = whole.output.toLocal8Bit();
    bool anyFailed = false;
    for (size_t n = 0; n < cells.size(); ++n) {
        NormalUserRun& run = runs[n];
        run.testsRun = 0;
        const qsizetype begins = output.indexOf(CellLine(qsizetype(n), "begins"));
        if (begins < 0) {
            run.exitCode = whole.exitCode ? whole.exitCode : 1;
            run.output = QStringLiteral("the cell was never reached:\n") + whole.output;
            continue;
        }
        qsizetype ends = -1;
        const char* said = nullptr;
        for (const char* how : {"passed", "failed", "skipped"})
            if (const qsizetype at = output.indexOf(CellLine(qsizetype(n), how), begins); at >= 0) ends = at, said = how;
        if (ends < 0) {
            run.exitCode = whole.exitCode ? whole.exitCode : 1;
            run.output = QString::fromLocal8Bit(output.mid(begins));
            continue;
        }
        run.output = QString::fromLocal8Bit(output.mid(begins, ends - begins + CellLine(qsizetype(n), said).size()));
        run.testsRun = std::strcmp(said, "skipped") == 0 ? 0 : 1;
        const bool failed = std::strcmp(said, "failed") == 0;
        anyFailed = anyFailed || failed;
        run.exitCode = failed ? 1 : 0;
    }
    // A run that failed where no cell did (what it left behind, its end): every cell's, with all it said.
    if (whole.exitCode != 0 && !anyFailed)
        for (NormalUserRun& run : runs) {
            run.exitCode = whole.exitCode;
            run.output = whole.output;
        }
    return runs;
}

bool CellsAsked() { return !CellsGiven().empty(); }

void EachCellAsked(const std::function<void()>& cell) {
    const std::vector<QMap<QString, QString>> cells = CellsGiven();
    if (cells.empty()) {
        cell();
        return;
    }
    const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    for (size_t n = 0; n < cells.size(); ++n) {
        std::fputs(CellLine(qsizetype(n), "begins").constData(), stdout);
        std::fflush(stdout);
        progress::Step("cell " + std::to_string(n));
        std::map<QByteArray, std::optional<QByteArray>> before;
        for (auto it = cells[n].begin(); it != cells[n].end(); ++it) {
            const QByteArray name = it.key().toUtf8();
            before[name] = qEnvironmentVariableIsSet(name.constData()) ? std::optional<QByteArray>(qgetenv(name.constData())) : std::nullopt;
            qputenv(name.constData(), it.value().toUtf8());
        }
        const int from = result->total_part_count();
        ResetProjectState();
        {
            SCOPED_TRACE("cell " + std::to_string(n));
            cell();
        }
        ResetProjectState();
        for (const auto& [name, value] : before) {
            if (value) qputenv(name.constData(), *value);
            else qunsetenv(name.constData());
        }
        bool failed = false, skipped = false;
        for (int i = from; i < result->total_part_count(); ++i) {
            failed = failed || result->GetTestPartResult(i).failed();
            skipped = skipped || result->GetTestPartResult(i).skipped();
        }
        std::fputs(CellLine(qsizetype(n), failed ? "failed" : skipped ? "skipped" : "passed").constData(), stdout);
        std::fflush(stdout);
    }
}

namespace {
const char kOtherRunArgument[] = "--other-run-holding";
}  // namespace

OtherRun::OtherRun(const QString& lockPath, const QString& file) : process_(std::make_unique<QProcess>()) { Start(lockPath, file); }

OtherRun::OtherRun(const QString& lockPath, const QString& file, NormalUser as) : process_(std::make_unique<QProcess>()) {
    const uid_t uid = NormalUserId(as);
    const gid_t gid = NormalGroupId(as);
    const gid_t shared = SharedGroupId();
    if (!RunningAsRoot() || uid == 0 || gid == 0 || shared == 0) {
        ADD_FAILURE() << "the other run cannot be a normal user's here (only root starts one, on a machine with \"nobody\")";
        return;
    }
    // In the child, between fork and exec: only system calls.
    process_->setChildProcessModifier([uid, gid, shared] {
        if (::setgroups(1, &shared) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(126);
    });
    Start(lockPath, file);
}

void OtherRun::Start(const QString& lockPath, const QString& file) {
    // The names go as the hex of their bytes: a name holding bytes that are no UTF-8 arrives whole.
    // It starts in "/": this run's current folder may be one it cannot enter, or gone.
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->setWorkingDirectory(QStringLiteral("/"));
    const auto hex = [](const QString& name) { return QString::fromLatin1(filenames::Native(QFileInfo(name).absoluteFilePath()).toHex()); };
    process_->start(QCoreApplication::applicationFilePath(), {QLatin1String(kOtherRunArgument), hex(lockPath), hex(file)});
    if (!progress::Started(*process_)) {
        ADD_FAILURE() << "the other run could not start: " << process_->errorString().toStdString();
        return;
    }
    pid_ = process_->processId();
    // A patience counted in the program's own time: it only keeps a run that never answers from
    // hanging the test.
    progress::Blocking([&] { return process_->bytesAvailable() > 0 || process_->state() != QProcess::Running; },
                       [&](int ms) { process_->waitForReadyRead(ms); });
    const QByteArray said = process_->read(1);
    holding_ = said == "y" || said == "f";
    fileOnly_ = said == "f";
    foundHeld_ = said == "h";
}

OtherRun::~OtherRun() {
    if (pid_ <= 0) return;
    process_->closeWriteChannel();  // the run lets go of the lock and ends
    if (!progress::Finished(*process_)) Kill();
}

void OtherRun::Kill() {
    if (pid_ <= 0) return;
    process_->kill();
    process_->waitForFinished(-1);
    pid_ = -1;
}

int OtherRun::RunIfAsked(int argc, char** argv) {
    if (argc != 4 || std::strcmp(argv[1], kOtherRunArgument) != 0) return -1;
    const QString lockPath = filenames::FromNative(QByteArray::fromHex(argv[2]));
    const QString file = filenames::FromNative(QByteArray::fromHex(argv[3]));
    jet::FileLock lock;
    const jet::FileLock::Outcome outcome = lock.Take(lockPath, file, false, true);
    // 'y': the lock file taken; 'f': the lock of the file itself alone (as a run of the program
    // holds a project beside a lock file it may neither take over nor remove); 'h': held by another
    // run; 'n': nothing held.
    const char taken = outcome == jet::FileLock::Outcome::Taken          ? 'y'
                       : outcome == jet::FileLock::Outcome::HeldElsewhere ? 'h'
                       : lock.FileHeld()                                  ? 'f'
                                                                          : 'n';
    if (taken == 'n' || taken == 'h')
        std::fprintf(stderr, "The other run could not take %s: %s\n", filenames::Native(lockPath).constData(),
                     outcome == jet::FileLock::Outcome::HeldElsewhere ? "held by another run" : lock.Why().toLocal8Bit().constData());
    if (::write(STDOUT_FILENO, &taken, 1) != 1) return 1;
    char c = 0;
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n == 0 || (n < 0 && errno != EINTR)) break;
    }
    lock.Release();
    return 0;
}

namespace {
const char kCutOffArgument[] = "--cut-off-save";
}  // namespace

namespace {

// Runs the save to cut off in a run of its own: `how` "put" (files::PutInPlace of `from`, the new
// file, after the backup `backup`) or "save" (CompactProjectFile of `from`, a working copy, keeping a
// backup where `backup` is not ""), cut as `cut` says. Whether it was cut off.
bool RunCutOff(const char* how, const QString& from, const QString& file, const QString& backup, const QString& workDir, SaveCut cut) {
    const auto hex = [](const QString& name) {
        return QString::fromLatin1(filenames::Native(name.isEmpty() ? name : QFileInfo(name).absoluteFilePath()).toHex());
    };
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.setWorkingDirectory(QStringLiteral("/"));
    run.start(QCoreApplication::applicationFilePath(),
              {QLatin1String(kCutOffArgument), QLatin1String(how), hex(from), hex(file), hex(backup), hex(workDir),
               QString::number(cut.limit), QString::number(cut.step), cut.midWrite ? QStringLiteral("1") : QStringLiteral("0")});
    if (!run.waitForStarted(-1)) {
        ADD_FAILURE() << "the run to cut off could not start: " << run.errorString().toStdString();
        return false;
    }
    run.waitForFinished(-1);
    progress::Step();  // a run that hangs never gets here; one that ended is progress
    // (QProcess tells a signal only as a crash; the exit code of a run that went on to its end says
    // how far it came.)
    return run.exitStatus() == QProcess::CrashExit;
}

}  // namespace

bool CutOffSave(const QString& fresh, const QString& file, const QString& backup, const QString& workDir, qint64 limit) {
    const bool cut = RunCutOff("put", fresh, file, backup, workDir, SaveCut{0, true, limit});
    EXPECT_TRUE(cut) << "the save was not cut off";
    return cut;
}

bool CutOffSaveOf(const QString& workCopy, const QString& file, bool backup, const QString& workDir, SaveCut cut) {
    return RunCutOff("save", workCopy, file, backup ? BackupPathFor(file) : QString(), workDir, cut);
}

int CutOffSaveIfAsked(int argc, char** argv) {
    if (argc != 10 || std::strcmp(argv[1], kCutOffArgument) != 0) return -1;
    const auto name = [](const char* hex) { return filenames::FromNative(QByteArray::fromHex(hex)); };
    const bool put = std::strcmp(argv[2], "put") == 0;
    const QString from = name(argv[3]), file = name(argv[4]), backup = name(argv[5]);
    gWorkDir = name(argv[6]) + QLatin1Char('/');
    const rlim_t most = static_cast<rlim_t>(std::strtoll(argv[7], nullptr, 10));
    const int step = std::atoi(argv[8]);
    const bool midWrite = argv[9][0] == '1';
    NoteSaveTemporaries();
    if (put) files::NoteTemporary(from, files::Resolved(file));  // as a save notes the new file it made
    // No core file for the end the system makes.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    static const auto cut = [most, midWrite] {
        if (!midWrite) ::raise(SIGKILL);
        const rlimit size{most, most};
        if (::setrlimit(RLIMIT_FSIZE, &size) != 0) std::_Exit(2);
    };
    if (step == 0) {
        cut();
    } else {
        // The save's own steps told on to the program's watch, which notes them; the cut at the one asked.
        static const files::TemporaryWatch program = files::TemporaryWatchSet();
        static int steps = 0;
        static int at = step;
        files::SetTemporaryWatch({[](const QString& t, const QString& f) {
                                      program.made(t, f);
                                      if (++steps == at) cut();
                                  },
                                  [](const QString& t) {
                                      program.gone(t);
                                      if (++steps == at) cut();
                                  }});
    }
    const QString why = put ? files::PutInPlace(from, file, backup)
                            : (CompactProjectFile(from, file, !backup.isEmpty()) ? QString() : QStringLiteral("the save failed"));
    std::fprintf(stderr, "The save was not cut off: %s\n", why.isEmpty() ? "it was whole" : why.toLocal8Bit().constData());
    return 3;
}

// ---- WorkDeadline --------------------------------------------------------------------------------

namespace {
// The bytes this process has read from files (and pipes) so far, as the system counts them.
qint64 ProcessReadBytes() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
    return 0;
}
}  // namespace

struct WorkDeadlineBound {
    explicit WorkDeadlineBound(const jet::WorkBound::Budget& budget) : bound(budget) {}
    jet::WorkBound bound;
};

WorkDeadline::WorkDeadline(std::string what, qint64 readBytes)
    : what_(std::move(what)), readBytes_(readBytes), readAtStart_(ProcessReadBytes()) {
    const jet::WorkBound::Budget outside = jet::WorkBound::kFileFromOutside;
    bound_ = std::make_unique<WorkDeadlineBound>(jet::WorkBound::Budget{outside.steps * 4, qint64(1) << 40, outside.rowBytes * 4});
}

WorkDeadline::~WorkDeadline() {
    const qint64 read = BytesRead();
    if (bound_->bound.Spent())
        ADD_FAILURE() << what_ << " ran past its deadline: " << Steps() << " engine steps, the bound held nothing";
    if (read > readBytes_) ADD_FAILURE() << what_ << " read " << read << " bytes of files, past its deadline of " << readBytes_;
}

qint64 WorkDeadline::Steps() const { return bound_->bound.Steps(); }

qint64 WorkDeadline::BytesRead() const { return ProcessReadBytes() - readAtStart_; }
