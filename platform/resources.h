// The program's string table: user-visible texts looked up by number.
//
// File format ("strings.txt" in the program folder, built from data/strings.txt): UTF-8, one entry
// per line, "<number><TAB><text>". In the text, "\n" is a line break, "\t" a tab and "\\" a
// backslash; every other character (leading and trailing blanks included) is kept as it stands.
// Lines that are empty or start with '#' are comments.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace resources {

// When nothing was loaded, the first look-up loads "strings.txt" from the executable's folder.
// Loads the table from a file; returns false (and keeps the previous table) when it cannot be read.
bool LoadStringTable(const QString& path);

// Parses the file's text into out; lines that do not start with a number and a tab are skipped and
// described in problems (a number given twice keeps its last text). Always returns true.
bool ParseStringTable(const QByteArray& data, QHash<int, QString>* out, QStringList* problems = nullptr);

// VB's LoadResString: the text of that number ("" and a warning on stderr when there is none).
QString LoadResString(int id);
bool HasResString(int id);

}  // namespace resources

using resources::LoadResString;
