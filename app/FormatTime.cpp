#include "app/FormatTime.h"

#include "platform/profile.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <QRegularExpression>
#include <QTime>

TimeStyle SystemTimeStyle() {
    TimeStyle style;
    style.sep = profile::GetProfileString(QStringLiteral("intl"), QStringLiteral("sTime"), QStringLiteral(":")).left(79);
    style.am = profile::GetProfileString(QStringLiteral("intl"), QStringLiteral("s1159"), QStringLiteral("AM")).left(79);
    style.pm = profile::GetProfileString(QStringLiteral("intl"), QStringLiteral("s2359"), QStringLiteral("PM")).left(79);
    // The clock style of the same regional settings: "iTime" 1 is the 24-hour clock (23:00 shows
    // as "23...").
    style.hour24 = profile::GetProfileString(QStringLiteral("intl"), QStringLiteral("iTime"), QStringLiteral("0")) ==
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

bool ReadTimeOfDay(const QString& text, const TimeStyle& style, int& minutes) {
    QString s = text.trimmed().toUpper();
    if (s.isEmpty()) return false;
    // Designator at the end: the system's own, or the English ones.
    int designator = 0;  // 0 none, 1 morning, 2 afternoon
    const QStringList amForms = {style.am.toUpper(), QStringLiteral("AM"), QStringLiteral("A")};
    const QStringList pmForms = {style.pm.toUpper(), QStringLiteral("PM"), QStringLiteral("P")};
    auto stripDesignator = [&](const QStringList& forms, int kind) {
        for (const QString& f : forms) {
            if (!f.isEmpty() && s.endsWith(f)) {
                s.chop(f.size());
                s = s.trimmed();
                designator = kind;
                return true;
            }
        }
        return false;
    };
    if (!stripDesignator(amForms, 1)) stripDesignator(pmForms, 2);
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
    QString s = timeText.trimmed().toUpper();
    const QString& am = style.am;
    const QString& pm = style.pm;

    QString d;
    if (!am.isEmpty() && !pm.isEmpty()) {
        if (!s.isEmpty() && s.back() == am.front()) {
            s.chop(1);
            s += am;
            d = am;
        } else if (!s.isEmpty() && s.back() == pm.front()) {
            s.chop(1);
            s += pm;
            d = pm;
        } else if (s.endsWith(am)) {
            d = am;
        } else if (s.endsWith(pm)) {
            d = pm;
        }
    } else {
        if (s.endsWith(QLatin1Char('P')) || s.endsWith(QLatin1Char('A'))) {
            s += QLatin1Char('M');
            d = s.right(2);
        } else if (s.endsWith(QLatin1Char('M'))) {
            d = s.right(2);
        }
    }

    const bool hour24 = style.hour24;
    if (!style.sep.isEmpty() && s.contains(style.sep)) {
        s = FormatAsTime(s, style, !hour24);
    } else if (!d.isEmpty()) {
        QString digits = s.left(s.size() - d.size());
        while (digits.endsWith(QLatin1Char(' '))) digits.chop(1);
        QString hh, mm;
        SplitDigits(digits, hh, mm);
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
