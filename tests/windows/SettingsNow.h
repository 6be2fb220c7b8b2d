// The settings as the program holds them now, for the tables that compare them before and after a
// window was used: the settings file on disk, byte for byte, and what the program uses of them.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace settingsnow {

// The settings file as it stands ("" where there is none).
QByteArray File();

// What the program uses now, one line each: every key as the next save writes it (the program's own
// list of them), the reply time-outs made from the delay, and the communication log's switch.
QStringList InUse();

// The lines of `before` that `after` lacks ("  - line") and those it adds ("  + line"); "" when none
// differ. The file is compared as lines of text, every byte of each.
QString Differences(const QStringList& before, const QStringList& after);
QString FileDifferences(const QByteArray& before, const QByteArray& after);

}  // namespace settingsnow
