// Recordsets: the rows of a query held with the rowids of their base tables, so a dynaset over one
// table or a join writes each field back to its own table; a dynaset re-reads a row from its base
// tables whenever it becomes current, as Jet's keyset does.
#include "platform/jet/jet_internal.h"

#include <QRegularExpression>
#include <QSet>
#include <sqlite3.h>

namespace jet {

using namespace detail;

namespace {

// One result column. load() fills it in passes: the SQLite metadata first, then the base table,
// and the final name last, because a shared name needs the table's alias. Rowid columns get an
// entry too, but they lie past RowSet::visible, so no field lookup reaches them.
struct ColumnInfo {
    QString name;          // the field's name in the recordset ("Table.Field" when two tables share it)
    QString resultName;    // the name SQLite gives the column
    FieldSpec desc;
    QString sourceTable;   // base table (or link) name, "" for an expression
    QString group;         // the name criteria qualify it by (alias of its table), "" for an expression
    QString originColumn;
    int base = -1;         // index of the writable base table, -1 when read-only
    // True when the type came from a table definition or a declared type; otherwise load() guesses
    // it from the first row.
    bool typed = false;
};

// A table that Update and Delete may write to. Its place in RowSet::bases is the number in
// "__jet_rid<k>", the index into Row::rowids and the value of ColumnInfo::base, so the order must
// not change once the statement is built.
struct BaseTable {
    QString name;   // stored table name
    QString alias;
    int ridColumn = -1;
    std::vector<int> columns;  // result columns of this table
    // Prepared by the first reread() that needs it and then reused. It lives in the shared row
    // set, so clones use the same statement and must reset it before binding.
    std::unique_ptr<Statement> reread;
};

// Rows are flagged as deleted, not taken out, so that a cursor or bookmark holding an index keeps
// pointing at the same row.
struct Row {
    std::vector<QVariant> values;  // as stored (Booleans -1 / 0)
    std::vector<qint64> rowids;    // per base table, 0 when the row has none (outer join)
    bool deleted = false;
    quint64 stamp = 0;             // the database's change stamp when the row was last read
};

// The rows of one run of the query, shared between a recordset and its clones. A deletion or an
// added row shows in all of them at once, while load() gives only the recordset it is called on a
// new set.
struct RowSet {
    std::vector<ColumnInfo> cols;
    int visible = 0;  // columns before the rowid columns
    std::vector<BaseTable> bases;
    std::vector<Row> rows;
    // Rows at or past this index were added through Update(); RecordCount() counts them even when
    // the cursor has not been there.
    size_t originalSize = 0;
    // Must go up by one whenever a row's deleted flag is set: toEnd() and toStart() compare it
    // with the row count to tell whether a live row is left.
    long deletedCount = 0;
    quint32 generation = 0;
};

// The memory a value read into a row holds, near enough.
qint64 HeldBytes(const QVariant& v) {
    // A QString holds two bytes for each UTF-16 unit, so a text of 10 units counts as the size of
    // a QVariant plus 20, and a byte array of 10 as that size plus 10.
    switch (v.typeId()) {
    case QMetaType::QString: return qint64(sizeof(QVariant)) + 2 * qint64(static_cast<const QString*>(v.constData())->size());
    case QMetaType::QByteArray: return qint64(sizeof(QVariant)) + qint64(static_cast<const QByteArray*>(v.constData())->size());
    default: return qint64(sizeof(QVariant));
    }
}

// Each load() takes a new number, which is how a bookmark made before a requery is told from one
// that fits the present rows.
quint32 NextGeneration() {
    static quint32 g = 0;
    return ++g;
}

}  // namespace

// The state behind a Recordset: a cursor, an edit buffer and a shared row set. Moves end in
// land(), toEnd() or toStart(), which keep cursor, bof and eof in step and drop any pending edit;
// setting the cursor alone would leave them at odds.
struct RecordsetImpl {
    std::shared_ptr<DatabaseImpl> db;
    std::shared_ptr<RowSet> set;
    QString source;
    QString sql;  // the statement run (SQLite text)
    Params params;
    int type = dbOpenDynaset;
    int options = 0;
    bool updatable = false;
    bool closed = false;

    // An index into the rows: -1 before the first, and the row count as it then stood after the
    // last. It may also rest on a deleted row, so that a move can go on from there.
    long cursor = -1;
    bool bof = true;
    bool eof = true;
    // How many leading rows this recordset has reached. It grows as the cursor moves and starts
    // over in load(); clones keep their own.
    size_t visited = 0;

    int editMode = 0;  // 0 none, 1 editing, 2 adding
    // Both vectors run by visible column and are filled only while an edit is open. Update()
    // writes just the columns marked dirty, so an untouched field is never written back with an
    // old value.
    std::vector<QVariant> edit;
    std::vector<bool> dirty;
    bool noMatch = false;
    Bookmark lastModified;
    QStringList indexFields;
    std::vector<std::pair<QString, QString>> bases_;  // writable base tables: stored name, alias

    // Fails once the recordset is closed or the database under it has been, so a Recordset that
    // outlives its database raises an error instead of using a null connection.
    void check() const {
        if (closed || !db || !db->db) Fail(errObjectInvalid);
    }
    long size() const { return long(set->rows.size()); }
    // A deleted row still counts as current here; requireCurrent() tells the two cases apart, with
    // errNoCurrentRecord for no row and 3167 for a deleted one.
    bool hasCurrent() const { return cursor >= 0 && cursor < size() && !bof && !eof; }
    void requireCurrent() const {
        check();
        if (!hasCurrent()) Fail(errNoCurrentRecord);
        if (set->rows[size_t(cursor)].deleted) Fail(3167);
    }
    void cancelEdit() {
        editMode = 0;
        edit.clear();
        dirty.clear();
    }
    // Index must be that of an existing row. An unsaved edit is dropped without an error. In a
    // dynaset or table the re-read may find the row gone; the cursor then stays on it and the next
    // requireCurrent() reports 3167.
    void land(long index) {
        cancelEdit();
        cursor = index;
        bof = eof = false;
        visited = std::max(visited, size_t(index) + 1);
        if (type != dbOpenSnapshot && type != dbOpenForwardOnly) reread(index);
    }
    // Passing the end means the whole set has been seen, so RecordCount() is complete from here
    // on. With no live row left, bof is set as well, which is how an empty recordset looks.
    void toEnd() {
        cancelEdit();
        cursor = size();
        eof = true;
        bof = set->rows.empty() || set->deletedCount == size();
        visited = std::max(visited, size_t(size()));
    }
    void toStart() {
        cancelEdit();
        cursor = -1;
        bof = true;
        eof = set->rows.empty() || set->deletedCount == size();
    }
    // Returns k itself when that row is live, else the next live one in the direction of step, or
    // -1 past either end. It goes by the flags alone: a row removed by someone else is noticed
    // only when it is re-read.
    long firstFrom(long k, int step) const {
        for (; k >= 0 && k < size(); k += step)
            if (!set->rows[size_t(k)].deleted) return k;
        return -1;
    }
    // Brings the row's base-table fields up to date; a row gone from its table is deleted here too.
    void reread(long index) {
        Row& row = set->rows[size_t(index)];
        if (row.deleted || set->bases.empty()) return;
        const quint64 now = db->changeStamp();
        // The stamp is compared for the whole database, so one write anywhere makes each row be
        // read once more when it is next reached, while scrolling through an unchanged database
        // costs no queries.
        if (row.stamp == now) return;  // nothing written since the row was read
        row.stamp = now;
        for (size_t b = 0; b < set->bases.size(); ++b) {
            BaseTable& bt = set->bases[b];
            // A rowid of 0 marks the side of an outer join that had no match, so there is nothing
            // to look up.
            if (b >= row.rowids.size() || row.rowids[b] == 0 || bt.columns.empty()) continue;
            if (!bt.reread) {
                QStringList cols;
                for (int c : bt.columns) cols << QuoteName(set->cols[size_t(c)].originColumn);
                bt.reread = std::make_unique<Statement>(db->db, "SELECT " + cols.join(", ") + " FROM main." +
                                                                    QuoteName(bt.name) + " WHERE rowid = ?1");
            }
            Statement& st = *bt.reread;
            st.reset();
            st.bind(1, row.rowids[b]);
            // The first base table decides whether the row exists: when its record is gone, the
            // row is flagged and the rest is skipped. When a record of a later table is gone, the
            // row stays and keeps the values last read from that table.
            if (!st.step()) {
                st.reset();
                if (b == 0) {
                    row.deleted = true;
                    ++set->deletedCount;
                    return;
                }
                continue;
            }
            // The SELECT list was built from bt.columns in this same order, so its column k
            // belongs to result column bt.columns[k].
            for (size_t k = 0; k < bt.columns.size(); ++k) row.values[size_t(bt.columns[k])] = st.column(int(k));
            st.reset();
        }
    }
    void load();
};

namespace {

// Eight bytes: the generation, then the row index, each four bytes in the machine's own order.
// Generation 3 and row 5 give the numbers 3 and 5 back to back; they mean something only within
// this run of the program.
Bookmark MakeBookmark(quint32 generation, long index) {
    Bookmark b;
    b.append(reinterpret_cast<const char*>(&generation), sizeof generation);
    const qint32 i = qint32(index);
    b.append(reinterpret_cast<const char*>(&i), sizeof i);
    return b;
}

// Refuses with 3159 what does not fit the present row set: another length, another generation (as
// after Requery) or an index out of range. Clones share the set, so a bookmark of one works in the
// other. Deleted rows pass; SetBookmark() checks for those.
long BookmarkIndex(const RecordsetImpl& r, const Bookmark& b) {
    if (b.size() != 8) Fail(3159);
    quint32 g;
    qint32 i;
    memcpy(&g, b.constData(), 4);
    memcpy(&i, b.constData() + 4, 4);
    if (g != r.set->generation || i < 0 || i >= r.size()) Fail(3159);
    return i;
}

// Tries the exact field name first, then a qualified name, then a name in brackets, without regard
// to case. Returns -1 when nothing fits; the first column wins when several do.
int FindColumn(const RowSet& s, const QString& name) {
    for (int k = 0; k < s.visible; ++k)
        if (s.cols[size_t(k)].name.compare(name, Qt::CaseInsensitive) == 0) return k;
    // "Table.Field" also finds a field whose name is not shared.
    const int dot = name.indexOf('.');
    if (dot > 0) {
        // For "[Orders].[ID]" t becomes Orders and f becomes ID. The table part may be the alias
        // or the stored name, and the field part the table's own column name or the name in the
        // result.
        const QString t = name.left(dot).remove('[').remove(']');
        const QString f = name.mid(dot + 1).remove('[').remove(']');
        for (int k = 0; k < s.visible; ++k) {
            const ColumnInfo& c = s.cols[size_t(k)];
            if ((c.group.compare(t, Qt::CaseInsensitive) == 0 || c.sourceTable.compare(t, Qt::CaseInsensitive) == 0) &&
                (c.originColumn.compare(f, Qt::CaseInsensitive) == 0 || c.resultName.compare(f, Qt::CaseInsensitive) == 0))
                return k;
        }
    } else if (name.startsWith('[') && name.endsWith(']')) {
        return FindColumn(s, name.mid(1, name.size() - 2));
    }
    return -1;
}

// For columns that SQLite gives no type for. Anything not listed, an invalid QVariant included,
// becomes dbText.
FieldType GuessType(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong: return dbLong;
    case QMetaType::Double: return dbDouble;
    case QMetaType::QByteArray: return dbLongBinary;
    default: return dbText;
    }
}

}  // namespace

// Runs the statement and reads all its rows into a new row set. That set replaces the old one only
// after the last row, so an exception on the way leaves the recordset with the rows and cursor it
// had.
void RecordsetImpl::load() {
    auto s = std::make_shared<RowSet>();
    s->generation = NextGeneration();
    Statement st(db->db, sql);
    st.bindAll(params);
    sqlite3_stmt* h = st.get();
    const int n = st.columnCount();
    // Rowid columns come last, named "__jet_rid<k>" after their base table's index.
    s->visible = n;
    std::map<QString, std::vector<FieldSpec>> specCache;
    for (int i = 0; i < n; ++i) {
        ColumnInfo c;
        c.resultName = QString::fromUtf8(sqlite3_column_name(h, i));
        if (c.resultName.startsWith("__jet_rid")) {
            // The first rowid column ends the visible ones: with Name, City and __jet_rid0,
            // visible becomes 2.
            if (s->visible == n) s->visible = i;
            const int b = c.resultName.mid(9).toInt();
            if (b >= 0 && b < int(s->bases.size())) s->bases[size_t(b)].ridColumn = i;
            s->cols.push_back(c);
            continue;
        }
        const char* dbName = sqlite3_column_database_name(h, i);
        const char* table = sqlite3_column_table_name(h, i);
        const char* origin = sqlite3_column_origin_name(h, i);
        const char* decl = sqlite3_column_decltype(h, i);
        c.desc.name = c.resultName;
        // SQLite gives a table and origin only for a column taken straight from a table; for an
        // expression they are null and originColumn stays empty, which later code uses as the mark
        // of an expression.
        if (table && origin) {
            const QString schema = QString::fromUtf8(dbName);
            const QString t = QString::fromUtf8(table);
            c.originColumn = QString::fromUtf8(origin);
            c.sourceTable = t;
            c.group = t;
            // A column of an attached database goes by the name of its link, since that is the
            // name the query's author knows. It never gets a base table below and so stays
            // read-only.
            if (schema != "main") {
                for (const LinkInfo& l : db->conn->links)
                    if (l.schema == schema && l.sourceTable.compare(t, Qt::CaseInsensitive) == 0) {
                        c.sourceTable = l.name;
                        c.group = l.name;
                    }
            }
            // The schema is part of the key because two attached files may hold tables of the same
            // name. The cache spares reading a table's definition again for each of its columns.
            const QString key = schema + "\n" + t;
            if (!specCache.count(key)) specCache[key] = db->tableFields(schema, t);
            for (const FieldSpec& f : specCache[key])
                if (f.name.compare(c.originColumn, Qt::CaseInsensitive) == 0) {
                    c.desc = f;
                    c.typed = true;
                }
            // SQLite numbers a repeated name inside a parenthesised join ("Name:1").
            static const QRegularExpression numbered("^(.*):\\d+$");
            // The number is cut off only when the rest is the column's own name: "Name:1" from
            // column Name becomes Name, while an alias "Part:1" given to column Code stays as
            // written.
            const auto m = numbered.match(c.resultName);
            if (m.hasMatch() && m.captured(1).compare(c.originColumn, Qt::CaseInsensitive) == 0) c.resultName = m.captured(1);
            c.desc.name = c.resultName;
        } else if (decl) {
            ParseDeclaredType(QString::fromUtf8(decl), c.desc);
            c.typed = true;
        }
        s->cols.push_back(c);
    }
    // Writable base tables: a main-database table named once in the query.
    for (size_t b = 0; b < bases_.size(); ++b) {
        BaseTable bt;
        bt.name = bases_[b].first;
        bt.alias = bases_[b].second;
        s->bases.push_back(std::move(bt));
    }
    // The places of the rowid columns can be noted only now that the base tables exist. The prefix
    // has nine characters, so mid(9) of "__jet_rid1" gives 1, the index in bases.
    for (int i = s->visible; i < n; ++i) {
        const int b = s->cols[size_t(i)].resultName.mid(9).toInt();
        if (b >= 0 && b < int(s->bases.size())) s->bases[size_t(b)].ridColumn = i;
    }
    for (int i = 0; i < s->visible; ++i) {
        ColumnInfo& c = s->cols[size_t(i)];
        if (c.originColumn.isEmpty()) continue;
        const char* dbName = sqlite3_column_database_name(h, i);
        if (QString::fromUtf8(dbName) != "main") continue;
        int found = -1;
        int matches = 0;
        for (size_t b = 0; b < s->bases.size(); ++b)
            if (s->bases[b].name.compare(c.sourceTable, Qt::CaseInsensitive) == 0) {
                found = int(b);
                ++matches;
            }
        // Only a column that belongs to exactly one base table can be written. Its group becomes
        // the alias: under "Orders AS o" criteria say o.ID, while sourceTable stays Orders.
        if (matches == 1) {
            c.base = found;
            c.group = s->bases[size_t(found)].alias;
            s->bases[size_t(found)].columns.push_back(i);
        }
    }
    // An unnamed expression is Expr1000, Expr1001, ... as Jet names them.
    int exprNumber = 1000;
    for (int i = 0; i < s->visible; ++i) {
        ColumnInfo& c = s->cols[size_t(i)];
        // SQLite names an expression without an alias by its text, so parentheses, blanks or
        // quotes give it away. Count(*), Total, Sum(x) become Expr1000, Total, Expr1001: the
        // number goes up only for the renamed ones.
        if (c.originColumn.isEmpty() && (c.resultName.contains('(') || c.resultName.contains(' ') ||
                                         c.resultName.contains('"') || c.resultName.contains('\'')))
            c.resultName = "Expr" + QString::number(exprNumber++);
    }
    // Names: a field that two tables share is "Table.Field".
    QHash<QString, int> counts;
    // Counted without regard to case, after the Expr names and aliases are settled. If Orders and
    // Customers both yield ID, the fields become Orders.ID and Customers.ID; an expression has no
    // group and keeps its plain name.
    for (int i = 0; i < s->visible; ++i) ++counts[s->cols[size_t(i)].resultName.toLower()];
    for (int i = 0; i < s->visible; ++i) {
        ColumnInfo& c = s->cols[size_t(i)];
        c.name = c.resultName;
        if (counts.value(c.resultName.toLower()) > 1 && !c.group.isEmpty()) c.name = c.group + "." + c.originColumn;
        c.desc.name = c.name;
    }
    bool guessed = false;
    // Taken before the first step, so a write that comes in while the rows are read leaves them
    // with an older stamp and they are read again when reached.
    const quint64 stamp = db->changeStamp();
    while (st.step()) {
        Row r;
        r.stamp = stamp;
        r.values.reserve(size_t(s->visible));
        // The row itself and eight bytes for each rowid; the values are added as they are read.
        // Two base tables thus add 16 bytes.
        qint64 held = qint64(sizeof(Row)) + qint64(s->bases.size()) * 8;
        for (int i = 0; i < s->visible; ++i) {
            r.values.push_back(st.column(i));
            held += HeldBytes(r.values.back());
        }
        // A file made to answer with endless rows is stopped while they are read.
        DrawRowBytes(held);
        // Where an outer join found no match the rowid column is NULL, which sqlite3_column_int64
        // returns as 0, the mark that reread(), Update() and Delete() test for.
        r.rowids.assign(s->bases.size(), 0);
        for (size_t b = 0; b < s->bases.size(); ++b)
            if (s->bases[b].ridColumn >= 0) r.rowids[b] = sqlite3_column_int64(h, s->bases[b].ridColumn);
        // Only the first row is used to guess types, so a column that is Null there becomes text
        // even if numbers follow. Without rows, every untyped column is set to text below.
        if (!guessed) {
            for (int i = 0; i < s->visible; ++i) {
                ColumnInfo& c = s->cols[size_t(i)];
                if (!c.typed) {
                    c.desc.type = GuessType(r.values[size_t(i)]);
                    c.desc.size = DefaultSize(c.desc.type);
                    c.desc.allowZeroLength = true;
                }
            }
            guessed = true;
        }
        s->rows.push_back(std::move(r));
    }
    if (!guessed)
        for (int i = 0; i < s->visible; ++i)
            if (!s->cols[size_t(i)].typed) s->cols[size_t(i)].desc.type = dbText;
    s->originalSize = s->rows.size();
    set = s;
    visited = 0;
    cancelEdit();
    // A recordset opens on its first row with visited at 1, so RecordCount() of a non-empty
    // dynaset starts at 1. Without rows, bof and eof are both true.
    const long first = firstFrom(0, 1);
    if (first < 0) {
        cursor = -1;
        bof = eof = true;
    } else {
        cursor = first;
        bof = eof = false;
        visited = size_t(first) + 1;
    }
}

// ---- field access used by jet.cpp --------------------------------------------------------------

namespace detail {

Field MakeRecordsetField(const std::shared_ptr<RecordsetImpl>& rs, int column);

// The reference points into the row set, so it must not be kept across a load(), which may free
// that set.
const FieldSpec& RecordsetFieldSpec(const std::shared_ptr<RecordsetImpl>& rs, int column, QString* sourceTable) {
    const ColumnInfo& c = rs->set->cols[size_t(column)];
    if (sourceTable) *sourceTable = c.sourceTable;
    return c.desc;
}

// A value set in the pending edit comes first, then the column's default while a row is being
// added, then the stored value. Only the last needs a current row, so fields can be read after
// AddNew() on an empty recordset.
QVariant RecordsetFieldValue(const std::shared_ptr<RecordsetImpl>& rs, int column) {
    rs->check();
    const ColumnInfo& c = rs->set->cols[size_t(column)];
    if (rs->editMode != 0 && size_t(column) < rs->dirty.size() && rs->dirty[size_t(column)])
        return ValueForType(c.desc.type, rs->edit[size_t(column)]);
    // The default is only shown, not marked dirty: Update() leaves the column out of its INSERT
    // and the table fills it in.
    if (rs->editMode == 2) return ValueForType(c.desc.type, DefaultValueFromSql(c.desc.defaultSql));
    rs->requireCurrent();
    return ValueForType(c.desc.type, rs->set->rows[size_t(rs->cursor)].values[size_t(column)]);
}

void RecordsetSetFieldValue(const std::shared_ptr<RecordsetImpl>& rs, int column, const QVariant& value) {
    rs->check();
    if (rs->editMode == 0) Fail(errUpdateWithoutEdit);
    const ColumnInfo& c = rs->set->cols[size_t(column)];
    // An expression has no column to write to and gives 3164; a real column without a writable
    // base table gives errReadOnly.
    if (c.base < 0) Fail(c.originColumn.isEmpty() ? 3164 : errReadOnly);
    // A copy under the column's own name in its table, since the recordset's name may be
    // "Table.Field". The value is coerced before the dirty flag is set, so a throw leaves the
    // field as it was.
    FieldSpec desc = c.desc;
    desc.name = c.originColumn;
    rs->edit[size_t(column)] = CoerceForField(desc, value);
    rs->dirty[size_t(column)] = true;
}

}  // namespace detail

// ---- opening -----------------------------------------------------------------------------------

Recordset Database::OpenRecordset(const QString& source, int type, int options) {
    return OpenRecordset(source, Params(), type, options);
}

// Takes SQL, the name of a table or link, or the name of a saved query, and turns each into a
// SELECT. It then adds the rowids of the tables that can be written, which is what makes the
// recordset updatable, and runs it through load().
Recordset Database::OpenRecordset(const QString& source, const Params& params, int type, int options) {
    if (!d_) Fail(errObjectInvalid);
    d_->check();
    FailIfWorkBoundSpent();
    const QString src = source.trimmed();
    static const QRegularExpression wordEnd("[\\s(]");  // compiled once: every recordset opened comes here
    // Splitting at a parenthesis too finds the word in "SELECT(1)". A source that starts with a
    // parenthesis has an empty first word, hence the second test below.
    const QString firstWord = src.section(wordEnd, 0, 0).toUpper();
    QString jetSql;
    bool isTable = false;
    if (firstWord == "SELECT" || src.startsWith('(')) {
        jetSql = src;
    } else {
        QString name = src;
        if (name.startsWith('[') && name.endsWith(']')) name = name.mid(1, name.size() - 2);
        if (name.endsWith(';')) name.chop(1);
        // Tables and links are looked up before saved queries, so a table wins over a query of the
        // same name.
        if (d_->findLink(name) || d_->hasLocalTable(name)) {
            jetSql = "SELECT * FROM [" + name + "]";
            isTable = d_->hasLocalTable(name);
        } else if (auto q = d_->querySql(name)) {
            jetSql = *q;
        } else if (src.contains(' ')) {
            jetSql = src;  // some other statement: reported below
        } else {
            Fail(errCannotFindTable, name);
        }
    }
    const Translation t = Translate(jetSql, d_->resolver());
    if (t.kind != Translation::Select) Fail(errInvalidOperation);
    // The table type, with SetIndex and Seek, is kept only for a local table opened by its name;
    // links, queries and SQL text become dynasets.
    if (type == dbOpenTable && !isTable) type = dbOpenDynaset;

    auto r = std::make_shared<RecordsetImpl>();
    r->db = d_;
    r->source = source;
    r->params = params;
    r->type = type;
    r->options = options;
    const bool wantWrite = type != dbOpenSnapshot && type != dbOpenForwardOnly && !(options & dbReadOnly) && !d_->readOnly;
    QStringList ridCols;
    // A row of a DISTINCT, grouped or compound query does not stand for one record of a table, so
    // no rowids are asked for and the recordset is read-only.
    if (wantWrite && !t.distinct && !t.grouped && !t.compound) {
        QSet<QString> seen;
        QSet<QString> twice;
        for (const SourceTable& s : t.tables) {
            if (s.kind != Resolved::Local) continue;
            // load() matches columns to base tables by table name, so it could not tell two uses
            // of one table apart. With Employees AS e joined to Employees AS m, neither gets a
            // rowid column and both stay read-only. Nested tables count here, though they get no
            // rowid themselves.
            const QString key = d_->localTableName(s.name).toLower();
            if (seen.contains(key)) twice.insert(key);
            seen.insert(key);
        }
        for (const SourceTable& s : t.tables) {
            if (s.kind != Resolved::Local || s.nested) continue;
            const QString stored = d_->localTableName(s.name);
            if (twice.contains(stored.toLower())) continue;
            // The number is taken before the push_back below, so it equals the index the table is
            // about to get in bases_.
            ridCols << QuoteName(s.alias) + ".rowid AS " + QuoteName("__jet_rid" + QString::number(r->bases_.size()));
            r->bases_.push_back({stored, s.alias});
        }
    }
    r->updatable = !r->bases_.empty();
    QString order = t.orderBy;
    // A plain query of one table without an order is read by rowid, so that rows keep the same
    // order from one run to the next.
    if (order.isEmpty() && t.tables.size() == 1 && !t.grouped && !t.compound &&
        (t.tables[0].kind == Resolved::Local || t.tables[0].kind == Resolved::Link) && !t.distinct)
        order = " ORDER BY " + QuoteName(t.tables[0].alias) + ".rowid";
    // For the table Orders this gives the select head, then Orders.rowid AS __jet_rid0, then the
    // FROM part, then ORDER BY Orders.rowid. The rowids must follow the query's own columns
    // because load() cuts the visible ones off at the first of them.
    r->sql = t.selectHead + (ridCols.isEmpty() ? QString() : ", " + ridCols.join(", ")) + t.fromAndRest + order + t.limit;
    r->load();
    return Recordset(r);
}

// ---- Recordset ---------------------------------------------------------------------------------

namespace {
// The gate for most public methods: it fails for a Recordset without an object, a closed one, or
// one whose database is closed.
RecordsetImpl& Live(const std::shared_ptr<RecordsetImpl>& d) {
    if (!d) Fail(errObjectInvalid);
    d->check();
    return *d;
}
}  // namespace

int Recordset::Type() const { return Live(d_).type; }
bool Recordset::Updatable() const { return Live(d_).updatable; }
bool Recordset::BOF() const { return Live(d_).bof; }
bool Recordset::AtEOF() const { return Live(d_).eof; }

// A table gives the exact number; other types count only rows reached so far and rows added, as
// DAO does. With 100 rows a fresh dynaset says 1, after AddNew and Update 2, and after MoveLast
// 101. Deleted rows are left out.
long Recordset::RecordCount() const {
    const RecordsetImpl& r = Live(d_);
    const RowSet& s = *r.set;
    long count = 0;
    const bool exact = r.type == dbOpenTable;
    for (size_t k = 0; k < s.rows.size(); ++k)
        if (!s.rows[k].deleted && (exact || k < r.visited || k >= s.originalSize)) ++count;
    return count;
}

// Counts from zero over live rows only: on index 3 with row 1 deleted the position is 2. Gives -1
// without a current row or on a deleted one.
long Recordset::AbsolutePosition() const {
    const RecordsetImpl& r = Live(d_);
    if (!r.hasCurrent() || r.set->rows[size_t(r.cursor)].deleted) return -1;
    long pos = 0;
    for (long k = 0; k < r.cursor; ++k)
        if (!r.set->rows[size_t(k)].deleted) ++pos;
    return pos;
}

// The reverse of AbsolutePosition(). A negative position or one past the last live row matches
// nothing and ends in 3001, with the cursor where it was.
void Recordset::SetAbsolutePosition(long position) {
    RecordsetImpl& r = Live(d_);
    long pos = 0;
    for (long k = 0; k < r.size(); ++k) {
        if (r.set->rows[size_t(k)].deleted) continue;
        if (pos == position) {
            r.land(k);
            return;
        }
        ++pos;
    }
    Fail(3001);
}

void Recordset::MoveFirst() {
    RecordsetImpl& r = Live(d_);
    const long k = r.firstFrom(0, 1);
    if (k < 0) Fail(errNoCurrentRecord);
    r.land(k);
}

void Recordset::MoveLast() {
    RecordsetImpl& r = Live(d_);
    if (r.type == dbOpenForwardOnly) Fail(errCannotUpdate);
    const long k = r.firstFrom(r.size() - 1, -1);
    if (k < 0) Fail(errNoCurrentRecord);
    r.visited = r.set->rows.size();
    r.land(k);
}

// Stepping off the last row is no error and sets eof; only a further MoveNext from there fails.
// From before the first row the cursor is -1, so the search starts at 0.
void Recordset::MoveNext() {
    RecordsetImpl& r = Live(d_);
    if (r.eof) Fail(errNoCurrentRecord);
    const long k = r.firstFrom(r.cursor + 1, 1);
    if (k < 0) r.toEnd();
    else r.land(k);
}

void Recordset::MovePrevious() {
    RecordsetImpl& r = Live(d_);
    if (r.type == dbOpenForwardOnly) Fail(errCannotUpdate);
    if (r.bof) Fail(errNoCurrentRecord);
    // At the end of five rows the cursor is 5, so the search starts at index 4, the last row.
    const long k = r.firstFrom(std::min(r.cursor, r.size()) - 1, -1);
    if (k < 0) r.toStart();
    else r.land(k);
}

// Counts live rows only: from index 2 with row 4 deleted, Move(3) passes 3 and 5 and lands on 6.
// Running off either end sets eof or bof without an error. Rows passed over are not re-read.
// Move(0) only checks that there is a current row.
void Recordset::Move(long rows) {
    RecordsetImpl& r = Live(d_);
    if (rows == 0) {
        r.requireCurrent();
        return;
    }
    if ((rows > 0 && r.eof) || (rows < 0 && r.bof)) Fail(errNoCurrentRecord);
    long k = r.cursor;
    const int step = rows > 0 ? 1 : -1;
    for (long left = std::labs(rows); left > 0; --left) {
        k = r.firstFrom(k + step, step);
        if (k < 0) {
            if (step > 0) r.toEnd();
            else r.toStart();
            return;
        }
    }
    r.land(k);
}

int Recordset::FieldCount() const { return Live(d_).set->visible; }

Field Recordset::Fields(const QString& name) const {
    RecordsetImpl& r = Live(d_);
    const int k = FindColumn(*r.set, name.trimmed());
    if (k < 0) Fail(errItemNotFound);
    return MakeRecordsetField(d_, k);
}

Field Recordset::Fields(int index) const {
    RecordsetImpl& r = Live(d_);
    // The bound is the visible count, which keeps the rowid columns out of reach.
    if (index < 0 || index >= r.set->visible) Fail(errItemNotFound);
    return MakeRecordsetField(d_, index);
}

QStringList Recordset::FieldNames() const {
    RecordsetImpl& r = Live(d_);
    QStringList out;
    for (int k = 0; k < r.set->visible; ++k) out << r.set->cols[size_t(k)].name;
    return out;
}

// Only opens an empty edit buffer; the cursor stays, and the row joins the set when Update()
// succeeds. An edit already open is dropped.
void Recordset::AddNew() {
    RecordsetImpl& r = Live(d_);
    if (!r.updatable) Fail(errReadOnly);
    r.cancelEdit();
    r.editMode = 2;
    r.edit.assign(size_t(r.set->visible), QVariant());
    r.dirty.assign(size_t(r.set->visible), false);
}

void Recordset::Edit() {
    RecordsetImpl& r = Live(d_);
    if (!r.updatable) Fail(errReadOnly);
    // Checked twice because the re-read between may find the record gone and flag the row; the
    // second check then raises 3167 instead of opening an edit on it.
    r.requireCurrent();
    r.reread(r.cursor);
    r.requireCurrent();
    r.editMode = 1;
    r.edit.assign(size_t(r.set->visible), QVariant());
    r.dirty.assign(size_t(r.set->visible), false);
}

void Recordset::CancelUpdate() {
    RecordsetImpl& r = Live(d_);
    if (r.editMode == 0) Fail(errUpdateWithoutEdit);
    r.cancelEdit();
}

bool Recordset::IsGone() const noexcept {
    if (IsNothing()) return true;
    // AtEOF() is called only for the checks in Live(), which throw for a closed recordset.
    // Parent() makes no such check, so the database is asked separately.
    try {
        (void)AtEOF();
        return !Parent().IsOpen();
    } catch (const vb::Error&) {
        return true;
    }
}

// Can be called in any state: the error a closed recordset raises is dropped, as Close() has
// already thrown its edit away.
void Recordset::CancelPendingEdit() noexcept {
    if (IsNothing()) return;
    try {
        if (EditMode() != 0) CancelUpdate();
    } catch (const vb::Error&) {
    }
}

// Writes the dirty fields to their own tables, with one INSERT or UPDATE per table inside a
// savepoint, so a row of a join is saved as a whole or not at all. On failure the edit stays open,
// and the caller may correct a field and call Update() again or cancel.
void Recordset::Update() {
    RecordsetImpl& r = Live(d_);
    if (r.editMode == 0) Fail(errUpdateWithoutEdit);
    RowSet& s = *r.set;
    sqlite3* db = r.db->db;
    // Columns to write, by base table.
    std::vector<std::vector<int>> byBase(s.bases.size());
    for (int c = 0; c < s.visible; ++c)
        if (r.dirty[size_t(c)] && s.cols[size_t(c)].base >= 0) byBase[size_t(s.cols[size_t(c)].base)].push_back(c);
    bool any = false;
    for (auto& v : byBase) any = any || !v.empty();

    auto exec = [&](const QString& sql) {
        char* err = nullptr;
        int rc = SQLITE_OK;
        {
            InEngine engine;
            rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err);
        }
        if (err) sqlite3_free(err);
        if (rc != SQLITE_OK) FailFromSqlite(db, rc, sql);
    };
    // A savepoint, unlike BEGIN, also works when a transaction is already open, and then becomes
    // part of it.
    exec("SAVEPOINT jet_update");
    long index = r.cursor;
    try {
        if (r.editMode == 2) {
            Row row;
            row.values.assign(size_t(s.visible), QVariant());
            row.rowids.assign(s.bases.size(), 0);
            for (size_t b = 0; b < s.bases.size(); ++b) {
                // Tables without a set field get no record. If nothing was set at all, the first
                // table alone gets one, made of its defaults.
                if (byBase[b].empty() && (any || b > 0)) continue;
                QStringList names;
                QStringList marks;
                QVariantList values;
                for (int c : byBase[b]) {
                    names << QuoteName(s.cols[size_t(c)].originColumn);
                    // The mark is numbered before the value is added, hence the plus one; the
                    // UPDATE below adds the value first and uses the size as it is.
                    marks << "?" + QString::number(values.size() + 1);
                    values << r.edit[size_t(c)];
                }
                const QString sql = "INSERT INTO main." + QuoteName(s.bases[b].name) +
                                    (names.isEmpty() ? QString(" DEFAULT VALUES")
                                                     : " (" + names.join(", ") + ") VALUES (" + marks.join(", ") + ")");
                Statement st(db, sql);
                st.bindAll(values);
                st.step();
                // Must be read before the next table's INSERT, which would replace it.
                row.rowids[b] = sqlite3_last_insert_rowid(db);
            }
            s.rows.push_back(std::move(row));
            index = long(s.rows.size()) - 1;
        } else {
            Row& row = s.rows[size_t(r.cursor)];
            for (size_t b = 0; b < s.bases.size(); ++b) {
                if (byBase[b].empty()) continue;
                // The unmatched side of an outer join has no record to update. Tables already
                // written in this call are undone by the rollback.
                if (row.rowids[b] == 0) Fail(errCannotUpdate);
                QStringList sets;
                QVariantList values;
                for (int c : byBase[b]) {
                    values << r.edit[size_t(c)];
                    sets << QuoteName(s.cols[size_t(c)].originColumn) + " = ?" + QString::number(values.size());
                }
                // The rowid takes the last mark: with two fields set they are ?1 and ?2 and the
                // rowid is ?3.
                values << row.rowids[b];
                Statement st(db, "UPDATE main." + QuoteName(s.bases[b].name) + " SET " + sets.join(", ") +
                                     " WHERE rowid = ?" + QString::number(values.size()));
                st.bindAll(values);
                st.step();
            }
        }
        exec("RELEASE jet_update");
    } catch (...) {
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so it is released as well.
        // The result is ignored so that the first error is the one passed on.
        sqlite3_exec(db, "ROLLBACK TO jet_update; RELEASE jet_update", nullptr, nullptr, nullptr);
        // If the row was already appended when the RELEASE failed, it is taken out again, since
        // its records no longer exist.
        if (r.editMode == 2 && index != r.cursor && index == long(s.rows.size()) - 1) s.rows.pop_back();
        throw;
    }
    const bool wasAdd = r.editMode == 2;
    r.cancelEdit();
    // Brings in what the table made of the write, such as defaults. A new row has stamp 0 and
    // empty values until this read.
    r.reread(index);
    // The cursor does not move to an added row; this bookmark is how the caller gets there.
    r.lastModified = MakeBookmark(s.generation, index);
    Q_UNUSED(wasAdd);  // the new row is at the end; the current row stays where it was
}

// Deletes from one table only: the first for which the row has a rowid. In a join the records of
// the other tables stay. The cursor remains on the flagged row, so field access fails with 3167
// until the caller moves, and MoveNext goes on from there.
void Recordset::Delete() {
    RecordsetImpl& r = Live(d_);
    if (!r.updatable) Fail(errReadOnly);
    r.requireCurrent();
    r.cancelEdit();
    RowSet& s = *r.set;
    Row& row = s.rows[size_t(r.cursor)];
    size_t b = 0;
    while (b < row.rowids.size() && row.rowids[b] == 0) ++b;
    if (b == row.rowids.size()) Fail(errCannotUpdate);
    Statement st(r.db->db, "DELETE FROM main." + QuoteName(s.bases[b].name) + " WHERE rowid = ?1");
    st.bind(1, row.rowids[b]);
    st.step();
    row.deleted = true;
    ++s.deletedCount;
}

int Recordset::EditMode() const { return Live(d_).editMode; }

// ---- Find --------------------------------------------------------------------------------------

namespace {

// Finds rows matching Jet criteria by evaluating them in SQLite over one row's values at a time.
class Matcher {
public:
    // Builds one statement that serves all rows. For a table Orders with Name and ID it reads
    // SELECT 1 FROM (SELECT ?1 COLLATE NOCASE AS Name, ?2 AS ID) AS Orders WHERE and the criteria,
    // so both Name and Orders.Name resolve.
    Matcher(RecordsetImpl& r, const QString& criteria) : r_(r) {
        // The criteria are translated as part of a whole SELECT, and the leading " WHERE " is then
        // cut off by its length.
        const Translation t = Translate("SELECT 1 WHERE " + criteria);
        const QString cond = t.fromAndRest.mid(QString(" WHERE ").size());
        std::map<QString, QStringList> groups;
        QStringList order;
        const RowSet& s = *r.set;
        for (int c = 0; c < s.visible; ++c) {
            const ColumnInfo& col = s.cols[size_t(c)];
            const QString g = col.group.isEmpty() ? QString("__jet_expr") : col.group;
            const QString name = col.originColumn.isEmpty() ? col.resultName : col.originColumn;
            if (!groups.count(g)) order << g;
            QString item = "?" + QString::number(c + 1);
            // A parameter has no collation of its own, so without this text would be compared with
            // regard to case.
            if (col.desc.type == dbText || col.desc.type == dbMemo) item += " COLLATE NOCASE";
            groups[g] << item + " AS " + QuoteName(name);
            // A column renamed in the query can be named in criteria by its new name too. Names
            // with a dot are left out, as the group already covers them.
            if (col.name != name && col.name.indexOf('.') < 0) {
                groups[g] << "?" + QString::number(c + 1) + (col.desc.type == dbText ? " COLLATE NOCASE" : "") +
                                 " AS " + QuoteName(col.name);
            }
        }
        QStringList from;
        for (const QString& g : order) from << "(SELECT " + groups[g].join(", ") + ") AS " + QuoteName(g);
        try {
            stmt_ = std::make_unique<Statement>(r.db->db, "SELECT 1" + (from.isEmpty() ? QString() : " FROM " + from.join(", ")) +
                                                              " WHERE " + cond);
        } catch (const jet::Error& e) {
            // A name the recordset does not have.
            if (e.Number() == 3061) Fail(3070, criteria);
            throw;
        }
    }
    // The deleted flag is tested again after the re-read, which may have set it. Values are bound
    // by position, matching the ?1, ?2 numbering of the constructor.
    bool matches(long index) {
        const Row& row = r_.set->rows[size_t(index)];
        if (row.deleted) return false;
        if (r_.type != dbOpenSnapshot) r_.reread(index);
        if (row.deleted) return false;
        stmt_->reset();
        for (size_t c = 0; c < row.values.size(); ++c) stmt_->bind(int(c) + 1, row.values[c]);
        const bool hit = stmt_->step();
        stmt_->reset();
        return hit;
    }

private:
    RecordsetImpl& r_;
    std::unique_ptr<Statement> stmt_;
};

// Without a match only noMatch changes: the cursor and an open edit stay. A start outside the rows
// tries none of them, but the criteria are still compiled, so a wrong name is reported on an empty
// recordset too.
void Find(RecordsetImpl& r, const QString& criteria, long start, int step) {
    if (r.type == dbOpenForwardOnly) Fail(errCannotUpdate);
    Matcher m(r, criteria);
    for (long k = start; k >= 0 && k < r.size(); k += step) {
        if (m.matches(k)) {
            r.noMatch = false;
            r.land(k);
            return;
        }
    }
    r.noMatch = true;
}

}  // namespace

void Recordset::FindFirst(const QString& criteria) { Find(Live(d_), criteria, 0, 1); }
void Recordset::FindLast(const QString& criteria) {
    RecordsetImpl& r = Live(d_);
    // Searching from the end counts as having seen all rows, so RecordCount() is complete even
    // when nothing matches.
    r.visited = r.set->rows.size();
    Find(r, criteria, r.size() - 1, -1);
}
void Recordset::FindNext(const QString& criteria) {
    RecordsetImpl& r = Live(d_);
    // At the end the start lies past the last row, so nothing is found and noMatch is set.
    Find(r, criteria, r.bof ? 0 : r.cursor + 1, 1);
}
void Recordset::FindPrevious(const QString& criteria) {
    RecordsetImpl& r = Live(d_);
    Find(r, criteria, r.eof ? r.size() - 1 : r.cursor - 1, -1);
}
bool Recordset::NoMatch() const { return Live(d_).noMatch; }

// ---- table-type Index and Seek -----------------------------------------------------------------

void Recordset::SetIndex(const QString& indexName) {
    RecordsetImpl& r = Live(d_);
    if (r.type != dbOpenTable) Fail(errCannotUpdate);
    const QString table = r.set->bases.empty() ? QString() : r.set->bases[0].name;
    TableDef td = Database(r.db).GetTableDef(table);
    QStringList fields;
    // "PrimaryKey" also finds the primary index when it is stored under another name.
    for (const Index& ix : td.Indexes())
        if (ix.Name.compare(indexName, Qt::CaseInsensitive) == 0 ||
            (indexName.compare("PrimaryKey", Qt::CaseInsensitive) == 0 && ix.Primary))
            fields = ix.Fields;
    if (fields.isEmpty()) Fail(3800, indexName);
    QStringList order;
    for (const QString& f : fields) order << QuoteName(f);
    r.indexFields = fields;
    // Cuts off the order in force, the rowid order or that of an earlier index, and puts the index
    // fields in its place. The rowid at the end gives rows with equal keys a fixed order.
    const int at = r.sql.lastIndexOf(" ORDER BY ");
    r.sql = (at >= 0 ? r.sql.left(at) : r.sql) + " ORDER BY " + order.join(", ") + ", rowid";
    // A new row set: the cursor goes to the first row in index order, earlier bookmarks no longer
    // fit, and clones keep the old rows and order.
    r.load();
}

// Walks the rows in index order and lands on the first that satisfies the comparison. Rows are
// compared by the values held in the set; only the one landed on is re-read.
void Recordset::Seek(const QString& comparison, const QVariantList& keys) {
    RecordsetImpl& r = Live(d_);
    if (r.type != dbOpenTable) Fail(errCannotUpdate);
    if (r.indexFields.isEmpty()) Fail(3019);
    const QString op = comparison.trimmed();
    std::vector<int> cols;
    // Fewer keys than index fields are allowed; then only the leading fields are compared.
    for (int k = 0; k < r.indexFields.size() && k < keys.size(); ++k) {
        const int c = FindColumn(*r.set, r.indexFields[k]);
        if (c < 0) Fail(errItemNotFound);
        cols.push_back(c);
    }
    // Field by field, and the first difference decides. Text is compared without regard to case:
    // the row (Smith, 5) against the keys (smith, 7) is equal in the first field and smaller in
    // the second, so the result is -1.
    auto compare = [&](const Row& row) {
        for (size_t k = 0; k < cols.size(); ++k) {
            const QVariant a = ValueForType(r.set->cols[size_t(cols[k])].desc.type, row.values[size_t(cols[k])]);
            const QVariant& b = keys[int(k)];
            const QPartialOrdering o = QVariant::compare(a, b);
            int c = 0;
            if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
                c = QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
            else if (o == QPartialOrdering::Less) c = -1;
            else if (o == QPartialOrdering::Greater) c = 1;
            if (c != 0) return c;
        }
        return 0;
    };
    auto ok = [&](int c) {
        if (op == "=") return c == 0;
        if (op == ">=") return c >= 0;
        if (op == ">") return c > 0;
        if (op == "<=") return c <= 0;
        if (op == "<") return c < 0;
        Fail(3001);
    };
    // For "less than" the wanted row is the nearest one below the key, so the walk starts at the
    // end. With 10, 20 and 30, "<" 25 lands on 20 and ">=" 25 on 30.
    const bool backwards = op == "<" || op == "<=";
    for (long k = backwards ? r.size() - 1 : 0; k >= 0 && k < r.size(); k += backwards ? -1 : 1) {
        const Row& row = r.set->rows[size_t(k)];
        if (row.deleted) continue;
        if (ok(compare(row))) {
            r.noMatch = false;
            r.land(k);
            return;
        }
    }
    r.noMatch = true;
    // Unlike Find, a failed Seek gives up the current row and any open edit.
    r.toEnd();
}

// ---- bookmarks, clones, requery ----------------------------------------------------------------

Bookmark Recordset::GetBookmark() const {
    RecordsetImpl& r = Live(d_);
    // A row being added has no index until Update() has stored it.
    if (r.editMode == 2 || !r.hasCurrent()) Fail(errNoCurrentRecord);
    return MakeBookmark(r.set->generation, r.cursor);
}

void Recordset::SetBookmark(const Bookmark& bookmark) {
    RecordsetImpl& r = Live(d_);
    const long k = BookmarkIndex(r, bookmark);
    if (r.set->rows[size_t(k)].deleted) Fail(3167);
    r.land(k);
}

Bookmark Recordset::LastModified() const {
    RecordsetImpl& r = Live(d_);
    if (r.lastModified.isEmpty()) Fail(errNoCurrentRecord);
    return r.lastModified;
}

// The clone shares the rows, so bookmarks can be exchanged and changes show in both, but it has
// its own cursor, edit and visited count. It starts on the first live row, not on that of the
// original.
Recordset Recordset::Clone() const {
    RecordsetImpl& r = Live(d_);
    auto c = std::make_shared<RecordsetImpl>();
    c->db = r.db;
    c->set = r.set;
    c->source = r.source;
    c->sql = r.sql;
    c->params = r.params;
    c->type = r.type;
    c->options = r.options;
    c->updatable = r.updatable;
    c->bases_ = r.bases_;
    c->indexFields = r.indexFields;
    const long first = c->firstFrom(0, 1);
    if (first < 0) {
        c->cursor = -1;
        c->bof = c->eof = true;
    } else {
        c->cursor = first;
        c->bof = c->eof = false;
        c->visited = size_t(first) + 1;
    }
    return Recordset(c);
}

// Runs the same statement with the same parameters again. Bookmarks taken before belong to the old
// generation and fail with 3159, which is why lastModified is cleared.
void Recordset::Requery() {
    RecordsetImpl& r = Live(d_);
    r.load();
    r.noMatch = false;
    r.lastModified.clear();
}

// Does not go through Live(), so closing twice, or after the database was closed, is no error.
// Clones have their own closed flag and stay usable.
void Recordset::Close() {
    if (!d_) Fail(errObjectInvalid);
    d_->closed = true;
    d_->cancelEdit();
}

// Source() and Parent() skip the check for a closed recordset; IsGone() relies on that for
// Parent().
QString Recordset::Source() const { return d_ ? d_->source : QString(); }
Database Recordset::Parent() const { return d_ ? Database(d_->db) : Database(); }

}  // namespace jet
