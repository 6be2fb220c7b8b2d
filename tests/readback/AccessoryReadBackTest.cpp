// Accessories read back: the button decodings by reply code and address, and the rows written.
#include "ReadBackFixture.h"

#include "readback/AccessoryReadBack.h"

using namespace readback;

namespace {

// The first list fills slots from 0 and the second from 16, with zero everywhere else, so each
// list may hold at most 16 values: a longer first list would be overwritten and a longer second
// one would run past the array.
std::array<int16_t, 32> Data(std::initializer_list<int> values, std::initializer_list<int> second = {}) {
    std::array<int16_t, 32> d{};
    int i = 0;
    for (int v : values) d[static_cast<size_t>(i++)] = static_cast<int16_t>(v);
    i = 16;
    for (int v : second) d[static_cast<size_t>(i++)] = static_cast<int16_t>(v);
    return d;
}

// Slots 1 to 8 are printed after the button number. A dash marks a slot with no value, which keeps
// "not given" apart from a stored 0.
QString Units(const ButtonRow& row) {
    QStringList out;
    for (int k = 1; k <= 8; ++k)
        out << (row.unitByte[static_cast<size_t>(k)] ? QString::number(*row.unitByte[static_cast<size_t>(k)]) : QStringLiteral("-"));
    return QString::number(row.button) + QLatin1Char(':') + out.join(QLatin1Char(' '));
}

TEST(AccessoryButtonsReadBack, ByCodeAndAddress) {
    // Masks give a row with all eight units: 5 is binary 101, so units 1 and 3 get 255 and the
    // others 0. The other form is unit and value pairs, where 3, 16 puts 16 on unit 3 and leaves
    // the rest unset. Code 114 appears twice because the address decides the form: 2, 5 is a pair
    // at address 20, but a mask for unit 2 at address 4.
    const struct {
        int address, code, buttons;
        std::array<int16_t, 32> data;
        QStringList rows;
    } cases[] = {
        {5, 2, 3, Data({5, 2, 0}),
         {"1:255 0 255 0 0 0 0 0", "2:0 255 0 0 0 0 0 0", "3:0 0 0 0 0 0 0 0"}},
        {18, 113, 2, Data({3, 16, 1, 255}), {"1:- - 16 - - - - -", "2:255 - - - - - - -"}},
        {5, 112, 1, Data({3}), {"1:255 255 0 0 0 0 0 0"}},                       // a wallstation address: masks
        {7, 97, 2, Data({1, 255, 0, 7}, {2, 40, 9, 1}), {"1:255 - - - - - - -", "2:- 40 - - - - - -"}},  // unit 9 ignored
        {3, 8, -1, Data({4, 99, 2, 10, 0}), {"-1:- 10 - 99 - - - -"}},
        {20, 114, -1, Data({2, 5}), {"-1:- 5 - - - - - -"}},
        {4, 114, -1, Data({2, 5}), {"-1:0 255 0 0 0 0 0 0"}},
    };
    for (const auto& c : cases) {
        QStringList got;
        for (const ButtonRow& r : DecodeAccessoryButtons(c.address, c.code, c.buttons, c.data)) got << Units(r);
        EXPECT_EQ(got, c.rows) << c.address << " " << c.code;
    }
    EXPECT_EQ(AccessoryName(18), "Address 2");
    EXPECT_EQ(AccessoryName(7), "Address 7");
}

class AccessoryRowsReadBack : public readback_test::ReadBackTest {};

TEST_F(AccessoryRowsReadBack, RowsWrittenForFoundAccessoriesOnly) {
    // The index is the address. Of the four entries, 5 and 18 count as found.
    std::array<LocatedAccessory, 25> located{};
    located[5] = {2, 3, 12, 0, Data({5, 2, 0})};
    located[16] = {2, 3, 12, 0, Data({1})};   // the interface device itself
    located[9] = {2, 48, 12, 0, Data({1})};   // no model the program knows
    located[18] = {113, 20, 99, 0, Data({3, 16})};  // a function the catalog lacks
    int saved = 0;
    AccessoryReadBack in;
    in.located = &located;
    // Function 12 alone has a button count here, so address 18 with function 99 gets its accessory
    // row but no button rows.
    in.buttonsOf = [](int f) -> std::optional<int> { return f == 12 ? std::optional<int>(3) : std::nullopt; };
    in.saved = [&] { ++saved; };
    ReadAccessories(db_, in);
    EXPECT_EQ(saved, 2);
    EXPECT_EQ(db_.Lookup("SELECT Name & '/' & Type & '/' & [Function] FROM Accessories WHERE ID = 5").toString(), "Address 5/3/12");
    EXPECT_EQ(db_.Lookup("SELECT Name FROM Accessories WHERE ID = 18").toString(), "Address 2");
    EXPECT_EQ(db_.Lookup("SELECT Name FROM Accessories WHERE ID = 16").toString().toUpper(), "ADDRESS 16");
    EXPECT_EQ(db_.Lookup("SELECT COUNT(*) FROM Buttons WHERE AccessoryID = 5").toInt(), 3);
    // The three units are joined without a separator: 255, 0, 255 from mask 5.
    EXPECT_EQ(db_.Lookup("SELECT ID1 & ID2 & ID3 FROM Buttons WHERE AccessoryID = 5 AND Button = 1").toString(), "2550255");
    EXPECT_EQ(db_.Lookup("SELECT COUNT(*) FROM Buttons WHERE AccessoryID IN (9, 16, 18)").toInt(), 0);
}

}  // namespace
