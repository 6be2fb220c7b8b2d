// The layout of the super sequence's block of device memory, stated once: the compile writes the
// block by it, and the read-back and the online super-sequence view read it by it.
//
// Step e (1 to 60) is the 4 bytes from 4(e - 1): its units, its scene, its hold in seconds (high
// byte first). After the last step comes the end mark FF, the run mode (238 once, 255 repeat), 00,
// FF; every other byte of the block is FF.
#pragma once

#include "project/FieldRanges.h"
#include "transfer/MemoryMap.h"

#include <QByteArray>

#include <optional>

namespace transfer::super_sequence_block {

inline constexpr int kGroupBytes = 4;
inline constexpr int kMostSteps = fields::kRunModeStep - 1;
// The groups a reader may meet within the block (the last one cut short by the block's end).
inline constexpr int kGroups = (kSuperSequenceBytes + kGroupBytes - 1) / kGroupBytes;
inline constexpr unsigned char kFill = 0xFF;
// The end mark's bytes but the run mode.
inline constexpr unsigned char kEndFirst = 0xFF, kEndThird = 0x00, kEndLast = 0xFF;

// Where step e (from 1) starts from the block's start, and its device address; the end mark of n
// steps is at StepPlace(n + 1).
constexpr int StepPlace(int step) { return kGroupBytes * (step - 1); }
constexpr int StepAddress(int step) { return kSuperSequenceAddress + StepPlace(step); }

struct Step {
    int units = 0;
    int scene = 0;
    int hold = 0;  // seconds
};
inline Step DecodeStep(const QByteArray& group) {
    auto at = [&](int i) { return i < group.size() ? static_cast<unsigned char>(group[i]) : kFill; };
    return Step{at(0), at(1), at(2) * 256 + at(3)};
}
// The run mode of a group that is the end mark of a run mode the system has; nothing otherwise.
inline std::optional<int> EndMarkMode(const QByteArray& group) {
    if (group.size() < kGroupBytes) return std::nullopt;
    auto at = [&](int i) { return static_cast<unsigned char>(group[i]); };
    if (at(0) != kEndFirst || at(2) != kEndThird || at(3) != kEndLast) return std::nullopt;
    if (at(1) != fields::kRunOnce && at(1) != fields::kRunAndLoop) return std::nullopt;
    return at(1);
}
// A group of erased memory: no end mark was written.
inline bool IsErased(const QByteArray& group) { return group.size() >= kGroupBytes && group.left(kGroupBytes) == QByteArray(kGroupBytes, char(kFill)); }

}  // namespace transfer::super_sequence_block
