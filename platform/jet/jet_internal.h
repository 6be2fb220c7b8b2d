// Internals of the database layer shared by its source files (not for the program's code).
#pragma once

#include "platform/jet/jet.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace jet {
struct Connection;
}

namespace jet::detail {

// Throws jet::Error with the number and the engine's text for it (with %1 replaced by arg).
[[noreturn]] void Fail(int number, const QString& arg = QString());

// "Query is too complex.": a statement nested deeper than the translator follows, or one that
// would be longer than the engine reads.
constexpr int errQueryTooComplex = 3360;

// What the engine takes, far below its own limits. A value (text or binary) or a row: a row of the
// widest table with every text at its longest in four-byte characters is some 9 KB, and what one
// instruction may do to a value grows with its length (a text searched in another, a pattern
// matched against it). A statement: far above any the program writes. Columns of a table or a
// result: the widest table has 17, a join the program reads some 40. A LIKE pattern: the program
// matches none; a few words are room enough.
constexpr int kMaxValueBytes = 16 << 10;
constexpr int kMaxStatementBytes = 1'000'000;
constexpr int kMaxColumns = 100;
constexpr int kMaxPatternBytes = 50;
// A statement's expression depth and its engine instructions: the program's own go no deeper than
// some twenty and take a few hundred; a file's stored query past them is refused before it runs.
constexpr int kMaxExpressionDepth = 64;
constexpr int kMaxInstructions = 25'000;
// The tables one statement names, each stored query's counted wherever it is named: the program's
// own name some ten. The engine's work to prepare a statement grows with them, and a statement
// naming a few hundred of its cheapest kind already takes thousands of instructions: past this it
// is refused by the count, as the engine refuses one past its instructions ("System resource
// exceeded"), before the engine is asked, so what is refused and in which words never depends on
// how fast the machine prepares it.
constexpr int kMaxTablesNamed = 256;

// The running WorkBound of this thread ran out.
bool WorkBoundSpent();
// Looks at the running WorkBound's clock; true when it ran out. Never fails: for every statement,
// clean-up included, so that work in many small statements is bounded too.
bool LookAtWorkBound();
// Fails with errTooLongToRead when the running WorkBound ran out: where the layer starts new work
// (a query, a statement, a stored query read inside another, a link).
void FailIfWorkBoundSpent();
// Draws the bytes of a row read into a recordset on the running WorkBound (nothing without one);
// fails with errTooLongToRead when it runs out.
void DrawRowBytes(qint64 bytes);
// Draws the program's own work on the running WorkBound as that many steps (nothing without one),
// by how much of it there is and never by how long it takes; fails with errTooLongToRead when it runs
// out.
void DrawOwnWork(qint64 steps);
// Held around every call into the engine that may run a statement (preparing, stepping, running a
// text of statements): the processor time the running WorkBound draws is the time inside those
// calls. Costs a look at a thread-local variable where no bound runs.
class InEngine {
public:
    InEngine();
    ~InEngine();
    InEngine(const InEngine&) = delete;
    InEngine& operator=(const InEngine&) = delete;

private:
    bool counted_;
};
QString ErrorText(int number, const QString& arg = QString());

// ---------------------------------------------------------------------------------------------
// SQL translation

// What the table-name resolver answers for a name met in a FROM clause or as a statement target.
struct Resolved {
    enum Kind { Local, Link, Query, Unknown } kind = Unknown;
    QString sql;  // Link: schema-qualified reference; Query: the translated query text
};

struct SourceTable {
    QString name;    // as written (a table, a link or a stored query)
    QString alias;   // the name the query refers to it by (the name itself when no alias)
    Resolved::Kind kind = Resolved::Unknown;  // Local: rows can be written through its rowid
    bool nested = false;  // inside a parenthesised join (SQLite gives no rowid there)
};
using Resolver = std::function<Resolved(const QString& name)>;

struct Translation {
    QString sql;                // the whole statement in SQLite's dialect
    enum Kind { Select, Insert, Update, Delete, Ddl } kind = Select;
    // SELECT statements, in parts, so a recordset can add columns and a default order.
    QString selectHead;         // "SELECT [DISTINCT] list"
    QString fromAndRest;        // " FROM ... [WHERE ...] [GROUP BY ...] [HAVING ...]"
    QString orderBy;            // " ORDER BY ..." or ""
    QString limit;              // " LIMIT n" or ""
    bool distinct = false;
    bool grouped = false;       // GROUP BY or aggregates
    bool compound = false;      // UNION
    std::vector<SourceTable> tables;
    int paramCount = 0;
    // The work the translation took: the characters the tokenizer read, the tokens the translator
    // visited and the text it wrote (the tests hold it to the statement's length).
    qint64 work = 0;
};

// Fails with a syntax error on a translation that would hold an SQL comment.
Translation Translate(const QString& jetSql, const Resolver& resolver = {});
// Whether SQL text holds "--" or "/*" outside its quoted texts and names.
bool HoldsComment(const QString& sql);
QString QuoteName(const QString& name);
QString QuoteText(const QString& text);

// ---------------------------------------------------------------------------------------------
// Field descriptions kept in the declared column types

struct FieldSpec {
    QString name;
    int type = dbText;
    int size = 0;
    QString defaultSql;          // SQL literal, "" for none
    bool allowZeroLength = false;
    bool required = false;
    bool primary = false;
    bool unique = false;
    int attributes = dbVariableField;
};

QString DeclaredType(const FieldSpec& f);
void ParseDeclaredType(const QString& declared, FieldSpec& f);
QString ColumnSql(const FieldSpec& f);
QString DefaultLiteral(int type, const QVariant& value);
QVariant DefaultValueFromSql(const QString& sql);
int DefaultSize(int type);
// Coerces a value for storage in a field of the type (Booleans -1/0, integers rounded and range
// checked, Single rounded to 32 bits, text length checked).
QVariant CoerceForField(const FieldSpec& f, const QVariant& value);
// Converts a stored value to the field's type for reading.
QVariant ValueForType(int type, const QVariant& stored);
// Triggers that keep Booleans at -1 / 0 whatever SQL writes.
QStringList BooleanTriggerSql(const QString& table, const QString& column);
QString BooleanTriggerName(const QString& table, const QString& column);

// ---------------------------------------------------------------------------------------------
// SQLite helpers

class Statement {
public:
    Statement(sqlite3* db, const QString& sql);
    // One of the statements the layer runs again and again on a connection (a table's name looked
    // up, its fields listed): prepared once and kept on the connection between runs. It is taken
    // while it runs (the same text asked for meanwhile is prepared apart) and put back reset.
    Statement(Connection& conn, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    void bind(int index, const QVariant& value);
    void bindAll(const QVariantList& values);
    bool step();  // true while a row is ready
    // As step, but a row a constraint refuses is no failure: the engine's code is given back (the
    // statement reset, its message kept on the connection), for a caller that meets such rows by
    // the thousand and would pay for an exception each.
    int stepUnlessRefused();
    void reset();
    int columnCount() const;
    QVariant column(int i) const;
    sqlite3_stmt* get() const { return stmt_; }

private:
    void prepare(const QString& sql);
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    Connection* keptOn_ = nullptr;
    const char* keptSql_ = nullptr;
};

// The fault a test asked for (InjectFault) when the statement about to run writes: the SQLite
// result code it must fail with, 0 when it runs normally. Counts the write. `compaction`: the write
// is a compaction onto another file.
int InjectedFailure(sqlite3* db, bool writes, bool compaction = false);

// The field whose range check the engine's last failure on the connection was; "" for any other.
QString FailedRangeField(sqlite3* db);

// Raises the Jet error for SQLite's last failure on the connection.
[[noreturn]] void FailFromSqlite(sqlite3* db, int rc, const QString& context = QString());

struct LinkInfo {
    QString name;
    QString connect;
    QString sourceTable;
    QString path;     // from connect
    QString schema;   // attached schema name, "" when the file could not be attached
};

struct LockEntry;

// What the layer keeps about the files it opened, for tests: the connections indexed for the next
// open of the same file (an entry goes with the connection's last handle), the handles a workspace
// transaction would span and the files the Data controls share (both dropped for closed files by the
// next open).
size_t IndexedConnections();
size_t TrackedDatabases();
size_t DataControlSharedFiles();

}  // namespace jet::detail

namespace jet {

// One SQLite connection to a file, shared by every handle the workspace opened on it (as DAO's
// databases in one workspace share a session), so a transaction spans them without locking one
// handle out by another.
struct Connection {
    sqlite3* db = nullptr;
    QString key;
    bool readOnly = false;
    quint64 fileId = 0;  // device and inode: a file replaced under the same name is another file
    std::vector<detail::LinkInfo> links;
    std::map<QString, QString> attached;  // file path -> schema name
    quint64 rollbacks = 0;                // counted by a rollback hook: rows read before may be stale
    int transactionDepth = 0;             // savepoints the workspace opened on it
    // Workspace levels whose work the engine threw away on its own (it rolls a whole transaction
    // back after a full disk or an I/O error): their savepoints were opened again so later writes
    // stay inside a transaction, and committing one of them fails.
    int lostDepth = 0;
    bool writeBehind = false;             // SetWriteBehind: writes do not wait for the disk
    bool ownTransaction = false;          // BeginOwnTrans: the workspace's transactions leave it out
    // Copies of files read with a journal or log played back (PlayedBack): the file opened, and
    // those attached; they go once the connection is closed.
    std::unique_ptr<PlayedBack> played;
    std::vector<std::unique_ptr<PlayedBack>> playedBack;
    // Statements kept prepared between runs (Statement(Connection&, sql)), by their text; finalized
    // before the connection closes.
    std::map<std::string, sqlite3_stmt*> kept;
    ~Connection();
};

struct DatabaseImpl {
    sqlite3* db = nullptr;  // the connection's, while this handle is open
    std::shared_ptr<Connection> conn;
    QString path;
    QString canonicalPath;
    bool readOnly = false;
    bool exclusive = false;
    long recordsAffected = 0;
    // Changes as a recordset sees them: this connection's writes, others' commits, rollbacks.
    quint64 changeStamp() const;

    ~DatabaseImpl();
    void check() const;  // 3420 when closed
    void close();
    detail::Resolver resolver();
    const detail::LinkInfo* findLink(const QString& name) const;
    bool hasLocalTable(const QString& name) const;
    QString localTableName(const QString& name) const;  // the stored spelling, "" if none
    std::optional<QString> querySql(const QString& name) const;
    void ensureCatalogTables();
    void loadLinks();
    void attachLink(detail::LinkInfo& link);
    std::vector<detail::FieldSpec> tableFields(const QString& schema, const QString& table) const;
    void exec(const QString& sql, const QVariantList& params = {});
};

}  // namespace jet
