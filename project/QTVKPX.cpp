// Binding the editor forms' data sources to the open working copy (or the online database), taking
// the project forms down, and putting them back on their data after a save.
//
// Forms are found by name in the program's form collection and their Data controls by object name,
// so this module needs none of the editors' classes.
#include "project/QTVKPX.h"

#include "app/Globals.h"
#include "platform/events.h"
#include "platform/forms.h"
#include "platform/jet/datacontrol.h"
#include "project/EditorGlobals.h"
#include "project/ProjectGlobals.h"
#include "project/frmProjInfo.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHash>
#include <QTimer>
#include <array>
#include <exception>
#include <vector>

namespace {

enum class Op { WorkCopy, Online, Refresh };
struct Step {
    const char* control;
    Op op;
};

// Each form's Data controls, in the order they are set; a name not listed binds nothing.
const QHash<QString, std::vector<Step>>& DataSourceSteps() {
    static const QHash<QString, std::vector<Step>> steps = {
        {QStringLiteral("frmMains"), {{"AllUnits", Op::WorkCopy}, {"AllUnits", Op::Refresh}}},
        {QStringLiteral("frmSystem"), {{"AllUnits", Op::WorkCopy}, {"AllUnits", Op::Refresh}}},
        {QStringLiteral("frmRemotes1"),
         {{"AllUnits", Op::WorkCopy},
          {"AllRemotes", Op::WorkCopy},
          {"dataButtons", Op::WorkCopy},
          {"AllRemotes", Op::Refresh},
          {"AllInterfaces", Op::WorkCopy},
          {"AllInterfaces", Op::Refresh}}},
        {QStringLiteral("frmKRVN"),
         {{"ActiveUnits", Op::WorkCopy},
          {"PresetsByScene", Op::WorkCopy},
          {"ScenesByUnit", Op::WorkCopy},
          {"ZonesInUnit", Op::WorkCopy}}},
        {QStringLiteral("frmOLPresets"), {{"PresetsByScene", Op::Online}}},
        {QStringLiteral("frmOLEvents"), {{"dataEvents", Op::Online}}},
        {QStringLiteral("frmOLSupSeq"), {{"dataSupSeq", Op::Online}}},
        {QStringLiteral("frmProjInfo"), {{"dataSysData", Op::WorkCopy}}},
        {QStringLiteral("frmLoadSchedule"), {{"dataDimmers", Op::WorkCopy}, {"dataPanels", Op::WorkCopy}}},
        {QStringLiteral("frmRefControl"), {{"dataUnits", Op::WorkCopy}, {"dataZones", Op::WorkCopy}}},
    };
    return steps;
}

// The project and online forms, in the order they are unloaded.
const QStringList& ProjectFormNames() {
    static const QStringList names = {
        QStringLiteral("frmMains"),       QStringLiteral("frmKRVN"),        QStringLiteral("frmOLPresets"),
        QStringLiteral("frmOLEvents"),    QStringLiteral("frmOLSupSeq"),    QStringLiteral("frmSystemStatus"),
        QStringLiteral("frmProjInfo"),    QStringLiteral("frmSchSetup"),    QStringLiteral("frmLoadSchedule"),
        QStringLiteral("frmSystem"),      QStringLiteral("frmRemotes1"),    QStringLiteral("frmRefControl"),
        QStringLiteral("frmSSQ"),         QStringLiteral("WSControl"),      QStringLiteral("frmWeekmap"),
        QStringLiteral("frmOLLoadSchedule"), QStringLiteral("frmOLWSDets"), QStringLiteral("frmLocation"),
        QStringLiteral("frmYearView"),    QStringLiteral("frmOLDetails"),   QStringLiteral("frmT24Data"),
        QStringLiteral("frmOLT24Data"),
    };
    return names;
}

// Runs one step; a failing step is passed over.
template <typename F>
void Try(F&& step) {
    try {
        step();
    } catch (const std::exception&) {
    }
}

// While a save puts the windows back on their data, a window whose rows cannot be read is said once.
bool gRebinding = false;
QStringList gUnreadableTold;

// A window that cannot read its rows says so (its views show none: a failed refresh leaves them
// empty). After a save whose working copy could not be opened again (which the save said) nothing
// more is said.
void TellUnreadable(forms::Form* form, const vb::Error& e) {
    if (gRebinding) {
        if (gProjectDB.IsNothing() || !gProjectDB.IsOpen() || gUnreadableTold.contains(form->FormName())) return;
        gUnreadableTold << form->FormName();
    }
    ShowReadFailure(QStringLiteral("The rows of the window \"%1\"").arg(form->Caption()), e);
}

jet::DataControl* Data(forms::Form* form, const char* name) {
    return form ? form->findChild<jet::DataControl*>(QLatin1String(name)) : nullptr;
}

// Reads a Data control's rows again after a save; one that cannot is said.
void Refresh(forms::Form* form, const char* name) {
    jet::DataControl* dc = Data(form, name);
    if (!dc) return;
    try {
        dc->Refresh();
    } catch (const vb::Error& e) {
        TellUnreadable(form, e);
    } catch (const std::exception&) {
    }
}

// Moves a Data control's recordset to the first match; whether it found one is not tested.
void FindFirst(forms::Form* form, const char* name, const QString& criteria) {
    if (jet::DataControl* dc = Data(form, name)) Try([&] {
        jet::Recordset rs = dc->Recordset();
        if (!rs.IsNothing()) rs.FindFirst(criteria);
    });
}

QVariant CurrentValue(forms::Form* form, const char* name, const QString& field) {
    QVariant value;
    if (jet::DataControl* dc = Data(form, name)) Try([&] {
        jet::Recordset rs = dc->Recordset();
        if (!rs.IsNothing()) value = rs.Value(field);
    });
    return value;
}

// Puts a chooser on the item of a record, found by the record's key (the item's data), never by its
// shown text: names repeat (every unnamed unit is ""), and the first match would be another record.
void SetChooserItem(forms::Form* form, const char* name, const QVariant& key) {
    if (!form || !key.isValid() || key.isNull()) return;
    auto* combo = form->findChild<QComboBox*>(QLatin1String(name));
    if (!combo) return;
    const int index = combo->findData(key);
    if (index >= 0) combo->setCurrentIndex(index);
}

jet::Recordset Open(const QString& source, int type = jet::dbOpenDynaset) {
    jet::Recordset rs;
    Try([&] { rs = gProjectDB.OpenRecordset(source, type); });
    return rs;
}

// Puts the named editor back on its data; withControls false leaves its controls alone (the editor
// is no longer loaded, or only its recordsets are restored).
void RestoreEditor(const QString& name, [[maybe_unused]] bool fallback) {
    forms::Form* form = forms::Forms::Find(name);
    const bool controls = form != nullptr;

    if (name == QLatin1String("frmKRVN")) {
        if (!controls) return;
        gRestoringUnitView = vb::True;
        // Back on the unit and scene the editor showed, by their records: a save never moves it.
        Refresh(form, "ActiveUnits");
        FindFirst(form, "ActiveUnits", QStringLiteral("ID = %1").arg(gCurrentUnitID));
        SetChooserItem(form, "UnitsInSystem", gCurrentUnitID);
        Refresh(form, "PresetsByScene");
        Refresh(form, "ScenesByUnit");
        FindFirst(form, "ScenesByUnit", QStringLiteral("ID = %1").arg(gCurrentSceneID));
        // Only a scene of the unit shown: its scene list holds no other unit's scene.
        if (CurrentValue(form, "ScenesByUnit", QStringLiteral("ID")).toInt() == gCurrentSceneID)
            SetChooserItem(form, "cmbScenes", gCurrentSceneID);
        Refresh(form, "ZonesInUnit");
        gRestoringUnitView = vb::False;
    } else if (name == QLatin1String("frmProjInfo")) {
        if (!controls) return;
        Refresh(form, "dataSysData");
        if (auto* timer = form->findChild<QTimer*>(QStringLiteral("Timer1"))) timer->start();
    } else if (name == QLatin1String("frmLoadSchedule")) {
        gPanelCursor = Open(QStringLiteral("SELECT * FROM Panels WHERE CircuitCount > 0 ORDER BY ID"));
        gDimmerTable = Open(QStringLiteral("Dimmers"));
        Try([&] {
            if (!gPanelCursor.IsNothing()) gPanelCursor.FindFirst(QStringLiteral("Address= %1").arg(gCurrentPanelAddress));
        });
        // The window puts its grids back on the panel at gCurrentPanelAddress itself.
        if (controls) QMetaObject::invokeMethod(form, "RestorePanelPosition", Qt::DirectConnection);
    } else if (name == QLatin1String("frmRefControl")) {
        // The reference window beside it reads its units and their zones again.
        if (controls) QMetaObject::invokeMethod(form, "RestoreData", Qt::DirectConnection);
    } else if (name == QLatin1String("frmRemotes1")) {
        if (controls) {
            Refresh(form, "AllUnits");
            Refresh(form, "AllRemotes");
            if (gCurrentAccessoryAddress <= 15)
                FindFirst(form, "AllRemotes", QStringLiteral("Address = %1").arg(gCurrentAccessoryAddress));
            if (gCurrentAccessoryAddress >= 17)
                FindFirst(form, "AllInterfaces", QStringLiteral("Address = %1").arg(gCurrentAccessoryAddress));
            Refresh(form, "dataButtons");
        }
        gUnitCatalogRS = Open(QStringLiteral("SELECT DISTINCTROW Units.Name,Units.ID, Address, Available, Catalog, Type ") +
                                  QStringLiteral(" FROM Korvans INNER JOIN Units ") +
                                  QStringLiteral("ON Korvans.ID = Units.Type ORDER BY Units.ID"),
                              jet::dbOpenSnapshot);
        events::DoEvents();
    } else if (name == QLatin1String("frmWeekmap")) {
        gWeekMapRS = Open(QStringLiteral("Weekmap"));
    } else if (name == QLatin1String("frmLocation")) {
        gCitiesRS = Open(QStringLiteral("SELECT * FROM Cities"));
    } else if (name == QLatin1String("frmYearView")) {
        gCalendarsRS = Open(QStringLiteral("SELECT * FROM Calendars ORDER BY Month,Day"));
    } else if (name == QLatin1String("frmSSQ")) {
        gSuperSequenceRS = Open(QStringLiteral("SELECT * FROM SuperSequence ORDER BY Event"));
    } else if (name == QLatin1String("frmSchSetup")) {
        gEventsRS = Open(QStringLiteral("SELECT * FROM Events WHERE SCHEDULE = %1 AND Type = %2 ORDER BY Type,Time ")
                             .arg(gCurrentSchedule)
                             .arg(gScheduleTab));
    }
}

// The project forms are known to the form collection from the start, so the menu can ask for them
// by name before anything else of this module ran.
[[maybe_unused]] const bool kProjectFormsRegistered = (RegisterProjectForms(), true);

bool IsRestorableEditor(const QString& name) {
    static const QStringList editors = {
        QStringLiteral("frmKRVN"),    QStringLiteral("frmProjInfo"), QStringLiteral("frmLoadSchedule"),
        QStringLiteral("frmRemotes1"), QStringLiteral("frmWeekmap"), QStringLiteral("frmLocation"),
        QStringLiteral("frmYearView"), QStringLiteral("frmSSQ"),     QStringLiteral("frmSchSetup"),
        QStringLiteral("frmRefControl"),
    };
    return editors.contains(name);
}

}  // namespace

void SetFormDataSources(const QString& formName) {
    RegisterProjectForms();
    const auto& table = DataSourceSteps();
    const auto it = table.constFind(formName);
    if (it != table.constEnd()) {
        if (forms::Form* form = forms::Forms::Get(formName)) {
            for (const Step& step : *it) {
                jet::DataControl* dc = Data(form, step.control);
                if (!dc) continue;
                try {
                    switch (step.op) {
                    case Op::WorkCopy: dc->SetDatabaseName(gWorkCopyPath); break;
                    case Op::Online: dc->SetDatabaseName(gOnlineDBPath); break;
                    case Op::Refresh: dc->Refresh(); break;
                    }
                } catch (const vb::Error& e) {
                    TellUnreadable(form, e);
                }
            }
        }
    }
    events::DoEvents();
}

void UnloadProjectForms() {
    // Opening, creating or closing a project starts the editors afresh; a save keeps their marks.
    if (!gKeepFormsOpen) EndEditorSession();
    // Outside a save the windows go for good, whatever they could not store.
    SetProjectFormsClosing(!gKeepFormsOpen);
    for (const QString& name : ProjectFormNames()) {
        Try([&] {
            if (forms::Form* form = forms::Forms::Find(name)) forms::Forms::Unload(form);
        });
        if (name == QLatin1String("frmOLPresets")) events::DoEvents();
    }
    SetProjectFormsClosing(false);
}

QString EditorsStoredForName(EditorsStoredFor command) {
#define TAV_EDITORS_STORED_FOR_NAME(name) #name,
    static constexpr std::array<const char*, kEditorsStoredForCount> names = {TAV_EDITORS_STORED_FOR(TAV_EDITORS_STORED_FOR_NAME)};
#undef TAV_EDITORS_STORED_FOR_NAME
    const int i = static_cast<int>(command);
    return i >= 0 && i < kEditorsStoredForCount ? QString::fromLatin1(names[static_cast<size_t>(i)]) : QString();
}

namespace {
std::optional<EditorsStoredFor> gLastEditorsStoredFor;
}  // namespace

bool WriteOpenEditors(EditorsStoredFor command) {
    gLastEditorsStoredFor = command;
    BeginUserAction();
    return StoredWithoutRefusal([] {
        for (forms::Form* form : forms::Forms::Loaded()) {
            if (form->metaObject()->indexOfMethod("WritePendingEdits()") < 0) continue;
            Try([&] { QMetaObject::invokeMethod(form, "WritePendingEdits", Qt::DirectConnection); });
        }
    });
}

std::optional<EditorsStoredFor> LastEditorsStoredFor() { return gLastEditorsStoredFor; }

void RememberOpenForms() {
    gOpenFormNames.clear();
    for (forms::Form* form : forms::Forms::Loaded()) {
        const QString name = form->FormName();
        gOpenFormNames << (name == QLatin1String("mdiStart") ? QString() : name);
    }
    gKeepFormsOpen = vb::True;
    UnloadProjectForms();
    gKeepFormsOpen = vb::False;
}

void RefreshOpenForms() {
    gRebinding = true;
    gUnreadableTold.clear();
    // Only forms still loaded are bound again; one that closed for good during the save stays closed.
    for (const QString& name : gOpenFormNames) {
        if (!name.isEmpty() && forms::Forms::IsLoaded(name)) SetFormDataSources(name);
    }
    // Every open editor is put back on its data, not only the one in front: a window behind it shows
    // its rows again at once, not when it is next clicked. The active editor comes last; when the
    // active child is no editor, the editor that was active last follows the others (its recordsets
    // are restored even when its window has gone).
    QString active;
    if (forms::Form* child = forms::Forms::ActiveChild()) active = child->FormName();
    const QString last = IsRestorableEditor(active) ? active : IsRestorableEditor(gActiveForm) ? gActiveForm : QString();
    for (const QString& name : gOpenFormNames) {
        if (name.isEmpty() || name == last || !IsRestorableEditor(name) || !forms::Forms::IsLoaded(name)) continue;
        RestoreEditor(name, false);
    }
    if (!last.isEmpty()) RestoreEditor(last, last != active);
    gRebinding = false;
}
