#include "platform/profile.h"

#include "platform/filenames.h"
#include "platform/files.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QStringList>
#include <cerrno>
#include <filesystem>
#include <unistd.h>

namespace profile {

namespace {

struct IniText {
    QStringList lines;
    QString eol = QStringLiteral("\n");
    bool exists = false;
};

IniText ReadIni(const QString& fileName) {
    IniText ini;
    // Only a regular file is read, and never waited on (a named pipe's open would wait).
    QFile f;
    if (!filenames::OpenToRead(f, fileName)) return ini;
    ini.exists = true;
    QString text = QString::fromUtf8(f.readAll());
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);  // a byte-order mark from an editor
    if (text.contains(QLatin1String("\r\n"))) ini.eol = QStringLiteral("\r\n");
    ini.lines = text.split(QLatin1Char('\n'));
    for (QString& l : ini.lines)
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    if (!ini.lines.isEmpty() && ini.lines.last().isEmpty()) ini.lines.removeLast();
    return ini;
}

// "[name]" (blanks allowed around) -> name, else a null string.
QString SectionName(const QString& line) {
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('['))) return QString();
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    if (close < 0) return QString();
    return t.mid(1, close - 1).trimmed();
}

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The line's key when it is a key line ("key=value"), else a null string.
QString KeyOf(const QString& line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) return QString();
    const QString key = line.left(eq).trimmed();
    return key.isEmpty() ? QString() : key;
}

QString ValueOf(const QString& line) {
    QString v = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front()) v = v.mid(1, v.size() - 2);
    return v;
}

// [begin, end) of the section's lines after its header; begin = -1 when missing.
std::pair<qsizetype, qsizetype> FindSection(const QStringList& lines, const QString& section) {
    qsizetype begin = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString name = SectionName(lines[i]);
        if (name.isNull()) continue;
        if (begin >= 0) return {begin, i};
        if (SameName(name, section)) begin = i + 1;
    }
    return {begin, lines.size()};
}

QString& LastFailure() {
    static QString why;
    return why;
}

bool Refuse(const QString& why) {
    LastFailure() = why;
    return false;
}

bool WriteIni(const QString& fileName, const IniText& ini) {
    // The file is replaced by a new one: a write-protected file would be replaced all the same.
    if (const QString why = files::WhyNotWritable(fileName); !why.isEmpty()) return Refuse(why);
    // Written whole beside the file the name stands for, then put in its place as a save puts a
    // project (files::PutInPlace): a settings file kept as a link elsewhere stays a link.
    QFile f;
    const QString fresh = files::CreateBeside(fileName, f);
    if (fresh.isEmpty()) return Refuse(files::Reason(errno, fileName));
    auto fail = [&](int error) {
        f.close();
        files::RemoveTemporary(fresh);
        return Refuse(files::Reason(error ? error : EIO, fileName));
    };
    QString text;
    for (const QString& l : ini.lines) text += l + ini.eol;
    errno = 0;
    const QByteArray bytes = text.toUtf8();
    // A write that fails only when the buffer is flushed would put a short file in place of the
    // whole one (a full disk): flushed, on the disk and looked at first.
    if (f.write(bytes) != bytes.size() || !f.flush() || f.error() != QFileDevice::NoError) return fail(errno);
    if (::fsync(f.handle()) != 0) return fail(errno);
    f.close();
    // A new settings file is readable by its owner only; an existing one keeps its permissions.
    if (const QString why = files::PutInPlace(fresh, fileName, QString(), nullptr, files::NewFile::OwnerOnly); !why.isEmpty()) {
        files::RemoveTemporary(fresh);
        return Refuse(why);
    }
    return true;
}

QHash<QString, QString>& Overrides() {
    static QHash<QString, QString> values;
    return values;
}

QString OverrideKey(const QString& section, const QString& key) {
    return section.trimmed().toLower() + QLatin1Char('\x1f') + key.trimmed().toLower();
}

// The first character of a date or time format that is not a field letter.
QString SeparatorOf(const QString& format, const QString& fallback) {
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'') { quoted = !quoted; continue; }
        if (quoted || c.isLetter() || c.isSpace()) continue;
        return QString(c);
    }
    return fallback;
}

QString IntlValue(const QString& key, const QLocale& loc, bool& known) {
    known = true;
    const QString shortDate = loc.dateFormat(QLocale::ShortFormat);
    const QString shortTime = loc.timeFormat(QLocale::ShortFormat);
    const QString longTime = loc.timeFormat(QLocale::LongFormat);
    const bool twelveHour = shortTime.contains(QLatin1Char('a'), Qt::CaseInsensitive);
    const QString k = key.toLower();
    if (k == QLatin1String("sshortdate")) return shortDate;
    if (k == QLatin1String("slongdate")) return loc.dateFormat(QLocale::LongFormat);
    if (k == QLatin1String("sdate")) return SeparatorOf(shortDate, QStringLiteral("/"));
    if (k == QLatin1String("idate")) {
        const qsizetype m = shortDate.indexOf(QLatin1Char('M')), d = shortDate.indexOf(QLatin1Char('d')),
                        y = shortDate.indexOf(QLatin1Char('y'));
        if (y >= 0 && y < m && y < d) return QStringLiteral("2");
        if (d >= 0 && m >= 0 && d < m) return QStringLiteral("1");
        return QStringLiteral("0");
    }
    if (k == QLatin1String("stime")) {
        const qsizetype h = shortTime.indexOf(QLatin1Char('h'), 0, Qt::CaseInsensitive);
        return SeparatorOf(h >= 0 ? shortTime.mid(h) : shortTime, QStringLiteral(":"));
    }
    if (k == QLatin1String("itime")) return twelveHour ? QStringLiteral("0") : QStringLiteral("1");
    if (k == QLatin1String("itlzero"))
        return shortTime.contains(QLatin1String("hh"), Qt::CaseInsensitive) ? QStringLiteral("1") : QStringLiteral("0");
    if (k == QLatin1String("stimeformat")) return longTime;
    if (k == QLatin1String("s1159")) return loc.amText();
    if (k == QLatin1String("s2359")) return loc.pmText();
    if (k == QLatin1String("sdecimal")) return loc.decimalPoint();
    if (k == QLatin1String("sthousand")) return loc.groupSeparator();
    if (k == QLatin1String("slist"))
        return loc.decimalPoint() == QLatin1String(",") ? QStringLiteral(";") : QStringLiteral(",");
    if (k == QLatin1String("scurrency")) return loc.currencySymbol();
    if (k == QLatin1String("idigits") || k == QLatin1String("icurrdigits")) return QStringLiteral("2");
    if (k == QLatin1String("ilzero")) return QStringLiteral("1");
    if (k == QLatin1String("imeasure"))
        return loc.measurementSystem() == QLocale::MetricSystem ? QStringLiteral("0") : QStringLiteral("1");
    if (k == QLatin1String("scountry")) return QLocale::territoryToString(loc.territory());
    if (k == QLatin1String("slanguage")) return loc.name();
    known = false;
    return QString();
}

}  // namespace

QString GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue,
                                const QString& fileName) {
    const IniText ini = ReadIni(fileName);
    if (!ini.exists) return defaultValue;
    const auto [begin, end] = FindSection(ini.lines, section.trimmed());
    if (begin < 0) return defaultValue;
    const QString wanted = key.trimmed();
    for (qsizetype i = begin; i < end; ++i) {
        const QString k = KeyOf(ini.lines[i]);
        if (!k.isNull() && SameName(k, wanted)) return ValueOf(ini.lines[i]);
    }
    return defaultValue;
}

QString WriteFailure() { return LastFailure(); }

bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& fileName) {
    IniText ini = ReadIni(fileName);
    if (!ini.exists && QFileInfo::exists(fileName)) return Refuse(files::WhyNotReadable(fileName));  // there but unreadable
    const QString sec = section.trimmed();
    auto [begin, end] = FindSection(ini.lines, sec);

    if (key.isNull()) {  // delete the whole section
        if (begin < 0) return true;
        ini.lines.remove(begin - 1, end - begin + 1);
        return WriteIni(fileName, ini);
    }

    const QString wanted = key.trimmed();
    qsizetype found = -1;
    if (begin >= 0) {
        for (qsizetype i = begin; i < end && found < 0; ++i) {
            const QString k = KeyOf(ini.lines[i]);
            if (!k.isNull() && SameName(k, wanted)) found = i;
        }
    }

    if (value.isNull()) {  // delete the key
        if (found < 0) return true;
        ini.lines.removeAt(found);
        return WriteIni(fileName, ini);
    }

    if (found >= 0) {
        ini.lines[found] = KeyOf(ini.lines[found]) + QLatin1Char('=') + value;
    } else if (begin >= 0) {
        qsizetype at = end;  // after the section's last non-blank line
        while (at > begin && ini.lines[at - 1].trimmed().isEmpty()) --at;
        ini.lines.insert(at, wanted + QLatin1Char('=') + value);
    } else {
        ini.lines << QLatin1Char('[') + sec + QLatin1Char(']') << wanted + QLatin1Char('=') + value;
    }
    return WriteIni(fileName, ini);
}

QString GetProfileString(const QString& section, const QString& key, const QString& defaultValue, const QLocale& regional) {
    const auto over = Overrides().constFind(OverrideKey(section, key));
    if (over != Overrides().constEnd()) return *over;
    if (!SameName(section.trimmed(), QStringLiteral("intl"))) return defaultValue;
    bool known = false;
    const QString v = IntlValue(key.trimmed(), regional, known);
    return known ? v : defaultValue;
}

void SetSystemProfileValue(const QString& section, const QString& key, const QString& value) {
    if (value.isNull()) Overrides().remove(OverrideKey(section, key));
    else Overrides().insert(OverrideKey(section, key), value);
}

void ClearSystemProfileValues() { Overrides().clear(); }

}  // namespace profile
