// The report's shared record, the page frame with its page-number footer, the coordinate texts and
// the section routines. Window-free: each section reads the project through jet and prints on a
// ReportWriter, so tests run them on the recorder.
#pragma once

#include "app/FormatTime.h"
#include "app/UserLocale.h"
#include "platform/jet/jet.h"
#include "reports/ReportWriter.h"

#include <QDate>
#include <QImage>
#include <QLocale>
#include <QString>
#include <array>
#include <vector>
#include <cstdint>
#include <functional>

namespace reports {

// The user's print choices, the run's cancel flag and the sections' working fields; lives for the
// whole program run and is never saved.
struct PrintSelection {
    bool OverviewSelected = false;
    bool ProjectInfoOption = false;
    std::array<bool, 9> UnitSelected{};        // 1..8
    std::array<bool, 25> AccessorySelected{};  // 1..24
    std::array<bool, 6> ScheduleFeatureSelected{};
    bool PanelsSelected = false;
    int16_t LineHeight = 0;
    std::array<QString, 80> Headings;
    bool CancelRequested = false;
    bool AnyAccessorySelected = false;
    QString TalksToText;
};

PrintSelection& gPrintSelection();

// What a run reads besides the project: the project file's path for the frame, the cities catalog,
// the regional settings and today's date (injectable for tests), the model picture strip.
struct ReportContext {
    mutable jet::Database db;  // a shared handle; reading through it changes nothing
    QString projectPath;
    QString citiesPath;
    QLocale locale = UserLocale();
    QDate today = QDate::currentDate();
    TimeStyle timeStyle = SystemTimeStyle();  // the 12/24-hour clock of the times printed
    QImage modelStrip;  // one row of 32 cells of 40 by 45 screen pixels
    std::function<void(const QImage&)> modelPictureShown;  // the dialog keeps the last one printed
};

// The context of the open project (gProjectDB, gProjectPath, the program folder's catalogs).
ReportContext CurrentReportContext();

// Tenths of a degree as "45.5 N" / "123.4 W" (clamped to the globe), in the form the location's
// boxes take back: the digits 0-9, with the locale's decimal comma ("45,5 N") or the point.
QString FormatLatitude(int value, const QLocale& locale = UserLocale());
QString FormatLongitude(int value, const QLocale& locale = UserLocale());

// The page frame: two rules around the title, the date and the project path.
void PrintHeader(ReportWriter& w, const ReportContext& ctx, const QString& title, int orientation);
// The page-number footer; with measure false the LineHeight the section measured is used.
void PrintFooter(ReportWriter& w, int16_t& lineHeight, bool measure = true);

// Sections.
void PrintOverview(ReportWriter& w, PrintSelection& ps, const ReportContext& ctx);
void PrintUnit(ReportWriter& w, PrintSelection& ps, const ReportContext& ctx, int unitId);

// Where each zone of a unit's list stands, in the order given: its line, and its group's column
// offset (zones 1 to 7 in the first group of eight, 8 to 15 the second, 16 to 23 the third). A zone
// takes the line after the one before it (line 0 after the last zone of a group of eight), or, where
// its group has that line taken already (zone numbers out of order or twice), the first free line
// below it. Each group keeps the next free line after every taken one with its chains shortened as
// they are walked, so that the whole list places in time near its length. `steps`, when given,
// counts the lines looked at.
struct ZonePlace {
    int line = 0;
    int group = 0;  // the column offset of the zone's group: 0, 40 or 80
};
std::vector<ZonePlace> PlaceZones(const std::vector<int>& zones, int zoneCount, long long* steps = nullptr);
void PrintAccessory(ReportWriter& w, PrintSelection& ps, const ReportContext& ctx, int address);
void PrintPanels(ReportWriter& w, PrintSelection& ps, const ReportContext& ctx);
void PrintCalendar(ReportWriter& w, PrintSelection& ps, const ReportContext& ctx);
void PrintLocation(ReportWriter& w, PrintSelection& ps, const ReportContext& ctx);
void PrintEvents(ReportWriter& w, PrintSelection& ps, const ReportContext& ctx);
void PrintWeekmap(ReportWriter& w, PrintSelection& ps, const ReportContext& ctx);
void PrintSuperSequence(ReportWriter& w, PrintSelection& ps, const ReportContext& ctx);
void PrintWSControl(ReportWriter& w, PrintSelection& ps, const ReportContext& ctx);

// Small texts the sections print, exposed for tests.
QString FadeText(int code);                 // 3s, 1m
QString AfterHoursTimeoutText(int minutes); // "2 Hours   "
QString HoldTimeText(int dwell);            // 59 sec, 1 min
QString WeekOrdinalText(int code);          // First ... Last

}  // namespace reports
