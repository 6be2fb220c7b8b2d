#include "schedules/basCalendar.h"

#include "platform/events.h"
#include "platform/forms.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "project/EditorGlobals.h"
#include "project/ProjectGlobals.h"
#include "schedules/frmMonthTemplate.h"
#include "schedules/frmYearView.h"

#include <QDate>
#include <QDrag>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMimeData>
#include <QPushButton>
#include <algorithm>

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

QColor ScheduleColor(int scheduleIndex) {
    switch (scheduleIndex) {
    case 0: return QColor(224, 224, 224);
    case 2: return QColor(0, 0, 255);
    case 3: return QColor(255, 0, 0);
    case 4: return QColor(255, 255, 0);
    default: return QColor(0, 0, 0);
    }
}

int MonthAtPosition(int position, int todayMonth) { return ((position + todayMonth - 2) % 12) + 1; }

int YearShown(int month, int todayMonth, int todayYear) { return month < todayMonth ? todayYear + 1 : todayYear; }

int DaysInMonth(int month, int year) { return QDate(year, month, 1).daysInMonth(); }

std::array<int, 42> MonthCells(int month, int year) {
    std::array<int, 42> cells{};
    const int first = QDate(year, month, 1).dayOfWeek() % 7;  // Sunday 0 .. Saturday 6
    const int days = DaysInMonth(month, year);
    for (int d = 1; d <= days; ++d) cells[static_cast<size_t>(first + d - 1)] = d;
    return cells;
}

QString MonthTitle(int month, int year) {
    return QLocale().standaloneMonthName(month, QLocale::LongFormat) + QLatin1Char(' ') + QString::number(year);
}

CalendarMarks ReadCalendarMarks(jet::Database db) {
    CalendarMarks marks;
    jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT Month, Day, Schedule FROM Calendars ORDER BY Month,Day"),
                                         jet::dbOpenSnapshot);
    while (!rs.AtEOF()) {
        const QVariant m = rs.Value(QStringLiteral("Month"));
        const QVariant d = rs.Value(QStringLiteral("Day"));
        const QVariant s = rs.Value(QStringLiteral("Schedule"));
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

void WriteMonthMarks(jet::Database db, int month, int shownDays, const MonthMarks& marks) {
    // One month is replaced as a whole: a failure half-way leaves the month as it was.
    WorkspaceTransaction transaction;
    db.Execute(QStringLiteral("DELETE * FROM Calendars WHERE Month = ? AND Day >= 1 AND Day <= ?"), {month, shownDays});
    for (auto it = marks.constBegin(); it != marks.constEnd(); ++it) {
        if (it.key() < 1 || it.key() > shownDays) continue;
        db.Execute(QStringLiteral("INSERT INTO Calendars (Month, Day, Schedule) VALUES (?, ?, ?)"),
                   {month, it.key(), it.value()});
    }
    transaction.Commit();
}

}  // namespace calendar

using namespace calendar;

namespace {

frmYearView* YearWindow() { return qobject_cast<frmYearView*>(forms::Forms::Find(QStringLiteral("frmYearView"))); }

}  // namespace

void LoadCalendar(frmYearView* year, const QDate& today) {
    gCalendarsRS = gProjectDB.OpenRecordset(QStringLiteral("SELECT * FROM Calendars ORDER BY Month,Day"));
    gTodayYear = today.year();
    gTodayMonth = today.month();
    const CalendarMarks marks = ReadCalendarMarks(gProjectDB);
    for (int p = 1; p <= 12; ++p) DrawYearMonth(year, marks, MonthAtPosition(p, gTodayMonth), p);
}

void DrawYearMonth(frmYearView* year, const CalendarMarks& marks, int month, int position) {
    if (!year) return;
    const int y = YearShown(month, gTodayMonth, gTodayYear);
    year->lblMonth[position]->setText(MonthTitle(month, y));
    year->lblMonth[position]->setProperty("Tag", QString::number(month));
    const std::array<int, 42> days = MonthCells(month, y);
    const MonthMarks stored = marks.value(month);
    for (int i = 0; i < 42; ++i) {
        DayCell* cell = year->Cell(position, i);
        const int d = days[static_cast<size_t>(i)];
        if (d == 0) {
            cell->Blank();
            continue;
        }
        cell->setText(QString::number(d));
        cell->shown = true;
        cell->show();
        const auto it = stored.constFind(d);
        cell->SetMark(it == stored.constEnd() ? QString() : QString::number(*it));
    }
    gMonthChanged[static_cast<size_t>(position)] = 0;
}

void DrawYearMonth(int month, int position) {
    frmYearView* year = YearWindow();
    if (!year || gProjectDB.IsNothing()) return;
    DrawYearMonth(year, ReadCalendarMarks(gProjectDB), month, position);
}

void SetDayColors(forms::Form* form, int position) {
    if (auto* page = qobject_cast<frmMonthTemplate*>(form)) {
        for (int i = 0; i < 42; ++i)
            if (page->pnlDayHolder[static_cast<size_t>(i)]->isEnabled()) page->DayNormal(i);
        return;
    }
    auto* year = qobject_cast<frmYearView*>(form);
    if (!year) return;
    for (int p = 1; p <= 12; ++p) {
        if (position != 0 && p != position) continue;
        for (int i = 0; i < 42; ++i)
            if (year->Cell(p, i)->shown) year->Cell(p, i)->Normal();
    }
}

frmMonthTemplate* ShowMonth(int month, int position, int year) {
    frmYearView* yv = YearWindow();
    if (!yv || gProjectDB.IsNothing()) return nullptr;
    QHash<int, int> weekmap;
    {
        jet::Recordset wm = gProjectDB.OpenRecordset(QStringLiteral("Weekmap"), jet::dbOpenSnapshot);
        static const char* fields[] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};
        if (!wm.AtEOF())
            for (int c = 0; c < 7; ++c) weekmap.insert(c, vb::NzInt(wm.Value(QLatin1String(fields[c]))));
        wm.Close();
    }
    auto* page = new frmMonthTemplate;
    page->SetCaption(yv->lblMonth[position]->text());
    page->Tag = yv->lblMonth[position]->property("Tag").toString() + QLatin1Char(',') + QString::number(position);
    page->lblMonth->setText(yv->lblMonth[position]->text());
    page->lblMonth->setProperty("Tag", yv->lblMonth[position]->property("Tag"));
    forms::Forms::Adopt(page);
    const QLocale locale;
    for (int i = 0; i < 42; ++i) {
        DayCell* cell = yv->Cell(position, i);
        QLabel* panel = page->pnlDayHolder[static_cast<size_t>(i)];
        QLabel* label = page->lblSchedule[static_cast<size_t>(i)];
        panel->setText(cell->text());
        panel->setProperty("Tag", cell->text());
        panel->setEnabled(cell->shown);
        if (cell->shown && !cell->mark.isEmpty()) {
            label->setText(ScheduleName(cell->mark.toInt()));
            label->setProperty("Tag", cell->mark);
        } else {
            label->clear();
            label->setProperty("Tag", QString());
        }
        const int day = cell->text().toInt();
        if (cell->shown && day <= 7) {
            const int c = i % 7;
            const QDate date(year, month, day);
            page->lblWeekday[static_cast<size_t>(c)]->setText(locale.dayName(date.dayOfWeek(), QLocale::ShortFormat));
            const int schedule = weekmap.value(c);
            page->lblDefault[static_cast<size_t>(c)]->setText(ScheduleName(schedule));
            page->lblDefault[static_cast<size_t>(c)]->setProperty("Tag", QString::number(schedule));
        }
    }
    page->Show(forms::vbModeless);
    return page;
}

void SaveCalendarUndo(int position) {
    frmYearView* year = YearWindow();
    gCalendarUndoMarks.clear();
    gCalendarUndoTaken = true;
    if (!year) return;
    for (int p = 1; p <= 12; ++p) {
        if (position != 0 && p != position) continue;
        std::array<QString, 42>& copy = gCalendarUndoMarks[p];
        for (int i = 0; i < 42; ++i) copy[static_cast<size_t>(i)] = year->Cell(p, i)->mark;
    }
    events::DoEvents();
}

void CalendarUndo(int position) {
    frmYearView* year = YearWindow();
    if (!year || !gCalendarUndoTaken) return;
    for (int p = 1; p <= 12; ++p) {
        if (position != 0 && p != position) continue;
        const auto it = gCalendarUndoMarks.constFind(p);
        if (it == gCalendarUndoMarks.constEnd()) continue;
        bool changed = false;
        for (int i = 0; i < 42; ++i) {
            DayCell* cell = year->Cell(p, i);
            if (!cell->shown) continue;
            const QString& mark = (*it)[static_cast<size_t>(i)];
            if (cell->mark != mark) changed = true;
            cell->SetMark(mark);
        }
        // Marks that differ from what was saved again need writing.
        if (changed) {
            gMonthChanged[static_cast<size_t>(p)] = 1;
            gSaved = vb::False;
        }
    }
}

void CalendarEdit(int command) {
    if (command != 3) return;
    frmYearView* year = YearWindow();
    if (!year) return;
    SaveCalendarUndo(0);
    events::DoEvents();
    for (int p = 1; p <= 12; ++p) {
        for (int i = 0; i < 42; ++i) {
            DayCell* cell = year->Cell(p, i);
            if (!cell->IsHighlighted()) continue;
            cell->SetMark(QString());
            cell->Normal();
            gMonthChanged[static_cast<size_t>(p)] = 1;
            gSaved = vb::False;
        }
    }
}

void StartScheduleDrag(QListWidget* list, QLabel* dragLabel) {
    QListWidgetItem* item = list->currentItem();
    if (!item) return;
    dragLabel->setText(item->text());
    dragLabel->setProperty("Tag", QString::number(item->data(Qt::UserRole).toInt()));
    auto* mime = new QMimeData;
    mime->setData(QLatin1String(kScheduleMime), (dragLabel->property("Tag").toString() + QLatin1Char('\t') + item->text()).toUtf8());
    auto* drag = new QDrag(list);
    drag->setMimeData(mime);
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

void SaveMonth(forms::Form* form, int position) {
    if (gProjectDB.IsNothing()) return;
    if (auto* page = qobject_cast<frmMonthTemplate*>(form)) {
        const int month = page->Month();
        MonthMarks marks;
        int shownDays = 0;
        for (int i = 0; i < 42; ++i) {
            const int day = page->pnlDayHolder[static_cast<size_t>(i)]->property("Tag").toString().toInt();
            shownDays = std::max(shownDays, day);
            const QString tag = page->lblSchedule[static_cast<size_t>(i)]->property("Tag").toString();
            if (!tag.isEmpty() && day > 0) marks.insert(day, tag.toInt());
        }
        WriteMonthMarks(gProjectDB, month, shownDays, marks);
        return;
    }
    auto* year = qobject_cast<frmYearView*>(form);
    if (!year) return;
    auto saveBlock = [year](int p) {
        const int month = year->lblMonth[p]->property("Tag").toString().toInt();
        if (month < 1 || month > 12) return;
        MonthMarks marks;
        int shownDays = 0;
        for (int i = 0; i < 42; ++i) {
            DayCell* cell = year->Cell(p, i);
            if (!cell->shown) continue;
            const int day = cell->text().toInt();
            shownDays = std::max(shownDays, day);
            if (!cell->mark.isEmpty()) marks.insert(day, cell->mark.toInt());
        }
        WriteMonthMarks(gProjectDB, month, shownDays, marks);
        gMonthChanged[static_cast<size_t>(p)] = 0;
        gSaved = vb::False;
    };
    if (position >= 1 && position <= 12) {
        saveBlock(position);
        return;
    }
    for (int p = 1; p <= 12; ++p)
        if (gMonthChanged[static_cast<size_t>(p)]) saveBlock(p);
}
