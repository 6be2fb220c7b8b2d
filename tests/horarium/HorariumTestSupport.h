// Shared helpers of the Horarium tests: the library in the program folder, loaded raw, and an
// independent check of S-record files with srec_info.
#pragma once

#include "horarium/lib/horarium.h"
#include "common/Progress.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace horarium_test {

inline QString ProgramFolder() { return QStringLiteral(TAV_TEST_APP_DIR); }
inline QString LibraryPath() { return QDir(ProgramFolder()).absoluteFilePath("libhorarium.so"); }
// The build of the library that lacks Make_S1 (kept out of the program folder).
inline QString PartialFolder() { return QStringLiteral(TAV_BINARY_DIR "/horarium_partial_for_tests"); }

// The exports of the library in the program folder, resolved by name.
struct RawExports {
    QLibrary library{LibraryPath()};
    horarium_get_astro_fn get_astro = nullptr;
    horarium_make_s1_fn Make_S1 = nullptr;
    horarium_load_int_fn Load_Int = nullptr;
    horarium_arc_fn Arcsin = nullptr;
    horarium_arc_fn Arccos = nullptr;

    bool Load()
    {
        if (!library.load())
            return false;
        get_astro = reinterpret_cast<horarium_get_astro_fn>(library.resolve("get_astro"));
        Make_S1 = reinterpret_cast<horarium_make_s1_fn>(library.resolve("Make_S1"));
        Load_Int = reinterpret_cast<horarium_load_int_fn>(library.resolve("Load_Int"));
        Arcsin = reinterpret_cast<horarium_arc_fn>(library.resolve("Arcsin"));
        Arccos = reinterpret_cast<horarium_arc_fn>(library.resolve("Arccos"));
        return get_astro && Make_S1 && Load_Int && Arcsin && Arccos;
    }
};

struct ToolResult {
    int exitCode = -1;
    QString output;
};

// Writes the lines, each ending in carriage return and line feed as the program's block files do,
// and runs srec_info on the file.
inline ToolResult CheckWithSrecInfo(const QList<QByteArray>& lines)
{
    ToolResult result;
    const QString tool = QStandardPaths::findExecutable("srec_info");
    if (tool.isEmpty()) {
        ADD_FAILURE() << "srec_info not found (Debian package srecord; scripts/setup.sh installs it)";
        return result;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("BLOCK.MOT");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return result;
    }
    for (const QByteArray& line : lines)
        file.write(line + "\r\n");
    file.close();
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, {path});
    if (!progress::Finished(process)) {
        ADD_FAILURE() << "srec_info did not finish";
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromLocal8Bit(process.readAll());
    return result;
}

}  // namespace horarium_test
