// Keeping every table that names a control unit in line with the unit list. Both run on an open
// project database inside the caller's transaction and throw jet::Error when a statement fails.
#pragma once

#include "platform/jet/jet.h"

// Moves unit fromID to toID (both 1..8, different; toID a free slot) in every table that refers to
// units: its bit in Events.DeviceID and SuperSequence.Units (cleared and set bitwise, so a mask that
// already holds toID keeps it once), the Buttons zone bytes, the talks-to columns of Units, and the
// Zones, Scenes and Dimmers rows, which are exchanged with those of toID. Presets follow their scenes
// and zones. The unit's own Units rows are left to the caller.
void MoveUnitID(jet::Database db, int fromID, int toID);
// MoveUnitID without the two statements on the talks-to columns of Units (for a caller that writes
// the Units rows itself).
void MoveUnitReferences(jet::Database db, int fromID, int toID);

// The leave pass of the unit lists: for every unit address n whose flag changed[n - 1] is set, adds the
// zones missing up to the model's zone count (named "ZONE z", with default presets in every scene of
// the unit), deletes the zones above it together with their presets and unlinks circuits from zones
// that no longer exist; a flagged address without a model unlinks the circuits of every unit without
// one. Flags are read, never cleared; a repeated pass changes nothing.
void ApplyUnitModelChanges(jet::Database db, const bool* changed);

// The default preset of a new zone in a scene (-1 unaffected), and a new zone's load type.
int DefaultPresetIntensity(int scene, int zoneLoadType);
int DefaultZoneLoadType(int unitType);
