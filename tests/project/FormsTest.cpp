/*
 * Runs the project forms against real databases in temporary folders and checks what a save does
 * to them. A save has to let go of the working copy and open it again, so the tests look at three
 * things afterwards: which forms are still loaded, which recordsets are open and on which row, and
 * what text reached the project file. Control passes through globals: a test sets gActiveForm and
 * the current address or schedule, calls fSave_Click, then reads the recordsets back. Form
 * factories have to be registered before a form is asked for by name. The last test needs no
 * project and works on the online database alone.
 */
#include "Fixtures.h"

#include "app/Globals.h"
#include "platform/forms.h"
#include "platform/jet/datacontrol.h"
#include "project/EditorGlobals.h"
#include "project/ProjectFiles.h"
#include "project/ProjectGlobals.h"
#include "project/ProjectPaths.h"
#include "project/QTVKPX.h"
#include "project/frmProjInfo.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

// A small accessory editor: its Data controls, and an Unload that lets go of the working copy and
// stays open while a save keeps the forms.
class TestAccessories : public forms::Form {
public:
    TestAccessories() : forms::Form(QStringLiteral("frmRemotes1"), true) {
        for (const char* name : {"AllUnits", "AllRemotes", "AllInterfaces", "dataButtons"}) {
            auto* dc = new jet::DataControl(QLatin1String(name), this);
            // Data() searches by object name, so the name has to be set before the SetRecordSource
            // calls below look the controls up.
            dc->setObjectName(QLatin1String(name));
        }
        Data("AllUnits")->SetRecordSource(QStringLiteral("Units"));
        // Address 7, which the save test asks for, falls in this set and not in AllInterfaces.
        Data("AllRemotes")->SetRecordSource(QStringLiteral("SELECT * FROM Accessories WHERE Address <16 ORDER BY Address"));
        Data("AllInterfaces")->SetRecordSource(QStringLiteral("SELECT * FROM Accessories WHERE Address >16 ORDER BY Address"));
        Data("dataButtons")->SetRecordSource(QStringLiteral("Buttons"));
    }
    // The name has to be one of the four made in the constructor; another name gives null.
    jet::DataControl* Data(const char* name) { return findChild<jet::DataControl*>(QLatin1String(name)); }
    void Form_Unload(int& cancel) override {
        // The controls close even when the unload is then cancelled, since an open recordset would
        // still hold the working copy. A form that stays therefore needs its recordsets opened
        // again after the save.
        for (auto* dc : findChildren<jet::DataControl*>()) dc->Close();
        cancel = gKeepFormsOpen;
    }
};

// An online view that closes for good whatever the flag says.
class TestDetails : public forms::Form {
public:
    // Form_Unload is not overridden here, so gKeepFormsOpen is not copied into cancel as
    // TestAccessories does.
    TestDetails() : forms::Form(QStringLiteral("frmOLDetails"), true) {}
};

}  // namespace

TEST_F(ProjectTest, ASaveKeepsTheEditorsOpenAndPutsTheActiveOneBackOnItsRow) {
    forms::Forms::Register(QStringLiteral("frmRemotes1"), [] { return new TestAccessories; });
    forms::Forms::Register(QStringLiteral("frmOLDetails"), [] { return new TestDetails; });
    const QString file = MakeProject(QStringLiteral("House.tav"));
    OpenQuietly(file);

    SetFormDataSources(QStringLiteral("frmRemotes1"));
    auto* editor = dynamic_cast<TestAccessories*>(forms::Forms::Get(QStringLiteral("frmRemotes1")));
    ASSERT_NE(editor, nullptr);
    // The control reads the working copy and not House.tav, so edits in the form stay out of the
    // project file until a save.
    EXPECT_EQ(editor->Data("AllUnits")->DatabaseName(), gWorkCopyPath);
    EXPECT_TRUE(editor->Data("AllUnits")->Recordset().IsNothing());  // named, not refreshed
    EXPECT_FALSE(editor->Data("AllRemotes")->Recordset().IsNothing());
    SetFormDataSources(QStringLiteral("frmremotes1"));  // names are matched exactly: nothing happens
    // The second form must exist before the save; only then does finding it unloaded afterwards
    // show that the save closed it.
    ASSERT_NE(forms::Forms::Get(QStringLiteral("frmOLDetails")), nullptr);

    // The form name and the address are the place the save has to come back to, so both are set
    // before it runs.
    gActiveForm = QStringLiteral("frmRemotes1");
    gCurrentAccessoryAddress = 7;
    gSaved = vb::False;
    fSave_Click();
    EXPECT_EQ(gSaved, vb::True);

    EXPECT_TRUE(forms::Forms::IsLoaded(QStringLiteral("frmRemotes1")));
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmOLDetails")));
    // Both names are expected, although frmOLDetails has closed: the list tells which forms were
    // open for the save, not which ones survived it.
    EXPECT_TRUE(gOpenFormNames.contains(QStringLiteral("frmRemotes1")));
    EXPECT_TRUE(gOpenFormNames.contains(QStringLiteral("frmOLDetails")));
    // The flag must be down again, or TestAccessories would refuse to unload when the other
    // project is opened below.
    EXPECT_EQ(gKeepFormsOpen, vb::False);
    // The editor pointer from before the save is used again, which is valid only because the form
    // cancelled its unload and was not destroyed.
    jet::Recordset remotes = editor->Data("AllRemotes")->Recordset();
    ASSERT_FALSE(remotes.IsNothing());
    EXPECT_EQ(remotes.Value(QStringLiteral("Address")).toInt(), 7);
    ASSERT_FALSE(gUnitCatalogRS.IsNothing());
    EXPECT_EQ(gUnitCatalogRS.Value(QStringLiteral("Catalog")).toString(), QStringLiteral("QTV-65-4"));

    // Opening another project closes every project form.
    OpenQuietly(MakeProject(QStringLiteral("Other.tav")));
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmRemotes1")));
}

TEST_F(ProjectTest, ProjectInformationTypedBeforeASaveIsInTheSavedFile) {
    const QString file = MakeProject(QStringLiteral("House.tav"));
    OpenQuietly(file);
    SetFormDataSources(QStringLiteral("frmProjInfo"));
    auto* form = forms::Forms::Get<frmProjInfo>(QStringLiteral("frmProjInfo"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), QStringLiteral("Project Information"));
    // Called directly, so the test does not depend on the window system giving the form the focus.
    form->Form_Activate();
    EXPECT_EQ(gActiveForm, QStringLiteral("frmProjInfo"));
    EXPECT_EQ(form->ProjName->text(), QStringLiteral("Fixture"));
    EXPECT_EQ(form->txtLocation->text(), QStringLiteral("User Defined Location"));

    // Keys in the date box mark nothing; typing in a project box does.
    Type(form->LastMod, QStringLiteral("x"));
    EXPECT_EQ(gSaved, vb::True);
    // Type adds to what the box holds, so without this the name would become "Fixture" and
    // "Garden" run together.
    form->ProjName->clear();
    Type(form->ProjName, QStringLiteral("Garden"));
    Type(form->ForCompany, QStringLiteral("Acme"));
    EXPECT_EQ(gSaved, vb::False);

    fSave_Click();
    EXPECT_EQ(Scalar(file, QStringLiteral("SELECT ProjName FROM SysData")).toString(), QStringLiteral("Garden"));
    EXPECT_EQ(Scalar(file, QStringLiteral("SELECT CompanyFor FROM SysData")).toString(), QStringLiteral("Acme"));
    ASSERT_TRUE(forms::Forms::IsLoaded(QStringLiteral("frmProjInfo")));
    EXPECT_EQ(form->ProjName->text(), QStringLiteral("Garden"));
    // The "x" typed into this box earlier is gone: after the save it shows the date that was
    // written to the file.
    EXPECT_EQ(form->LastMod->text(), Scalar(file, QStringLiteral("SELECT LastModified FROM SysData")).toString());

    // Editing goes on after the save, and closing the form writes what was typed.
    Type(form->Description, QStringLiteral("Pond"));
    form->cmdOK_Click();
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmProjInfo")));
    // Read from the working copy, because closing the form writes there and no second save
    // follows.
    EXPECT_EQ(gProjectDB.Lookup(QStringLiteral("SELECT Description FROM SysData")).toString(), QStringLiteral("Pond"));
}

TEST_F(ProjectTest, LocationTextFollowsTheCatalog) {
    const QString file = MakeProject(QStringLiteral("House.tav"));
    OpenQuietly(file);
    struct Case {
        int id;
        int stateId;
        const char* text;
    } cases[] = {
        {0, 0, "User Defined Location"},
        {2, 2, "Springfield, Illinois, United States"},
        {3, 0, "Lyon, France"},
        {99, 1, "User Defined Location"},  // a city the catalog lacks
    };
    for (const Case& c : cases) {
        // Only the project's own Cities row changes; the names are looked up in the cities
        // catalog. City 3 with state 0 gives two parts, "Lyon, France", while city 2 with state 2
        // gives three.
        gProjectDB.Execute(QStringLiteral("UPDATE Cities SET ID = ?, StateID = ?"), jet::Params{c.id, c.stateId});
        EXPECT_EQ(ProjectLocationText(gProjectDB, App(QStringLiteral("CITIES.MDB"))), QLatin1String(c.text)) << c.id;
    }
    // A catalog that is not there gives an empty text, unlike a city the catalog lacks, which
    // gives "User Defined Location".
    EXPECT_EQ(ProjectLocationText(gProjectDB, App(QStringLiteral("missing.mdb"))), QString());
}

// An editor that is not a child window in front falls back to the one activated last; only its
// recordsets are opened again on the reopened working copy.
TEST_F(ProjectTest, TheEditorActivatedLastGetsItsRecordsetsBackAfterASave) {
    const QString file = MakeProject(QStringLiteral("House.tav"));
    OpenQuietly(file);
    // Three of these rows have Schedule 2, yet frmSchSetup expects two, so the schedule tab
    // narrows the set further.
    for (const char* row : {"1, 2, 30, 1, 3, 1", "2, 2, 600, 0, 4, 1", "1, 3, -15, 1, 5, 1", "2, 2, -30, 1, 6, 1"})
        gProjectDB.Execute(QStringLiteral("INSERT INTO Events ([Index], Schedule, [Time], [Type], CommandID, DeviceID) "
                                          "VALUES (%1)").arg(QLatin1String(row)));
    gCurrentSchedule = 2;
    gScheduleTab = 1;
    struct Case {
        const char* form;
        jet::Recordset* rs;
        int rows;
    } cases[] = {
        {"frmSchSetup", &gEventsRS, 2},
        {"frmSSQ", &gSuperSequenceRS, 61},
        {"frmWeekmap", &gWeekMapRS, 1},
        {"frmLocation", &gCitiesRS, 1},
        {"frmYearView", &gCalendarsRS, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        *c.rs = jet::Recordset();
        // The recordset was just reset to nothing, so an open one after the save shows that the
        // save chose it by this name.
        gActiveForm = QLatin1String(c.form);
        fSave_Click();
        ASSERT_FALSE(c.rs->IsNothing());
        long rows = 0;
        // An empty recordset, as with the calendars, has no last row to move to. For the others
        // RecordCount is complete only once the last row has been visited.
        if (!c.rs->AtEOF()) {
            c.rs->MoveLast();
            rows = c.rs->RecordCount();
        }
        EXPECT_EQ(rows, c.rows);
        if (c.rs == &gEventsRS) {
            // Counting left the recordset on its last row. The event at -30 was inserted last, so
            // finding it first shows the sort order at work.
            gEventsRS.MoveFirst();
            EXPECT_EQ(gEventsRS.Value(QStringLiteral("Time")).toInt(), -30);  // ordered by type and time
        }
    }
}

TEST_F(ProjectTest, LeavingMonitorModeRebuildsTheOnlineDatabase) {
    // No project is opened in this test, so the folder may not exist yet, and QFile::copy does not
    // create folders.
    QDir().mkpath(gWorkDir);
    ASSERT_TRUE(QFile::copy(gTemplatePath, gOnlineDBPath));
    {
        jet::Database db = jet::Workspace::Default().OpenDatabase(gOnlineDBPath);
        db.Execute(QStringLiteral("UPDATE SysData SET ProjName = 'online'"));
        // Compacting needs the database to itself, so this connection must be closed first.
        db.Close();
    }
    // Rebuilt as a save replaces a file: it stays the file it is (its mode, its attributes).
    ASSERT_TRUE(QFile::setPermissions(gOnlineDBPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QByteArray name = QFile::encodeName(gOnlineDBPath);
    // 7 is the length of "monitor" without its closing zero, and getxattr has to report the same
    // length below.
    ASSERT_EQ(::setxattr(name.constData(), "user.note", "monitor", 7, 0), 0) << "this disk keeps no attributes";
    CompactOnlineDatabase();
    EXPECT_EQ(Scalar(gOnlineDBPath, QStringLiteral("SELECT ProjName FROM SysData")).toString(), QStringLiteral("online"));
    EXPECT_FALSE(QFileInfo::exists(Work(QStringLiteral("ONLINE.NEW"))));
    struct stat st {};
    ASSERT_EQ(::stat(name.constData(), &st), 0);
    // The mask drops the file type bits. Read and write for the owner make 6 and read for the
    // group makes 4, hence 0640; a new file renamed into place would normally have neither this
    // mode nor the attribute.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    char note[16] = {};
    EXPECT_EQ(::getxattr(name.constData(), "user.note", note, sizeof note), 7) << "the online database lost its attribute";
}
