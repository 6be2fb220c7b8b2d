/*
 * Turns located accessories into project rows. For each usable address ReadAccessories updates the
 * Accessories row, asks buttonsOf how many buttons the function defines and inserts the Buttons
 * rows that DecodeAccessoryButtons unpacks from the setting words. The reply code, for some codes
 * together with the address, decides whether those words are bit masks or pairs of unit and value.
 */
#include "readback/AccessoryReadBack.h"

#include "project/ProjectGlobals.h"

#include <QStringList>

#include <memory>

namespace readback {

namespace {
// Bit k - 1 stands for unit k, and all eight units are set: a value of 5 gives units 1 and 3 the
// byte 255 and the others 0.
void Mask(ButtonRow& row, int value) {
    for (int k = 1; k <= 8; ++k) row.unitByte[static_cast<size_t>(k)] = (value >> (k - 1)) & 1 ? 255 : 0;
}
// Reads up to eight pairs from s on; a unit of 0 ends the list. The words 3, 300, 0 set unit 3 to
// 255 and stop, leaving the other units without a value.
void Pairs(ButtonRow& row, const std::array<int16_t, 32>& data, int s) {
    for (int j = s; j <= s + 14 && j + 1 < 32; j += 2) {
        const int u = data[static_cast<size_t>(j)];
        if (u == 0) break;
        if (u >= 1 && u <= 8) row.unitByte[static_cast<size_t>(u)] = std::clamp<int>(data[static_cast<size_t>(j + 1)], 0, 255);
    }
}
void SinglePair(ButtonRow& row, const std::array<int16_t, 32>& data, int i) {
    if (i + 1 >= 32) return;
    const int u = data[static_cast<size_t>(i)];
    if (u >= 1 && u <= 8) row.unitByte[static_cast<size_t>(u)] = std::clamp<int>(data[static_cast<size_t>(i + 1)], 0, 255);
}
}  // namespace

std::vector<ButtonRow> DecodeAccessoryButtons(int address, int rruCode, int buttons, const std::array<int16_t, 32>& data) {
    std::vector<ButtonRow> rows;
    const bool controller = address >= 17 && address <= 24;
    if (buttons == -1) {
        ButtonRow row;
        row.button = -1;
        static const int kPairCodes[] = {8, 49, 50, 51, 52, 53, 54, 65, 66, 67, 81, 82, 128};
        const bool pairs = std::find(std::begin(kPairCodes), std::end(kPairCodes), rruCode) != std::end(kPairCodes) ||
                           (rruCode == 114 && controller);
        if (pairs) Pairs(row, data, 0);
        else Mask(row, data[0]);
        rows.push_back(row);
        return rows;
    }
    // At most 16 rows are made, which keeps all three index forms inside the 32 words: SinglePair,
    // for instance, reads words 30 and 31 for button 16.
    for (int b = 1; b <= buttons && b <= 16; ++b) {
        ButtonRow row;
        row.button = b;
        if (rruCode == 97 || rruCode == 98) Pairs(row, data, b == 1 ? 0 : 16);
        else if ((rruCode == 112 || rruCode == 113) && controller) SinglePair(row, data, 2 * b - 2);
        else Mask(row, data[static_cast<size_t>(b - 1)]);
        rows.push_back(row);
    }
    return rows;
}

// Address 17 is named "Address 1" and 24 "Address 8"; 16 and below keep their number.
QString AccessoryName(int address) { return QStringLiteral("Address %1").arg(address >= 17 ? address - 16 : address); }

void ReadAccessories(jet::Database& db, const AccessoryReadBack& in) {
    if (!in.located) return;
    for (int a = 1; a <= 24; ++a) {
        if (a == 16) continue;
        const LocatedAccessory& acc = (*in.located)[static_cast<size_t>(a)];
        if (acc.ModelID <= 0 || acc.ModelID >= 48) continue;
        // A false answer ends the whole read but leaves the rows written so far in db; undoing
        // them is up to the caller.
        if (in.beforeAccessory && !in.beforeAccessory(QStringLiteral("Saving Settings For %1").arg(a))) return;
        db.Execute(QStringLiteral("UPDATE Accessories SET Name = ?, Type = ?, [Function] = ? WHERE ID = ?"),
                   jet::Params{AccessoryName(a), int(acc.ModelID), int(acc.FunctionID), a});
        const std::optional<int> buttons = in.buttonsOf ? in.buttonsOf(acc.FunctionID) : std::nullopt;
        if (buttons) {
            for (const ButtonRow& row : DecodeAccessoryButtons(a, acc.RruCode, *buttons, acc.Data)) {
                QStringList fields{QStringLiteral("AccessoryID"), QStringLiteral("Button")};
                jet::Params values{a, row.button};
                for (int k = 1; k <= 8; ++k) {
                    // This tests whether a value is present, not whether it is zero: a byte of 0
                    // is written, while a unit without a value is left out of the INSERT and keeps
                    // the column's default.
                    if (!row.unitByte[static_cast<size_t>(k)]) continue;
                    fields << QStringLiteral("ID%1").arg(k);
                    values << *row.unitByte[static_cast<size_t>(k)];
                }
                QStringList marks;
                for (int i = 0; i < fields.size(); ++i) marks << QStringLiteral("?");
                db.Execute(QStringLiteral("INSERT INTO Buttons (%1) VALUES (%2)").arg(fields.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                           values);
            }
        }
        if (in.saved) in.saved();
    }
}

std::function<std::optional<int>(int)> CatalogButtons(const QString& catalogPath) {
    // The returned function and its copies share this database, so it is opened once and stays
    // open as long as one of them exists.
    auto catalog = std::make_shared<jet::Database>(ProjectWorkspace().OpenDatabase(catalogPath, false, true));
    return [catalog](int functionId) -> std::optional<int> {
        const QVariant v = catalog->Lookup(QStringLiteral("SELECT ButtsToDefine FROM Functions WHERE ID = ?"), jet::Params{functionId});
        if (!v.isValid() || v.isNull()) return std::nullopt;
        return v.toInt();
    };
}

}  // namespace readback
