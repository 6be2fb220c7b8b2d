#include "platform/vb.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace vb {

namespace {

QString StandardDescription(int number) {
    switch (number) {
    case errInvalidProcedureCall: return QStringLiteral("Invalid procedure call or argument");
    case errOverflow: return QStringLiteral("Overflow");
    case errTypeMismatch: return QStringLiteral("Type mismatch");
    case errFileNotFound: return QStringLiteral("File not found");
    case errPermissionDenied: return QStringLiteral("Permission denied");
    case errPathNotFound: return QStringLiteral("Path not found");
    case errInvalidUseOfNull: return QStringLiteral("Invalid use of Null");
    case errCancel: return QStringLiteral("Cancel was selected.");
    default: return QStringLiteral("Application-defined or object-defined error");
    }
}

bool IsBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// The value of a gathered decimal number ("-1.5e-2": sign, digits, point, exponent). The program's
// own numbers are read and written here with a point as the decimal sign, never through the C
// library's locale (a desktop set to German would make "1.5" read as 1). Beyond the range of Double
// throws Overflow; below it is 0.
constexpr long long kBeyondAnyDouble = 1000000;  // a power of ten far beyond any Double either way

double DecimalValue(std::string_view number) {
    if (!number.empty() && number.front() == '+') number.remove_prefix(1);  // from_chars takes no '+'
    double value = 0.0;
    const std::errc ec = std::from_chars(number.data(), number.data() + number.size(), value).ec;
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small: the power of ten of the first significant digit decides.
        const size_t e = number.find('e');
        const std::string_view mantissa = number.substr(0, e);
        long long power = 0;
        if (e != std::string_view::npos) {
            std::string_view exponent = number.substr(e + 1);
            if (!exponent.empty() && exponent.front() == '+') exponent.remove_prefix(1);
            if (std::from_chars(exponent.data(), exponent.data() + exponent.size(), power).ec != std::errc())
                power = exponent.starts_with('-') ? -kBeyondAnyDouble : kBeyondAnyDouble;
            // An exponent as long as a Long Long holds ("8D9223372036854775807") is as far beyond any
            // Double as a longer one: held there, so that the first digit's place can be added to it.
            power = std::clamp(power, -kBeyondAnyDouble, kBeyondAnyDouble);
        }
        const size_t point = std::min(mantissa.find('.'), mantissa.size());
        const size_t first = mantissa.find_first_of("123456789");
        if (first == std::string_view::npos) return 0.0;
        power += first < point ? static_cast<long long>(point - first) : -static_cast<long long>(first - point - 1);
        if (power > 0) throw Error(errOverflow, QString());
        return 0.0;
    }
    if (ec != std::errc() || std::isinf(value)) throw Error(errOverflow, QString());
    return value;
}

// Reads a number from text starting at pos, the way Val does. Returns the value and leaves pos just
// after the last character that belonged to the number (blanks inside included).
double ParseLeadingNumber(const QString& text, qsizetype& pos) {
    const qsizetype n = text.size();
    auto skipBlanks = [&] { while (pos < n && IsBlank(text[pos])) ++pos; };

    skipBlanks();
    if (pos + 1 < n && text[pos] == u'&') {
        const QChar kind = text[pos + 1].toUpper();
        const int base = kind == u'H' ? 16 : kind == u'O' ? 8 : 0;
        if (base != 0) {
            qsizetype p = pos + 2;
            unsigned long long value = 0;
            bool any = false, tooBig = false;
            while (p < n) {
                if (IsBlank(text[p])) { ++p; continue; }
                const char c = text[p].unicode() < 128 ? static_cast<char>(text[p].toLatin1()) : '\0';
                int d = -1;
                if (c >= '0' && c <= '9') d = c - '0';
                else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
                else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
                if (d < 0 || d >= base) break;
                if (value > (std::numeric_limits<unsigned long long>::max() >> 4)) tooBig = true;
                value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
                any = true;
                ++p;
            }
            if (!any) { pos = p; return 0.0; }
            if (tooBig || value > 0xFFFFFFFFull) throw Error(errOverflow, QString());
            pos = p;
            // A hex or octal literal is an Integer when it fits 16 bits, else a Long: the top bit is
            // the sign ("&HFFFF" is -1, "&HFFFFFFFF" is -1, "&H10000" is 65536).
            if (value <= 0xFFFF) return static_cast<double>(static_cast<int16_t>(static_cast<uint16_t>(value)));
            return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(value)));
        }
    }

    std::string digits;  // the number gathered without blanks
    qsizetype p = pos;
    auto peek = [&]() -> QChar {
        while (p < n && IsBlank(text[p])) ++p;
        return p < n ? text[p] : QChar();
    };
    QChar c = peek();
    if (c == u'+' || c == u'-') {
        digits += c.toLatin1();
        ++p;
        c = peek();
    }
    bool mantissaDigits = false;
    while (c.isDigit() && c.unicode() < 128) { digits += c.toLatin1(); ++p; mantissaDigits = true; c = peek(); }
    if (c == u'.') {
        qsizetype dotPos = p;
        ++p;
        std::string frac;
        QChar d = peek();
        while (d.isDigit() && d.unicode() < 128) { frac += d.toLatin1(); ++p; d = peek(); }
        if (frac.empty() && !mantissaDigits) { pos = dotPos; return 0.0; }
        digits += '.';
        digits += frac;
        mantissaDigits = true;
        c = d;
    }
    if (!mantissaDigits) return 0.0;
    qsizetype end = p;
    if (c == u'E' || c == u'e' || c == u'D' || c == u'd') {
        qsizetype q = p + 1;
        std::string expo = "e";
        while (q < n && IsBlank(text[q])) ++q;
        if (q < n && (text[q] == u'+' || text[q] == u'-')) { expo += text[q].toLatin1(); ++q; }
        bool expDigits = false;
        while (true) {
            while (q < n && IsBlank(text[q])) ++q;
            if (q < n && text[q].isDigit() && text[q].unicode() < 128) {
                expo += text[q].toLatin1();
                ++q;
                expDigits = true;
            } else {
                break;
            }
        }
        if (expDigits) { digits += expo; end = q; }
    }
    pos = end;
    return DecimalValue(digits);
}

QString FormatDouble(double value, int significant) {
    if (value == 0.0 || std::isnan(value)) return QStringLiteral("0");
    // As printf's "%.*G" writes it in the C locale, whatever the user's locale.
    char buf[64];
    const auto written = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, significant);
    QString s = QString::fromLatin1(buf, written.ptr - buf).toUpper();
    // VB drops the zero before the decimal point: .5 and -.5
    if (s.startsWith(QLatin1String("0."))) s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0."))) s.remove(1, 1);
    return s;
}

// Text converted to a number the way CInt/CDbl do: the whole text (blanks around it allowed) must
// be a number, else Type mismatch.
double TextToNumber(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) throw Error(errTypeMismatch, QString());
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return True;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return False;
    qsizetype pos = 0;
    const double v = ParseLeadingNumber(t, pos);
    while (pos < t.size() && IsBlank(t[pos])) ++pos;
    if (pos != t.size() || pos == 0) throw Error(errTypeMismatch, QString());
    return v;
}

double ToNumber(const QVariant& value) {
    if (IsNull(value)) throw Error(errInvalidUseOfNull, QString());
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? True : False;
    case QMetaType::QString: return TextToNumber(value.toString());
    case QMetaType::QByteArray: return TextToNumber(QString::fromUtf8(value.toByteArray()));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok) throw Error(errTypeMismatch, QString());
        return d;
    }
    }
}

long long RoundHalfEven(double value, double lo, double hi) {
    if (std::isnan(value)) throw Error(errOverflow, QString());
    const double r = std::nearbyint(value);  // default rounding mode: ties to even
    if (r < lo || r > hi) throw Error(errOverflow, QString());
    return static_cast<long long>(r);
}

}  // namespace

Error::Error(int number, const QString& description)
    : std::runtime_error((description.isEmpty() ? StandardDescription(number) : description).toStdString()),
      number_(number),
      description_(description.isEmpty() ? StandardDescription(number) : description) {}

double Val(const QString& text) {
    qsizetype pos = 0;
    return ParseLeadingNumber(text, pos);
}

double Val(const QString& text, qsizetype* consumed) {
    qsizetype pos = 0;
    const double v = ParseLeadingNumber(text, pos);
    if (consumed) *consumed = pos;
    return v;
}

QString Str(double value) {
    const QString s = FormatDouble(value, 15);
    return s.startsWith(u'-') ? s : QLatin1Char(' ') + s;
}

QString Str(float value) {
    const QString s = FormatDouble(static_cast<double>(value), 7);
    return s.startsWith(u'-') ? s : QLatin1Char(' ') + s;
}

QString Str(long long value) {
    const QString s = QString::number(value);
    return value < 0 ? s : QLatin1Char(' ') + s;
}

int CInt(double value) { return static_cast<int>(RoundHalfEven(value, -32768.0, 32767.0)); }
int CInt(const QVariant& value) { return CInt(ToNumber(value)); }
long CLng(double value) { return static_cast<long>(RoundHalfEven(value, -2147483648.0, 2147483647.0)); }
long CLng(const QVariant& value) { return CLng(ToNumber(value)); }
double CDbl(const QVariant& value) { return ToNumber(value); }

QString CStr(const QVariant& value) {
    if (IsNull(value)) throw Error(errInvalidUseOfNull, QString());
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double: return FormatDouble(value.toDouble(), 15);
    case QMetaType::Float: return FormatDouble(static_cast<double>(value.toFloat()), 7);
    case QMetaType::QDateTime: return DateTimeText(value.toDateTime());
    case QMetaType::QDate: return QLocale::c().toString(value.toDate(), QStringLiteral("M/d/yyyy"));
    case QMetaType::QTime: return QLocale::c().toString(value.toTime(), QStringLiteral("h:mm:ss AP"));
    default: return value.toString();
    }
}

int NzInt(const QVariant& value, int ifNull) {
    if (IsNull(value)) return ifNull;
    if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()) return ifNull;
    return CInt(value);
}

double NzDbl(const QVariant& value, double ifNull) {
    if (IsNull(value)) return ifNull;
    if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()) return ifNull;
    return CDbl(value);
}

QString NzStr(const QVariant& value, const QString& ifNull) {
    if (IsNull(value)) return ifNull;
    const QString s = CStr(value);
    return s.isEmpty() ? ifNull : s;
}

bool CBool(const QVariant& value) { return ToNumber(value) != 0.0; }

QString DateTimeText(const QDateTime& when) {
    return QLocale::c().toString(when, QStringLiteral("M/d/yyyy h:mm:ss AP"));
}

QDateTime DateTimeFromText(const QString& text) {
    return QLocale::c().toDateTime(text.trimmed(), QStringLiteral("M/d/yyyy h:mm:ss AP"));
}

QString NowText() { return DateTimeText(QDateTime::currentDateTime()); }

QString Hex(long long value) {
    // Hex$ takes an Integer or a Long: a negative one as its 16 or 32 bits, anything wider is Overflow.
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        throw Error(errOverflow, QString());
    unsigned long long bits;
    if (value >= 0) bits = static_cast<unsigned long long>(value);
    else if (value >= -32768) bits = static_cast<uint16_t>(static_cast<int16_t>(value));
    else bits = static_cast<uint32_t>(static_cast<int32_t>(value));
    return QString::number(bits, 16).toUpper();
}

}  // namespace vb
