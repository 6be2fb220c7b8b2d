/*
 * Takes two kinds of reading of the settings, the raw bytes of the settings file and text lines
 * made from the live globals, and reports how two readings of a kind differ. Each reading is made
 * afresh at the call, so a caller must take one before and one after the step it watches.
 * Differences does the comparing for both kinds, FileDifferences first cutting the bytes into
 * lines.
 */
#include "SettingsNow.h"

#include "app/Globals.h"
#include "app/Preferences.h"
#include "link/SerialComm.h"

#include <QFile>
#include <QSet>

namespace settingsnow {

QByteArray File() {
    QFile ini(gIniPath);
    // A file that cannot be opened and an empty one both give no bytes.
    return ini.open(QIODevice::ReadOnly) ? ini.readAll() : QByteArray();
}

QStringList InUse() {
    QStringList now;
    for (const auto& [key, value] : PreferenceValues()) now << QStringLiteral("saved %1=%2").arg(QLatin1String(key), value);
    const std::pair<const char*, float> made[] = {
        {"gPanelLinkTimeout", gPanelLinkTimeout},         {"gPanelReadTimeout", gPanelReadTimeout},
        {"gPanelDimmerTimeout", gPanelDimmerTimeout},     {"gAccessoryRetryTimeout", gAccessoryRetryTimeout},
        {"gProgramUnitTimeout", gProgramUnitTimeout},     {"the default reply time-out", DefaultReplyTimeout()},
    };
    // Nine significant digits tell any two floats apart, so even the smallest change to a time-out
    // shows.
    for (const auto& [name, value] : made) now << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(double(value), 0, 'g', 9);
    now << QStringLiteral("communication log %1").arg(gCommLogEnabled);
    return now;
}

QString Differences(const QStringList& before, const QStringList& after) {
    // Sets ignore order and repeats: {x, x} against {x} gives no difference.
    const QSet<QString> a(before.begin(), before.end()), b(after.begin(), after.end());
    QStringList out;
    for (const QString& line : before)
        if (!b.contains(line)) out << QStringLiteral("  - ") + line;
    for (const QString& line : after)
        if (!a.contains(line)) out << QStringLiteral("  + ") + line;
    return out.join(QLatin1Char('\n'));
}

QString FileDifferences(const QByteArray& before, const QByteArray& after) {
    if (before == after) return QString();
    QString lines = Differences(QString::fromUtf8(before).split(QLatin1Char('\n')), QString::fromUtf8(after).split(QLatin1Char('\n')));
    // Bytes apart that no line shows (a line's end, its order): said as such.
    return lines.isEmpty() ? QStringLiteral("  the same lines, other bytes (%1 bytes, then %2)").arg(before.size()).arg(after.size()) : lines;
}

}  // namespace settingsnow
