/*
 * Carries out the exchanges for the one unit being edited and keeps its scene, fade and zone flags
 * in step with the replies. SwitchUnit comes first, since the other exchanges build on the
 * address, zone range and zone count it sets. ReadScene moves data from the device into the store;
 * Program and the scene 17 branch of ActivateScene take stored values back to the device, while
 * SendLive sends values its caller passes. Zones beyond the eighth belong to the next unit
 * address, so work on a whole unit is split into blocks of eight.
 */
#include "online/OLPresetSession.h"

#include "link/DeviceErrors.h"
#include "link/Devices.h"
#include "link/Protocol.h"
#include "link/SerialComm.h"
#include "online/OLPresetLogic.h"
#include "scenes/LevelCodes.h"

using namespace olpresets;

QList<int> OLPresetSession::ProgrammableUnits() {
    QList<int> units;
    for (int a = 1; a <= 8; ++a) {
        const LocatedUnit& u = gLocatedUnits[a];
        // The remainder test picks families such as 65 or 85; a unit with PllMode 12 or more is
        // left out even when its family fits.
        if (u.ModelFamily != 0 && u.ModelFamily % 10 == 5 && u.PllMode < 12) units.append(a);
    }
    return units;
}

int OLPresetSession::LocatedZoneCount(int unit) {
    return unit >= 1 && unit <= 8 ? gLocatedUnits[unit].ZoneCount : 0;
}

// With 20 zones, ranges 1 and 2 give 8 and range 3 gives 20 - 16 = 4. A range past the last zone
// gives 0, not a negative count.
int OLPresetSession::RangeCount() const {
    const int left = zoneCount - (zoneRange - 1) * 8;
    return left < 0 ? 0 : left > 8 ? 8 : left;
}

// Columns count from 0 but Zones from 1. Outside the table the result is 0, which
// IsSwitchedLoadType takes as switched.
int OLPresetSession::LoadType(int column) const {
    const int a = RangeAddress();
    if (a < 1 || a > 8 || column < 0 || column > 7) return 0;
    return gLocatedUnits[a].Zones[column + 1].LoadType;
}

void OLPresetSession::SwitchUnit(int unit) {
    unitAddress = unit;
    zoneRange = 1;
    zoneCount = LocatedZoneCount(unit);
    // Must follow the new unitAddress, which picks the status character. A poll without data
    // leaves currentScene as it was.
    PollStatus();
    QList<OLZoneInfo> zones;
    for (int z = 1; z <= zoneCount; ++z) {
        // Zone 11 of unit 2 is found at address 3 as its zone 3.
        const int a = unit + (z - 1) / 8;
        const int k = (z - 1) % 8 + 1;
        if (a > 8) break;
        zones.append({gLocatedUnits[a].Zones[k].Name, gLocatedUnits[a].Zones[k].LoadType});
    }
    store_.WriteZoneRows(unit, zones);
    zoneUnaffected.fill(false);
    zoneChanged.fill(false);
    // ReadScene never asks ":rps" for 17, so this value makes its next read of any other scene
    // fetch the fade and flags, even if the last unit had the same scene number.
    loadedScene = 17;
}

bool OLPresetSession::PollStatus() {
    QString status;
    if (!ParseUnitStatus(SendCommand(QStringLiteral(":G"), 0, QStringLiteral(":ss")), &status)) return false;
    // ParseUnitStatus guarantees eight characters, so addresses 1 to 8 can index them. With
    // another address the poll still returns true but changes nothing.
    if (unitAddress >= 1 && unitAddress <= 8) currentScene = SceneFromStatusChar(status[unitAddress - 1], currentScene);
    return true;
}

bool OLPresetSession::ReadScene() {
    const int first = FirstZone();
    const int count = RangeCount();
    const int scene = currentScene;
    const int sceneID = store_.SceneID(unitAddress, scene);
    // Without a scene row or zones in the range nothing is sent.
    if (sceneID < 0 || count <= 0) return false;
    if (scene != loadedScene && scene != 17) {
        ScenePresets ps;
        if (!ParsePs(SendCommand(RpsCommand(RangeAddress(), scene), -1, QStringLiteral(":ps")), &ps)) return false;
        // The fade is stored before ":rzi" goes out, so it stays stored even if the ":zi" reply
        // then brings no data.
        store_.SetFade(sceneID, ps.fade);
        fadeCode = ps.fade;
        // All eight flags of the range are rewritten; a column without a level in the reply
        // becomes false. Range 3 starts at zone 17 and fills indexes 16 to 23, the end of the
        // array.
        for (int j = 0; j < 8; ++j) zoneUnaffected[first - 1 + j] = j < ps.levels.size() && ps.levels[j] == "D0";
    }
    ZoneLevels zi;
    if (!ParseZi(SendCommand(RziCommand(RangeAddress()), -1, QStringLiteral(":zi")), &zi)) return false;
    QList<int> values;
    // A zone the reply has no code for is read as code 0, and codes beyond count are ignored, so
    // exactly count values are stored.
    for (int j = 0; j < count; ++j) values.append(IntensityFromCode(j < zi.codes.size() ? zi.codes[j] : 0, LoadType(j)));
    return store_.ReplacePresets(unitAddress, scene, first, values);
}

bool OLPresetSession::ActivateScene(int scene) {
    LinkAction action(UserAction::OnlineScenesShow);  // the user's: a port failure is told for it
    problem.clear();
    if (scene == 17) {
        // The stored values of the temporary scene go live, one command per unit address; every
        // command is made before the first goes.
        const QMap<int, int> stored = store_.Presets(unitAddress, 17, 1, zoneCount);
        QStringList commands;
        try {
            for (int block = 0; block * 8 < zoneCount; ++block) {
                const int a = unitAddress + block;
                if (a > 8) break;
                QStringList fields;
                for (int j = 0; j < 8 && block * 8 + j < zoneCount; ++j) {
                    const int z = block * 8 + j + 1;
                    // A zone with no stored value sends " *", which holds its place so that later
                    // fields still line up with their zones.
                    fields.append(stored.contains(z) ? proto::Within([&] { return QStringLiteral("zone %1").arg(z); },
                                                                     [&] { return LevelCodeText(stored.value(z), gLocatedUnits[a].Zones[j + 1].LoadType); })
                                                     : QStringLiteral(" *"));
                }
                commands << SziCommand(a, fields);
            }
        } catch (const proto::Unfit& e) {
            problem = e.Within(QStringLiteral("Unit %1, scene 17").arg(unitAddress)).Text();
            return false;
        }
        bool ok = true;
        // SendCommand stands left of the &&, so the remaining commands still go out after one has
        // failed; swapping the operands would stop at the first failure.
        for (const QString& command : commands) ok = SendCommand(command).contains(QLatin1String("OK")) && ok;
        if (ok) currentScene = 17;
        return ok;
    }
    ScenePresets ps;
    const int sceneID = store_.SceneID(unitAddress, scene);
    // A failed preset read does not stop the activation; fade, flags and loadedScene just keep
    // their old values.
    if (sceneID >= 0 &&
        ParsePs(SendCommand(RpsCommand(RangeAddress(), scene), -1, QStringLiteral(":ps")), &ps)) {
        store_.SetFade(sceneID, ps.fade);
        fadeCode = ps.fade;
        const int first = FirstZone();
        for (int j = 0; j < 8; ++j) zoneUnaffected[first - 1 + j] = j < ps.levels.size() && ps.levels[j] == "D0";
        // Lets the next ReadScene skip ":rps", as this scene's fade and flags are already here.
        loadedScene = scene;
    }
    const QString reply = SendCommand(ActivateCommand(scene, unitAddress));
    if (!reply.contains(QLatin1String("OK")) || reply.contains(QLatin1String("ERROR"))) return false;
    currentScene = scene;
    return true;
}

OLPresetSession::ProgramResult OLPresetSession::Program(int targetScene, int selectedScene) {
    LinkAction action(UserAction::OnlineScenesProgram);  // the user's: a port failure is told for it
    problem.clear();
    // A command that never went out (a port that failed, a link that dropped: both told already) was
    // refused by nobody.
    auto refused = [&action](ProgramResult r) {
        // Checked when a step fails, so a dropped link or a failure already told replaces the
        // step's own result.
        return action.FailureTold() || gLinkDropped != 0 ? ProgramResult::NotSent : r;
    };
    const QString item = QStringLiteral("Unit %1, scene %2").arg(unitAddress).arg(targetScene);
    // The device's own refusal, in its words with the command it refused.
    auto refusal = [&](const QString& command, const QString& reply) {
        if (DeviceRefused(reply)) problem = RefusalText(item, command, reply);
    };
    const LocatedUnit& located = gLocatedUnits[unitAddress];
    // Rounds up: 8 zones give 1 block, 9 give 2 and 20 give 3.
    const int blocks = (zoneCount - 1) / 8 + 1;
    const QMap<int, int> stored = store_.Presets(unitAddress, selectedScene, 1, zoneCount);
    // Every command is made before the first goes: a value that does not fit its field sends nothing.
    // The commands before an off scene the unit cannot keep go, as they always did.
    QStringList commands;
    bool offSceneAlwaysOff = false;
    try {
        for (int b = 0; b < blocks && unitAddress + b <= 8 && !offSceneAlwaysOff; ++b) {
            QStringList fields;
            for (int j = 0; j < 8 && b * 8 + j < zoneCount; ++j) {
                const int z = b * 8 + j + 1;
                const int lt = gLocatedUnits[unitAddress + b].Zones[j + 1].LoadType;
                // When the target is the current scene, only changed zones are written; for
                // another scene every stored value goes, changed or not. Unaffected zones are left
                // out in both cases.
                if (!stored.contains(z) || zoneUnaffected[z - 1] || (!zoneChanged[z - 1] && targetScene == currentScene)) {
                    fields.append(QStringLiteral(" *"));
                    continue;
                }
                const int v = stored.value(z);
                if (targetScene == 0 && v != 0 && OffSceneAlwaysOff(located.ModelFamily, located.CodeRev)) {
                    // Ends both loops and drops this block's command. If zone 10 is the first
                    // non-zero one, the command for zones 1 to 8 is still sent, but the scene is
                    // not activated.
                    offSceneAlwaysOff = true;
                    break;
                }
                fields.append(proto::Within([&] { return QStringLiteral("zone %1").arg(z); }, [&] { return LevelCodeText(v, lt); }));
            }
            if (!offSceneAlwaysOff)
                commands << PpsCommand(unitAddress + b, targetScene, fadeCode, fields);
        }
    } catch (const proto::Unfit& e) {
        problem = e.Within(item).Text();
        return ProgramResult::DoesNotFit;
    }
    const QString spm = SendCommand(QStringLiteral(":spm"));
    if (!spm.contains(QLatin1String("1 OK"))) {
        // Sent even though ":spm" was not confirmed, so that the unit is not left in programming
        // mode if only the reply was lost.
        SendCommand(QStringLiteral(":epm"));
        return refused(ProgramResult::SpmRefused);
    }
    for (const QString& command : commands) {
        const QString reply = SendCommand(command, 0, QString(), gProgramUnitTimeout);
        if (!reply.contains(QLatin1String("1 OK"))) {
            // Ends programming before returning; blocks accepted earlier are not undone here.
            SendCommand(QStringLiteral(":epm"));
            refusal(command, reply);
            return refused(ProgramResult::BlockRefused);
        }
    }
    SendCommand(QStringLiteral(":epm"));
    if (offSceneAlwaysOff) return ProgramResult::OffSceneAlwaysOff;
    const QString activate = ActivateCommand(targetScene, unitAddress);
    const QString reply = SendCommand(activate);
    if (!reply.contains(QLatin1String("OK")) || reply.contains(QLatin1String("ERROR"))) {
        refusal(activate, reply);
        return refused(ProgramResult::ActivateRefused);
    }
    currentScene = targetScene;
    return ProgramResult::Done;
}

bool OLPresetSession::SendLive(const std::array<int, 8>& values, int liveZone, const QString& arg) {
    // No action of its own: the window's timer sends live changes (again at every tick until one goes
    // through), so a port failure is told once for the run, as a poll's is.
    const int count = RangeCount();
    problem.clear();
    QString command;
    try {
        QStringList fields;
        for (int i = 1; i <= count; ++i) {
            const int z = FirstZone() + i - 1;
            // liveZone is a column of the range, while z is the unit's zone number used in the
            // message: column 3 of range 2 is zone 11.
            if (liveZone == 1000 || i == liveZone)
                fields.append(proto::Within([&] { return QStringLiteral("Unit %1, zone %2").arg(unitAddress).arg(z); },
                                            [&] { return LiveField(values[i - 1], LoadType(i - 1)); }));
            else fields.append(QStringLiteral(" *"));
        }
        // With no zones in the range nothing is sent, and problem stays empty.
        if (fields.isEmpty()) return false;
        command = SziCommand(RangeAddress(), fields, arg);
    } catch (const proto::Unfit& e) {
        problem = e.Text();
        return false;
    }
    const QString reply = SendCommand(command);
    return reply.contains(QLatin1String("OK")) && !reply.contains(QLatin1String("ERROR"));
}
