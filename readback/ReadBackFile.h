// The file a read-back makes: chosen in the save dialog, as the read-back's Save As.
#pragma once

#include <QString>

namespace readback {

// The save dialog, opened in the open project's folder (else the one last used) with the name the
// system holds proposed, until a file is chosen that the new project may be made as; "" when the
// dialog was cancelled. A file that may not be replaced (write-protected, in a folder the user may
// not write) or that another run of the program has open is told, with the offer to choose another.
QString ChooseReadBackFile(const QString& storedBaseName);

// Makes the chosen file a new project from the template (a file there, which the user chose to
// overwrite, is replaced only once the new one is whole). A file that cannot be made is told, with
// its name and why, and nothing is left of it: false.
bool CreateReadBackProject(const QString& path);

}  // namespace readback
