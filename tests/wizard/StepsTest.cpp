// The per-item steps of the unit, accessory and panel pages and the page stack, without windows.
#include "WizardFixture.h"

#include "platform/vb.h"

#include <vector>

// Each case replays its presses against one page state, so an expected address depends on all the
// earlier presses in that case. A unit takes one address for every eight zones or part of eight:
// 16 zones at address 1 cover 1 and 2, so the next unit starts at 3, while 24 zones push it to 4.
TEST(WizardSteps, UnitPagesWalkTheAddresses) {
    struct Press {
        int button;
        // The zone count on the page at the moment of the press; it belongs to the unit shown
        // before the step, not to the one at the expected address.
        int zones;
        UnitStep step;
        int address;  // the address shown afterwards
        // Counts units, not addresses. The two part after a wide unit: unit 2 sits at address 3
        // when unit 1 has 16 zones.
        int unitNumber;
    };
    // Two limits end a walk: Done comes when the last of the counted units is left, OutOfAddresses
    // when units remain but the next one would start beyond address 8. A unit of 24 zones at
    // address 7 would need 7 to 9, so even Back and Cancel are refused until the zone count is
    // lowered.
    struct Case {
        const char* what;
        int count;
        std::vector<Press> presses;
    } cases[] = {
        {"three units, the first of 16 zones",
         3,
         {{Next, 16, UnitStep::ShowUnit, 3, 2},
          {Next, 2, UnitStep::ShowUnit, 4, 3},
          {Back, 2, UnitStep::ShowUnit, 3, 2},  // back skips nothing here
          {Back, 2, UnitStep::ShowUnit, 1, 1},  // address 2 belongs to the wide unit
          {Next, 16, UnitStep::ShowUnit, 3, 2},
          {Next, 2, UnitStep::ShowUnit, 4, 3},
          {Next, 4, UnitStep::Done, 4, 3}}},
        {"eight units, the first of 24 zones: the addresses run out",
         8,
         {{Next, 24, UnitStep::ShowUnit, 4, 2},
          {Next, 2, UnitStep::ShowUnit, 5, 3},
          {Next, 2, UnitStep::ShowUnit, 6, 4},
          {Next, 2, UnitStep::ShowUnit, 7, 5},
          {Next, 2, UnitStep::ShowUnit, 8, 6},
          {Next, 2, UnitStep::OutOfAddresses, 8, 6}}},
        {"a wide unit that does not fit is refused on every button",
         8,
         {{Next, 2, UnitStep::ShowUnit, 2, 2},
          {Next, 2, UnitStep::ShowUnit, 3, 3},
          {Next, 2, UnitStep::ShowUnit, 4, 4},
          {Next, 2, UnitStep::ShowUnit, 5, 5},
          {Next, 2, UnitStep::ShowUnit, 6, 6},
          {Next, 2, UnitStep::ShowUnit, 7, 7},
          {Cancel, 24, UnitStep::Refused, 7, 7},
          {Back, 24, UnitStep::Refused, 7, 7},
          {Finish, 24, UnitStep::Refused, 7, 7},
          {Cancel, 8, UnitStep::Cancel, 7, 7},
          {Next, 16, UnitStep::OutOfAddresses, 7, 7}}},  // 16 zones at 7 fit; unit 8 would start at 9
        {"back on the first unit", 2, {{Back, 2, UnitStep::BackToPrevious, 1, 1}}},
    };
    for (const Case& c : cases) {
        WizardAnswers a = GuidedAnswers();
        a.UnitCount = c.count;
        UnitPageState s;
        int i = 0;
        for (const Press& p : c.presses) {
            // Must be worked out before the press, because UnitButton moves the state. It stands
            // in for the name box: the stored name is looked up by address, the default is built
            // from the unit number.
            const QString shownName = a.UnitNames[s.address].isEmpty() ? DefaultUnitName(s.unitNumber) : a.UnitNames[s.address];
            const UnitOutcome out = UnitButton(a, s, p.button, shownName, p.zones);
            EXPECT_EQ(out.step, p.step) << c.what << " press " << i;
            // Refused and OutOfAddresses must leave both address and unit number where they were,
            // so the user stays on the page to correct the entry.
            EXPECT_EQ(s.address, p.address) << c.what << " press " << i;
            EXPECT_EQ(s.unitNumber, p.unitNumber) << c.what << " press " << i;
            ++i;
        }
    }
}

TEST(WizardSteps, UnitAnswersAfterAWideFirstUnit) {
    WizardAnswers a = GuidedAnswers();
    a.UnitCount = 3;
    a.UnitZones[6] = 8;  // an earlier answer beyond the last unit
    UnitPageState s;
    UnitOutcome out = UnitButton(a, s, Next, QStringLiteral("Big"), 16);
    EXPECT_EQ(out.name, QStringLiteral("Control Unit 2"));  // its number, not its address
    EXPECT_EQ(a.UnitNames[2], QStringLiteral("Control Unit 2"));
    // Address 2 is the second half of the 16-zone unit. It carries a name but zero zones, so a
    // name alone does not prove that a unit starts there.
    EXPECT_EQ(a.UnitZones[2], 0);
    // The 4 zones are stored at address 3, where unit 2 starts; the page then moves to address 4
    // for unit 3.
    out = UnitButton(a, s, Next, out.name, 4);
    EXPECT_EQ(out.name, QStringLiteral("Control Unit 3"));
    out = UnitButton(a, s, Next, out.name, 6);
    EXPECT_EQ(out.step, UnitStep::Done);
    EXPECT_EQ(a.UnitZones[6], 0);  // addresses after the last unit are cleared
    EXPECT_EQ(a.UnitZones[4], 6);
    // Back from the following page resumes at the last unit; Back then restores the earlier units.
    out = UnitButton(a, s, Back, QStringLiteral("Control Unit 3"), 6);
    EXPECT_EQ(out.name, QStringLiteral("Control Unit 2"));
    EXPECT_EQ(out.zones, 4);
    out = UnitButton(a, s, Back, out.name, 4);
    EXPECT_EQ(out.name, QStringLiteral("Big"));
    EXPECT_EQ(out.zones, 16);
}

TEST_F(WizardTest, AccessoryStepsTakeTheModelsFirstFunction) {
    AccessoryCatalog catalog;
    ASSERT_TRUE(catalog.Load(app_->File(QStringLiteral("korvns.mdb"))));
    // Identifiers have gaps: 37 is missing although 39 exists, so a range check cannot replace the
    // test for a null result.
    EXPECT_EQ(catalog.Find(37), nullptr);
    EXPECT_EQ(catalog.Find(0), nullptr);
    ASSERT_NE(catalog.Find(39), nullptr);  // identifiers beyond the number of models
    EXPECT_EQ(catalog.Find(3)->firstFunction, 12);
    EXPECT_EQ(catalog.Find(3)->buttons, 4);
    EXPECT_EQ(catalog.Find(1)->buttons, -1);

    WizardAnswers a = GuidedAnswers();
    a.AccessoryCount = 3;
    int n = 1;
    // Next stores model 3 under accessory 1, copies its first function (12) and button count (4)
    // from the catalog, and then advances n in place.
    ItemOutcome out = AccessoryButton(a, n, Next, QStringLiteral("Door"), 3, catalog);
    EXPECT_EQ(out.step, ItemStep::ShowItem);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(out.name, QStringLiteral("ADDRESS 2"));
    EXPECT_EQ(out.value, 0);  // the model selection stays
    EXPECT_EQ(a.AccessoryFunctions[1], 12);
    EXPECT_EQ(a.AccessoryButtons[1], 4);
    out = AccessoryButton(a, n, Next, out.name, 1, catalog);
    // Going back from accessory 3 shows the model that the previous Next stored for accessory 2.
    out = AccessoryButton(a, n, Back, QStringLiteral("ADDRESS 3"), 1, catalog);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(out.value, 1);
    out = AccessoryButton(a, n, Back, out.name, 1, catalog);
    EXPECT_EQ(out.name, QStringLiteral("Door"));
    EXPECT_EQ(out.value, 3);
    EXPECT_EQ(AccessoryButton(a, n, Back, out.name, 3, catalog).step, ItemStep::BackToPrevious);

    // Lowering the count: leaving the last accessory forgets the later ones.
    a.AccessoryCount = 1;
    // Planted beyond the new count, so that the zero expected below can only come from the
    // clean-up on Done.
    a.AccessoryModels[2] = 5;
    EXPECT_EQ(AccessoryButton(a, n, Next, QStringLiteral("Door"), 3, catalog).step, ItemStep::Done);
    EXPECT_EQ(a.AccessoryModels[2], 0);
    EXPECT_EQ(a.AccessoryModels[3], 0);
    // A model the catalog does not know stores nothing to build buttons from.
    AccessoryButton(a, n, Finish, QStringLiteral("Odd"), 999, catalog);
    // Zero replaces the model 3 and its 4 buttons stored by the Next above; neither the unknown
    // number nor the old values remain.
    EXPECT_EQ(a.AccessoryModels[1], 0);
    EXPECT_EQ(a.AccessoryButtons[1], 0);
}

TEST(WizardSteps, PanelStepsAndTheDeviceLimit) {
    WizardAnswers a = GuidedAnswers();
    a.PanelCount = 2;
    int n = 1;
    ItemOutcome out = PanelButton(a, n, Next, QStringLiteral("PANEL 1"), 12);
    EXPECT_EQ(out.name, QStringLiteral("PANEL 2"));
    EXPECT_EQ(out.value, 0);
    // Back also saves: the 24 entered for panel 2 is kept while panel 1 is shown, and the
    // following Next brings it back.
    out = PanelButton(a, n, Back, out.name, 24);
    EXPECT_EQ(out.value, 12);
    out = PanelButton(a, n, Next, out.name, 12);
    EXPECT_EQ(out.value, 24);
    EXPECT_EQ(PanelButton(a, n, Next, out.name, 24).step, ItemStep::Done);
    EXPECT_EQ(PanelButton(a, n, Cancel, out.name, 24).step, ItemStep::Cancel);

    struct Limit {
        int units, accessories, panels;
        bool exceeded;
    } limits[] = {{8, 15, 9, true}, {8, 15, 8, false}, {1, 0, 31, true}, {1, 0, 30, false}, {8, 0, 0, false}};
    // The three counts may add up to 31 at most: 8+15+8 passes, 8+15+9 does not, and the same
    // border holds for 1+0+30 and 1+0+31.
    for (const Limit& l : limits) {
        a.UnitCount = l.units;
        a.AccessoryCount = l.accessories;
        a.PanelCount = l.panels;
        EXPECT_EQ(DeviceLimitExceeded(a), l.exceeded) << l.units << "+" << l.accessories << "+" << l.panels;
    }
    a.UnitCount = 8;
    a.AccessoryCount = 15;
    // The text reports 24 for 8 units and 15 accessories, one more than their sum of 23, which
    // matches a limit of 31 on the bare counts against the 32 it names.
    EXPECT_EQ(DeviceLimitText(a),
              QStringLiteral("The total number of Korvan control units, accessory controls, and power panels may not exceed "
                             "32.  You currently have 24 control units and accessory controls in your system."));
    // Reading stops at the first character that is not a digit, so "4x" gives 4 rather than an
    // error.
    const std::pair<const char*, int> counts[] = {{"", 0}, {"0", 0}, {"7", 7}, {"12", 12}, {"99", 99}, {"4x", 4}};
    for (const auto& [text, value] : counts) EXPECT_EQ(PanelCountFromText(QLatin1String(text)), value) << text;
}

TEST(WizardSteps, PageStackAndStartValues) {
    // The stack is shared by the whole process and this test runs without the fixture, so it has
    // to clear what earlier tests left.
    ResetWizardPages();
    EXPECT_EQ(PopWizardPage(), QString());
    // One push more than the index will show: after sixteen pushes it stands at 15, and the next
    // pop yields p15, not p16.
    for (int i = 1; i <= 16; ++i) PushWizardPage(QStringLiteral("p%1").arg(i));
    EXPECT_EQ(WizardPageIndex(), 15);
    EXPECT_EQ(PopWizardPage(), QStringLiteral("p15"));
    ResetWizardPages();
    EXPECT_EQ(WizardPageIndex(), 0);

    WizardAnswers a;
    a.PanelCount = 7;
    a.AccessoryFunctions[3] = 12;
    a.AccessoryButtons[3] = 4;
    a.Reset();
    EXPECT_EQ(a.PanelCount, 0);
    EXPECT_EQ(a.AccessoryFunctions[3], 0);
    EXPECT_EQ(a.AccessoryButtons[3], 0);
    EXPECT_EQ(a.WantsAstronomic, vb::True);
    // The start value is the word False as text, so a check for an empty name does not recognise
    // an unanswered city.
    EXPECT_EQ(a.CityName, QStringLiteral("False"));
}
