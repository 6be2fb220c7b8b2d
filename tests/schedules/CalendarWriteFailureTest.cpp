// A calendar page whose marks cannot be written (the disk is full) says so once, keeps the marks on
// the page and the project unsaved; File > Save then does not call the project saved, and once the
// disk has room again the marks and the next save land in the project file.
#include "ScheduleFixture.h"

#include "app/Globals.h"
#include "common/PromptScript.h"
#include "platform/forms.h"
#include "platform/vb.h"
#include "project/ProjectFiles.h"
#include "project/ProjectGlobals.h"
#include "schedules/frmMonthTemplate.h"
#include "schedules/frmWeekmap.h"
#include "schedules/frmYearView.h"
#include "shell/mdiStart.h"

#include <sqlite3.h>

#include <QFile>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

namespace {

int PageCellOfDay(frmMonthTemplate* page, int day) {
    for (int i = 0; i < 42; ++i)
        if (page->pnlDayHolder[static_cast<size_t>(i)]->property("Tag").toString().toInt() == day) return i;
    return -1;
}

int SavedSchedule(const QString& file, int month, int day) {
    sqlite3* db = nullptr;
    int value = -1;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = QStringLiteral("SELECT Schedule FROM Calendars WHERE Month = %1 AND Day = %2").arg(month).arg(day).toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            value = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

// The template open as a project whose working copy is `workCopy`, saved once as `file`, inside the
// main window as in the program.
bool SaveAsProjectFile(const QString& workCopy, const QString& file) {
    mdiStart::SetEndProgram([] {});
    if (!mdiStart::Get()) return false;
    gWorkCopyPath = workCopy;
    gProjectPath = file;
    return SaveProjectCommand();
}

}  // namespace

TEST_F(TemplateProject, AMonthPageThatCannotBeWrittenKeepsItsMarksAndTheSaveTellsTheTruth) {
    ASSERT_TRUE(SaveAsProjectFile(path_, dir_.File(QStringLiteral("Saved.tav"))));

    auto* year = forms::Forms::Get<frmYearView>(QStringLiteral("frmYearView"));
    ASSERT_TRUE(year);
    year->Show();
    year->ssrbnMonth[4]->setChecked(true);
    frmMonthTemplate* page = year->Page(4);
    ASSERT_TRUE(page);
    const int month = page->Month();
    const int cell = PageCellOfDay(page, 12);
    page->dropSchedule(cell, 3);
    EXPECT_EQ(gSaved, vb::False);

    // The page stores its marks when the save asks the editors; that write fails, once.
    jet::InjectFault({1, 13 /* SQLITE_FULL */, true, false});
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("The calendar of %1 could not be saved:").arg(QLocale::c().monthName(month)));
        EXPECT_FALSE(SaveProjectCommand());
    }
    jet::ClearFault();
    EXPECT_EQ(gSaved, vb::False);
    EXPECT_EQ(jet::Workspace::Default().TransactionDepth(), 0);
    page = year->Page(4);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->mChanged);  // still on the page, still to be written
    EXPECT_EQ(page->lblSchedule[static_cast<size_t>(cell)]->property("Tag").toString(), QStringLiteral("3"));
    EXPECT_NE(SavedSchedule(gProjectPath, month, 12), 3);

    // Room again: the next save writes the page and calls the project saved.
    {
        PromptScript none;
        EXPECT_TRUE(SaveProjectCommand());
    }
    EXPECT_EQ(gSaved, vb::True);
    EXPECT_EQ(SavedSchedule(gProjectPath, month, 12), 3);

    // And the edit after that too.
    page = year->Page(4);
    ASSERT_TRUE(page);
    page->dropSchedule(PageCellOfDay(page, 13), 2);
    {
        PromptScript none;
        EXPECT_TRUE(SaveProjectCommand());
    }
    EXPECT_EQ(SavedSchedule(gProjectPath, month, 13), 2);
    forms::Forms::DestroyAll();
    FlushDeletes();
    ResetProjectState();
}

// A week-map choice whose write fails stays shown and is written when the save asks the window;
// a save that still cannot write it does not call the project saved.
TEST_F(TemplateProject, AWeekMapChoiceThatCannotBeWrittenStaysShownAndTheSaveWritesIt) {
    ASSERT_TRUE(SaveAsProjectFile(path_, dir_.File(QStringLiteral("Saved.tav"))));
    auto* wm = forms::Forms::Get<frmWeekmap>(QStringLiteral("frmWeekmap"));
    ASSERT_TRUE(wm);
    wm->Show();
    wm->Form_Activate();

    jet::InjectFault({1, 13 /* SQLITE_FULL */, true, true});  // full until freed
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("The weekday and weekend setting could not be saved:"));
        wm->DayOpt[1][3]->click();  // Monday: Special 1
    }
    EXPECT_TRUE(wm->DayOpt[1][3]->isChecked());
    EXPECT_EQ(gSaved, vb::False);
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("The weekday and weekend setting could not be saved:"));
        script.MsgBox(QString());  // and the file itself cannot be written
        EXPECT_FALSE(SaveProjectCommand());
    }
    EXPECT_EQ(gSaved, vb::False);
    jet::ClearFault();
    wm->Form_Activate();
    EXPECT_TRUE(wm->DayOpt[1][3]->isChecked());
    {
        PromptScript none;
        EXPECT_TRUE(SaveProjectCommand());
    }
    EXPECT_EQ(gSaved, vb::True);
    sqlite3* db = nullptr;
    int monday = -1;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(gProjectPath).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT MONDAY FROM WeekMap", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        monday = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    EXPECT_EQ(monday, 3);
    forms::Forms::DestroyAll();
    FlushDeletes();
    ResetProjectState();
}
