// What the fault tests share: a project file read as another program would (only what was
// committed to it), a file looked at exactly as it stands, and the program pointed at a program
// folder of its own.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <map>
#include <string_view>
#include <vector>
#include <thread>

class PromptScript;
class TempProgramFolder;

// The first column of the first row of a query on the file (invalid when there is none), read as the
// engine reads it: a journal or a log beside it played back on a copy of its own, the file as it is.
QVariant FileValue(const QString& path, const QString& sql);
// A name the tables spell in Latin-1 (a field's, a table's), as the program's strings hold it.
inline QString Name(std::string_view s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }
// The name of unit 1 in the project file.
QString UnitName(const QString& file);
// The folder of files of another user's that root made for the cases run as a normal user
// (TAV_TEST_STAGE); "" when there is none.
QString Stage();

// Every extended attribute of a file this process may see (`getfattr -d -m -`), by name: the user's
// own (user.*), the access list (system.posix_acl_access, `getfacl`), a security label.
using Attributes = std::map<QByteArray, QByteArray>;
Attributes AttributesOf(const QString& path);

// A file exactly as it stands: its bytes, owner, group, mode, extended attributes (its access list
// among them) and which file it is (all empty when it is not there). A file replaced, written or
// given other permissions or attributes compares unequal.
struct FileAsItStands {
    bool exists = false;
    QByteArray hash;
    unsigned mode = 0;
    unsigned owner = 0;
    unsigned group = 0;
    quint64 inode = 0;
    Attributes attributes;
    bool operator==(const FileAsItStands&) const = default;
};
FileAsItStands Look(const QString& path);
// The same but for its bytes (`hash` left empty): all that decides who may read it (MoreReaders),
// without reading the file through.
FileAsItStands LookAtRights(const QString& path);
// The same but for which file it is: what the system shows of a file that a save may replace with a
// new one (`stat`, `getfacl`, `getfattr -d`), its content aside.
bool SameButContent(const FileAsItStands& a, const FileAsItStands& b);

// An access list as the system keeps it in the attribute system.posix_acl_access (what `setfacl`
// writes): entries of a kind (ACL_USER_OBJ, ACL_USER, ... of <linux/posix_acl.h>), their rights
// (4 read, 2 write, 1 execute) and, for a named user or group, its number.
struct AclEntry {
    unsigned tag;
    unsigned perm;
    unsigned id = unsigned(-1);
};
QByteArray AccessList(std::vector<AclEntry> entries);
std::vector<AclEntry> EntriesOf(const QByteArray& accessList);
// The rights an access list gives a named user or group (tag ACL_USER or ACL_GROUP), within its mask;
// -1 when it names them not.
int RightsOf(const QByteArray& accessList, unsigned tag, unsigned id);
// Who may read a file as it stands (its owner, group, mode and access list), as the system decides
// it, among the users a file meets here: this user, "nobody", the colleague, a member of the group
// the two share, a member of the file's own group or of a group its list names, and anybody else
// (root reads every file and is none of them). The users who may read `copy` but not `file`, named;
// none where the copy shows itself to nobody the file does not.
QStringList MoreReaders(const FileAsItStands& copy, const FileAsItStands& file);
// What a new file of this user's is, for a file that is not there yet: the permissions the user's
// umask gives it.
FileAsItStands NewFileOfThisUser();
// Gives the file an attribute (`setfattr -n name -v value`, `setfacl --set`): false where it cannot.
bool SetAttribute(const QString& path, const char* name, const QByteArray& value);

// The texts of the message boxes a script saw, in turn.
QStringList Messages(const PromptScript& script);

// Points the program at app's files (its folder, the template), under its usual title, with the main
// window loaded and ending nothing when it unloads. False when the build made no data files.
bool UseProgramFolder(const TempProgramFolder& app);

// Unblocks whatever waits on the named pipe at *pipe once it has waited in vain (an open for
// reading gets a writer that closes at once, an open for writing a reader that takes what it
// writes), so that a place that waits on the pipe ends, and its test fails, instead of hanging the
// suite. Nothing without a pipe.
class PipeWatch {
public:
    explicit PipeWatch(const QString* pipe);
    ~PipeWatch();
    PipeWatch(const PipeWatch&) = delete;
    PipeWatch& operator=(const PipeWatch&) = delete;

private:
    const QString* pipe_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};
