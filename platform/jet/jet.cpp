// Workspace, Database, TableDef and Field: opening files safely, the catalog kept in the file
// (tables, links, stored queries), lock files, transactions and compaction.
#include "platform/jet/jet_internal.h"

#include "platform/filenames.h"
#include "platform/files.h"
#include "platform/jet/filecheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace jet {

using namespace detail;

// ---- WorkBound ----------------------------------------------------------------------------------

namespace {

thread_local WorkBound* tBound = nullptr;

// The processor time a bound draws is the engine's alone: the program's own work inside a bound (the
// checks, the copying of rows, the translation of SQL) runs at whatever speed its build and the
// machine give it, a sanitizer build's many times slower, and a file the program wrote must never be
// refused for that. That work is drawn as steps by what it is (Translation::work, the bytes of rows).
//
// The thread's processor clock is a system call, dearer on some machines than a step of the engine,
// so it is not read at every call into the engine. The monotonic clock, read from memory, measures
// how long the thread was inside the engine; the processor clock is read at most every
// kClockEveryNs of it, and the processor time since the last reading is the engine's in the share
// the engine had of the time between the two readings. However costly each look's work (a few rows,
// or one value costly to compute), the bound is looked at within that time of it: a count of looks
// would let a few thousand costly instructions run between two readings.
constexpr qint64 kClockEveryNs = 1'000'000;
thread_local int tEngineDepth = 0;       // calls into the engine running on this thread
thread_local qint64 tEnteredNs = 0;      // monotonic: since when the running call's time is unread
thread_local qint64 tEngineNs = 0;       // monotonic: inside the engine since the last reading
thread_local qint64 tReadAtNs = 0;       // monotonic: the last reading of the processor clock
thread_local qint64 tReadCpuNs = 0;      // the processor clock at that reading

qint64 Ns(clockid_t clock) {
    timespec ts {};
    clock_gettime(clock, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

qint64 ThreadCpuNs() { return Ns(CLOCK_THREAD_CPUTIME_ID); }

qint64 WallNs() { return Ns(CLOCK_MONOTONIC); }

}  // namespace

struct WorkBound::Impl {
    // Reads the processor clock at `wall` and draws the engine's share of what it moved on every
    // running bound.
    static void ReadClock(qint64 wall) {
        const qint64 cpu = ThreadCpuNs();
        qint64 engine = tEngineNs;
        if (tEngineDepth > 0) {
            engine += wall - tEnteredNs;
            tEnteredNs = wall;
        }
        const qint64 span = wall - tReadAtNs;
        const qint64 used = cpu - tReadCpuNs;
        tEngineNs = 0;
        tReadAtNs = wall;
        tReadCpuNs = cpu;
        if (engine <= 0 || span <= 0 || used <= 0) return;
        const qint64 share = engine >= span ? used : qint64(double(used) * double(engine) / double(span));
        for (WorkBound* b = tBound; b; b = b->outer_) b->engineNs_ += share;
    }
    // Draws on every running bound; true when one has run out (now or before).
    static bool Draw(qint64 steps, qint64 bytes = 0) {
        if (!tBound) return false;
        const qint64 wall = WallNs();
        if (wall - tReadAtNs >= kClockEveryNs) ReadClock(wall);
        bool spent = false;
        for (WorkBound* b = tBound; b; b = b->outer_) {
            if (!b->spent_) {
                b->steps_ += steps;
                b->bytes_ += bytes;
                b->spent_ = b->steps_ > b->budget_.steps || b->bytes_ > b->budget_.rowBytes ||
                            b->engineNs_ / 1'000'000 > b->budget_.cpuMs;
            }
            spent = spent || b->spent_;
        }
        return spent;
    }
    static bool AnySpent() {
        for (const WorkBound* b = tBound; b; b = b->outer_)
            if (b->spent_) return true;
        return false;
    }
    static bool Enter() {
        if (!tBound) return false;
        if (tEngineDepth++ == 0) tEnteredNs = WallNs();
        return true;
    }
    static void Leave() {
        if (--tEngineDepth == 0) tEngineNs += WallNs() - tEnteredNs;
    }
};

WorkBound::WorkBound(const Budget& budget) : budget_(budget), outer_(tBound) {
    // What ran before belongs to the bounds already running.
    const qint64 wall = WallNs();
    if (tBound) {
        Impl::ReadClock(wall);
    } else {
        tEngineNs = 0;
        tReadAtNs = wall;
        tReadCpuNs = ThreadCpuNs();
    }
    tBound = this;
}

WorkBound::~WorkBound() { tBound = outer_; }

namespace detail {

bool WorkBoundSpent() { return WorkBound::Impl::AnySpent(); }

bool LookAtWorkBound() { return WorkBound::Impl::Draw(0); }

void FailIfWorkBoundSpent() {
    if (WorkBound::Impl::Draw(0)) Fail(errTooLongToRead);
}

void DrawRowBytes(qint64 bytes) {
    if (WorkBound::Impl::Draw(0, bytes)) Fail(errTooLongToRead);
}

void DrawOwnWork(qint64 steps) {
    if (WorkBound::Impl::Draw(steps)) Fail(errTooLongToRead);
}

InEngine::InEngine() : counted_(WorkBound::Impl::Enter()) {}

InEngine::~InEngine() {
    if (counted_) WorkBound::Impl::Leave();
}

}  // namespace detail

namespace {

const char* kLinksTable = "MSysTavLinks";
const char* kQueriesTable = "MSysTavQueries";

bool IsHiddenTable(const QString& name) {
    return name.startsWith("MSysTav", Qt::CaseInsensitive) || name.startsWith("sqlite_", Qt::CaseInsensitive);
}

// ---- SQL functions the translated SQL uses --------------------------------------------------

QString ArgText(sqlite3_value* v) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

void ResultText(sqlite3_context* ctx, const QString& s) {
    const QByteArray b = s.toUtf8();
    sqlite3_result_text(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

void FnInstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    int start = 1;
    int k = 0;
    if (argc == 3) {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
        start = sqlite3_value_int(argv[0]);
        k = 1;
        if (start < 1) { sqlite3_result_error(ctx, "Invalid procedure call or argument", -1); return; }
    }
    if (sqlite3_value_type(argv[k]) == SQLITE_NULL || sqlite3_value_type(argv[k + 1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString hay = ArgText(argv[k]);
    const QString needle = ArgText(argv[k + 1]);
    if (start > hay.size()) { sqlite3_result_int(ctx, 0); return; }
    if (needle.isEmpty()) { sqlite3_result_int(ctx, start); return; }
    sqlite3_result_int(ctx, int(hay.indexOf(needle, start - 1, Qt::CaseInsensitive)) + 1);
}

void FnRight(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    const QString s = ArgText(argv[0]);
    ResultText(ctx, s.right(std::max(0, sqlite3_value_int(argv[1]))));
}

void FnInt(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    sqlite3_result_int64(ctx, sqlite3_int64(std::floor(sqlite3_value_double(argv[0]))));
}

void FnCInt(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    sqlite3_result_int64(ctx, sqlite3_int64(std::nearbyint(sqlite3_value_double(argv[0]))));
}

void FnVal(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) { sqlite3_result_double(ctx, sqlite3_value_double(argv[0])); return; }
    // The number at the start of the text, blanks skipped, as Val reads it.
    QString t = ArgText(argv[0]);
    t.remove(' ');
    int n = 0;
    if (n < t.size() && (t[n] == '-' || t[n] == '+')) ++n;
    while (n < t.size() && t[n].isDigit()) ++n;
    if (n < t.size() && t[n] == '.') { ++n; while (n < t.size() && t[n].isDigit()) ++n; }
    sqlite3_result_double(ctx, t.left(n).toDouble());
}

void FnPow(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_double(ctx, std::pow(sqlite3_value_double(argv[0]), sqlite3_value_double(argv[1])));
}

// Xor bit by bit, as the engine's own | & ~ read their operands (as whole numbers); Null with a Null.
void FnXor(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]) ^ sqlite3_value_int64(argv[1]));
}

void FnLikePattern(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    const QString jet = ArgText(argv[0]);
    QString out;
    for (QChar c : jet) {
        if (c == '*') out += '%';
        else if (c == '?') out += '_';
        else if (c == '%' || c == '_' || c == '\\') { out += '\\'; out += c; }
        else out += c;
    }
    ResultText(ctx, out);
}

void RegisterFunctions(sqlite3* db) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function(db, "jet_instr", 2, flags, nullptr, FnInstr, nullptr, nullptr);
    sqlite3_create_function(db, "jet_instr", 3, flags, nullptr, FnInstr, nullptr, nullptr);
    sqlite3_create_function(db, "jet_right", 2, flags, nullptr, FnRight, nullptr, nullptr);
    sqlite3_create_function(db, "jet_int", 1, flags, nullptr, FnInt, nullptr, nullptr);
    sqlite3_create_function(db, "jet_cint", 1, flags, nullptr, FnCInt, nullptr, nullptr);
    sqlite3_create_function(db, "jet_val", 1, flags, nullptr, FnVal, nullptr, nullptr);
    sqlite3_create_function(db, "jet_pow", 2, flags, nullptr, FnPow, nullptr, nullptr);
    sqlite3_create_function(db, "jet_xor", 2, flags, nullptr, FnXor, nullptr, nullptr);
    sqlite3_create_function(db, "jet_like_pattern", 1, flags, nullptr, FnLikePattern, nullptr, nullptr);
}

// Engine instructions between two looks at the running WorkBound.
constexpr int kStepsPerLook = 100;

int OnProgress(void*) { return WorkBound::Impl::Draw(kStepsPerLook) ? 1 : 0; }

// Files come from outside (projects, older files): no extensions, no trust in what the schema
// asks for, no writable schema, no double-quoted strings taken for names. Views are off: this
// layer never makes one, and the engine expands a view of views while it prepares a statement,
// where nothing bounds the time it takes (a file's view can be made to take hours); a statement
// that reads one fails at once. Each page is checked as it is read, and none is mapped into memory,
// so a damaged one is met as an error. The limits sit at what the program's own statements and its
// largest project need, with room, far below the engine's defaults: the bound is looked at between
// engine instructions, so what one instruction may cost (a value built or searched, a pattern
// matched) is what the limits hold.
void Harden(sqlite3* db) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_exec(db, "PRAGMA cell_size_check = ON; PRAGMA mmap_size = 0", nullptr, nullptr, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, kMaxStatementBytes);
    sqlite3_limit(db, SQLITE_LIMIT_COLUMN, kMaxColumns);
    sqlite3_limit(db, SQLITE_LIMIT_EXPR_DEPTH, kMaxExpressionDepth);
    sqlite3_limit(db, SQLITE_LIMIT_COMPOUND_SELECT, 20);
    sqlite3_limit(db, SQLITE_LIMIT_VDBE_OP, kMaxInstructions);
    sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, kMaxPatternBytes);
    sqlite3_limit(db, SQLITE_LIMIT_TRIGGER_DEPTH, 10);
    // The program links one catalog; a file's rows are read through one more.
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 3);
    sqlite3_progress_handler(db, kStepsPerLook, OnProgress, nullptr);
    sqlite3_busy_timeout(db, 2000);
}

void ExecMany(sqlite3* db, const QString& sql) {
    char* err = nullptr;
    int rc = SQLITE_OK;
    {
        InEngine engine;
        rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    }
    if (err) sqlite3_free(err);
    if (rc != SQLITE_OK) FailFromSqlite(db, rc, sql);
}

// ---- open files and their lock files -------------------------------------------------------

struct OpenFile {
    int count = 0;
    bool exclusive = false;
    std::shared_ptr<FileLock> lock;  // the lock file this run made beside the file, if any
};

// The registries outlive every handle, including handles kept in globals that are destroyed
// after these would be: they are never destroyed.
QMutex& RegistryMutex() {
    static QMutex* m = new QMutex;
    return *m;
}
std::map<QString, OpenFile>& Registry() {
    static auto* r = new std::map<QString, OpenFile>;
    return *r;
}

QString CanonicalKey(const QString& path) {
    const QFileInfo fi(path);
    const QString c = fi.canonicalFilePath();
    return c.isEmpty() ? fi.absoluteFilePath() : c;
}

void RegisterOpen(const QString& key, const QString& path, bool exclusive, bool readOnly) {
    QMutexLocker lock(&RegistryMutex());
    OpenFile& f = Registry()[key];
    if ((f.count > 0 && (exclusive || f.exclusive))) {
        if (f.count == 0) Registry().erase(key);
        Fail(errFileInUse, path);
    }
    // Only a handle that may write marks the file: a read-only open writes nothing beside it (the
    // program's catalogs lie in its install folder, which it never writes).
    // (A lock file another live run holds stays its own; one left by a run that ended is taken over.)
    if (!readOnly && !f.lock) {
        auto lock = std::make_shared<FileLock>();
        // Readable by its owner only, as the working copy beside it.
        if (lock->Take(LockFilePath(path), path, true) == FileLock::Outcome::Taken) f.lock = std::move(lock);
    }
    ++f.count;
    f.exclusive = exclusive;
}

void RegisterClose(const QString& key, const QString& /*path*/) {
    QMutexLocker lock(&RegistryMutex());
    auto it = Registry().find(key);
    if (it == Registry().end()) return;
    if (--it->second.count <= 0) {
        if (it->second.lock) it->second.lock->Release();
        Registry().erase(it);
    }
}

bool IsOpenExclusively(const QString& key) {
    QMutexLocker lock(&RegistryMutex());
    auto it = Registry().find(key);
    return it != Registry().end() && it->second.exclusive;
}

std::map<QString, std::weak_ptr<Connection>>& Connections() {
    static auto* m = new std::map<QString, std::weak_ptr<Connection>>;
    return *m;
}

struct WorkspaceState {
    std::vector<std::weak_ptr<DatabaseImpl>> databases;
    int depth = 0;
};
WorkspaceState& State() {
    static auto* s = new WorkspaceState;
    return *s;
}

std::vector<std::shared_ptr<DatabaseImpl>> OpenImpls() {
    std::vector<std::shared_ptr<DatabaseImpl>> out;
    auto& list = State().databases;
    for (auto it = list.begin(); it != list.end();) {
        if (auto p = it->lock(); p && p->db) {
            out.push_back(p);
            ++it;
        } else {
            it = list.erase(it);
        }
    }
    return out;
}

// The connections of the workspace's open databases, once each.
std::vector<std::shared_ptr<Connection>> OpenConnections() {
    std::vector<std::shared_ptr<Connection>> out;
    for (auto& d : OpenImpls()) {
        bool seen = false;
        for (auto& c : out) seen = seen || c == d->conn;
        if (!seen && d->conn) out.push_back(d->conn);
    }
    return out;
}

quint64 FileId(const QString& path) {
    struct stat st {};
    if (::stat(filenames::Native(path).constData(), &st) != 0) return 0;
    return (quint64(st.st_dev) << 40) ^ quint64(st.st_ino);
}

QString PathFromConnect(const QString& connect) {
    for (const QString& part : connect.split(';', Qt::SkipEmptyParts)) {
        const int eq = part.indexOf('=');
        if (eq > 0 && part.left(eq).trimmed().compare("DATABASE", Qt::CaseInsensitive) == 0)
            return part.mid(eq + 1).trimmed();
    }
    return QString();
}

// Whether a file or folder of that name is there (its name keeps its bytes: filenames.h).
bool PathExists(const QString& path) {
    std::error_code ec;
    return std::filesystem::exists(filenames::Path(path), ec);
}

void RemovePath(const QString& path) {
    std::error_code ec;
    std::filesystem::remove(filenames::Path(path), ec);
}

// Checks a file for opening; returns its absolute path.
QString CheckDatabaseFile(const QString& path) {
    if (path.trimmed().isEmpty()) Fail(errFileNotFound, path);
    const QFileInfo fi(path);
    const std::filesystem::path file = filenames::Path(fi.absoluteFilePath());
    std::error_code ec;
    if (!std::filesystem::is_directory(file.parent_path(), ec)) Fail(errInvalidPath, path);
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status)) Fail(errFileNotFound, path);
    if (std::filesystem::is_directory(status)) Fail(errCannotOpenFile, path);
    // Neither a regular file nor a folder (a pipe, a device) is read as an empty one.
    const std::uintmax_t size = std::filesystem::is_regular_file(status) ? std::filesystem::file_size(file, ec) : 0;
    if (size == 0 || ec) Fail(errNotADatabase, path);
    return fi.absoluteFilePath();
}

QByteArray ReadOnlyUri(const QString& absPath) {
    // A file kept with a write-ahead log is read as one that does not change: else the engine makes
    // the log and its index beside it, and a reader that may not write cannot remove them again.
    // (One whose log holds changes is read from a copy of this run's own with its log, PlayedBack:
    // read so here, it would be taken for what it held before them.)
    const bool still = KeptWithLog(absPath) && QFileInfo(absPath + QStringLiteral("-wal")).size() == 0;
    return "file:" + filenames::Native(absPath).toPercentEncoding("/") + (still ? "?mode=ro&immutable=1" : "?mode=ro");
}

// A file only read, with a journal or a log beside it to be played back, is read from a copy of this
// run's own (PlayedBack), kept in `copy` as long as the connection is open; the copy is opened to
// write, so that the engine plays them back there, and the handle alone keeps from writing.
sqlite3* OpenConnection(const QString& absPath, bool readOnly, std::unique_ptr<PlayedBack>& copy) {
    sqlite3* db = nullptr;
    QString path = absPath;
    if (readOnly) {
        auto played = std::make_unique<PlayedBack>(absPath);
        if (played->Path().isEmpty()) throw jet::Error(errCannotOpenFile, played->Why(), played->Error());
        if (played->OwnCopy()) {
            path = played->Path();
            readOnly = false;
            copy = std::move(played);
        }
    }
    // (A file that is there, never one made: without SQLITE_OPEN_CREATE.)
    const QByteArray name = readOnly ? ReadOnlyUri(path) : filenames::Native(path);
    const int rc = readOnly ? sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
                            : sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        if ((rc & 0xff) == SQLITE_CANTOPEN) Fail(errCannotOpenFile, absPath);
        Fail(errNotADatabase, absPath);
    }
    Harden(db);
    int check = SQLITE_OK;
    {
        InEngine engine;
        check = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    if (check != SQLITE_OK) {
        const int code = check & 0xff;
        sqlite3_close(db);
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED) Fail(errFileInUse, absPath);
        if (code == SQLITE_INTERRUPT && WorkBoundSpent()) Fail(errTooLongToRead);
        Fail(errNotADatabase, absPath);
    }
    RegisterFunctions(db);
    return db;
}

// ---- injected faults (tests) ----------------------------------------------------------------

struct FaultState {
    InjectedFault fault;
    bool armed = false;
    int writes = 0;
    int raised = 0;
};
FaultState& Faults() {
    static auto* f = new FaultState;
    return *f;
}

}  // namespace

void InjectFault(const InjectedFault& fault) {
    FaultState& f = Faults();
    f.fault = fault;
    f.armed = fault.sqliteCode != 0 && fault.statement > 0;
    f.writes = 0;
    f.raised = 0;
}

void ClearFault() { Faults().armed = false; }

int InjectedFaultsRaised() { return Faults().raised; }

namespace detail {

int InjectedFailure(sqlite3* db, bool writes, bool compaction) {
    FaultState& f = Faults();
    if (!f.armed || !writes || (compaction && f.fault.sparesCompaction)) return 0;
    ++f.writes;
    if (f.writes < f.fault.statement) return 0;
    if (!f.fault.persistent) f.armed = false;
    ++f.raised;
    if (f.fault.engineRollsBack && db && !sqlite3_get_autocommit(db))
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return f.fault.sqliteCode;
}

size_t IndexedConnections() { return Connections().size(); }
size_t TrackedDatabases() { return State().databases.size(); }

}  // namespace detail

// ---- DatabaseImpl ------------------------------------------------------------------------------

DatabaseImpl::~DatabaseImpl() { close(); }

Connection::~Connection() {
    for (auto& [sql, stmt] : kept) sqlite3_finalize(stmt);
    kept.clear();
    if (db) sqlite3_close_v2(db);
    // The index forgets a connection with its last handle: every working copy and every read-back
    // is a file of a new name, and an entry kept per name would grow for as long as the program runs.
    auto& index = Connections();
    if (auto it = index.find(key); it != index.end() && it->second.expired()) index.erase(it);
}

quint64 DatabaseImpl::changeStamp() const {
    if (!db) return 0;
    unsigned int version = 0;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &version);
    return (quint64(sqlite3_total_changes64(db)) << 20) ^ (quint64(version) << 40) ^ (conn->rollbacks << 8) ^ quint64(version);
}

void DatabaseImpl::check() const {
    if (!db) Fail(errObjectInvalid);
}

void DatabaseImpl::close() {
    if (!db) return;
    db = nullptr;
    conn.reset();  // the connection closes with its last handle
    RegisterClose(canonicalPath, path);
}

void DatabaseImpl::exec(const QString& sql, const QVariantList& params) {
    check();
    Statement st(db, sql);
    st.bindAll(params);
    while (st.step()) {
    }
}

bool DatabaseImpl::hasLocalTable(const QString& name) const { return !localTableName(name).isEmpty(); }

QString DatabaseImpl::localTableName(const QString& name) const {
    check();
    Statement st(*conn, "SELECT name FROM main.sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
    st.bind(1, name);
    return st.step() ? st.column(0).toString() : QString();
}

const LinkInfo* DatabaseImpl::findLink(const QString& name) const {
    for (const LinkInfo& l : conn->links)
        if (l.name.compare(name, Qt::CaseInsensitive) == 0) return &l;
    return nullptr;
}

std::optional<QString> DatabaseImpl::querySql(const QString& name) const {
    check();
    Statement probe(*conn, "SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = 'MSysTavQueries'");
    if (!probe.step()) return std::nullopt;
    Statement st(*conn, "SELECT SQL FROM \"MSysTavQueries\" WHERE Name = ?1 COLLATE NOCASE");
    st.bind(1, name);
    if (!st.step()) return std::nullopt;
    return st.column(0).toString();
}

namespace {
// What the translation of one statement has made of the stored queries it reads. Each is written
// out in full wherever it is named, so a file's queries naming one another twice at every level
// would grow without end: each is translated once, and the texts handed out together stay within
// what the engine takes in one statement, and so do the tables they name.
struct ReadQueries {
    QHash<QString, QString> translated;  // by name in lower case
    QHash<QString, qint64> tablesIn;     // the tables each names, its own stored queries' included
    qint64 handedOut = 0;
    qint64 tablesNamed = 0;
};

void CountTables(ReadQueries& read, qint64 tables) {
    read.tablesNamed += tables;
    if (read.tablesNamed > kMaxTablesNamed) Fail(3035);
}

Resolver MakeResolver(DatabaseImpl* self, int depth, const std::shared_ptr<ReadQueries>& read) {
    return [self, depth, read](const QString& name) -> Resolved {
        Resolved r;
        const QString key = name.toLower();
        // A stored query's text, written out where it is named, within what one statement may be.
        const auto handOut = [&](const QString& sql) {
            read->handedOut += sql.size();
            if (read->handedOut > kMaxStatementBytes) Fail(errQueryTooComplex, name);
            r.kind = Resolved::Query;
            r.sql = sql;
            return r;
        };
        // A stored query named again in one statement is what it was the first time: the file is
        // not asked again.
        if (const auto it = read->translated.constFind(key); it != read->translated.cend()) {
            CountTables(*read, read->tablesIn.value(key));
            return handOut(*it);
        }
        if (const LinkInfo* l = self->findLink(name)) {
            // A link made while a transaction was open could not be attached then: try again.
            if (l->schema.isEmpty() && sqlite3_get_autocommit(self->db)) self->attachLink(const_cast<LinkInfo&>(*l));
            if (l->schema.isEmpty()) {
                if (!QFileInfo::exists(l->path)) Fail(errFileNotFound, l->path);
                Fail(errCannotFindTable, name);
            }
            CountTables(*read, 1);
            r.kind = Resolved::Link;
            r.sql = QuoteName(l->schema) + "." + QuoteName(l->sourceTable);
            return r;
        }
        if (self->hasLocalTable(name)) {
            CountTables(*read, 1);
            r.kind = Resolved::Local;
            return r;
        }
        if (auto q = self->querySql(name)) {
            if (depth > 16) Fail(errCannotFindTable, name);
            FailIfWorkBoundSpent();
            const qint64 before = read->tablesNamed;
            const Translation t = Translate(*q, MakeResolver(self, depth + 1, read));
            // A stored query that is not one SELECT never runs, not even inside another.
            if (t.kind != Translation::Select) Fail(errInvalidOperation);
            read->tablesIn.insert(key, read->tablesNamed - before);
            read->translated.insert(key, t.sql);
            return handOut(t.sql);
        }
        // Views are off: a file's view is no table, told by the name the statement gave it (the
        // engine would name what the view reads instead).
        Statement view(self->db, "SELECT 1 FROM main.sqlite_master WHERE type = 'view' AND name = ?1 COLLATE NOCASE");
        view.bind(1, name);
        if (view.step()) Fail(errCannotFindTable, name);
        return r;
    };
}
}  // namespace

Resolver DatabaseImpl::resolver() { return MakeResolver(this, 0, std::make_shared<ReadQueries>()); }

void DatabaseImpl::ensureCatalogTables() {
    check();
    if (readOnly) Fail(errReadOnly);
    ExecMany(db, QString("CREATE TABLE IF NOT EXISTS \"%1\" (Name TEXT PRIMARY KEY COLLATE NOCASE, Connect TEXT, "
                         "SourceTable TEXT);"
                         "CREATE TABLE IF NOT EXISTS \"%2\" (Name TEXT PRIMARY KEY COLLATE NOCASE, SQL TEXT);")
                     .arg(kLinksTable, kQueriesTable));
}

void DatabaseImpl::attachLink(LinkInfo& link) {
    link.path = PathFromConnect(link.connect);
    link.schema.clear();
    if (link.path.isEmpty() || !QFileInfo::exists(link.path) || QFileInfo(link.path).size() == 0) return;
    const QString key = CanonicalKey(link.path);
    auto& attached = conn->attached;
    auto it = attached.find(key);
    if (it == attached.end()) {
        const QString schema = "link" + QString::number(attached.size() + 1);
        InEngine engine;
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = ("ATTACH DATABASE ?1 AS " + QuoteName(schema)).toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) return;
        // (A file with a journal or a log to be played back is read from a copy of this run's own.)
        auto played = std::make_unique<PlayedBack>(QFileInfo(link.path).absoluteFilePath());
        if (played->Path().isEmpty()) return;
        const QByteArray u = played->OwnCopy() ? "file:" + filenames::Native(played->Path()).toPercentEncoding("/")
                                               : ReadOnlyUri(played->Path());
        sqlite3_bind_text(st, 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) return;
        // A file that is not a database attaches lazily: check it now.
        const QString probe = "SELECT count(*) FROM " + QuoteName(schema) + ".sqlite_master";
        if (sqlite3_exec(db, probe.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_exec(db, ("DETACH DATABASE " + QuoteName(schema)).toUtf8().constData(), nullptr, nullptr, nullptr);
            return;
        }
        it = attached.emplace(key, schema).first;
        if (played->OwnCopy()) conn->playedBack.push_back(std::move(played));
    }
    // The source table must be there (names without regard to case).
    Statement st(db, "SELECT name FROM " + QuoteName(it->second) +
                         ".sqlite_master WHERE type IN ('table', 'view') AND name = ?1 COLLATE NOCASE");
    st.bind(1, link.sourceTable);
    if (!st.step()) return;
    link.sourceTable = st.column(0).toString();
    link.schema = it->second;
}

void DatabaseImpl::loadLinks() {
    auto& links = conn->links;
    links.clear();
    Statement probe(db, "SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = 'MSysTavLinks'");
    if (!probe.step()) return;
    Statement st(db, "SELECT Name, Connect, SourceTable FROM \"MSysTavLinks\" ORDER BY rowid");
    while (st.step()) {
        FailIfWorkBoundSpent();  // a file may carry any number of links
        LinkInfo l;
        l.name = st.column(0).toString();
        l.connect = st.column(1).toString();
        l.sourceTable = st.column(2).toString();
        attachLink(l);
        links.push_back(l);
    }
}

std::vector<FieldSpec> DatabaseImpl::tableFields(const QString& schema, const QString& table) const {
    check();
    std::vector<FieldSpec> out;
    Statement st(*conn, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1, ?2)");
    st.bind(1, table);
    st.bind(2, schema.isEmpty() ? QString("main") : schema);
    while (st.step()) {
        FieldSpec f;
        f.name = st.column(0).toString();
        ParseDeclaredType(st.column(1).toString(), f);
        f.required = st.column(2).toInt() != 0;
        f.defaultSql = st.column(3).toString();
        f.primary = st.column(4).toInt() != 0;
        out.push_back(f);
    }
    return out;
}

// ---- Field -------------------------------------------------------------------------------------

struct Field::Impl {
    FieldSpec desc;
    QString sourceTable;
    std::shared_ptr<RecordsetImpl> rs;  // a recordset's field
    int column = -1;
    bool appended = false;              // a field of an appended table (its description is fixed)
};

namespace detail {
// Defined in recordset.cpp.
QVariant RecordsetFieldValue(const std::shared_ptr<RecordsetImpl>& rs, int column);
void RecordsetSetFieldValue(const std::shared_ptr<RecordsetImpl>& rs, int column, const QVariant& value);
const FieldSpec& RecordsetFieldSpec(const std::shared_ptr<RecordsetImpl>& rs, int column, QString* sourceTable);
Field MakeRecordsetField(const std::shared_ptr<RecordsetImpl>& rs, int column) {
    auto d = std::make_shared<Field::Impl>();
    d->rs = rs;
    d->column = column;
    d->desc = RecordsetFieldSpec(rs, column, &d->sourceTable);
    return Field(d);
}
}  // namespace detail

QString Field::Name() const { return d_ ? d_->desc.name : QString(); }
int Field::Type() const { return d_ ? d_->desc.type : 0; }
int Field::Size() const { return d_ ? d_->desc.size : 0; }
QVariant Field::DefaultValue() const { return d_ ? DefaultValueFromSql(d_->desc.defaultSql) : QVariant(); }
bool Field::AllowZeroLength() const { return d_ && d_->desc.allowZeroLength; }
bool Field::Required() const { return d_ && d_->desc.required; }
int Field::Attributes() const { return d_ ? d_->desc.attributes : 0; }
QString Field::SourceTable() const { return d_ ? d_->sourceTable : QString(); }

QVariant Field::Value() const {
    if (!d_) Fail(errObjectInvalid);
    if (!d_->rs) Fail(errCannotUpdate);
    return RecordsetFieldValue(d_->rs, d_->column);
}

void Field::SetValue(const QVariant& value) {
    if (!d_) Fail(errObjectInvalid);
    if (!d_->rs) Fail(errCannotUpdate);
    RecordsetSetFieldValue(d_->rs, d_->column, value);
}

void Field::SetDefaultValue(const QVariant& value) {
    if (!d_) Fail(errObjectInvalid);
    if (d_->rs || d_->appended) Fail(errCannotUpdate);
    d_->desc.defaultSql = DefaultLiteral(d_->desc.type, value);
}

void Field::SetAllowZeroLength(bool allow) {
    if (!d_) Fail(errObjectInvalid);
    if (d_->rs || d_->appended) Fail(errCannotUpdate);
    d_->desc.allowZeroLength = allow;
}

void Field::SetRequired(bool required) {
    if (!d_) Fail(errObjectInvalid);
    if (d_->rs || d_->appended) Fail(errCannotUpdate);
    d_->desc.required = required;
}

// ---- TableDef ----------------------------------------------------------------------------------

struct TableDef::Impl {
    std::shared_ptr<DatabaseImpl> db;  // set once appended (or read from the file)
    bool appended = false;
    QString name;
    QString connect;
    QString sourceTable;
    std::vector<FieldSpec> fields;     // before it is appended
    std::vector<Index> indexes;        // before it is appended

    const LinkInfo* link() const { return appended && db ? db->findLink(name) : nullptr; }
    std::vector<FieldSpec> currentFields() const {
        if (!appended) return fields;
        db->check();
        if (const LinkInfo* l = link()) return l->schema.isEmpty() ? std::vector<FieldSpec>() : db->tableFields(l->schema, l->sourceTable);
        return db->tableFields("main", name);
    }
};

QString TableDef::Name() const { return d_ ? d_->name : QString(); }
QString TableDef::Connect() const { return d_ ? d_->connect : QString(); }
QString TableDef::SourceTableName() const { return d_ ? d_->sourceTable : QString(); }
bool TableDef::IsLinked() const { return d_ && !d_->connect.isEmpty(); }

void TableDef::SetConnect(const QString& connect) {
    if (!d_) Fail(errObjectInvalid);
    if (d_->appended) Fail(errCannotUpdate);
    d_->connect = connect;
}

void TableDef::SetSourceTableName(const QString& name) {
    if (!d_) Fail(errObjectInvalid);
    if (d_->appended) Fail(errCannotUpdate);
    d_->sourceTable = name;
}

std::vector<Field> TableDef::Fields() const {
    if (!d_) Fail(errObjectInvalid);
    std::vector<Field> out;
    for (const FieldSpec& f : d_->currentFields()) {
        auto d = std::make_shared<Field::Impl>();
        d->desc = f;
        d->sourceTable = d_->name;
        d->appended = d_->appended;
        out.push_back(Field(d));
    }
    return out;
}

Field TableDef::GetField(const QString& name) const {
    for (const Field& f : Fields())
        if (f.Name().compare(name, Qt::CaseInsensitive) == 0) return f;
    Fail(errItemNotFound);
}

bool TableDef::HasField(const QString& name) const {
    for (const Field& f : Fields())
        if (f.Name().compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

std::vector<Index> TableDef::Indexes() const {
    if (!d_) Fail(errObjectInvalid);
    if (!d_->appended) return d_->indexes;
    if (d_->link()) return {};
    std::vector<Index> out;
    sqlite3* db = d_->db->db;
    Statement list(db, "SELECT name, \"unique\", origin FROM pragma_index_list(?1, 'main') ORDER BY seq DESC");
    list.bind(1, d_->name);
    while (list.step()) {
        Index ix;
        const QString stored = list.column(0).toString();
        ix.Unique = list.column(1).toInt() != 0;
        ix.Primary = list.column(2).toString() == "pk";
        ix.Name = ix.Primary ? QString("PrimaryKey") : stored.section(':', 1);
        if (ix.Name.isEmpty()) ix.Name = stored;
        Statement cols(db, "SELECT name FROM pragma_index_info(?1, 'main') ORDER BY seqno");
        cols.bind(1, stored);
        while (cols.step()) ix.Fields << cols.column(0).toString();
        out.push_back(ix);
    }
    return out;
}

Field TableDef::CreateField(const QString& name, int type, int size) {
    if (!d_) Fail(errObjectInvalid);
    auto d = std::make_shared<Field::Impl>();
    d->desc.name = name;
    d->desc.type = type;
    if (type == dbText && (size < 0 || size > 255)) Fail(3292);
    d->desc.size = type == dbText && size > 0 ? size : DefaultSize(type);
    d->desc.attributes = (type == dbText || type == dbMemo || type == dbLongBinary) ? dbVariableField : dbFixedField;
    d->sourceTable = d_->name;
    return Field(d);
}

void TableDef::AppendField(const Field& field) {
    if (!d_ || field.IsNothing()) Fail(errObjectInvalid);
    FieldSpec desc = field.d_->desc;
    if (!d_->appended) {
        for (const FieldSpec& f : d_->fields)
            if (f.name.compare(desc.name, Qt::CaseInsensitive) == 0) Fail(3191, desc.name);
        d_->fields.push_back(desc);
        return;
    }
    if (d_->link()) Fail(errReadOnly);
    if (HasField(desc.name)) Fail(3191, desc.name);
    DatabaseImpl& db = *d_->db;
    if (db.readOnly) Fail(errReadOnly);
    QString sql = "ALTER TABLE " + QuoteName(d_->name) + " ADD COLUMN " + ColumnSql(desc);
    if (desc.type == dbBoolean) sql += ";\n" + BooleanTriggerSql(d_->name, desc.name).join(";\n");
    ExecMany(db.db, sql);
}

void TableDef::DeleteField(const QString& name) {
    if (!d_) Fail(errObjectInvalid);
    if (!d_->appended) {
        auto& fs = d_->fields;
        for (auto it = fs.begin(); it != fs.end(); ++it)
            if (it->name.compare(name, Qt::CaseInsensitive) == 0) { fs.erase(it); return; }
        Fail(errItemNotFound);
    }
    if (d_->link()) Fail(errReadOnly);
    const Field f = GetField(name);
    for (const Index& ix : Indexes())
        for (const QString& c : ix.Fields)
            if (c.compare(f.Name(), Qt::CaseInsensitive) == 0) Fail(3280);
    DatabaseImpl& db = *d_->db;
    if (db.readOnly) Fail(errReadOnly);
    const QString trig = BooleanTriggerName(d_->name, f.Name());
    ExecMany(db.db, "DROP TRIGGER IF EXISTS " + QuoteName(trig + "_i") + ";DROP TRIGGER IF EXISTS " + QuoteName(trig + "_u") +
                        ";ALTER TABLE " + QuoteName(d_->name) + " DROP COLUMN " + QuoteName(f.Name()));
}

void TableDef::CreateIndex(const QString& name, const QStringList& fields, bool unique) {
    if (!d_) Fail(errObjectInvalid);
    if (fields.isEmpty()) Fail(3292);
    if (!d_->appended) {
        for (const Index& ix : d_->indexes)
            if (ix.Name.compare(name, Qt::CaseInsensitive) == 0) Fail(3375, name);
        Index ix;
        ix.Name = name;
        ix.Fields = fields;
        ix.Unique = unique;
        d_->indexes.push_back(ix);
        return;
    }
    if (d_->link()) Fail(errReadOnly);
    for (const Index& ix : Indexes())
        if (ix.Name.compare(name, Qt::CaseInsensitive) == 0) Fail(3375, name);
    QStringList cols;
    for (const QString& f : fields) cols << QuoteName(GetField(f).Name());
    d_->db->exec(QString("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " + QuoteName(d_->name + ":" + name) + " ON " +
                 QuoteName(d_->name) + " (" + cols.join(", ") + ")");
}

// ---- Database ----------------------------------------------------------------------------------

namespace {
// Links are made again at every open and never saved (a compaction drops them), so recording one
// need not wait for the disk.
template <typename F>
void WithoutSync(DatabaseImpl& d, F&& write) {
    if (!sqlite3_get_autocommit(d.db) || (d.conn && d.conn->writeBehind)) {
        write();
        return;
    }
    sqlite3_exec(d.db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    try {
        write();
    } catch (...) {
        sqlite3_exec(d.db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
        throw;
    }
    sqlite3_exec(d.db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
}
}  // namespace

bool Database::IsOpen() const { return d_ && d_->db; }

void Database::SetWriteBehind(bool on) {
    if (!d_) return;
    d_->check();
    if (d_->readOnly || !d_->conn) return;
    sqlite3_exec(d_->db, on ? "PRAGMA synchronous = OFF" : "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    d_->conn->writeBehind = on;
}
void Database::BeginOwnTrans() {
    if (!d_) Fail(errObjectInvalid);
    d_->check();
    if (d_->readOnly || !d_->conn) Fail(errReadOnly);
    if (d_->conn->ownTransaction || d_->conn->transactionDepth > 0 || !sqlite3_get_autocommit(d_->db)) Fail(3003);
    ExecMany(d_->db, "BEGIN");
    d_->conn->ownTransaction = true;
}

void Database::CommitOwnTrans() {
    if (!d_) Fail(errObjectInvalid);
    d_->check();
    if (!d_->conn || !d_->conn->ownTransaction) Fail(errNoTransaction);
    d_->conn->ownTransaction = false;
    // The engine may have ended it on its own (a full disk): then nothing of it is kept.
    if (sqlite3_get_autocommit(d_->db))
        throw jet::Error(errNoTransaction, QStringLiteral("The changes could not be kept: the database engine had already "
                                                          "rolled them back after an earlier error."));
    if (const int injected = InjectedFailure(d_->db, true)) {
        sqlite3_exec(d_->db, "ROLLBACK", nullptr, nullptr, nullptr);
        FailFromSqlite(d_->db, injected);
    }
    char* err = nullptr;
    const int rc = sqlite3_exec(d_->db, "COMMIT", nullptr, nullptr, &err);
    if (err) sqlite3_free(err);
    if (rc != SQLITE_OK) {
        const int code = sqlite3_extended_errcode(d_->db);
        if (!sqlite3_get_autocommit(d_->db)) sqlite3_exec(d_->db, "ROLLBACK", nullptr, nullptr, nullptr);
        FailFromSqlite(d_->db, code);
    }
}

void Database::RollbackOwnTrans() {
    if (!d_) Fail(errObjectInvalid);
    d_->check();
    if (!d_->conn || !d_->conn->ownTransaction) Fail(errNoTransaction);
    d_->conn->ownTransaction = false;
    if (!sqlite3_get_autocommit(d_->db)) sqlite3_exec(d_->db, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool Database::InOwnTrans() const { return d_ && d_->db && d_->conn && d_->conn->ownTransaction; }

QString Database::Name() const { return d_ ? d_->path : QString(); }
bool Database::ReadOnly() const { return d_ && d_->readOnly; }

void Database::Execute(const QString& sql, int options) { Execute(sql, Params(), options); }

void Database::Execute(const QString& sql, const Params& params, int /*options*/) {
    if (!d_) Fail(errObjectInvalid);
    d_->check();
    FailIfWorkBoundSpent();
    d_->recordsAffected = 0;
    const Translation t = Translate(sql, d_->resolver());
    if (t.kind == Translation::Select) Fail(3065);
    if (d_->readOnly) Fail(errReadOnly);
    if (t.kind == Translation::Ddl) {
        // DROP TABLE on a link removes the link; on a missing table it is Jet's 3376.
        const QString head = t.sql.section(' ', 0, 1).toUpper();
        if (head == "DROP TABLE") {
            QString name = t.sql.mid(11).trimmed();
            name = name.mid(1, name.size() - 2).replace("\"\"", "\"");
            if (d_->findLink(name)) {
                DeleteTableDef(name);
                return;
            }
            if (!d_->hasLocalTable(name)) Fail(3376, name);
        }
        ExecMany(d_->db, t.sql);
        return;
    }
    Statement st(d_->db, t.sql);
    st.bindAll(params);
    while (st.step()) {
    }
    d_->recordsAffected = sqlite3_changes(d_->db);
}

long Database::RecordsAffected() const { return d_ ? d_->recordsAffected : 0; }

QStringList Database::IntegrityProblems() const {
    if (!d_) Fail(errObjectInvalid);
    d_->check();
    QStringList problems;
    Statement st(d_->db, "PRAGMA main.quick_check(20)");
    while (st.step()) {
        const QString line = st.column(0).toString();
        if (line != QLatin1String("ok")) problems << line;
    }
    return problems;
}

QVariant Database::Lookup(const QString& sql, const Params& params) {
    Recordset rs = OpenRecordset(sql, params, dbOpenSnapshot);
    QVariant v;
    if (!rs.AtEOF() && rs.FieldCount() > 0) v = rs.Fields(0).Value();
    rs.Close();
    return v;
}

Database::TableRows Database::ReadTableRows(const QString& table, const QStringList& columns) const {
    if (!d_) Fail(errObjectInvalid);
    d_->check();
    if (columns.isEmpty()) Fail(errItemNotFound, table);
    QStringList quoted;
    for (const QString& c : columns) quoted << QuoteName(c);
    // The engine finds a table's name without regard to case, as the layer does. A view of that
    // name is no table: its columns come from what it reads, never from itself.
    const bool linked = d_->findLink(table);
    std::optional<Statement> prepared;
    try {
        prepared.emplace(d_->db, "SELECT " + quoted.join(", ") + " FROM " +
                                     (linked ? d_->resolver()(table).sql : "main." + QuoteName(table)));
    } catch (const vb::Error&) {
        if (linked) throw;
        Fail(d_->hasLocalTable(table) ? errItemNotFound : errCannotFindTable, table);
    }
    Statement& st = *prepared;
    const char* origin = sqlite3_column_table_name(st.get(), 0);
    if (!linked && (!origin || QString::fromUtf8(origin).compare(table, Qt::CaseInsensitive) != 0)) Fail(errCannotFindTable, table);
    TableRows read;
    read.columns = columns;
    const int n = int(columns.size());
    while (st.step())
        for (int i = 0; i < n; ++i) read.values << st.column(i);
    return read;
}

quint64 Database::ChangeStamp() const {
    if (!d_) Fail(errObjectInvalid);
    d_->check();
    return d_->changeStamp();
}

std::vector<TableDef> Database::TableDefs() const {
    if (!d_) Fail(errObjectInvalid);
    d_->check();
    std::vector<TableDef> out;
    Statement st(d_->db, "SELECT name FROM main.sqlite_master WHERE type = 'table' ORDER BY name COLLATE NOCASE");
    while (st.step()) {
        const QString name = st.column(0).toString();
        if (IsHiddenTable(name)) continue;
        auto t = std::make_shared<TableDef::Impl>();
        t->db = d_;
        t->appended = true;
        t->name = name;
        out.push_back(TableDef(t));
    }
    for (const LinkInfo& l : d_->conn->links) {
        auto t = std::make_shared<TableDef::Impl>();
        t->db = d_;
        t->appended = true;
        t->name = l.name;
        t->connect = l.connect;
        t->sourceTable = l.sourceTable;
        out.push_back(TableDef(t));
    }
    return out;
}

TableDef Database::GetTableDef(const QString& name) const {
    for (const TableDef& t : TableDefs())
        if (t.Name().compare(name, Qt::CaseInsensitive) == 0) return t;
    Fail(errItemNotFound);
}

bool Database::HasTable(const QString& name) const {
    if (!d_) Fail(errObjectInvalid);
    if (IsHiddenTable(name)) return false;
    return d_->findLink(name) || d_->hasLocalTable(name);
}

TableDef Database::CreateTableDef(const QString& name, const QString& connect, const QString& sourceTableName) {
    if (!d_) Fail(errObjectInvalid);
    auto t = std::make_shared<TableDef::Impl>();
    t->name = name;
    t->connect = connect;
    t->sourceTable = sourceTableName;
    return TableDef(t);
}

void Database::AppendTableDef(TableDef& tableDef) {
    if (!d_ || tableDef.IsNothing()) Fail(errObjectInvalid);
    d_->check();
    TableDef::Impl& t = *tableDef.d_;
    if (t.appended) Fail(errObjectExists, t.name);
    if (t.name.trimmed().isEmpty() || IsHiddenTable(t.name)) Fail(3125, t.name);
    if (HasTable(t.name) || HasQuery(t.name)) Fail(errObjectExists, t.name);
    if (d_->readOnly) Fail(errReadOnly);
    if (!t.connect.isEmpty()) {
        if (PathFromConnect(t.connect).isEmpty()) Fail(3170);
        d_->ensureCatalogTables();
        LinkInfo l;
        l.name = t.name;
        l.connect = t.connect;
        l.sourceTable = t.sourceTable.isEmpty() ? t.name : t.sourceTable;
        WithoutSync(*d_, [&] {
            d_->exec("INSERT INTO \"MSysTavLinks\" (Name, Connect, SourceTable) VALUES (?1, ?2, ?3)",
                     {l.name, l.connect, l.sourceTable});
        });
        d_->attachLink(l);
        d_->conn->links.push_back(l);
    } else {
        if (t.fields.empty()) Fail(3264);
        QStringList defs;
        QString triggers;
        for (const FieldSpec& f : t.fields) {
            defs << ColumnSql(f);
            if (f.type == dbBoolean) triggers += ";\n" + BooleanTriggerSql(t.name, f.name).join(";\n");
        }
        QString sql = "SAVEPOINT jet_append;\nCREATE TABLE " + QuoteName(t.name) + " (" + defs.join(", ") + ")" + triggers;
        for (const Index& ix : t.indexes) {
            QStringList cols;
            for (const QString& c : ix.Fields) cols << QuoteName(c);
            sql += QString(";\nCREATE ") + (ix.Unique || ix.Primary ? "UNIQUE " : "") + "INDEX " + QuoteName(t.name + ":" + ix.Name) +
                   " ON " + QuoteName(t.name) + " (" + cols.join(", ") + ")";
        }
        sql += ";\nRELEASE jet_append";
        try {
            ExecMany(d_->db, sql);
        } catch (...) {
            sqlite3_exec(d_->db, "ROLLBACK TO jet_append; RELEASE jet_append", nullptr, nullptr, nullptr);
            throw;
        }
    }
    t.db = d_;
    t.appended = true;
    t.fields.clear();
    t.indexes.clear();
}

void Database::DeleteTableDef(const QString& name) {
    if (!d_) Fail(errObjectInvalid);
    d_->check();
    if (d_->readOnly) Fail(errReadOnly);
    for (auto it = d_->conn->links.begin(); it != d_->conn->links.end(); ++it) {
        if (it->name.compare(name, Qt::CaseInsensitive) != 0) continue;
        WithoutSync(*d_, [&] { d_->exec("DELETE FROM \"MSysTavLinks\" WHERE Name = ?1 COLLATE NOCASE", {name}); });
        const QString schema = it->schema;
        d_->conn->links.erase(it);
        bool used = false;
        for (const LinkInfo& l : d_->conn->links) used = used || l.schema == schema;
        if (!schema.isEmpty() && !used &&
            sqlite3_exec(d_->db, ("DETACH DATABASE " + QuoteName(schema)).toUtf8().constData(), nullptr, nullptr, nullptr) ==
                SQLITE_OK) {
            for (auto a = d_->conn->attached.begin(); a != d_->conn->attached.end(); ++a)
                if (a->second == schema) { d_->conn->attached.erase(a); break; }
        }
        return;
    }
    const QString stored = d_->localTableName(name);
    if (stored.isEmpty() || IsHiddenTable(stored)) Fail(errItemNotFound);
    ExecMany(d_->db, "DROP TABLE " + QuoteName(stored));
}

void Database::RefreshTableDefs() {
    if (!d_) Fail(errObjectInvalid);
    d_->check();
}

std::vector<QueryDef> Database::QueryDefs() const {
    if (!d_) Fail(errObjectInvalid);
    d_->check();
    std::vector<QueryDef> out;
    Statement probe(d_->db, "SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = 'MSysTavQueries'");
    if (!probe.step()) return out;
    Statement st(d_->db, "SELECT Name, SQL FROM \"MSysTavQueries\" ORDER BY Name COLLATE NOCASE");
    while (st.step()) out.push_back(QueryDef{st.column(0).toString(), st.column(1).toString()});
    return out;
}

bool Database::HasQuery(const QString& name) const {
    if (!d_) Fail(errObjectInvalid);
    return d_->querySql(name).has_value();
}

QueryDef Database::GetQueryDef(const QString& name) const {
    for (const QueryDef& q : QueryDefs())
        if (q.Name.compare(name, Qt::CaseInsensitive) == 0) return q;
    Fail(errItemNotFound);
}

void Database::CreateQueryDef(const QString& name, const QString& sql) {
    if (!d_) Fail(errObjectInvalid);
    d_->check();
    if (name.trimmed().isEmpty() || IsHiddenTable(name)) Fail(3125, name);
    if (HasQuery(name) || HasTable(name)) Fail(errObjectExists, name);
    if (d_->readOnly) Fail(errReadOnly);
    // The text must be Jet SQL this layer understands; its tables are checked when it runs.
    Translate(sql);
    d_->ensureCatalogTables();
    d_->exec("INSERT INTO \"MSysTavQueries\" (Name, SQL) VALUES (?1, ?2)", {name, sql});
}

void Database::DeleteQueryDef(const QString& name) {
    if (!d_) Fail(errObjectInvalid);
    d_->check();
    if (!HasQuery(name)) Fail(errItemNotFound);
    if (d_->readOnly) Fail(errReadOnly);
    d_->exec("DELETE FROM \"MSysTavQueries\" WHERE Name = ?1 COLLATE NOCASE", {name});
}

void Database::Close() {
    if (d_) d_->close();
}

// ---- FileRows ----------------------------------------------------------------------------------

namespace {
const char* kFileSchema = "fromfile";
// The engine reads a file's description (its tables, views, indexes and triggers) when it is first
// used, some seven instructions an entry: a project's sixty-odd entries take a few hundred, and a
// description that takes this many holds thousands, far more than any project.
constexpr qint64 kDescriptionSteps = 50'000;
constexpr qint64 kUnbounded = qint64(1) << 60;
}  // namespace

struct FileRows::Impl {
    std::shared_ptr<DatabaseImpl> into;
    std::unique_ptr<PlayedBack> played;  // the copy read, where the file is read played back
    QString path;
    bool attached = false;
    std::vector<Table> tables;
    std::optional<Table> queries;  // the file's own table of stored queries, when it is one of rows

    sqlite3* db() const {
        into->check();
        return into->db;
    }
    Connection& conn() const {
        into->check();
        return *into->conn;
    }
    QString from(const Table& t) const { return QString(kFileSchema) + "." + QuoteName(t.name); }
    const Table& rows(const QString& name) const {
        for (const Table& t : tables)
            if (t.kind == Kind::Rows && t.name.compare(name, Qt::CaseInsensitive) == 0) return t;
        Fail(errItemNotFound);
    }
    // The columns of a table of rows: those the file computes itself apart (its own hidden columns
    // are a virtual table's, which is never read).
    void readColumns(Table& t) const {
        Statement st(conn(), "SELECT name, hidden FROM pragma_table_xinfo(?1, ?2)");
        st.bind(1, t.name);
        st.bind(2, QString(kFileSchema));
        while (st.step()) (st.column(1).toInt() == 0 ? t.columns : t.computed) << st.column(0).toString();
    }
    // Deletes the rows of the database's table `target` and reads in the file's, by the names both have.
    long copy(const Table& from, const QString& target, std::vector<FileRows::Unfit>* unfit = nullptr) {
        if (into->readOnly) Fail(errReadOnly);
        FailIfWorkBoundSpent();
        QStringList to;
        QStringList names;
        QStringList read;
        for (const FieldSpec& f : into->tableFields("main", target))
            for (const QString& c : from.columns)
                if (c.compare(f.name, Qt::CaseInsensitive) == 0) {
                    to << QuoteName(f.name);
                    names << f.name;
                    // A text field's value goes in as the text everything reads it as, and is held to
                    // the field's rules as that: bytes kept as they came would pass the rules as bytes
                    // and read as a text that every write of it back is refused (a zero-length one).
                    read << (f.type == dbText || f.type == dbMemo ? "CAST(" + QuoteName(c) + " AS TEXT)" : QuoteName(c));
                    break;
                }
        into->exec("DELETE FROM main." + QuoteName(target));
        if (to.isEmpty()) return 0;
        // A scan of the table itself: an index of the file's may hold anything.
        const QString rows = " FROM " + this->from(from) + " NOT INDEXED";
        try {
            into->exec("INSERT INTO main." + QuoteName(target) + " (" + to.join(", ") + ") SELECT " + read.join(", ") + rows);
        } catch (const jet::Error& e) {
            if (!unfit || e.Number() != errNumericOverflow) throw;
            // A value its field cannot hold: row by row, each such value as empty.
            into->exec("DELETE FROM main." + QuoteName(target));
            return copyEach(read, rows, target, to, names, unfit);
        }
        return long(sqlite3_changes(into->db));
    }
    long copyEach(const QStringList& read, const QString& rows, const QString& target, const QStringList& to, const QStringList& names,
                  std::vector<FileRows::Unfit>* unfit) {
        Statement source(db(), "SELECT " + read.join(", ") + rows);
        QStringList marks;
        for (int i = 1; i <= to.size(); ++i) marks << QString("?%1").arg(i);
        Statement write(db(), "INSERT INTO main." + QuoteName(target) + " (" + to.join(", ") + ") VALUES (" + marks.join(", ") + ")");
        long copied = 0;
        while (source.step()) {
            ++copied;
            QVariantList values;
            for (int i = 0; i < read.size(); ++i) values << source.column(i);
            for (;;) {
                for (int i = 0; i < values.size(); ++i) write.bind(i + 1, values[i]);
                const int rc = write.stepUnlessRefused();
                if (rc != SQLITE_DONE) {
                    const QString field = FailedRangeField(db());
                    const int at = field.isEmpty() ? -1 : int(names.indexOf(field, 0));
                    if (at < 0 || values[at].isNull()) FailFromSqlite(db(), rc, QString::fromUtf8(sqlite3_sql(write.get())));
                    write.reset();
                    unfit->push_back({copied, names[at], values[at]});
                    values[at] = QVariant();
                    continue;
                }
                write.reset();
                break;
            }
        }
        return copied;
    }
    void detach() {
        if (!attached) return;
        attached = false;
        if (into->db) sqlite3_exec(into->db, (QString("DETACH DATABASE ") + kFileSchema).toUtf8().constData(), nullptr, nullptr, nullptr);
    }
};

FileRows::FileRows(Database into, const QString& path, bool ownCopy) : d_(std::make_unique<Impl>()) {
    if (into.IsNothing()) Fail(errObjectInvalid);
    d_->into = into.impl();
    d_->path = path;
    const QString abs = CheckDatabaseFile(path);
    sqlite3* db = d_->db();
    FailIfWorkBoundSpent();
    // A file of anyone's with a journal or a log beside it to be played back is read from a copy of
    // this run's own (PlayedBack), which the engine may bring back as it does the program's own copy.
    if (!ownCopy) {
        d_->played = std::make_unique<PlayedBack>(abs);
        if (d_->played->Path().isEmpty()) throw jet::Error(errCannotOpenFile, d_->played->Why(), d_->played->Error());
        ownCopy = d_->played->OwnCopy();
    }
    const QString attachedPath = d_->played ? d_->played->Path() : abs;
    const QByteArray uri = ownCopy ? "file:" + filenames::Native(attachedPath).toPercentEncoding("/") : ReadOnlyUri(attachedPath);
    // The engine reads the file's description as it attaches it: a file that is no database, or whose
    // description is damaged or past the limits, fails there.
    bool thousands = false;
    {
        WorkBound description({kDescriptionSteps, kUnbounded, kUnbounded});
        Statement attach(db, QString("ATTACH DATABASE ?1 AS ") + kFileSchema);
        attach.bind(1, uri);
        try {
            attach.step();
        } catch (const jet::Error&) {
            thousands = description.Spent();
            if (!thousands && !WorkBoundSpent()) Fail(errNotADatabase, path);
        }
    }
    if (thousands && !WorkBoundSpent()) Fail(errTooManyTables);
    FailIfWorkBoundSpent();
    d_->attached = true;
    try {
        Statement list(db, QString("SELECT type, name, rootpage FROM %1.sqlite_master WHERE type IN ('table', 'view') "
                                   "ORDER BY rowid")
                               .arg(kFileSchema));
        while (list.step()) {
            Table t;
            t.name = list.column(1).toString();
            t.kind = list.column(0).toString() == QLatin1String("view") ? Kind::View
                     : list.column(2).toLongLong() == 0                  ? Kind::Virtual
                                                                         : Kind::Rows;
            const bool own = IsHiddenTable(t.name);
            if (own && !(t.kind == Kind::Rows && t.name.compare(kQueriesTable, Qt::CaseInsensitive) == 0)) continue;
            if (own) d_->queries = t;
            else d_->tables.push_back(t);
        }
        for (Table& t : d_->tables)
            if (t.kind == Kind::Rows) d_->readColumns(t);
        if (d_->queries) d_->readColumns(*d_->queries);
    } catch (const jet::Error& e) {
        d_->detach();
        if (e.Number() == errTooLongToRead || WorkBoundSpent()) Fail(errTooLongToRead);
        Fail(errNotADatabase, path);
    }
}

FileRows::~FileRows() { d_->detach(); }

const std::vector<FileRows::Table>& FileRows::Tables() const { return d_->tables; }

const FileRows::Table* FileRows::Find(const QString& name) const {
    for (const Table& t : d_->tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

QVariant FileRows::FirstValue(const QString& table, const QString& column) const {
    const Table& t = d_->rows(table);
    for (const QString& c : t.columns)
        if (c.compare(column, Qt::CaseInsensitive) == 0) {
            Statement st(d_->db(), "SELECT " + QuoteName(c) + " FROM " + d_->from(t) + " NOT INDEXED LIMIT 1");
            return st.step() ? st.column(0) : QVariant();
        }
    Fail(errItemNotFound);
}

TableDef FileRows::Describe(const QString& table) const {
    const Table& t = d_->rows(table);
    auto td = std::make_shared<TableDef::Impl>();
    td->name = t.name;
    Statement st(d_->conn(), "SELECT name, type, \"notnull\", dflt_value, hidden FROM pragma_table_xinfo(?1, ?2)");
    st.bind(1, t.name);
    st.bind(2, QString(kFileSchema));
    while (st.step()) {
        if (st.column(4).toInt() != 0) continue;
        FieldSpec f;
        f.name = st.column(0).toString();
        ParseDeclaredType(st.column(1).toString(), f);
        // A text is at most what the layer makes one.
        if (f.type == dbText && (f.size <= 0 || f.size > DefaultSize(dbText))) f.size = DefaultSize(dbText);
        f.required = st.column(2).toInt() != 0;
        // Only a plain value is a default; an expression is none.
        try {
            f.defaultSql = DefaultLiteral(f.type, DefaultValueFromSql(st.column(3).toString()));
        } catch (const jet::Error&) {
            f.defaultSql.clear();
        }
        td->fields.push_back(f);
    }
    return TableDef(td);
}

qint64 FileRows::RowCount(const QString& table) const {
    const Table& t = d_->rows(table);
    Statement st(d_->db(), "SELECT count(*) FROM " + d_->from(t) + " NOT INDEXED");
    return st.step() ? st.column(0).toLongLong() : 0;
}

long FileRows::CopyRows(const QString& table, std::vector<Unfit>* unfit) {
    const Table& from = d_->rows(table);
    d_->into->check();
    const QString target = d_->into->localTableName(table);
    if (target.isEmpty() || IsHiddenTable(target)) Fail(errItemNotFound);
    return d_->copy(from, target, unfit);
}

long FileRows::CopyQueries() {
    d_->into->check();
    if (!d_->queries) return 0;
    d_->into->ensureCatalogTables();
    return d_->copy(*d_->queries, kQueriesTable);
}

// ---- Workspace ---------------------------------------------------------------------------------

Workspace& Workspace::Default() {
    static Workspace ws;
    return ws;
}

Database Workspace::OpenDatabase(const QString& path, bool exclusive, bool readOnly, const QString& connect) {
    const QString abs = CheckDatabaseFile(path);
    // ";READONLY" style options in the connect text are not used by the program.
    Q_UNUSED(connect);
    const QString key = CanonicalKey(abs);
    RegisterOpen(key, abs, exclusive, readOnly);
    auto d = std::make_shared<DatabaseImpl>();
    d->path = path;
    d->canonicalPath = key;
    d->exclusive = exclusive;
    // Opening reads what the file says of itself (its schema, its links): bounded whoever opens it.
    std::optional<WorkBound> ownBound;
    if (!tBound) ownBound.emplace();
    try {
        // A handle shares the connection already open on the file (a read-only handle may use a
        // writable connection; its own flag keeps it from writing).
        const quint64 fileId = FileId(abs);
        for (const QString& mode : readOnly ? QStringList{"w", "r"} : QStringList{"w"}) {
            auto it = Connections().find(key + "|" + mode);
            if (it != Connections().end())
                if (auto c = it->second.lock(); c && c->db && c->fileId == fileId) {
                    d->conn = c;
                    break;
                }
        }
        if (!d->conn) {
            auto c = std::make_shared<Connection>();
            c->key = key + (readOnly ? "|r" : "|w");
            c->fileId = fileId;
            c->db = OpenConnection(abs, readOnly, c->played);
            c->readOnly = readOnly || sqlite3_db_readonly(c->db, "main") == 1;
            sqlite3_rollback_hook(c->db, [](void* p) { ++static_cast<Connection*>(p)->rollbacks; }, c.get());
            if (exclusive) ExecMany(c->db, "PRAGMA locking_mode = EXCLUSIVE");
            d->conn = c;
            d->db = c->db;
            d->loadLinks();
            // A database opened inside a workspace transaction joins it.
            for (int level = 1; level <= State().depth; ++level) {
                if (c->readOnly) break;
                ExecMany(c->db, "SAVEPOINT jet_trans_" + QString::number(level));
                c->transactionDepth = level;
            }
            Connections()[c->key] = c;
        }
        d->db = d->conn->db;
        d->readOnly = readOnly || d->conn->readOnly;
    } catch (...) {
        d->db = nullptr;
        d->conn.reset();
        RegisterClose(key, abs);
        throw;
    }
    // Handles gone since the last open leave the list here, whether or not a transaction looked at
    // it meanwhile.
    auto& databases = State().databases;
    std::erase_if(databases, [](const std::weak_ptr<DatabaseImpl>& w) { return w.expired(); });
    databases.push_back(d);
    return Database(d);
}

Database Workspace::CreateDatabase(const QString& path) {
    if (path.trimmed().isEmpty()) Fail(errInvalidPath, path);
    const QFileInfo fi(path);
    if (!fi.absoluteDir().exists()) Fail(errInvalidPath, path);
    if (fi.exists()) Fail(3204);
    // Made closed, as every file of the program's own: the engine then opens it as the empty database
    // it is.
    // (What the system said goes with the failure, so that a full disk is told as one.)
    const int fd = files::CreateClosed(fi.absoluteFilePath());
    if (fd < 0) {
        if (errno == EEXIST) Fail(3204);
        throw jet::Error(errCannotOpenFile, ErrorText(errCannotOpenFile, path), errno);
    }
    ::close(fd);
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(filenames::Native(fi.absoluteFilePath()).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        QFile::remove(fi.absoluteFilePath());
        Fail(errCannotOpenFile, path);
    }
    Harden(db);
    char* err = nullptr;
    const int rc2 = sqlite3_exec(db,
                                 "CREATE TABLE \"MSysTavLinks\" (Name TEXT PRIMARY KEY COLLATE NOCASE, Connect TEXT, SourceTable TEXT);"
                                 "CREATE TABLE \"MSysTavQueries\" (Name TEXT PRIMARY KEY COLLATE NOCASE, SQL TEXT);",
                                 nullptr, nullptr, &err);
    if (err) sqlite3_free(err);
    const int osError = rc2 == SQLITE_OK ? 0 : (rc2 & 0xff) == SQLITE_FULL ? ENOSPC : sqlite3_system_errno(db);
    sqlite3_close(db);
    if (rc2 != SQLITE_OK) {
        QFile::remove(fi.absoluteFilePath());
        throw jet::Error(errCannotOpenFile, ErrorText(errCannotOpenFile, path), osError);
    }
    return OpenDatabase(path);
}

namespace {

bool InEngineTransaction(const Connection& c) { return c.db && !sqlite3_get_autocommit(c.db); }

QString SavepointName(int level) { return "jet_trans_" + QString::number(level); }

// Runs transaction-control SQL; the engine's error as a jet::Error, or nothing.
std::optional<jet::Error> TryExec(sqlite3* db, const QString& sql) {
    try {
        ExecMany(db, sql);
    } catch (const jet::Error& e) {
        return e;
    }
    return std::nullopt;
}

// The engine ended the connection's transaction on its own (a full disk, an I/O error): every
// level below `level` is gone with it. Their savepoints are opened again, so writes the caller
// still makes at an outer level stay inside a transaction, and those levels are marked lost.
void AfterEngineRollback(Connection& c, int level) {
    c.transactionDepth = 0;
    c.lostDepth = std::max(0, level - 1);
    for (int outer = 1; outer < level; ++outer) {
        if (TryExec(c.db, "SAVEPOINT " + SavepointName(outer))) break;
        c.transactionDepth = outer;
    }
}

// Ends the workspace's level `level` on one connection, committing or rolling back. Whatever the
// engine did before or does now, the connection is left holding exactly the levels below `level`
// (or none, when even a full rollback fails), so the workspace's depth never drifts from it.
// A failed commit leaves the level's work rolled back. The failure is returned, not thrown, so
// every connection is brought back to order.
std::optional<jet::Error> EndLevel(Connection& c, int level, bool commit) {
    const bool lost = level <= c.lostDepth;
    const jet::Error lostError(errNoTransaction,
                               QStringLiteral("The changes could not be kept: the database engine had already rolled "
                                              "them back after an earlier error."));
    if (c.transactionDepth < level) {  // opened on it later, read-only, or its level is gone
        if (!lost) return std::nullopt;
        c.lostDepth = level - 1;
        if (commit) return lostError;
        return std::nullopt;
    }
    const QString sp = SavepointName(level);
    if (!InEngineTransaction(c)) {
        AfterEngineRollback(c, level);
        if (commit) return lostError;
        return std::nullopt;
    }
    std::optional<jet::Error> failure;
    if (commit && !lost) {
        // The outermost level's RELEASE is the commit that writes the file.
        if (level == 1)
            if (const int injected = InjectedFailure(c.db, true)) {
                try {
                    FailFromSqlite(c.db, injected);
                } catch (const jet::Error& e) {
                    failure = e;
                }
            }
        if (!failure && InEngineTransaction(c)) failure = TryExec(c.db, "RELEASE " + sp);
        if (!failure) {
            c.transactionDepth = level - 1;
            return std::nullopt;
        }
    }
    // Rolling back (also a commit that failed, and a level whose work was lost before).
    if (InEngineTransaction(c)) {
        std::optional<jet::Error> undo = TryExec(c.db, "ROLLBACK TO " + sp + "; RELEASE " + sp);
        if (undo && InEngineTransaction(c) && level == 1) undo = TryExec(c.db, "ROLLBACK");
        if (undo && !failure && InEngineTransaction(c)) failure = undo;  // the engine kept the work
    }
    if (!InEngineTransaction(c) && level > 1) {
        AfterEngineRollback(c, level);
    } else {
        c.transactionDepth = level - 1;
        c.lostDepth = std::min(c.lostDepth, level - 1);
    }
    if (!failure && commit && lost) failure = lostError;
    return failure;
}

}  // namespace

void Workspace::BeginTrans() {
    const int level = State().depth + 1;
    if (level > 5) Fail(3003, QString());
    std::vector<std::shared_ptr<Connection>> begun;
    for (auto& c : OpenConnections()) {
        if (c->readOnly || c->ownTransaction) continue;
        if (level == 1) {
            // A new transaction starts from a clean connection, never inside one left open.
            if (InEngineTransaction(*c)) TryExec(c->db, "ROLLBACK");
            c->transactionDepth = 0;
            c->lostDepth = 0;
        }
        try {
            ExecMany(c->db, "SAVEPOINT " + SavepointName(level));
        } catch (...) {
            for (auto& b : begun) EndLevel(*b, level, false);
            throw;
        }
        c->transactionDepth = level;
        begun.push_back(c);
    }
    State().depth = level;
}

void Workspace::CommitTrans() {
    const int level = State().depth;
    if (level == 0) Fail(errNoTransaction);
    State().depth = level - 1;
    std::optional<jet::Error> failure;
    for (auto& c : OpenConnections()) {
        std::optional<jet::Error> e = EndLevel(*c, level, true);
        if (e && !failure) failure = e;
    }
    if (failure) throw *failure;
}

void Workspace::Rollback() {
    const int level = State().depth;
    if (level == 0) Fail(errNoTransaction);
    State().depth = level - 1;
    std::vector<std::shared_ptr<DatabaseImpl>> handles = OpenImpls();
    std::optional<jet::Error> failure;
    for (auto& c : OpenConnections()) {
        const bool had = c->transactionDepth >= level;
        std::optional<jet::Error> e = EndLevel(*c, level, false);
        if (e && !failure) failure = e;
        if (!had) continue;
        // Links made or removed inside the transaction are undone with it.
        try {
            std::vector<LinkInfo> before = c->links;
            std::vector<LinkInfo> after;
            DatabaseImpl* any = nullptr;
            for (auto& h : handles)
                if (h->conn == c) any = h.get();
            Statement probe(c->db, "SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = 'MSysTavLinks'");
            if (probe.step()) {
                Statement st(c->db, "SELECT Name, Connect, SourceTable FROM \"MSysTavLinks\" ORDER BY rowid");
                while (st.step()) {
                    LinkInfo l;
                    l.name = st.column(0).toString();
                    l.connect = st.column(1).toString();
                    l.sourceTable = st.column(2).toString();
                    l.path = PathFromConnect(l.connect);
                    for (const LinkInfo& b : before)
                        if (b.name.compare(l.name, Qt::CaseInsensitive) == 0) l = b;
                    if (l.schema.isEmpty() && any) any->attachLink(l);
                    after.push_back(l);
                }
            }
            c->links = std::move(after);
        } catch (const jet::Error& e2) {
            if (!failure) failure = e2;
        }
    }
    if (failure) throw *failure;
}

int Workspace::TransactionDepth() const { return State().depth; }

void Workspace::CompactDatabase(const QString& source, const QString& target) {
    const QString src = CheckDatabaseFile(source);
    if (target.trimmed().isEmpty()) Fail(errInvalidPath, target);
    const QFileInfo tfi(target);
    if (!PathExists(tfi.absolutePath())) Fail(errInvalidPath, target);
    if (PathExists(tfi.absoluteFilePath())) Fail(3204);
    if (CanonicalKey(src) == CanonicalKey(tfi.absoluteFilePath())) Fail(3204);
    if (IsOpenExclusively(CanonicalKey(src))) Fail(errFileInUse, source);
    const QString dst = tfi.absoluteFilePath();
    std::unique_ptr<PlayedBack> played;
    sqlite3* db = OpenConnection(src, true, played);
    // The new file is made closed, as every file of the program's own, and the engine compacts into
    // it (an empty file is a new database to it): whom it is shown to is the caller's to give.
    if (const int fd = files::CreateClosed(dst); fd < 0) {
        const int error = errno;
        sqlite3_close(db);
        if (error == EEXIST) Fail(3204);
        throw jet::Error(errCannotOpenFile, ErrorText(errCannotOpenFile, target), error);
    } else {
        ::close(fd);
    }
    int rc = InjectedFailure(nullptr, true, true);
    QString message;
    int osError = 0;
    if (rc == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(db, "VACUUM INTO ?1", -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            const QByteArray t = filenames::Native(dst);
            sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            rc = sqlite3_step(st);
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
            else message = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_finalize(st);
        }
    }
    // What the system said, so that the caller can tell the user why.
    if (rc != SQLITE_OK) osError = (rc & 0xff) == SQLITE_FULL ? ENOSPC : sqlite3_system_errno(db);
    sqlite3_close(db);
    if (rc != SQLITE_OK) {
        RemovePath(dst);
        // A target that cannot be made or written (a full disk included) is the engine's 3051.
        if ((rc & 0xff) == SQLITE_CANTOPEN || (rc & 0xff) == SQLITE_READONLY || (rc & 0xff) == SQLITE_IOERR ||
            (rc & 0xff) == SQLITE_PERM || (rc & 0xff) == SQLITE_FULL)
            throw jet::Error(errCannotOpenFile, ErrorText(errCannotOpenFile, target), osError);
        if ((rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT) Fail(errNotADatabase, source);
        throw jet::Error(errCannotOpenFile, ErrorText(errCannotOpenFile, target) + " " + message);
    }
    // The compacted file never carries links.
    sqlite3* out = nullptr;
    rc = sqlite3_open_v2(filenames::Native(dst).constData(), &out, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        Harden(out);
        rc = sqlite3_exec(out,
                          "CREATE TABLE IF NOT EXISTS \"MSysTavLinks\" (Name TEXT PRIMARY KEY COLLATE NOCASE, Connect TEXT, "
                          "SourceTable TEXT); DELETE FROM \"MSysTavLinks\"",
                          nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) osError = (rc & 0xff) == SQLITE_FULL ? ENOSPC : sqlite3_system_errno(out);
    sqlite3_close(out);
    // The saved file is on disk before the caller treats the save as done.
    bool synced = false;
    if (rc == SQLITE_OK) {
        const int fd = ::open(filenames::Native(dst).constData(), O_RDWR | O_CLOEXEC);
        synced = fd >= 0 && ::fsync(fd) == 0;
        if (!synced) osError = errno;
        if (fd >= 0) ::close(fd);
    }
    if (rc != SQLITE_OK || !synced) {
        RemovePath(dst);
        throw jet::Error(errCannotOpenFile, ErrorText(errCannotOpenFile, target), osError);
    }
}

std::vector<Database> Workspace::Databases() const {
    std::vector<Database> out;
    for (auto& d : OpenImpls()) out.push_back(Database(d));
    return out;
}

int OsErrorOf(const vb::Error& e) {
    const auto* engine = dynamic_cast<const jet::Error*>(&e);
    return engine ? engine->OsError() : 0;
}

bool RoomRanOut(const vb::Error& e) {
    const int os = OsErrorOf(e);
    return os == ENOSPC || os == EDQUOT;
}

QString PlayBackInto(const QString& path) {
    const PlayedBack look(path);
    if (!look.OwnCopy()) return QString();  // nothing beside it
    sqlite3* db = nullptr;
    const QByteArray name = filenames::Native(path);
    int rc = sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const auto failed = [&](int code) {
        const int os = db ? sqlite3_system_errno(db) : 0;
        const QString text = os ? files::Reason(os, path)
                             : (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED
                                 ? QStringLiteral("Another program has it open.")
                                 : QString::fromUtf8(sqlite3_errstr(code));
        sqlite3_close(db);
        return QStringLiteral("What stands beside the file to be played back into it (its journal or its log) could not be: %1").arg(text);
    };
    if (rc != SQLITE_OK) return failed(rc);
    sqlite3_busy_timeout(db, 0);
    // The first read plays a journal back; a log is brought into the file and the file kept without one.
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && KeptWithLog(path))
        rc = sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode = DELETE;", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failed(rc);
    rc = sqlite3_close(db);
    db = nullptr;
    if (rc != SQLITE_OK) return failed(rc);
    for (const char* suffix : {"-journal", "-wal"})
        if (QFileInfo(path + QLatin1String(suffix)).size() > 0)
            return QStringLiteral("What stands beside the file to be played back into it (%1) is still there.")
                .arg(QDir::toNativeSeparators(path + QLatin1String(suffix)));
    return QString();
}

QString LockFilePath(const QString& databasePath) {
    const QFileInfo fi(databasePath);
    return fi.dir().filePath(fi.completeBaseName() + ".ldb");
}

}  // namespace jet
