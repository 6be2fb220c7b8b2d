// Accessory programming: each selected wallstation or remote (addresses 1-15) and controller
// (17-24) is located, compared with what the project says it is (model, function, DIP setting), and
// sent its button assignments in one ":pru" (and for two codes a ":prs") command.
#pragma once

#include "platform/jet/jet.h"
#include "transfer/RunLink.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace transfer {

// What the link found at one accessory address.
struct LocatedAccessoryView {
    bool found = false;
    int rruCode = -1;
    std::array<int, 32> data{};
};

struct AccessoryStageHooks {
    std::function<void(const QString&)> status;              // Label1, refreshed, one event pass
    std::function<void()> clearLocated;                      // empties the located-accessory table
    std::function<LocatedAccessoryView(int address)> locate;  // locates one accessory
};

// A row's bytes for units 1..8 (Buttons.ID1..ID8).
using ButtonRow = std::array<int, 8>;

// The data fields of ":pru" for a reported code, wallstation or controller pass, from the button
// rows in order (missing rows read as all 0). `prsPairs` gets the ":prs" pairs for codes 97, 98.
QString PruData(int code, bool controller, const QList<ButtonRow>& rows, QString* prsPairs = nullptr);
// The whole ":pru address code" command with its data; a byte that does not fit its field throws
// proto::Unfit naming the button.
QString PruCommand(int address, int code, bool controller, const QList<ButtonRow>& rows, QString* prsPairs = nullptr);

// The values of the selected accessories that do not fit their commands' fields, each named with its
// accessory and button (proto::Unfit's text); planned, nothing sent.
QStringList UnfitAccessoryValues(jet::Database& db, const std::array<bool, 25>& selected);

// The DIP value a wallstation reports for a code, or -1 when the code has none.
int ReportedWallstationDip(int code, const std::array<int, 32>& data);

// Runs both passes. False when the step stopped (message shown, ":epm" sent). Appends " n," to the
// unknown lists for accessories the catalog marks as not programmable.
bool ProgramAccessories(RunLink& link, jet::Database& db, const std::array<bool, 25>& selected,
                        const AccessoryStageHooks& hooks, QString& unknownAccessoryList, QString& unknownControllerList);

}  // namespace transfer
