// The cells of the unit-details grid, from one located unit (gLocatedUnits): model, code revision,
// the units it talks to, its temporary and phase-lock modes. Window-free so tests read them directly.
#pragma once

#include <QString>

namespace online {

// Model family and zone count as one number: 61 with 4 zones -> 6104, 81 with 12 zones -> 8112.
int UnitTypeNumber(int family, int zones);
// The Type column's text of that number: interface units (81xx, 85xx) as "QXN - 61xx"/"QXN - 65xx",
// 1506 as "QTV-PX6", any other as the number.
QString UnitTypeText(int typeNumber);
// The other units a unit talks to ("A1, A3"; "No Units Selected"), its own bit cleared.
QString TalksToText(int talksTo, int address);
// "Sd", "Sb", "Sn", "4S", "bd" for 0..4; "" otherwise.
QString TemporaryModeText(int mode);
// "generator", "phase lock", or "N/A" (the multi-address markers and anything else).
QString PllModeText(int pll);
// Column c (0..7) of the details row of the unit at address a; "" outside.
QString UnitDetailCell(int address, const QString& addressText, int column);

}  // namespace online
