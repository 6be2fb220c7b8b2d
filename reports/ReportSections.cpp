/*
 * Prints the sections of the project report: the routines read the databases through snapshots and
 * lay the rows out on a ReportWriter at fixed text columns. The page header is printed by the
 * caller beforehand; the section routines set their own font size and tables and, except for
 * PrintAccessory, finish with the page number through PrintFooter. They share the PrintSelection
 * passed to them: its Headings array is refilled by the routine about to use it, and its
 * LineHeight carries a measured line height to the footer. Small helpers turn stored codes into
 * words, many giving an empty text for a code outside their range.
 */
#include "reports/ReportSections.h"

#include "app/NumberEntry.h"
#include "app/Strings.h"
#include "platform/vb.h"
#include "project/ProjectGlobals.h"
#include "project/ProjectPaths.h"
#include "scenes/LevelCodes.h"
#include "schedules/Rs232.h"

#include <QHash>
#include <QImage>
#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

namespace reports {

// One selection shared by the callers, built on the first call and kept until the program ends; a
// change made through the reference is seen by the next caller.
PrintSelection& gPrintSelection() {
    static PrintSelection selection;
    return selection;
}

// Gathers the open project's database and paths into one context for the section routines. Locale,
// date and time style are not set here and keep what ReportContext gives them.
ReportContext CurrentReportContext() {
    ReportContext ctx;
    ctx.db = gProjectDB;
    ctx.projectPath = gProjectPath;
    ctx.citiesPath = AppFile(QStringLiteral("CITIES.MDB"));
    // A file that cannot be loaded leaves a null QImage, which PrintAccessory tests before it cuts
    // out a picture.
    ctx.modelStrip = QImage(AppFile(QStringLiteral("models.png")));
    return ctx;
}

namespace {

using jet::Recordset;

// Reads a field as a plain number, so a caller that must tell null from 0, such as PrintWeekmap,
// looks at V with vb::IsNull first.
int I(const Recordset& rs, const QString& name) { return vb::NzInt(rs.Value(name)); }
QString S(const Recordset& rs, const QString& name) { return vb::NzStr(rs.Value(name)); }
QVariant V(const Recordset& rs, const QString& name) { return rs.Value(name); }

// The source may be a table name or a whole SELECT; both are opened as a read-only snapshot.
Recordset Snap(const ReportContext& ctx, const QString& source) {
    return ctx.db.OpenRecordset(source, jet::dbOpenSnapshot, jet::dbReadOnly);
}

// A label: bold, at its column.
void Label(ReportWriter& w, int col, const QString& text) {
    w.SetBold(true);
    w.Column(col);
    w.Print(text);
}
// A value: in regular weight at its column (columns count the same in bold and regular).
void Value(ReportWriter& w, int col, const QString& text) {
    w.SetBold(false);
    w.Column(col);
    w.Print(text);
}
void ValueNumber(ReportWriter& w, int col, long long n) {
    w.SetBold(false);
    w.Column(col);
    w.PrintNumber(n);
}
// Leaves weight and underline as they are, unlike Label and Value; the heading code relies on this
// by switching both on first.
void CellAt(ReportWriter& w, int col, const QString& text) {
    w.Column(col);
    w.Print(text);
}
void HeadingsOn(ReportWriter& w, bool on) {
    w.SetBold(on);
    w.SetUnderline(on);
}
// A table under one line of bold, underlined captions at their columns; the line is printed again
// at the top of every page the table runs on to.
struct HeadingCell {
    int column;
    QString text;
};
void BeginHeadedTable(ReportWriter& w, std::vector<HeadingCell> cells) {
    // The cells are moved into the callback because it runs again at page breaks, after this
    // function has returned. The table thus owns its captions, and a later change to Headings does
    // not alter them. The writer is held by reference.
    w.BeginTable([&w, cells = std::move(cells)] {
        HeadingsOn(w, true);
        for (const HeadingCell& cell : cells) CellAt(w, cell.column, cell.text);
        w.EndLine();
        HeadingsOn(w, false);
    });
}
// Ends the current line and takes the distance moved as the line height, so a call also uses up
// one line of the page. Going from Y 1000.4 to 1150.4, y0 is 1000 and the result is 150.
int16_t MeasureLine(ReportWriter& w) {
    const long y0 = std::lround(w.Y());
    w.EndLine();
    return static_cast<int16_t>(std::lround(w.Y() - y0));
}

struct UnitRow {
    bool available = false;
    QString address;
};
// Every Units row by ID, read once per section.
std::map<int, UnitRow> UnitsById(const ReportContext& ctx) {
    std::map<int, UnitRow> units;
    Recordset rs = Snap(ctx, QStringLiteral("Units"));
    for (; !rs.AtEOF(); rs.MoveNext()) {
        const int id = I(rs, QStringLiteral("ID"));
        // When an ID occurs twice, the first row counts.
        if (!units.count(id)) units[id] = {I(rs, QStringLiteral("Available")) != 0, S(rs, QStringLiteral("Address"))};
    }
    return units;
}

// "A1, A3": the available units 1..8 whose flag is set in the row (and that are not `self`).
QString TalksTo(const Recordset& row, const std::map<int, UnitRow>& units, int self) {
    QString text;
    for (int i = 1; i <= 8; ++i) {
        // ID1 to ID8 are the row's flags. PrintAccessory passes self as 0, which matches no unit,
        // so no unit is left out for its buttons.
        if (I(row, QStringLiteral("ID%1").arg(i)) == 0 || i == self) continue;
        const auto it = units.find(i);
        if (it != units.end() && it->second.available) text += QStringLiteral("A") + it->second.address + QStringLiteral(", ");
    }
    // The loop leaves a trailing separator: "A1, A3, " is trimmed to "A1, A3," and then loses its
    // comma. With no matching unit the text stays empty.
    text = text.trimmed();
    if (text.endsWith(QLatin1Char(','))) text.chop(1);
    return text;
}

// A month outside 1 to 12 gives an empty text instead of being passed to QLocale.
QString MonthName(const QLocale& locale, int month) {
    return month >= 1 && month <= 12 ? locale.monthName(month, QLocale::LongFormat) : QString();
}
// Weekday code 1 = Sunday .. 7 = Saturday.
QString WeekdayName(const QLocale& locale, int day) {
    if (day < 1 || day > 7) return QString();
    // Qt numbers the days from Monday 1 to Sunday 7, so code 1 becomes 7 and the others move down
    // by one: 2 gives 1, Monday, and 7 gives 6, Saturday.
    return locale.dayName(day == 1 ? 7 : day - 1, QLocale::LongFormat);
}

QString ScheduleText(int index) {
    static const char* const names[] = {"Suspend", "Weekday", "Weekend", "Special 1", "Special 2"};
    // Codes outside 0 to 4 give an empty text; PrintWeekmap uses this by passing -1 for a day with
    // no entry.
    return index >= 0 && index <= 4 ? QString::fromLatin1(names[index]) : QString();
}

}  // namespace

// ---- helpers ---------------------------------------------------------------------------------

namespace {
// Turns tenths of a degree into text with a hemisphere: a latitude of -337 becomes 33.7 with the
// suffix S. Zero gets no suffix.
QString ReportCoordinate(int value, int limit, const char* positive, const char* negative, const QLocale& locale) {
    // Clamping comes first, so a value out of range prints as the limit, a latitude of 950 as 90
    // degrees north, and the negation below cannot overflow.
    value = std::clamp(value, -limit, limit);
    QString suffix;
    if (value > 0) {
        suffix = QString::fromLatin1(positive);
    } else if (value < 0) {
        value = -value;
        suffix = QString::fromLatin1(negative);
    }
    // As the coordinate's box takes it back: the digits 0-9 with the locale's decimal comma or the point.
    return numbers::Show(value / 10.0, 1, locale) + suffix;
}
}  // namespace

// The limits are in tenths of a degree as well: 900 is 90 degrees here, and 1800 is 180 degrees
// for the longitude.
QString FormatLatitude(int value, const QLocale& locale) { return ReportCoordinate(value, 900, " N", " S", locale); }
QString FormatLongitude(int value, const QLocale& locale) { return ReportCoordinate(value, 1800, " E", " W", locale); }

QString FadeText(int code) {
    // Codes up to 59 are seconds; above that they count minutes from 1, so 60 gives 1m and 65
    // gives 6m.
    return code <= 59 ? QString::number(code) + QStringLiteral("s") : QString::number(code - 59) + QStringLiteral("m");
}

// Builds the text in four parts, hours, their plural, minutes and their plural, with a blank where
// a part is absent: 90 gives "1 Hour 30 Minutes " and 120 gives "2 Hours" followed by blanks. For
// 0 the result would be blanks alone, so PrintEvents handles 0 itself.
QString AfterHoursTimeoutText(int t) {
    const int h = t / 60, m = t % 60;
    QString text = h > 0 ? QString::number(h) + QStringLiteral(" Hour") : QStringLiteral(" ");
    text += h <= 1 ? QStringLiteral(" ") : QStringLiteral("s ");
    text += m == 0 ? QStringLiteral(" ") : QString::number(m) + QStringLiteral(" Minute");
    text += m <= 1 ? QStringLiteral(" ") : QStringLiteral("s ");
    return text;
}

QString HoldTimeText(int dwell) {
    // From 60 up the integer division gives whole minutes: 59 prints as 59 sec, 60 as 1 min and
    // 120 as 2 min.
    return dwell >= 60 ? QString::number(dwell / 60) + QStringLiteral(" min") : QString::number(dwell) + QStringLiteral(" sec");
}

QString WeekOrdinalText(int code) {
    // Negative codes count from the end of the month. A code that is not listed, 0 included, gives
    // an empty text.
    switch (code) {
    case 1: return QStringLiteral("First");
    case 2: return QStringLiteral("Second");
    case 3: return QStringLiteral("Third");
    case 4: return QStringLiteral("Fourth");
    case -2: return QStringLiteral("Second to Last");
    case -1: return QStringLiteral("Last");
    default: return QString();
    }
}

// ---- frame and footer -----------------------------------------------------------------------

namespace {
// The frame's indent and rule thickness were drawn for a 300 dpi printer; every job prints at
// kReportDpi, so they are scaled to land where they were meant to (a third of an inch, a thirtieth).
constexpr int kFrameDpi = 300;
// px is a double, so the division keeps its fraction; FramePx(100) is a third of kReportDpi.
double FramePx(double px) { return px * kReportDpi / kFrameDpi; }
}  // namespace

// Prints the block that opens a section: a rule, the title, the long date, the project path and a
// second rule, with the indent set again before each of them. It leaves the font at 9 points in
// regular weight, so a section that wants another size must set it.
void PrintHeader(ReportWriter& w, const ReportContext& ctx, const QString& title, int orientation) {
    w.SetOrientation(orientation);
    w.SetLineThickness(FramePx(10));
    w.EndLine();
    w.EndLine();
    w.SetX(FramePx(100));
    w.Rule(w.PageWidth() - FramePx(14), 0);
    w.EndLine();
    w.SetX(FramePx(100));
    w.SetFontSize(14);
    w.SetBold(true);
    w.PrintLine(title);
    w.SetX(FramePx(100));
    w.SetFontSize(9);
    w.SetBold(false);
    w.PrintLine(ctx.locale.toString(ctx.today, QLocale::LongFormat));
    w.SetX(FramePx(100));
    w.PrintLine(ctx.projectPath);
    w.SetX(FramePx(100));
    w.Rule(w.PageWidth() - FramePx(14), 0);
    w.EndLine();
    w.EndLine();
}

// Prints the page number on the last line of the page. With measure set, lineHeight is first
// filled by MeasureLine, which also moves down a line; otherwise the caller's earlier measurement
// is used. On a page 3000 high with a line height of 40 the number's line starts at 2960, and the
// half unit in the test absorbs rounding of the height.
void PrintFooter(ReportWriter& w, int16_t& lineHeight, bool measure) {
    if (measure) lineHeight = MeasureLine(w);
    // When the section filled its page down into the number's line, the number goes to the next page.
    if (w.DrawnBottom() > w.PageHeight() - lineHeight + 0.5) w.NewPage();
    // Position and number are taken after the possible page change, so both belong to the page
    // that receives them.
    w.SetX(static_cast<long>(std::lround(w.PageWidth())) / 2);
    w.SetY(w.PageHeight() - lineHeight);
    w.PrintNumber(w.Page());
    w.EndLine();
}

// ---- overview -------------------------------------------------------------------------------

void PrintOverview(ReportWriter& w, PrintSelection& ps, const ReportContext& ctx) {
    // Headings 0 to 9 serve the project block and 10 to 14 the unit list; PrintUnit later refills
    // 11 to 13 with the same captions.
    auto& h = ps.Headings;
    if (ps.ProjectInfoOption) {
        Recordset sys = Snap(ctx, QStringLiteral("SysData"));
        const bool has = !sys.AtEOF();
        // With no SysData row the labels still print and their values stay empty.
        auto field = [&](const char* name) { return has ? S(sys, QString::fromLatin1(name)) : QString(); };
        const char* const labels[] = {"Project Information", "Project Name:", "Location:", "Last Modified:", "Description:",
                                      "Design By", "Design For", "Name:", "Company:", "Address:"};
        for (int i = 0; i < 10; ++i) h[i] = QString::fromLatin1(labels[i]);

        w.SetFontSize(10);
        // The caption is followed by an empty line, and the underline goes off before that line is
        // ended. Capturing by reference is enough because the table is closed inside this block.
        w.BeginTable([&] {
            HeadingsOn(w, true);
            CellAt(w, 7, h[0]);
            w.EndLine();
            w.SetUnderline(false);
            w.EndLine();
        });
        // Pairs a label's index in Headings with its database field; Location has a null field and
        // prints as a label with nothing beside it.
        const struct {
            int label;
            const char* field;
        } lines[] = {{1, "ProjName"}, {2, nullptr}, {3, "LastModified"}, {4, "Description"}};
        for (const auto& l : lines) {
            Label(w, 7, h[l.label]);
            if (l.field) Value(w, 27, field(l.field));
            w.EndLine();
        }
        // Closing the table here keeps its caption from being repeated over the designer block,
        // which has captions of its own.
        w.EndTable();
        w.EndLine();
        w.EndLine();
        w.BeginTable([&] {
            HeadingsOn(w, true);
            CellAt(w, 7, h[5]);
            CellAt(w, 60, h[6]);
            w.EndLine();
            w.SetUnderline(false);
            w.EndLine();
        });
        Label(w, 7, h[7]);
        Value(w, 27, field("DesignBy"));
        Label(w, 60, h[7]);
        Value(w, 80, field("DesignFor"));
        w.EndLine();
        Label(w, 7, h[8]);
        Value(w, 27, field("CompanyBy"));
        Label(w, 60, h[8]);
        Value(w, 80, field("CompanyFor"));
        w.EndLine();

        // The two address blocks side by side, printed line by line so that each line's cells are
        // cut at the next one; an address ending in a line break gets one more, empty, line.
        auto splitLines = [](const QString& text) {
            QStringList out;
            QString rest = text;
            int cr;
            while ((cr = rest.indexOf(QLatin1Char('\r'))) >= 0) {
                out << rest.left(cr);
                // Steps over the carriage return and the line feed that follows it.
                rest = rest.mid(cr + 2);
            }
            out << rest;
            return out;
        };
        const QStringList left = splitLines(field("AddressBy")), right = splitLines(field("AddressFor"));
        // Both lists hold at least one line, so rows is at least 1. For the line ends after the
        // loop this means: 1 left and 3 right lines give 3 rows and max(5, 1) - 2 = 3 line ends,
        // while 6 left and 1 right lines give max(3, 6) - 5 = 1.
        const qsizetype rows = std::max(left.size(), right.size());
        for (qsizetype i = 0; i < rows; ++i) {
            // Ending the line before a row, not after it, leaves the cursor on the last row, which
            // is where the count below the loop starts from.
            if (i > 0) w.EndLine();
            if (i == 0) Label(w, 7, h[9]);
            if (i < left.size()) Value(w, 27, left[i]);
            if (i == 0) Label(w, 60, h[9]);
            if (i < right.size()) Value(w, 80, right[i]);
        }
        // Printing goes on two lines below the right block's last line, and never above the line
        // below the left block's last.
        for (qsizetype i = std::max(right.size() + 2, left.size()) - (rows - 1); i > 0; --i) w.EndLine();
        w.EndTable();
    }

    // Lists available units with a type. The inner join drops a unit whose type has no Korvans
    // row, so such a unit is absent from this list although PrintUnit can still print it.
    Recordset rs = Snap(ctx, QStringLiteral("SELECT DISTINCTROW Units.*, Korvans.Catalog FROM Korvans INNER JOIN Units ON "
                                           "Korvans.ID = Units.Type WHERE Units.Available = -1 AND Units.Type <> 0 ORDER BY Units.ID"));
    const auto units = UnitsById(ctx);
    const char* const heads[] = {"Control Unit Information", "Model", "Address", "Name", "Talks To"};
    for (int i = 0; i < 5; ++i) h[10 + i] = QString::fromLatin1(heads[i]);
    w.SetFontSize(10);
    w.BeginKeep();
    HeadingsOn(w, true);
    CellAt(w, 7, h[10]);
    w.EndLine();
    // Measured in the section's 10 point font for the footer, which is then called without
    // measuring. The line end it makes also leaves the gap below the caption.
    ps.LineHeight = MeasureLine(w);
    w.EndKeep();
    BeginHeadedTable(w, {{7, h[11]}, {22, h[12]}, {37, h[13]}, {67, h[14]}});
    for (; !rs.AtEOF(); rs.MoveNext()) {
        Value(w, 7, S(rs, QStringLiteral("Catalog")));
        Value(w, 22, QStringLiteral("A") + S(rs, QStringLiteral("Address")));
        Value(w, 37, S(rs, QStringLiteral("Name")));
        // Moves to the last column in regular weight, which also ends the name there; the list of
        // units is then added with w.Print.
        Value(w, 67, QString());
        const int type = I(rs, QStringLiteral("Type"));
        // The hundreds of the type separate the unit families: 8524 gives 85, divisible by 5, and
        // gets a talk list, while 824 gives 8 and gets none. PrintUnit applies the same test
        // before it prints any programming.
        if ((type / 100) % 5 == 0) {
            ps.TalksToText = TalksTo(rs, units, I(rs, QStringLiteral("ID")));
            w.Print(ps.TalksToText);
            w.EndLine();
        }
    }
    w.EndTable();
    PrintFooter(w, ps.LineHeight, false);
}

// ---- control unit ---------------------------------------------------------------------------

std::vector<ZonePlace> PlaceZones(const std::vector<int>& zones, int zoneCount, long long* steps) {
    std::vector<ZonePlace> places;
    places.reserve(zones.size());
    // Per group: a taken line -> a line at or after the next free one.
    std::map<int, std::unordered_map<int, int>> next;
    std::vector<int> walked;
    int g = 0, line = 0;
    for (const int z : zones) {
        std::unordered_map<int, int>& taken = next[g];
        int at = line;
        walked.clear();
        // Finds a free line at or below the wanted one by following the stored jumps, so that two
        // zones cannot share a place. When steps is given, it counts the jumps.
        for (auto it = taken.find(at); it != taken.end(); it = taken.find(at)) {
            walked.push_back(at);
            at = it->second;
            if (steps) ++*steps;
        }
        for (const int w : walked) taken[w] = at;  // the next walk from any of them starts here
        taken[at] = at + 1;
        places.push_back({at, g});
        static const int offsets[] = {0, 40, 80, 0};
        // Sets the group for the zone that follows z. The test for z below 0 is needed because a
        // negative quotient would index before the array; numbers from 32 up fall back to the
        // first group.
        g = z >= 0 && z / 8 <= 3 ? offsets[z / 8] : 0;
        line = z % 8 == 0 && z != zoneCount ? 0 : line + 1;
    }
    return places;
}

// Prints one control unit: its data line, then the zone list, then one or two scene tables with a
// column per zone. It returns early, still printing the footer, for a type without programming and
// for a unit without zones.
void PrintUnit(ReportWriter& w, PrintSelection& ps, const ReportContext& ctx, int unitId) {
    auto& h = ps.Headings;
    h[11] = QStringLiteral("Model");
    h[12] = QStringLiteral("Address");
    h[13] = QStringLiteral("Name");
    h[15] = QStringLiteral("Temporary Mode");
    h[16] = QStringLiteral("PLL Mode");
    h[17] = QStringLiteral("Zones");
    h[18] = QStringLiteral("Scene");
    h[19] = QStringLiteral("Fade");
    const QString id = QString::number(unitId);
    Recordset unit = Snap(ctx, QStringLiteral("SELECT DISTINCTROW Units.*, Korvans.Catalog FROM Korvans INNER JOIN Units ON "
                                             "Korvans.ID = Units.Type WHERE Units.ID = ") + id);
    bool hasCatalog = !unit.AtEOF();
    // hasCatalog keeps the result of the first query, because this one does not join Korvans and
    // the model cell must then stay empty.
    if (!hasCatalog) unit = Snap(ctx, QStringLiteral("SELECT * FROM Units WHERE ID = ") + id);  // model not in the catalog
    const bool has = !unit.AtEOF();
    // The type also steers the layout further down: with 8524, the 85 selects the load type
    // wording and the 24 is the number of zones.
    const int type = has ? I(unit, QStringLiteral("Type")) : 0;

    w.SetFontSize(10);
    BeginHeadedTable(w, {{7, h[11]}, {22, h[12]}, {37, h[13]}, {67, h[15]}, {87, h[16]}});
    Value(w, 7, hasCatalog ? S(unit, QStringLiteral("Catalog")) : QString());
    Value(w, 22, QStringLiteral("A") + (has ? S(unit, QStringLiteral("Address")) : QString()));
    Value(w, 37, has ? S(unit, QStringLiteral("Name")) : QString());

    if ((type / 100) % 5 != 0) {
        // The name ends where "Temporary Mode" starts, as on a programmable unit's line.
        w.Column(67);
        w.EndLine();
        w.EndTable();
        w.PrintLine(QStringLiteral(" No programming information available."));
        w.PrintLine(QStringLiteral("Please check the unit locally for programming inforamtion."));
        // This branch returns before the measurement made for programmable units, so it takes its
        // own for the footer.
        ps.LineHeight = MeasureLine(w);
        PrintFooter(w, ps.LineHeight, false);
        return;
    }

    static const char* const modes[] = {"Sd", "Sb", "Sn", "4S", "bd"};
    // Codes 0 to 4 select a short mode text; a code beyond them prints an empty cell.
    const int mode = has ? I(unit, QStringLiteral("ZoneOverride")) : 0;
    const int pll = has ? I(unit, QStringLiteral("PLL")) : 0;
    Value(w, 67, mode >= 0 && mode <= 4 ? QString::fromLatin1(modes[mode]) : QString());
    Value(w, 87, pll == 0 ? QStringLiteral("generator") : pll == 1 ? QStringLiteral("phase lock") : QString());
    w.EndLine();
    w.EndTable();
    // Measured before the zones are read, since both the early return below and the end of the
    // routine pass it to the footer.
    ps.LineHeight = MeasureLine(w);
    BeginHeadedTable(w, {{7, h[17]}});

    Recordset zones = Snap(ctx, QStringLiteral("SELECT * FROM Zones WHERE UnitID = ") + id + QStringLiteral(" ORDER BY Zone"));
    if (zones.AtEOF()) {
        w.PrintLine(QStringLiteral("No Zone information available"));
        w.EndTable();
        w.EndLine();
        PrintFooter(w, ps.LineHeight, false);
        return;
    }
    struct LoadTypeText {
        QString print, qxn;
    };
    QHash<int, LoadTypeText> loadTypes;
    {
        Recordset lt = Snap(ctx, QStringLiteral("LoadTypes"));
        for (; !lt.AtEOF(); lt.MoveNext()) {
            const int v = I(lt, QStringLiteral("SetValue"));
            // The first row for a SetValue wins. Both wordings are kept, as the unit's type
            // chooses between them below.
            if (!loadTypes.contains(v))
                loadTypes.insert(v, {S(lt, QStringLiteral("PrintDescription")), S(lt, QStringLiteral("QXNPrintDescription"))});
        }
    }
    const int zoneCount = type % 100;
    // Zones stand in groups of eight side by side (zones 1 to 8 at columns 7, 14 and 32, 9 to 16
    // at 47, 54 and 72, 17 to 24 at 87, 94 and 112): each zone's line and group are laid out
    // first, then the list prints line by line, so a cell is cut where the next group starts and
    // what follows starts below the longest group.
    struct ZoneCell {
        int zone;
        QString name, loadType;
    };
    std::vector<ZoneCell> cells;
    std::vector<int> numbers;
    for (; !zones.AtEOF(); zones.MoveNext()) {
        const int lt = I(zones, QStringLiteral("LoadType"));
        QString ltText;
        const auto it = loadTypes.constFind(lt);
        // A load type that is not in the table still shows its number, for example "7: " followed
        // by the unknown text.
        if (it == loadTypes.cend())
            ltText = QString::number(lt) + QStringLiteral(": ") + RS(1021, "Unknown load type");
        else
            ltText = type / 100 == 85 ? it->qxn : it->print;
        const int z = I(zones, QStringLiteral("Zone"));
        // numbers and cells grow together, so places[i] belongs to cells[i] further down.
        numbers.push_back(z);
        cells.push_back({z, S(zones, QStringLiteral("Name")), ltText});
    }
    const std::vector<ZonePlace> places = PlaceZones(numbers, zoneCount);
    // Sorted by line and then by offset, so printing runs down the page and from left to right.
    // PlaceZones gives no two zones the same line and group, so no cell replaces another.
    std::map<int, std::map<int, ZoneCell>> zoneLines;  // line -> group offset -> cell
    for (size_t i = 0; i < cells.size(); ++i) zoneLines[places[i].line][places[i].group] = std::move(cells[i]);
    for (const auto& [index, cells] : zoneLines) {
        for (const auto& [offset, cell] : cells) {
            w.Column(offset + 7);
            w.PrintNumber(cell.zone);
            CellAt(w, offset + 14, cell.name);
            CellAt(w, offset + 32, cell.loadType);
        }
        w.EndLine();
    }
    w.EndTable();
    w.EndLine();

    // A scene table: the preset cells are read first, so that each scene's row prints whole on one
    // line, and on one page when the table runs over a page break (under its heading again).
    auto table = [&](int firstZone, int lastZone, const QString& presetSql) {
        // Zone numbers and preset values share the column rule 6 * (z - firstZone + 1) + 37: zone
        // 1 of the first table and zone 13 of the second both stand at column 43, and zone 12 at
        // 109. A change to one place must be made in the other.
        w.BeginTable([&w, &h, firstZone, lastZone] {
            HeadingsOn(w, true);
            CellAt(w, 7, h[18]);
            CellAt(w, 16, h[13]);
            CellAt(w, 37, h[19]);
            for (int z = firstZone; z <= lastZone; ++z) {
                w.Column(6 * (z - firstZone + 1) + 37);
                w.PrintNumber(z);
            }
            w.EndLine();
            HeadingsOn(w, false);
        });
        std::map<int, std::map<int, QString>> cells;  // scene -> zone -> text
        Recordset presets = Snap(ctx, presetSql);
        for (; !presets.AtEOF(); presets.MoveNext()) {
            const int zone = I(presets, QStringLiteral("Zone"));
            if (zone < firstZone || zone > lastZone) continue;  // no heading, no column
            // emplace keeps the first text found for a zone of a scene and ignores later ones.
            cells[I(presets, QStringLiteral("Scene"))].emplace(
                zone, ZoneValueTextForPrint(I(presets, QStringLiteral("LoadType")), I(presets, QStringLiteral("Intensity"))));
        }
        // The rows come from Scenes itself and not from the preset query, so a scene without
        // presets still prints its name and fade.
        Recordset scenes = Snap(ctx, QStringLiteral("SELECT * FROM Scenes WHERE UnitID = ") + id + QStringLiteral(" ORDER BY Scene"));
        for (; !scenes.AtEOF(); scenes.MoveNext()) {
            const int scene = I(scenes, QStringLiteral("Scene"));
            ValueNumber(w, 7, scene);
            Value(w, 16, S(scenes, QStringLiteral("Name")));
            Value(w, 37, FadeText(I(scenes, QStringLiteral("Fade"))));
            // The cells stand on the scene's first row only.
            const auto row = cells.find(scene);
            if (row != cells.end()) {
                for (const auto& [zone, text] : row->second) Value(w, 6 * (zone - firstZone + 1) + 37, text);
                // Taking the cells out of the map means that a second row with the same scene
                // number prints without them.
                cells.erase(row);
            }
            w.EndLine();
        }
        w.EndTable();
    };
    // The text stops right before the unit ID; the calls below append the ID, the zone range and
    // the order.
    const QString presetSql = QStringLiteral(
        "SELECT Scene, Scenes.Name, Fade, Zone, Intensity, LoadType FROM Zones INNER JOIN (Scenes INNER JOIN Presets ON "
        "Scenes.ID = Presets.SceneID) ON Zones.ID = Presets.ZoneID WHERE Scenes.UnitID = ");
    // An 8-zone unit gets one table for zones 1 to 8; a 24-zone unit gets 1 to 12 here and 13 to
    // 24 in the second table.
    table(1, std::min(zoneCount, 12), presetSql + id + QStringLiteral(" AND Zone <=12 ORDER BY Zone,Scene"));
    w.EndLine();
    if (zoneCount > 12) table(13, zoneCount, presetSql + id + QStringLiteral(" AND Zone >12 ORDER BY Zone,Scene"));
    PrintFooter(w, ps.LineHeight, false);
}

// ---- accessory ------------------------------------------------------------------------------

void PrintAccessory(ReportWriter& w, PrintSelection& ps, const ReportContext& ctx, int address) {
    // The accessory is printed as one block: picture, heading line, main line and the list of its
    // buttons. No page number is printed, because several blocks can share a page and RunPrint
    // adds the footer after the last one.
    auto& h = ps.Headings;
    const QString addr = QString::number(address);
    Recordset acc = Snap(ctx, QStringLiteral("SELECT * FROM Accessories  WHERE Address = ") + addr);
    const bool hasAcc = !acc.AtEOF();
    const int type = hasAcc ? I(acc, QStringLiteral("Type")) : 0;
    const int function = hasAcc ? I(acc, QStringLiteral("Function")) : 0;
    // Addresses above 16 take their model from Interfaces, the others from Remotes, so the same
    // type number can mean different models.
    Recordset model = Snap(ctx, (address > 16 ? QStringLiteral("SELECT * FROM Interfaces WHERE ID = ")
                                              : QStringLiteral("SELECT * FROM Remotes WHERE ID = ")) +
                                    QString::number(type));
    const bool hasModel = !model.AtEOF();
    const QString fn = vb::NzStr(ctx.db.Lookup(QStringLiteral("SELECT Function FROM Functions WHERE ID = ") + QString::number(function)));
    const auto units = UnitsById(ctx);

    h[57] = QStringLiteral("Model");
    h[58] = address > 16 ? QStringLiteral("Controller Address") : QStringLiteral("Address");
    h[59] = QStringLiteral("Function");
    h[60] = QStringLiteral("Name");
    // This caption comes from the model's row, so the heading over the button list can differ from
    // one accessory to the next.
    h[61] = hasModel ? S(model, QStringLiteral("CaptionDisplay")) : QString();
    h[62] = QStringLiteral("Talks To");

    // The model's picture at the right edge of the printable area, level with the block's heading
    // line: beside the function, clear of every text of the block (the widest function of the
    // catalog ends well before it). The picture and the heading line go to the next page with the
    // main line.
    w.BeginKeep();
    // The strip holds 32 pictures of equal width: in a strip 1600 pixels wide a cell is 50 wide,
    // and picture 3 starts at 150. The -1 used for a missing model fails the range test, so the
    // picture is skipped.
    const int cell = hasModel ? I(model, QStringLiteral("Picture")) : -1;
    if (cell >= 0 && cell < 32 && !ctx.modelStrip.isNull()) {
        const int cw = ctx.modelStrip.width() / 32;
        const QImage picture = ctx.modelStrip.copy(cell * cw, 0, cw, ctx.modelStrip.height());
        // The lower bound of 0 keeps a picture wider than the page from starting left of it.
        w.SetX(std::max(0.0, w.PageWidth() - ReportWriter::PictureSize(picture).width()));
        w.Picture(picture);
        w.SetX(0);  // the heading line starts level with the picture's top
        if (ctx.modelPictureShown) ctx.modelPictureShown(picture);
    }

    w.SetFontSize(10);
    HeadingsOn(w, true);
    CellAt(w, 7, h[60]);
    CellAt(w, 32, h[57]);
    CellAt(w, 52, h[58]);
    CellAt(w, 77, h[59]);
    w.EndLine();
    HeadingsOn(w, false);
    w.EndKeep();
    CellAt(w, 7, hasAcc ? S(acc, QStringLiteral("Name")) : QString());
    CellAt(w, 32, hasModel ? S(model, QStringLiteral("Catalog")) : QString());
    w.Column(54);
    // Addresses above 16 are shown counted from 1 again: 20 prints as 4.
    w.PrintNumber(address > 16 ? address - 16 : address);
    CellAt(w, 77, fn);
    w.EndLine();
    w.EndLine();

    Recordset buttons = Snap(ctx, QStringLiteral("SELECT * FROM Buttons WHERE AccessoryID = ") + addr + QStringLiteral(" ORDER BY Button"));
    // Holds group labels by number, the first row winning when a number repeats. Whether the
    // function has groups decides below if a Button value is looked up as a group or printed as a
    // button.
    std::map<int, QString> groups;
    bool hasGroups = false;
    {
        Recordset g = Snap(ctx, QStringLiteral("SELECT * FROM BtnGroupDisplay WHERE FunctionID = ") + QString::number(function) +
                                    QStringLiteral(" ORDER BY GroupNum"));
        for (; !g.AtEOF(); g.MoveNext()) {
            hasGroups = true;
            const int n = I(g, QStringLiteral("GroupNum"));
            if (!groups.count(n)) groups[n] = S(g, QStringLiteral("Display"));
        }
    }
    if (!buttons.AtEOF()) {
        BeginHeadedTable(w, {{52, h[61]}, {77, h[62]}});
        for (; !buttons.AtEOF(); buttons.MoveNext()) {
            ps.TalksToText = TalksTo(buttons, units, 0);
            const int button = I(buttons, QStringLiteral("Button"));
            w.Column(54);
            if (!hasGroups) {
                // -1 prints as ALL in this branch alone; when the function has groups, a number
                // without a label is printed as it is.
                if (button == -1)
                    w.Print(QStringLiteral("ALL"));
                else
                    w.PrintNumber(button);
            } else {
                // The group's label stands on a line of its own, above its list and kept with it.
                w.BeginKeep();
                const auto it = groups.find(button);
                if (it != groups.end())
                    w.Print(it->second);
                else
                    w.PrintNumber(button);
                w.EndLine();
                w.EndKeep();
            }
            CellAt(w, 77, ps.TalksToText);
            w.EndLine();
        }
        w.EndTable();
    }
    // These line ends set the block apart from the next accessory's, as no new page is started
    // between them.
    w.EndLine();
    w.EndLine();
    w.EndLine();
}

// ---- power panels ---------------------------------------------------------------------------

void PrintPanels(ReportWriter& w, PrintSelection& ps, const ReportContext& ctx) {
    // The circuits are printed grouped by panel. The rows arrive sorted by panel, so a change of
    // number closes one table and opens the next.
    auto& h = ps.Headings;
    h[50] = QStringLiteral("Address");
    h[52] = QStringLiteral("Control Unit");
    h[53] = QStringLiteral("Zone");
    h[54] = QStringLiteral("Load Type");
    h[55] = QStringLiteral("Panel Assignment");
    h[64] = QStringLiteral("Circuit #");
    h[65] = QStringLiteral("Circuit Name");
    h[67] = QStringLiteral("Name");

    Recordset rs = Snap(ctx, QStringLiteral("SELECT DISTINCTROW Panels.*, Dimmers.* FROM (Panels INNER JOIN Dimmers ON "
                                           "Panels.Address = Dimmers.Panel)  ORDER BY Panel, Dimmer"));
    struct UnitZone {
        QString address;
        int zone;
    };
    // Maps a unit ID and zone ID, the pair a circuit row carries as UnitID and ZoneID, to the
    // unit's address and the zone's number.
    std::map<std::pair<int, int>, UnitZone> unitZones;
    {
        Recordset uz = Snap(ctx, QStringLiteral("SELECT DISTINCTROW Units.Address, Zones.Zone, Units.ID, Zones.ID FROM Units "
                                               "left JOIN Zones ON Units.ID = Zones.UnitID"));
        for (; !uz.AtEOF(); uz.MoveNext()) {
            // Read by position because the result has two columns called ID, Units.ID at 2 and
            // Zones.ID at 3. The left join gives a unit without zones a null zone ID, and such a
            // row is skipped.
            const QVariant zoneId = uz.Fields(3).Value();
            if (vb::IsNull(zoneId)) continue;
            const auto key = std::make_pair(vb::NzInt(uz.Fields(2).Value()), vb::NzInt(zoneId));
            if (!unitZones.count(key)) unitZones[key] = {vb::NzStr(uz.Fields(0).Value()), vb::NzInt(uz.Fields(1).Value())};
        }
    }
    QHash<int, QString> abbrevs;
    {
        Recordset lt = Snap(ctx, QStringLiteral("CSLoadType"));
        for (; !lt.AtEOF(); lt.MoveNext()) {
            const int n = I(lt, QStringLiteral("LoadTypeNumber"));
            if (!abbrevs.contains(n)) abbrevs.insert(n, S(lt, QStringLiteral("Abbrev")));
        }
    }

    w.SetFontSize(10);
    if (rs.AtEOF()) {
        CellAt(w, 7, QStringLiteral("No Power Panel Programming"));
        w.EndLine();
    }
    // 0 stands for no panel printed yet, so the first panel's heading is not preceded by the
    // closing of a table.
    int panel = 0;
    for (; !rs.AtEOF(); rs.MoveNext()) {
        const int p = I(rs, QStringLiteral("Panel"));
        if (p != panel) {
            if (panel != 0) {
                // The old table is closed before the gap and the next heading, so that a page
                // break there does not repeat the old panel's captions.
                w.EndTable();
                w.EndLine();
                w.EndLine();
                w.EndLine();
            }
            panel = p;
            // The panel's heading, its line and the circuits' heading stay with the first circuit;
            // the circuits' heading stands again on every page the list goes on to.
            w.BeginKeep();
            HeadingsOn(w, true);
            CellAt(w, 7, h[50]);
            CellAt(w, 19, h[67]);
            w.EndLine();
            HeadingsOn(w, false);
            w.Column(10);
            w.PrintNumber(p);
            CellAt(w, 19, S(rs, QStringLiteral("PanelName")));
            w.EndLine();
            w.EndLine();
            w.EndKeep();
            // The callback reads Headings by reference at page breaks, so these entries must not
            // change while the table is open. The caption Circuit # appears twice: at column 7 for
            // the dimmer, told apart by the line above it, and at 19 for the circuit number.
            w.BeginTable([&] {
                HeadingsOn(w, true);
                CellAt(w, 7, QStringLiteral("VELMAR"));
                w.EndLine();
                CellAt(w, 7, h[64]);
                CellAt(w, 19, h[64]);
                CellAt(w, 32, h[65]);
                CellAt(w, 47, h[52]);
                CellAt(w, 62, h[53]);
                CellAt(w, 72, h[54]);
                CellAt(w, 94, h[55]);
                w.EndLine();
                HeadingsOn(w, false);
            });
        }
        w.Column(10);
        w.PrintNumber(I(rs, QStringLiteral("Dimmer")));
        CellAt(w, 19, S(rs, QStringLiteral("CircuitNumber")));
        CellAt(w, 32, S(rs, QStringLiteral("CircuitName")));
        const int unitId = I(rs, QStringLiteral("UnitID"));
        // A circuit whose unit and zone are not in the map shows dashes in both columns and gets
        // no panel assignment.
        const auto uz = unitZones.find({unitId, I(rs, QStringLiteral("ZoneID"))});
        const bool found = uz != unitZones.end();
        CellAt(w, 47, found ? QStringLiteral("A") + uz->second.address : QStringLiteral("---"));
        w.Column(62);
        if (found)
            w.PrintNumber(uz->second.zone);
        else
            w.Print(QStringLiteral("---"));
        const int lt = I(rs, QStringLiteral("LoadType"));
        const auto ab = abbrevs.constFind(lt);
        CellAt(w, 72, ab != abbrevs.cend() ? *ab : QString::number(lt) + QStringLiteral(": ") + RS(1021, "Unknown load type"));
        w.Column(94);
        if (found) {
            // Zones are counted in steps of eight, a step moving on to the next unit number: unit
            // 3 with zone 10 gives 3 + 9 / 8 = 4 and 9 % 8 + 1 = 2, printed as A4 2, while zone 8
            // stays at A3 8. The count starts from the unit's ID, not from the address shown at
            // column 47.
            const int z = uz->second.zone;
            w.PrintLine(QStringLiteral("A") + QString::number(unitId + (z - 1) / 8) + QStringLiteral(" ") +
                        QString::number((z - 1) % 8 + 1));
        }
        panel = p;
    }
    w.EndTable();
    PrintFooter(w, ps.LineHeight);
}

// ---- calendar and location ------------------------------------------------------------------

void PrintCalendar(ReportWriter& w, PrintSelection& ps, const ReportContext& ctx) {
    auto& h = ps.Headings;
    h[20] = QStringLiteral("Schedule");
    h[24] = QStringLiteral("Date");
    // The join supplies the schedule's name, and it leaves out an exception whose schedule number
    // has no Schedules row.
    Recordset rs = Snap(ctx, QStringLiteral("SELECT * FROM Calendars INNER JOIN Schedules ON Calendars.Schedule = "
                                           "Schedules.Index ORDER BY Month,Day"));
    w.SetFontSize(10);
    BeginHeadedTable(w, {{7, h[24]}, {32, h[20]}});
    // An empty list still prints under its heading, with this text in place of rows.
    if (rs.AtEOF()) {
        CellAt(w, 7, QStringLiteral("No Calendar Exceptions"));
        w.EndLine();
    }
    for (; !rs.AtEOF(); rs.MoveNext()) {
        CellAt(w, 7, MonthName(ctx.locale, I(rs, QStringLiteral("Month"))) + QStringLiteral(" ") + QString::number(I(rs, QStringLiteral("Day"))));
        CellAt(w, 32, S(rs, QStringLiteral("Name")));
        w.EndLine();
    }
    w.EndTable();
    PrintFooter(w, ps.LineHeight);
}

// Combines two databases: the project's own Cities table holds the chosen city's IDs, its
// coordinates and the daylight savings rule, and the separate cities database turns the IDs into
// names.
void PrintLocation(ReportWriter& w, PrintSelection& ps, const ReportContext& ctx) {
    jet::Database cities = ProjectWorkspace().OpenDatabase(ctx.citiesPath, false, true);
    auto& h = ps.Headings;
    const char* const heads[] = {"System Location", "Latitude", "Longitude", "Time Zone", "Month", "Day of Month",
                                 "Day of Week", "Time", "Starting", "Ending", "Daylight Savings Correction"};
    // Fills headings 39 to 49. Of these, 43 to 46 caption the columns of a changeover rule, and 47
    // and 48 are the titles of its start and end.
    for (int i = 0; i < 11; ++i) h[39 + i] = QString::fromLatin1(heads[i]);
    Recordset own = Snap(ctx, QStringLiteral("Cities"));
    const bool has = !own.AtEOF();
    // Without a row the fields read as 0, so the page looks up city 0, shows coordinates without a
    // hemisphere and reports no correction.
    auto f = [&](const char* name) { return has ? I(own, QString::fromLatin1(name)) : 0; };

    w.SetFontSize(10);
    w.BeginKeep();
    HeadingsOn(w, true);
    CellAt(w, 7, h[39]);
    CellAt(w, 50, h[40]);
    CellAt(w, 65, h[41]);
    CellAt(w, 80, h[42]);
    w.EndLine();
    HeadingsOn(w, false);
    w.EndKeep();

    QString place;
    const int cityId = f("ID");
    // City 0 is looked up on its own, without the country and state joins that the other cities go
    // through.
    if (cityId == 0) {
        place = vb::NzStr(cities.Lookup(QStringLiteral("SELECT City FROM Cities WHERE ID = 0")));
    } else {
        Recordset c = cities.OpenRecordset(
            QStringLiteral("SELECT Country.Name, State.Name, Cities.City, Timezones.Name FROM Country INNER JOIN (State INNER "
                           "JOIN (TimeZones INNER JOIN Cities ON TimeZones.ID = Cities.TimezoneID) ON State.ID = "
                           "Cities.StateID) ON Country.ID = Cities.CountryID WHERE Cities.ID = ") +
                QString::number(cityId),
            jet::dbOpenSnapshot, jet::dbReadOnly);
        if (!c.AtEOF()) {
            // Three columns of the result are called Name, so the fields are read by position.
            const QString country = vb::NzStr(c.Fields(0).Value()), state = vb::NzStr(c.Fields(1).Value()),
                          city = vb::NzStr(c.Fields(2).Value());
            // A StateID of 0 leaves the state out, giving city and country alone.
            place = f("StateID") == 0 ? city + QStringLiteral(", ") + country
                                      : city + QStringLiteral(", ") + state + QStringLiteral(", ") + country;
        }
    }
    CellAt(w, 7, place);
    CellAt(w, 50, FormatLatitude(f("Latitude"), ctx.locale));
    CellAt(w, 65, FormatLongitude(f("Longitude"), ctx.locale));
    CellAt(w, 80, vb::NzStr(cities.Lookup(QStringLiteral("SELECT Name FROM Timezones WHERE ID = ") + QString::number(f("TimezoneID")))));
    w.EndLine();
    w.EndLine();
    // Each heading stays with the first line it stands over.
    w.BeginKeep();
    HeadingsOn(w, true);
    CellAt(w, 7, h[49]);
    w.EndLine();
    // A time difference of 0 means that no correction is programmed, so the start and end rules
    // are not printed.
    if (f("DLS_DeltaTime") == 0) {
        w.EndKeep();
        HeadingsOn(w, false);
        w.PrintLine(QStringLiteral("There is no daylight savings correction programmed for this location."));
    } else {
        // Prints one changeover from the four fields named. The MonthDay field holds a week
        // ordinal and not a date: month 3, ordinal -1 and weekday 1 read as March, Last and Sunday
        // in an English locale.
        auto rule = [&](const QString& title, const char* month, const char* week, const char* day, const char* time) {
            w.BeginKeep();
            w.EndLine();
            HeadingsOn(w, true);
            CellAt(w, 12, title);
            w.EndLine();
            CellAt(w, 17, h[43]);
            CellAt(w, 30, h[44]);
            CellAt(w, 50, h[45]);
            CellAt(w, 70, h[46]);
            w.EndLine();
            HeadingsOn(w, false);
            w.EndKeep();
            CellAt(w, 17, MonthName(ctx.locale, f(month)));
            CellAt(w, 30, WeekOrdinalText(f(week)));
            CellAt(w, 50, WeekdayName(ctx.locale, f(day)));
            CellAt(w, 70, FormatTimeOfDay(f(time), ctx.timeStyle));
            w.EndLine();
        };
        rule(h[47], "DLS_StartMonth", "DLS_StartMonthDay", "DLS_StartWeekDay", "DLS_StartTime");
        rule(h[48], "DLS_EndMonth", "DLS_EndMonthDay", "DLS_EndWeekDay", "DLS_EndTime");
    }
    PrintFooter(w, ps.LineHeight);
}

// ---- time-clock events ----------------------------------------------------------------------

void PrintEvents(ReportWriter& w, PrintSelection& ps, const ReportContext& ctx) {
    auto& h = ps.Headings;
    h[20] = QStringLiteral("Schedule");
    h[21] = QStringLiteral("Time");
    h[22] = QStringLiteral("Action");
    h[23] = QStringLiteral("Korvan Units");
    h[69] = QStringLiteral("After Hour Mode");
    h[70] = QStringLiteral("After Hour Mode Enabled:");
    h[71] = QStringLiteral("After Hour Mode Scene:");
    h[72] = QStringLiteral("After Hour Mode Timeout Time:");

    Recordset t24 = Snap(ctx, QStringLiteral("Select T24ModeEnabled, T24ModeScene, T24ModeTimer From SysData"));
    // The after-hours block is left out when SysData has no row; the event list below prints
    // either way.
    if (!t24.AtEOF()) {
        w.BeginTable([&] {
            HeadingsOn(w, true);
            CellAt(w, 7, h[69]);
            w.SetUnderline(false);
            w.EndLine();
        });
        // Prints a bold caption and leaves the cursor at column 47 in regular weight, ready for
        // the value.
        auto label = [&](const QString& text) {
            w.SetBold(true);
            CellAt(w, 7, text);
            w.Column(47);
            w.SetBold(false);
        };
        const bool enabled = vb::NzInt(V(t24, QStringLiteral("T24ModeEnabled"))) != 0;
        label(h[70]);
        w.Print(enabled ? QStringLiteral("Yes") : QStringLiteral("No"));
        if (enabled) {
            label(h[71]);
            // Kept as a QVariant because null and 0 differ here: null prints None, 0 prints Scene
            // OFF, and 1 to 16 print the scene number.
            const QVariant scene = V(t24, QStringLiteral("T24ModeScene"));
            if (vb::IsNull(scene)) {
                w.PrintLine(QStringLiteral("None"));
            } else {
                const int s = vb::NzInt(scene);
                if (s == 0)
                    w.Print(QStringLiteral("Scene OFF"));
                else if (s >= 1 && s <= 16)
                    w.Print(QStringLiteral("Scene ") + QString::number(s));
                else
                    w.PrintLine(QStringLiteral("Invalid Scene"));
            }
            label(h[72]);
            // Null and 0 are told apart again, and 0 has its own text because
            // AfterHoursTimeoutText would return blanks alone.
            const QVariant timer = V(t24, QStringLiteral("T24ModeTimer"));
            if (vb::IsNull(timer))
                w.PrintLine(QStringLiteral("None"));
            else if (vb::NzInt(timer) == 0)
                w.PrintLine(QStringLiteral("0 Minutes"));
            else
                w.Print(AfterHoursTimeoutText(vb::NzInt(timer)));
        }
        w.EndLine();
        w.EndTable();
        w.EndLine();
        w.EndLine();
    }

    // Index is qualified in the ordering because both tables have a column of that name; it
    // settles the order of events equal in schedule, type and time.
    Recordset rs = Snap(ctx, QStringLiteral("SELECT * FROM Events INNER JOIN Schedules ON Events.Schedule = Schedules.Index "
                                           "ORDER BY Schedule,Type,Time,Events.[Index]"));
    w.SetFontSize(10);
    BeginHeadedTable(w, {{7, h[20]}, {22, h[21]}, {37, h[22]}, {75, h[23]}});
    if (rs.AtEOF()) {
        CellAt(w, 7, QStringLiteral("No Horarium Events Scheduled"));
        w.EndLine();
    }
    int previous = 0;
    for (; !rs.AtEOF(); rs.MoveNext()) {
        const int schedule = I(rs, QStringLiteral("Schedule"));
        const int type = I(rs, QStringLiteral("Type"));
        const int time = I(rs, QStringLiteral("Time"));
        const int command = I(rs, QStringLiteral("CommandID"));
        // The rows are sorted by schedule, so the name is printed when the number changes:
        // schedules 1, 1, 2 show a name on the first and third rows.
        CellAt(w, 7, schedule != previous ? S(rs, QStringLiteral("Name")) : QString());
        // Type 0 is a plain clock time; for other types FormatAstroTime needs the type together
        // with the stored value.
        CellAt(w, 22, type == 0 ? FormatTimeOfDay(time, ctx.timeStyle) : FormatAstroTime(time, type, ctx.timeStyle));
        CellAt(w, 37, GetCommandName(command));
        CellAt(w, 75, UnitsTextOf(I(rs, QStringLiteral("DeviceID")), command));
        w.EndLine();
        previous = schedule;
    }
    w.EndTable();
    PrintFooter(w, ps.LineHeight);
}

// ---- week map, super sequence, wallstation control ------------------------------------------

void PrintWeekmap(ReportWriter& w, PrintSelection& ps, const ReportContext& ctx) {
    auto& h = ps.Headings;
    h[20] = QStringLiteral("Schedule");
    h[25] = QStringLiteral("Day of Week");
    Recordset rs = Snap(ctx, QStringLiteral("Weekmap"));
    w.SetFontSize(10);
    BeginHeadedTable(w, {{7, h[25]}, {32, h[20]}});
    // These are column names of the Weekmap table and must not be translated; the day names on
    // paper come from the locale through WeekdayName.
    const char* const days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    for (int d = 0; d < 7; ++d) {
        CellAt(w, 7, WeekdayName(ctx.locale, d + 1));
        // One row holds the whole week. A null day becomes -1 and prints empty, whereas a stored 0
        // prints Suspend. With no row the seven days are still listed, with empty schedules.
        CellAt(w, 32, rs.AtEOF() ? QString() : ScheduleText(vb::IsNull(V(rs, QString::fromLatin1(days[d]))) ? -1 : I(rs, QString::fromLatin1(days[d]))));
        w.EndLine();
    }
    w.EndTable();
    PrintFooter(w, ps.LineHeight);
}

// Prints the steps of the sequence and, above them, whether it stops or loops. One table holds
// both: the row for event 61 carries the mode in its Scene field and is therefore excluded from
// the steps.
void PrintSuperSequence(ReportWriter& w, PrintSelection& ps, const ReportContext& ctx) {
    auto& h = ps.Headings;
    h[23] = QStringLiteral("Korvan Units");
    h[26] = QStringLiteral("Step");
    h[27] = QStringLiteral("Scene To Select");
    h[28] = QStringLiteral("Hold Time");
    const int mode = vb::NzInt(ctx.db.Lookup(QStringLiteral("SELECT Scene FROM SuperSequence WHERE Event = 61")));
    // 238 is the stored code for running once; other values print as looping. The line comes
    // before the font size is set, so after PrintHeader it appears in 9 points.
    CellAt(w, 7, mode == 238 ? QStringLiteral("Run Sequence Once and Stop") : QStringLiteral("Run Sequence and Loop"));
    w.EndLine();
    w.EndLine();
    w.SetFontSize(10);
    BeginHeadedTable(w, {{7, h[26]}, {14, h[27]}, {37, h[23]}, {77, h[28]}});
    // A row counts as a step when its scene is not null and below 17; other rows are filtered out
    // here.
    Recordset rs = Snap(ctx, QStringLiteral("SELECT * FROM SuperSequence WHERE Scene IS NOT NULL AND Scene < 17 AND Event <> 61 "
                                           "ORDER BY Event"));
    if (rs.AtEOF()) {
        CellAt(w, 7, QStringLiteral("No Super Sequence Programmed"));
        w.EndLine();
    }
    for (; !rs.AtEOF(); rs.MoveNext()) {
        w.Column(7);
        w.PrintNumber(I(rs, QStringLiteral("Event")));
        const int scene = I(rs, QStringLiteral("Scene"));
        CellAt(w, 14, scene <= 0 ? QStringLiteral("OFF SCENE") : QStringLiteral("SCENE ") + QString::number(scene));
        CellAt(w, 37, UnitsTextOf(I(rs, QStringLiteral("Units")), 0));
        CellAt(w, 77, HoldTimeText(I(rs, QStringLiteral("Dwell"))));
        w.EndLine();
    }
    w.EndTable();
    PrintFooter(w, ps.LineHeight);
}

// Prints two blocks of the same shape, one for the Super Sequence control and one for the Horarium
// Events control, and a reminder when at least one of them is configured.
void PrintWSControl(ReportWriter& w, PrintSelection& ps, const ReportContext& ctx) {
    auto& h = ps.Headings;
    const char* const heads[] = {"Super Sequence", "START", "PAUSE", "RESUME", "Horarium Events",
                                 "ON", "OFF", "Button", "Function", "Not Assigned"};
    // Fills headings 29 to 38: 29 and 33 are the block titles, and the entries after each of them
    // name that block's functions.
    for (int i = 0; i < 10; ++i) h[29 + i] = QString::fromLatin1(heads[i]);
    Recordset sq = Snap(ctx, QStringLiteral("SQ_Control"));
    Recordset tc = Snap(ctx, QStringLiteral("TC_Control"));
    // An empty table reads as 0, which gives address 0 and so the text for a control that is not
    // configured.
    auto field = [](const Recordset& rs, const char* name) { return rs.AtEOF() ? 0 : I(rs, QString::fromLatin1(name)); };
    const int sqAddress = field(sq, "Address"), tcAddress = field(tc, "Address");

    w.SetFontSize(10);
    auto block = [&](const QString& heading, int address, const QString& model,
                     const std::vector<std::pair<QString, int>>& buttons, const QString& none) {
        // The block's heading and address line stay with the buttons' heading, and that with
        // the first button.
        w.BeginKeep();
        HeadingsOn(w, true);
        CellAt(w, 7, heading);
        w.EndLine();
        HeadingsOn(w, false);
        // Both branches close the keep opened above, at different points: after the address line
        // when there is a control, and right after the heading when there is none.
        if (address != 0) {
            CellAt(w, 17, QStringLiteral("Address ") + QString::number(address));
            CellAt(w, 32, model);
            w.EndLine();
            w.EndLine();
            w.EndKeep();
            // The captions stand in the reverse of their index order: 37, Function, at column 17
            // and 36, Button, at 32. Bold is already off, so this heading is underlined only.
            w.BeginTable([&] {
                w.SetUnderline(true);
                CellAt(w, 17, h[37]);
                CellAt(w, 32, h[36]);
                w.EndLine();
                w.SetUnderline(false);
            });
            for (const auto& [name, number] : buttons) {
                CellAt(w, 17, name);
                w.Column(32);
                // A button number of 0 means that the function has no button assigned.
                if (number == 0)
                    w.Print(h[38]);
                else
                    w.PrintNumber(number);
                w.EndLine();
            }
            w.EndTable();
        } else {
            w.EndKeep();
            CellAt(w, 7, none);
            w.EndLine();
        }
    };
    // Type 0 picks a model text that differs between the two blocks, while other types share one.
    block(h[29], sqAddress, field(sq, "Type") == 0 ? QStringLiteral("WSQTV-2B-SL") : QStringLiteral("QTV-MV"),
          {{h[30], field(sq, "START")}, {h[31], field(sq, "PAUSE")}, {h[32], field(sq, "RESUME")}},
          QStringLiteral("No accessory has been configured to control Super Sequence"));
    w.EndLine();
    block(h[33], tcAddress, field(tc, "Type") == 0 ? QStringLiteral("WSQTV-2B") : QStringLiteral("QTV-MV"),
          {{h[34], field(tc, "ON")}, {h[35], field(tc, "OFF")}},
          QStringLiteral("No accessory has been configured to control Horarium Events"));
    w.EndLine();
    w.EndLine();
    // One configured control is enough for the reminder to apply.
    if (sqAddress != 0 || tcAddress != 0) {
        // One sentence over two lines: on one page.
        w.BeginKeep();
        CellAt(w, 7, QStringLiteral("Remember, to use accessory controls for Super Sequence or Horarium Events, "));
        w.EndLine();
        w.EndKeep();
        CellAt(w, 7, QStringLiteral("the function of the control must be set to Scene 1 & Off or Scenes 1-4 & Off."));
        w.EndLine();
    }
    PrintFooter(w, ps.LineHeight);
}

}  // namespace reports
