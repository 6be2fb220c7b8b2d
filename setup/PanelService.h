// Power panels and their dimmer circuits, without a window. Every function works on an open project
// database; the ones that change the project clear gSaved. Numbers go into the statements as numbers
// and names as bound parameters.
#pragma once

#include "platform/jet/jet.h"
#include "project/FieldRanges.h"

#include <QString>
#include <QStringList>
#include <functional>

// The counts the "Number of Circuits" list offers.
const QStringList& CircuitCountChoices();

// The highest address a panel can have (the address field's range).
constexpr int kMaxPanelAddress = fields::kPanelAddress.span.most;
// The address a new panel takes: one more than the highest address of all Panels rows, 1 when none.
// When the highest address is the last one, the lowest address not in use; 0 when every address is.
int NextPanelAddress(jet::Database db);
// What the user is told when no address is left for a new panel.
QString NoPanelAddressText();
// The name a new panel gets, and an emptied name becomes: "PANEL " and the address.
QString NewPanelName(int address);
// Appends panel `address` ("PANEL n", 3 circuits) with its circuit rows 1 to 3.
void AddPanel(jet::Database db, int address);
// Appends circuit rows from..to of a panel with the values of a new circuit.
void AppendCircuits(jet::Database db, int panel, int from, int to);
// Panels with circuits.
int PanelsWithCircuits(jet::Database db);

enum class FirstPanelOutcome { HadPanels, Added, Declined, StillNone };
// Before the panel window opens: when no panel has circuits, asks (through `ask`, true = Yes) whether
// to add one; Yes adds panel 1 only when Panels is empty.
FirstPanelOutcome EnsureFirstPanel(jet::Database db, const std::function<bool()>& ask);

enum class CountChange { Unchanged, Changed, Declined };
// Sets the circuit count of the panel at `address` to n, leaving exactly circuits 1..n. When circuits
// above n are assigned to a zone, `confirm` is asked first (false keeps everything). One transaction.
CountChange ChangeCircuitCount(jet::Database db, int address, int n, const std::function<bool()>& confirm);
// The stored circuit count of a panel (0 when there is no such panel).
int PanelCircuitCount(jet::Database db, int address);

// Deletes a panel and its circuits (one transaction).
void DeletePanelAndCircuits(jet::Database db, int address);

// The lowest-numbered zone of a unit as its Zones.ID, 0 when the unit has none.
int FirstZoneOfUnit(jet::Database db, int unitId);
// Gives a circuit a unit and that unit's first zone (zone 0 when it has none or unit is 0). Returns
// whether the unit has zones.
bool AssignCircuitUnit(jet::Database db, int panel, int dimmer, int unitId);
// Gives a circuit a zone (a Zones.ID).
void AssignCircuitZone(jet::Database db, int panel, int dimmer, int zoneId);

// The data fields of the circuit grid's columns 0..8.
const QStringList& DimmerGridFields();
// " ORDER BY " and the fields of columns first..last joined by ","; "" for a range outside the grid.
QString DimmerSortClause(int firstColumn, int lastColumn);
// The circuit query of a panel with a sort clause.
QString DimmerQuery(int panel, const QString& sortClause);
