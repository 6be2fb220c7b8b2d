// The stored-location view: the rule texts on their own, then the view against the simulator.
#include "OnlineViewTest.h"
#include "app/GenericSupport.h"
#include "app/Globals.h"
#include "common/DevSim.h"
#include "common/Fixtures.h"
#include "link/Protocol.h"
#include "link/SerialComm.h"
#include "online/StatusReaders.h"
#include "online/frmOlLocation.h"
#include "platform/forms.h"
#include "platform/jet/jet.h"
#include "platform/resources.h"
#include "platform/vb.h"
#include "project/ProjectGlobals.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>

namespace {

// Packs sixteen values into 32 bytes, high byte first. Masking each half keeps the two's
// complement of a negative value, so -337 goes out as FE AF and has to come back signed.
QByteArray Words(const std::array<int, 16>& w) {
    QByteArray b;
    for (int v : w) {
        b.append(char((v >> 8) & 0xFF));
        b.append(char(v & 0xFF));
    }
    return b;
}

TEST(StoredLocation, RecordAndRuleTexts) {
    // Thirty-two FF bytes, every word -1, decode to no record; so do 20 bytes, which are too few
    // for sixteen words whatever they hold.
    EXPECT_FALSE(online::DecodeLocation(QByteArray(32, char(0xFF))));
    EXPECT_FALSE(online::DecodeLocation(QByteArray(20, char(0))));
    // A record holding a word 0000 followed by FFFF is a record, not "nothing stored".
    const auto w = online::DecodeLocation(Words({0, -1, -2, 0, -337, 1512, 0, 3, 11, 2, 1, 1, 1, 120, 120, 60}));
    // The result is dereferenced below, so an empty one has to end the test here.
    ASSERT_TRUE(w);
    EXPECT_EQ((*w)[1], -1);
    EXPECT_EQ((*w)[4], -337);
    EXPECT_EQ((*w)[5], 1512);
    EXPECT_EQ(online::CorrectionText(0), QStringLiteral("NONE"));
    // Sixty minutes turn into an hour text, while 45 stays in minutes.
    EXPECT_EQ(online::CorrectionText(60), QStringLiteral("1 hour"));
    EXPECT_EQ(online::CorrectionText(45), QStringLiteral("45mins"));
    // Negative ordinals count back from the end of the month; 0 and 5 have no text and give an
    // empty string.
    EXPECT_EQ(online::OrdinalText(-2), QStringLiteral("Second to Last"));
    EXPECT_EQ(online::OrdinalText(0), QString());
    EXPECT_EQ(online::OrdinalText(5), QString());
    // Rule times are minutes after midnight: 120 / 60 gives 2:00 am. 1440 wraps round to 12:00 am,
    // but 0 and 1441 give an empty text.
    EXPECT_EQ(online::RuleTimeText(120), QStringLiteral("2:00 am"));
    EXPECT_EQ(online::RuleTimeText(1440), QStringLiteral("12:00 am"));
    EXPECT_EQ(online::RuleTimeText(0), QString());
    EXPECT_EQ(online::RuleTimeText(1441), QString());
    // The names below are compared in English, so the locale is set before the first of them is
    // asked for.
    LocaleScope american("en_US.UTF-8");
    EXPECT_EQ(online::WeekdayText(1), QStringLiteral("Sunday"));
    EXPECT_EQ(online::WeekdayText(8), QString());
    EXPECT_EQ(online::MonthText(3), QStringLiteral("March"));
}

class StoredLocationView : public OnlineViewTest {
protected:
    void SetUp() override {
        qputenv("TAVINOR_APPDIR", QFile::encodeName(app_.Path()));
        InitAppPaths();
        resources::LoadStringTable(app_.File(QStringLiteral("strings.txt")));
        ResetLink(0.3f);
    }
    // Views go before the link closes, so no form outlives the connection it reads from. The
    // fixture's folders are destroyed only after this returns.
    void TearDown() override {
        DestroyViews();
        CloseLink();
        qunsetenv("TAVINOR_APPDIR");
    }
    StartupScope startup_;  // the paths and settings the program is started on here, given back
    TempWinDir win_;
    TempProgramFolder app_;
};

TEST_F(StoredLocationView, ShowsTheStoredCityAndRule) {
    ASSERT_TRUE(app_.Has(QStringLiteral("CITIES.MDB"))) << "no cities catalog in this build";
    jet::Database cities = ProjectWorkspace().OpenDatabase(app_.File(QStringLiteral("CITIES.MDB")), false, true);
    // Taking the lowest positive ID and looking up its row ties the test to no particular city in
    // the catalog.
    const int id = vb::NzInt(cities.Lookup(QStringLiteral("SELECT MIN(ID) FROM Cities WHERE ID > 0")));
    const QString city = vb::NzStr(cities.Lookup(QStringLiteral("SELECT City FROM Cities WHERE ID = ?"), {id}));
    const int state = vb::NzInt(cities.Lookup(QStringLiteral("SELECT StateID FROM Cities WHERE ID = ?"), {id}));
    const int country = vb::NzInt(cities.Lookup(QStringLiteral("SELECT CountryID FROM Cities WHERE ID = ?"), {id}));
    const int zone = vb::NzInt(cities.Lookup(QStringLiteral("SELECT TimezoneID FROM Cities WHERE ID = ?"), {id}));
    cities.Close();
    // The four catalog IDs come first, then the position in tenths of a degree, negative for
    // south: -337 shows as 33.7 S and 1512 as 151.2 E. The closing 60 is the correction shown as 1
    // hour.
    const QByteArray rec = Words({id, state, country, zone, -337, 1512, 0, 3, 11, 2, 1, 1, 1, 120, 120, 60});
    QJsonObject stateJson{{"device", QJsonObject{{"kind", "interface"}, {"firmware", "4.2"}, {"type", 10}, {"login", "tavinor"}}},
                          {"memory", QJsonArray{proto::MemoryRecord(0x3F80, rec.left(16)), proto::MemoryRecord(0x3F90, rec.mid(16))}}};
    DevSim sim(stateJson);
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    ASSERT_TRUE(TelnetTo(sim));
    auto* f = forms::Forms::Get<frmOlLocation>(QStringLiteral("frmOlLocation"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Caption(), QStringLiteral("System Location"));
    // Called directly to fill the fields, which needs the simulator connected first.
    f->Form_Activate();
    EXPECT_EQ(f->txtCity->text(), city);
    EXPECT_EQ(f->LatitudeTxt->text(), QStringLiteral("33.7 S"));
    EXPECT_EQ(f->LongitudeTxt->text(), QStringLiteral("151.2 E"));
    EXPECT_EQ(f->txtDLSDelta->text(), QStringLiteral("1 hour"));
    EXPECT_EQ(f->txtStartMonthDay->text(), QStringLiteral("Second"));
    EXPECT_EQ(f->StartTimeTxt->text(), QStringLiteral("2:00 am"));
    EXPECT_FALSE(f->Panel3D1[0]->isHidden());
    EXPECT_TRUE(f->optLocation[1]->isChecked());
}

TEST_F(StoredLocationView, NothingStoredShowsTheEmptyRecord) {
    DevSim sim;  // erased memory
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    ASSERT_TRUE(TelnetTo(sim));
    auto* f = forms::Forms::Get<frmOlLocation>(QStringLiteral("frmOlLocation"));
    ASSERT_NE(f, nullptr);
    f->Form_Activate();
    EXPECT_TRUE(f->optLocation[0]->isChecked());
    // A zero position carries no hemisphere letter, and a zero correction reads NONE, as
    // CorrectionText(0) does.
    EXPECT_EQ(f->LatitudeTxt->text(), QStringLiteral("0.0"));
    EXPECT_EQ(f->txtDLSDelta->text(), QStringLiteral("NONE"));
    EXPECT_TRUE(f->Panel3D1[3]->isHidden());
    EXPECT_EQ(f->txtCity->text(), QString());
}

}  // namespace
