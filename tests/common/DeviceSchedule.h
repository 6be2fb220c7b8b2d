// A day schedule's 256 bytes as the device reads them, written out here from the device's own
// description of its memory and not from the program's image builder, so that a test can hold what
// the program sends (and what its readers find) against it.
//
// Slot s is bytes 4s to 4s+3; slot 0 the header: byte 0 is 1 when timed events follow from slot 1
// (0 otherwise), byte 1 the slot where the sun events begin (0 when there are none), bytes 2 and 3
// are 0. A timed event is its minute's high byte, its low byte, the units, the command; after the
// last timed event comes one slot of FF FF FF FF; a sun event is its kind times 8 (8 before sunrise,
// 16 after, 24 before sunset, 32 after), its offset without the sign, the units, the command. Every
// byte after the last slot is FF. The device holds 60 events a schedule: the first 60 in the order
// it takes them (timed by minute, then sun events by kind and offset). The units of a super-sequence
// command (36, 37) are FF.
#pragma once

#include <QByteArray>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace device_schedule {

struct Event {
    int type = 0;  // 0 timed, 1..4 the sun events
    int time = 0;  // minute of the day, or the signed offset
    int command = 0;
    int units = 0;
};

inline constexpr int kEventsHeld = 60;

// `inOrder`: the schedule's events in the order the device takes them.
inline QByteArray Block(const std::vector<Event>& inOrder) {
    const std::vector<Event> held(inOrder.begin(), inOrder.begin() + std::min<size_t>(kEventsHeld, inOrder.size()));
    auto byte = [](int v) { return static_cast<char>(static_cast<unsigned char>(v)); };
    auto units = [](const Event& e) { return e.command == 36 || e.command == 37 ? 0xFF : e.units; };
    QByteArray block(4, char(0));
    int timed = 0;
    for (const Event& e : held) {
        if (e.type != 0) continue;
        block += byte(e.time / 256);
        block += byte(e.time % 256);
        block += byte(units(e));
        block += byte(e.command);
        ++timed;
    }
    if (timed > 0) {
        block[0] = 1;
        block += QByteArray(4, char(0xFF));
    }
    const int sunStart = static_cast<int>(block.size() / 4);
    int sun = 0;
    for (const Event& e : held) {
        if (e.type == 0) continue;
        block += byte(e.type * 8);
        block += byte(std::abs(e.time));
        block += byte(units(e));
        block += byte(e.command);
        ++sun;
    }
    if (sun > 0) block[1] = byte(sunStart);
    block += QByteArray(256 - block.size(), char(0xFF));
    return block;
}

}  // namespace device_schedule
