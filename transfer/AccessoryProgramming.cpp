/*
 * Programs the selected accessories over a link, after checking what sits at each address against
 * what the project expects. ProgramAccessories reads the project's rows, handles wallstations
 * before controllers, asks the locate hook for the device found, and then skips the accessory with
 * a notice, stops the stage, or sends a :pru command, for some codes followed by :prs. PruCommand
 * and PruData build that text from the button rows; a value too wide for its field surfaces as
 * proto::Unfit. UnfitAccessoryValues runs the same builders without sending, so both have to agree
 * on which rows are skipped.
 */
#include "transfer/AccessoryProgramming.h"

#include "app/Globals.h"
#include "app/Strings.h"
#include "link/Protocol.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "link/DeviceErrors.h"
#include "link/LinkPrompts.h"
#include "transfer/ValueChecks.h"

#include <algorithm>
#include <climits>

namespace transfer {

namespace {

// An accessory joined with its model and function. type is the ID of its model in Remotes or
// Interfaces, and rruResponse is the reply code the project expects, 255 meaning it is not
// programmed. The selection, the locate hook and the commands go by id; address serves the status
// text.
struct AccessoryRow {
    int id = 0;
    int address = 0;
    int type = 0;
    int rruResponse = 0;
    QString catalog;
    QString function;
    int dipSetting = 0;
};

// The inner joins drop an accessory whose function is not linked to its model. Wallstations lie
// below address 16 and controllers above it; 16 itself is in neither list.
QList<AccessoryRow> ReadRows(jet::Database& db, bool controllers) {
    const QString sql =
        controllers
            ? QStringLiteral(
                  "SELECT Interfaces.Catalog AS CatalogName, InterfaceFunction.rruResponse AS Rru, Accessories.ID AS AccID, "
                  "Accessories.Address AS AccAddress, Accessories.Type AS AccType, Functions.Function AS FunctionName, "
                  "Functions.DIPsetting AS Dip FROM Functions INNER JOIN ((Accessories INNER JOIN InterfaceFunction ON "
                  "Accessories.Function = InterfaceFunction.FunctionID) INNER JOIN Interfaces ON (Interfaces.ID = "
                  "InterfaceFunction.InterfaceID) AND (Accessories.Type = Interfaces.ID)) ON Functions.ID = "
                  "InterfaceFunction.FunctionID WHERE Accessories.Type <> 0 And Accessories.Address >16 ORDER BY Accessories.ID")
            : QStringLiteral(
                  "SELECT Remotes.Catalog AS CatalogName, RemoteFunction.rruResponse AS Rru, Accessories.ID AS AccID, "
                  "Accessories.Address AS AccAddress, Accessories.Type AS AccType, Functions.Function AS FunctionName, "
                  "Functions.DIPsetting AS Dip FROM Functions INNER JOIN ((Accessories INNER JOIN RemoteFunction ON "
                  "Accessories.Function = RemoteFunction.FunctionID) INNER JOIN Remotes ON (Remotes.ID = "
                  "RemoteFunction.RemoteID) AND (Accessories.Type = Remotes.ID)) ON Functions.ID = "
                  "RemoteFunction.FunctionID WHERE Accessories.Type <> 0 And Accessories.Address < 16 ORDER BY Accessories.ID");
    QList<AccessoryRow> rows;
    jet::Recordset rs = db.OpenRecordset(sql, jet::dbOpenSnapshot);
    for (; !rs.AtEOF(); rs.MoveNext()) {
        AccessoryRow row;
        row.id = vb::NzInt(rs.Value("AccID"));
        row.address = vb::NzInt(rs.Value("AccAddress"));
        row.type = vb::NzInt(rs.Value("AccType"));
        row.rruResponse = vb::NzInt(rs.Value("Rru"));
        row.catalog = vb::NzStr(rs.Value("CatalogName"));
        row.function = vb::NzStr(rs.Value("FunctionName"));
        row.dipSetting = vb::NzInt(rs.Value("Dip"));
        rows << row;
    }
    return rows;
}

// Gives one row per button, ordered by Button, with unit k's value at index k - 1. Later code
// numbers buttons by their place in this list and not by the Button column. An accessory without
// buttons gives an empty list.
QList<ButtonRow> ReadButtons(jet::Database& db, int id) {
    QList<ButtonRow> rows;
    jet::Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT * FROM Buttons WHERE AccessoryID = %1 ORDER BY Button").arg(id), jet::dbOpenSnapshot);
    for (; !rs.AtEOF(); rs.MoveNext()) {
        ButtonRow row{};
        // Kept whole: the command's field refuses a byte past its width, naming the button.
        for (int k = 1; k <= 8; ++k) {
            const QVariant v = rs.Value(QStringLiteral("ID%1").arg(k));
            // Clamped before the cast, so that a huge number cannot wrap into one that fits:
            // 4294967301 would be cut to 5, but as 1073741823 it stays too large and is refused
            // later. Halving the limits leaves room for arithmetic. Null counts as 0.
            row[k - 1] = vb::IsNull(v) ? 0 : static_cast<int>(std::clamp<long long>(proto::StoredNumber(v), INT_MIN / 2, INT_MAX / 2));
        }
        rows << row;
    }
    return rows;
}

// The first catalog row of a model/function table with that reply code: its model column, or -1.
int ModelForCode(jet::Database& db, const char* table, const char* modelField, int code) {
    // Table and field names are put in as text because both are fixed names passed by
    // ProgramAccessories. The query sets no order, so if several models share a code, the database
    // decides which one is returned.
    const QVariant v = db.Lookup(QStringLiteral("SELECT %1 FROM %2 WHERE rruResponse = %3").arg(QLatin1String(modelField), QLatin1String(table)).arg(code));
    return vb::IsNull(v) ? -1 : vb::NzInt(v);
}

// Unit 1 is the lowest bit. A row with values for units 2 and 8 gives 2 + 128 = 130. Any value
// other than 0 sets the bit, a negative one too, whereas FirstUnit wants a value above 0.
int UnitMask(const ButtonRow& row) {
    int mask = 0;
    for (int k = 0; k < 8; ++k)
        if (row[k] != 0) mask |= 1 << k;
    return mask;
}

// A button row's byte of unit k, named with its button (the row's place, from 1) when it does not fit.
QString ZonesField(const ButtonRow& row, int button, int k) {
    return proto::Within([&] { return QStringLiteral("button %1, unit %2").arg(button).arg(k); },
                         [&] { return proto::Hex(row[k - 1], "zones"); });
}

// Writes all eight pairs, those of value 0 included, so the text has the same number of fields
// whatever the button holds.
QString PairsText(const ButtonRow& row, int button) {
    QString text;
    for (int k = 1; k <= 8; ++k) text += QStringLiteral(" %1 %2").arg(proto::Hex(k, "unit"), ZonesField(row, button, k));
    return text;
}

// u and v: the first unit whose byte is above 0, and that byte.
bool FirstUnit(const ButtonRow& row, int& u, int& v) {
    // Units after the first hit are ignored: values 0, 0, 7, 9 give u = 3 and v = 7. With none
    // above 0 both become 0 and the result is false.
    for (int k = 1; k <= 8; ++k) {
        if (row[k - 1] > 0) {
            u = k;
            v = row[k - 1];
            return true;
        }
    }
    u = v = 0;
    return false;
}

}  // namespace

// The reply code decides the shape of the data. Wallstations get the eight unit and zone pairs of
// the first button, a unit mask for each button, or by default one mask of the first button.
// Controllers get one mask, a single pair per button, one pair in all, or nothing for a code not
// listed. Each field brings its own leading space, so the result can be appended as it is.
QString PruData(int code, bool controller, const QList<ButtonRow>& rows, QString* prsPairs) {
    const ButtonRow none{};
    // Without button rows a row of zeros stands in, so the codes that describe the first button
    // still get their full set of fields.
    const ButtonRow& first = rows.isEmpty() ? none : rows[0];
    QString data;
    if (!controller) {
        switch (code) {
        case 8: case 49: case 50: case 51: case 52: case 53: case 54: case 65: case 66: case 67: case 81: case 82: case 128:
            return PairsText(first, 1);
        case 97: case 98:
            // For these two codes the second button travels in a command of its own. Its pairs are
            // built and checked for width only when the caller passes prsPairs; a missing second
            // button is sent as zeros.
            if (prsPairs) *prsPairs = PairsText(rows.size() > 1 ? rows[1] : none, 2);
            return PairsText(first, 1);
        case 2: case 3: case 34: case 36:
            for (const ButtonRow& row : rows) data += QLatin1Char(' ') + proto::Hex(UnitMask(row), "units");
            return data;
        default:
            return QLatin1Char(' ') + proto::Hex(UnitMask(first), "units");
        }
    }
    int u = 0, v = 0;
    switch (code) {
    case 96:
        return QLatin1Char(' ') + proto::Hex(UnitMask(first), "units");
    case 112: case 113:
        for (int b = 0; b < rows.size(); ++b) {
            FirstUnit(rows[b], u, v);
            // A button without a unit still gets the pair 0 0, because a pair's place tells which
            // button it belongs to. Leaving it out would shift the later buttons forward.
            data += QStringLiteral(" %1 %2").arg(proto::Hex(u, "unit"), u > 0 ? ZonesField(rows[b], b + 1, u) : proto::Hex(v, "zones"));
        }
        return data;
    case 114:
        // With no unit set the data stays empty, and the command ends after the reply code.
        if (FirstUnit(first, u, v)) data = QStringLiteral(" %1 %2").arg(proto::Hex(u, "unit"), ZonesField(first, 1, u));
        return data;
    default:
        return data;
    }
}

// Puts address and reply code before the data. Nothing is sent here, so a value that does not fit
// is noticed before the device sees any part of the command.
QString PruCommand(int address, int code, bool controller, const QList<ButtonRow>& rows, QString* prsPairs) {
    return QStringLiteral(":pru %1 %2").arg(proto::Hex(address, "address"), proto::Hex(code, "reply code")) +
           PruData(code, controller, rows, prsPairs);
}

// A dry run that discards the commands it builds. It goes on after a misfit, so the caller gets
// the whole list, with one entry per accessory: the first value that does not fit ends the
// building of that command.
QStringList UnfitAccessoryValues(jet::Database& db, const std::array<bool, 25>& selected) {
    QStringList unfit;
    for (const bool controllers : {false, true}) {
        for (const AccessoryRow& row : ReadRows(db, controllers)) {
            // The range test has to stand before selected[row.id], as the array ends at index 24.
            // Rows with code 255 are left out since ProgramAccessories does not program them
            // either.
            if (row.type == 0 || row.id < 1 || row.id > 24 || !selected[row.id] || row.rruResponse == 255) continue;
            // Planned for the reply code the project expects: the device's own is taken only when it is that.
            const QString item = controllers ? RS(1050, "Controller at address ") + QString::number(row.id - 16)
                                             : RS(1049, "Accessory Control at address ") + QString::number(row.id);
            try {
                QString prs;
                // The second part is asked for as well; otherwise the second button's values would
                // go unchecked for codes 97 and 98.
                PruCommand(row.id, row.rruResponse, controllers, ReadButtons(db, row.id), &prs);
            } catch (const proto::Unfit& e) {
                unfit << e.Within(item).Text();
            } catch (const std::exception&) {
                // An accessory whose rows cannot be read fails when it is programmed, as it always did.
            }
        }
    }
    return unfit;
}

// Picks from the reported bytes the part that shows the DIP switches; -1 means the code has
// nothing to compare. Where one bit is masked the result is 0 or 2, not 1, and the catalog's
// DIPsetting has to be stored the same way: a byte of 7 gives 2.
int ReportedWallstationDip(int code, const std::array<int, 32>& d) {
    switch (code) {
    case 0: case 9: case 12: case 32: case 33: case 37: return d[1];
    case 1: return d[1] & 2;
    case 3: return d[5] & 2;
    case 5: case 7: return d[2];
    case 34: case 36: return d[5];
    default: return -1;
    }
}

// Returns false when the link was stopped, the user declined to go on, a value did not fit or the
// device did not accept a command. Skipped accessories do not count as failure. The two lists are
// appended to and not cleared here.
bool ProgramAccessories(RunLink& link, jet::Database& db, const std::array<bool, 25>& selected,
                        const AccessoryStageHooks& hooks, QString& unknownAccessoryList, QString& unknownControllerList) {
    // Says nothing once the link is stopped, so a cancelled run does not bring up further notices.
    auto warning = [&](const QString& text) {
        if (!link.Stopped()) TellLink(LinkPrompt::AccessoryProgrammingNotice, text, ui::vbExclamation + ui::vbOKOnly, QString());
    };
    auto question = [&](const QString& catalog, const QString& function) {
        return AskLink(LinkPrompt::AccessoryNotConfiguredQuestion,
                       QStringLiteral("The ") + catalog + QStringLiteral(" in the system is not configured for ") + function +
                           QStringLiteral(". Do you want to continue programming?"),
                       ui::vbExclamation + ui::vbYesNo, gAppTitle)
            .Is(ui::vbYes);
    };
    // The result is false in all cases, so callers can write return stop(...). The message is left
    // out on a stopped link, but :epm is sent regardless.
    auto stop = [&](const QString& text, int style) {
        if (!link.Stopped())
            TellLink(LinkPrompt::AccessoryProgrammingStopped, text, style, style == ui::vbOKOnly ? gAppTitle : QString());
        link.Send(QStringLiteral(":epm"));
        return false;
    };
    // Sent before the first wallstation and again after each skip that showed the user a notice.
    // The silent skips, for unselected rows and code 255, do not repeat it.
    auto spm = [&] { link.Send(QStringLiteral(":spm")); };
    // The device's own refusal is told as such, with what it was for; a link that brought no answer
    // is a broken link.
    auto refused = [&](const QString& item, const QString& command, const QString& reply) {
        // On a stopped link this falls through to the line below, where stop keeps quiet, so
        // neither text is shown.
        if (DeviceRefused(reply) && !link.Stopped()) return stop(RefusalText(item, command, reply), ui::vbExclamation);
        return stop(RS(807, "Communications Interrupted!"), ui::vbExclamation);
    };

    if (hooks.clearLocated) hooks.clearLocated();
    const QList<AccessoryRow> wallstations = ReadRows(db, false);
    const QList<AccessoryRow> controllers = ReadRows(db, true);
    bool wallSelected = false, controllerSelected = false;
    // Ids 1 to 15 are wallstations and 17 to 24 controllers; entries 0 and 16 of the selection
    // play no part.
    for (int a = 1; a <= 15; ++a) wallSelected = wallSelected || selected[a];
    for (int a = 17; a <= 24; ++a) controllerSelected = controllerSelected || selected[a];

    // Both lists must be empty for this notice. Having nothing to program counts as success.
    if (wallSelected && wallstations.isEmpty() && controllers.isEmpty()) {
        TellLink(LinkPrompt::NoAccessoriesToProgram, RS(835, "No Accessories to Program"), ui::vbOKOnly, gAppTitle);
        return true;
    }
    auto locate = [&](int id) { return hooks.locate ? hooks.locate(id) : LocatedAccessoryView{}; };

    if (wallSelected && !wallstations.isEmpty()) {
        spm();
        for (const AccessoryRow& row : wallstations) {
            if (link.Stopped()) return false;
            const QString id = QString::number(row.id);
            if (row.type == 0 || row.id < 1 || row.id > 24 || !selected[row.id]) continue;  // W1
            if (row.rruResponse == 255) {  // W2
                // Each entry brings its own space and comma, so ids 3 and 7 give " 3, 7,".
                unknownAccessoryList += QStringLiteral(" ") + id + QStringLiteral(",");
                continue;
            }
            const LocatedAccessoryView found = locate(row.id);  // W3
            if (!found.found) {
                warning(QStringLiteral("There is no accessory in the system addressed as ") + id +
                        QStringLiteral(".  Programming information for ") + id + QStringLiteral(" will not be downloaded."));
                spm();
                continue;
            }
            const int r = found.rruCode;
            static const QList<int> kModel38Codes{49, 50, 51, 52, 53, 54, 65, 81, 82, 98};
            // Model 38 may report any of these codes, whatever the project expects, and then skips
            // both the code and the DIP check. Its data is shaped by the reported code: with 49
            // expected and 81 reported, the command is built for 81.
            const bool model38 = row.type == 38 && kModel38Codes.contains(r);  // W4
            if (!model38) {
                if (r != row.rruResponse) {  // W5
                    // The code belongs to the right model, so the device is merely set up for
                    // another function. Yes skips this accessory and goes on with the next; No
                    // ends the stage. A different model is skipped without asking.
                    if (ModelForCode(db, "RemoteFunction", "RemoteID", r) == row.type) {
                        if (!question(row.catalog, row.function)) return stop(RS(804, "Compilation Failed"), ui::vbOKOnly);
                        warning(QStringLiteral("Programming information for ") + id + QStringLiteral(" will not be downloaded."));
                    } else {
                        warning(QStringLiteral("The accessory control in the system is not a ") + row.catalog +
                                QStringLiteral(". Programming information for ") + id + QStringLiteral(" will not be downloaded."));
                    }
                    spm();
                    continue;
                }
                // The codes agree by now, but one code can cover several DIP settings, so the
                // switches are compared too. A mismatch is treated like a wrong function.
                const int dip = ReportedWallstationDip(r, found.data);  // W6
                if (dip >= 0 && dip != row.dipSetting) {
                    if (!question(row.catalog, row.function)) return stop(RS(804, "Compilation Failed"), ui::vbOKOnly);
                    warning(QStringLiteral("Programming information for ") + id + QStringLiteral(" will not be downloaded."));
                    spm();
                    continue;
                }
            }
            // W7: program it.
            const QList<ButtonRow> buttons = ReadButtons(db, row.id);
            if (hooks.status) hooks.status(QStringLiteral("Programming communications for Address ") + QString::number(row.address));
            // Asked again because looking up, prompting and reading the buttons may have taken a
            // while since the check at the top of the loop.
            if (link.Stopped()) return false;
            QString prs, pru;
            const QString item = RS(1049, "Accessory Control at address ") + id;
            try {
                // Built with the reported code r. For model 38 it can differ from the one
                // UnfitAccessoryValues planned with, so a misfit can turn up here first.
                pru = PruCommand(row.id, r, false, buttons, &prs);
            } catch (const proto::Unfit& e) {
                return stop(UnfitText({e.Within(item).Text()}, false), ui::vbExclamation);
            }
            if (const QString reply = link.Send(pru); !Accepted(reply)) return refused(item, pru, reply);
            // Filled for codes 97 and 98 only. The second part goes out after the device has
            // accepted the first.
            if (!prs.isEmpty()) {
                const QString command = QStringLiteral(":prs %1 1 %2").arg(proto::Hex(row.id, "address"), proto::Hex(r, "reply code")) + prs;
                const QString reply = link.Send(command);
                if (!Accepted(reply)) {
                    // This one error has advice of its own; other failures get the general refusal
                    // text.
                    if (reply.contains(QLatin1String("ERROR # 6")))
                        return stop(RS(1018, "Can not complete WK-3BT programming. Please refer to the instruction sheet and "
                                             "program the control locally or update the QTV-KPX in your system. Call Velmar "
                                             "technical support for more details. "),
                                    ui::vbOKOnly);
                    return refused(item, command, reply);
                }
            }
        }
    }

    if (!controllerSelected || controllers.isEmpty()) return true;
    for (const AccessoryRow& row : controllers) {
        if (link.Stopped()) return false;
        if (row.type == 0 || row.id < 17 || row.id > 24 || !selected[row.id]) continue;  // K1
        // Users see controllers numbered from 1: id 20 is controller 4. Commands and the locate
        // hook keep the full id.
        const QString n = QString::number(row.id - 16);
        if (row.rruResponse == 255) {  // K2
            unknownControllerList += QStringLiteral(" ") + n + QStringLiteral(",");
            continue;
        }
        const LocatedAccessoryView found = locate(row.id);  // K3
        if (!found.found) {
            warning(QStringLiteral("There is no accessory in the system addressed as controller Address") + n +
                    QStringLiteral(".  Programming information for controller Address ") + n +
                    QStringLiteral(" will not be downloaded."));
            spm();
            continue;
        }
        const int r = found.rruCode;
        if (r != row.rruResponse) {  // K4
            const int model = ModelForCode(db, "InterfaceFunction", "InterfaceID", r);
            if (model == row.type) {
                if (!question(row.catalog, row.function)) return stop(RS(804, "Compilation Failed"), ui::vbOKOnly);
                warning(QStringLiteral("Programming information for controller ") + n + QStringLiteral(" will not be downloaded."));
            } else if (model == 4 && row.type == 5) {
                // Models 4 and 5 are the same unit in two modes, zone for 4 and scene for 5, so
                // the notice names the mode the project wants instead of calling it a wrong model.
                warning(QStringLiteral("The QTV-RLO in the system is not configured As Scene mode.") +
                        QStringLiteral(" Programming information for controller ") + n + QStringLiteral(" will not be downloaded."));
            } else if (model == 5 && row.type == 4) {
                warning(QStringLiteral("The QTV-RLO in the system is not configured As Zone mode.") +
                        QStringLiteral(" Programming information for controller ") + n + QStringLiteral(" will not be downloaded."));
            } else {
                warning(QStringLiteral("The accessory control in the system is not a ") + row.catalog +
                        QStringLiteral(". Programming information for controller") + n + QStringLiteral(" will not be downloaded."));
            }
            spm();
            continue;
        }
        // Codes 96 and 113 report switches, each in a different byte. For other codes raw stays -1
        // and the comparison is skipped. DipSettingFor turns the raw byte into the form the
        // catalog stores.
        int raw = -1;  // K5
        if (r == 96) raw = found.data[1];
        if (r == 113) raw = found.data[17];
        if (raw >= 0 && proto::DipSettingFor(raw, r) != row.dipSetting) {
            if (!question(row.catalog, row.function)) return stop(RS(804, "Compilation Failed"), ui::vbOKOnly);
            warning(QStringLiteral("Programming information for controller Address ") + n + QStringLiteral(" will not be downloaded."));
            spm();
            continue;
        }
        // K6
        const QList<ButtonRow> buttons = ReadButtons(db, row.id);
        if (hooks.status) hooks.status(QStringLiteral("Programming communications for Controller Address ") + QString::number(row.address - 16));
        if (link.Stopped()) return false;
        const QString item = RS(1050, "Controller at address ") + n;
        QString pru;
        try {
            // No place for a second part is passed: PruData fills one for wallstations only.
            pru = PruCommand(row.id, r, true, buttons);
        } catch (const proto::Unfit& e) {
            return stop(UnfitText({e.Within(item).Text()}, false), ui::vbExclamation);
        }
        if (const QString reply = link.Send(pru); !Accepted(reply)) return refused(item, pru, reply);
    }
    link.Send(QStringLiteral(":epm"));
    return true;
}

}  // namespace transfer
