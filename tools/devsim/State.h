// The simulated system: the device, its units, accessories, panels and memory, as the state file
// holds them (JSON, described in README.md), and the faults the simulator is told to play.
#pragma once

#include "link/Protocol.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimeZone>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <array>

namespace devsim {

// One fault: applies to the commands starting with prefix ("" = every command), count times
// (-1 = always), once `after` of them have passed it by. See README.md for the kinds and their fields.
struct Fault {
    QString kind;
    QString prefix;
    int count = -1;
    int after = 0;     // matching commands (connections, for a connection fault) still let through
    int ms = 0;        // late, late_tail, unfinished (-1: the rest never comes), chatter, split pause
    int n = 0;         // error number
    int size = 4;      // split chunk size
    QString version;   // old_firmware: "major.minor" reported by :v; empty = no :prs/:rrs

    static Fault FromJson(const QJsonObject& o, QString* error);
    QJsonObject ToJson() const;
};

struct Scene {
    int fade = 0;
    QStringList levels;  // level codes as sent, one per zone of the address
};

struct Unit {
    bool present = false;
    QChar status = '0';  // :G character: 0-F scene, G 16, H 17
    int family = 65, zones = 8, rev = 90, talksTo = 0, mode = 0, pll = 1, active4q = 0, extra = 0;
    QList<int> loadTypes;             // one per zone at this address (at most 8)
    std::array<Scene, 17> scenes;     // 0 (off) to 16
    QStringList live;                 // live zone values (:szi / :rzi)
    int ZoneCount() const { return int(loadTypes.size()); }
};

struct Accessory {
    bool present = false;
    int code = 0, firstByte = 0;
    QList<int> rru;  // Data 0 on
    QList<int> rrs;  // Data 16 on; empty = the accessory answers :rrs with ERROR # 6
};

struct Dimmer {
    int loadType = 0;
    int zone = 0;  // (unit - 1) * 8 + zone, 0 = none
};

struct Panel {
    int status = 0;
    QByteArray rev = "1.0";             // code revision, reported as up to 8 character codes
    std::array<Dimmer, 49> dimmers{};  // 1 to 48
};

enum class Kind { Interface, TimeClock, Other };

struct State {
    Kind kind = Kind::Interface;
    int major = 4, minor = 2, type = 10;
    QString login = QLatin1String(proto::kDefaultTelnetLogin);  // the program's own default
    int afterHoursMask = 0;
    std::array<int, 4> sun{6, 30, 18, 45};  // sunrise h m, sunset h m
    bool controllersUnsupported = false;
    bool refuseSpm = false;
    // Programming mode (:spm until :epm). A link that closes does not end it: a program that lost
    // the link meets the device still in it.
    bool programming = false;

    // Clock: the reading at clockStart, advanced by a monotonic timer.
    bool clockSet = false;
    QDateTime clockBase;  // local-free date and time (kept in UTC, used as a plain calendar value)
    int weekdayBase = 3;  // weekday (Sunday 1) of clockBase's date
    QElapsedTimer clockStart;

    // The super sequence: running, or stopped (a pause keeps the step and the time held in it);
    // the step reported by :Q? (1 on); how long one second of hold time lasts (ms, tests shorten it).
    bool superRunning = false;
    int superStep = 1;
    int superSecondMs = 1000;
    qint64 superHeldMs = 0;    // time spent in the current step up to the last advance
    QElapsedTimer superSince;  // restarted at every advance while the sequence runs

    std::array<Unit, 9> units;            // 1 to 8
    std::array<Accessory, 25> accessories;  // 1 to 24
    QMap<int, Panel> panels;
    QByteArray memory = QByteArray(0x10000, char(0xFF));
    QList<Fault> faults;

    State();
    // Replaces this state with the JSON's; false with a message when the JSON is not usable.
    bool Load(const QJsonObject& o, const QString& baseDir, QString* error);
    QJsonObject Save() const;

    // Brings the sequence's step and run state up to now (every command and every save call it).
    void AdvanceSuperSequence();
    // The same for a given time spent running: steps advance by their hold times read from the
    // block at 3400; after the last step a run-once sequence stops on it, a loop goes back to step 1.
    void ElapseSuperSequence(qint64 ms);
    void StartSuperSequence();     // :QS, from step 1
    void ContinueSuperSequence();  // :QC, from where it paused
    void PauseSuperSequence();     // :QP
    // A scene recalled at a unit address (as :A does): status and live zone levels.
    void RecallScene(int address, QChar scene);

    QDateTime ClockNow() const;
    int WeekdayNow() const;
    // The weekday of a reading of the clock: a reply that tells the time and the weekday reads the
    // clock once, or a reply at midnight gives the new day's weekday with the old day's date.
    int WeekdayAt(const QDateTime& when) const;
    void SetClock(const QDateTime& dt, int weekday);
};

// Two-digit device years: 58-99 are 19yy, 0-57 20yy.
int FullYear(int yy);

}  // namespace devsim
