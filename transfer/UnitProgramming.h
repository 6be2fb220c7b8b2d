// Control-unit programming: for each selected unit of the project, the checks against the unit found
// at its address, then its talk-to mask, load types, scene presets, temporary mode and PLL option as
// device commands. The commands are planned from the database without a link (PlanUnit), then sent
// by ProgramControlUnits, which stops the whole run at the first refused command.
#pragma once

#include "platform/jet/jet.h"
#include "transfer/RunLink.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace transfer {

// What the link found at one unit address.
struct LocatedUnitView {
    int modelFamily = 0;  // 0: no unit
    int zoneCount = 0;
    int codeRev = 0;
};

// One command of a unit with the status text shown before its step.
struct UnitCommand {
    QString label;
    QString text;
    QString item;    // what of the unit it programs ("scene 3", "load types"), for a refusal's message
    QString marker;  // "" = "OK"
    Timeout timeout = Timeout::Default;
    bool barStart = false;  // before sending: the progress bar shown at 0
    int barAfter = -1;      // after sending: the bar's new percentage
    bool barEnd = false;    // after sending: the bar hidden
};

// The level text of one zone in a preset command (" 7F", " D0" ...), as the scene editor gives it.
using LevelTextFn = std::function<QString(int level, int loadType)>;

// The located-unit values this stage writes (TalksTo, load types by address and zone, temporary
// mode, PLL option); `set` flags tell which.
struct LocatedWrites {
    int talksTo = -1;
    std::array<std::array<int, 9>, 9> loadType{};  // [address][zone 1..8], -1 unset
    int temporaryMode = -1;
    int pllMode = -1;
    LocatedWrites() {
        for (auto& a : loadType) a.fill(-1);
    }
};

struct UnitPlan {
    int id = 0;
    QString address;
    int type = 0;
    QList<UnitCommand> commands;
    LocatedWrites writes;
    bool offSceneNotStorable = false;  // an off-scene preset other than 0 that the unit cannot keep
};

// Derived values.
int TalkToMask(const std::array<bool, 8>& talksTo);
int AddressCount(int locatedModel);  // 8-zone groups of (model mod 100) zones, at least 1
bool CanStoreOffScene(const LocatedUnitView& unit);
bool NeedsPllCommand(const LocatedUnitView& unit, int type);

// The refused-load-types text of a unit, "" when every zone is accepted.
QString CheckUnitLoadTypes(jet::Database& db, int id, const LocatedUnitView& unit);

// The commands of unit `id` for the located unit; `levelText` gives each zone's level text. One
// load type and one level per zone number 1..n of the unit's model, group by group in zone order; a
// zone without a preset row counts as unaffected, a zone number without a zone row is sent with the
// model's default load type and as unaffected.
UnitPlan PlanUnit(jet::Database& db, int id, const LocatedUnitView& unit, const LevelTextFn& levelText);

// The values of the selected units that do not fit their commands' fields, each named with its unit
// and item (proto::Unfit's text); planned, nothing sent.
QStringList UnfitUnitValues(jet::Database& db, const std::array<bool, 9>& selected, const LevelTextFn& levelText);

// The stage's hooks into the run's window.
struct UnitStageHooks {
    std::function<LocatedUnitView(int address)> located;
    std::function<void(const UnitPlan&)> applyWrites;     // into the located-unit records
    std::function<void(const QString&)> status;           // Label1
    std::function<void(int percent, bool shown)> progress;  // the status panel's bar
    LevelTextFn levelText;
};

// Programs the selected units (`selected` by address 1..8). False when it stopped the run (it then
// has shown its message and sent ":epm").
bool ProgramControlUnits(RunLink& link, jet::Database& db, const std::array<bool, 9>& selected,
                         const UnitStageHooks& hooks);

}  // namespace transfer
