// The layout of one schedule's block of device memory, stated once: the compile lays a schedule's
// events out by it, and every reader of the block (the read-back, today's events online) reads it
// by it, so what one writes the others find where it was put.
//
// The block is 256 bytes read as 64 slots of 4 bytes. Slot 0 is the header: byte 0 is 1 when the
// block holds timed events (they always begin at slot 1), byte 1 the slot where the sun events begin
// (0 when there are none). The timed events come first, one slot each; after them, when there was
// one, a separator slot FF FF FF FF; then the sun events; every byte after the last slot is FF.
// With 59 timed events the separator takes slot 60 and the sun list starts at slot 61: a sun list
// may start at any slot after the header.
#pragma once

#include "project/FieldRanges.h"
#include "transfer/MemoryMap.h"

#include <QByteArray>

namespace transfer::schedule_block {

inline constexpr int kSlotBytes = 4;
inline constexpr int kSlots = kScheduleBytes / kSlotBytes;  // the header and 63 after it
inline constexpr int kLastSlot = kSlots - 1;
inline constexpr int kFirstTimedSlot = 1;
inline constexpr int kMostEvents = fields::kEventsPerSchedule;  // timed and sun events together
// Header bytes.
inline constexpr int kTimedMarkByte = 0;
inline constexpr int kSunStartByte = 1;
// The byte every slot after the last one written holds, and a list's end slot is made of.
inline constexpr unsigned char kFill = 0xFF;

// The device address of schedule n's block (1..4), and of one of its slots.
inline constexpr int BlockAddress(int schedule) { return kScheduleAddress + kScheduleBytes * (schedule - 1); }
inline constexpr int SlotAddress(int schedule, int slot) { return BlockAddress(schedule) + kSlotBytes * slot; }

// Where a schedule of `timed` timed and `sun` sun events (together at most kMostEvents) puts them.
struct Plan {
    int timedMark = 0;      // header byte 0
    int separatorSlot = 0;  // 0: none (no timed event)
    int sunStart = 0;       // header byte 1; 0: no sun event
    int firstFree = 1;      // the first slot after everything written (FF from there on)
    // The slot of the i-th (from 0) timed event, and of the i-th sun event.
    int TimedSlot(int i) const { return kFirstTimedSlot + i; }
    int SunSlot(int i) const { return sunStart + i; }
};
Plan PlanOf(int timed, int sun);

// The lists a header announces, as the readers take it: a timed list when its mark is 1 to the most
// events a block holds; a sun list from any slot of the block after the header.
struct Header {
    bool timed = false;
    int sunStart = 0;  // 0: no sun list
};
Header ReadHeader(const QByteArray& bytes);

// A slot's event: kind 0 timed (time: minutes after midnight), 1 before sunrise, 2 after sunrise,
// 3 before sunset, 4 after sunset (time: the signed offset in minutes, negative before).
struct SlotEvent {
    int type = 0;
    int time = 0;
    int units = 0;
    int command = 0;
};
// The type byte of a sun event's kind (8, 16, 24, 32), and the kind of a type byte (0: none).
inline constexpr int SunTypeByte(int type) { return type * 8; }
int SunTypeOf(unsigned char typeByte);
// Whether a kind's offset lies before its sun event (its offset is negative).
inline constexpr bool SunTypeIsBefore(int type) { return type == 1 || type == 3; }
// Whether a slot (its first four bytes) ends a list.
bool IsListEnd(const QByteArray& slot);
// A timed slot: the time high byte first, units, command.
SlotEvent DecodeTimedSlot(const QByteArray& slot);
// A sun slot: the type byte, the offset without its sign (the direction lies in the type), units,
// command. A type byte that names no kind gives type 0 and the offset as it stands.
SlotEvent DecodeSunSlot(const QByteArray& slot);

}  // namespace transfer::schedule_block
