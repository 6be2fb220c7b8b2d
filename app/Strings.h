// Texts from the program's string table, with the text the program ships as the fallback when the
// table lacks the entry.
#pragma once

#include "app/Globals.h"
#include "platform/resources.h"

#include <QString>

inline QString RS(int id, const QString& fallback) {
    const int n = id + gResOffset;
    return resources::HasResString(n) ? resources::LoadResString(n) : fallback;
}
inline QString RS(int id, const char* fallback) { return RS(id, QString::fromUtf8(fallback)); }
