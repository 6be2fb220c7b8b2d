// Every place where the program opens, saves, copies or creates one of the user's files (a project,
// the project template, a catalog, the settings, a log, a printed file), one kind each. A failure
// there is told with FileFailureText: what the place could not do, with which file, and why in
// words. The tests try every kind over every state a file is met in (write-protected, in a folder
// the user may not write, missing, removed or replaced while open, a full disk, open in another run
// of the program); a kind without its row fails there. A new place that reads or writes a user's
// file gets a kind here, its text in FileFailureText and its row.
#pragma once

#include <QFileDevice>
#include <QString>

#include <optional>

// clang-format off
#define TAV_FILE_ACTIONS(X)                                                                                      \
    X(Open)            /* File > Open, and a project named on the command line: the file copied to a working copy */ \
    X(Save)            /* File > Save: the project written onto its file through a new file beside it */           \
    X(SaveAs)          /* File > Save As, and Save of a project never saved */                                     \
    X(ExitYes)         /* Exit answered Yes: the project saved before the program ends */                          \
    X(NewYes)          /* New answered Yes: the project saved before the wizard */                                 \
    X(OpenYes)         /* Open answered Yes: the project saved before another is opened */                         \
    X(OnlineYes)       /* Go to Online Mode answered Yes: the project saved before monitor mode */                 \
    X(New)             /* File > New, Finish on the wizard's first page: a new project from the template */        \
    X(WizardFinish)    /* the wizard's Finish after its questions: the template and the cities catalog */          \
    X(Import)          /* File > Import: an older time-clock file read into a new project */                       \
    X(ReadBackSaveAs)  /* the read-back's Save As: the project read from the system made as a new file */          \
    X(PrintToFile)     /* File > Print into a PDF file */                                                          \
    X(Settings)        /* the settings file, written by Preferences and at every exit */                           \
    X(ErrorLog)        /* the error log, added to when an action fails */                                          \
    X(CommLog)         /* the communication log, added to while the link talks (always, or while it is on) */     \
    X(MemoryDump)      /* the read-back's dump of the device memory it read, in the working folder */            \
    X(BlockFiles)      /* the transfer's block files and the image made of them, in the working folder */
// clang-format on

enum class FileAction {
#define TAV_FILE_ACTION_MEMBER(name) name,
    TAV_FILE_ACTIONS(TAV_FILE_ACTION_MEMBER)
#undef TAV_FILE_ACTION_MEMBER
};

#define TAV_FILE_ACTION_ONE(name) +1
inline constexpr int kFileActionCount = 0 TAV_FILE_ACTIONS(TAV_FILE_ACTION_ONE);
#undef TAV_FILE_ACTION_ONE

// The kind's name as the code spells it ("ReadBackSaveAs"), for tests and messages.
QString FileActionName(FileAction action);

// The message for a failure of the action on the file at path: what could not be done with which
// file, then why (a sentence of platform/files.h or the engine's own words).
QString FileFailureText(FileAction action, const QString& path, const QString& reason);

// Writes `bytes` into one of the user's files for the action: added at its end (QIODevice::Append) or
// the file written anew (QIODevice::Truncate). Every place above platform/ that writes a user's file
// in place writes it here. A file the user may not write is refused as it is for any user, though the
// program runs as the administrator; a new file gets `newFile`'s permissions, else those the user's
// new files get. "" when every byte reached the file, else FileFailureText's message (the reason in
// words: write-protected, the folder, a full disk).
QString WriteFileFor(FileAction action, const QString& path, const QByteArray& bytes, QIODevice::OpenMode how,
                     std::optional<QFileDevice::Permissions> newFile = std::nullopt);

// A save refused for a reason another file goes round (write-protected, a folder the user may not
// write, open or changed in another run): FileFailureText, that the file there was not changed, and
// the question whether to save under another name (Yes/No).
QString FileRefusalQuestion(FileAction action, const QString& path, const QString& reason);
