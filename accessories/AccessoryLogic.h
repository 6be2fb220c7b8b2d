// What the accessory editor decides without a window: the talk-to bytes of a button row (per unit
// address, whole units or single zones), the button rows a function asks for, the unit columns and
// the Control Unit texts, the zone picker's mask, the relay cells decoded from the bytes, and the
// accessory catalog read once into memory.
//
// Talk-to bytes: a button row carries ID1..ID8, one byte per control-unit address. A unit at address
// u with z zones (Type Mod 100) spans k = (z - 1) \ 8 + 1 addresses; its zone y lives at address
// u + (y - 1) \ 8, bit (y - 1) Mod 8. 255 at every address of a unit means the whole unit.
#pragma once

#include "platform/jet/jet.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>
#include <vector>

namespace accessories {

using TalkBytes = std::array<int, 9>;  // index 1..8 are ID1..ID8; index 0 unused
using ZoneMask = std::array<int, 3>;   // the picker's three bytes: zones 1-8, 9-16, 17-24

// Functions whose buttons raise and lower chosen zones of each unit.
bool IsRaiseLowerFunction(int functionId);

// Addresses a unit of this Type spans: 1 to 3 for a unit (Type > 0), 1 for anything else.
int UnitAddressCount(int type);

// The address and byte value of zone `zone` of the unit at address `unit`; nothing when the zone is
// below 1 or its address would pass 8.
struct ZoneBit {
    int address = 0;
    int value = 0;
};
std::optional<ZoneBit> EncodeZone(int unit, int zone);

// The whole-unit toggle: the byte at `unit` decides; not 0 clears the unit's addresses, 0 sets them
// all to 255. At an address without a unit (Type 0) a byte left there is set to 0 and none is set.
// False (bytes unchanged) when nothing changes: a further address (Type -1), addresses past 8.
bool ToggleWholeUnit(TalkBytes& bytes, int unit, int type);

// Units of the project by address slot 1..8 (the editor's unit list).
struct UnitSlot {
    bool found = false;  // a Units row of that ID joined to a model
    int type = 0;        // -1 further address of a unit, 0 no unit, else the model
    QString name;
    QString address;     // the address text shown after "A"
};
using UnitSlots = std::array<UnitSlot, 9>;
// The query the editor keeps its unit list on.
QString AccessoryUnitsSql();
UnitSlots LoadUnitSlots(jet::Database db);
// The same from any recordset of Units rows (ID, Type, Name, Address); the recordset is walked
// through a clone, so its own position stays.
UnitSlots ReadUnitSlots(const jet::Recordset& rs);

// How a unit column of a button grid looks for the unit in its slot.
struct UnitColumn {
    bool hidden = false;      // width 0
    bool locked = false;
    bool setCaption = false;  // caption and width below apply; otherwise they stay as they were
    QString caption;
    int widthTwips = 0;
};
UnitColumn UnitColumnRule(const UnitSlot& slot);

// The Control Unit list's text for a unit: "A3) Hall", "A3, 4) Hall", "A3, 4, 5) Hall".
QString ControlUnitText(int id, int type, const QString& name);

// The zone picker: which of the given zone numbers are chosen by the mask, and the mask of a chosen
// set. Zones outside 1..24 have no bit.
bool ZoneInMask(const ZoneMask& mask, int zone);
ZoneMask MaskOfZones(const std::vector<int>& zones);
// A unit without zones: all three bytes 0 become 255, anything else becomes 0.
ZoneMask ToggleEmptyMask(const ZoneMask& mask);

// The relay cells decoded from the bytes: the unit that owns the lowest non-zero byte (an address of
// Type -1 belongs to the nearest lower address that is not -1) and, when that byte is a single bit,
// the zone number of that unit. unit 0 when every byte is 0; zone 0 when the byte is no single bit.
struct RelayTie {
    int unit = 0;
    int zone = 0;
};
RelayTie DecodeRelay(const TalkBytes& bytes, const UnitSlots& units);
// The bytes of a single-zone tie; all 0 when the zone cannot be stored.
TalkBytes RelayZoneBytes(int unit, int zone);

// The button rows a function asks for (ButtsToDefine): -1 one row -1; n >= 1 rows 1..n; else none.
// Existing rows of a button that stays keep their label and bytes; new rows take the table's
// defaults. Runs in one transaction: on failure nothing changed and the engine's error is thrown.
// True when a row was added or deleted.
bool SyncButtonRows(jet::Database db, int accessoryAddress, int buttsToDefine);
// The Buttons query of an accessory address.
QString ButtonsSql(int accessoryAddress);

// ---- The catalog ----------------------------------------------------------------------------

struct ModelInfo {
    int id = 0;
    QString catalog;
    QString description;
    QString summary;
    QString caption;  // heading of the button column
    int picture = 0;  // cell of the picture strip
    int family = 0;
    int order = 0;
};

struct FunctionInfo {
    int id = 0;
    QString name;
    int buttsToDefine = 0;
    int dipSetting = 0;
    int replyCode = 0;  // of the model the list belongs to
};

enum class Kind { Remote, Interface };

class AccessoryCatalog {
public:
    // Reads every table it needs from db (the project with the catalog linked in, or the catalog).
    // Throws jet::Error when a table cannot be read.
    void Load(jet::Database db);
    bool IsLoaded() const { return loaded_; }

    // A model of either kind by ID, or null.
    const ModelInfo* Model(Kind kind, int id) const;
    // The model shown in the panel: null for an unknown model or one of a family below 0.
    const ModelInfo* PanelModel(Kind kind, int id) const;
    // The models offered in the Model lists, in list order (never 37 and 2, nor family below 0).
    const std::vector<ModelInfo>& Offered(Kind kind) const { return kind == Kind::Remote ? offeredRemotes_ : offeredInterfaces_; }
    // A model's functions in list order.
    std::vector<FunctionInfo> Functions(Kind kind, int modelId) const;
    // Every catalog function (ID, name) in table order, and one by ID.
    const std::vector<FunctionInfo>& AllFunctions() const { return functions_; }
    const FunctionInfo* Function(int id) const;
    // The text of a button of a function (GroupNum -1 the group row), or nothing.
    std::optional<QString> ButtonText(int functionId, int button) const;
    // The function a reply names: the first model (in ID order) with that reply code, and its first
    // function with that DIP setting; model -1 when no model answers with that code.
    struct ReplyMatch {
        int model = -1;
        int function = -1;
    };
    ReplyMatch FunctionByReply(Kind kind, int replyCode, int dipSetting) const;

private:
    struct ModelFunction {
        int model;
        int function;
        int reply;
        int order;
    };
    bool loaded_ = false;
    QHash<int, ModelInfo> remotes_, interfaces_;
    std::vector<ModelInfo> offeredRemotes_, offeredInterfaces_;
    std::vector<FunctionInfo> functions_;
    QHash<int, int> functionIndex_;
    std::vector<ModelFunction> remoteFunctions_, interfaceFunctions_;
    QHash<qint64, QString> buttonTexts_;
};

}  // namespace accessories
