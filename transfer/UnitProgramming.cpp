/*
 * Programs the selected control units from the project database. ProgramControlUnits compares each
 * unit with the one located in the system, checks its load types and has PlanUnit build the full
 * command list before any of it is sent. The commands then go out in order, and the first reply
 * that is not accepted ends the whole run. PlanUnit itself sends nothing, which lets
 * UnfitUnitValues use it to collect values that do not fit their fields. Such a value travels as a
 * proto::Unfit exception, to which each caller adds the unit's number.
 */
#include "transfer/UnitProgramming.h"

#include "app/Strings.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "setup/UnitModels.h"
#include "setup/UnitTables.h"
#include "link/DeviceErrors.h"
#include "link/LinkPrompts.h"
#include "transfer/ValueChecks.h"

#include <QHash>
#include <QMap>

#include <climits>

namespace transfer {

namespace {
// Fills the fields common to the unit commands and leaves the progress-bar fields at their
// defaults; PlanUnit sets those on preset commands only.
UnitCommand Cmd(const QString& label, const QString& text, const QString& item, const QString& marker = QString(),
                Timeout timeout = Timeout::Default) {
    UnitCommand c;
    c.label = label;
    c.text = text;
    c.item = item;
    c.marker = marker;
    c.timeout = timeout;
    return c;
}
}  // namespace

// Element n stands for unit n + 1 and sets bit n, so talking to units 1 and 3 gives 1 + 4 = 5.
int TalkToMask(const std::array<bool, 8>& talksTo) {
    int mask = 0;
    for (int n = 0; n < 8; ++n)
        if (talksTo[n]) mask |= 1 << n;
    return mask;
}

// The last two digits are the zone count, and each started group of eight zones takes an address:
// 6508 gives 7 / 8 + 1 = 1, 6509 gives 2 and 6524 gives 3. The result is at least 1, even for a
// zone count of 0.
int AddressCount(int locatedModel) { return std::max(1, ((locatedModel % 100) - 1) / 8 + 1); }

// Families 65 and 75 need code revision 112 and family 85 needs 32; family 25 cannot at any
// revision. A family not named here counts as able to.
bool CanStoreOffScene(const LocatedUnitView& u) {
    if (u.modelFamily == 65 && u.codeRev < 112) return false;
    if (u.modelFamily == 75 && u.codeRev < 112) return false;
    if (u.modelFamily == 85 && u.codeRev < 32) return false;
    if (u.modelFamily == 25) return false;
    return true;
}

// Both the located unit and the project's type must be of family 65; a type such as 6524 gives 65
// when divided by 100.
bool NeedsPllCommand(const LocatedUnitView& u, int type) { return u.modelFamily == 65 && u.codeRev < 96 && type / 100 == 65; }

// Returns an empty text when the unit's revision supports the load types of its zones, otherwise a
// message naming the refused zones. It only reads the database; the caller shows the text and
// passes over the unit.
QString CheckUnitLoadTypes(jet::Database& db, int id, const LocatedUnitView& unit) {
    struct Limits { int minMain; int qxnMin; };
    // Minimum code revisions by load-type value, read once so that each zone needs only a lookup.
    QHash<int, Limits> catalog;
    jet::Recordset types = db.OpenRecordset(QStringLiteral("LoadTypes"), jet::dbOpenSnapshot);
    for (; !types.AtEOF(); types.MoveNext()) {
        const int value = vb::NzInt(types.Value("SetValue"), -1);
        if (!catalog.contains(value))  // the first row of a value counts
            catalog.insert(value, {vb::NzInt(types.Value("MinMainRev")), vb::NzInt(types.Value("QXNMinRev"))});
    }
    jet::Recordset zones = db.OpenRecordset(
        QStringLiteral("SELECT DISTINCTROW Zones.Zone, Zones.LoadType, Zones.UnitID, Zones.Name FROM Units INNER JOIN "
                       "Zones ON Units.ID = Zones.UnitID WHERE UnitID = %1 ORDER BY Zones.UnitID,Zones.Zone").arg(id),
        jet::dbOpenSnapshot);
    QString text = QStringLiteral("Unit %1 zones: ").arg(id);
    bool any = false;
    for (; !zones.AtEOF(); zones.MoveNext()) {
        const auto it = catalog.constFind(vb::NzInt(zones.Value("LoadType"), -1));
        // A load type the catalog does not know is left for the unit to judge.
        if (it == catalog.constEnd()) continue;
        // Family 85 is measured against its own minimum, family 15 against none, and the rest
        // against minMain. With a minMain of 112, a family 65 unit at revision 100 is refused and
        // one at 112 passes.
        const bool refused = (unit.codeRev < it->minMain && unit.modelFamily != 85 && unit.modelFamily != 15) ||
                             (unit.codeRev < it->qxnMin && unit.modelFamily == 85);
        if (!refused) continue;
        if (any) text += QStringLiteral(", ");
        text += QStringLiteral(" ") + vb::NzStr(zones.Value("Name"));
        any = true;
    }
    if (!any) return QString();
    return text + QStringLiteral(" ") + RS(1022, "loadtypes are not supported by this Main Unit revision.") +
           QStringLiteral("\n") + RS(1023, "Programming for ") + QStringLiteral(" Unit %1 ").arg(id) +
           RS(1024, "will not be downloaded.") + QStringLiteral("\n") +
           RS(1025, "Please update your main unit. Contact Velmar for more information.");
}

// Builds the commands in sending order: talk-to, load types per address, presets per scene and
// address, temporary mode, and the PLL option where needed. The same values are gathered in
// plan.writes for the caller. An id without a row gives a plan with no commands. Throws
// proto::Unfit at the first value that does not fit, so the caller gets a whole plan or none.
UnitPlan PlanUnit(jet::Database& db, int id, const LocatedUnitView& unit, const LevelTextFn& levelText) {
    UnitPlan plan;
    plan.id = id;
    jet::Recordset row = db.OpenRecordset(QStringLiteral("SELECT * FROM Units WHERE ID = %1").arg(id), jet::dbOpenSnapshot);
    if (row.AtEOF()) return plan;
    plan.address = vb::NzStr(row.Value("Address"));
    plan.type = vb::NzInt(row.Value("Type"));
    // A value that does not fit its field is named with the unit and its item, and nothing of the
    // unit is planned.
    auto number = [](const QVariant& v) { return vb::IsNull(v) ? 0LL : proto::StoredNumber(v); };
    const QString a = plan.address;
    // The located unit decides how many addresses are programmed, while the zone count below comes
    // from the project's type; the two can differ when the user chose to continue with another
    // model.
    const int groups = AddressCount(unit.modelFamily * 100 + unit.zoneCount);

    std::array<bool, 8> talks{};
    // Columns ID1 to ID8 fill elements 0 to 7, as TalkToMask expects; a null column counts as not
    // talking.
    for (int n = 1; n <= 8; ++n) talks[n - 1] = vb::NzInt(row.Value(QStringLiteral("ID%1").arg(n))) != 0;
    const int mask = TalkToMask(talks);
    plan.writes.talksTo = mask;
    plan.commands << Cmd(RS(813, "Programming communications for Address A") + a,
                         proto::ProgramTalksTo(id, mask), QStringLiteral("talk-to"));

    // Zones of the unit by zone number, with their load types. The device takes one value per zone
    // of the unit in zone order, so the commands run over the zone numbers 1..n of the model: a zone
    // without a row keeps its place, with the default load type and " D0" (unaffected) as level.
    const int zoneCount = ZoneCount(std::max(plan.type, 0));
    const int defaultLoad = DefaultZoneLoadType(plan.type);
    QMap<int, int> zoneLoad;
    jet::Recordset zones = db.OpenRecordset(
        QStringLiteral("SELECT DISTINCTROW Zones.Zone, Zones.LoadType, Zones.UnitID FROM Units INNER JOIN Zones ON "
                       "Units.ID = Zones.UnitID WHERE UnitID = %1 ORDER BY Zones.UnitID,Zones.Zone").arg(id),
        jet::dbOpenSnapshot);
    for (; !zones.AtEOF(); zones.MoveNext()) {
        const long long z = number(zones.Value("Zone"));
        if (z < 1 || z > zoneCount) continue;  // no place in the commands
        const long long loadType = number(zones.Value("LoadType"));
        // The fit is checked before the cast, so a large stored number is refused rather than cut
        // down to an int. Should a zone number occur twice, the later row replaces the earlier.
        zoneLoad.insert(static_cast<int>(z), static_cast<int>(proto::Fit(loadType, proto::kField, QStringLiteral("zone %1, load type").arg(z))));
    }
    const QString loadLabel = RS(814, "Programming load types for Address A") + a;
    // The zone numbers of address group k (1-based).
    auto groupZones = [zoneCount](int k) { return std::pair{8 * (k - 1) + 1, std::min(zoneCount, 8 * k)}; };
    for (int k = 1; k <= groups; ++k) {
        // The groups sit at consecutive addresses: unit 2 with three groups is programmed at 2, 3
        // and 4.
        const int address = id + k - 1;
        std::vector<int> loadTypes;
        const auto [firstZone, lastZone] = groupZones(k);
        for (int z = firstZone; z <= lastZone; ++z) {
            const int loadType = zoneLoad.value(z, defaultLoad);
            loadTypes.push_back(loadType);
            // Zones are recorded by address and place within the group, so zone 10 goes to the
            // second address, place (10 - 1) % 8 + 1 = 2. The guard keeps a group past address 8
            // out of the record; its command is still built.
            if (address <= 8) plan.writes.loadType[address][(z - 1) % 8 + 1] = loadType;
        }
        plan.commands << Cmd(loadLabel, proto::ProgramLoadTypes(address, loadTypes), QStringLiteral("load types"),
                             QStringLiteral(":lt"), Timeout::ProgramUnit);
    }

    // Presets by scene and zone. The command is built here: the off scene travels as scene 0, and
    // the fade is followed by its own blank before the first level text.
    QHash<quint32, int> level;
    // Scene and zone must both belong to this unit, so a preset that pairs its scene with another
    // unit's zone is not read.
    jet::Recordset presets = db.OpenRecordset(
        QStringLiteral("SELECT Scenes.Scene, Zones.Zone, Presets.Intensity FROM (Presets INNER JOIN Scenes ON "
                       "Presets.SceneID = Scenes.ID) INNER JOIN Zones ON Presets.ZoneID = Zones.ID WHERE "
                       "Scenes.UnitID = %1 AND Zones.UnitID = %1").arg(id),
        jet::dbOpenSnapshot);
    for (; !presets.AtEOF(); presets.MoveNext()) {
        const QVariant intensity = presets.Value("Intensity");
        // A preset without an intensity gets no entry and is later sent as unaffected, just like a
        // missing row.
        if (vb::IsNull(intensity)) continue;
        const long long scene = number(presets.Value("Scene")), z = number(presets.Value("Zone"));
        // These limits keep the packed key unique, with the scene in the upper 16 bits and the
        // zone in the lower: scene 3, zone 5 gives 3 * 65536 + 5 = 196613.
        if (scene < 0 || scene > 0xFFFF || z < 1 || z > zoneCount) continue;  // no place in the commands
        // Kept whole: the level text refuses a level it has no code for, naming the zone.
        level.insert((quint32(scene) << 16) | quint32(z),
                     static_cast<int>(std::clamp<long long>(proto::StoredNumber(intensity), INT_MIN / 2, INT_MAX / 2)));
    }
    const QString presetLabel = RS(815, "Programming presets for Address A") + a;
    jet::Recordset scenes = db.OpenRecordset(
        QStringLiteral("SELECT DISTINCTROW Scenes.Scene, Scenes.Fade, Scenes.UnitID FROM Units INNER JOIN Scenes ON "
                       "(Units.ID = Scenes.UnitID) WHERE UnitID =%1 ORDER BY Scenes.UnitID, Scenes.Scene").arg(id),
        jet::dbOpenSnapshot);
    const bool canOff = CanStoreOffScene(unit);
    // Progress grows by 6 for each scene and stops at 100, which the 17th scene reaches (17 * 6 =
    // 102).
    int percent = 0;
    bool first = true;
    for (; !scenes.AtEOF(); scenes.MoveNext()) {
        const long long scene = number(scenes.Value("Scene"));
        const QString sceneItem = scene == 17 ? QStringLiteral("off scene") : QStringLiteral("scene %1").arg(scene);
        const long long fade = number(scenes.Value("Fade"));
        // The off scene travels as scene 0.
        const QString sceneField = proto::Within([&] { return sceneItem; }, [&] {
            return (scene == 17 ? QStringLiteral("0") : proto::Hex(scene, "scene")) + QLatin1Char(' ') + proto::Hex(fade, "fade");
        });
        // Each scene takes one command per address, and all of them carry the same scene and fade.
        for (int k = 1; k <= groups; ++k) {
            QString text = QStringLiteral(":pps %1 ").arg(proto::Hex(id + k - 1, "address")) + sceneField + QLatin1Char(' ');
            const auto [firstZone, lastZone] = groupZones(k);
            for (int z = firstZone; z <= lastZone; ++z) {
                const auto found = level.constFind((quint32(scene) << 16) | quint32(z));
                if (found == level.constEnd()) {
                    text += QStringLiteral(" D0");
                    continue;
                }
                // A level found here was read through a join with this unit's zones under the same
                // zone limits, so zoneLoad holds that zone's load type too.
                if (levelText)
                    text += proto::Within([&] { return QStringLiteral("%1, zone %2").arg(sceneItem).arg(z); },
                                          [&] { return levelText(*found, zoneLoad.value(z)); });
                // The command is still planned; the flag only makes ProgramControlUnits name the
                // unit in its closing message. A level of 0 does not count, since these units turn
                // their zones off in the off scene anyway.
                if (scene == 17 && *found != 0 && !canOff) plan.offSceneNotStorable = true;
            }
            UnitCommand command = Cmd(presetLabel, text, sceneItem, QString(), Timeout::ProgramUnit);
            command.barStart = first;
            first = false;
            // Only the last address of a scene moves the bar, so a scene spread over three
            // addresses counts once.
            if (k == groups) command.barAfter = percent = std::min(100, percent + 6);
            plan.commands << command;
        }
    }
    // This must run before the temporary-mode command is added. The last command is a preset only
    // if the unit has scenes; otherwise it is a load-type command and no bar was started.
    if (!plan.commands.isEmpty() && plan.commands.last().text.startsWith(QLatin1String(":pps")))
        plan.commands.last().barEnd = true;

    const int zoneOverride = static_cast<int>(proto::Fit(number(row.Value("ZoneOverride")), proto::kField, QStringLiteral("temporary mode")));
    plan.writes.temporaryMode = zoneOverride;
    plan.commands << Cmd(RS(816, "Programming temporary mode for Address A") + a,
                         proto::ProgramTemporaryMode(id, zoneOverride), QStringLiteral("temporary mode"), QStringLiteral(":tm"));
    // The PLL column is read and checked only for units that take the command, so an unfit value
    // there does not stop the others.
    if (NeedsPllCommand(unit, plan.type)) {
        const int pll = static_cast<int>(proto::Fit(number(row.Value("PLL")), proto::kField, QStringLiteral("PLL option")));
        plan.writes.pllMode = pll;
        plan.commands << Cmd(RS(817, "Programming PLL option for Address A") + a,
                             proto::ProgramPll(id, pll), QStringLiteral("PLL option"), QStringLiteral(":pl"));
    }
    return plan;
}

// Goes through the same units as ProgramControlUnits, without a link. PlanUnit throws at the first
// unfit value, so a unit adds at most one text.
QStringList UnfitUnitValues(jet::Database& db, const std::array<bool, 9>& selected, const LevelTextFn& levelText) {
    QStringList unfit;
    // The type filter looks at the last three digits: 6524 mod 1000 = 524 is taken, 6424 gives 424
    // and is left out. Available = -1 is how the database stores True.
    jet::Recordset units = db.OpenRecordset(
        QStringLiteral("SELECT * FROM Units WHERE Available = -1 AND (Type mod 1000) > 500 ORDER BY ID"), jet::dbOpenSnapshot);
    for (; !units.AtEOF(); units.MoveNext()) {
        const int id = vb::NzInt(units.Value("ID"));
        const int type = vb::NzInt(units.Value("Type"));
        // The range test has to come before selected[id], which has elements 0 to 8.
        if (type == 0 || id < 1 || id > 8 || !selected[id]) continue;
        // Planned as the unit the project means, of the oldest code revision: every command that any
        // unit at the address may be sent (the PLL option too).
        const LocatedUnitView meant{std::max(type, 0) / 100, std::max(type, 0) % 100, 0};
        try {
            PlanUnit(db, id, meant, levelText);
        } catch (const proto::Unfit& e) {
            unfit << e.Within(QStringLiteral("Unit %1").arg(id)).Text();
        } catch (const std::exception&) {
            // A unit whose rows cannot be read fails when it is programmed, as it always did.
        }
    }
    return unfit;
}

// Returns false when the run ended early. A unit that is missing or has unsupported load types is
// told and passed over, and the result can still be true. Units finished before a stop stay
// programmed.
bool ProgramControlUnits(RunLink& link, jet::Database& db, const std::array<bool, 9>& selected,
                         const UnitStageHooks& hooks) {
    QString offSceneList;
    bool offSceneAny = false;
    // Ends the run for the callers that return its result. After a cancel or drop it neither tells
    // nor sends; otherwise the message comes first, then the command that ends programming.
    auto stop = [&](const QString& text, int style) {
        if (link.Stopped()) return false;
        TellLink(LinkPrompt::UnitProgrammingStopped, text, style, QString());
        link.Send(QStringLiteral(":epm"));
        return false;
    };
    jet::Recordset units = db.OpenRecordset(
        QStringLiteral("SELECT * FROM Units WHERE Available = -1 AND (Type mod 1000) > 500 ORDER BY ID"), jet::dbOpenSnapshot);
    for (; !units.AtEOF(); units.MoveNext()) {
        if (link.Stopped()) return false;
        const int id = vb::NzInt(units.Value("ID"));
        const int type = vb::NzInt(units.Value("Type"));
        if (type == 0 || id < 1 || id > 8 || !selected[id]) continue;
        const QString address = vb::NzStr(units.Value("Address"));
        // Without a hook the view keeps its defaults, and a model family of 0 is taken below as no
        // unit at that address.
        const LocatedUnitView unit = hooks.located ? hooks.located(id) : LocatedUnitView{};
        if (unit.modelFamily == 0) {
            // A drop while it was read ends the programming there.
            if (TellLink(LinkPrompt::UnitMissing,
                         RS(808, "There is no control in the system addressed as A") + address +
                             RS(809, ". Programming information for A") + address + RS(810, " will not be downloaded."),
                         ui::vbExclamation, QString())
                    .Stopped())
                return false;
            continue;
        }
        // The located family and zone count are joined into a type number for the comparison:
        // family 65 with 24 zones gives 6524.
        if (type != unit.modelFamily * 100 + unit.zoneCount) {
            const LinkAnswer answer = AskLink(LinkPrompt::UnitWrongTypeQuestion,
                                              QStringLiteral("Address A") + address + QStringLiteral(" - ") +
                                                  RS(811, "The Control Unit in the system is not a QTV-") + QString::number(type) +
                                                  RS(812, ". Do you want to continue programming?"),
                                              ui::vbYesNo + ui::vbExclamation);
            // An answer other than Yes ends the run for the units after this one as well.
            if (!answer.Is(ui::vbYes)) return stop(RS(804, "Compilation Failed"), ui::vbOKOnly);
        }
        const QString refused = CheckUnitLoadTypes(db, id, unit);
        if (!refused.isEmpty()) {
            if (TellLink(LinkPrompt::UnitRefused, refused).Stopped()) return false;
            continue;
        }
        UnitPlan plan;
        // The whole plan is made before the first send, so an unfit value leaves this unit without
        // a single command sent.
        try {
            plan = PlanUnit(db, id, unit, hooks.levelText);
        } catch (const proto::Unfit& e) {
            return stop(UnfitText({e.Within(QStringLiteral("Unit %1").arg(id)).Text()}, false), ui::vbExclamation);
        }
        // The hook gets the planned values before the device has accepted them, so it has run even
        // when a later command fails.
        if (hooks.applyWrites) hooks.applyWrites(plan);
        QString shown;
        for (const UnitCommand& command : plan.commands) {
            // Commands of one kind follow each other with the same label, so the status text is
            // set once per kind and not for every address or scene.
            if (command.label != shown && hooks.status) hooks.status(command.label);
            shown = command.label;
            if (command.barStart && hooks.progress) hooks.progress(0, true);
            const QString reply = link.Send(command.text, command.marker, command.timeout);
            // Nothing is sent again here: one reply without the accepted mark ends the run, and
            // the rest of the plan is dropped.
            if (!Accepted(reply)) {
                // The device's own refusal is told as such, with what it was for; a link that brought
                // no answer is a broken link.
                if (DeviceRefused(reply) && !link.Stopped())
                    return stop(RefusalText(QStringLiteral("Unit %1, %2").arg(id).arg(command.item), command.text, reply),
                                ui::vbExclamation);
                return stop(RS(807, "Communications Interrupted!"), ui::vbExclamation);
            }
            if (command.barAfter >= 0 && hooks.progress) hooks.progress(command.barAfter, true);
            // The command marked barEnd is a preset for its scene's last address, so its barAfter
            // has been set.
            if (command.barEnd && hooks.progress) hooks.progress(command.barAfter, false);
        }
        // Reached only when all of the unit's commands were accepted. Units 2 and 5 give the list
        // " Unit 2, Unit 5", told once after the loop.
        if (plan.offSceneNotStorable) {
            if (offSceneAny) offSceneList += QLatin1Char(',');
            offSceneList += QStringLiteral(" Unit %1").arg(id);
            offSceneAny = true;
        }
    }
    // What the programming found is told only while the link stands: a drop has told its end.
    if (offSceneAny && !link.Stopped()) {
        TellLink(LinkPrompt::OffSceneNotProgrammable,
                 RS(1026, "Off scene  for ") + offSceneList + QStringLiteral(" ") + RS(1027, "is not programmable. ") +
                     QStringLiteral("\n") + RS(1028, "Off Scene for these units will always turn zones off. ") +
                     QStringLiteral("\n") +
                     RS(1029, "For more information about programmable off scene, please contact Velmar."));
    }
    return true;
}

}  // namespace transfer
