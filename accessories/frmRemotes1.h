// The accessory controls editor "Accessory Controls in this System": the wallstations and remotes at
// addresses 1 to 15 with their buttons' talk-to units (page "Accessories"), and the interfaces at 17
// to 24 with their relays tied to units or zones (page "Controllers"). The grids are bound to the
// working copy through the Data controls AllUnits, AllRemotes, AllInterfaces and dataButtons; each
// committed cell is written at once.
#pragma once

#include "accessories/AccessoryGrid.h"
#include "accessories/AccessoryLogic.h"
#include "platform/forms.h"

#include <QTableView>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace accessories {

// A grid that reports what the editor needs of the user's hands: a click on the current cell, Space
// and Enter; and lets the editor write an open cell editor.
class GridView : public QTableView {
    Q_OBJECT
public:
    explicit GridView(const QString& name, QWidget* parent = nullptr);
    // Writes the open cell editor into the model and closes it (nothing when none is open).
    void CommitEditor();
    bool HasOpenEditor() const;

signals:
    void currentCellClicked();  // a click on the cell that was already current
    void spacePressed();
    void enterPressed();
    void scrolled();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace accessories

class frmRemotes1 : public forms::Form {
    Q_OBJECT
    Q_CLASSINFO("WritesProject", "yes")
public:
    frmRemotes1();

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;

    // Accessories page.
    void tdbgridRemotes_RowColChange(int lastRow, int lastCol);
    void tdbgridRemotes_ComboSelect(int colIndex);
    void cmbFunction_Click();
    void SyncButtons();
    void tdbGridButtons_RowColChange(int lastRow, int lastCol);
    void ToggleTalkTo();

    // Controllers page.
    void tdbgridInterface_RowColChange(int lastRow, int lastCol);
    void tdbgridInterface_ButtonClick(int colIndex, bool modelChanged = false);
    void cmbIntFunction_Click();
    void SyncIntfButtons();
    void tdbgridIntfButtons_RowColChange(int lastRow, int lastCol);
    void tdbgridIntfButtons_ComboSelect(int colIndex);
    void Cmbzones_Click();
    void SetRelayZone();
    // The value of a relay row's Control Unit (9) or Zone (10) cell decoded from its bytes: blank
    // (invalid) without an interface model, else a unit id, a zone id, 0, or "Zone n".
    QVariant GetRelayZoneText(int row, int column) const;

    void SSTab1_Click(int previousPage);
    void cmdDone_Click();
    void cmdDone2_Click() { cmdDone_Click(); }
    // Writes every open cell editor of the four grids (leaving the window, a page change, Done, unload).
    void CommitPendingEdits();
    // The same, for the File commands before they ask whether to save.
    Q_INVOKABLE void WritePendingEdits() { CommitPendingEdits(); }

    // Controls (object names as the program knows them).
    QTabWidget* SSTab1;
    QLabel* lblHead[2];
    QLabel* lblHead2[2];
    accessories::GridView* tdbgridRemotes;
    accessories::GridView* tdbGridButtons;
    accessories::GridView* tdbgridInterface;
    accessories::GridView* tdbgridIntfButtons;
    QFrame* pnlPRG;
    QLineEdit* txtPRG[4];
    QFrame* pnlHead;
    QFrame* SSPanel1;
    QFrame* SSPanel2;
    QLabel* Image1;
    QLabel* ImageIntf;
    QLabel* lblModel;
    QLabel* lblDesc;
    QLabel* lblFunction;
    QLabel* lblModel2;
    QLabel* lblDesc2;
    QLabel* lblFunction2;
    QComboBox* cmbFunction;
    QComboBox* cmbIntFunction;
    QComboBox* Cmbzones;
    QPushButton* cmdDone;
    QPushButton* cmdDone2;
    jet::DataControl* AllUnits;
    jet::DataControl* AllRemotes;
    jet::DataControl* AllInterfaces;
    jet::DataControl* dataButtons;

    accessories::GridModel* remotesModel() const { return remotes_; }
    accessories::GridModel* interfacesModel() const { return interfaces_; }
    accessories::GridModel* buttonsModel() const { return buttons_; }
    accessories::GridModel* relaysModel() const { return relays_; }
    const accessories::AccessoryCatalog& Catalog() const { return catalog_; }
    // Each unit column's width in twips as the unit columns' rule left it (0 hidden).
    int UnitColumnTwips(bool relayGrid, int column) const;

    // Members the window keeps.
    int mSettingFunction = 0;
    bool FunctionListFilling = false;
    bool ZoneListFilling = false;
    QString mSQL;

    static constexpr int UnitColumnInterfaceModel = 5;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FitButtonColumn(accessories::GridView* g);
    struct ZoneRow {
        int id;
        int unit;
        int zone;
        QString name;
    };

    void BuildControls();
    void ConnectGrid(accessories::GridView* view, void (frmRemotes1::*handler)(int, int));
    void FillFunctionList(QComboBox* combo, accessories::Kind kind, int model);
    void PlaceCombo(QComboBox* combo, accessories::GridView* grid, int column);
    void SelectFunction(QComboBox* combo, int function, bool* guard);
    void ShowModelPanel(accessories::Kind kind, int model);
    bool SyncButtonsFor(accessories::Kind kind, accessories::GridModel* grid, int row);
    void PointButtonsAt(const QString& source);
    void ApplyUnitColumns();
    void RelayLayout(int model);
    void RelayCaption(int model);
    void FillZoneCombo(int unit, bool message);
    void ZoneComboStep();
    void RebindPage(int page);
    int CurrentRow(accessories::GridView* grid) const;
    int CurrentCol(accessories::GridView* grid) const;
    QVariant RelayCell(int row, int column) const;
    accessories::TalkBytes RowBytes(accessories::GridModel* grid, int row) const;
    bool WriteBytes(accessories::GridModel* grid, int row, const accessories::TalkBytes& bytes);
    QVariant FormatCell(accessories::Kind kind, int row, int column, const QVariant& value, int role) const;
    QVariant FormatButtonCell(bool relay, int row, int column, const QVariant& value, int role) const;

    accessories::GridModel* remotes_ = nullptr;
    accessories::GridModel* interfaces_ = nullptr;
    accessories::GridModel* buttons_ = nullptr;
    accessories::GridModel* relays_ = nullptr;
    accessories::ValueListDelegate* remoteModelList_ = nullptr;
    accessories::ValueListDelegate* interfaceModelList_ = nullptr;
    accessories::ValueListDelegate* controlUnitList_ = nullptr;
    accessories::AccessoryCatalog catalog_;
    accessories::UnitSlots units_{};        // the project's units (gAccessoryUnits)
    accessories::UnitSlots columnSlots_{};  // the unit slots the columns are laid out by (AllUnits)
    std::vector<ZoneRow> zones_;            // every zone of the project, in zone order
    QHash<int, QString> zoneTexts_;         // the Zone column's value list
    int remoteListModel_ = -1;              // the model cmbFunction holds the functions of
    int interfaceListModel_ = -1;
    int zoneComboUnit_ = -1;                // the unit Cmbzones holds the zones of
    bool zonesWarned_ = false;              // "No Zones!" was said since the window was loaded
    bool rebinding_ = false;                // the window's own moves raise no handler
    int shownRemoteAddress_ = 0;            // the address of the row each accessory grid shows (0: none yet)
    int shownInterfaceAddress_ = 0;
    int relayModel_ = 0;                    // the interface model the relay grid is laid out for
    QPixmap pictureOff_, pictureOn_;
};
