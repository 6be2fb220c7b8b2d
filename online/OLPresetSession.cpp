#include "online/OLPresetSession.h"

#include "link/Devices.h"
#include "link/SerialComm.h"
#include "online/OLPresetLogic.h"
#include "scenes/LevelCodes.h"

using namespace olpresets;

QList<int> OLPresetSession::ProgrammableUnits() {
    QList<int> units;
    for (int a = 1; a <= 8; ++a) {
        const LocatedUnit& u = gLocatedUnits[a];
        if (u.ModelFamily != 0 && u.ModelFamily % 10 == 5 && u.PllMode < 12) units.append(a);
    }
    return units;
}

int OLPresetSession::LocatedZoneCount(int unit) {
    return unit >= 1 && unit <= 8 ? gLocatedUnits[unit].ZoneCount : 0;
}

int OLPresetSession::RangeCount() const {
    const int left = zoneCount - (zoneRange - 1) * 8;
    return left < 0 ? 0 : left > 8 ? 8 : left;
}

int OLPresetSession::LoadType(int column) const {
    const int a = RangeAddress();
    if (a < 1 || a > 8 || column < 0 || column > 7) return 0;
    return gLocatedUnits[a].Zones[column + 1].LoadType;
}

void OLPresetSession::SwitchUnit(int unit) {
    unitAddress = unit;
    zoneRange = 1;
    zoneCount = LocatedZoneCount(unit);
    PollStatus();
    QList<OLZoneInfo> zones;
    for (int z = 1; z <= zoneCount; ++z) {
        const int a = unit + (z - 1) / 8;
        const int k = (z - 1) % 8 + 1;
        if (a > 8) break;
        zones.append({gLocatedUnits[a].Zones[k].Name, gLocatedUnits[a].Zones[k].LoadType});
    }
    store_.WriteZoneRows(unit, zones);
    zoneUnaffected.fill(false);
    zoneChanged.fill(false);
    loadedScene = 17;
}

bool OLPresetSession::PollStatus() {
    QString status;
    if (!ParseUnitStatus(SendCommand(QStringLiteral(":G"), 0, QStringLiteral(":ss")), &status)) return false;
    if (unitAddress >= 1 && unitAddress <= 8) currentScene = SceneFromStatusChar(status[unitAddress - 1], currentScene);
    return true;
}

bool OLPresetSession::ReadScene() {
    const int first = FirstZone();
    const int count = RangeCount();
    const int scene = currentScene;
    const int sceneID = store_.SceneID(unitAddress, scene);
    if (sceneID < 0 || count <= 0) return false;
    if (scene != loadedScene && scene != 17) {
        ScenePresets ps;
        if (!ParsePs(SendCommand(RpsCommand(RangeAddress(), scene), -1, QStringLiteral(":ps")), &ps)) return false;
        store_.SetFade(sceneID, ps.fade);
        fadeCode = ps.fade;
        for (int j = 0; j < 8; ++j) zoneUnaffected[first - 1 + j] = j < ps.levels.size() && ps.levels[j] == "D0";
    }
    ZoneLevels zi;
    if (!ParseZi(SendCommand(RziCommand(RangeAddress()), -1, QStringLiteral(":zi")), &zi)) return false;
    QList<int> values;
    for (int j = 0; j < count; ++j) values.append(IntensityFromCode(j < zi.codes.size() ? zi.codes[j] : 0, LoadType(j)));
    return store_.ReplacePresets(unitAddress, scene, first, values);
}

bool OLPresetSession::ActivateScene(int scene) {
    LinkAction action(UserAction::OnlineScenesShow);  // the user's: a port failure is told for it
    if (scene == 17) {
        // The stored values of the temporary scene go live, one command per unit address.
        const QMap<int, int> stored = store_.Presets(unitAddress, 17, 1, zoneCount);
        bool ok = true;
        for (int block = 0; block * 8 < zoneCount; ++block) {
            const int a = unitAddress + block;
            if (a > 8) break;
            QStringList fields;
            for (int j = 0; j < 8 && block * 8 + j < zoneCount; ++j) {
                const int z = block * 8 + j + 1;
                fields.append(stored.contains(z) ? LevelCodeText(stored.value(z), gLocatedUnits[a].Zones[j + 1].LoadType)
                                                 : QStringLiteral(" *"));
            }
            ok = SendCommand(SziCommand(a, fields)).contains(QLatin1String("OK")) && ok;
        }
        if (ok) currentScene = 17;
        return ok;
    }
    ScenePresets ps;
    const int sceneID = store_.SceneID(unitAddress, scene);
    if (sceneID >= 0 &&
        ParsePs(SendCommand(RpsCommand(RangeAddress(), scene), -1, QStringLiteral(":ps")), &ps)) {
        store_.SetFade(sceneID, ps.fade);
        fadeCode = ps.fade;
        const int first = FirstZone();
        for (int j = 0; j < 8; ++j) zoneUnaffected[first - 1 + j] = j < ps.levels.size() && ps.levels[j] == "D0";
        loadedScene = scene;
    }
    const QString reply = SendCommand(ActivateCommand(scene, unitAddress));
    if (!reply.contains(QLatin1String("OK")) || reply.contains(QLatin1String("ERROR"))) return false;
    currentScene = scene;
    return true;
}

OLPresetSession::ProgramResult OLPresetSession::Program(int targetScene, int selectedScene) {
    LinkAction action(UserAction::OnlineScenesProgram);  // the user's: a port failure is told for it
    // A command that never went out (a port that failed, a link that dropped: both told already) was
    // refused by nobody.
    auto refused = [&action](ProgramResult r) {
        return action.FailureTold() || gLinkDropped != 0 ? ProgramResult::NotSent : r;
    };
    const LocatedUnit& located = gLocatedUnits[unitAddress];
    const int blocks = (zoneCount - 1) / 8 + 1;
    const QMap<int, int> stored = store_.Presets(unitAddress, selectedScene, 1, zoneCount);
    const QString spm = SendCommand(QStringLiteral(":spm"));
    if (!spm.contains(QLatin1String("1 OK"))) {
        SendCommand(QStringLiteral(":epm"));
        return refused(ProgramResult::SpmRefused);
    }
    for (int b = 0; b < blocks && unitAddress + b <= 8; ++b) {
        QStringList fields;
        for (int j = 0; j < 8 && b * 8 + j < zoneCount; ++j) {
            const int z = b * 8 + j + 1;
            const int lt = gLocatedUnits[unitAddress + b].Zones[j + 1].LoadType;
            if (!stored.contains(z) || zoneUnaffected[z - 1] || (!zoneChanged[z - 1] && targetScene == currentScene)) {
                fields.append(QStringLiteral(" *"));
                continue;
            }
            const int v = stored.value(z);
            if (targetScene == 0 && v != 0 && OffSceneAlwaysOff(located.ModelFamily, located.CodeRev)) {
                SendCommand(QStringLiteral(":epm"));
                return ProgramResult::OffSceneAlwaysOff;
            }
            fields.append(LevelCodeText(v, lt));
        }
        const QString reply = SendCommand(PpsCommand(unitAddress + b, targetScene, fadeCode, fields), 0, QString(),
                                          gProgramUnitTimeout);
        if (!reply.contains(QLatin1String("1 OK"))) {
            SendCommand(QStringLiteral(":epm"));
            return refused(ProgramResult::BlockRefused);
        }
    }
    SendCommand(QStringLiteral(":epm"));
    const QString reply = SendCommand(ActivateCommand(targetScene, unitAddress));
    if (!reply.contains(QLatin1String("OK")) || reply.contains(QLatin1String("ERROR")))
        return refused(ProgramResult::ActivateRefused);
    currentScene = targetScene;
    return ProgramResult::Done;
}

bool OLPresetSession::SendLive(const std::array<int, 8>& values, int liveZone, const QString& arg) {
    // No action of its own: the window's timer sends live changes (again at every tick until one goes
    // through), so a port failure is told once for the run, as a poll's is.
    const int count = RangeCount();
    QStringList fields;
    for (int i = 1; i <= count; ++i) {
        if (liveZone == 1000 || i == liveZone) fields.append(LiveField(values[i - 1], LoadType(i - 1)));
        else fields.append(QStringLiteral(" *"));
    }
    if (fields.isEmpty()) return false;
    const QString reply = SendCommand(SziCommand(RangeAddress(), fields, arg));
    return reply.contains(QLatin1String("OK")) && !reply.contains(QLatin1String("ERROR"));
}
