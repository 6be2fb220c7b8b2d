// A fresh online database for a benchmark of the online views: the template copied into the
// benchmark's folder and opened as gOnlineDB. Header only; the CMake file defines TAV_APP_DIR.
#pragma once

#include "app/Globals.h"
#include "platform/jet/jet.h"
#include "project/ProjectGlobals.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

// False (and the benchmark skipped) when the template cannot be copied.
inline bool OpenFreshOnlineDatabase(benchmark::State& state, const QTemporaryDir& dir) {
    gOnlineDBPath = dir.filePath("online.mdb");
    if (!QFile::copy(QStringLiteral(TAV_APP_DIR "/mt_kpx.mdb"), gOnlineDBPath)) {
        state.SkipWithError("no template");
        return false;
    }
    QFile::setPermissions(gOnlineDBPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    gOnlineDB = jet::Workspace::Default().OpenDatabase(gOnlineDBPath);
    return true;
}
