// The unit-details window: one read-only row per located control unit (address, name, model, code
// revision, the units it talks to, temporary and phase-lock modes, Active 4Q) from gLocatedUnits;
// Update Details identifies the interface and locates the units again.
#pragma once

#include "platform/forms.h"

#include <QAbstractTableModel>
#include <vector>

#include "online/StatusReaders.h"

class QPushButton;
class QTableView;

class UnitDetailsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit UnitDetailsModel(QObject* parent) : QAbstractTableModel(parent) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Counts the rows again from gLocatedUnits (load and a successful update).
    void Recount();
    // Fetches every cell again with the rows kept (activation).
    void Rebind();
    int RowCount() const { return static_cast<int>(rows_.size()); }

private:
    std::vector<online::StatusRow> rows_;
};

class frmOLDetails : public forms::Form {
    Q_OBJECT
public:
    frmOLDetails();

    void Form_Load() override;
    void Form_Activate() override;
    void cmdUpdate_Click();
    void cmdDone_Click();

    QTableView* tdbgridOLDetails;
    UnitDetailsModel* model;
    QPushButton* cmdUpdate;
    QPushButton* cmdDone;
};

void RegisterUnitDetailsForm();
