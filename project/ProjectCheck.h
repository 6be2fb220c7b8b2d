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

struct Finding {
    bool refused = false;  // refuses the project where it comes in
    QString item;          // "unit 1, zone 7"; none for the project's counts
    QString fault;         // "load type -9 is none the system knows"
    QString Text() const { return item.isEmpty() ? fault : item + QStringLiteral(": ") + fault; }
};

struct Findings {
    std::vector<Finding> all;  // in the tables' order
    bool Clean() const { return all.empty(); }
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
// `asItCame`: the values the reading could not store, judged as they came in place of the empty
// fields they left. Reads only; a table that cannot be read is a finding that refuses.
Findings CheckProject(jet::Database db, const std::vector<ValueAsItCame>& asItCame = {});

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
// Why the project in db is not transferred, in words: "" when nothing it holds stops it.
QString WhyNotSent(jet::Database db);

}  // namespace fields
