// Splitting the data files' SQL text into statements.
//
// Format: a statement ends with ';' at the end of a line (it may span lines); lines whose first
// non-blank characters are "--" are comments and are skipped, also inside a statement. A comment
// line "-- @query Name" makes the next statement a stored query of that name; its text is kept as
// written, the final ';' included, while an ordinary statement loses its final ';'.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <vector>

namespace mkdata {

struct SqlStatement {
    QString sql;        // the statement (lines joined with '\n', trailing blanks removed)
    QString queryName;  // "" for a statement to execute, else the stored query to create
    int line = 0;       // line number (from 1) where the statement starts
};

struct SqlScript {
    std::vector<SqlStatement> statements;
    QString error;      // "" when the text was well formed
    int errorLine = 0;
};

inline SqlScript ParseSqlScript(const QString& text)
{
    static const QRegularExpression queryMarker(QStringLiteral("^--\\s*@query\\s+(\\S+)\\s*$"));
    SqlScript script;
    const QStringList lines = text.split(QLatin1Char('\n'));
    QStringList current;
    QString pendingQuery;
    int pendingQueryLine = 0;
    int startLine = 0;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String("--"))) {
            const auto m = queryMarker.match(trimmed);
            if (m.hasMatch()) {
                if (!current.isEmpty() || !pendingQuery.isEmpty()) {
                    script.error = QStringLiteral("a stored query must start between statements");
                    script.errorLine = i + 1;
                    return script;
                }
                pendingQuery = m.captured(1);
                pendingQueryLine = i + 1;
            }
            continue;
        }
        if (trimmed.isEmpty() && current.isEmpty())
            continue;
        if (current.isEmpty())
            startLine = i + 1;
        current << line;
        if (trimmed.endsWith(QLatin1Char(';'))) {
            QString sql = current.join(QLatin1Char('\n')).trimmed();
            if (pendingQuery.isEmpty()) {
                sql.chop(1);
                sql = sql.trimmed();
            }
            if (sql.isEmpty() || sql == QLatin1String(";")) {
                script.error = QStringLiteral("empty statement");
                script.errorLine = startLine;
                return script;
            }
            script.statements.push_back({sql, pendingQuery, startLine});
            current.clear();
            pendingQuery.clear();
        }
    }
    if (!current.isEmpty()) {
        script.error = QStringLiteral("statement without a closing ';'");
        script.errorLine = startLine;
    } else if (!pendingQuery.isEmpty()) {
        script.error = QStringLiteral("stored query %1 has no text").arg(pendingQuery);
        script.errorLine = pendingQueryLine;
    }
    return script;
}

}  // namespace mkdata
