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
    if (f[ScheduleOfEvents]) {
        result.images << BuildT24Block(db, in.afterHoursSupported, true);
        result.images << BuildScheduleBlocks(db, in.afterHoursSupported);
    }
    if (f[Location]) result.images << BuildRiseSetBlocks(db, in.sun);
    if (f[CalendarExceptions]) result.images << BuildCalendarBlock(db);
    result.superSequenceBuilt = false;
    if (f[SuperSequence]) result.images << BuildSuperSequenceBlock(db, &result.superSequenceBuilt);
    if (f[WeekdayWeekendSettings]) result.images << BuildWeekMapBlock(db, result.superSequenceBuilt);
    if (f[WallstationControl]) result.images << BuildControlsBlock(db, in.revisionReply);
    if (f[Location]) result.images << BuildDlsBlock(db);
    if (in.unitNames) {
        result.images << BuildUnitNameBlock(db, &result.names);
        result.images << BuildZoneNameBlock(db, &result.names);
        result.images << BuildSceneNameBlock(db, &result.names);
    }
    if (in.fileName) {
        try {
            result.images << BuildFileNameBlock(in.fileNameText, ProjectLastModified(db));
        } catch (const std::exception& e) {
            BlockImage failed;
            failed.file = QString::fromLatin1(kFileNameFile);
            failed.failure = QString::fromUtf8(e.what());
            result.images << failed;
        }
    }
    return result;
}

}  // namespace transfer
