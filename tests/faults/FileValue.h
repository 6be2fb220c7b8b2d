// What a project file holds, read as another program would: only what was committed to it.
#pragma once

#include <QString>
#include <QVariant>

// The first column of the first row of a query on the file (invalid when there is none).
QVariant FileValue(const QString& path, const QString& sql);
