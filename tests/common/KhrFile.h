// An older time-clock file (".khr") as the program imports it, for the tests of File > Import.
#pragma once

#include <QString>

struct KhrOptions {
    QString cityName = QStringLiteral("Springfield, IL");
    bool withUnitsActiveFlag = true;  // false: a broken file whose Units lack ActiveFlag
    bool nullScenes = false;          // every super-sequence step without a scene
    bool eventWithoutScript = true;   // an event whose script the file lacks (it imports empty)
};
void BuildKhrFile(const QString& path, const KhrOptions& options = {});
