/*
 * Finds copies of a project file that still hold a whole project and words the offer to open one
 * in its place. Judge opens a candidate and settles whether it is whole, damaged or not read;
 * ReadsWhole, StandsWhole and the constructor build on that verdict. The constructor sorts the
 * whole copies newest first into versions_ and puts unreadable ones in notRead_. The text methods
 * take index 0 as the newest, so whatever changes the list must keep its order. Save dates come
 * from the database itself and can be invalid, which the comparisons have to allow for.
 */
#include "project/ProjectVersions.h"

#include "app/UserLocale.h"
#include "platform/filenames.h"
#include "platform/files.h"
#include "platform/jet/filecheck.h"
#include "platform/jet/jet.h"
#include "platform/vb.h"
#include "project/Compatibility.h"
#include "project/ProjectGlobals.h"
#include "project/ProjectPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace {

// The error_code overload does not throw: a path that cannot be examined counts as not there.
bool VersionFileExists(const QString& path) {
    std::error_code ec;
    return std::filesystem::exists(filenames::Path(path), ec);
}

// The short format's minutes followed by its seconds, in the separator it puts before the minutes.
QString ToTheSecondFormat() {
    QString format = UserLocale().dateTimeFormat(QLocale::ShortFormat);
    const qsizetype at = format.indexOf(QLatin1String("mm"));
    // A format without minutes, or one that already shows seconds, is used as it is.
    if (at < 0 || format.contains(QLatin1String("ss"))) return format;
    // With "HH:mm" the minutes start at 3 and the ":" at 2 is reused, giving "HH:mm:ss"; "HH.mm"
    // gives "HH.mm.ss". Where a letter or nothing precedes the minutes, ":" is used.
    const QChar separator = at > 0 && !format.at(at - 1).isLetter() ? format.at(at - 1) : QLatin1Char(':');
    return format.insert(at + 2, QString(separator) + QStringLiteral("ss"));
}

}  // namespace

QString ProjectVersions::Date(const QDateTime& when, bool toTheSecond) {
    return toTheSecond ? UserLocale().toString(when, ToTheSecondFormat()) : UserLocale().toString(when, QLocale::ShortFormat);
}

// Damaged is a verdict on the content; NotRead means no verdict was possible, with the reason in
// why. saved is filled before the verdict is known, so it can hold a date for a damaged file too,
// and stays untouched when reading fails earlier. Callers should use it only after Whole.
ProjectVersions::Judged ProjectVersions::Judge(const QString& path, bool asProject, bool byLength, QDateTime* saved, QString* why) {
    const auto notRead = [&](const QString& reason) {
        if (why) *why = reason;
        return Judged::NotRead;
    };
    if (!VersionFileExists(path)) return Judged::Damaged;  // nothing there to keep
    // A file this user may not read is not known to be damaged.
    if (const QString unread = files::WhyNotReadable(path); !unread.isEmpty()) return notRead(unread);
    // Read as it stands, its journal or log played back on a copy of this run's own.
    const jet::PlayedBack look(path);
    if (look.Path().isEmpty()) return notRead(look.Why());
    jet::WorkBound bound;
    bool whole = false;
    try {
        jet::Database db = ProjectWorkspace().OpenDatabase(look.Path(), false, !look.OwnCopy());
        // SysData is read only when the type or the date is asked for, so another kind of database
        // can be judged with asProject false and no saved.
        const QString type = asProject ? vb::NzStr(db.Lookup(QStringLiteral("SELECT FileType FROM SysData"))) : QString();
        if (saved) *saved = vb::DateTimeFromText(vb::NzStr(db.Lookup(QStringLiteral("SELECT LastModified FROM SysData"))));
        // A wrong type ends the test here, without the integrity check being run.
        whole = (!asProject || type == QLatin1String("ORB") || type == QLatin1String("KPX") || type == QLatin1String("TAV")) &&
                db.IntegrityProblems().isEmpty();
        db.Close();
    } catch (const vb::Error& e) {
        // The system refusing the read is no judgement of what the file holds.
        if (const int os = jet::OsErrorOf(e); os != 0 && os != ENOSPC) return notRead(files::Reason(os, path));
        // An error met after the work bound was spent says nothing about the file, so it must not
        // count as damage.
        if (bound.Spent()) return notRead(TooLongToReadText(filenames::Shown(path)));
        return Judged::Damaged;
    }
    // The bound can also be spent without an error being thrown; the result is then not relied on,
    // whichever way it came out.
    if (bound.Spent()) return notRead(TooLongToReadText(filenames::Shown(path)));
    // Its length, as what stands beside it leaves it once played back.
    if (whole && byLength && !jet::LooksWhole(look.Path())) whole = false;
    return whole ? Judged::Whole : Judged::Damaged;
}

// False covers both a damaged file and one that could not be read; a caller that must tell them
// apart needs Judge. The file's length is not tested here, unlike in StandsWhole.
bool ProjectVersions::ReadsWhole(const QString& path, bool asProject, QDateTime* saved) {
    return Judge(path, asProject, false, saved) == Judged::Whole;
}

// Gives the date without checking type or integrity, so a valid result does not mean the file is
// whole. Invalid when the file cannot be read or the work bound was spent.
QDateTime ProjectVersions::LastSavedOf(const QString& path) {
    const jet::PlayedBack look(path);
    if (look.Path().isEmpty()) return QDateTime();
    jet::WorkBound bound;
    try {
        jet::Database db = ProjectWorkspace().OpenDatabase(look.Path(), false, !look.OwnCopy());
        const QDateTime saved = vb::DateTimeFromText(vb::NzStr(db.Lookup(QStringLiteral("SELECT LastModified FROM SysData"))));
        db.Close();
        return bound.Spent() ? QDateTime() : saved;
    } catch (const vb::Error&) {
        return QDateTime();
    }
}

bool ProjectVersions::StandsWhole(const QString& path, QDateTime* saved) { return Judge(path, true, true, saved) == Judged::Whole; }

bool ProjectVersions::SameVersion(const QString& a, const QDateTime& aSaved, const QString& b, const QDateTime& bSaved) {
    // Two valid dates decide alone and the contents are not compared; the byte comparison below
    // serves only when either date is invalid.
    if (aSaved.isValid() && bSaved.isValid()) return aSaved == bSaved;
    QFile fa, fb;
    if (!filenames::OpenToRead(fa, a) || !filenames::OpenToRead(fb, b) || fa.size() != fb.size()) return false;
    while (!fa.atEnd()) {
        const QByteArray chunk = fa.read(1 << 16);
        // An empty chunk before the end means the read failed, and counts as a difference. A short
        // read from the second file makes the chunks unequal as well.
        if (chunk.isEmpty() || chunk != fb.read(chunk.size())) return false;
    }
    return true;
}

bool ProjectVersions::KeptBeside(const QString& file, const QString& copy, const QDateTime& saved) {
    const QString backup = BackupPathFor(files::Resolved(file));
    for (const QString& candidate : QStringList{file, backup} + files::OwnBackupsBeside(backup)) {
        QDateTime other;
        // The copy itself is passed over, since it cannot vouch for its own content being kept
        // elsewhere. StandsWhole must run before SameVersion because it fills in other.
        if (VersionFileExists(candidate) && !files::SameFile(candidate, copy) && StandsWhole(candidate, &other) &&
            SameVersion(candidate, other, copy, saved))
            return true;
    }
    return false;
}

bool ProjectVersions::SaveOfItCutOff(const QString& path, const QDateTime& wholeAt) {
    // HeldLeftTemporaries takes an empty path to mean all files, so without this return the
    // leftovers of other projects would count.
    if (path.isEmpty()) return false;
    const auto since = [&](const QString& made) {
        const files::Stamp s = files::StampOf(made);
        // Nanoseconds are cut to milliseconds to match wholeAt, and only a later millisecond
        // counts: with wholeAt at 5000 ms, 5000999999 ns is not later, 5001000000 ns is. Without a
        // valid wholeAt, any existing file counts.
        return s.exists && (!wholeAt.isValid() || s.modifiedNs / 1000000 > wholeAt.toMSecsSinceEpoch());
    };
    for (const LeftTemporary& left : HeldLeftTemporaries(path))
        if (since(left.temporary)) return true;
    const QStringList copies = files::CopiesBeside(path);
    return std::any_of(copies.begin(), copies.end(), since);
}

ProjectVersions::ProjectVersions(const QString& path, Which which) {
    QStringList seen;
    const auto consider = [&](const QString& candidate, bool leftBySave) {
        if (!VersionFileExists(candidate) || files::SameFile(candidate, path)) return;
        for (const QString& other : seen)
            if (files::SameFile(other, candidate)) return;
        // Noted before judging, so a file reached under a second name is not judged again, even
        // when it was damaged. The first find also fixes leftBySave, which is why the leftovers of
        // saves are considered before the backups.
        seen << candidate;
        QDateTime saved;
        QString why;
        const Judged judged = Judge(candidate, true, true, &saved, &why);
        if (judged == Judged::Whole) versions_.append(ProjectVersion{candidate, saved, files::MakerOf(candidate), leftBySave});
        else if (judged == Judged::NotRead) notRead_.append({candidate, why});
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

// Drops versions without a date as well, since they cannot be shown to be later. An equal date is
// not later. notRead_ is left alone, so those files are still reported.
void ProjectVersions::KeepLaterThan(const QDateTime& after) {
    versions_.erase(std::remove_if(versions_.begin(), versions_.end(),
                                   [&](const ProjectVersion& v) { return !v.saved.isValid() || v.saved <= after; }),
                    versions_.end());
}

// A version without a date is the newest only when it stands alone. A dated one must be strictly
// later than every other dated one, so of two copies saved at the same moment neither is.
bool ProjectVersions::IsNewest(const ProjectVersion& version) const {
    if (!version.saved.isValid()) return versions_.size() == 1 && versions_.first().file == version.file;
    return std::all_of(versions_.begin(), versions_.end(), [&](const ProjectVersion& other) {
        return other.file == version.file || !other.saved.isValid() || other.saved < version.saved;
    });
}

QString ProjectVersions::DateOf(const QDateTime& saved) const {
    QList<QDateTime> others{fileSaved_};
    for (const ProjectVersion& v : versions_) others << v.saved;
    // Saves at 10:15:20 and 10:15:48 read alike to the minute, so both are shown with seconds.
    // Identical times do not count, as seconds would not tell them apart.
    const bool sameMinute = saved.isValid() && std::any_of(others.begin(), others.end(), [&](const QDateTime& other) {
                                return other.isValid() && other != saved && Date(other) == Date(saved);
                            });
    return Date(saved, sameMinute);
}

QString ProjectVersions::MadeOf(const ProjectVersion& version) const {
    // To the second where another was saved in the same minute, as it is shown.
    const QString save = version.saved.isValid() ? QStringLiteral("the %1 save").arg(DateOf(version.saved))
                                                 : QStringLiteral("a save that does not say when it was");
    // Both values go into one arg call, so a "%2" within the maker's name is not taken for a place
    // to fill.
    return QStringLiteral("a copy %1's save made of %2").arg(version.maker, save);
}

QString ProjectVersions::OthersThanTheNewest(const QString& heading) const {
    if (versions_.size() < 2) return QString();
    QString text = heading;
    for (qsizetype k = 1; k < versions_.size(); ++k) text += QStringLiteral("\n    %1 (%2)").arg(Shown(versions_[k]), MadeOf(versions_[k]));
    return text;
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
        // One other copy with the same date as the newest is enough to choose the neutral heading;
        // a copy without a date does not prevent the "older work" one.
        for (qsizetype k = 1; k < versions_.size(); ++k)
            older = older && (!versions_[k].saved.isValid() || (newest.saved.isValid() && versions_[k].saved < newest.saved));
        text += OthersThanTheNewest(older ? QStringLiteral("\nOther whole copies of it beside it hold older work:")
                                          : QStringLiteral("\nOther whole copies of it stand beside it:"));
    }
    text += NotReadText();
    // (Only a version newer than every other is called the newest.)
    return text + QStringLiteral("\n\nDo you want to open the project from %1%2? It opens in this file's place, and saving it puts "
                                 "the file right again.")
                      .arg(Shown(newest), IsNewest(newest) ? QStringLiteral(", the newest") : QString());
}

QString ProjectVersions::NotReadText() const {
    QString text;
    for (const auto& [file, why] : notRead_)
        text += QStringLiteral("\n%1, a copy beside it, could not be read, and is left as it is: %2")
                    .arg(QDir::toNativeSeparators(filenames::Shown(file)), why);
    return text;
}
