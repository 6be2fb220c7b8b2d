// Every calendar, sequence, wallstation, after-hours and location window open with edits not yet
// written, then File > Save: the project file holds the edits and the windows that stay keep working
// on the new working copy.
#include "ScheduleFixture.h"
#include "app/Globals.h"
#include "common/Fixtures.h"
#include "common/PromptScript.h"
#include "platform/forms.h"
#include "platform/vb.h"
#include "project/ProjectFiles.h"
#include "project/ProjectGlobals.h"
#include "schedules/WSControl.h"
#include "schedules/basCalendar.h"
#include "schedules/basSSQ.h"
#include "schedules/frmLocation.h"
#include "schedules/frmMonthTemplate.h"
#include "schedules/frmSSQ.h"
#include "schedules/frmT24Data.h"
#include "schedules/frmWeekmap.h"
#include "schedules/frmYearView.h"
#include "shell/mdiStart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

// Opens a connection of its own to the file at `path`, so the value comes from the file on disk
// and not from the working copy behind gProjectDB. It is closed before returning, so that no
// handle is left open when the project is next written.
QVariant FileScalar(const QString& path, const QString& sql, const jet::Params& params = {}) {
    jet::Database db = jet::Workspace::Default().OpenDatabase(path, false, true);
    const QVariant v = db.Lookup(sql, params);
    db.Close();
    return v;
}

// Searches the 42 cells (six weeks of seven days) of month panel `p` for the one showing day `d`.
// Cells not shown are passed over, whatever text they hold. Returns -1 when no shown cell has that
// day.
int Cell(frmYearView* year, int p, int d) {
    for (int i = 0; i < 42; ++i)
        if (year->Cell(p, i)->shown && year->Cell(p, i)->text().toInt() == d) return i;
    return -1;
}

class SavePath : public ProgramWithMainWindow {
protected:
    void SetUp() override {
        ProgramWithMainWindow::SetUp();
        file_ = docs_.File(QStringLiteral("House.tav"));
        ASSERT_TRUE(QFile::copy(gTemplatePath, file_));
        // QFile::copy carries the source's permissions over, so a read-only template would
        // otherwise give a project that cannot be saved.
        QFile(file_).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_EQ(OpenProjectFile(file_), OpenOutcome::Opened);
    }
    QVariant Saved(const QString& sql, const jet::Params& params = {}) { return FileScalar(file_, sql, params); }

    QString file_;
};

}  // namespace

TEST_F(SavePath, TheFileHoldsThePendingEditsAndTheWindowsWorkOn) {
    ASSERT_TRUE(app_.Has(QStringLiteral("CITIES.MDB")));
    gPressedDoneButton.clear();
    auto* year = forms::Forms::Get<frmYearView>(QStringLiteral("frmYearView"));
    ASSERT_TRUE(year);
    year->Show();
    // The queries below need the month number as stored in Calendars. It is read from the label's
    // Tag, because a panel's position in the year view need not be that number.
    const int m1 = year->lblMonth[1]->property("Tag").toInt();
    const int m2 = year->lblMonth[2]->property("Tag").toInt();
    year->dropSchedule(1, Cell(year, 1, 20), 3);
    // Choosing the month's button is what brings up its template page; Page(2) is asked for only
    // afterwards.
    year->ssrbnMonth[2]->setChecked(true);
    frmMonthTemplate* page = year->Page(2);
    ASSERT_TRUE(page);
    int d5 = -1;
    for (int i = 0; i < 42; ++i)
        if (page->pnlDayHolder[static_cast<size_t>(i)]->property("Tag").toString() == QLatin1String("5")) d5 = i;
    page->dropSchedule(d5, 4);

    auto* ssq = forms::Forms::Get<frmSSQ>(QStringLiteral("frmSSQ"));
    ASSERT_TRUE(ssq);
    ssq->Show();
    // Rows count from 0 and events from 1: row 0 is Event 1, its column 1 is Scene and its column
    // 11 is Dwell. The dwell goes in as the text "30" and is expected back as the number 30.
    PutSSQCellValue(0, 1, 9);
    PutSSQCellValue(0, 11, QStringLiteral("30"));

    auto* ws = forms::Forms::Get<WSControl>(QStringLiteral("WSControl"));
    ASSERT_TRUE(ws);
    ws->Show();
    ws->Combo_SQ->setCurrentIndex(3);
    ws->Combo_Start->setCurrentIndex(1);

    auto* t24 = forms::Forms::Get<frmT24Data>(QStringLiteral("frmT24Data"));
    ASSERT_TRUE(t24);
    t24->Show();
    t24->ChkEnableT24->click();

    auto* loc = forms::Forms::Get<frmLocation>(QStringLiteral("frmLocation"));
    ASSERT_TRUE(loc);
    loc->Show();
    // Latitudes are stored in signed tenths of a degree, south being negative: "51.5 N" becomes
    // 515, and "10.0 S" further down becomes -100.
    loc->LatitudeTxt->setText(QStringLiteral("51.5 N"));

    auto* wm = forms::Forms::Get<frmWeekmap>(QStringLiteral("frmWeekmap"));
    ASSERT_TRUE(wm);
    wm->Show();
    // The first subscript is the weekday, with 0 for Sunday, and the second is the schedule it
    // gets, so this click must store 3 in SUNDAY.
    wm->DayOpt[0][3]->click();

    // The edits must have marked the project unsaved before the save, or the True expected after
    // it would prove nothing.
    EXPECT_EQ(gSaved, vb::False);
    fSave_Click();
    EXPECT_EQ(gSaved, vb::True);

    EXPECT_EQ(vb::NzInt(Saved(QStringLiteral("SELECT Schedule FROM Calendars WHERE Month = ? AND Day = 20"), {m1})), 3);
    EXPECT_EQ(vb::NzInt(Saved(QStringLiteral("SELECT Schedule FROM Calendars WHERE Month = ? AND Day = 5"), {m2})), 4);
    EXPECT_EQ(vb::NzInt(Saved(QStringLiteral("SELECT Scene FROM SuperSequence WHERE Event = 1"))), 9);
    EXPECT_EQ(vb::NzInt(Saved(QStringLiteral("SELECT Dwell FROM SuperSequence WHERE Event = 1"))), 30);
    EXPECT_EQ(vb::NzInt(Saved(QStringLiteral("SELECT Address FROM SQ_Control"))), 3);
    EXPECT_EQ(vb::NzInt(Saved(QStringLiteral("SELECT T24ModeEnabled FROM SysData"))), 1);
    EXPECT_EQ(vb::NzInt(Saved(QStringLiteral("SELECT Latitude FROM Cities"))), 515);
    EXPECT_EQ(vb::NzInt(Saved(QStringLiteral("SELECT SUNDAY FROM Weekmap"))), 3);

    // Every window but the after-hours one stays and goes on writing the new working copy.
    for (const char* name : {"frmYearView", "frmSSQ", "WSControl", "frmLocation", "frmWeekmap"})
        EXPECT_TRUE(forms::Forms::IsLoaded(QLatin1String(name))) << name;
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmT24Data")));
    ASSERT_TRUE(year->Page(2));

    // The second round uses another day, weekday and event than the first, so a value left from
    // the first save cannot pass for a new one. The latitude is overwritten instead, with one of
    // the opposite sign.
    year->dropSchedule(1, Cell(year, 1, 21), 2);
    year->cmdDone_Click();
    wm->DayOpt[1][4]->click();
    loc->LatitudeTxt->setText(QStringLiteral("10.0 S"));
    EXPECT_TRUE(loc->ApplySaveRule());
    PutSSQCellValue(1, 1, 4);
    ssq->SaveSSQ();
    // Nothing is saved to the file in this round, so these checks read the working copy through
    // gProjectDB. A window still holding on to the database from before the save would leave its
    // edit out of it.
    auto work = [](const QString& sql, const jet::Params& params = {}) { return vb::NzInt(gProjectDB.Lookup(sql, params)); };
    EXPECT_EQ(work(QStringLiteral("SELECT Schedule FROM Calendars WHERE Month = ? AND Day = 21"), {m1}), 2);
    EXPECT_EQ(work(QStringLiteral("SELECT MONDAY FROM Weekmap")), 4);
    EXPECT_EQ(work(QStringLiteral("SELECT Latitude FROM Cities")), -100);
    EXPECT_EQ(work(QStringLiteral("SELECT Scene FROM SuperSequence WHERE Event = 2")), 4);
    EXPECT_EQ(gSaved, vb::False);
}
