// The last-resort guard around the event loop: an exception that escapes an event handler (a click,
// a menu command, a timer) does not end the program. It is turned into one message that names the
// action that failed, written to the error log, and the program goes on. A workspace transaction
// the failed action left open is rolled back, so the project stays as it was before the action.
//
// A safety net only: handlers report their own failures; reaching the guard means one did not.
#pragma once

#include <QApplication>
#include <QString>
#include <functional>

class QEvent;
class QObject;

namespace guard {

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Where escaped exceptions are logged (appended, one line each); "" logs to standard error only.
// A log that cannot be written (a write-protected file is never written) is told in the failure's
// message, in the words `wording` gives it from the log's path and the reason.
void SetLogFile(const QString& path);
QString LogFile();
void SetLogFailureWording(std::function<QString(const QString& path, const QString& reason)> wording);

// Adds one line to the error log (stamped, as an escaped failure's): what the program mended or
// refused by itself at a place no window tells it. A log that cannot be written is told with the
// next failure's message.
void LogLine(const QString& line);

// What the user was doing, in words: the button, menu command or window the event went to.
QString ActionName(QObject* receiver, QEvent* event);

// Handles an exception escaping `action`: rolls back what is left open, logs it and says so once.
// Called from a catch block (it reads the exception being handled).
void ReportEscapedException(const QString& action);

// Escaped exceptions handled since the program started.
int EscapedCount();

}  // namespace guard
