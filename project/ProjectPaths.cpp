#include "project/ProjectPaths.h"

#include "app/Globals.h"
#include "app/MainWindowServices.h"
#include "platform/filenames.h"
#include "platform/files.h"
#include "platform/jet/jet.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "project/ProjectGlobals.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

QString AppTitleText() { return gAppTitle.isEmpty() ? QStringLiteral("Korvan TAVINOR") : gAppTitle; }

QString WorkFile(const QString& name) { return QDir(gWorkDir.isEmpty() ? QStringLiteral(".") : gWorkDir).filePath(name); }

bool EnsureWorkDir() {
    const QString dir = gWorkDir.isEmpty() ? QStringLiteral(".") : gWorkDir;
    if (QFileInfo(dir).isDir()) return true;  // an existing folder keeps the rights it was given
    if (!QDir().mkpath(dir)) return false;
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

namespace {

// Each working copy of this run has a note beside it ("~tav1234.run"), a lock file this run holds
// as long as the copy is its own: it tells a later start what the copy is of, and whether the run
// that made it still runs.
QString NotePath(const QString& copy) {
    QString note = copy;
    if (note.endsWith(QLatin1String(".tmp"))) note.chop(4);
    return note + QStringLiteral(".run");
}

// Never destroyed: a run that ends without closing its project leaves the copy and its note as a
// killed one does, for the next start.
std::map<QString, std::unique_ptr<jet::FileLock>>& Notes() {
    static auto* notes = new std::map<QString, std::unique_ptr<jet::FileLock>>;
    return *notes;
}

bool Taken(const QString& path) {
    struct stat st {};
    return ::lstat(filenames::Native(path).constData(), &st) == 0 || errno != ENOENT;
}

// The engine's files beside a database: its journal, or its log and index of a log.
const char* const kJournals[] = {"-journal", "-wal", "-shm"};

QString AsideOf(const QString& copy) { return copy + QStringLiteral(".from"); }

// Renames a database with the engine's files beside it.
bool MoveDatabase(const QString& from, const QString& to, QString* why) {
    std::error_code ec;
    std::filesystem::rename(filenames::Path(from), filenames::Path(to), ec);
    if (ec) {
        if (why) *why = files::Reason(ec.value(), from);
        return false;
    }
    for (const char* suffix : kJournals)
        if (QFileInfo::exists(from + QLatin1String(suffix)))
            std::filesystem::rename(filenames::Path(from + QLatin1String(suffix)), filenames::Path(to + QLatin1String(suffix)), ec);
    return true;
}

void RemoveDatabase(const QString& path) {
    QFile::remove(path);
    QFile::remove(jet::LockFilePath(path));
    for (const char* suffix : kJournals) QFile::remove(path + QLatin1String(suffix));
}

// "saved 12345 1700000000123456789": the copy's size and time of change when it last held just what
// its file holds.
QString SavedNote(const QString& copy) {
    const files::Stamp s = files::StampOf(copy);
    return QStringLiteral("saved %1 %2").arg(s.size).arg(s.modifiedNs);
}

// "; file 2051 1234567 45056 1700000000123456789": which file the project file was and how it stood
// when the copy was made from it or saved onto it, so that a later start tells whether it changed
// since.
const QString kFileStamp = QStringLiteral("; file ");
QString FileStampNote(const QString& projectPath) {
    const files::Stamp s = files::StampOf(projectPath);
    if (projectPath.isEmpty() || !s.exists) return QString();
    return kFileStamp + QStringLiteral("%1 %2 %3 %4").arg(s.device).arg(s.inode).arg(s.size).arg(s.modifiedNs);
}
QString WithoutFileStamp(const QString& note) {
    const qsizetype at = note.indexOf(kFileStamp);
    return at < 0 ? note : note.left(at);
}
// "; version 2024-03-12T10:15:00": the version of the project the file held then.
const QString kFileVersion = QStringLiteral("; version ");
QString FileVersionNote(const QDateTime& version) {
    return version.isValid() ? kFileVersion + version.toString(Qt::ISODate) : QString();
}
QDateTime FileVersionOf(const QString& note) {
    const qsizetype at = note.indexOf(kFileVersion);
    return at < 0 ? QDateTime() : QDateTime::fromString(note.mid(at + kFileVersion.size()).section(QLatin1Char(';'), 0, 0).trimmed(), Qt::ISODate);
}
QString WithoutFileVersion(const QString& note) {
    const qsizetype at = note.indexOf(kFileVersion);
    return at < 0 ? note : note.left(at);
}
// When the project file was last written as the note says it stood, where the note says it was whole
// then (it gives the version the file held); invalid otherwise.
QDateTime FileWholeAtOf(const QString& note) {
    const qsizetype at = note.indexOf(kFileStamp);
    if (at < 0 || !FileVersionOf(note).isValid()) return QDateTime();
    const QStringList stamp = WithoutFileVersion(note.mid(at + kFileStamp.size())).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool ok = false;
    const qint64 ns = stamp.size() == 4 ? stamp[3].toLongLong(&ok) : 0;
    return ok ? QDateTime::fromMSecsSinceEpoch(ns / 1000000) : QDateTime();
}
// Whether the project file stands as the note says it stood (true where the note does not say).
bool FileStandsAsNoted(const QString& note, const QString& projectPath) {
    const qsizetype at = note.indexOf(kFileStamp);
    if (at < 0) return true;
    return FileStampNote(projectPath) == WithoutFileVersion(note.mid(at));
}

// Copies what the engine plays back into a database that stands beside `source` (the journal a run
// that ended in the middle of a write left, the log another program keeps its last changes in) to the
// same place beside `copy` (made closed): 0, also where there is none, or the system's error
// (`failedOn`: the file beside `source` whose read failed, "" where the write failed).
int CopyJournalBeside(const QString& source, const QString& copy, QString* failedOn) {
    for (const char* suffix : {"-journal", "-wal"}) {
        const QString journalPath = source + QLatin1String(suffix);
        if (QFileInfo(journalPath).size() == 0) continue;
        QFile journal;
        if (!filenames::OpenToRead(journal, journalPath)) {
            if (failedOn) *failedOn = journalPath;
            return errno ? errno : EIO;
        }
        bool readFailed = false;
        if (const int error = files::CopyClosed(journal, copy + QLatin1String(suffix), &readFailed); error != 0) {
            if (failedOn && readFailed) *failedOn = journalPath;
            return error;
        }
    }
    return 0;
}

QDateTime ChangedAt(const QString& path) {
    struct stat st {};
    if (::stat(filenames::Native(path).constData(), &st) != 0) return QDateTime();
    return QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
}

}  // namespace

QString CreateWorkingCopy(const QString& sourcePath, QString* why) {
    const QString folder = QDir::toNativeSeparators(QFileInfo(WorkFile(QStringLiteral("x"))).absolutePath());
    auto refuse = [&](const QString& reason) {
        if (why) *why = reason;
        return QString();
    };
    auto inFolder = [&](int osError, const QString& path) {
        return QStringLiteral("The working copy could not be made in the folder %1.\n%2").arg(folder, files::Reason(osError, path));
    };
    if (!EnsureWorkDir()) return refuse(inFolder(errno, WorkFile(QStringLiteral("x"))));
    // Only a regular file is copied, and the open never waits (a named pipe's would).
    if (const QString unread = files::WhyNotReadable(sourcePath); !unread.isEmpty()) return refuse(unread);
    QFile source;
    if (!filenames::OpenToRead(source, sourcePath)) {
        const int error = errno;
        const QString reason = files::WhyNotReadable(sourcePath);
        return refuse(reason.isEmpty() ? files::Reason(error, sourcePath) : reason);
    }

    // 9000 names: a few random draws, then every name in turn, so a crowded folder still finds a free
    // one and a full one gives up instead of looping. A name is this run's once its note is held
    // and the copy made anew: a copy another run left (live or not) is never touched.
    QString failure;
    auto tryName = [&](int n, bool& stop) -> QString {
        const QString path = WorkFile(QStringLiteral("~tav%1.tmp").arg(n));
        if (Taken(path)) return QString();
        auto note = std::make_unique<jet::FileLock>();
        const jet::FileLock::Outcome noted = note->Take(NotePath(path), QString(), true);
        if (noted == jet::FileLock::Outcome::HeldElsewhere) return QString();
        if (noted == jet::FileLock::Outcome::NotPossible) {  // the folder cannot be written
            stop = true;
            failure = QStringLiteral("The working copy could not be made in the folder %1.\n%2").arg(folder, note->Why());
            return QString();
        }
        RemoveBesideWorkingCopy(path);  // what a run that ended while it read a file into it left
        // A copy only its owner reads (never a file that is there: one made meanwhile is another run's).
        bool readFailed = false;
        const int error = files::CopyClosed(source, path, &readFailed);
        if (error == EEXIST) {
            note->Release();
            return QString();
        }
        if (error != 0) {
            note->Release();
            stop = true;
            // A failed read is the source's (a file that cannot be read to its end), not the folder's.
            failure = readFailed ? files::Reason(error, sourcePath) : inFolder(error, path);
            return QString();
        }
        // A journal that a run which ended in the middle of a write left beside the file, or a log that
        // another program keeps its last changes in, goes with it: the copy holds what the file holds
        // once the engine plays them back.
        QString failedOn;
        if (const int copied = CopyJournalBeside(sourcePath, path, &failedOn); copied != 0) {
            RemoveDatabase(path);
            note->Release();
            stop = true;
            failure = !failedOn.isEmpty() ? files::Reason(copied, failedOn) : inFolder(copied, path);
            return QString();
        }
        Notes()[path] = std::move(note);
        return path;
    };
    bool stop = false;
    for (int attempt = 0; attempt < 50 && !stop; ++attempt) {
        const QString path = tryName(QRandomGenerator::global()->bounded(1000, 10000), stop);
        if (!path.isEmpty()) return path;
    }
    for (int n = 1000; n <= 9999 && !stop; ++n) {
        const QString path = tryName(n, stop);
        if (!path.isEmpty()) return path;
    }
    return refuse(failure.isEmpty() ? QStringLiteral("Every working copy name in the folder %1 is taken.").arg(folder) : failure);
}

void NoteWorkingCopy(const QString& copy, const QString& projectPath, bool matchesFile, const QDateTime& fileVersion) {
    const auto it = Notes().find(copy);
    if (it == Notes().end()) return;
    it->second->SetNote(projectPath, (matchesFile ? SavedNote(copy) : QStringLiteral("unsaved")) + FileStampNote(projectPath) +
                                         (projectPath.isEmpty() ? QString() : FileVersionNote(fileVersion)));
}

QList<LeftCopy> TakeLeftWorkingCopies() {
    QList<LeftCopy> left;
    const QDir folder(gWorkDir.isEmpty() ? QStringLiteral(".") : gWorkDir);
    static const QRegularExpression name(QStringLiteral("^~tav[0-9]{4}\\.tmp$"));
    for (const QString& entry : folder.entryList({QStringLiteral("~tav*.tmp")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (!name.match(entry).hasMatch()) continue;
        const QString copy = folder.filePath(entry);
        if (Notes().count(copy)) continue;  // this run's own
        // A copy the engine of a live run has open (a run of a version that kept no note).
        if (jet::HeldByAnotherRun(jet::LockFilePath(copy))) continue;
        auto note = std::make_unique<jet::FileLock>();
        if (note->Take(NotePath(copy), QString(), true) != jet::FileLock::Outcome::Taken) continue;  // its run lives
        const jet::LockHolder before = note->Holder();
        note->SetNote(before.file, before.note);  // what the note said stays said
        Notes()[copy] = std::move(note);
        // A copy that holds just what its file held, where the file is still there and whole (another
        // run may have saved it since; a save cut off part-way would have left it damaged), lost
        // nothing: it goes.
        const bool fileAsNoted = !before.file.isEmpty() && FileStandsAsNoted(before.note, before.file);
        if (!before.file.isEmpty() && WithoutFileStamp(WithoutFileVersion(before.note)) == SavedNote(copy) && files::StampOf(before.file).exists &&
            jet::LooksWhole(before.file)) {
            DeleteWorkingCopy(copy);
            continue;
        }
        const files::Stamp file = files::StampOf(before.file);
        const QDateTime projectChanged = fileAsNoted || !file.exists ? QDateTime() : QDateTime::fromMSecsSinceEpoch(file.modifiedNs / 1000000);
        left.append(LeftCopy{copy, before.file, ChangedAt(copy), projectChanged, FileVersionOf(before.note), FileWholeAtOf(before.note)});
    }
    // The latest first.
    std::sort(left.begin(), left.end(), [](const LeftCopy& a, const LeftCopy& b) { return a.changed > b.changed; });
    return left;
}

void KeepLeftWorkingCopy(const QString& copy) {
    const auto it = Notes().find(copy);
    if (it == Notes().end()) return;
    it->second->Leave();
    Notes().erase(it);
}

QString AsideNameFor(const LeftCopy& left) {
    const QString project = left.project.isEmpty() ? QStringLiteral("New project") : QFileInfo(left.project).completeBaseName();
    const QString when = QLocale::c().toString(left.changed.isValid() ? left.changed : QDateTime::currentDateTime(),
                                               QStringLiteral("yyyy-MM-dd HH.mm"));
    for (int n = 1; n <= 100; ++n) {
        const QString name = QStringLiteral("%1 (unsaved changes of %2%3).tav")
                                 .arg(project, when, n > 1 ? QStringLiteral(" %1").arg(n) : QString());
        if (!Taken(WorkFile(name))) return WorkFile(name);
    }
    return QString();
}

bool SetAsideLeftWorkingCopy(const LeftCopy& left, const QString& aside, QString* why) {
    if (aside.isEmpty() || Taken(aside)) {
        if (why) *why = files::Reason(EEXIST, aside);
        return false;
    }
    // (Within the working folder: a rename, never a copy that could fail part-way.)
    if (!MoveDatabase(left.copy, aside, why)) return false;
    QFile::remove(jet::LockFilePath(left.copy));
    RemoveBesideWorkingCopy(left.copy);
    if (const auto it = Notes().find(left.copy); it != Notes().end()) {
        it->second->Release();
        Notes().erase(it);
    }
    return true;
}

namespace {

// The notes of the files a save of this run made and has not yet removed or put in place, and those
// that runs which ended left and this run took over, by the file noted. (Never destroyed, as the
// working copies' notes: a run that ends leaves them for the next start.)
struct HeldTemporary {
    QString file;
    std::unique_ptr<jet::FileLock> note;
    bool left = false;  // taken over from a run that ended
};
std::map<QString, HeldTemporary>& TemporaryNotes() {
    static auto* notes = new std::map<QString, HeldTemporary>;
    return *notes;
}

// "for 2f686f6d65...": the file a temporary was made for, in the bytes of its name.
QString ForNote(const QString& file) { return QStringLiteral("for ") + QString::fromLatin1(filenames::Native(file).toHex()); }
QString FileOfNote(const QString& note) {
    if (!note.startsWith(QLatin1String("for "))) return QString();
    return filenames::FromNative(QByteArray::fromHex(note.mid(4).toLatin1()));
}

QString TemporaryNotePath(int n) { return WorkFile(QStringLiteral("~tavpart%1.run").arg(n)); }
const QRegularExpression& TemporaryNoteName() {
    static const QRegularExpression name(QStringLiteral("^~tavpart[0-9]{6}\\.run$"));
    return name;
}

void NoteTemporaryMade(const QString& temporary, const QString& file) {
    // Where no note can be made (a working folder that cannot be written) the save goes on: only a
    // run that ends in its middle would leave the file unnoted.
    if (!EnsureWorkDir()) return;
    for (int attempt = 0; attempt < 50; ++attempt) {
        const QString path = TemporaryNotePath(QRandomGenerator::global()->bounded(100000, 1000000));
        if (Taken(path)) continue;
        auto note = std::make_unique<jet::FileLock>();
        const jet::FileLock::Outcome noted = note->Take(path, temporary, true);
        if (noted == jet::FileLock::Outcome::HeldElsewhere) continue;
        if (noted == jet::FileLock::Outcome::NotPossible) return;
        note->SetNote(temporary, ForNote(file));
        TemporaryNotes()[temporary] = HeldTemporary{file, std::move(note)};
        return;
    }
}

void NoteTemporaryGone(const QString& temporary) {
    const auto it = TemporaryNotes().find(temporary);
    if (it == TemporaryNotes().end()) return;
    it->second.note->Release();
    TemporaryNotes().erase(it);
}

}  // namespace

void NoteSaveTemporaries() {
    static bool set = false;
    if (set) return;
    set = true;
    files::SetTemporaryWatch({NoteTemporaryMade, NoteTemporaryGone});
}

QList<LeftTemporary> TakeLeftTemporaries() {
    QList<LeftTemporary> left;
    const QDir folder(gWorkDir.isEmpty() ? QStringLiteral(".") : gWorkDir);
    for (const QString& entry : folder.entryList({QStringLiteral("~tavpart*.run")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (!TemporaryNoteName().match(entry).hasMatch()) continue;
        const QString path = folder.filePath(entry);
        auto note = std::make_unique<jet::FileLock>();
        if (note->Take(path, QString(), true) != jet::FileLock::Outcome::Taken) continue;  // its run lives
        const jet::LockHolder before = note->Holder();
        const QString file = FileOfNote(before.note);
        // A note of this run's own (taken again) is the one it holds already.
        if (TemporaryNotes().count(before.file)) continue;
        if (before.file.isEmpty() || file.isEmpty() || !files::StampOf(before.file).exists) {
            note->Release();  // its file went (put in place, or removed)
            continue;
        }
        note->SetNote(before.file, before.note);  // what the note said stays said
        TemporaryNotes()[before.file] = HeldTemporary{file, std::move(note), true};
        left.append(LeftTemporary{before.file, file, ChangedAt(before.file)});
    }
    std::sort(left.begin(), left.end(), [](const LeftTemporary& a, const LeftTemporary& b) { return a.changed > b.changed; });
    return left;
}

QList<LeftTemporary> HeldLeftTemporaries(const QString& file) {
    QList<LeftTemporary> held;
    for (const auto& [temporary, note] : TemporaryNotes()) {
        if (note.left && (file.isEmpty() || files::SameFile(note.file, file)))
            held.append(LeftTemporary{temporary, note.file, ChangedAt(temporary)});
    }
    std::sort(held.begin(), held.end(), [](const LeftTemporary& a, const LeftTemporary& b) { return a.changed > b.changed; });
    return held;
}

bool DropLeftTemporary(const QString& temporary, QString* why) {
    // A file that stays (its folder may not be written now) keeps its note: it is held, and told
    // again, as long as it stands.
    std::error_code ec;
    std::filesystem::remove(filenames::Path(temporary), ec);
    if (ec) {
        if (why) *why = files::Reason(ec.value(), temporary);
        return false;
    }
    // (The engine's own files, where the temporary was opened to be looked at.)
    QFile::remove(jet::LockFilePath(temporary));
    QFile::remove(temporary + QStringLiteral("-journal"));
    NoteTemporaryGone(temporary);
    return true;
}

QString ProposedFolder() {
    if (!gProjectPath.isEmpty() && QFileInfo(QFileInfo(gProjectPath).absolutePath()).isDir())
        return QFileInfo(gProjectPath).absolutePath();
    const QString last = CMDialog1().FileName;
    if (!last.isEmpty() && QDir::isAbsolutePath(last)) {
        const QString folder = QFileInfo(last).absolutePath();
        if (QFileInfo(folder).isDir()) return folder;
    }
    return QString();
}

QString ProjectLockPath(const QString& projectPath) {
    // Beside the file the name stands for and named after it, so two runs meet whichever link or name
    // they reached it by; shortened (with a digest of the whole name) where the name leaves no room.
    const QString file = files::Resolved(projectPath);
    const QFileInfo info(file);
    const QByteArray name = filenames::Native(info.fileName());
    QByteArray lock = '.' + name + ".ldb";
    long most = ::pathconf(filenames::Native(info.absolutePath()).constData(), _PC_NAME_MAX);
    if (most <= 0) most = 255;
    if (lock.size() > most) {
        const QByteArray digest = QCryptographicHash::hash(name, QCryptographicHash::Sha256).toHex().left(16);
        qsizetype keep = most - 1 - 1 - digest.size() - 4;
        while (keep > 0 && (quint8(name[keep]) & 0xC0) == 0x80) --keep;  // not within a character
        lock = '.' + name.left(keep) + '~' + digest + ".ldb";
    }
    return QDir(info.absolutePath()).filePath(filenames::FromNative(lock));
}

QString SetAsideWorkingCopy(const QString& copy, QString* why) {
    RemoveBesideWorkingCopy(copy);  // what a run that ended while it read a file left
    const QString aside = AsideOf(copy);
    return MoveDatabase(copy, aside, why) ? aside : QString();
}

bool RemakeWorkingCopy(const QString& copy, const QString& sourcePath, QString* why) {
    QFile source;
    if (!filenames::OpenToRead(source, sourcePath)) {
        if (why) *why = files::Reason(errno ? errno : EIO, sourcePath);
        return false;
    }
    bool readFailed = false;
    const int error = files::CopyClosed(source, copy, &readFailed);
    if (error == 0) return true;
    if (why) *why = files::Reason(error, readFailed ? sourcePath : copy);
    return false;
}

void PutBackWorkingCopy(const QString& copy) {
    if (!QFileInfo::exists(AsideOf(copy))) return;
    RemoveDatabase(copy);
    MoveDatabase(AsideOf(copy), copy, nullptr);
    RemoveDatabase(WorkingCopyScratch(copy));
}

QString WorkingCopyScratch(const QString& copy) { return copy + QStringLiteral(".rows"); }

void RemoveBesideWorkingCopy(const QString& copy) {
    RemoveDatabase(AsideOf(copy));
    RemoveDatabase(WorkingCopyScratch(copy));
}

void DeleteWorkingCopy(const QString& workCopyPath) {
    if (workCopyPath.isEmpty()) return;
    RemoveDatabase(workCopyPath);
    RemoveBesideWorkingCopy(workCopyPath);
    // The note goes last: a copy is never there without it.
    if (const auto it = Notes().find(workCopyPath); it != Notes().end()) {
        it->second->Release();
        Notes().erase(it);
    }
}

// Position of the "." that starts the file name's own extension, or -1.
static int ExtensionDot(const QString& path) {
    const int slash = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > slash + 1 ? dot : -1;  // a leading "." names a hidden file, not an extension
}

QString BackupPathFor(const QString& projectPath) {
    const int dot = ExtensionDot(projectPath);
    QString backup = dot < 0 ? projectPath + QStringLiteral(".BAK") : projectPath.left(dot + 1) + QStringLiteral("BAK");
    if (backup.compare(projectPath, Qt::CaseInsensitive) == 0) backup = projectPath + QStringLiteral(".BAK");
    return backup;
}

QString WithProjectExtension(const QString& path) {
    if (path.isEmpty()) return path;
    const int slash = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    if (path.indexOf(QLatin1Char('.'), slash + 1) >= 0) return path;
    return path + QStringLiteral(".TAV");
}

QString ImportedProjectPath(const QString& sourcePath) {
    const int dot = ExtensionDot(sourcePath);
    return (dot < 0 ? sourcePath : sourcePath.left(dot)) + QStringLiteral(".TAV");
}

static QString CurrentFolder() { return QDir::currentPath(); }

static QString InCurrentFolder(const QString& fileName) {
    QString folder = CurrentFolder();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder + fileName;
}

QString CheckSavePath(const QString& chosen) {
    return CheckSavePathAsking(chosen, [](SavePathPrompt, const QString& text, int buttons) -> std::optional<int> {
        return ui::MsgBox(text, buttons);
    });
}

QString CheckSavePathAsking(const QString& chosen, const SavePathAsker& ask) {
    if (chosen.isEmpty()) return chosen;
    // A relative name is taken from the current folder now, before the check moves that folder.
    const bool foreignForm = (chosen.size() >= 2 && chosen.at(1) == QLatin1Char(':') && chosen.at(0).isLetter()) ||
                             chosen.startsWith(QLatin1Char('\\'));
    const QString path = (foreignForm || QDir::isAbsolutePath(chosen)) ? chosen : QDir::current().absoluteFilePath(chosen);
    const int sep = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString folder = path.left(sep + 1);
    const QString fileName = path.mid(sep + 1);

    // A Windows drive letter or a network share cannot be reached from here.
    if (foreignForm) {
        if (!ask(SavePathPrompt::DriveNotAccessible,
                 QStringLiteral("Drive ") + path.left(1).toUpper() + QStringLiteral(" is not accessible on this machine. ") +
                     fileName + QStringLiteral(" will be saved in ") + CurrentFolder(),
                 ui::vbOKOnly))
            return QString();
        return InCurrentFolder(fileName);
    }
    if (QFileInfo(folder).isDir() && QDir::setCurrent(folder)) return path;

    const std::optional<int> answer =
        ask(SavePathPrompt::PathMissing,
            QStringLiteral("The path ") + folder + QStringLiteral(" does not exist. Would you like to create that path now? Otherwise, ") +
                fileName + QStringLiteral(" will be saved in ") + CurrentFolder(),
            ui::vbYesNo + ui::vbQuestion);
    if (!answer) return QString();
    if (*answer == ui::vbYes) {
        QString toMake = folder;
        MakePath(toMake);
        return path;
    }
    return InCurrentFolder(fileName);
}

void MakePath(QString& folder) {
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    QDir().mkpath(folder);  // every missing level; existing ones are left alone
}

static QString gStatusText;

void SetStatusText(const QString& text) {
    gStatusText = text;
    if (QWidget* main = MainWindowWidget()) {
        if (QWidget* panel = main->findChild<QWidget*>(QStringLiteral("pnlStatus"))) {
            if (panel->metaObject()->indexOfProperty("text") >= 0) panel->setProperty("text", text);
        }
    }
}

QString StatusText() { return gStatusText; }

void HideHintBalloon() {
    QWidget* main = MainWindowWidget();
    if (!main) return;
    if (auto* timer = main->findChild<QTimer*>(QStringLiteral("timerHelp"))) timer->stop();
    if (auto* balloon = main->findChild<QWidget*>(QStringLiteral("pnlBalloon"))) balloon->hide();
}
