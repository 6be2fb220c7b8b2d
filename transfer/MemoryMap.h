// The device memory map of the time-clock image: one table of every block (address, byte count,
// block file, place in the merge). Builders, the deletion before a compile, the merge and the
// read-back all use this table, so the addresses and file names are written down once.
#pragma once

#include "link/NameBlocks.h"

#include <QString>
#include <QStringList>

#include <span>

namespace transfer {

// Block files, spelt as the builders write them. Files are looked up without regard to case
// (FindFileCaseBlind), so an older spelling on disk is still found.
inline constexpr char kSchDataFile[] = "SCH_DATA.MOT";
inline constexpr char kT24DataFile[] = "T24Data.MOT";
inline constexpr char kSuperSequenceFile[] = "SUPR_SEQ.MOT";
inline constexpr char kRiseSetFile[] = "RISE_SET.MOT";
inline constexpr char kCalendarFile[] = "CAL_DATA.MOT";
inline constexpr char kControlsFile[] = "CTL_DATA.MOT";
inline constexpr char kDlsFile[] = "DLS_DATA.MOT";
inline constexpr char kWeekMapFile[] = "WEEK_MAP.MOT";
inline constexpr char kFileNameFile[] = "FILENAME.MOT";
inline constexpr char kUnitNameFile[] = "UNITNAME.MOT";
inline constexpr char kZoneNameFile[] = "ZONENAME.MOT";
inline constexpr char kSceneNameFile[] = "SCNNAME.MOT";

// The merged image sent to the device.
inline constexpr char kImageFile[] = "Tavinor.X";

// Load addresses and sizes.
inline constexpr int kScheduleAddress = 0x3000;  // schedule n (1..4) at 0x3000 + 0x100 * (n - 1)
inline constexpr int kScheduleBytes = 256;
inline constexpr int kSuperSequenceAddress = 0x3400;
inline constexpr int kSuperSequenceBytes = 255;
inline constexpr int kUnitNameAddress = name_blocks::kUnitAddress;
inline constexpr int kUnitNameBytes = name_blocks::kUnitBytes;
inline constexpr int kFileNameAddress = 0x37B0;
inline constexpr int kFileNameBytes = 64;  // what the readers fetch; the block never writes past it
inline constexpr int kZoneNameAddress = name_blocks::kZoneAddress;
inline constexpr int kZoneNameBytes = name_blocks::kZoneBytes;
inline constexpr int kSceneNameAddress = name_blocks::kSceneAddress;
inline constexpr int kSceneNameBytes = name_blocks::kSceneBytes;
inline constexpr int kLocationAddress = 0x3F80;
inline constexpr int kLocationBytes = 32;
inline constexpr int kRiseSetAddress = 0xB600;
inline constexpr int kRiseSetBytes = 100;
inline constexpr int kCalendarAddress = 0xB670;
inline constexpr int kCalendarBytes = 192;
// The calendar keeps a half-byte a day, 32 a month (odd days in the high half of their byte): the
// schedule of the day's exception, F for none. Written and read by these places alone.
inline constexpr int kCalendarDaysPerMonth = 32;
constexpr int CalendarHalfByte(int month, int day) { return kCalendarDaysPerMonth * (month - 1) + day - 1; }
constexpr int CalendarMonthAddress(int month) { return kCalendarAddress + CalendarHalfByte(month, 1) / 2; }
inline constexpr int kDlsAddress = 0xB740;
inline constexpr int kDlsBytes = 14;
inline constexpr int kWeekMapAddress = 0xB750;
inline constexpr int kWeekMapBytes = 8;
// The week map's bytes: a day's schedule each, by the WeekMap table's fields, then the mark of a
// super sequence (00 stored, FF none).
inline constexpr const char* kWeekMapDays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
inline constexpr int kWeekMapSuperSequenceMark = 7;
inline constexpr int kControlsAddress = 0xB759;
inline constexpr int kControlsBytes = 7;
// The control block: the super sequence wallstation's address (less one) then its START, PAUSE and
// RESUME buttons; the time clock wallstation's address then its ON and OFF buttons.
inline constexpr int kSuperSequenceControlAt = 0;
inline constexpr int kTimeClockControlAt = 4;
inline constexpr int kT24Address = 0xB760;
inline constexpr int kT24Bytes = 3;

// One block of the map. `count` is what the compile writes (the file-name block: at most).
struct MemoryBlock {
    const char* file;
    int mergePosition;  // 1..12
    int address;
    int count;
    const char* what;
};

// Every block, in merge order (within "RISE_SET.MOT" the sun-time table before the location record).
std::span<const MemoryBlock> MemoryMap();

// The twelve block files in merge order.
QStringList BlockFilesInMergeOrder();

// The block that starts at `address`, or nullptr.
const MemoryBlock* BlockAt(int address);
// The block whose bytes hold `address`, or nullptr.
const MemoryBlock* BlockHolding(int address);

// The path of `name` in `folder`, matched without regard to case; the plain path when no such file
// exists.
QString FindFileCaseBlind(const QString& folder, const QString& name);
// The same among the folder's file names listed once.
QString FindFileCaseBlind(const QString& folder, const QString& name, const QStringList& entries);

}  // namespace transfer
