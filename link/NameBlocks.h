// Where the device keeps the names of its control units, zones and scenes: stated once, for the
// compile that writes the name blocks and for the locate that reads them back out of its memory.
// Each name has a fixed place of its own, filled with 0xFF after the name.
#pragma once

namespace name_blocks {

// Unit names: 32 bytes a unit, addresses 1 to 8.
inline constexpr int kUnitAddress = 0x3500;
inline constexpr int kUnitBytes = 256;
inline constexpr int kUnitWidth = 32;
// Zone names: 10 bytes a zone, 8 zones an address; a unit of more zones runs on into the places of
// the addresses after it.
inline constexpr int kZoneAddress = 0x3800;
inline constexpr int kZoneBytes = 640;
inline constexpr int kZoneWidth = 10;
inline constexpr int kZonesPerAddress = 8;
// Scene names: 10 bytes a scene, scenes 1 to 16 of each address (the off scene's is not kept).
inline constexpr int kSceneAddress = 0x3A80;
inline constexpr int kSceneBytes = 1280;
inline constexpr int kSceneWidth = 10;
inline constexpr int kScenesPerAddress = 16;

// A name's place from the start of its block.
constexpr int UnitPlace(int address) { return kUnitWidth * (address - 1); }
constexpr int ZonePlace(int address, int zone) { return kZoneWidth * (kZonesPerAddress * (address - 1) + zone - 1); }
constexpr int ScenePlace(int address, int scene) { return kSceneWidth * (kScenesPerAddress * (address - 1) + scene - 1); }

}  // namespace name_blocks
