#include "ScheduleFixture.h"

#include "platform/forms.h"
#include "platform/vb.h"
#include "project/EditorGlobals.h"
#include "project/ProjectGlobals.h"
#include "schedules/basSSQ.h"
#include "schedules/frmSSQ.h"
#include "shell/EditRouter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>

namespace {

// Steps 1..n as scene n, units n, hold n seconds; the rest No Step/End.
void Numbered(int n) {
    for (int i = 1; i <= 60; ++i) gSSQSteps[i] = i <= n ? SSQStep{0, i % 17, i, i} : SSQStep{0, -1, 0, 0};
}

class SSQStore : public ::testing::Test {
protected:
    void SetUp() override {
        gSSQClipboard = SSQStep{};
        SSQDropUndo();
        gSSQStoredSteps = SSQSteps{};
    }
};

}  // namespace

TEST_F(SSQStore, InsertAndDeleteMoveTheStepsBelow) {
    Numbered(60);
    gSSQClipboard = SSQStep{0, 5, 1, 9};
    SSQInsertSteps(1);
    EXPECT_EQ(gSSQSteps[1].Scene, 5);
    EXPECT_EQ(gSSQSteps[1].Changed, vb::True);
    EXPECT_EQ(gSSQSteps[2].Units, 1);  // the old step 1
    EXPECT_EQ(gSSQSteps[60].Units, 59);  // old step 60 is lost

    Numbered(60);
    SSQInsertSteps(60);
    EXPECT_EQ(gSSQSteps[60].Scene, 5);
    EXPECT_EQ(gSSQSteps[59].Units, 59);

    Numbered(60);
    SSQDeleteSteps(3);
    EXPECT_EQ(gSSQSteps[3].Units, 4);
    EXPECT_EQ(gSSQSteps[59].Units, 60);
    EXPECT_EQ(gSSQSteps[60].Scene, -1);
    EXPECT_EQ(gSSQSteps[60].Dwell, 0);
    EXPECT_EQ(gSSQSteps[2].Changed, 0);
    // After Delete the clipboard holds an empty step.
    SSQPasteSteps(1);
    EXPECT_EQ(gSSQSteps[1].Scene, -1);
    EXPECT_EQ(gSSQSteps[1].Units, 0);

    Numbered(60);
    SSQDeleteSteps(60);
    EXPECT_EQ(gSSQSteps[59].Units, 59);
    EXPECT_EQ(gSSQSteps[60].Scene, -1);
}

TEST_F(SSQStore, ClipboardCutCopyPaste) {
    Numbered(10);
    SSQPasteSteps(20);  // before any copy: an Off Scene step with no units and hold 0
    EXPECT_EQ(gSSQSteps[20].Scene, 0);
    EXPECT_EQ(gSSQSteps[20].Units, 0);
    SSQCopySteps(4, true);
    EXPECT_EQ(gSSQSteps[4].Units, 4);
    SSQCopySteps(2, false);  // Cut: later steps move up, the clipboard keeps the cut step
    EXPECT_EQ(gSSQSteps[2].Units, 3);
    EXPECT_EQ(gSSQClipboard.Units, 2);
    SSQPasteSteps(30);
    EXPECT_EQ(gSSQSteps[30].Units, 2);
    EXPECT_EQ(gSSQSteps[30].Changed, vb::True);
}

TEST_F(SSQStore, UndoMarksOnlyStepsThatDifferFromTheTable) {
    Numbered(5);
    gSSQStoredSteps = gSSQSteps;
    SSQRestoreUndo();  // no copy yet: nothing happens
    EXPECT_EQ(gSSQSteps[3].Units, 3);

    SSQSaveUndo();
    SSQDeleteSteps(2);
    SSQRestoreUndo();
    for (int n = 1; n <= 60; ++n) EXPECT_EQ(gSSQSteps[n].Changed, 0) << n;
    EXPECT_EQ(gSSQSteps[2].Units, 2);

    // A step written after the copy was taken differs from the table once restored.
    SSQSaveUndo();
    gSSQSteps[4].Dwell = 40;
    gSSQStoredSteps[4] = gSSQSteps[4];
    SSQRestoreUndo();
    EXPECT_EQ(gSSQSteps[4].Dwell, 4);
    EXPECT_EQ(gSSQSteps[4].Changed, vb::True);
    EXPECT_EQ(gSSQSteps[3].Changed, 0);

    SSQDropUndo();
    gSSQSteps[1].Scene = 9;
    SSQRestoreUndo();
    EXPECT_EQ(gSSQSteps[1].Scene, 9);
}

TEST(SSQCells, HoldDisplayAndDigits) {
    struct Shown {
        int dwell, shown, unit;
    } shown[] = {{60, 60, 0}, {99, 99, 0}, {100, 1, 1}, {1800, 30, 1}, {5940, 99, 1}, {0, 0, 0}};
    for (const Shown& s : shown) {
        EXPECT_EQ(SSQHoldShown(s.dwell), s.shown) << s.dwell;
        EXPECT_EQ(SSQHoldUnit(s.dwell), s.unit) << s.dwell;
    }
    struct Digit {
        const char* old;
        int caret, sel;
        char digit;
        bool minutes, accepted;
    } digits[] = {
        {"5", 0, 0, '7', false, false},  // 75
        {"5", 1, 0, '9', false, true},   // 59
        {"6", 1, 0, '1', false, false},  // 61
        {"6", 1, 0, '0', false, true},   // 60
        {"45", 0, 1, '7', false, true},  // 75 -> "75"? digit replaces the first: 75 > 60
        {"9", 1, 0, '9', true, true},    // minutes: 99
        {"12", 2, 0, '3', false, true},  // other caret states are accepted
    };
    // The replaced-first-digit case: "45" with the 4 selected and 7 typed is 75, refused.
    digits[4].accepted = false;
    for (const Digit& d : digits)
        EXPECT_EQ(SSQHoldDigitAccepted(QLatin1String(d.old), d.caret, d.sel, QLatin1Char(d.digit), d.minutes), d.accepted)
            << d.old << " " << d.digit;
}

TEST(SSQCells, ValidationAndColumnWidths) {
    SSQSteps s{};
    for (int n = 1; n <= 60; ++n) s[n] = SSQStep{0, 1, 1, 0};
    EXPECT_TRUE(SSQSequenceValid(s));  // no No Step/End at all
    s[1].Scene = -1;
    EXPECT_TRUE(SSQSequenceValid(s));  // step 1 ends it
    s[1].Scene = 1;
    s[4].Scene = -1;
    EXPECT_FALSE(SSQSequenceValid(s));  // step 3 holds 0
    s[3].Dwell = 5;
    EXPECT_TRUE(SSQSequenceValid(s));

    EXPECT_EQ(SSQUnitColumnTwips(-1), 0);
    EXPECT_EQ(SSQUnitColumnTwips(108), 450);
    EXPECT_EQ(SSQUnitColumnTwips(216), 900);
    EXPECT_EQ(SSQUnitColumnTwips(324), 1350);
}

// ---- The editor on a project -----------------------------------------------------------------

namespace {

class SSQEditor : public TemplateProject {
protected:
    void SetUp() override {
        TemplateProject::SetUp();
        SSQDropUndo();
        gSSQClipboard = SSQStep{};
        Exec(QStringLiteral("UPDATE Units SET [Type] = 108 WHERE ID = 1"));
        Exec(QStringLiteral("UPDATE Units SET [Type] = 216 WHERE ID = 2"));
        Exec(QStringLiteral("UPDATE Units SET [Type] = -1 WHERE ID = 3"));
        Exec(QStringLiteral("UPDATE SuperSequence SET Scene = 2, Units = 1, Dwell = 30 WHERE Event = 1"));
        Exec(QStringLiteral("UPDATE SuperSequence SET Scene = 0, Units = 3, Dwell = 120 WHERE Event = 2"));
        editor = forms::Forms::Get<frmSSQ>(QStringLiteral("frmSSQ"));
        ASSERT_TRUE(editor);
        editor->Show();
        gSaved = vb::True;
    }
    int Field(int event, const char* field) {
        return vb::NzInt(Scalar(QStringLiteral("SELECT %1 FROM SuperSequence WHERE Event = ?").arg(QLatin1String(field)), {event}), -99);
    }
    frmSSQ* editor = nullptr;
};

}  // namespace

TEST_F(SSQEditor, LoadsStepsUnitsAndRunMode) {
    EXPECT_EQ(GetSSQCellValue(0, 1).toInt(), 2);
    EXPECT_EQ(GetSSQCellValue(1, 11).toInt(), 2);  // 120 s shows 2 m
    EXPECT_EQ(GetSSQCellValue(1, 12).toInt(), 1);
    EXPECT_TRUE(GetSSQCellValue(1, 4).toBool());
    EXPECT_EQ(GetSSQCellValue(2, 1).toInt(), -1);  // Null scene
    EXPECT_TRUE(GetSSQCellValue(60, 1).isNull());
    EXPECT_EQ(editor->model->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("A1"));
    EXPECT_TRUE(editor->tdbgridSeq->isColumnHidden(5));  // an address slot without a unit
    EXPECT_EQ(editor->tdbgridSeq->columnWidth(4), 60);   // 16 zones: 900 twips
    EXPECT_TRUE(editor->opt_LoopOpt[0]->isChecked());
    EXPECT_EQ(editor->model->data(editor->model->index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("Scene 2"));
    EXPECT_EQ(gActiveForm, QStringLiteral("frmSSQ"));
}

TEST_F(SSQEditor, CellWritesAndTheHoldUnit) {
    EXPECT_TRUE(PutSSQCellValue(0, 12, 1));  // "m" for 30: 1800 s
    EXPECT_EQ(gSSQSteps[1].Dwell, 1800);
    EXPECT_TRUE(PutSSQCellValue(0, 12, 0));
    EXPECT_EQ(gSSQSteps[1].Dwell, 30);
    EXPECT_TRUE(PutSSQCellValue(1, 11, QStringLiteral("1")));  // 1 in minutes mode is 60 s
    EXPECT_EQ(gSSQSteps[2].Dwell, 60);
    EXPECT_TRUE(PutSSQCellValue(0, 6, true));
    EXPECT_EQ(gSSQSteps[1].Units, 1 | 8);
    EXPECT_FALSE(PutSSQCellValue(60, 1, 3));
    EXPECT_FALSE(PutSSQCellValue(0, 13, 3));
}

TEST_F(SSQEditor, EnteringAUnitCellTogglesItAndSpaceToo) {
    editor->SetCurrentCell(0, 1);
    editor->SetCurrentCell(0, 3);
    EXPECT_FALSE(GetSSQCellValue(0, 3).toBool());  // was set, entering inverts it
    EXPECT_EQ(gSaved, vb::False);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(editor->tdbgridSeq, &space);
    EXPECT_TRUE(GetSSQCellValue(0, 3).toBool());
}

TEST_F(SSQEditor, EditRouterUndoAndDoneWriteTheChangedSteps) {
    editor->SetCurrentCell(0, 1);
    EditMenu(editInsert, editor);  // the initial clipboard: Off Scene, no units, hold 0
    EXPECT_EQ(gSSQSteps[1].Scene, 0);
    EXPECT_EQ(gSSQSteps[2].Scene, 2);
    EditUndo(editor);
    EXPECT_EQ(gSSQSteps[1].Scene, 2);
    EXPECT_EQ(gSSQSteps[1].Changed, 0);

    editor->SetCurrentCell(1, 1);
    EditMenu(editDelete, editor);
    EXPECT_EQ(gSSQSteps[2].Scene, -1);  // step 3 (No Step/End) moved up
    editor->cmdDone_Click();
    EXPECT_TRUE(editor->isHidden());
    EXPECT_TRUE(vb::IsNull(Scalar(QStringLiteral("SELECT Scene FROM SuperSequence WHERE Event = 2"))));
    EXPECT_EQ(Field(1, "Scene"), 2);
    EXPECT_EQ(gSaved, vb::False);
}

TEST_F(SSQEditor, AnInvalidSequenceIsRefusedOnceAndTheCloseBoxKeepsTheWindow) {
    PutSSQCellValue(0, 11, QStringLiteral("0"));  // step 1 holds 0, step 2 ... step 3 ends
    PutSSQCellValue(1, 1, -1);
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("hold time greater than 0"));
        editor->close();
    }
    EXPECT_TRUE(forms::Forms::IsLoaded(QStringLiteral("frmSSQ")));
    EXPECT_EQ(Field(1, "Dwell"), 30);

    // The program unloading it writes the steps as they are, without validation.
    EXPECT_TRUE(forms::Forms::Unload(editor));
    EXPECT_EQ(Field(1, "Dwell"), 0);
    EXPECT_TRUE(vb::IsNull(Scalar(QStringLiteral("SELECT Scene FROM SuperSequence WHERE Event = 2"))));
}

TEST_F(SSQEditor, RunModeIsWrittenAtOnce) {
    editor->opt_LoopOpt[1]->click();
    EXPECT_EQ(Field(61, "Scene"), 238);
    EXPECT_EQ(gSaved, vb::False);
    editor->opt_LoopOpt[0]->click();
    EXPECT_EQ(Field(61, "Scene"), 255);
}

// A run mode the engine refuses is told, and the options show the mode the project still holds.
TEST_F(SSQEditor, ARefusedRunModeIsToldAndTheOptionGoesBack) {
    ASSERT_EQ(Field(61, "Scene"), 255);
    jet::InjectFault({.statement = 1});
    {
        PromptScript script;
        script.MsgBox("The super sequence's run mode could not be saved");
        editor->opt_LoopOpt[1]->click();
    }
    jet::ClearFault();
    EXPECT_EQ(Field(61, "Scene"), 255);
    EXPECT_TRUE(editor->opt_LoopOpt[0]->isChecked());
    EXPECT_EQ(gSaved, vb::False);
    editor->opt_LoopOpt[1]->click();
    EXPECT_EQ(Field(61, "Scene"), 238);
}

TEST_F(SSQEditor, DeactivationWritesWithoutValidationAndASaveKeepsTheWindow) {
    PutSSQCellValue(0, 11, QStringLiteral("0"));
    PutSSQCellValue(1, 1, -1);
    editor->Form_Deactivate();
    EXPECT_EQ(Field(1, "Dwell"), 0);
    PutSSQCellValue(0, 1, 7);
    gKeepFormsOpen = vb::True;
    EXPECT_FALSE(forms::Forms::Unload(editor));
    gKeepFormsOpen = vb::False;
    EXPECT_EQ(Field(1, "Scene"), 7);
    EXPECT_TRUE(forms::Forms::IsLoaded(QStringLiteral("frmSSQ")));
}

TEST_F(SSQEditor, DoneCommitsTheCellBeingEditedAndTheHoldKeysAreFiltered) {
    editor->SetCurrentCell(0, 11);
    auto* line = editor->tdbgridSeq->findChild<QLineEdit*>(QStringLiteral("holdEditor"));
    ASSERT_TRUE(line);
    line->setText(QStringLiteral("5"));
    line->setCursorPosition(0);
    QKeyEvent seven(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
    QApplication::sendEvent(line, &seven);  // 75 seconds: refused
    EXPECT_EQ(line->text(), QStringLiteral("5"));
    line->setCursorPosition(1);
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(line, &letter);
    EXPECT_EQ(line->text(), QStringLiteral("5"));
    QKeyEvent nine(QEvent::KeyPress, Qt::Key_9, Qt::NoModifier, QStringLiteral("9"));
    QApplication::sendEvent(line, &nine);
    EXPECT_EQ(line->text(), QStringLiteral("59"));
    editor->cmdDone_Click();
    EXPECT_EQ(Field(1, "Dwell"), 59);
}

// Entering and leaving the hold cell writes nothing: a stored hold the cell shows rounded or longer
// than its two digits stays as it is stored.
TEST_F(SSQEditor, ThePassingHoldEditorKeepsTheStoredHold) {
    for (int dwell : {100, 119, 6000}) {
        Exec(QStringLiteral("UPDATE SuperSequence SET Dwell = %1 WHERE Event = 1").arg(dwell));
        editor->LoadGrid();
        editor->SetCurrentCell(0, 11);
        const auto boxes = editor->tdbgridSeq->findChildren<QLineEdit*>(QStringLiteral("holdEditor"));
        ASSERT_FALSE(boxes.isEmpty()) << dwell;
        EXPECT_EQ(boxes.last()->text(), QString::number(SSQHoldShown(dwell))) << dwell;  // the box just opened
        editor->SetCurrentCell(0, 1);
        editor->cmdDone_Click();
        EXPECT_EQ(Field(1, "Dwell"), dwell);
        editor->Show();
    }
}

TEST_F(SSQEditor, StepsBehindTheFirstEndAreMarked) {
    auto step = [this](int row) { return editor->model->data(editor->model->index(row, 0), Qt::DisplayRole).toString(); };
    EXPECT_EQ(step(1), QStringLiteral("2"));
    EXPECT_EQ(step(2), QStringLiteral("3"));  // the first No Step/End itself is reached
    EXPECT_EQ(step(3), QStringLiteral("4 *"));
}

TEST_F(SSQStore, AnUndoCopyNeverRestoresIntoAnotherProject) {
    // Two new projects in a row: both without a file, so a path cannot tell them apart.
    gProjectPath.clear();
    Numbered(3);
    SSQSaveUndo();
    SSQDeleteSteps(1);
    EndEditorSession();  // what opening, creating, importing or closing a project does
    SSQRestoreUndo();
    EXPECT_EQ(gSSQSteps[1].Units, 2);
    // Within one project the copy restores.
    SSQSaveUndo();
    SSQDeleteSteps(1);
    SSQRestoreUndo();
    EXPECT_EQ(gSSQSteps[1].Units, 2);
}
