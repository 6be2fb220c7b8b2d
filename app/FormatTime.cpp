#include "app/FormatTime.h"

#include "app/NumberEntry.h"
#include "app/UserLocale.h"
#include "platform/profile.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <QRegularExpression>
#include <QTime>
#include <utility>

TimeStyle SystemTimeStyle() {
    TimeStyle style;
    const QLocale regional = UserLocale();
    style.sep = profile::GetProfileString(QStringLiteral("intl"), QStringLiteral("sTime"), QStringLiteral(":"), regional).left(79);
    style.am = profile::GetProfileString(QStringLiteral("intl"), QStringLiteral("s1159"), QStringLiteral("AM"), regional).left(79);
    style.pm = profile::GetProfileString(QStringLiteral("intl"), QStringLiteral("s2359"), QStringLiteral("PM"), regional).left(79);
    // The clock style of the same regional settings: "iTime" 1 is the 24-hour clock (23:00 shows
    // as "23...").
    style.hour24 = profile::GetProfileString(QStringLiteral("intl"), QStringLiteral("iTime"), QStringLiteral("0"), regional) ==
                   QLatin1String("1");
    return style;
}

QString TimeOfDayText(int minutes, const TimeStyle& style) {
    int m = minutes % 1440;
    if (m < 0) m += 1440;  // a negative count reads as the time of day of the day before
    int h = m / 60;
    const QString mm = QStringLiteral("%1").arg(m % 60, 2, 10, QLatin1Char('0'));
    if (style.hour24) return QString::number(h) + style.sep + mm;
    const QString& designator = h < 12 ? style.am : style.pm;
    h %= 12;
    if (h == 0) h = 12;
    QString text = QString::number(h) + style.sep + mm;
    if (!designator.isEmpty()) text += QStringLiteral(" ") + designator;
    return text;
}

QString TwelveHourTimeText(int minutes, const TimeStyle& style, bool lowerCaseEnglish) {
    TimeStyle twelve = style;
    twelve.hour24 = false;
    if (lowerCaseEnglish) {
        twelve.am = QStringLiteral("am");
        twelve.pm = QStringLiteral("pm");
    }
    if (twelve.am.isEmpty() || twelve.pm.isEmpty()) {
        twelve.am = QStringLiteral("AM");
        twelve.pm = QStringLiteral("PM");
    }
    return TimeOfDayText(minutes, twelve);
}

namespace {

// The designator a time text ends with: 1 morning, 2 afternoon, 0 none, and in `length` how many
// characters it takes. The system's designators and the English ones count, whole or begun ("9:30 P");
// a beginning shared by a morning and an afternoon designator is neither (the Turkish "ÖÖ" and "ÖS",
// the Korean and the Japanese ones begin alike).
int TrailingDesignator(const QString& text, const TimeStyle& style, qsizetype& length) {
    const QString upper = text.toUpper();
    const std::pair<QString, int> forms[] = {{style.am.toUpper(), 1}, {style.pm.toUpper(), 2},
                                             {QStringLiteral("AM"), 1}, {QStringLiteral("PM"), 2}};
    // A whole designator, the longest that fits.
    length = 0;
    int kind = 0;
    for (const auto& [form, k] : forms) {
        if (!form.isEmpty() && form.size() > length && upper.endsWith(form)) {
            length = form.size();
            kind = k;
        }
    }
    if (kind != 0) return kind;
    // The beginning of one: it counts only when it begins designators of one kind.
    for (qsizetype n = upper.size(); n >= 1; --n) {
        const QString tail = upper.right(n);
        int found = 0;
        for (const auto& [form, k] : forms) {
            if (form.size() <= n || !form.startsWith(tail)) continue;
            found = found == 0 || found == k ? k : -1;
        }
        if (found == 0) continue;
        if (found < 0) return 0;
        length = n;
        return found;
    }
    return 0;
}

}  // namespace

bool ReadTimeOfDay(const QString& text, const TimeStyle& style, int& minutes) {
    QString s = numbers::ProgramDigits(text).trimmed().toUpper();  // the digits of every script, by their value
    if (s.isEmpty()) return false;
    // Designator at the end: the system's own, or the English ones.
    qsizetype length = 0;
    const int designator = TrailingDesignator(s, style, length);  // 0 none, 1 morning, 2 afternoon
    s.chop(length);
    s = s.trimmed();
    QString sep = style.sep.isEmpty() ? QStringLiteral(":") : style.sep;
    QStringList parts = s.split(sep);
    if (parts.size() == 1 && sep != QLatin1String(":")) parts = s.split(QLatin1Char(':'));
    if (parts.size() < 1 || parts.size() > 3) return false;
    static const QRegularExpression digits(QStringLiteral("^\\d{1,2}$"));
    for (const QString& p : parts)
        if (!digits.match(p.trimmed()).hasMatch()) return false;
    if (parts.size() == 1 && designator == 0) return false;  // a bare number is no time
    int h = parts[0].trimmed().toInt();
    const int m = parts.size() > 1 ? parts[1].trimmed().toInt() : 0;
    const int sec = parts.size() > 2 ? parts[2].trimmed().toInt() : 0;
    if (m > 59 || sec > 59) return false;
    if (designator != 0) {
        if (h < 1 || h > 12) {
            if (!(h == 0 && designator == 1)) return false;
        }
        if (designator == 1 && h == 12) h = 0;
        if (designator == 2 && h < 12) h += 12;
    }
    if (h > 23) return false;
    minutes = h * 60 + m;
    return true;
}

namespace {

// Formats the text with "h:mm" or "h:mm AMPM"; a text that is no time stays as it is.
QString FormatAsTime(const QString& s, const TimeStyle& style, bool withDesignator) {
    int minutes = 0;
    if (!ReadTimeOfDay(s, style, minutes)) return s;
    int h = minutes / 60;
    const int m = minutes % 60;
    const QString mm = QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    if (!withDesignator) return QString::number(h) + style.sep + mm;
    const QString d = h < 12 ? style.am : style.pm;
    h %= 12;
    if (h == 0) h = 12;
    QString out = QString::number(h) + style.sep + mm;
    if (!d.isEmpty()) out += QStringLiteral(" ") + d;
    return out;
}

void SplitDigits(const QString& digits, QString& hh, QString& mm) {
    if (digits.size() >= 3) {
        hh = digits.left(digits.size() - 2);
        mm = digits.right(2);
    } else {
        hh = digits;
        mm = QStringLiteral("00");
    }
}

// The normalised time, or "" with the text that was tried in `tried` when it is no time.
QString Normalize(const QString& timeText, const QString& referenceMinutes, const TimeStyle& style, QString& tried) {
    QString s = numbers::ProgramDigits(timeText).trimmed().toUpper();  // the digits of every script, by their value
    // A designator typed whole or begun ("930p", "9:30 ö" is no designator when "ÖÖ" and "ÖS" are
    // the two) is written whole, in the system's spelling (English where the system has none).
    qsizetype length = 0;
    const int kind = TrailingDesignator(s, style, length);
    QString d;
    if (kind != 0) {
        d = kind == 1 ? style.am : style.pm;
        if (d.isEmpty()) d = kind == 1 ? QStringLiteral("AM") : QStringLiteral("PM");
        s.chop(length);
        s = s.trimmed();
    }

    const bool hour24 = style.hour24;
    if (!style.sep.isEmpty() && s.contains(style.sep)) {
        s = FormatAsTime(d.isEmpty() ? s : s + QStringLiteral(" ") + d, style, !hour24);
    } else if (!d.isEmpty()) {
        QString hh, mm;
        SplitDigits(s, hh, mm);
        s = hh + style.sep + mm + QStringLiteral(" ") + d;
    } else {
        QString hh, mm;
        SplitDigits(s, hh, mm);
        if (hour24) {
            s = FormatAsTime(hh + QStringLiteral(":") + mm, style, false);
        } else {
            if (!referenceMinutes.isEmpty() && vb::Val(referenceMinutes) >= 720.0) {
                bool ok = false;
                const int hour = hh.trimmed().toInt(&ok);
                if (!ok) {
                    tried = s;
                    return QString();
                }
                if (hour < 12) hh = QString::number(hour + 12);
            }
            s = FormatAsTime(hh + QStringLiteral(":") + mm, style, true);
        }
    }
    int minutes = 0;
    if (ReadTimeOfDay(s, style, minutes)) return s;
    tried = s;
    return QString();
}

}  // namespace

QString NormalizeTime(const QString& timeText, const QString& referenceMinutes, const TimeStyle& style) {
    QString tried;
    return Normalize(timeText, referenceMinutes, style, tried);
}

QString FormatTime(const QString& timeText, const QString& referenceMinutes) {
    return FormatTime(timeText, referenceMinutes, SystemTimeStyle());
}

QString FormatTime(const QString& timeText, const QString& referenceMinutes, const TimeStyle& style) {
    QString tried;
    const QString time = Normalize(timeText, referenceMinutes, style, tried);
    if (time.isEmpty()) ui::MsgBox(QStringLiteral("Invalid Time: ") + tried, ui::vbInformation, QStringLiteral("Alert"));
    return time;
}

QString FormatTime(const QString& timeText, const QString& referenceMinutes, const std::function<void(const QString&)>& tell) {
    QString tried;
    const QString time = Normalize(timeText, referenceMinutes, SystemTimeStyle(), tried);
    if (time.isEmpty() && tell) tell(QStringLiteral("Invalid Time: ") + tried);
    return time;
}
