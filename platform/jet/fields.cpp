// Field types kept in the file, value coercion, statements and the engine's error texts.
//
// A table's Jet field types live in the declared column types of its SQLite table, so the file
// describes itself and every schema change (drop column, drop table, compaction) carries them:
//   Boolean "BOOLEAN INTEGER"   Byte "BYTE INTEGER"     Integer "SHORT INTEGER"  Long "LONG INTEGER"
//   Single  "SINGLE REAL"       Double "DOUBLE REAL"    Currency "CURRENCY REAL" Date "DATETIME TEXT"
//   Text(n) "TEXT(n)", or "TEXT ALLOWZEROLENGTH(n)" when zero-length strings are allowed
//   Memo    "MEMO TEXT", or "MEMO ALLOWZEROLENGTH TEXT"           LongBinary "LONGBINARY BLOB"
// Required is NOT NULL; the default value is the column's DEFAULT. The ranges of Byte, Integer and
// Long, the size of a Text and the zero-length rule are CHECK constraints named "jetNNNN_<field>"
// after the Jet error they raise, so a failure from any statement maps back to that error.
#include "platform/jet/jet_internal.h"
#include "platform/filenames.h"
#include "platform/textcap.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cmath>
#include <cerrno>
#include <sqlite3.h>

namespace jet::detail {

// Picks the message for an error number and puts arg in its %1. A text without %1 ignores arg.
// With a null arg, a number above 3500 fills the gap with itself, so an unlisted one still shows
// which error it was; at 3500 or below the gap is left empty.
QString ErrorText(int number, const QString& arg) {
    QString text;
    switch (number) {
    case 3003: text = "Could not start transaction; too many transactions already nested."; break;
    case 3125: text = "'%1' is not a valid name."; break;
    case 3170: text = "Could not find installable ISAM."; break;
    case 3264: text = "No field defined--cannot append TableDef or Index."; break;
    case 3010: text = "Table '%1' already exists."; break;
    case errObjectExists: text = "Object '%1' already exists."; break;
    case errUpdateWithoutEdit: text = "Update or CancelUpdate without AddNew or Edit."; break;
    case errNoCurrentRecord: text = "No current record."; break;
    case errDuplicateKey:
        text = "The changes you requested to the table were not successful because they would create duplicate "
               "values in the index, primary key, or relationship.";
        break;
    case errFileNotFound: text = "Could not find file '%1'."; break;
    case errReadOnly: text = "Cannot update. Database or object is read-only."; break;
    case errNoTransaction:
        text = "You tried to commit or rollback a transaction without first beginning a transaction.";
        break;
    case 3035: text = "System resource exceeded."; break;
    case 3043: text = "Disk or network error."; break;
    case errInvalidPath: text = "'%1' is not a valid path."; break;
    case errFileInUse: text = "Could not use '%1'; file already in use."; break;
    case errNotADatabase:
        text = "Cannot open database '%1'. It may not be a database that your application recognizes, or the file "
               "may be corrupt.";
        break;
    case errCannotOpenFile: text = "The database engine cannot open or write the file '%1'."; break;
    case 3061: text = "Too few parameters. Expected %1."; break;
    case 3065: text = "Cannot execute a select query."; break;
    case errSyntax: text = "Syntax error in query expression '%1'."; break;
    case errCannotFindTable:
        text = "The database engine cannot find the input table or query '%1'. Make sure it exists and that its "
               "name is spelled correctly.";
        break;
    case 3070: text = "The database engine does not recognize '%1' as a valid field name or expression."; break;
    case 3079: text = "The specified field '%1' could refer to more than one table listed in the FROM clause of your SQL statement."; break;
    case 3085: text = "Undefined function '%1' in expression."; break;
    case errSyntaxInStatement: text = "Syntax error in statement '%1'."; break;
    case errFieldTooSmall:
        text = "The field is too small to accept the amount of data you attempted to add. Try inserting or pasting "
               "less data.";
        break;
    case 3159: text = "Not a valid bookmark."; break;
    case 3164: text = "Field cannot be updated."; break;
    case errInvalidOperation: text = "Invalid operation."; break;
    case 3001: text = "Invalid argument."; break;
    case 3800: text = "'%1' is not an index in this table."; break;
    case 3019: text = "Operation invalid without a current index."; break;
    case 3167: text = "Record is deleted."; break;
    case 3204: text = "Database already exists."; break;
    case 3218: text = "Could not update; currently locked."; break;
    case errCannotUpdate: text = "Operation is not supported for this type of object."; break;
    case errItemNotFound: text = "Item not found in this collection."; break;
    case 3280: text = "Can't delete a field that is part of an index or is needed by the system."; break;
    case 3191: text = "Cannot define field '%1' more than once."; break;
    case 3292: text = "Syntax error in field definition."; break;
    case errRequiredNull:
        text = "The field '%1' cannot contain a Null value because the Required property for this field is set to "
               "True. Enter a value in this field.";
        break;
    case errZeroLength: text = "Field '%1' cannot be a zero-length string."; break;
    case errNumericOverflow: text = "Numeric field overflow."; break;
    case 3375: text = "Table already has an index named '%1'."; break;
    case 3376: text = "Table '%1' does not exist."; break;
    case errObjectInvalid: text = "Object invalid or no longer set."; break;
    case errDataTypeMismatch: text = "Data type mismatch in criteria expression."; break;
    case errQueryTooComplex: text = "Query is too complex."; break;
    case errTooLongToRead: text = "The file takes too long to read: it may be damaged or made to hang the program."; break;
    case errTooManyTables: text = "Can't open any more tables."; break;
    default: text = "Reserved error (%1); there is no message for this error."; break;
    }
    if (text.contains("%1")) text = text.arg(arg.isNull() && number > 3500 ? QString::number(number) : arg);
    return text;
}

// Always throws. FailFromSqlite counts on this: several of its cases end in a Fail with no break,
// and would run into the next case if it returned.
void Fail(int number, const QString& arg) { throw jet::Error(number, ErrorText(number, arg)); }

// Gives the field whose Byte, Integer or Long range the last statement on db broke, or a null
// string for any other outcome. It reads the connection's latest error, so it has to be called
// before anything else runs on db. All text after the first colon is taken, so a field name
// holding a colon stays whole.
QString FailedRangeField(sqlite3* db) {
    if (sqlite3_extended_errcode(db) != SQLITE_CONSTRAINT_CHECK) return QString();
    const QString name = QString::fromUtf8(sqlite3_errmsg(db)).section(':', 1).trimmed();
    const QString prefix = QString("jet%1_").arg(errNumericOverflow);
    return name.startsWith(prefix) ? name.mid(prefix.size()) : QString();
}

// Turns an SQLite failure into a jet::Error and never returns; every path ends in a throw. The
// message and extended code are read first, since they describe only the connection's latest call.
// Constraints are tried first, then the primary result code, and last the wording of the message,
// because SQLite reports a missing table or column as a plain error. The context is the
// statement's text, or empty when there is none.
void FailFromSqlite(sqlite3* db, int rc, const QString& context) {
    const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
    const int ext = sqlite3_extended_errcode(db);
    const int primary = rc & 0xff;
    if (primary == SQLITE_CONSTRAINT || (ext & 0xff) == SQLITE_CONSTRAINT) {
        if (ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY) Fail(errDuplicateKey);
        // SQLite names the column with its table here, so the error text shows "People.Name"
        // rather than "Name".
        if (ext == SQLITE_CONSTRAINT_NOTNULL) Fail(errRequiredNull, msg.section(':', 1).trimmed());
        if (ext == SQLITE_CONSTRAINT_CHECK) {
            const QString name = msg.section(':', 1).trimmed();
            // Takes apart a name made by ColumnSql: "jet", four digits, an underscore, then the
            // field. For "jet1234_Age" the digits at 3 to 6 give error 1234 and the text from 8
            // gives "Age". A CHECK named in another way, as in a table made elsewhere, becomes a
            // reserved error carrying SQLite's own message.
            if (name.startsWith("jet") && name.size() > 8 && name[7] == '_') {
                const int number = name.mid(3, 4).toInt();
                Fail(number, name.mid(8));
            }
        }
        Fail(errReservedError, msg);
    }
    switch (primary) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: Fail(errNotADatabase, context);
    case SQLITE_READONLY: Fail(errReadOnly);
    case SQLITE_BUSY:
    case SQLITE_LOCKED: Fail(3218);
    // The file is the database's (a statement's text is no file name), with the system's reason.
    case SQLITE_CANTOPEN: {
        // The file name is empty for a database in memory, and there may be no handle at all when
        // opening failed, so both are tested before the name is used.
        const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
        const QString name = file && *file ? filenames::FromNative(QByteArray(file)) : QStringLiteral("(a database in memory)");
        throw jet::Error(errCannotOpenFile, ErrorText(errCannotOpenFile, name), db ? sqlite3_system_errno(db) : 0);
    }
    // A full disk and a failing one say what the system said, for the caller to tell.
    case SQLITE_FULL: throw jet::Error(3035, ErrorText(3035), ENOSPC);
    case SQLITE_NOMEM: Fail(3035);
    // A value longer than the engine takes (a statement too long fails where it is read, below).
    case SQLITE_TOOBIG: Fail(errFieldTooSmall);
    // Stopped by the running WorkBound.
    case SQLITE_INTERRUPT:
        // An interrupt with the bound not spent matches none of the message tests below and ends
        // as a reserved error.
        if (WorkBoundSpent()) Fail(errTooLongToRead);
        break;
    case SQLITE_IOERR: throw jet::Error(3043, ErrorText(3043), sqlite3_system_errno(db));
    default: break;
    }
    // The message may carry the schema: "no such table: main.Orders" is cut to "main.Orders" and
    // then to "Orders".
    if (msg.startsWith("no such table: ")) Fail(errCannotFindTable, msg.mid(15).section('.', -1));
    // Views are off: to the layer a file's view is no table at all.
    if (msg.startsWith("access to view \"")) Fail(errCannotFindTable, msg.section('"', 1, -2));
    // In Jet a name that is no field counts as a parameter with no value, so an unknown column Foo
    // reads "Too few parameters. Expected 1 (Foo)."
    if (msg.startsWith("no such column: ")) Fail(3061, "1 (" + msg.mid(16) + ")");
    if (msg.startsWith("no such index: ")) Fail(errItemNotFound);
    if (msg.startsWith("ambiguous column name: ")) Fail(3079, msg.mid(23));
    if (msg.startsWith("duplicate column name: ")) Fail(3191, msg.mid(23));
    if (msg.contains("already exists")) {
        // The name is the second word of "index X already exists" or "table X already exists"; the
        // first word tells which error applies.
        if (msg.startsWith("index")) Fail(3375, msg.section(' ', 1, 1));
        Fail(3010, msg.section(' ', 1, 1));
    }
    if (msg.contains("syntax error") || msg.contains("incomplete input")) Fail(errSyntaxInStatement, context);
    if (msg.startsWith("cannot drop") && msg.contains("column")) Fail(3280);
    // Dropping a column that a trigger or an index still names fails with these messages when
    // SQLite checks the schema again, so they mean the same as a refused drop.
    if (msg.startsWith("error in trigger") || msg.startsWith("error in index")) Fail(3280);
    throw jet::Error(errReservedError, msg + (context.isEmpty() ? QString() : " (" + context + ")"));
}

// ---- statements ----------------------------------------------------------------------------

Statement::Statement(sqlite3* db, const QString& sql) : db_(db) { prepare(sql); }

// Takes a prepared statement for this text out of the connection's store, or prepares one. It is
// removed while in use, so a second Statement with the same text alive at the same time gets its
// own and the two don't disturb each other's rows. The destructor puts it back, so the connection
// has to outlive the Statement.
Statement::Statement(Connection& conn, const char* sql) : db_(conn.db), keptOn_(&conn), keptSql_(sql) {
    if (auto it = conn.kept.find(sql); it != conn.kept.end()) {
        stmt_ = it->second;
        conn.kept.erase(it);
        return;
    }
    prepare(QString::fromUtf8(sql));
}

// Compiles the text into stmt_, or throws with stmt_ left null. Only the first statement in the
// text is compiled: the pointer to the rest is not asked for.
void Statement::prepare(const QString& sql) {
    const QByteArray text = sql.toUtf8();
    int rc = SQLITE_OK;
    {
        // The block closes the InEngine scope before the result is looked at, so no error is
        // thrown from inside it.
        InEngine engine;
        rc = sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt_, nullptr);
    }
    if (rc != SQLITE_OK) {
        if (stmt_) sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        // At this point "too big" is about the statement's text, whereas FailFromSqlite would
        // report it as a value too long for its field.
        if ((rc & 0xff) == SQLITE_TOOBIG) Fail(errQueryTooComplex);
        FailFromSqlite(db_, rc, sql);
    }
    // SQLite succeeds with no statement when the text is empty or only a comment; stepping a null
    // statement would fail later and less clearly.
    if (!stmt_) Fail(errSyntaxInStatement, sql);
}

// Hands a kept statement back to its connection, or finalizes it. It is reset and its bindings
// cleared first, so that an idle statement neither holds a read open nor passes old values to its
// next user.
Statement::~Statement() {
    if (!stmt_) return;
    if (keptOn_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        // The insertion fails when another Statement with the same text was returned first; this
        // one is then surplus and is finalized below.
        if (keptOn_->kept.emplace(keptSql_, stmt_).second) return;
    }
    sqlite3_finalize(stmt_);
}

// Binds one value at a parameter index that starts at 1. Invalid and null variants become NULL,
// and a type not listed is bound as its text. Blobs and texts are passed as SQLITE_TRANSIENT
// because the byte arrays end with their block, before the statement runs.
void Statement::bind(int index, const QVariant& value) {
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(stmt_, index);
    } else {
        switch (value.typeId()) {
        // True is -1 in Jet and in the Boolean columns here, so binding 1 would make a comparison
        // with a stored true find nothing.
        case QMetaType::Bool: rc = sqlite3_bind_int(stmt_, index, value.toBool() ? -1 : 0); break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar: rc = sqlite3_bind_int64(stmt_, index, value.toLongLong()); break;
        case QMetaType::Double:
        case QMetaType::Float: rc = sqlite3_bind_double(stmt_, index, value.toDouble()); break;
        case QMetaType::QByteArray: {
            const QByteArray b = value.toByteArray();
            rc = sqlite3_bind_blob(stmt_, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDateTime:
        case QMetaType::QDate: {
            // The same fixed layout that CoerceForField writes and ValueForType reads. As text it
            // sorts in time order; a plain date gets midnight, and fractions of a second are
            // dropped.
            const QByteArray t = value.toDateTime().toString("yyyy-MM-dd HH:mm:ss").toUtf8();
            rc = sqlite3_bind_text(stmt_, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray t = value.toString().toUtf8();
            rc = sqlite3_bind_text(stmt_, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (rc != SQLITE_OK) FailFromSqlite(db_, rc);
}

// Binds the values in order. Too few raise 3061 with the number still lacking: three parameters
// and one value give "Expected 2". Values beyond the last parameter are ignored.
void Statement::bindAll(const QVariantList& values) {
    const int wanted = sqlite3_bind_parameter_count(stmt_);
    if (values.size() < wanted) Fail(3061, QString::number(wanted - values.size()));
    for (int k = 0; k < wanted; ++k) bind(k + 1, values[k]);
}

// Runs to the next row and returns SQLITE_ROW, SQLITE_DONE or a constraint code; every other
// failure throws. Constraint refusals are returned so that the caller can look at the connection's
// error, for instance with FailedRangeField, before deciding what to do.
int Statement::stepUnlessRefused() {
    LookAtWorkBound();
    // A statement is busy between its first row and its end, so an injected failure can strike
    // only at the start of a run, not between rows.
    if (!sqlite3_stmt_busy(stmt_)) {
        if (const int injected = InjectedFailure(db_, !sqlite3_stmt_readonly(stmt_))) FailFromSqlite(db_, injected);
    }
    int rc = SQLITE_OK;
    {
        InEngine engine;
        rc = sqlite3_step(stmt_);
    }
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) return rc;
    // Ends the failed run so the statement can be used again. SQLite keeps the failed step's code
    // and message on the connection through the reset, so they can still be read afterwards.
    sqlite3_reset(stmt_);
    if ((rc & 0xff) != SQLITE_CONSTRAINT) FailFromSqlite(db_, rc, QString::fromUtf8(sqlite3_sql(stmt_)));
    return rc;
}

// True while there is a row to read, false at the end. A constraint refusal throws here too, and
// since FailFromSqlite does not return, nothing follows it.
bool Statement::step() {
    const int rc = stepUnlessRefused();
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    FailFromSqlite(db_, rc, QString::fromUtf8(sqlite3_sql(stmt_)));
}

// Makes the statement ready for another run. The bindings go as well, so a parameter not bound
// again is NULL rather than its former value.
void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

// Reads column i, counted from 0, of the row that step just reached. The type is that of the
// stored value, not the declared one, as SQLite lets them differ; ValueForType settles that.
// Integers come as int when they fit, so 3000000000 comes as qlonglong, and NULL comes as an
// invalid QVariant.
QVariant Statement::column(int i) const {
    switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER: {
        const qlonglong v = sqlite3_column_int64(stmt_, i);
        if (v >= INT_MIN && v <= INT_MAX) return QVariant(int(v));
        return QVariant(v);
    }
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(stmt_, i));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i)),
                                          sqlite3_column_bytes(stmt_, i)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt_, i)), sqlite3_column_bytes(stmt_, i)));
    default: return QVariant();
    }
}

// ---- field types -----------------------------------------------------------------------------

int DefaultSize(int type) {
    // Sizes are in bytes except for Text, whose 255 counts characters. Memo, LongBinary and
    // unknown types have no fixed size and give 0.
    switch (type) {
    case dbBoolean:
    case dbByte: return 1;
    case dbInteger: return 2;
    case dbLong:
    case dbSingle: return 4;
    case dbDouble:
    case dbCurrency:
    case dbDate: return 8;
    case dbText: return 255;
    default: return 0;
    }
}

// The first word is what ParseDeclaredType recognizes; the last gives SQLite the column's
// affinity. Without TEXT, for example, DATETIME would have numeric affinity. A changed word has to
// be changed in both functions, and files already written keep the old one.
QString DeclaredType(const FieldSpec& f) {
    switch (f.type) {
    case dbBoolean: return "BOOLEAN INTEGER";
    case dbByte: return "BYTE INTEGER";
    case dbInteger: return "SHORT INTEGER";
    case dbLong: return "LONG INTEGER";
    case dbSingle: return "SINGLE REAL";
    case dbDouble: return "DOUBLE REAL";
    case dbCurrency: return "CURRENCY REAL";
    case dbDate: return "DATETIME TEXT";
    case dbMemo: return f.allowZeroLength ? "MEMO ALLOWZEROLENGTH TEXT" : "MEMO TEXT";
    case dbLongBinary: return "LONGBINARY BLOB";
    case dbText:
    default: {
        const int size = f.size > 0 ? f.size : 255;
        return (f.allowZeroLength ? "TEXT ALLOWZEROLENGTH(" : "TEXT(") + QString::number(size) + ")";
    }
    }
}

// Reads a declared type back into type, size, attributes and zero-length rule, leaving the rest of
// f alone. Common SQL names are taken too. "TEXT ALLOWZEROLENGTH(50)" gives a Text of 50 that
// allows empty strings; "VARCHAR(20)" falls to the last branch as a Text of 20 that allows them as
// well. No declared type at all gives a Text of 255.
void ParseDeclaredType(const QString& declared, FieldSpec& f) {
    const QString d = declared.trimmed().toUpper();
    QString words = d;
    int size = 0;
    const int paren = d.indexOf('(');
    if (paren >= 0) {
        words = d.left(paren).trimmed();
        static const QRegularExpression sizeEnd("[,)]");  // compiled once: every recordset reads its fields
        size = d.mid(paren + 1).section(sizeEnd, 0, 0).trimmed().toInt();
    }
    const QStringList w = words.split(' ', Qt::SkipEmptyParts);
    const QString first = w.value(0);
    f.allowZeroLength = w.contains("ALLOWZEROLENGTH");
    f.attributes = dbFixedField;
    if (first == "BOOLEAN" || first == "BIT") f.type = dbBoolean;
    else if (first == "BYTE" || first == "TINYINT") f.type = dbByte;
    else if (first == "SHORT" || first == "SMALLINT") f.type = dbInteger;
    else if (first == "LONG" || first == "INTEGER" || first == "INT" || first == "BIGINT") f.type = dbLong;
    else if (first == "SINGLE") f.type = dbSingle;
    else if (first == "DOUBLE" || first == "REAL" || first == "FLOAT" || first == "NUMERIC") f.type = dbDouble;
    else if (first == "CURRENCY") f.type = dbCurrency;
    else if (first == "DATETIME" || first == "DATE") f.type = dbDate;
    else if (first == "MEMO") f.type = dbMemo;
    else if (first == "LONGBINARY" || first == "BLOB") f.type = dbLongBinary;
    else {
        f.type = dbText;
        f.attributes = dbVariableField;
        // Tables made elsewhere: Text without a size holds what it is given.
        if (first != "TEXT" || paren < 0) f.allowZeroLength = true;
    }
    // A number in brackets counts only for Text: "NUMERIC(10,2)" reads 10 but keeps the 8 bytes of
    // a Double.
    f.size = f.type == dbText && size > 0 ? size : DefaultSize(f.type);
    if (f.type == dbMemo) f.attributes = dbVariableField;
}

// Turns a field's default value into the SQL literal that ColumnSql puts after DEFAULT; a null
// string means no default. A leading "=" and one pair of surrounding quotes are removed, so
// ="Open" on a Text becomes the quoted text Open, and =Yes on a Boolean becomes -1. Text that is
// no number raises a type mismatch on a numeric field.
QString DefaultLiteral(int type, const QVariant& value) {
    if (!value.isValid() || value.isNull()) return QString();
    QString text = value.typeId() == QMetaType::Bool ? QString::number(value.toBool() ? -1 : 0) : value.toString().trimmed();
    if (text.startsWith('=')) text = text.mid(1).trimmed();
    if (text.isEmpty()) return QString();  // an empty default means none
    // Comes after the test for empty text, so a pair of quotes with nothing between them gives a
    // Text an empty string as its default, while a blank gives none.
    if (text.size() >= 2 && ((text.startsWith('"') && text.endsWith('"')) || (text.startsWith('\'') && text.endsWith('\''))))
        text = text.mid(1, text.size() - 2);
    switch (type) {
    case dbText:
    case dbMemo:
    case dbDate: return QuoteText(text);
    case dbBoolean: {
        const QString up = text.toUpper();
        if (up == "TRUE" || up == "YES" || up == "ON") return "-1";
        if (up == "FALSE" || up == "NO" || up == "OFF") return "0";
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (!ok) Fail(errDataTypeMismatch);
        return v != 0 ? "-1" : "0";
    }
    default: {
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (!ok) Fail(errDataTypeMismatch);
        // Seventeen significant digits are enough for any double to be read back exactly.
        if (type == dbSingle || type == dbDouble || type == dbCurrency) return QString::number(v, 'g', 17);
        return QString::number(qlonglong(std::llround(v)));
    }
    }
}

// The way back from a DEFAULT literal to a value: 'It''s' gives It's, 12 an int and 1.5 a double.
// Whole numbers are tried first, or 12 would come back as a double. Anything else, such as
// CURRENT_TIMESTAMP, is returned as its SQL text.
QVariant DefaultValueFromSql(const QString& sql) {
    if (sql.isEmpty()) return QVariant();
    if (sql.startsWith('\'')) return sql.mid(1, sql.size() - 2).replace("''", "'");
    bool ok = false;
    const qlonglong i = sql.toLongLong(&ok);
    if (ok) return QVariant(int(i));
    const double d = sql.toDouble(&ok);
    if (ok) return d;
    return sql;
}

namespace {
// Inclusive bounds, shared by the CHECK in ColumnSql and the test in CoerceForField so that both
// refuse the same values. Both ask only for the three whole-number types; the {0, 0} for others is
// not a usable range.
std::pair<qlonglong, qlonglong> RangeOf(int type) {
    switch (type) {
    case dbByte: return {0, 255};
    case dbInteger: return {-32768, 32767};
    case dbLong: return {-2147483648LL, 2147483647LL};
    default: return {0, 0};
    }
}
}  // namespace

// Builds one column's definition for a CREATE TABLE or similar statement. The defaultSql goes in
// as it stands, so it has to be a finished literal like those from DefaultLiteral. A Byte field
// Age gets a constraint named "jetNNNN_Age" with the check Age BETWEEN 0 AND 255. A CHECK lets
// NULL pass, so only NOT NULL enforces Required.
QString ColumnSql(const FieldSpec& f) {
    const QString q = QuoteName(f.name);
    QString sql = q + " " + DeclaredType(f);
    // Makes comparisons ignore the case of ASCII letters, also in the column's keys and unique
    // indexes, where "abc" and "ABC" are then duplicates.
    if (f.type == dbText || f.type == dbMemo) sql += " COLLATE NOCASE";
    // As the declared type is "LONG INTEGER" and not plain "INTEGER", a Long key is an ordinary
    // column and not another name for the rowid.
    if (f.primary) sql += " PRIMARY KEY";
    if (f.unique) sql += " UNIQUE";
    if (f.required) sql += " NOT NULL";
    if (!f.defaultSql.isEmpty()) sql += " DEFAULT " + f.defaultSql;
    auto check = [&](int number, const QString& cond) {
        sql += " CONSTRAINT " + QuoteName(QString("jet%1_").arg(number) + f.name) + " CHECK (" + cond + ")";
    };
    if (f.type == dbByte || f.type == dbInteger || f.type == dbLong) {
        const auto [lo, hi] = RangeOf(f.type);
        check(errNumericOverflow, q + " BETWEEN " + QString::number(lo) + " AND " + QString::number(hi));
    }
    // The fallback to 255 has to match the one in DeclaredType, or the check would disagree with
    // the size read back.
    if (f.type == dbText) check(errFieldTooSmall, "length(" + q + ") <= " + QString::number(f.size > 0 ? f.size : 255));
    if ((f.type == dbText || f.type == dbMemo) && !f.allowZeroLength) check(errZeroLength, "length(" + q + ") > 0");
    return sql;
}

// The common stem of a column's two triggers; BooleanTriggerSql adds "_i" for the insert one and
// "_u" for the update one.
QString BooleanTriggerName(const QString& table, const QString& column) { return "jetbool:" + table + ":" + column; }

// Two triggers that bring a Boolean written by any SQL statement to 0 or -1: a stored 1 or 5
// becomes -1, and NULL stays. They find the row by rowid, so the table must have one.
QStringList BooleanTriggerSql(const QString& table, const QString& column) {
    const QString t = QuoteName(table);
    const QString c = QuoteName(column);
    const QString name = BooleanTriggerName(table, column);
    // The WHEN condition also stops repetition: the trigger's own UPDATE writes only 0 or -1,
    // which does not meet it, even with recursive triggers on.
    const QString body = " WHEN NEW." + c + " IS NOT NULL AND NEW." + c + " NOT IN (0, -1) BEGIN UPDATE " + t + " SET " +
                         c + " = CASE WHEN NEW." + c + " <> 0 THEN -1 ELSE 0 END WHERE rowid = NEW.rowid; END";
    return {"CREATE TRIGGER " + QuoteName(name + "_i") + " AFTER INSERT ON " + t + body,
            "CREATE TRIGGER " + QuoteName(name + "_u") + " AFTER UPDATE OF " + c + " ON " + t + body};
}

// Converts a value to what the field stores and raises the Jet error itself when it does not fit,
// before any statement runs. Null passes for every type, as Required is left to the column's NOT
// NULL. ValueForType makes the opposite trip.
QVariant CoerceForField(const FieldSpec& f, const QVariant& value) {
    if (!value.isValid() || value.isNull()) return QVariant();
    // Booleans are handled apart because QVariant would make true 1 instead of -1. The words True
    // and False are taken in any case; other text has to be a number with a decimal point,
    // whatever the locale.
    auto number = [&](bool& ok) -> double {
        if (value.typeId() == QMetaType::Bool) {
            ok = true;
            return value.toBool() ? -1 : 0;
        }
        if (value.typeId() == QMetaType::QString) {
            const QString s = value.toString().trimmed();
            if (s.compare("True", Qt::CaseInsensitive) == 0) { ok = true; return -1; }
            if (s.compare("False", Qt::CaseInsensitive) == 0) { ok = true; return 0; }
            return s.toDouble(&ok);
        }
        return value.toDouble(&ok);
    };
    switch (f.type) {
    case dbBoolean: {
        bool ok = false;
        const double v = number(ok);
        if (!ok) Fail(errDataTypeMismatch);
        return v != 0 ? -1 : 0;
    }
    case dbByte:
    case dbInteger:
    case dbLong: {
        bool ok = false;
        const double v = number(ok);
        if (!ok) Fail(errDataTypeMismatch);
        // Rounds half to even, as the engine's conversion does.
        const double r = std::nearbyint(v);
        const auto [lo, hi] = RangeOf(f.type);
        // The range is tested after rounding: for a Byte, 255.4 becomes 255 and is stored, while
        // 255.5 becomes 256 and overflows.
        if (r < double(lo) || r > double(hi)) Fail(errNumericOverflow);
        return QVariant(qlonglong(r));
    }
    case dbSingle: {
        bool ok = false;
        const double v = number(ok);
        if (!ok) Fail(errDataTypeMismatch);
        if (std::isfinite(v) && std::fabs(v) > 3.402823466e38) Fail(errNumericOverflow);
        // Passing through float drops the digits a Single cannot hold, so the stored number equals
        // what is read back as a float.
        return double(float(v));
    }
    case dbDouble:
    case dbCurrency: {
        bool ok = false;
        const double v = number(ok);
        if (!ok) Fail(errDataTypeMismatch);
        return v;
    }
    case dbDate:
        if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate)
            return value.toDateTime().toString("yyyy-MM-dd HH:mm:ss");
        // Text given for a date is stored unchanged, neither parsed nor checked; ValueForType
        // returns it as text unless it has the stored layout.
        return value.toString();
    case dbLongBinary: return value.toByteArray();
    case dbText:
    case dbMemo:
    default: {
        QString s = value.typeId() == QMetaType::Bool ? QString::number(value.toBool() ? -1 : 0) : value.toString();
        // A text field's size counts characters, as the table's own check does (not UTF-16 units).
        if (f.type == dbText && f.size > 0 && textcap::CharacterCount(s) > f.size) Fail(errFieldTooSmall);
        return s;
    }
    }
}

// Converts a stored value to the type a reader of the field expects. SQLite does not hold a column
// to its declared type, so a value that does not suit is mostly returned as found instead of
// failing the read.
QVariant ValueForType(int type, const QVariant& stored) {
    if (!stored.isValid() || stored.isNull()) return QVariant();
    switch (type) {
    case dbBoolean: return QVariant(stored.toDouble() != 0);
    case dbByte:
    case dbInteger:
    case dbLong: {
        // Text in a whole-number column is shown as it is; converting it would turn "abc" into 0
        // and hide what the file holds.
        if (stored.typeId() == QMetaType::QString) return stored;
        return QVariant(int(stored.toLongLong()));
    }
    case dbSingle: return QVariant(float(stored.toDouble()));
    case dbDouble:
    case dbCurrency: return stored.typeId() == QMetaType::QString ? stored : QVariant(stored.toDouble());
    case dbDate: {
        // Only the full layout is recognized: "2024-03-05 00:00:00" becomes a QDateTime, while
        // "2024-03-05" alone stays text.
        const QDateTime dt = QDateTime::fromString(stored.toString(), "yyyy-MM-dd HH:mm:ss");
        if (dt.isValid()) return dt;
        return stored;
    }
    case dbText:
    case dbMemo:
        if (stored.typeId() != QMetaType::QString) return stored.toString();
        return stored;
    default: return stored;
    }
}

}  // namespace jet::detail
