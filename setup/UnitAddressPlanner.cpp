/*
 * Plans a unit's model change on an in-memory copy of the Units rows, then writes the plan.
 * PlanUnitModelChange tries its cases in a fixed order (same count, shrink, grow in place, free
 * block, shift, move down and shift) and stops at the first that fits, so the later cases rely on
 * the earlier ones having failed. ChangeUnitModel informs the user between planning and the
 * transaction. ApplyAddressPlan moves the references in the other tables in the planned order,
 * then pairs plan rows with table rows by position, so both must be read in ID order.
 */
#include "setup/UnitAddressPlanner.h"

#include "platform/vb.h"
#include "project/FieldRanges.h"
#include "project/ProjectGlobals.h"
#include "setup/UnitTables.h"

#include <algorithm>
#include <stdexcept>

namespace {

// The rows as the two cursors of the unit list see them: in the order they were read, each keeping
// where it came from.
struct Work {
    // Index order must equal address order, because the searches treat neighbouring rows as
    // consecutive addresses.
    std::vector<UnitRow> rows;
    std::vector<int> origin;  // origin[i]: the given row index of rows[i]
    UnitListKind kind;

    int Find(int id, int from = 0) const {
        for (int i = from; i < int(rows.size()); ++i)
            if (rows[size_t(i)].id == id) return i;
        return -1;
    }
    bool Free(int i) const { return i >= 0 && i < int(rows.size()) && rows[size_t(i)].type == 0; }

    // The talks-to part of MoveUnitID on the rows held here.
    void MoveTalks(int f, int t) {
        for (UnitRow& r : rows)
            if (r.talks[size_t(f)]) r.talks[size_t(t)] = true;
        // The row whose ID is f at this moment keeps its flag f, so the result depends on whether
        // the caller changed IDs before the call.
        for (UnitRow& r : rows)
            if (r.id != f) r.talks[size_t(f)] = false;
    }
    // Re-reading the list: rows in ID order again.
    void Requery() {
        // rows and origin are permuted together, so finish() can still put each row back where it
        // came from.
        std::vector<int> order(rows.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return rows[size_t(a)].id < rows[size_t(b)].id; });
        std::vector<UnitRow> r;
        std::vector<int> o;
        for (int i : order) {
            r.push_back(rows[size_t(i)]);
            o.push_back(origin[size_t(i)]);
        }
        rows = std::move(r);
        origin = std::move(o);
    }
};

QString AddressList(int first, int count) {
    QStringList parts;
    for (int i = 0; i < count; ++i) parts << QString::number(first + i);
    return parts.join(QLatin1Char(','));
}

void Release(UnitRow& r, bool ownFlagOnly) {
    r.type = 0;
    r.available = true;
    r.address = QString::number(r.id);
    if (ownFlagOnly) {
        for (int n = 1; n <= 8; ++n) r.talks[size_t(n)] = n == r.id;
    }
}

void Renumber(Work& w, AddressPlan& plan, int f, int t) {
    w.MoveTalks(f, t);
    plan.renumberings.push_back({f, t});
}

void Flag(AddressPlan& plan, int id) {
    if (std::find(plan.flagged.begin(), plan.flagged.end(), id) == plan.flagged.end()) plan.flagged.push_back(id);
}

}  // namespace

AddressPlan PlanUnitModelChange(const std::vector<UnitRow>& given, int unitId, int newType, UnitListKind kind) {
    AddressPlan plan;
    Work w{given, {}, kind};
    for (size_t i = 0; i < given.size(); ++i) w.origin.push_back(int(i));
    const bool prog = kind == UnitListKind::Programmable;

    int u = unitId;
    int ui = w.Find(u);
    if (ui < 0) throw std::invalid_argument("no such unit row");
    const int oldType = w.rows[size_t(ui)].type;
    plan.flagged.push_back(u);
    plan.unitId = u;
    // The grid already holds the new model: the unit's row is never a free one for the searches.
    w.rows[size_t(ui)].type = newType;

    auto finish = [&] {
        // Hand the rows back in the order they were given.
        plan.rows.assign(given.size(), UnitRow());
        for (size_t i = 0; i < w.rows.size(); ++i) plan.rows[size_t(w.origin[i])] = w.rows[i];
        return plan;
    };

    int oldCount = UnitAddressCount(oldType);
    const int newCount = UnitAddressCount(newType);
    // Zone counts are compared here, not address counts. A free address (type 0) counts as no
    // zones, so giving it an 8-zone model ends here with only the type changed.
    if (ZoneCount(std::max(oldType, 0)) <= 8 && ZoneCount(std::max(newType, 0)) <= 8) {
        plan.kind = AddressCase::SameCount;
        return finish();
    }

    if (newCount < oldCount) {
        plan.kind = AddressCase::Shrink;
        UnitRow& unit = w.rows[size_t(ui)];
        unit.address = QString::number(u);
        for (int i = u + 1; i <= u + newCount - 1; ++i) unit.address += QStringLiteral(", ") + QString::number(i);
        // A unit at address 3 going from 24 zones to 8 keeps address 3 and releases rows 4 and 5.
        for (int i = u + newCount; i <= u + oldCount - 1; ++i) {
            const int k = w.Find(i);
            if (k < 0) continue;
            UnitRow& r = w.rows[size_t(k)];
            const bool own = r.talks[size_t(i)];
            Release(r, false);
            for (int n = 1; n <= 8; ++n) r.talks[size_t(n)] = false;
            r.talks[size_t(i)] = own;
        }
        return finish();
    }

    // Grow in place.
    {
        // With equal counts the loops below run zero times and only the new model enters the plan.
        // A 16-zone unit at 3 that goes to 24 zones needs row 5 free.
        const int last = w.Find(u + oldCount - 1);
        bool ok = last >= 0;
        for (int k = 1; ok && k <= newCount - oldCount; ++k) ok = w.Free(last + k);
        if (ok) {
            plan.kind = AddressCase::GrowInPlace;
            for (int k = 1; k <= newCount - oldCount; ++k) {
                UnitRow& r = w.rows[size_t(last + k)];
                r.type = -1;
                r.available = false;
                w.rows[size_t(ui)].address += QLatin1Char(',') + QString::number(r.id);
            }
            return finish();
        }
    }

    // The first run of enough free addresses.
    int block = -1;
    // The unit's own addresses have a nonzero type and do not count, so going from one address to
    // two needs two neighbouring free rows elsewhere.
    for (int i = 0; i + newCount <= int(w.rows.size()) && block < 0; ++i) {
        bool ok = true;
        for (int k = 0; k < newCount && ok; ++k) ok = w.Free(i + k);
        if (ok) block = i;
    }
    if (block >= 0) {
        plan.kind = AddressCase::MoveToBlock;
        const int s = w.rows[size_t(block)].id;
        plan.message = QStringLiteral("%1 consecutive addresses have been located beginning at address %2.").arg(newCount).arg(s);
        const UnitRow unit = w.rows[size_t(ui)];
        UnitRow& first = w.rows[size_t(block)];
        first.type = newType;
        first.name = unit.name;
        for (int n = 1; n <= 8; ++n)
            first.talks[size_t(n)] = prog ? (n == s ? true : n == u ? false : unit.talks[size_t(n)]) : unit.talks[size_t(n)];
        first.available = true;
        Flag(plan, s);
        // Called while the old row still has ID u, so MoveTalks leaves that row its flag u.
        Renumber(w, plan, u, s);
        QString list = first.address;
        for (int k = 1; k < newCount; ++k) {
            UnitRow& r = w.rows[size_t(block + k)];
            r.type = -1;
            r.available = false;
            list += QLatin1Char(',') + QString::number(r.id);
        }
        w.rows[size_t(block)].address = list;
        int k = w.Find(u);
        for (int i = u; i <= u + oldCount - 1 && k >= 0 && k < int(w.rows.size()); ++i, ++k) {
            UnitRow& r = w.rows[size_t(k)];
            r.type = 0;
            r.available = true;
            r.address = QString::number(i);
            if (prog)
                for (int n = 1; n <= 8; ++n) r.talks[size_t(n)] = n == r.id;
        }
        plan.unitId = s;
        return finish();
    }

    // Counting the free addresses after the unit, then in the whole list.
    auto countAfter = [&](int& completing) {
        // Addresses the unit already holds count, so going from one to two needs one free row
        // anywhere after it. completing is the index of the free row that reaches newCount.
        int count = oldCount;
        completing = -1;
        for (int i = w.Find(u) + 1; i < int(w.rows.size()) && count < newCount; ++i) {
            if (w.Free(i)) {
                ++count;
                if (count >= newCount) completing = i;
            }
        }
        return count >= newCount;
    };
    int completing = -1;
    bool movedDown = false;
    if (!countAfter(completing)) {
        int total = oldCount;
        for (int i = 0; i < int(w.rows.size()); ++i)
            if (w.Free(i)) ++total;
        if (total < newCount) {
            plan.kind = AddressCase::Refuse;
            plan.message = QStringLiteral("You do not have %1 addresses available in your system which are required to add QTV-%2.")
                               .arg(newCount)
                               .arg(newType);
            // Puts the old model back, so a refused plan holds the rows as they were given.
            w.rows[size_t(ui)].type = oldType;
            return finish();
        }
        // Move down: the unit and the lowest free address change places.
        movedDown = true;
        const int old = u;
        // Too few free rows lie after the unit but enough in the whole list, so the lowest free
        // row lies before it.
        int fi = -1;
        for (int i = 0; i < int(w.rows.size()) && fi < 0; ++i)
            if (w.Free(i)) fi = i;
        const int f = w.rows[size_t(fi)].id;
        UnitRow& unit = w.rows[size_t(w.Find(old))];
        unit.id = f;
        unit.address = QString::number(f);
        for (int i = 1; i <= oldCount - 1; ++i) {
            const int k = w.Find(old + i);
            if (k < 0) continue;
            UnitRow& r = w.rows[size_t(k)];
            r.address = QString::number(old + i);
            r.type = 0;
            r.available = true;
        }
        u = f;
        // Taken by index, because the unit's row carries ID f as well until this row takes the old
        // address.
        UnitRow& freeRow = w.rows[size_t(fi)];
        if (prog) freeRow.talks[size_t(f)] = false;
        freeRow.id = old;
        freeRow.address = QString::number(old);
        Renumber(w, plan, old, f);
        // After this sort ui and fi no longer point at their rows; the unit is found by its
        // address u from here on.
        w.Requery();
        oldCount = 1;
        // f was the lowest free address and the unit's old addresses are free now, so all free
        // rows lie after the unit. With a row for each address the count therefore reaches
        // newCount.
        if (!countAfter(completing)) throw std::logic_error("no free addresses after the moved unit");
    }

    plan.kind = movedDown ? AddressCase::MoveDownShift : AddressCase::Shift;
    plan.message = QStringLiteral("%1 consecutive addresses are needed to add this model to your system. "
                                  "Available addresses have been located and units will be shifted.")
                       .arg(newCount);
    int shifted = 0;
    const int last = u + oldCount - 1;
    // Runs from the highest row down. When a one-address unit at 1 needs two, with 2 and 3 taken
    // and 4 free, row 4 is parked as 9, row 3 becomes 4, row 2 becomes 3, and the parked row then
    // becomes 2.
    for (int i = completing; i >= 0 && w.rows[size_t(i)].id > last; --i) {
        UnitRow& r = w.rows[size_t(i)];
        if (r.type == 0) {
            ++shifted;
            // Cleared before the ID changes, because talks has no element 9. That number lies
            // outside the addresses 1 to 8, so a parked row cannot clash with a unit while the
            // others move.
            if (prog) r.talks[size_t(r.id)] = false;
            r.id = 9;
            continue;
        }
        // Each row moves up by the number of free rows passed so far, so a unit and its further
        // addresses stay together.
        r.id += shifted;
        if (r.type > 0) {
            r.address = AddressList(r.id, UnitAddressCount(r.type));
            if (prog) r.talks[size_t(r.id)] = true;
            Flag(plan, r.id);
            // Higher addresses are renumbered first, so a target that held a unit has been vacated
            // before the references arrive.
            Renumber(w, plan, r.id - shifted, r.id);
        } else {
            r.address = QString::number(r.id);
        }
    }
    Flag(plan, u);
    const int unitRow = w.Find(u);
    for (int j = 1; j <= shifted; ++j) {
        const int k = w.Find(9);
        UnitRow& r = w.rows[size_t(k)];
        r.id = last + j;
        r.address = QString::number(last + j);
        r.type = -1;
        r.available = false;
        w.rows[size_t(unitRow)].address += QLatin1Char(',') + QString::number(last + j);
    }
    plan.unitId = u;
    return finish();
}

void ApplyAddressPlan(jet::Database db, const AddressPlan& plan) {
    // MoveUnitReferences is used rather than MoveUnitID, because the plan's rows already hold the
    // moved talks-to flags and are written below.
    for (const auto& [from, to] : plan.renumberings) MoveUnitReferences(db, from, to);
    jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Units ORDER BY ID"), jet::dbOpenDynaset);
    // Rows are found again by bookmark because their IDs can change while the loop writes.
    std::vector<jet::Bookmark> marks;
    while (!rs.AtEOF()) {
        marks.push_back(rs.GetBookmark());
        rs.MoveNext();
    }
    // Thrown after the references were moved, so the caller's transaction has to undo them.
    if (marks.size() != plan.rows.size()) throw jet::Error(jet::errReservedError, QStringLiteral("The unit rows changed meanwhile."));
    for (size_t i = 0; i < marks.size(); ++i) {
        const UnitRow& r = plan.rows[i];
        rs.SetBookmark(marks[i]);
        rs.Edit();
        rs.SetValue(QStringLiteral("ID"), r.id);
        rs.SetValue(QStringLiteral("Type"), r.type);
        // The zone count the unit grid shows goes with the model, as the wizard, the read-back and
        // the import write it.
        if (r.type > 0) rs.SetValue(QStringLiteral("Zones"), fields::ModelZones(r.type));
        rs.SetValue(QStringLiteral("Name"), r.name);
        rs.SetValue(QStringLiteral("Address"), r.address);
        rs.SetValue(QStringLiteral("Available"), r.available ? -1 : 0);
        for (int n = 1; n <= 8; ++n) rs.SetValue(QStringLiteral("ID%1").arg(n), r.talks[size_t(n)] ? -1 : 0);
        rs.Update();
    }
    rs.Close();
}

AddressPlan ChangeUnitModel(jet::Database db, int unitId, int newType, UnitListKind kind, bool* changed,
                            const std::function<void(const QString&)>& inform) {
    const std::vector<UnitRow> rows = ReadUnitRows(db);
    AddressPlan plan = PlanUnitModelChange(rows, unitId, newType, kind);
    if (!plan.message.isEmpty() && inform) inform(plan.message);
    {
        WorkspaceTransaction trans;
        ApplyAddressPlan(db, plan);
        trans.Commit();
    }
    // Reached only after the commit, so a write that throws leaves the flags as they were. A null
    // pointer skips them.
    if (changed)
        for (int id : plan.flagged)
            if (id >= 1 && id <= 8) changed[id - 1] = true;
    return plan;
}

bool ToggleTalksTo(jet::Database db, int row, int n) {
    // The range check also keeps the column name built below within ID1 to ID8.
    if (row == n || row < 1 || row > 8 || n < 1 || n > 8) return false;
    const QString field = QStringLiteral("ID%1").arg(n);
    // A null flag reads as 0 and is therefore switched on.
    const bool on = vb::NzInt(db.Lookup(QStringLiteral("SELECT %1 FROM Units WHERE ID = %2").arg(field).arg(row))) != 0;
    db.Execute(QStringLiteral("UPDATE Units SET %1 = %2 WHERE ID = %3").arg(field).arg(on ? 0 : -1).arg(row));
    return true;
}
