#include "Fixtures.h"

#include "app/Globals.h"
#include "platform/forms.h"
#include "project/ProjectGlobals.h"
#include "project/frmProjInfo.h"
#include "shell/mdiStart.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

}  // namespace

// The File menu as a user reaches it, on the shipped template, catalog and cities catalog.
TEST_F(ProjectTest, TheFileMenuWorksThroughTheMainWindowOnTheShippedFiles) {
    ASSERT_TRUE(UseShippedData()) << "the build made no data files";
    mdiStart* main = mdiStart::Get();
    ASSERT_NE(main, nullptr);

    const QString site = Docs(QStringLiteral("Site.tav"));
    ASSERT_TRUE(QFile::copy(App(QStringLiteral("mt_kpx.mdb")), site));
    {
        Prompts p;
        p.Open(site);
        main->RunCommand(QStringLiteral("fOpen"));
    }
    EXPECT_EQ(main->Caption(), QStringLiteral("Korvan TAVINOR [") + site + QStringLiteral("]"));
    EXPECT_EQ(gSaved, vb::True);  // the template needs no upgrade
    EXPECT_EQ(gProjectType, 1);
    EXPECT_FALSE(vb::IsNull(gProjectDB.Lookup(QStringLiteral("SELECT Count(*) FROM Korvans"))));

    // View > Project Information, typing, File > Save: the form stays and the text is in the file.
    main->RunCommand(QStringLiteral("vProjInfo"));
    auto* info = dynamic_cast<frmProjInfo*>(forms::Forms::Find(QStringLiteral("frmProjInfo")));
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->isHidden());
    info->Form_Activate();
    EXPECT_EQ(info->txtLocation->text(), QStringLiteral("User Defined"));
    Type(info->ProjName, QStringLiteral("Site A"));
    EXPECT_EQ(gSaved, vb::False);
    {
        Prompts p;
        main->RunCommand(QStringLiteral("fSave"));
    }
    EXPECT_EQ(Scalar(site, QStringLiteral("SELECT ProjName FROM SysData")).toString(), QStringLiteral("Site A"));
    EXPECT_TRUE(QFileInfo::exists(Docs(QStringLiteral("Site.BAK"))));
    EXPECT_TRUE(forms::Forms::IsLoaded(QStringLiteral("frmProjInfo")));

    // File > Save As into folders that do not exist yet, with a bare name.
    {
        Prompts p;
        p.Save(Docs(QStringLiteral("jobs/2026/Site B"))).Msg(QStringLiteral(" does not exist."), ui::vbYes);
        main->RunCommand(QStringLiteral("fSaveAs"));
    }
    const QString moved = Docs(QStringLiteral("jobs/2026/Site B.TAV"));
    EXPECT_EQ(gProjectPath, moved);
    EXPECT_EQ(Scalar(moved, QStringLiteral("SELECT ProjName FROM SysData")).toString(), QStringLiteral("Site A"));

    // File > Convert Project Type, there and back.
    main->RunCommand(QStringLiteral("fcConvert_1"));
    EXPECT_EQ(gProjectType, 2);
    EXPECT_EQ(gProjectDB.Lookup(QStringLiteral("SELECT FileType FROM SysData")).toString(), QStringLiteral("ORB"));
    main->RunCommand(QStringLiteral("fcConvert_0"));
    EXPECT_EQ(gProjectType, 1);
    EXPECT_EQ(gSaved, vb::False);
    gSaved = vb::True;

    // File > Import > Korvan Horarium: a new, unsaved time-clock project beside the old file.
    const QString khr = Docs(QStringLiteral("Clock.khr"));
    BuildKhrFile(khr);
    {
        Prompts p;
        p.Open(khr).Msg(QStringLiteral("the Weekday schedule, timed event 3: its time of day is empty"));
        main->RunCommand(QStringLiteral("fiKHR"));
    }
    EXPECT_EQ(gProjectPath, Docs(QStringLiteral("Clock.TAV")));
    EXPECT_EQ(gProjectType, 2);
    EXPECT_EQ(gProjectDB.Lookup(QStringLiteral("SELECT FileType FROM SysData")).toString(), QStringLiteral("ORB"));
    EXPECT_EQ(gProjectDB.Lookup(QStringLiteral("SELECT [Type] FROM Units WHERE ID = 3")).toInt(), 6104);
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmProjInfo")));

    // File > Exit with the import unsaved: Cancel keeps everything, No closes for good.
    const QString copy = gWorkCopyPath;
    {
        Prompts p;
        p.Msg(kNotSaved, ui::vbCancel);
        main->RunCommand(QStringLiteral("fExit"));
    }
    EXPECT_TRUE(QFileInfo::exists(copy));
    ASSERT_NE(mdiStart::Instance(), nullptr);
    {
        Prompts p;
        p.Msg(kNotSaved, ui::vbNo);
        main->RunCommand(QStringLiteral("fExit"));
    }
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_FALSE(QFileInfo::exists(Docs(QStringLiteral("Clock.TAV"))));
    EXPECT_TRUE(gProjectDB.IsNothing());
}
