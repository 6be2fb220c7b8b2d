/*
 * Turns the wizard's answers into a project database and puts it in the place of the open project.
 * The answers are written to a working copy of the template in one transaction and the result is
 * checked; until that has passed, the open project is not replaced. Then the globals are switched
 * over and the editors are chosen from the same gWizardAnswers, so the answers must stay intact
 * until the last form is shown. Cancelling instead puts the remembered project type back.
 */
#include "wizard/ProjectBuild.h"

#include "app/FileActions.h"

#include "app/GenericSupport.h"
#include "app/MainWindowServices.h"
#include "app/ShowMenus.h"
#include "app/Strings.h"
#include "platform/events.h"
#include "platform/forms.h"
#include "platform/textcap.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "project/Catalogs.h"
#include "project/ProjectCheck.h"
#include "project/ProjectFiles.h"
#include "project/ProjectGlobals.h"
#include "project/ProjectPaths.h"
#include "project/QTVKPX.h"

#include <QMdiArea>
#include <algorithm>

namespace {

// An UPDATE that matches no row raises no error, so the row count is checked; otherwise a template
// without its SysData row would give a project with no file type.
void SetFileType(jet::Database db, const QString& type) {
    db.Execute(QStringLiteral("UPDATE SysData SET FileType = ?"), jet::Params{type});
    if (db.RecordsAffected() < 1) throw jet::Error(jet::errNotADatabase, QStringLiteral("The project template holds no SysData row."));
}

int SeriesBase(const WizardAnswers& a) {
    if (a.WantsPanels) return a.WantsScenes ? 7500 : 7100;
    return a.WantsScenes ? 6500 : 6100;
}

// Scene 17 never gets here, because WriteUnits sets its level to 0 itself; every number other than
// 1 to 3 gives 25.
int PresetIntensity(int scene) {
    switch (scene) {
    case 1: return 99;
    case 2: return 75;
    case 3: return 50;
    default: return 25;
    }
}

// Visits all eight addresses, not just UnitCount of them: at an address with 0 zones the
// template's zones still have to be deleted. Units rows are updated, never inserted, so the
// template must already hold IDs 1 to 8.
void WriteUnits(jet::Database db, const WizardAnswers& a) {
    for (int addr = 1; addr <= 8; ++addr) {
        const int zones = a.UnitZones[addr];
        if (zones > 0) {
            // An empty name box still gives the unit a row, so its zones never stand without one.
            const QString name =
                textcap::LeftCharacters(a.UnitNames[addr].isEmpty() ? DefaultUnitName(addr) : a.UnitNames[addr], 32);
            // A unit of more than 8 zones takes further addresses: 24 zones at address 1 end at 1
            // + 23 / 8 = 3, and a row holding address 1 then becomes 1,2,3.
            const int last = std::min(LastUnitAddress(addr, zones), 8);
            QString address = vb::NzStr(db.Lookup(QStringLiteral("SELECT Address FROM Units WHERE ID = ?"), jet::Params{addr}));
            for (int k = addr + 1; k <= last; ++k) address += QLatin1Char(',') + QString::number(k);
            db.Execute(QStringLiteral("UPDATE Units SET Name = ?, Zones = ?, Address = ?, Type = ? WHERE ID = ?"),
                       jet::Params{name, zones, address, UnitTypeCode(a, zones), addr});
            // The further addresses must have 0 in UnitZones, as UnitButton leaves them; otherwise
            // their own pass would write a second unit over these rows.
            if (last > addr) {
                db.Execute(QStringLiteral("UPDATE Units SET Available = ?, Type = -1 WHERE ID > ? AND ID <= ?"),
                           jet::Params{vb::False, addr, last});
            }
        }

        // Read afresh for each address, because the previous pass may have added zones. With a
        // maximum of 10, zone 3 gets ID 13; skipped zones leave gaps, but no ID is used twice.
        const int maxId = vb::NzInt(db.Lookup(QStringLiteral("SELECT Max(ID) FROM Zones")));
        std::vector<int> existing;
        {
            jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT Zone FROM Zones WHERE UnitID = ?"), jet::Params{addr},
                                                 jet::dbOpenSnapshot);
            for (; !rs.AtEOF(); rs.MoveNext()) existing.push_back(vb::NzInt(rs.Value(QStringLiteral("Zone"))));
        }
        struct Scene {
            int id;
            QVariant scene;
        };
        std::vector<Scene> scenes;
        {
            jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT ID, Scene FROM Scenes WHERE UnitID = ? ORDER BY Scene"),
                                                 jet::Params{addr}, jet::dbOpenSnapshot);
            for (; !rs.AtEOF(); rs.MoveNext())
                scenes.push_back({vb::NzInt(rs.Value(QStringLiteral("ID"))), rs.Value(QStringLiteral("Scene"))});
        }
        for (int z = 1; z <= zones; ++z) {
            if (std::find(existing.begin(), existing.end(), z) != existing.end()) continue;
            const int zoneId = maxId + z;
            db.Execute(QStringLiteral("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (?, ?, ?, ?, 1)"),
                       jet::Params{zoneId, addr, z, QStringLiteral("ZONE %1").arg(z)});
            for (const Scene& s : scenes) {
                if (vb::IsNull(s.scene)) continue;
                const int number = vb::NzInt(s.scene);
                // The off scene leaves a new zone (load type 1, never a shade) off.
                const int intensity = number == 17 ? 0 : PresetIntensity(number);
                db.Execute(QStringLiteral("INSERT INTO Presets (SceneID, ZoneID, Intensity) VALUES (?, ?, ?)"),
                           jet::Params{s.id, zoneId, intensity});
            }
        }
        // A unit of 4 zones loses zones 5 and up; with 0 zones, every zone numbered from 1 goes.
        db.Execute(QStringLiteral("DELETE FROM Zones WHERE UnitID = ? AND Zone > ?"), jet::Params{addr, zones});
    }
}

// The table is walked in step with n: the nth row is taken as accessory n without looking at an
// ID, so the template's rows must come in address order. Accessories beyond the last row are not
// written.
void WriteAccessories(jet::Database db, const WizardAnswers& a) {
    const int count = std::min(a.AccessoryCount, 15);
    if (count <= 0 || !a.WantsScenes) return;
    jet::Recordset rs = db.OpenRecordset(QStringLiteral("Accessories"), jet::dbOpenTable);
    if (!rs.AtEOF()) rs.MoveFirst();
    for (int n = 1; n <= count && !rs.AtEOF(); ++n) {
        // An accessory never answered keeps its template row and gets no buttons.
        if (a.AccessoryModels[n] != 0) {
            rs.Edit();
            rs.SetValue(QStringLiteral("Name"),
                        textcap::LeftCharacters(
                            a.AccessoryNames[n].isEmpty() ? DefaultAccessoryName(n) : a.AccessoryNames[n], 32));
            rs.SetValue(QStringLiteral("Type"), a.AccessoryModels[n]);
            rs.SetValue(QStringLiteral("Function"), a.AccessoryFunctions[n]);
            rs.Update();
            // Function 0 means none, so no button rows follow. Otherwise -1 gives one row for the
            // whole keypad, and a count of 5 gives rows 1 to 5.
            const int buttons = a.AccessoryFunctions[n] != 0 ? a.AccessoryButtons[n] : 0;
            if (buttons == -1) {
                db.Execute(QStringLiteral("INSERT INTO Buttons (AccessoryID, Button) VALUES (?, -1)"), jet::Params{n});
            } else {
                for (int b = 1; b <= buttons; ++b)
                    db.Execute(QStringLiteral("INSERT INTO Buttons (AccessoryID, Button) VALUES (?, ?)"), jet::Params{n, b});
            }
        }
        // Runs for unanswered accessories too, or the rows would fall out of step with n.
        rs.MoveNext();
    }
    rs.Close();
}

// A panel count outside 1 to 32 writes no panel at all, while a circuit count is clamped; 60
// circuits become 48 Dimmers rows.
void WritePanels(jet::Database db, const WizardAnswers& a) {
    if (!a.WantsPanels || !a.WantsScenes || a.PanelCount < 1 || a.PanelCount > 32) return;
    for (int p = 1; p <= a.PanelCount; ++p) {
        const QString name = textcap::LeftCharacters(a.PanelNames[p].isEmpty() ? DefaultPanelName(p) : a.PanelNames[p], 32);
        const int circuits = std::clamp(a.PanelCircuits[p], 0, 48);
        db.Execute(QStringLiteral("INSERT INTO Panels (ID, Address, PanelName, CircuitCount) VALUES (?, ?, ?, ?)"),
                   jet::Params{p, p, name, circuits});
        for (int d = 1; d <= circuits; ++d)
            db.Execute(QStringLiteral("INSERT INTO Dimmers (Panel, Dimmer, LoadType, UnitID, ZoneID) VALUES (?, ?, 1, 0, 0)"),
                       jet::Params{p, d});
    }
}

// The updates have no WHERE clause: the project's Cities table is taken to hold just the chosen
// location, filled first from the answers and then from the catalog row with the same ID.
void WriteLocation(jet::Database db, const WizardAnswers& a, const QString& citiesPath) {
    // A location never answered leaves the template's row as it is.
    if (!a.WantsAstronomic || a.CityName == kCityNotAnswered) return;
    db.Execute(QStringLiteral("UPDATE Cities SET City = ?, CountryID = ?, StateID = ?, ID = ?"),
               jet::Params{textcap::LeftCharacters(a.CityName, 64), a.CountryID, a.StateID, a.CityID});
    if (a.CityID == 0) return;
    // The order counts, since values[i] goes to the column named by fields[i]. Only these fixed
    // names are put into the SQL text; the values are bound.
    static const char* const fields[] = {"TimezoneID",        "Latitude",        "Longitude",        "DLS_StartMonth",
                                         "DLS_EndMonth",      "DLS_StartMonthDay", "DLS_EndMonthDay", "DLS_StartWeekDay",
                                         "DLS_EndWeekDay",    "DLS_StartTime",   "DLS_EndTime",      "DLS_DeltaTime",
                                         "Reference"};
    QVariantList values;
    // All fields are read before the first is written, so a read that fails halfway changes
    // nothing. An ID the catalog lacks leaves values empty and the loop below idle.
    try {
        jet::Database cities = ProjectWorkspace().OpenDatabase(citiesPath, false, true);
        jet::Recordset rs = cities.OpenRecordset(QStringLiteral("SELECT * FROM Cities WHERE ID = ?"), jet::Params{a.CityID}, jet::dbOpenSnapshot);
        if (!rs.AtEOF())
            for (const char* f : fields) values.push_back(rs.Value(QLatin1String(f)));
        rs.Close();
        cities.Close();
    } catch (const vb::Error&) {
        values.clear();  // the catalog cannot be read: the template's values stay
    }
    for (int i = 0; i < values.size(); ++i) {
        if (vb::IsNull(values[i])) continue;
        db.Execute(QStringLiteral("UPDATE Cities SET %1 = ?").arg(QLatin1String(fields[i])), jet::Params{values[i]});
    }
}

}  // namespace

// Without panels, more than 6 zones move the code up by 1000: with scenes, 8 zones give 6500 +
// 1000 + 8 = 7508, the same as with panels, while 4 zones give 6504.
int UnitTypeCode(const WizardAnswers& a, int zones) {
    const int base = SeriesBase(a);
    return zones > 6 && base < 7000 ? base + 1000 + zones : base + zones;
}

int WriteWizardProject(jet::Database db, const WizardAnswers& a, int course, const QString& citiesPath) {
    if (course == 1 || course == 2) {
        SetFileType(db, course == 1 ? QStringLiteral("KPX") : QStringLiteral("ORB"));
        return course;
    }
    SetFileType(db, a.WantsScenes ? QStringLiteral("KPX") : QStringLiteral("ORB"));
    WriteUnits(db, a);
    WriteAccessories(db, a);
    WritePanels(db, a);
    WriteLocation(db, a, citiesPath);
    return a.WantsScenes ? 1 : 2;
}

void UnloadWizardPages() {
    for (const char* name : WizardPageNames())
        if (forms::Form* f = forms::Forms::Find(QLatin1String(name))) forms::Forms::Unload(f);
}

bool CreateProjectFromWizard() {
    ResetWizardPages();
    const int course = gProjectType;
    const bool guided = course != 1 && course != 2;
    const QString templatePath = TemplatePath();
    // The pages and the project type are put back before the message box, so the open project's
    // own type holds again while the box waits.
    auto tell = [&](const QString& text) {
        ui::SetMousePointer(ui::vbDefault);
        UnloadWizardPages();
        RestoreProjectTypeBeforeWizard();
        ui::MsgBox(text, ui::vbOKOnly + ui::vbExclamation, AppTitleText());
        return false;
    };
    auto fail = [&](const QString& why) { return tell(QStringLiteral("The new project could not be created: %1").arg(why)); };

    EndLeftOverTransactions();  // the new working copy must not join one
    QString why;
    const QString copy = CreateWorkingCopy(templatePath, &why);
    if (copy.isEmpty()) return tell(FileFailureText(guided ? FileAction::WizardFinish : FileAction::New, templatePath, why));
    if (guided) ui::SetMousePointer(ui::vbHourglass);
    jet::Database db;
    int type = course;
    try {
        db = ProjectWorkspace().OpenDatabase(copy);
        WorkspaceTransaction transaction;
        type = WriteWizardProject(db, gWizardAnswers, course, AppFile(QStringLiteral("CITIES.MDB")));
        // Commit does not make the copy final: a refused check throws as well, and the handler
        // then deletes the file.
        transaction.Commit();
        // What the answers made, against what the system takes, as any project that comes in.
        AttachCatalogTables(db);
        const fields::Findings found = fields::CheckProject(db, fields::Door::Wizard);
        if (found.Refused())
            throw vb::Error(5, QStringLiteral("it holds values the system does not take:\n") + found.Named(false));
    } catch (const vb::Error& e) {
        try {
            if (!db.IsNothing()) db.Close();
        } catch (const vb::Error&) {
        }
        DeleteWorkingCopy(copy);
        return fail(e.Description());
    }

    // The new project is complete: only now does the previous one go.
    CloseProjectDatabase(gWorkCopyPath);
    gProjectDB = db;
    gWorkCopyPath = copy;
    gProjectPath.clear();
    ForgetProjectFile();
    gProjectType = type;
    // From here a late restore does nothing and the type just set stays.
    ForgetProjectTypeBeforeWizard();
    try {
        gProjectDB.Execute(QStringLiteral("UPDATE SysData SET LastModified = ?"), jet::Params{vb::NowText()});
    } catch (const vb::Error& e) {
        // Only the time stamp; the project is unsaved and its next save writes it again.
        qWarning("The new project's time stamp could not be written: %s", qPrintable(e.Description()));
    }
    AttachCatalogTables();
    UnloadProjectForms();
    SetMainCaption(AppTitleText() + QLatin1Char(' ') + RS(770, "[New System]"));
    gSaved = vb::False;
    UnloadWizardPages();
    ShowMenus(vb::True, vb::False, vb::False, vb::False);
    ui::SetMousePointer(ui::vbDefault);
    ShowProjectForms();
    return true;
}

void CancelWizard() {
    ResetWizardPages();
    UnloadWizardPages();
    RestoreProjectTypeBeforeWizard();
    if (!gProjectDB.IsNothing() || gProjectPath.isEmpty()) return;  // an open project stays as it is
    // If this fails too, path, working copy and caption are cleared together, so that nothing
    // names a project that is not open.
    if (OpenProjectFile(gProjectPath) == OpenOutcome::Opened) return;
    gProjectPath.clear();
    ForgetProjectFile();
    gWorkCopyPath.clear();
    SetMainCaption(AppTitleText());
    ShowMenus(vb::True, vb::False, vb::False, vb::False);
}

// Scenes, two accessories and an astronomic wish with city ID 0 ask for frmRemotes1, frmMains,
// frmLocation and frmProjInfo, in that order.
QStringList ShowProjectForms() {
    QStringList shown;
    const WizardAnswers& a = gWizardAnswers;
    auto bindAndShow = [&](const QString& name, bool bind) {
        if (!forms::Forms::IsRegistered(name)) return;  // an editor this program does not have
        if (bind) SetFormDataSources(name);
        forms::Form* form = forms::Forms::Get(name);
        if (!form) return;
        if (!bind) CenterForm(form);
        form->Show();
        shown << name;
        events::DoEvents();
    };
    if (a.WantsPanels && a.WantsScenes) bindAndShow(QStringLiteral("frmLoadSchedule"), true);
    if (a.WantsSuperSequence) bindAndShow(QStringLiteral("frmSSQ"), true);
    if (a.WantsSchedules) bindAndShow(QStringLiteral("frmSchSetup"), true);
    if (a.WantsScenes) {
        if (a.AccessoryCount > 0) bindAndShow(QStringLiteral("frmRemotes1"), true);
        bindAndShow(QStringLiteral("frmMains"), true);
    }
    if (a.WantsAstronomic && a.CityID == 0) bindAndShow(QStringLiteral("frmLocation"), false);
    bindAndShow(QStringLiteral("frmProjInfo"), true);
    // Also covers a location never answered, where WriteLocation left the template's ID in place.
    // A failing write is reported, but the forms stay open.
    if (a.CityID == 0 && !gProjectDB.IsNothing()) {
        try {
            gProjectDB.Execute(QStringLiteral("UPDATE Cities SET ID = 0"));
        } catch (const vb::Error& e) {
            ShowWriteFailure(QStringLiteral("The project's location"), e);
        }
    }
    if (forms::Form* info = forms::Forms::Find(QStringLiteral("frmProjInfo"))) info->update();
    events::DoEvents();
    if (QMdiArea* area = forms::Forms::MdiArea()) area->cascadeSubWindows();
    return shown;
}
