/*
 * Reads single values out of project databases, takes snapshots of files and of who may read them,
 * and prepares the running program for fault tests. Look adds a content hash to what LookAtRights
 * gathers, and LookAtRights takes extended attributes from AttributesOf; the snapshots can then be
 * compared by SameButContent or MoreReaders. Access lists travel as the raw bytes of their
 * attribute: AccessList encodes them, and EntriesOf decodes them for RightsOf, Reads and
 * MoreReaders. A file that cannot be looked at gives an empty result. UseProgramFolder changes
 * global program state, and PipeWatch owns a thread that its destructor stops.
 */
#include "FileValue.h"

#include "common/Fixtures.h"
#include "common/Progress.h"
#include "common/PromptScript.h"
#include "app/Globals.h"
#include "platform/jet/jet.h"
#include "shell/mdiStart.h"

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

QVariant FileValue(const QString& path, const QString& sql) {
    QVariant out;
    sqlite3* db = nullptr;
    // As the engine reads it: a journal or a log beside it played back, on a copy of its own.
    const jet::PlayedBack look(path);
    const QString read = look.Path().isEmpty() ? path : look.Path();
    // Only a private copy is opened for writing, since playing back a journal or log writes to the
    // database; the original is opened read-only so that looking at it changes nothing.
    if (sqlite3_open_v2(QFile::encodeName(read).constData(), &db, look.OwnCopy() ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
            // Text becomes a string and any other value but NULL a 64-bit integer, so a real
            // number loses its fraction. NULL leaves the result invalid, just as a missing row or
            // a failed query does.
            if (sqlite3_column_type(st, 0) == SQLITE_TEXT)
                out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            else if (sqlite3_column_type(st, 0) != SQLITE_NULL)
                out = sqlite3_column_int64(st, 0);
        }
        sqlite3_finalize(st);
    }
    // Closed even after a failed open, because SQLite usually hands back a handle then too;
    // closing a null one does nothing.
    sqlite3_close(db);
    return out;
}

QString UnitName(const QString& file) { return FileValue(file, QStringLiteral("SELECT Name FROM Units WHERE ID = 1")).toString(); }

QString Stage() { return qEnvironmentVariable("TAV_TEST_STAGE"); }

QStringList Messages(const PromptScript& script) {
    QStringList texts;
    for (const ui::Prompt& p : script.Seen())
        if (p.kind == ui::PromptKind::MsgBox) texts << p.text;
    return texts;
}

Attributes AttributesOf(const QString& path) {
    Attributes found;
    const QByteArray name = QFile::encodeName(path);
    QByteArray names(65536, '\0');
    const ssize_t size = ::listxattr(name.constData(), names.data(), size_t(names.size()));
    if (size <= 0) return found;
    names.truncate(size);
    for (const QByteArray& attribute : names.split('\0')) {
        // Each name in the list ends with a zero byte, so the split leaves an empty piece after
        // the last one.
        if (attribute.isEmpty()) continue;
        QByteArray value(65536, '\0');
        const ssize_t n = ::getxattr(name.constData(), attribute.constData(), value.data(), size_t(value.size()));
        // A length of 0 is a present but empty attribute and is kept; only one that could not be
        // read is left out.
        if (n >= 0) found[attribute] = value.left(n);
    }
    return found;
}

FileAsItStands LookAtRights(const QString& path) {
    FileAsItStands f;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return f;
    f.exists = true;
    // Drops the file type bits and keeps the permissions with the setuid, setgid and sticky bits.
    f.mode = st.st_mode & 07777;
    f.owner = st.st_uid;
    f.group = st.st_gid;
    f.inode = st.st_ino;
    // (A named pipe's attributes are no file's.)
    if (S_ISREG(st.st_mode)) f.attributes = AttributesOf(path);
    return f;
}

FileAsItStands Look(const QString& path) {
    FileAsItStands f = LookAtRights(path);
    // Only a regular file is read: a named pipe would wait for a writer, a device never ends.
    struct stat st {};
    QFile file(path);
    // The conditions run left to right, so the type is known before anything is opened. An
    // unreadable file keeps an empty hash, which differs from the 32-byte hash of an empty file.
    if (f.exists && ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && file.open(QIODevice::ReadOnly))
        f.hash = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    return f;
}

bool SameButContent(const FileAsItStands& a, const FileAsItStands& b) {
    return a.exists == b.exists && a.mode == b.mode && a.owner == b.owner && a.group == b.group && a.attributes == b.attributes;
}

QByteArray AccessList(std::vector<AclEntry> entries) {
    // The kernel refuses a list whose kinds are out of order, so callers may pass entries in any
    // order and they are sorted here by tag, then by number.
    std::sort(entries.begin(), entries.end(), [](const AclEntry& x, const AclEntry& y) { return x.tag != y.tag ? x.tag < y.tag : x.id < y.id; });
    // The layout is a 4-byte version, then 8 bytes per entry: tag (2), rights (2) and number (4),
    // all little-endian. Five entries make 4 + 5 * 8 = 44 bytes.
    QByteArray value(4, '\0');
    qToLittleEndian<quint32>(POSIX_ACL_XATTR_VERSION, value.data());
    for (const AclEntry& e : entries) {
        char entry[8];
        qToLittleEndian<quint16>(quint16(e.tag), entry);
        qToLittleEndian<quint16>(quint16(e.perm), entry + 2);
        qToLittleEndian<quint32>(quint32(e.id), entry + 4);
        value.append(entry, 8);
    }
    return value;
}

std::vector<AclEntry> EntriesOf(const QByteArray& accessList) {
    std::vector<AclEntry> entries;
    // Starts past the version, which is not checked. An empty value gives no entries, and a tail
    // shorter than 8 bytes is ignored.
    for (qsizetype at = 4; at + 8 <= accessList.size(); at += 8)
        entries.push_back({qFromLittleEndian<quint16>(accessList.constData() + at), qFromLittleEndian<quint16>(accessList.constData() + at + 2),
                           qFromLittleEndian<quint32>(accessList.constData() + at + 4)});
    return entries;
}

int RightsOf(const QByteArray& accessList, unsigned tag, unsigned id) {
    int rights = -1;
    unsigned mask = 7;
    for (const AclEntry& e : EntriesOf(accessList)) {
        if (e.tag == ACL_MASK) mask = e.perm;
        if (e.tag == tag && e.id == id) rights = int(e.perm);
    }
    // The mask is applied after the loop because its entry may come after the one sought: rights 6
    // under mask 4 give 4. The -1 for "not named" must skip it, as -1 & 7 would read as full
    // rights.
    return rights < 0 ? rights : int(unsigned(rights) & mask);
}

namespace {

struct Reader {
    QString who;
    unsigned uid;
    std::vector<unsigned> groups;
};

// Whether the user reads the file: the owner by the owner's entry, a user the list names by that
// entry, a member of a group it names (its own group among them) by any such entry, anybody else by
// the last.
bool Reads(const FileAsItStands& file, const Reader& r) {
    std::vector<AclEntry> entries;
    if (const auto it = file.attributes.find("system.posix_acl_access"); it != file.attributes.end()) entries = EntriesOf(it->second);
    // Without a list the mode supplies the three basic entries: 0640 gives 6, 4 and 0. With a list
    // the mode's group bits show the mask instead, so the list has to be preferred.
    if (entries.empty())
        entries = {{ACL_USER_OBJ, (file.mode >> 6) & 7}, {ACL_GROUP_OBJ, (file.mode >> 3) & 7}, {ACL_OTHER, file.mode & 7}};
    unsigned mask = 7;
    for (const AclEntry& e : entries)
        if (e.tag == ACL_MASK) mask = e.perm;
    const auto member = [&](unsigned g) { return std::find(r.groups.begin(), r.groups.end(), g) != r.groups.end(); };
    // The first class that matches decides, even when it refuses: an owner without the read bit is
    // not helped by the group or by everybody's entry. The mask does not limit the owner.
    for (const AclEntry& e : entries)
        if (e.tag == ACL_USER_OBJ && r.uid == file.owner) return e.perm & 4;
    for (const AclEntry& e : entries)
        if (e.tag == ACL_USER && e.id == r.uid) return e.perm & mask & 4;
    bool inAGroup = false;
    for (const AclEntry& e : entries)
        if ((e.tag == ACL_GROUP_OBJ && member(file.group)) || (e.tag == ACL_GROUP && member(e.id))) {
            inAGroup = true;
            if (e.perm & mask & 4) return true;
        }
    // A member whom no group entry lets read stops here and does not fall through to everybody's
    // rights: with mode 0604, a group member is refused.
    if (inAGroup) return false;
    for (const AclEntry& e : entries)
        if (e.tag == ACL_OTHER) return e.perm & 4;
    return false;
}

}  // namespace

QStringList MoreReaders(const FileAsItStands& copy, const FileAsItStands& file) {
    std::vector<Reader> readers;
    if (::geteuid() != 0) {
        // The first call only counts the groups and the second fetches them; a failure (-1) is
        // taken as 0, so no huge size is asked for.
        std::vector<gid_t> own(size_t(std::max(::getgroups(0, nullptr), 0)));
        own.resize(size_t(std::max(::getgroups(int(own.size()), own.data()), 0)));
        Reader me{QStringLiteral("this user"), ::geteuid(), {::getegid()}};
        for (const gid_t g : own) me.groups.push_back(g);
        readers.push_back(me);
    }
    if (NormalUserId() != 0) readers.push_back({QStringLiteral("nobody"), NormalUserId(), {NormalGroupId(), SharedGroupId()}});
    if (NormalUserId(NormalUser::Colleague) != 0)
        readers.push_back({QStringLiteral("the colleague"), NormalUserId(NormalUser::Colleague),
                           {NormalGroupId(NormalUser::Colleague), SharedGroupId()}});
    const unsigned someone = 3999999;  // a user no file names
    readers.push_back({QStringLiteral("a member of the shared group"), someone, {SharedGroupId()}});
    // Groups and users are gathered from both files, since a reader gained may be named by the
    // copy's list alone. Group members get a number that is neither owner nor named user, so that
    // their group decides.
    for (const FileAsItStands* f : {&copy, &file}) {
        readers.push_back({QStringLiteral("a member of the group %1").arg(f->group), someone, {f->group}});
        if (const auto it = f->attributes.find("system.posix_acl_access"); it != f->attributes.end())
            for (const AclEntry& e : EntriesOf(it->second)) {
                if (e.tag == ACL_GROUP) readers.push_back({QStringLiteral("a member of the group %1").arg(e.id), someone, {e.id}});
                if (e.tag == ACL_USER) readers.push_back({QStringLiteral("the user %1").arg(e.id), e.id, {}});
            }
    }
    readers.push_back({QStringLiteral("anybody else"), someone, {}});
    QStringList more;
    // The same group can be gathered twice, so each name is reported once.
    for (const Reader& r : readers)
        if (Reads(copy, r) && !Reads(file, r) && !more.contains(r.who)) more << r.who;
    return more;
}

FileAsItStands NewFileOfThisUser() {
    // (Read where the system shows it: setting it to learn it would race with another thread.)
    unsigned mask = 022;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) mask = line.mid(6).trimmed().toUInt(nullptr, 8);
    FileAsItStands f;
    f.exists = true;
    f.mode = 0666 & ~mask;
    f.owner = ::geteuid();
    f.group = ::getegid();
    return f;
}

bool SetAttribute(const QString& path, const char* name, const QByteArray& value) {
    return ::setxattr(QFile::encodeName(path).constData(), name, value.constData(), size_t(value.size()), 0) == 0;
}

bool UseProgramFolder(const TempProgramFolder& app) {
    // Checked before any global is touched, so a false result here leaves the program's state as
    // it was.
    if (!app.Has(QStringLiteral("mt_kpx.mdb")) || !app.Has(QStringLiteral("korvns.mdb"))) return false;
    gAppPath = app.Path() + QLatin1Char('/');
    gTemplatePath = app.File(QStringLiteral("mt_kpx.mdb"));
    gAppTitle = QStringLiteral("Korvan TAVINOR");
    mdiStart::SetEndProgram([] {});
    return mdiStart::Get() != nullptr;
}

PipeWatch::PipeWatch(const QString* pipe) : pipe_(pipe) {
    if (!pipe_) return;
    const QByteArray name = QFile::encodeName(*pipe_);
    thread_ = std::thread([this, name] {
        // In vain: the patience of a wait in the program's own time (common/Progress.h).
        progress::Patience patience;
        while (!done_ && !patience.Over()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        int reader = -1;
        while (!done_) {
            // A non-blocking open for reading succeeds without a writer, and holding this end
            // releases whoever waits to open the pipe for writing. Draining it keeps such a writer
            // from blocking on a full pipe.
            if (reader < 0) reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK);
            char drain[4096];
            if (reader >= 0)
                while (::read(reader, drain, sizeof drain) > 0) {
                }
            // Opening for writing without blocking needs a reader to be present. Closing at once
            // lets a waiting reader's open return and then find the end of the data.
            const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (reader >= 0) ::close(reader);
    });
}

PipeWatch::~PipeWatch() {
    // Set before the join, since both loops of the thread poll it between 20 ms sleeps. Without a
    // pipe no thread was started, and there is nothing to join.
    done_ = true;
    if (thread_.joinable()) thread_.join();
}
