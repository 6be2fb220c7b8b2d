/*
 * Turns a JSON description into the simulated system and back, and runs the parts of it that move
 * with time. Load fills a separate State and assigns it over this one once the whole description
 * has passed, so a refused file changes nothing. Save writes the values as they stand, so
 * AdvanceSuperSequence has to run first where the saved step must be current. The clock and the
 * super sequence each pair a stored reading with a monotonic timer, and the two are updated
 * together. The sequence reads its steps from the simulated memory and acts on the units through
 * RecallScene.
 */
#include "tools/devsim/State.h"
#include "tools/devsim/SRecord.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

namespace devsim {

namespace {

const QStringList kFaultKinds = {
    "silent", "late", "split", "late_tail", "error", "unfinished", "chatter", "drop", "hold",
    "refuse_spm", "controllers_unsupported", "old_firmware", "no_login_prompt", "no_login_answer", "compact"};

// A value that is no array gives an empty list; an element that is no whole number becomes 0 and
// keeps its place, so later positions do not shift.
QList<int> Ints(const QJsonValue& v)
{
    QList<int> out;
    for (const QJsonValue& e : v.toArray()) out.append(e.toInt());
    return out;
}

QJsonArray IntArray(const QList<int>& list)
{
    QJsonArray a;
    for (int i : list) a.append(i);
    return a;
}

QStringList Strings(const QJsonValue& v)
{
    QStringList out;
    // Levels may be written as strings or as numbers: ["D0", 50] gives "D0" and "50".
    for (const QJsonValue& e : v.toArray()) out.append(e.isString() ? e.toString() : QString::number(e.toInt()));
    return out;
}

// Pads or cuts at the end to exactly n entries, which keeps a unit's level lists as long as its
// list of zones.
QStringList Filled(QStringList list, int n, const QString& value)
{
    while (list.size() < n) list.append(value);
    while (list.size() > n) list.removeLast();
    return list;
}

const char* KindName(Kind k)
{
    switch (k) {
    case Kind::Interface: return "interface";
    case Kind::TimeClock: return "timeclock";
    case Kind::Other: return "other";
    }
    return "interface";
}

}  // namespace

int FullYear(int yy)
{
    // Expects the two digits alone: a full year such as 1999 would come out as 3899.
    return yy >= 58 ? 1900 + yy : 2000 + yy;
}

// Failure is told by an empty kind in the result, which the callers test; error may be null here.
Fault Fault::FromJson(const QJsonObject& o, QString* error)
{
    Fault f;
    f.kind = o.value("kind").toString();
    if (!kFaultKinds.contains(f.kind)) {
        if (error) *error = QStringLiteral("unknown fault kind '%1'").arg(f.kind);
        f.kind.clear();
        return f;
    }
    f.prefix = o.value("prefix").toString();
    if (f.prefix.isEmpty()) {
        // An empty prefix stands for every command, so this kind gets a narrower default.
        if (f.kind == "refuse_spm") f.prefix = ":spm";
    }
    f.count = o.value("count").toInt(-1);
    f.after = qMax(0, o.value("after").toInt(0));
    f.ms = o.value("ms").toInt(f.kind == "split" ? 50 : f.kind == "unfinished" ? -1 : 0);
    f.n = o.value("n").toInt(6);
    f.size = qMax(1, o.value("size").toInt(4));
    f.version = o.value("version").toString();
    return f;
}

QJsonObject Fault::ToJson() const
{
    QJsonObject o{{"kind", kind}, {"prefix", prefix}, {"count", count}, {"after", after}, {"ms", ms}, {"n", n}, {"size", size}};
    if (!version.isEmpty()) o["version"] = version;
    return o;
}

State::State()
{
    // 1 January 1980 was a Tuesday, which agrees with the initial weekdayBase of 3 (Sunday is 1).
    clockBase = QDateTime(QDate(1980, 1, 1), QTime(0, 0), Qt::UTC);
    clockStart.start();
}

QDateTime State::ClockNow() const
{
    return clockBase.addMSecs(clockStart.elapsed());
}

int State::WeekdayNow() const
{
    return WeekdayAt(ClockNow());
}

int State::WeekdayAt(const QDateTime& when) const
{
    const qint64 days = clockBase.date().daysTo(when.date());
    // Works on 0-6 and shifts back to 1-7. From Tuesday (3), six days on: (2 + 6) % 7 = 1, so 2,
    // Monday. The second modulo is for readings before the base date, where % gives a negative
    // remainder.
    return int(((weekdayBase - 1 + days) % 7 + 7) % 7) + 1;
}

void State::SetClock(const QDateTime& dt, int weekday)
{
    // Base and timer change together, or the time run since the old base would be added to the new
    // one. The weekday is kept as given, even if it disagrees with the date.
    clockBase = dt;
    weekdayBase = weekday;
    clockStart.restart();
    clockSet = true;
}

// Unlike in Fault::FromJson, error must not be null: the failure branches write to it unchecked.
bool State::Load(const QJsonObject& o, const QString& baseDir, QString* error)
{
    State s;
    const QJsonObject dev = o.value("device").toObject();
    const QString kind = dev.value("kind").toString("interface");
    if (kind == "interface") s.kind = Kind::Interface;
    else if (kind == "timeclock") s.kind = Kind::TimeClock;
    else if (kind == "other") s.kind = Kind::Other;
    else {
        *error = QStringLiteral("unknown device kind '%1'").arg(kind);
        return false;
    }
    // Has to be a JSON string, since a number falls back to "4.2". A missing minor part reads as
    // 0.
    const QStringList fw = dev.value("firmware").toString("4.2").split('.');
    s.major = fw.value(0).toInt();
    s.minor = fw.value(1).toInt();
    s.type = dev.value("type").toInt(s.kind == Kind::Interface ? 10 : s.kind == Kind::TimeClock ? 1 : 0);
    s.login = dev.value("login").toString(s.login);
    s.afterHoursMask = dev.value("afterHoursMask").toInt(0) & 0xFF;
    if (dev.contains("sun")) {
        const QList<int> sun = Ints(dev.value("sun"));
        for (int i = 0; i < 4; ++i) s.sun[i] = sun.value(i);
    }
    s.controllersUnsupported = dev.value("controllersUnsupported").toBool(false);
    s.refuseSpm = dev.value("refuseSpm").toBool(false);
    s.programming = dev.value("programming").toBool(false);
    const QJsonObject clock = dev.value("clock").toObject();
    // Date and time are looked at only for a clock that is set; otherwise the clock runs on from
    // the constructor's date.
    if (clock.value("set").toBool(false)) {
        const QDate d = QDate::fromString(clock.value("date").toString(), Qt::ISODate);
        const QTime t = QTime::fromString(clock.value("time").toString("00:00:00"), Qt::ISODate);
        if (!d.isValid() || !t.isValid()) {
            *error = QStringLiteral("bad clock date or time");
            return false;
        }
        // Qt counts Monday 1 to Sunday 7, the device Sunday 1 to Saturday 7: Sunday gives 7 % 7 +
        // 1 = 1, Monday 2.
        s.SetClock(QDateTime(d, t, Qt::UTC), clock.value("weekday").toInt(d.dayOfWeek() % 7 + 1));
    }
    const QJsonObject ss = dev.value("superSequence").toObject();
    s.superRunning = ss.value("running").toBool(false);
    s.superStep = ss.value("step").toInt(1);
    s.superSecondMs = qMax(0, ss.value("secondMs").toInt(1000));
    // The time held in a step is not part of the file, so a loaded sequence begins its step's hold
    // afresh.
    s.superHeldMs = 0;
    s.superSince.restart();

    for (const QJsonValue& v : o.value("units").toArray()) {
        const QJsonObject u = v.toObject();
        const int a = u.value("address").toInt();
        if (a < 1 || a > 8) {
            *error = QStringLiteral("unit address %1 outside 1-8").arg(a);
            return false;
        }
        Unit& unit = s.units[a];
        unit.present = true;
        const QString st = u.value("status").toString("0");
        unit.status = st.isEmpty() ? QChar('0') : st[0];
        unit.family = u.value("family").toInt(65);
        unit.zones = u.value("zones").toInt(8);
        unit.rev = u.value("rev").toInt(90);
        // By default only the bit of the unit's own address is set: address 3 gives 4.
        unit.talksTo = u.value("talksTo").toInt(1 << (a - 1));
        unit.mode = u.value("mode").toInt(0);
        unit.pll = u.value("pll").toInt(1);
        unit.active4q = u.value("active4q").toInt(0);
        unit.extra = u.value("extra").toInt(0);
        // An explicit list decides the number of zones, whatever "zones" says; without one,
        // "zones" bounded to 0-8 does, each with load type 1.
        if (u.contains("loadTypes")) unit.loadTypes = Ints(u.value("loadTypes")).mid(0, 8);
        else
            for (int z = 0; z < qBound(0, unit.zones, 8); ++z) unit.loadTypes.append(1);
        const int n = unit.ZoneCount();
        // Scenes that the file leaves out still need one level per zone, so all 17 are filled
        // before the listed ones are read.
        for (Scene& sc : unit.scenes) sc.levels = Filled({}, n, "0");
        for (const QJsonValue& sv : u.value("scenes").toArray()) {
            const QJsonObject so = sv.toObject();
            // The default of -1 makes an entry without a scene number an error instead of letting
            // it overwrite scene 0.
            const int k = so.value("scene").toInt(-1);
            if (k < 0 || k > 16) {
                *error = QStringLiteral("scene %1 outside 0-16").arg(k);
                return false;
            }
            unit.scenes[k].fade = so.value("fade").toInt(0);
            unit.scenes[k].levels = Filled(Strings(so.value("levels")), n, "0");
        }
        unit.live = Filled(Strings(u.value("live")), n, "0");
    }
    for (const QJsonValue& v : o.value("accessories").toArray()) {
        const QJsonObject ao = v.toObject();
        const int a = ao.value("address").toInt();
        if (a < 1 || a > 24) {
            *error = QStringLiteral("accessory address %1 outside 1-24").arg(a);
            return false;
        }
        Accessory& acc = s.accessories[a];
        acc.present = true;
        acc.code = ao.value("code").toInt();
        acc.firstByte = ao.value("firstByte").toInt();
        acc.rru = Ints(ao.value("rru")).mid(0, 16);
        acc.rrs = Ints(ao.value("rrs")).mid(0, 16);
    }
    for (const QJsonValue& v : o.value("panels").toArray()) {
        const QJsonObject po = v.toObject();
        const int p = po.value("address").toInt();
        if (p < 1 || p > 255) {
            *error = QStringLiteral("panel address %1 outside 1-255").arg(p);
            return false;
        }
        Panel panel;
        panel.status = po.value("status").toInt(0);
        panel.rev = po.value("rev").toString("1.0").toLatin1().left(8);
        for (const QJsonValue& dv : po.value("dimmers").toArray()) {
            const QJsonObject d = dv.toObject();
            const int k = d.value("dimmer").toInt();
            if (k < 1 || k > 48) {
                *error = QStringLiteral("dimmer %1 outside 1-48").arg(k);
                return false;
            }
            panel.dimmers[k].loadType = d.value("loadType").toInt();
            panel.dimmers[k].zone = d.value("zone").toInt();
        }
        s.panels.insert(p, panel);
    }
    // Counted after the inserts: a repeated address replaces the earlier panel and counts once.
    if (s.panels.size() > 32) {
        *error = QStringLiteral("more than 32 panels");
        return false;
    }
    if (o.contains("memoryFile")) {
        QString path = o.value("memoryFile").toString();
        if (QDir::isRelativePath(path)) path = QDir(baseDir).filePath(path);
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly) || !srec::LoadSRecords(f.readAll(), &s.memory)) {
            *error = QStringLiteral("cannot read the S-record file %1").arg(path);
            return false;
        }
    }
    // Applied after the S-record file and to the same memory, so both may be given.
    QByteArray lines;
    for (const QJsonValue& v : o.value("memory").toArray()) lines += v.toString().toLatin1() + '\n';
    if (!srec::LoadSRecords(lines, &s.memory)) {
        *error = QStringLiteral("a memory line is no S1 record");
        return false;
    }
    for (const QJsonValue& v : o.value("faults").toArray()) {
        const Fault f = Fault::FromJson(v.toObject(), error);
        if (f.kind.isEmpty()) return false;
        s.faults.append(f);
    }
    // QElapsedTimer cannot be copied meaningfully across; keep the reading.
    const QDateTime now = s.ClockNow();
    const int wd = s.WeekdayNow();
    const bool set = s.clockSet;
    *this = s;
    // The reading taken before the assignment becomes the new base and the timer restarts from
    // zero, so no time is counted twice.
    clockBase = now;
    weekdayBase = wd;
    clockSet = set;
    clockStart.restart();
    superSince.restart();
    return true;
}

QJsonObject State::Save() const
{
    QJsonObject dev{{"kind", KindName(kind)},
                    {"firmware", QStringLiteral("%1.%2").arg(major).arg(minor)},
                    {"type", type},
                    {"login", login},
                    {"afterHoursMask", afterHoursMask},
                    {"sun", QJsonArray{sun[0], sun[1], sun[2], sun[3]}},
                    {"controllersUnsupported", controllersUnsupported},
                    {"refuseSpm", refuseSpm},
                    {"programming", programming},
                    {"superSequence", QJsonObject{{"running", superRunning}, {"step", superStep}, {"secondMs", superSecondMs}}}};
    QJsonObject clock{{"set", clockSet}};
    if (clockSet) {
        const QDateTime now = ClockNow();
        clock["date"] = now.date().toString(Qt::ISODate);
        clock["time"] = now.time().toString("HH:mm:ss");
        clock["weekday"] = WeekdayNow();
    }
    dev["clock"] = clock;

    QJsonArray us;
    for (int a = 1; a <= 8; ++a) {
        const Unit& u = units[a];
        if (!u.present) continue;
        QJsonArray scenes;
        for (int k = 0; k <= 16; ++k)
            scenes.append(QJsonObject{{"scene", k}, {"fade", u.scenes[k].fade},
                                      {"levels", QJsonArray::fromStringList(u.scenes[k].levels)}});
        // The status goes out as a string because Load would take a JSON number there for the
        // default "0".
        us.append(QJsonObject{{"address", a}, {"status", QString(u.status)}, {"family", u.family},
                              {"zones", u.zones}, {"rev", u.rev}, {"talksTo", u.talksTo}, {"mode", u.mode},
                              {"pll", u.pll}, {"active4q", u.active4q}, {"extra", u.extra},
                              {"loadTypes", IntArray(u.loadTypes)}, {"scenes", scenes},
                              {"live", QJsonArray::fromStringList(u.live)}});
    }
    QJsonArray as;
    for (int a = 1; a <= 24; ++a) {
        const Accessory& acc = accessories[a];
        if (!acc.present) continue;
        as.append(QJsonObject{{"address", a}, {"code", acc.code}, {"firstByte", acc.firstByte},
                              {"rru", IntArray(acc.rru)}, {"rrs", IntArray(acc.rrs)}});
    }
    QJsonArray ps;
    for (auto it = panels.begin(); it != panels.end(); ++it) {
        QJsonArray dims;
        for (int d = 1; d <= 48; ++d) {
            const Dimmer& dim = it->dimmers[d];
            // Load gives an unlisted dimmer 0 for both values, so leaving these out loses nothing.
            if (dim.loadType || dim.zone)
                dims.append(QJsonObject{{"dimmer", d}, {"loadType", dim.loadType}, {"zone", dim.zone}});
        }
        ps.append(QJsonObject{{"address", it.key()}, {"status", it->status},
                              {"rev", QString::fromLatin1(it->rev)}, {"dimmers", dims}});
    }
    QJsonArray mem;
    // The memory is written inline and no memoryFile key is saved, so the result does not depend
    // on the S-record file it was loaded from.
    for (const QByteArray& line : srec::DumpS1(memory)) mem.append(QString::fromLatin1(line));
    QJsonArray fs;
    for (const Fault& f : faults) fs.append(f.ToJson());
    return QJsonObject{{"device", dev}, {"units", us}, {"accessories", as}, {"panels", ps},
                       {"memory", mem}, {"faults", fs}};
}

namespace {

// The position of a character is its scene number: 'A' is 10, 'G' 16 and 'H' 17.
const QString kSceneCodes = QStringLiteral("0123456789ABCDEFGH");

}  // namespace

void State::RecallScene(int address, QChar scene)
{
    if (address < 1 || address > 8 || !units[address].present) return;
    Unit& u = units[address];
    // Set even when the character has no stored levels: 'H' (17) changes the status and leaves the
    // live values alone.
    u.status = scene;
    // Recalling a stored scene sets the zones to its levels; unaffected zones keep theirs.
    const int s = int(kSceneCodes.indexOf(scene));
    // The level "D0" marks an unaffected zone: live values 50, 20 with scene levels 80, D0 become
    // 80, 20.
    if (s >= 0 && s <= 16)
        for (int z = 0; z < u.live.size() && z < u.scenes[s].levels.size(); ++z)
            if (u.scenes[s].levels[z] != "D0") u.live[z] = u.scenes[s].levels[z];
}

void State::AdvanceSuperSequence()
{
    if (!superRunning) return;
    if (!superSince.isValid()) superSince.start();
    // restart() returns the elapsed time and begins the next span in one call, so no time falls
    // between two advances.
    ElapseSuperSequence(superSince.restart());
}

void State::ElapseSuperSequence(qint64 ms)
{
    if (!superRunning) return;
    // Read as unsigned: where char is signed, 0xFF would be -1 and match none of the comparisons
    // below.
    auto byte = [this](int at) { return quint8(memory[at]); };
    // The end mark is four bytes: FF EE 00 FF for run once, FF FF 00 FF for a loop.
    auto isEnd = [&](int at) {
        return byte(at) == 0xFF && (byte(at + 1) == 0xEE || byte(at + 1) == 0xFF) && byte(at + 2) == 0 && byte(at + 3) == 0xFF;
    };
    superHeldMs += ms;
    // Holds of 0 s step on at once; the guard keeps a loop of such steps from spinning.
    for (int guard = 0; guard < 1000; ++guard) {
        // Four bytes a step: unit mask, scene, then the hold in seconds, high byte first. Step 1
        // is at 0x3400, step 3 at 0x3408, step 60 at 0x34EC.
        const int at = 0x3400 + 4 * (superStep - 1);
        // The range test comes first because superStep can come unchecked from a state file and
        // would otherwise index outside the memory.
        if (superStep < 1 || superStep > 60 || isEnd(at) ||
            (byte(at) == 0xFF && byte(at + 1) == 0xFF && byte(at + 2) == 0xFF && byte(at + 3) == 0xFF)) {
            superHeldMs = 0;  // no step here: nothing advances (the run state stays as commanded)
            return;
        }
        // Hold bytes 01 2C are 300 seconds, or 300000 ms at the default superSecondMs.
        const qint64 hold = qint64(byte(at + 2) * 256 + byte(at + 3)) * superSecondMs;
        if (superHeldMs < hold) return;
        // The remainder counts towards the next step: 12 s spent on steps of 5 s moves two steps
        // on and leaves 2 s.
        superHeldMs -= hold;
        const int next = at + 4;
        if (isEnd(next) && byte(next + 1) == 0xEE) {
            superRunning = false;  // run once: it ends on its last step
            superHeldMs = 0;
            return;
        }
        // An empty step (four FF) is no end mark: the sequence moves onto it and the next round of
        // the loop halts there, still running.
        superStep = isEnd(next) || superStep == 60 ? 1 : superStep + 1;
        const int stepAt = 0x3400 + 4 * (superStep - 1);
        const int scene = byte(stepAt + 1);
        // Bit 0 is address 1, so a mask of 05 recalls the scene at units 1 and 3. A scene number
        // above 16 recalls nothing, but the step's hold still counts.
        if (scene <= 16)
            for (int a = 1; a <= 8; ++a)
                if (byte(stepAt) & (1 << (a - 1))) RecallScene(a, kSceneCodes[scene]);
    }
}

void State::StartSuperSequence()
{
    superStep = 1;
    superHeldMs = 0;
    superRunning = true;
    superSince.restart();
    // Step 1's scene is recalled here because ElapseSuperSequence recalls a scene only when it
    // moves onto a step.
    const int scene = quint8(memory[0x3401]);
    const int mask = quint8(memory[0x3400]);
    if (scene <= 16 && !(mask == 0xFF && (scene == 0xEE || scene == 0xFF)))
        for (int a = 1; a <= 8; ++a)
            if (mask & (1 << (a - 1))) RecallScene(a, kSceneCodes[scene]);
    // No time has passed, but this lets a first step with a hold of 0 move on at once.
    ElapseSuperSequence(0);
}

void State::ContinueSuperSequence()
{
    // Restarting the timer of a running sequence would lose the time since its last advance.
    if (superRunning) return;
    superRunning = true;
    superSince.restart();
    ElapseSuperSequence(0);
}

void State::PauseSuperSequence()
{
    // Credits the running time up to now before stopping, so a pause 3 s into a 10 s hold leaves 7
    // s for ContinueSuperSequence.
    AdvanceSuperSequence();
    superRunning = false;
}

}  // namespace devsim
