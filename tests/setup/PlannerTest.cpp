// The unit-address planner of both unit lists, the model list order and the grid layout.
#include "setup/UnitAddressPlanner.h"
#include "setup/UnitModels.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// "6504 . - 7516 -": a model id, "." a free address, "-" a further address. Each unit's address text
// lists its addresses; a unit talks to itself only.
std::vector<UnitRow> Rows(const QString& layout) {
    // Empty parts are skipped, so doubled spaces in a layout don't push the later units to higher
    // addresses.
    const QStringList t = layout.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    std::vector<UnitRow> rows;
    for (int i = 0; i < t.size(); ++i) {
        UnitRow r;
        // The position gives the address, counted from 1, so a layout needs eight entries to
        // describe the whole system.
        r.id = i + 1;
        // Free is 0 and a further address is -1. Text that is not a number also ends as 0, because
        // toInt returns 0 on failure, so a mistyped model shows up as a free address.
        r.type = t[i] == QLatin1String(".") ? 0 : t[i] == QLatin1String("-") ? -1 : t[i].toInt();
        // A free row counts as available too; only a further address of a wider unit is not.
        r.available = r.type != -1;
        r.name = r.type > 0 ? QStringLiteral("U%1").arg(r.id) : QString();
        // Starts with the unit's own number. The loop below appends the further ones with a bare
        // comma, so 7524 at address 2 becomes "2,3,4". Free rows and further addresses keep just
        // their own number.
        r.address = QString::number(r.id);
        if (r.type > 0)
            for (int k = 1; k < UnitAddressCount(r.type); ++k) r.address += QStringLiteral(",%1").arg(r.id + k);
        // talks is indexed by unit number, not by position in the vector: unit 3 is rows[2] but
        // talks[3].
        r.talks[size_t(r.id)] = true;
        rows.push_back(r);
    }
    return rows;
}

// The reverse of Rows for the type column, so a plan can be compared with a layout string. It
// prints the rows in the order given; sort them with ById first when the layout is meant by
// address.
QString Types(const std::vector<UnitRow>& rows) {
    QStringList t;
    for (const UnitRow& r : rows) t << (r.type == 0 ? QStringLiteral(".") : r.type == -1 ? QStringLiteral("-") : QString::number(r.type));
    return t.join(QLatin1Char(' '));
}

// Rows in ID order (the plan keeps the given order).
std::vector<UnitRow> ById(std::vector<UnitRow> rows) {
    // Works on a copy, so the plan under test keeps its own row order. The sort is stable and
    // drops nothing, so a duplicated ID would still show as two neighbouring rows.
    std::stable_sort(rows.begin(), rows.end(), [](const UnitRow& a, const UnitRow& b) { return a.id < b.id; });
    return rows;
}

// Joins with a bar because the address texts contain commas themselves: "1|2,3|3" is three rows.
// Sorts by ID itself, unlike Types.
QString AddressTexts(const std::vector<UnitRow>& rows) {
    QStringList t;
    for (const UnitRow& r : ById(rows)) t << r.address;
    return t.join(QLatin1Char('|'));
}

// Prints the moves as "old>new" in the order the plan lists them, so a comparison checks the
// sequence as well as the set.
QString Pairs(const std::vector<std::pair<int, int>>& p) {
    QStringList t;
    for (auto [a, b] : p) t << QStringLiteral("%1>%2").arg(a).arg(b);
    return t.join(QLatin1Char(' '));
}

QString Ints(const std::vector<int>& v) {
    QStringList t;
    for (int i : v) t << QString::number(i);
    return t.join(QLatin1Char(' '));
}

// One model change and what the planner must answer. The layouts before and after use the notation
// of Rows; the remaining texts are compared literally, except message, which only has to be
// contained.
struct Case {
    const char* name;
    UnitListKind kind;
    const char* before;
    // The address whose model changes, as it stands before the plan; unitAfter is where the same
    // unit ends up.
    int unit;
    int newType;
    AddressCase expectCase;
    const char* after;      // types in ID order
    const char* addresses;  // address texts in ID order
    // Moves as Pairs prints them, in execution order; empty when no unit changes its address.
    const char* renumbered;
    // Addresses marked as changed, in the plan's order. After a move to a free block both the old
    // and the new address are listed, as in "2 5" for 2>5.
    const char* flagged;
    int unitAfter;
    const char* message;  // fragment, "" for none
};

const UnitListKind P = UnitListKind::Programmable;
const UnitListKind T = UnitListKind::TimeClock;

// Two rows traced. Shift: unit 1 needs two addresses, but 2 is taken and 3 is free, so unit 2 goes
// to 3 and unit 1 gets 1 and 2. Move down first: unit 5 needs three, but only 8 is free after it;
// it moves to 1, which frees 5, then 4>5 and 3>4 clear 3, and the unit holds 1 to 3. Address texts
// must match to the space: shrinking to two addresses gives "2, 3", growing gives "2,3".
const Case kCases[] = {
    {"small models only change the model", P, "6504 6504 . . . . . .", 2, 6508, AddressCase::SameCount,
     "6504 6508 . . . . . .", "1|2|3|4|5|6|7|8", "", "2", 2, ""},
    {"24 zones to 4 releases two addresses", P, ". 7524 - - . . . .", 2, 6504, AddressCase::Shrink,
     ". 6504 . . . . . .", "1|2|3|4|5|6|7|8", "", "2", 2, ""},
    {"24 zones to 16 keeps two addresses", P, ". 7524 - - . . . .", 2, 7516, AddressCase::Shrink,
     ". 7516 - . . . . .", "1|2, 3|3|4|5|6|7|8", "", "2", 2, ""},
    {"equal counts grow in place without change", P, ". 7516 - . . . . .", 2, 6516, AddressCase::GrowInPlace,
     ". 6516 - . . . . .", "1|2,3|3|4|5|6|7|8", "", "2", 2, ""},
    {"4 to 16 zones takes the free address after it", P, ". 6504 . 6504 . . . .", 2, 7516, AddressCase::GrowInPlace,
     ". 7516 - 6504 . . . .", "1|2,3|3|4|5|6|7|8", "", "2", 2, ""},
    {"no room after it: moved to the first free block", P, "6504 6504 6504 6504 . . 6504 6504", 2, 7516,
     AddressCase::MoveToBlock, "6504 . 6504 6504 7516 - 6504 6504", "1|2|3|4|5,6|6|7|8", "2>5", "2 5", 5,
     "2 consecutive addresses have been located beginning at address 5."},
    {"the last address cannot grow in place", P, "6504 . . 6504 6504 6504 6504 6504", 8, 7516, AddressCase::MoveToBlock,
     "6504 7516 - 6504 6504 6504 6504 .", "1|2,3|3|4|5|6|7|8", "8>2", "8 2", 2, "beginning at address 2."},
    {"scattered free rows: the units after it shift", P, "6504 6504 . 6504 . 6504 6504 6504", 1, 7516, AddressCase::Shift,
     "7516 - 6504 6504 . 6504 6504 6504", "1,2|2|3|4|5|6|7|8", "2>3", "1 3", 1,
     "2 consecutive addresses are needed to add this model to your system. Available addresses have been located and units will be shifted."},
    {"free rows between units are gathered", P, "6504 6504 . 6504 . 6504 . 6504", 1, 7524, AddressCase::Shift,
     "7524 - - 6504 6504 6504 . 6504", "1,2,3|2|3|4|5|6|7|8", "4>5 2>4", "1 5 4", 1, "3 consecutive addresses are needed"},
    {"a two-address unit shifts with its further address", P, "6504 6504 . 7516 - . 6504 6504", 2, 7524, AddressCase::Shift,
     "6504 7524 - - 7516 - 6504 6504", "1|2,3,4|3|4|5,6|6|7|8", "4>5", "2 5", 2, "3 consecutive addresses are needed"},
    {"too few free after it: moved down first", P, ". . 6504 6504 6504 6504 6504 .", 5, 7524, AddressCase::MoveDownShift,
     "7524 - - 6504 6504 6504 6504 .", "1,2,3|2|3|4|5|6|7|8", "5>1 4>5 3>4", "5 4 1", 1, "3 consecutive addresses are needed"},
    {"too few free at all: refused, flag kept", P, "6504 6504 6504 6504 6504 6504 6504 .", 3, 7524, AddressCase::Refuse,
     "6504 6504 6504 6504 6504 6504 6504 .", "1|2|3|4|5|6|7|8", "", "3", 3,
     "You do not have 3 addresses available in your system which are required to add QTV-7524."},
    {"a formerly free unit counts its own row once", P, "6504 . . 6504 6504 6504 6504 6504", 3, 7516,
     AddressCase::MoveDownShift, "6504 7516 - 6504 6504 6504 6504 6504", "1|2,3|3|4|5|6|7|8", "3>2", "3 2", 2, "are needed"},
    {"a formerly free unit never frees its new block", P, "6504 6504 . . 6504 6504 6504 6504", 3, 7516,
     AddressCase::GrowInPlace, "6504 6504 7516 - 6504 6504 6504 6504", "1|2|3,4|4|5|6|7|8", "", "3", 3, ""},
    {"time clock: small models only change the model", T, "6104 . . . . . . .", 1, 6106, AddressCase::SameCount,
     "6106 . . . . . . .", "1|2|3|4|5|6|7|8", "", "1", 1, ""},
    {"time clock: 24 zones to 4", T, ". 7124 - - . . . .", 2, 6104, AddressCase::Shrink, ". 6104 . . . . . .",
     "1|2|3|4|5|6|7|8", "", "2", 2, ""},
    {"time clock: equal counts", T, ". 7116 - . . . . .", 2, 6116, AddressCase::GrowInPlace, ". 6116 - . . . . .",
     "1|2,3|3|4|5|6|7|8", "", "2", 2, ""},
    {"time clock: grows in place", T, ". 6104 . 6104 . . . .", 2, 7116, AddressCase::GrowInPlace, ". 7116 - 6104 . . . .",
     "1|2,3|3|4|5|6|7|8", "", "2", 2, ""},
    {"time clock: the last address moves to a block", T, "6104 . . 6104 6104 6104 6104 6104", 8, 7116,
     AddressCase::MoveToBlock, "6104 7116 - 6104 6104 6104 6104 .", "1|2,3|3|4|5|6|7|8", "8>2", "8 2", 2, "address 2."},
    {"time clock: scattered free rows, shift", T, "6104 6104 . 6104 . 6104 6104 6104", 1, 7116, AddressCase::Shift,
     "7116 - 6104 6104 . 6104 6104 6104", "1,2|2|3|4|5|6|7|8", "2>3", "1 3", 1, "2 consecutive addresses are needed"},
    {"time clock: a formerly free unit", T, "6104 . . 6104 6104 6104 6104 6104", 3, 7116, AddressCase::MoveDownShift,
     "6104 7116 - 6104 6104 6104 6104 6104", "1|2,3|3|4|5|6|7|8", "3>2", "3 2", 2, "are needed"},
    {"time clock: moved and renumbered as well", T, "6104 6104 6104 6104 . . 6104 6104", 2, 7116,
     AddressCase::MoveToBlock, "6104 . 6104 6104 7116 - 6104 6104", "1|2|3|4|5,6|6|7|8", "2>5", "2 5", 5, "address 5."},
    {"time clock: move down and shift", T, "6104 . 6104 6104 6104 6104 6104 6104", 7, 7116, AddressCase::MoveDownShift,
     "6104 7116 - 6104 6104 6104 6104 6104", "1|2,3|3|4|5|6|7|8", "7>2 6>7 5>6 4>5 3>4", "7 6 5 4 2", 2, "2 consecutive"},
    {"time clock: refused", T, "6104 6104 6104 6104 6104 6104 6104 .", 3, 7124, AddressCase::Refuse,
     "6104 6104 6104 6104 6104 6104 6104 .", "1|2|3|4|5|6|7|8", "", "3", 3, "required to add QTV-7124."},
};

}  // namespace

// Runs the planner on plain rows without a database, so a failure here lies in the planning and
// not in the tables. The trace names the case, since the expectations share the same lines.
TEST(UnitAddressPlanner, EveryCaseOfBothLists) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The rows are built anew for each case, so no case sees the result of another.
        const AddressPlan plan = PlanUnitModelChange(Rows(QString::fromLatin1(c.before)), c.unit, c.newType, c.kind);
        EXPECT_EQ(int(plan.kind), int(c.expectCase));
        EXPECT_EQ(Types(ById(plan.rows)), QString::fromLatin1(c.after));
        EXPECT_EQ(AddressTexts(plan.rows), QString::fromLatin1(c.addresses));
        // The order matters: in "4>5 2>4" unit 4 has to leave before unit 2 arrives, or two units
        // would share address 4 on the way.
        EXPECT_EQ(Pairs(plan.renumberings), QString::fromLatin1(c.renumbered));
        EXPECT_EQ(Ints(plan.flagged), QString::fromLatin1(c.flagged));
        EXPECT_EQ(plan.unitId, c.unitAfter);
        // An empty fragment is checked apart, because contains() is true for an empty string and
        // would accept any message.
        if (*c.message == 0) EXPECT_TRUE(plan.message.isEmpty()) << plan.message.toStdString();
        else EXPECT_TRUE(plan.message.contains(QString::fromLatin1(c.message))) << plan.message.toStdString();
        // Every address 1..8 exactly once, never a row left parked.
        std::vector<int> ids;
        for (const UnitRow& r : ById(plan.rows)) ids.push_back(r.id);
        EXPECT_EQ(Ints(ids), QStringLiteral("1 2 3 4 5 6 7 8"));
        // The plan has to change type and available together; a row that becomes a further address
        // loses the flag, and one that is released gets it back.
        for (const UnitRow& r : plan.rows) EXPECT_EQ(r.available, r.type != -1) << r.id;
    }
}

// Uses the layout of the move from address 2 to the block at 5 and 6, because there one row is
// released while another takes over its flags. The two list kinds get the same input and differ in
// what happens to the released row.
TEST(UnitAddressPlanner, TalksToFlagsFollowTheListKind) {
    // Unit 2 talks to 1 and 4; unit 1 talks to 2.
    auto rows = Rows(QStringLiteral("6504 6504 6504 6504 . . 6504 6504"));
    // rows is counted from 0 and talks from 1, so rows[1].talks[4] reads as unit 2 talks to unit
    // 4.
    rows[1].talks[1] = rows[1].talks[4] = true;
    rows[0].talks[2] = true;
    const AddressPlan p = PlanUnitModelChange(rows, 2, 7516, UnitListKind::Programmable);
    // Sorted by ID, r[4] is address 5, the unit's new first row, and r[1] is the released address
    // 2.
    const auto r = ById(p.rows);
    // The new first row: its own flag, the old unit's flags, none towards the old address.
    EXPECT_TRUE(r[4].talks[5] && r[4].talks[1] && r[4].talks[4]);
    // The old unit's flag towards itself must not travel along: at address 5 it would mean talking
    // to the free address 2.
    EXPECT_FALSE(r[4].talks[2]);
    EXPECT_EQ(r[4].name, QStringLiteral("U2"));
    // Who talked to unit 2 talks to unit 5; nobody talks to the free address 2 but itself.
    EXPECT_TRUE(r[0].talks[5]);
    EXPECT_FALSE(r[0].talks[2]);
    // Unit 2 talked to 1 and 4 before the move; its released row is back to the single flag for
    // itself.
    for (int n = 1; n <= 8; ++n) EXPECT_EQ(r[1].talks[size_t(n)], n == 2) << n;
    EXPECT_EQ(r[1].name, QStringLiteral("U2"));  // a released row keeps its name

    // The time-clock list copies every flag and leaves the released row's flags alone.
    const auto t = ById(PlanUnitModelChange(rows, 2, 7516, UnitListKind::TimeClock).rows);
    EXPECT_TRUE(t[4].talks[1] && t[4].talks[4]);
    // Compared with the input rows and not with fixed values, as these flags must come through the
    // move untouched.
    EXPECT_EQ(t[1].talks[1], rows[1].talks[1]);
    EXPECT_EQ(t[1].talks[4], rows[1].talks[4]);

    // Shrinking keeps a released row's own flag only.
    auto wide = Rows(QStringLiteral(". 7524 - - . . . ."));
    // wide[2] is address 3, a further address of the 7524 at 2, which the change to 6504 releases.
    // It gets a foreign flag to lose and has its own flag cleared. As the own flag is kept as it
    // was and not set, all eight must be false afterwards.
    wide[2].talks[1] = true;
    wide[2].talks[3] = false;
    const auto s = ById(PlanUnitModelChange(wide, 2, 6504, UnitListKind::Programmable).rows);
    for (int n = 1; n <= 8; ++n) EXPECT_FALSE(s[2].talks[size_t(n)]) << n;
}

// Pins the small functions the unit lists are built on: model order, addresses per model, cell
// texts and the layout of the grid.
TEST(UnitModels, ListOrderAddressCountsAndLayout) {
    // Family 2 comes last, all of it, even after a row of another family between them.
    const std::vector<ModelEntry> byId = {{0, "None", 0}, {6504, "QTV-6504", 1}, {8104, "QXN-6104", 2}, {8200, "X", 1},
                                          {8504, "QXN-6504", 2}};
    // In ID order 8104 stands before 8200. It belongs to family 2, so it goes behind 8200 and
    // stays ahead of 8504; the other rows keep their ID order.
    QStringList order;
    for (const ModelEntry& m : OrderModelList(byId)) order << QString::number(m.id);
    EXPECT_EQ(order.join(QLatin1Char(' ')), QStringLiteral("0 6504 8200 8104 8504"));

    // The values sit at the limits: a model ending in 08 still takes one address, 12 and 16 take
    // two, 17 and 24 take three. The free row (0) and the further address (-1) count as one.
    const struct {
        int type, count;
    } counts[] = {{0, 1}, {-1, 1}, {6502, 1}, {6508, 1}, {7512, 2}, {7516, 2}, {7517, 3}, {7524, 3}};
    for (auto c : counts) EXPECT_EQ(UnitAddressCount(c.type), c.count) << c.type;
    // An address is 500 wide and the cover stays 150 short of the unit's full width: 2 * 500 - 150
    // = 850.
    EXPECT_EQ(OwnCellCoverWidth(1), 350);
    EXPECT_EQ(OwnCellCoverWidth(2), 850);
    EXPECT_EQ(OwnCellCoverWidth(3), 1350);
    // Empty and non-numeric cells give 0, which is no unit number.
    EXPECT_EQ(CellNumber(QStringLiteral("")), 0);
    EXPECT_EQ(CellNumber(QStringLiteral("x")), 0);
    EXPECT_EQ(CellNumber(QStringLiteral("12")), 12);

    // A mix of all kinds of row: one-address units at 1 and 8, a free address at 2, a two-address
    // unit at 3 and a three-address unit at 5.
    auto rows = Rows(QStringLiteral("6104 . 7516 - 6524 - - 6504"));
    const UnitGridLayout l = ComputeUnitGridLayout(rows);
    // A unit's first row carries the summed width and the joined caption, such as 1500 and
    // "A5,6,7" for address 5. Its further addresses are covered, have width 0 and keep a plain
    // caption. Address 1 is the odd one: its row is open but its talks-to cells are covered, and
    // it holds the only 61xx model here.
    const struct {
        int n;
        bool row, talks;
        const char* caption;
        int width, own;
    } expect[] = {{1, false, true, "A1", 500, 350},   {2, false, false, "A2", 500, 350}, {3, false, false, "A3,4", 1000, 850},
                  {4, true, true, "A4", 0, 350},      {5, false, false, "A5,6,7", 1500, 1350},
                  {6, true, true, "A6", 0, 350},      {7, true, true, "A7", 0, 350},   {8, false, false, "A8", 500, 350}};
    for (auto e : expect) {
        SCOPED_TRACE(e.n);
        // The layout arrays are indexed by the address itself, so slot 0 is not looked at.
        EXPECT_EQ(l.rowCovered[size_t(e.n)], e.row);
        EXPECT_EQ(l.talksCovered[size_t(e.n)], e.talks);
        EXPECT_EQ(l.caption[size_t(e.n)], QString::fromLatin1(e.caption));
        EXPECT_EQ(l.columnWidth[size_t(e.n)], e.width);
        EXPECT_EQ(l.ownCellWidth[size_t(e.n)], e.own);
    }
}
