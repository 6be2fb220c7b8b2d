// Unit model ids, address counts, the model list of the unit lists, the rows of the Units table and
// the layout of the unit grids computed from those rows. Nothing here needs a window.
#pragma once

#include "platform/jet/jet.h"

#include <QString>
#include <array>
#include <vector>

// A model id (Units.Type) is family x 100 + zone count; 0 a free address, -1 a further address.
inline int ZoneCount(int type) { return type % 100; }
inline int ModelFamily(int type) { return type / 100; }
inline int ModelHundredsDigit(int type) { return (type / 100) % 10; }
// Consecutive unit addresses a model takes: ((zones - 1) \ 8) + 1, and 1 for no model.
int UnitAddressCount(int type);
// Width in twips of the panel over a unit's own talks-to cell, for its number of addresses.
int OwnCellCoverWidth(int addressCount);
// Reads a grid cell as a number the way the lists do: empty or non-numeric text is 0, and so is a
// number beyond the range of an int.
int CellNumber(const QVariant& value);

// One entry of the Model column's list.
struct ModelEntry {
    int id = 0;
    QString catalog;
    int family = 0;
};
// The list order: every model of another family than 2 in id order, then every family-2 model in id
// order. `byId` is the catalog rows in id order.
std::vector<ModelEntry> OrderModelList(const std::vector<ModelEntry>& byId);
// The catalog's models offered by the unit lists (ID <> -1, project types 0, 1 and 2), in list order.
std::vector<ModelEntry> LoadModelList(jet::Database db);

// One row of the Units table as the unit lists handle it.
struct UnitRow {
    int id = 0;
    int type = 0;
    QString name;
    QString address;
    bool available = true;
    std::array<bool, 9> talks{};  // talks[n], n = 1..8: the row's unit talks to unit n (talks[0] unused)
    bool operator==(const UnitRow&) const = default;
};
// The Units rows in ID order.
std::vector<UnitRow> ReadUnitRows(jet::Database db);

// What the unit grids show, per unit address n = 1..8 (index 0 unused).
struct UnitGridLayout {
    std::array<bool, 9> rowCovered{};       // a further address: its whole row is greyed and skipped
    std::array<bool, 9> talksCovered{};     // the row's talks-to cells are greyed (further address or
                                            // a model whose hundreds digit is 1)
    std::array<QString, 9> caption{};       // heading of talks-to column n
    std::array<int, 9> columnWidth{};       // twips: 500 per address of the unit, 0 for a further address
    std::array<int, 9> ownCellWidth{};      // twips of the cover over unit n's own talks-to cell
};
UnitGridLayout ComputeUnitGridLayout(const std::vector<UnitRow>& rows);
