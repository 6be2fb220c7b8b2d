/*
 * Keeps one process-wide table of texts by number and answers look-ups from it. Both look-up
 * functions go through EnsureLoaded, which fills the table on first use by way of LoadStringTable
 * and ParseStringTable. A LoadStringTable call that succeeds earlier sets the same flag, so the
 * default file is then not read.
 */
#include "platform/resources.h"

#include "platform/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QtDebug>

namespace resources {

namespace {

struct Table {
    QHash<int, QString> strings;
    bool loaded = false;
};

Table& T() {
    static Table table;
    return table;
}

// Works left to right and consumes both characters of an escape, so two backslashes followed by n
// give one backslash and the letter n, not a line break. A backslash before another character, or
// at the very end, stays as it is.
QString Unescape(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\' && i + 1 < text.size()) {
            const QChar n = text[i + 1];
            if (n == u'n') { out += QLatin1Char('\n'); ++i; continue; }
            if (n == u't') { out += QLatin1Char('\t'); ++i; continue; }
            if (n == u'\\') { out += QLatin1Char('\\'); ++i; continue; }
        }
        out += c;
    }
    return out;
}

// The table from the program folder, when nothing was loaded yet.
void EnsureLoaded() {
    if (T().loaded) return;
    T().loaded = true;  // one attempt only
    if (!QCoreApplication::instance()) return;
    LoadStringTable(QDir(folders::ProgramFolder()).filePath(QStringLiteral("strings.txt")));
}

}  // namespace

bool ParseStringTable(const QByteArray& data, QHash<int, QString>* out, QStringList* problems) {
    QHash<int, QString> table;
    const QString text = QString::fromUtf8(data);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QStringView line = lines[n];
        if (line.endsWith(u'\r')) line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const qsizetype tab = line.indexOf(u'\t');
        bool ok = false;
        // Everything before the first tab must be a number: "12x" fails, and so does a line with
        // no tab or with a tab in front. Later tabs stay in the text.
        const int id = tab > 0 ? line.left(tab).toInt(&ok) : 0;
        if (!ok) {
            if (problems) *problems << QStringLiteral("line %1: no \"<number><TAB>\" at its start").arg(n + 1);
            continue;
        }
        if (table.contains(id) && problems) *problems << QStringLiteral("line %1: number %2 again").arg(n + 1).arg(id);
        table.insert(id, Unescape(line.mid(tab + 1)));
    }
    // Replaces what out held; entries are not merged into it.
    if (out) *out = std::move(table);
    return true;
}

bool LoadStringTable(const QString& path) {
    QFile f(path);
    // Returns before T() is touched, so a failed load leaves both the strings and the loaded flag
    // as they were.
    if (!f.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "String table not readable:" << path;
        return false;
    }
    QHash<int, QString> table;
    QStringList problems;
    ParseStringTable(f.readAll(), &table, &problems);
    for (const QString& p : problems) qWarning().noquote() << path << p;
    T().strings = std::move(table);
    T().loaded = true;
    return true;
}

QString LoadResString(int id) {
    EnsureLoaded();
    const auto it = T().strings.constFind(id);
    if (it == T().strings.constEnd()) {
        qWarning().noquote() << "No string" << id << "in the string table";
        return QString(QLatin1String(""));
    }
    return *it;
}

bool HasResString(int id) {
    EnsureLoaded();
    return T().strings.contains(id);
}

}  // namespace resources
