// A project checked against what the system takes (FieldRanges.h), as it comes in by any door and
// before anything of it is sent: values out of their range, keys twice, rows that refer to nothing,
// more rows than the system holds.
//
// What no editor shows (a row out of its place, a key twice, a row that refers to nothing, far more
// rows than the system holds) refuses the project where it comes in. The rest opens, and is told, so
// that the user can mend it in the editors; until then the transfer refuses it in words.
#pragma once

#include "platform/jet/jet.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <string_view>
#include <vector>

namespace fields {

// The doors a project passes where it is judged: the ways it comes in and the ways it goes to the
// device. Each calls the check naming its door, and the value doors' test walks every member with a
// journey through it, so a door added here without its row fails there.
// clang-format off
#define TAV_PROJECT_DOORS(X)                                                                                   \
    X(Open)             /* File > Open; a project named on the command line, the read-back's, the wizard's Cancel */ \
    X(LeftCopy)         /* a working copy that a run which ended left behind, offered back at the start */          \
    X(Import)           /* File > Import: an older time-clock file read into a new project */                       \
    X(Wizard)           /* the wizard's new project, as its answers made it */                                      \
    X(TransferCommand)  /* Transfer Data, before anything is asked */                                               \
    X(TransferRun)      /* the compile-and-transfer run, however it began */
// clang-format on
enum class Door {
#define TAV_PROJECT_DOOR_MEMBER(name) name,
    TAV_PROJECT_DOORS(TAV_PROJECT_DOOR_MEMBER)
#undef TAV_PROJECT_DOOR_MEMBER
};
inline constexpr Door kDoors[] = {
#define TAV_PROJECT_DOOR_LISTED(name) Door::name,
    TAV_PROJECT_DOORS(TAV_PROJECT_DOOR_LISTED)
#undef TAV_PROJECT_DOOR_LISTED
};
// The member's name as the code spells it ("LeftCopy"), for tests and messages.
const char* DoorName(Door door);

struct Finding {
    bool refused = false;  // refuses the project where it comes in
    QString item;          // "unit 1, zone 7"; none for the project's counts
    QString fault;         // "load type -9 is none the system knows"
    QString Text() const { return item.isEmpty() ? fault : item + QStringLiteral(": ") + fault; }
};

struct Findings {
    std::vector<Finding> all;  // in the tables' order
    Door door = Door::Open;    // where the project was judged
    bool Clean() const { return all.empty(); }
    // Whether the project stops at its door: at a way in, what no editor shows refuses it (the rest
    // is told, to be mended); a project the program made itself (the wizard's) or is to send stops
    // at any finding.
    bool Refused() const;
    // The first `shown` findings (the refused ones only, when `refusedOnly`), one a line, and how
    // many more there are.
    QString Named(bool refusedOnly, int shown = 3) const;
};

// A value of a file that its field in the project cannot hold at all (a text in a number's field, a
// number past what the field stores), which the reading put in the project as empty: `row` is the
// row's rowid in the project's table.
struct ValueAsItCame {
    QString table;
    qint64 row = 0;
    QString field;
    QVariant value;
};

// Checks every table of the project in db against the ranges, keys, references and counts; the
// catalog linked into db gives the lists (load types, models, functions), where it is at hand.
// Reads only; a table that cannot be read is a finding that refuses. `door` is where it is judged;
// `asItCame`: the values the reading could not store, judged as they came in place of the empty
// fields they left.
Findings CheckProject(jet::Database db, Door door, const std::vector<ValueAsItCame>& asItCame = {});

// What refuses a project for how many rows of a table it holds, judged before any of them is read:
// the finding for `rows` rows of `table` (`what`, where the rows are other than the table's own);
// none when they are not far more than the system holds.
std::optional<Finding> FarPastCount(std::string_view table, qint64 rows, std::string_view what = {});

// What refuses a project where it comes in, as DamagedFileText's reason: "it holds what no project
// holds: ...".
QString RefusalReason(const Findings& findings);
// What the user is told when `what` (a file, or "The read-back project") opened with values to mend,
// and the tables `leftOut` left behind: "" when there is nothing to tell.
QString OpenedToMendText(const QString& what, const Findings& findings, const QStringList& leftOut = {});
// Why the project in db is not transferred through `door` (one of the transfer's), in words: "" when
// nothing it holds stops it.
QString WhyNotSent(jet::Database db, Door door);

}  // namespace fields
