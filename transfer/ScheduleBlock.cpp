/*
 * Turns event counts into slot positions for a schedule block, and turns block bytes back into
 * header and event values. The decoders read bytes past the end as fill, so a short block needs no
 * length check by the caller.
 */
#include "transfer/ScheduleBlock.h"

namespace transfer::schedule_block {

namespace {
int BlockByteAt(const QByteArray& bytes, int i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : kFill; }
}  // namespace

Plan PlanOf(int timed, int sun) {
    Plan plan;
    int slot = kFirstTimedSlot + timed;
    // Two timed and three sun events put the separator in slot 3, the sun list in slots 4 to 6 and
    // the first free slot at 7. Without timed events the sun list starts at slot 1.
    if (timed > 0) {
        plan.timedMark = 1;
        plan.separatorSlot = slot++;
    }
    if (sun > 0) {
        plan.sunStart = slot;
        slot += sun;
    }
    plan.firstFree = slot;
    return plan;
}

Header ReadHeader(const QByteArray& bytes) {
    Header header;
    const int mark = BlockByteAt(bytes, kTimedMarkByte), start = BlockByteAt(bytes, kSunStartByte);
    header.timed = mark >= 1 && mark <= kMostEvents;
    header.sunStart = start >= 1 && start <= kLastSlot ? start : 0;
    return header;
}

int SunTypeOf(unsigned char typeByte) {
    for (int type = 1; type <= 4; ++type)
        if (typeByte == SunTypeByte(type)) return type;
    return 0;
}

bool IsListEnd(const QByteArray& slot) { return slot.size() >= kSlotBytes && slot.left(kSlotBytes) == QByteArray(kSlotBytes, char(kFill)); }

SlotEvent DecodeTimedSlot(const QByteArray& slot) {
    return SlotEvent{0, BlockByteAt(slot, 0) * 256 + BlockByteAt(slot, 1), BlockByteAt(slot, 2), BlockByteAt(slot, 3)};
}

SlotEvent DecodeSunSlot(const QByteArray& slot) {
    SlotEvent e;
    e.type = SunTypeOf(static_cast<unsigned char>(BlockByteAt(slot, 0)));
    e.time = BlockByteAt(slot, 1);
    if (SunTypeIsBefore(e.type)) e.time = -e.time;
    e.units = BlockByteAt(slot, 2);
    e.command = BlockByteAt(slot, 3);
    return e;
}

}  // namespace transfer::schedule_block
