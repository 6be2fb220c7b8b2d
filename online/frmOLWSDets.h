// The accessory-details window "Accessory Control Details": the accessory controls found on the live
// system, wallstations and remotes (addresses 1 to 15) on the Accessories tab, controllers (17 to
// 24) on the Controllers tab, and for the selected one its picture, model, description and how
// each button acts on the control units. It reads the device on load and on Update Details
// (programming mode on, the accessory reads, programming mode off) and writes nothing. Done hides it
// with what it read; the menu item shows it again on the Accessories tab.
#pragma once

#include "online/AccessoryView.h"
#include "platform/forms.h"

#include <QAbstractTableModel>
#include <QPixmap>
#include <QStringList>
#include <array>
#include <map>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class frmOLWSDets;

// Roles beside the shown text: the cell's value as the window computes it (before its value list).
constexpr int kCellValueRole = Qt::UserRole + 1;

// One of the two details grids (tab 0 wallstations, tab 1 controllers).
class AccessoryDetailsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    AccessoryDetailsModel(frmOLWSDets* form, int tab);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void SetCaption(int column, const QString& caption);
    // Every row asked for again, nothing current (after a reading).
    void Rebind();
    // Every cell fetched again, the rows and the current row kept (a change of tab).
    void Refetch();

private:
    frmOLWSDets* form_;
    int tab_;
    QStringList captions_;
};

// One of the two button grids (tab 0 the wallstation's, tab 1 the controller's with its unit and
// zone columns).
class AccessoryButtonsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    AccessoryButtonsModel(frmOLWSDets* form, int tab);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void SetCaption(int column, const QString& caption);
    QString Caption(int column) const { return captions_.value(column); }
    void Rebind();

private:
    frmOLWSDets* form_;
    int tab_;
    QStringList captions_;
};

class frmOLWSDets : public forms::Form {
    Q_OBJECT
public:
    frmOLWSDets();

    void Form_Load() override;
    void Form_Activate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;
    void SSTab1_Click(int previousTab);
    void cmdUpdate_Click();
    void cmdUpdate2_Click();
    void cmdDone_Click();
    void cmdDone2_Click() { cmdDone_Click(); }

    // Reads the accessories: 0 every address, -1 addresses 1 to 15, -2 addresses 17 to 24. Returns
    // false when the window went away meanwhile (the link dropped).
    bool ReadAccessoryDetails(int which);

    // The cells the grids show (window-free rules of online/AccessoryView.h applied to this window's
    // current rows and catalog).
    QVariant GetDetailCellValue(int tab, const QVariant& bookmark, int column) const;
    QVariant GetButtonCellValue(const QVariant& bookmark, int column) const;
    QVariant GetIntfButtonCellValue(const QVariant& bookmark, int column) const;
    // The address of the current row of a details grid; 0 when none is current.
    int CurrentAddress(int tab) const;
    QString DetailText(int tab, int column, const QVariant& value) const;
    QPixmap DetailPicture(int tab, const QVariant& value) const;
    QString ButtonColumnText(int tab, const QVariant& value) const;
    QString UnitText(const QVariant& value) const { return controlUnitList_.Translate(value); }
    QString ZoneText(const QVariant& value) const { return zoneList_.Translate(value); }
    static QPixmap BoxPicture(bool ticked);
    static QPixmap ModelPicture(int cell);

    int ButtonRowCount = 0;
    int IntfButtonRowCount = 0;
    QString LastReply;

    QTabWidget* SSTab1;
    QTableView* tdbgridWSDets;
    QTableView* tdbGridButtons;
    QWidget* SSPanel1;
    QLabel* Image1;
    QLabel* lblModel;
    QLabel* lblDesc;
    QWidget* pnlKPX;
    std::array<QLineEdit*, 3> txtKPX{};
    QLabel* Picture1;
    QPushButton* cmdUpdate;
    QPushButton* cmdDone;

    QTableView* tdbgridIntfDets;
    QTableView* tdbgridIntfButtons;
    QWidget* SSPanel2;
    QLabel* ImageIntf;
    QLabel* lblModel2;
    QLabel* lblDesc2;
    QPushButton* cmdUpdate2;
    QPushButton* cmdDone2;

    AccessoryDetailsModel* wsDetsModel;
    AccessoryButtonsModel* buttonsModel;
    AccessoryDetailsModel* intfDetsModel;
    AccessoryButtonsModel* intfButtonsModel;

private:
    void BuildAccessoriesTab(QWidget* page);
    void BuildControllersTab(QWidget* page);
    void FillValueLists();
    void LayoutUnitColumns();
    void ApplyUnitColumns(int tab);
    void FitButtonColumn(int tab);
    void SelectAccessory(int tab, const QModelIndex& current, const QModelIndex& previous);
    void UpdateDetails(int tab);
    void SetReading(bool reading);
    void DoneSteps();
    void UnloadLater();

    online::AccessoryCatalog catalog_;
    // Value lists of the details grids, by tab: model names, model pictures, function names.
    std::array<online::ValueList, 2> modelList_;
    std::array<std::map<int, int>, 2> pictureList_;
    std::array<online::ValueList, 2> functionList_;
    online::ValueList intfAddressList_;
    online::ValueList controlUnitList_;
    online::ValueList zoneList_;
    // The unit columns as the last activation laid them out: caption and width in twips (0 hidden).
    std::array<QString, 9> unitCaption_;
    std::array<int, 9> unitWidth_{};
    bool groupColumnsShown_ = true;  // the controller grid's unit columns (else unit and zone)
    bool reading_ = false;
    bool activating_ = false;
};

void RegisterAccessoryDetailsForm();
