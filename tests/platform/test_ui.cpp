#include "common/PromptScript.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

TEST(Ui, ScriptAnswersInOrderAndSeesTheTitle) {
    ui::SetAppTitle(QStringLiteral("Korvan TAVINOR"));
    PromptScript script;
    script.MsgBox(QStringLiteral("Save changes"), ui::vbNo).InputBox(QStringLiteral("Name"), QStringLiteral("Hall"));
    EXPECT_EQ(ui::MsgBox(QStringLiteral("Save changes to the project?"), ui::vbYesNoCancel + ui::vbQuestion), ui::vbNo);
    EXPECT_EQ(ui::InputBox(QStringLiteral("Name of the unit"), QStringLiteral("Unit")), QStringLiteral("Hall"));
    ASSERT_EQ(script.Seen().size(), 2u);
    EXPECT_EQ(script.Seen()[0].title, QStringLiteral("Korvan TAVINOR"));
    EXPECT_EQ(script.Seen()[0].buttons, ui::vbYesNoCancel + ui::vbQuestion);
    EXPECT_EQ(script.Seen()[1].title, QStringLiteral("Unit"));
}

TEST(Ui, InputBoxCancelGivesEmptyText) {
    PromptScript script;
    script.InputBoxCancel();
    EXPECT_EQ(ui::InputBox(QStringLiteral("Name"), QString(), QStringLiteral("old")), QString());
}

// The statements below run in their own scope: gtest's failure catchers cannot see locals.
TEST(Ui, UnexpectedPromptFailsTheTestWithItsText) {
    EXPECT_NONFATAL_FAILURE(
        {
            PromptScript script;
            EXPECT_EQ(ui::MsgBox(QStringLiteral("Disk on fire"), ui::vbYesNo, QStringLiteral("Alert")), ui::vbNo);
        },
        "MsgBox 'Alert': \"Disk on fire\"");
    EXPECT_NONFATAL_FAILURE(
        {
            PromptScript script;
            script.MsgBox(QStringLiteral("first"));
            EXPECT_EQ(ui::MsgBox(QStringLiteral("second"), ui::vbOKCancel), ui::vbCancel);
        },
        "expected MsgBox with \"first\"");
    EXPECT_NONFATAL_FAILURE(
        {
            PromptScript script;
            script.MsgBox(QStringLiteral("never shown"));
        },
        "never came");
    // Outside any script the test main's handler fails the test and answers safely.
    EXPECT_NONFATAL_FAILURE(
        { EXPECT_EQ(ui::InputBox(QStringLiteral("Who?")), QString()); }, "without a PromptScript");
}

TEST(Ui, CommonDialogChoiceAndCancelPaths) {
    {
        PromptScript script;
        script.FileOpen(QStringLiteral("/tmp/x/../proj.tav"), QStringLiteral("TAVINOR files"));
        ui::CommonDialog dlg;
        dlg.Filter = QStringLiteral("TAVINOR files (*.tav)|*.TAV|All files (*.*)|*.*");
        dlg.Flags = 0x1804;
        EXPECT_TRUE(dlg.ShowOpen());
        EXPECT_EQ(dlg.FileName, QStringLiteral("/tmp/proj.tav"));
        EXPECT_EQ(dlg.FileTitle, QStringLiteral("proj.tav"));
    }
    {
        PromptScript script;
        script.FileCancel(ui::PromptKind::FileSave);
        ui::CommonDialog dlg;
        dlg.FileName = QStringLiteral("keep.tav");
        EXPECT_FALSE(dlg.ShowSave());
        EXPECT_EQ(dlg.FileName, QStringLiteral("keep.tav"));
    }
    {
        PromptScript script;
        script.FileCancel(ui::PromptKind::FileOpen).PrintSetup(false);
        ui::CommonDialog dlg;
        dlg.CancelError = true;
        try {
            dlg.ShowOpen();
            ADD_FAILURE() << "no error";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number(), vb::errCancel);
        }
        EXPECT_THROW(dlg.ShowPrinter(), vb::Error);
    }
}

TEST(Ui, MousePointerAndHourglassScope) {
    ASSERT_EQ(ui::GetMousePointer(), ui::vbDefault);
    {
        ui::HourglassScope busy;
        EXPECT_EQ(ui::GetMousePointer(), ui::vbHourglass);
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            ui::HourglassScope nested;
        }
        EXPECT_EQ(ui::GetMousePointer(), ui::vbHourglass);
    }
    EXPECT_EQ(ui::GetMousePointer(), ui::vbDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ui::SetBusy(true);
    EXPECT_TRUE(ui::Busy());
    ui::SetBusy(false);
}

}  // namespace
