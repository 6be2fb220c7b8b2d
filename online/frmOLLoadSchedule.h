// The online power-panel view: the panels attached to the system, four at a time up to address 32,
// and for the panel picked its circuits' load types and the control-unit zones they are assigned
// to. Read-only: what it reads stays in gOnlinePanels. Reading runs in the panel reader
// (online/OnlinePanels.h); this window paces it, shows it and keeps its buttons still meanwhile.
#pragma once

#include "platform/forms.h"

#include "online/OnlinePanels.h"

#include <QAbstractTableModel>
#include <vector>

class QLabel;
class QPushButton;
class QTableView;
class QTimer;

// The panels grid: PanelRowCount rows, cells from gOnlinePanels.
class OLPanelsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit OLPanelsModel(QObject* parent) : QAbstractTableModel(parent) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Re-reads every cell from scratch with the given number of rows.
    void Rebind(int rows);

private:
    int rows_ = 0;
};

// The circuits grid of the selected panel: DimmerRowCount rows, cells from gOnlinePanels; the load
// type shown as the catalog's text.
class OLDimmersModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit OLDimmersModel(QObject* parent) : QAbstractTableModel(parent) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void Rebind(int rows, const QVariant& panelCell, int selectedPanel);
    void SetLoadTypes(std::vector<online::LoadTypeItem> list);

private:
    int rows_ = 0;
    QVariant panelCell_;
    int panel_ = 0;
    std::vector<online::LoadTypeItem> loadTypes_;
};

class frmOLLoadSchedule : public forms::Form {
    Q_OBJECT
public:
    frmOLLoadSchedule();

    void Form_Load() override;
    void Form_Activate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;
    void cmdUpdate_Click();
    void cmdMorePanels_Click();
    void cmdDone_Click();
    // The current row of the panels grid moved; lastBookmark is the previous row's bookmark.
    void tdbgridPanels_RowColChange(const QString& lastBookmark);

    // Reads panels first..last (see PanelReader), the buttons disabled meanwhile. False when the
    // window is gone or is to go (the link dropped, the panel link would not open).
    bool mfGetOLldSched(int firstPanel, int lastPanel);
    bool Reading() const { return reading_; }

    int SelectedPanel = 1;
    int PanelRowCount = 4;
    int DimmerRowCount = 0;

    QLabel* lblHead_0;
    QTableView* tdbgridPanels;
    OLPanelsModel* panelsModel;
    QLabel* pnlHead_0;
    QLabel* pnlHead_1;
    QLabel* pnlHead_2;
    QTableView* tdbgridDimmers;
    OLDimmersModel* dimmersModel;
    QPushButton* cmdUpdate;
    QPushButton* cmdMorePanels;
    QPushButton* cmdDone;
    QTimer* timerPanelWait;

private:
    void PanelWait();
    void RefreshDimmers();
    void RebindPanels();
    void PlaceHeadings();
    void DoneSteps();
    QVariant CurrentAddressCell() const;
    void SetButtonsEnabled(bool enabled);

    bool reading_ = false;
    bool stopReading_ = false;
    bool closeAfterReading_ = false;
    QString currentBookmark_;
};

void RegisterOnlinePanelsForm();
