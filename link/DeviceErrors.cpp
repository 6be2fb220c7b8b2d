/*
 * Turns the device's error numbers and refusing replies into text for the user. RefusalText takes
 * the number out of a reply, looks its words up through DeviceErrorText and joins them with the
 * item and the command, while ShowDeviceError sends the bare words to the prompt.
 */
#include "link/DeviceErrors.h"

#include "platform/ui.h"
#include "link/LinkPrompts.h"
#include "link/Protocol.h"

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
    // Reached by 0, negatives and numbers above 30 without a case, such as 40; RefusalText tests
    // for this empty text.
    return QString();
}

void ShowDeviceError(int number) { TellLink(LinkPrompt::DeviceError, DeviceErrorText(number)); }

bool DeviceRefused(const QString& reply) {
    // An empty reply holds neither word and so is no refusal; "0 OK" is one, "1 OK" is not.
    return reply.contains(QLatin1String("ERROR")) ||
           (reply.contains(QLatin1String("OK")) && !reply.contains(QLatin1String("1 OK")));
}

QString RefusalText(const QString& item, const QString& command, const QString& reply) {
    QString why;
    if (const std::optional<int> number = proto::DeviceErrorNumber(reply)) {
        const QString text = DeviceErrorText(*number);
        why = QStringLiteral("ERROR # %1").arg(*number);
        // 12 reads "Bad parameter (ERROR # 12)". For 9, whose text is only "ERROR 9", the number
        // stands alone instead of being said twice.
        if (!text.isEmpty() && text != QStringLiteral("ERROR %1").arg(*number)) why = text + QStringLiteral(" (") + why + QLatin1Char(')');
    } else {
        why = QStringLiteral("it answered that it did not take it (0 OK)");
    }
    return QStringLiteral("The device refused the command for %1:\n%2\n%3").arg(item, command.trimmed(), why);
}
