/*
 * Turns the located units into Units, Zones, Scenes and Presets data. ReadControlUnits walks
 * addresses 1 to 8 in ascending order, because a unit whose model takes several addresses settles
 * how the following ones are treated. For a unit with zones of its own it inserts the Zones rows
 * first and then calls ReadScenes, which looks up their IDs, clears each scene's old presets and
 * fills them from the device or from defaults. Device replies pass through ParsePresetReply and
 * then PresetValueOfCode, and a value that cannot be read is stored as -1.
 */
#include "readback/UnitReadBack.h"

#include "link/Protocol.h"
#include "project/FieldRanges.h"
#include "scenes/LevelCodes.h"

#include <QRegularExpression>

namespace readback {

using jet::Params;

// The result is all or nothing: one bad code drops the whole reply. Fields after the last wanted
// code are ignored, and a count of 0 still needs the address, scene and fade.
std::optional<PresetReply> ParsePresetReply(const QString& reply, int count) {
    const qsizetype at = reply.indexOf(QLatin1String(":ps"));
    if (at < 0) return std::nullopt;
    static const QRegularExpression separators(QStringLiteral("[ \\r\\n]+"));
    const QStringList fields = reply.mid(at + 3).split(separators, Qt::SkipEmptyParts);
    // address, scene, fade, then the codes
    if (fields.size() < 3 + count) return std::nullopt;
    // The fade and every level code are one byte each: a longer field is no data.
    PresetReply out;
    const auto fade = proto::HexByte(fields[2]);
    if (!fade) return std::nullopt;
    out.fade = *fade;
    for (int i = 0; i < count; ++i) {
        const auto code = proto::HexByte(fields[3 + i]);
        if (!code) return std::nullopt;
        out.codes.push_back(*code);
    }
    return out;
}

std::optional<int> PresetValueOfCode(int code, int loadType) {
    if (code < 0 || code > kUnaffectedCode) return std::nullopt;
    // Tested before the load type, so the unaffected code gives -1 for shades and lights alike.
    if (code == kUnaffectedCode) return -1;
    if (IsShadeLoadType(loadType)) {
        // The transfer sends shade values below 10 as the plain digit; other codes are the unit's own.
        if (code < 10) return code;
        return ShadeCodeToValue(code);
    }
    if (code > 0x7F) return std::nullopt;
    return CodeToLevel(code);
}

// Scenes 1 to 4 give 99, 75, 50 and 25, and later ones stay at 25. The scene indexes the table, so
// it must not be negative. Shades are left unaffected (-1) in every scene.
int DefaultPreset(int scene, int loadType) {
    if (IsShadeLoadType(loadType)) return -1;
    static const int kFirst[5] = {0, 99, 75, 50, 25};
    return scene <= 4 ? kFirst[scene] : 25;
}

namespace {

// Leaves programming mode on every way out once it was entered.
class ProgrammingMode {
public:
    explicit ProgrammingMode(const UnitReadBack& in) : in_(in) {
        if (in_.interfaceDevice && in_.send) {
            in_.send(QLatin1String(proto::kStartProgramming));
            entered_ = true;
        }
    }
    ~ProgrammingMode() {
        // Sent only as the match of a start command, so an empty send is not called here either.
        if (entered_) in_.send(QLatin1String(proto::kEndProgramming));
    }
    ProgrammingMode(const ProgrammingMode&) = delete;
    ProgrammingMode& operator=(const ProgrammingMode&) = delete;

private:
    const UnitReadBack& in_;
    bool entered_ = false;
};

QString SceneName(const LocatedUnit& unit, int scene) {
    const QString name = unit.Scenes[static_cast<size_t>(scene)].Name;
    if (!name.isEmpty()) return name;
    return scene == 0 ? QStringLiteral("OFF SCENE") : QStringLiteral("SCENE %1").arg(scene);
}

// The located zone z (1..24) of the unit at address a: zones past 8 live in the next addresses.
const LocatedZone& ZoneOf(const std::array<LocatedUnit, 9>& units, int a, int z) {
    // For a = 2 and z = 11 this picks address 2 + 10 / 8 = 3 and zone slot 10 % 8 + 1 = 3. The cap
    // at 8 keeps the index inside the array.
    const int at = std::min(8, a + (z - 1) / 8);
    return units[static_cast<size_t>(at)].Zones[static_cast<size_t>((z - 1) % 8 + 1)];
}

void ReadScenes(jet::Database& db, const UnitReadBack& in, int u) {
    const auto& units = *in.units;
    const LocatedUnit& unit = units[static_cast<size_t>(u)];
    int last = u;
    // The caller passes only units with a mode below 12, so this concerns mode 11: the unit
    // reaches two addresses further when the second one has mode 13, otherwise one, and never past
    // address 8.
    if (unit.PllMode >= 11) last = (u + 2 <= 8 && units[static_cast<size_t>(u + 2)].PllMode == 13) ? u + 2 : std::min(8, u + 1);
    const bool read = unit.ModelFamily % 10 == 5 && in.interfaceDevice;
    const int zoneCount = unit.ZoneCount;

    // Zone row IDs of this unit by zone number.
    std::vector<int> zoneIds(static_cast<size_t>(zoneCount) + 1, 0);
    {
        jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT ID, Zone FROM Zones WHERE UnitID = ?"), Params{u},
                                             jet::dbOpenSnapshot);
        while (!rs.AtEOF()) {
            const int z = vb::NzInt(rs.Value(QStringLiteral("Zone")));
            // A zone number outside 1..zoneCount would index past the vector. A zone without a row
            // keeps the ID 0.
            if (z >= 1 && z <= zoneCount) zoneIds[static_cast<size_t>(z)] = vb::NzInt(rs.Value(QStringLiteral("ID")));
            rs.MoveNext();
        }
        rs.Close();
    }

    ProgrammingMode mode(in);
    if (in.sceneProgress) in.sceneProgress(0);
    int percent = 0;
    for (int s = 0; s <= 16; ++s) {
        if (in.stop && in.stop()) break;
        // The off scene is 0 in the read command and the located data but 17 in the Scenes table.
        // A scene without a row is skipped, not created.
        const QVariant sceneId = db.Lookup(QStringLiteral("SELECT ID FROM Scenes WHERE UnitID = ? AND Scene = ?"),
                                           Params{u, s == 0 ? 17 : s});
        if (!sceneId.isValid() || sceneId.isNull()) continue;
        const int id = sceneId.toInt();
        // The old presets go first, so that the inserts below do not add second rows for the same
        // zones.
        db.Execute(QStringLiteral("DELETE * FROM Presets WHERE SceneID = ?"), Params{id});
        auto addPreset = [&](int z, int value) {
            db.Execute(QStringLiteral("INSERT INTO Presets (SceneID, ZoneID, Intensity) VALUES (?, ?, ?)"),
                       Params{id, zoneIds[static_cast<size_t>(z)], value});
        };
        // Kept when defaults are used or when the unit's first address gives no readable reply;
        // further addresses do not change the fade.
        int fade = 3;
        if (read) {
            for (int a = u; a <= last; ++a) {
                // Leaves only the address loop: the scene's name and fade are still updated below,
                // and the test at the top of the scene loop then ends the read.
                if (in.stop && in.stop()) break;
                // An address carries up to eight zones: with 12 zones, the second address covers 9
                // to 12 and four codes are expected. When no zones are left for an address, the
                // count is 0 and no presets are added.
                const int first = 1 + 8 * (a - u);
                const int lastZone = std::min(zoneCount, first + 7);
                const int count = std::max(0, lastZone - first + 1);
                const QString reply = in.send ? in.send(proto::ReadPreset(a, s)) : QString();
                const auto parsed = ParsePresetReply(reply, count);
                if (!parsed && in.log)
                    in.log(QStringLiteral("unit %1 scene %2: no presets read").arg(a).arg(s));
                if (a == u && parsed) fade = parsed->fade;
                for (int z = first; z <= lastZone; ++z) {
                    const int loadType = ZoneOf(units, u, z).LoadType;
                    std::optional<int> value;
                    if (parsed) {
                        value = PresetValueOfCode(parsed->codes[static_cast<size_t>(z - first)], loadType);
                        if (!value && in.log)
                            in.log(QStringLiteral("unit %1 scene %2 zone %3: code %4 is no level")
                                       .arg(a).arg(s).arg(z).arg(parsed->codes[static_cast<size_t>(z - first)], 0, 16));
                    }
                    // A failed reply or a code that is no level still gets a row, as unaffected,
                    // so the zone is not missing from the scene.
                    addPreset(z, value.value_or(-1));
                }
            }
        } else {
            for (int z = 1; z <= zoneCount; ++z) addPreset(z, DefaultPreset(s, ZoneOf(units, u, z).LoadType));
        }
        db.Execute(QStringLiteral("UPDATE Scenes SET Name = ?, Fade = ? WHERE ID = ?"),
                   Params{SceneName(unit, s).left(32), fade, id});
        // Seventeen scenes at 6 each would make 102, hence the cap.
        percent = std::min(100, percent + 6);
        if (in.sceneProgress) in.sceneProgress(percent);
    }
    if (in.sceneProgress) in.sceneProgress(0);
}

}  // namespace

void ReadControlUnits(jet::Database& db, const UnitReadBack& in) {
    if (!in.units) return;
    const auto& units = *in.units;
    // The unit whose model takes the addresses up to `spanLast`: they are its further addresses,
    // whatever the device answered there, as the unit lists keep them.
    int spanOf = 0, spanLast = 0;
    for (int a = 1; a <= 8; ++a) {
        const LocatedUnit& unit = units[static_cast<size_t>(a)];
        // An address that reports a mode above 11 is written to Units with its own name and
        // settings even inside another unit's span, but it gets no zones or scenes.
        const bool further = unit.ModelFamily % 10 != 0 && unit.PllMode > 11;
        // This also catches addresses in the span where no unit was located, so it has to come
        // before the test that skips those.
        if (a <= spanLast && !further) {
            if (unit.ModelFamily % 10 != 0 && in.log)
                in.log(QStringLiteral("unit %1: its address is one of unit %2's, whose model takes addresses %2 to %3; it is not read "
                                      "as a unit of its own")
                           .arg(a).arg(spanOf).arg(spanLast));
            db.Execute(QStringLiteral("UPDATE Units SET Type = ?, Available = ?, Address = ? WHERE ID = ?"),
                       Params{fields::kFurtherAddress, false, QString::number(a), a});
            continue;
        }
        if (unit.ModelFamily % 10 == 0) continue;
        if (in.stop && in.stop()) return;
        if (in.beforeUnit && !in.beforeUnit(QStringLiteral("Retrieving Presets For A%1").arg(a))) return;
        const QString name = unit.Name.isEmpty() ? QStringLiteral("Control Unit %1").arg(a) : unit.Name;
        int type = unit.ModelFamily * 100 + unit.ZoneCount;
        QString address = QString::number(a);
        if (further) {
            type = fields::kFurtherAddress;
        } else {
            spanOf = a;
            // A model with three addresses at address 3 gives spanLast 5 and the address text
            // "3,4,5". Further addresses leave the span as it is.
            spanLast = a + fields::ModelAddresses(type) - 1;
            for (int k = a + 1; k <= spanLast; ++k) address += QLatin1Char(',') + QString::number(k);
        }
        QStringList sets{QStringLiteral("Name = ?"), QStringLiteral("Type = ?"), QStringLiteral("Address = ?"),
                         QStringLiteral("Zones = ?"), QStringLiteral("ZoneOverride = ?"), QStringLiteral("PLL = ?"),
                         QStringLiteral("Available = ?")};
        Params values{name.left(32), type, address, int(unit.ZoneCount), int(unit.TemporaryMode), int(unit.PllMode),
                      unit.PllMode < 12};
        // Bit 0 goes to ID1 and bit 7 to ID8, so a TalksTo of 5 sets ID1 and ID3. The values fill
        // the question marks by position: they must be added in the order of the columns, with the
        // row's ID last.
        for (int b = 0; b < 8; ++b) {
            sets << QStringLiteral("ID%1 = ?").arg(b + 1);
            values << ((unit.TalksTo >> b) & 1 ? true : false);
        }
        values << a;
        db.Execute(QStringLiteral("UPDATE Units SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ID = ?"),
                   values);
        if (unit.PllMode < 12) {
            // Read once before the inserts, since top + z counts on from it: with a highest ID of
            // 12, zones 1 to 3 become 13 to 15.
            const int top = vb::NzInt(db.Lookup(QStringLiteral("SELECT Max(ID) FROM Zones")));
            for (int z = 1; z <= unit.ZoneCount; ++z) {
                const LocatedZone& zone = ZoneOf(units, a, z);
                const QString zoneName = zone.Name.isEmpty() ? QStringLiteral("ZONE %1").arg(z) : zone.Name;
                db.Execute(QStringLiteral("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (?, ?, ?, ?, ?)"),
                           Params{top + z, a, z, zoneName.left(32), int(zone.LoadType)});
            }
            // Must follow the inserts above, because the presets refer to the new Zones IDs.
            ReadScenes(db, in, a);
        }
        if (in.progress) in.progress(5);
    }
}

}  // namespace readback
