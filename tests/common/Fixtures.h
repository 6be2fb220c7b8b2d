// Small fixtures for tests: temporary folders, a temporary program folder with the built data files,
// and a temporary Windows directory and working folder through the environment.
#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QMap>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QProcess;

// A temporary folder, removed with everything in it at the end, whatever the bytes of the names in
// it (QTemporaryDir leaves a name that is no UTF-8 behind, and the folder with it).
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    QString Path() const { return dir_.path(); }
    QString File(const QString& name) const { return dir_.filePath(name); }  // path of a file in it
private:
    QTemporaryDir dir_;
};

// A temporary program folder holding copies of the built data files (mt_kpx.mdb, korvns.mdb,
// CITIES.MDB, TAVINOR.HLP, strings.txt, libhorarium.so: those the build made) from TAV_TEST_APP_DIR.
class TempProgramFolder : public TempDir {
public:
    TempProgramFolder();
    // The program folder and the template left pointing into this folder go with it: a later test
    // that sets neither reads the built ones (their empty value), never a folder that is gone.
    ~TempProgramFolder();
    // True when the named file was copied (the build made it).
    bool Has(const QString& name) const;
};

// Points TAVINOR_WINDIR (the settings file's folder) and TAVINOR_WORKDIR (the working folder) at
// fresh temporary folders; both variables get their old values back at the end.
class TempWinDir {
public:
    TempWinDir();
    ~TempWinDir();
    TempWinDir(const TempWinDir&) = delete;
    TempWinDir& operator=(const TempWinDir&) = delete;
    QString WinDir() const { return win_.Path(); }
    QString WorkDir() const { return work_.Path(); }

private:
    TempDir win_, work_;
    bool hadWin_, hadWork_;
    QByteArray oldWin_, oldWork_;
};

// What the program's start-up sets (InitAppPaths: its folders, files and error log; LoadPreferences:
// the preferences; ComputeLinkTimeouts: the reply time-outs made from them; the main window: the
// communication log's switch), given back at the end of the scope: a test that starts the program on
// folders and settings of its own leaves the tests after it no path into a folder since removed, nor
// its settings or what was made from them. A member of a fixture, declared before what it points at,
// or a local before the rest.
class StartupScope {
public:
    StartupScope();
    ~StartupScope();
    StartupScope(const StartupScope&) = delete;
    StartupScope& operator=(const StartupScope&) = delete;

private:
    std::unique_ptr<struct StartupValues> saved_;
};

// The rows a fixture writes go in as one transaction of the default workspace (one write to disk
// instead of one per row); rolled back unless committed.
class FixtureBatch {
public:
    FixtureBatch();
    ~FixtureBatch();
    FixtureBatch(const FixtureBatch&) = delete;
    FixtureBatch& operator=(const FixtureBatch&) = delete;
    void Commit();

private:
    bool open_ = true;
};

// Runs what stands in its scope under a locale, as the program runs on a desktop set to it: the C
// library's locale (what a conversion through the C library would read and write) and Qt's default
// locale (what the program shows), both given back at the end. Qt's locale is always set; the C
// library's needs the locale generated on the machine (scripts/setup.sh generates those the tests
// name), and a test that needs it fails without, since it would check nothing:
//   LocaleScope german("de_DE.UTF-8");
//   ASSERT_TRUE(german.Generated()) << german.Missing();
class LocaleScope {
public:
    explicit LocaleScope(const char* name);
    ~LocaleScope();
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;
    bool Generated() const { return generated_; }
    std::string Missing() const;

private:
    std::string name_, oldC_;
    QLocale oldQt_;
    bool generated_ = false;
};

// Deletes the objects whose deleteLater ran (unloaded forms and their sub-windows): a test has no
// event loop that would do it.
void FlushDeletes();

// Puts the program back as if no project were open: unloads every form but the main window, closes
// the project database and clears the project's globals (paths, saved and upgraded flags, project
// type, online mode, the forms remembered across a save). Fixtures that open projects call it in
// their set-up and tear-down, so no test sees what the one before it left behind.
void ResetProjectState();

// A small real file system (tmpfs of a few hundred kilobytes) on a fresh folder, for tests of a full
// disk; unmounted at the end. Mounting needs root and a kernel that allows it: when it cannot be
// mounted, Mounted() is false and Why() says why, and the test fails with it (a full disk not tried
// is not a pass). The suite runs as root (CI does); a developer without root runs the test programs
// that use it as root (sudo), or leaves their failures standing.
class SmallDisk {
public:
    explicit SmallDisk(int kilobytes = 512);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool Mounted() const { return mounted_; }
    QString Why() const { return why_; }
    QString Path() const { return dir_.path(); }
    QString File(const QString& name) const { return dir_.filePath(name); }
    // Fills what is free with a filler file (the disk is full); Free() deletes it again. Leave(bytes)
    // fills it but for `bytes` (a disk that fills part-way: room for some of what is written).
    void Fill();
    void Leave(qint64 bytes);
    void Free();

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    QString why_;
};

// Root writes through file modes, so a test of what a user may not write means something only when
// a normal user runs it. RunAsNormalUser runs tests of this test program again in a process of its
// own as a normal user, with `environment` added to its own; only root can do so. The tests so run
// see NormalUserStage(): a folder root prepared for them (given in `environment` as TAV_TEST_STAGE),
// readable by them.
// There are two such users, for what two people do in turn in a folder they share: "nobody" (the
// machine's unprivileged user, in its own group) and a colleague: a user number that the machine's
// list of users does not name, in a group number of its own that no group list names either. Root
// may take any number, so a fresh machine (CI runs as root) needs no user made for it, and no file
// there is the colleague's beforehand. Both are members of one more group no list names, the group
// they share (SharedGroupId), besides their own.
struct NormalUserRun {
    bool ran = false;  // false: it could not be run that way (why says why)
    QString why;
    int exitCode = -1;
    int testsRun = 0;  // tests that ran in it and passed or failed (not skipped)
    QString output;    // standard output and error together
};
enum class NormalUser { Nobody, Colleague };
bool RunningAsRoot();
NormalUserRun RunAsNormalUser(const QString& gtestFilter, const QMap<QString, QString>& environment = {},
                              NormalUser who = NormalUser::Nobody);
// Many cells of a table, run by one test as a normal user in one run of the program where a run
// per cell would start the program again for each: each cell is what a run of its own would have
// been given in its environment (its stage, its case), on top of `environment`. The test named (one
// test) runs them in turn through EachCellAsked, each from a fresh state of its own. One
// NormalUserRun per cell, as a run of its own would have told it: `exitCode` 0 where the cell
// passed and the run ended well, `testsRun` 1 where the cell ran to its end (0 where it was skipped
// or never reached), `output` the cell's own lines (the whole run's where they cannot be told apart).
std::vector<NormalUserRun> RunCellsAsNormalUser(const QString& gtest, const std::vector<QMap<QString, QString>>& cells,
                                                const QMap<QString, QString>& environment = {}, NormalUser who = NormalUser::Nobody);
// The normal user's side: runs `cell` for each cell RunCellsAsNormalUser gave, in turn, with the
// cell's variables set in the environment while it runs and the program's project state reset
// before and after it (ResetProjectState); a fatal failure ends the cell, not the others. Run
// without cells (RunAsNormalUser), it runs `cell` once, as the environment stands.
void EachCellAsked(const std::function<void()>& cell);
// Whether cells were given to this run.
bool CellsAsked();
// The user and group numbers of each (0 when the machine has no "nobody", or no free number).
unsigned NormalUserId(NormalUser who = NormalUser::Nobody);
unsigned NormalGroupId(NormalUser who = NormalUser::Nobody);
unsigned SharedGroupId();

// Another run of the program that has a file open: a process of its own holding the lock file
// lockPath for it as the program's runs hold theirs, until it ends (closing the file) or is killed
// (leaving the lock file behind, as a crash does). It is this test program started afresh (a copy
// of this threaded process made by fork alone could hang in the C library or Qt, and would hold
// every file this run has open); test_main hands such a start to RunIfAsked.
// Run as root, it may be a run of a normal user's (`as`), for what two users do at once.
class OtherRun {
public:
    OtherRun(const QString& lockPath, const QString& file);
    OtherRun(const QString& lockPath, const QString& file, NormalUser as);
    ~OtherRun();  // ends the run
    OtherRun(const OtherRun&) = delete;
    OtherRun& operator=(const OtherRun&) = delete;
    // It holds the project: its lock file, or the lock of the file itself alone where a lock file
    // another user left may be neither taken over nor removed (FileOnly()).
    bool Holding() const { return holding_; }
    bool FileOnly() const { return fileOnly_; }
    // It found the project held by another run (and holds nothing).
    bool FoundItHeld() const { return foundHeld_; }
    long long Pid() const { return pid_; }
    void Kill();

    // The other run's own side, called by test_main before anything else: with the arguments an
    // OtherRun starts it with, takes the lock, says so and holds it until its input closes, and
    // gives the exit code; -1 for any other start.
    static int RunIfAsked(int argc, char** argv);

private:
    std::unique_ptr<QProcess> process_;
    void Start(const QString& lockPath, const QString& file);

    long long pid_ = -1;
    bool holding_ = false;
    bool fileOnly_ = false;
    bool foundHeld_ = false;
};

// A save cut off part-way, as a run that is killed in the middle of writing a file in place leaves
// it: another run of the program (this test program started afresh, as an OtherRun) writes `fresh`
// over `file` as a save does (files::PutInPlace, after the backup `backup`; "" for a copy of its own
// kept until the file is whole), noting what it makes in the working folder `workDir` as the program
// notes it, and the system ends it in the middle of that write: it may write no file past `limit`
// bytes, and the write that would pass it ends the process (SIGXFSZ). So the limit lies between the
// sizes of the file and of `fresh`, which must be larger. A new file in the file's place is written
// whole or not at all: the file must be one written in place (give it a second name). True when the
// run ended so, in the middle of the write.
bool CutOffSave(const QString& fresh, const QString& file, const QString& backup, const QString& workDir, qint64 limit);
// Where a save is cut off: at its `step`-th step on the disk (a file of its own made or gone, as
// files::TemporaryWatch tells them; 0: from its start), there at once (`midWrite` false: what stands
// between two steps), or in the middle of the next write that takes any file past `limit` bytes.
struct SaveCut {
    int step = 0;
    bool midWrite = true;
    qint64 limit = 0;
};
// A save of the working copy `workCopy` onto `file` as the program saves (CompactProjectFile,
// keeping a backup where `backup`), in another run that the system cuts off as `cut` says, noting
// what it makes in `workDir`. True when it was cut off, false when it went on to its end.
bool CutOffSaveOf(const QString& workCopy, const QString& file, bool backup, const QString& workDir, SaveCut cut);
// The cut-off run's own side, called by test_main before anything else: -1 for any other start.
int CutOffSaveIfAsked(int argc, char** argv);

// A deadline on what runs in its scope, measured as work and never as time: the engine's steps and
// the bytes of rows read into recordsets (drawn on a work bound of its own, as on any the program
// holds), and the bytes this process reads from files. It allows some times the work of the bound
// the program reads a file from outside under (jet::WorkBound::kFileFromOutside), so only a bound or
// a limit of the program's that failed to hold reaches it: the engine's work is then stopped (what
// ran fails in words, not in a hang) and the running test fails, naming `what` and the work done. A
// slow or busy machine does the same work, so it never trips there.
class WorkDeadline {
public:
    static constexpr qint64 kReadBytes = qint64(64) << 20;
    explicit WorkDeadline(std::string what, qint64 readBytes = kReadBytes);
    ~WorkDeadline();
    WorkDeadline(const WorkDeadline&) = delete;
    WorkDeadline& operator=(const WorkDeadline&) = delete;
    // The engine's steps drawn so far, and the bytes read from files since the start.
    qint64 Steps() const;
    qint64 BytesRead() const;

private:
    std::string what_;
    qint64 readBytes_;
    qint64 readAtStart_;
    std::unique_ptr<struct WorkDeadlineBound> bound_;
};
