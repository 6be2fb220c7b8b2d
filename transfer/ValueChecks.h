// The transfer's values checked before anything of it goes to the device. Every command and every
// block of the image is made by writers that refuse a value that does not fit its field, byte or
// word (proto::Unfit); these run the same planners and builders over the whole transfer first,
// sending nothing, so that such a value stops the transfer before its first byte.
#pragma once

#include "platform/jet/jet.h"
#include "transfer/Compiler.h"
#include "transfer/UnitProgramming.h"

#include <QStringList>

#include <array>
#include <functional>
#include <span>

namespace transfer {

// What the user reads of values the device cannot keep as they are (the texts of proto::Unfit, each
// naming its item): `nothingSent` when the transfer stopped before its first byte.
QString UnfitText(const QStringList& values, bool nothingSent);

// What a transfer would send, as the transfer options chose it.
struct TransferScope {
    bool programming = false;            // units, accessories and panels (an interface device)
    std::array<bool, 9> units{};         // 1..8
    std::array<bool, 25> accessories{};  // 1..24
    bool panels = false;
    CompileInputs blocks;                // the time-clock blocks (no hook, no link: nothing is sent)
};

// One part of the transfer as the check plans it: what it is, and the values of it that do not fit,
// each named with its item. A part that cannot even read its rows throws: it fails there as it
// always did, when the transfer reaches it.
struct ValueCheckPart {
    const char* name;  // "accessories"
    std::function<QStringList(jet::Database& db, const TransferScope& scope, const LevelTextFn& levelText)> unfit;
};
// Every part of what a transfer sends, in the order it sends them. UnfitValues walks them all; the
// transfer's test walks them too, so a part added here without its row fails there.
std::span<const ValueCheckPart> ValueCheckParts();

// The values of the transfer that do not fit, each named with its item, in the order the transfer
// would send them; empty when every one fits.
QStringList UnfitValues(jet::Database& db, const TransferScope& scope, const LevelTextFn& levelText);

}  // namespace transfer
