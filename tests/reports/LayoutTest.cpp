// The printed pages as a designer hands them to a client, checked on the recorder for the widest
// cases: every text and picture inside the printable width, nothing printed over anything on its
// page, every preset cell on its scene's row and page, the fixed headings whole.
#include "ReportFixture.h"

#include "platform/printing.h"
#include "reports/PrintRun.h"
#include "scenes/LevelCodes.h"

#include <QFontMetricsF>
#include <QPrinter>
#include <QRectF>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <functional>

using namespace reports;

namespace {

// The printable area of the program's printer for a PDF job.
QSizeF PrinterPage() {
    TempDir dir;
    printing::SetPdfOutput(dir.File(QStringLiteral("size.pdf")));
    const std::unique_ptr<QPrinter> printer = printing::NewJobPrinter();
    PrinterCanvas canvas(*printer);
    const QSizeF size = canvas.PageSize();
    printing::SetPdfOutput(QString());
    return size;
}

struct Box {
    int page;
    QRectF rect;
    QString what;
};

std::vector<Box> Boxes(const Recording& rec) {
    std::vector<Box> boxes;
    for (const auto& t : rec.texts) boxes.push_back({t.page, QRectF(t.x, t.y, t.width, t.height), t.text});
    for (const auto& op : rec.canvas.ops)
        if (op.kind == DrawOp::Picture) boxes.push_back({op.page, QRectF(op.pos, op.picSize), QStringLiteral("<picture>")});
    return boxes;
}

// Everything inside the printable width and height, and no two boxes of a page overlapping.
void ExpectNothingOverprinted(const Recording& rec, QSizeF page) {
    const std::vector<Box> boxes = Boxes(rec);
    int outside = 0, overlaps = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Box& a = boxes[i];
        if ((a.rect.left() < -0.5 || a.rect.right() > page.width() + 0.5 || a.rect.bottom() > page.height() + 1.5) && ++outside <= 5)
            ADD_FAILURE() << "outside the printable area on page " << a.page << ": '" << a.what.toStdString() << "' "
                          << a.rect.left() << ".." << a.rect.right() << " of " << page.width();
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const Box& b = boxes[j];
            if (b.page != a.page) continue;
            const QRectF both = a.rect.intersected(b.rect);
            if (both.width() > 0.5 && both.height() > 0.5 && ++overlaps <= 5)
                ADD_FAILURE() << "printed over each other on page " << a.page << ": '" << a.what.toStdString() << "' and '"
                              << b.what.toStdString() << "' at y " << a.rect.top();
        }
    }
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(overlaps, 0);
}

// Each scene row of each table of the unit holds exactly the unit's preset cells of that table's
// zones, each at its zone's column, on the row's line and page. Rows are found by the scene names
// MakeLargest gives ("U1 S05 ...").
void ExpectPresetCellsOnTheirRows(ReportProject& project, const Recording& rec, int unit, int zoneCount) {
    std::map<std::pair<int, int>, QString> expected;  // (scene, zone) -> cell
    jet::Recordset rs = project.Db().OpenRecordset(
        QStringLiteral("SELECT Scene, Zone, LoadType, Intensity FROM Zones INNER JOIN (Scenes INNER JOIN Presets ON Scenes.ID = "
                       "Presets.SceneID) ON Zones.ID = Presets.ZoneID WHERE Scenes.UnitID = %1").arg(unit),
        jet::dbOpenSnapshot, jet::dbReadOnly);
    for (; !rs.AtEOF(); rs.MoveNext())
        expected[{rs.Value(QStringLiteral("Scene")).toInt(), rs.Value(QStringLiteral("Zone")).toInt()}] =
            ZoneValueTextForPrint(rs.Value(QStringLiteral("LoadType")).toInt(), rs.Value(QStringLiteral("Intensity")).toInt());
    ASSERT_EQ(expected.size(), size_t(17 * zoneCount));
    for (int table = 0; table < (zoneCount > 12 ? 2 : 1); ++table) {
        const int first = table == 0 ? 1 : 13, last = table == 0 ? std::min(zoneCount, 12) : zoneCount;
        for (int scene = 1; scene <= 17; ++scene) {
            const QString name = QStringLiteral("U%1 S%2").arg(unit).arg(scene, 2, 10, QLatin1Char('0'));
            const RecordedText* row = rec.Starting(name, table);
            ASSERT_TRUE(row) << name.toStdString() << " table " << table;
            for (int zone = first; zone <= last; ++zone) {
                const RecordedText* cell = rec.OnLineAt(*row, 6 * (zone - first + 1) + 37);
                ASSERT_TRUE(cell) << name.toStdString() << " zone " << zone << " not on its row (page " << row->page << ")";
                EXPECT_EQ(cell->text, expected[std::make_pair(scene, zone)]) << name.toStdString() << " zone " << zone;
            }
            EXPECT_EQ(rec.LineOf(*row).size(), size_t(3 + last - first + 1)) << name.toStdString();
        }
    }
}

// The printed lines, page by page and top to bottom, without the page numbers at the foot.
struct PrintedLine {
    int page;
    double y;
    std::vector<const RecordedText*> texts;  // left to right
    bool Heading() const {
        for (const auto* t : texts)
            if (!t->bold && !t->underline) return false;
        return true;
    }
    // A button group's label: alone on its line, at the button column, above its list.
    bool GroupLabel() const { return texts.size() == 1 && texts[0]->column == 54 && !texts[0]->bold; }
    const RecordedText* At(int column) const {
        for (const auto* t : texts)
            if (t->column == column) return t;
        return nullptr;
    }
    QString Text() const {
        QStringList parts;
        for (const auto* t : texts) parts << t->text;
        return parts.join(QStringLiteral(" | "));
    }
};

std::vector<PrintedLine> Lines(const Recording& rec, double pageHeight) {
    static const QRegularExpression number(QStringLiteral("^ \\d+ $"));
    std::vector<PrintedLine> lines;
    for (const auto& t : rec.texts) {
        if (t.y + t.height > pageHeight - 2.0 && number.match(t.text).hasMatch()) continue;  // the page number
        auto it = std::find_if(lines.begin(), lines.end(), [&](const PrintedLine& l) { return l.page == t.page && std::abs(l.y - t.y) < 1.0; });
        if (it == lines.end()) {
            lines.push_back({t.page, t.y, {}});
            it = lines.end() - 1;
        }
        it->texts.push_back(&t);
    }
    std::sort(lines.begin(), lines.end(), [](const PrintedLine& a, const PrintedLine& b) { return a.page != b.page ? a.page < b.page : a.y < b.y; });
    for (auto& l : lines) std::sort(l.texts.begin(), l.texts.end(), [](const auto* a, const auto* b) { return a->x < b->x; });
    return lines;
}

// A page of the printer's width and the given height (0: the printer's).
QSizeF PrinterPageOfHeight(double height) {
    static const QSizeF printer = PrinterPage();
    return QSizeF(printer.width(), height > 0 ? height : printer.height());
}

// Every section of a project printed onto the recording canvas: the largest fixture unless told
// otherwise, on the printer's page or a shorter one.
struct LargestRun {
    ReportProject project;
    QSizeF page;
    Recording rec;
    explicit LargestRun(double pageHeight, bool largest = true)
        : page(PrinterPageOfHeight(pageHeight)), rec{RecordingCanvas(page), {}} {
        if (largest) project.MakeLargest();
        PrintSelection ps;
        SelectAll(ps);
        ReportContext ctx = project.Context();
        ReportWriter w(rec.canvas);
        QStringList failures;
        RunHooks hooks;
        hooks.failed = [&](const QString& m) { failures << m; };
        RunPrint(w, ps, ctx, hooks);
        rec.Collect();
        EXPECT_TRUE(failures.isEmpty()) << failures.join("\n").toStdString();
    }
};

struct LayoutCase {
    const char* name;
    bool largest;
    double pageHeight;  // 0: the printer's
};

}  // namespace

TEST(ReportLayout, WidestCasesPrintEveryColumnOnThePageAndNothingOverAnything) {
    const LayoutCase cases[] = {
        {"the small project", false, 0},
        {"the largest project with the longest texts", true, 0},
        // About 26 lines a page: every scene table and the panel list run over page breaks.
        {"the largest project on short pages", true, 2400},
    };
    const QSizeF printer = PrinterPage();
    ASSERT_GT(printer.width(), 4000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LargestRun run(c.pageHeight, c.largest);
        ReportProject& project = run.project;
        const QSizeF& page = run.page;
        Recording& rec = run.rec;
        ASSERT_FALSE(HasFailure());

        ExpectNothingOverprinted(rec, page);
        // The face fits the widest fixed texts: they print whole, at their columns.
        const struct {
            const char* text;
            int column;
        } whole[] = {{"Panel Assignment", 94}, {"PLL Mode", 87}, {"Temporary Mode", 67}, {"Talks To", 67},
                     {"Controller Address", 52}, {"Function", 77}, {"Korvan Units", 75}, {"Hold Time", 77},
                     {"Time Zone", 80}, {"phase lock", 87}};
        for (const auto& t : whole) {
            const RecordedText* found = rec.Find(QString::fromLatin1(t.text));
            ASSERT_TRUE(found) << t.text;
            EXPECT_EQ(found->column, t.column) << t.text;
        }
        // Headings stand over their values: the same x for the bold heading and the regular value.
        const RecordedText* heading = rec.Find(QStringLiteral("Function"));
        const RecordedText* value = rec.Find(c.largest ? QStringLiteral("Shade Open / Close, Raise / Lower") : QStringLiteral("On / Off"));
        ASSERT_TRUE(heading && value);
        EXPECT_TRUE(heading->bold && !value->bold);
        EXPECT_DOUBLE_EQ(heading->x, value->x);
        if (!c.largest) continue;

        // The widest unit: three zone groups side by side, each zone's cells on its group's line.
        for (int z = 1; z <= 24; ++z) {
            const RecordedText* name = rec.Starting(QStringLiteral("Z%1 Mezz").arg(z));
            ASSERT_TRUE(name) << z;
            const int g = (z - 1) / 8 * 40;
            EXPECT_EQ(name->column, g + 14) << z;
            const RecordedText* number = rec.OnLineAt(*name, g + 7);
            ASSERT_TRUE(number) << z;
            EXPECT_EQ(number->text, ReportWriter::NumberText(z));
            EXPECT_TRUE(rec.OnLineAt(*name, g + 32)) << z;  // the load type, cut to its room
            const RecordedText* first = rec.Starting(QStringLiteral("Z%1 Mezz").arg((z - 1) % 8 + 1));
            EXPECT_TRUE(first->page == name->page && std::abs(first->y - name->y) < 1.0) << z;
        }
        EXPECT_TRUE(rec.Find(QStringLiteral(" 24 ")));  // the last zone heading of the second table
        ExpectPresetCellsOnTheirRows(project, rec, 1, 24);
        ExpectPresetCellsOnTheirRows(project, rec, 4, 24);
        ExpectPresetCellsOnTheirRows(project, rec, 7, 16);
        // A unit's own talks-to flag leaves it out of its list.
        const RecordedText* grand = rec.Starting(QStringLiteral("Grand Ballroom"));
        ASSERT_TRUE(grand);
        const RecordedText* talks = rec.OnLineAt(*grand, 67);
        ASSERT_TRUE(talks);
        EXPECT_EQ(talks->text, "A4, A7");
    }
}

// A reader sees where each cell ends: on every line of every page, each text ends at least a blank's
// width (of its own font) before the next text on the line begins, the scene tables' shade cells
// ("Close", "Open" side by side) among them.
TEST(ReportLayout, EveryTextEndsABlanksWidthBeforeTheNextOnItsLine) {
    LargestRun run(0, true);
    Recording& rec = run.rec;
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(rec.Find(QStringLiteral("Close")));
    ASSERT_TRUE(rec.Find(QStringLiteral("Open")));
    std::vector<const RecordedText*> texts;
    for (const auto& t : rec.texts) texts.push_back(&t);
    std::sort(texts.begin(), texts.end(), [](const RecordedText* a, const RecordedText* b) {
        if (a->page != b->page) return a->page < b->page;
        if (std::abs(a->y - b->y) > 0.5) return a->y < b->y;
        return a->x < b->x;
    });
    int touching = 0;
    for (size_t i = 0; i + 1 < texts.size(); ++i) {
        const RecordedText& a = *texts[i];
        const RecordedText& b = *texts[i + 1];
        if (a.page != b.page || std::abs(a.y - b.y) > 0.5) continue;
        const QFontMetricsF m(ReportFont(a.size, a.bold, a.underline, a.stretch), rec.canvas.MetricsDevice());
        // A text that ends with its own blank (a number's " 5 ") keeps that blank's room.
        const double end = a.x + m.horizontalAdvance(QString(a.text).remove(QRegularExpression(QStringLiteral("\\s+$"))));
        if (end + m.horizontalAdvance(QLatin1Char(' ')) > b.x + 0.5 && ++touching <= 8)
            ADD_FAILURE() << "page " << a.page << ": '" << a.text.toStdString() << "' runs up to '" << b.text.toStdString()
                          << "' (" << b.x - end << " apart)";
    }
    EXPECT_EQ(touching, 0);
}

TEST(ReportLayout, ThePageNumberNeverStandsOnTheSectionsLastLine) {
    // A section whose last line fills the page down to the bottom: its number goes to the next page.
    RecordingCanvas canvas(QSizeF(4000, 1000));
    ReportWriter w(canvas);
    w.SetFontSize(10);
    while (w.Y() + 2 * w.LineHeight() <= w.PageHeight()) w.EndLine();
    w.PrintLine(QStringLiteral("The last line of the section"));
    ASSERT_EQ(w.Page(), 1);
    int16_t lineHeight = 0;
    PrintFooter(w, lineHeight);
    w.EndDoc();
    ASSERT_GE(canvas.ops.size(), 2u);
    EXPECT_EQ(canvas.ops.front().page, 1);
    EXPECT_EQ(canvas.ops.back().text, " 2 ");
    EXPECT_EQ(canvas.ops.back().page, 2);
    // With room left, the number stands at the bottom of the same page.
    RecordingCanvas roomy(QSizeF(4000, 1000));
    ReportWriter w2(roomy);
    w2.SetFontSize(10);
    w2.PrintLine(QStringLiteral("One line"));
    PrintFooter(w2, lineHeight);
    w2.EndDoc();
    EXPECT_EQ(roomy.ops.back().page, 1);
    EXPECT_NEAR(roomy.ops.back().pos.y(), 1000 - lineHeight, 1e-9);
}

// Each accessory's name prints whole at column 7 when it fits the Name column, and is cut only where
// the Model column starts when it does not; the model picture stands clear of every text, and the
// function beside it prints whole.
TEST(ReportLayout, AccessoryNamesPrintWholeUpToTheModelColumn) {
    for (const double height : {0.0, 2400.0}) {
        SCOPED_TRACE(height);
        LargestRun run(height);
        ExpectNothingOverprinted(run.rec, run.page);
        ReportWriter columns(run.rec.canvas);  // measures only
        columns.SetFontSize(10);
        const double name = 6 * columns.ColumnWidth(), model = 31 * columns.ColumnWidth();
        const double blank = columns.TextWidth(QStringLiteral(" "));
        std::vector<int> addresses;
        for (int a = 1; a <= 24; ++a)
            if (a != 16) addresses.push_back(a);
        std::vector<const RecordedText*> headings;
        for (const auto& t : run.rec.texts)
            if (t.text == "Name" && t.underline && t.column == 7) headings.push_back(&t);
        ASSERT_EQ(headings.size(), addresses.size());
        int whole = 0, cut = 0;
        for (size_t k = 0; k < addresses.size(); ++k) {
            const QString expected = AccessoryNameOfLargest(addresses[k]);
            SCOPED_TRACE(expected.toStdString());
            const RecordedText* printed = nullptr;
            for (const RecordedText* t = headings[k]; t != &run.rec.texts.back() && !printed; ++t)
                if (t->page == headings[k]->page && t->y > headings[k]->y + 1.0) printed = t;
            ASSERT_TRUE(printed);
            EXPECT_EQ(printed->column, 7);
            if (columns.TextWidth(expected) <= model - name - blank) {
                EXPECT_EQ(printed->text, expected);
                ++whole;
            } else {
                EXPECT_TRUE(expected.startsWith(printed->text)) << printed->text.toStdString();
                EXPECT_LE(printed->x + printed->width, model);
                EXPECT_GT(printed->width, (model - name) / 2);  // cut at the Model column, not before
                ++cut;
            }
            const QString function = run.project.Db()
                                         .Lookup(QStringLiteral("SELECT Functions.Function FROM Accessories INNER JOIN Functions ON "
                                                                "Accessories.Function = Functions.ID WHERE Accessories.ID = %1")
                                                     .arg(addresses[k]))
                                         .toString();
            const RecordedText* fn = run.rec.OnLineAt(*printed, 77);
            ASSERT_TRUE(fn);
            EXPECT_EQ(fn->text, function);
        }
        EXPECT_GT(whole, 0);
        EXPECT_GT(cut, 0);
        // Every picture lies beside the block's first lines, right of all their texts.
        int pictures = 0;
        for (const auto& op : run.rec.canvas.ops) {
            if (op.kind != DrawOp::Picture) continue;
            ++pictures;
            const QRectF pic(op.pos, op.picSize);
            for (const auto& t : run.rec.texts)
                if (t.page == op.page && t.y < pic.bottom() && t.y + t.height > pic.top()) {
                    EXPECT_LT(t.x + t.width, pic.left() - blank) << t.text.toStdString();
                }
        }
        EXPECT_EQ(pictures, int(addresses.size()));
    }
}

// On pages of every height: no page ends on a heading line (or a button group's label), and every
// row of a table stands under its table's heading on its own page, the heading printed again at the
// top of every page the table goes on to.
TEST(ReportLayout, HeadingsStayWithTheirRowsAndContinuedTablesRepeatTheirHeading) {
    const struct {
        const char* rows;
        int column;
        const char* pattern;  // of the row's text at the column
        const char* heading;  // a text of the row's table heading
    } tables[] = {
        {"overview and unit lines", 22, "^A\\d$", "Address"},
        {"zone lines", 14, "^Z\\d+ Mezz", "Zones"},
        {"scene rows", 16, "^U\\d S\\d\\d", "Fade"},
        {"accessory buttons", 77, "^A1, A4, A7$", "Talks To"},
        {"accessory group labels", 54, "^[A-Z][A-Z /]+( \\d+)?$", "Talks To"},
        {"events", 22, "^\\d{1,2}:\\d\\d", "Action"},
        {"calendar exceptions", 7, "^(January|February|March|April|May|June|July|August|September|October|November|December) \\d+$",
         "Date"},
        {"super sequence steps", 14, "^(OFF SCENE|SCENE \\d+)$", "Scene To Select"},
        {"week days", 7, "^(Sunday|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday)$", "Day of Week"},
        {"wallstation control buttons", 17, "^(START|PAUSE|RESUME|ON|OFF)$", "Function"},
        {"daylight saving rules", 17, "^(January|February|March|April|May|June|July|August|September|October|November|December)$",
         "Day of Month"},
        {"panel circuits", 19, "^WW-\\d\\d-\\d\\d$", "Circuit Name"},
    };
    for (const double height : {0.0, 2400.0, 2000.0, 2900.0}) {
        SCOPED_TRACE(height);
        LargestRun run(height);
        const std::vector<PrintedLine> lines = Lines(run.rec, run.page.height());
        ASSERT_GT(run.rec.canvas.pages, 20);
        int continued = 0;  // rows under a heading repeated at the top of a page
        for (size_t i = 0; i < lines.size(); ++i) {
            const bool lastOfPage = i + 1 == lines.size() || lines[i + 1].page != lines[i].page;
            if (lastOfPage) {
                EXPECT_FALSE(lines[i].Heading() || lines[i].GroupLabel())
                    << "page " << lines[i].page << " ends on '" << lines[i].Text().toStdString() << "'";
            }
        }
        for (const auto& table : tables) {
            SCOPED_TRACE(table.rows);
            const QRegularExpression pattern(QString::fromLatin1(table.pattern));
            int rows = 0;
            for (size_t i = 0; i < lines.size(); ++i) {
                const RecordedText* cell = lines[i].At(table.column);
                if (!cell || cell->bold || !pattern.match(cell->text).hasMatch()) continue;
                if (table.column == 54 && !lines[i].GroupLabel()) continue;
                ++rows;
                const PrintedLine* heading = nullptr;
                for (size_t j = i; j-- > 0 && lines[j].page == lines[i].page;)
                    if (lines[j].Heading()) {
                        heading = &lines[j];
                        break;
                    }
                ASSERT_TRUE(heading && heading->Text().contains(QString::fromLatin1(table.heading)))
                    << "page " << lines[i].page << ": '" << lines[i].Text().toStdString() << "' under '"
                    << (heading ? heading->Text().toStdString() : std::string("nothing")) << "'";
                const auto first = std::find_if(lines.begin(), lines.end(), [&](const PrintedLine& l) { return l.page == heading->page; });
                continued += &*first == heading;  // the heading opens a page without a frame
            }
            EXPECT_GT(rows, 0);
        }
        EXPECT_GE(continued, 5) << "too few tables run over a page break to tell: " << continued;
    }
}
