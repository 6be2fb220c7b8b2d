// Unit address lists and zone numbers within a unit, from the located units.
#include "link/Devices.h"
#include "online/UnitAddress.h"

#include <gtest/gtest.h>

namespace {

// The table of located units is global, so it is emptied before and after each test to keep one
// test's units out of the next.
class UnitAddress : public ::testing::Test {
protected:
    void SetUp() override { gLocatedUnits = {}; }
    void TearDown() override { gLocatedUnits = {}; }
    // In these tests pll 11, 12 and 13 mark a unit's first, second and third address, and 0 a unit
    // with one address.
    static void Unit(int address, int pll, int zones) {
        gLocatedUnits[address].ModelFamily = 65;
        gLocatedUnits[address].PllMode = static_cast<uint8_t>(pll);
        gLocatedUnits[address].ZoneCount = static_cast<uint8_t>(zones);
    }
};

TEST_F(UnitAddress, NamesEveryAddressOfAUnit) {
    Unit(1, 11, 16), Unit(2, 12, 16);               // 16 zones over two addresses
    Unit(3, 11, 24), Unit(4, 12, 24), Unit(5, 13, 24);  // 24 zones over three
    Unit(6, 0, 8);
    // Address 7 was never filled in, and 0 and 9 lie outside 1 to 8; each is still named by its
    // bare number.
    const struct {
        int u;
        const char* text;
    } cases[] = {{1, "A1,2"}, {2, "A1,2"}, {3, "A3,4,5"}, {4, "A3,4,5"}, {5, "A3,4,5"}, {6, "A6"}, {7, "A7"}, {0, "A0"}, {9, "A9"}};
    for (const auto& c : cases) EXPECT_EQ(online::UnitAddressList(c.u), QString::fromLatin1(c.text)) << c.u;
}

TEST_F(UnitAddress, ZoneNumbersRunOnAcrossAUnitsAddresses) {
    Unit(2, 11, 16), Unit(3, 12, 16);
    Unit(4, 11, 24), Unit(5, 12, 24), Unit(6, 13, 24);
    // Each address spans 8 zones: zone 41 is the first of address 6, the third of its unit, hence
    // 2 * 8 + 1 = 17.
    const struct {
        int z, n;
    } cases[] = {{1, 1}, {9, 1}, {17, 9}, {24, 16}, {33, 9}, {41, 17}, {48, 24}, {64, 8}, {0, 0}, {65, 0}};
    for (const auto& c : cases) EXPECT_EQ(online::ZoneWithinUnit(c.z), c.n) << c.z;
}

}  // namespace
