// The accessories of a read-back: the located accessories (what a locate of addresses 1 to 24 found)
// become Accessories rows and the Buttons rows decoded from their setting values. Window-free: the
// catalog look-up, the status text and the progress are callbacks.
#pragma once

#include "link/Devices.h"
#include "platform/jet/jet.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace readback {

// One Buttons row: the unit bytes that the decoding sets (units 1..8; others keep the default).
struct ButtonRow {
    int button = 0;  // 1.. or -1 for the accessory-level row
    std::array<std::optional<int>, 9> unitByte{};
};

// The Buttons rows of an accessory at `address` with reply code `rruCode` whose catalog function
// defines `buttons` buttons (-1: one accessory-level row). Unit numbers outside 1..8 are ignored.
std::vector<ButtonRow> DecodeAccessoryButtons(int address, int rruCode, int buttons, const std::array<int16_t, 32>& data);

// "Address " and the address (17 to 24 counted from 1 again).
QString AccessoryName(int address);

struct AccessoryReadBack {
    const std::array<LocatedAccessory, 25>* located = nullptr;
    // The catalog's ButtsToDefine of a function; nullopt when the catalog has no such function.
    std::function<std::optional<int>(int functionId)> buttonsOf;
    std::function<bool(const QString& status)> beforeAccessory;  // false stops (a cancel)
    std::function<void()> saved;                                  // one accessory written
};

void ReadAccessories(jet::Database& db, const AccessoryReadBack& in);

// ButtsToDefine from the catalog database file (read only); nullopt when the function is missing.
std::function<std::optional<int>(int)> CatalogButtons(const QString& catalogPath);

}  // namespace readback
