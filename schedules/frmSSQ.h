// The super-sequence editor: the 60 steps in a grid (scene, a tick per control unit, hold with its
// unit), the run mode, validation of the last step's hold and the write-back of changed steps.
#pragma once

#include "platform/forms.h"
#include "project/ProjectGlobals.h"

#include <QAbstractTableModel>
#include <array>

class QTableView;
class QLabel;
class QRadioButton;
class QPushButton;

// The grid's cells over gSSQSteps (columns: 0 Step, 1 Scene, 2 Units, 3..10 unit ticks, 11 Hold,
// 12 s/m).
class SSQModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void Reset() {
        beginResetModel();
        endResetModel();
    }
    std::array<QString, 13> captions{};
    std::array<bool, 13> locked{};
};

// The cell value the grid shows (Null outside the grid, Empty before the first load).
QVariant GetSSQCellValue(int row, int column);
// Applies an edited cell to its step; false when the write is refused.
bool PutSSQCellValue(int row, int column, const QVariant& value);

class frmSSQ : public forms::Form {
    Q_OBJECT
    Q_CLASSINFO("WritesProject", "yes")
public:
    frmSSQ();

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;

    QTableView* tdbgridSeq = nullptr;
    SSQModel* model = nullptr;
    QLabel* pnlHold = nullptr;
    std::array<QRadioButton*, 2> opt_LoopOpt{};
    QPushButton* cmdDone = nullptr;
    int SSQValid = -1;

    void LoadGrid();
    void RefreshGrid();
    void SetCurrentColumn(int column);
    int CurrentStep() const;
    int CurrentColumn() const;
    void CommitEdit();
    void DeleteInHoldCell();
    void ValidateSSQ();
    void SaveSSQ();
    // The open cell, then SaveSSQ; a write the project refuses is told once and the steps stay shown
    // and changed for the next Done, switch or save. False while steps are left unstored.
    bool StoreSteps();
    Q_INVOKABLE void WritePendingEdits() { StoreSteps(); }
    void cmdDone_Click();
    void RunMode_Click(int index);
    // Moves the current cell as the user would (a unit cell entered is inverted).
    void SetCurrentCell(int row, int column);
    void ToggleUnitCell();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CurrentCellChanged(const QModelIndex& current, const QModelIndex& previous);
    bool loading_ = false;
    bool moving_ = false;
    int unloadMode_ = -1;
    RefusalNotice refusal_;  // a refused write of the same steps is told once
    bool unstored_ = false;  // steps the project refused are held in gSSQSteps (changed)
};

// The editor's procedures as its menus call them: each runs the step arithmetic of basSSQ, then
// refreshes the loaded editor's grid (nothing when frmSSQ is not loaded).
void LoadSSQGrid();
void SSQUndo();
void SSQInsertStep(int n);
void SSQDeleteStep(int n);
void SSQCopyStep(int n, bool copyOnly);
void SSQPasteStep(int n);
void SSQEditCommand(int index);
