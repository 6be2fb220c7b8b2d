// What the fault tests share: a project file read as another program would (only what was
// committed to it), a file looked at exactly as it stands, and the program pointed at a program
// folder of its own.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <atomic>
#include <thread>

class TempProgramFolder;

// The first column of the first row of a query on the file (invalid when there is none).
QVariant FileValue(const QString& path, const QString& sql);

// A file exactly as it stands: its bytes, its mode and which file it is (all empty when it is not
// there). A file replaced, written or given other permissions compares unequal.
struct FileAsItStands {
    bool exists = false;
    QByteArray hash;
    unsigned mode = 0;
    quint64 inode = 0;
    bool operator==(const FileAsItStands&) const = default;
};
FileAsItStands Look(const QString& path);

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
