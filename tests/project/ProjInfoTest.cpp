// Project Information as a user meets it: the boxes take no more than their fields hold, and a write
// of the project information row that the engine refuses is told once, keeps what was typed on
// screen and leaves the project unsaved until a save really stores it.
#include "Fixtures.h"

#include "app/Globals.h"
#include "common/Accessible.h"
#include "common/Fixtures.h"
#include "common/Keyboard.h"
#include "common/TableRows.h"
#include "platform/forms.h"
#include "platform/jet/jet.h"
#include "platform/textcap.h"
#include "project/ProjectGlobals.h"
#include "project/frmProjInfo.h"
#include "shell/mdiStart.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Types text key by key (an emoji is one key with its two units).
void FocusAndType(QLineEdit* box, const QString& text) {
    box->setFocus();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text.mid(i, n));
        QApplication::sendEvent(box, &press);
        i += n - 1;
    }
}

struct Box {
    QLineEdit* frmProjInfo::*box;
    const char* field;
};
const Box kBoxes[] = {{&frmProjInfo::ProjName, "ProjName"},     {&frmProjInfo::Description, "Description"},
                      {&frmProjInfo::ByName, "DesignBy"},       {&frmProjInfo::ByCompany, "CompanyBy"},
                      {&frmProjInfo::ByAddress, "AddressBy"},   {&frmProjInfo::ForName, "DesignFor"},
                      {&frmProjInfo::ForCompany, "CompanyFor"}, {&frmProjInfo::ForAddress, "AddressFor"}};

class ProjInfoTest : public ProjectTest {
protected:
    void TearDown() override {
        jet::ClearFault();
        ProjectTest::TearDown();
    }
    // Opens the project through File > Open and shows View > Project Information.
    frmProjInfo* OpenInfo(const QString& project) {
        mdiStart* main = mdiStart::Get();
        {
            Prompts p;
            p.Open(project);
            main->RunCommand(QStringLiteral("fOpen"));
        }
        main->RunCommand(QStringLiteral("vProjInfo"));
        auto* info = dynamic_cast<frmProjInfo*>(forms::Forms::Find(QStringLiteral("frmProjInfo")));
        if (info) info->Form_Activate();
        return info;
    }
    // Project Information over a copy of the shipped template (nullptr when it could not be opened).
    frmProjInfo* OpenShipped() {
        const QString shipped = Docs(QStringLiteral("Shipped.tav"));
        return QFile::copy(App(QStringLiteral("mt_kpx.mdb")), shipped) ? OpenInfo(shipped) : nullptr;
    }
    // Moves to another window (one that writes nothing to the project), as clicking it does.
    void SwitchWindows() { mdiStart::Get()->RunCommand(QStringLiteral("vPreferences")); }
    // The size of a field of the open project.
    int FieldSize(const char* field) {
        jet::Recordset rs = gProjectDB.OpenRecordset(QStringLiteral("SysData"), jet::dbOpenSnapshot);
        const int size = rs.Fields(QLatin1String(field)).Size();
        rs.Close();
        return size;
    }
};

// 300 characters (emoji among them) into each of the eight boxes: each takes what its field holds,
// counted by characters, no message comes at a window switch or the save, and the reopened file
// holds exactly what the boxes show. The program's fields take 255, and so do those of a file made
// with smaller ones, which is read into the program's own.
TEST_F(ProjInfoTest, EachBoxTakesWhatItsFieldHoldsAndTheFileGetsWhatItShows) {
    ASSERT_TRUE(UseShippedData()) << "the build made no data files";
    const QString shipped = Docs(QStringLiteral("Shipped.tav"));
    ASSERT_TRUE(QFile::copy(App(QStringLiteral("mt_kpx.mdb")), shipped));
    const QString small = MakeProject(QStringLiteral("Small.tav"));  // ProjName TEXT(64), DesignBy TEXT(64), ...
    QString typed;  // 300 characters, every fifth an emoji (two units, one character)
    for (int i = 0; textcap::CharacterCount(typed) < 300; ++i)
        typed += i % 5 == 4 ? QStringLiteral("\U0001F600") : QString(QChar(u'a' + i % 26));

    for (const QString& project : {shipped, small}) {
        SCOPED_TRACE(project.toStdString());
        frmProjInfo* info = OpenInfo(project);
        ASSERT_NE(info, nullptr);
        const tablerows::Rows before = tablerows::Read(gProjectDB, QStringLiteral("SysData"), {QStringLiteral("FileType")});
        ASSERT_EQ(before.size(), 1u);
        tablerows::Rows expected = before;
        tablerows::Row& row = expected.begin()->second;
        {
            PromptScript none;
            for (const Box& b : kBoxes) {
                QLineEdit* box = info->*b.box;
                box->selectAll();
                FocusAndType(box, typed);
                const int size = FieldSize(b.field);
                EXPECT_EQ(size, 255) << b.field;
                EXPECT_EQ(textcap::CharacterCount(box->text()), size) << b.field;
                EXPECT_EQ(box->text().toStdString(), textcap::LeftCharacters(typed, size).toStdString()) << b.field;
                row[QLatin1String(b.field)] = box->text();
            }
            EXPECT_EQ(gSaved, vb::False);
            SwitchWindows();
            mdiStart::Get()->RunCommand(QStringLiteral("fSave"));
        }
        EXPECT_EQ(gSaved, vb::True);
        tablerows::Rows after = tablerows::ReadFile(project, QStringLiteral("SysData"), {QStringLiteral("FileType")});
        ASSERT_EQ(after.size(), 1u);
        row[QStringLiteral("LastModified")] = after.begin()->second[QStringLiteral("LastModified")];  // the save's stamp
        EXPECT_EQ(tablerows::Differences(expected, after).toStdString(), "");
        for (const Box& b : kBoxes) EXPECT_EQ((info->*b.box)->text().toStdString(), row[QLatin1String(b.field)].toStdString()) << b.field;
        ResetProjectState();
    }
}

// The engine refuses the row (a full disk): one message names the boxes and what they hold, the
// text stays on screen through more window switches (no second message) and through a save, which
// leaves the project unsaved; Exit asks; once the disk is free, Save stores the text.
TEST_F(ProjInfoTest, ARefusedWriteIsToldOnceAndTheProjectStaysUnsaved) {
    const QString project = MakeProject(QStringLiteral("Site.tav"));
    frmProjInfo* info = OpenInfo(project);
    ASSERT_NE(info, nullptr);
    mdiStart* main = mdiStart::Get();
    FocusAndType(info->ProjName, QStringLiteral(" A"));
    FocusAndType(info->ByName, QStringLiteral("Ann"));

    jet::InjectFault({.statement = 1, .persistent = true});
    {
        Prompts p;
        p.Msg(QStringLiteral("The project information (Project Name \"Fixture A\", Design By Name \"Ann\") could not be saved"));
        SwitchWindows();
        ASSERT_EQ(p.Seen().size(), 1u);
    }
    EXPECT_EQ(gSaved, vb::False);
    EXPECT_EQ(info->ProjName->text(), QStringLiteral("Fixture A"));
    {
        PromptScript none;  // the same refusal again: not told twice
        main->RunCommand(QStringLiteral("vProjInfo"));
        info->Form_Activate();
        info->Form_Deactivate();
    }
    EXPECT_EQ(gSaved, vb::False);
    EXPECT_EQ(info->ProjName->text(), QStringLiteral("Fixture A"));

    // A save during which only this row is refused does not call the project saved. The save is an
    // action of the user's: the refusal is told in it, once.
    jet::ClearFault();
    jet::InjectFault({.statement = 1});
    {
        Prompts p;
        p.Msg(QStringLiteral("The project information (Project Name \"Fixture A\", Design By Name \"Ann\") could not be saved"));
        main->RunCommand(QStringLiteral("fSave"));
        ASSERT_EQ(p.Seen().size(), 1u);
    }
    EXPECT_EQ(jet::InjectedFaultsRaised(), 1);
    EXPECT_EQ(gSaved, vb::False);
    EXPECT_EQ(Scalar(project, QStringLiteral("SELECT ProjName FROM SysData")).toString(), QStringLiteral("Fixture"));
    EXPECT_EQ(info->ProjName->text(), QStringLiteral("Fixture A"));
    EXPECT_EQ(info->ByName->text(), QStringLiteral("Ann"));

    {
        Prompts p;
        p.Msg(kNotSaved, ui::vbCancel);
        main->RunCommand(QStringLiteral("fExit"));
    }
    ASSERT_FALSE(gProjectDB.IsNothing());
    // Exit had the form store its text first (the disk is free again); only the file lacks it.
    EXPECT_EQ(gProjectDB.Lookup(QStringLiteral("SELECT ProjName FROM SysData")).toString(), QStringLiteral("Fixture A"));
    {
        PromptScript none;
        main->RunCommand(QStringLiteral("fSave"));
    }
    EXPECT_EQ(gSaved, vb::True);
    EXPECT_EQ(Scalar(project, QStringLiteral("SELECT ProjName FROM SysData")).toString(), QStringLiteral("Fixture A"));
    EXPECT_EQ(Scalar(project, QStringLiteral("SELECT DesignBy FROM SysData")).toString(), QStringLiteral("Ann"));
}

}  // namespace

// Tab went Project Name, Description, Last Modified, Location, Design By (the order the boxes were
// made in), jumping back up the window. It follows the window down as the boxes stand, each frame's
// boxes together, and Shift+Tab walks the same way back; Tab changes nothing in the project.
TEST_F(ProjInfoTest, TabGoesDownTheWindowAsTheBoxesStand) {
    ASSERT_TRUE(UseShippedData()) << "the build made no data files";
    frmProjInfo* info = OpenShipped();
    ASSERT_NE(info, nullptr);
    const std::vector<QWidget*> down = {info->ProjName,   info->txtLocation, info->LastMod,    info->Description,
                                        info->ByName,     info->ByCompany,   info->ByAddress,  info->ForName,
                                        info->ForCompany, info->ForAddress,  info->CmdLocate,  info->cmdOK};
    info->ProjName->setFocus();
    gSaved = vb::True;
    for (size_t i = 1; i <= down.size(); ++i) {
        keyboard::Press(info, Qt::Key_Tab);
        EXPECT_EQ(info->focusWidget(), down[i % down.size()]) << i;
    }
    for (size_t i = down.size(); i-- > 0;) {
        keyboard::Press(info, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(info->focusWidget(), down[i]) << i;
    }
    EXPECT_EQ(gSaved, vb::True);
}

// A screen reader names each box by the label beside it (not by the frame it stands in), and Alt+O
// with the focus in a box presses OK, which closes the window, rather than opening the menu bar's
// Online Options.
TEST_F(ProjInfoTest, EachBoxIsNamedByItsLabelAndAltOPressesOK) {
    ASSERT_TRUE(UseShippedData()) << "the build made no data files";
    frmProjInfo* info = OpenShipped();
    ASSERT_NE(info, nullptr);
    const struct {
        QLineEdit* box;
        const char* name;
    } names[] = {{info->ProjName, "Project Name:"}, {info->txtLocation, "Location:"}, {info->LastMod, "Last Modified:"},
                 {info->Description, "Description:"}, {info->ByName, "Name:"},       {info->ByCompany, "Company:"},
                 {info->ByAddress, "Address:"},     {info->ForName, "Name:"},        {info->ForCompany, "Company:"},
                 {info->ForAddress, "Address:"}};
    for (const auto& n : names) EXPECT_EQ(accessible::NameOf(n.box).toStdString(), n.name) << n.box->objectName().toStdString();
    mdiStart::Get()->Show();  // the user's main window, in front
    info->ProjName->setFocus();
    QApplication::processEvents();
    keyboard::Press(mdiStart::Get(), Qt::Key_O, Qt::AltModifier);
    QWidget* popup = QApplication::activePopupWidget();
    EXPECT_EQ(popup, nullptr) << "a menu opened";
    if (popup) popup->close();
    FlushDeletes();
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmProjInfo"))) << "OK was not pressed";
}
