#include "ReportFixture.h"

#include <gtest/gtest.h>

using namespace reports;

TEST(ReportWriter, ColumnRuleNumbersAndLineEnds) {
    RecordingCanvas canvas;
    ReportWriter w(canvas);
    w.SetFontSize(10);
    const double avg = w.ColumnWidth(), lh = w.LineHeight();
    w.Column(7);
    EXPECT_DOUBLE_EQ(w.X(), 6 * avg);
    const QString longText = QStringLiteral("A rather long text that runs past column twenty");
    w.Print(longText);
    const double y0 = w.Y();
    w.SetBold(true);
    w.Column(20);  // the text ran into column 20: it is cut there, and column 20 stays on the line
    EXPECT_DOUBLE_EQ(w.X(), 19 * avg);  // counted in the regular weight, bold or not
    EXPECT_DOUBLE_EQ(w.Y(), y0);
    w.Print(QStringLiteral("Next"));
    w.SetBold(false);
    w.Column(20);  // past it, the line's last text standing there: column 20 of the next line
    EXPECT_DOUBLE_EQ(w.X(), 19 * avg);
    EXPECT_DOUBLE_EQ(w.Y(), y0 + lh);
    w.Column(20);  // exactly at it: stays
    EXPECT_DOUBLE_EQ(w.Y(), y0 + lh);
    ASSERT_GE(canvas.ops.size(), 2u);
    EXPECT_TRUE(longText.startsWith(canvas.ops[0].text));
    EXPECT_LT(canvas.ops[0].text.size(), longText.size());
    EXPECT_LT(canvas.ops[0].pos.x() + w.TextWidth(canvas.ops[0].text), 19 * avg);
    EXPECT_EQ(canvas.ops[1].text, "Next");
    EXPECT_DOUBLE_EQ(canvas.ops[1].pos.y(), canvas.ops[0].pos.y());
    EXPECT_EQ(ReportWriter::NumberText(5), " 5 ");
    EXPECT_EQ(ReportWriter::NumberText(0), " 0 ");
    EXPECT_EQ(ReportWriter::NumberText(-5), "-5 ");
    w.EndLine();
    EXPECT_EQ(w.X(), 0);
    EXPECT_DOUBLE_EQ(w.Y(), y0 + 2 * lh);
    // Bold and underline stay until changed, across pages.
    w.SetBold(true);
    w.NewPage();
    w.Print(QStringLiteral("x"));
    w.EndDoc();
    ASSERT_FALSE(canvas.ops.empty());
    EXPECT_TRUE(canvas.ops.back().bold);
    EXPECT_EQ(canvas.ops.back().page, 2);
}

TEST(ReportWriter, LazyPagesAndPageAdvance) {
    {
        RecordingCanvas canvas;
        ReportWriter w(canvas);
        w.EndLine();
        w.NewPage();
        w.NewPage();
        w.EndDoc();
        EXPECT_FALSE(canvas.begun);  // nothing drawn: no page at all
        EXPECT_EQ(w.Page(), 3);
    }
    RecordingCanvas canvas(QSizeF(4000, 1000));
    ReportWriter w(canvas);
    w.SetFontSize(10);
    int lines = 0;
    while (w.Page() == 1) {
        w.PrintLine(QStringLiteral("line"));
        ++lines;
    }
    EXPECT_EQ(lines, int(1000 / w.LineHeight()) + 1);
    EXPECT_EQ(canvas.ops.back().pos.y(), 0);  // the line that did not fit starts the next sheet at the top
    EXPECT_EQ(canvas.ops.back().page, 2);
    w.NewPage();  // begun but never drawn on: not emitted
    w.EndDoc();
    EXPECT_EQ(canvas.pages, 2);
    EXPECT_EQ(w.PagesEmitted(), 2);
}

TEST(ReportWriter, RulesAreClippedAndPicturesKeepThePosition) {
    RecordingCanvas canvas(QSizeF(4800, 6300));
    ReportWriter w(canvas);
    w.SetLineThickness(10);
    w.SetX(100);
    w.Rule(w.PageWidth() - 14, 0);
    ASSERT_EQ(canvas.ops.size(), 1u);
    EXPECT_EQ(canvas.ops[0].pos.x(), 100);
    EXPECT_EQ(canvas.ops[0].end.x(), 4800);  // cut at the right edge
    EXPECT_EQ(canvas.ops[0].thickness, 10);
    EXPECT_EQ(w.X(), 100 + 4800 - 14);  // the position is the end point
    w.SetX(800);
    w.Picture(QImage(40, 45, QImage::Format_RGB32));
    EXPECT_EQ(w.X(), 800);
    EXPECT_NEAR(canvas.ops[1].picSize.height(), 45 * 6.25, 1e-9);
}

TEST(ReportFrame, FrameAndFooterPositions) {
    for (const bool saved : {true, false}) {
        RecordingCanvas canvas;
        ReportWriter w(canvas);
        ReportContext ctx;
        ctx.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        ctx.today = QDate(2026, 12, 14);
        ctx.projectPath = saved ? QStringLiteral("/home/ann/Riverside.tav") : QString();
        const double lh10 = w.LineHeight();  // default font: 10 points
        PrintHeader(w, ctx, QStringLiteral("System Overview"), 1);
        std::vector<DrawOp> rules, texts;
        for (const auto& op : canvas.ops) (op.kind == DrawOp::Rule ? rules : texts).push_back(op);
        ASSERT_EQ(rules.size(), 2u);
        EXPECT_DOUBLE_EQ(rules[0].pos.y(), 2 * lh10);
        // A third of an inch in, a thirtieth of an inch thick, to the right edge.
        EXPECT_EQ(rules[0].pos.x(), kReportDpi / 3);
        EXPECT_EQ(rules[0].thickness, kReportDpi / 30);
        EXPECT_EQ(rules[0].end.x(), w.PageWidth());
        ASSERT_EQ(texts.size(), saved ? 3u : 2u);
        EXPECT_EQ(texts[0].text, "System Overview");
        EXPECT_TRUE(texts[0].bold);
        EXPECT_EQ(texts[0].size, 14);
        EXPECT_EQ(texts[0].pos.x(), kReportDpi / 3);
        EXPECT_EQ(texts.back().pos.x(), kReportDpi / 3);
        EXPECT_EQ(texts[1].text, "Monday, December 14, 2026");
        EXPECT_EQ(texts[1].size, 9);
        EXPECT_FALSE(texts[1].bold);
        // The frame keeps its height without a path.
        w.SetFontSize(14);
        const double lh14 = w.LineHeight();
        w.SetFontSize(9);
        const double lh9 = w.LineHeight();
        EXPECT_NEAR(rules[1].pos.y(), rules[0].pos.y() + lh10 + lh14 + 2 * lh9, 1e-6);
        EXPECT_NEAR(w.Y(), rules[1].pos.y() + 2 * lh9, 1e-6);
        EXPECT_EQ(w.X(), 0);
        EXPECT_EQ(w.FontSize(), 9);
        int16_t lineHeight = 0;
        PrintFooter(w, lineHeight);
        EXPECT_NEAR(lineHeight, lh9, 1.0);
        const DrawOp& number = canvas.ops.back();
        EXPECT_EQ(number.text, " 1 ");
        EXPECT_EQ(number.pos.x(), std::lround(w.PageWidth()) / 2);
        EXPECT_NEAR(number.pos.y(), w.PageHeight() - lineHeight, 1e-9);
        EXPECT_EQ(number.page, 1);
    }
}

TEST(ReportFrame, LaterFramesLeadWithThePreviousSectionsFont) {
    RecordingCanvas canvas;
    ReportWriter w(canvas);
    ReportContext ctx;
    w.SetFontSize(10);
    w.SetBold(true);
    const double lhBold10 = w.LineHeight();
    w.SetFontSize(14);
    const double lh14 = w.LineHeight();
    w.NewPage();
    PrintHeader(w, ctx, QStringLiteral("T"), 1);
    ASSERT_EQ(canvas.ops[0].kind, DrawOp::Rule);
    EXPECT_NEAR(canvas.ops[0].pos.y(), 2 * lh14, 1e-9);
    EXPECT_NE(lh14, lhBold10);
}

TEST(ReportWriter, TextsAreCutAtAPictureBesideThemAndAtTheRightEdge) {
    RecordingCanvas canvas(QSizeF(4000, 6000));
    ReportWriter w(canvas);
    w.SetFontSize(10);
    const QString name = QStringLiteral("Entrance hall east wing wallstation");
    w.SetX(800);
    w.Picture(QImage(40, 45, QImage::Format_RGB32));  // 250 by 281 printer pixels
    w.SetX(0);
    w.PrintLine(name);  // level with the picture: cut before it
    w.EndLine();
    w.EndLine();
    w.EndLine();
    w.PrintLine(name);  // below the picture: whole
    w.SetX(4000 - w.TextWidth(QStringLiteral("Incandescent / H")));
    w.PrintLine(QStringLiteral("Incandescent / Halogen"));  // cut at the right edge, as much as fits
    w.SetX(3990);
    w.PrintLine(QStringLiteral("Nothing fits"));            // no room at all: nothing drawn
    w.EndDoc();
    std::vector<DrawOp> texts;
    for (const auto& op : canvas.ops)
        if (op.kind == DrawOp::Text) texts.push_back(op);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_TRUE(name.startsWith(texts[0].text));
    EXPECT_LT(texts[0].pos.x() + w.TextWidth(texts[0].text), 800);
    EXPECT_GT(w.TextWidth(texts[0].text), 400);  // cut, not dropped
    EXPECT_EQ(texts[1].text, name);
    EXPECT_EQ(texts[2].text, "Incandescent / H");
    EXPECT_LE(texts[2].pos.x() + w.TextWidth(texts[2].text), 4000);
}

// A name cut at the next cell keeps as much of itself as fits there, a blank's width clear of the
// cell: never stopped short at an earlier blank. A short word that fits in glyphs a little narrower
// ("Close" in a preset cell) prints whole in them; either way a blank's width stays clear.
TEST(ReportWriter, ACutNameKeepsAsMuchAsFitsBeforeTheNextCell) {
    const struct {
        QString name;
        int columns;  // the cell's width in columns
        bool whole;   // printed whole, narrower
    } cases[] = {{QStringLiteral("Westminster Wing Entrance W 1"), 24, false},
                 {QStringLiteral("Café €uro WWWWWWWWWWWWWWWWWWWWWW"), 24, false},
                 {QStringLiteral("Close"), 6, true},
                 {QStringLiteral("Open"), 6, true},
                 {QStringLiteral("Westminster Wing Entrance W 1"), 6, false}};
    for (const auto& c : cases) {
        RecordingCanvas canvas;
        ReportWriter w(canvas);
        w.SetFontSize(10);
        w.Column(1);
        w.Print(c.name);
        w.Column(1 + c.columns);  // the next cell
        w.Print(QStringLiteral("X"));
        w.EndLine();
        ASSERT_GE(canvas.ops.size(), 2u) << c.name.toStdString();
        const DrawOp& printed = canvas.ops[0];
        const QFontMetricsF m(ReportFont(10, false, false, printed.stretch), canvas.MetricsDevice());
        const double cell = c.columns * w.ColumnWidth();
        EXPECT_TRUE(c.name.startsWith(printed.text)) << printed.text.toStdString();
        EXPECT_LE(m.horizontalAdvance(printed.text) + m.horizontalAdvance(QLatin1Char(' ')), cell + 1e-6) << printed.text.toStdString();
        EXPECT_EQ(canvas.ops[1].pos.x(), cell);
        if (c.whole) {
            EXPECT_EQ(printed.text, c.name);
            EXPECT_GE(printed.stretch, 80);
        } else {
            EXPECT_EQ(printed.stretch, 100) << c.name.toStdString();
            // As much as fits: one more character would not.
            ASSERT_LT(printed.text.size(), c.name.size());
            const QString more = c.name.left(printed.text.size() + 1).trimmed();
            EXPECT_GT(w.TextWidth(more) + w.TextWidth(QStringLiteral(" ")), cell - 1e-6)
                << c.name.toStdString() << " cut to " << printed.text.toStdString();
        }
    }
}

// Kept blocks and repeated table headings on a page of ten lines: the lines each page holds, as
// "page:text" in drawing order.
namespace {
QStringList PagesOf(const RecordingCanvas& canvas) {
    QStringList out;
    for (const auto& op : canvas.ops)
        out << QStringLiteral("%1:%2").arg(op.page).arg(op.kind == DrawOp::Text ? op.text : QStringLiteral("<picture>"));
    return out;
}
}  // namespace

TEST(ReportWriter, HeadingsGoToTheNextPageWithTheirFirstRowAndTablesRepeatTheirHeading) {
    const struct {
        const char* name;
        int filler;  // lines printed before the heading
        int rows;
        bool groupLabels;  // every row is a label line kept with its list line
        QStringList expected;
    } cases[] = {
        {"a heading on the last line goes along with its row", 9, 2, false,
         {"1:f1", "1:f2", "1:f3", "1:f4", "1:f5", "1:f6", "1:f7", "1:f8", "1:f9", "2:<picture>", "2:Head", "2:r1", "2:r2"}},
        {"a table over the break repeats its heading", 6, 5, false,
         {"1:f1", "1:f2", "1:f3", "1:f4", "1:f5", "1:f6", "1:<picture>", "1:Head", "1:r1", "1:r2", "1:r3", "2:Head", "2:r4",
          "2:r5"}},
        {"a label kept with its list line goes along, under the repeated heading", 6, 3, true,
         {"1:f1", "1:f2", "1:f3", "1:f4", "1:f5", "1:f6", "1:<picture>", "1:Head", "1:g1", "1:r1", "2:Head", "2:g2", "2:r2", "2:g3",
          "2:r3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingCanvas measure;
        ReportWriter m(measure);
        m.SetFontSize(10);
        RecordingCanvas canvas(QSizeF(4000, 10.5 * m.LineHeight()));  // ten lines
        ReportWriter w(canvas);
        w.SetFontSize(10);
        for (int i = 1; i <= c.filler; ++i) w.PrintLine(QStringLiteral("f%1").arg(i));
        // A small picture opens the block, as the model picture opens an accessory block.
        w.BeginKeep();
        w.SetX(3000);
        w.Picture(QImage(8, 8, QImage::Format_RGB32));
        w.SetX(0);
        w.EndKeep();
        w.BeginTable([&] {
            w.SetBold(true);
            w.Column(7);
            w.PrintLine(QStringLiteral("Head"));
            w.SetBold(false);
        });
        for (int r = 1; r <= c.rows; ++r) {
            if (c.groupLabels) {
                w.BeginKeep();
                w.Column(54);
                w.PrintLine(QStringLiteral("g%1").arg(r));
                w.EndKeep();
            }
            w.Column(7);
            w.PrintLine(QStringLiteral("r%1").arg(r));
        }
        w.EndTable();
        w.EndDoc();
        EXPECT_EQ(PagesOf(canvas).join(' ').toStdString(), c.expected.join(' ').toStdString());
        // A moved block stands at the top of its page, the picture level with the heading.
        for (size_t i = 0; i + 1 < canvas.ops.size(); ++i) {
            const DrawOp& op = canvas.ops[i];
            if (op.page != 2 || op.kind != DrawOp::Picture) continue;
            EXPECT_EQ(op.pos.y(), 0);
            EXPECT_EQ(canvas.ops[i + 1].pos.y(), 0);
        }
        EXPECT_FALSE(canvas.ops.empty() || canvas.ops.back().pos.y() + m.LineHeight() > canvas.PageSize().height() + 1.0);
    }
}

TEST(ReportWriter, KeptBlocksThatCannotMovePrintWhereTheyStand) {
    {
        // Nothing after the block but the section's footer.
        RecordingCanvas canvas(QSizeF(4000, 1000));
        ReportWriter w(canvas);
        w.SetFontSize(10);
        w.BeginKeep();
        w.PrintLine(QStringLiteral("Heading"));
        w.EndKeep();
        int16_t lineHeight = 0;
        PrintFooter(w, lineHeight);
        w.EndDoc();
        EXPECT_EQ(PagesOf(canvas).join(' '), "1:Heading 1: 1 ");
        EXPECT_EQ(canvas.ops[0].pos.y(), 0);
    }
    // A block taller than a page, from the top of its page: it runs over the break as lines do,
    // and no page is left empty.
    RecordingCanvas measure;
    ReportWriter m(measure);
    m.SetFontSize(10);
    RecordingCanvas canvas(QSizeF(4000, 3 * m.LineHeight()));
    ReportWriter w(canvas);
    w.SetFontSize(10);
    w.BeginKeep();
    for (int i = 1; i <= 4; ++i) w.PrintLine(QStringLiteral("k%1").arg(i));
    w.EndKeep();
    w.PrintLine(QStringLiteral("row"));
    w.EndDoc();
    EXPECT_EQ(PagesOf(canvas).join(' '), "1:k1 1:k2 1:k3 2:k4 2:row");
    EXPECT_EQ(canvas.pages, 2);
}
