// Checks of the cities catalog's source text (data/cities.sql): the rows are consistent, every city
// answers the country/state/city/time-zone join, and known places carry their real rules.

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace {

using Row = QVariantList;

// Reading never stops at a bad line. Each fault becomes an entry in problems and the remaining
// lines are still read, so one test run can report them all. A catalog with problems may therefore
// hold fewer rows than its source.
struct Catalog {
    QMap<QString, QList<Row>> tables;  // table name -> rows in file order
    QStringList problems;
};

// Splits "1, 'O''Hare', -5" into values: integers, and single-quoted texts with '' for a quote.
std::optional<Row> ParseValues(const QString& text) {
    // One pass with i as the cursor: skip blanks, read a value, skip blanks, then require a comma
    // or the end of the text. Nothing is guessed: an unclosed quote, a word outside quotes or a
    // missing comma gives nullopt for the whole row. Empty text gives an empty row, not a failure.
    Row row;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        while (i < n && text[i] == QLatin1Char(' ')) ++i;
        // The kind of value is decided by its first character alone, so '12' in quotes stays a
        // text while a bare 12 becomes an int.
        if (i < n && text[i] == QLatin1Char('\'')) {
            QString s;
            ++i;
            for (;;) {
                if (i >= n) return std::nullopt;
                if (text[i] == QLatin1Char('\'')) {
                    // A quote ends the text unless another follows it directly. In 'O''Hare' the
                    // pair after O adds one quote and moves i by two; the quote after the final e
                    // is followed by no other and closes the text. Commas need no care here, so
                    // 'Washington, D.C.' stays one value.
                    if (i + 1 < n && text[i + 1] == QLatin1Char('\'')) {
                        s += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                s += text[i++];
            }
            row << s;
        } else {
            int j = i;
            while (j < n && text[j] != QLatin1Char(',')) ++j;
            // An empty field, a decimal or NULL fails toInt and rejects the row, instead of
            // passing as 0, which is a meaningful id in these tables.
            bool ok = false;
            const int v = text.mid(i, j - i).trimmed().toInt(&ok);
            if (!ok) return std::nullopt;
            row << v;
            i = j;
        }
        while (i < n && text[i] == QLatin1Char(' ')) ++i;
        if (i < n) {
            if (text[i] != QLatin1Char(',')) return std::nullopt;
            ++i;
        }
    }
    return row;
}

// Reads the script line by line without an SQL engine, so each statement must stand on one line.
// Rows are filed under the table name found in their INSERT.
Catalog ReadCatalog() {
    Catalog c;
    // TAV_SOURCE_DIR must come from the build as a string literal; the catalog is read from the
    // source tree, not from a built database.
    QFile f(QStringLiteral(TAV_SOURCE_DIR) + QStringLiteral("/data/cities.sql"));
    if (!f.open(QIODevice::ReadOnly)) {
        c.problems << QStringLiteral("cannot open %1").arg(f.fileName());
        return c;
    }
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    const QString insert = QStringLiteral("INSERT INTO ");
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i];
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1String("--"))) continue;
        // The check is on the untrimmed line, so a blank or carriage return after the semicolon is
        // reported as well.
        if (!line.endsWith(QLatin1Char(';'))) {
            c.problems << QStringLiteral("line %1: statement does not end with ';'").arg(i + 1);
            continue;
        }
        // Other statements only have to pass the semicolon check; what they say is not looked at.
        if (!line.startsWith(insert)) continue;
        const int values = line.indexOf(QLatin1String(" VALUES ("));
        if (values < 0 || !line.endsWith(QLatin1String(");"))) {
            c.problems << QStringLiteral("line %1: unexpected INSERT form").arg(i + 1);
            continue;
        }
        const QString table = line.mid(insert.size(), values - insert.size());
        // The 9 is the length of " VALUES (" and the 2 that of the closing ");", which leaves just
        // the text between the parentheses.
        const auto row = ParseValues(line.mid(values + 9, line.size() - values - 9 - 2));
        if (!row) {
            c.problems << QStringLiteral("line %1: cannot read the values").arg(i + 1);
            continue;
        }
        c.tables[table] << *row;
    }
    return c;
}

// Cities columns.
enum {
    // The order must match the order of values in the Cities rows, as these are used as indexes.
    // kCityColumns comes last and so equals the number of columns, 17. The run from kStartMonth to
    // kDeltaTime must stay unbroken, because tests step through it by number.
    kId, kCity, kStateId, kCountryId, kTimezoneId, kLatitude, kLongitude, kStartMonth, kEndMonth,
    kStartMonthDay, kEndMonthDay, kStartWeekDay, kEndWeekDay, kStartTime, kEndTime, kDeltaTime,
    kReference, kCityColumns
};

class CitiesCatalog : public ::testing::Test {
protected:
    // Parsed once and shared by the tests of this suite, which only look rows up in it.
    static void SetUpTestSuite() { catalog_ = new Catalog(ReadCatalog()); }
    static void TearDownTestSuite() {
        delete catalog_;
        catalog_ = nullptr;
    }
    // The lookup uses operator[], so a table with no rows gives an empty list that can be looped
    // over. A misspelt table name does the same and would make a loop of checks pass without
    // checking anything.
    const QList<Row>& rows(const char* table) const { return catalog_->tables[QString::fromLatin1(table)]; }

    // The first city of that name in that state (by name) or country (when state is empty).
    std::optional<Row> city(const QString& name, const QString& state, const QString& country) const {
        // A country that is not found leaves -1 here, which is no id in a sound catalog, so no
        // city matches.
        int countryId = -1;
        for (const Row& r : rows("Country")) {
            if (r[1].toString() == country) countryId = r[0].toInt();
        }
        // State 0 stands for no state, so an empty state name searches only cities without one.
        // The country is compared too, since two countries may use the same state name.
        int stateId = 0;
        for (const Row& r : rows("State")) {
            if (!state.isEmpty() && r[2].toString() == state && r[1].toInt() == countryId) stateId = r[0].toInt();
        }
        for (const Row& r : rows("Cities")) {
            if (r[kCity].toString() == name && r[kCountryId].toInt() == countryId && r[kStateId].toInt() == stateId) return r;
        }
        return std::nullopt;
    }

    static Catalog* catalog_;
};

Catalog* CitiesCatalog::catalog_ = nullptr;

}  // namespace

TEST_F(CitiesCatalog, FileReadsCleanly) {
    EXPECT_TRUE(catalog_->problems.isEmpty()) << catalog_->problems.join(QLatin1Char('\n')).toStdString();
    // The floors catch a catalog that parses without complaint but has lost much of its data.
    EXPECT_GT(rows("Country").size(), 150);
    EXPECT_GT(rows("Cities").size(), 2000);
    // Other tests index the columns directly, so a short row must show up here. The message uses
    // value(0), which is valid even for an empty row.
    for (const Row& r : rows("Cities")) ASSERT_EQ(r.size(), kCityColumns) << r.value(0).toInt();
}

TEST_F(CitiesCatalog, KeysAreUniqueAndEveryCityAnswersTheJoin) {
    QMap<int, int> countryIds;  // id -> 1
    // Maps each state id to its country id, for the check that a city and its state agree on the
    // country.
    QMap<int, int> stateCountry;
    QMap<int, int> zoneReference;
    QSet<QString> countryNames, zoneNames;
    for (const Row& r : rows("Country")) {
        EXPECT_FALSE(countryIds.contains(r[0].toInt())) << "country " << r[0].toInt();
        EXPECT_FALSE(countryNames.contains(r[1].toString())) << r[1].toString().toStdString();
        countryIds[r[0].toInt()] = 1;
        countryNames << r[1].toString();
    }
    for (const Row& r : rows("State")) {
        EXPECT_FALSE(stateCountry.contains(r[0].toInt())) << "state " << r[0].toInt();
        EXPECT_TRUE(countryIds.contains(r[1].toInt())) << "state " << r[0].toInt();
        stateCountry[r[0].toInt()] = r[1].toInt();
    }
    for (const Row& r : rows("Timezones")) {
        EXPECT_GE(r[0].toInt(), 1) << "time zone numbers start at 1";
        EXPECT_FALSE(zoneReference.contains(r[0].toInt()));
        // Zones are looked up by name in quoted criteria: names are unique and free of quotes.
        EXPECT_FALSE(zoneNames.contains(r[1].toString())) << r[1].toString().toStdString();
        EXPECT_FALSE(r[1].toString().contains(QLatin1Char('\''))) << r[1].toString().toStdString();
        EXPECT_GE(r[2].toInt(), -180);
        EXPECT_LE(r[2].toInt(), 210);
        zoneReference[r[0].toInt()] = r[2].toInt();
        zoneNames << r[1].toString();
    }
    // Rows the program relies on: the hidden country 0, state 0 for cities without a state, the
    // user-defined city 0, and "United States" as country 1 (the default country).
    EXPECT_TRUE(countryIds.contains(0));
    EXPECT_TRUE(stateCountry.contains(0));
    ASSERT_FALSE(rows("Country").isEmpty());
    bool us = false;
    // Id and name must meet in the same row; finding each in a different row is not enough.
    for (const Row& r : rows("Country")) us |= (r[0].toInt() == 1 && r[1].toString() == QLatin1String("United States"));
    EXPECT_TRUE(us);

    QSet<int> cityIds;
    QSet<int> countriesWithCities;
    bool cityZero = false;
    for (const Row& r : rows("Cities")) {
        const int id = r[kId].toInt();
        EXPECT_FALSE(cityIds.contains(id)) << "city " << id;
        EXPECT_GE(id, 0);
        // Ids must fit a signed 16-bit integer.
        EXPECT_LE(id, 32767);
        cityIds << id;
        if (id == 0) {
            cityZero = true;
            EXPECT_EQ(r[kCity].toString(), QStringLiteral("User Defined"));
        } else {
            EXPECT_NE(r[kCountryId].toInt(), 0) << id;
            countriesWithCities << r[kCountryId].toInt();
        }
        EXPECT_TRUE(countryIds.contains(r[kCountryId].toInt())) << id;
        // This and the zone check below are ASSERTs because operator[] on a missing key would
        // insert it with value 0, and the later loop over stateCountry would then see a state that
        // the file does not have.
        ASSERT_TRUE(stateCountry.contains(r[kStateId].toInt())) << id;
        // State 0 is shared by cities of many countries, so its own country cannot be compared
        // with theirs.
        if (r[kStateId].toInt() != 0) {
            EXPECT_EQ(stateCountry[r[kStateId].toInt()], r[kCountryId].toInt()) << id;
        }
        ASSERT_TRUE(zoneReference.contains(r[kTimezoneId].toInt())) << id;
        if (id != 0) {
            // The reference is stored both in the city and in its zone, and the two copies must
            // agree. City 0 is exempt.
            EXPECT_EQ(r[kReference].toInt(), zoneReference[r[kTimezoneId].toInt()]) << id;
        }
    }
    EXPECT_TRUE(cityZero);
    for (auto it = countryIds.cbegin(); it != countryIds.cend(); ++it) {
        if (it.key() != 0) {
            EXPECT_TRUE(countriesWithCities.contains(it.key())) << "country without cities " << it.key();
        }
    }
    // Every state lists at least one city.
    QSet<int> statesWithCities;
    for (const Row& r : rows("Cities")) statesWithCities << r[kStateId].toInt();
    for (auto it = stateCountry.cbegin(); it != stateCountry.cend(); ++it) {
        if (it.key() != 0) {
            EXPECT_TRUE(statesWithCities.contains(it.key())) << "state without cities " << it.key();
        }
    }
}

TEST_F(CitiesCatalog, PositionsAndRulesAreInRange) {
    for (const Row& r : rows("Cities")) {
        const int id = r[kId].toInt();
        // Positions are whole tenths of a degree, so 900 is 90 degrees.
        EXPECT_GE(r[kLatitude].toInt(), -900) << id;
        EXPECT_LE(r[kLatitude].toInt(), 900) << id;
        EXPECT_GE(r[kLongitude].toInt(), -1800) << id;
        EXPECT_LE(r[kLongitude].toInt(), 1800) << id;
        const int delta = r[kDeltaTime].toInt();
        ASSERT_TRUE(QList<int>({0, 30, 60, 90, 120}).contains(delta)) << id;
        // No shift means no daylight saving time, and the eight rule columns before it must then
        // be 0 too. Otherwise each must hold a real value, and 0 is refused for month, ordinal and
        // weekday. Start month may exceed end month, as in Sydney with 10 and 4.
        if (delta == 0) {
            for (int k = kStartMonth; k <= kEndTime; ++k) EXPECT_EQ(r[k].toInt(), 0) << id << " column " << k;
            continue;
        }
        for (int k : {kStartMonth, kEndMonth}) {
            EXPECT_GE(r[k].toInt(), 1) << id;
            EXPECT_LE(r[k].toInt(), 12) << id;
        }
        for (int k : {kStartMonthDay, kEndMonthDay}) {
            EXPECT_TRUE(QList<int>({1, 2, 3, 4, -1, -2}).contains(r[k].toInt())) << id;
        }
        for (int k : {kStartWeekDay, kEndWeekDay}) {
            EXPECT_GE(r[k].toInt(), 1) << id;
            EXPECT_LE(r[k].toInt(), 7) << id;
        }
        for (int k : {kStartTime, kEndTime}) {
            EXPECT_GE(r[k].toInt(), 0) << id;
            // Times are minutes after midnight, so 1439 is the last one allowed and 120 means
            // 2:00.
            EXPECT_LT(r[k].toInt(), 1440) << id;
        }
    }
}

TEST_F(CitiesCatalog, KnownPlacesHaveTheirRealRules) {
    struct Expect {
        const char* city;
        const char* state;
        const char* country;
        int lat, lon;  // tenths of a degree, checked to within one degree
        // The values listed fit 15 per hour from UTC: New York at -75 is five hours behind, Tokyo
        // at 135 nine ahead.
        int reference;
        // Same order as the columns from kStartMonth on, so rule[k] is compared with column
        // kStartMonth + k and rule[8] with kDeltaTime. New York reads: second Sunday of March to
        // first Sunday of November, both at 2:00, shifted by 60 minutes. An ordinal of -1 is the
        // last such weekday, as for London.
        int rule[9];   // start/end month, start/end ordinal, start/end weekday, start/end time, shift
    };
    const Expect cases[] = {
        {"New York", "New York", "United States", 407, -740, -75, {3, 11, 2, 1, 1, 1, 120, 120, 60}},
        {"Phoenix", "Arizona", "United States", 335, -1121, -105, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"Honolulu", "Hawaii", "United States", 213, -1578, -150, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"Chicago", "Illinois", "United States", 418, -877, -90, {3, 11, 2, 1, 1, 1, 120, 120, 60}},
        {"Los Angeles", "California", "United States", 340, -1182, -120, {3, 11, 2, 1, 1, 1, 120, 120, 60}},
        {"Anchorage", "Alaska", "United States", 612, -1499, -135, {3, 11, 2, 1, 1, 1, 120, 120, 60}},
        {"Toronto", "Ontario", "Canada", 437, -794, -75, {3, 11, 2, 1, 1, 1, 120, 120, 60}},
        {"Regina", "Saskatchewan", "Canada", 504, -1046, -90, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"Sydney", "New South Wales", "Australia", -339, 1512, 150, {10, 4, 1, 1, 1, 1, 120, 180, 60}},
        {"London", "", "United Kingdom", 515, -1, 0, {3, 10, -1, -1, 1, 1, 60, 120, 60}},
        {"Paris", "", "France", 489, 23, 15, {3, 10, -1, -1, 1, 1, 120, 180, 60}},
        {"Tokyo", "", "Japan", 357, 1398, 135, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Expect& e : cases) {
        const auto r = city(QString::fromUtf8(e.city), QString::fromUtf8(e.state), QString::fromUtf8(e.country));
        // Must stop here, since the lines below dereference r.
        ASSERT_TRUE(r.has_value()) << e.city;
        EXPECT_NEAR(r->at(kLatitude).toInt(), e.lat, 10) << e.city;
        EXPECT_NEAR(r->at(kLongitude).toInt(), e.lon, 10) << e.city;
        EXPECT_EQ(r->at(kReference).toInt(), e.reference) << e.city;
        for (int k = 0; k < 9; ++k) EXPECT_EQ(r->at(kStartMonth + k).toInt(), e.rule[k]) << e.city << " field " << k;
    }
}

// The capitals are a sample, looked up together with their state; the counts at the end cover the
// full set of states and provinces.
TEST_F(CitiesCatalog, CoversEveryStateAndProvinceWithItsCapital) {
    const struct {
        const char* state;
        const char* capital;
        const char* country;
    } capitals[] = {
        {"Alabama", "Montgomery", "United States"},      {"Alaska", "Juneau", "United States"},
        {"California", "Sacramento", "United States"},   {"Florida", "Tallahassee", "United States"},
        {"New York", "Albany", "United States"},         {"Texas", "Austin", "United States"},
        {"Wyoming", "Cheyenne", "United States"},        {"District of Columbia", "Washington, D.C.", "United States"},
        {"Ontario", "Ottawa", "Canada"},                 {"British Columbia", "Victoria", "Canada"},
        {"Québec", "Québec", "Canada"},                  {"Nunavut", "Iqaluit", "Canada"},
    };
    for (const auto& c : capitals) {
        EXPECT_TRUE(city(QString::fromUtf8(c.capital), QString::fromUtf8(c.state), QString::fromUtf8(c.country)).has_value())
            << c.capital << ", " << c.state;
    }
    int us = 0, ca = 0;
    // Relies on the United States being country 1, while Canada's id is looked up by name below.
    // Each comparison adds 0 or 1. The row for state 0 is counted as well if it names the country,
    // so it must not belong to either one.
    for (const Row& r : rows("State")) us += r[1].toInt() == 1;
    EXPECT_EQ(us, 51);  // fifty states and the District of Columbia
    for (const Row& r : rows("Country")) {
        if (r[1].toString() != QLatin1String("Canada")) continue;
        for (const Row& s : rows("State")) ca += s[1].toInt() == r[0].toInt();
    }
    EXPECT_EQ(ca, 13);  // ten provinces and three territories
}
