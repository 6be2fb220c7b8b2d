// The build from answers to rows, on copies of the shipped template, and the whole build with its
// failures.
#include "WizardFixture.h"

#include "app/Globals.h"
#include "app/MainWindowServices.h"
#include "platform/forms.h"
#include "platform/vb.h"
#include "project/ProjectFiles.h"
#include "project/ProjectGlobals.h"
#include "wizard/ProjectBuild.h"

#include <QFile>
#include <QFileInfo>

// Course 1 and course 2 are the start page's direct kinds, where the build is not to look at the
// unit answers at all.
TEST_F(WizardTest, StartPageCoursesOnlySetTheFileType) {
    WizardAnswers a = GuidedAnswers();
    a.UnitZones[1] = 8;  // answers of a guided run are not used on these courses
    a.UnitNames[1] = QStringLiteral("Hall");
    for (const auto& [course, type] : {std::pair{1, "KPX"}, std::pair{2, "ORB"}}) {
        const QString path = BuildCopy(a, course);
        ASSERT_FALSE(path.isEmpty());
        EXPECT_EQ(Scalar(path, QStringLiteral("SELECT FileType FROM SysData")).toString(), QLatin1String(type));
        // Unit 1 was answered with 8 zones, so even one row here would mean that the guided
        // answers had leaked into this course.
        EXPECT_EQ(Count(path, QStringLiteral("Zones")), 0);
        EXPECT_EQ(Count(path, QStringLiteral("Presets")), 0);
        // An empty string compares equal to a null one, so a unit name stored either way passes.
        // "Hall" does not.
        EXPECT_EQ(Scalar(path, QStringLiteral("SELECT Name FROM Units WHERE ID = 1")).toString(), QString());
    }
}

TEST_F(WizardTest, NamesAreCappedByCharactersNeverSplittingOne) {
    // 31 letters and an emoji (two UTF-16 units) is 32 characters: stored whole. One more letter
    // pushes the emoji past the cap, and it goes as a whole, never as half a pair.
    const QString fits = QString(31, QLatin1Char('a')) + QStringLiteral("\U0001F3AD");
    // Now 33 characters in 34 UTF-16 units: the 'b', 31 times 'a', and the emoji's pair.
    const QString over = QLatin1Char('b') + fits;
    WizardAnswers a = GuidedAnswers();
    a.WantsScenes = vb::True;
    a.WantsPanels = vb::True;
    a.UnitZones[1] = 4;
    a.UnitNames[1] = fits;
    a.UnitZones[2] = 4;
    a.UnitNames[2] = over;
    // Accessories are built only with scenes wanted and panels only with panels wanted, hence the
    // two switches above. The accessory also needs a model, as one with model 0 keeps its "ADDRESS
    // n" name.
    a.AccessoryCount = 1;
    a.AccessoryModels[1] = 3;
    a.AccessoryFunctions[1] = 12;
    a.AccessoryNames[1] = fits;
    a.PanelCount = 1;
    a.PanelCircuits[1] = 12;
    a.PanelNames[1] = over;
    const QString path = BuildCopy(a);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(Scalar(path, QStringLiteral("SELECT Name FROM Units WHERE ID = 1")).toString(), fits);
    // left() counts UTF-16 units. The 'b' and the 31 letters fill units 0 to 31 and the emoji
    // starts at 32, so left(32) ends just before the pair and holds exactly 32 whole characters.
    EXPECT_EQ(Scalar(path, QStringLiteral("SELECT Name FROM Units WHERE ID = 2")).toString(), over.left(32));
    EXPECT_EQ(Scalar(path, QStringLiteral("SELECT Name FROM Accessories WHERE ID = 1")).toString(), fits);
    EXPECT_EQ(Scalar(path, QStringLiteral("SELECT PanelName FROM Panels WHERE ID = 1")).toString(), over.left(32));
}

TEST_F(WizardTest, UnitTypesFollowPanelsScenesAndZonesAndAllExistInTheCatalog) {
    // How the expected codes are put together: the last two digits are the zones, the hundreds are
    // 5 with scenes and 1 without, and the thousands are 7 with panels or from 8 zones up, else 6.
    // So 6 zones with scenes and no panels give 6506, and 8 zones with neither give 7108, the
    // zones alone lifting the 6 to a 7.
    struct Case {
        bool panels, scenes;
        int zones, type;
    } cases[] = {{false, true, 6, 6506}, {false, false, 6, 6106}, {true, false, 6, 7106}, {true, true, 6, 7506},
                 {false, false, 8, 7108}, {false, true, 8, 7508},  {false, true, 16, 7516}, {true, false, 24, 7124},
                 {false, false, 2, 6102}, {true, true, 24, 7524}};
    for (const Case& c : cases) {
        WizardAnswers a = GuidedAnswers();
        a.WantsPanels = c.panels ? vb::True : vb::False;
        a.WantsScenes = c.scenes ? vb::True : vb::False;
        EXPECT_EQ(UnitTypeCode(a, c.zones), c.type) << c.panels << c.scenes << c.zones;
    }
    // A unit's type is looked up in the catalog, so each code that the answers can lead to needs
    // exactly one row there. The loops go through both switches and the zone counts offered, and
    // the type is printed when its row is missing or doubled.
    const QString catalog = app_->File(QStringLiteral("korvns.mdb"));
    for (int panels = 0; panels < 2; ++panels)
        for (int scenes = 0; scenes < 2; ++scenes)
            for (int zones : UnitZoneChoices()) {
                WizardAnswers a = GuidedAnswers();
                // Negating 0 or 1 gives 0 or -1, the Visual Basic values of False and True that
                // these answers hold.
                a.WantsPanels = -panels;
                a.WantsScenes = -scenes;
                const int type = UnitTypeCode(a, zones);
                EXPECT_EQ(Count(catalog, QStringLiteral("Korvans"), QStringLiteral("ID = ?"), {type}), 1) << type;
            }
    // Type -1 marks an address taken up by the wider unit before it, and that code needs its
    // catalog row as well.
    EXPECT_EQ(Count(catalog, QStringLiteral("Korvans"), QStringLiteral("ID = -1")), 1);
}

TEST_F(WizardTest, GuidedBuildWritesUnitsZonesAndPresets) {
    WizardAnswers a = GuidedAnswers();
    a.WantsScenes = vb::True;
    // Both kinds of quote would end a string literal if the name were pasted into SQL text. It has
    // to come back unchanged.
    a.UnitNames[1] = QStringLiteral("Lobby \"East\"'s");
    a.UnitZones[1] = 4;
    a.UnitNames[2] = QString();  // name box left empty
    a.UnitZones[2] = 2;
    a.UnitNames[3] = QStringLiteral("Hall");
    // An address carries up to 8 zones, so 16 zones take addresses 3 and 4. Unit 4 below therefore
    // has a name but no address of its own.
    a.UnitZones[3] = 16;
    a.UnitNames[4] = QStringLiteral("Control Unit 4");
    a.UnitNames[5] = QStringLiteral("Nameless zones");  // a name without zones is no unit
    const QString path = BuildCopy(a);
    ASSERT_FALSE(path.isEmpty());

    EXPECT_EQ(Scalar(path, QStringLiteral("SELECT FileType FROM SysData")).toString(), QStringLiteral("KPX"));
    EXPECT_EQ(Scalar(path, QStringLiteral("SELECT Name FROM Units WHERE ID = 1")).toString(), a.UnitNames[1]);
    // Scenes, 4 zones and no panels: 6504. Unit 3 gets 7516 further down, as its 16 zones alone
    // move it to the 7000s.
    EXPECT_EQ(Scalar(path, QStringLiteral("SELECT Type FROM Units WHERE ID = 1")).toInt(), 6504);
    EXPECT_EQ(Scalar(path, QStringLiteral("SELECT Name FROM Units WHERE ID = 2")).toString(), QStringLiteral("Control Unit 2"));
    EXPECT_EQ(Scalar(path, QStringLiteral("SELECT Zones FROM Units WHERE ID = 3")).toInt(), 16);
    EXPECT_EQ(Scalar(path, QStringLiteral("SELECT Address FROM Units WHERE ID = 3")).toString(), QStringLiteral("3,4"));
    EXPECT_EQ(Scalar(path, QStringLiteral("SELECT Type FROM Units WHERE ID = 3")).toInt(), 7516);
    // Row 4 is covered by unit 3: type -1 and not available. Row 5 had only a name, so it stays
    // available and the name is not stored.
    EXPECT_EQ(Scalar(path, QStringLiteral("SELECT Type FROM Units WHERE ID = 4")).toInt(), -1);
    EXPECT_FALSE(vb::CBool(Scalar(path, QStringLiteral("SELECT Available FROM Units WHERE ID = 4"))));
    EXPECT_TRUE(vb::CBool(Scalar(path, QStringLiteral("SELECT Available FROM Units WHERE ID = 5"))));
    EXPECT_EQ(Scalar(path, QStringLiteral("SELECT Name FROM Units WHERE ID = 5")).toString(), QString());

    // Zone identifiers continue from the highest one when each unit's pass begins.
    EXPECT_EQ(Count(path, QStringLiteral("Zones"), QStringLiteral("UnitID = 1")), 4);
    EXPECT_EQ(Count(path, QStringLiteral("Zones"), QStringLiteral("UnitID = 3")), 16);
    EXPECT_EQ(Count(path, QStringLiteral("Zones"), QStringLiteral("UnitID = 4")), 0);
    // The identifiers run on over the units: 1 to 4 for unit 1, 5 and 6 for unit 2, 7 to 22 for
    // unit 3. The names start again in each unit, so zone 6 is "ZONE 2", the second zone of unit
    // 2.
    EXPECT_EQ(Scalar(path, QStringLiteral("SELECT Min(ID) FROM Zones WHERE UnitID = 2")).toInt(), 5);
    EXPECT_EQ(Scalar(path, QStringLiteral("SELECT Max(ID) FROM Zones WHERE UnitID = 3")).toInt(), 22);
    EXPECT_EQ(Scalar(path, QStringLiteral("SELECT Name FROM Zones WHERE ID = 6")).toString(), QStringLiteral("ZONE 2"));

    // One preset per scene row of the zone's unit: 99, 75, 50, 25 ... and 0 in the off scene.
    EXPECT_EQ(Count(path, QStringLiteral("Presets")), (4 + 2 + 16) * 17);
    // Entry 0 is filler, so that the scene number, 1 to 17, is the index.
    const int expected[] = {0, 99, 75, 50, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 0};
    for (int scene = 1; scene <= 17; ++scene) {
        // A preset points to a scene row's identifier, not to the scene's number, which repeats
        // from unit to unit. The join finds the row by unit and number. Zone 22 is the last zone
        // of unit 3, so this also shows that the presets reach the end of the last unit.
        const QVariant v = Scalar(path,
                                  QStringLiteral("SELECT Presets.Intensity FROM Presets INNER JOIN Scenes ON Presets.SceneID "
                                                 "= Scenes.ID WHERE Scenes.UnitID = 3 AND Scenes.Scene = ? AND "
                                                 "Presets.ZoneID = 22"),
                                  {scene});
        EXPECT_EQ(v.toInt(), expected[scene]) << scene;
    }
}

TEST_F(WizardTest, AZeroZoneRunLeavesUnitsAndATwentyFourZoneUnitTakesThreeAddresses) {
    WizardAnswers a = GuidedAnswers();
    const QString empty = BuildCopy(a);
    EXPECT_EQ(Scalar(empty, QStringLiteral("SELECT FileType FROM SysData")).toString(), QStringLiteral("ORB"));
    EXPECT_EQ(Count(empty, QStringLiteral("Zones")), 0);
    // The template's unit rows are still there, but none of them may have gained a zone count or a
    // name.
    EXPECT_EQ(Count(empty, QStringLiteral("Units"), QStringLiteral("Zones <> 0 OR Name <> ''")), 0);

    a.UnitNames[1] = QStringLiteral("Ballroom");
    // 24 zones at 8 to an address take 1, 2 and 3. Units 2 and 3 are then the two rows of type -1,
    // and unit 4 is the next one free.
    a.UnitZones[1] = 24;
    a.UnitNames[4] = QStringLiteral("Foyer");
    a.UnitZones[4] = 8;
    const QString wide = BuildCopy(a);
    EXPECT_EQ(Scalar(wide, QStringLiteral("SELECT Address FROM Units WHERE ID = 1")).toString(), QStringLiteral("1,2,3"));
    EXPECT_EQ(Count(wide, QStringLiteral("Units"), QStringLiteral("Type = -1")), 2);
    EXPECT_EQ(Scalar(wide, QStringLiteral("SELECT Type FROM Units WHERE ID = 4")).toInt(), 7108);
    EXPECT_EQ(Scalar(wide, QStringLiteral("SELECT Address FROM Units WHERE ID = 4")).toString(), QStringLiteral("4"));
    // 24 zones of the ballroom and 8 of the foyer.
    EXPECT_EQ(Count(wide, QStringLiteral("Zones")), 32);
}

TEST_F(WizardTest, AccessoriesGetTheirRowsAndButtons) {
    WizardAnswers a = GuidedAnswers();
    a.WantsScenes = vb::True;
    a.AccessoryCount = 5;
    // Entry 0 of the three arrays is filler, as the answers are numbered from 1. Each accessory is
    // a case of its own: 1 has several buttons, 2 has none, 3 has the special count -1, 4 has no
    // model and 5 has a model but no function.
    const int models[] = {0, 3, 4, 1, 0, 5};
    const int functions[] = {0, 12, 40, 1, 0, 0};
    const int buttons[] = {0, 4, 0, -1, 7, 3};  // 4: not answered (model 0); 5: no first function
    for (int n = 1; n <= 5; ++n) {
        a.AccessoryNames[n] = QStringLiteral("Station %1").arg(n);
        a.AccessoryModels[n] = models[n];
        a.AccessoryFunctions[n] = functions[n];
        a.AccessoryButtons[n] = buttons[n];
    }
    const QString path = BuildCopy(a);
    EXPECT_EQ(Scalar(path, QStringLiteral("SELECT Name FROM Accessories WHERE ID = 1")).toString(), QStringLiteral("Station 1"));
    EXPECT_EQ(Scalar(path, QStringLiteral("SELECT Type FROM Accessories WHERE ID = 3")).toInt(), 1);
    EXPECT_EQ(Scalar(path, QStringLiteral("SELECT Function FROM Accessories WHERE ID = 1")).toInt(), 12);
    // The name "Station 4" was given, but without a model the accessory counts as not answered and
    // its row is left with the plain name.
    EXPECT_EQ(Scalar(path, QStringLiteral("SELECT Name FROM Accessories WHERE ID = 4")).toString(), QStringLiteral("ADDRESS 4"));
    // Without a function the type is still stored. Only the buttons are left out.
    EXPECT_EQ(Scalar(path, QStringLiteral("SELECT Type FROM Accessories WHERE ID = 5")).toInt(), 5);
    // Four rows for accessory 1 and a single row with Button = -1 for accessory 3. The 7 and the 3
    // answered for accessories 4 and 5 add nothing.
    EXPECT_EQ(Count(path, QStringLiteral("Buttons")), 5);
    EXPECT_EQ(Count(path, QStringLiteral("Buttons"), QStringLiteral("AccessoryID = 1")), 4);
    EXPECT_EQ(Scalar(path, QStringLiteral("SELECT Max(Button) FROM Buttons WHERE AccessoryID = 1")).toInt(), 4);
    EXPECT_EQ(Count(path, QStringLiteral("Buttons"), QStringLiteral("AccessoryID = 3 AND Button = -1")), 1);

    a.WantsScenes = vb::False;  // a time-clock-only system has no accessories
    const QString clock = BuildCopy(a);
    // The five accessories are still in the answers, so it is the scenes switch alone that keeps
    // them out.
    EXPECT_EQ(Count(clock, QStringLiteral("Buttons")), 0);
    EXPECT_EQ(Scalar(clock, QStringLiteral("SELECT Name FROM Accessories WHERE ID = 1")).toString(), QStringLiteral("ADDRESS 1"));
}

TEST_F(WizardTest, PanelsAreBuiltOnlyWhenWantedAndCounted) {
    WizardAnswers a = GuidedAnswers();
    a.WantsScenes = a.WantsPanels = vb::True;
    a.PanelCount = 2;
    a.PanelNames[1] = QStringLiteral("North");
    a.PanelCircuits[1] = 12;
    a.PanelCircuits[2] = 24;  // name left empty
    const QString path = BuildCopy(a);
    EXPECT_EQ(Count(path, QStringLiteral("Panels")), 2);
    EXPECT_EQ(Scalar(path, QStringLiteral("SELECT PanelName FROM Panels WHERE ID = 2")).toString(), QStringLiteral("PANEL 2"));
    EXPECT_EQ(Scalar(path, QStringLiteral("SELECT CircuitCount FROM Panels WHERE ID = 1")).toInt(), 12);
    EXPECT_EQ(Count(path, QStringLiteral("Dimmers"), QStringLiteral("Panel = 1")), 12);
    // The filter spells out a new dimmer's values: load type 1 and no unit or zone yet. A count of
    // 24 shows that each circuit of panel 2 got a row and that each row has them.
    EXPECT_EQ(Count(path, QStringLiteral("Dimmers"), QStringLiteral("Panel = 2 AND LoadType = 1 AND UnitID = 0 AND ZoneID = 0")), 24);

    // Not wanted although counted, wanted but none counted, and a count out of range. The last
    // gives no panels at all, rather than as many as would be allowed. The names and circuits from
    // above stay in the answers throughout.
    for (auto [wants, count] : {std::pair{vb::False, 2}, std::pair{vb::True, 0}, std::pair{vb::True, 33}}) {
        a.WantsPanels = wants;
        a.PanelCount = count;
        EXPECT_EQ(Count(BuildCopy(a), QStringLiteral("Panels")), 0) << wants << " " << count;
    }
}

TEST_F(WizardTest, LocationFromTheCatalogOrUserDefinedOrNeverAnswered) {
    ASSERT_TRUE(app_->Has(QStringLiteral("CITIES.MDB"))) << "no cities catalog";
    WizardAnswers a = GuidedAnswers();
    const QString untouched = BuildCopy(a);  // never answered: the template's row stays
    EXPECT_EQ(Scalar(untouched, QStringLiteral("SELECT City FROM Cities")).toString(), QStringLiteral("User Defined"));
    EXPECT_EQ(Scalar(untouched, QStringLiteral("SELECT TimezoneID FROM Cities")).toInt(), 24);

    // Name and identifiers come from the answers. The time zone, the coordinates and the daylight
    // saving values are not set here, so they have to come from the catalog's row for the city.
    a.CityName = QStringLiteral("Auburn");
    a.CountryID = 1;
    a.StateID = 7;  // the answers stand even where the catalog row says otherwise
    a.CityID = 1;
    const QString city = BuildCopy(a);
    EXPECT_EQ(Scalar(city, QStringLiteral("SELECT City FROM Cities")).toString(), QStringLiteral("Auburn"));
    EXPECT_EQ(Scalar(city, QStringLiteral("SELECT StateID FROM Cities")).toInt(), 7);
    EXPECT_EQ(Scalar(city, QStringLiteral("SELECT ID FROM Cities")).toInt(), 1);
    EXPECT_EQ(Scalar(city, QStringLiteral("SELECT TimezoneID FROM Cities")).toInt(), 13);
    EXPECT_EQ(Scalar(city, QStringLiteral("SELECT Latitude FROM Cities")).toInt(), 326);
    EXPECT_EQ(Scalar(city, QStringLiteral("SELECT Longitude FROM Cities")).toInt(), -855);
    EXPECT_EQ(Scalar(city, QStringLiteral("SELECT DLS_DeltaTime FROM Cities")).toInt(), 60);
    EXPECT_EQ(Scalar(city, QStringLiteral("SELECT Reference FROM Cities")).toInt(), -90);

    a.CityName = QStringLiteral("Our \"own\" site");
    // Identifiers of 0 stand for a place of the user's own: its name is stored, quotes included,
    // and the time zone stays the template's 24.
    a.CountryID = a.StateID = a.CityID = 0;
    const QString own = BuildCopy(a);
    EXPECT_EQ(Scalar(own, QStringLiteral("SELECT City FROM Cities")).toString(), a.CityName);
    EXPECT_EQ(Scalar(own, QStringLiteral("SELECT TimezoneID FROM Cities")).toInt(), 24);

    // The site's name is still in the answers. With the astronomic switch off it is not used, and
    // the template's row stays.
    a.WantsAstronomic = vb::False;
    EXPECT_EQ(Scalar(BuildCopy(a), QStringLiteral("SELECT City FROM Cities")).toString(), QStringLiteral("User Defined"));
}

TEST_F(WizardTest, TheWholeBuildReplacesTheOpenProjectAndOpensTheEditors) {
    const QString saved = SavedProject(QStringLiteral("Old.tav"));
    ASSERT_EQ(OpenProjectFile(saved), OpenOutcome::Opened);
    const QString oldCopy = gWorkCopyPath;
    // A plain form takes the editor's place, so the build can open it by name without the real
    // one's work.
    forms::Forms::Register(QStringLiteral("frmMains"), [] { return new forms::Form(QStringLiteral("frmMains"), true); });

    gWizardAnswers.WantsScenes = vb::True;
    gWizardAnswers.UnitZones[1] = 4;
    gWizardAnswers.UnitNames[1] = QStringLiteral("Stage");
    // Type 0 is the guided course. The build turns it into the type that the answers call for,
    // here 1 because scenes are wanted.
    gProjectType = 0;
    PromptScript none;
    ASSERT_TRUE(CreateProjectFromWizard());
    // The working copy of the old project is removed once the new one has taken its place. The
    // project file it was read from must stay, which the last check on `saved` covers by reading
    // it again.
    EXPECT_FALSE(QFileInfo::exists(oldCopy));
    EXPECT_NE(gWorkCopyPath, oldCopy);
    // A new project has no file yet, so it counts as unsaved and the caption says so in place of a
    // path.
    EXPECT_TRUE(gProjectPath.isEmpty());
    EXPECT_EQ(gProjectType, 1);
    EXPECT_EQ(gSaved, vb::False);
    EXPECT_EQ(MainCaption(), QStringLiteral("Korvan TAVINOR [New System]"));
    EXPECT_EQ(vb::NzStr(gProjectDB.Lookup(QStringLiteral("SELECT Name FROM Units WHERE ID = 1"))), QStringLiteral("Stage"));
    EXPECT_FALSE(vb::NzStr(gProjectDB.Lookup(QStringLiteral("SELECT LastModified FROM SysData"))).isEmpty());
    EXPECT_FALSE(vb::IsNull(gProjectDB.Lookup(QStringLiteral("SELECT Count(*) FROM Korvans"))));  // catalogs linked
    EXPECT_TRUE(forms::Forms::IsLoaded(QStringLiteral("frmMains")));
    EXPECT_TRUE(forms::Forms::IsLoaded(QStringLiteral("frmProjInfo")));
    EXPECT_EQ(vb::NzStr(Scalar(saved, QStringLiteral("SELECT FileType FROM SysData"))), QStringLiteral("KPX"));

    // The new project saves like any other.
    const QString target = Docs(QStringLiteral("New.tav"));
    {
        PromptScript p;
        p.FileSave(target);
        EXPECT_TRUE(SaveProjectAsCommand());
    }
    EXPECT_EQ(gProjectPath, target);
    EXPECT_EQ(gSaved, vb::True);
    EXPECT_EQ(vb::NzStr(Scalar(target, QStringLiteral("SELECT Name FROM Units WHERE ID = 1"))), QStringLiteral("Stage"));
    // One unit with 4 zones and 17 scenes: 68 presets have to make it into the saved file.
    EXPECT_EQ(Count(target, QStringLiteral("Presets")), 4 * 17);
}

TEST_F(WizardTest, AFailedBuildLeavesThePreviousProjectOpen) {
    const QString saved = SavedProject(QStringLiteral("Old.tav"));
    const QString templ = gTemplatePath;
    enum Fault { Missing, NotADatabase, WriteFails };
    // Three points at which a build can fail: the template is not there, it is there but cannot be
    // opened as a database, or it opens and a write to it fails. For Missing nothing is made, so
    // the path simply leads to no file.
    for (Fault fault : {Missing, NotADatabase, WriteFails}) {
        gTemplatePath = templ;  // a project is read into a copy of the template
        ASSERT_EQ(OpenProjectFile(saved), OpenOutcome::Opened);
        gSaved = vb::False;  // unsaved edits stay too
        const QString copy = gWorkCopyPath;
        const QString caption = MainCaption();
        const QString broken = Docs(QStringLiteral("broken%1.mdb").arg(fault));
        if (fault == NotADatabase) {
            QFile f(broken);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("this is no database");
        } else if (fault == WriteFails) {
            ASSERT_TRUE(QFile::copy(app_->File(QStringLiteral("mt_kpx.mdb")), broken));
            jet::Database db = ProjectWorkspace().OpenDatabase(broken);
            // The file still opens as a database, so the build gets as far as writing. The unit
            // below has scenes and 2 zones and needs presets, and there is no table to take them.
            db.Execute(QStringLiteral("DROP TABLE Presets"));
            db.Close();
        }
        gTemplatePath = broken;
        // The globals outlive a round, so the answers are set up anew for each fault.
        gWizardAnswers.Reset();
        gWizardAnswers.WantsScenes = vb::True;
        gWizardAnswers.UnitZones[1] = 2;
        gProjectType = 0;
        {
            PromptScript p;
            p.MsgBox(QStringLiteral("could not be created"), ui::vbOK);
            EXPECT_FALSE(CreateProjectFromWizard());
        }
        // The globals must describe the old project again, down to the same working copy and not a
        // fresh copy of the same file.
        EXPECT_EQ(gWorkCopyPath, copy) << fault;
        EXPECT_EQ(gProjectPath, saved);
        EXPECT_EQ(gSaved, vb::False);
        EXPECT_EQ(MainCaption(), caption);
        EXPECT_EQ(WorkingCopies().size(), 1) << fault;  // the new copy is gone
        EXPECT_EQ(vb::NzStr(gProjectDB.Lookup(QStringLiteral("SELECT FileType FROM SysData"))), QStringLiteral("KPX"));
        // The unit that failed to build had 2 zones. None here shows that the open database is the
        // old project and not the half-written copy.
        EXPECT_EQ(vb::NzInt(gProjectDB.Lookup(QStringLiteral("SELECT Count(*) FROM Zones"))), 0);
    }
}
