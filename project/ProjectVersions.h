// The way back to a project: the whole versions of it that stand beside its file. A save of it that
// was cut off leaves a whole copy of the version it was writing, or of the file as it was (whoever's
// run it was); a save before it left the backup, or a backup under a user's own name. Each is known by
// what it holds (when its content was last saved, as it says itself) and whose save made it, and told
// so, apart from the others, in words. Every offer of the way back, every removal of a copy and every
// message about one reads these; opening and saving (ProjectFiles) are the way forward.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <utility>

// One whole version beside a project file.
struct ProjectVersion {
    QString file;
    QDateTime saved;          // when its content was last saved, as it says (invalid where it does not)
    QString maker;            // the user whose save made it
    bool leftBySave = false;  // a copy a cut-off save left; else a backup
};

class ProjectVersions {
public:
    enum class Which { All, CopiesOfSaves };
    // The whole versions beside the project file `file` (never the file itself), newest first by what
    // each says it holds; one that does not say comes last. `CopiesOfSaves`: what cut-off saves left
    // alone, no backup.
    explicit ProjectVersions(const QString& file, Which which = Which::All);

    const QList<ProjectVersion>& Whole() const { return versions_; }
    bool IsEmpty() const { return versions_.isEmpty(); }
    const ProjectVersion& Newest() const { return versions_.first(); }
    // Keeps those saved after `after` alone (those that do not say go too).
    void KeepLaterThan(const QDateTime& after);
    // Whether the version at `file` is newer than every other here: only then is it called the newest.
    bool IsNewest(const ProjectVersion& version) const;

    // "a copy maria's save made of the 12/03/2024 10:15 PM save": a copy told by who made it (whose it
    // is, or whose save wrote over another user's backup in place) and which save's content it holds,
    // never the one as the other; to the second where another version here was saved in the same
    // minute, so that no two read alike.
    QString MadeOf(const ProjectVersion& version) const;
    // The version the file itself holds (when it was last saved, as it says), told beside these: its
    // date, and theirs, to the second where it shares a minute with one of them.
    void TellBeside(const QDateTime& fileSaved) { fileSaved_ = fileSaved; }
    // A version's date as it is told here: to the second where another here (the file's included)
    // was saved in the same minute, so that no two read alike.
    QString DateOf(const QDateTime& saved) const;
    // The versions after the newest, a line each, after `heading` ("" where there are none).
    QString OthersThanTheNewest(const QString& heading) const;
    static QString Shown(const ProjectVersion& version);
    // The versions told, the newest offered to open the project from in the file's place; `cutOffTold`:
    // the text before it told already that a save was cut off.
    QString Offer(bool cutOffTold = false) const;

    // Whether the database file at path reads whole (the engine finds no fault in it) and, `asProject`,
    // is a project; `saved`: when its content was last saved, as it says. What it holds is read, a
    // journal that a run which ended in the middle of a write left beside it, or a log, played back on
    // a copy of this run's own (jet::PlayedBack), and the file and its journal stay as they are.
    static bool ReadsWhole(const QString& path, bool asProject, QDateTime* saved = nullptr);
    // When the content of the project file at path was last saved, as it says (invalid where it does
    // not, or cannot be read), read as ReadsWhole reads.
    static QDateTime LastSavedOf(const QString& path);
    // Whether the project file at path is whole: its length the one its first page gives it, and
    // readable whole as a project (both as its journal or log leaves it, played back).
    static bool StandsWhole(const QString& path, QDateTime* saved = nullptr);
    // What a read of the file at path finds, as StandsWhole (`byLength`) or ReadsWhole reads it: whole,
    // damaged (the engine finds a fault, or it is no project), or not read at all (the system refused
    // the read or the copy it is read from; `why` in words): a file not read is not known to be
    // damaged, and nothing is decided about it.
    enum class Judged { Whole, Damaged, NotRead };
    static Judged Judge(const QString& path, bool asProject, bool byLength, QDateTime* saved = nullptr, QString* why = nullptr);
    // Whether two whole project files hold one version: the same last save (where both say when theirs
    // was), else the same bytes.
    static bool SameVersion(const QString& a, const QDateTime& aSaved, const QString& b, const QDateTime& bSaved);
    // Whether the project file at `file`, or a backup of it beside it, holds the version that the whole
    // copy at `copy` (last saved `saved`) holds.
    static bool KeptBeside(const QString& file, const QString& copy, const QDateTime& saved);
    // Whether a save of the project file at path was cut off after `wholeAt` (when the file was last
    // written whole, by a save that went through; invalid where that is not known), as far as what it
    // left beside it shows: a file a save of it made, held by this run as a dead run left it, or a copy
    // marked as the file's, written after then.
    static bool SaveOfItCutOff(const QString& path, const QDateTime& wholeAt = QDateTime());

    // A time as the user's locale writes it short; `toTheSecond`: with its seconds.
    static QString Date(const QDateTime& when, bool toTheSecond = false);

    // The copies beside the file that could not be read (Judged::NotRead), each on a line of its own
    // with why: told wherever the versions are, so that none is taken for gone.
    QString NotReadText() const;

private:
    QList<ProjectVersion> versions_;
    QList<std::pair<QString, QString>> notRead_;
    QDateTime fileSaved_;
};
