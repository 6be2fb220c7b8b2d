#include "project/ProjectCheck.h"

#include "platform/vb.h"
#include "project/FieldRanges.h"
#include "project/ProjectGlobals.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <optional>

namespace fields {

namespace {

QString Name(std::string_view s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }

// A whole number as a double holds it exactly, and as qlonglong.
bool WholeDouble(double d) { return std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e18; }

int Clamped(double d) { return int(std::clamp(std::round(d), double(INT_MIN), double(INT_MAX))); }

// A stored number as a whole number, to name and relate rows by: the engine's own fields hold whole
// numbers, read at once; a value that is none (a fraction, or a text or a number past the field
// that the reading kept as it came) as the nearest one, or `ifEmpty` where there is none. Its range
// finding tells what it is.
int CheckedInt(const QVariant& v, int ifEmpty = 0) {
    switch (v.typeId()) {
    case QMetaType::Int: return *static_cast<const int*>(v.constData());
    case QMetaType::LongLong: return int(std::clamp<qlonglong>(v.toLongLong(), INT_MIN, INT_MAX));
    case QMetaType::Double: return std::isfinite(v.toDouble()) ? Clamped(v.toDouble()) : ifEmpty;
    case QMetaType::QString: {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);  // the C locale's, as the engine wrote it
        return ok && std::isfinite(d) ? Clamped(d) : ifEmpty;
    }
    default: break;
    }
    if (vb::IsNull(v)) return ifEmpty;
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    return ok ? int(std::clamp<qlonglong>(n, INT_MIN, INT_MAX)) : ifEmpty;
}

// What a stored value is as a number: a whole one, one with a fraction, or none at all (a text or
// bytes a file held in a number's field, which the reading kept as they came).
struct Number {
    enum Kind { Whole, Fraction, None } kind = None;
    qlonglong whole = 0;
    double value = 0;
};
Number NumberOf(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort: return {Number::Whole, v.toLongLong(), 0};
    case QMetaType::ULongLong: {
        const qulonglong n = v.toULongLong();
        return n <= qulonglong(LLONG_MAX) ? Number{Number::Whole, qlonglong(n), 0} : Number{Number::Fraction, 0, double(n)};
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        return WholeDouble(d) ? Number{Number::Whole, qlonglong(d), d} : Number{Number::Fraction, 0, d};
    }
    default: return {};
    }
}

// A value that is no number, as the messages show it.
QString Shown(const QVariant& v) {
    if (v.typeId() != QMetaType::QString) return QStringLiteral("a value of bytes");
    QString text = v.toString().simplified();
    if (text.size() > 24) text = text.left(24) + QStringLiteral("...");
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The values a range takes, in words: "0 to 119", "238 or 255", "0 to 120 in steps of 30".
QString SpanWords(const Span& s) {
    return s.least == s.most ? QString::number(s.least) : QStringLiteral("%1 to %2").arg(s.least).arg(s.most);
}
QString TakesWords(const Range& r) {
    QString words = SpanWords(r.span);
    if (r.step > 1) words += QStringLiteral(" in steps of %1").arg(r.step);
    if (!r.also.Empty()) words += QStringLiteral(" or ") + SpanWords(r.also);
    return words;
}

// One table's rows as read.
struct Rows {
    QStringList names;
    QVariantList values;  // row by row
    qsizetype count = 0;
    const QVariant* Row(qsizetype r) const { return values.constData() + r * names.size(); }
    int Column(std::string_view field) const {
        // Asked for row after row by the same few names: each is looked up once.
        for (const auto& [name, column] : known)
            if (name == field.data()) return column;
        const QLatin1StringView wanted(field.data(), qsizetype(field.size()));
        int found = -1;
        for (int i = 0; i < names.size() && found < 0; ++i)
            if (names[i].compare(wanted, Qt::CaseInsensitive) == 0) found = i;
        known.push_back({field.data(), found});
        return found;
    }

private:
    mutable std::vector<std::pair<const char*, int>> known;
};

const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};
constexpr int kMonthDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const char* const kWeekdays[7] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};

class Checker {
public:
    Checker(jet::Database db, const std::vector<ValueAsItCame>& asItCame) : db_(db), asItCame_(asItCame) {}

    Findings Run() {
        // One reading of the file for all of it (nothing is written: it is given up at the end).
        WorkspaceTransaction reading;
        ReadCatalog();
        std::vector<std::string_view> tables;
        for (const Range& r : All()) {
            bool seen = false;
            for (std::string_view t : tables) seen = seen || SameName(t, r.table);
            if (!seen) tables.push_back(r.table);
        }
        for (std::string_view table : tables) CheckTable(table);
        return std::move(found_);
    }

private:
    // ---- The catalog's lists --------------------------------------------------------------------

    // A catalog table's column as a list of numbers; nothing when the catalog cannot be read.
    std::optional<QSet<int>> ReadList(const QString& table, std::string_view column) {
        try {
            const jet::Database::TableRows read = db_.ReadTableRows(table, {Name(column)});
            QSet<int> values;
            for (const QVariant& v : read.values)
                if (!vb::IsNull(v)) values.insert(CheckedInt(v));
            // A catalog that lists nothing (no catalog beside the program, or a broken one) is no
            // measure of the project: its numbers are judged by their range alone.
            if (values.isEmpty()) return std::nullopt;
            return values;
        } catch (const vb::Error&) {
            return std::nullopt;
        }
    }

    void ReadCatalog() {
        lists_[int(List::ZoneLoadTypes)] = ReadList(QStringLiteral("LoadTypes"), "SetValue");
        lists_[int(List::CircuitLoadTypes)] = ReadList(QStringLiteral("CSLoadType"), "LoadTypeNumber");
        lists_[int(List::UnitModels)] = ReadList(QStringLiteral("Korvans"), "ID");
        lists_[int(List::WallstationModels)] = ReadList(QStringLiteral("Remotes"), "ID");
        lists_[int(List::InterfaceModels)] = ReadList(QStringLiteral("Interfaces"), "ID");
        try {
            const jet::Database::TableRows read =
                db_.ReadTableRows(QStringLiteral("Functions"), {QStringLiteral("ID"), QStringLiteral("ButtsToDefine")});
            QSet<int> ids;
            for (qsizetype r = 0; r < read.Count(); ++r) {
                ids.insert(CheckedInt(read.At(r, 0)));
                buttons_.insert(CheckedInt(read.At(r, 0)), CheckedInt(read.At(r, 1)));
            }
            if (!ids.isEmpty()) lists_[int(List::Functions)] = ids;
        } catch (const vb::Error&) {
            buttons_.clear();
        }
    }

    // ---- Findings -------------------------------------------------------------------------------

    void Add(bool refused, const QString& item, const QString& fault) { found_.all.push_back({refused, item, fault}); }

    // ---- A table --------------------------------------------------------------------------------

    void CheckTable(std::string_view tableName) {
        const QString table = Name(tableName);
        const Count* count = CountOf(tableName);
        std::vector<const ValueAsItCame*> came;
        for (const ValueAsItCame& v : asItCame_)
            if (SameName(tableName, v.table.toStdString())) came.push_back(&v);
        Rows t;
        // The rows of each group (a schedule's events, a unit's zones), counted before any row is
        // read: a group far past what a project keeps refuses the project in the time a count takes.
        std::map<int, long> groups;
        try {
            if (count && !count->per.empty()) {
                groups = GroupCounts(table, Name(count->per));
                long rows = 0;
                for (const auto& [group, n] : groups) rows += n;
                if (const std::optional<Finding> far = FarPastCount(tableName, rows)) {
                    found_.all.push_back(*far);
                    unread_.insert(Lower(tableName));
                    return;
                }
                bool far = false;
                for (const auto& [group, n] : groups)
                    if (n > count->FarPerMost()) {
                        Add(true, GroupItem(tableName, group), GroupPastWords(*count, n));
                        far = true;
                    }
                if (far) {
                    unread_.insert(Lower(tableName));
                    return;
                }
            }
        } catch (const vb::Error& e) {
            Add(true, QStringLiteral("table %1").arg(table), QStringLiteral("it cannot be read (%1)").arg(e.Description().left(200)));
            return;
        }
        try {
            // The fields that have a range (every field a row is named, keyed or related by has one),
            // and a schedule's name; each row's place where values the reading kept as they came are
            // to take their empty fields' place.
            QStringList wanted;
            for (const Range& r : All())
                if (SameName(r.table, tableName) && r.kind == Kind::Number && !wanted.contains(Name(r.field), Qt::CaseInsensitive))
                    wanted << Name(r.field);
            if (SameName(tableName, "Schedules")) wanted << QStringLiteral("Name");
            if (!came.empty()) wanted << QStringLiteral("rowid");
            jet::Database::TableRows read = db_.ReadTableRows(table, wanted);
            t.count = read.Count();
            t.names = std::move(read.columns);
            t.values = std::move(read.values);
        } catch (const vb::Error& e) {
            Add(true, QStringLiteral("table %1").arg(table), QStringLiteral("it cannot be read (%1)").arg(e.Description().left(200)));
            return;
        }
        // Far more rows than the system holds are refused before any of them is judged (every door
        // counts a file's rows before it reads them); nothing refers to them, so no row is named for
        // referring to one of them.
        if (const std::optional<Finding> far = count ? FarPastCount(tableName, t.count) : std::nullopt) {
            found_.all.push_back(*far);
            unread_.insert(Lower(tableName));
            return;
        }
        const QSet<qsizetype> cameCells = came.empty() ? QSet<qsizetype>() : AsItCame(table, t, came);

        // The ranges of this table's fields, with their columns and the columns of their conditions.
        struct Bound {
            const Range* range;
            int column;
            int whenColumn;
            std::optional<int> whenEmpty;
        };
        std::vector<Bound> bounds;
        for (const Range& r : All()) {
            if (!SameName(r.table, tableName) || r.kind != Kind::Number) continue;
            const int column = t.Column(r.field);
            if (column < 0) continue;  // the open made every field of the program's tables
            Bound b{&r, column, -1, std::nullopt};
            if (r.when.test != Test::Always) {
                b.whenColumn = t.Column(r.when.field);
                for (const Range& w : All())
                    if (SameName(w.table, tableName) && SameName(w.field, r.when.field)) b.whenEmpty = w.empty;
            }
            bounds.push_back(b);
        }
        std::vector<std::pair<const Key*, std::array<int, 2>>> keys;
        for (const Key& k : kKeys) {
            if (!SameName(k.table, tableName)) continue;
            std::array<int, 2> columns{t.Column(k.fields[0]), k.fields[1].empty() ? -1 : t.Column(k.fields[1])};
            if (columns[0] >= 0) keys.push_back({&k, columns});
        }
        struct Referring {
            const Reference* reference;
            int column;
            const QSet<int>* targets;
        };
        std::vector<Referring> references;
        // A table of which a row's key was refused is no measure of the rows that name one of its
        // keys: the refused row is named once, by its own range, and what names it is not named
        // again for it.
        for (const Reference& ref : kReferences)
            if (SameName(ref.table, tableName) && t.Column(ref.field) >= 0 && !unread_.contains(Lower(ref.toTable)) &&
                !unsure_.contains(Lower(ref.toTable) + '.' + Lower(ref.toField)))
                references.push_back({&ref, t.Column(ref.field), &KeyValues(ref.toTable, ref.toField)});
        struct UnitSetColumns {
            const UnitSet* set;
            int column;
            int unless;
        };
        std::vector<UnitSetColumns> unitSets;
        for (const UnitSet& set : kUnitSets)
            if (SameName(set.table, tableName) && t.Column(set.field) >= 0 && !unsure_.contains(QStringLiteral("units.id")))
                unitSets.push_back({&set, t.Column(set.field), set.unless.empty() ? -1 : t.Column(set.unless)});

        std::vector<QSet<qint64>> keySeen(keys.size());
        for (QSet<qint64>& seen : keySeen) seen.reserve(t.count);
        for (qsizetype r = 0; r < t.count; ++r) {
            const QVariant* row = t.Row(r);
            const qsizetype rowIndex = r;
            const auto number = [&](int column, int ifEmpty = 0) {
                return column < 0 ? ifEmpty : CheckedInt(row[column], ifEmpty);
            };
            const auto field = [&](std::string_view name, int ifEmpty = 0) { return number(t.Column(name), ifEmpty); };
            // Named only when something is found.
            QString named;
            const auto item = [&]() -> const QString& {
                if (named.isNull()) named = ItemOf(tableName, t, row);
                return named;
            };
            for (const Bound& b : bounds) {
                const Range& r = *b.range;
                if (b.whenColumn >= 0) {
                    const QVariant& w = row[b.whenColumn];
                    const int whenValue = vb::IsNull(w) ? b.whenEmpty.value_or(0) : CheckedInt(w);
                    if (!r.when.Holds(whenValue)) continue;
                }
                // A key other rows name, told here: those rows are not told for naming it.
                const struct Noted {
                    Checker& self;
                    const size_t before;
                    QString key;
                    ~Noted() {
                        if (self.found_.all.size() > before && !key.isEmpty()) self.unsure_.insert(key);
                    }
                } noted{*this, found_.all.size(), ReferredKey(tableName, r.field)};
                const QVariant& v = row[b.column];
                if (vb::IsNull(v)) {
                    if (!r.empty) Add(r.placesRow, item(), QStringLiteral("its %1 is empty").arg(Name(r.what)));
                    continue;
                }
                // A value the project holds as empty, where an empty field reads as a value of its
                // own, is no value the user can be left to mend: what is sent would not be what
                // the file held.
                const bool refused = r.placesRow || (r.empty && cameCells.contains(rowIndex * t.names.size() + b.column));
                const Number number = NumberOf(v);
                if (number.kind == Number::None) {
                    Add(refused, item(), QStringLiteral("its %1 is %2, no number the system takes").arg(Name(r.what), Shown(v)));
                    continue;
                }
                if (number.kind == Number::Fraction) {
                    Add(refused, item(),
                        QStringLiteral("%1 %2 is no whole number the system takes").arg(Name(r.what), QString::number(number.value, 'g', 12)));
                    continue;
                }
                const qlonglong n = number.whole;
                const bool inInt = n >= INT_MIN && n <= INT_MAX;
                if (r.list != List::None) {
                    const std::optional<QSet<int>>& list = lists_[int(r.list)];
                    const bool known = inInt && (r.also.Holds(int(n)) || (r.span.Holds(int(n)) && (!list || list->contains(int(n)))));
                    if (!known) Add(refused, item(), QStringLiteral("%1 %2 is none the system knows").arg(Name(r.what)).arg(n));
                } else if (!inInt || !r.Takes(int(n))) {
                    Add(refused, item(), QStringLiteral("%1 %2 is none the system takes (%3)").arg(Name(r.what)).arg(n).arg(TakesWords(r)));
                }
            }
            for (size_t k = 0; k < keys.size(); ++k) {
                const qint64 key = (qint64(number(keys[k].second[0], -32769)) << 32) | quint32(number(keys[k].second[1], 0));
                if (keySeen[k].contains(key)) {
                    // A zone's or a scene's key is no part of how it is named.
                    const bool hiddenKey = SameName(keys[k].first->fields[0], "ID") && (SameName(tableName, "Zones") || SameName(tableName, "Scenes"));
                    Add(true, item(), hiddenKey ? QStringLiteral("its key %1 is another row's too").arg(number(keys[k].second[0]))
                                                : QStringLiteral("it is there twice"));
                } else {
                    keySeen[k].insert(key);
                }
            }
            for (const auto& [ref, column, targets] : references) {
                const QVariant& v = row[column];
                if (vb::IsNull(v)) continue;  // told by its range
                const int n = CheckedInt(v);
                if (ref->zeroNone && n == 0) continue;
                if (!targets->contains(n))
                    Add(!ref->zeroNone, item(), QStringLiteral("%1 %2 is none of the project's %3").arg(Name(RangeWhat(tableName, ref->field))).arg(n).arg(Name(ref->toWhat)));
            }
            for (const auto& [set, column, unless] : unitSets) {
                if (unless >= 0 && !vb::IsNull(row[unless]) && set->unlessSpan.Holds(CheckedInt(row[unless]))) continue;
                const Number mask = NumberOf(row[column]);
                if (mask.kind != Number::Whole || !kUnitMask.Takes(int(std::clamp<qlonglong>(mask.whole, INT_MIN, INT_MAX))))
                    continue;  // told by its range
                QStringList missing;
                for (int unit = kUnitId.span.least; unit <= kUnitId.span.most; ++unit)
                    if ((mask.whole >> (unit - 1)) & 1) {
                        // A further address of a unit above is one of the device's addresses.
                        const auto type = unitTypes_.constFind(unit);
                        if (type == unitTypes_.constEnd() || *type == kFreeAddress || *type == kNoModel) missing << QString::number(unit);
                    }
                if (missing.isEmpty()) continue;
                const QString units = missing.size() == 1 ? QStringLiteral("unit ") + missing.first()
                                                          : QStringLiteral("units ") + missing.mid(0, missing.size() - 1).join(QStringLiteral(", ")) +
                                                                QStringLiteral(" and ") + missing.last();
                Add(false, item(),
                    QStringLiteral("its %1 %2 names %3, and the project has no unit there (take %4 out of it)")
                        .arg(Name(RangeWhat(tableName, set->field)))
                        .arg(mask.whole)
                        .arg(units, missing.size() == 1 ? QStringLiteral("that unit") : QStringLiteral("those units")));
            }
            Relations(tableName, item, field);
        }
        // Remember what later tables refer to and name their rows by.
        for (const Reference& ref : kReferences) {
            if (!SameName(ref.toTable, tableName)) continue;
            QSet<int>& values = keyValues_[Lower(ref.toTable) + '.' + Lower(ref.toField)];
            const int column = t.Column(ref.toField);
            if (column < 0) continue;
            for (qsizetype r = 0; r < t.count; ++r)
                if (!vb::IsNull(t.Row(r)[column])) values.insert(CheckedInt(t.Row(r)[column]));
        }
        Remember(tableName, t);
        if (SameName(tableName, "Units")) UnitAddresses();

        if (count) {
            if (count->fixed && long(t.count) != count->most)
                Add(true, QString(),
                    QStringLiteral("%1 %2 where every project holds %3").arg(t.count).arg(Name(count->what)).arg(count->most));
            else if (long(t.count) > count->most && !count->sentFirst)
                Add(false, QString(),
                    QStringLiteral("%1 %2, more than the %3 the system holds").arg(t.count).arg(Name(count->what)).arg(count->most));
            // (A group far past its count refused the table before its rows were read.) The transfer
            // tells a group of a kind it keeps the count of itself and sends its first perMost.
            for (const auto& [group, n] : groups)
                if (n > count->perMost && !count->sentFirst) Add(false, GroupItem(tableName, group), GroupPastWords(*count, n));
        }
    }

    // How many rows of the table each value of its field `per` has, by the whole number the check
    // names the group by (an empty field as -1): one count of the engine's, no row read.
    std::map<int, long> GroupCounts(const QString& table, const QString& per) {
        std::map<int, long> groups;
        jet::Recordset counted =
            db_.OpenRecordset(QStringLiteral("SELECT [%1], Count(*) FROM [%2] GROUP BY [%1]").arg(per, table), jet::dbOpenSnapshot);
        for (; !counted.AtEOF(); counted.MoveNext()) groups[CheckedInt(counted.Fields(0).Value(), -1)] += counted.Fields(1).Value().toLongLong();
        counted.Close();
        return groups;
    }

    // A group past its count, in words: a kind the transfer keeps the count of itself is measured by
    // what a project keeps.
    static QString GroupPastWords(const Count& count, long n) {
        return count.sentFirst
                   ? QStringLiteral("it holds %1 %2, far more than the %3 a project keeps in one").arg(n).arg(Name(count.what)).arg(count.FarPerMost())
                   : QStringLiteral("it holds %1 %2, more than the %3 the system holds").arg(n).arg(Name(count.what)).arg(count.perMost);
    }

    // Puts the values the reading kept as they came in place of the empty fields they left, so that
    // each is judged, and its row named, as any other value is.
    QSet<qsizetype> AsItCame(const QString& table, Rows& t, const std::vector<const ValueAsItCame*>& came) {
        QSet<qsizetype> cells;
        const int place = int(t.names.size()) - 1;
        QHash<qint64, qsizetype> rows;
        for (qsizetype r = 0; r < t.count; ++r) rows.insert(t.Row(r)[place].toLongLong(), r);
        for (const ValueAsItCame* v : came) {
            int column = -1;
            for (int i = 0; i < place && column < 0; ++i)
                if (t.names[i].compare(v->field, Qt::CaseInsensitive) == 0) column = i;
            const qsizetype r = rows.value(v->row, -1);
            if (column >= 0 && r >= 0) {
                t.values[r * t.names.size() + column] = v->value;
                cells.insert(r * t.names.size() + column);
            } else {  // a field no range is kept for: its table is named
                Add(true, QStringLiteral("table %1").arg(table),
                    QStringLiteral("its field %1 held %2, which the field cannot hold").arg(v->field, Shown(v->value)));
            }
        }
        return cells;
    }

    // Two units on one address: every address a unit's model takes past its own is a further address
    // of that unit's, never a unit of its own.
    void UnitAddresses() {
        for (int u = kUnitId.span.least; u <= kUnitId.span.most; ++u) {
            const auto unit = unitTypes_.constFind(u);
            if (unit == unitTypes_.constEnd() || ModelZonesOf(*unit).value_or(0) <= 0) continue;
            const int last = u + ModelAddresses(*unit) - 1;
            for (int a = u + 1; a <= std::min(last, kUnitId.span.most); ++a) {
                const auto other = unitTypes_.constFind(a);
                if (other == unitTypes_.constEnd() || *other <= 0) continue;
                Add(true, QStringLiteral("unit %1").arg(a),
                    QStringLiteral("its address is one of unit %1's, whose model takes addresses %1 to %2").arg(u).arg(last));
            }
        }
    }

    static QString Lower(std::string_view s) { return Name(s).toLower(); }

    // "table.field" where rows of other tables name a row by the field, else nothing.
    static QString ReferredKey(std::string_view table, std::string_view field) {
        for (const Reference& ref : kReferences)
            if (SameName(ref.toTable, table) && SameName(ref.toField, field)) return Lower(table) + '.' + Lower(field);
        return QString();
    }

    std::string_view RangeWhat(std::string_view table, std::string_view field) const {
        for (const Range& r : All())
            if (SameName(r.table, table) && SameName(r.field, field) && !r.what.empty()) return r.what;
        return field;
    }

    const QSet<int>& KeyValues(std::string_view table, std::string_view field) {
        return keyValues_[Lower(table) + '.' + Lower(field)];
    }

    // ---- What relates rows to one another -----------------------------------------------------------

    // The zones of a model (Type mod 100), or nothing for a number that is no model of the catalog's.
    static constexpr int kNoModel = INT_MIN;
    std::optional<int> ModelZonesOf(int type) const {
        if (type == kNoModel) return std::nullopt;
        if (type == kFreeAddress || type == kFurtherAddress) return 0;
        const std::optional<QSet<int>>& models = lists_[int(List::UnitModels)];
        if (models && !models->contains(type)) return std::nullopt;
        if (type < 0 || ModelZones(type) > kZoneNumber.span.most) return std::nullopt;
        return ModelZones(type);
    }

    template <typename Item, typename Field>
    void Relations(std::string_view table, const Item& item, const Field& field) {
        if (SameName(table, "Units")) {
            // An address out of range is told by its range, once, and counted past by nothing: a
            // stored ID may be anything up to INT_MAX.
            const int id = field("ID");
            const std::optional<int> zones = ModelZonesOf(field("Type"));
            const int addresses = zones ? ModelAddresses(field("Type")) : 1;
            if (kUnitId.span.Holds(id) && id + addresses - 1 > kUnitId.span.most)
                Add(false, item(), QStringLiteral("its model takes %1 addresses, past the last address %2").arg(addresses).arg(kUnitId.span.most));
        } else if (SameName(table, "Zones")) {
            const auto unit = unitTypes_.constFind(field("UnitID"));
            if (unit == unitTypes_.constEnd()) return;  // told by the reference
            const std::optional<int> zones = ModelZonesOf(*unit);
            const int zone = field("Zone");
            if (zones && kZoneNumber.span.Holds(zone) && zone > *zones)
                Add(true, item(), *zones == 0 ? QStringLiteral("the unit has no model, so no zones")
                                            : QStringLiteral("the unit's model has %1 zones").arg(*zones));
        } else if (SameName(table, "Presets")) {
            const auto scene = scenes_.constFind(field("SceneID"));
            const auto zone = zones_.constFind(field("ZoneID"));
            if (scene != scenes_.constEnd() && zone != zones_.constEnd() && scene->first != zone->first)
                Add(true, item(), QStringLiteral("the scene is one of unit %1's, the zone one of unit %2's").arg(scene->first).arg(zone->first));
        } else if (SameName(table, "Buttons")) {
            const auto function = accessoryFunctions_.constFind(field("AccessoryID"));
            if (function == accessoryFunctions_.constEnd()) return;
            const auto defined = buttons_.constFind(*function);
            if (defined == buttons_.constEnd()) return;  // a function the catalog does not know: told by its range
            const int button = field("Button");
            const bool fits = *defined == -1 ? button == -1 : button >= 1 && button <= *defined;
            if (!fits && kButton.Takes(button))
                Add(true, item(), *defined == -1 ? QStringLiteral("its function takes the whole keypad, no single button")
                                               : QStringLiteral("its function has %1 buttons").arg(*defined));
        } else if (SameName(table, "Dimmers")) {
            const auto circuits = panelCircuits_.constFind(field("Panel"));
            const int circuit = field("Dimmer");
            if (circuits != panelCircuits_.constEnd() && kCircuit.span.Holds(circuit) && circuit > *circuits)
                Add(false, item(), QStringLiteral("the panel has %1 circuits").arg(*circuits));
            // A circuit is wired to one of its unit's zones, as the circuit list offers them.
            const auto zone = zones_.constFind(field("ZoneID"));
            const int unit = field("UnitID");
            if (field("ZoneID") != 0 && zone != zones_.constEnd() && zone->first != unit)
                Add(false, item(), unit == 0 ? QStringLiteral("it is wired to no unit, and its zone is one of unit %1's").arg(zone->first)
                                             : QStringLiteral("it is wired to unit %1, and its zone is one of unit %2's").arg(unit).arg(zone->first));
        } else if (SameName(table, "Calendars")) {
            const int month = field("Month"), day = field("Day");
            if (kCalendarMonth.span.Holds(month) && kCalendarDay.span.Holds(day) && day > kMonthDays[month - 1])
                Add(true, item(), QStringLiteral("%1 has no day %2").arg(QLatin1String(kMonths[month - 1])).arg(day));
        }
    }

    // What later tables name their rows by.
    void Remember(std::string_view table, const Rows& t) {
        const auto each = [&](auto f) {
            for (qsizetype r = 0; r < t.count; ++r) f([&](std::string_view name) {
                    const int c = t.Column(name);
                    return c < 0 ? 0 : CheckedInt(t.Row(r)[c]);
                });
        };
        if (SameName(table, "Units")) {
            // An empty model is none the check can count zones by (told by its range).
            const int id = t.Column("ID"), type = t.Column("Type");
            for (qsizetype r = 0; r < t.count; ++r) {
                const QVariant* row = t.Row(r);
                unitTypes_.insert(CheckedInt(row[id]), type < 0 || vb::IsNull(row[type]) ? kNoModel : CheckedInt(row[type]));
            }
        }
        if (SameName(table, "Zones")) each([&](auto v) { zones_.insert(v("ID"), {v("UnitID"), v("Zone")}); });
        if (SameName(table, "Scenes")) each([&](auto v) { scenes_.insert(v("ID"), {v("UnitID"), v("Scene")}); });
        if (SameName(table, "Accessories")) each([&](auto v) { accessoryFunctions_.insert(v("ID"), v("Function")); });
        if (SameName(table, "Panels")) each([&](auto v) { panelCircuits_.insert(v("Address"), v("CircuitCount")); });
        if (SameName(table, "Schedules")) {
            const int name = t.Column("Name");
            const int index = t.Column("Index");
            for (qsizetype r = 0; r < t.count; ++r)
                scheduleNames_.insert(CheckedInt(t.Row(r)[index]), name < 0 ? QString() : vb::NzStr(t.Row(r)[name]));
        }
    }

    // ---- Naming rows ----------------------------------------------------------------------------------

    QString ScheduleItem(int schedule) const {
        const QString name = scheduleNames_.value(schedule);
        return name.isEmpty() ? QStringLiteral("schedule %1").arg(schedule) : QStringLiteral("the %1 schedule").arg(name);
    }
    static QString SceneWords(int scene) { return scene == kOffScene ? QStringLiteral("the off scene") : QStringLiteral("scene %1").arg(scene); }

    QString GroupItem(std::string_view table, int group) const {
        if (SameName(table, "Events")) return ScheduleItem(group);
        if (SameName(table, "Zones") || SameName(table, "Scenes")) return QStringLiteral("unit %1").arg(group);
        if (SameName(table, "Buttons")) return QStringLiteral("accessory %1").arg(group);
        if (SameName(table, "Dimmers")) return QStringLiteral("panel %1").arg(group);
        if (SameName(table, "Presets")) {
            const auto scene = scenes_.constFind(group);
            if (scene != scenes_.constEnd()) return QStringLiteral("unit %1, %2").arg(scene->first).arg(SceneWords(scene->second));
        }
        return QStringLiteral("table %1, %2").arg(Name(table)).arg(group);
    }

    QString ItemOf(std::string_view table, const Rows& t, const QVariant* row) const {
        const auto text = [&](std::string_view name) {
            const int c = t.Column(name);
            return c < 0 || vb::IsNull(row[c]) ? QStringLiteral("(empty)") : row[c].toString();
        };
        const auto number = [&](std::string_view name) {
            const int c = t.Column(name);
            return c < 0 ? 0 : CheckedInt(row[c]);
        };
        if (SameName(table, "SysData")) return QStringLiteral("the project's information");
        if (SameName(table, "Units")) return QStringLiteral("unit %1").arg(text("ID"));
        if (SameName(table, "Zones")) return QStringLiteral("unit %1, zone %2").arg(text("UnitID"), text("Zone"));
        if (SameName(table, "Scenes")) {
            const int scene = number("Scene");
            return QStringLiteral("unit %1, %2").arg(text("UnitID"), scene == kOffScene ? SceneWords(scene) : QStringLiteral("scene ") + text("Scene"));
        }
        if (SameName(table, "Presets")) {
            const auto scene = scenes_.constFind(number("SceneID"));
            const auto zone = zones_.constFind(number("ZoneID"));
            if (scene != scenes_.constEnd() && zone != zones_.constEnd() && scene->first == zone->first)
                return QStringLiteral("unit %1, %2, zone %3").arg(scene->first).arg(SceneWords(scene->second)).arg(zone->second);
            return QStringLiteral("the preset of scene key %1 and zone key %2").arg(text("SceneID"), text("ZoneID"));
        }
        if (SameName(table, "Accessories")) return QStringLiteral("accessory %1").arg(text("ID"));
        if (SameName(table, "Buttons")) {
            return number("Button") == -1 ? QStringLiteral("accessory %1, its keypad").arg(text("AccessoryID"))
                                          : QStringLiteral("accessory %1, button %2").arg(text("AccessoryID"), text("Button"));
        }
        if (SameName(table, "Panels")) return QStringLiteral("panel %1").arg(text("Address"));
        if (SameName(table, "Dimmers")) return QStringLiteral("panel %1, circuit %2").arg(text("Panel"), text("Dimmer"));
        if (SameName(table, "Schedules")) return QStringLiteral("schedule %1").arg(text("Index"));
        if (SameName(table, "Events")) {
            const QString kind = number("Type") == 0 ? QStringLiteral("timed") : QStringLiteral("sun");
            // An event of no schedule is named as the row it is, never as one of the schedule an
            // empty field would read as.
            const int schedule = t.Column("Schedule");
            if (schedule < 0 || vb::IsNull(row[schedule])) return QStringLiteral("%1 event %2, of no schedule").arg(kind, text("Index"));
            return QStringLiteral("%1, %2 event %3").arg(ScheduleItem(number("Schedule")), kind, text("Index"));
        }
        if (SameName(table, "Calendars")) {
            const int month = number("Month");
            return month >= 1 && month <= 12 ? QStringLiteral("the calendar's %1 %2").arg(text("Day"), QLatin1String(kMonths[month - 1]))
                                             : QStringLiteral("the calendar's day %1 of month %2").arg(text("Day"), text("Month"));
        }
        if (SameName(table, "Weekmap")) return QStringLiteral("the week map");
        if (SameName(table, "SuperSequence")) {
            return number("Event") == kRunModeStep ? QStringLiteral("the super sequence") : QStringLiteral("super-sequence step %1").arg(text("Event"));
        }
        if (SameName(table, "SQ_Control")) return QStringLiteral("the super-sequence wallstation");
        if (SameName(table, "TC_Control")) return QStringLiteral("the time-clock wallstation");
        if (SameName(table, "Cities")) return QStringLiteral("the location");
        return QStringLiteral("table %1").arg(Name(table));
    }

    jet::Database db_;
    const std::vector<ValueAsItCame>& asItCame_;
    Findings found_;
    QSet<QString> unread_;                        // tables refused for their count: nothing of them is read
    QSet<QString> unsure_;                        // "table.field" keys of which a row's was refused
    std::optional<QSet<int>> lists_[7];
    QHash<int, int> buttons_;                     // function -> its buttons (-1 the whole keypad)
    QHash<QString, QSet<int>> keyValues_;         // "table.field" -> the values rows are referred to by
    QHash<int, int> unitTypes_;                   // unit ID -> Type
    QHash<int, std::pair<int, int>> zones_;       // zone key -> (unit, zone)
    QHash<int, std::pair<int, int>> scenes_;      // scene key -> (unit, scene)
    QHash<int, int> accessoryFunctions_;          // accessory ID -> Function
    QHash<int, int> panelCircuits_;               // panel address -> CircuitCount
    QHash<int, QString> scheduleNames_;
};

}  // namespace

const char* DoorName(Door door) {
    switch (door) {
#define TAV_PROJECT_DOOR_NAME(name) \
    case Door::name: return #name;
        TAV_PROJECT_DOORS(TAV_PROJECT_DOOR_NAME)
#undef TAV_PROJECT_DOOR_NAME
    }
    return "";
}

bool Findings::Refused() const {
    switch (door) {
    case Door::Wizard:
    case Door::TransferCommand:
    case Door::TransferRun: return !Clean();
    case Door::Open:
    case Door::LeftCopy:
    case Door::Import: break;
    }
    for (const Finding& f : all)
        if (f.refused) return true;
    return false;
}

QString Findings::Named(bool refusedOnly, int shown) const {
    QStringList lines;
    int more = 0;
    for (const Finding& f : all) {
        if (refusedOnly && !f.refused) continue;
        if (int(lines.size()) < shown)
            lines << f.Text();
        else
            ++more;
    }
    QString text = lines.join(QLatin1Char('\n'));
    if (more > 0) text += QStringLiteral("\n(and %1 more)").arg(more);
    return text;
}

Findings CheckProject(jet::Database db, Door door, const std::vector<ValueAsItCame>& asItCame) {
    Findings found = Checker(db, asItCame).Run();
    found.door = door;
    return found;
}

std::optional<Finding> FarPastCount(std::string_view table, qint64 rows, std::string_view what) {
    const Count* count = CountOf(table);
    if (!count || rows <= count->FarMost()) return std::nullopt;
    // Rows of another kind are measured by the count of the rows they stand for: "the 300 events".
    // A kind the system holds more of than the device (the transfer sends the first) is measured by
    // what a project keeps.
    const long measure = count->sentFirst ? count->FarMost() : count->most;
    const QString most = what.empty() ? QString::number(measure) : QStringLiteral("%1 %2").arg(measure).arg(Name(count->what));
    return Finding{true, QString(),
                   (count->sentFirst ? QStringLiteral("%1 %2, far more than the %3 a project keeps")
                                     : QStringLiteral("%1 %2, far more than the %3 the system holds"))
                       .arg(rows)
                       .arg(Name(what.empty() ? count->what : what), most)};
}

QString RefusalReason(const Findings& findings) {
    QString named = findings.Named(true);
    named.replace(QLatin1Char('\n'), QStringLiteral("; "));
    return QStringLiteral("it holds what no project holds: ") + named;
}

QString OpenedToMendText(const QString& what, const Findings& findings, const QStringList& leftOut) {
    QStringList parts;
    if (!findings.Clean())
        parts << QStringLiteral("%1 holds values the system does not take:\n\n%2\n\nMend them in the editors: nothing of the project is "
                                "transferred until they are mended.")
                     .arg(what, findings.Named(false));
    if (!leftOut.isEmpty())
        parts << QStringLiteral("%1 held tables the program does not know (%2): they are no part of the project, and a save does not "
                                "keep them.")
                     .arg(findings.Clean() ? what : QStringLiteral("It also"), leftOut.join(QStringLiteral(", ")));
    return parts.join(QStringLiteral("\n\n"));
}

QString WhyNotSent(jet::Database db, Door door) {
    if (db.IsNothing()) return QString();  // no project: nothing of one is sent
    const Findings findings = CheckProject(db, door);
    if (!findings.Refused()) return QString();
    return QStringLiteral("The project is not transferred, and nothing was sent to the device: it holds values the system does not "
                          "take:\n\n%1\n\nMend them in the editors first.")
        .arg(findings.Named(false));
}

}  // namespace fields
