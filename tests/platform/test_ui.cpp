#include "common/PromptScript.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <QCursor>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include "common/Fixtures.h"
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

namespace {

// Runs body on the next modal dialog once it is shown, with the prompt handler off.
class RealDialogs {
public:
    RealDialogs() : saved_(ui::GetPromptHandler()) { ui::SetPromptHandler(nullptr); }
    ~RealDialogs() { ui::SetPromptHandler(saved_); }
    template <typename Dialog, typename F>
    static void OnNext(F body) {
        QTimer::singleShot(0, [body] {
            auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (!d) {
                ADD_FAILURE() << "no dialog";
                if (QApplication::activeModalWidget()) QApplication::activeModalWidget()->close();
                return;
            }
            body(d);
        });
    }

private:
    ui::PromptHandler saved_;
};

TEST(Ui, RealMessageBoxHasTheVbButtonsIconAndDefault) {
    RealDialogs real;
    ui::SetAppTitle(QStringLiteral("Korvan TAVINOR"));
    RealDialogs::OnNext<QMessageBox>([](QMessageBox* box) {
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Korvan TAVINOR"));
        EXPECT_EQ(box->text(), QStringLiteral("line 1\nline 2"));
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
        box->defaultButton()->click();
    });
    EXPECT_EQ(ui::MsgBox(QStringLiteral("line 1\r\nline 2"), ui::vbYesNoCancel + ui::vbQuestion + ui::vbDefaultButton2),
              ui::vbNo);
    RealDialogs::OnNext<QMessageBox>([](QMessageBox* box) {
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Alert"));
        EXPECT_EQ(box->icon(), QMessageBox::Information);
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(ui::MsgBox(QStringLiteral("Invalid Time: 24:00"), ui::vbInformation, QStringLiteral("Alert")), ui::vbOK);
}

TEST(Ui, RealFileDialogTakesTheFilterCaseBlindAndReturnsThePath) {
    TempDir dir;
    const QString existing = dir.File(QStringLiteral("Old.TAV"));
    QFile(existing).open(QIODevice::WriteOnly);
    RealDialogs real;
    RealDialogs::OnNext<QFileDialog>([existing](QFileDialog* fd) {
        EXPECT_EQ(fd->nameFilters(), QStringList({"TAVINOR files (*.tav) (*.[tT][aA][vV])", "All files (*.*) (*)"}));
        EXPECT_EQ(fd->fileMode(), QFileDialog::ExistingFile);
        fd->selectFile(existing);
        static_cast<QDialog*>(fd)->accept();  // QFileDialog::accept checks the choice
    });
    ui::CommonDialog dlg;
    dlg.Filter = QStringLiteral("TAVINOR files (*.tav)|*.TAV|All files (*.*)|*.*");
    dlg.Flags = 0x1804;
    dlg.InitDir = dir.Path();
    ASSERT_TRUE(dlg.ShowOpen());
    EXPECT_EQ(dlg.FileName, existing);
    EXPECT_EQ(dlg.FileTitle, QStringLiteral("Old.TAV"));

    RealDialogs::OnNext<QFileDialog>([](QFileDialog* fd) {
        EXPECT_EQ(fd->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_FALSE(fd->testOption(QFileDialog::DontConfirmOverwrite));
        fd->reject();
    });
    dlg.Flags = 0x806;
    dlg.CancelError = true;
    EXPECT_THROW(dlg.ShowSave(), vb::Error);
    EXPECT_EQ(dlg.FileName, existing);
}

}  // namespace

#include "platform/printing.h"

#include <QDialogButtonBox>
#include <QInputDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace {

// Shows a window of the program's and makes it the active one.
std::unique_ptr<QWidget> ActiveWindow() {
    auto w = std::make_unique<QWidget>();
    w->resize(300, 200);
    w->show();
    w->activateWindow();
    QCoreApplication::processEvents();
    return w;
}

TEST(Ui, RealPromptsBelongToTheActiveWindowAndShowTheirWholeTitle) {
    RealDialogs real;
    QWidget main;  // the main window, which prompts fall back on
    ui::SetPromptParent(&main);
    std::unique_ptr<QWidget> compiler = ActiveWindow();
    ASSERT_EQ(QApplication::activeWindow(), compiler.get());
    const QString title = QStringLiteral("Power Panel Address");
    RealDialogs::OnNext<QMessageBox>([&](QMessageBox* box) {
        EXPECT_EQ(box->parentWidget(), compiler.get());
        EXPECT_GE(box->width(), ui::TitleWidth(title));
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(ui::MsgBox(QStringLiteral("1"), ui::vbOKOnly, title), ui::vbOK);
    compiler->activateWindow();  // the window manager gives the focus back
    QCoreApplication::processEvents();
    RealDialogs::OnNext<QInputDialog>([&](QInputDialog* box) {
        EXPECT_EQ(box->parentWidget(), compiler.get());
        EXPECT_GE(box->width(), ui::TitleWidth(title));
        box->setTextValue(QStringLiteral("7"));
        box->accept();
    });
    EXPECT_EQ(ui::InputBox(QStringLiteral("Address"), title), QStringLiteral("7"));
    // The window goes away while its box is up (a dropped link unloads it): the box goes with it and
    // counts as closed.
    compiler->activateWindow();
    QCoreApplication::processEvents();
    RealDialogs::OnNext<QMessageBox>([&](QMessageBox*) { compiler.reset(); });
    EXPECT_EQ(ui::MsgBox(QStringLiteral("Continue?"), ui::vbYesNo, title), ui::vbNo);
    ui::SetPromptParent(nullptr);
}

TEST(Ui, PrintSetupChoosesThePrinterAndPrintsNothing) {
    TempDir dir;
    const QString pdf = dir.File(QStringLiteral("out.pdf"));
    printing::SetPdfOutput(pdf);
    // What Print Setup keeps lasts for the program's run: the tests after this one get back the
    // setup they would have had without it.
    const std::unique_ptr<QPrinter> before = printing::SetupPrinter();
    std::unique_ptr<QPrinter> printer = printing::SetupPrinter();
    std::unique_ptr<QDialog> setup = ui::MakePrintSetupDialog(*printer, QString(), nullptr);
    ASSERT_NE(qobject_cast<QPrintDialog*>(setup.get()), nullptr);
    EXPECT_EQ(setup->windowTitle(), QStringLiteral("Print Setup"));
    QStringList captions;
    for (QPushButton* b : setup->findChildren<QPushButton*>()) captions << b->text().remove(QLatin1Char('&'));
    EXPECT_FALSE(captions.contains(QStringLiteral("Print"))) << captions.join(QLatin1Char(',')).toStdString();
    auto* buttons = setup->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));

    RealDialogs real;
    RealDialogs::OnNext<QPrintDialog>([](QPrintDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Print Setup"));
        d->accept();
    });
    ui::CommonDialog dlg;
    dlg.Flags = ui::CommonDialog::cdlPDPrintSetup;
    EXPECT_TRUE(dlg.ShowPrinter());
    EXPECT_FALSE(QFile::exists(pdf));
    printing::SetPdfOutput(QString());
    printing::KeepSetup(*before);
}

}  // namespace
