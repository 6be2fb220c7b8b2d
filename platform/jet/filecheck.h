// What a file is by its first bytes, without opening it as a database (jet::LooksWhole beside it).
#pragma once

#include <QString>

namespace jet {

// Whether the file at path begins as the engine begins its database files (whole or not).
bool IsDatabaseFile(const QString& path);

}  // namespace jet
