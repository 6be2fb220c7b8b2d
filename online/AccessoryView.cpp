/*
 * Turns accessory records, unit records and catalog rows into the values, texts and column layouts
 * that grids show. Load copies the catalog into memory, and later lookups search those copies
 * without touching the database. Details cells, unit columns and both value lists read the global
 * tables at the moment of the call, while the button functions work on the record the caller
 * passes in. Numbers and texts are kept apart: a cell yields a number, and a ValueList or
 * ButtonText turns it into words, so the numbering on both sides has to match.
 */
#include "online/AccessoryView.h"

#include "link/Devices.h"
#include "online/UnitAddress.h"
#include "platform/jet/jet.h"
#include "platform/vb.h"
#include "project/ProjectGlobals.h"

#include <cmath>

namespace online {

namespace {

constexpr int kDataCount = 32;

// Data(k) of a record, 0 outside 0..31.
int DataAt(const LocatedAccessory& rec, int k) {
    // Callers pass computed indexes such as k + 1 or 2 * row + 1. A 0 is harmless to them: it has
    // no bit set and fails the n >= 1 test of a pair.
    if (k < 0 || k >= kDataCount) return 0;
    return rec.Data[static_cast<size_t>(k)];
}


QString TextOf(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// The table name is pasted into the statement, so pass only fixed names. Both model tables need a
// RemotesOrder column, because the same ORDER BY serves both.
std::vector<CatalogModel> ReadModels(jet::Database& db, const QString& table) {
    std::vector<CatalogModel> out;
    jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY RemotesOrder"),
                                         jet::dbOpenSnapshot);
    for (; !rs.AtEOF(); rs.MoveNext()) {
        CatalogModel m;
        m.id = rs.Value(QStringLiteral("ID")).toInt();
        m.catalog = TextOf(rs.Value(QStringLiteral("Catalog")));
        m.description = TextOf(rs.Value(QStringLiteral("Description")));
        m.picture = rs.Value(QStringLiteral("Picture")).toInt();
        m.captionDisplay = TextOf(rs.Value(QStringLiteral("CaptionDisplay")));
        out.push_back(m);
    }
    rs.Close();
    return out;
}

// The result points into the vector, so it is valid only until the vector changes, for instance
// through another Load. With duplicate identifiers the first row in list order wins.
const CatalogModel* FindModel(const std::vector<CatalogModel>& models, int id) {
    for (const CatalogModel& m : models)
        if (m.id == id) return &m;
    return nullptr;
}

}  // namespace

// ---- Value lists -------------------------------------------------------------------------------

bool ValueList::Has(int value) const {
    for (const auto& e : entries_)
        if (e.first == value) return true;
    return false;
}

// Text that is no number passes through unchanged, while numeric text is looked up like a number:
// "12" finds the entry for 12.
QString ValueList::Translate(const QVariant& value) const {
    if (value.isNull() || !value.isValid()) return QString();
    bool ok = false;
    const int v = value.toInt(&ok);
    if (!ok) return value.toString();
    for (const auto& e : entries_)
        if (e.first == v) return e.second;
    return QString::number(v);
}

// ---- The catalog -------------------------------------------------------------------------------

void AccessoryCatalog::Load(const QString& path) {
    jet::Database db = ProjectWorkspace().OpenDatabase(path, false, true);
    // The recordsets and the database must be closed on the error path too, and the caller still
    // gets the original error. The members are filled one after another, so after a throw the
    // catalog must not be taken as complete.
    try {
        remotes = ReadModels(db, QStringLiteral("Remotes"));
        interfaces = ReadModels(db, QStringLiteral("Interfaces"));
        functions.clear();
        jet::Recordset f = db.OpenRecordset(QStringLiteral("Functions"), jet::dbOpenSnapshot);
        for (; !f.AtEOF(); f.MoveNext()) {
            CatalogFunction fn;
            fn.id = f.Value(QStringLiteral("ID")).toInt();
            fn.name = TextOf(f.Value(QStringLiteral("Function")));
            fn.buttsToDefine = f.Value(QStringLiteral("ButtsToDefine")).toInt();
            functions.push_back(fn);
        }
        f.Close();
        groupDisplay.clear();
        jet::Recordset g = db.OpenRecordset(QStringLiteral("BtnGroupDisplay"), jet::dbOpenSnapshot);
        for (; !g.AtEOF(); g.MoveNext()) {
            const std::pair<int, int> key{g.Value(QStringLiteral("FunctionID")).toInt(), g.Value(QStringLiteral("GroupNum")).toInt()};
            groupDisplay.emplace(key, TextOf(g.Value(QStringLiteral("Display"))));  // emplace keeps the first row
        }
        g.Close();
    } catch (...) {
        db.Close();
        throw;
    }
    db.Close();
}

const CatalogModel* AccessoryCatalog::FindRemote(int id) const { return FindModel(remotes, id); }
const CatalogModel* AccessoryCatalog::FindInterface(int id) const { return FindModel(interfaces, id); }

const CatalogFunction* AccessoryCatalog::FindFunction(int id) const {
    for (const CatalogFunction& f : functions)
        if (f.id == id) return &f;
    return nullptr;
}

// A missing row and a row with an empty Display are different results: ButtonText falls back to
// the number only for the missing row.
std::optional<QString> AccessoryCatalog::GroupText(int functionId, int groupNum) const {
    const auto it = groupDisplay.find({functionId, groupNum});
    if (it == groupDisplay.end()) return std::nullopt;
    return it->second;
}

// ---- Details grids -----------------------------------------------------------------------------

int DetailRowCount(int tab) { return tab == 1 ? 8 : 15; }

// Tab 0 covers addresses 1 to 15 and tab 1 covers 17 to 24, so address 16 belongs to neither grid.
int DetailAddress(int tab, int row) {
    if (row < 0 || row >= DetailRowCount(tab)) return 0;
    return tab == 1 ? row + 17 : row + 1;
}

QVariant DetailCellValue(int tab, int row, int column) {
    const int a = DetailAddress(tab, row);
    // DetailAddress gives 0 for a row outside the tab, and AccessoryAt refuses 0, so this one null
    // test covers bad rows as well.
    const LocatedAccessory* rec = AccessoryAt(a);
    if (!rec) return {};
    switch (column) {
    case 0: return a;
    case 1:
    case 2: return static_cast<int>(rec->ModelID);
    // No accessory at the address has no function: the cell stays empty, never a bare 0.
    case 3: return rec->ModelID == 0 ? QVariant() : QVariant(static_cast<int>(rec->FunctionID));
    default: return {};
    }
}

// ---- Button grids ------------------------------------------------------------------------------

const LocatedAccessory* AccessoryAt(int address) {
    // Slot 0 of the table is not an address, hence the lower bound of 1.
    if (address < 1 || address >= static_cast<int>(gLocatedAccessories.size())) return nullptr;
    return &gLocatedAccessories[static_cast<size_t>(address)];
}

bool WallstationButtonActs(const LocatedAccessory& rec, int row, int c) {
    if (row < 0 || c < 1 || c > 8) return false;
    // Looks at every second index from from to to, both included, taking Data(k) as the unit and
    // Data(k + 1) as its number. With Data(4) = 3 and Data(5) = 2 the result is true for c = 3;
    // with Data(5) = 0 that pair does not count.
    auto pairIn = [&](int from, int to) {
        for (int k = from; k <= to; k += 2)
            if (DataAt(rec, k) == c && DataAt(rec, k + 1) >= 1) return true;
        return false;
    };
    switch (rec.RruCode) {
    case 8: case 49: case 50: case 51: case 52: case 53: case 54:
    case 65: case 66: case 67: case 81: case 82: case 128:
        return pairIn(0, 30);
    case 97: case 98: {
        // Each half holds eight pairs: row 0 starts at 0, 2, ... 14 and the other rows at 16, 18,
        // ... 30, so the last read is Data(31).
        const int s = row == 0 ? 0 : 16;
        return pairIn(s, s + 14);
    }
    default:
        // One byte per row, one bit per unit: Data(5) = 4 has bit 2 set, so row 5 acts on unit 3
        // only.
        return row <= 31 && (DataAt(rec, row) & (1 << (c - 1))) != 0;
    }
}

// Unlike the wallstation version this ignores RruCode and reads the bits for every record.
bool ControllerButtonActs(const LocatedAccessory& rec, int row, int c) {
    if (row < 0 || row > 31 || c < 1 || c > 8) return false;
    return (DataAt(rec, row) & (1 << (c - 1))) != 0;
}

// Relay rows take two bytes each, the unit first and the zone bits after it, so 16 rows use up all
// 32 values. The unit is returned as stored; 0 appears as "---" through ControlUnitValueList.
QVariant ControllerUnitCell(const LocatedAccessory& rec, int row) {
    if (row < 0 || row > 15) return {};
    return DataAt(rec, 2 * row);
}

// The result is a key of ZoneValueList. For row 2 with Data(4) = 3 and Data(5) = 20 (bits 2 and
// 4), the lowest bit is 2, giving (3 - 1) * 8 + 2 + 1 = 19, the third zone of unit 3.
int ControllerZoneCell(const LocatedAccessory& rec, int row) {
    if (row < 0 || row > 15) return 0;
    const int bits = DataAt(rec, 2 * row + 1);
    for (int b = 0; b < 8; ++b)
        if (bits & (1 << b)) return (DataAt(rec, 2 * row) - 1) * 8 + b + 1;
    return 0;
}

std::optional<int> ButtonNumber(const AccessoryCatalog& catalog, int functionId, int row) {
    const CatalogFunction* f = catalog.FindFunction(functionId);
    if (!f) return std::nullopt;
    return f->buttsToDefine == -1 ? -1 : row + 1;
}

// The group text is tried first for -1 too, so a catalog row with GroupNum -1 replaces "ALL".
QString ButtonText(const AccessoryCatalog& catalog, int functionId, int number) {
    if (const auto text = catalog.GroupText(functionId, number)) return *text;
    return number == -1 ? QStringLiteral("ALL") : QString::number(number);
}

int ButtonRowCountFor(const CatalogFunction& function) {
    // The -1 marker has to be handled before the bound, which would turn it into 0 rows. A count
    // of 40 becomes 32.
    if (function.buttsToDefine == -1) return 1;
    // A catalog row can hold no more buttons than the device keeps values for.
    return qBound(0, function.buttsToDefine, kDataCount);
}

// ---- Unit columns ------------------------------------------------------------------------------

UnitColumnLayout UnitColumnFor(int i) {
    UnitColumnLayout out;
    if (i < 1 || i > 8) return out;
    const LocatedUnit& u = gLocatedUnits[static_cast<size_t>(i)];
    const QString a = QStringLiteral("A") + QString::number(i);
    // The order of the tests matters: this one hides the column even when ModelFamily is 0. Where
    // neither flag is set, the caller is to leave the column alone.
    if (u.PllMode > 11) {
        out.setWidth = true;
        out.widthTwips = 0;
    } else if (u.ModelFamily == 0) {
        // No unit: the column keeps what it showed.
    } else if (u.ZoneCount > 16) {
        out.setCaption = out.setWidth = true;
        out.caption = a + QLatin1Char(',') + QString::number(i + 1) + QLatin1Char(',') + QString::number(i + 2);
        // The width grows by 500 twips per eight zones: 24 zones at address 1 give "A1,2,3" and
        // 1500 twips, 12 zones give "A1,2" and 750.
        out.widthTwips = u.ZoneCount * 500 / 8;
    } else if (u.ZoneCount >= 9) {
        out.setCaption = out.setWidth = true;
        out.caption = a + QLatin1Char(',') + QString::number(i + 1);
        out.widthTwips = u.ZoneCount * 500 / 8;
    } else {
        out.setCaption = out.setWidth = true;
        out.caption = a;
        out.widthTwips = 500;
    }
    return out;
}

// Unit names are copied into the entries, so the list has to be built again after gLocatedUnits
// changes.
ValueList ControlUnitValueList() {
    ValueList list;
    list.Add(0, QStringLiteral("---"));
    for (int u = 1; u <= 8; ++u)
        list.Add(u, UnitAddressList(u) + QStringLiteral(") ") + gLocatedUnits[static_cast<size_t>(u)].Name);
    return list;
}

ValueList ZoneValueList() {
    ValueList list;
    list.Add(0, QStringLiteral("---"));
    for (int k = 1; k <= 64; ++k) {
        // Splits the running number into unit and zone, both counted from 1, reversing the formula
        // in ControllerZoneCell: k = 19 gives u = 3 and j = 3, k = 8 still belongs to unit 1.
        const int u = (k - 1) / 8 + 1;
        const int j = (k - 1) % 8 + 1;
        list.Add(k, QString::number(ZoneWithinUnit(k)) + QStringLiteral(") ") +
                        gLocatedUnits[static_cast<size_t>(u)].Zones[static_cast<size_t>(j)].Name);
    }
    return list;
}

}  // namespace online
