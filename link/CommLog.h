// The communication log of the device link.
#pragma once

#include <QString>

// Appends one line to the log at gCommLogPath while gCommLogEnabled is 1. The file is created
// readable by its owner only. `secret` lines (the telnet login) are written masked, and the login
// of the settings never appears in the log in clear wherever it stands in a line. A log that cannot be
// written is told (FileFailureText's message) as soon as the link is between exchanges, once until a
// line reaches it again or the log moves.
void WriteCommLog(const QString& line, bool secret = false);
// The same whether or not the log is switched on (the lines the link always keeps).
void WriteCommLogAlways(const QString& line);

// The text that would be written for a line (exposed for tests).
QString CommLogText(const QString& line, bool secret);

// The log is kept below this size: a longer one is moved to "<log>.old" before the next line.
constexpr qint64 kCommLogCap = 4 * 1024 * 1024;
