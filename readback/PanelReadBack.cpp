/*
 * Asks each power panel over the link for its status and circuits and stores the answers as
 * Dimmers and Panels rows. ReadPowerPanels drives the read: it starts programming mode, opens the
 * panel link, then sends each command through the caller's callback and hands the replies to
 * parsers that share one splitter for DPR records. A guard object closes the link on return. The
 * Zones rows must already be in the database, because a circuit's zone is looked up there.
 */
#include "readback/PanelReadBack.h"

#include "link/Protocol.h"

#include <QRegularExpression>
#include <QStringList>

// Stays 0 until the dialog's OK stores a choice. ReadPowerPanels does not look at it; its limit
// comes from in.highest.
int gHighestPanelAddress = 0;

namespace readback {

namespace {
// No tag gives nullopt, but a tag with nothing after it gives an empty list, so lengths still need
// the check in HexField.
std::optional<QStringList> DprReplyFields(const QString& reply) {
    const qsizetype at = reply.indexOf(QLatin1String("DPR"));
    if (at < 0) return std::nullopt;
    static const QRegularExpression separators(QStringLiteral("[ \\r\\n]+"));
    return reply.mid(at + 3).split(separators, Qt::SkipEmptyParts);
}
// Every field of a DPR reply is one byte: a longer one is no data.
std::optional<int> HexField(const QStringList& fields, int i) {
    if (i >= fields.size()) return std::nullopt;
    return proto::HexByte(fields[i]);
}
}  // namespace

std::optional<DimmerReply> ParseDimmerReply(const QString& reply) {
    const auto fields = DprReplyFields(reply);
    if (!fields) return std::nullopt;
    // hi, lo, status, dimmer, load type, zone hi, zone lo
    DimmerReply r;
    const auto status = HexField(*fields, 2), dimmer = HexField(*fields, 3), load = HexField(*fields, 4),
               zhi = HexField(*fields, 5), zlo = HexField(*fields, 6);
    if (!status || !dimmer || !load || !zhi || !zlo) return std::nullopt;
    r.status = *status;
    r.dimmer = *dimmer;
    r.loadType = *load;
    // The two zone bytes join in base 128: 01 and 02 give 1 * 128 + 2 = 130.
    r.zoneNumber = *zhi * 128 + *zlo;
    return r;
}

QString PanelReadCommand(int panel) {
    // The function number stands as the word "32", not as a hex value like the addresses.
    return proto::PanelCommand(panel, 32);
}

// A missing or unreadable status becomes 0, which ReadPowerPanels takes as final and does not read
// again.
int PanelStatusOf(const QString& reply) {
    const auto fields = DprReplyFields(reply);
    if (!fields) return 0;
    return HexField(*fields, 2).value_or(0);
}

namespace {
// Create it only after programming mode was started: the destructor closes the link first, then
// ends programming, even when the link never opened. It holds a reference, so the PanelReadBack
// must outlive it.
class PanelLinkScope {
public:
    explicit PanelLinkScope(const PanelReadBack& in) : in_(in) {}
    ~PanelLinkScope() {
        in_.send(QLatin1String(proto::kPanelLinkClose), PanelTimeout::Default);
        in_.send(QLatin1String(proto::kEndProgramming), PanelTimeout::Default);
    }
    PanelLinkScope(const PanelLinkScope&) = delete;
    PanelLinkScope& operator=(const PanelLinkScope&) = delete;

private:
    const PanelReadBack& in_;
};
}  // namespace

bool ReadPowerPanels(jet::Database& db, const PanelReadBack& in) {
    if (!in.send) return false;
    // Checked after every exchange: a cancel or a drop ends the read at the exchange in hand.
    auto stopped = [&] { return in.stopped && in.stopped(); };
    auto pause = [&] {
        if (in.pause) in.pause();
    };
    if (in.status) in.status(QStringLiteral("Saving Settings For 1"));
    in.send(QLatin1String(proto::kStartProgramming), PanelTimeout::Default);
    PanelLinkScope scope(in);
    bool linkOpen = false;
    for (int i = 0; i < kPanelLinkTries && !stopped(); ++i) {
        if (!in.send(QLatin1String(proto::kPanelLinkOpen), PanelTimeout::PanelLink).contains(QLatin1String("ERROR"))) {
            linkOpen = true;
            break;
        }
    }
    if (!linkOpen) return false;

    for (int p = 1; p <= in.highest && p <= 32; ++p) {
        if (in.status) in.status(QStringLiteral("Saving Settings For %1").arg(p));
        QString reply;
        for (int tries = 1;; ++tries) {
            reply = in.send(PanelReadCommand(p), PanelTimeout::PanelRead);
            // True only says that the link was opened. A stop part-way returns it too, and one
            // among the circuits leaves Dimmers rows for a panel without a Panels row.
            if (stopped()) return true;
            if (reply.contains(QLatin1String("ERROR"))) break;
            const int status = PanelStatusOf(reply);
            // Bit 4 set, or bits 8 and 16 both clear, ends the tries: status 12 passes at once,
            // while status 8 is read up to three times and then accepted.
            if ((status & 4) != 0 || (status & (8 | 16)) == 0 || tries >= 3) break;
        }
        if (reply.contains(QLatin1String("ERROR"))) continue;  // no panel at this address
        pause();

        int written = 0;
        int emptyRun = 0;
        for (int d = 1; d <= 48; ++d) {
            const QString dimmerReply = in.send(proto::PanelCommand(p, 1, {{"dimmer", d}}), PanelTimeout::PanelRead);  // function 1 is 1 in hex too
            if (stopped()) return true;
            int loadType = 0, unitId = 0, zoneId = 0;
            if (!dimmerReply.contains(QLatin1String("ERROR"))) {
                const auto r = ParseDimmerReply(dimmerReply);
                if (r) {
                    loadType = r->loadType;
                    if (r->zoneNumber > 0) {
                        // Unit 2 zone 3 has the number (2 - 1) * 8 + 3 = 11. Zone 11 of unit 1
                        // would match as well, so the order makes the lowest ID win.
                        jet::Recordset zones = db.OpenRecordset(
                            QStringLiteral("SELECT ID, UnitID FROM Zones WHERE (UnitID - 1) * 8 + Zone = ? ORDER BY ID"),
                            jet::Params{r->zoneNumber}, jet::dbOpenSnapshot);
                        if (!zones.AtEOF()) {
                            zoneId = vb::NzInt(zones.Value(QStringLiteral("ID")));
                            unitId = vb::NzInt(zones.Value(QStringLiteral("UnitID")));
                        }
                        zones.Close();
                    }
                }
                if (loadType == 0) {
                    // The fourth empty circuit in a row ends the panel before its row is written:
                    // with loads on 1 to 10, rows 11 to 13 are stored and the count is 13. An
                    // ERROR reply stores a row of zeros and leaves the run unchanged.
                    if (++emptyRun >= 4) break;
                } else {
                    emptyRun = 0;
                }
                pause();
            }
            db.Execute(QStringLiteral("INSERT INTO Dimmers (Panel, Dimmer, Loadtype, UnitID, ZoneID) VALUES (?, ?, ?, ?, ?)"),
                       jet::Params{p, d, loadType, unitId, zoneId});
            ++written;
        }
        // The circuit count is the number of circuits written for the panel.
        db.Execute(QStringLiteral("INSERT INTO Panels (ID, Address, CircuitCount, PanelName) VALUES (?, ?, ?, ?)"),
                   jet::Params{p, p, written, QStringLiteral("PANEL %1").arg(p)});
        if (in.panelDone) in.panelDone();
    }
    return true;
}

}  // namespace readback
