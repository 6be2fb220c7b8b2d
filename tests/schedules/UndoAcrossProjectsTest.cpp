// Edit > Undo in the schedule editor belongs to the project (and the editor session) it was taken in:
// a user deletes an event in one project, opens another without saving, and undoes there.
#include "ScheduleFixture.h"
#include "app/Globals.h"
#include "common/Fixtures.h"
#include "common/PromptScript.h"
#include "platform/forms.h"
#include "platform/vb.h"
#include "project/EditorGlobals.h"
#include "project/ProjectFiles.h"
#include "project/ProjectGlobals.h"
#include "project/QTVKPX.h"
#include "schedules/EventOutline.h"
#include "schedules/frmSchSetup.h"
#include "shell/EditRouter.h"

#include <QApplication>
#include <QFile>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

namespace {

class UndoAcrossProjects : public ProgramWithMainWindow {
protected:
    void SetUp() override {
        ProgramWithMainWindow::SetUp();
        gScheduleTab = 0;
        ForgetScheduleUndo();
    }
    // A project file with one unit and one Weekday event at `time` (minutes) running `command`.
    QString Project(const QString& name, int time, int command) {
        const QString path = docs_.File(name);
        EXPECT_TRUE(QFile::copy(gTemplatePath, path));
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        jet::Database db = jet::Workspace::Default().OpenDatabase(path);
        db.Execute(QStringLiteral("UPDATE Units SET Type = 6104, Name = 'Lobby' WHERE ID = 1"));
        db.Execute(QStringLiteral("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (1, 1, ?, 0, ?, 1)"),
                   jet::Params{time, command});
        db.Close();
        return path;
    }
    frmSchSetup* OpenEditor() {
        SetFormDataSources(QStringLiteral("frmSchSetup"));
        auto* f = forms::Forms::Get<frmSchSetup>(QStringLiteral("frmSchSetup"));
        if (f) f->Show();
        QApplication::processEvents();
        return f;
    }
    static int TimeLine(frmSchSetup* f, int minutes) {
        const EventOutline& o = f->Outline(0);
        for (int i = 0; i < o.Count(); ++i)
            if (o.at(i).level == 1 && o.at(i).itemData == minutes) return i;
        return -1;
    }
    // The Weekday rows of the open project: (Time, CommandID) in Index order.
    static std::vector<std::pair<int, int>> WeekdayEvents() {
        std::vector<std::pair<int, int>> rows;
        jet::Recordset rs = gProjectDB.OpenRecordset(QStringLiteral("SELECT * FROM Events WHERE Schedule = 1 ORDER BY [Index]"),
                                                     jet::dbOpenSnapshot);
        for (; !rs.AtEOF(); rs.MoveNext())
            rows.emplace_back(rs.Value(QStringLiteral("Time")).toInt(), rs.Value(QStringLiteral("CommandID")).toInt());
        return rows;
    }

};

TEST_F(UndoAcrossProjects, UndoNeverBringsAnotherProjectsLinesIn) {
    const QString a = Project(QStringLiteral("A.tav"), 420, 3);
    const QString b = Project(QStringLiteral("B.tav"), 480, 5);
    ASSERT_EQ(OpenProjectFile(a), OpenOutcome::Opened);

    // Project A: delete the 7:00 event of the Weekday schedule.
    frmSchSetup* f = OpenEditor();
    ASSERT_TRUE(f);
    ASSERT_EQ(gCurrentSchedule, 1);
    const int seven = TimeLine(f, 420);
    ASSERT_TRUE(f->Outline(0).HasChildren(seven));
    f->Outline(0).selected = seven + 1;
    EditMenu(editDelete, f);
    EXPECT_FALSE(f->Outline(0).HasChildren(seven));

    // Open B, answering No to saving A.
    {
        PromptScript p;
        p.MsgBox(QStringLiteral("Would you like to save now?"), ui::vbNo);
        p.FileOpen(b);
        fOpen_Click();
    }
    ASSERT_EQ(gProjectPath, b);

    // Project B: Undo brings nothing of A, and Done leaves B's schedule as it was.
    f = OpenEditor();
    ASSERT_TRUE(f);
    ASSERT_EQ(gCurrentSchedule, 1);
    const auto before = f->Outline(0).lines;
    gSaved = vb::True;
    EditUndo(f);
    EXPECT_EQ(f->Outline(0).lines, before);
    EXPECT_FALSE(f->Outline(0).HasChildren(TimeLine(f, 420)));
    EXPECT_EQ(gTimedEventsChanged, 0);
    f->cmdDone_Click();
    EXPECT_EQ(WeekdayEvents(), (std::vector<std::pair<int, int>>{{480, 5}}));
    EXPECT_EQ(gSaved, vb::True);

    // Undo still works within B.
    f = OpenEditor();
    const int eight = TimeLine(f, 480);
    f->Outline(0).selected = eight + 1;
    EditMenu(editDelete, f);
    EXPECT_FALSE(f->Outline(0).HasChildren(eight));
    EditUndo(f);
    EXPECT_TRUE(f->Outline(0).HasChildren(eight));
}

// Closing the editor's window ends its undo: the user deletes an event, closes the window (the delete
// is stored), opens the editor again in the same project, and Undo there brings nothing back.
TEST_F(UndoAcrossProjects, UndoEndsWithTheEditorsWindow) {
    ASSERT_EQ(OpenProjectFile(Project(QStringLiteral("A.tav"), 420, 3)), OpenOutcome::Opened);
    frmSchSetup* f = OpenEditor();
    ASSERT_TRUE(f);
    const int seven = TimeLine(f, 420);
    ASSERT_TRUE(f->Outline(0).HasChildren(seven));
    f->Outline(0).selected = seven + 1;
    EditMenu(editDelete, f);
    ASSERT_FALSE(f->Outline(0).HasChildren(seven));

    // The close box: the delete is stored and the window goes.
    ASSERT_NE(f->SubWindow(), nullptr);
    f->SubWindow()->close();
    FlushDeletes();
    ASSERT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmSchSetup")));
    EXPECT_TRUE(WeekdayEvents().empty());

    f = OpenEditor();
    ASSERT_TRUE(f);
    const auto before = f->Outline(0).lines;
    gSaved = vb::True;
    EditUndo(f);
    EXPECT_EQ(f->Outline(0).lines, before);
    EXPECT_EQ(gTimedEventsChanged, 0);
    f->cmdDone_Click();
    EXPECT_TRUE(WeekdayEvents().empty());
    EXPECT_EQ(gSaved, vb::True);
}

}  // namespace
