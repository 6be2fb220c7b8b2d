#include "link/CommLog.h"

#include "link/SerialComm.h"
#include "shell/Globals.h"

#include <QFile>

QString CommLogText(const QString& line, bool secret) {
    const QString mask = QStringLiteral("********");
    if (secret) return mask;
    QString text = line;
    if (!TelnetLogin.isEmpty()) text.replace(TelnetLogin, mask);
    return text;
}

void WriteCommLog(const QString& line, bool secret) {
    if (gCommLogEnabled != 1 || gCommLogPath.isEmpty()) return;
    QFile file(gCommLogPath);
    // A new log is created with owner-only permissions from the start.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return;
    file.write(CommLogText(line, secret).toUtf8());
    file.write("\n");
}
