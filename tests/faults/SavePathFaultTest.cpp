// A failure never loses later work. For every path that writes the project (the project save, the
// schedule editor's save and Copy Schedule, the scene editor, the unit planner, the panels, a
// calendar month, the accessory button rows and the wizard's build), a write fails: the Nth write
// fails with an injected engine error (a full disk that the engine answers by rolling the whole
// transaction back and that stays full until freed, or a one-off I/O error), or, where the machine
// lets us mount one, a real small disk fills up. The failure surfaces; nothing of the failed edit is
// kept; no transaction stays open. Once the fault is freed, the next edit and File > Save land in
// the project file, and so do the edit and save after that (a transaction left open would swallow
// them), with gSaved telling the truth at every step. The paths are driven below their editors; the
// editors themselves, through their windows, are held by EachEditorMarksItsFailedWriteAndTheNextSaveLandsIt.
#include "FileValue.h"
#include "common/Fixtures.h"
#include "common/PromptScript.h"
#include "platform/forms.h"
#include "platform/jet/jet.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "accessories/AccessoryLogic.h"
#include "project/ProjectFiles.h"
#include "project/ProjectGlobals.h"
#include "project/EditorGlobals.h"
#include "project/QTVKPX.h"
#include "scenes/SceneStore.h"
#include "scenes/frmKRVN.h"
#include "schedules/EventOutline.h"
#include "schedules/EventsStore.h"
#include "schedules/basCalendar.h"
#include "schedules/frmMonthTemplate.h"
#include "schedules/frmSchSetup.h"
#include "schedules/frmYearView.h"
#include "setup/PanelService.h"
#include "setup/UnitAddressPlanner.h"
#include "setup/frmMains.h"
#include "app/Globals.h"
#include "shell/EditRouter.h"
#include "shell/mdiStart.h"
#include "wizard/ProjectBuild.h"
#include "wizard/WhizModule.h"

#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>

namespace {

// One path that writes. `edit(v)` makes the user's edit number v through the code the editor runs
// (and throws, or reports through a message, when the write fails); `landed(file, v)` tells whether
// edit v is in a project file. `prepare(v)` runs first, outside the fault.
struct SavePath {
    const char* name;
    std::function<void(int v)> prepare;
    std::function<void(int v)> edit;
    std::function<bool(const QString& file, int v)> landed;
    bool isProjectSave = false;  // the edit is File > Save itself
    bool isWizard = false;       // the edit builds a new project (saved with Save As)
};

enum class FaultKind { InjectedFullDisk, InjectedIoError, RealFullDisk };

const char* FaultName(FaultKind k) {
    switch (k) {
    case FaultKind::InjectedFullDisk: return "injected full disk";
    case FaultKind::InjectedIoError: return "injected I/O error";
    case FaultKind::RealFullDisk: return "real full disk";
    }
    return "";
}

class SavePathFaults : public ::testing::Test {
protected:
    void SetUp() override {
        app_ = std::make_unique<TempProgramFolder>();
        ASSERT_TRUE(UseProgramFolder(*app_)) << "the build made no data files";
        UnloadWizardPages();
        ResetProjectState();
    }
    void TearDown() override {
        jet::ClearFault();
        UnloadWizardPages();
        ResetProjectState();
        ui::SetMousePointer(ui::vbDefault);
    }

    // Working folder and project file in `folder`. A project built by the wizard (a unit with four
    // zones and its scenes, an accessory) and saved there: every path has rows to write.
    void OpenBaseProject(const QString& folder) {
        gWorkDir = folder + QStringLiteral("/work/");
        QDir().mkpath(gWorkDir);
        gOnlineDBPath = gWorkDir + QStringLiteral("online.mdb");
        BuildWithWizard(QStringLiteral("Stage"));
        ASSERT_FALSE(gProjectDB.IsNothing());
        SaveAs(folder + QStringLiteral("/Base.tav"));
        ASSERT_EQ(gSaved, vb::True);
    }

    void BuildWithWizard(const QString& unitName) {
        gWizardAnswers.Reset();
        ResetWizardPages();
        gWizardAnswers.WantsScenes = vb::True;
        gWizardAnswers.UnitZones[1] = 4;
        gWizardAnswers.UnitNames[1] = unitName;
        gProjectType = 0;
        CreateProjectFromWizard();
        UnloadProjectFormsQuietly();
    }

    // The editors the build opened go: the paths are driven through the code they run.
    static void UnloadProjectFormsQuietly() {
        for (forms::Form* f : forms::Forms::Loaded())
            if (f->FormName() != QLatin1String("mdiStart")) forms::Forms::Unload(f);
        FlushDeletes();
    }

    void SaveAs(const QString& target) {
        PromptScript p;
        p.FileSave(target);
        EXPECT_TRUE(SaveProjectAsCommand());
    }

    std::vector<SavePath> Paths() {
        auto scene1 = [] {
            return vb::NzInt(gProjectDB.Lookup(QStringLiteral("SELECT Scenes.ID FROM Scenes WHERE UnitID = 1 AND Scene = 1")));
        };
        return {
            {"project save", [](int v) { gProjectDB.Execute(QStringLiteral("UPDATE Units SET Name = ? WHERE ID = 1"), {QStringLiteral("Save%1").arg(v)}); gSaved = vb::False; },
             [](int) {
                 if (!SaveProjectCommand()) throw jet::Error(3035, QStringLiteral("the save failed"));
             },
             [](const QString& f, int v) { return FileValue(f, QStringLiteral("SELECT Name FROM Units WHERE ID = 1")).toString() == QStringLiteral("Save%1").arg(v); },
             true},
            {"schedule save", nullptr,
             [](int v) {
                 std::vector<StoredEvent> rows;
                 for (int k = 0; k < 40; ++k) rows.push_back({k + 1, 0, 60 * v + k, 0, 1, 1});
                 EventsStore::ReplaceEvents(gProjectDB, 0, false, rows);
             },
             [](const QString& f, int v) {
                 return FileValue(f, QStringLiteral("SELECT Count(*) FROM Events WHERE Schedule = 0 AND Type = 0 AND [Time] >= %1 AND [Time] < %2").arg(60 * v).arg(60 * v + 40)).toInt() == 40 &&
                        FileValue(f, QStringLiteral("SELECT Count(*) FROM Events WHERE Schedule = 0 AND Type = 0")).toInt() == 40;
             }},
            {"schedule copy",
             [](int v) {
                 EventsStore::ReplaceEvents(gProjectDB, 1, false, {{1, 1, 100 + v, 0, 1, 1}, {2, 1, 200 + v, 0, 1, 1}});
             },
             [](int) { EventsStore::CopySchedule(gProjectDB, 1, 2, 0, 0); },
             [](const QString& f, int v) {
                 return FileValue(f, QStringLiteral("SELECT Count(*) FROM Events WHERE Schedule = 2 AND [Time] IN (%1, %2)").arg(100 + v).arg(200 + v)).toInt() == 2;
             }},
            {"scene save", nullptr,
             [scene1](int v) { scenes::SceneStore(gProjectDB).SaveScene(scene1(), 10 + v, {{1, 10 * v}, {2, 10 * v + 1}}); },
             [](const QString& f, int v) {
                 return FileValue(f, QStringLiteral("SELECT Fade FROM Scenes WHERE UnitID = 1 AND Scene = 1")).toInt() == 10 + v &&
                        FileValue(f, QStringLiteral("SELECT Intensity FROM Presets INNER JOIN Zones ON Presets.ZoneID = Zones.ID "
                                                    "INNER JOIN Scenes ON Presets.SceneID = Scenes.ID WHERE Scenes.UnitID = 1 AND Scenes.Scene = 1 AND Zones.Zone = 2")).toInt() == 10 * v + 1;
             }},
            {"unit planner", nullptr,
             [](int v) {
                 const int type = vb::NzInt(gProjectDB.Lookup(QStringLiteral("SELECT Type FROM Units WHERE ID = 1")));
                 bool changed[9] = {};
                 ChangeUnitModel(gProjectDB, 1, type / 100 * 100 + 2 + v, UnitListKind::Programmable, changed, {});
             },
             [](const QString& f, int v) { return FileValue(f, QStringLiteral("SELECT Type FROM Units WHERE ID = 1")).toInt() % 100 == 2 + v; }},
            {"panels", nullptr,
             [](int v) {
                 WorkspaceTransaction trans;  // as the load schedule's Add Panel does
                 AddPanel(gProjectDB, v);
                 trans.Commit();
             },
             [](const QString& f, int v) {
                 return FileValue(f, QStringLiteral("SELECT Count(*) FROM Panels WHERE Address = %1").arg(v)).toInt() == 1 &&
                        FileValue(f, QStringLiteral("SELECT Count(*) FROM Dimmers WHERE Panel = %1").arg(v)).toInt() == 3;
             }},
            {"calendar month", nullptr,
             [](int v) { calendar::WriteMonthMarks(gProjectDB, v, 28, {{3, 1}, {4 + v, 2}, {20, 3}}); },
             [](const QString& f, int v) {
                 return FileValue(f, QStringLiteral("SELECT Schedule FROM Calendars WHERE Month = %1 AND Day = %2").arg(v).arg(4 + v)).toInt() == 2 &&
                        FileValue(f, QStringLiteral("SELECT Count(*) FROM Calendars WHERE Month = %1").arg(v)).toInt() == 3;
             }},
            {"accessory button rows", nullptr, [](int v) { accessories::SyncButtonRows(gProjectDB, 3, 2 + v); },
             [](const QString& f, int v) {
                 return FileValue(f, QStringLiteral("SELECT Count(*) FROM Buttons WHERE AccessoryID = 3 AND Button >= 1")).toInt() == 2 + v;
             }},
            {"wizard build", nullptr,
             [this](int v) {
                 const QString before = gWorkCopyPath;
                 BuildWithWizard(QStringLiteral("Built%1").arg(v));
                 if (gWorkCopyPath == before) throw jet::Error(3035, QStringLiteral("the build failed"));
             },
             [](const QString& f, int v) { return FileValue(f, QStringLiteral("SELECT Name FROM Units WHERE ID = 1")).toString() == QStringLiteral("Built%1").arg(v); },
             false, true},
        };
    }

    // The fault on, edit 1 fails; the fault freed, edits 2 and 3 and their saves land.
    void Run(const SavePath& path, FaultKind kind, SmallDisk* disk, const QString& folder) {
        SCOPED_TRACE(std::string(path.name) + ", " + FaultName(kind));
        if (path.prepare) path.prepare(1);
        if (!path.isProjectSave) {
            ASSERT_TRUE(SaveProjectCommand());  // the project starts saved
        }

        // A one-off error on a save meets the catalog links, which a save takes off and makes again
        // whatever happens to them: there it lasts until freed, so the file's writing meets it.
        switch (kind) {
        case FaultKind::InjectedFullDisk: jet::InjectFault({2, SQLITE_FULL, true, true}); break;
        case FaultKind::InjectedIoError: jet::InjectFault({2, SQLITE_IOERR, false, path.isProjectSave}); break;
        case FaultKind::RealFullDisk: disk->Fill(); break;
        }
        bool failed = false;
        bool editKeptSaveFailed = false;
        {
            // A save and the wizard say so themselves, once; the others throw to their editor.
            PromptScript script;
            if (path.isProjectSave) script.MsgBox(QString());
            if (path.isWizard) script.MsgBox(QStringLiteral("could not be created"));
            try {
                path.edit(1);
            } catch (const jet::Error&) {
                failed = true;
            }
            if (kind == FaultKind::RealFullDisk && !path.isProjectSave && !path.isWizard && !failed) {
                // The edit fitted in the working copy's free pages; the save onto the full disk fails.
                editKeptSaveFailed = true;
                gSaved = vb::False;
                script.MsgBox(QString());
                failed = !SaveProjectCommand();
            }
        }
        EXPECT_TRUE(failed) << "the failure did not surface";
        EXPECT_EQ(jet::Workspace::Default().TransactionDepth(), 0);
        if (path.isProjectSave || editKeptSaveFailed) {
            EXPECT_EQ(gSaved, vb::False);
        }
        // Nothing of the failed edit was kept: not in the project file, not committed to the working copy.
        EXPECT_FALSE(path.landed(gProjectPath, 1));
        if (!path.isProjectSave && !editKeptSaveFailed) {
            EXPECT_FALSE(path.landed(gWorkCopyPath, 1));
        }

        jet::ClearFault();
        if (disk) disk->Free();

        for (int v = 2; v <= 3; ++v) {
            SCOPED_TRACE(v);
            if (path.prepare) path.prepare(v);
            if (path.isWizard) {
                path.edit(v);
                SaveAs(folder + QStringLiteral("/Wizard%1.tav").arg(v));
            } else {
                if (!path.isProjectSave) {
                    path.edit(v);
                    gSaved = vb::False;  // the store functions leave the mark to their editors (held below)
                }
                PromptScript none;
                EXPECT_TRUE(SaveProjectCommand());
            }
            EXPECT_EQ(gSaved, vb::True);
            EXPECT_TRUE(path.landed(gProjectPath, v)) << "edit " << v << " is not in " << gProjectPath.toStdString();
            EXPECT_EQ(jet::Workspace::Default().TransactionDepth(), 0);
        }
    }

    std::unique_ptr<TempProgramFolder> app_;
};

TEST_F(SavePathFaults, InjectedFaultsOnEveryPathThenTheNextEditsAndSavesLand) {
    for (FaultKind kind : {FaultKind::InjectedFullDisk, FaultKind::InjectedIoError}) {
        std::vector<SavePath> paths = Paths();
        for (const SavePath& path : paths) {
            TempDir docs;
            OpenBaseProject(docs.Path());
            if (HasFatalFailure()) return;
            Run(path, kind, nullptr, docs.Path());
            ResetProjectState();
        }
    }
}

TEST_F(SavePathFaults, ARealFullDiskOnEveryPathThenTheNextEditsAndSavesLand) {
    {
        SmallDisk probe(1024);
        ASSERT_TRUE(probe.Mounted()) << probe.Why().toStdString();
    }
    for (const SavePath& path : Paths()) {
        SmallDisk disk(1536);
        OpenBaseProject(disk.Path());
        if (HasFatalFailure()) return;
        Run(path, FaultKind::RealFullDisk, &disk, disk.Path());
        ResetProjectState();
    }
}

// Each editor, driven through its window, meets a write that fails (the disk full until freed): the
// editor itself says so and marks the project unsaved (nothing here sets gSaved), no transaction is
// left open, and once the disk has room the next File > Save lands what the editor shows.
struct EditorCase {
    const char* name;
    std::function<void()> prepare;                    // rows the edit needs, before the project is saved
    std::function<forms::Form*()> open;               // the window, opened as its menu does
    std::function<void(forms::Form*)> edit;           // the user's edit, up to the step that writes it
    const char* told;                                 // what the failure says
    std::function<void(forms::Form*)> again;          // after the fault, what the user does before saving
    std::function<bool(const QString& file)> landed;  // the edit is in that file
};

template <typename T>
T* OpenEditorForm(const char* name) {
    SetFormDataSources(QString::fromLatin1(name));
    auto* f = forms::Forms::Get<T>(QString::fromLatin1(name));
    if (!f) return nullptr;
    f->Show();
    f->Form_Activate();  // offscreen windows do not always get the activation
    QApplication::processEvents();
    return f;
}

TEST_F(SavePathFaults, EachEditorMarksItsFailedWriteAndTheNextSaveLandsIt) {
    const auto presetOfSceneOne = [](const QString& f) {
        return FileValue(f, QStringLiteral("SELECT Intensity FROM Presets INNER JOIN Zones ON Presets.ZoneID = Zones.ID "
                                           "INNER JOIN Scenes ON Presets.SceneID = Scenes.ID WHERE Scenes.UnitID = 1 AND "
                                           "Scenes.Scene = 1 AND Zones.Zone = 1"));
    };
    int shownLevel = -1;  // the scene editor's first zone after the edit
    int calendarMonth = 0;
    const auto openYearView = [] {
        auto* year = forms::Forms::Get<frmYearView>(QStringLiteral("frmYearView"));
        if (year) year->Show();
        return static_cast<forms::Form*>(year);
    };
    const std::vector<EditorCase> cases = {
        {"scene editor", nullptr, [] { return OpenEditorForm<frmKRVN>("frmKRVN"); },
         [&](forms::Form* form) {
             auto* f = static_cast<frmKRVN*>(form);
             const QString before = f->zoneTag_[0];
             for (const bool raise : {true, false}) {  // raised, or lowered when at the top
                 f->ZoneButton_MouseDown(0, raise);
                 f->Button_MouseUp();
                 while (f->RampRunning()) f->RampTick();
                 if (f->zoneTag_[0] != before) break;
             }
             shownLevel = f->zoneTag_[0].toInt();
             f->cmdScene_Click(1);  // the next scene: this one is written first
         },
         "Error - 3035(", nullptr,  // the engine's error for a full disk
         [&](const QString& f) { return presetOfSceneOne(f).toInt() == shownLevel; }},
        {"set-up: the units' talks-to",
         [] {
             gProjectDB.Execute(QStringLiteral("UPDATE Units SET Type = (SELECT Type FROM Units WHERE ID = 1), Available = -1, "
                                               "Address = '2', Name = 'Hall' WHERE ID = 2"));
         },
         [] { return OpenEditorForm<frmMains>("frmMains"); },
         [](forms::Form* form) {
             auto* f = static_cast<frmMains*>(form);
             // Arriving on unit 1's cell for unit 2 toggles it.
             f->tdbgridMains->selectionModel()->setCurrentIndex(f->Model()->index(0, ucTalks1 + 1),
                                                                 QItemSelectionModel::ClearAndSelect);
         },
         "The talks-to setting could not be saved",
         [](forms::Form* form) {
             // Nothing of the failed toggle was kept: the user toggles again, with Space.
             auto* f = static_cast<frmMains*>(form);
             QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
             QApplication::sendEvent(f->tdbgridMainsTalksTo, &space);
         },
         [](const QString& f) { return FileValue(f, QStringLiteral("SELECT ID2 FROM Units WHERE ID = 1")).toInt() != 0; }},
        {"schedule editor",
         [] {
             EventsStore::ReplaceEvents(gProjectDB, 1, false, {{1, 1, 420, 0, 3, 1}, {2, 1, 480, 0, 5, 1}});
         },
         [] {
             gScheduleTab = 0;
             return static_cast<forms::Form*>(OpenEditorForm<frmSchSetup>("frmSchSetup"));
         },
         [](forms::Form* form) {
             auto* f = static_cast<frmSchSetup*>(form);
             EventOutline& o = f->Outline(0);
             for (int i = 0; i < o.Count(); ++i)
                 if (o.at(i).level == 1 && o.at(i).itemData == 420) o.selected = i + 1;
             EditMenu(editDelete, f);
             f->cmdDone_Click();  // writes the schedule
         },
         "The schedule's events could not be saved", nullptr,
         [](const QString& f) {
             return FileValue(f, QStringLiteral("SELECT Count(*) FROM Events WHERE Schedule = 1")).toInt() == 1 &&
                    FileValue(f, QStringLiteral("SELECT [Time] FROM Events WHERE Schedule = 1")).toInt() == 480;
         }},
        {"calendar month", nullptr,
         openYearView,
         [&](forms::Form* form) {
             auto* year = static_cast<frmYearView*>(form);
             year->ssrbnMonth[4]->setChecked(true);
             frmMonthTemplate* page = year->Page(4);
             ASSERT_TRUE(page);
             calendarMonth = page->Month();
             for (int i = 0; i < 42; ++i)
                 if (page->pnlDayHolder[static_cast<size_t>(i)]->property("Tag").toString().toInt() == 12) page->dropSchedule(i, 3);
             page->Form_Deactivate();  // the user moves to another window: the page is written
         },
         "The calendar of ", nullptr,
         [&](const QString& f) {
             return FileValue(f, QStringLiteral("SELECT Schedule FROM Calendars WHERE Month = %1 AND Day = 12").arg(calendarMonth)).toInt() == 3;
         }},
        {"calendar year view: Done", nullptr,
         openYearView,
         [&](forms::Form* form) {
             auto* year = static_cast<frmYearView*>(form);
             calendarMonth = year->lblMonth[4]->property("Tag").toString().toInt();
             for (int i = 0; i < 42; ++i)
                 if (year->Cell(4, i)->shown && year->Cell(4, i)->text().toInt() == 12) year->dropSchedule(4, i, 3);
             year->cmdDone_Click();
             EXPECT_FALSE(year->isHidden()) << "Done closed the window over marks it could not store";
         },
         "The calendar could not be saved",
         [](forms::Form* form) { static_cast<frmYearView*>(form)->cmdDone_Click(); },  // Done again, the disk freed
         [&](const QString& f) {
             return FileValue(f, QStringLiteral("SELECT Schedule FROM Calendars WHERE Month = %1 AND Day = 12").arg(calendarMonth)).toInt() == 3;
         }},
    };
    for (const EditorCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir docs;
        OpenBaseProject(docs.Path());
        if (HasFatalFailure()) return;
        if (c.prepare) c.prepare();
        {
            PromptScript none;
            ASSERT_TRUE(SaveProjectCommand());
        }
        forms::Form* f = c.open();
        ASSERT_NE(f, nullptr);
        QPointer<forms::Form> editor(f);
        ASSERT_EQ(gSaved, vb::True) << "opening the editor changed the project";

        jet::InjectFault({1, SQLITE_FULL, true, true});
        {
            PromptScript script;
            script.MsgBox(QString::fromLatin1(c.told));
            c.edit(f);
        }
        EXPECT_GE(jet::InjectedFaultsRaised(), 1) << "the edit wrote nothing";
        jet::ClearFault();
        EXPECT_EQ(gSaved, vb::False) << "the editor did not mark its failed write";
        EXPECT_EQ(jet::Workspace::Default().TransactionDepth(), 0);
        EXPECT_FALSE(c.landed(gProjectPath));
        ASSERT_TRUE(editor);

        if (c.again) c.again(f);
        {
            PromptScript none;
            EXPECT_TRUE(SaveProjectCommand());
        }
        EXPECT_EQ(gSaved, vb::True);
        EXPECT_TRUE(c.landed(gProjectPath)) << "the edit is not in " << gProjectPath.toStdString();
        forms::Forms::DestroyAll();
        FlushDeletes();
        ResetProjectState();
    }
}

// A transaction somebody began and never ended (a fault of its caller) is no part of a save or of
// the project opened next: they roll it back first. Otherwise the working copy opened again joins
// it, and the edits after it are lost at the next save although that save says the project is saved.
TEST_F(SavePathFaults, ATransactionLeftOpenIsEndedBeforeASaveOrAnOpen) {
    enum class Then { Save, Open, Build };
    for (const Then then : {Then::Save, Then::Open, Then::Build}) {
        SCOPED_TRACE(then == Then::Save ? "a save" : then == Then::Open ? "an open" : "a new project");
        TempDir docs;
        OpenBaseProject(docs.Path());
        if (HasFatalFailure()) return;
        const QString base = gProjectPath;

        ProjectWorkspace().BeginTrans();
        gProjectDB.Execute(QStringLiteral("UPDATE Units SET Name = 'Left open' WHERE ID = 1"));
        switch (then) {
        case Then::Save: {
            PromptScript none;
            EXPECT_TRUE(SaveProjectCommand());
            EXPECT_NE(FileValue(gProjectPath, QStringLiteral("SELECT Name FROM Units WHERE ID = 1")).toString(), QStringLiteral("Left open"));
            break;
        }
        case Then::Open:
            EXPECT_EQ(OpenProjectFile(base), OpenOutcome::Opened);
            break;
        case Then::Build:
            BuildWithWizard(QStringLiteral("Built"));
            SaveAs(docs.File(QStringLiteral("Built.tav")));
            EXPECT_EQ(FileValue(gProjectPath, QStringLiteral("SELECT Name FROM Units WHERE ID = 1")).toString(), QStringLiteral("Built"));
            break;
        }
        EXPECT_EQ(ProjectWorkspace().TransactionDepth(), 0);

        // The next edit and save, and the ones after, land.
        for (int v = 1; v <= 2; ++v) {
            scenes::SceneStore(gProjectDB).SaveScene(
                vb::NzInt(gProjectDB.Lookup(QStringLiteral("SELECT ID FROM Scenes WHERE UnitID = 1 AND Scene = 1"))), 20 + v, {{1, 30 + v}});
            PromptScript none;
            EXPECT_TRUE(SaveProjectCommand());
            EXPECT_EQ(gSaved, vb::True);
            EXPECT_EQ(FileValue(gProjectPath, QStringLiteral("SELECT Fade FROM Scenes WHERE UnitID = 1 AND Scene = 1")).toInt(), 20 + v) << v;
        }
        ResetProjectState();
    }
}

}  // namespace
