#include "app/NumberEntry.h"

#include "app/UserLocale.h"
#include "platform/keys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <vector>

namespace numbers {

namespace {

constexpr char32_t kMinusSign = 0x2212;

// Marks that carry no number and no meaning of their own: the direction marks a copied right-to-left
// number brings along.
bool IsDirectionMark(char32_t c) { return c == 0x200E || c == 0x200F || c == 0x061C; }

bool IsBlank(char32_t c) { return QChar::isSpace(c); }

bool IsMinus(char32_t c) { return c == U'-' || c == kMinusSign; }

QString Text(char32_t c) { return QString::fromUcs4(&c, 1); }

// The characters of a text, a pair of surrogates as one.
std::vector<char32_t> CodePoints(QStringView text) {
    std::vector<char32_t> out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.push_back(QChar::surrogateToUcs4(c, text.at(i + 1)));
            ++i;
        } else {
            out.push_back(c.unicode());
        }
    }
    return out;
}

// The form's words that `text` (trimmed, not empty) is a start of.
bool StartsAWord(const QString& text, const Form& form) {
    if (text.isEmpty()) return false;
    for (const QString& w : form.words)
        if (w.startsWith(text, Qt::CaseInsensitive)) return true;
    return false;
}

qsizetype SuffixAt(char32_t c, const Form& form) {
    if (c > 0xFFFF) return -1;
    const QChar q(static_cast<char16_t>(c));
    for (qsizetype i = 0; i < form.suffixes.size(); ++i)
        if (form.suffixes.at(i).toUpper() == q.toUpper()) return i;
    return -1;
}

// The parts of a typed number, read by the rule.
struct Parsed {
    QString program;  // the text in the program's own form
    QString number;   // the number alone: "-12.5"
    qsizetype suffix = -1;
};

std::optional<Parsed> Parse(QStringView text, const Form& form) {
    enum Stage { Before, Number, After, Suffix } stage = Before;
    Parsed p;
    bool point = false, digit = false;
    int decimals = 0;
    for (const char32_t c : CodePoints(text)) {
        if (IsDirectionMark(c)) continue;
        if (IsBlank(c)) {
            if (stage == Number) stage = After;
            p.program += Text(c);
            continue;
        }
        if (stage == After || stage == Suffix) {
            // After the number and its blanks: its one suffix.
            if (stage == Suffix || SuffixAt(c, form) < 0) return std::nullopt;
            p.suffix = SuffixAt(c, form);
            p.program += Text(c);
            stage = Suffix;
            continue;
        }
        if (const int d = DigitValue(c); d >= 0) {
            if (point && form.decimals != kAnyDecimals && ++decimals > form.decimals) return std::nullopt;
            const QChar ascii(char16_t(u'0' + d));
            p.program += ascii;
            p.number += ascii;
            digit = true;
            stage = Number;
            continue;
        }
        if (c <= 0xFFFF && DecimalSigns().contains(QChar(char16_t(c)))) {
            if (point || form.decimals == 0) return std::nullopt;
            point = true;
            p.program += QLatin1Char('.');
            p.number += QLatin1Char('.');
            stage = Number;
            continue;
        }
        if (IsMinus(c) && stage == Before && p.number.isEmpty()) {
            if (!form.negative) return std::nullopt;
            p.program += QLatin1Char('-');
            p.number += QLatin1Char('-');
            stage = Number;
            continue;
        }
        if (SuffixAt(c, form) >= 0 && digit) {
            p.suffix = SuffixAt(c, form);
            p.program += Text(c);
            stage = Suffix;
            continue;
        }
        return std::nullopt;
    }
    return p;
}

double NumberOf(const QString& number, bool* ok) {
    const QString n = number.endsWith(QLatin1Char('.')) ? number.chopped(1) : number;
    return n.toDouble(ok);  // the program's own form: the C locale's reading, whatever the desktop's
}

// Marks a box with the form it takes.
class FormMark : public QObject {
public:
    FormMark(const Form& form, QObject* box) : QObject(box), form(form) {}
    Form form;
};

const FormMark* MarkOf(const QObject* box) {
    for (const QObject* child : box->children())
        if (const auto* mark = dynamic_cast<const FormMark*>(child)) return mark;
    return nullptr;
}

// The box of a key's receiver: a line edit, or the drop-down whose line it is.
const Form* ReceiverForm(QObject* receiver) {
    auto* w = qobject_cast<QWidget*>(receiver);
    if (!w) return nullptr;
    if (const Form* f = FormOf(w)) return f;
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit()) return FormOf(combo->lineEdit());
    return nullptr;
}

// A key that types a number's character in another form than the program's (a digit of another
// script, the desktop's decimal comma) reaches a number box as the key of the program's character,
// before any of the box's own key rules judge it: they see, and the box shows, '4' and '.'.
class NumberKeys : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (keys::TypedCharacter(key).isNull()) return false;
        const Form* form = ReceiverForm(watched);
        if (!form) return false;
        const QChar program = ProgramChar(key->text(), *form);
        if (program.isNull()) return false;
        if (QString(program) == key->text()) return false;
        const int code = program.isDigit() ? Qt::Key_0 + (program.unicode() - u'0') : program == u'.' ? Qt::Key_Period : Qt::Key_Minus;
        QKeyEvent again(key->type(), code, key->modifiers(), QString(program), key->isAutoRepeat(), ushort(key->count()));
        QCoreApplication::sendEvent(watched, &again);
        return true;
    }

};

void InstallNumberKeys() {
    static QPointer<QObject> filter;
    if (filter || !QCoreApplication::instance()) return;
    filter = new NumberKeys;
    filter->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

}  // namespace

int DigitValue(char32_t c) { return QChar::category(c) == QChar::Number_DecimalDigit ? QChar::digitValue(c) : -1; }

QString DecimalSigns() {
    QString signs(QLatin1Char('.'));
    const QLocale locale = UserLocale();
    const QString own = locale.decimalPoint();
    // The desktop's own sign, where it is one character that is no digit and does not group digits.
    if (own.size() == 1 && own != signs && DigitValue(own.at(0).unicode()) < 0 && own != locale.groupSeparator()) signs += own;
    return signs;
}

QChar ProgramChar(QStringView typed, const Form& form) {
    const std::vector<char32_t> chars = CodePoints(typed);
    if (chars.size() != 1) return QChar();  // one character at a time
    const char32_t c = chars.front();
    if (const int d = DigitValue(c); d >= 0) return QChar(char16_t(u'0' + d));
    if (form.decimals != 0 && c <= 0xFFFF && DecimalSigns().contains(QChar(char16_t(c)))) return QLatin1Char('.');
    if (form.negative && IsMinus(c)) return QLatin1Char('-');
    return QChar();
}

QString ProgramDigits(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (const char32_t c : CodePoints(text)) {
        const int d = DigitValue(c);
        out += d >= 0 ? QString(QChar(char16_t(u'0' + d))) : Text(c);
    }
    return out;
}

std::optional<QString> Normalized(QStringView text, const Form& form) {
    const QString trimmed = text.toString().trimmed();
    if (StartsAWord(trimmed, form)) return text.toString();
    const std::optional<Parsed> p = Parse(text, form);
    if (!p) return std::nullopt;
    if (form.most) {
        bool ok = false;
        const double v = NumberOf(p->number, &ok);
        if (ok && std::fabs(v) > *form.most) return std::nullopt;
    }
    return p->program;
}

std::optional<double> Value(QStringView text, const Form& form) {
    const std::optional<Parsed> p = Parse(text, form);
    if (!p) return std::nullopt;
    bool ok = false;
    double v = NumberOf(p->number, &ok);
    if (!ok) return std::nullopt;
    if (form.most && std::fabs(v) > *form.most) return std::nullopt;
    if (p->suffix == 1) v = -v;
    return v;
}

QString Show(double value, int decimals, const QLocale& locale) {
    QString text = QString::number(value, 'f', std::max(decimals, 0));
    if (locale.decimalPoint() == QLatin1String(",")) text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

QString Show(double value, int decimals) { return Show(value, decimals, UserLocale()); }

QValidator::State Validator::validate(QString& input, int& pos) const {
    const std::optional<QString> program = Normalized(input, form_);
    if (!program) return Invalid;
    if (*program != input) {
        // The caret stays after the same characters (a character of two units may have become one).
        pos = static_cast<int>(Normalized(QStringView(input).left(pos), Form{form_.decimals, form_.negative, std::nullopt, form_.words, form_.suffixes})
                                   .value_or(input.left(pos))
                                   .size());
        input = *program;
    }
    return Acceptable;
}

void Take(QLineEdit* box, const Form& form) { Take(box, new Validator(form, box)); }

void Take(QLineEdit* box, Validator* validator) {
    TakeKeys(box, validator->NumberForm());
    box->setValidator(validator);
}

void TakeKeys(QLineEdit* box, const Form& form) {
    InstallNumberKeys();
    if (auto* mark = const_cast<FormMark*>(MarkOf(box))) {
        mark->form = form;
        return;
    }
    new FormMark(form, box);
    // A refused character (by the validator, or one past the box's most characters, which the box
    // would drop without a sign) sounds the beep.
    QObject::connect(box, &QLineEdit::inputRejected, box, [] { keys::Beep(); });
}

const Form* FormOf(const QWidget* box) {
    if (!box) return nullptr;
    if (const auto* spin = dynamic_cast<const SpinBox*>(box)) return &spin->NumberForm();
    if (const FormMark* mark = MarkOf(box)) return &mark->form;
    return nullptr;
}

SpinBox::SpinBox(QWidget* parent) : QSpinBox(parent) {
    connect(lineEdit(), &QLineEdit::inputRejected, this, [] { keys::Beep(); });
}

const Form& SpinBox::NumberForm() const {
    form_ = Whole(maximum());
    form_.negative = minimum() < 0;
    return form_;
}

QValidator::State SpinBox::validate(QString& input, int& pos) const {
    // A spin box shows its number without blanks, and would drop a blank typed into it unasked.
    const std::optional<QString> program = Normalized(input, NumberForm());
    if (!program || std::any_of(program->begin(), program->end(), [](QChar c) { return c.isSpace(); })) return QValidator::Invalid;
    input = *program;
    pos = std::min(pos, static_cast<int>(input.size()));
    return QSpinBox::validate(input, pos);
}

int SpinBox::valueFromText(const QString& text) const {
    const std::optional<double> v = Value(text, NumberForm());
    return v ? static_cast<int>(*v) : QSpinBox::valueFromText(text);
}

}  // namespace numbers
