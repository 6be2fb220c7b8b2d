// The file a read-back makes: chosen in the save dialog, as the read-back's Save As.
#pragma once

#include "platform/jet/jet.h"

#include <QString>

namespace readback {

// The save dialog, opened in the open project's folder (else the one last used) with the name the
// system holds proposed, until a file is chosen that the new project may be made as; "" when the
// dialog was cancelled. A file that may not be replaced (write-protected, in a folder the user may
// not write) or that another run of the program has open is told, with the offer to choose another.
QString ChooseReadBackFile(const QString& storedBaseName);

// Makes a new project from the template for the chosen file, beside it under a name of its own: the
// read-back fills that, and the user's file (one the user chose to overwrite) stays untouched until
// PutReadBackProject puts the whole read in its place. Returns the staged file; a file that cannot
// be made is told, with the chosen name and why, and nothing is left of it: "".
QString CreateReadBackProject(const QString& path);
// Puts a staged read-back project in place of the chosen file (a file there goes only now). Told,
// with the staged file removed and the chosen one as it was, and false when it cannot.
bool PutReadBackProject(const QString& staged, const QString& path);

// Opens a staged read-back project and begins the one transaction that everything read goes into:
// the file is written once, by WriteStagedReadBack, when the read is whole; a read cut off part-way
// (the file closed without it, the run gone) leaves the file as the template made it.
jet::Database OpenStagedReadBack(const QString& staged);
// Writes what was read, in one go, and closes the file. Throws the engine's error, nothing of the
// read kept then.
void WriteStagedReadBack(jet::Database& db);

}  // namespace readback
