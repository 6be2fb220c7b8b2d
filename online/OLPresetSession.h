// The online scene editor's unit and its exchanges, without a window: which units it may edit, the
// unit status, reading a scene into the online database, activating a scene, sending levels live and
// programming a scene. Every exchange goes through SendCommand; a reply without its tag or "OK" is no
// data: nothing is stored and the state stays as it was.
#pragma once

#include "online/OLPresetStore.h"

#include <QList>
#include <QString>
#include <array>

class OLPresetSession {
public:
    // Programmable units: the first address of each located unit of a family ending in 5.
    static QList<int> ProgrammableUnits();

    // The unit being edited and what the editor knows of it.
    int unitAddress = 0;
    int currentScene = 0;
    int loadedScene = 17;  // scene whose fade and unaffected zones were read last
    int zoneRange = 1;
    int zoneCount = 0;
    int fadeCode = 0;
    std::array<bool, 24> zoneUnaffected{};
    std::array<bool, 24> zoneChanged{};

    explicit OLPresetSession(jet::Database db) : store_(std::move(db)) {}
    OLPresetStore& Store() { return store_; }
    // The online database may be closed and opened again by other views between activations.
    void SetDatabase(jet::Database db) { store_ = OLPresetStore(std::move(db)); }

    int FirstZone() const { return (zoneRange - 1) * 8 + 1; }
    // The zones shown of the current range (the first read of a unit: min(zones, 8)).
    int RangeCount() const;
    // The unit address that carries the current range.
    int RangeAddress() const { return unitAddress + zoneRange - 1; }
    // Load type of column 0..7 of the current range.
    int LoadType(int column) const;
    // The unit's zone count from the located record (0 when none).
    static int LocatedZoneCount(int unit);

    // Starts work on a unit: zone count, the unit's zone rows and its scene from the status.
    void SwitchUnit(int unit);
    // ":G": updates currentScene from the unit's status character; false when the reply is no data.
    bool PollStatus();
    // Reads the current scene of the current range: its fade and unaffected zones when it differs
    // from loadedScene and is not 17 (":rps"), then the present levels (":rzi") into Presets.
    // False when a reply was no data (then nothing of it was stored).
    bool ReadScene();
    // Activates scene s (":szi" of the stored temporary values for 17, else ":rps" then ":A"); true
    // and currentScene = s only when the unit answered "OK".
    bool ActivateScene(int scene);

    // What the last ActivateScene, Program or SendLive could not do, in words: a value that does not
    // fit its command's field (nothing was sent), or the device's refusal with the command it refused.
    QString problem;

    // NotSent: the port failed (and was told); nothing says what the unit would have done.
    // DoesNotFit: a value does not fit its command's field (problem says which); nothing was sent.
    enum class ProgramResult { Done, OffSceneAlwaysOff, SpmRefused, BlockRefused, ActivateRefused, NotSent, DoesNotFit };
    // Programs the values stored for selectedScene (changed zones only when the target is the current
    // scene; unaffected zones never) and the fade into targetScene, one ":pps" per unit address inside
    // ":spm"/":epm", then activates it. ":epm" is always sent once ":spm" was.
    ProgramResult Program(int targetScene, int selectedScene);

    // Sends the shown values live: liveZone 1..8 one zone (others " *"), 1000 all of the range.
    bool SendLive(const std::array<int, 8>& values, int liveZone, const QString& arg = QString());

private:
    OLPresetStore store_;
};
