// The Dimmer Panel Assignment window (frmLoadSchedule) and its Control Unit Reference companion
// (frmRefControl). The panel and circuit rules are the plain functions of PanelService.h; these windows
// show the grids, ask the questions and keep the zone picker over the Zone cell.
#pragma once

#include "platform/forms.h"
#include "platform/griddelegate.h"

#include <QHash>
#include <QIdentityProxyModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <vector>

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
namespace jet {
class DataControl;
class RecordsetModel;
}

// Circuit grid columns.
enum DimmerGridColumn { dcPanel = 0, dcDimmer, dcCircuitNumber, dcCircuitName, dcUnit, dcUnitName, dcZone, dcZoneName, dcLoadType };

struct ValueItem {
    int value;
    QString text;
};

// The panel grid (Address, PanelName, CircuitCount) and the circuit grid, shown through their value
// lists; the edits that need more than a cell write go to the window.
class PanelGridModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
signals:
    void countPicked(int row, int count);
};

class DimmerGridModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    std::vector<ValueItem> unitByAddress, unitByName, zoneByNumber, zoneByName, loadTypes;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    static QString Text(const std::vector<ValueItem>& list, int value);
    static QString Text(const std::vector<ValueItem>& list, const QVariant& stored);
signals:
    void unitPicked(int row, int unit);
};

// Drop-downs and capped text boxes of both grids.
class PanelCellDelegate : public grid::EditorDelegate {
    Q_OBJECT
public:
    PanelCellDelegate(bool circuits, QObject* parent) : grid::EditorDelegate(parent), circuits_(circuits) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    const DimmerGridModel* dimmers = nullptr;

private:
    bool circuits_;
};

class frmLoadSchedule : public forms::Form {
    Q_OBJECT
    Q_CLASSINFO("WritesProject", "yes")
public:
    frmLoadSchedule();

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;

    void cmdAddPanel_Click();
    void cmdDone_Click();
    // Writes the cell being typed (the File commands ask before they look at gSaved).
    Q_INVOKABLE void WritePendingEdits();
    // After a save: the grids and gPanelCursor back on the panel at gCurrentPanelAddress.
    Q_INVOKABLE void RestorePanelPosition();
    // Deleting the current panel from the panel grid (after the question).
    void DeleteCurrentPanel();
    QString CurrentPanelAddressText() const;
    void RefreshAfterDelete();

    jet::DataControl* dataPanels;
    jet::DataControl* dataDimmers;
    QTableView* tdbgridPanels;
    QTableView* tdbgridDimmers;
    QComboBox* Cmbzones;
    QLabel* pnlHead[3];
    QLabel* lblHead[1];
    QLabel* lblSort[2];
    QPushButton* cmdAddPanel;
    QPushButton* cmdDone;
    QString DimmerSortClause;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool FullInitialisation();
    bool BuildValueLists(bool reportMissing);
    void OpenGlobalCursors();
    void OpenPanels(int address);
    void FollowPanel();
    void OpenDimmers(int keepRow = -1, int keepCol = -1);
    void CountPicked(int row, int count);
    void UnitPicked(int row, int unit);
    void DimmerRowColChange(const QModelIndex& current, const QModelIndex& previous);
    bool FillZoneList(int unit);
    void PlaceZoneCombo();
    void ZonePicked(int index);
    void HeadClick(int column);
    void HeadPress(int column);
    void SelectHeadings(int from, int to);
    bool SelectedHeadings(int& first, int& last) const;
    void SortByHeadings(int first, int last);
    // The circuits' context menu (the right button, the Menu key, Shift+F10): Sort by the current
    // cell's column, or by the columns the selected cells span, as a click on a heading or a range of
    // headings sorts.
    void ShowSortMenu(const QPoint& globalPos);
    void ArrangeHeadPanels();
    // After the circuit grid grew by `grow`: the panels beside it and the window along.
    void WidenAfterDimmerGrid(int grow);
    void FitLoadTypeColumn();
    int CurrentCircuit(int row) const;

    jet::RecordsetModel* panelsSource_;
    jet::RecordsetModel* dimmersSource_;
    PanelGridModel* panels_;
    DimmerGridModel* dimmers_;
    PanelCellDelegate* panelDelegate_;
    PanelCellDelegate* dimmerDelegate_;
    bool initialised_ = false;
    bool busy_ = false;
    bool fillingZones_ = false;
    bool followingSuppressed_ = false;
    bool dataClosed_ = false;  // a save closed the grids' data; the next activation reopens it
    int headAnchor_ = -1;      // the heading a Shift+click or a drag extends from
    int headPressed_ = -1;     // the heading the mouse went down on, until it comes up
    bool headShift_ = false;   // Shift was held when it went down
    QMenu* sortMenu_ = nullptr;
};

class frmRefControl : public forms::Form {
    Q_OBJECT
public:
    frmRefControl();
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;
    // After a save: the units read again, the same unit's zones shown.
    Q_INVOKABLE void RestoreData();

    jet::DataControl* dataUnits;
    jet::DataControl* dataZones;
    QTableView* tdbgridUnits;
    QTableView* tdbgridZones;

private:
    // Reads the units again; a read that fails is said with the engine's reason and the grids show no
    // rows, rather than those of a working copy that is gone.
    void ReadUnits();
    void UnitRowChange();
    jet::RecordsetModel* unitsSource_;
    jet::RecordsetModel* zonesSource_;
    bool unreadable_ = false;  // the units could not be read (said): their zones' failure is not said again
};

void RegisterPanelForms();
