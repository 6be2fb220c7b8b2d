#include "link/CommLog.h"

#include "app/Globals.h"
#include "link/SerialComm.h"

#include <QFile>
#include <QFileInfo>

QString CommLogText(const QString& line, bool secret) {
    const QString mask = QStringLiteral("********");
    if (secret) return mask;
    QString text = line;
    if (!TelnetLogin.isEmpty()) text.replace(TelnetLogin, mask);
    return text;
}

namespace {

void Append(const QString& text) {
    if (gCommLogPath.isEmpty()) return;
    if (QFileInfo(gCommLogPath).size() > kCommLogCap) {
        const QString old = gCommLogPath + QStringLiteral(".old");
        QFile::remove(old);
        QFile::rename(gCommLogPath, old);
    }
    QFile file(gCommLogPath);
    // A new log is created with owner-only permissions from the start.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return;
    file.write(text.toUtf8());
    file.write("\n");
}

}  // namespace

void WriteCommLog(const QString& line, bool secret) {
    if (gCommLogEnabled != 1) return;
    Append(CommLogText(line, secret));
}

void WriteCommLogAlways(const QString& line) { Append(CommLogText(line, false)); }
