// What a file is by its first bytes, without opening it as a database (jet::LooksWhole beside it).
#pragma once

#include <QString>

namespace jet {

// Whether the file at path begins as the engine begins its database files (whole or not).
bool IsDatabaseFile(const QString& path);
// Whether the database file at path says it is kept with a write-ahead log: the engine reads such a
// file only with a log and its index beside it, which it makes there when they are not.
bool KeptWithLog(const QString& path);

}  // namespace jet
