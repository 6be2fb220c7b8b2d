// INI profile services with the Windows rules the settings code relies on.
#pragma once

#include <QLocale>
#include <QString>

namespace profile {

// GetPrivateProfileString: the value of key in section of file, or defaultValue when the file, the
// section or the key is missing. Sections and keys are matched without regard to case; the value
// comes back exactly as written (text after the first '='; surrounding blanks trimmed as Windows does,
// a value enclosed in matching quotes loses them).
QString GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue,
                                const QString& fileName);

// WritePrivateProfileString: writes key=value into section, creating the file (readable by its
// owner only) and the section as needed; an existing key keeps its place and spelling. A null key
// deletes the section, a null value deletes the key. The file is replaced atomically.
// Returns false when the file cannot be written (a write-protected file is never replaced), and
// WriteFailure then says why in words.
bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& fileName);
// Why the last write that failed failed, in a sentence.
QString WriteFailure();

// GetProfileString on the system profile: the "intl" values ("sShortDate", "iTime", "s1159",
// "s2359", "sTime", "sDate", "iDate", "sDecimal" ...) derived from the regional settings of the
// user's locale (`regional`: the caller reads it, UserLocale() in app/), else defaultValue.
QString GetProfileString(const QString& section, const QString& key, const QString& defaultValue, const QLocale& regional);

// Replaces a value of the system profile (a test sets "s1159" to "" to play a 24-hour system);
// a null value removes the replacement. ClearSystemProfileValues removes them all.
void SetSystemProfileValue(const QString& section, const QString& key, const QString& value);
void ClearSystemProfileValues();

}  // namespace profile
