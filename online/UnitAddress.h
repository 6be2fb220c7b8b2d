// The text that names the addresses one control unit occupies ("A3", "A2,3", "A3,4,5"), built from
// gLocatedUnits, and the number a system zone has within its control unit. The power-panel and
// accessory views name their unit and zone columns with these.
#pragma once

#include <QString>

namespace online {

// For unit address u (1 to 8): "A" & u, or the two or three addresses of a multi-address unit as
// seen from any of them (PllMode 11 first, 12 second, 13 third; ZoneCount 16 means two addresses).
// Addresses outside 1..8 give "A" & u.
QString UnitAddressList(int u);

// The number of system zone z (1 to 64) within its control unit: 1 to 8 on the first address,
// + 8 on a second address (PllMode 12), + 16 on a third (PllMode 13). 0 for z outside 1..64.
int ZoneWithinUnit(int z);

}  // namespace online
