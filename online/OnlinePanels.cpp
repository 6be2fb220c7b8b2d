/*
 * Reads power panels and their circuits over the serial link into gOnlinePanels and turns that
 * store into grid cell values. DimOnlinePanels has to size the store first, since
 * PanelReader::Read limits its range to the panels that fit. Read sends a command, the Parse
 * functions check the reply, and DimmerFrom turns load type and zone into the stored record.
 * Refusals are retried, unusable replies are noted for Report, and silence, a dropped link or a
 * stop request ends the loop. The cell functions later look panels up through PanelAt without
 * touching the link.
 */
#include "online/OnlinePanels.h"

#include "link/LinkPanels.h"
#include "link/Protocol.h"
#include "link/SerialComm.h"
#include "online/UnitAddress.h"
#include "online/frmSystemStatus.h"
#include "platform/jet/jet.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "project/ProjectGlobals.h"

#include <QRegularExpression>

std::vector<online::OnlinePanel> gOnlinePanels;

namespace online {

void DimOnlinePanels(int n, bool keep) {
    // One element more than n is allocated because addresses start at 1: n = 4 gives five
    // elements, with element 0 unused. With keep set, a smaller n still drops the panels above it.
    // Resizing can invalidate pointers obtained from PanelAt.
    n = std::clamp(n, 0, kMaxPanels);
    if (!keep) gOnlinePanels.clear();
    gOnlinePanels.resize(static_cast<size_t>(n) + 1);
}

OnlinePanel* PanelAt(int address) {
    // An unsized store has size 0, so every address gives nullptr; the cast keeps the comparison
    // signed.
    if (address < 1 || address >= static_cast<int>(gOnlinePanels.size())) return nullptr;
    return &gOnlinePanels[static_cast<size_t>(address)];
}

// ---- Replies ----------------------------------------------------------------------------------

bool StatusAccepted(int status) {
    // Bit 4 outweighs the failure bits: 12 (8 + 4) is accepted, 8 alone is not, and 0 is accepted.
    if (status & 4) return true;
    return (status & (8 | 16)) == 0;
}

namespace {

// One field of one or two hexadecimal digits, nothing else; -1 otherwise.
int HexByte(const QString& field) { return proto::HexByte(field).value_or(-1); }

// The fields after "DPR" once the panel address was checked: the status first, then the data
// fields. nullopt without the tag, with a short or non-hex head, or for another panel.
struct DprFields {
    int status = 0;
    QStringList data;
};
std::optional<DprFields> ReadDpr(const QString& reply, int panel) {
    // The tag may stand anywhere in the reply, so text ahead of it is ignored.
    const qsizetype at = reply.indexOf(QLatin1String("DPR"));
    if (at < 0) return std::nullopt;
    static const QRegularExpression kBlanks(QStringLiteral("\\s+"));
    const QStringList f = reply.mid(at + 3).split(kBlanks, Qt::SkipEmptyParts);
    // Panel high part, low part and status are the minimum. "DPR 0 5 4 2 1 0 9" gives panel 0 *
    // 128 + 5 = 5, status 4 and the data fields 2, 1, 0, 9.
    if (f.size() < 3) return std::nullopt;
    const int high = HexByte(f[0]), low = HexByte(f[1]), status = HexByte(f[2]);
    if (high < 0 || low < 0 || status < 0) return std::nullopt;
    if (high * 128 + low != panel) return std::nullopt;  // a late reply for another panel is none of ours
    return DprFields{status, f.mid(3)};
}

}  // namespace

std::optional<PanelReadReply> ParsePanelRead(const QString& reply, int panel) {
    const std::optional<DprFields> dpr = ReadDpr(reply, panel);
    if (!dpr) return std::nullopt;
    PanelReadReply r;
    r.status = dpr->status;
    // A refused reply returns with its status alone and hasText still true, so callers must check
    // the status before the other fields.
    if (!StatusAccepted(r.status)) return r;
    int taken = 0;
    for (const QString& field : dpr->data) {
        // Caps the text at eight codes even if more hex fields follow.
        if (taken == 8) break;
        const int code = HexByte(field);
        if (code < 0) break;  // the closing "OK" of the reply, or anything that is no character code
        // Counts codes, not visible characters: a reply holding just control codes still sets
        // hasText, with codeRev empty.
        ++taken;
        const QChar c(static_cast<char16_t>(code));
        if (c.isPrint()) r.codeRev += c;
    }
    r.hasText = taken > 0;
    return r;
}

std::optional<CircuitReadReply> ParseCircuitRead(const QString& reply, int panel, int circuit) {
    const std::optional<DprFields> dpr = ReadDpr(reply, panel);
    if (!dpr) return std::nullopt;
    CircuitReadReply r;
    r.status = dpr->status;
    // Refusals return before the data is checked, since the caller needs the status to retry;
    // nullopt is not retried.
    if (!StatusAccepted(r.status)) return r;
    if (dpr->data.size() < 4) return std::nullopt;
    // The echoed circuit number must match, or a late reply for another circuit would be stored
    // under this one.
    if (HexByte(dpr->data[0]) != circuit) return std::nullopt;
    const int loadType = HexByte(dpr->data[1]), high = HexByte(dpr->data[2]), low = HexByte(dpr->data[3]);
    if (loadType < 0 || high < 0 || low < 0) return std::nullopt;
    r.loadType = loadType;
    // Each high step is worth 128: high 0, low 9 is zone 9, and high 1, low 2 is zone 130.
    r.zone = high * 128 + low;
    return r;
}

OnlineDimmer DimmerFrom(int loadType, int zone) {
    OnlineDimmer d;
    d.LoadType = loadType;
    d.Zone = zone;
    // Eight zones to an address, both counted from 1: zone 8 gives unit 1, zone 8, and zone 9
    // gives unit 2, zone 1. Zone 0 skips this and keeps both at 0, which the grid shows as
    // unassigned.
    if (zone > 0) {
        d.UnitID = (zone - 1) / 8 + 1;
        d.ZoneID = (zone - 1) % 8 + 1;
    }
    return d;
}

QString PanelReadCommand(int panel) { return proto::PanelCommand(panel, 32); }
QString CircuitReadCommand(int panel, int circuit) { return proto::PanelCommand(panel, 1, {{"dimmer", circuit}}); }

// ---- The reading ------------------------------------------------------------------------------

bool PanelReader::Dropped() const { return gLinkDropped != 0; }

QString PanelReader::Send(const QString& command, float timeout) {
    // Another exchange (a poll, the main clock) finishes first: its refusal is never read as silence.
    if (gLinkBusy != 0) Link::Instance().WaitFor(5000, [] { return gLinkBusy == 0; });
    return SendCommand(command, 0, QStringLiteral("OK"), timeout);
}

bool PanelReader::Pause() {
    // The hook runs the event loop, so the link may drop or the window close meanwhile; both are
    // checked afterwards. A drop is tested first and so wins over a stop request. On false,
    // outcome_ is already set and the caller just returns.
    hooks_.pause();
    if (Dropped()) {
        outcome_ = Outcome::Dropped;
        return false;
    }
    if (hooks_.stop && hooks_.stop()) {
        outcome_ = Outcome::Stopped;
        return false;
    }
    return true;
}

namespace {

// "2", "2 and 5", "2, 5 and 7".
QString NumberList(const std::vector<int>& numbers) {
    QString text;
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) text += i + 1 == numbers.size() ? QStringLiteral(" and ") : QStringLiteral(", ");
        text += QString::number(numbers[i]);
    }
    return text;
}

// Tells silence or a foreign reply, which ends the reading, from a reply with the tag but bad
// fields, which costs one panel or circuit. An "ERROR" reply has to be tested before this.
bool NoPanelData(const QString& reply) { return reply.trimmed().isEmpty() || !reply.contains(QLatin1String("DPR")); }

}  // namespace

QString PanelReader::Report() const {
    QStringList lines;
    if (!panelsWithoutText_.empty())
        lines << (panelsWithoutText_.size() == 1 ? QStringLiteral("Panel %1 answered without its code revision; its circuits were not read.")
                                                 : QStringLiteral("Panels %1 answered without their code revision; their circuits were not read."))
                         .arg(NumberList(panelsWithoutText_));
    // The circuits of each panel that answered without their fields.
    for (size_t i = 0; i < unreadableCircuits_.size();) {
        const int panel = unreadableCircuits_[i].first;
        std::vector<int> circuits;
        for (; i < unreadableCircuits_.size() && unreadableCircuits_[i].first == panel; ++i)
            circuits.push_back(unreadableCircuits_[i].second);
        lines << (circuits.size() == 1 ? QStringLiteral("Panel %1 gave no usable reply for circuit %2; it shows no load.")
                                       : QStringLiteral("Panel %1 gave no usable reply for circuits %2; they show no load."))
                         .arg(panel)
                         .arg(NumberList(circuits));
    }
    if (outcome_ == Outcome::NoData) {
        // Circuit 0 marks an end at the panel read itself, before any of its circuits.
        const QString where = endedAtCircuit_ > 0 ? QStringLiteral("circuit %1 of panel %2").arg(endedAtCircuit_).arg(endedAtPanel_)
                                                  : QStringLiteral("panel %1").arg(endedAtPanel_);
        QString line = QStringLiteral("The reading of the power panels ended early: the interface gave ") +
                       (endedSilent_ ? QStringLiteral("no reply") : QStringLiteral("a reply without panel data")) +
                       QStringLiteral(" to the read of ") + where + QStringLiteral(".");
        // Ended at panel 3 with last panel 4, this names panel 4; with last panel 6 it gives
        // "Panels 4 to 6". Ending at the last panel adds nothing.
        if (endedAtPanel_ < lastPanel_)
            line += endedAtPanel_ + 1 == lastPanel_ ? QStringLiteral(" Panel %1 was not read.").arg(lastPanel_)
                                                    : QStringLiteral(" Panels %1 to %2 were not read.").arg(endedAtPanel_ + 1).arg(lastPanel_);
        lines << line;
    }
    return lines.join(QStringLiteral("\r\n"));
}

PanelReader::Outcome PanelReader::Read(int firstPanel, int lastPanel) {
    // The results of an earlier run are cleared so that a reader can be used again without
    // reporting old failures.
    outcome_ = Outcome::Finished;
    panelsWithoutText_.clear();
    unreadableCircuits_.clear();
    endedAtPanel_ = endedAtCircuit_ = 0;
    endedSilent_ = false;
    firstPanel = std::max(firstPanel, 1);
    // Element 0 is not a panel, hence size - 1. An unsized store gives -1, an empty range that
    // finishes without reading a panel.
    lastPanel = std::min(lastPanel, static_cast<int>(gOnlinePanels.size()) - 1);
    lastPanel_ = lastPanel;
    const bool haveMessage = static_cast<bool>(hooks_.message);
    auto message = [&](const QString& text) {
        if (haveMessage) hooks_.message(text);
    };
    // An empty reply or one without "DPR" ends the reading; where it came is told at the end.
    auto endEarly = [&](const QString& reply, int panel, int circuit) {
        outcome_ = Outcome::NoData;
        endedAtPanel_ = panel;
        endedAtCircuit_ = circuit;
        endedSilent_ = reply.trimmed().isEmpty();
    };

    ui::SetMousePointer(ui::vbHourglass);
    SetPanelText("pnlStatus", QStringLiteral("Locating Dimmer Panels in system"));
    SetPanelFlood("pnlStatus", 1, 0.0);
    double percent = 0.0;

    bool spmSent = false;
    bool linkWontStop = false;
    // The body is a lambda called on the spot, so each return inside it lands on the shared
    // cleanup below and not out of Read. Set outcome_ before returning early; otherwise it stays
    // Finished.
    [&] {
        MakeLinkReady();
        if (Dropped()) {
            outcome_ = Outcome::Dropped;
            return;
        }
        Send(QLatin1String(proto::kStartProgramming), -1.0f);
        // Set before the drop check because the device may already be in programming mode; from
        // here on the cleanup has to end it.
        spmSent = true;
        if (Dropped()) {
            outcome_ = Outcome::Dropped;
            return;
        }
        for (int sends = 1;; ++sends) {
            const QString reply = Send(QLatin1String(proto::kPanelLinkOpen), gPanelLinkTimeout);
            if (Dropped()) {
                outcome_ = Outcome::Dropped;
                return;
            }
            // Anything but "ERROR" counts as open, an empty reply included; a silent interface is
            // then caught at the first panel read.
            if (!reply.contains(QLatin1String("ERROR"))) break;
            // After three refusals the command goes out a fourth time, its reply used for nothing
            // but the drop check, and the reading gives up. The message waits until the link is
            // closed.
            if (sends == 3) {
                Send(QLatin1String(proto::kPanelLinkOpen), gPanelLinkTimeout);
                if (Dropped()) {
                    outcome_ = Outcome::Dropped;
                    return;
                }
                outcome_ = Outcome::LinkWontStop;
                linkWontStop = true;
                return;
            }
        }
        if (firstPanel > lastPanel) return;
        // Each panel's part of the progress bar: panels 1 to 4 give 25 each. The return above
        // keeps the divisor at 1 or more.
        const double share = 100.0 / (lastPanel - firstPanel + 1);

        for (int p = firstPanel; p <= lastPanel; ++p) {
            // This pointer is held across pauses that run the event loop, so gOnlinePanels must
            // not be resized while a reading is under way.
            OnlinePanel* panel = PanelAt(p);
            if (!panel) return;
            // Zeroed until the circuits are done, so a panel cut off halfway shows no circuit rows
            // instead of a partial list.
            panel->CircuitCount = 0;
            bool responding = true;

            // The panel read, up to three attempts.
            bool absent = false;
            bool withoutText = false;
            // Just refused replies come round again; each other case breaks or returns.
            for (int attempts = 0;;) {
                const QString reply = Send(PanelReadCommand(p), gPanelReadTimeout);
                if (Dropped()) {
                    outcome_ = Outcome::Dropped;
                    return;
                }
                // Tested ahead of NoPanelData: an error reply need not carry "DPR" and would
                // otherwise end the whole reading instead of marking one panel absent.
                if (reply.contains(QLatin1String("ERROR"))) {
                    panel->CodeRev = QStringLiteral("None");
                    absent = true;
                    break;
                }
                if (NoPanelData(reply)) {
                    endEarly(reply, p, 0);
                    return;
                }
                const std::optional<PanelReadReply> read = ParsePanelRead(reply, p);
                // A missing parse here means the tag was there but the head was short, not hex or
                // for another panel; it is treated like an accepted reply without text.
                if (!read || (StatusAccepted(read->status) && !read->hasText)) {
                    // The panel answered, but with nothing to show: the reading goes on with the next.
                    panel->CodeRev.clear();
                    panelsWithoutText_.push_back(p);
                    withoutText = true;
                    if (!Pause()) return;
                    break;
                }
                if (StatusAccepted(read->status)) {
                    panel->CodeRev = read->codeRev;
                    if (!Pause()) return;
                    break;
                }
                // The third refusal marks the panel as not responding, which skips its circuits
                // and leads to the message below.
                if (++attempts == 3) {
                    responding = false;
                    break;
                }
            }

            // The circuits, until four in a row carry no load type.
            if (!absent && !withoutText && responding) {
                // Only a circuit that was read changes the run: errors and unreadable replies
                // neither extend nor reset it.
                int emptyRun = 0;
                int count = kCircuitsPerPanel;
                for (int d = 1; d <= kCircuitsPerPanel && responding; ++d) {
                    bool next = false;
                    for (int attempts = 0; !next;) {
                        const QString reply = Send(CircuitReadCommand(p, d), gPanelDimmerTimeout);
                        if (Dropped()) {
                            outcome_ = Outcome::Dropped;
                            return;
                        }
                        // Circuit d sits at element d - 1. Each path that moves on to the next
                        // circuit, except a third refusal, overwrites this record, so old data
                        // does not linger.
                        OnlineDimmer& circuit = panel->Circuits[static_cast<size_t>(d - 1)];
                        if (reply.contains(QLatin1String("ERROR"))) {
                            circuit = OnlineDimmer{};
                            next = true;
                            break;
                        }
                        if (NoPanelData(reply)) {
                            endEarly(reply, p, d);
                            return;
                        }
                        const std::optional<CircuitReadReply> read = ParseCircuitRead(reply, p, d);
                        if (!read) {
                            // A reply without its fields: the circuit shows no load, the next is read.
                            circuit = OnlineDimmer{};
                            unreadableCircuits_.emplace_back(p, d);
                            if (!Pause()) return;
                            next = true;
                            break;
                        }
                        if (!StatusAccepted(read->status)) {
                            // A third refusal gives up on the whole panel, not just this circuit.
                            // Setting next ends the retry loop at the continue, and responding
                            // ends the circuit loop.
                            if (++attempts == 3) {
                                responding = false;
                                next = true;
                            }
                            continue;
                        }
                        circuit = DimmerFrom(read->loadType, read->zone);
                        emptyRun = circuit.LoadType == 0 ? emptyRun + 1 : 0;
                        if (!Pause()) return;
                        next = true;
                    }
                    // The four empty circuits stay in the count: with loads on 1 and 2 and none on
                    // 3 to 6, count is 6. Without such a run it stays 48.
                    if (responding && emptyRun == 4) {
                        count = d;
                        break;
                    }
                }
                // A panel that stopped answering midway keeps the count of 0 set at its start.
                if (responding) panel->CircuitCount = count;
            }

            if (!responding) {
                message(QStringLiteral("Panel ") + QString::number(p) + QStringLiteral(" is not responding."));
                // The message may stay open for a while, so the drop and stop checks are repeated
                // before anything more is sent.
                if (Dropped()) {
                    outcome_ = Outcome::Dropped;
                    return;
                }
                if (hooks_.stop && hooks_.stop()) {
                    outcome_ = Outcome::Stopped;
                    return;
                }
                if (p == lastPanel) return;
                // The panel link is opened again before the next panel is tried; after the last
                // panel this is not needed.
                Send(QLatin1String(proto::kPanelLinkOpen), gPanelLinkTimeout);
                if (Dropped()) {
                    outcome_ = Outcome::Dropped;
                    return;
                }
                // Skips the progress step, so one silent panel out of four leaves the bar at 75.
                continue;
            }
            // The cap absorbs rounding when the shares do not add up to exactly 100.
            percent = std::min(100.0, percent + share);
            SetPanelFlood("pnlStatus", 1, percent);
        }
    }();

    // The one way out: the panel link closed and programming mode left on a live link, whatever
    // ended the reading; the pointer and the status panel as they were.
    SetPanelFlood("pnlStatus", 0, 0.0);
    SetPanelText("pnlStatus", QString());
    // Nothing is sent if programming mode was never requested or the link is gone. The panel link
    // is closed before programming mode ends, the reverse of the opening order.
    if (spmSent && !Dropped()) {
        Send(QLatin1String(proto::kPanelLinkClose), -1.0f);
        if (!Dropped()) Send(QLatin1String(proto::kEndProgramming), -1.0f);
        // A drop during the closing commands replaces even Finished, which also suppresses the
        // messages below.
        if (Dropped()) outcome_ = Outcome::Dropped;
    }
    ui::SetMousePointer(ui::vbDefault);
    // The outcome is checked again because the closing commands may have turned it into Dropped.
    // Messages come after the pointer is restored, so the user does not answer them under an
    // hourglass.
    if (linkWontStop && outcome_ == Outcome::LinkWontStop) message(QStringLiteral("The link won't stop communicating."));
    // What could not be read is told once; a dropped link or a closing window has said enough.
    if (outcome_ == Outcome::Finished || outcome_ == Outcome::NoData) {
        const QString report = Report();
        if (!report.isEmpty()) message(report);
    }
    return outcome_;
}

// ---- Cells and bookmarks ------------------------------------------------------------------------

QVariant GetPanelCellValue(int rowCount, int row, int column) {
    if (row < 0 || row >= rowCount) return {};
    switch (column) {
    case 0: return row + 1;
    case 1:
    case 2: return {};
    case 3: {
        // Rows count from 0 and addresses from 1; a row beyond the store gives an empty text, not
        // null.
        const OnlinePanel* p = PanelAt(row + 1);
        return p ? p->CodeRev : QString();
    }
    default: return QString();
    }
}

QVariant GetDimmerCellValue(const QVariant& panelCell, int selectedPanel, int rowCount, int row, int column) {
    if (row < 0 || row >= rowCount || column < 0 || column > 9) return {};
    // Without a current panel the grid still has rows, so cells are empty text; null is kept for
    // positions outside the grid.
    if (panelCell.isNull() || panelCell.toString().isEmpty()) return QString();
    const OnlinePanel* p = PanelAt(selectedPanel);
    // rowCount may exceed the 48 stored circuits; this check keeps the index below within the
    // array.
    if (!p || row >= kCircuitsPerPanel) return QString();
    const OnlineDimmer& d = p->Circuits[static_cast<size_t>(row)];
    const QString none = QStringLiteral("---");
    switch (column) {
    case 0: return panelCell;
    case 1: return row + 1;
    case 2:
    case 3: return QString();
    // UnitID 0 comes from zone 0, so columns 4, 5 and 6 show "---" together, while 7 and 8 show
    // plain numbers.
    case 4: return d.UnitID == 0 ? none : UnitAddressList(d.UnitID);
    case 5: return d.UnitID == 0 ? none : QStringLiteral("A") + QString::number(d.UnitID);
    case 6: {
        if (d.Zone == 0) return none;
        // A zone beyond the eight addresses belongs to no located unit: it shows as read.
        const int within = ZoneWithinUnit(d.Zone);
        return within == 0 ? d.Zone : within;
    }
    case 7: return d.ZoneID;
    case 8: return d.LoadType;
    default: return QString();
    }
}

std::vector<LoadTypeItem> ReadLoadTypeList(const QString& catalogPath) {
    std::vector<LoadTypeItem> list;
    try {
        jet::Database catalog = ProjectWorkspace().OpenDatabase(catalogPath, false, true);
        jet::Recordset rs = catalog.OpenRecordset(QStringLiteral("SELECT * FROM CSLoadType ORDER BY DisplayOrder"), jet::dbOpenSnapshot);
        while (!rs.AtEOF()) {
            list.push_back({vb::NzInt(rs.Value(QStringLiteral("LoadTypeNumber"))),
                            QStringLiteral("  ") + vb::NzStr(rs.Value(QStringLiteral("CSDisplay"))) + QStringLiteral("      ") +
                                vb::NzStr(rs.Value(QStringLiteral("Abbrev")))});
            rs.MoveNext();
        }
        rs.Close();
        catalog.Close();
    } catch (const vb::Error&) {
        // Rows read before a failure are thrown away, so the caller gets the full list or none.
        // Errors of other types pass through.
        list.clear();
    }
    return list;
}

QString LoadTypeText(const std::vector<LoadTypeItem>& list, int number) {
    // The first entry with the number wins. With an empty list, as after a failed catalog read,
    // load type 3 shows as "3".
    for (const LoadTypeItem& item : list)
        if (item.number == number) return item.text;
    return QString::number(number);
}

}  // namespace online
