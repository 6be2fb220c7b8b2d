/*
 * Catches exceptions that leave an event handler at the application's event dispatch, so that one
 * failed action does not end the program. GuardedApplication::notify wraps each delivery; its
 * catch block names the action from receiver and event, and passes the name to
 * ReportEscapedException. That function reads the exception still in flight, rolls back open Jet
 * transactions, writes the log and then shows a message. Log path, wording, count and the
 * reporting flag share one program-wide State, which nothing here locks.
 */
#include "platform/guard.h"

#include "platform/files.h"
#include "platform/forms.h"
#include "platform/jet/jet.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <QAbstractButton>
#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTextStream>
#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <exception>

namespace guard {

namespace {

struct State {
    QString logFile;
    QString logFailure;  // why the last line could not be logged
    std::function<QString(const QString&, const QString&)> logFailureWording;
    int escaped = 0;
    bool reporting = false;
};
// The static is built on first use, so logging works however early it is called.
State& S() {
    static State s;
    return s;
}

// A caption "&Save" is reported as "Save".
QString Plain(QString text) { return text.remove(QLatin1Char('&')).trimmed(); }

QString WindowOf(QObject* receiver) {
    auto* w = qobject_cast<QWidget*>(receiver);
    if (!w) return QString();
    QWidget* top = w->window();
    return top ? top->windowTitle() : QString();
}

// Rethrows the exception being handled to sort it by type, so it may only be called while a catch
// block is active: a bare throw with none ends the program.
QString WhatWasThrown() {
    try {
        throw;
    } catch (const vb::Error& e) {
        return QStringLiteral("error %1: %2").arg(e.Number()).arg(e.Description());
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("an unknown error");
    }
}

void Log(const QString& line) {
    const QString stamped = QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char(' ') + line;
    // The line goes out as an argument, not as the format, so a percent sign in an error text is
    // harmless. This output comes before the file is tried and happens even without a log path.
    qCritical("%s", qPrintable(stamped));
    // Cleared for each line, so logFailure speaks of the latest line only.
    S().logFailure.clear();
    const QString& path = S().logFile;
    if (path.isEmpty()) return;
    // Appended to in place, so a write-protected log is looked at first: the system would let the
    // administrator write it.
    if (const QString why = files::WhyNotWritable(path, files::Write::InPlace); !why.isEmpty()) {
        S().logFailure = why;
        return;
    }
    QFile f(path);
    // A device the log is sent to (/dev/null) has no end to add at.
    const QIODevice::OpenMode append = QFileInfo(path).exists() && !QFileInfo(path).isFile() ? QIODevice::NotOpen : QIODevice::Append;
    if (!f.open(QIODevice::WriteOnly | append | QIODevice::Text, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        S().logFailure = files::Reason(errno, path);
        return;
    }
    // A short write need not set errno; zeroing it keeps an older error from being reported, and
    // EIO stands in when it is still 0.
    errno = 0;
    const QByteArray bytes = (stamped + QLatin1Char('\n')).toUtf8();
    if (f.write(bytes) != bytes.size() || !f.flush()) S().logFailure = files::Reason(errno ? errno : EIO, path);
}

// The sentence that tells the log could not be written, or "".
QString LogFailureText() {
    if (S().logFailure.isEmpty()) return QString();
    if (S().logFailureWording) return S().logFailureWording(S().logFile, S().logFailure);
    return QStringLiteral("The error log %1 could not be written.\n%2").arg(S().logFile, S().logFailure);
}

}  // namespace

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    // The window the event goes to outlives the handler, whatever it unloads meanwhile.
    forms::Forms::Hold hold(receiver);
    // The hold is declared outside the try, so it also lasts while the catch block shows its
    // message.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportEscapedException(ActionName(receiver, event));
        return true;
    }
}

void SetLogFile(const QString& path) { S().logFile = path; }
void SetLogFailureWording(std::function<QString(const QString&, const QString&)> wording) {
    S().logFailureWording = std::move(wording);
}
QString LogFile() { return S().logFile; }
void LogLine(const QString& line) { Log(line); }
int EscapedCount() { return S().escaped; }

// The first match wins, from the most telling name to the vaguest. A button "&Done" in a window
// titled "Setup" gives: the button "Done" in the window "Setup". A QAction is no widget, so it
// gets no window part.
QString ActionName(QObject* receiver, QEvent* event) {
    QString what;
    if (auto* action = qobject_cast<QAction*>(receiver)) {
        what = QStringLiteral("the command \"%1\"").arg(Plain(action->text()));
    } else if (auto* menu = qobject_cast<QMenu*>(receiver); menu && menu->activeAction()) {
        what = QStringLiteral("the command \"%1\"").arg(Plain(menu->activeAction()->text()));
    } else if (auto* button = qobject_cast<QAbstractButton*>(receiver); button && !Plain(button->text()).isEmpty()) {
        what = QStringLiteral("the button \"%1\"").arg(Plain(button->text()));
    } else if (qobject_cast<QTimer*>(receiver) || (event && event->type() == QEvent::Timer)) {
        const QString name = receiver ? receiver->objectName() : QString();
        what = name.isEmpty() ? QStringLiteral("a timed update") : QStringLiteral("the timed update %1").arg(name);
    } else if (event && event->type() == QEvent::MetaCall) {
        what = QStringLiteral("a deferred update");
    } else if (receiver && !receiver->objectName().isEmpty()) {
        what = QStringLiteral("the action on %1").arg(receiver->objectName());
    } else {
        what = QStringLiteral("the last action");
    }
    const QString window = WindowOf(receiver);
    if (!window.isEmpty()) what += QStringLiteral(" in the window \"%1\"").arg(window);
    return what;
}

// Call it from within a catch block, since WhatWasThrown needs the exception in flight.
void ReportEscapedException(const QString& action) {
    const QString thrown = WhatWasThrown();
    ++S().escaped;
    // What the failed action began and did not finish is undone, so no later write joins it.
    jet::Workspace& ws = jet::Workspace::Default();
    // A Rollback that throws may leave the depth as it was; the limit of 8 tries keeps this from
    // looping forever.
    for (int k = 0; k < 8 && ws.TransactionDepth() > 0; ++k) {
        try {
            ws.Rollback();
        } catch (const vb::Error& e) {
            Log(QStringLiteral("Rolling back after the failure: %1").arg(e.Description()));
        }
    }
    // Logged after the rollbacks, so LogFailureText below tells whether this line, the one that
    // matters, reached the file.
    Log(QStringLiteral("Unhandled failure in %1: %2").arg(action, thrown));
    if (S().reporting) return;  // a failure while the message is up is logged, not shown again
    // The message box dispatches events while it waits, so notify can catch another exception and
    // come back here before the flag is cleared.
    S().reporting = true;
    QString text = QStringLiteral("%1 could not be completed: %2.\n\nThe program goes on; what this action did not finish "
                                  "was not kept.")
                       .arg(action.left(1).toUpper() + action.mid(1), thrown);
    if (const QString log = LogFailureText(); !log.isEmpty()) text += QStringLiteral("\n\n") + log;
    ui::MsgBox(text, ui::vbOKOnly + ui::vbExclamation);
    S().reporting = false;
}

}  // namespace guard
