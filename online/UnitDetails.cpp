/*
 * Turns one located unit's numbers into the display text of a grid row. UnitDetailCell takes
 * address and column, reads gLocatedUnits afresh on each call and hands the field to the matching
 * text helper, so nothing is cached here.
 */
#include "online/UnitDetails.h"

#include "link/Devices.h"
#include "link/Protocol.h"
#include "schedules/Rs232.h"

namespace online {

int UnitTypeNumber(int family, int zones) { return family * 100 + zones; }

QString UnitTypeText(int n) {
    // 8112 % 5000 is 3112, and adding 3000 gives 6112; 8504 gives 6504 the same way.
    if (n / 100 == 81 || n / 100 == 85) return QStringLiteral("QXN - ") + QString::number(n % 5000 + 3000);
    if (n == 1506) return QStringLiteral("QTV-PX6");
    return QString::number(n);
}

QString TalksToText(int talksTo, int address) {
    int others = talksTo & 0xFF;
    // Bit 0 is address 1: at address 2, talksTo 7 loses bit 1 and leaves 5.
    if (address >= 1 && address <= 8) others &= ~(1 << (address - 1));
    return UnitsTextOf(others, 1);
}

QString TemporaryModeText(int mode) {
    static const char* const texts[] = {"Sd", "Sb", "Sn", "4S", "bd"};
    return mode >= 0 && mode <= 4 ? QLatin1String(texts[mode]) : QString();
}

QString PllModeText(int pll) {
    if (pll == 0) return QStringLiteral("generator");
    if (pll == 1) return QStringLiteral("phase lock");
    return QStringLiteral("N/A");
}

QString UnitDetailCell(int a, const QString& addressText, int column) {
    if (a < 1 || a > 8) return QString();
    const LocatedUnit& u = gLocatedUnits[a];
    switch (column) {
    case 0: return addressText;
    case 1: return u.Name;
    case 2: return UnitTypeText(UnitTypeNumber(u.ModelFamily, u.ZoneCount));
    case 3: return proto::Hex(u.CodeRev, "code revision");
    case 4: return TalksToText(u.TalksTo, a);
    case 5: return TemporaryModeText(u.TemporaryMode);
    case 6: return PllModeText(u.PllMode);
    case 7: return QString::number(u.Active4Q);
    default: return QString();
    }
}

}  // namespace online
