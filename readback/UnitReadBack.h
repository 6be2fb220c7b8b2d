// The control units of a read-back: the located units (what the link found when communications were
// established) become Units, Zones, Scenes and Presets rows of the new project; programmable units on
// the interface device are asked for their stored presets (":rps"), every other unit gets the default
// presets. Window-free: the link is a send function and the run's progress a callback.
#pragma once

#include "link/Devices.h"
#include "platform/jet/jet.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace readback {

// A ":ps" reply: the fade and the level codes after the tag, its address and its scene. The fields
// are split at blanks and line ends (so the last code never runs into the closing "OK"); exactly
// `count` numbers are taken after the fade. nullopt when the tag or a number is missing or not hex.
struct PresetReply {
    int fade = 0;
    std::vector<int> codes;
};
std::optional<PresetReply> ParsePresetReply(const QString& reply, int count);

// The stored value of a level code read for a zone of `loadType`: a percentage (or -1 unaffected)
// for lighting zones, the shade value for shades; nullopt for a code outside the level table.
std::optional<int> PresetValueOfCode(int code, int loadType);

// The default preset of a zone for scene 0..16 (off scene 0).
int DefaultPreset(int scene, int loadType);

struct UnitReadBack {
    const std::array<LocatedUnit, 9>* units = nullptr;
    bool interfaceDevice = false;                     // device kind 1: presets are read
    std::function<QString(const QString& command)> send;
    // Before each located address: its status text; after it: +5. False stops the reading (a cancel).
    std::function<bool(const QString& status)> beforeUnit;
    std::function<void(int delta)> progress;
    std::function<void(int percent)> sceneProgress;  // the scenes of the current unit, 0..100
    std::function<void(const QString& line)> log;     // remarks (codes that could not be read)
    std::function<bool()> stop;                       // a cancel or a dropped link: read no further
};

// Writes the located units into `db` (a copy of the project template).
void ReadControlUnits(jet::Database& db, const UnitReadBack& in);

}  // namespace readback
