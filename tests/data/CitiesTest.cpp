// The cities catalog "CITIES.MDB": the look-ups of the location editor, the project information and
// the reports, and a few real places with their time zones and daylight-saving rules.
#include "DataFiles.h"

using namespace datatest;

namespace {

// The tests move from whole tables to single rows: first counts and joins over all cities, then
// three known cities field by field, then the row with ID 0 against the location in the template
// project. The fixture opens the catalog anew for each test and closes it only if the opening was
// reached. The order of kLocationFields matters beyond the listing, because the daylight-saving
// values of the known cities are matched to it by position.
class CitiesFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(AppFile(QStringLiteral("CITIES.MDB")))) << "the cities catalog is not built";
        db = OpenAppFile(QStringLiteral("CITIES.MDB"));
    }
    void TearDown() override
    {
        if (!db.IsNothing())
            db.Close();
    }
    jet::Database db;
};

// Positions 7 to 14 are the eight start and end fields that the city test reaches by index. A
// field added before them shifts that match.
const char* const kLocationFields[] = {"ID", "City", "StateID", "CountryID", "TimezoneID", "Latitude", "Longitude",
                                       "DLS_StartMonth", "DLS_EndMonth", "DLS_StartMonthDay", "DLS_EndMonthDay",
                                       "DLS_StartWeekDay", "DLS_EndWeekDay", "DLS_StartTime", "DLS_EndTime",
                                       "DLS_DeltaTime", "Reference"};

}  // namespace

TEST_F(CitiesFile, ListsAndLookUps)
{
    // The three left joins count cities whose time zone, state or country does not exist. Zero
    // means that the inner joins used to show a city lose none of them, the user-defined row
    // included.
    const struct {
        const char* sql;
        const char* expected;
    } cases[] = {
        {"SELECT City FROM Cities WHERE ID = 0", "User Defined"},
        {"SELECT Count(*) FROM State WHERE ID = 0", "1"},
        {"SELECT Count(*) FROM (SELECT * FROM Country WHERE ID <> 0 ORDER BY Name ASC ) WHERE ID = 0", "0"},
        {"SELECT Count(*) FROM Cities LEFT JOIN Timezones ON Timezones.ID = Cities.TimezoneID WHERE Timezones.ID Is Null", "0"},
        {"SELECT Count(*) FROM Cities LEFT JOIN State ON State.ID = Cities.StateID WHERE State.ID Is Null", "0"},
        {"SELECT Count(*) FROM Cities LEFT JOIN Country ON Country.ID = Cities.CountryID WHERE Country.ID Is Null", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db.Lookup(QString::fromLatin1(c.sql)).toString(), QString::fromLatin1(c.expected)) << c.sql;

    // The United States and Canada come with their states and provinces, and more countries besides.
    EXPECT_GE(db.Lookup(QStringLiteral("SELECT Count(*) FROM State INNER JOIN Country ON Country.ID = State.CountryID "
                                       "WHERE Country.Name = 'United States'")).toInt(), 50);
    EXPECT_GE(db.Lookup(QStringLiteral("SELECT Count(*) FROM State INNER JOIN Country ON Country.ID = State.CountryID "
                                       "WHERE Country.Name = 'Canada'")).toInt(), 10);
    EXPECT_GE(db.Lookup(QStringLiteral("SELECT Count(*) FROM Country WHERE ID <> 0")).toInt(), 50);
    // Instr finds the text anywhere in a name, so longer names may come back too; the test asks
    // only that Phoenix itself is among them.
    const QStringList matches = Column(db, QStringLiteral("SELECT City FROM Cities WHERE Instr(City, 'Phoenix') >0"));
    EXPECT_TRUE(matches.contains(QStringLiteral("Phoenix")));
}

TEST_F(CitiesFile, RealPlacesWithTheirRules)
{
    const struct {
        const char* city;
        const char* country;
        const char* state;
        // Coordinates are in tenths of a degree with north and east positive, so 407 and -740 mean
        // 40.7 north and 74.0 west. The reference is in whole degrees.
        int latitude, longitude, reference;
        // Times and shift are in minutes: New York changes at 120, which is 2:00, by 60. Sydney's
        // start month 10 is greater than its end month 4 because its summer time runs over the new
        // year.
        int rule[9];  // start month, end month, start which, end which, start day, end day, start, end, shift
    } cases[] = {
        {"New York", "United States", "New York", 407, -740, -75, {3, 11, 2, 1, 1, 1, 120, 120, 60}},
        {"Phoenix", "United States", "Arizona", 335, -1121, -105, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"Sydney", "Australia", "New South Wales", -339, 1512, 150, {10, 4, 1, 1, 1, 1, 120, 180, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.city);
        // City, state and country together pick the row, as a city name alone can occur more than
        // once. The values fill the question marks in that order, which differs from the order of
        // the fields in the case.
        const QVariant id = db.Lookup(
            QStringLiteral("SELECT Cities.ID FROM (Cities INNER JOIN State ON State.ID = Cities.StateID) INNER JOIN "
                           "Country ON Country.ID = Cities.CountryID WHERE Cities.City = ? AND State.Name = ? AND "
                           "Country.Name = ?"),
            jet::Params{QString::fromLatin1(c.city), QString::fromLatin1(c.state), QString::fromLatin1(c.country)});
        // The ID is appended to the next two queries as text, so they would be incomplete without
        // it.
        ASSERT_TRUE(id.isValid() && !id.isNull());
        // The project information form and the location report show a city through this join.
        jet::Recordset shown = db.OpenRecordset(
            QStringLiteral("SELECT Country.Name, State.Name, Cities.City, Timezones.Name FROM Country INNER JOIN (State "
                           "INNER JOIN (TimeZones INNER JOIN Cities ON TimeZones.ID = Cities.TimezoneID) ON State.ID = "
                           "Cities.StateID) ON Country.ID = Cities.CountryID WHERE Cities.ID = ") + id.toString(),
            jet::dbOpenSnapshot);
        ASSERT_FALSE(shown.AtEOF());
        // Three of the selected columns are called Name, so this one has to be asked for with its
        // table; City is unique and needs none.
        EXPECT_EQ(shown.Value(QStringLiteral("Country.Name")).toString(), QString::fromLatin1(c.country));
        EXPECT_EQ(shown.Value(QStringLiteral("City")).toString(), QString::fromLatin1(c.city));
        shown.Close();

        jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Cities WHERE ID = ") + id.toString(), jet::dbOpenSnapshot);
        // The tolerance of 3 is 0.3 of a degree.
        EXPECT_NEAR(rs.Value(QStringLiteral("Latitude")).toInt(), c.latitude, 3);
        EXPECT_NEAR(rs.Value(QStringLiteral("Longitude")).toInt(), c.longitude, 3);
        EXPECT_EQ(rs.Value(QStringLiteral("Reference")).toInt(), c.reference);
        const int shift = c.rule[8];
        EXPECT_EQ(rs.Value(QStringLiteral("DLS_DeltaTime")).toInt(), shift);
        // Phoenix has no shift, so its start and end values are not compared.
        if (shift) {
            // rule[0] meets DLS_StartMonth at position 7 and rule[7] meets DLS_EndTime at 14; the
            // shift in rule[8] was checked above.
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(rs.Value(QString::fromLatin1(kLocationFields[7 + i])).toInt(), c.rule[i]) << kLocationFields[7 + i];
        }
        rs.Close();
    }
}

// A new project starts at the catalog's user-defined location.
TEST_F(CitiesFile, TemplateLocationIsTheUserDefinedRow)
{
    jet::Database project = OpenAppFile(QStringLiteral("mt_kpx.mdb"));
    jet::Recordset mine = project.OpenRecordset(QStringLiteral("SELECT * FROM Cities"), jet::dbOpenSnapshot);
    jet::Recordset theirs = db.OpenRecordset(QStringLiteral("SELECT * FROM Cities WHERE ID = 0"), jet::dbOpenSnapshot);
    ASSERT_FALSE(mine.AtEOF());
    ASSERT_FALSE(theirs.AtEOF());
    // The ID is among the compared fields, so the template's first location must itself have ID 0.
    for (const char* field : kLocationFields)
        EXPECT_EQ(mine.Value(QString::fromLatin1(field)).toString(), theirs.Value(QString::fromLatin1(field)).toString()) << field;
    mine.Close();
    theirs.Close();
    project.Close();
}
