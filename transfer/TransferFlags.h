// The transfer flags: what the transfer-options dialogs chose and the compile-and-transfer run
// reads. All false when the program starts.
#pragma once

#include <array>

extern bool gPartialTransfer;                    // no control unit is to be programmed
extern bool gProgramFileName;                    // the file-name block
extern bool gProgramUnitNames;                   // the unit-, zone- and scene-name blocks
extern std::array<bool, 9> gProgramUnit;         // 1..8: program the unit at that address
extern std::array<bool, 25> gProgramAccessory;   // 1..24: program the accessory at that address
extern std::array<bool, 6> gProgramTimeFeatures; // 0..5: TimeFeature
extern bool gProgramPowerPanels;
// gTransferProceed (the user did not cancel the options dialog) belongs to the Transfer Data command
// in link/MainLink.h.

namespace transfer {

// Elements of gProgramTimeFeatures.
enum TimeFeature {
    ScheduleOfEvents = 0,  // schedules and after-hours settings
    CalendarExceptions = 1,
    WeekdayWeekendSettings = 2,  // week map
    SuperSequence = 3,
    WallstationControl = 4,
    Location = 5,  // sun-time table, location record, daylight-saving rule
};

}  // namespace transfer
