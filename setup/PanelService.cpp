/*
 * Keeps the panels and their circuits in the project database and builds the queries that list
 * circuits. A row of Dimmers belongs to a panel through its Panel field, which holds the panel's
 * Address, and a panel's CircuitCount is meant to match its rows numbered 1 to that count.
 * Operations that touch both tables run in one transaction, and gSaved is set to False once the
 * change is made. AddPanel and AppendCircuits do neither themselves, so their caller must, as
 * EnsureFirstPanel does.
 */
#include "setup/PanelService.h"

#include "platform/vb.h"
#include "project/ProjectGlobals.h"

#include <algorithm>
#include <vector>

const QStringList& CircuitCountChoices() {
    // Built once and shared by reference. The smallest choice, 3, is also the count AddPanel gives
    // a new panel.
    static const QStringList c = {QStringLiteral("3"),  QStringLiteral("4"),  QStringLiteral("8"),  QStringLiteral("12"),
                                  QStringLiteral("16"), QStringLiteral("20"), QStringLiteral("24"), QStringLiteral("28"),
                                  QStringLiteral("32"), QStringLiteral("36"), QStringLiteral("40"), QStringLiteral("44"),
                                  QStringLiteral("48")};
    return c;
}

// Returns 0 when every address is taken, so check for that before calling AddPanel.
int NextPanelAddress(jet::Database db) {
    const int highest = vb::NzInt(db.Lookup(QStringLiteral("SELECT Max(Address) FROM Panels")));
    // Gaps are left alone while there is room at the top: with 1, 2 and 5 in use the result is 6,
    // not 3.
    if (highest < kMaxPanelAddress) return std::max(highest, 0) + 1;
    // No address above the last one: circuits find their panel by address, so take one not in use.
    std::vector<bool> used(size_t(kMaxPanelAddress) + 1, false);
    jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT Address FROM Panels"), jet::dbOpenSnapshot);
    for (; !rs.AtEOF(); rs.MoveNext()) {
        const int a = vb::NzInt(rs.Value(QStringLiteral("Address")));
        // Addresses outside the range are skipped, as they would index past the vector.
        if (a >= 1 && a <= kMaxPanelAddress) used[size_t(a)] = true;
    }
    rs.Close();
    for (int a = 1; a <= kMaxPanelAddress; ++a)
        if (!used[size_t(a)]) return a;
    return 0;
}

QString NoPanelAddressText() {
    return QStringLiteral("No panel can be added: every panel address from 1 to %1 is in use.").arg(kMaxPanelAddress);
}

QString NewPanelName(int address) { return QStringLiteral("PANEL %1").arg(address); }

// Both ends are included, and from greater than to adds nothing. New circuits start with unit 0
// and zone 0, meaning unassigned.
void AppendCircuits(jet::Database db, int panel, int from, int to) {
    for (int k = from; k <= to; ++k)
        db.Execute(QStringLiteral("INSERT INTO Dimmers (Panel, Dimmer, CircuitNumber, CircuitName, LoadType, UnitID, ZoneID) "
                                  "VALUES (?, ?, ?, ?, 1, 0, 0)"),
                   jet::Params{panel, k, QString(""), QString("")});
}

void AddPanel(jet::Database db, int address) {
    // The CircuitCount of 3 written here must agree with the range passed to AppendCircuits below.
    db.Execute(QStringLiteral("INSERT INTO Panels (ID, Address, PanelName, CircuitCount) VALUES (?, ?, ?, 3)"),
               jet::Params{address, address, NewPanelName(address)});
    AppendCircuits(db, address, 1, 3);
}

int PanelsWithCircuits(jet::Database db) {
    return vb::NzInt(db.Lookup(QStringLiteral("SELECT Count(*) FROM Panels WHERE CircuitCount > 0")));
}

// The question is put only when no panel has circuits; a missing callback counts as a no.
FirstPanelOutcome EnsureFirstPanel(jet::Database db, const std::function<bool()>& ask) {
    if (PanelsWithCircuits(db) > 0) return FirstPanelOutcome::HadPanels;
    if (!ask || !ask()) return FirstPanelOutcome::Declined;
    // Panels that exist but have no circuits end in StillNone even after a yes, because a panel is
    // added only to an empty table.
    if (vb::NzInt(db.Lookup(QStringLiteral("SELECT Count(*) FROM Panels"))) == 0) {
        WorkspaceTransaction trans;
        AddPanel(db, 1);
        trans.Commit();
        gSaved = vb::False;
        return FirstPanelOutcome::Added;
    }
    return FirstPanelOutcome::StillNone;
}

int PanelCircuitCount(jet::Database db, int address) {
    return vb::NzInt(db.Lookup(QStringLiteral("SELECT CircuitCount FROM Panels WHERE Address = %1").arg(address)));
}

CountChange ChangeCircuitCount(jet::Database db, int address, int n, const std::function<bool()>& confirm) {
    const int s = PanelCircuitCount(db, address);
    if (n == s) return CountChange::Unchanged;
    if (n < s) {
        // Only circuits about to be dropped that have a zone need confirming: going from 8 to 4
        // looks at circuits 5 to 8.
        const int assigned = vb::NzInt(db.Lookup(
            QStringLiteral("SELECT Count(*) FROM Dimmers WHERE Panel = %1 AND Dimmer > %2 AND ZoneID <> 0").arg(address).arg(n)));
        if (assigned > 0 && (!confirm || !confirm())) return CountChange::Declined;
    }
    WorkspaceTransaction trans;
    db.Execute(QStringLiteral("UPDATE Panels SET CircuitCount = %1 WHERE Address = %2").arg(n).arg(address));
    db.Execute(QStringLiteral("DELETE * FROM Dimmers WHERE Panel = %1 AND Dimmer > %2").arg(address).arg(n));
    // Starts at 1 rather than at the old count, so missing numbers are filled in too, while
    // existing circuits keep their names and assignments.
    for (int k = 1; k <= n; ++k) {
        if (vb::NzInt(db.Lookup(QStringLiteral("SELECT Count(*) FROM Dimmers WHERE Panel = %1 AND Dimmer = %2").arg(address).arg(k))) == 0)
            AppendCircuits(db, address, k, k);
    }
    trans.Commit();
    gSaved = vb::False;
    return CountChange::Changed;
}

void DeletePanelAndCircuits(jet::Database db, int address) {
    WorkspaceTransaction trans;
    // Circuits left behind would attach themselves to a later panel given the same address.
    db.Execute(QStringLiteral("DELETE * FROM Dimmers WHERE Panel = %1").arg(address));
    db.Execute(QStringLiteral("DELETE * FROM Panels WHERE Address = %1").arg(address));
    trans.Commit();
    gSaved = vb::False;
}

int FirstZoneOfUnit(jet::Database db, int unitId) {
    if (unitId <= 0) return 0;
    // Yields the zone's ID, not its number: the lowest Zone value decides which one is first.
    return vb::NzInt(db.Lookup(QStringLiteral("SELECT ID FROM Zones WHERE UnitID = %1 ORDER BY Zone").arg(unitId)));
}

// False means no zone was found, not that nothing was written: the unit is stored anyway with zone
// 0. Unit 0 therefore clears both fields.
bool AssignCircuitUnit(jet::Database db, int panel, int dimmer, int unitId) {
    const int zone = FirstZoneOfUnit(db, unitId);
    db.Execute(QStringLiteral("UPDATE Dimmers SET UnitID = %1, ZoneID = %2 WHERE Panel = %3 AND Dimmer = %4")
                   .arg(unitId)
                   .arg(zone)
                   .arg(panel)
                   .arg(dimmer));
    gSaved = vb::False;
    return zone != 0;
}

void AssignCircuitZone(jet::Database db, int panel, int dimmer, int zoneId) {
    db.Execute(QStringLiteral("UPDATE Dimmers SET ZoneID = %1 WHERE Panel = %2 AND Dimmer = %3").arg(zoneId).arg(panel).arg(dimmer));
    gSaved = vb::False;
}

const QStringList& DimmerGridFields() {
    // Positions matter, since DimmerSortClause takes indexes into this list; removing the repeated
    // UnitID or ZoneID would shift the fields after it.
    static const QStringList f = {QStringLiteral("Panel"),    QStringLiteral("Dimmer"), QStringLiteral("CircuitNumber"),
                                  QStringLiteral("CircuitName"), QStringLiteral("UnitID"), QStringLiteral("UnitID"),
                                  QStringLiteral("ZoneID"),   QStringLiteral("ZoneID"), QStringLiteral("LoadType")};
    return f;
}

QString DimmerSortClause(int first, int last) {
    const QStringList& f = DimmerGridFields();
    if (first < 0 || last < first || last >= f.size()) return QString();
    // Fields first to last, both included: 1 and 2 give " ORDER BY Dimmer,CircuitNumber". The
    // leading space lets DimmerQuery append it directly.
    return QStringLiteral(" ORDER BY ") + f.mid(first, last - first + 1).join(QLatin1Char(','));
}

QString DimmerQuery(int panel, const QString& sortClause) {
    return QStringLiteral("SELECT * FROM Dimmers WHERE Panel = %1").arg(panel) + sortClause;
}
