#include "FileValue.h"

#include "common/Fixtures.h"
#include "app/Globals.h"
#include "shell/mdiStart.h"

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QVariant FileValue(const QString& path, const QString& sql) {
    QVariant out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
            if (sqlite3_column_type(st, 0) == SQLITE_TEXT)
                out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            else if (sqlite3_column_type(st, 0) != SQLITE_NULL)
                out = sqlite3_column_int64(st, 0);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

FileAsItStands Look(const QString& path) {
    FileAsItStands f;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return f;
    f.exists = true;
    f.mode = st.st_mode & 07777;
    f.inode = st.st_ino;
    // Only a regular file is read: a named pipe would wait for a writer, a device never ends.
    QFile file(path);
    if (S_ISREG(st.st_mode) && file.open(QIODevice::ReadOnly))
        f.hash = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    return f;
}

bool UseProgramFolder(const TempProgramFolder& app) {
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
        const QDeadlineTimer patience(20000);
        while (!done_ && !patience.hasExpired()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        int reader = -1;
        while (!done_) {
            if (reader < 0) reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK);
            char drain[4096];
            if (reader >= 0)
                while (::read(reader, drain, sizeof drain) > 0) {
                }
            const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (reader >= 0) ::close(reader);
    });
}

PipeWatch::~PipeWatch() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
}
