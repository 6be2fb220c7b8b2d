/*
 * Turns the project's dimmer rows into panel commands and sends them row by row through a RunLink.
 * ReadPanelRows supplies the rows in panel order, and the run depends on that order to find the
 * next panel. PanelRun tests a panel when its number comes up, then programs its dimmers, judging
 * replies by the status bits PanelReplyStatus extracts. Its steps share the current panel and one
 * retry count, and report whether to go on, skip the panel or leave. UnfitPanelValues builds the
 * same commands without sending them.
 */
#include "transfer/PanelProgramming.h"

#include "platform/ui.h"
#include "platform/vb.h"
#include "link/LinkPrompts.h"
#include "link/SerialComm.h"
#include "transfer/ValueChecks.h"

#include <algorithm>
#include <climits>

#include <optional>

namespace transfer {

namespace {
// A stored number kept whole within an int: the command's field refuses one past its width.
int Whole(const QVariant& v) {
    // Dividing the limits by 32 leaves room for PanelZoneNumber: (unit - 1) * 8 + zone reaches
    // about 9/32 of the int range at the extremes and so cannot overflow.
    return vb::IsNull(v) ? 0 : static_cast<int>(std::clamp<long long>(proto::StoredNumber(v), INT_MIN / 32, INT_MAX / 32));
}
}  // namespace

// Unit 3, zone 5 gives (3 - 1) * 8 + 5 = 21.
int PanelZoneNumber(const QVariant& unitId, const QVariant& zone) {
    if (vb::IsNull(unitId) || vb::IsNull(zone)) return 0;
    return (Whole(unitId) - 1) * 8 + Whole(zone);
}

QString PanelLoadTypeCommand(const PanelRow& row) {
    return proto::PanelCommand(row.panel, 3, {{"dimmer", row.dimmer}, {"load type", row.loadType}});
}

QString PanelZoneCommand(const PanelRow& row) { return proto::PanelZoneCommand(row.panel, row.dimmer, row.zoneNumber); }

QString PanelRowItem(const PanelRow& row) { return QStringLiteral("Panel %1, dimmer %2").arg(row.panel).arg(row.dimmer); }

// A row adds at most one text, since the first value that throws ends its try block. The built
// commands are thrown away.
QStringList UnfitPanelValues(const QList<PanelRow>& rows) {
    QStringList unfit;
    for (const PanelRow& row : rows) {
        try {
            proto::PanelCommand(row.panel, 0);
            if (row.loadType > 0) PanelLoadTypeCommand(row);
            PanelZoneCommand(row);
        } catch (const proto::Unfit& e) {
            unfit << e.Within(PanelRowItem(row)).Text();
        }
    }
    return unfit;
}

QList<PanelRow> ReadPanelRows(jet::Database& db) {
    QList<PanelRow> rows;
    // The outer join keeps dimmers without a zone; their null zone columns become zone number 0.
    // PanelRun needs this order, because it takes a change of number as a new panel.
    jet::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT Dimmers.Panel, Dimmers.Dimmer, Dimmers.LoadType, Zones.UnitID AS ZoneUnit, "
                       "Zones.Zone AS ZoneNumber FROM Dimmers LEFT JOIN Zones ON Dimmers.ZoneID = Zones.ID "
                       "ORDER BY Panel,Dimmer"),
        jet::dbOpenSnapshot);
    for (; !rs.AtEOF(); rs.MoveNext()) {
        PanelRow row;
        row.panel = Whole(rs.Value("Panel"));
        row.dimmer = Whole(rs.Value("Dimmer"));
        row.loadType = Whole(rs.Value("LoadType"));
        row.zoneNumber = PanelZoneNumber(rs.Value("ZoneUnit"), rs.Value("ZoneNumber"));
        rows << row;
    }
    return rows;
}

int PanelReplyStatus(const QString& reply, int panel) {
    const int dpr = reply.indexOf(QLatin1String("DPR"));
    if (dpr < 0) return 0;
    if (panel < 0 || panel > proto::kField.most) return 0;  // no command went to such a panel
    // Only the length of this head is used, to find how far behind DPR the status lies. Panel 130
    // splits into 130 / 128 = 1 and 130 % 128 = 2.
    const QString head = QStringLiteral("DPR %1 %2 ").arg(proto::Hex(panel / 128, "panel"), proto::Hex(panel % 128, "panel"));
    const int at = dpr + head.size();
    if (at >= reply.size()) return 0;
    // Two characters are taken, so a one-digit status may bring a blank along: "4 " reads as 4,
    // and "10" as 16.
    QString field = reply.mid(at, 2);
    field.remove(QLatin1Char(' '));
    bool ok = false;
    const int status = field.toInt(&ok, 16);
    return ok ? status : 0;
}

namespace {

// One run over the rows. The helpers return an Outcome and leave the loop in Program to act on it;
// a value that does not fit leaves by exception to Run. Link and rows are held by reference and
// must outlive the object.
class PanelRun {
public:
    PanelRun(RunLink& link, const QList<PanelRow>& rows) : link_(link), rows_(rows) {}

    // False when a value of a row did not fit its field: told, the panel link closed, nothing of
    // that row sent.
    bool Run() {
        try {
            Program();
            return true;
        } catch (const proto::Unfit& e) {
            if (!link_.Stopped()) TellLink(LinkPrompt::PanelProgrammingNotice, UnfitText({e.Text()}, false));
            // These two commands repeat the end of Program, which the exception jumped over.
            Send(QLatin1String(proto::kPanelLinkClose));
            Send(QStringLiteral(":epm"));
            return false;
        }
    }

private:
    void Program() {
        if (rows_.isEmpty()) return;
        Send(QStringLiteral(":spm"));
        Send(QLatin1String(proto::kPanelLinkOpen), Timeout::PanelLink);
        int i = 0;
        retry_ = 0;
        bool resume = false;
        while (i < rows_.size()) {
            if (link_.Stopped()) return;
            // After a skip the count is kept for the next panel's presence test; otherwise a row
            // starts from zero.
            if (!resume) retry_ = 0;
            resume = false;
            const PanelRow& row = rows_[i];
            Outcome outcome = Outcome::Go;
            if (row.panel != current_) {
                outcome = Presence(row.panel);
                if (outcome == Outcome::Leave) return;
            }
            if (outcome == Outcome::Go) {
                Pause();
                outcome = Dimmer(row, row.loadType > 0, true);
            }
            if (outcome == Outcome::Skip) {
                // A skip gives up the panel's remaining rows. With rows for panels 1, 1, 2, a skip
                // at the first row moves i from 0 to 2. When no panel follows, the break still
                // reaches the closing commands.
                const int next = NextPanelRow();
                if (next < 0) break;
                Send(QLatin1String(proto::kPanelLinkOpen), Timeout::PanelLink);
                i = next;
                resume = true;
                continue;
            }
            ++i;
            Pause();
        }
        Send(QLatin1String(proto::kPanelLinkClose));
        Send(QStringLiteral(":epm"));
    }

    // Go carries on with the panel, Skip gives up its remaining rows, and Leave ends the run with
    // nothing more sent.
    enum class Outcome { Go, Skip, Leave };

    QString Send(const QString& command, Timeout timeout = Timeout::Default) { return link_.Send(command, QString(), timeout); }
    void Pause() { link_.Pause(gPanelPauseMs); }
    void Msg(const QString& text) const {
        if (!link_.Stopped()) TellLink(LinkPrompt::PanelProgrammingNotice, text);
    }
    void NotResponding() {
        Msg(QStringLiteral("Panel %1 is not responding and will not be programmed.").arg(current_));
        // Program keeps the count after a skip, so it is cleared here to give the next panel its
        // full retries.
        retry_ = 0;
    }
    void LocalMode() { Msg(QStringLiteral("Panel %1 is in local programming mode and will not be programmed.").arg(current_)); }

    // Relies on ascending panel numbers: the first larger one is then the next panel's first row.
    int NextPanelRow() const {
        for (int j = 0; j < rows_.size(); ++j)
            if (rows_[j].panel > current_) return j;
        return -1;
    }

    // Repeats the bare panel command up to three times while the status has bit 8 or 16 set.
    // current_ is set first because the messages name the panel by it.
    Outcome Presence(int panel) {
        current_ = panel;
        for (;;) {
            const QString reply = Send(proto::Within([&] { return QStringLiteral("Panel %1").arg(panel); },
                                                     [&] { return proto::PanelCommand(panel, 0); }));
            // This has to come before the status is read: an empty reply gives status 0, which
            // would pass for a present panel.
            if (!link_.LastState() || link_.Stopped()) return Outcome::Leave;
            if (reply.contains(QLatin1String("ERROR"))) {
                Msg(QStringLiteral("There is no panel addressed as %1.").arg(panel));
                return Outcome::Skip;
            }
            const int status = PanelReplyStatus(reply, panel);
            if (status & 4) {
                LocalMode();
                return Outcome::Skip;
            }
            if (status & (8 | 16)) {
                if (retry_ < 3) {
                    ++retry_;
                    continue;
                }
                NotResponding();
                return Outcome::Skip;
            }
            return Outcome::Go;
        }
    }

    // Load type (when `withLoadType`), pause, zone; a zone command the panel did not answer
    // programs the dimmer again from its load type.
    Outcome Dimmer(const PanelRow& row, bool withLoadType, bool clearRetry) {
        for (;;) {
            if (withLoadType) {
                // Only the first pass clears the count, so load type and zone share three retries.
                // If the load type used two, the zone command can set off just one more pass.
                if (clearRetry) retry_ = 0;
                const Outcome o = LoadType(row);
                // Go also covers a load-type error that was reported, so the zone command still
                // follows.
                if (o == Outcome::Skip) return o;
                Pause();
            }
            const QString reply = Send(proto::Within([&] { return PanelRowItem(row); }, [&] { return PanelZoneCommand(row); }));
            if (const std::optional<Outcome> o = DimmerReply(reply, row, "zone assignment")) return *o;
            // The panel did not answer: program the dimmer again, load type first.
            if (retry_ < 3) {
                ++retry_;
                Send(QLatin1String(proto::kPanelLinkOpen), Timeout::PanelLink);
                withLoadType = true;
                clearRetry = false;
                continue;
            }
            NotResponding();
            return Outcome::Skip;
        }
    }

    // A missing answer repeats this command alone, drawing on the retry count it shares with
    // Dimmer.
    Outcome LoadType(const PanelRow& row) {
        for (;;) {
            const QString reply = Send(proto::Within([&] { return PanelRowItem(row); }, [&] { return PanelLoadTypeCommand(row); }));
            if (const std::optional<Outcome> o = DimmerReply(reply, row, "load type")) return *o;
            if (retry_ < 3) {
                ++retry_;
                continue;
            }
            NotResponding();
            return Outcome::Skip;
        }
    }

    // What a panel's reply to a dimmer command means: Go (done, or an error reported and the panel
    // link opened again), Skip (the panel is in local mode), or nothing when the panel did not
    // answer and the caller decides whether to try again.
    std::optional<Outcome> DimmerReply(const QString& reply, const PanelRow& row, const char* what) {
        if (reply.contains(QLatin1String("ERROR"))) {
            Msg(QStringLiteral("Error programming %1 in panel %2 Dimmer %3").arg(QLatin1String(what)).arg(row.panel).arg(row.dimmer));
            Send(QLatin1String(proto::kPanelLinkOpen), Timeout::PanelLink);
            return Outcome::Go;
        }
        // The bits are tested in the order 4, 8, 16 and the first match wins: hex status 18 holds
        // 8 and 16 and counts as a data error, not as a missing answer.
        const int status = PanelReplyStatus(reply, row.panel);
        if (status & 4) {
            LocalMode();
            return Outcome::Skip;
        }
        if (status & 8) {
            Msg(QStringLiteral("Data error programming %1 in panel %2 Dimmer %3").arg(QLatin1String(what)).arg(row.panel).arg(row.dimmer));
            Send(QLatin1String(proto::kPanelLinkOpen), Timeout::PanelLink);
            return Outcome::Go;
        }
        if (status & 16) return std::nullopt;
        return Outcome::Go;
    }

    RunLink& link_;
    const QList<PanelRow>& rows_;
    // The panel last tested by Presence; Program compares each row with it to see when a new test
    // is due.
    int current_ = 0;
    int retry_ = 0;
};

}  // namespace

bool ProgramPowerPanels(RunLink& link, const QList<PanelRow>& rows, const std::function<void(const QString&)>& status) {
    if (status) status(QStringLiteral("Programming Power Panels."));
    return PanelRun(link, rows).Run();
}

}  // namespace transfer
