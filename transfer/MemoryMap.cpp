/*
 * Holds the table of device memory blocks and answers lookups on it by scanning its rows: by start
 * address, by an address inside a block, or as the list of block files. A separate pair of
 * functions finds a file in a folder whatever the case of its name.
 */
#include "transfer/MemoryMap.h"

#include <QDir>

#include <array>

namespace transfer {

namespace {
// Row order matters: BlockFilesInMergeOrder follows it and does not read the position number, so a
// moved row can change the merge order.
constexpr std::array<MemoryBlock, 16> kMap{{
    {kSchDataFile, 1, kScheduleAddress, kScheduleBytes, "schedule 1 (Weekday)"},
    {kSchDataFile, 1, kScheduleAddress + 0x100, kScheduleBytes, "schedule 2 (Weekend)"},
    {kSchDataFile, 1, kScheduleAddress + 0x200, kScheduleBytes, "schedule 3 (Special 1)"},
    {kSchDataFile, 1, kScheduleAddress + 0x300, kScheduleBytes, "schedule 4 (Special 2)"},
    {kT24DataFile, 2, kT24Address, kT24Bytes, "after-hours settings"},
    {kSuperSequenceFile, 3, kSuperSequenceAddress, kSuperSequenceBytes, "super sequence"},
    {kRiseSetFile, 4, kRiseSetAddress, kRiseSetBytes, "sun-time table"},
    {kRiseSetFile, 4, kLocationAddress, kLocationBytes, "location record"},
    {kCalendarFile, 5, kCalendarAddress, kCalendarBytes, "calendar exceptions"},
    {kControlsFile, 6, kControlsAddress, kControlsBytes, "wallstation control"},
    {kDlsFile, 7, kDlsAddress, kDlsBytes, "daylight-saving rule"},
    {kWeekMapFile, 8, kWeekMapAddress, kWeekMapBytes, "week map"},
    {kFileNameFile, 9, kFileNameAddress, kFileNameBytes, "file name and date"},
    {kUnitNameFile, 10, kUnitNameAddress, kUnitNameBytes, "control-unit names"},
    {kZoneNameFile, 11, kZoneNameAddress, kZoneNameBytes, "zone names"},
    {kSceneNameFile, 12, kSceneNameAddress, kSceneNameBytes, "scene names"},
}};
}  // namespace

std::span<const MemoryBlock> MemoryMap() { return kMap; }

QStringList BlockFilesInMergeOrder() {
    QStringList files;
    for (const MemoryBlock& block : kMap) {
        const QString name = QString::fromLatin1(block.file);
        // A file with several blocks is listed once, at its first row: sixteen rows give twelve
        // names.
        if (!files.contains(name)) files << name;
    }
    return files;
}

const MemoryBlock* BlockAt(int address) {
    for (const MemoryBlock& block : kMap)
        if (block.address == address) return &block;
    return nullptr;
}

const MemoryBlock* BlockHolding(int address) {
    // The end is exclusive: the super sequence holds 0x3400 to 0x34FE, so 0x34FF belongs to no
    // block and gives nullptr.
    for (const MemoryBlock& block : kMap)
        if (address >= block.address && address < block.address + block.count) return &block;
    return nullptr;
}

QString FindFileCaseBlind(const QString& folder, const QString& name) {
    return FindFileCaseBlind(folder, name, QDir(folder).entryList(QDir::Files | QDir::Hidden));
}

QString FindFileCaseBlind(const QString& folder, const QString& name, const QStringList& entries) {
    QDir dir(folder);
    // The exact spelling wins over an earlier entry differing only in case, since some file
    // systems keep both.
    for (const QString& entry : entries)
        if (entry == name) return dir.absoluteFilePath(entry);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.absoluteFilePath(entry);
    // A returned path therefore does not prove that the file exists.
    return dir.absoluteFilePath(name);
}

}  // namespace transfer
