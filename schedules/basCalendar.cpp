/*
 * Supplies the arithmetic, texts and colours for drawing months, and moves day marks between the
 * Calendars table and memory. ReadCalendarMarks loads the whole table into nested maps, while
 * WriteMonthMarks puts back one month at a time. Both the day check and the month write measure a
 * month by a leap year, because stored rows carry no year. The globals are only defined here; no
 * function below reads or changes them.
 */
#include "schedules/basCalendar.h"

#include "app/UserLocale.h"
#include "platform/forms.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "project/ProjectGlobals.h"

#include <QDate>
#include <QDrag>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMimeData>

int gTodayMonth = 0;
int gTodayYear = 0;
std::array<int, 13> gMonthChanged{};
QHash<int, std::array<QString, 42>> gCalendarUndoMarks;
bool gCalendarUndoTaken = false;


namespace calendar {

QString ScheduleName(int scheduleIndex) {
    static const char* names[] = {"Suspend", "Weekday", "Weekend", "Special 1", "Special 2"};
    if (scheduleIndex >= 0 && scheduleIndex <= 4) return QLatin1String(names[scheduleIndex]);
    return QString::number(scheduleIndex);
}

// Index 1 (Weekday) has no case of its own: it shares the black of the default with unknown
// indexes.
QColor ScheduleColor(int scheduleIndex) {
    switch (scheduleIndex) {
    case 0: return QColor(224, 224, 224);
    case 2: return QColor(0, 0, 255);
    case 3: return QColor(255, 0, 0);
    case 4: return QColor(255, 255, 0);
    default: return QColor(0, 0, 0);
    }
}

// Position 1 is todayMonth itself and later positions wrap past December: with todayMonth 11,
// position 3 gives (3 + 11 - 2) % 12 + 1 = 1, January.
int MonthAtPosition(int position, int todayMonth) { return ((position + todayMonth - 2) % 12) + 1; }

int YearShown(int month, int todayMonth, int todayYear) { return month < todayMonth ? todayYear + 1 : todayYear; }

int DaysInMonth(int month, int year) { return QDate(year, month, 1).daysInMonth(); }

namespace {
constexpr int kLeapYear = 2000;  // a year in which every month has all its days
}  // namespace

bool IsCalendarDay(int month, int day) {
    return month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(month, kLeapYear);
}

// The highest index used is 6 + 31 - 1 = 36, so every month fits in the 42 cells. An invalid month
// has no days and leaves all cells 0.
std::array<int, 42> MonthCells(int month, int year) {
    std::array<int, 42> cells{};
    const int first = QDate(year, month, 1).dayOfWeek() % 7;  // Sunday 0 .. Saturday 6
    const int days = DaysInMonth(month, year);
    for (int d = 1; d <= days; ++d) cells[static_cast<size_t>(first + d - 1)] = d;
    return cells;
}

QString MonthTitle(int month, int year) {
    return UserLocale().standaloneMonthName(month, QLocale::LongFormat) + QLatin1Char(' ') + QString::number(year);
}

QString DayName(const QDate& date, const QString& schedule) {
    if (!date.isValid()) return QString();
    QString name = UserLocale().toString(date, QLocale::LongFormat);
    if (!schedule.isEmpty()) name += QStringLiteral(", ") + schedule;
    return name;
}

CalendarMarks ReadCalendarMarks(jet::Database db) {
    CalendarMarks marks;
    jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT Month, Day, Schedule FROM Calendars ORDER BY Month,Day"),
                                         jet::dbOpenSnapshot);
    while (!rs.AtEOF()) {
        const QVariant m = rs.Value(QStringLiteral("Month"));
        const QVariant d = rs.Value(QStringLiteral("Day"));
        const QVariant s = rs.Value(QStringLiteral("Schedule"));
        // A row with a null in any of the three columns is skipped, since NzInt would otherwise
        // turn it into a number.
        if (!vb::IsNull(m) && !vb::IsNull(d) && !vb::IsNull(s)) {
            MonthMarks& month = marks[vb::NzInt(m)];
            const int day = vb::NzInt(d);
            if (!month.contains(day)) month.insert(day, vb::NzInt(s));  // the first row of a day counts
        }
        rs.MoveNext();
    }
    rs.Close();
    return marks;
}

// Needs shownDays to be the length of the month as the caller displays it. For February with 28
// days shown, the delete takes days 1 to 28, below 1 and above 29, so a row for the 29th survives.
void WriteMonthMarks(jet::Database db, int month, int shownDays, const MonthMarks& marks) {
    // One month is replaced as a whole: a failure half-way leaves the month as it was.
    WorkspaceTransaction transaction;
    db.Execute(QStringLiteral("DELETE * FROM Calendars WHERE Month = ? AND ((Day >= 1 AND Day <= ?) OR Day < 1 OR Day > ?)"),
               {month, shownDays, DaysInMonth(month, kLeapYear)});
    for (auto it = marks.constBegin(); it != marks.constEnd(); ++it) {
        // A mark outside the shown days is not inserted; for 29 February it would duplicate the
        // row the delete kept.
        if (it.key() < 1 || it.key() > shownDays) continue;
        db.Execute(QStringLiteral("INSERT INTO Calendars (Month, Day, Schedule) VALUES (?, ?, ?)"),
                   {month, it.key(), it.value()});
    }
    transaction.Commit();
}

}  // namespace calendar

void StartScheduleDrag(QListWidget* list, QLabel* dragLabel) {
    QListWidgetItem* item = list->currentItem();
    if (!item) return;
    dragLabel->setText(item->text());
    dragLabel->setProperty("Tag", QString::number(item->data(Qt::UserRole).toInt()));
    auto* mime = new QMimeData;
    // The index comes first and the tab ends it, so a drop target can split the two even if the
    // name contains spaces.
    mime->setData(QLatin1String(kScheduleMime), (dragLabel->property("Tag").toString() + QLatin1Char('\t') + item->text()).toUtf8());
    auto* drag = new QDrag(list);
    drag->setMimeData(mime);
    // exec returns only when the drag has ended, so the label's text and Tag are set before it.
    drag->exec(Qt::CopyAction);
}

forms::Form* DayViewOrExplain() {
    forms::Form* view = forms::Forms::Get(QStringLiteral("frmEvent"));
    if (!view) {
        ui::SetMousePointer(ui::vbDefault);
        ui::MsgBox(QStringLiteral("The day view of the schedules is not available in this version of the program."),
                   ui::vbOKOnly + ui::vbInformation);
    }
    return view;
}
