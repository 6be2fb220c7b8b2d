#include "schedules/Rs232.h"

#include "app/Strings.h"
#include "platform/ui.h"

QString GetCommandName(int command) {
    using namespace EventCommand;
    if (command == SelectOffScene) return QStringLiteral("SELECT OFF SCENE");
    if (command < ZoneLockout) return QStringLiteral("SELECT SCENE ") + QString::number(command);
    switch (command) {
    case ZoneLockout: return QStringLiteral("ZONE LOCKOUT");
    case ZoneUnlock: return QStringLiteral("ZONE UNLOCK");
    case SequenceOn: return QStringLiteral("SEQUENCE ON");
    case SequenceOff: return QStringLiteral("SEQUENCE OFF");
    case SuperSequenceOn: return QStringLiteral("SUPER SEQUENCE ON");
    case SuperSequenceOff: return QStringLiteral("SUPER SEQUENCE OFF");
    case SceneLockout: return QStringLiteral("SCENE LOCKOUT");
    case SceneUnlock: return QStringLiteral("SCENE UNLOCK");
    case StartAfterHours: return RS(1053, "START AFTER HOURS MODE");
    case CancelAfterHours: return RS(1054, "CANCEL AFTER HOURS MODE");
    default: return QString();
    }
}

QString GetUnitsText(int& units, int command) {
    if (EventCommand::IsSuperSequence(command)) return QString();
    if (units == 0) return QStringLiteral("No Units Selected");
    QString text;
    for (int b = UnitMask::UnitCount - 1; b >= 0; --b) {
        const int q = units / (1 << b);  // truncates toward zero, so negative masks list nothing
        if (q == 1) {
            text = UnitMask::UnitName(b + 1) + QStringLiteral(", ") + text;
            units -= 1 << b;
        }
    }
    if (text.endsWith(QLatin1String(", "))) text.chop(2);
    return text;
}

QString GetUnitsText(qint16& units, int command) {
    int mask = units;
    const QString text = GetUnitsText(mask, command);
    units = static_cast<qint16>(mask);
    return text;
}

QString UnitsTextOf(int units, int command) {
    return GetUnitsText(units, command);
}

QString FormatAstroTime(int offset, int type) {
    return FormatAstroTime(offset, type, SystemTimeStyle());
}

QString FormatAstroTime(int offset, int type, const TimeStyle& style) {
    const int a = offset < 0 ? -offset : offset;
    if (a == 0 && EventType::IsSunrise(type)) return QStringLiteral(" SUNRISE");
    if (a == 0 && EventType::IsSunset(type)) return QStringLiteral(" SUNSET");
    QString text = QString::number(a / 60) + style.sep + QStringLiteral("%1").arg(a % 60, 2, 10, QLatin1Char('0'));
    switch (type) {
    case EventType::BeforeSunrise: text += QStringLiteral(" BR"); break;
    case EventType::AfterSunrise: text += QStringLiteral(" AR"); break;
    case EventType::BeforeSunset: text += QStringLiteral(" BS"); break;
    case EventType::AfterSunset: text += QStringLiteral(" AS"); break;
    default: break;
    }
    return text;
}

QString FormatTimeOfDay(int minutes) {
    return FormatTimeOfDay(minutes, SystemTimeStyle());
}

QString FormatTimeOfDay(int minutes, const TimeStyle& style) { return TimeOfDayText(minutes, style); }

QString DeviceErrorText(int number) {
    switch (number) {
    case 6: return QStringLiteral("Bad command");
    case 7: return QStringLiteral("Not and S1 Record");
    case 10: return QStringLiteral("Checksum error");
    case 11: return QStringLiteral("Not a KPX");
    case 12: return QStringLiteral("Bad parameter");
    case 13: return QStringLiteral("No horarium");
    case 14: return QStringLiteral("Illegal Time");
    case 15: return QStringLiteral("Bad schedule");
    case 16: return QStringLiteral("No super sequence loaded");
    case 18: return QStringLiteral("18");
    case 19: return QStringLiteral("19");
    case 20: return QStringLiteral("No units");
    case 21: return QStringLiteral("No data");
    case 24: return QStringLiteral("Bad main");
    case 25: return QStringLiteral("Bad value");
    case 26: return QStringLiteral("Bad remote");
    case 80: return QStringLiteral("Timeout error ");
    case 255: return QStringLiteral("Not programming mode");
    default: break;
    }
    // The numbers the device has no own words for read "ERROR n".
    if (number >= 1 && number <= 30) return QStringLiteral("ERROR ") + QString::number(number);
    return QString();
}

void ShowDeviceError(int number) {
    ui::MsgBox(DeviceErrorText(number), ui::vbOKOnly);
}
