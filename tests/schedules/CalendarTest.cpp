#include "ScheduleFixture.h"

#include "app/UserLocale.h"
#include "horarium/binding/HorariumLibrary.h"
#include "platform/forms.h"
#include "platform/vb.h"
#include "project/ProjectGlobals.h"
#include "schedules/DayGridKeys.h"
#include "schedules/basCalendar.h"
#include "schedules/frmMonthTemplate.h"
#include "schedules/frmYearView.h"
#include "shell/EditRouter.h"

#include "common/Keyboard.h"

#include <QAccessible>
#include <QApplication>
#include <QDate>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLocale>
#include <algorithm>
#include <functional>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>

using namespace calendar;

// ---- Layout and storage without windows ---------------------------------------------------------

TEST(CalendarLayout, PositionsFollowTheMonthOfLoading) {
    struct Case {
        int position, month, year;
    } cases[] = {{1, 3, 2025}, {10, 12, 2025}, {11, 1, 2026}, {12, 2, 2026}};
    for (const Case& c : cases) {
        const int m = MonthAtPosition(c.position, 3);
        EXPECT_EQ(m, c.month) << c.position;
        EXPECT_EQ(YearShown(m, 3, 2025), c.year) << c.position;
    }
    EXPECT_EQ(DaysInMonth(2, 2026), 28);
    EXPECT_EQ(MonthAtPosition(1, 12), 12);
    EXPECT_EQ(MonthAtPosition(2, 12), 1);
}

TEST(CalendarLayout, DayCellsStartOnTheWeekdayOfTheFirst) {
    // June 2025 begins on a Sunday, March 2025 on a Saturday; February 2028 is a leap month.
    const auto june = MonthCells(6, 2025);
    EXPECT_EQ(june[0], 1);
    EXPECT_EQ(june[29], 30);
    EXPECT_EQ(june[30], 0);
    const auto march = MonthCells(3, 2025);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(march[static_cast<size_t>(i)], 0);
    EXPECT_EQ(march[6], 1);
    EXPECT_EQ(march[36], 31);
    EXPECT_EQ(march[37], 0);
    const auto leap = MonthCells(2, 2028);  // 1 February 2028 is a Tuesday
    EXPECT_EQ(leap[2], 1);
    EXPECT_EQ(leap[30], 29);
    const auto common = MonthCells(2, 2027);
    int days = 0;
    for (int d : common) days += d > 0;
    EXPECT_EQ(days, 28);
}

TEST(CalendarLayout, ScheduleColoursAndNames) {
    EXPECT_EQ(ScheduleName(0), QStringLiteral("Suspend"));
    EXPECT_EQ(ScheduleName(4), QStringLiteral("Special 2"));
    EXPECT_EQ(ScheduleColor(0), QColor(224, 224, 224));
    EXPECT_EQ(ScheduleColor(2), QColor(0, 0, 255));
    EXPECT_EQ(ScheduleColor(4), QColor(255, 255, 0));
    EXPECT_EQ(ScheduleColor(9), QColor(0, 0, 0));
}

TEST_F(TemplateProject, SavingFebruaryKeepsTheTwentyNinthItCannotShow) {
    Exec(QStringLiteral("INSERT INTO Calendars (Month, Day, Schedule) VALUES (2, 29, 3)"));
    Exec(QStringLiteral("INSERT INTO Calendars (Month, Day, Schedule) VALUES (2, 10, 1)"));
    Exec(QStringLiteral("INSERT INTO Calendars (Month, Day, Schedule) VALUES (3, 10, 1)"));
    WriteMonthMarks(gProjectDB, 2, 28, {{14, 0}, {15, 2}});
    EXPECT_EQ(Count(QStringLiteral("Calendars"), QStringLiteral("Month = 2")), 3);
    EXPECT_EQ(vb::NzInt(Scalar(QStringLiteral("SELECT Schedule FROM Calendars WHERE Month = 2 AND Day = 29"))), 3);
    EXPECT_EQ(vb::NzInt(Scalar(QStringLiteral("SELECT Schedule FROM Calendars WHERE Month = 2 AND Day = 14")), -1), 0);
    EXPECT_EQ(Count(QStringLiteral("Calendars"), QStringLiteral("Month = 2 AND Day = 10")), 0);
    EXPECT_EQ(Count(QStringLiteral("Calendars"), QStringLiteral("Month = 3")), 1);
    // In a leap year the whole month is the block's: no mark leaves no row.
    WriteMonthMarks(gProjectDB, 2, 29, {});
    EXPECT_EQ(Count(QStringLiteral("Calendars"), QStringLiteral("Month = 2")), 0);

    const CalendarMarks marks = ReadCalendarMarks(gProjectDB);
    EXPECT_EQ(marks.value(3).value(10), 1);
}

TEST_F(TemplateProject, SavingAMonthRemovesRowsOfDaysItNeverHas) {
    // 29 February is a day of the calendar; 30 February, 1/32 and 1/0 are not, and no page shows
    // them, so only a save of their month can take them away.
    for (const char* row : {"(2, 29, 3)", "(2, 30, 1)", "(1, 32, 0)", "(1, 0, 2)", "(1, 5, 1)"})
        Exec(QStringLiteral("INSERT INTO Calendars (Month, Day, Schedule) VALUES %1").arg(QLatin1String(row)));
    WriteMonthMarks(gProjectDB, 2, 28, {});
    EXPECT_EQ(Count(QStringLiteral("Calendars"), QStringLiteral("Month = 2")), 1);
    EXPECT_EQ(vb::NzInt(Scalar(QStringLiteral("SELECT Schedule FROM Calendars WHERE Month = 2 AND Day = 29"))), 3);
    WriteMonthMarks(gProjectDB, 1, 31, {{5, 1}});
    EXPECT_EQ(Count(QStringLiteral("Calendars"), QStringLiteral("Month = 1")), 1);
    EXPECT_EQ(Count(QStringLiteral("Calendars"), QStringLiteral("Month = 1 AND Day = 5")), 1);

    const struct {
        int month, day;
        bool held;
    } days[] = {{1, 31, true}, {1, 32, false}, {1, 0, false}, {2, 29, true}, {2, 30, false}, {4, 30, true},
                {4, 31, false}, {12, 31, true}, {13, 1, false}, {0, 1, false}};
    for (const auto& d : days) EXPECT_EQ(IsCalendarDay(d.month, d.day), d.held) << d.month << "/" << d.day;
}

TEST_F(TemplateProject, ScheduleListsWithAndWithoutSuspend) {
    QListWidget all, some;
    FillScheduleList(&all, true);
    FillScheduleList(&some, false);
    ASSERT_EQ(all.count(), 5);
    ASSERT_EQ(some.count(), 4);
    const char* names[] = {"Weekday", "Weekend", "Special 1", "Special 2", "Suspend"};
    const int data[] = {1, 2, 3, 4, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(all.item(i)->text(), QLatin1String(names[i]));
        EXPECT_EQ(all.item(i)->data(Qt::UserRole).toInt(), data[i]);
    }
}

// ---- The year window --------------------------------------------------------------------------

namespace {

frmYearView* OpenYear() {
    auto* year = forms::Forms::Get<frmYearView>(QStringLiteral("frmYearView"));
    if (year) year->Show();
    return year;
}

// A shown day cell of block p holding day d.
int CellOfDay(frmYearView* year, int p, int d) {
    for (int i = 0; i < 42; ++i)
        if (year->Cell(p, i)->shown && year->Cell(p, i)->text().toInt() == d) return i;
    return -1;
}

void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &press);
}

}  // namespace

TEST_F(TemplateProject, YearWindowDrawsStoredExceptionsFromToday) {
    const QDate today = QDate::currentDate();
    Exec(QStringLiteral("INSERT INTO Calendars (Month, Day, Schedule) VALUES (?, 5, 0)"), {today.month()});
    frmYearView* year = OpenYear();
    ASSERT_TRUE(year);
    LoadCalendar(year, today);  // drawn as of the test's today (the date may turn while the window opens)
    EXPECT_EQ(year->lblMonth[1]->property("Tag").toString(), QString::number(today.month()));
    EXPECT_TRUE(year->lblMonth[1]->text().endsWith(QString::number(today.year())));
    DayCell* cell = year->Cell(1, CellOfDay(year, 1, 5));
    EXPECT_EQ(cell->mark, QStringLiteral("0"));
    EXPECT_TRUE(cell->font().bold());
    EXPECT_EQ(cell->palette().color(QPalette::WindowText), QColor(224, 224, 224));
    EXPECT_EQ(year->lblLegend[3]->text(), QStringLiteral("Special 1"));
    EXPECT_EQ(year->Caption(), QStringLiteral("Schedule Exceptions"));
}

TEST_F(TemplateProject, DropsMarkDaysAndTitlesAndDoneWritesTheChangedBlocks) {
    frmYearView* year = OpenYear();
    ASSERT_TRUE(year);
    const int m1 = year->lblMonth[1]->property("Tag").toInt();
    const int m2 = year->lblMonth[2]->property("Tag").toInt();
    const int cell = CellOfDay(year, 1, 3);
    year->dragOver(1, cell);
    EXPECT_TRUE(year->Cell(1, cell)->IsHighlighted());
    year->dropSchedule(1, cell, 3);
    EXPECT_FALSE(year->Cell(1, cell)->IsHighlighted());
    EXPECT_EQ(year->Cell(1, cell)->mark, QStringLiteral("3"));
    EXPECT_EQ(gMonthChanged[1], 1);
    EXPECT_EQ(gSaved, vb::False);  // the edit counts at once, not when written

    year->dropSchedule(2, -1, 2);  // the title: every day of that month
    const int days2 = DaysInMonth(m2, YearShown(m2, gTodayMonth, gTodayYear));
    EXPECT_EQ(year->Cell(2, CellOfDay(year, 2, days2))->mark, QStringLiteral("2"));

    EXPECT_EQ(Count(QStringLiteral("Calendars")), 0);
    year->cmdDone_Click();
    EXPECT_TRUE(year->isHidden());
    EXPECT_EQ(vb::NzInt(Scalar(QStringLiteral("SELECT Schedule FROM Calendars WHERE Month = ? AND Day = 3"), {m1})), 3);
    EXPECT_EQ(Count(QStringLiteral("Calendars"), QStringLiteral("Month = %1").arg(m2)), days2);
    EXPECT_EQ(gMonthChanged[1], 0);
    // Done with nothing changed writes nothing and leaves the flag.
    gSaved = vb::True;
    year->cmdDone_Click();
    EXPECT_EQ(gSaved, vb::True);
}

TEST_F(TemplateProject, ClicksSelectDaysAndTheDeleteKeysTakeThemBack) {
    frmYearView* year = OpenYear();
    ASSERT_TRUE(year);
    const int a = CellOfDay(year, 1, 10), b = CellOfDay(year, 1, 11), c = CellOfDay(year, 2, 12);
    year->dropSchedule(1, a, 1);
    year->dropSchedule(1, b, 4);
    year->cmdDone_Click();
    year->Show();

    year->DayMouseDown(1, a, false);
    year->DayMouseDown(1, b, false);  // a plain click moves the highlight within the block
    EXPECT_FALSE(year->Cell(1, a)->IsHighlighted());
    EXPECT_TRUE(year->Cell(1, b)->IsHighlighted());
    year->DayMouseDown(2, c, true);  // Ctrl adds a day of another block
    EXPECT_TRUE(year->Cell(1, b)->IsHighlighted());
    EXPECT_TRUE(year->Cell(2, c)->IsHighlighted());
    year->DayMouseDown(1, a, false);  // the next plain click clears every block first
    EXPECT_FALSE(year->Cell(1, b)->IsHighlighted());
    EXPECT_FALSE(year->Cell(2, c)->IsHighlighted());
    EXPECT_TRUE(year->Cell(1, a)->IsHighlighted());
    year->DayMouseDown(1, a, false);  // and a second plain click on it deselects it
    EXPECT_FALSE(year->Cell(1, a)->IsHighlighted());

    year->DayMouseDown(1, a, false);
    year->DayMouseDown(1, b, true);
    Key(year->listSchedule, Qt::Key_Control);  // Ctrl alone keeps the selection
    EXPECT_TRUE(year->Cell(1, a)->IsHighlighted());
    gSaved = vb::True;
    Key(year->listSchedule, Qt::Key_Delete);
    EXPECT_TRUE(year->Cell(1, a)->mark.isEmpty());
    EXPECT_TRUE(year->Cell(1, b)->mark.isEmpty());
    EXPECT_FALSE(year->Cell(1, a)->font().bold());
    EXPECT_EQ(gSaved, vb::False);
    year->cmdDone_Click();
    EXPECT_EQ(Count(QStringLiteral("Calendars")), 0);

    // Backspace brings the marks back and marks the block changed again, so Done writes them.
    year->Show();
    Key(year->listSchedule, Qt::Key_Backspace);
    EXPECT_EQ(year->Cell(1, a)->mark, QStringLiteral("1"));
    EXPECT_EQ(year->Cell(1, b)->mark, QStringLiteral("4"));
    EXPECT_EQ(gMonthChanged[1], 1);
    year->cmdDone_Click();
    EXPECT_EQ(Count(QStringLiteral("Calendars")), 2);

    // Any other key clears the highlights.
    year->Show();
    year->TitleMouseDown(3, false);
    year->TitleClick(3);
    EXPECT_TRUE(year->Cell(3, CellOfDay(year, 3, 1))->IsHighlighted());
    Key(year->listSchedule, Qt::Key_A);
    EXPECT_FALSE(year->Cell(3, CellOfDay(year, 3, 1))->IsHighlighted());
}

TEST_F(TemplateProject, EditMenuDeleteAndUndoUseTheirOwnCopy) {
    frmYearView* year = OpenYear();
    ASSERT_TRUE(year);
    const int a = CellOfDay(year, 4, 20);
    year->dropSchedule(4, a, 2);
    year->cmdDone_Click();
    year->Show();
    gSaved = vb::True;

    EditMenu(editCut, year);  // Cut, Copy and Paste change nothing
    EditMenu(editPaste, year);
    EXPECT_EQ(year->Cell(4, a)->mark, QStringLiteral("2"));

    year->DayMouseDown(4, a, false);
    EditMenu(editDelete, year);
    EXPECT_TRUE(year->Cell(4, a)->mark.isEmpty());
    EXPECT_EQ(gSaved, vb::False);
    year->cmdDone_Click();
    EXPECT_EQ(Count(QStringLiteral("Calendars")), 0);

    year->Show();
    Key(year->listSchedule, Qt::Key_Backspace);  // the key copy was taken at load, before the drop
    EXPECT_TRUE(year->Cell(4, a)->mark.isEmpty());
    EditUndo(year);
    EXPECT_EQ(year->Cell(4, a)->mark, QStringLiteral("2"));
    EXPECT_EQ(gMonthChanged[4], 1);
    year->cmdDone_Click();
    EXPECT_EQ(Count(QStringLiteral("Calendars")), 1);
}

TEST_F(TemplateProject, DragFeedbackHighlightsTheCellUnderTheScheduleOnly) {
    frmYearView* year = OpenYear();
    ASSERT_TRUE(year);
    const int a = CellOfDay(year, 5, 8), b = CellOfDay(year, 5, 9);
    year->dragOver(5, a, false);  // something other than a schedule
    EXPECT_FALSE(year->Cell(5, a)->IsHighlighted());
    year->dragOver(5, a);
    year->dragOver(5, b);
    EXPECT_FALSE(year->Cell(5, a)->IsHighlighted());
    EXPECT_TRUE(year->Cell(5, b)->IsHighlighted());
    // Over a title: the day goes back, the title takes the highlight.
    year->dragOver(6, -1);
    EXPECT_FALSE(year->Cell(5, b)->IsHighlighted());
    EXPECT_EQ(year->lblMonth[6]->palette().color(QPalette::Window), Navy());
    year->dropSchedule(6, -1, 1);
    EXPECT_EQ(year->lblMonth[6]->palette().color(QPalette::Window), Grey192());
    // A drag that ends outside any day leaves the last day highlighted: Delete removes its mark.
    year->dropSchedule(5, b, 2);
    year->dragOver(5, a);
    Key(year->listSchedule, Qt::Key_Delete);
    EXPECT_TRUE(year->Cell(5, a)->mark.isEmpty());
    EXPECT_EQ(year->Cell(5, b)->mark, QStringLiteral("2"));
}

// ---- Month pages --------------------------------------------------------------------------------

namespace {

int PageDay(frmMonthTemplate* page, int d) {
    for (int i = 0; i < 42; ++i)
        if (page->pnlDayHolder[static_cast<size_t>(i)]->property("Tag").toString().toInt() == d) return i;
    return -1;
}

}  // namespace

TEST_F(TemplateProject, MonthPageShowsTheBlockAndWritesItsMonthOnDone) {
    frmYearView* year = OpenYear();
    ASSERT_TRUE(year);
    const int p = 2;
    const int month = year->lblMonth[p]->property("Tag").toInt();
    year->dropSchedule(p, CellOfDay(year, p, 1), 3);
    year->cmdDone_Click();
    year->Show();

    year->ssrbnMonth[p]->setChecked(true);
    frmMonthTemplate* page = year->Page(p);
    ASSERT_TRUE(page);
    EXPECT_FALSE(year->ssrbnMonth[p]->isEnabled());
    EXPECT_EQ(page->Tag, QStringLiteral("%1,%2").arg(month).arg(p));
    EXPECT_EQ(page->Caption(), year->lblMonth[p]->text());
    EXPECT_EQ(page->lblSchedule[static_cast<size_t>(PageDay(page, 1))]->text(), QStringLiteral("Special 1"));
    // The week map's defaults under the headings: Sunday Weekend, Monday Weekday.
    EXPECT_EQ(page->lblDefault[0]->property("Tag").toString(), QStringLiteral("2"));
    EXPECT_EQ(page->lblDefault[1]->text(), QStringLiteral("Weekday"));

    // A column drop fills that weekday's days; the title drop every day.
    page->dropSchedule(frmMonthTemplate::Heading(1), 4);
    int mondays = 0;
    for (int i = 1; i < 42; i += 7)
        if (page->pnlDayHolder[static_cast<size_t>(i)]->isEnabled()) {
            ++mondays;
            EXPECT_EQ(page->lblSchedule[static_cast<size_t>(i)]->property("Tag").toString(), QStringLiteral("4"));
        }
    EXPECT_TRUE(page->mChanged);
    page->cmdDone_Click();
    FlushDeletes();
    EXPECT_FALSE(year->Page(p));
    EXPECT_TRUE(year->ssrbnMonth[p]->isEnabled());
    EXPECT_FALSE(year->ssrbnMonth[p]->isChecked());
    EXPECT_GE(Count(QStringLiteral("Calendars"), QStringLiteral("Month = %1 AND Schedule = 4").arg(month)), mondays - 1);
    // The block was redrawn from the table.
    int marked = 0;
    for (int i = 0; i < 42; ++i) marked += year->Cell(p, i)->mark == QLatin1String("4");
    EXPECT_EQ(marked, Count(QStringLiteral("Calendars"), QStringLiteral("Month = %1 AND Schedule = 4").arg(month)));
}

TEST_F(TemplateProject, MonthPageKeysSelectionAndBackspaceBeforeAnyChange) {
    frmYearView* year = OpenYear();
    ASSERT_TRUE(year);
    year->dropSchedule(3, CellOfDay(year, 3, 9), 1);
    year->cmdDone_Click();
    year->Show();
    year->ssrbnMonth[3]->setChecked(true);
    frmMonthTemplate* page = year->Page(3);
    ASSERT_TRUE(page);
    page->Show();
    const int d9 = PageDay(page, 9), d10 = PageDay(page, 10);

    // Backspace before any change keeps the page as it was filled.
    Key(page->listSchedule, Qt::Key_Backspace);
    EXPECT_EQ(page->lblSchedule[static_cast<size_t>(d9)]->property("Tag").toString(), QStringLiteral("1"));
    EXPECT_FALSE(page->mChanged);

    page->MouseDown(d9, false);
    page->MouseDown(d10, true);
    EXPECT_TRUE(page->IsSelected(d9));
    EXPECT_TRUE(page->IsSelected(d10));
    Key(page->listSchedule, Qt::Key_Delete);
    EXPECT_TRUE(page->lblSchedule[static_cast<size_t>(d9)]->property("Tag").toString().isEmpty());
    EXPECT_TRUE(page->mChanged);
    Key(page->listSchedule, Qt::Key_Backspace);
    EXPECT_EQ(page->lblSchedule[static_cast<size_t>(d9)]->text(), QStringLiteral("Weekday"));

    // A drop of something else changes nothing.
    page->dropSchedule(d10, -1);
    EXPECT_TRUE(page->lblSchedule[static_cast<size_t>(d10)]->property("Tag").toString().isEmpty());
}

TEST_F(TemplateProject, TheProgramUnloadingTheCalendarWritesPagesAndBlocks) {
    frmYearView* year = OpenYear();
    ASSERT_TRUE(year);
    const int m1 = year->lblMonth[1]->property("Tag").toInt();
    const int m6 = year->lblMonth[6]->property("Tag").toInt();
    year->dropSchedule(1, CellOfDay(year, 1, 15), 2);  // pending in the year window
    year->ssrbnMonth[6]->setChecked(true);
    frmMonthTemplate* page = year->Page(6);
    ASSERT_TRUE(page);
    page->dropSchedule(PageDay(page, 7), 3);  // pending on the page

    // A save keeps both windows and writes what they hold.
    gKeepFormsOpen = vb::True;
    EXPECT_FALSE(forms::Forms::Unload(year));
    gKeepFormsOpen = vb::False;
    EXPECT_TRUE(forms::Forms::IsLoaded(QStringLiteral("frmYearView")));
    EXPECT_EQ(vb::NzInt(Scalar(QStringLiteral("SELECT Schedule FROM Calendars WHERE Month = ? AND Day = 15"), {m1})), 2);
    EXPECT_EQ(vb::NzInt(Scalar(QStringLiteral("SELECT Schedule FROM Calendars WHERE Month = ? AND Day = 7"), {m6})), 3);
    ASSERT_TRUE(year->Page(6));

    // Closing the project closes the page too and hands the month button back.
    page->dropSchedule(PageDay(page, 8), 4);
    EXPECT_TRUE(forms::Forms::Unload(year));
    EXPECT_EQ(vb::NzInt(Scalar(QStringLiteral("SELECT Schedule FROM Calendars WHERE Month = ? AND Day = 8"), {m6})), 4);
}

// ---- The day view -----------------------------------------------------------------------------

namespace {

struct DayViewSeen {
    QString caption;
    int shown = 0;
};

// Closes the modal day view as soon as it is up (as its Done does), noting its caption.
void CloseDayViewWhenShown(DayViewSeen* seen) {
    QTimer::singleShot(0, [seen] {
        if (forms::Form* view = forms::Forms::Find(QStringLiteral("frmEvent"))) {
            seen->caption = view->Caption();
            ++seen->shown;
            forms::Forms::Unload(view);
        }
    });
}

}  // namespace

TEST_F(TemplateProject, ShowEventsAndADoubleClickOpenTheDayView) {
    ASSERT_TRUE(forms::Forms::IsRegistered(QStringLiteral("frmEvent")));
    // The day view works the sun times out with the library of the program folder.
    horarium::HorariumLibrary::Program().SetFolder(QStringLiteral(TAV_TEST_APP_DIR));
    frmYearView* year = OpenYear();
    ASSERT_TRUE(year);
    DayViewSeen seen;
    year->cmdShow_Click();  // nothing selected: nothing happens
    EXPECT_EQ(seen.shown, 0);
    year->listSchedule->setCurrentRow(1);  // Weekend
    CloseDayViewWhenShown(&seen);
    year->cmdShow_Click();
    EXPECT_EQ(seen.shown, 1);
    EXPECT_EQ(gSelectedSchedule, 2);
    EXPECT_EQ(gSelectedScheduleName, QStringLiteral("Weekend"));
    EXPECT_FALSE(gSelectedDate.isValid());
    EXPECT_EQ(seen.caption, QStringLiteral("Weekend"));

    // A day without an exception shows its weekday's default schedule for that date.
    year->ssrbnMonth[12]->setChecked(true);
    frmMonthTemplate* page = year->Page(12);
    ASSERT_TRUE(page);
    const int first = PageDay(page, 1);
    CloseDayViewWhenShown(&seen);
    page->DoubleClick(first);
    EXPECT_EQ(seen.shown, 2);
    const int month = page->lblMonth->property("Tag").toInt();
    const QDate date(YearShown(month, gTodayMonth, gTodayYear), month, 1);
    EXPECT_EQ(gSelectedDate, date);
    EXPECT_EQ(gSelectedSchedule, date.dayOfWeek() >= 6 ? 2 : 1);
    EXPECT_EQ(gSelectedDay, 1);
    EXPECT_TRUE(seen.caption.endsWith(gSelectedScheduleName));
    horarium::HorariumLibrary::Program().SetFolder(QString());
}

TEST_F(TemplateProject, AnEditMenuCopyDoesNotOutliveTheWindow) {
    frmYearView* year = OpenYear();
    ASSERT_TRUE(year);
    const int a = CellOfDay(year, 2, 2);
    year->dropSchedule(2, a, 1);
    year->DayMouseDown(2, a, false);
    CalendarEdit(3);
    EXPECT_TRUE(forms::Forms::Unload(year));  // the project closes
    FlushDeletes();
    year = OpenYear();
    ASSERT_TRUE(year);
    CalendarUndo(0);
    EXPECT_TRUE(year->Cell(2, a)->mark.isEmpty());
    EXPECT_EQ(gMonthChanged[2], 0);
}

// ---- The calendar from the keyboard ------------------------------------------------------------

// Where the keys take the keyboard among month blocks: block 1 a month of 31 days from a Wednesday
// (cells 3..33), block 2 one of 28 from a Saturday (cells 6..33), block 3 one of 30 from a Sunday
// (cells 0..29); with and without weekday headings.
TEST(DayGridKeysTable, ArrowsAndPagingKeysGoByDaysWeeksAndMonths) {
    const auto shown = [](int block, int cell) {
        const int first[] = {0, 3, 6, 0}, days[] = {0, 31, 28, 30};
        return cell >= first[block] && cell < first[block] + days[block];
    };
    const DayGridKeys year(3, false, shown), page(3, true, shown);
    const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier;
    const DaySpot title1{1, kTitleSpot}, title2{2, kTitleSpot}, title3{3, kTitleSpot};
    const struct {
        bool headings;
        DaySpot from;
        int key;
        Qt::KeyboardModifiers mods;
        DaySpot to;
    } cases[] = {
        {false, {1, 3}, Qt::Key_Right, none, {1, 4}},          {false, {1, 33}, Qt::Key_Right, none, {2, 6}},
        {false, {2, 6}, Qt::Key_Left, none, {1, 33}},          {false, {1, 3}, Qt::Key_Left, none, {1, 3}},
        {false, {3, 29}, Qt::Key_Right, none, {3, 29}},        {false, {1, 3}, Qt::Key_Down, none, {1, 10}},
        {false, {1, 30}, Qt::Key_Down, none, title2},          {false, {1, 10}, Qt::Key_Up, none, {1, 3}},
        {false, {1, 3}, Qt::Key_Up, none, title1},             {false, title1, Qt::Key_Down, none, {1, 3}},
        {false, title2, Qt::Key_Up, none, {1, 33}},            {false, title1, Qt::Key_Up, none, title1},
        {false, title1, Qt::Key_Right, none, title2},          {false, title3, Qt::Key_Right, none, title3},
        {false, {3, 29}, Qt::Key_Down, none, {3, 29}},         {false, {1, 20}, Qt::Key_Home, none, {1, 3}},
        {false, {1, 20}, Qt::Key_End, none, {1, 33}},          {false, {2, 20}, Qt::Key_Home, ctrl, {1, 3}},
        {false, {1, 20}, Qt::Key_End, ctrl, {3, 29}},          {false, {1, 33}, Qt::Key_PageDown, none, {2, 33}},
        {false, {1, 10}, Qt::Key_PageDown, none, {2, 13}},     {false, {2, 33}, Qt::Key_PageUp, none, {1, 30}},
        {false, {1, 10}, Qt::Key_PageUp, none, {1, 10}},       {false, title1, Qt::Key_PageDown, none, title2},
        {false, {1, 3}, Qt::Key_Right, ctrl, {1, 4}},          {true, {1, 4}, Qt::Key_Up, none, {1, HeadingSpot(4)}},
        {true, {1, HeadingSpot(4)}, Qt::Key_Up, none, title1}, {true, title1, Qt::Key_Down, none, {1, HeadingSpot(0)}},
        {true, {1, HeadingSpot(0)}, Qt::Key_Down, none, {1, 7}}, {true, {1, HeadingSpot(6)}, Qt::Key_Right, none, {1, HeadingSpot(6)}},
        {true, {1, HeadingSpot(3)}, Qt::Key_Down, none, {1, 3}}, {true, {2, HeadingSpot(0)}, Qt::Key_Down, none, {2, 7}},
    };
    for (const auto& c : cases) {
        const auto to = (c.headings ? page : year).Move(c.from, c.key, c.mods);
        ASSERT_TRUE(to) << c.from.block << "/" << c.from.cell << " " << QKeySequence(c.key | c.mods).toString().toStdString();
        EXPECT_EQ(*to, c.to) << c.from.block << "/" << c.from.cell << " " << QKeySequence(c.key | c.mods).toString().toStdString()
                             << " gave " << to->block << "/" << to->cell;
    }
    // Keys that move nothing are left to the window: Space, Enter, Tab, Alt with an arrow.
    for (const int key : {int(Qt::Key_Space), int(Qt::Key_Return), int(Qt::Key_Tab)}) EXPECT_FALSE(year.Move({1, 3}, key, none)) << key;
    EXPECT_FALSE(year.Move({1, 3}, Qt::Key_Right, Qt::AltModifier));
}

namespace {

// The window in front with the keyboard's focus (offscreen, focus needs an active window).
void Activate(QWidget* w) {
    w->activateWindow();
    QApplication::setActiveWindow(w->window());
    QApplication::processEvents();
}

// Presses Tab until a control `holds` (at most once round the window); the control reached.
QWidget* TabTo(forms::Form* f, const std::function<bool(QWidget*)>& holds) {
    for (size_t i = 0; i <= forms::TabOrder(f).size(); ++i) {
        if (holds(f->focusWidget())) return f->focusWidget();
        keyboard::Press(f, Qt::Key_Tab);
    }
    return nullptr;
}

}  // namespace

// The days were labels only a click picked, and a schedule reached a day only by a drag: the days
// and the month titles are one Tab stop, the arrows and the paging keys move among them, Space
// selects as a click does, Insert or Enter in the schedule list puts the schedule where the keyboard
// stands, and the cell with the focus shows it and says what it holds.
TEST_F(TemplateProject, TheYearIsWorkedFromTheKeyboardAlone) {
    const QDate today = QDate::currentDate();
    frmYearView* year = OpenYear();
    ASSERT_TRUE(year);
    LoadCalendar(year, today);  // drawn as of the test's today (the date may turn while the window opens)
    Activate(year);
    QWidget* day = TabTo(year, [](QWidget* w) { return dynamic_cast<DayCell*>(w) != nullptr; });
    ASSERT_TRUE(day) << "Tab never reaches a day";
    EXPECT_EQ(day, year->Cell(1, CellOfDay(year, 1, today.day()))) << "the keyboard starts on today";

    // Moves, each from where the one before left the keyboard.
    auto dayOf = [year](int p, int d) -> QWidget* { return year->Cell(p, CellOfDay(year, p, d)); };
    auto dateOf = [year](int p, int d) {
        const int m = year->lblMonth[p]->property("Tag").toInt();
        // In the user's locale, as every date the windows show (a desktop in C reads as American English).
        return UserLocale().toString(QDate(YearShown(m, gTodayMonth, gTodayYear), m, d), QLocale::LongFormat);
    };
    auto last = [year](int p) {
        int d = 0;
        for (int i = 0; i < 42; ++i)
            if (year->Cell(p, i)->shown) d = std::max(d, year->Cell(p, i)->text().toInt());
        return d;
    };
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QWidget* to;
    } moves[] = {
        {Qt::Key_Home, Qt::ControlModifier, dayOf(1, 1)}, {Qt::Key_Right, {}, dayOf(1, 2)},
        {Qt::Key_Down, {}, dayOf(1, 9)},                  {Qt::Key_Up, {}, dayOf(1, 2)},
        {Qt::Key_Up, {}, year->lblMonth[1]},              {Qt::Key_Down, {}, dayOf(1, 1)},
        {Qt::Key_Left, {}, dayOf(1, 1)},                  {Qt::Key_PageDown, {}, dayOf(2, 1)},
        {Qt::Key_End, {}, dayOf(2, last(2))},             {Qt::Key_Right, {}, dayOf(3, 1)},
        {Qt::Key_Left, {}, dayOf(2, last(2))},            {Qt::Key_Down, {}, year->lblMonth[3]},
        {Qt::Key_Up, {}, dayOf(2, last(2))},              {Qt::Key_End, Qt::ControlModifier, dayOf(12, last(12))},
        {Qt::Key_Down, {}, dayOf(12, last(12))},          {Qt::Key_Home, {}, dayOf(12, 1)},
        {Qt::Key_PageUp, {}, dayOf(11, 1)},
    };
    for (const auto& m : moves) {
        keyboard::Press(year, m.key, m.mods);
        EXPECT_EQ(year->focusWidget(), m.to) << QKeySequence(m.key | m.mods).toString().toStdString() << " to "
                                             << (m.to ? m.to->accessibleName().toStdString() : std::string());
    }
    // The focus shows, and the day says which it is.
    const auto* frame = year->findChild<QWidget*>(QStringLiteral("focusFrame"));
    ASSERT_TRUE(frame && frame->isVisible()) << "no focus shown";
    EXPECT_TRUE(frame->geometry().contains(dayOf(11, 1)->geometry()));
    EXPECT_EQ(frame->parentWidget(), dayOf(11, 1)->parentWidget());
    EXPECT_EQ(dayOf(11, 1)->accessibleName(), dateOf(11, 1));

    // Space selects as a click does, Ctrl+Space adds a day, Delete takes their marks away.
    keyboard::Press(year, Qt::Key_Home, Qt::ControlModifier);
    keyboard::Press(year, Qt::Key_Space);
    EXPECT_TRUE(year->Cell(1, CellOfDay(year, 1, 1))->IsHighlighted());
    // Selected is the day's state, not a word of its name (a screen reader said it twice).
    EXPECT_EQ(dayOf(1, 1)->accessibleName(), dateOf(1, 1));
    // A screen reader read the days and the titles as labels: they are the cells and the headings
    // they are, each day selected or not.
    const auto read = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w); };
    EXPECT_EQ(read(dayOf(1, 1))->role(), QAccessible::Cell);
    EXPECT_TRUE(read(dayOf(1, 1))->state().selectable && read(dayOf(1, 1))->state().selected);
    EXPECT_TRUE(read(dayOf(1, 2))->state().selectable && !read(dayOf(1, 2))->state().selected);
    EXPECT_EQ(read(year->lblMonth[1])->role(), QAccessible::ColumnHeader);
    EXPECT_EQ(read(year->lblMonth[1])->text(QAccessible::Name), year->lblMonth[1]->text());
    keyboard::Press(year, Qt::Key_Right);
    keyboard::Press(year, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(year->Cell(1, CellOfDay(year, 1, 1))->IsHighlighted()) << "an arrow or Ctrl+Space keeps the selection";
    EXPECT_TRUE(year->Cell(1, CellOfDay(year, 1, 2))->IsHighlighted());

    // Insert and Enter in the list put the chosen schedule on the day the keyboard left.
    auto toList = [year] { return TabTo(year, [year](QWidget* w) { return w == year->listSchedule; }); };
    ASSERT_TRUE(toList());
    year->listSchedule->setCurrentRow(2);  // Special 1
    keyboard::Press(year, Qt::Key_Insert);
    EXPECT_EQ(year->Cell(1, CellOfDay(year, 1, 2))->mark, QStringLiteral("3"));
    EXPECT_EQ(dayOf(1, 2)->accessibleName(), dateOf(1, 2) + QStringLiteral(", Special 1"));
    EXPECT_EQ(TabTo(year, [](QWidget* w) { return dynamic_cast<DayCell*>(w) != nullptr; }), dayOf(1, 2))
        << "Tab comes back to the day";
    keyboard::Press(year, Qt::Key_Up);  // the title: the whole month
    ASSERT_EQ(year->focusWidget(), year->lblMonth[1]);
    ASSERT_TRUE(toList());
    year->listSchedule->setCurrentRow(1);  // Weekend
    keyboard::Press(year, Qt::Key_Return);
    EXPECT_EQ(year->Cell(1, CellOfDay(year, 1, last(1)))->mark, QStringLiteral("2"));
    EXPECT_EQ(year->Cell(1, CellOfDay(year, 1, 2))->mark, QStringLiteral("2"));
    year->cmdDone_Click();
    const int m1 = year->lblMonth[1]->property("Tag").toInt();
    EXPECT_EQ(Count(QStringLiteral("Calendars"), QStringLiteral("Month = %1 AND Schedule = 2").arg(m1)), last(1));

    // Space on the title selects the month; Delete takes its marks away.
    year->Show();
    Activate(year);
    year->lblMonth[1]->setFocus();
    keyboard::Press(year, Qt::Key_Space);
    EXPECT_TRUE(year->Cell(1, CellOfDay(year, 1, last(1)))->IsHighlighted());
    keyboard::Press(year, Qt::Key_Delete);
    EXPECT_TRUE(year->Cell(1, CellOfDay(year, 1, 1))->mark.isEmpty());

    // Enter opens the month's page.
    keyboard::Press(year, Qt::Key_PageDown);
    keyboard::Press(year, Qt::Key_Return);
    EXPECT_TRUE(year->Page(2));
}

// The month page's days too: Tab reaches the first day, the arrows move up to the weekday headings
// and the title, Space selects, Insert puts the schedule there, Enter shows a day's events.
TEST_F(TemplateProject, TheMonthPageIsWorkedFromTheKeyboardAlone) {
    ASSERT_TRUE(forms::Forms::IsRegistered(QStringLiteral("frmEvent")));
    horarium::HorariumLibrary::Program().SetFolder(QStringLiteral(TAV_TEST_APP_DIR));
    frmYearView* year = OpenYear();
    ASSERT_TRUE(year);
    year->ssrbnMonth[4]->setChecked(true);
    frmMonthTemplate* page = year->Page(4);
    ASSERT_TRUE(page);
    Activate(page);
    QWidget* day = TabTo(page, [page](QWidget* w) {
        return std::find(page->pnlDayHolder.begin(), page->pnlDayHolder.end(), w) != page->pnlDayHolder.end();
    });
    const int d1 = PageDay(page, 1), d2 = PageDay(page, 2);
    ASSERT_TRUE(day) << "Tab never reaches a day";
    EXPECT_EQ(day, page->pnlDayHolder[static_cast<size_t>(d1)]);
    const struct {
        Qt::Key key;
        QWidget* to;
    } moves[] = {
        {Qt::Key_Right, page->pnlDayHolder[static_cast<size_t>(d2)]}, {Qt::Key_Up, page->lblWeekday[static_cast<size_t>(d2 % 7)]},
        {Qt::Key_Right, page->lblWeekday[static_cast<size_t>(std::min(d2 % 7 + 1, 6))]}, {Qt::Key_Up, page->lblMonth},
        {Qt::Key_Down, page->lblWeekday[0]}, {Qt::Key_Down, page->pnlDayHolder[static_cast<size_t>(PageDay(page, d1 == 0 ? 1 : 8 - d1))]},
    };
    for (const auto& m : moves) {
        keyboard::Press(page, m.key);
        EXPECT_EQ(page->focusWidget(), m.to) << QKeySequence(m.key).toString().toStdString();
    }
    // Sunday's heading: Space selects every Sunday, Insert puts Special 2 on each.
    keyboard::Press(page, Qt::Key_Up);
    ASSERT_EQ(page->focusWidget(), page->lblWeekday[0]);
    keyboard::Press(page, Qt::Key_Space);
    const auto read = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w); };
    EXPECT_EQ(read(page->lblWeekday[0])->role(), QAccessible::ColumnHeader);
    EXPECT_EQ(read(page->lblMonth)->role(), QAccessible::ColumnHeader);
    for (int i = 0; i < 42; i += 7)
        if (page->pnlDayHolder[static_cast<size_t>(i)]->isEnabled()) {
            EXPECT_TRUE(page->IsSelected(i)) << i;
            EXPECT_EQ(read(page->pnlDayHolder[static_cast<size_t>(i)])->role(), QAccessible::Cell) << i;
            EXPECT_TRUE(read(page->pnlDayHolder[static_cast<size_t>(i)])->state().selected) << i;
            EXPECT_FALSE(page->pnlDayHolder[static_cast<size_t>(i)]->accessibleName().contains(QStringLiteral("selected"))) << i;
        }
    EXPECT_FALSE(read(page->pnlDayHolder[static_cast<size_t>(d2)])->state().selected);
    keyboard::Press(page, Qt::Key_Tab);
    ASSERT_EQ(page->focusWidget(), page->listSchedule);
    page->listSchedule->setCurrentRow(3);  // Special 2
    keyboard::Press(page, Qt::Key_Insert);
    for (int i = 0; i < 42; i += 7)
        if (page->pnlDayHolder[static_cast<size_t>(i)]->isEnabled())
            EXPECT_EQ(page->lblSchedule[static_cast<size_t>(i)]->property("Tag").toString(), QStringLiteral("4")) << i;
    EXPECT_FALSE(page->IsSelected(0) || page->IsSelected(7)) << "putting a schedule ends the selection, as a drag does";
    // Enter on a day shows its events.
    keyboard::Press(page, Qt::Key_Backtab, Qt::ShiftModifier);
    keyboard::Press(page, Qt::Key_Down);
    ASSERT_EQ(page->focusWidget(), page->pnlDayHolder[static_cast<size_t>(PageDay(page, d1 == 0 ? 1 : 8 - d1))]);
    EXPECT_TRUE(page->focusWidget()->accessibleName().endsWith(QStringLiteral("Special 2")))
        << page->focusWidget()->accessibleName().toStdString();
    DayViewSeen seen;
    CloseDayViewWhenShown(&seen);
    keyboard::Press(page, Qt::Key_Return);
    EXPECT_EQ(seen.shown, 1);
    EXPECT_EQ(gSelectedSchedule, 4);
    // A screen reader's own press on a day selects it, as Space does.
    QAccessibleActionInterface* press = read(page->pnlDayHolder[static_cast<size_t>(d2)])->actionInterface();
    ASSERT_NE(press, nullptr);
    press->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(page->IsSelected(d2));
    EXPECT_TRUE(read(page->pnlDayHolder[static_cast<size_t>(d2)])->state().selected);
    horarium::HorariumLibrary::Program().SetFolder(QString());
}

// A key pressed on the days ends their selection, as it always has, but a modifier alone is on its way
// to the menu bar (Alt, E, D: Edit > Delete) or to a chord: the days chosen by Space stay selected for
// the command it leads to, in the year and on a month's page.
TEST_F(TemplateProject, AModifierAloneKeepsTheDaysSelected) {
    frmYearView* year = OpenYear();
    ASSERT_TRUE(year);
    year->ssrbnMonth[4]->setChecked(true);
    frmMonthTemplate* page = year->Page(4);
    ASSERT_TRUE(page);
    const struct {
        const char* window;
        forms::Form* form;
        std::function<bool(QWidget*)> isDay;
        std::function<bool()> selected;  // the day the keyboard stands on
    } windows[] = {
        {"year", year, [](QWidget* w) { return dynamic_cast<DayCell*>(w) != nullptr; },
         [year] { auto* c = dynamic_cast<DayCell*>(year->focusWidget()); return c && c->IsHighlighted(); }},
        {"page", page,
         [page](QWidget* w) { return std::find(page->pnlDayHolder.begin(), page->pnlDayHolder.end(), w) != page->pnlDayHolder.end(); },
         [page] {
             const auto at = std::find(page->pnlDayHolder.begin(), page->pnlDayHolder.end(), page->focusWidget());
             return at != page->pnlDayHolder.end() && page->IsSelected(static_cast<int>(at - page->pnlDayHolder.begin()));
         }},
    };
    for (const auto& w : windows) {
        Activate(w.form);
        ASSERT_TRUE(TabTo(w.form, w.isDay)) << w.window;
        keyboard::Press(w.form, Qt::Key_Space);
        ASSERT_TRUE(w.selected()) << w.window;
        for (const auto& [key, mods] : {std::pair{Qt::Key_Alt, Qt::AltModifier}, std::pair{Qt::Key_Meta, Qt::MetaModifier},
                                        std::pair{Qt::Key_Shift, Qt::ShiftModifier}}) {
            keyboard::Press(w.form, key, mods);
            EXPECT_TRUE(w.selected()) << w.window << ": " << QKeySequence(key).toString().toStdString() << " ended the selection";
        }
        keyboard::Press(w.form, Qt::Key_A);
        EXPECT_FALSE(w.selected()) << w.window << ": another key ends it";
    }
}
