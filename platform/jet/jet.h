// A DAO-like database layer over SQLite that accepts the Jet SQL the program builds.
//
// Objects are shared handles (copying a Recordset or Database copies the handle, as DAO object
// variables do); a default-constructed handle is "Nothing". Errors are thrown as jet::Error (a
// vb::Error) with the Jet error numbers the program tests.
#pragma once

#include "platform/vb.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <vector>

namespace jet {

// Jet error numbers the program tests (mapped from SQLite's errors).
enum ErrorNumber {
    errReservedError = 3000,
    errObjectExists = 3012,         // a table, query or index of that name already exists
    errNoCurrentRecord = 3021,
    errDuplicateKey = 3022,
    errFileNotFound = 3024,         // "Couldn't find file"
    errUpdateWithoutEdit = 3020,
    errInvalidPath = 3044,
    errFileInUse = 3045,
    errNotADatabase = 3049,         // unrecognised database format / disk or network error
    errCannotOpenFile = 3051,       // file already in use / cannot open (also a failed compaction target)
    errFieldTooSmall = 3163,        // text too long for the field
    errCannotFindTable = 3078,      // input table or query not found
    errSyntax = 3075,               // syntax error in query expression
    errSyntaxInStatement = 3134,
    errItemNotFound = 3265,         // item not found in this collection (unknown field or table)
    errRequiredNull = 3314,         // field cannot contain Null
    errNumericOverflow = 3349,      // value out of the field's range (Byte, Integer)
    errZeroLength = 3315,           // field cannot be a zero-length string
    errObjectInvalid = 3420,        // object invalid or no longer set (closed database / recordset)
    errNoTransaction = 3034,        // commit or rollback without BeginTrans
    errReadOnly = 3027,             // database or object is read-only
    errCannotUpdate = 3251,
    errInvalidOperation = 3219,     // a recordset on a statement that writes (a stored query too)
    errDataTypeMismatch = 3464,
    errTooLongToRead = 3234,        // a WorkBound ran out: the file takes too long to read
    errTooManyTables = 3014,        // a file's description holds far more than any the program makes
};

class Error : public vb::Error {
public:
    using vb::Error::Error;
    Error(int number, const QString& description, int osError) : vb::Error(number, description), osError_(osError) {}
    // The system's error (an errno value) behind a file that could not be made or written; 0 when
    // none is known.
    int OsError() const { return osError_; }

private:
    int osError_ = 0;
};
// The system's error behind e when it is the engine's error and knows one; else 0.
int OsErrorOf(const vb::Error& e);
// Whether e is the engine's failure for want of room on a disk (a full one, or the user's share of it
// used up): no fault of the file it was working on.
bool RoomRanOut(const vb::Error& e);

// Recordset types and open options (DAO constants).
enum RecordsetType { dbOpenTable = 1, dbOpenDynaset = 2, dbOpenSnapshot = 4, dbOpenForwardOnly = 8 };
enum RecordsetOption { dbDenyWrite = 1, dbDenyRead = 2, dbReadOnly = 4, dbAppendOnly = 8, dbFailOnError = 128 };
// Field types (DAO constants).
enum FieldType {
    dbBoolean = 1, dbByte = 2, dbInteger = 3, dbLong = 4, dbCurrency = 5, dbSingle = 6, dbDouble = 7,
    dbDate = 8, dbText = 10, dbLongBinary = 11, dbMemo = 12,
};
// Field attributes.
enum FieldAttribute { dbFixedField = 1, dbVariableField = 2, dbAutoIncrField = 16 };

class Database;
class Recordset;
class TableDef;
class QueryDef;
struct DatabaseImpl;
struct RecordsetImpl;

// Bound parameters for SQL text: "?" placeholders in order. Text that comes from a user or a file
// goes in this way, never pasted into the SQL.
using Params = QVariantList;

// A field description (of a TableDef) or a field of a recordset's current row.
class Field {
public:
    Field() = default;

    QString Name() const;
    int Type() const;          // FieldType
    int Size() const;          // Text size; byte size of numeric types
    QVariant DefaultValue() const;
    bool AllowZeroLength() const;
    bool Required() const;
    int Attributes() const;
    QString SourceTable() const;  // the base table of a recordset field ("" for an expression)

    // Recordset fields: the current row's value (Null as an invalid QVariant). Setting one needs
    // Edit or AddNew first (error 3020 otherwise).
    QVariant Value() const;
    void SetValue(const QVariant& value);
    operator QVariant() const { return Value(); }
    Field& operator=(const QVariant& value) { SetValue(value); return *this; }

    // TableDef fields before they are appended.
    void SetDefaultValue(const QVariant& value);
    void SetAllowZeroLength(bool allow);
    void SetRequired(bool required);

    bool IsNothing() const { return !d_; }

    struct Impl;
    explicit Field(std::shared_ptr<Impl> d) : d_(std::move(d)) {}

private:
    friend class TableDef;
    std::shared_ptr<Impl> d_;
};

class Index {
public:
    QString Name;
    QStringList Fields;
    bool Unique = false;
    bool Primary = false;
};

// A table definition: a local table, or a linked one (Connect ";DATABASE=<path>", SourceTableName).
class TableDef {
public:
    TableDef() = default;

    QString Name() const;
    QString Connect() const;
    QString SourceTableName() const;
    void SetConnect(const QString& connect);
    void SetSourceTableName(const QString& name);
    bool IsLinked() const;

    // The fields, in their order; a name is matched without regard to case (3265 when missing).
    std::vector<Field> Fields() const;
    Field GetField(const QString& name) const;
    bool HasField(const QString& name) const;
    std::vector<Index> Indexes() const;

    // Describing a new table, or changing an appended one.
    Field CreateField(const QString& name, int type, int size = 0);
    void AppendField(const Field& field);       // on an appended table: ALTER TABLE ADD COLUMN; 3191 if defined twice
    void DeleteField(const QString& name);      // on an appended table: drops the column, data kept
    void CreateIndex(const QString& name, const QStringList& fields, bool unique = false);

    bool IsNothing() const { return !d_; }

    struct Impl;
    explicit TableDef(std::shared_ptr<Impl> d) : d_(std::move(d)) {}

private:
    friend class Database;
    std::shared_ptr<Impl> d_;
};

// A stored query: its Jet text, translated when used.
class QueryDef {
public:
    QString Name;
    QString SQL;
};

class Database {
public:
    Database() = default;  // Nothing

    bool IsNothing() const { return !d_; }
    bool IsOpen() const;
    QString Name() const;  // the file's path
    bool ReadOnly() const;

    // Executes an action query (INSERT, UPDATE, DELETE, DDL) in Jet SQL.
    void Execute(const QString& sql, int options = 0);
    void Execute(const QString& sql, const Params& params, int options = 0);
    long RecordsAffected() const;

    // A recordset on a table name, a stored query's name or SQL text.
    Recordset OpenRecordset(const QString& source, int type = dbOpenDynaset, int options = 0);
    Recordset OpenRecordset(const QString& sql, const Params& params, int type = dbOpenDynaset, int options = 0);

    // Convenience: the first column of the first row of a query, or Null.
    QVariant Lookup(const QString& sql, const Params& params = {});
    // A stamp that differs whenever what the database holds may have changed since it was taken (a
    // row written through this connection, another connection's commit, a rollback).
    quint64 ChangeStamp() const;

    // The named columns of every row of one of its tables (a linked one too), each value as the
    // engine holds it (Null, a whole number, a number, a text), read at once: for a pass over every
    // row of every table (the check of what a project holds), which a recordset would make many
    // times dearer by what it keeps for each row it shows. Only reads. 3078 when there is no such
    // table, 3265 when it lacks a column.
    struct TableRows {
        QStringList columns;
        QVariantList values;  // row by row, a value for each column
        qsizetype Count() const { return columns.isEmpty() ? 0 : values.size() / columns.size(); }
        const QVariant& At(qsizetype row, qsizetype column) const { return values[row * columns.size() + column]; }
    };
    TableRows ReadTableRows(const QString& table, const QStringList& columns) const;

    // TableDefs collection (local and linked tables, without the engine's own).
    std::vector<TableDef> TableDefs() const;
    TableDef GetTableDef(const QString& name) const;  // 3265 when missing
    bool HasTable(const QString& name) const;
    TableDef CreateTableDef(const QString& name, const QString& connect = QString(),
                            const QString& sourceTableName = QString());
    void AppendTableDef(TableDef& tableDef);  // creates the table, or the link (3012 if it exists)
    void DeleteTableDef(const QString& name);  // drops a table; for a link, removes the link only
    void RefreshTableDefs();

    // QueryDefs collection.
    std::vector<QueryDef> QueryDefs() const;
    bool HasQuery(const QString& name) const;
    QueryDef GetQueryDef(const QString& name) const;          // 3265 when missing
    void CreateQueryDef(const QString& name, const QString& sql);  // 3012 when it exists
    void DeleteQueryDef(const QString& name);

    // While on, a write does not wait for the disk: a crash of the computer may lose or damage
    // what was written since. Switching it off makes the next write wait for everything written
    // before it. For a file being built from scratch, which is thrown away when the build fails.
    // Applies to every handle on the file; nothing on a read-only database.
    void SetWriteBehind(bool on);

    // A transaction of this file alone, apart from the workspace's (which leaves the file out while
    // it stands): for a file the program builds from scratch, written once when the build is whole.
    // Closing the file with one open throws its work away. Begin fails (3003) on a file inside a
    // transaction already; Commit and Rollback fail (3034) without one; a Commit that fails leaves
    // the work rolled back.
    void BeginOwnTrans();
    void CommitOwnTrans();
    void RollbackOwnTrans();
    bool InOwnTrans() const;

    // What the engine finds wrong in the file, one line each (empty when nothing): a damaged page,
    // or a row that breaks its table's own rules, as only a file written past the engine can hold.
    // Whether a copy a save left, or a backup, is whole enough to stand for a damaged project.
    QStringList IntegrityProblems() const;

    void Close();

    // Two handles are the same open database.
    bool operator==(const Database& other) const { return d_ == other.d_; }

    std::shared_ptr<DatabaseImpl> impl() const { return d_; }
    explicit Database(std::shared_ptr<DatabaseImpl> d) : d_(std::move(d)) {}

private:
    std::shared_ptr<DatabaseImpl> d_;
};

// Bookmarks are opaque.
using Bookmark = QByteArray;

class Recordset {
public:
    Recordset() = default;  // Nothing

    bool IsNothing() const { return !d_; }
    // Nothing, closed, or on a database closed since (a save closes and reopens the working copy):
    // no longer usable, to be opened again. Never fails.
    bool IsGone() const noexcept;
    int Type() const;
    bool Updatable() const;

    bool BOF() const;
    bool AtEOF() const;   // DAO's EOF (EOF is a C macro)
    // Jet's RecordCount: the rows visited so far for dynasets and snapshots until MoveLast, the exact
    // count for table-type recordsets. Tests should use MoveLast first where the exact count matters.
    long RecordCount() const;
    long AbsolutePosition() const;  // -1 when there is no current row
    void SetAbsolutePosition(long position);

    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    void Move(long rows);

    // Fields of the current row (3021 when there is none). Names without regard to case;
    // "Table.Field" for a field two joined tables share.
    int FieldCount() const;
    Field Fields(const QString& name) const;
    Field Fields(int index) const;
    QVariant operator[](const QString& name) const { return Fields(name).Value(); }
    QVariant Value(const QString& name) const { return Fields(name).Value(); }
    void SetValue(const QString& name, const QVariant& value) { Fields(name).SetValue(value); }
    QStringList FieldNames() const;

    void AddNew();
    void Edit();
    void Update();
    void CancelUpdate();
    // Drops an Edit or AddNew still in progress, if any, and never fails: the clean-up after a
    // refused Update, so the next Edit starts afresh.
    void CancelPendingEdit() noexcept;
    void Delete();
    int EditMode() const;  // 0 none, 1 editing, 2 adding

    // Find* with Jet criteria text ("ID = 3", "Name = 'A'", "[Address] = 5 AND Type > 0"); a name
    // the recordset lacks is 3070. When nothing matches, NoMatch is True and the position stays.
    void FindFirst(const QString& criteria);
    void FindLast(const QString& criteria);
    void FindNext(const QString& criteria);
    void FindPrevious(const QString& criteria);
    bool NoMatch() const;

    // Table-type recordsets: Index and Seek.
    void SetIndex(const QString& indexName);
    void Seek(const QString& comparison, const QVariantList& keys);

    Bookmark GetBookmark() const;
    void SetBookmark(const Bookmark& bookmark);
    Bookmark LastModified() const;

    Recordset Clone() const;
    void Requery();
    void Close();

    QString Source() const;
    Database Parent() const;

    std::shared_ptr<RecordsetImpl> impl() const { return d_; }
    explicit Recordset(std::shared_ptr<RecordsetImpl> d) : d_(std::move(d)) {}

private:
    std::shared_ptr<RecordsetImpl> d_;
};

// The default workspace (DBEngine.Workspaces(0)): opening, creating and compacting databases and
// transactions across the databases it opened.
class Workspace {
public:
    static Workspace& Default();

    // Opens a database file. A missing file fails with 3024 and creates nothing; a file that is not
    // a database fails with 3049; an exclusive open of a file already open fails with 3045.
    Database OpenDatabase(const QString& path, bool exclusive = false, bool readOnly = false,
                          const QString& connect = QString());
    // Creates a new, empty database file (3204 if it exists). Handles opened on one file share one
    // connection, so a workspace transaction spans them without locking one out by another.
    Database CreateDatabase(const QString& path);

    void BeginTrans();
    void CommitTrans();
    void Rollback();
    int TransactionDepth() const;

    // Copies source into a new compacted file target (which must not exist). Linked tables are not
    // carried over. A failure throws (never silent): 3024 missing source, 3044/3051 target problems.
    void CompactDatabase(const QString& source, const QString& target);

    // The databases open in this workspace.
    std::vector<Database> Databases() const;
};

// The rows of a database file from outside, read as data into a database of the program's own
// making (a copy of a template, or tables this layer makes afresh with Describe): the file is
// attached beside it and nothing of its own schema is obeyed. Its rows are read by a scan of each
// table through no index of its own; what it computes itself (a generated column), its views and its
// virtual tables are never read; its checks, defaults, collations, indexes and triggers never run
// (the tables it fills are the database's own); its links are not followed, and its stored queries
// are rows like any other. The engine parses the file's description when it is attached, under
// whatever WorkBound runs.
class FileRows {
public:
    // What the file holds under a table's name.
    enum class Kind { Rows, View, Virtual };
    struct Table {
        QString name;
        Kind kind = Kind::Rows;
        QStringList columns;   // Rows: the columns of its rows, in order
        QStringList computed;  // Rows: the columns it computes itself (never read)
    };

    // Attaches the file at `path` to `into`. `ownCopy`: the file is a copy in the program's own
    // working folder, which the engine may bring back to its last whole state (a journal a run that
    // ended mid-write left beside it is played back); any other file is only read, from a copy of
    // this run's own where a journal or a log beside it is to be played back (PlayedBack). Fails with
    // errNotADatabase for a file that is no database or whose description the engine cannot read
    // (damaged, or past the layer's limits), with errTooManyTables for one that describes thousands of
    // tables, views, indexes or triggers (told before the engine has read them all), with
    // errTooLongToRead when the running WorkBound ran out.
    FileRows(Database into, const QString& path, bool ownCopy = false);
    ~FileRows();  // detaches the file
    FileRows(const FileRows&) = delete;
    FileRows& operator=(const FileRows&) = delete;

    // The file's tables, views and virtual tables in the order it made them, but for the engine's
    // and this layer's own (stored queries, links).
    const std::vector<Table>& Tables() const;
    // The one of that name, compared without regard to case; nullptr when the file has none.
    const Table* Find(const QString& name) const;
    // The value of a column in the first row of a table of rows; Null when it has no row (3265 when
    // there is no such table of rows or column).
    QVariant FirstValue(const QString& table, const QString& column) const;
    // How many rows its table of rows of that name holds, counted without reading them (3265 when
    // there is no such table of rows).
    qint64 RowCount(const QString& table) const;
    // A table of rows as this layer makes one, with the fields the file's declared column types
    // describe (their types, sizes, Required, a default when it is a plain value), not yet appended:
    // none of the file's own checks, collations, keys or indexes.
    TableDef Describe(const QString& table) const;
    // Replaces the rows of the database's table of that name with the file's rows of its table of
    // rows of that name, field by field of the same name (a field the file lacks takes its default,
    // one the database lacks is left out), in the file's order; the number of rows. Fails with the
    // database's own error for a value its table refuses (3349, 3163, 3315, 3314, 3022: errFieldTooSmall
    // for a value longer than the engine takes), errNotADatabase for a damaged page, 3265 when
    // either has no such table. With `unfit`, a number's field of the database's that a value cannot
    // go in at all (a text, a number past what the field stores) takes it as empty instead, and the
    // value is kept there with its row's place in the copy (from 1) and its field.
    struct Unfit {
        long row = 0;
        QString field;
        QVariant value;
    };
    long CopyRows(const QString& table, std::vector<Unfit>* unfit = nullptr);
    // Replaces the database's stored queries with the file's, as the texts they are; a file that keeps
    // none leaves the database's as they are.
    long CopyQueries();

    struct Impl;

private:
    std::unique_ptr<Impl> d_;
};

// Bounds what this thread asks of the engine while the object lives: for reading a file from
// outside, whose content can be made to take forever (a query over a table joined to itself many
// times, a trigger with no end, a column computed at great cost). Every statement run meanwhile,
// on any database, draws on one budget: the engine's steps, the processor time the engine takes on
// this thread, and the bytes of the rows read into recordsets. The statement that overdraws it stops
// and fails with errTooLongToRead ("The file takes too long to read: ..."), and so does every later
// query, action statement or link. Steps decide alike on any machine and build (the engine is the
// system's library, never built with the sanitizers); the processor time catches work of the
// engine's that takes few steps (a costly value) at twice the steps' time. Only the time inside the
// engine counts (preparing and running statements, and the layer's functions it calls): the
// program's own work between statements (its checks, the copying of rows, the translation of SQL)
// is drawn as steps and bytes by how much of it there is, never by how long it takes, so a slow
// machine, a busy one or a sanitizer build never decides the outcome of a file the program wrote.
// Neither counts the time this thread waits on a busy machine, which a wall clock would. Bounds
// nest: work draws on every bound alive.
class WorkBound {
public:
    struct Budget {
        qint64 steps;       // engine instructions, and the program's own work counted as steps
        qint64 cpuMs;       // processor time of this thread inside the engine, milliseconds
        qint64 rowBytes;    // bytes of the values read into recordsets
    };
    // About a second of the engine's work on an ordinary machine; opening the largest project
    // draws well under a hundredth of it.
    static constexpr Budget kFileFromOutside = {40'000'000, 2'000, 64 << 20};

    explicit WorkBound(const Budget& budget = kFileFromOutside);
    ~WorkBound();
    WorkBound(const WorkBound&) = delete;
    WorkBound& operator=(const WorkBound&) = delete;
    // Whether the budget ran out, whoever caught the failure that said so.
    bool Spent() const { return spent_; }
    // What was drawn so far (for tests and figures).
    qint64 Steps() const { return steps_; }
    qint64 EngineMs() const { return engineNs_ / 1'000'000; }

    struct Impl;

private:
    Budget budget_;
    WorkBound* outer_ = nullptr;
    qint64 steps_ = 0;
    qint64 bytes_ = 0;
    qint64 engineNs_ = 0;  // the engine's processor time drawn
    bool spent_ = false;
};

// Fault injection for tests of how the program survives a failing disk. Counting from the call,
// the `statement`-th statement that writes (an action query, a row saved or deleted, a commit that
// reaches the file, a compaction) fails as if the engine had returned `sqliteCode` (SQLITE_FULL,
// SQLITE_IOERR, ...). With `engineRollsBack` the engine's own reaction is played first: an open
// transaction is rolled back entirely, as SQLite does after a full disk. With `persistent` every
// later write fails too, until ClearFault (the disk stays full until space is freed). With
// `sparesCompaction` a compaction is not counted and goes through: the working copy's disk is full
// while the folder a save writes to has room.
struct InjectedFault {
    int statement = 1;
    int sqliteCode = 13;  // SQLITE_FULL
    bool engineRollsBack = true;
    bool persistent = false;
    bool sparesCompaction = false;
};
void InjectFault(const InjectedFault& fault);
void ClearFault();
int InjectedFaultsRaised();  // failures raised since InjectFault

// The lock file beside an open database: same folder and base name, extension ".ldb".
QString LockFilePath(const QString& databasePath);

// Whether the file at path is a database whose length is the one its own first page gives it, as the
// engine leaves every file it writes: false for a file written over in place and cut off part-way
// (or no database at all). Reads only the file's first bytes: a check cheap enough for every save.
bool LooksWhole(const QString& path);

// Plays back into the database file at path the journal or the log that stands beside it (a run that
// ended in the middle of a write left the one, another program keeps its last changes in the other),
// so that the file holds alone what it holds with them and nothing stays beside it to be played back:
// a file put in its place would otherwise take those pages for its own at its next read. "" where
// nothing stands beside it (now), else why it could not be done, in words.
QString PlayBackInto(const QString& path);

// A database file read as it stands: where a journal that a run which ended in the middle of a write
// left beside it, or a write-ahead log holding changes, stands beside the file, what the file holds
// is what the engine makes of the two once it has played them back. A look that may not write cannot
// do that beside the file (the engine would make or change files there, or refuse), and a look at the
// file's own pages alone would read pages half-written or without the log's changes. The file and what
// stands beside it are then copied to a folder of this run's own, which only this user may read, and
// read there: the file and its journal or log stay exactly as they are, and nothing is made beside
// them, in a folder the user may not write too. The copy goes with this.
class PlayedBack {
public:
    explicit PlayedBack(const QString& path);
    ~PlayedBack();
    PlayedBack(const PlayedBack&) = delete;
    PlayedBack& operator=(const PlayedBack&) = delete;

    // What to open: the file itself where nothing stands beside it to be played back, else the copy
    // (to be opened to write: the engine plays back there); "" where the copy could not be made.
    QString Path() const { return path_; }
    bool OwnCopy() const { return !folder_.isEmpty(); }
    // Where the copy could not be made: the system's error and why in words, naming what failed.
    int Error() const { return error_; }
    QString Why() const { return why_; }

private:
    QString path_;
    QString folder_;
    int error_ = 0;
    QString why_;
};

// Who holds a lock file: the user, the machine and the run (its process) that made it, since when,
// the file it guards, and what its holder noted of that file (SetNote). Empty for a lock file that
// names nobody.
struct LockHolder {
    QString user;
    QString host;
    qint64 pid = 0;
    QString since;  // the date and time it was taken, ISO 8601, local time
    QString file;
    QString note;
    QString owner;  // the lock file's owner, as the system names them (a lock file left behind)
    bool Named() const { return pid != 0 || !user.isEmpty(); }
};

// A lock file held while the object holds it: beside a database the engine opens (LockFilePath), or
// beside a file a run works on through a copy (a project). The file names its holder, and the
// holding run keeps it locked with the system as long as it runs, so another run tells a live holder
// from a file that a run which ended without removing it (a crash, a power failure) left behind: such
// a file is taken over. Where the disk keeps no system locks, the holder the file names decides: a
// run of this machine that no longer exists has ended; a run of another machine counts as live.
class FileLock {
public:
    enum class Outcome { Taken, HeldElsewhere, NotPossible };

    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock file lockPath for `file` (the file it names as the one it guards). `ownerOnly`:
    // readable by its owner only (a working copy's); otherwise whoever may read that file reads who
    // holds it, and nobody else (files::LetReadWhoReads). `theFileToo`: the file itself is locked
    // with the system as well, so that a run that reaches it under another name (a second hard link,
    // whose lock file is another) is told too.
    Outcome Take(const QString& lockPath, const QString& file, bool ownerOnly = false, bool theFileToo = false);
    // Removes the lock file (when it is still the one taken) and lets it go.
    void Release();
    // Lets the lock go and leaves the lock file as it is, for a later run to take over.
    void Leave();
    // The file guarded was written (a save): with theFileToo, the lock of the file itself moves to
    // the file under its name now (a new one put in its place, or one made where there was none).
    void FollowFile();
    // Names `file` (again) as the file guarded, with a line of the holder's own about it.
    void SetNote(const QString& file, const QString& note);
    bool Held() const { return fd_ >= 0; }
    QString Path() const { return path_; }
    // After HeldElsewhere: who holds it (possibly nobody named). After Taken: who left the lock file
    // behind when it was taken over from a run that ended (nobody named when it was made new).
    // After NotPossible: why, in a sentence; and where a lock file a run that ended left behind is
    // there which this user may neither take over nor remove (another user's, in a shared folder
    // whose sticky bit keeps each file its owner's), LeftBehind(), with who left it in Holder() (its
    // owner at least, and since when: the time it was last written where it cannot be read).
    const LockHolder& Holder() const { return holder_; }
    QString Why() const { return why_; }
    bool LeftBehind() const { return leftBehind_; }
    // With theFileToo the file itself is locked whatever became of the lock file (where the disk
    // keeps such locks and the file is there): without a lock file, the others still learn that it
    // is open, though not by whom.
    bool FileHeld() const { return fileFd_ >= 0; }

private:
    Outcome TakeLockFile(bool ownerOnly);
    void LockTheFile();
    void UnlockTheFile();

    int fd_ = -1;
    int fileFd_ = -1;  // the file itself, locked too (theFileToo)
    bool followsFile_ = false;  // the lock of the file itself goes with the file under its name
    bool leftBehind_ = false;
    QString path_;
    QString file_;
    QString since_;
    LockHolder holder_;
    QString why_;
};

// Whether the lock file lockPath is held by a live run other than this one; its holder in `holder`
// when so. With `file`: also whether another run locked that file itself (under any of its names).
bool HeldByAnotherRun(const QString& lockPath, LockHolder* holder = nullptr, const QString& file = QString());

// Translates Jet SQL into SQLite SQL (exposed for tests and for error messages).
//
// Jet DDL accepted by Database::Execute (names plain or in brackets, matched without regard to case):
//   CREATE TABLE t (f type [(n)] [NOT NULL] [DEFAULT literal] [ALLOWZEROLENGTH] [PRIMARY KEY] [UNIQUE], ...
//                   [, CONSTRAINT c PRIMARY KEY (f, ...)] [, CONSTRAINT c UNIQUE (f, ...)])
//     Boolean: BIT, YESNO, LOGICAL, BOOLEAN        Byte: BYTE, TINYINT
//     Integer (16-bit): SHORT, SMALLINT, INTEGER2  Long: LONG, INT, INTEGER, INTEGER4
//     Single: SINGLE, REAL, FLOAT4                 Double: DOUBLE, FLOAT, FLOAT8, NUMBER
//     Text(n): TEXT(n), VARCHAR(n), CHAR(n) (TEXT without a size is Text(255))
//     Memo: MEMO, LONGTEXT    Date: DATETIME, DATE    Currency: CURRENCY    LongBinary: LONGBINARY
//     ALLOWZEROLENGTH (our own keyword) lets a Text or Memo field hold ""; without it "" fails 3315.
//     DEFAULT takes a number, a text in either quote, True, False or Null.
//   CREATE [UNIQUE] INDEX i ON t (f [ASC|DESC], ...)      DROP INDEX i ON t
//   DROP TABLE t (on a linked table: removes the link)
//   ALTER TABLE t ADD [COLUMN] f type ...                  ALTER TABLE t DROP [COLUMN] f (data kept)
//
// What the file keeps: a field's Jet type is its declared column type ("BOOLEAN INTEGER", "BYTE
// INTEGER", "SHORT INTEGER", "LONG INTEGER", "SINGLE REAL", "DOUBLE REAL", "CURRENCY REAL", "DATETIME
// TEXT", "TEXT(n)" or "TEXT ALLOWZEROLENGTH(n)", "MEMO TEXT", "LONGBINARY BLOB"), Required is NOT
// NULL, the default is the column's DEFAULT; the Byte / Integer / Long ranges, Text sizes and the
// zero-length rule are CHECK constraints named "jet<error>_<field>", so any statement that breaks one
// fails with that Jet error; Booleans are kept at -1 / 0 by triggers whatever SQL writes. Text
// columns compare without regard to case (COLLATE NOCASE). Index i of table t is the SQLite index
// "t:i". Stored queries (their Jet text) and links (name, connect text, source table) live in the
// hidden tables MSysTavQueries and MSysTavLinks, which TableDefs does not list.
QString TranslateSql(const QString& jetSql);

}  // namespace jet
