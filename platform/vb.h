// The Visual Basic value rules the program relies on, kept in one place: Null, the error object,
// Val / Str / CInt and the default date-and-time text.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <stdexcept>

namespace vb {

// A database or VB value. An invalid QVariant (or one that isNull()) is VB's Null.
using Variant = QVariant;

inline bool IsNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

// VB's True and False as integers.
constexpr int True = -1;
constexpr int False = 0;

// VB's Err: a number and a description. Every platform layer (database engine, common dialog,
// conversions) throws this, so a handler can test Err.Number the way the program's procedures do.
class Error : public std::runtime_error {
public:
    Error(int number, const QString& description);
    int Number() const { return number_; }
    const QString& Description() const { return description_; }

private:
    int number_;
    QString description_;
};

// Well-known VB run-time error numbers.
enum ErrorNumber {
    errOverflow = 6,
    errTypeMismatch = 13,
    errInvalidProcedureCall = 5,
    errFileNotFound = 53,
    errPermissionDenied = 70,
    errPathNotFound = 76,
    errInvalidUseOfNull = 94,
    errCancel = 32755,  // common dialog: the user chose Cancel (cdlCancel)
};

// Val: skips leading blanks (and blanks inside the number), reads "&H" hex and "&O" octal, and stops
// at the first character that is not part of a number. "" and text without a number give 0.
// A value that does not fit (a hex literal beyond 32 bits, an exponent beyond Double) throws
// Error(errOverflow). "&HFFFF" is -1 and "&HFFFFFFFF" is -1: hex and octal literals are Integer or
// Long with the top bit as the sign, as in VB. Val, Str, CDbl and CStr are the program's own
// numbers: a point is the decimal sign whatever the user's locale.
double Val(const QString& text);
// The same, also giving how many characters of text the number took (blanks inside included).
double Val(const QString& text, qsizetype* consumed);

// Str: the number's text with a leading blank for values not below 0 ("Str(5)" is " 5"). A Double
// shows up to 15 significant digits, a Single up to 7; no zero before the decimal point (" .5"),
// no trailing zeros, and the E form outside 1E-5 .. 1E15 (" 1E+15", " 1E-05").
QString Str(double value);
QString Str(float value);
QString Str(long long value);
inline QString Str(int value) { return Str(static_cast<long long>(value)); }
inline QString Str(long value) { return Str(static_cast<long long>(value)); }

// CInt / CLng: round half to even; out of range throws Error(errOverflow). From a QVariant: Null
// throws Error(errInvalidUseOfNull); text must be a number as a whole (blanks around it, "&H" hex,
// "True"/"False" allowed), else Error(errTypeMismatch); a bool is -1 / 0.
int CInt(double value);
int CInt(const QVariant& value);  // Null throws Error(94, "Invalid use of Null")
long CLng(double value);
long CLng(const QVariant& value);
double CDbl(const QVariant& value);
QString CStr(const QVariant& value);  // Null throws Error(94)

// Null-tolerant reads for database values: Null (or empty text) gives the fallback.
int NzInt(const QVariant& value, int ifNull = 0);
double NzDbl(const QVariant& value, double ifNull = 0.0);
QString NzStr(const QVariant& value, const QString& ifNull = QString());

// VB's CBool rule on a value: non-zero is true.
bool CBool(const QVariant& value);

// The default text of a date and time, as VB's Now converted to text gives it with US regional
// settings: "12/14/2026 8:05:09 AM" (date alone when the time is midnight is not applied here:
// this is always the full text).
QString DateTimeText(const QDateTime& when);
// A date and time read back from DateTimeText's text; invalid for any other.
QDateTime DateTimeFromText(const QString& text);
QString NowText();

// Hex: upper-case hexadecimal digits without leading zeros (VB's Hex$): an Integer's or a Long's bits
// for a negative value; beyond a Long throws Error(errOverflow).
QString Hex(long long value);

}  // namespace vb
