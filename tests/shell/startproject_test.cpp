// A project named on the command line: the start screen goes to editing by itself and the project
// opens in the main window as File > Open opens it, with File > Open's own messages for a file that
// is missing or no project, after which the program goes on with no project open.
#include "ShellFixture.h"
#include "common/Progress.h"
#include "QtPrint.h"

#include "app/Globals.h"
#include "platform/filenames.h"
#include "project/ProjectFiles.h"
#include "project/ProjectGlobals.h"
#include "shell/AppStart.h"
#include "shell/mdiStart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <filesystem>

namespace {

class StartProjectTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ResetProjectState();
    }
    void TearDown() override {
        SetStartProject(QString());
        ResetProjectState();
        ShellTest::TearDown();
    }
    // The message boxes among the prompts seen, as shown.
    static QStringList Messages(const PromptScript& script) {
        QStringList texts;
        for (const ui::Prompt& p : script.Seen())
            if (p.kind == ui::PromptKind::MsgBox) texts << p.text;
        return texts;
    }
    QString MakeProject(const QString& name) {
        const QString path = docs_.File(name);
        EXPECT_TRUE(QFile::copy(app_.File("mt_kpx.mdb"), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }
    TempDir docs_;
};

TEST_F(StartProjectTest, OpensAsFileOpenDoesWithItsMessagesAndGoesOn) {
    const QString good = MakeProject("House.tav");
    const QString missing = docs_.File("Gone.tav");
    const QString text = docs_.File("notes.tav");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("some notes, not a project\n");
    }
    struct Case {
        const char* what;
        QString path;
        QStringList fragments;  // the messages expected, in order
        bool opens;
        bool dialogAgain;  // File > Open offers its dialog again after this file
    };
    // Named in Latin-1: bytes that are no UTF-8, kept as they are.
    const QString latin1 = filenames::FromNative(QFile::encodeName(docs_.Path()) + "/\xe9t\xe9.tav");
    std::filesystem::copy_file(QFile::encodeName(app_.File("mt_kpx.mdb")).toStdString(), filenames::Path(latin1));
    const Case cases[] = {
        {"a project", good, {}, true, false},
        {"a project named in Latin-1", latin1, {}, true, false},
        {"a missing file", missing, {"Error while opening file."}, false, false},
        {"a file that is no project", text, {" is not a valid file."}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList atStart;
        {
            PromptScript script;
            for (const QString& f : c.fragments) script.MsgBox(f);
            SetStartProject(c.path);
            mdiStart* main = StartProgram(0);
            ASSERT_NE(main, nullptr);
            EXPECT_TRUE(main->isVisible()) << "the program goes on";
            EXPECT_EQ(gOnline, 0);
            EXPECT_EQ(StartProject(), QString()) << "taken once";
            EXPECT_EQ(gProjectPath, c.opens ? c.path : QString());
            EXPECT_EQ(gProjectDB.IsNothing(), !c.opens);
            if (c.opens) { EXPECT_EQ(main->Caption(), "Korvan TAVINOR [" + filenames::Shown(c.path) + "]"); }
            atStart = Messages(script);
        }
        // File > Open, with its dialog answered by the same file, says the same.
        QStringList fromMenu;
        {
            PromptScript script;
            script.FileOpen(c.path);
            for (const QString& f : c.fragments) script.MsgBox(f);
            if (c.dialogAgain) script.FileCancel(ui::PromptKind::FileOpen);
            fOpen_Click();
            fromMenu = Messages(script);
        }
        EXPECT_EQ(atStart, fromMenu);
        EXPECT_EQ(gProjectPath, c.opens ? c.path : QString());
        ResetProjectState();
        forms::Forms::DestroyAll();
        FlushDeletes();
    }
}

// Shown by itself (as the splash's timer shows it), the start screen goes to editing on its own
// when a project is named, and no choice is waited for.
TEST_F(StartProjectTest, TheStartScreenChoosesEditingByItself) {
    const QString project = MakeProject("Office.tav");
    PromptScript none;
    SetStartProject(project);
    auto* start = forms::Forms::Get<AppStart>(QStringLiteral("AppStart"));
    ASSERT_NE(start, nullptr);
    start->Show();
    EXPECT_TRUE(progress::Until([] { return !gProjectPath.isEmpty(); }));
    EXPECT_EQ(gProjectPath, project);
    ASSERT_NE(mdiStart::Instance(), nullptr);
    EXPECT_TRUE(mdiStart::Instance()->isVisible());
    EXPECT_EQ(gOnline, 0);
    FlushDeletes();
    EXPECT_EQ(forms::Forms::Find("AppStart"), nullptr);
}

// Chosen for monitor mode (not through the command line's own choice), a named project is not
// opened, and it is not kept for a later start either.
TEST_F(StartProjectTest, MonitorModeOpensNoProjectAndDropsTheName) {
    const QString project = MakeProject("Hall.tav");
    PromptScript script;
    script.MsgBox("Are you ready to Establish Communications", ui::vbNo);
    WhenShown("frmMsgStart", [] {
        if (auto* done = forms::Forms::Find("frmMsgStart")->findChild<QPushButton*>("cmdDone")) done->click();
    });
    SetStartProject(project);
    mdiStart* main = StartProgram(1);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(gOnline, -1);
    EXPECT_EQ(gProjectPath, QString());
    EXPECT_EQ(StartProject(), QString());
}

}  // namespace

namespace {

// The start screen's choice is made once: a second one arriving before the screen is gone (a
// click beside the choice made for a project named at start) changes nothing.
TEST_F(StartProjectTest, OnlyTheFirstChoiceCounts) {
    {
        // No notice before monitoring, so a second choice would go straight to its question.
        QFile ini(QDir(dirs_.WinDir()).filePath(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + ".ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Preferences]\nShowMonitorMessage=0\n");
    }
    PromptScript none;
    auto* start = forms::Forms::Get<AppStart>(QStringLiteral("AppStart"));
    ASSERT_NE(start, nullptr);
    QPointer<AppStart> screen(start);
    start->Show();
    start->imgHotspot_Click(0);
    ASSERT_FALSE(screen.isNull()) << "the unloaded screen goes at the next deferred delete";
    screen->imgHotspot_Click(1);
    EXPECT_EQ(gOnline, 0);
    ASSERT_NE(mdiStart::Instance(), nullptr);
    EXPECT_EQ(mdiStart::Instance()->Caption(), "Korvan TAVINOR");
    FlushDeletes();
}

}  // namespace
