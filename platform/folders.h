// Where the program's own files are. In the build tree they lie beside the executable; installed,
// the executable is <prefix>/bin/tavinor and its files are in the install places of the same prefix
// (the read-only data in share/tavinor, Horarium in lib/<arch>/tavinor). Both are found from the
// executable's own location, so an installed tree works from any prefix it is moved or copied to.
#pragma once

#include <QString>

namespace folders {

// The folder of the program's read-only files: template, catalogs, string table, help, pictures.
QString ProgramFolder();
// The folder of the program's own shared libraries (libhorarium.so).
QString ProgramLibraryFolder();

// The rule behind both: `fromExecutable` (a path relative to the executable's folder) when that
// folder exists, else the executable's folder itself.
QString InstalledOrBeside(const QString& executableFolder, const QString& fromExecutable);

// The install places relative to the executable's folder, as configured ("../share/tavinor").
QString DataFromExecutable();
QString LibraryFromExecutable();

}  // namespace folders
