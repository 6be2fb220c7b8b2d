// The numbers' rule (app/NumberEntry.h) as a table: what is typed under which desktop, and the text
// the box holds for it, or its refusal.
#include "app/FormatTime.h"
#include "app/NumberEntry.h"
#include "common/Fixtures.h"
#include "common/Keyboard.h"
#include "common/PromptScript.h"
#include "platform/keys.h"
#include "schedules/EventTimes.h"

#include <QApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct NumberCase {
    const char* locale;
    const char* typed;   // UTF-8
    numbers::Form form;
    const char* held;    // the text the box holds, in the program's form; nullptr: refused
    double value;        // the number it holds (kNone: a start of one of its words)
};

constexpr double kNone = -1000;

numbers::Form Tenths() { return numbers::Form{1, true, 90.0, {}, QStringLiteral("NS")}; }

TEST(NumbersRule, ReadsWhatIsTypedAsMeantOrRefusesIt) {
    const NumberCase cases[] = {
        // The point and the desktop's decimal sign; a comma that groups on the desktop is refused.
        {"en_US.UTF-8", "1.5", numbers::Decimal(), "1.5", 1.5},
        {"de_DE.UTF-8", "1,5", numbers::Decimal(), "1.5", 1.5},
        {"fr_FR.UTF-8", "1,5", numbers::Decimal(), "1.5", 1.5},
        {"tr_TR.UTF-8", "1,5", numbers::Decimal(), "1.5", 1.5},
        {"de_DE.UTF-8", "1.5", numbers::Decimal(), "1.5", 1.5},
        {"en_US.UTF-8", "1,5", numbers::Decimal(), nullptr, 0},
        {"de_DE.UTF-8", "1,5", numbers::Whole(), nullptr, 0},
        {"de_DE.UTF-8", "1,5,", numbers::Decimal(), nullptr, 0},
        {"de_DE.UTF-8", "1.000,5", numbers::Decimal(), nullptr, 0},
        // Digits of every script by their value, the desktop's and others'.
        {"fa_IR.UTF-8", "۱۲", numbers::Whole(), "12", 12},
        {"fa_IR.UTF-8", "۴۵٫۲", numbers::Decimal(), "45.2", 45.2},
        {"fa_IR.UTF-8", "٤٥", numbers::Whole(), "45", 45},
        {"en_US.UTF-8", "٤٥", numbers::Whole(), "45", 45},
        {"en_US.UTF-8", "४५", numbers::Whole(), "45", 45},
        {"en_US.UTF-8", "４５", numbers::Whole(), "45", 45},
        {"en_US.UTF-8", "𝟒𝟓", numbers::Whole(), "45", 45},
        {"en_US.UTF-8", "1۲", numbers::Whole(), "12", 12},
        {"en_US.UTF-8", "²", numbers::Whole(), nullptr, 0},  // a superscript is no digit
        {"en_US.UTF-8", "٫5", numbers::Decimal(), nullptr, 0},  // another desktop's decimal sign
        {"fa_IR.UTF-8", "1,5", numbers::Decimal(), nullptr, 0},
        // Grouping and blanks.
        {"en_US.UTF-8", "1,000", numbers::Whole(), nullptr, 0},
        {"fa_IR.UTF-8", "۱٬۰۰۰", numbers::Whole(), nullptr, 0},
        {"fr_FR.UTF-8", "1\u202f000", numbers::Whole(), nullptr, 0},
        {"en_US.UTF-8", "1 000", numbers::Whole(), nullptr, 0},
        {"en_US.UTF-8", " 60 ", numbers::Whole(), " 60 ", 60},
        {"fa_IR.UTF-8", "\u200e۱۲", numbers::Whole(), "12", 12},
        // A sign only where the box takes one; never dropped.
        {"en_US.UTF-8", "-12", numbers::Whole(), nullptr, 0},
        {"en_US.UTF-8", "+12", numbers::Whole(), nullptr, 0},
        {"en_US.UTF-8", "-32.5", Tenths(), "-32.5", -32.5},
        {"en_US.UTF-8", "−32.5", Tenths(), "-32.5", -32.5},
        {"en_US.UTF-8", "3-2", Tenths(), nullptr, 0},
        // Decimals and the most.
        {"en_US.UTF-8", "32.55", Tenths(), nullptr, 0},
        {"en_US.UTF-8", "95", Tenths(), nullptr, 0},
        {"en_US.UTF-8", "90", Tenths(), "90", 90},
        {"en_US.UTF-8", "32.5 S", Tenths(), "32.5 S", -32.5},
        {"en_US.UTF-8", "32.5n", Tenths(), "32.5n", 32.5},
        {"en_US.UTF-8", "32.5 E", Tenths(), nullptr, 0},
        {"en_US.UTF-8", "32.5 N 1", Tenths(), nullptr, 0},
        {"en_US.UTF-8", "1.5", numbers::Whole(), nullptr, 0},
        {"en_US.UTF-8", "61", numbers::Whole(60), nullptr, 0},
        // The box's words and their starts.
        {"en_US.UTF-8", "No", numbers::Form{0, false, 16.0, {QStringLiteral("None")}, {}}, "No", kNone},
        {"en_US.UTF-8", "Nx", numbers::Form{0, false, 16.0, {QStringLiteral("None")}, {}}, nullptr, 0},
        // Letters.
        {"en_US.UTF-8", "12a", numbers::Whole(), nullptr, 0},
    };
    for (const NumberCase& c : cases) {
        LocaleScope desktop(c.locale);
        ASSERT_TRUE(desktop.Generated()) << desktop.Missing();
        const QString typed = QString::fromUtf8(c.typed);
        const std::optional<QString> held = numbers::Normalized(typed, c.form);
        const std::string what = std::string(c.locale) + " \"" + c.typed + "\"";
        if (!c.held) {
            EXPECT_FALSE(held) << what << " is taken as \"" << held.value_or(QString()).toStdString() << "\"";
            EXPECT_FALSE(numbers::Value(typed, c.form)) << what;
            continue;
        }
        EXPECT_EQ(held.value_or(QStringLiteral("(refused)")), QString::fromUtf8(c.held)) << what;
        if (c.value == kNone) EXPECT_FALSE(numbers::Value(typed, c.form)) << what;
        else EXPECT_DOUBLE_EQ(numbers::Value(typed, c.form).value_or(kNone), c.value) << what;
    }
}

TEST(NumbersRule, ShowsNumbersInAFormTheBoxesTakeBack) {
    const struct {
        const char* locale;
        const char* shown;
    } cases[] = {{"en_US.UTF-8", "32.5"}, {"de_DE.UTF-8", "32,5"}, {"fr_FR.UTF-8", "32,5"}, {"fa_IR.UTF-8", "32.5"}, {"tr_TR.UTF-8", "32,5"}};
    for (const auto& c : cases) {
        LocaleScope desktop(c.locale);
        ASSERT_TRUE(desktop.Generated()) << desktop.Missing();
        const QString shown = numbers::Show(32.5, 1);
        EXPECT_EQ(shown, QLatin1String(c.shown)) << c.locale;
        EXPECT_DOUBLE_EQ(numbers::Value(shown, numbers::Decimal()).value_or(0), 32.5) << c.locale;
    }
}

// A box made to take numbers: a digit of another script, or the desktop's decimal comma, typed or
// pasted, is written in the program's form; anything else is refused with the beep, the box unchanged.
TEST(NumbersRule, ABoxTakesTheFormsAndRefusesTheRestOutLoud) {
    LocaleScope german("de_DE.UTF-8");
    ASSERT_TRUE(german.Generated()) << german.Missing();
    QWidget window;
    auto* box = new QLineEdit(&window);
    numbers::Take(box, numbers::Decimal());
    window.show();
    box->setFocus();
    keyboard::Type(&window, QStringLiteral("1,5"));
    EXPECT_EQ(box->text(), "1.5");
    int beeps = keys::BeepCount();
    keyboard::Type(&window, QStringLiteral(",x"));
    EXPECT_EQ(box->text(), "1.5");
    EXPECT_EQ(keys::BeepCount(), beeps + 2);
    box->selectAll();
    keyboard::Type(&window, QStringLiteral("۱۲"));
    EXPECT_EQ(box->text(), "12");
    box->selectAll();
    beeps = keys::BeepCount();
    {
        // Another desktop's decimal sign: the number is judged whole as it is put, never 35.
        PromptScript script;
        script.MsgBox(QStringLiteral("\"٣٫٥\" is not one. The box shows 12 again."));
        keyboard::Paste(&window, QStringLiteral("٣٫٥"));
    }
    EXPECT_EQ(keys::BeepCount(), beeps);
    EXPECT_EQ(box->text(), "12");
    box->selectAll();
    beeps = keys::BeepCount();
    keyboard::Paste(&window, QStringLiteral("١٢,٥"));
    EXPECT_EQ(box->text(), "12.5");
    EXPECT_EQ(keys::BeepCount(), beeps);

    // A full box ignores one more digit, with the beep where it would drop it without a sign: it
    // keeps what was typed into it, and the key is no part of its number.
    QLineEdit two;
    two.setMaxLength(2);
    numbers::Take(&two, numbers::Whole());
    two.show();
    two.setFocus();
    beeps = keys::BeepCount();
    keyboard::Type(&two, QStringLiteral("123"));
    EXPECT_EQ(two.text(), "12");
    EXPECT_EQ(keys::BeepCount(), beeps + 1);
    {
        PromptScript script;  // nothing to tell
        keyboard::Press(&two, Qt::Key_Return);
    }
    EXPECT_EQ(two.text(), "12");
}

// Blanks around a number change nothing in any box, whatever its length and its own key rules, typed
// or pasted; a blank inside one is refused whole, in words that quote what was typed, blanks and all.
// A refusal quotes a text longer than a line by its start, and names the box's own range.
TEST(NumbersRule, BlanksAroundANumberChangeNothingAndARefusalQuotesWhatWasPut) {
    LocaleScope english("en_US.UTF-8");
    ASSERT_TRUE(english.Generated()) << english.Missing();
    const auto boxOf = [](QWidget* window, int length, const numbers::Form& form) {
        auto* box = new QLineEdit(window);
        box->setMaxLength(length);
        numbers::Take(box, form);
        return box;
    };
    const struct {
        int length;
        numbers::Form form;
        const char* typed;
        const char* kept;    // nullptr: refused, the box showing what it held
        const char* quoted;  // the refusal's quote
    } cases[] = {
        {1, numbers::Whole(2), " 2 ", "2", nullptr},
        {2, numbers::Whole(60), "  7 ", "7", nullptr},
        {32767, numbers::Whole(60), " 45", "45", nullptr},
        {32767, numbers::Whole(60), "4 5", nullptr, "\"4 5\" is not one"},
        {32767, numbers::Whole(60), " 75", nullptr, "\" 75\" is beyond it"},
        {32767, numbers::Whole(60), "1e3 ", nullptr, "\"1e3 \" is not one"},
        {32767, numbers::Whole(60), "99999999999999999999999999999999", nullptr, "\"999999999999999999999999...\" is beyond it"},
    };
    for (const auto& c : cases) {
        for (const bool paste : {false, true}) {
            const std::string what = std::string(paste ? "pasted \"" : "typed \"") + c.typed + "\" into a box of " + std::to_string(c.length);
            QWidget window;
            QLineEdit* box = boxOf(&window, c.length, c.form);
            box->setText(QStringLiteral("1"));
            auto* next = new QLineEdit(&window);
            window.show();
            QApplication::setActiveWindow(&window);
            box->setFocus();
            QApplication::processEvents();
            box->selectAll();
            const int beeps = keys::BeepCount();
            {
                PromptScript script;
                if (!c.kept) script.MsgBox(QString::fromUtf8(c.quoted));
                if (paste) keyboard::Paste(&window, QString::fromUtf8(c.typed));
                else keyboard::Type(&window, QString::fromUtf8(c.typed));
                keyboard::Press(&window, Qt::Key_Tab);
                QApplication::processEvents();
            }
            EXPECT_EQ(window.focusWidget(), next) << what;
            EXPECT_EQ(box->text().trimmed(), c.kept ? QString::fromUtf8(c.kept) : QStringLiteral("1")) << what;
            if (c.kept) EXPECT_EQ(keys::BeepCount(), beeps) << what;
        }
    }
}

// A spin box refuses a number past its range as it is typed, with the beep; it never turns it into
// another number.
TEST(NumbersRule, ASpinBoxRefusesWhatItCannotTakeOutLoud) {
    LocaleScope persian("fa_IR.UTF-8");
    ASSERT_TRUE(persian.Generated()) << persian.Missing();
    QWidget window;
    auto* spin = new numbers::SpinBox(&window);
    spin->setRange(0, 2);
    window.show();
    spin->setFocus();
    spin->selectAll();
    const int beeps = keys::BeepCount();
    keyboard::Type(&window, QStringLiteral("3"));
    EXPECT_EQ(keys::BeepCount(), beeps + 1);
    spin->selectAll();
    keyboard::Type(&window, QStringLiteral("۲"));
    EXPECT_EQ(spin->value(), 2);
    EXPECT_EQ(keys::BeepCount(), beeps + 1);
}

// A spin box takes blanks around its number as every box does, and its refusal names its own range:
// the least it takes, never 0 or minus its most in its place.
TEST(NumbersRule, ASpinBoxTakesBlanksAroundItsNumberAndNamesItsOwnRange) {
    LocaleScope english("en_US.UTF-8");
    ASSERT_TRUE(english.Generated()) << english.Missing();
    const struct {
        int least, most;
        const char* typed;
        int value;           // what it holds once left
        const char* told;    // nullptr: nothing
    } cases[] = {
        {0, 60, " 45", 45, nullptr},
        {0, 60, "45 ", 45, nullptr},
        {0, 60, " ۴۵ ", 45, nullptr},
        {0, 60, "4 5", 7, "\"4 5\" is not one"},
        {1, 32767, "40000", 7, "a whole number from 1 to 32767: \"40000\" is beyond it"},
        {-1, 100, "200", 7, "a whole number from -1 to 100: \"200\" is beyond it"},
    };
    for (const auto& c : cases) {
        const std::string what = std::string("\"") + c.typed + "\" into " + std::to_string(c.least) + ".." + std::to_string(c.most);
        QWidget window;
        auto* spin = new numbers::SpinBox(&window);
        spin->setRange(c.least, c.most);
        spin->setValue(7);
        auto* next = new QLineEdit(&window);
        window.show();
        QApplication::setActiveWindow(&window);
        spin->setFocus();
        QApplication::processEvents();
        spin->selectAll();
        const int beeps = keys::BeepCount();
        {
            PromptScript script;
            if (c.told) script.MsgBox(QString::fromUtf8(c.told));
            keyboard::Type(&window, QString::fromUtf8(c.typed));
            keyboard::Press(&window, Qt::Key_Tab);
            QApplication::processEvents();
        }
        EXPECT_EQ(window.focusWidget(), next) << what;
        EXPECT_EQ(spin->value(), c.value) << what;
        if (!c.told) EXPECT_EQ(keys::BeepCount(), beeps) << what;
    }
}

// The caret stays where it stood among the characters typed when the box writes them in its own
// form, a caret between the two halves of one character included: never past the end of the text.
TEST(NumbersRule, TheCaretStaysWithinTheTextItsBoxWrites) {
    const numbers::Validator rule(numbers::Whole(), nullptr);
    const QString typed = QStringLiteral("𝟒𝟓");  // two characters of two halves each
    for (int pos = 0; pos <= typed.size(); ++pos) {
        QString input = typed;
        int at = pos;
        EXPECT_EQ(rule.validate(input, at), QValidator::Acceptable) << pos;
        EXPECT_EQ(input, QStringLiteral("45"));
        EXPECT_GE(at, 0) << pos;
        EXPECT_LE(at, input.size()) << "the caret typed at " << pos << " stands at " << at << " in \"" << input.toStdString() << "\"";
        EXPECT_EQ(at, (pos + 1) / 2) << pos;
    }
}

}  // namespace

namespace {

// A time typed in the digits of another script is the same time (a Persian desktop's "۹:۳۰ PM"),
// never "no time", and is written back in the digits 0-9 the box takes back.
TEST(NumbersRule, TimesTakeTheDigitsOfEveryScript) {
    const TimeStyle style;
    int minutes = -1;
    EXPECT_TRUE(ReadTimeOfDay(QStringLiteral("۹:۳۰ PM"), style, minutes));
    EXPECT_EQ(minutes, 21 * 60 + 30);
    EXPECT_EQ(NormalizeTime(QStringLiteral("۹۳۰p"), QString(), style), QStringLiteral("9:30 PM"));
    EXPECT_EQ(NormalizeTime(QStringLiteral("٩:٠٥ AM"), QString(), style), QStringLiteral("9:05 AM"));
    const AstroEntry astro = NormalizeAstroTime(QStringLiteral("۱:۳۰bs"), QStringLiteral(":"));
    EXPECT_EQ(astro.result, AstroEntry::Ok);
    EXPECT_EQ(astro.text, NormalizeAstroTime(QStringLiteral("1:30bs"), QStringLiteral(":")).text);
    ASSERT_TRUE(ParseAstroOffset(QStringLiteral("1:30BS")));
    EXPECT_EQ(ParseAstroOffset(QStringLiteral("۱:۳۰BS")), ParseAstroOffset(QStringLiteral("1:30BS")));
}

}  // namespace

// A number is judged whole when the box is left: a text that is no number of the box's form once it
// is complete (a grouping sign, a decimal sign the desktop does not use, a decimal sign in a box of
// whole numbers, a number past the most, "1e3", "0x10") is refused as a whole, in words, and the box
// shows what it held again; never a number made of the keys around a refused one ("4,5" was 45 on a
// desktop that writes a point, "1e3" was 13). Typed or pasted alike.
TEST(NumbersRule, ATextThatIsNoNumberOnceCompleteIsRefusedWholeWhenTheBoxIsLeft) {
    numbers::Form wait = numbers::Whole(60);
    numbers::Form keptWait = wait;
    keptWait.pastMost = numbers::PastMost::Kept;
    const struct {
        const char* locale;
        const char* typed;
        numbers::Form form;
        std::optional<double> meant;  // nothing: refused
    } cases[] = {
        {"en_US.UTF-8", "12", wait, 12},
        {"en_US.UTF-8", "75", wait, std::nullopt},
        {"en_US.UTF-8", "75", keptWait, 75},  // the box's own rule says what it becomes
        {"en_US.UTF-8", "1e3", numbers::Whole(), std::nullopt},
        {"en_US.UTF-8", "0x10", numbers::Whole(), std::nullopt},
        {"en_US.UTF-8", "1,000", numbers::Whole(), std::nullopt},
        {"en_US.UTF-8", "1 000", numbers::Whole(), std::nullopt},
        {"en_US.UTF-8", "-5", numbers::Whole(), std::nullopt},
        {"en_US.UTF-8", "-", Tenths(), std::nullopt},
        {"en_US.UTF-8", "-5", Tenths(), -5},
        {"hi_IN.UTF-8", "4,5", Tenths(), std::nullopt},
        {"hi_IN.UTF-8", "4.5", Tenths(), 4.5},
        {"de_CH.UTF-8", "12,5", Tenths(), std::nullopt},
        {"de_CH.UTF-8", "12.5", Tenths(), 12.5},
        {"de_CH.UTF-8", "1\u2019000", numbers::Whole(), std::nullopt},
        {"fr_FR.UTF-8", "1.234,5", numbers::Decimal(), std::nullopt},
        {"fr_FR.UTF-8", "1.234,5", Tenths(), std::nullopt},
        {"fr_FR.UTF-8", "12,5", Tenths(), 12.5},
        {"de_DE.UTF-8", "1,5", numbers::Whole(), std::nullopt},
        {"de_DE.UTF-8", "1,5", numbers::Decimal(), 1.5},
        {"tr_TR.UTF-8", "3,25", numbers::Decimal(2), 3.25},
        {"tr_TR.UTF-8", "3,255", numbers::Decimal(2), std::nullopt},
        {"fa_IR.UTF-8", "\u06f4\u066b\u06f5", numbers::Decimal(), 4.5},
        {"fa_IR.UTF-8", "\u06f1\u066c\u06f0\u06f0\u06f0", numbers::Whole(), std::nullopt},
        {"fa_IR.UTF-8", "4,5", numbers::Decimal(), std::nullopt},
    };
    for (const auto& c : cases) {
        LocaleScope desktop(c.locale);
        ASSERT_TRUE(desktop.Generated()) << desktop.Missing();
        for (const bool paste : {false, true}) {
            const std::string what = std::string(c.locale) + (paste ? " pasted \"" : " typed \"") + c.typed + "\"";
            QWidget window;
            auto* box = new QLineEdit(QStringLiteral("7"), &window);
            auto* next = new QLineEdit(&window);
            numbers::Take(box, c.form);
            window.show();
            QApplication::setActiveWindow(&window);
            box->setFocus();
            QApplication::processEvents();
            box->selectAll();
            {
                PromptScript script;
                if (!c.meant) script.MsgBox(QStringLiteral("The box shows 7 again."));
                if (paste) {
                    // A pasted text is judged whole as it is put.
                    keyboard::Paste(&window, QString::fromUtf8(c.typed));
                    EXPECT_EQ(script.Remaining(), 0) << what << " was not judged as it was put: \"" << box->text().toStdString() << "\"";
                } else {
                    keyboard::Type(&window, QString::fromUtf8(c.typed));
                }
                keyboard::Press(&window, Qt::Key_Tab);
                QApplication::processEvents();
                EXPECT_EQ(script.Remaining(), 0) << what << " was taken as \"" << box->text().toStdString() << "\"";
            }
            EXPECT_EQ(window.focusWidget(), next) << what;
            numbers::Form unbounded = c.form;
            unbounded.most.reset();
            EXPECT_EQ(numbers::Value(box->text(), unbounded), c.meant ? c.meant : std::optional<double>(7)) << what << ": \"" << box->text().toStdString() << "\"";
        }
    }
}
