// Power-panel programming: the load type and zone of every dimmer circuit, sent over the interface
// device's panel link with presence tests, retries and the 100 ms panel pauses between commands.
#pragma once

#include "platform/jet/jet.h"
#include "transfer/RunLink.h"

#include <QList>
#include <QString>

#include <functional>

namespace transfer {

struct PanelRow {
    int panel = 0;
    int dimmer = 0;
    int loadType = 0;  // 0: no load type is sent
    int zoneNumber = 0;  // PanelZoneNumber; 0 when the circuit follows no zone
};

// (unit - 1) * 8 + zone; 0 when the circuit follows no zone.
int PanelZoneNumber(const QVariant& unitId, const QVariant& zone);

// The project's dimmer rows in panel and dimmer order.
QList<PanelRow> ReadPanelRows(jet::Database& db);

// The status field of a "DPR" reply to a command for panel `panel`; 0 for an empty reply or one
// too short to hold it.
int PanelReplyStatus(const QString& reply, int panel);

// The panel pause of the Parts, in milliseconds.
inline constexpr int kPanelPauseMs = 100;

// Programs the rows. `status` shows the step's status text. Messages go through the link's door (link/LinkPrompts.h).
void ProgramPowerPanels(RunLink& link, const QList<PanelRow>& rows, const std::function<void(const QString&)>& status = {});

}  // namespace transfer
