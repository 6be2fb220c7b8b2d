// CenterForm, FormatTime and MoveListItems.
#include "app/FormatTime.h"
#include "app/GenericSupport.h"
#include "common/Fixtures.h"
#include "common/PromptScript.h"

#include <gtest/gtest.h>

#include "QtPrint.h"

#include <QListWidget>

namespace {

// Checks the helpers that place a form, turn typed text into a time and move list items between
// lists. The placement and list tests call their helper directly and compare numbers or texts. The
// time tests pass a TimeStyle holding the separator, the two designators and the clock, and script
// a message box wherever the text is no time, since FormatTime then shows a message and returns an
// empty string. The locale test closes the loop: a time is shown, read, typed back and read again.
TEST(CenterForm, ScreenCentreRaisedByTheBars) {
    int left = 0, top = 0;
    BarHeights bars;
    bars.pnlStatus = 300;
    // Half the free space on each axis, with the bar allowance then taken off the top: (15360 -
    // 3000) / 2 = 6180 and (11520 - 2000) / 2 - 300 = 4460.
    CenteredPosition(3000, 2000, 15360, 11520, BarAllowance(false, bars), left, top);
    EXPECT_EQ(left, 6180);
    EXPECT_EQ(top, 4460);
    bars.toolbar2 = true;
    bars.toolbar2Height = 600;
    EXPECT_EQ(BarAllowance(false, bars), 300);  // only children are lifted by the toolbars
    // For a child the allowance is 300 + 600 = 900, so the top moves up to 4760 - 900 = 3860.
    CenteredPosition(3000, 2000, 15360, 11520, BarAllowance(true, bars), left, top);
    EXPECT_EQ(top, 3860);
    // The first visible toolbar decides; the small ones count the balloon strip too.
    BarHeights small;
    small.pnlStatus = 300;
    small.pnlDesktop = 240;
    small.toolbar1 = small.oltoolbar2 = true;
    small.toolbar1Height = 465;
    small.oltoolbar2Height = 810;
    // The status panel, the toolbar and the strip add up: 300 + 465 + 240 = 1005. oltoolbar2 is
    // visible too but is not counted while toolbar1 is.
    EXPECT_EQ(BarAllowance(true, small), 1005);
    small.toolbar1 = false;
    // With toolbar1 hidden, oltoolbar2 decides: 300 + 810 = 1110, without the 240 of pnlDesktop.
    EXPECT_EQ(BarAllowance(true, small), 1110);
    // A form taller than the screen is not clamped.
    CenteredPosition(3000, 20000, 15360, 11520, 300, left, top);
    // (11520 - 20000) / 2 - 300 = -4540, so the top edge lies above the screen.
    EXPECT_EQ(top, -4540);
}

// One row of the 12-hour table. Exactly one of expected and message is filled; a non-empty message
// marks the row as an invalid time.
struct TimeCase {
    const char* typed;
    const char* reference;
    const char* expected;  // "" for an invalid time
    const char* message;   // the message's text for an invalid time
};

// GoogleTest finds this overload through the namespace of TimeCase and prints the texts in a
// failure instead of the raw bytes of the struct.
void PrintTo(const TimeCase& c, std::ostream* os) { *os << "'" << c.typed << "' ref '" << c.reference << "'"; }

class FormatTime12 : public ::testing::TestWithParam<TimeCase> {};

TEST_P(FormatTime12, TwelveHourStyle) {
    const TimeCase& c = GetParam();
    TimeStyle style;  // ":", "AM", "PM", 12-hour
    PromptScript script;
    // Scripted only for invalid rows, so a valid row runs with no answer prepared.
    if (*c.message) script.MsgBox(QLatin1String(c.message));
    EXPECT_EQ(FormatTime(QLatin1String(c.typed), QLatin1String(c.reference), style), QLatin1String(c.expected))
        << c.typed << " ref " << c.reference;
    if (*c.message) {
        ASSERT_EQ(script.Seen().size(), 1u);
        EXPECT_EQ(script.Seen()[0].title, "Alert");
        EXPECT_EQ(script.Seen()[0].text, QLatin1String(c.message));
    }
}

// Digits without a separator split before the last two, so 930 is 9:30, while one or two digits
// are a whole hour. The reference counts minutes from midnight: 780 (13:00) turns a bare 930 into
// 9:30 PM, but 600 (10:00) leaves it AM although 9:30 is earlier than that as well. A typed
// separator keeps the reference out: 9:30 with 780 stays AM. Invalid text is shown in upper case
// after the split, so "ab" is reported as AB:00 and 960 as 9:60.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatTime12,
    ::testing::Values(TimeCase{"930", "", "9:30 AM", ""}, TimeCase{"1730", "", "5:30 PM", ""},
                      TimeCase{"9", "", "9:00 AM", ""}, TimeCase{"12", "", "12:00 PM", ""},
                      TimeCase{"0", "", "12:00 AM", ""}, TimeCase{"930", "780", "9:30 PM", ""},
                      TimeCase{"930", "600", "9:30 AM", ""}, TimeCase{"1230", "780", "12:30 PM", ""},
                      TimeCase{"930p", "", "9:30 PM", ""}, TimeCase{"930 pm", "", "9:30 PM", ""},
                      TimeCase{"9:30p", "", "9:30 PM", ""}, TimeCase{"9:30", "780", "9:30 AM", ""},
                      TimeCase{" 9:30 am ", "", "9:30 AM", ""},
                      TimeCase{"2400", "", "", "Invalid Time: 24:00"}, TimeCase{"ab", "", "", "Invalid Time: AB:00"},
                      TimeCase{"960", "", "", "Invalid Time: 9:60"}));

TEST(FormatTime24, TwentyFourHourStyle) {
    TimeStyle style;
    style.hour24 = true;
    // With both designators empty, the PM expected for "930P" below cannot come from the style.
    style.am.clear();
    style.pm.clear();
    EXPECT_EQ(FormatTime("930", "", style), "9:30");
    EXPECT_EQ(FormatTime("1730", "", style), "17:30");
    EXPECT_EQ(FormatTime("9:30", "", style), "9:30");
    EXPECT_EQ(FormatTime("930P", "", style), "9:30 PM");  // a typed designator stays
    PromptScript script;
    script.MsgBox("Invalid Time: 25:00");
    EXPECT_EQ(FormatTime("2500", "", style), "");
}

// Designators of other languages, typed whole, in lower case or begun: the Turkish and the Korean
// morning and afternoon begin with the same letter, so that letter alone is neither.
TEST(FormatTimeDesignators, TypedAsTheSystemWritesThemTheyStay) {
    const TimeStyle turkish{QStringLiteral(":"), QStringLiteral("ÖÖ"), QStringLiteral("ÖS"), false};
    const TimeStyle korean{QStringLiteral(":"), QStringLiteral("오전"), QStringLiteral("오후"), false};
    const TimeStyle finnish{QStringLiteral("."), QStringLiteral("ap."), QStringLiteral("ip."), true};
    const TimeStyle spanish{QStringLiteral(":"), QStringLiteral("a. m."), QStringLiteral("p. m."), false};
    // In the 12-hour styles, a Latin a or p stands for the style's own designator, so "930 p" in
    // Turkish gives ÖS. The 24-hour Finnish style drops a typed morning designator but keeps the
    // afternoon one: "2.00 ap." becomes 2.00 and "230 ip." stays 2.30 ip.
    const struct {
        const TimeStyle& style;
        const char* typed;
        const char* expected;  // "" when it is no time: the message names the text tried
    } cases[] = {
        {turkish, "2:00 ÖÖ", "2:00 ÖÖ"},  {turkish, "2:00 öö", "2:00 ÖÖ"},  {turkish, "2:00 ÖS", "2:00 ÖS"},
        {turkish, "930ös", "9:30 ÖS"},    {turkish, "930 p", "9:30 ÖS"},    {turkish, "9:30 am", "9:30 ÖÖ"},
        {turkish, "9:30 Ö", ""},          {turkish, "14:00", "2:00 ÖS"},
        {korean, "2:00 오전", "2:00 오전"}, {korean, "230오후", "2:30 오후"}, {korean, "2:00 오", ""},
        {finnish, "2.00 ap.", "2.00"},    {finnish, "230 ip.", "2.30 ip."}, {finnish, "14.30", "14.30"},
        {spanish, "9:30 p. m.", "9:30 p. m."}, {spanish, "930 a. m.", "9:30 a. m."}, {spanish, "9:30 p", "9:30 p. m."},
    };
    for (const auto& c : cases) {
        // The table holds UTF-8 bytes, so a Latin-1 conversion would garble the Turkish and Korean
        // texts.
        const QString typed = QString::fromUtf8(c.typed);
        PromptScript script;
        if (!*c.expected) script.MsgBox(QStringLiteral("Invalid Time: ") + typed.toUpper());
        EXPECT_EQ(FormatTime(typed, QString(), c.style), QString::fromUtf8(c.expected)) << c.typed;
    }
}

// What the windows show in the user's locale, on his clock or on the 12-hour clock of the location
// window, is read back and typed back as the same time of day.
TEST(FormatTimeDesignators, ATimeShownInAnyLocaleIsReadBackAsTheSameTime) {
    for (const char* name : {"en_US", "en_GB", "de_DE", "fr_CA", "tr_TR", "ko_KR", "ja_JP", "zh_TW", "fi_FI", "es_ES", "ar_EG"}) {
        LocaleScope locale(name);  // the regional settings follow Qt's locale
        const TimeStyle style = SystemTimeStyle();
        // Minutes since midnight, chosen at the edges of the 12-hour clock: 0 is midnight, 719 and
        // 720 are the last minute of the morning and noon, and 1439 is 23:59.
        for (int minutes : {0, 5, 120, 719, 720, 810, 1439}) {
            for (const QString& shown : {TimeOfDayText(minutes, style), TwelveHourTimeText(minutes, style, false),
                                         TwelveHourTimeText(minutes, style, true)}) {
                // No time of day is -1, so a read that leaves the variable alone cannot pass the
                // comparison.
                int read = -1;
                EXPECT_TRUE(ReadTimeOfDay(shown, style, read)) << name << " " << shown.toStdString();
                EXPECT_EQ(read, minutes) << name << " " << shown.toStdString();
                PromptScript none;
                const QString typed = FormatTime(shown, QString(), style);
                // Reset, because the first read already left the right number here.
                read = -1;
                EXPECT_TRUE(ReadTimeOfDay(typed, style, read)) << name << " " << shown.toStdString() << " -> " << typed.toStdString();
                EXPECT_EQ(read, minutes) << name << " " << shown.toStdString() << " -> " << typed.toStdString();
            }
        }
    }
}

// Items carry 10 to 13 as user data, so the tests can tell a moved item from a new one with the
// same text.
class ListMove : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 4; ++i) {
            auto* item = new QListWidgetItem(QStringLiteral("Unit %1").arg(i));
            item->setData(Qt::UserRole, 10 + i);
            source.addItem(item);
        }
        // In the default single selection, selecting a second item would drop the first.
        source.setSelectionMode(QAbstractItemView::MultiSelection);
    }
    // Joins text and data, as in "Unit 1=11"; an item without data ends at the equals sign.
    static QStringList Texts(const QListWidget& l) {
        QStringList t;
        for (int i = 0; i < l.count(); ++i) t << l.item(i)->text() + "=" + l.item(i)->data(Qt::UserRole).toString();
        return t;
    }
    QListWidget source, target;
};

TEST_F(ListMove, SelectedItemsMoveWithTheirDataInOrder) {
    source.item(1)->setSelected(true);
    source.item(2)->setSelected(true);
    MoveListItems(&source, &target, 0);
    EXPECT_EQ(Texts(target), QStringList({"Unit 1=11", "Unit 2=12"}));
    EXPECT_EQ(Texts(source), QStringList({"Unit 0=10", "Unit 3=13"}));
}

// Mode 1 moves every item whatever is selected, where mode 0 takes the selected ones; mode 2
// leaves both lists as they are.
TEST_F(ListMove, AllItemsOtherModesAndEmptySource) {
    MoveListItems(&source, &target, 2);
    EXPECT_EQ(source.count(), 4);
    MoveListItems(&source, &target, 1);
    EXPECT_EQ(source.count(), 0);
    EXPECT_EQ(Texts(target), QStringList({"Unit 0=10", "Unit 1=11", "Unit 2=12", "Unit 3=13"}));
    MoveListItems(&source, &target, 1);  // empty source: nothing
    EXPECT_EQ(target.count(), 4);
}

// Selected last item first, yet the target's sorting sets the order: Unit 0 goes before the
// existing Unit 2b and Unit 3 after it.
TEST_F(ListMove, SortedTargetTakesItemsAtTheirPlace) {
    target.setSortingEnabled(true);
    target.addItem("Unit 2b");
    source.item(3)->setSelected(true);
    source.item(0)->setSelected(true);
    MoveListItems(&source, &target, 0);
    EXPECT_EQ(Texts(target), QStringList({"Unit 0=10", "Unit 2b=", "Unit 3=13"}));
}

}  // namespace

namespace {

// The call without a style has to agree with SystemTimeStyle, so the expected text is built from
// that style's parts and not from fixed characters.
TEST(FormatTimeSystem, UsesTheRegionalSettingsOfTheSystemProfile) {
    const TimeStyle style = SystemTimeStyle();
    EXPECT_FALSE(style.sep.isEmpty());
    // A typed time comes back in the system's own form, whatever its style.
    PromptScript none;
    const QString t = FormatTime("1730", "");
    // 1730 comes back as 17 and 30 on a 24-hour system, or as 5 and 30 with the afternoon
    // designator on a 12-hour one.
    EXPECT_EQ(t, style.hour24 ? "17" + style.sep + "30" : "5" + style.sep + "30 " + style.pm);
}

}  // namespace
