// What a person types into a box that takes a number is read as they meant it, or refused out loud:
// one rule for every such box (a text box, a spin box, a grid's cell, a drop-down that takes a typed
// number), decided here once.
//
// Taken, whatever the desktop's language:
// - the digits of every script, each by its value: "45", "۴۵" (Persian), "٤٥" (Arabic), "४५"
//   (Devanagari) and "４５" (full width) are all 45. A desktop user types the digits of their keyboard
//   layout, and several layouts give the digits of another script than the desktop's (a Persian
//   desktop with an Arabic layout, a full-width input method); a digit means one number in every
//   script, so it is read by that value, never as 0 and never refused for its script;
// - the point as the decimal sign, and the desktop's own decimal sign where it is another one (the
//   comma of a German, French or Turkish desktop, the Arabic decimal separator of a Persian one);
// - a minus ("-" or "−") before the number, in a box whose number may be negative;
// - blanks before and after the number, which change nothing. A blank typed is kept out of the box
//   (its length, its own key rules), standing in what was typed where the number is judged whole.
// Refused: anything else, among it a grouping sign ("1,000" on an English desktop, "1 000"), a
// second decimal sign, a decimal sign in a box of whole numbers, more decimals than the box keeps, a
// blank inside a number, a sign where the box takes none, and a number past the box's most.
//
// What a box takes is written into it in the program's own form (the digits 0-9, the point), as it
// is typed or pasted: the box shows that form, which it takes back, and every reader of the box (and
// what is stored, compiled or sent) reads the number as before. A key that cannot be taken is refused
// as it is typed, with the beep every refused key gives, the box unchanged.
//
// A number is judged whole, never key by key: a key refused in the middle of a number (by this rule,
// by the box's own key rules) leaves no other number made of the keys around it. A key typed into a
// full box (as many characters as its length takes) is ignored, with the beep: the box keeps what
// was typed ("12" in a box of two, a third digit typed), and the key is no part of the number. What
// was typed, the refused keys in their places, is refused as a whole when the box is left, or Enter
// or a button's or a command's keys are pressed (Done among them), or its window closes: the box's
// message quotes what was typed as it came (by its start where it is longer than a line) and names
// what the box takes, its own range among it, and the box shows the value it held when the
// typing began again. So is a text that is only a start of a number ("-"). A number past the most is
// told by the box's range message, unless the box's own rule says what it becomes (PastMost::Kept).
// Keys refused with nothing typed around them leave the box as it was: their beeps told them. A box
// whose own rules read each key alone (ReadsKeysAlone) keeps what its rules made of the keys. A
// number below the box's least is told by the box's own message when it is left or at Done.
//
// What is pasted, dropped or put by an assistive technology into a box (its text, or a spin box's
// number through its value: never pulled into the box's range unsaid) is judged whole as it is put
// (keys::TypePastedText, keys::Judge): a text that makes no number the box takes (its form, its
// most, its own rules) is refused in words and the box keeps its value; else it is typed into it,
// each character meeting the box's key rules, and judged whole again. A button pressed through the
// accessibility interface, which moves no focus, judges what was typed into the boxes of its window
// first, and a refusal ends the press; a window taken down with no close judges every box in it.
//
// The user's locale is read through UserLocale() only.
#pragma once

#include <QChar>
#include <QLocale>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QValidator>
#include <functional>
#include <optional>

class QLineEdit;
class QObject;
class QWidget;

namespace numbers {

// What a number past a box's most becomes.
enum class PastMost {
    Refused,  // refused as a whole, told by the box's range message; the box shows its value again
    Kept,     // typed as it stands: the box's own rule says what it becomes (the connecting time's 60)
};

// What a box takes.
struct Form {
    // Digits after the decimal sign it keeps: 0 a whole number, kAnyDecimals as many as typed.
    int decimals = 0;
    // Takes a minus before the number.
    bool negative = false;
    // The most it takes; typed or pasted text beyond it is refused as it is typed. None: no limit
    // as it is typed (the box tells its limits itself).
    std::optional<double> most;
    // Whole texts the box holds besides a number ("None"), compared without regard to case; every
    // start of one is taken too, so that it can be typed or rubbed out.
    QStringList words;
    // The characters the box takes after the number, each alone and once, with blanks before it
    // ("N" and "S" after a latitude). Compared without regard to case.
    QString suffixes;
    PastMost pastMost = PastMost::Refused;
    // What the box takes, in the words of its message when what was typed is refused; by default it
    // is said from the form ("a whole number from 0 to 60").
    QString takes{};
    // The least its setting takes, as its message names it beside the most ("from 1 to 65535"); none:
    // 0, or minus the most where the box takes a minus. A number below it is not refused as it is
    // typed: the box's own message tells it when the box is left or at Done.
    std::optional<double> least{};
};
constexpr int kAnyDecimals = -1;

inline Form Whole(std::optional<double> most = std::nullopt) { return Form{0, false, most, {}, {}}; }
inline Form Decimal(int decimals = kAnyDecimals, std::optional<double> most = std::nullopt) {
    return Form{decimals, false, most, {}, {}};
}

// The decimal signs typed numbers take on this desktop: the point, and the desktop's own where it is
// another one.
QString DecimalSigns();

// The character a typed character (one, as a key types it) stands for in a number of the form: a
// digit '0'..'9' for a digit of any script, '.' for a decimal sign the form takes, '-' for a minus it
// takes; a null QChar when it stands for none of them (a letter, a blank, a grouping sign).
QChar ProgramChar(QStringView typed, const Form& form);
// The value of a digit of any script (0..9), or -1 for a character that is no digit.
int DigitValue(char32_t c);

// The text with every digit of another script written as the digit 0-9 of its value, all else as
// it stands: for the readers of typed texts that hold numbers among other signs (a time of day).
QString ProgramDigits(QStringView text);

// The text in the program's own form (the digits 0-9, the point, "-", the blanks and a suffix as
// typed, a word as the form spells it), or nothing when the form cannot take it. A start of a number
// ("", "-", "1.") is taken: the box is being typed.
std::optional<QString> Normalized(QStringView text, const Form& form);

// The number a text holds, read by the rule (with its suffix's sign: the form's first suffix letter
// positive, the second negative); nothing when it holds no complete number of the form: refused,
// empty, a start of one ("-"), or a word. Digits beyond every double are infinity: past the form's
// most (nothing), or, where it has none, a number its reader bounds itself.
std::optional<double> Value(QStringView text, const Form& form);

// A number as a text shown to the user outside a box (a report, a label): the digits 0-9, and the
// locale's decimal sign where it is a comma, else the point (the Arabic decimal sign belongs with
// Arabic digits, not with these). A box takes it back.
QString Show(double value, int decimals, const QLocale& locale);
QString Show(double value, int decimals);  // in the user's locale

// Takes what the rule takes into a line edit, in the program's own form, and refuses the rest with
// the beep (as typed or pasted, the box unchanged).
class Validator : public QValidator {
public:
    Validator(const Form& form, QObject* parent) : QValidator(parent), form_(form) {}
    State validate(QString& input, int& pos) const override;
    const Form& NumberForm() const { return form_; }

private:
    Form form_;
};

// Makes a line edit a number box of the form: the validator above (or one of the box's own, built on
// it), the beep on a refusal, and the keys of TakeKeys.
void Take(QLineEdit* box, const Form& form);
void Take(QLineEdit* box, Validator* validator);
// The keys alone, for a box whose own key rules judge every key: a key that types a digit of another
// script or the desktop's decimal sign reaches the box, and its window's key rules, as the digit or
// the point it stands for, before any of them judge it; a character the box refuses (one past its
// most characters too, which it would drop without a sign) sounds the beep.
void TakeKeys(QLineEdit* box, const Form& form);
// The form a box was made to take, or nullptr for a box that takes no number by the rule (a spin
// box of the rule's own kind gives its form too).
const Form* FormOf(const QWidget* box);

// What the box's message says of a number past its most, where the box has words of its own for its
// range (the coordinates): `typed` is what was typed, `shown` what the box shows again.
void TellPastMostBy(QWidget* box, std::function<QString(const QString& typed, const QString& shown)> message);
// Runs after the box was given back the value it held (what was typed refused), for a window that
// keeps the box's value beside its text.
void AfterGivenBack(QWidget* box, std::function<void()> action);
// A box whose own rules read each key alone while `when` holds, as a switch or a choice (an on/off
// zone's digits, a shade zone's letters): a key they refuse then makes no number of the keys around
// it, and what the box shows stands.
void ReadsKeysAlone(QWidget* box, std::function<bool()> when);
// A box whose whole text is no number but is made of a number's keys (an address: digits parted by
// points): `takes` says whether a text (trimmed, not empty) is one the box takes. What was typed or
// put is judged by it as a number is by the form, when the box is left, at Done and as it is put, and
// refused in the words of the form's `takes`.
void TakesWholeBy(QWidget* box, std::function<bool(const QString& text)> takes);
// Whether the box's own rules read each key alone now (what ReadsKeysAlone said).
bool ReadsKeysAloneNow(QWidget* box);

// A spin box that takes typed numbers by the rule: digits of every script by their value, a number
// beyond its range refused as it is typed with the beep, never changed into another one.
class SpinBox : public QSpinBox {
public:
    explicit SpinBox(QWidget* parent = nullptr);
    // Whole numbers up to its maximum, negative ones where its minimum is.
    const Form& NumberForm() const;
    // The value it held again, shown as it shows it (what was typed into it refused).
    void GiveBack(int value);
    // What it takes, in its message's words, where a box of its window beside it says so in words of
    // its own (the hours of a timeout): one kind of box refuses in one wording.
    void SetTakes(const QString& takes);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    int valueFromText(const QString& text) const override;

private:
    mutable Form form_;
    QString takes_;
};

}  // namespace numbers
