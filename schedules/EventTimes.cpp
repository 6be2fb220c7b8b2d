#include "schedules/EventTimes.h"

#include "app/NumberEntry.h"

#include <QRegularExpression>

int ParseAstroKind(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("sr") || t == QLatin1String("sunrise")) return 1;
    if (t == QLatin1String("ss") || t == QLatin1String("sunset")) return 3;
    const QString suffix = t.right(2);
    if (suffix == QLatin1String("br")) return 1;
    if (suffix == QLatin1String("ar")) return 2;
    if (suffix == QLatin1String("bs")) return 3;
    if (suffix == QLatin1String("as")) return 4;
    return 0;
}

std::optional<int> ParseAstroOffset(const QString& text) {
    const QString t = numbers::ProgramDigits(text).trimmed().toLower();  // the digits of every script, by their value
    if (t == QLatin1String("sunset") || t == QLatin1String("sunrise") || t == QLatin1String("ss") ||
        t == QLatin1String("sr"))
        return 0;
    const int kind = ParseAstroKind(t);
    if (kind == 0) return std::nullopt;
    const QString s = t.left(t.size() - 2).trimmed();
    // Hours are the digits before the separator (at most 2 by the entry's limit), minutes the last two.
    int h = 0;
    int m = 0;
    bool ok = true;
    static const QRegularExpression lead(QStringLiteral("^\\d+"));
    const auto hm = lead.match(s);
    if (hm.hasMatch()) h = hm.captured(0).toInt(&ok);
    const QString last = s.right(2);
    bool minutesOk = false;
    m = last.toInt(&minutesOk);
    if (!minutesOk) m = 0;
    static const QRegularExpression nonDigit(QStringLiteral("\\D"));
    if (!s.contains(nonDigit)) {
        // Digits only: the last two are the minutes.
        h = 0;
        if (s.size() > 2) h = s.left(s.size() - 2).toInt(&ok);
        m = s.isEmpty() ? 0 : s.right(2).toInt();
    }
    // More hours than a time has (or than a number holds) make no offset, never 0.
    if (!ok || h > 23) return std::nullopt;
    const int minutes = h * 60 + m;
    return (kind == 1 || kind == 3) ? -minutes : minutes;
}

int TimeTextToMinutes(const QString& text, const TimeStyle& style) {
    int minutes = 0;
    if (!ReadTimeOfDay(text, style, minutes)) return -1;
    return minutes;
}

AstroEntry NormalizeAstroTime(const QString& typed, const QString& sepIn) {
    const QString sep = sepIn.isEmpty() ? QStringLiteral(":") : sepIn;
    AstroEntry out;
    const QString t = numbers::ProgramDigits(typed).trimmed().toUpper();  // the digits of every script, by their value
    const QString lower = t.toLower();
    if (lower == QLatin1String("ss") || lower == QLatin1String("sunset")) {
        out.result = AstroEntry::Ok;
        out.text = QStringLiteral("SUNSET");
        return out;
    }
    if (lower == QLatin1String("sr") || lower == QLatin1String("sunrise")) {
        out.result = AstroEntry::Ok;
        out.text = QStringLiteral("SUNRISE");
        return out;
    }
    const QString suffix = t.right(2);
    const QString suffixLower = suffix.toLower();
    if (t.size() < 2 || (suffixLower != QLatin1String("br") && suffixLower != QLatin1String("ar") &&
                         suffixLower != QLatin1String("bs") && suffixLower != QLatin1String("as"))) {
        out.text = t;
        return out;  // Invalid
    }
    const QString num = t.left(t.size() - 2).trimmed();
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    int hours = 0;
    int minutes = 0;
    if (num.contains(sep)) {
        const int p = num.indexOf(sep);
        const QString h = num.left(p).trimmed();
        const QString m = num.mid(p + sep.size()).trimmed();
        if ((!h.isEmpty() && !digits.match(h).hasMatch()) || !digits.match(m).hasMatch() || m.size() > 2) {
            out.text = t;
            return out;
        }
        bool ok = true;
        hours = h.isEmpty() ? 0 : h.toInt(&ok);
        // One digit after the separator is minutes ("1:5" is five past), never tens of minutes.
        minutes = m.toInt();
        if (!ok) {
            out.text = t;
            return out;  // more hours than a number holds: no valid time, never 0
        }
    } else {
        if (!digits.match(num).hasMatch()) {
            out.text = t;
            return out;
        }
        if (num.size() == 1) {
            const int v = num.toInt();
            if (v <= 2) hours = v;
            else minutes = v;
        } else if (num.size() == 2) {
            minutes = num.toInt();
        } else {
            bool ok = false;
            hours = num.left(num.size() - 2).toInt(&ok);
            minutes = num.right(2).toInt();
            if (!ok) {
                out.text = t;
                return out;  // more hours than a number holds: no valid time, never 0
            }
        }
    }
    if (minutes > 59 || hours > 23) {
        out.text = t;
        return out;  // no valid time
    }
    out.text = QString::number(hours) + sep + QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0')) +
               QStringLiteral(" ") + suffix;
    if (hours * 60 + minutes > 120) {
        out.result = AstroEntry::TooLong;
        return out;
    }
    out.result = AstroEntry::Ok;
    return out;
}
