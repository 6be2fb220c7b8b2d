// The model change of a unit in either unit list, planned without a window: which addresses the unit
// takes, which units move or shift, what the Units rows become, which units are renumbered in the other
// tables, the message the user reads first and the units whose zones must follow their model.
#pragma once

#include "platform/jet/jet.h"
#include "setup/UnitModels.h"

#include <QString>
#include <functional>
#include <utility>
#include <vector>

enum class UnitListKind { Programmable, TimeClock };

enum class AddressCase {
    SameCount,    // both models of at most 8 zones: only the model changes
    Shrink,       // fewer addresses: the surplus ones are released
    GrowInPlace,  // the addresses after the unit are free (equal counts too)
    MoveToBlock,  // a run of free addresses elsewhere takes the unit
    Shift,        // the units after it shift up to gather the free addresses behind it
    MoveDownShift,  // the unit first changes places with the lowest free address, then the shift
    Refuse,       // too few free addresses: the old model stays
};

struct AddressPlan {
    AddressCase kind = AddressCase::SameCount;
    // The Units rows afterwards, in the order they were given (row i is the row that was given as
    // row i, whatever its ID has become).
    std::vector<UnitRow> rows;
    // MoveUnitID calls in the order they are made (from, to).
    std::vector<std::pair<int, int>> renumberings;
    // Shown (OK only, no icon, title "Multiple Address Model") before anything changes; "" for none.
    QString message;
    // Addresses whose changed-model flag is set (the edited address first).
    std::vector<int> flagged;
    // The unit's first address afterwards (the grid's current row).
    int unitId = 0;
};

inline const QString& MultipleAddressTitle() {
    static const QString t = QStringLiteral("Multiple Address Model");
    return t;
}

// rows: the eight Units rows in ID order as stored before the change (the unit's row with its old
// model); unitId: the unit's first address; newType: the model chosen.
AddressPlan PlanUnitModelChange(const std::vector<UnitRow>& rows, int unitId, int newType, UnitListKind kind);

// Writes a plan into the project inside the caller's transaction: the other tables through
// MoveUnitReferences for each renumbering, then every Units row.
void ApplyAddressPlan(jet::Database db, const AddressPlan& plan);

// The whole user operation: reads the rows, plans, shows the message through `inform`, writes the plan
// in one transaction and sets the flags in `changed` (element = address - 1). A failure rolls back,
// leaves the flags alone and throws.
AddressPlan ChangeUnitModel(jet::Database db, int unitId, int newType, UnitListKind kind, bool* changed,
                            const std::function<void(const QString&)>& inform);

// Toggles the talks-to flag of unit `row` towards unit `n` (never a unit's own cell); false when
// refused.
bool ToggleTalksTo(jet::Database db, int row, int n);
