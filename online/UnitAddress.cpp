/*
 * Reads PllMode and ZoneCount from gLocatedUnits to place an address or zone within its unit; both
 * functions test the range first, so the array is indexed only with 1 to 8.
 */
#include "online/UnitAddress.h"

#include "link/Devices.h"

namespace online {

QString UnitAddressList(int u) {
    const QString a = QStringLiteral("A");
    if (u < 1 || u > 8) return a + QString::number(u);
    const LocatedUnit& unit = gLocatedUnits[u];
    auto list = [&](int first, int count) {
        QString text = a + QString::number(first);
        for (int i = 1; i < count; ++i) text += QLatin1Char(',') + QString::number(first + i);
        return text;
    };
    const int count = unit.ZoneCount == 16 ? 2 : 3;
    switch (unit.PllMode) {
    case 11:
        return list(u, count);
    case 12:
        // Counts back to the first address: u = 3 with ZoneCount 16 gives "A2,3".
        return list(u - 1, count);
    case 13:
        return list(u - 2, 3);
    default:
        return a + QString::number(u);
    }
}

int ZoneWithinUnit(int z) {
    if (z < 1 || z > 64) return 0;
    // Zone 10 gives address 2 and n = 2, so PllMode 12 returns 10.
    const int address = (z - 1) / 8 + 1;
    const int n = (z - 1) % 8 + 1;
    switch (gLocatedUnits[address].PllMode) {
    case 12:
        return n + 8;
    case 13:
        return n + 16;
    default:
        return n;
    }
}

}  // namespace online
