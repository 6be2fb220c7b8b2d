// Help by context number: every window the program registers carries its help context number, and
// every number names a topic of the help file the program ships. The whole table is here, so a new
// window has to take its place in it.
#include "common/Fixtures.h"
#include "platform/forms.h"
#include "platform/help.h"
#include "platform/resources.h"
#include "schedules/frmMonthTemplate.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Window -> help context number (0: none; F1 there opens the contents).
const QHash<QString, int>& Table() {
    static const QHash<QString, int> table = {
        // Child windows of the main window.
        {"frmYearView", 100}, {"frmKRVN", 200}, {"frmMains", 300}, {"frmWeekmap", 400}, {"frmRemotes1", 630},
        {"frmProjInfo", 640}, {"frmSSQ", 680}, {"frmSchSetup", 690}, {"frmLocation", 700}, {"frmOlLocation", 700},
        {"frmLoadSchedule", 710}, {"frmRefControl", 710}, {"WSControl", 890}, {"frmSystemStatus", 1070},
        {"frmOLDetails", 1080}, {"frmOLWSDets", 1090}, {"frmOLPresets", 1100}, {"frmOLEvents", 1110},
        {"frmOLSupSeq", 1120}, {"frmOLLoadSchedule", 1130}, {"frmT24Data", 1190}, {"frmOLT24Data", 1190},
        {"frmSystem", 0}, {"frmPreferences", 0},
        // Dialogs and windows of their own.
        {"frmEvent", 100}, {"frmCopyScene", 200}, {"frmDlgConnectTime", 990}, {"frmSetTime", 1060},
        {"frmTerm", 1140}, {"frmMsgStart", 1150},
        // Dialogs whose F1 opens the topic of the command that shows them.
        {"frmEstComm", 1150}, {"Compil", 1200}, {"frmDownload", 1200}, {"frmDownloadORB", 1200},
        {"DeCompil", 1210},
        {"frmSplash", 0}, {"AppStart", 0}, {"mdiStart", 0}, {"frmAbout", 0}, {"frmSchCopy", 0}, {"frmRLZones", 0},
        {"frmPrint", 0}, {"frmPrintStatus", 0}, {"frmPnlPower", 0},
    };
    return table;
}

bool IsWizardPage(const QString& name) {
    static const QRegularExpression page(QStringLiteral("^(frmWhiz|frmQues|frmQuest)\\w*$"));
    return page.match(name).hasMatch();
}

TEST(HelpContextNumbers, EveryWindowHasItsNumberAndEveryNumberItsTopic) {
    TempProgramFolder app;  // the windows' captions come from its string table
    resources::LoadStringTable(app.File(QStringLiteral("strings.txt")));
    const QString helpFile = QDir(QStringLiteral(TAV_TEST_APP_DIR)).filePath(QStringLiteral("TAVINOR.HLP"));
    ASSERT_TRUE(help::LoadHelpFile(helpFile).ok) << helpFile.toStdString();
    const QStringList names = forms::Forms::RegisteredNames();
    ASSERT_GT(names.size(), 40);
    for (const QString& name : names) {
        std::unique_ptr<forms::Form> form(forms::Forms::CreateUnloaded(name));
        ASSERT_NE(form, nullptr) << name.toStdString();
        // The wizard's question pages have no number.
        const int expected = IsWizardPage(name) ? 0 : Table().value(name, -1);
        EXPECT_NE(expected, -1) << name.toStdString() << " is not in the table";
        EXPECT_EQ(form->HelpContextID(), expected) << name.toStdString();
        if (form->HelpContextID() != 0)
            EXPECT_FALSE(help::TopicTitle(helpFile, form->HelpContextID()).isEmpty())
                << name.toStdString() << ": no topic " << form->HelpContextID();
    }
    // Every window of the table is a registered one.
    for (auto it = Table().cbegin(); it != Table().cend(); ++it)
        EXPECT_TRUE(forms::Forms::IsRegistered(it.key())) << it.key().toStdString();
    // The month of the calendar is made by the calendar itself, not by name.
    frmMonthTemplate month;
    EXPECT_EQ(month.HelpContextID(), 100);
    // The topics code asks for by number.
    for (int fixed : {300, 1040}) EXPECT_FALSE(help::TopicTitle(helpFile, fixed).isEmpty()) << fixed;
}

}  // namespace
