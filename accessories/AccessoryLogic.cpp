/*
 * Turns units and zones into address bytes and back, derives the unit columns and texts from the
 * project's units, keeps the button rows in step with a function, and answers questions about the
 * catalog. The byte and mask functions work on their arguments alone, while the unit loader,
 * SyncButtonRows and the catalog's Load use the database. EncodeZone and DecodeRelay are
 * counterparts and must keep the same bit layout. The catalog has to be loaded before its lookups
 * find anything; they then run from memory, and the pointers they return last until the next Load.
 */
#include "accessories/AccessoryLogic.h"

#include "platform/vb.h"
#include "project/FieldRanges.h"
#include "project/ProjectGlobals.h"

#include <algorithm>
#include <set>

namespace accessories {

namespace {

constexpr int kRaiseLower[] = {4, 65, 66, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78};

int Int(const jet::Recordset& rs, const char* field) { return vb::NzInt(rs.Value(QLatin1String(field))); }
QString Text(const jet::Recordset& rs, const char* field) { return vb::NzStr(rs.Value(QLatin1String(field))); }

// The function fills the high 32 bits and the button the low 32. The cast to quint32 keeps a
// negative button from spreading its sign over the function: function 4 with button -1 gives
// 0x00000004FFFFFFFF.
qint64 ButtonKey(int function, int button) { return (qint64(function) << 32) | quint32(button); }

}  // namespace

bool IsRaiseLowerFunction(int functionId) {
    return std::find(std::begin(kRaiseLower), std::end(kRaiseLower), functionId) != std::end(kRaiseLower);
}

int UnitAddressCount(int type) { return fields::ModelAddresses(type); }

// For unit 3 and zone 10, (10 - 1) / 8 = 1 leads to address 4, and 9 % 8 = 1 gives bit value 2.
// The number of zones the unit really has is not checked here, only that the address exists.
std::optional<ZoneBit> EncodeZone(int unit, int zone) {
    if (!fields::kUnitId.span.Holds(unit) || zone < 1) return std::nullopt;
    const int address = unit + (zone - 1) / fields::kZonesPerAddress;
    if (!fields::kUnitId.span.Holds(address)) return std::nullopt;
    return ZoneBit{address, 1 << ((zone - 1) % fields::kZonesPerAddress)};
}

// A further address is refused because the whole unit is switched from its first address.
bool ToggleWholeUnit(TalkBytes& bytes, int unit, int type) {
    if (!fields::kUnitId.span.Holds(unit) || type < 0) return false;
    if (type == fields::kFreeAddress) {
        // No unit there: a byte a removed unit left is taken out, so that it is not sent; nothing is
        // put in.
        if (bytes[size_t(unit)] == 0) return false;
        bytes[size_t(unit)] = 0;
        return true;
    }
    const int k = UnitAddressCount(type);
    // Checked before any byte is written, so a refusal leaves them all alone: a unit of three
    // addresses at 7 would reach 9.
    if (!fields::kUnitId.span.Holds(unit + k - 1)) return false;
    // Only the first address decides. A partial byte such as 4 there clears the whole unit, while
    // 0 there sets all its addresses to 255, even if a later one already had zones.
    const int value = bytes[size_t(unit)] != 0 ? 0 : 255;
    for (int a = unit; a < unit + k; ++a) bytes[size_t(a)] = value;
    return true;
}

// The inner join drops a Units row whose Type has no Korvans row; the slot of such a unit stays
// not found.
QString AccessoryUnitsSql() {
    return QStringLiteral("SELECT DISTINCTROW Units.Name,Units.ID, Address, Available, Catalog, Type ") +
           QStringLiteral(" FROM Korvans INNER JOIN Units ") + QStringLiteral("ON Korvans.ID = Units.Type ORDER BY Units.ID");
}

UnitSlots LoadUnitSlots(jet::Database db) {
    jet::Recordset rs = db.OpenRecordset(AccessoryUnitsSql(), jet::dbOpenSnapshot);
    UnitSlots table = ReadUnitSlots(rs);
    rs.Close();
    return table;
}

// Rows with an ID outside the address range are skipped, and if an ID occurs twice the later row
// overwrites the earlier. Slots without a row keep their defaults, found false and type 0.
UnitSlots ReadUnitSlots(const jet::Recordset& source) {
    UnitSlots table;
    if (source.IsNothing()) return table;
    jet::Recordset rs = source.Clone();
    if (rs.BOF() && rs.AtEOF()) return table;
    rs.MoveFirst();
    while (!rs.AtEOF()) {
        const int id = Int(rs, "ID");
        if (fields::kUnitId.span.Holds(id)) {
            UnitSlot& s = table[size_t(id)];
            s.found = true;
            s.type = Int(rs, "Type");
            s.name = Text(rs, "Name");
            s.address = Text(rs, "Address");
        }
        rs.MoveNext();
    }
    return table;
}

UnitColumn UnitColumnRule(const UnitSlot& slot) {
    UnitColumn c;
    if (!slot.found) return c;  // no row for the slot: the column stays as designed
    if (slot.type == -1) {
        c.hidden = true;
        return c;
    }
    // Has to follow the test of found, because a slot without a row also has type 0 and would be
    // locked by mistake.
    if (slot.type == 0) {
        c.locked = true;
        return c;
    }
    c.setCaption = true;
    c.caption = QStringLiteral("A") + slot.address;
    const int zones = fields::ModelZones(slot.type);
    // Up to 8 zones take 500 twips, and more widen the column in proportion: 16 give 1000, 24 give
    // 1500. Multiplying first keeps the fraction, so 12 zones give 750 and not 500.
    c.widthTwips = zones > fields::kZonesPerAddress ? 500 * zones / fields::kZonesPerAddress : 500;
    return c;
}

QString ControlUnitText(int id, int type, const QString& name) {
    // The last two digits of the type are the zone count. With id 3, a type of 124 gives 24, so
    // both lines below add an address and the text starts "A3, 4, 5) ".
    const int n = type % 100;
    QString text = QStringLiteral("A") + QString::number(id);
    if (n >= 16) text += QStringLiteral(", ") + QString::number(id + 1);
    if (n >= 24) text += QStringLiteral(", ") + QString::number(id + 2);
    return text + QStringLiteral(") ") + name;
}

bool ZoneInMask(const ZoneMask& mask, int zone) {
    if (!fields::kZoneNumber.span.Holds(zone)) return false;
    // Zone 10 is looked up in mask[1] with bit value 2, zone 24 in mask[2] with 128.
    return (mask[size_t((zone - 1) / fields::kZonesPerAddress)] & (1 << ((zone - 1) % fields::kZonesPerAddress))) != 0;
}

// Bits are combined with OR, so a zone listed twice does no harm; one outside the range is
// skipped.
ZoneMask MaskOfZones(const std::vector<int>& zones) {
    ZoneMask mask = {0, 0, 0};
    for (int z : zones)
        if (fields::kZoneNumber.span.Holds(z)) mask[size_t((z - 1) / fields::kZonesPerAddress)] |= 1 << ((z - 1) % fields::kZonesPerAddress);
    return mask;
}

ZoneMask ToggleEmptyMask(const ZoneMask& mask) {
    if (mask[0] == 0 && mask[1] == 0 && mask[2] == 0) return {255, 255, 255};
    return {0, 0, 0};
}

// Reverses EncodeZone: with a unit at 3 and its further address at 4, a byte of 2 at address 4
// gives owner 3 and zone (4 - 3) * 8 + 1 + 1 = 10. Only the lowest non-zero byte counts; those
// above it are not looked at.
RelayTie DecodeRelay(const TalkBytes& bytes, const UnitSlots& units) {
    RelayTie tie;
    int owner = 0;
    for (int i = fields::kUnitId.span.least; i <= fields::kUnitId.span.most; ++i) {
        // Done before the zero test, because a unit whose first byte is 0 still owns the further
        // addresses after it. A free address counts as its own owner.
        if (units[size_t(i)].type != fields::kFurtherAddress) owner = i;
        const int value = bytes[size_t(i)];
        if (value == 0) continue;
        tie.unit = owner;
        for (int j = 0; j < fields::kZonesPerAddress; ++j) {
            // A byte with several bits, such as 255 for a whole unit, matches none of the eight
            // values and leaves the zone at 0.
            if (value == (1 << j)) {
                // A further address before any unit has no owner: no zone can be named.
                if (owner > 0) tie.zone = (i - owner) * fields::kZonesPerAddress + j + 1;
                break;
            }
        }
        break;
    }
    return tie;
}

TalkBytes RelayZoneBytes(int unit, int zone) {
    TalkBytes bytes{};
    if (auto bit = EncodeZone(unit, zone)) bytes[size_t(bit->address)] = bit->value;
    return bytes;
}

QString ButtonsSql(int accessoryAddress) {
    return QStringLiteral("SELECT * FROM Buttons WHERE AccessoryID = ") + QString::number(accessoryAddress) +
           QStringLiteral(" ORDER BY Button");
}

bool SyncButtonRows(jet::Database db, int address, int n) {
    // Leaving by an exception skips Commit, so the deletions and insertions below are undone
    // together.
    WorkspaceTransaction transaction;
    long changed = 0;
    const jet::Params a{address};
    if (n == -1) {
        // Null needs its own test, since in SQL a comparison with Null is not true and such rows
        // would stay.
        db.Execute(QStringLiteral("DELETE * FROM Buttons WHERE AccessoryID = ? AND (Button <> -1 OR Button Is Null)"), a);
        changed += db.RecordsAffected();
        if (vb::NzInt(db.Lookup(QStringLiteral("SELECT Count(*) FROM Buttons WHERE AccessoryID = ?"), a)) == 0) {
            db.Execute(QStringLiteral("INSERT INTO Buttons (AccessoryID, Button) VALUES (?, -1)"), a);
            ++changed;
        }
    } else {
        // 0 and numbers below -1 become 0, so the DELETE matches every row and the loop adds none.
        // With n = 3 and rows 1, 2 and 5, row 5 is deleted, row 3 added, and 1 and 2 are left
        // untouched.
        const int last = std::max(n, 0);
        db.Execute(QStringLiteral("DELETE * FROM Buttons WHERE AccessoryID = ? AND (Button < 1 OR Button > ? OR Button Is Null)"),
                   jet::Params{address, last});
        changed += db.RecordsAffected();
        // Read after the deletion, so it holds only buttons that stay; the loop then inserts just
        // the missing numbers.
        std::set<int> present;
        jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT Button FROM Buttons WHERE AccessoryID = ?"), a,
                                             jet::dbOpenSnapshot);
        while (!rs.AtEOF()) {
            present.insert(vb::NzInt(rs.Value(QStringLiteral("Button"))));
            rs.MoveNext();
        }
        rs.Close();
        for (int i = 1; i <= last; ++i)
            if (!present.count(i)) {
                db.Execute(QStringLiteral("INSERT INTO Buttons (AccessoryID, Button) VALUES (?, ?)"), jet::Params{address, i});
                ++changed;
            }
    }
    transaction.Commit();
    return changed > 0;
}

// ---- The catalog ----------------------------------------------------------------------------

void AccessoryCatalog::Load(jet::Database db) {
    *this = AccessoryCatalog();
    // Fills one kind's lookup table and its offered list in a single pass. The ID given as never
    // is left out of the offered list only; Model still finds it.
    auto models = [&](const QString& table, QHash<int, ModelInfo>& all, std::vector<ModelInfo>& offered, int never) {
        jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY RemotesOrder, ID"),
                                             jet::dbOpenSnapshot);
        while (!rs.AtEOF()) {
            ModelInfo m;
            m.id = Int(rs, "ID");
            m.catalog = Text(rs, "Catalog");
            m.description = Text(rs, "Description");
            m.summary = Text(rs, "FunctionSummary");
            m.caption = Text(rs, "CaptionDisplay");
            m.picture = Int(rs, "Picture");
            m.family = Int(rs, "Family");
            m.order = Int(rs, "RemotesOrder");
            // The first row of an ID counts, and a repeated one is not offered twice.
            if (!all.contains(m.id)) {
                all.insert(m.id, m);
                if (m.family >= 0 && m.id != never) offered.push_back(m);
            }
            rs.MoveNext();
        }
        rs.Close();
    };
    models(QStringLiteral("Remotes"), remotes_, offeredRemotes_, 37);
    models(QStringLiteral("Interfaces"), interfaces_, offeredInterfaces_, 2);

    jet::Recordset fs = db.OpenRecordset(QStringLiteral("Functions"), jet::dbOpenSnapshot);
    while (!fs.AtEOF()) {
        FunctionInfo f;
        f.id = Int(fs, "ID");
        f.name = Text(fs, "Function");
        f.buttsToDefine = Int(fs, "ButtsToDefine");
        f.dipSetting = Int(fs, "DIPsetting");
        // Stores a position instead of a pointer, because functions_ may move its elements as it
        // grows. It is taken before push_back, when the size equals the index of the new entry.
        // For a repeated ID the later position replaces the earlier.
        functionIndex_.insert(f.id, int(functions_.size()));
        functions_.push_back(f);
        fs.MoveNext();
    }
    fs.Close();

    // The order by model and then RFOrder matters later: Functions returns its list in this order,
    // and FunctionByReply depends on it for its first match.
    auto links = [&](const QString& table, const char* modelField, std::vector<ModelFunction>& out) {
        jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY ") +
                                                 QLatin1String(modelField) + QStringLiteral(", RFOrder"),
                                             jet::dbOpenSnapshot);
        while (!rs.AtEOF()) {
            out.push_back({Int(rs, modelField), Int(rs, "FunctionID"), Int(rs, "rruResponse"), Int(rs, "RFOrder")});
            rs.MoveNext();
        }
        rs.Close();
    };
    links(QStringLiteral("RemoteFunction"), "RemoteID", remoteFunctions_);
    links(QStringLiteral("InterfaceFunction"), "InterfaceID", interfaceFunctions_);

    jet::Recordset bs = db.OpenRecordset(QStringLiteral("BtnGroupDisplay"), jet::dbOpenSnapshot);
    while (!bs.AtEOF()) {
        const qint64 key = ButtonKey(Int(bs, "FunctionID"), Int(bs, "GroupNum"));
        if (!buttonTexts_.contains(key)) buttonTexts_.insert(key, Text(bs, "Display"));  // the first row counts
        bs.MoveNext();
    }
    bs.Close();
    // Set last, so a Load that throws partway leaves IsLoaded false; the reset at the start has
    // already cleared an earlier load.
    loaded_ = true;
}

const ModelInfo* AccessoryCatalog::Model(Kind kind, int id) const {
    const auto& all = kind == Kind::Remote ? remotes_ : interfaces_;
    auto it = all.constFind(id);
    return it == all.constEnd() ? nullptr : &*it;
}

const ModelInfo* AccessoryCatalog::PanelModel(Kind kind, int id) const {
    const ModelInfo* m = Model(kind, id);
    return m && m->family >= 0 ? m : nullptr;
}

// A link to a function ID the catalog lacks is left out. The reply code belongs to the link
// between model and function, so it is put into a copy and the shared entry stays unchanged.
std::vector<FunctionInfo> AccessoryCatalog::Functions(Kind kind, int modelId) const {
    std::vector<FunctionInfo> list;
    for (const ModelFunction& mf : kind == Kind::Remote ? remoteFunctions_ : interfaceFunctions_) {
        if (mf.model != modelId) continue;
        if (const FunctionInfo* f = Function(mf.function)) {
            FunctionInfo copy = *f;
            copy.replyCode = mf.reply;
            list.push_back(copy);
        }
    }
    return list;
}

const FunctionInfo* AccessoryCatalog::Function(int id) const {
    auto it = functionIndex_.constFind(id);
    return it == functionIndex_.constEnd() ? nullptr : &functions_[size_t(*it)];
}

// No entry gives nullopt, which a caller can tell from an entry whose text is empty.
std::optional<QString> AccessoryCatalog::ButtonText(int functionId, int button) const {
    auto it = buttonTexts_.constFind(ButtonKey(functionId, button));
    if (it == buttonTexts_.constEnd()) return std::nullopt;
    return *it;
}

// The first link with the reply code fixes the model, and later models are passed over even if
// their DIP setting would fit. If model 5 answers with the code but none of its functions has the
// setting, the result is model 5 with function -1.
AccessoryCatalog::ReplyMatch AccessoryCatalog::FunctionByReply(Kind kind, int replyCode, int dipSetting) const {
    ReplyMatch match;
    for (const ModelFunction& mf : kind == Kind::Remote ? remoteFunctions_ : interfaceFunctions_) {
        if (mf.reply != replyCode) continue;
        if (match.model == -1) match.model = mf.model;
        if (mf.model != match.model) continue;
        const FunctionInfo* f = Function(mf.function);
        if (f && f->dipSetting == dipSetting) {
            match.function = f->id;
            break;
        }
    }
    return match;
}

}  // namespace accessories
