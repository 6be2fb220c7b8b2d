/*
 * Tests the print run from the choice of sections to the finished document. The first group calls
 * RunPrint on a recording canvas and reads back the drawn texts, status lines and failures. The
 * second group clicks through frmPrint, which runs the report under the progress window
 * frmPrintStatus into a PDF; pdfinfo, pdftotext and pdftoppm then show what was written. That
 * group works through global state (the project database and path, the PDF output and the two
 * static hooks of frmPrintStatus), which DialogFixture sets before a test and clears after it.
 */
#include "ReportFixture.h"

#include "common/PromptScript.h"
#include "common/Progress.h"
#include "platform/printing.h"
#include "platform/vb.h"
#include "reports/ReportWriter.h"
#include "project/ProjectGlobals.h"
#include "reports/PrintRun.h"
#include "reports/frmPrint.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

#include <iostream>

using namespace reports;

namespace {

// The page titles (14-point bold texts) in page order.
QStringList Titles(const Recording& rec) {
    // Entries have the form "page:title", such as "5:Accessory Controls", so one list comparison
    // checks the order of the sections and the page each title falls on.
    QStringList titles;
    for (const auto& t : rec.texts)
        if (t.size == 14 && t.bold) titles << QStringLiteral("%1:%2").arg(t.page).arg(t.text);
    return titles;
}

// One run on the recorder. A test first changes the project, the selection or cancelAt, then calls
// Go, and only then reads rec, statuses and failures.
struct RunFixture {
    ReportProject project;
    Recording rec;
    PrintSelection ps;
    QStringList statuses, failures;
    int checks = 0;
    int cancelAt = 0;
    void Go() {
        ReportContext ctx = project.Context();
        ReportWriter w(rec.canvas);
        RunHooks hooks;
        hooks.announce = [&](const QString& s) { statuses << s; };
        // Counts the run's checks and raises the cancel flag from inside one of them, as a click
        // during that check would. The count goes up before it is compared, so the first check is
        // number 1 and a cancelAt of 0 never cancels.
        hooks.check = [&] {
            if (++checks == cancelAt) ps.CancelRequested = true;
        };
        hooks.failed = [&](const QString& m) { failures << m; };
        RunPrint(w, ps, ctx, hooks);
        // Titles and Find work on rec.texts, so the drawn operations have to be collected once the
        // run is over.
        rec.Collect();
    }
};

// Runs a command line tool to its end and returns its standard output. The exit code is not looked
// at: callers judge by the output, and a tool still running is recorded as a failure without
// stopping the test.
QString Tool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(progress::Finished(p)) << program.toStdString() << " did not end";
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

TEST(PrintRun, EverythingInOrderEachOnItsOwnPages) {
    RunFixture f;
    SelectAll(f.ps);
    f.Go();
    EXPECT_TRUE(f.failures.isEmpty()) << f.failures.join("\n").toStdString();
    // The project's three units take pages 2 to 4, each under its own title, while the chosen
    // accessories share the single title on page 5.
    EXPECT_EQ(Titles(f.rec), QStringList({"1:System Overview", "2:System Details", "3:System Details", "4:System Details",
                                           "5:Accessory Controls", "6:Horarium Events", "7:Calendar Exceptions",
                                           "8:Weekday/Weekend Settings", "9:Super Sequence", "10:Wallstation Control",
                                           "11:System Location", "12:Load Schedule"}));
    // The status is announced once per printed unit, not once for the section.
    EXPECT_EQ(f.statuses.count("Printing System Details"), 3);
    EXPECT_EQ(f.statuses.front(), "Printing System Overview");
    EXPECT_EQ(f.statuses.back(), "Printing Load Schedule");
    EXPECT_EQ(f.rec.canvas.pages, 12);  // no empty page after the last section
    EXPECT_TRUE(f.rec.canvas.ended);
    // Every section ends with its page number at the bottom centre.
    for (int page = 1; page <= 12; ++page) {
        // The page number is found by drawing order, not by position: it has to be the last text
        // drawn on its page. It is drawn with a blank on either side, so page 3 ends with " 3 ".
        const RecordedText* last = nullptr;
        for (const auto& t : f.rec.texts)
            if (t.page == page) last = &t;
        ASSERT_TRUE(last);
        EXPECT_EQ(last->text, QStringLiteral(" %1 ").arg(page));
    }
}

// Being chosen is not enough to be printed. With all unit flags set, unit 2 is left out because it
// is not available, which leaves two pages of details. Accessory 16 is chosen and has a type, yet
// its text must not appear; accessory 17 (Shades) prints, and accessory 2 (Entrance) was not
// chosen.
TEST(PrintRun, SkipRulesForUnitsAndAccessories) {
    RunFixture f;
    f.project.Exec("UPDATE Units SET Available = False WHERE ID = 2");
    f.project.Exec("UPDATE Accessories SET Type = 3 WHERE ID = 16");
    f.ps.UnitSelected.fill(true);
    f.ps.AccessorySelected[16] = true;
    f.ps.AccessorySelected[17] = true;
    f.ps.AnyAccessorySelected = true;
    f.Go();
    EXPECT_EQ(Titles(f.rec), QStringList({"1:System Details", "2:System Details", "3:Accessory Controls"}));
    EXPECT_TRUE(f.rec.Find("Shades"));
    EXPECT_FALSE(f.rec.Find("Entrance"));
    EXPECT_FALSE(f.rec.Find("ADDRESS 16"));
}

// Type 0 leaves no accessory to print although all are chosen. AnyAccessorySelected alone still
// opens the section, so the page comes out with its title and its number and nothing between them.
TEST(PrintRun, AccessoryFrameWithoutAccessories) {
    RunFixture f;
    f.project.Exec("UPDATE Accessories SET Type = 0");
    f.ps.AnyAccessorySelected = true;
    f.ps.AccessorySelected.fill(true);
    f.Go();
    EXPECT_EQ(Titles(f.rec), QStringList({"1:Accessory Controls"}));
    EXPECT_EQ(f.rec.texts.back().text, " 1 ");
}

// With the selection at its defaults, neither making the writer nor the run itself may begin the
// document; otherwise a printer would put out a blank sheet.
TEST(PrintRun, NothingChosenPrintsNoPage) {
    RunFixture f;
    f.Go();
    EXPECT_FALSE(f.rec.canvas.begun);
    EXPECT_TRUE(f.statuses.isEmpty());
}

TEST(PrintRun, CancelStopsAtTheNextCheck) {
    {
        // Pressed while the overview prints (seen at check 2): the overview is finished with its number.
        RunFixture f;
        SelectAll(f.ps);
        f.cancelAt = 2;
        f.Go();
        EXPECT_EQ(Titles(f.rec), QStringList({"1:System Overview"}));
        EXPECT_EQ(f.rec.texts.back().text, " 1 ");
        // A cancelled run still ends the document, so the pages finished before the cancel are
        // kept.
        EXPECT_TRUE(f.rec.canvas.ended);
    }
    {
        // Pressed during accessory 2 (checks: 1, 2, 8 units, 1, then one per accessory ID):
        // accessory 2 is finished, no later accessory, no accessory footer, no later section.
        RunFixture f;
        SelectAll(f.ps);
        // The sum is 13. Checks 12 and 13 belong to accessory IDs 1 and 2, so the flag goes up at
        // ID 2, whose block (Entrance) still prints, while ID 17 (Shades) is never reached. A
        // check added to or taken from RunPrint shifts this number.
        f.cancelAt = 1 + 1 + 8 + 1 + 2;
        f.Go();
        EXPECT_TRUE(f.rec.Find("Entrance"));
        EXPECT_FALSE(f.rec.Find("Shades"));
        // The five titles are the overview, the three units and the accessory section that was
        // already open.
        EXPECT_EQ(Titles(f.rec).size(), 5);
        EXPECT_NE(f.rec.texts.back().text, " 5 ");
    }
}

TEST(PrintRun, FailingPrinterOrQueryIsReportedOnceAndTheDocumentEnded) {
    {
        RunFixture f;
        SelectAll(f.ps);
        // The first page needs no page change, so the overview prints and the failure comes on the
        // way to page 2. That is why the page count stays at 1.
        f.rec.canvas.failNewPage = true;
        f.Go();
        ASSERT_EQ(f.failures.size(), 1);
        EXPECT_TRUE(f.failures[0].contains("new page"));
        EXPECT_TRUE(f.rec.canvas.ended);
        EXPECT_EQ(f.rec.canvas.pages, 1);
    }
    {
        RunFixture f;
        // The table is missed only when its section runs, after the title is drawn. So the title
        // on page 8 is the last one, and the sections planned for pages 9 to 12 do not follow.
        f.project.Exec("DROP TABLE Weekmap");
        SelectAll(f.ps);
        f.Go();
        ASSERT_EQ(f.failures.size(), 1);
        EXPECT_TRUE(f.failures[0].contains("could not be read"));
        EXPECT_EQ(Titles(f.rec).last(), "8:Weekday/Weekend Settings");
        EXPECT_TRUE(f.rec.canvas.ended);
    }
}

// ---- dialog and progress window --------------------------------------------------------------

namespace {

// Gives the dialog what it takes from the running program: the open project through the globals, a
// PDF in a temporary folder as the printer, and a fixed report context. The member order matters,
// because pdf is built from out.
struct DialogFixture : ::testing::Test {
    ReportProject project;
    TempDir out;
    QString pdf = out.File(QStringLiteral("report.pdf"));
    void SetUp() override {
        gProjectDB = project.Db();
        gProjectPath = project.Path();
        printing::SetPdfOutput(pdf);
        // Replaces the context the progress window would use, so that language, clock and date do
        // not depend on the machine. The lambda holds this fixture, so TearDown has to remove it.
        frmPrintStatus::ContextProvider() = [this] { return project.Context(); };
    }
    void TearDown() override {
        // The order counts. The hooks go first because they hold references to the fixture and to
        // locals of the test that has just ended; then the forms are destroyed and their pending
        // deletes run, and only after that is the project database let go.
        frmPrintStatus::ContextProvider() = nullptr;
        frmPrintStatus::CheckHook() = nullptr;
        forms::Forms::DestroyAll();
        FlushDeletes();
        printing::SetPdfOutput(QString());
        gProjectDB = jet::Database();
        gProjectPath.clear();
    }
    // Activation is called by hand because it is what fills the lists from the project. A form
    // that is still loaded is used again with its state, so a second call in one test does not
    // start from a new dialog unless the form was unloaded.
    frmPrint* Dialog() {
        auto* f = forms::Forms::Get<frmPrint>(QStringLiteral("frmPrint"));
        f->Form_Activate();
        return f;
    }
    QStringList Items(QListWidget* list) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
        return items;
    }
    // The -layout option keeps the columns of a line together, and "-" sends the text to standard
    // output, where Tool picks it up.
    QString PdfText() { return Tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}); }
    // Reads the number from pdfinfo's "Pages:" line. Without such a line, as when there is no
    // readable PDF, the result is 0, which no test here expects.
    int PdfPages() {
        const QString info = Tool(QStringLiteral("pdfinfo"), {pdf});
        const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    }
};

}  // namespace

TEST_F(DialogFixture, ListsAndEnablingRules) {
    frmPrint* f = Dialog();
    // Index 0 is the list to choose from and index 1 holds the chosen items, which start empty.
    // The starred A1 is accessory ID 17, which counts its address from 1 again.
    EXPECT_EQ(Items(f->listUnits[0]), QStringList({"A1) Lobby", "A2) Ballroom", "A3) Corridor"}));
    EXPECT_TRUE(Items(f->listUnits[1]).isEmpty());
    EXPECT_EQ(Items(f->listAccessories[0]), QStringList({"A2) Entrance", "* A1) Shades"}));
    EXPECT_FALSE(f->lblControllerAddr->isHidden());
    EXPECT_FALSE(f->chkSystemOverview->isEnabled());
    EXPECT_FALSE(f->listUnits[0]->isEnabled());
    f->optPrint[1]->click();
    // Enabling goes in two steps: optPrint[1] opens the groups, and the unit lists with their move
    // buttons wait for optControlUnits[1] as well.
    EXPECT_TRUE(f->chkSystemOverview->isEnabled());
    EXPECT_FALSE(f->listUnits[0]->isEnabled());
    f->optControlUnits[1]->click();
    EXPECT_TRUE(f->listUnits[0]->isEnabled());
    EXPECT_TRUE(f->cmdMoveUnit[3]->isEnabled());
    f->chkSystemOverview->click();
    // Clearing the overview box also disables the project information options that belong to it.
    EXPECT_FALSE(f->optProjInfo[0]->isEnabled());
    f->optPrint[0]->click();
    f->optPrint[1]->click();
    EXPECT_TRUE(f->optProjInfo[0]->isEnabled());  // enabled with the group, box still clear
    EXPECT_FALSE(f->chkSystemOverview->isChecked());
    f->optHorarium[1]->click();
    EXPECT_TRUE(f->chkHorarium[5]->isEnabled());
    // TAV_KEEP_PDF holds a path. When it is set, the tests also save pictures and reports under
    // that name for looking at by hand; no expectation depends on it.
    if (qEnvironmentVariableIsSet("TAV_KEEP_PDF")) f->grab().save(qEnvironmentVariable("TAV_KEEP_PDF") + ".dialog.png");
}

TEST_F(DialogFixture, MoveListsAndActivateRebuild) {
    frmPrint* f = Dialog();
    f->optPrint[1]->click();
    f->optControlUnits[1]->click();
    f->optAccessories[1]->click();
    f->listUnits[0]->item(1)->setSelected(true);
    // The cmdMoveUnit buttons serve both pairs of lists: index 0 is "<" for the units, index 5 is
    // "<<" for the accessories.
    f->cmdMoveUnit[0]->click();  // "<"
    EXPECT_EQ(Items(f->listUnits[1]), QStringList({"A2) Ballroom"}));
    EXPECT_EQ(Items(f->listUnits[0]), QStringList({"A1) Lobby", "A3) Corridor"}));
    f->cmdMoveUnit[5]->click();  // "<<" accessories
    EXPECT_EQ(f->listAccessories[0]->count(), 0);
    f->cmdPrint[1]->click();  // Cancel hides, keeps the left lists
    EXPECT_TRUE(f->isHidden());
    // The project changes: unit 2 goes away, accessory 5 comes.
    project.Exec("UPDATE Units SET Available = False WHERE ID = 2");
    project.Exec("UPDATE Accessories SET Type = 3, Name = 'Side door' WHERE ID = 5");
    // Makes sure the dialog's database handle already sees the change, so that a failure below
    // points at the rebuilding of the lists and not at a stale read.
    ASSERT_EQ(vb::NzInt(gProjectDB.Lookup("SELECT Available FROM Units WHERE ID = 2")), 0);
    // Activation reads the project again and keeps the earlier choice where it still applies: the
    // two accessories stay chosen, unit 2 drops out of both lists, and the new accessory 5 arrives
    // among those not chosen.
    f->Form_Activate();
    EXPECT_TRUE(Items(f->listUnits[1]).isEmpty());  // no unit of the project as it was
    EXPECT_EQ(Items(f->listUnits[0]), QStringList({"A1) Lobby", "A3) Corridor"}));
    EXPECT_EQ(Items(f->listAccessories[1]), QStringList({"A2) Entrance", "* A1) Shades"}));
    EXPECT_EQ(Items(f->listAccessories[0]), QStringList({"A5) Side door"}));  // each item in one list only
}

TEST_F(DialogFixture, SelectedUnitsAndFeaturesPrintToPdf) {
    frmPrint* f = Dialog();
    f->optPrint[1]->click();
    f->chkSystemOverview->click();  // clear
    f->optControlUnits[1]->click();
    f->listUnits[0]->item(0)->setSelected(true);
    f->cmdMoveUnit[0]->click();
    // Choosing single accessories without moving one means none at all, so AnyAccessorySelected
    // stays false and no accessory page is printed.
    f->optAccessories[1]->click();
    f->optHorarium[1]->click();
    f->chkHorarium[3]->click();  // super sequence
    f->chkPower->click();        // clear
    QStringList statuses;
    // Called at each check while the progress window is open. The pointer is good only inside the
    // call, because the window closes itself at the end of the run.
    frmPrintStatus::CheckHook() = [&](frmPrintStatus* s, int check) {
        statuses << s->lblPrintStatus->text();
        if (check == 4 && qEnvironmentVariableIsSet("TAV_KEEP_PDF")) s->grab().save(qEnvironmentVariable("TAV_KEEP_PDF") + ".status.png");
    };
    // The click returns only when the run is over, so the selection, the window's state and the
    // PDF can be read directly after it.
    f->cmdPrint[0]->click();
    const auto& ps = gPrintSelection();
    EXPECT_FALSE(ps.OverviewSelected);
    EXPECT_TRUE(ps.UnitSelected[1]);
    EXPECT_FALSE(ps.UnitSelected[2]);
    EXPECT_FALSE(ps.AnyAccessorySelected);
    EXPECT_TRUE(ps.ScheduleFeatureSelected[3]);
    EXPECT_FALSE(ps.ScheduleFeatureSelected[0]);
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmPrintStatus")));  // the window closed itself
    EXPECT_TRUE(statuses.contains("Printing System Details"));
    // One page holds the details of unit 1 and one the super sequence; the overview and the panels
    // were cleared.
    EXPECT_EQ(PdfPages(), 2);
    const QString text = PdfText();
    EXPECT_TRUE(text.contains("System Details"));
    EXPECT_TRUE(text.contains("Lobby"));
    EXPECT_FALSE(text.contains("Ballroom"));
    EXPECT_TRUE(text.contains("Run Sequence Once and Stop"));
    // The temporary folder's random name may hold "fi" or "ff", which the PDF sets as ligatures.
    const auto plain = [](const QString& t) { return t.normalized(QString::NormalizationForm_KC); };
    EXPECT_TRUE(plain(text).contains(plain(project.Path()))) << text.toStdString();
}

TEST_F(DialogFixture, PrintAllIgnoresWhatTheDisabledControlsWereLeftAt) {
    frmPrint* f = Dialog();
    f->optPrint[1]->click();
    f->chkSystemOverview->click();
    f->chkPower->click();
    // Going back to "print all" leaves the two boxes cleared but disabled. The selection has to
    // come from the option, so the overview and the panels count as chosen all the same.
    f->optPrint[0]->click();
    frmPrintStatus::CheckHook() = [](frmPrintStatus* s, int check) {
        // Checks 1 and 2 belong to the overview and check 3 to unit 1. A section already at its
        // check is finished, which gives two pages.
        if (check == 3) s->cmdCancel->click();  // stop after the overview and unit 1
    };
    f->cmdPrint[0]->click();
    const auto& ps = gPrintSelection();
    EXPECT_TRUE(ps.OverviewSelected);
    EXPECT_TRUE(ps.ProjectInfoOption);
    EXPECT_TRUE(ps.PanelsSelected);
    EXPECT_TRUE(ps.CancelRequested);
    EXPECT_EQ(PdfPages(), 2);
    const QString text = PdfText();
    EXPECT_LT(text.indexOf("System Overview"), text.indexOf("System Details"));
    EXPECT_TRUE(text.contains("Riverside Hall"));
    EXPECT_TRUE(text.contains("Zone 8"));
    EXPECT_FALSE(text.contains("Zone 9"));  // unit 2's details never started
}

TEST_F(DialogFixture, EnterAndKeypadEnterStartThePrint) {
    // OK is the dialog's default button: Enter in a list starts the print, as keypad Enter does.
    for (const Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::KeypadModifier)}) {
        // Qt reports the main key as Key_Return and the keypad's as Key_Enter with the keypad
        // modifier, so key and modifier have to be paired as a real keyboard sends them.
        const Qt::Key key = mods == Qt::KeypadModifier ? Qt::Key_Enter : Qt::Key_Return;
        // Removes the PDF of the round before; otherwise its text could satisfy the check for
        // "Lobby" although this key press printed nothing.
        QFile::remove(pdf);
        frmPrint* f = Dialog();
        EXPECT_EQ(f->DefaultButton(), f->cmdPrint[0]) << key;
        f->optPrint[1]->click();
        f->chkSystemOverview->click();  // clear: the details of the units alone
        f->optControlUnits[1]->click();
        f->listUnits[0]->item(0)->setSelected(true);
        f->cmdMoveUnit[0]->click();
        f->listUnits[1]->setFocus();
        int checks = 0;
        frmPrintStatus::CheckHook() = [&](frmPrintStatus*, int) { ++checks; };
        QKeyEvent press(QEvent::KeyPress, key, mods);
        // The key goes to the list and not to the button: the test is about the press finding its
        // way from the focused list to the default button.
        QCoreApplication::sendEvent(f->listUnits[1], &press);
        EXPECT_GT(checks, 0) << key;
        EXPECT_TRUE(gPrintSelection().UnitSelected[1]) << key;
        EXPECT_TRUE(PdfText().contains("Lobby")) << key;
        // The hook refers to this round's counter, so it is removed before the counter goes out of
        // scope. Destroying the forms gives the next round a dialog in its design state.
        frmPrintStatus::CheckHook() = nullptr;
        forms::Forms::DestroyAll();
        FlushDeletes();
    }
}

TEST_F(DialogFixture, CloseBoxActsAsCancelAndUnloads) {
    frmPrint* f = Dialog();
    f->optPrint[1]->click();
    int cancel = 0;
    // A cancel value still at 0 lets the unload go ahead. Unlike the Cancel button, which hides
    // the form and keeps its choices, the close box unloads it, so the next dialog starts anew.
    f->Form_QueryUnload(cancel, forms::vbFormControlMenu);
    EXPECT_EQ(cancel, 0);
    forms::Forms::Unload(f, forms::vbFormControlMenu);
    FlushDeletes();
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmPrint")));
    frmPrint* again = Dialog();
    EXPECT_TRUE(again->optPrint[0]->isChecked());  // design states again
}

TEST_F(DialogFixture, ProgressWindowCloseBoxActsAsCancel) {
    frmPrint* f = Dialog();
    bool refused = false;
    frmPrintStatus::CheckHook() = [&](frmPrintStatus* s, int check) {
        // The unload is tried from inside the run, which still needs the window. It has to be
        // refused and only raise the cancel flag; at check 2 that leaves the overview as the
        // single page.
        if (check == 2) refused = !forms::Forms::Unload(s, forms::vbFormControlMenu);
    };
    f->cmdPrint[0]->click();
    EXPECT_TRUE(refused);  // the window stays until the run has ended the document
    EXPECT_TRUE(gPrintSelection().CancelRequested);
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmPrintStatus")));
    EXPECT_EQ(PdfPages(), 1);
}

TEST(PrintStatusWindow, PrinterPictureCycles) {
    auto* s = forms::Forms::Get<frmPrintStatus>(QStringLiteral("frmPrintStatus"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->timerTag, 1);
    EXPECT_EQ(s->timerPrinter->interval(), 1000);
    std::vector<int> shown;
    for (int i = 0; i < 5; ++i) {
        const int before = s->timerTag;
        // The handler is called directly, so the test does not wait for the one-second timer. The
        // tag is read before each tick and wraps from 3 to 0, in step with the four pictures.
        s->timerPrinter_Timer();
        shown.push_back(before);
    }
    EXPECT_EQ(shown, std::vector<int>({1, 2, 3, 0, 1}));
    EXPECT_EQ(s->picclipPrinter.size(), 4u);
    EXPECT_EQ(s->picclipPrinter[0].size(), QSize(35, 30));
    // This test runs without DialogFixture, so it has to clear away its form itself.
    forms::Forms::DestroyAll();
    FlushDeletes();
}

TEST_F(DialogFixture, FullReportToPdfRulesAndModelPicture) {
    frmPrint* f = Dialog();
    f->cmdPrint[0]->click();
    // The page checks below address pages 1 to 12 by number, so a different count ends the test
    // here.
    ASSERT_EQ(PdfPages(), 12);
    EXPECT_FALSE(f->Image1->pixmap().isNull());  // the last model printed
    if (qEnvironmentVariableIsSet("TAV_KEEP_PDF")) {  // for looking at the pages by hand
        QFile::copy(pdf, qEnvironmentVariable("TAV_KEEP_PDF"));
        QFile::copy(project.Path(), qEnvironmentVariable("TAV_KEEP_PDF") + QStringLiteral(".tav"));
    }
    // Each section's own pages, in order.
    const struct {
        int page;
        const char* text;
    } pages[] = {{1, "Project Information"}, {2, "QTV-6508"}, {3, "QTV-6516"}, {4, "No programming information"},
                 {5, "Entrance"}, {6, "0:30 BR"}, {7, "December 25"}, {8, "Saturday"}, {9, "OFF SCENE"},
                 {10, "WSQTV-2B-SL"}, {11, "Daylight Savings Correction"}, {12, "Stage left"}};
    for (const auto& p : pages) {
        const QString text = Tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(p.page),
                                                                QStringLiteral("-l"), QString::number(p.page), pdf, QStringLiteral("-")});
        EXPECT_TRUE(text.contains(QString::fromLatin1(p.text))) << p.page << ": " << text.toStdString();
        // The page number has to stand alone on its line, so a 5 inside a time or an address does
        // not count.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("\\n\\s+%1\\s*\\n").arg(p.page)).match(text).hasMatch()) << p.page;
    }
    // Page 5 at 30 dpi: two dark rule bands across the page near its top, and the model picture.
    Tool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-f"),
                                      QStringLiteral("5"), QStringLiteral("-l"), QStringLiteral("5"), pdf, out.File(QStringLiteral("p"))});
    // pdftoppm pads the number to the digits of the page count: with 12 pages, page 5 becomes
    // "p-05.png".
    QImage page(out.File(QStringLiteral("p-05.png")));
    ASSERT_FALSE(page.isNull());
    // A row counts as part of a rule when more than two thirds of its pixels are dark. On a page
    // 255 pixels wide that takes more than 170, which a line of text does not reach.
    auto darkRow = [&](int y) {
        int dark = 0;
        for (int x = 0; x < page.width(); ++x) dark += qGray(page.pixel(x, y)) < 100;
        return dark > page.width() * 2 / 3;
    };
    int bands = 0;
    // A band is counted where a dark row follows a lighter one, so a rule several rows thick
    // counts once. Row 0 is compared with itself and never counts here; the line after the loop
    // adds it.
    for (int y = 0; y < page.height() / 3; ++y)
        if (darkRow(y) && !darkRow(y - 1 < 0 ? 0 : y - 1)) ++bands;
    if (darkRow(0)) ++bands;
    EXPECT_EQ(bands, 2);
    // The model pictures stand at the right edge of the printable area and are grey-backed: the
    // strip there holds many more grey pixels than a strip of the same width that only the rules
    // cross.
    auto grey = [&](int left) {
        int n = 0;
        for (int y = 0; y < page.height() / 2; ++y)
            for (int x = left; x < left + 20 && x < page.width(); ++x) n += qGray(page.pixel(x, y)) > 150 && qGray(page.pixel(x, y)) < 230;
        return n;
    };
    // At 30 dpi a quarter of an inch is 7.5 pixels, rounded up.
    const int margin = 8;  // a quarter of an inch
    EXPECT_GT(grey(page.width() - margin - 20), grey(page.width() * 7 / 10) + 150);
}

// A report that cannot be written in full says so once ("Printing stopped") and leaves no broken
// file; the next job, to a folder with room, prints the whole report again. The disk is a small
// tmpfs filled up where the machine allows mounting one, and /dev/full (every write fails for want
// of space) everywhere.
TEST_F(DialogFixture, PrintingOntoAFullDiskSaysSoThenTheNextJobPrints) {
    SmallDisk disk(256);
    // Each pair is the place to print to and the folder of the small disk. The folder is empty for
    // /dev/full, which can be neither filled, freed nor checked for a leftover file.
    std::vector<std::pair<QString, QString>> fullPlaces = {{QStringLiteral("/dev/full"), QString()}};
    ASSERT_TRUE(disk.Mounted()) << disk.Why().toStdString();
    fullPlaces.push_back({disk.File(QStringLiteral("report.pdf")), disk.Path()});
    for (const auto& [place, folder] : fullPlaces) {
        SCOPED_TRACE(place.toStdString());
        if (!folder.isEmpty()) disk.Fill();
        printing::SetPdfOutput(place);
        {
            // A one-page job writes nothing until its end, where the painter still reports success.
            const std::unique_ptr<QPrinter> printer = printing::NewJobPrinter();
            PrinterCanvas canvas(*printer);
            ReportWriter w(canvas);
            w.PrintLine(QStringLiteral("One line"));
            try {
                // The error has to come from EndDoc, since a job this short reaches the disk only
                // there. If the call returns, the next line records the failure.
                w.EndDoc();
                ADD_FAILURE() << "a report that could not be written was taken as printed";
            } catch (const PrinterError& e) {
                EXPECT_TRUE(e.what.contains(QStringLiteral("could not be written in full"))) << e.what.toStdString();
            }
        }
        if (!folder.isEmpty()) EXPECT_FALSE(QFile::exists(place)) << "a broken report was left behind";
        {
            // The braces give each print its own script of messages: one for the full disk, none
            // once there is room again.
            PromptScript script;
            script.MsgBox(QStringLiteral("Printing stopped."));
            frmPrint* f = Dialog();
            f->optPrint[0]->click();
            f->cmdPrint[0]->click();
        }
        // The progress window has to close after a failed run too, or the next print would find it
        // still loaded.
        EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmPrintStatus")));
        if (!folder.isEmpty()) {
            EXPECT_FALSE(QFile::exists(place)) << "a broken report was left behind";
            disk.Free();
        }
        // Space is back (another folder, or the same disk freed): the whole report prints.
        const QString good = folder.isEmpty() ? pdf : place;
        printing::SetPdfOutput(good);
        {
            PromptScript script;  // no message
            frmPrint* f = Dialog();
            f->optPrint[0]->click();
            f->cmdPrint[0]->click();
        }
        const QString info = Tool(QStringLiteral("pdfinfo"), {good});
        // Accepts 10 to 19 pages, enough to tell a whole report from one cut short.
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1[0-9]")))) << info.toStdString();
        QFile::remove(good);
    }
}

// A printer that cannot be opened (here a PDF in a folder that is not there): one message naming
// the file and the missing folder, nothing reported printed.
TEST_F(DialogFixture, APrinterThatCannotBeOpenedSaysSoOnce) {
    printing::SetPdfOutput(out.File(QStringLiteral("no-such-folder/report.pdf")));
    {
        PromptScript script;
        // The message gives the full path of the file and, on a second line, the folder that is
        // missing.
        script.MsgBox(QStringLiteral("Printing stopped. The file %1 could not be written.\nThe folder %2 does not exist.")
                          .arg(out.File(QStringLiteral("no-such-folder/report.pdf")), out.File(QStringLiteral("no-such-folder"))));
        frmPrint* f = Dialog();
        f->optPrint[0]->click();
        f->cmdPrint[0]->click();
    }
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmPrintStatus")));
    EXPECT_FALSE(QFile::exists(out.File(QStringLiteral("no-such-folder/report.pdf"))));
}

TEST_F(DialogFixture, LargestProjectPdfHasEveryPageAndNoEmptyOne) {
    project.MakeLargest();
    if (qEnvironmentVariableIsSet("TAV_KEEP_PDF"))  // the project to print by hand
        QFile::copy(project.Path(), qEnvironmentVariable("TAV_KEEP_PDF") + QStringLiteral(".largest.tav"));
    // The pages the recorder lays out on the printer's page.
    int expected = 0;
    {
        // The recorder takes its page size from a real printer canvas, so both break pages at the
        // same places and the counts can be compared. The printer and its canvas are temporaries
        // that live until this statement ends, long enough to read the size.
        RecordingCanvas canvas(PrinterCanvas(*printing::NewJobPrinter()).PageSize());
        ReportWriter w(canvas);
        PrintSelection ps;
        SelectAll(ps);
        ReportContext ctx = project.Context();
        // Empty hooks: nothing is announced, and no cancel can cut the expected count short.
        RunPrint(w, ps, ctx, RunHooks());
        expected = canvas.pages;
    }
    // The ordinary project gives 12 pages, so more than 20 shows that the enlarged one is really
    // being printed.
    ASSERT_GT(expected, 20);
    frmPrint* f = Dialog();
    f->cmdPrint[0]->click();
    ASSERT_EQ(PdfPages(), expected);
    Tool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("20"), pdf, out.File(QStringLiteral("page"))});
    // With 34 pages, for example, there are two digits and page 7 is read from "page-07.png".
    const int digits = int(QString::number(expected).size());  // pdftoppm pads the page numbers to this
    for (int page = 1; page <= expected; ++page) {
        QImage image(out.File(QStringLiteral("page-%1.png").arg(page, digits, 10, QLatin1Char('0'))));
        ASSERT_FALSE(image.isNull()) << page;
        // Counts the pixels darker than mid-grey. More than 20 of them at 20 dpi tell a printed
        // page from a blank one.
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) ink += qGray(image.pixel(x, y)) < 128;
        EXPECT_GT(ink, 20) << "page " << page << " is empty";
    }
    // No picture may exist for the page after the last, which would be an extra sheet at the end.
    EXPECT_TRUE(QImage(out.File(QStringLiteral("page-%1.png").arg(expected + 1, digits, 10, QLatin1Char('0')))).isNull());
    // The widest heading prints whole on paper.
    EXPECT_TRUE(PdfText().contains(QStringLiteral("Panel Assignment")));
}
