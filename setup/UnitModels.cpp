/*
 * Turns model numbers, grid cell values and catalog rows into what the unit lists need.
 * LoadModelList reads the catalog and passes it through OrderModelList; ReadUnitRows supplies the
 * rows that ComputeUnitGridLayout turns into captions, widths and covers. Nulls become 0 or empty
 * text while reading, so the calculations work on plain values.
 */
#include "setup/UnitModels.h"

#include "platform/vb.h"
#include "project/FieldRanges.h"

#include <algorithm>
#include <limits>

int UnitAddressCount(int type) { return fields::ModelAddresses(type); }

int OwnCellCoverWidth(int addressCount) {
    // 350 over one 500-wide column; each further address adds a column of 500.
    if (addressCount < 1) addressCount = 1;
    return 350 + 500 * (addressCount - 1);
}

int CellNumber(const QVariant& value) {
    if (vb::IsNull(value)) return 0;
    bool ok = false;
    const double d = value.toString().trimmed().toDouble(&ok);
    if (!ok) return 0;
    // Half is added away from zero before the cast cuts the fraction off: 2.5 becomes 3 and -2.5
    // becomes -3.
    const double rounded = d < 0 ? d - 0.5 : d + 0.5;
    // The test is a negated range so that NaN, which fails both comparisons, also gives 0. It must
    // come before the cast, which is undefined for values an int cannot hold.
    if (!(rounded > double(std::numeric_limits<int>::min()) - 1.0 && rounded < double(std::numeric_limits<int>::max()) + 1.0))
        return 0;
    return static_cast<int>(rounded);
}

std::vector<ModelEntry> OrderModelList(const std::vector<ModelEntry>& byId) {
    std::vector<ModelEntry> list;
    // Two passes keep the incoming ID order within both groups.
    for (const ModelEntry& m : byId)
        if (m.family != 2) list.push_back(m);
    for (const ModelEntry& m : byId)
        if (m.family == 2) list.push_back(m);
    return list;
}

std::vector<ModelEntry> LoadModelList(jet::Database db) {
    std::vector<ModelEntry> rows;
    jet::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT * FROM Korvans WHERE ID <> -1 AND (ProjectType = 1 OR ProjectType = 2 OR ProjectType = 0) "
                       "ORDER BY ID"),
        jet::dbOpenSnapshot);
    while (!rs.AtEOF()) {
        rows.push_back({vb::NzInt(rs.Value(QStringLiteral("ID"))), vb::NzStr(rs.Value(QStringLiteral("Catalog"))),
                        vb::NzInt(rs.Value(QStringLiteral("Family")))});
        rs.MoveNext();
    }
    rs.Close();
    return OrderModelList(rows);
}

std::vector<UnitRow> ReadUnitRows(jet::Database db) {
    std::vector<UnitRow> rows;
    jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Units ORDER BY ID"), jet::dbOpenSnapshot);
    while (!rs.AtEOF()) {
        UnitRow r;
        r.id = vb::NzInt(rs.Value(QStringLiteral("ID")));
        r.type = vb::NzInt(rs.Value(QStringLiteral("Type")));
        r.name = vb::NzStr(rs.Value(QStringLiteral("Name")));
        r.address = vb::NzStr(rs.Value(QStringLiteral("Address")));
        r.available = vb::NzInt(rs.Value(QStringLiteral("Available"))) != 0;
        for (int n = 1; n <= 8; ++n) r.talks[size_t(n)] = vb::NzInt(rs.Value(QStringLiteral("ID%1").arg(n))) != 0;
        rows.push_back(r);
        rs.MoveNext();
    }
    rs.Close();
    return rows;
}

UnitGridLayout ComputeUnitGridLayout(const std::vector<UnitRow>& rows) {
    UnitGridLayout l;
    // Defaults for addresses that have no row.
    for (int n = 1; n <= 8; ++n) {
        l.caption[size_t(n)] = QStringLiteral("A%1").arg(n);
        l.columnWidth[size_t(n)] = 500;
        l.ownCellWidth[size_t(n)] = OwnCellCoverWidth(1);
    }
    for (const UnitRow& r : rows) {
        if (r.id < 1 || r.id > 8) continue;
        const size_t n = size_t(r.id);
        if (r.type == -1) {
            l.rowCovered[n] = true;
            l.talksCovered[n] = true;
            // The unit in front already has this column's 500 in its own width: a two-address unit
            // at 3 gets 1000 and a cover of 850, and column 4 gets 0.
            l.columnWidth[n] = 0;
            continue;
        }
        const int count = UnitAddressCount(r.type);
        l.caption[n] = QStringLiteral("A") + (r.address.isEmpty() ? QString::number(r.id) : r.address);
        l.columnWidth[n] = 500 * count;
        l.ownCellWidth[n] = OwnCellCoverWidth(count);
        l.talksCovered[n] = r.type > 0 && ModelHundredsDigit(r.type) == 1;
    }
    return l;
}
