// The power panels of a read-back: panels 1 up to the highest address the user chose are asked for
// their circuits over the panel link ("pdp p 32", "pdp p 1 d") and written as Panels and Dimmers rows
// of the new project, each circuit with its load type and the zone it follows. Window-free: the link,
// the panel pause and the progress are callbacks.
#pragma once

#include "platform/jet/jet.h"

#include <QString>

#include <functional>
#include <optional>

// The highest panel address to read back (the Power Panel Address dialog sets it).
extern int gHighestPanelAddress;

namespace readback {

// The fields of a dimmer read's "DPR" record: status, dimmer, load type and the zone number
// (field 7 * 128 + field 8). nullopt when the record is missing or too short.
struct DimmerReply {
    int status = 0;
    int dimmer = 0;
    int loadType = 0;
    int zoneNumber = 0;
};
std::optional<DimmerReply> ParseDimmerReply(const QString& reply);
// "pdp p 32": the panel read (p in hex).
QString PanelReadCommand(int panel);
// The status of a panel read's "DPR" record (0 when there is none).
int PanelStatusOf(const QString& reply);

enum class PanelTimeout { Default, PanelLink, PanelRead };

struct PanelReadBack {
    int highest = 0;
    std::function<QString(const QString& command, PanelTimeout timeout)> send;
    std::function<void()> pause;          // the panel pause (100 ms, the event loop running)
    std::function<bool()> stopped;        // the run was cancelled or the link declared lost
    std::function<void(const QString&)> status;
    std::function<void()> panelDone;      // one panel written
};

// The panel link could not be opened (":scl" refused four times): nothing was read.
inline constexpr int kPanelLinkTries = 4;

// Reads the panels into `db`; false when the panel link could not be opened. Programming mode and
// the panel link are left on every way out.
bool ReadPowerPanels(jet::Database& db, const PanelReadBack& in);

}  // namespace readback
