#include "ReportFixture.h"

#include "app/NumberEntry.h"
#include "app/UserLocale.h"
#include "common/Fixtures.h"
#include "schedules/basLocation.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

using namespace reports;

namespace {

struct SectionRun {
    ReportProject project;
    Recording rec;
    PrintSelection ps;
    ReportContext ctx = project.Context();
    ReportWriter w{rec.canvas};
    template <typename F>
    void Do(F f) {
        f(w, ps, ctx);
        w.EndDoc();
        rec.Collect();
    }
    // Expects `text` at character column `col`.
    void At(const QString& text, int col, int nth = 0) {
        const RecordedText* t = rec.Find(text, nth);
        ASSERT_TRUE(t) << text.toStdString() << " missing in\n" << rec.Dump().toStdString();
        EXPECT_EQ(t->column, col) << text.toStdString() << "\n" << rec.Dump().toStdString();
    }
    // A column heading (bold and underlined) at its column.
    void HeadingAt(const QString& text, int col) {
        for (const auto& t : rec.texts)
            if (t.text == text && t.underline) {
                EXPECT_EQ(t.column, col) << text.toStdString();
                return;
            }
        ADD_FAILURE() << text.toStdString() << " heading missing";
    }
    bool HasHeading(const QString& text) {
        for (const auto& t : rec.texts)
            if (t.text == text && t.underline) return true;
        return false;
    }
    bool SameLine(const QString& a, const QString& b) {
        const RecordedText *ta = rec.Find(a), *tb = rec.Find(b);
        return ta && tb && ta->page == tb->page && std::abs(ta->y - tb->y) < 1.0;
    }
};

}  // namespace

TEST(ReportTexts, CoordinatesBothDecimalSigns) {
    const QLocale en(QLocale::English, QLocale::UnitedStates), de(QLocale::German, QLocale::Germany);
    const struct {
        int value;
        bool latitude;
        const char* en;
        const char* de;
    } cases[] = {{455, true, "45.5 N", "45,5 N"}, {-1000, true, "90.0 S", "90,0 S"}, {0, true, "0.0", "0,0"},
                 {5, true, "0.5 N", "0,5 N"},     {-1234, false, "123.4 W", "123,4 W"}, {2000, false, "180.0 E", "180,0 E"},
                 {-1800, false, "180.0 W", "180,0 W"}};
    for (const auto& c : cases) {
        EXPECT_EQ((c.latitude ? FormatLatitude(c.value, en) : FormatLongitude(c.value, en)), QString::fromLatin1(c.en));
        EXPECT_EQ((c.latitude ? FormatLatitude(c.value, de) : FormatLongitude(c.value, de)), QString::fromLatin1(c.de));
    }
}

// A coordinate prints as its box takes it back on the same desktop: the digits 0-9 with the point,
// or with the desktop's decimal comma; never Western digits with the Arabic decimal sign.
TEST(ReportTexts, CoordinatesPrintAsTheirBoxesTakeThemBack) {
    const struct {
        const char* desktop;
        const char* printed;
    } cases[] = {{"en_US.UTF-8", "32.5 S"}, {"de_DE.UTF-8", "32,5 S"}, {"fr_FR.UTF-8", "32,5 S"}, {"fa_IR.UTF-8", "32.5 S"}};
    for (const auto& c : cases) {
        LocaleScope desktop(c.desktop);
        ASSERT_TRUE(desktop.Generated()) << desktop.Missing();
        const QString printed = FormatLatitude(-325, UserLocale());
        EXPECT_EQ(printed, QLatin1String(c.printed)) << c.desktop;
        const std::optional<QString> taken = numbers::Normalized(printed, CoordinateForm(kLatitudeLimit));
        ASSERT_TRUE(taken) << c.desktop << ": the latitude box refuses " << printed.toStdString();
        EXPECT_EQ(ParseCoordinate(*taken), -325) << c.desktop;
    }
    EXPECT_EQ(FormatLongitude(1234, QLocale(QStringLiteral("ar_EG"))), QStringLiteral("123.4 E"));
}

TEST(ReportTexts, FadeTimeoutHoldAndWeekWords) {
    EXPECT_EQ(FadeText(0), "0s");
    EXPECT_EQ(FadeText(59), "59s");
    EXPECT_EQ(FadeText(60), "1m");
    EXPECT_EQ(FadeText(75), "16m");
    EXPECT_EQ(AfterHoursTimeoutText(120), "2 Hours   ");
    EXPECT_EQ(AfterHoursTimeoutText(90), "1 Hour 30 Minutes ");
    EXPECT_EQ(AfterHoursTimeoutText(61), "1 Hour 1 Minute ");
    EXPECT_EQ(AfterHoursTimeoutText(45), "  45 Minutes ");
    EXPECT_EQ(AfterHoursTimeoutText(2), "  2 Minutes ");
    EXPECT_EQ(HoldTimeText(59), "59 sec");
    EXPECT_EQ(HoldTimeText(60), "1 min");
    EXPECT_EQ(HoldTimeText(150), "2 min");
    EXPECT_EQ(WeekOrdinalText(3), "Third");
    EXPECT_EQ(WeekOrdinalText(-2), "Second to Last");
    EXPECT_EQ(WeekOrdinalText(-1), "Last");
    EXPECT_EQ(WeekOrdinalText(7), "");
}

TEST(ReportSections, OverviewProjectInformationAndUnits) {
    SectionRun r;
    r.ps.ProjectInfoOption = true;
    r.Do(PrintOverview);
    r.At("Project Information", 7);
    r.At("Riverside Hall", 27);
    r.At("Location:", 7);
    EXPECT_EQ(r.rec.LineOf(*r.rec.Find("Location:")).size(), 1u);
    r.At("3/4/2026 10:15", 27);  // the stamp as stored, the device's text, in every desktop's language
    r.At("Design For", 60);
    r.At("Tom Ray", 80);
    r.At("1 Main St", 27);
    r.At("Springfield", 27);
    r.At("9 River Rd", 80);
    EXPECT_TRUE(r.SameLine("1 Main St", "9 River Rd"));
    // The longer left block is never overprinted by the summary.
    EXPECT_GT(r.rec.Find("Control Unit Information")->y, r.rec.Find("Springfield")->y + 1);
    r.At("Talks To", 67);
    r.At("QTV-6508", 7);
    r.At("A1", 22);
    r.At("Lobby", 37);
    r.At("A2, A3", 67);  // unit 1's own flag leaves it out of its list
    EXPECT_TRUE(r.SameLine("QTV-6508", "A2, A3"));
    EXPECT_EQ(r.rec.LineOf(*r.rec.Find("Ballroom")).size(), 3u);  // its only flag names itself: an empty cell
    // A unit of family 61 has no talks-to cell; the next row starts on a new line.
    ASSERT_TRUE(r.rec.Find("Corridor"));
    EXPECT_GT(r.ps.LineHeight, 0);
    const RecordedText* page = &r.rec.texts.back();
    ASSERT_TRUE(page);
    EXPECT_NEAR(page->y, r.w.PageHeight() - r.ps.LineHeight, 0.5);
}

TEST(ReportSections, OverviewWithoutProjectInformationStartsWithSummary) {
    SectionRun r;
    r.Do(PrintOverview);
    EXPECT_EQ(r.rec.texts.front().text, "Control Unit Information");
    EXPECT_FALSE(r.rec.Find("Project Information"));
}

TEST(ReportSections, UnitWithSixteenZonesTwoTables) {
    SectionRun r;
    r.Do([](ReportWriter& w, PrintSelection& ps, const ReportContext& ctx) { PrintUnit(w, ps, ctx, 2); });
    r.At("QTV-6516", 7);
    r.At("A2", 22);
    r.At("generator", 87);
    r.At("Sd", 67);
    r.At(" 1 ", 7);
    r.At(" 9 ", 47);
    r.At("Zone 9", 54);
    EXPECT_NEAR(r.rec.Find(" 9 ")->y, r.rec.Find(" 1 ")->y, 0.5);  // the second group starts on the top line
    // The load-type text is cut where the next zone group starts on its line.
    const RecordedText* unknown = r.rec.Starting("99: Unknown");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->column, 32);
    EXPECT_NE(unknown->text, "99: Unknown load type");
    EXPECT_LT(unknown->x + unknown->width, r.rec.Find(" 11 ")->x);
    // Two tables: zone headings 1..12 and 13..16.
    r.HeadingAt(" 12 ", 109);
    r.HeadingAt(" 13 ", 43);
    r.HeadingAt(" 16 ", 61);
    EXPECT_TRUE(r.rec.Find("SCENE 1", 1));  // the scene rows again under the second table
    EXPECT_TRUE(r.rec.Find("Open"));        // shade zone 2, intensity 1
    EXPECT_TRUE(r.rec.Find("UA"));          // scene 2, unaffected
}

TEST(ReportSections, UnitModesFadeAndMissingPresetLeavesBlank) {
    SectionRun r;
    // A preset row of zone 1 in scene 3 is missing: scene 4's value stays on scene 4's row.
    r.project.Exec("DELETE FROM Presets WHERE ZoneID = 101 AND SceneID = 3");
    r.Do([](ReportWriter& w, PrintSelection& ps, const ReportContext& ctx) { PrintUnit(w, ps, ctx, 1); });
    r.At("4S", 67);
    r.At("phase lock", 87);
    r.At("1m", 37);
    const RecordedText* scene4 = r.rec.Find("SCENE 4");
    ASSERT_TRUE(scene4);
    const RecordedText* value = r.rec.OnLineAt(*scene4, 43);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->text, "21");  // 5 * 4 + 1
    const RecordedText* scene3 = r.rec.Find("SCENE 3");
    ASSERT_TRUE(scene3);
    EXPECT_FALSE(r.rec.OnLineAt(*scene3, 43));
    ASSERT_TRUE(r.rec.OnLineAt(*scene3, 49));
    EXPECT_EQ(r.rec.OnLineAt(*scene3, 49)->text, "Open");  // zone 2 (a shade) stands beside the gap
    EXPECT_FALSE(r.HasHeading(" 13 "));
}

TEST(ReportSections, UnitWithoutProgramming) {
    SectionRun r;
    r.Do([](ReportWriter& w, PrintSelection& ps, const ReportContext& ctx) { PrintUnit(w, ps, ctx, 3); });
    r.At("Corridor", 37);
    ASSERT_TRUE(r.rec.Find(" No programming information available."));
    EXPECT_EQ(r.rec.Find(" No programming information available.")->x, 0);
    EXPECT_TRUE(r.rec.Find("Please check the unit locally for programming inforamtion."));
    EXPECT_FALSE(r.rec.Find("Zones"));
}

// A unit's name ends where "Temporary Mode" starts, with programming or without.
TEST(ReportSections, UnitNamesEndAtTheTemporaryModeColumn) {
    for (const int unit : {1, 3}) {
        SCOPED_TRACE(unit);
        SectionRun r;
        const QString name(32, QLatin1Char('W'));
        r.project.Exec(QStringLiteral("UPDATE Units SET Name = ? WHERE ID = ?"), {name, unit});
        r.Do([unit](ReportWriter& w, PrintSelection& ps, const ReportContext& ctx) { PrintUnit(w, ps, ctx, unit); });
        const RecordedText* printed = r.rec.Starting(QStringLiteral("WWW"));
        ASSERT_TRUE(printed);
        EXPECT_EQ(printed->column, 37);
        EXPECT_TRUE(name.startsWith(printed->text));
        const RecordedText* heading = r.rec.Find(QStringLiteral("Temporary Mode"));
        ASSERT_TRUE(heading);
        EXPECT_LT(printed->x + printed->width, heading->x);
        const double oneMore = QFontMetricsF(ReportFont(10), r.rec.canvas.MetricsDevice()).horizontalAdvance(QStringLiteral("W "));
        EXPECT_GT(printed->x + printed->width + oneMore, heading->x);  // cut there, not before
    }
}

TEST(ReportSections, AccessoryBlocks) {
    SectionRun r;
    r.Do([](ReportWriter& w, PrintSelection& ps, const ReportContext& ctx) {
        PrintAccessory(w, ps, ctx, 2);
        PrintAccessory(w, ps, ctx, 17);
    });
    r.At("Entrance", 7);
    r.At("WSQTV-4B", 32);
    r.At(" 2 ", 54);
    r.At("On / Off", 77);
    r.At("Controller Address", 52);
    r.At(" 1 ", 54);
    // Function 1 groups its buttons: the display text ends its line, the list stands below at 77.
    r.At("ON/OFF", 54);
    r.At("A1, A2", 77);
    EXPECT_GT(r.rec.Find("A1, A2")->y, r.rec.Find("ON/OFF")->y);
    // Each model picture stands at the right edge, level with its block's heading line.
    std::vector<DrawOp> pictures;
    for (const auto& op : r.rec.canvas.ops)
        if (op.kind == DrawOp::Picture) pictures.push_back(op);
    ASSERT_EQ(pictures.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(pictures[i].picSize.width(), 40 * 600.0 / 96, 0.01);
        EXPECT_NEAR(pictures[i].pos.x() + pictures[i].picSize.width(), r.w.PageWidth(), 1e-6);
        EXPECT_NEAR(pictures[i].pos.y(), r.rec.Find("Name", i)->y, 1e-6);
    }
}

TEST(ReportSections, PanelsCircuitLines) {
    SectionRun r;
    r.Do(PrintPanels);
    r.At("Stage left", 19);
    r.At("VELMAR", 7);
    r.At("Panel Assignment", 94);
    r.At("Front wash", 32);
    r.At("A3 3", 94);  // zone 11 of unit 2
    r.At("---", 47);
    r.At("---", 62, 1);
    ASSERT_TRUE(r.rec.Starting("42: Unknown"));
    EXPECT_EQ(r.rec.Starting("42: Unknown")->column, 72);  // cut before the panel assignment's column
    r.At("ELV", 72);
    r.At("A1 1", 94);
    EXPECT_TRUE(r.rec.Find("Stage right"));
}

TEST(ReportSections, PanelsNone) {
    SectionRun r;
    r.project.Exec("DELETE FROM Dimmers");
    r.Do(PrintPanels);
    r.At("No Power Panel Programming", 7);
}

TEST(ReportSections, EventsAfterHoursAndTable) {
    SectionRun r;
    r.Do(PrintEvents);
    r.At("After Hour Mode", 7);
    r.At("Yes", 47);
    r.At("Scene 15", 47);
    r.At("2 Hours   ", 47);
    r.At("Weekday", 7);
    r.At("7:30", 22);
    r.At("SELECT SCENE 5", 37);
    r.At("A1, A3", 75);
    r.At("0:30 BR", 22);
    r.At("No Units Selected", 75);
    r.At(" SUNSET", 22);
    r.At("SUPER SEQUENCE ON", 37);
    EXPECT_FALSE(r.rec.Find("Weekday", 1));  // the schedule's name stands on its first event only
    EXPECT_EQ(r.rec.LineOf(*r.rec.Find("0:30 BR")).size(), 3u);
}

TEST(ReportSections, EventsSharingATimePrintInTheirStoredOrder) {
    SectionRun r;
    // Stored order (Index) runs against the order the rows were written in.
    r.project.Exec("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (12, 1, 600, 0, 7, 1)");
    r.project.Exec("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (11, 1, 600, 0, 6, 1)");
    r.Do(PrintEvents);
    const RecordedText *six = r.rec.Find("SELECT SCENE 6"), *seven = r.rec.Find("SELECT SCENE 7");
    ASSERT_TRUE(six && seven) << r.rec.Dump().toStdString();
    EXPECT_LT(std::pair(six->page, six->y), std::pair(seven->page, seven->y));
}

TEST(ReportSections, EventsAfterHoursOffAndNoEvents) {
    SectionRun r;
    r.project.Exec("UPDATE SysData SET T24ModeEnabled = 0");
    r.project.Exec("DELETE FROM Events");
    r.Do(PrintEvents);
    r.At("No", 47);
    EXPECT_FALSE(r.rec.Find("After Hour Mode Scene:"));
    r.At("No Horarium Events Scheduled", 7);
}

TEST(ReportSections, CalendarInDateOrder) {
    SectionRun r;
    r.Do(PrintCalendar);
    const RecordedText *jan = r.rec.Find("January 1"), *dec = r.rec.Find("December 25");
    ASSERT_TRUE(jan && dec);
    EXPECT_LT(jan->y, dec->y);
    r.At("Special 1", 32);
    EXPECT_FALSE(r.rec.Find("May 5"));  // schedule 7 has no row
}

TEST(ReportSections, LocationWithRule) {
    SectionRun r;
    r.Do(PrintLocation);
    r.At("32.6 N", 50);
    r.At("85.5 W", 65);
    r.At("March", 17);
    r.At("Last", 30);
    r.At("Sunday", 50);
    r.At("2:00", 70);
    r.At("Third", 30);
    r.At("Saturday", 50);
    r.At("1:30", 70);
}

TEST(ReportSections, LocationWithoutDaylightSaving) {
    SectionRun r;
    r.project.Exec("UPDATE Cities SET ID = 0, DLS_DeltaTime = 0");
    r.Do(PrintLocation);
    const RecordedText* note = r.rec.Find("There is no daylight savings correction programmed for this location.");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->x, 0);
    EXPECT_NEAR(note->y - r.rec.Find("Daylight Savings Correction")->y, r.rec.LineHeight(10, true), 1);
}

TEST(ReportSections, WeekmapSuperSequenceAndWallstations) {
    SectionRun r;
    r.Do([](ReportWriter& w, PrintSelection& ps, const ReportContext& ctx) {
        PrintWeekmap(w, ps, ctx);
        PrintSuperSequence(w, ps, ctx);
        PrintWSControl(w, ps, ctx);
    });
    r.At("Sunday", 7);
    r.At("Weekend", 32);
    r.At("Run Sequence Once and Stop", 7);
    r.At("OFF SCENE", 14);
    r.At("SCENE 16", 14);
    r.At(" 5 ", 7);
    r.At("A1, A3", 37);
    r.At("59 sec", 77);
    r.At("2 min", 77);
    EXPECT_TRUE(r.SameLine(" 5 ", "2 min"));
    EXPECT_EQ(r.rec.Find("SCENE 3")->y, r.rec.Find(" 5 ")->y);  // step 5 follows step 2: steps 3 and 6 left out
    EXPECT_FALSE(r.rec.Find("SCENE 17"));
    r.At("Address 5", 17);
    r.At("WSQTV-2B-SL", 32);
    r.At("Not Assigned", 32);
    r.At("No accessory has been configured to control Horarium Events", 7);
    EXPECT_TRUE(r.rec.Find("Remember, to use accessory controls for Super Sequence or Horarium Events, "));
}

// The note under the wallstation controls is one sentence over two lines: wherever a page ends,
// both lines stand on the same page. Page heights a quarter line apart put the page's end at every
// place around the note.
TEST(ReportSections, TheWallstationNoteIsNeverCutByAPageEnd) {
    ReportProject project;
    const QSizeF page = RecordingCanvas().PageSize();
    const QString first = QStringLiteral("Remember, to use accessory controls for Super Sequence or Horarium Events, ");
    const QString second = QStringLiteral("the function of the control must be set to Scene 1 & Off or Scenes 1-4 & Off.");
    struct Printed {
        const RecordedText* first;
        const RecordedText* second;
        double lineHeight;
    };
    auto print = [&](Recording& rec) {
        PrintSelection ps;
        ReportContext ctx = project.Context();
        ReportWriter w(rec.canvas);
        PrintWSControl(w, ps, ctx);
        w.EndDoc();
        rec.Collect();
        return Printed{rec.Find(first), rec.Find(second), rec.LineHeight(10)};
    };
    // Where the note stands on a page of full height ...
    Recording whole{RecordingCanvas(page), {}};
    const Printed at = print(whole);
    ASSERT_TRUE(at.first && at.second) << whole.Dump().toStdString();
    ASSERT_EQ(at.first->page, 1);
    // ... and pages ending at every place around it, a quarter line apart.
    int movedToANewPage = 0;
    for (double height = at.second->y + 8 * at.lineHeight; height >= at.first->y - 2 * at.lineHeight; height -= at.lineHeight / 4) {
        Recording rec{RecordingCanvas(QSizeF(page.width(), height)), {}};
        const Printed p = print(rec);
        ASSERT_TRUE(p.first && p.second) << height << "\n" << rec.Dump().toStdString();
        EXPECT_EQ(p.first->page, p.second->page) << "page height " << height << "\n" << rec.Dump().toStdString();
        if (p.first->page > 1) ++movedToANewPage;
    }
    EXPECT_GT(movedToANewPage, 0) << "no page ended at the note";
}

TEST(ReportSections, OverviewAddressBlocksNeverOverprintTheSummary) {
    for (const int leftLines : {3, 5}) {
        SectionRun r;
        QStringList lines;
        for (int i = 1; i <= leftLines; ++i) lines << QStringLiteral("Line %1").arg(i);
        r.project.Exec("UPDATE SysData SET AddressBy = ?", {lines.join(QStringLiteral("\r\n"))});
        r.ps.ProjectInfoOption = true;
        r.Do(PrintOverview);
        const double lh = r.rec.LineHeight(10);
        const RecordedText* address = r.rec.Find("Address:");
        const RecordedText* last = r.rec.Find(QStringLiteral("Line %1").arg(leftLines));
        const RecordedText* summary = r.rec.Find("Control Unit Information");
        ASSERT_TRUE(address && last && summary);
        r.At(QStringLiteral("Line %1").arg(leftLines), 27);
        if (leftLines == 3)
            EXPECT_NEAR(summary->y, address->y + 3 * lh, 2);  // as laid out: three lines below "Address:"
        else
            EXPECT_NEAR(summary->y, last->y + lh, 2);  // directly under the longer block's last line
    }
}

TEST(ReportSections, TwelveHourClockInLocationAndEvents) {
    SectionRun r;
    r.ctx.timeStyle = TimeStyle{};  // the American 12-hour clock, whatever the desktop's
    r.Do([](ReportWriter& w, PrintSelection& ps, const ReportContext& ctx) {
        PrintLocation(w, ps, ctx);
        PrintEvents(w, ps, ctx);
    });
    r.At("2:00 AM", 70);
    r.At("1:30 AM", 70);
    r.At("7:30 AM", 22);
}

TEST(ReportSections, LocaleWordsComeFromTheInjectedLocale) {
    SectionRun r;
    r.ctx.locale = QLocale(QLocale::German, QLocale::Germany);
    r.Do([](ReportWriter& w, PrintSelection& ps, const ReportContext& ctx) {
        PrintCalendar(w, ps, ctx);
        PrintWeekmap(w, ps, ctx);
        PrintLocation(w, ps, ctx);
    });
    EXPECT_TRUE(r.rec.Find("Januar 1"));
    EXPECT_TRUE(r.rec.Find("Sonntag"));
    EXPECT_TRUE(r.rec.Find("32,6 N"));
}

TEST(ReportSections, MissingCatalogRowsAndNullsPrintEmpty) {
    SectionRun r;
    r.project.Exec("UPDATE Accessories SET Type = 99, Function = 999, Name = Null WHERE ID = 3");
    r.project.Exec("UPDATE Units SET Type = 6599 WHERE ID = 1");
    r.project.Exec("UPDATE Dimmers SET UnitID = Null, ZoneID = Null, LoadType = Null WHERE Dimmer = 1 AND Panel = 1");
    r.Do([](ReportWriter& w, PrintSelection& ps, const ReportContext& ctx) {
        PrintAccessory(w, ps, ctx, 3);
        PrintUnit(w, ps, ctx, 1);
        PrintPanels(w, ps, ctx);
    });
    for (const auto& op : r.rec.canvas.ops) EXPECT_NE(op.kind, DrawOp::Picture);  // no model: no picture
    r.At(" 3 ", 54);
    r.At("Lobby", 37);  // a model missing from the catalog: the unit line without its catalog text
    r.At("N/U", 72);    // a null load type reads as 0
    EXPECT_TRUE(r.rec.Find("---"));
}

// The zones of a unit's list keep their places (each after the one before, a group of eight starting
// at the top, a taken place giving the first free line below it), and a list of any length is placed
// in work near its length: 100,000 zones of one unit once took minutes, every zone looking at every
// line taken before it.
TEST(ReportSections, ZonesArePlacedInWorkLinearInTheirNumber) {
    // The places as the list has always put them: the first free line at or below the one after the
    // previous zone's, looked for line by line.
    auto looked = [](const std::vector<int>& zones, int zoneCount) {
        std::map<int, std::set<int>> taken;  // group -> lines
        std::vector<ZonePlace> places;
        int g = 0, line = 0;
        for (const int z : zones) {
            int at = line;
            while (taken[g].count(at)) ++at;
            taken[g].insert(at);
            places.push_back({at, g});
            static const int offsets[] = {0, 40, 80, 0};
            g = z >= 0 && z / 8 <= 3 ? offsets[z / 8] : 0;
            line = z % 8 == 0 && z != zoneCount ? 0 : line + 1;
        }
        return places;
    };
    const std::vector<std::vector<int>> lists = {
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
        {1, 2, 3, 8, 4, 5, 6, 7},
        {3, 1, 2, 2, 2, 9, 17, 1, 24},
        {-3, 0, 1, 1, 1, 1, 40, 8, 8, 8, 16, 16},
        {8, 16, 24, 8, 16, 24, 8, 16, 24},
    };
    for (const auto& zones : lists) {
        for (const int count : {8, 16, 24}) {
            const std::vector<ZonePlace> placed = PlaceZones(zones, count), expected = looked(zones, count);
            ASSERT_EQ(placed.size(), expected.size());
            for (size_t i = 0; i < placed.size(); ++i) {
                EXPECT_EQ(placed[i].line, expected[i].line) << "zone " << i << " of list " << zones.size() << "/" << count;
                EXPECT_EQ(placed[i].group, expected[i].group) << "zone " << i;
            }
        }
    }
    // The costliest lists a changed file can hold: every zone numbered on (each group of eight starts
    // at the top again, below all the lines taken), and every zone of one number.
    for (const int n : {1000, 100000}) {
        std::vector<int> onwards(static_cast<size_t>(n)), same(static_cast<size_t>(n), 1);
        for (int i = 0; i < n; ++i) onwards[static_cast<size_t>(i)] = i + 1;
        for (const auto* zones : {&onwards, &same}) {
            long long steps = 0;
            const std::vector<ZonePlace> placed = PlaceZones(*zones, 24, &steps);
            EXPECT_LE(steps, 8LL * n) << n;  // line by line it was some n * n / 16
            std::set<std::pair<int, int>> places;
            for (const ZonePlace& p : placed) places.insert({p.line, p.group});
            EXPECT_EQ(places.size(), placed.size());  // no two zones on one place
        }
    }
}
