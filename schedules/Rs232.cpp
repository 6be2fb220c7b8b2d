/*
 * Turns the numbers stored with an event into the exact texts the lists and printouts show. The
 * overloads are thin layers over one worker each: the 16-bit and by-value unit functions wrap the
 * int version, and the time functions without a style fetch the system's style and pass it on. No
 * state is kept between calls.
 */
#include "schedules/Rs232.h"

#include "app/Strings.h"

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
    // Working down from the highest bit keeps each quotient at 0 or 1 for a mask up to 255, and
    // putting each name in front gives ascending order. Mask 5: bit 2 gives "A3, " and leaves 1,
    // then bit 0 gives "A1, A3, ". For 256 the quotients are 2, 4, 8 and so on, never 1, so
    // nothing is listed.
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
    // `units` is this function's own copy, so the bits taken out never reach the caller.
    return GetUnitsText(units, command);
}

QString FormatAstroTime(int offset, int type) {
    return FormatAstroTime(offset, type, SystemTimeStyle());
}

QString FormatAstroTime(int offset, int type, const TimeStyle& style) {
    // Only the size is printed, as the type's suffix tells before from after: -65 with type 1
    // gives "1:05 BR".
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
