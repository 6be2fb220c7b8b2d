/*
 * Builds the chosen time-clock blocks one after another and gathers them in one result. Each build
 * goes through a single step that first asks the caller's hook, so a cancel takes effect between
 * two blocks and not within one. A block that fails stays in the list with its failure text and
 * does not stop the rest. The order matters: the super sequence comes before the week map, which
 * needs its outcome.
 */
#include "transfer/Compiler.h"

#include "transfer/MemoryMap.h"
#include "transfer/TransferFlags.h"

#include <exception>

namespace transfer {

QStringList CompileResult::Failed() const {
    QStringList failed;
    for (const BlockImage& image : images)
        if (!image.failure.isEmpty()) failed << image.file;
    return failed;
}

CompileResult CompileBlocks(jet::Database& db, const CompileInputs& in) {
    CompileResult result;
    const auto& f = in.timeFeatures;
    bool go = true;
    // Builds one block unless an earlier hook stopped the compile.
    auto step = [&](const char* file, auto build) {
        if (!go) return;
        if (in.beforeBlock && !in.beforeBlock(QString::fromLatin1(file))) {
            go = false;
            return;
        }
        result.images << build();
    };
    if (f[ScheduleOfEvents]) {
        step(kT24DataFile, [&] { return BuildT24Block(db, in.afterHoursSupported, true); });
        step(kSchDataFile, [&] { return BuildScheduleBlocks(db, in.afterHoursSupported); });
    }
    if (f[Location]) step(kRiseSetFile, [&] { return BuildRiseSetBlocks(db, in.sun); });
    if (f[CalendarExceptions]) step(kCalendarFile, [&] { return BuildCalendarBlock(db); });
    // Stays false when the super sequence is not chosen, and the week map below then writes its
    // mark as 0xFF instead of 0x00.
    result.superSequenceBuilt = false;
    if (f[SuperSequence]) step(kSuperSequenceFile, [&] { return BuildSuperSequenceBlock(db, &result.superSequenceBuilt); });
    if (f[WeekdayWeekendSettings]) step(kWeekMapFile, [&] { return BuildWeekMapBlock(db, result.superSequenceBuilt); });
    if (f[WallstationControl]) step(kControlsFile, [&] { return BuildControlsBlock(db, in.revisionReply); });
    if (f[Location]) step(kDlsFile, [&] { return BuildDlsBlock(db); });
    if (in.unitNames) {
        step(kUnitNameFile, [&] { return BuildUnitNameBlock(db, &result.names); });
        step(kZoneNameFile, [&] { return BuildZoneNameBlock(db, &result.names); });
        step(kSceneNameFile, [&] { return BuildSceneNameBlock(db, &result.names); });
    }
    if (in.fileName) {
        step(kFileNameFile, [&] {
            // The date is read outside any guarded builder, so an error from it is made into a
            // failed block by hand; uncaught, it would end the compile and lose the blocks already
            // built.
            try {
                return BuildFileNameBlock(in.fileNameText, ProjectLastModified(db));
            } catch (const std::exception& e) {
                BlockImage failed;
                failed.file = QString::fromLatin1(kFileNameFile);
                failed.failure = QString::fromUtf8(e.what());
                return failed;
            }
        });
    }
    result.cancelled = !go;
    return result;
}

}  // namespace transfer
