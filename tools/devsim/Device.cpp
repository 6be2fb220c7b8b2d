/*
 * Turns each command line sent to the simulated device into the reply the device would give.
 * Respond first lets the armed faults in the shared state mark the command, then has Execute and
 * Dispatch pick a handler, and last cuts the reply lines into the timed chunks of a Plan. The
 * handlers read and change that same state and return lines without their CR LF, which Respond
 * adds. Commands that write stored settings are refused until :spm has switched programming mode
 * on, and :epm ends it.
 */
#include "tools/devsim/Device.h"
#include "tools/devsim/SRecord.h"

#include <QRegularExpression>

namespace devsim {

namespace {

// A refusal is two lines, so Err(12) gives "ERROR # 12" and then "0 OK" as the closing line.
QStringList Err(int n)
{
    return {QStringLiteral("ERROR # %1").arg(n), QStringLiteral("0 OK")};
}

// No leading zeros and capital letters, the form ParseHex accepts: 26 becomes "1A".
QString Hex(int v)
{
    return QString::number(v, 16).toUpper();
}

// "tag f1 f2 ... fn " : every field followed by one blank.
QString Fields(const QString& tag, const QStringList& fields)
{
    // The blank after the last field is part of the reply: tag ":tm" with 1 and A gives ":tm 1 A
    // ". The "compact" fault takes it off again.
    QString s = tag + ' ';
    for (const QString& f : fields) s += f + ' ';
    return s;
}

// Upper-case hex of 1 to maxDigits digits; -1 when not.
int ParseHex(const QString& s, int maxDigits = 4)
{
    // The length limit comes first: four hex digits are at most 0xFFFF, so the conversion below
    // cannot overflow and -1 stays free to mean a bad argument.
    if (s.isEmpty() || s.size() > maxDigits) return -1;
    for (QChar c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return -1;
    return s.toInt(nullptr, 16);
}

// The decimal counterpart of ParseHex. A sign is not a digit, so "-1" is refused and never
// mistaken for the failure value.
int ParseDec(const QString& s, int maxDigits = 4)
{
    if (s.isEmpty() || s.size() > maxDigits) return -1;
    for (QChar c : s)
        if (!c.isDigit()) return -1;
    return s.toInt();
}

// The "*" that leaves a zone unchanged does not match, so callers test for it before they ask
// here.
bool IsLevelCode(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^[0-9A-Z]{1,3}$"));
    return re.match(s).hasMatch();
}

// The device's own limits on the fields it is sent; a value past one is a bad argument (ERROR # 12).
constexpr int kMostFade = 0x77;          // fade codes: 0-59 seconds, then 60-119 for 1 to 60 minutes
constexpr int kMostTemporaryMode = 4;    // 0 by default ... 4 disabled
constexpr int kMostPll = 0xF;            // the unit's mode word: master slider (bits 0-1), air gap (bits 2-3)
constexpr int kMostPanel = 32;           // no system holds more than 32 devices
constexpr int kMostPanelZone = 8 * 8;    // (unit - 1) * 8 + zone; 0 follows no zone

const QStringList kUnitWords = {":rmu", ":rlt", ":rps", ":rzi", ":szi", ":ptt", ":plt", ":pps", ":ptm", ":ppl"};
const QStringList kAccessoryWords = {":rru", ":rrs", ":pru", ":prs"};
// These are refused with ERROR # 255 outside programming mode. :szi is left out because it sets
// live levels, and pdp because PanelCommand makes the same check itself.
const QStringList kProgrammingWords = {":ptt", ":plt", ":pps", ":ptm", ":ppl", ":pru", ":prs"};
// Faults that change when or whether a reply goes out, not its text. At most one of them shapes a
// given reply.
const QStringList kDeliveryKinds = {"silent", "late", "split", "late_tail", "unfinished", "chatter", "drop", "hold"};

}  // namespace

QByteArray Plan::Text() const
{
    QByteArray all;
    for (const Chunk& c : chunks) all += c.data;
    return all;
}

// Reports whether a connection fault of this kind strikes now, and uses it up if so. With after =
// 2 and count = 1, two calls pass, the third returns true and later ones pass again.
bool Device::TakeConnectionFault(const QString& kind)
{
    for (Fault& f : state.faults) {
        if (f.kind != kind || f.count == 0) continue;
        if (f.after > 0) {
            --f.after;
            continue;
        }
        // A negative count is never lowered, so such a fault strikes without end; 0 means used up.
        if (f.count > 0) --f.count;
        return true;
    }
    return false;
}

Plan Device::Respond(const QByteArray& line)
{
    const QString cmd = QString::fromLatin1(line);
    // These members carry a fault's effect down to the handlers for one command. Without the reset
    // the next command would still feel it.
    oldNoPrs_ = false;
    forceControllersUnsupported_ = false;
    forceVersion_.clear();
    bool refuse = false, compact = false;
    int errorN = -1;
    const Fault* delivery = nullptr;
    Fault deliveryCopy;

    // By reference, because the after and count figures must last from one command to the next.
    for (Fault& f : state.faults) {
        if (f.count == 0 || !cmd.startsWith(f.prefix)) continue;
        if (f.after > 0) {  // this command still passes the fault by
            --f.after;
            continue;
        }
        // Tells whether this fault really had an effect; one that did not keeps its count for a
        // later command.
        bool applied = true;
        if (f.kind == "error") {
            // The first matching error fault decides the number. A second one stays unspent and
            // can strike on the next command.
            if (errorN < 0) errorN = f.n;
            else applied = false;
        } else if (f.kind == "refuse_spm") {
            // The prefix may match more commands than :spm, so the exact word is tested before the
            // fault is spent.
            applied = cmd == ":spm";
            refuse = refuse || applied;
        } else if (f.kind == "controllers_unsupported") {
            applied = cmd.startsWith(":rru") || cmd.startsWith(":pru");
            forceControllersUnsupported_ = forceControllersUnsupported_ || applied;
        } else if (f.kind == "old_firmware") {
            // Two forms: with a version, the answer to :v is changed; without one, :prs and :rrs
            // are refused with ERROR # 6, as commands the device does not know.
            if (!f.version.isEmpty()) {
                applied = cmd == ":v";
                if (applied) forceVersion_ = f.version;
            } else {
                applied = cmd.startsWith(":prs") || cmd.startsWith(":rrs");
                oldNoPrs_ = oldNoPrs_ || applied;
            }
        } else if (f.kind == "compact") {
            compact = true;
        } else if (kDeliveryKinds.contains(f.kind)) {
            if (!delivery) {
                // Copied before its count goes down; the kind, delay and chunk size are read from
                // the copy once the command has run.
                deliveryCopy = f;
                delivery = &deliveryCopy;
            } else {
                applied = false;
            }
        } else {
            // They are spent by TakeConnectionFault, so their count must not go down here.
            applied = false;  // connection faults
        }
        if (applied && f.count > 0) --f.count;
    }

    const bool savedRefuse = state.refuseSpm;
    // Set for this one command and put back after Execute, so the fault does not alter the state's
    // own setting.
    if (refuse) state.refuseSpm = true;
    // With an error fault the command is not executed at all, so the refusal leaves the device's
    // settings as they were.
    const QStringList lines = errorN >= 0 ? Err(errorN) : Execute(cmd);
    state.refuseSpm = savedRefuse;

    // The lines are kept apart as well as joined, because "late_tail" needs to know where the last
    // one begins.
    QList<QByteArray> texts;
    for (QString l : lines) {
        if (compact)
            while (l.endsWith(' ')) l.chop(1);
        texts.append(l.toLatin1() + "\r\n");
    }
    QByteArray text;
    for (const QByteArray& t : texts) text += t;

    Plan plan;
    // A held command is told even when it has no reply: the test waits for it.
    plan.held = delivery && delivery->kind == "hold";
    if (text.isEmpty()) return plan;
    if (!delivery) {
        plan.chunks.append({text, 0});
        return plan;
    }
    const Fault& f = *delivery;
    // No chunks, yet the command has already run: the sender hears nothing although the state may
    // have changed.
    if (f.kind == "silent") {
    } else if (f.kind == "late") {
        plan.chunks.append({text, f.ms});
    } else if (f.kind == "split") {
        // Ten characters with size 4 go out as 4, 4 and 2; the first piece has no delay and each
        // later one has ms.
        for (int i = 0; i < text.size(); i += f.size) plan.chunks.append({text.mid(i, f.size), i == 0 ? 0 : f.ms});
    } else if (f.kind == "late_tail") {
        // The closing line, such as "OK", is held back by ms while the rest goes at once. A reply
        // of one line has no tail to part, so all of it is late.
        if (texts.size() >= 2) {
            plan.chunks.append({text.left(text.size() - texts.last().size()), 0});
            plan.chunks.append({texts.last(), f.ms});
        } else {
            plan.chunks.append({text, f.ms});
        }
    } else if (f.kind == "unfinished") {
        // A lone "~" goes first and the rest follows after ms, or not at all when ms is negative.
        // A reply that starts with "~" itself does not get a second one.
        plan.chunks.append({"~", 0});
        if (f.ms >= 0) plan.chunks.append({text.startsWith('~') ? text.mid(1) : text, f.ms});
    } else if (f.kind == "chatter") {
        // One "~" for each full 100 ms, at least one, then the reply: ms = 350 gives three of
        // them.
        const int n = qMax(1, f.ms / 100);
        for (int i = 0; i < n; ++i) plan.chunks.append({"~", i == 0 ? 0 : 100});
        plan.chunks.append({text, 100});
    } else if (f.kind == "drop") {
        plan.drop = true;
    } else if (f.kind == "hold") {
        plan.chunks.append({text, 0});
    }
    return plan;
}

QStringList Device::Execute(const QString& line)
{
    // An empty line gets no reply at all, not even an error.
    if (line.isEmpty()) return {};
    return Dispatch(line);
}

QStringList Device::Dispatch(const QString& line)
{
    // Memory records are recognised by "S" and a digit before the line is split, since they have
    // no command word.
    if (line.size() > 1 && line[0] == 'S' && line[1].isDigit()) {
        if (state.kind == Kind::Other) return Err(6);
        return SRecordLine(line);
    }
    const QStringList tokens = line.split(' ', Qt::SkipEmptyParts);
    if (tokens.isEmpty()) return {};
    // Done before the word is looked at, so :Q? reports the sequence, and :QP pauses it, as it
    // stands after this update.
    state.AdvanceSuperSequence();
    const QString word = tokens[0];
    const QStringList args = tokens.mid(1);

    // A device of this kind answers :v; :rt is let through just to get its own refusal, ERROR #
    // 13, further down.
    if (state.kind == Kind::Other && word != ":v" && word != ":rt") return Err(6);

    if (word == ":v") {
        if (!args.isEmpty()) return Err(12);
        int major = state.major, minor = state.minor;
        // A forced "3.1" is sent as major 3 and minor 1; the type is still the state's own.
        if (!forceVersion_.isEmpty()) {
            major = forceVersion_.section('.', 0, 0).toInt();
            minor = forceVersion_.section('.', 1, 1).toInt();
        }
        return {":V", Fields(":v", {QString::number(major), QString::number(minor), QString::number(state.type)}), "OK"};
    }
    // The reply's tag has the opposite case of the question: :rt is answered with :RT and :RT with
    // :rt.
    if (word == ":rt" || word == ":RT") {
        if (!args.isEmpty()) return Err(12);
        if (state.kind == Kind::Other) return Err(13);
        return Clock(word == ":rt" ? ":RT" : ":rt");
    }
    if (word == ":ST") return SetClock(args);
    if (word == ":G") {
        if (!args.isEmpty()) return Err(12);
        return SceneCommand(QString());
    }
    if (word == ":at?") {
        if (!args.isEmpty()) return Err(12);
        return {Fields(":at", {Hex(state.afterHoursMask)}), "OK"};
    }
    if (word == ":RA") {
        if (!args.isEmpty()) return Err(12);
        QStringList f;
        for (int v : state.sun) f.append(QString::number(v));
        return {Fields(":ra", f), "OK"};
    }
    if (word == ":RS") {
        if (!args.isEmpty()) return Err(12);
        return {Fields(":rs", {QString::number(RunningSchedule())}), "OK"};
    }
    if (word == ":Q?") {
        if (!args.isEmpty()) return Err(12);
        // This refusal has no "#", unlike those Err builds, so it is written out here.
        if (quint8(state.memory[0xB757]) == 0xFF) return {"ERROR 16", "0 OK"};
        return {Fields("~:s?", {state.superRunning ? "R" : "S", QString::number(state.superStep)}), "OK"};
    }
    if (word == ":QS" || word == ":QC" || word == ":QP") {
        if (!args.isEmpty()) return Err(12);
        if (word == ":QS") state.StartSuperSequence();
        else if (word == ":QC") state.ContinueSuperSequence();
        else state.PauseSuperSequence();
        return {"1 OK"};
    }
    if (word == ":spm") {
        if (!args.isEmpty()) return Err(12);
        // Programming mode is left as it was, so the writes that follow still get ERROR # 255 if
        // it was off.
        if (state.refuseSpm) return {"0 OK"};
        state.programming = true;
        return {"1 OK"};
    }
    if (word == ":epm") {
        if (!args.isEmpty()) return Err(12);
        state.programming = false;
        return {"1 OK"};
    }
    if (word == ":scl" || word == ":rcl") {
        if (state.kind == Kind::TimeClock) return Err(6);
        if (!args.isEmpty()) return Err(12);
        return {"1 OK"};
    }
    if (kUnitWords.contains(word)) return UnitCommand(word, args);
    if (kAccessoryWords.contains(word)) return AccessoryCommand(word, args);
    if (word == "pdp") return PanelCommand(args);
    // Matched as a prefix because the address may follow with or without a blank: ":RMB670" and
    // ":RM B670" read the same place.
    if (word.startsWith(":RM")) {
        QString arg = line.mid(3);
        while (arg.startsWith(' ')) arg.remove(0, 1);
        return MemoryRead(arg);
    }
    if (word.startsWith(":ate")) {
        QString arg = line.mid(4).trimmed();
        // A blank inside the argument means more than one value, which is refused like a bad
        // digit.
        const int mask = arg.contains(' ') ? -1 : ParseHex(arg, 2);
        if (mask < 0) return Err(12);
        state.afterHoursMask = mask;
        return {"1 OK"};
    }
    if (word.startsWith(":A")) {
        QString rest = line.mid(2);
        // Blanks do not count here: ":A 3 1,2" becomes "31,2", scene 3 on units 1 and 2.
        rest.remove(' ');
        if (rest.isEmpty()) return Err(12);
        return SceneCommand(rest);
    }
    return Err(6);
}

QStringList Device::Clock(const QString& tag) const
{
    const QDateTime now = state.ClockNow();
    const QDate d = now.date();
    const QTime t = now.time();
    // The year alone is padded, so 2005 is sent as "05" while five minutes past is "5".
    return {Fields(tag, {QString::number(t.hour()), QString::number(t.minute()), QString::number(d.month()),
                         QString::number(d.day()), QStringLiteral("%1").arg(d.year() % 100, 2, 10, QChar('0')),
                         QString::number(state.WeekdayAt(now))}),
            "OK"};
}

// Takes hour, minute, month, day, two-digit year and weekday, in that order. Everything is checked
// before the clock is touched, and a refusal here is a bare "ERROR" without a number.
QStringList Device::SetClock(const QStringList& args)
{
    const QStringList refused = {"ERROR", "0 OK"};
    if (args.size() != 6) return refused;
    int v[6];
    for (int i = 0; i < 6; ++i) {
        v[i] = ParseDec(args[i], 2);
        if (v[i] < 0) return refused;
    }
    const QDate date(FullYear(v[4]), v[2], v[3]);
    const QTime time(v[0], v[1]);
    // QDate and QTime refuse impossible values such as 31 April or 24:00. The weekday is taken as
    // sent and not compared with the date.
    if (!date.isValid() || !time.isValid() || v[5] < 1 || v[5] > 7) return refused;
    state.SetClock(QDateTime(date, time, Qt::UTC), v[5]);
    return {"1 OK"};
}

int Device::RunningSchedule() const
{
    const QDate d = state.ClockNow().date();
    // The calendar keeps half a byte a day and 32 places a month. 1 March gives k = 64, the high
    // half of the byte at 0xB690; 2 March is its low half.
    const int k = (d.month() - 1) * 32 + (d.day() - 1);
    const quint8 b = quint8(state.memory[0xB670 + k / 2]);
    const int half = (k % 2 == 0) ? (b >> 4) : (b & 0xF);
    // 0 to 4 is the day's own schedule. A larger value, such as the 15 in a byte of 0xFF, leaves
    // it to the weekday's byte, and if that is above 4 too the result is 0.
    if (half <= 4) return half;
    const quint8 w = quint8(state.memory[0xB750 + state.WeekdayNow() - 1]);
    return w <= 4 ? w : 0;
}

QStringList Device::MemoryRead(const QString& arg)
{
    const int a = ParseHex(arg, 4);
    // 0xFFF0 is the last start from which 16 bytes still fit a 16-bit address: they end at 0xFFFF.
    if (a < 0 || a > 0xFFF0) return Err(12);
    return {"~" + QString::fromLatin1(srec::FormatS1(quint16(a), state.memory.mid(a, 16))), "1 OK"};
}

QStringList Device::SRecordLine(const QString& line)
{
    // Checked before the record is parsed, so outside programming mode even a malformed one gets
    // 255, not 7 or 10.
    if (!state.programming) return Err(255);
    quint16 a = 0;
    QByteArray data;
    switch (srec::ParseS1(line.toLatin1(), &a, &data)) {
    case srec::S1Result::NotRecord: return Err(7);
    case srec::S1Result::BadChecksum: return Err(10);
    case srec::S1Result::Ok: break;
    }
    // As many bytes are taken out as are put in, so a record that lies within the memory leaves
    // its size and the addresses after it unchanged.
    state.memory.replace(a, data.size(), data);
    return {"1 OK"};
}

// Recalls a scene on the listed units and returns the status of all eight. With an empty argument,
// as :G passes, nothing is recalled.
QStringList Device::SceneCommand(const QString& rest)
{
    if (!rest.isEmpty()) {
        static const QString kScenes = QStringLiteral("0123456789ABCDEFGH");
        const QChar scene = rest[0];
        if (!kScenes.contains(scene)) return Err(12);
        const QStringList targets = rest.mid(1).split(',');
        QList<int> addresses;
        for (const QString& t : targets) {
            // A scene without units is refused here as well, because splitting an empty text gives
            // one empty target.
            if (t.size() != 1 || t[0] < '1' || t[0] > '8') return Err(12);
            const int a = t[0].unicode() - '0';
            if (!state.units[a].present) return Err(12);
            addresses.append(a);
        }
        // The recalls wait until every target has passed, so one bad address means no unit
        // changes.
        for (int a : addresses) state.RecallScene(a, scene);
    }
    QString st;
    // One character per address, M where no unit is present: units 1 and 2 at scenes shown as 3
    // and 0 read "30MMMMMM".
    for (int a = 1; a <= 8; ++a) st += state.units[a].present ? state.units[a].status : QChar('M');
    return {Fields(":ss", {st}), "OK"};
}

// The refusals have an order: wrong kind of device (6), not in programming mode (255), bad address
// (12), absent unit (20), and then the command's own arguments.
QStringList Device::UnitCommand(const QString& word, const QStringList& args)
{
    if (state.kind == Kind::TimeClock) return Err(6);
    if (kProgrammingWords.contains(word) && !state.programming) return Err(255);
    if (args.isEmpty()) return Err(12);
    const bool decAddress = word == ":rmu" || word == ":rlt" || word == ":szi";
    const int a = decAddress ? ParseDec(args[0], 1) : ParseHex(args[0], 1);
    if (a < 1 || a > 8) return Err(12);
    Unit& u = state.units[a];
    if (!u.present) return Err(20);
    const QString as = QString::number(a);
    const int zones = u.ZoneCount();

    if (word == ":rmu") {
        if (args.size() != 1) return Err(12);
        // The fields mix bases: a rev of 120 goes out as hex "78", while family, mode and pll are
        // decimal.
        return {Fields(":mu", {as, QString::number(u.family), Hex(u.zones), Hex(u.rev), Hex(u.talksTo),
                               QString::number(u.mode), QString::number(u.pll), QString::number(u.active4q),
                               QString::number(u.extra)}),
                "OK"};
    }
    if (word == ":rlt") {
        if (args.size() != 1) return Err(12);
        QStringList f{as};
        for (int lt : u.loadTypes) f.append(Hex(lt));
        return {Fields(":lt", f), "OK"};
    }
    if (word == ":rps") {
        if (args.size() != 2) return Err(12);
        // The scene number is hex, so scene 16 is asked for as "10".
        const int s = ParseHex(args[1], 2);
        if (s < 0 || s > 16) return Err(12);
        QStringList f{as, Hex(s), Hex(u.scenes[s].fade)};
        f += u.scenes[s].levels;
        return {Fields(":ps", f), "OK"};
    }
    if (word == ":rzi") {
        if (args.size() != 1) return Err(12);
        return {Fields(":zi", QStringList{as} + u.live), "OK"};
    }
    if (word == ":szi") {
        if (args.size() < 3 || args[1] != "1") return Err(12);
        const QStringList levels = args.mid(2);
        if (levels.size() > zones) return Err(12);
        for (const QString& l : levels)
            if (l != "*" && !IsLevelCode(l)) return Err(12);
        // "*" and "D0" both leave a zone alone: ":szi 1 1 50 * 20" sets zones 1 and 3 and keeps
        // zone 2.
        for (int z = 0; z < levels.size(); ++z)
            if (levels[z] != "*" && levels[z] != "D0") u.live[z] = levels[z];
        // SceneCommand reports this character for the unit from now on, even if each level sent
        // was "*".
        u.status = 'H';
        return {"1 OK"};
    }
    if (word == ":ptt") {
        const int mask = args.size() == 2 ? ParseHex(args[1], 2) : -1;
        if (mask < 0) return Err(12);
        u.talksTo = mask;
        return {"1 OK"};
    }
    if (word == ":plt") {
        // The zones of an address are the hardware's: the load types replace those of the first
        // zones, more than the address has are refused.
        const QStringList lts = args.mid(1);
        if (lts.isEmpty() || lts.size() > zones) return Err(12);
        QList<int> values;
        for (const QString& t : lts) {
            const int v = ParseHex(t, 2);
            if (v < 0) return Err(12);
            values.append(v);
        }
        for (int z = 0; z < values.size(); ++z) u.loadTypes[z] = values[z];
        // The reply repeats the values just sent, not the load types of zones beyond them; :rlt
        // gives the full list.
        QStringList f{as};
        for (int v : values) f.append(Hex(v));
        return {Fields(":lt", f), "1 OK"};
    }
    if (word == ":pps") {
        if (args.size() < 3) return Err(12);
        const int s = ParseHex(args[1], 2);
        const int fade = ParseHex(args[2], 2);
        const QStringList levels = args.mid(3);
        if (s < 0 || s > 16 || fade < 0 || fade > kMostFade || levels.size() > zones) return Err(12);
        for (const QString& l : levels)
            if (l != "*" && !IsLevelCode(l)) return Err(12);
        // Reached once each level has been checked. Zones marked "*" or not listed keep their
        // level, so a command with no levels changes the fade alone.
        u.scenes[s].fade = fade;
        for (int z = 0; z < levels.size(); ++z)
            if (levels[z] != "*") u.scenes[s].levels[z] = levels[z];
        return {"1 OK"};
    }
    if (word == ":ptm" || word == ":ppl") {
        // A wrong number of arguments becomes -1 and so falls under the same refusal as a bad
        // value.
        const int v = args.size() == 2 ? ParseHex(args[1], 2) : -1;
        if (v < 0 || v > (word == ":ptm" ? kMostTemporaryMode : kMostPll)) return Err(12);
        (word == ":ptm" ? u.mode : u.pll) = v;
        return {Fields(word == ":ptm" ? ":tm" : ":pl", {as, Hex(v)}), "1 OK"};
    }
    return Err(6);
}

QStringList Device::AccessoryCommand(const QString& word, const QStringList& args)
{
    if (state.kind == Kind::TimeClock) return Err(6);
    if (kProgrammingWords.contains(word) && !state.programming) return Err(255);
    if (args.isEmpty()) return Err(12);
    const int a = ParseHex(args[0], 2);
    if (a < 1 || a > 24) return Err(12);
    Accessory& acc = state.accessories[a];
    // Addresses above 16 are controllers; either the state's setting or a fault on this one
    // command can make them unsupported.
    const bool noControllers = a > 16 && (state.controllersUnsupported || forceControllersUnsupported_);
    const QString as = Hex(a);

    if (word == ":rru") {
        if (args.size() != 1) return Err(12);
        if (noControllers) return Err(26);
        // Reading an absent accessory gives 80, whereas writing to one further down gives 26.
        if (!acc.present) return Err(80);
        QStringList f{as, Hex(acc.code), Hex(acc.firstByte)};
        for (int v : acc.rru) f.append(Hex(v));
        return {Fields("ru", f), "OK"};
    }
    if (word == ":rrs") {
        if (args.size() != 2 || args[1] != "1") return Err(12);
        // Four different causes share ERROR # 6, so the sender cannot tell an absent accessory
        // from firmware without the command.
        if (oldNoPrs_ || noControllers || !acc.present || acc.rrs.isEmpty()) return Err(6);
        QStringList f{as, "1", Hex(acc.code)};
        for (int v : acc.rrs) f.append(Hex(v));
        return {Fields("rs", f), "OK"};
    }
    const bool prs = word == ":prs";
    if (prs && (args.size() < 2 || args[1] != "1")) return Err(12);
    // :prs has a fixed "1" after the address and :pru has not, so the values start one place
    // later.
    const QStringList rest = args.mid(prs ? 2 : 1);
    // The accessory's code and up to 16 values.
    if (rest.isEmpty() || rest.size() > 17) return Err(12);
    QList<int> values;
    for (const QString& t : rest) {
        const int v = ParseHex(t, 2);
        if (v < 0) return Err(12);
        values.append(v);
    }
    // The code must be valid hex but is not stored; acc.code stays as it was.
    values.removeFirst();  // the accessory's code
    if (prs && oldNoPrs_) return Err(6);
    if (!acc.present || noControllers) return Err(26);
    QList<int>& target = prs ? acc.rrs : acc.rru;
    // :prs can change an existing list but not create one, while :pru may fill an empty one.
    if (prs && target.isEmpty()) return Err(6);
    // Overwrites from the front and keeps what lies beyond: 1 2 3 written with 9 becomes 9 2 3.
    // Extra values make the list longer.
    for (int i = 0; i < values.size(); ++i) {
        if (i < target.size()) target[i] = values[i];
        else target.append(values[i]);
    }
    return {"1 OK"};
}

QStringList Device::PanelCommand(const QStringList& args)
{
    if (state.kind == Kind::TimeClock) return Err(6);
    if (!state.programming) return Err(255);
    if (args.size() < 2) return Err(12);
    const int p = ParseHex(args[0], 2);
    // The function is a fixed word of the command, not a hex value: "0", "1", "3", "4" or "32".
    static const QMap<QString, int> kArgCount = {{"0", 2}, {"32", 2}, {"1", 3}, {"3", 4}, {"4", 5}};
    // The count includes the panel and the function word, so "pdp 1 3 5 2" has the four arguments
    // function 3 needs.
    if (p < 1 || p > kMostPanel || !kArgCount.contains(args[1]) || kArgCount[args[1]] != args.size()) return Err(12);
    const int fn = args[1].toInt();
    int d = 0;
    if (args.size() >= 3) {
        d = ParseHex(args[2], 2);
        if (d < 1 || d > 48) return Err(12);
    }
    QList<int> extra;
    for (int i = 3; i < args.size(); ++i) {
        const int v = ParseHex(args[i], 2);
        if (v < 0) return Err(12);
        extra.append(v);
    }
    // A zone is sent as two 7-bit parts: "0 40" is zone 64, the highest, and "0 41" is refused.
    // The argument count above guarantees that both parts are there.
    if (fn == 4 && (extra[1] > 127 || extra[0] * 128 + extra[1] > kMostPanelZone)) return Err(12);
    // Tested before the lookup below, since indexing a missing key in a Qt map would add a panel.
    if (!state.panels.contains(p)) return Err(80);
    Panel& panel = state.panels[p];
    // Bit 4 (local programming mode) decides: such a panel answers with its data whatever else is
    // set; without it, bit 8 or 16 is a panel that does not answer.
    const bool local = (panel.status & 4) != 0;
    const bool responding = local || (panel.status & (8 | 16)) == 0;
    // Status 4 can be read but not written, status 8 neither, and 12 behaves like 4 because local
    // mode wins.
    const bool writable = responding && !local;
    // A write that was not carried out still returns this header and "OK"; the status field is
    // what tells the sender.
    QStringList f{Hex(p / 128), Hex(p % 128), Hex(panel.status)};
    if (fn == 3 && writable) panel.dimmers[d].loadType = extra[0];
    if (fn == 4 && writable) panel.dimmers[d].zone = extra[0] * 128 + extra[1];
    if (fn == 32 && responding)
        for (char c : panel.rev) f.append(Hex(quint8(c)));
    if (fn == 1 && responding) {
        const Dimmer& dim = panel.dimmers[d];
        // The zone is split the way function 4 takes it: zone 64 reads back as "0 40".
        f << Hex(d) << Hex(dim.loadType) << Hex(dim.zone / 128) << Hex(dim.zone % 128);
    }
    return {Fields("DPR", f), "OK"};
}

}  // namespace devsim
