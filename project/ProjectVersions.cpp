#include "project/ProjectVersions.h"

#include "app/UserLocale.h"
#include "platform/filenames.h"
#include "platform/files.h"
#include "platform/jet/filecheck.h"
#include "platform/jet/jet.h"
#include "platform/vb.h"
#include "project/ProjectGlobals.h"
#include "project/ProjectPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

bool Exists(const QString& path) {
    std::error_code ec;
    return std::filesystem::exists(filenames::Path(path), ec);
}

// The journal the engine keeps beside a database while it writes it.
QString JournalOf(const QString& path) { return path + QStringLiteral("-journal"); }

// A database file to be read as it stands. Where a run that ended in the middle of a write left its
// journal beside it (a hot journal), what the file holds is what the engine makes of the two once it
// has played the journal back: a look that may not write cannot (the engine refuses it), and a look
// at the file's own pages alone would read pages half-written. The file and its journal are then
// copied to a place of this run's own in the working folder and read there, so that the file and its
// journal stay exactly as they are, for whoever comes next.
class LookAt {
public:
    explicit LookAt(const QString& path) : path_(path) {
        const QFileInfo journal(JournalOf(path));
        if (!journal.exists() || journal.size() == 0) return;
        own_ = CopyToLookAt(path);
        path_ = own_;
    }
    ~LookAt() { RemoveLookCopy(own_); }
    LookAt(const LookAt&) = delete;
    LookAt& operator=(const LookAt&) = delete;

    // What to open: the file itself, or the copy of it with its journal; "" where that copy could not
    // be made (the file is then not read at all).
    QString Path() const { return path_; }
    // The file itself is looked at without a write; the copy is this run's to bring back.
    bool ReadOnly() const { return own_.isEmpty(); }

private:
    QString path_;
    QString own_;
};

// The short format's minutes followed by its seconds, in the separator it puts before the minutes.
QString ToTheSecondFormat() {
    QString format = UserLocale().dateTimeFormat(QLocale::ShortFormat);
    const qsizetype at = format.indexOf(QLatin1String("mm"));
    if (at < 0 || format.contains(QLatin1String("ss"))) return format;
    const QChar separator = at > 0 && !format.at(at - 1).isLetter() ? format.at(at - 1) : QLatin1Char(':');
    return format.insert(at + 2, QString(separator) + QStringLiteral("ss"));
}

}  // namespace

QString ProjectVersions::Date(const QDateTime& when, bool toTheSecond) {
    return toTheSecond ? UserLocale().toString(when, ToTheSecondFormat()) : UserLocale().toString(when, QLocale::ShortFormat);
}

bool ProjectVersions::ReadsWhole(const QString& path, bool asProject, QDateTime* saved) {
    const LookAt look(path);
    if (look.Path().isEmpty()) return false;
    jet::WorkBound bound;
    try {
        jet::Database db = ProjectWorkspace().OpenDatabase(look.Path(), false, look.ReadOnly());
        const QString type = asProject ? vb::NzStr(db.Lookup(QStringLiteral("SELECT FileType FROM SysData"))) : QString();
        if (saved) *saved = vb::DateTimeFromText(vb::NzStr(db.Lookup(QStringLiteral("SELECT LastModified FROM SysData"))));
        const bool whole = !bound.Spent() &&
                           (!asProject || type == QLatin1String("ORB") || type == QLatin1String("KPX") || type == QLatin1String("TAV")) &&
                           db.IntegrityProblems().isEmpty() && !bound.Spent();
        db.Close();
        return whole;
    } catch (const vb::Error&) {
        return false;
    }
}

QDateTime ProjectVersions::LastSavedOf(const QString& path) {
    const LookAt look(path);
    if (look.Path().isEmpty()) return QDateTime();
    jet::WorkBound bound;
    try {
        jet::Database db = ProjectWorkspace().OpenDatabase(look.Path(), false, look.ReadOnly());
        const QDateTime saved = vb::DateTimeFromText(vb::NzStr(db.Lookup(QStringLiteral("SELECT LastModified FROM SysData"))));
        db.Close();
        return bound.Spent() ? QDateTime() : saved;
    } catch (const vb::Error&) {
        return QDateTime();
    }
}

bool ProjectVersions::StandsWhole(const QString& path, QDateTime* saved) {
    // (Its length as the journal leaves it, where one stands beside it.)
    const LookAt look(path);
    return !look.Path().isEmpty() && jet::LooksWhole(look.Path()) && ReadsWhole(path, true, saved);
}

bool ProjectVersions::SameVersion(const QString& a, const QDateTime& aSaved, const QString& b, const QDateTime& bSaved) {
    if (aSaved.isValid() && bSaved.isValid()) return aSaved == bSaved;
    QFile fa, fb;
    if (!filenames::OpenToRead(fa, a) || !filenames::OpenToRead(fb, b) || fa.size() != fb.size()) return false;
    while (!fa.atEnd()) {
        const QByteArray chunk = fa.read(1 << 16);
        if (chunk.isEmpty() || chunk != fb.read(chunk.size())) return false;
    }
    return true;
}

bool ProjectVersions::KeptBeside(const QString& file, const QString& copy, const QDateTime& saved) {
    const QString backup = BackupPathFor(files::Resolved(file));
    for (const QString& candidate : QStringList{file, backup} + files::OwnBackupsBeside(backup)) {
        QDateTime other;
        if (Exists(candidate) && !files::SameFile(candidate, copy) && StandsWhole(candidate, &other) &&
            SameVersion(candidate, other, copy, saved))
            return true;
    }
    return false;
}

bool ProjectVersions::SaveOfItCutOff(const QString& path) {
    return !HeldLeftTemporaries(path).isEmpty() || !files::CopiesBeside(path).isEmpty();
}

ProjectVersions::ProjectVersions(const QString& path, Which which) {
    QStringList seen;
    const auto consider = [&](const QString& candidate, bool leftBySave) {
        if (!Exists(candidate) || files::SameFile(candidate, path)) return;
        for (const QString& other : seen)
            if (files::SameFile(other, candidate)) return;
        seen << candidate;
        QDateTime saved;
        if (StandsWhole(candidate, &saved)) versions_.append(ProjectVersion{candidate, saved, files::MakerOf(candidate), leftBySave});
    };
    // What this run holds of saves that were cut off, and what any run's save marked as the file's.
    for (const LeftTemporary& left : HeldLeftTemporaries(path)) consider(left.temporary, true);
    for (const QString& copy : files::CopiesBeside(path)) consider(copy, true);
    const QString backup = BackupPathFor(files::Resolved(path));
    if (which == Which::All)
        for (const QString& candidate : QStringList{backup} + files::OwnBackupsBeside(backup)) consider(candidate, false);
    // The newest content first, by the last save each says it holds, whatever its name or the time
    // its file was written; one that does not say comes last.
    std::stable_sort(versions_.begin(), versions_.end(), [](const ProjectVersion& a, const ProjectVersion& b) {
        if (a.saved.isValid() != b.saved.isValid()) return a.saved.isValid();
        return a.saved > b.saved;
    });
}

void ProjectVersions::KeepLaterThan(const QDateTime& after) {
    versions_.erase(std::remove_if(versions_.begin(), versions_.end(),
                                   [&](const ProjectVersion& v) { return !v.saved.isValid() || v.saved <= after; }),
                    versions_.end());
}

bool ProjectVersions::IsNewest(const ProjectVersion& version) const {
    if (!version.saved.isValid()) return versions_.size() == 1 && versions_.first().file == version.file;
    return std::all_of(versions_.begin(), versions_.end(), [&](const ProjectVersion& other) {
        return other.file == version.file || !other.saved.isValid() || other.saved < version.saved;
    });
}

QString ProjectVersions::MadeOf(const ProjectVersion& version) const {
    // To the second where another was saved in the same minute, as it is shown.
    const bool sameMinute = version.saved.isValid() && std::any_of(versions_.begin(), versions_.end(), [&](const ProjectVersion& other) {
                                return other.file != version.file && other.saved.isValid() && other.saved != version.saved &&
                                       Date(other.saved) == Date(version.saved);
                            });
    const QString save = version.saved.isValid() ? QStringLiteral("the %1 save").arg(Date(version.saved, sameMinute))
                                                 : QStringLiteral("a save that does not say when it was");
    return QStringLiteral("a copy %1's save made of %2").arg(version.maker, save);
}

QString ProjectVersions::Shown(const ProjectVersion& version) { return QDir::toNativeSeparators(filenames::Shown(version.file)); }

QString ProjectVersions::Offer(bool cutOffTold) const {
    const ProjectVersion& newest = Newest();
    QString text = newest.leftBySave ? (cutOffTold ? QStringLiteral("%1 stands whole beside it (%2).")
                                                   : QStringLiteral("A save of it was cut off: %1 stands whole (%2)."))
                                           .arg(Shown(newest), MadeOf(newest))
                                     : QStringLiteral("Its backup %1 stands whole beside it (%2).").arg(Shown(newest), MadeOf(newest));
    if (versions_.size() > 1) {
        bool older = true;
        for (qsizetype k = 1; k < versions_.size(); ++k)
            older = older && (!versions_[k].saved.isValid() || (newest.saved.isValid() && versions_[k].saved < newest.saved));
        text += older ? QStringLiteral("\nOther whole copies of it beside it hold older work:")
                      : QStringLiteral("\nOther whole copies of it stand beside it:");
        for (qsizetype k = 1; k < versions_.size(); ++k) text += QStringLiteral("\n    %1 (%2)").arg(Shown(versions_[k]), MadeOf(versions_[k]));
    }
    // (Only a version newer than every other is called the newest.)
    return text + QStringLiteral("\n\nDo you want to open the project from %1%2? It opens in this file's place, and saving it puts "
                                 "the file right again.")
                      .arg(Shown(newest), IsNewest(newest) ? QStringLiteral(", the newest") : QString());
}
