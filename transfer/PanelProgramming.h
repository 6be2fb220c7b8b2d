// Power-panel programming: the load type and zone of every dimmer circuit, sent over the interface
// device's panel link with presence tests, retries and the 100 ms panel pauses between commands.
#pragma once

#include "platform/jet/jet.h"
#include "transfer/RunLink.h"

#include <QList>
#include <QString>
#include <QStringList>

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

// A row's load-type command ("pdp p 3 d t") and zone command ("pdp p 4 d zh zl"); a value that does
// not fit its field throws proto::Unfit.
QString PanelLoadTypeCommand(const PanelRow& row);
QString PanelZoneCommand(const PanelRow& row);
// "Panel p, dimmer d": the item a row's values are named by.
QString PanelRowItem(const PanelRow& row);

// The values of the rows that do not fit their commands' fields, each named with its panel and dimmer
// (proto::Unfit's text); nothing sent.
QStringList UnfitPanelValues(const QList<PanelRow>& rows);

// The project's dimmer rows in panel and dimmer order.
QList<PanelRow> ReadPanelRows(jet::Database& db);

// The status field of a "DPR" reply to a command for panel `panel`; 0 for an empty reply or one
// too short to hold it.
int PanelReplyStatus(const QString& reply, int panel);

// Programs the rows. `status` shows the step's status text. Messages go through the link's door (link/LinkPrompts.h).
// False when a row held a value that does not fit its field (told; the panel link and programming mode
// left).
bool ProgramPowerPanels(RunLink& link, const QList<PanelRow>& rows, const std::function<void(const QString&)>& status = {});

}  // namespace transfer
