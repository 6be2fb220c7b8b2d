// What the accessory-details window shows, without the window: row bookmarks of its grids, the
// catalog rows it names things with (read once into memory), value lists with translation, the
// cells of the details grids and of both button grids read from gLocatedAccessories, the layout of
// the unit columns from gLocatedUnits and the texts of the controllers' unit and zone columns.
// Every index into gLocatedAccessories, gLocatedUnits and an accessory's Data is checked: a value
// outside them gives an empty cell, never a read past the tables.
#pragma once

#include "online/Bookmarks.h"

#include <QString>
#include <QVariant>
#include <map>
#include <optional>
#include <utility>
#include <vector>

struct LocatedAccessory;

namespace online {

// ---- Value lists -------------------------------------------------------------------------------

// A grid column's list of value -> text; the first entry with the value wins. A value with no entry
// shows as itself (its number), a null value as "".
class ValueList {
public:
    void Clear() { entries_.clear(); }
    void Add(int value, const QString& text) { entries_.emplace_back(value, text); }
    bool Has(int value) const;
    QString Translate(const QVariant& value) const;
    int Count() const { return static_cast<int>(entries_.size()); }

private:
    std::vector<std::pair<int, QString>> entries_;
};

// ---- The catalog -------------------------------------------------------------------------------

struct CatalogModel {
    int id = 0;
    QString catalog;      // model name
    QString description;  // "" when the catalog holds none
    int picture = 0;      // cell of the model picture strip
    QString captionDisplay;
};

struct CatalogFunction {
    int id = 0;
    QString name;
    int buttsToDefine = 0;  // -1: one row standing for every button
};

// The rows of "korvns.mdb" the window reads, in the order it lists them (models by RemotesOrder).
struct AccessoryCatalog {
    std::vector<CatalogModel> remotes;
    std::vector<CatalogModel> interfaces;
    std::vector<CatalogFunction> functions;
    std::map<std::pair<int, int>, QString> groupDisplay;  // (FunctionID, GroupNum) -> Display, first row kept

    // Reads the four tables through fixed statements from the read-only catalog at path. Throws
    // vb::Error when the catalog cannot be opened or read.
    void Load(const QString& path);

    const CatalogModel* FindRemote(int id) const;
    const CatalogModel* FindInterface(int id) const;
    const CatalogFunction* FindFunction(int id) const;
    std::optional<QString> GroupText(int functionId, int groupNum) const;
};

// ---- Details grids -----------------------------------------------------------------------------
// tab 0: the Accessories grid, 15 rows, row r = address r + 1; tab 1: the Controllers grid, 8 rows,
// row r = address r + 17.

int DetailRowCount(int tab);
// The address of a row; 0 when the row is outside the tab's rows.
int DetailAddress(int tab, int row);
// Column 0 the address, 1 and 2 the model identifier, 3 the function identifier (null where no
// accessory answered); null outside.
QVariant DetailCellValue(int tab, int row, int column);

// ---- Button grids ------------------------------------------------------------------------------

// The wallstation record of an address, or nullptr for an address outside 1..24.
const LocatedAccessory* AccessoryAt(int address);

// Whether a wallstation's button row acts on control-unit address c (1..8), by its reply code:
// the pair codes (8, 49-54, 65-67, 81, 82, 128) look for (c, n >= 1) among Data 0..31 on every row;
// 97 and 98 among Data 0..15 on row 0 and Data 16..31 on the others; any other code reads bit c - 1
// of Data(row), rows above 31 acting on nothing.
bool WallstationButtonActs(const LocatedAccessory& rec, int row, int c);
// A controller's unit columns: bit c - 1 of Data(row); rows above 31 act on nothing.
bool ControllerButtonActs(const LocatedAccessory& rec, int row, int c);
// A controller's relay: the control unit Data(2 row) for rows 0..15, null later.
QVariant ControllerUnitCell(const LocatedAccessory& rec, int row);
// A controller's relay zone: (unit - 1) * 8 + b + 1 with b the lowest of bits 0..7 set in
// Data(2 row + 1); 0 when none is set and for rows after 15.
int ControllerZoneCell(const LocatedAccessory& rec, int row);
// The Button column's value for a function: -1 when it stands for every button, else row + 1;
// nullopt when the function is not in the catalog.
std::optional<int> ButtonNumber(const AccessoryCatalog& catalog, int functionId, int row);
// The Button column's text: the function's group text for the number, else "ALL" for -1, else the
// number.
QString ButtonText(const AccessoryCatalog& catalog, int functionId, int number);
// The row count of a button grid for a function (1 for a row standing for every button).
int ButtonRowCountFor(const CatalogFunction& function);

// ---- Unit columns ------------------------------------------------------------------------------

struct UnitColumnLayout {
    bool setCaption = false;
    QString caption;
    bool setWidth = false;
    int widthTwips = 0;  // 0 hides the column
};
// Column "ID" & i (i = 1..8) of the button grids, from the unit at address i.
UnitColumnLayout UnitColumnFor(int i);

// The controllers' "Control Unit" list: 0 "---", u = 1..8 the unit's address list & ") " & name.
ValueList ControlUnitValueList();
// The controllers' "Zone" list: 0 "---", k = 1..64 the zone's number within its unit & ") " &
// the zone's name.
ValueList ZoneValueList();

}  // namespace online
