// Shared pieces of the simulator tests: a system with something at every kind of address, the
// reply notation of the tables, and S1 lines.
#pragma once

#include <QByteArray>
#include <QJsonObject>

// "a|b|c" -> "a\r\nb\r\nc\r\n": the reply lines of the tables.
QByteArray Lines(const char* text);

// Interface device 4.2 (login "kpx", after-hours mask 3) with units 1 (65, four zones, scene 1
// set), 3 and 4 (one twelve-zone unit of family 61, status 5), accessories 3 (code 0), 5 (code 61,
// with :rrs values) and 18 (controller, code 71), panels 2 (normal, revision "V1.2"), 3 (local
// programming mode), 4 (not responding) and 5 (status 14: local programming mode decides).
QJsonObject RichState();

// The S1 line for data at addr.
QByteArray S1(quint16 addr, const QByteArray& data);
