// The control-unit lists: frmMains (a programmable project: models, names and the talks-to matrix) and
// frmSystem (a time-clock-only project: models and names). Both are thin windows over one recordset
// model on AllUnits; model changes, renumbering and the leave pass are the plain functions of
// UnitAddressPlanner.h and UnitTables.h.
#pragma once

#include "platform/forms.h"
#include "platform/griddelegate.h"
#include "project/ProjectGlobals.h"
#include "setup/UnitAddressPlanner.h"
#include "setup/UnitModels.h"

#include <QHash>
#include <QIdentityProxyModel>
#include <QPointer>
#include <QStyledItemDelegate>

class QLabel;
class QPushButton;
class QTableView;
class QModelIndex;
namespace jet {
class DataControl;
class RecordsetModel;
}

// Grid columns (the field order of the stored query's columns as the grid shows them).
enum UnitGridColumn { ucID = 0, ucType = 1, ucAddress = 2, ucName = 3, ucZones = 4, ucCatalog = 5, ucTalks1 = 6 };

// What the unit grids show of the AllUnits rows: model names, "A" addresses, talks-to boxes and the
// cells covered by the layout. A model picked in the Model column is handed to the window, not
// written.
class UnitGridModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    UnitGridModel(bool programmable, QObject* parent);
    void SetLayout(const UnitGridLayout& layout) { layout_ = layout; }
    void SetModelTexts(const QHash<int, QString>& texts) { texts_ = texts; }
    const UnitGridLayout& Layout() const { return layout_; }
    int UnitIdAt(int row) const;
    int TypeAt(int row) const;
    bool RowCovered(int row) const;
    bool TalksCellCovered(int row, int column) const;  // covered, or the unit's own cell

    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void modelPicked(int row, int newType);

private:
    bool programmable_;
    UnitGridLayout layout_;
    QHash<int, QString> texts_;
};

// The Model drop-down and the Description box (capped at the field's size).
// A pick in the Model list is written at once; an editor still open is written when the window is
// left (FinishOpenEditor).
class UnitCellDelegate : public grid::EditorDelegate {
    Q_OBJECT
public:
    explicit UnitCellDelegate(QObject* parent) : grid::EditorDelegate(parent) {}
    std::vector<ModelEntry> models;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

class UnitListForm : public forms::Form {
    Q_OBJECT
    Q_CLASSINFO("WritesProject", "yes")
public:
    UnitListForm(const QString& name, UnitListKind kind);

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;

    void cmdDone_Click();
    void cmdHelp_Click();
    // The leave steps: the open edit is written, then the leave pass, then the rows are read again.
    // False when the project refused some of it (told; the changed units stay marked for the next pass).
    bool LeaveSteps();
    // The File commands ask before they look at gSaved.
    Q_INVOKABLE void WritePendingEdits() { LeaveSteps(); }
    void PlacePanels();

    bool Programmable() const { return kind_ == UnitListKind::Programmable; }
    UnitGridModel* Model() const { return model_; }

    jet::DataControl* AllUnits;
    QTableView* tdbgridMains;         // the unit columns (split 0)
    QTableView* tdbgridMainsTalksTo;  // the talks-to matrix (split 1; programmable list only)
    QLabel* lblHead[3] = {};
    QLabel* Pnl_Status;
    QPushButton* cmdDone;
    QPushButton* cmdHelp = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RowColChange(const QModelIndex& current, const QModelIndex& previous);
    void Toggle(const QModelIndex& index);
    void RefuseOwnCell();
    void ModelPicked(int row, int newType);
    void Requery();
    void ApplyLayout();
    void SetCurrent(int row, int column);
    int Split() const;

    UnitListKind kind_;
    jet::RecordsetModel* source_ = nullptr;
    UnitGridModel* model_ = nullptr;
    UnitCellDelegate* delegate_ = nullptr;
    bool suppressRowColChange_ = false;
    bool busy_ = false;  // inside a handler of this window: its own message boxes are no deactivation
    bool loaded_ = false;
    RefusalNotice refusal_;  // the leave pass refused again for the same units is told once
};

class frmMains : public UnitListForm {
    Q_OBJECT
public:
    frmMains() : UnitListForm(QStringLiteral("frmMains"), UnitListKind::Programmable) {}
};

class frmSystem : public UnitListForm {
    Q_OBJECT
public:
    frmSystem() : UnitListForm(QStringLiteral("frmSystem"), UnitListKind::TimeClock) {}
};

// Makes the set-up windows known to the form collection (idempotent).
void RegisterSetupForms();
