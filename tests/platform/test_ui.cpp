#include "common/PromptScript.h"
#include "common/Progress.h"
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

// A test may have a prompt shown for real: it is up, in its own event loop, while the test acts, and
// then gets the test's answer; one the program closes meanwhile (as a dropped link closes its
// action's questions) gives what its close box gives instead.
TEST(Ui, APromptShownForATestIsAnsweredOrClosedByTheProgram) {
    TempDir dir;
    const QString chosen = dir.File(QStringLiteral("Chosen.tav"));
    const struct {
        const char* name;
        ui::PromptKind kind;
        ui::Answer answer;
        std::function<QString()> show;  // the prompt shown, and what the program got
        QString answered;
        QString closed;
    } cases[] = {
        {"a question", ui::PromptKind::MsgBox, {ui::vbYes, {}, false}, [] { return ui::MsgBoxResultName(ui::MsgBox(QStringLiteral("Go on?"), ui::vbYesNo)); }, "vbYes", "vbNo"},
        {"a notice", ui::PromptKind::MsgBox, {ui::vbOK, {}, false}, [] { return ui::MsgBoxResultName(ui::MsgBox(QStringLiteral("Done."))); }, "vbOK", "vbOK"},
        {"an input box", ui::PromptKind::InputBox, {ui::vbOK, QStringLiteral("12"), false}, [] { return ui::InputBox(QStringLiteral("Address")); }, "12", ""},
        {"a file dialog", ui::PromptKind::FileSave, {ui::vbOK, chosen, false},
         [] {
             ui::CommonDialog dlg;
             dlg.Filter = QStringLiteral("TAVINOR files (*.tav)|*.TAV");
             return dlg.ShowSave() ? dlg.FileName : QStringLiteral("cancelled");
         },
         chosen, "cancelled"},
    };
    for (const auto& c : cases) {
        for (const bool closedByTheProgram : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (closedByTheProgram ? ", closed by the program" : ", answered"));
            bool wasUp = false;
            ui::Answer answer = c.answer;
            answer.whileShown = [&](QWidget* dialog) {
                wasUp = dialog && dialog->isVisible() && QApplication::activeModalWidget() == dialog && ui::OpenPromptCount() == 1;
                if (closedByTheProgram) ui::ClosePromptsAfter(0);
            };
            PromptScript script;
            script.Expect(c.kind, QString(), answer);
            const QString got = c.show();
            EXPECT_TRUE(wasUp) << "the prompt was not up while the test acted";
            EXPECT_EQ(got, closedByTheProgram ? c.closed : c.answered);
            EXPECT_EQ(ui::OpenPromptCount(), 0);
        }
    }
    // Closing those after the first leaves the first up: only the question asked within it goes.
    PromptScript script;
    ui::Answer inner{ui::vbYes, {}, false};
    inner.whileShown = [](QWidget*) {
        EXPECT_EQ(ui::OpenPromptCount(), 2);
        ui::ClosePromptsAfter(1);
    };
    ui::Answer outer{ui::vbYes, {}, false};
    int innerGot = 0;
    outer.whileShown = [&innerGot](QWidget* dialog) {
        innerGot = ui::MsgBox(QStringLiteral("And this?"), ui::vbYesNo);
        EXPECT_TRUE(dialog && dialog->isVisible());
    };
    script.Expect(ui::PromptKind::MsgBox, QStringLiteral("Go on?"), outer).Expect(ui::PromptKind::MsgBox, QStringLiteral("And this?"), inner);
    EXPECT_EQ(ui::MsgBox(QStringLiteral("Go on?"), ui::vbYesNo), ui::vbYes);
    EXPECT_EQ(innerGot, ui::vbNo);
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
#include "common/Accessible.h"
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

// Each prompt read through a screen reader: every control that takes the focus has a name, and no
// two controls underline one letter.
TEST(Ui, RealPromptsNameEachControlAndUnderlineEachLetterOnce) {
    RealDialogs real;
    auto check = [](QWidget* box) {
        QCoreApplication::processEvents();
        EXPECT_EQ(accessible::Unnamed(box).join(QLatin1Char('\n')).toStdString(), "") << box->metaObject()->className();
        EXPECT_EQ(accessible::MnemonicClashes(box).join(QLatin1Char('\n')).toStdString(), "") << box->metaObject()->className();
    };
    RealDialogs::OnNext<QMessageBox>([&](QMessageBox* box) {
        check(box);
        box->button(QMessageBox::Cancel)->click();
    });
    ui::MsgBox(QStringLiteral("Save changes?"), ui::vbYesNoCancel + ui::vbQuestion);
    RealDialogs::OnNext<QInputDialog>([&](QInputDialog* box) {
        check(box);
        box->reject();
    });
    ui::InputBox(QStringLiteral("Address"), QStringLiteral("Power Panel Address"));
    TempDir dir;
    for (const bool save : {false, true}) {
        RealDialogs::OnNext<QFileDialog>([&](QFileDialog* fd) {
            check(fd);
            fd->reject();
        });
        ui::CommonDialog dlg;
        dlg.Filter = QStringLiteral("TAVINOR files (*.tav)|*.TAV|All files (*.*)|*.*");
        dlg.InitDir = dir.Path();
        save ? dlg.ShowSave() : dlg.ShowOpen();
    }
    printing::SetPdfOutput(dir.File(QStringLiteral("out.pdf")));
    std::unique_ptr<QPrinter> printer = printing::SetupPrinter();
    std::unique_ptr<QDialog> setup = ui::MakePrintSetupDialog(*printer, QString(), nullptr);
    setup->show();
    check(setup.get());
    setup->reject();
    printing::SetPdfOutput(QString());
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

#include "platform/appstyle.h"

#include <QAbstractItemView>
#include <QIcon>
#include <QLabel>
#include <QSet>

namespace {

// The file list of a file dialog once it shows the folder's entries (the folder is read in a thread
// of its own).
bool FolderListed(QFileDialog* fd, int entries) {
    return progress::Until([&] {
        for (QAbstractItemView* v : fd->findChildren<QAbstractItemView*>())
            if (v->objectName() == QLatin1String("listView") && v->model()->rowCount(v->rootIndex()) >= entries) return true;
        return false;
    });
}

// Shows a prompt of the kind as the program does and gives the icons it carried; nullopt when the
// kind has no case here.
std::optional<QSet<qint64>> ShowPrompt(ui::PromptKind kind, const TempDir& folder) {
    QSet<qint64> icons;
    auto look = [&icons](QWidget* d) { icons = IconsOf(d); };
    ui::CommonDialog dlg;
    dlg.Filter = QStringLiteral("TAVINOR files (*.tav)|*.TAV|All files (*.*)|*.*");
    dlg.InitDir = folder.Path();
    switch (kind) {
    case ui::PromptKind::MsgBox:
        // Every icon and every set of buttons a message box has.
        for (const int style : std::initializer_list<int>{ui::vbCritical + ui::vbOKOnly, ui::vbQuestion + ui::vbYesNo,
                                                          ui::vbExclamation + ui::vbOKCancel,
                                                          ui::vbInformation + ui::vbYesNoCancel, ui::vbAbortRetryIgnore,
                                                          ui::vbRetryCancel}) {
            RealDialogs::OnNext<QMessageBox>([&icons](QMessageBox* box) {
                icons += IconsOf(box);
                box->reject();
            });
            ui::MsgBox(QStringLiteral("Continue?"), style);
        }
        return icons;
    case ui::PromptKind::InputBox:
        RealDialogs::OnNext<QInputDialog>([&](QInputDialog* box) {
            look(box);
            box->reject();
        });
        ui::InputBox(QStringLiteral("Address"));
        return icons;
    case ui::PromptKind::FileOpen:
    case ui::PromptKind::FileSave:
        RealDialogs::OnNext<QFileDialog>([&](QFileDialog* fd) {
            EXPECT_TRUE(FolderListed(fd, 2)) << "the folder was never listed";
            look(fd);
            fd->reject();
        });
        if (kind == ui::PromptKind::FileOpen) dlg.ShowOpen();
        else dlg.ShowSave();
        return icons;
    case ui::PromptKind::PrintSetup: {
        TempDir dir;
        printing::SetPdfOutput(dir.File(QStringLiteral("out.pdf")));
        const std::unique_ptr<QPrinter> before = printing::SetupPrinter();
        RealDialogs::OnNext<QPrintDialog>([&](QPrintDialog* d) {
            look(d);
            d->reject();
        });
        dlg.Flags = ui::CommonDialog::cdlPDPrintSetup;
        dlg.ShowPrinter();
        printing::SetPdfOutput(QString());
        printing::KeepSetup(*before);
        return icons;
    }
    }
    return std::nullopt;
}

// A long session shows the same prompts again and again (a transfer and a read-back ask their
// questions and the read-back its Save As each time): a prompt shown again carries the icons the
// first one did, so Qt's pixmap cache finds them instead of keeping another copy of each.
TEST(Ui, PromptsShownAgainCarryTheIconsOfTheFirst) {
    ASSERT_TRUE(appstyle::Installed()) << "the tests run with the program's style";
    TempDir folder;
    QDir().mkpath(folder.File(QStringLiteral("Jobs")));
    QFile(folder.File(QStringLiteral("Lobby.tav"))).open(QIODevice::WriteOnly);
    RealDialogs real;
    int kinds = 0;
    // Every kind of prompt there is (the names end at the first number that is none).
    for (int k = 0; ui::PromptKindName(static_cast<ui::PromptKind>(k)) != QLatin1String("?"); ++k, ++kinds) {
        const auto kind = static_cast<ui::PromptKind>(k);
        const std::string name = ui::PromptKindName(kind).toStdString();
        const std::optional<QSet<qint64>> first = ShowPrompt(kind, folder);
        ASSERT_TRUE(first.has_value()) << name << " has no case here";
        for (int again = 1; again <= 2; ++again) {
            const std::optional<QSet<qint64>> later = ShowPrompt(kind, folder);
            ASSERT_TRUE(later.has_value());
            EXPECT_TRUE((*later - *first).isEmpty())
                << name << " shown again (" << again << ") carried " << (*later - *first).size() << " icons of its own";
        }
    }
    EXPECT_EQ(kinds, 5);
}

// Where the desktop puts icons on dialog buttons (Yes, No, OK...) they come from the style as the
// message box's own picture and the file dialogs' do: every standard icon the style hands out is the
// same icon each time it is asked for, in either writing direction.
TEST(Ui, TheStyleHandsOutEachStandardIconOnce) {
    ASSERT_TRUE(appstyle::Installed());
    QStyle* style = QApplication::style();
    QWidget leftToRight;
    QWidget rightToLeft;
    rightToLeft.setLayoutDirection(Qt::RightToLeft);
    for (int sp = 0; sp < static_cast<int>(QStyle::NStandardPixmap); ++sp) {
        const auto which = static_cast<QStyle::StandardPixmap>(sp);
        for (const QWidget* w : std::initializer_list<const QWidget*>{nullptr, &leftToRight, &rightToLeft}) {
            const QIcon first = style->standardIcon(which, nullptr, w);
            if (first.isNull()) continue;
            EXPECT_EQ(style->standardIcon(which, nullptr, w).cacheKey(), first.cacheKey()) << "standard icon " << sp;
        }
    }
}

}  // namespace
