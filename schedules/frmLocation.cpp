/*
 * Edits the project's location: coordinates, time zone and daylight-saving rule, held in the first
 * row of the project's Cities table. Form_Activate shows that row; choosing a country fills the
 * state list, a state fills the city list, and SelectCity copies the catalog's values into the
 * boxes. The choices reach the row through StoreLocation, except the daylight shift, which
 * Combo1_Click writes at once. mFilling keeps the list handlers still while code fills lists,
 * mLoading stops SelectCity from overwriting the stored values, and mUnstored records that a write
 * was refused.
 */
#include "schedules/frmLocation.h"

#include "app/FormatTime.h"
#include "app/GenericSupport.h"
#include "app/NumberEntry.h"
#include "app/UserLocale.h"
#include "platform/events.h"
#include "platform/keys.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "project/EditorGlobals.h"
#include "project/FieldRanges.h"
#include "project/ProjectGlobals.h"
#include "schedules/basLocation.h"
#include "schedules/Rs232.h"
#include "schedules/frmWeekmap.h"
#include "app/Globals.h"
#include "app/Strings.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QValidator>

namespace {


// 0 stands for nothing chosen; a caller that must tell this from an entry with ID 0 checks
// currentIndex first, as ApplySaveRule does.
int ItemId(const QComboBox* c) { return c->currentIndex() >= 0 ? c->currentData().toInt() : 0; }

// Selects the first entry whose item data equals value; false (selection kept) when none does.
bool SelectData(QComboBox* c, int value) {
    for (int i = 0; i < c->count(); ++i) {
        if (c->itemData(i).toInt() == value) {
            // Selecting from code does not raise the activated signal the handlers are connected
            // to, so callers that need the handler call it themselves.
            c->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

// The catalog file in the program folder, looked up without regard to case.
QString CatalogPath() {
    const QDir dir = QFileInfo(AppFile(QStringLiteral("CITIES.MDB"))).absoluteDir();
    for (const QString& name : dir.entryList(QDir::Files))
        if (name.compare(QLatin1String("CITIES.MDB"), Qt::CaseInsensitive) == 0) return dir.filePath(name);
    return dir.filePath(QStringLiteral("CITIES.MDB"));
}

// gCitiesRS on the open working copy, opened again when a save replaced the database under it.
jet::Recordset& LocationRow() {
    bool stale = gCitiesRS.IsNothing();
    if (!stale) {
        try {
            // A recordset belongs to the database object it was opened from, so after the working
            // copy is replaced the old cursor would still point into the old one. A cursor that
            // throws when asked for its parent counts as stale as well.
            stale = !(gCitiesRS.Parent() == gProjectDB) || !gProjectDB.IsOpen();
        } catch (const vb::Error&) {
            stale = true;
        }
    }
    if (stale && !gProjectDB.IsNothing()) gCitiesRS = gProjectDB.OpenRecordset(QStringLiteral("SELECT * FROM Cities"), jet::dbOpenDynaset);
    // A fresh cursor may stand before the first row. With no project open or an empty table the
    // result is not on a row, which callers test with IsNothing and AtEOF.
    if (!gCitiesRS.IsNothing() && !gCitiesRS.AtEOF() && gCitiesRS.AbsolutePosition() < 0) gCitiesRS.MoveFirst();
    return gCitiesRS;
}

// ifNull covers a missing row as well as a Null field, so RowInt("TimezoneID", -1) gives -1 in
// both cases and 0 stays a real value.
int RowInt(const char* field, int ifNull = 0) {
    jet::Recordset& rs = LocationRow();
    if (rs.IsNothing() || rs.AtEOF()) return ifNull;
    return vb::NzInt(rs.Value(QLatin1String(field)), ifNull);
}

QVariant RowValue(const char* field) {
    jet::Recordset& rs = LocationRow();
    if (rs.IsNothing() || rs.AtEOF()) return QVariant();
    return rs.Value(QLatin1String(field));
}

}  // namespace

frmLocation::frmLocation() : forms::Form(QStringLiteral("frmLocation"), true) {
    SetHelpContextID(700);
    auto* frameSys = new QGroupBox(this);
    frameSys->setObjectName(QStringLiteral("frameSysLocation"));
    frameSys->setGeometry(8, 8, 556, 150);
    for (int i = 0; i < 2; ++i) {
        optLocation[i] = new QRadioButton(frameSys);
        optLocation[i]->setObjectName(QStringLiteral("optLocation_%1").arg(i));
        optLocation[i]->setGeometry(12 + i * 250, 22, 240, 22);
    }
    optLocation[1]->setChecked(true);  // the design state, before the handling that needs the whole window
    // The choice's handling follows its state, however it was chosen; where the window itself
    // chooses, it runs the handling once as it goes (its choice held back from the signal).
    for (int i = 0; i < 2; ++i)
        connect(optLocation[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) optLocation_Click(i);
        });
    const char* heads[3] = {"Country", "State", "City"};
    for (int i = 0; i < 3; ++i) {
        lblHead[i] = new QLabel(QLatin1String(heads[i]), frameSys);
        lblHead[i]->setObjectName(QStringLiteral("lblHead_%1").arg(i));
        lblHead[i]->setGeometry(12 + i * 168, 54, 160, 18);
    }
    auto list = [](QWidget* parent, const char* name) {
        auto* c = new QComboBox(parent);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    cmbCountry = list(frameSys, "cmbCountry");
    cmbState = list(frameSys, "cmbState");
    cmbCity = list(frameSys, "cmbCity");
    cmbCountry->setGeometry(12, 74, 160, 26);
    cmbState->setGeometry(180, 74, 160, 26);
    cmbCity->setGeometry(348, 74, 160, 26);
    cmbState->setEnabled(false);
    cmbCity->setEnabled(false);
    // Each heading names the list below it (the second one's caption follows the country).
    lblHead[0]->setBuddy(cmbCountry);
    lblHead[1]->setBuddy(cmbState);
    lblHead[2]->setBuddy(cmbCity);

    auto* frame2 = new QGroupBox(this);
    frame2->setObjectName(QStringLiteral("Frame3D2"));
    frame2->setGeometry(8, 164, 556, 92);
    auto* latLabel = new QLabel(frame2);
    latLabel->setObjectName(QStringLiteral("Label1_7"));
    latLabel->setGeometry(12, 24, 80, 20);
    LatitudeTxt = new QLineEdit(frame2);
    LatitudeTxt->setObjectName(QStringLiteral("LatitudeTxt"));
    LatitudeTxt->setGeometry(92, 22, 90, 24);
    auto* lonLabel = new QLabel(frame2);
    lonLabel->setObjectName(QStringLiteral("Label1_8"));
    lonLabel->setGeometry(12, 56, 80, 20);
    LongitudeTxt = new QLineEdit(frame2);
    LongitudeTxt->setObjectName(QStringLiteral("LongitudeTxt"));
    LongitudeTxt->setGeometry(92, 54, 90, 24);
    LatitudeTxt->setEnabled(false);
    LongitudeTxt->setEnabled(false);
    auto* zoneLabel = new QLabel(frame2);
    zoneLabel->setObjectName(QStringLiteral("Panel3D2"));
    zoneLabel->setGeometry(200, 24, 300, 20);
    ZoneCombo = list(frame2, "ZoneCombo");
    ZoneCombo->setGeometry(200, 48, 344, 26);
    latLabel->setBuddy(LatitudeTxt);
    lonLabel->setBuddy(LongitudeTxt);
    zoneLabel->setBuddy(ZoneCombo);

    auto* frame1 = new QGroupBox(this);
    frame1->setObjectName(QStringLiteral("Frame3D1"));
    frame1->setGeometry(8, 262, 556, 190);
    auto* deltaLabel = new QLabel(frame1);
    deltaLabel->setObjectName(QStringLiteral("Panel3D8"));
    deltaLabel->setGeometry(12, 24, 260, 20);
    Combo1 = list(frame1, "Combo1");
    Combo1->setGeometry(280, 22, 120, 26);
    deltaLabel->setBuddy(Combo1);
    StartMonCombo = list(frame1, "StartMonCombo");
    StartWkdayCombo = list(frame1, "StartWkdayCombo");
    StartDayCombo = list(frame1, "StartDayCombo");
    StartTimeTxt = new QLineEdit(frame1);
    StartTimeTxt->setObjectName(QStringLiteral("StartTimeTxt"));
    EndMonCombo = list(frame1, "EndMonCombo");
    EndWkdayCombo = list(frame1, "EndWkdayCombo");
    EndDayCombo = list(frame1, "EndDayCombo");
    EndTimeTxt = new QLineEdit(frame1);
    EndTimeTxt->setObjectName(QStringLiteral("EndTimeTxt"));
    QWidget* inputs[8] = {StartMonCombo, StartWkdayCombo, StartDayCombo, StartTimeTxt,
                          EndMonCombo,   EndWkdayCombo,   EndDayCombo,   EndTimeTxt};
    for (int i = 0; i < 8; ++i) {
        auto* cap = new QLabel(frame1);
        cap->setObjectName(QStringLiteral("Panel3D1_%1").arg(i));
        // Column 0 holds the start of the rule, column 1 its end. Input 5 gives column 1, row 1:
        // its label stands at 284, 88 and its list at 434, 86.
        const int col = i / 4, row = i % 4;
        cap->setGeometry(12 + col * 272, 56 + row * 32, 150, 22);
        inputs[i]->setGeometry(162 + col * 272, 54 + row * 32, 110, 26);
        cap->setBuddy(inputs[i]);
        Panel3D1[static_cast<size_t>(i)] = cap;
        ruleInputs_[static_cast<size_t>(i)] = inputs[i];
    }
    cmdDone = new QPushButton(this);
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    cmdDone->setGeometry(464, 460, 100, 28);
    setFixedSize(572, 496);

    connect(cmbCountry, qOverload<int>(&QComboBox::activated), this, [this] { cmbCountry_Click(); });
    connect(cmbState, qOverload<int>(&QComboBox::activated), this, [this] { cmbState_Click(); });
    connect(cmbCity, qOverload<int>(&QComboBox::activated), this, [this] { cmbCity_Click(); });
    connect(Combo1, qOverload<int>(&QComboBox::activated), this, [this] { Combo1_Click(); });
    connect(cmdDone, &QPushButton::clicked, this, [this] { cmdDone_Click(); });
    cmdDone->installEventFilter(this);
    for (QLineEdit* box : {LatitudeTxt, LongitudeTxt, StartTimeTxt, EndTimeTxt}) box->installEventFilter(this);
    // A coordinate box takes degrees and tenths by the numbers' rule; a number beyond its limit is
    // refused as a whole, in the box's own words.
    numbers::Take(LatitudeTxt, CoordinateForm(kLatitudeLimit));
    numbers::Take(LongitudeTxt, CoordinateForm(kLongitudeLimit));
    for (QLineEdit* box : {LatitudeTxt, LongitudeTxt})
        numbers::TellPastMostBy(box, [box, this](const QString& typed, const QString& shown) { return BeyondLimitText(box, typed, shown); });
}

QString frmLocation::BeyondLimitText(QLineEdit* box, const QString& typed, const QString& shown) const {
    const bool latitude = box == LatitudeTxt;
    // All five texts go into one arg call, which fills the places in a single pass: a "%1" typed
    // by the user is shown as it is and not replaced by another text.
    return QStringLiteral("%1 lies between %2 and %3: \"%4\" is beyond it. The box shows %5 again.")
        .arg(latitude ? QStringLiteral("The latitude") : QStringLiteral("The longitude"), latitude ? QStringLiteral("90.0 S") : QStringLiteral("180.0 W"),
             latitude ? QStringLiteral("90.0 N") : QStringLiteral("180.0 E"), typed, shown);
}

void frmLocation::ShowRulePanels(bool visible) {
    for (size_t i = 0; i < Panel3D1.size(); ++i) {
        Panel3D1[i]->setVisible(visible);
        ruleInputs_[i]->setVisible(visible);
    }
}

// Sets what does not depend on the project: texts, the shift list and the countries. The project's
// row is read in Form_Activate, which needs the country list filled here.
void frmLocation::Form_Load() {
    SetCaption(RS(150, "System Location"));
    findChild<QGroupBox*>(QStringLiteral("frameSysLocation"))->setTitle(RS(150, "System Location"));
    findChild<QGroupBox*>(QStringLiteral("Frame3D2"))->setTitle(RS(163, "Location And Time Zone Data"));
    findChild<QGroupBox*>(QStringLiteral("Frame3D1"))->setTitle(RS(164, "Daylight Savings Time Data"));
    findChild<QLabel*>(QStringLiteral("Label1_7"))->setText(RS(151, "Latitude"));
    findChild<QLabel*>(QStringLiteral("Label1_8"))->setText(RS(152, "Longitude"));
    findChild<QLabel*>(QStringLiteral("Panel3D2"))->setText(RS(153, "Time Zone"));
    findChild<QLabel*>(QStringLiteral("Panel3D8"))->setText(RS(154, "Daylight Savings Correction Amount"));
    const char* captions[8] = {"Starting Month", "Starting Day Of Week", "Starting Day Of Month", "Starting Time",
                               "Ending Month",   "Ending Day Of Week",   "Ending Day Of Month",   "Ending Time"};
    for (int i = 0; i < 8; ++i)
        static_cast<QLabel*>(Panel3D1[static_cast<size_t>(i)])->setText(RS(155 + i, QLatin1String(captions[i])));
    cmdDone->setText(RS(901, "&Done"));
    optLocation[0]->setText(RS(726, "User Defined Location"));
    optLocation[1]->setText(RS(727, "Select from default locations"));

    Combo1->clear();
    // One entry for each shift the system takes.
    static_assert((fields::kDaylightShift.span.most - fields::kDaylightShift.span.least) / fields::kDaylightShift.step + 1 == 5);
    // Form_Activate, Combo1_Click and SaveLocation convert between a position in this list and
    // minutes by a factor of 30, so entry 2 has to be the shift of 60 and the order must stay.
    for (int i = 0; i < 5; ++i)
        Combo1->addItem(QLatin1String(CorrectionAmounts()[static_cast<size_t>(i)]),
                        fields::kDaylightShift.span.least + i * fields::kDaylightShift.step);
    cmbCountry->clear();
    cmbState->clear();
    cmbCity->clear();
    try {
        mCitiesDB = ProjectWorkspace().OpenDatabase(CatalogPath(), false, true);
        mCatalogCitiesRS = mCitiesDB.OpenRecordset(QStringLiteral("SELECT * FROM Cities"), jet::dbOpenSnapshot);
        jet::Recordset countries =
            mCitiesDB.OpenRecordset(QStringLiteral("SELECT * FROM Country WHERE ID <> 0 ORDER BY Name ASC "), jet::dbOpenSnapshot);
        mFilling = true;
        while (!countries.AtEOF()) {
            cmbCountry->addItem(vb::NzStr(countries.Value(QStringLiteral("Name"))), vb::NzInt(countries.Value(QStringLiteral("ID"))));
            countries.MoveNext();
        }
        // A list selects its first entry as soon as it gets one; this takes the selection away
        // until Form_Activate chooses the project's country.
        cmbCountry->setCurrentIndex(-1);
        mFilling = false;
        countries.Close();
    } catch (const vb::Error& e) {
        // Without the catalog only a user-defined location can be set.
        mFilling = false;
        // The database may have opened before a query failed, so both handles are dropped and the
        // window goes on as if there were no catalog.
        mCitiesDB = jet::Database();
        mCatalogCitiesRS = jet::Recordset();
        ui::MsgBox(QStringLiteral("The cities catalog cannot be read (") + QString::number(e.Number()) +
                       QStringLiteral("); only a user-defined location can be set."),
                   ui::vbOKOnly + ui::vbExclamation, gAppTitle);
        optLocation[1]->setEnabled(false);
        {
            // Held back so that optLocation_Click runs once, by the call below. The other button's
            // change to off still raises its signal, but the handler ignores off.
            const QSignalBlocker quiet(optLocation[0]);
            optLocation[0]->setChecked(true);
        }
        optLocation_Click(0);
    }
}

void frmLocation::OpenLocationRow() {
    gCitiesRS = gProjectDB.OpenRecordset(QStringLiteral("SELECT * FROM Cities"), jet::dbOpenDynaset);
}

void frmLocation::Form_Activate() {
    gActiveForm = QStringLiteral("frmLocation");
    // A location the project refused stays as the user left it, for the next Done, switch or save.
    if (gProjectDB.IsNothing() || mUnstored) {
        ui::SetMousePointer(ui::vbDefault);
        return;
    }
    try {
        if (CatalogOpen()) mTimezonesRS = mCitiesDB.OpenRecordset(QStringLiteral("SELECT * FROM Timezones"), jet::dbOpenSnapshot);
        OpenLocationRow();
        events::DoEvents();
        if (gCitiesRS.AtEOF()) {
            // SaveLocation and Combo1_Click edit an existing row and add none, so an empty table
            // gets a blank row for them here.
            gCitiesRS.AddNew();
            gCitiesRS.Update();
            gCitiesRS.MoveFirst();
            mCountryID = mStateID = mCityID = 0;
            ui::SetMousePointer(ui::vbDefault);
            return;
        }
        gCitiesRS.MoveFirst();
        // cmbCountry_Click and cmbState_Click look for these IDs while they fill their lists, to
        // select the stored state and city. They are reset further down, so that they do not steer
        // a later choice by the user.
        mCountryID = RowInt("CountryID");
        mStateID = RowInt("StateID");
        mCityID = RowInt("ID");
        // City ID 0 marks a user-defined location. Without the catalog there is nothing else to
        // offer.
        if (mCityID == 0 || !CatalogOpen()) {
            {
                const QSignalBlocker quiet(optLocation[0]);
                optLocation[0]->setChecked(true);
            }
            optLocation_Click(0);
        }
        // Must come before ShowDstRule, which can select only entries that are already in the
        // lists.
        FillDstLists();
        const int wanted = mCountryID != 0 ? mCountryID : 1;
        // Two flags with different jobs: mFilling makes a handler return at once, so it is lifted
        // again before cmbCountry_Click is called, while mLoading stays on through the whole chain
        // of handlers and makes SelectCity return, so the catalog's values do not replace the
        // stored ones.
        mLoading = true;
        mFilling = true;
        const bool found = SelectData(cmbCountry, wanted);
        mFilling = false;
        if (found) cmbCountry_Click();
        mLoading = false;
        ShowDstRule();
        LatitudeTxt->setText(FormatLatitude(RowInt("Latitude")));
        LongitudeTxt->setText(FormatLongitude(RowInt("Longitude")));
        // SaveLocation compares these times with the stored ones to see whether a new time was
        // entered, so they start out equal to the row.
        gDstRule.StartTime = RowInt("DLS_StartTime");
        gDstRule.EndTime = RowInt("DLS_EndTime");
        gDstRule.EditDeltaTime = RowInt("DLS_DeltaTime");
        const QVariant start = RowValue("DLS_StartTime"), end = RowValue("DLS_EndTime");
        const int s = vb::NzInt(start), e = vb::NzInt(end);
        StartTimeTxt->setText(!vb::IsNull(start) && s > 0 && fields::kRuleTime.span.Holds(s) ? FormatTimeOfDay(s) : QString());
        EndTimeTxt->setText(!vb::IsNull(end) && e > 0 && fields::kRuleTime.span.Holds(e) ? FormatTimeOfDay(e) : QString());
        // 60 gives position 2, 45 gives 1 and 300 is held at the last position, 4; a negative
        // shift counts as 0.
        const int position = std::max(0, gDstRule.EditDeltaTime / 30);
        mFilling = true;
        Combo1->setCurrentIndex(std::min(position, Combo1->count() - 1));
        mFilling = false;
        Combo1_Click();
        ShowRulePanels(Combo1->currentIndex() > 0);
        mCountryID = mStateID = mCityID = 0;
        // A negative ID shows as no location chosen: place, shift, coordinates and times are
        // emptied, while the zone and rule lists keep what ShowDstRule selected.
        if (RowInt("ID") < 0) {
            for (QComboBox* c : {cmbCountry, cmbCity, cmbState, Combo1}) c->setCurrentIndex(-1);
            for (QLineEdit* b : {LatitudeTxt, LongitudeTxt, StartTimeTxt, EndTimeTxt}) b->clear();
            mCountryID = mStateID = mCityID = -1;
        }
    } catch (const vb::Error& e) {
        // Left on, either flag would keep the list handlers or SelectCity silent from then on.
        mLoading = false;
        mFilling = false;
        ui::MsgBox(QStringLiteral("Error - ") + QString::number(e.Number()), ui::vbOKOnly);
    }
    ui::SetMousePointer(ui::vbDefault);
}

// Each entry carries as its data the code the row stores, which ShowDstRule and SelectCity search
// for. The text of the ordinals matters too: SaveLocation turns it back into a code.
void frmLocation::FillDstLists() {
    mFilling = true;
    ZoneCombo->clear();
    if (!mTimezonesRS.IsNothing()) {
        mTimezonesRS.MoveFirst();
        while (!mTimezonesRS.AtEOF()) {
            ZoneCombo->addItem(vb::NzStr(mTimezonesRS.Value(QStringLiteral("Name"))), vb::NzInt(mTimezonesRS.Value(QStringLiteral("ID"))));
            mTimezonesRS.MoveNext();
        }
    } else {
        ZoneCombo->addItem(QStringLiteral("GMT"), 24);  // without the catalog: the template's zone
    }
    ZoneCombo->setCurrentIndex(ZoneCombo->count() > 0 ? 0 : -1);
    const QLocale locale = UserLocale();
    for (QComboBox* c : {StartMonCombo, EndMonCombo}) {
        c->clear();
        for (int m = 1; m <= 12; ++m) c->addItem(locale.standaloneMonthName(m, QLocale::LongFormat), m);
        c->setCurrentIndex(-1);
    }
    for (QComboBox* c : {StartDayCombo, EndDayCombo}) {
        c->clear();
        for (const auto& o : DstOrdinals()) c->addItem(QLatin1String(o.text), o.code);
        c->setCurrentIndex(-1);
    }
    for (QComboBox* c : {StartWkdayCombo, EndWkdayCombo}) {
        c->clear();
        // The row counts the weekdays from Sunday = 1, QLocale from Monday = 1 to Sunday = 7: d =
        // 1 asks for day 7, d = 2 for day 1 and d = 7 for day 6, Saturday.
        for (int d = 1; d <= 7; ++d) c->addItem(locale.dayName(d == 1 ? 7 : d - 1, QLocale::LongFormat), d);
        c->setCurrentIndex(-1);
    }
    mFilling = false;
}

// Shows the stored zone and rule after setting which boxes may be typed in. A code outside its
// range empties the list's selection; a code within the range that has no entry leaves the earlier
// selection, because SelectData then changes nothing.
void frmLocation::ShowDstRule() {
    if (optLocation[0]->isChecked()) {
        for (QLineEdit* b : {LatitudeTxt, LongitudeTxt, StartTimeTxt, EndTimeTxt}) b->setEnabled(true);
    } else {
        ShowRulePanels(mDeltaIndex != 0);
        LatitudeTxt->setEnabled(false);
        LongitudeTxt->setEnabled(false);
        StartTimeTxt->setEnabled(true);
        EndTimeTxt->setEnabled(true);
    }
    mFilling = true;
    const int zone = RowInt("TimezoneID", -1);
    if (zone < 0) ZoneCombo->setCurrentIndex(-1);
    else SelectData(ZoneCombo, zone);
    auto month = [](QComboBox* c, int v) {
        if (v < 1 || v > 12) c->setCurrentIndex(-1);
        else SelectData(c, v);
    };
    month(StartMonCombo, RowInt("DLS_StartMonth"));
    month(EndMonCombo, RowInt("DLS_EndMonth"));
    auto ordinal = [](QComboBox* c, int v) {
        if (v < -2) c->setCurrentIndex(-1);
        else SelectData(c, v);
    };
    ordinal(StartDayCombo, RowInt("DLS_StartMonthDay"));
    ordinal(EndDayCombo, RowInt("DLS_EndMonthDay"));
    auto weekday = [](QComboBox* c, int v) {
        if (v < 1 || v > 7) c->setCurrentIndex(-1);
        else SelectData(c, v);
    };
    weekday(StartWkdayCombo, RowInt("DLS_StartWeekDay"));
    weekday(EndWkdayCombo, RowInt("DLS_EndWeekDay"));
    mFilling = false;
}

// Fills the lists below the country in one of three ways: filled but locked for a user-defined
// location, the second list holding cities for a country without states, or states and cities in
// two lists. Unless there is nothing to list, each way calls cmbState_Click, which carries the
// choice on.
void frmLocation::cmbCountry_Click() {
    if (mFilling || !CatalogOpen() || cmbCountry->currentIndex() < 0) return;
    const int country = ItemId(cmbCountry);
    mSelIndex = -1;
    const QString statesSql = QStringLiteral("SELECT * FROM State WHERE CountryID = ? ORDER BY Name ASC ");
    jet::Recordset states = mCitiesDB.OpenRecordset(statesSql, jet::Params{country}, jet::dbOpenSnapshot);
    // Runs to the end of the states recordset, so it can serve once per call; it notes in
    // mSelIndex the position of the stored state.
    auto fillStates = [&] {
        mFilling = true;
        cmbState->clear();
        int i = 0;
        while (!states.AtEOF()) {
            const int id = vb::NzInt(states.Value(QStringLiteral("ID")));
            cmbState->addItem(vb::NzStr(states.Value(QStringLiteral("Name"))), id);
            if (id == mStateID) mSelIndex = i;
            ++i;
            states.MoveNext();
        }
        mFilling = false;
    };
    if (optLocation[0]->isChecked()) {
        LatitudeTxt->setEnabled(true);
        LongitudeTxt->setEnabled(true);
        if (states.AtEOF()) return;
        lblHead[1]->setText(RS(165, "State"));
        forms::NameByLabels(this);  // the second list is read by its new heading
        lblHead[1]->show();
        lblHead[2]->show();
        // The lists are filled for show and locked again below. mLoading is on when Form_Activate
        // comes this way, so the chain of handlers does not replace the user's coordinates.
        cmbState->setEnabled(true);
        cmbCity->setEnabled(true);
        fillStates();
        if (cmbState->count() > 0) {
            mFilling = true;
            cmbState->setCurrentIndex(0);
            mFilling = false;
            cmbState_Click();
        }
        cmbState->setEnabled(false);
        cmbState->show();
        if (cmbCity->count() > 0) {
            mFilling = true;
            cmbCity->setCurrentIndex(0);
            mFilling = false;
        }
        cmbCity->setEnabled(false);
        cmbCity->show();
        return;
    }
    LatitudeTxt->setEnabled(false);
    LongitudeTxt->setEnabled(false);
    // A country without states: the second list takes its cities, with city IDs as data, and the
    // third is hidden. The hidden city list is the sign by which cmbState_Click, optLocation_Click
    // and ApplySaveRule know that the state list holds cities.
    if (states.AtEOF()) {
        jet::Recordset cities = mCitiesDB.OpenRecordset(QStringLiteral("SELECT * FROM Cities WHERE CountryID = ? ORDER BY City ASC "),
                                                        jet::Params{country}, jet::dbOpenSnapshot);
        if (cities.AtEOF()) return;
        lblHead[1]->setText(RS(166, "City"));
        forms::NameByLabels(this);  // the second list is read by its new heading
        lblHead[1]->show();
        lblHead[2]->hide();
        cmbCity->hide();
        cmbState->show();
        cmbState->setEnabled(true);
        mFilling = true;
        cmbState->clear();
        int i = 0;
        while (!cities.AtEOF()) {
            const int id = vb::NzInt(cities.Value(QStringLiteral("ID")));
            cmbState->addItem(vb::NzStr(cities.Value(QStringLiteral("City"))), id);
            if (id == mCityID) mSelIndex = i;
            ++i;
            cities.MoveNext();
        }
        cmbState->setCurrentIndex(mSelIndex >= 0 ? mSelIndex : 0);
        mFilling = false;
        cmbState_Click();
        return;
    }
    lblHead[1]->setText(RS(165, "State"));
    forms::NameByLabels(this);  // the second list is read by its new heading
    for (QWidget* w : {static_cast<QWidget*>(lblHead[1]), static_cast<QWidget*>(lblHead[2]), static_cast<QWidget*>(cmbState),
                       static_cast<QWidget*>(cmbCity)})
        w->show();
    cmbState->setEnabled(true);
    fillStates();
    mFilling = true;
    cmbState->setCurrentIndex(mSelIndex >= 0 ? mSelIndex : 0);
    mFilling = false;
    cmbState_Click();
}

void frmLocation::cmbState_Click() {
    if (mFilling || !CatalogOpen() || cmbState->currentIndex() < 0) return;
    mSelIndex = 0;
    if (!cmbCity->isHidden()) {
        jet::Recordset cities = mCitiesDB.OpenRecordset(
            QStringLiteral("SELECT * FROM Cities WHERE CountryID = ? AND StateID = ? ORDER BY City ASC "),
            {ItemId(cmbCountry), ItemId(cmbState)}, jet::dbOpenSnapshot);
        if (cities.AtEOF()) return;
        if (!optLocation[0]->isChecked()) cmbCity->setEnabled(true);
        mFilling = true;
        cmbCity->clear();
        int i = 0;
        while (!cities.AtEOF()) {
            const int id = vb::NzInt(cities.Value(QStringLiteral("ID")));
            cmbCity->addItem(vb::NzStr(cities.Value(QStringLiteral("City"))), id);
            if (id == mCityID) mSelIndex = i;
            ++i;
            cities.MoveNext();
        }
        cmbCity->setCurrentIndex(mSelIndex);
        mFilling = false;
        cmbCity_Click();
        return;
    }
    // The city list is hidden, so the chosen entry of this list is itself a city.
    SelectCity(ItemId(cmbState));
}

void frmLocation::cmbCity_Click() {
    if (mFilling || cmbCity->currentIndex() < 0) return;
    SelectCity(ItemId(cmbCity));
}

// Shows the values of a place: for ID 0 those of the project's row, otherwise the catalog's. Apart
// from the shift, nothing is written to the row here; SaveLocation later takes the values from the
// boxes and lists. An ID the catalog lacks changes nothing shown.
void frmLocation::SelectCity(int cityId) {
    if (mLoading) return;
    gSaved = vb::False;
    try {
        if (cityId == 0) {
            ShowDstRule();
            LatitudeTxt->setText(FormatLatitude(RowInt("Latitude")));
            LongitudeTxt->setText(FormatLongitude(RowInt("Longitude")));
            StartTimeTxt->setText(TwelveHourTimeText(RowInt("DLS_StartTime"), SystemTimeStyle(), false));
            EndTimeTxt->setText(TwelveHourTimeText(RowInt("DLS_EndTime"), SystemTimeStyle(), false));
            gDstRule.StartTime = RowInt("DLS_StartTime");
            gDstRule.EndTime = RowInt("DLS_EndTime");
            gDstRule.EditDeltaTime = RowInt("DLS_DeltaTime");
            return;
        }
        if (!CatalogOpen()) return;
        jet::Recordset city = mCitiesDB.OpenRecordset(QStringLiteral("SELECT * FROM Cities WHERE ID = ?"), jet::Params{cityId}, jet::dbOpenSnapshot);
        if (city.AtEOF()) return;
        auto v = [&](const char* f) { return vb::NzInt(city.Value(QLatin1String(f))); };
        LatitudeTxt->setText(FormatLatitude(v("Latitude")));
        LongitudeTxt->setText(FormatLongitude(v("Longitude")));
        LatitudeTxt->setEnabled(false);
        LongitudeTxt->setEnabled(false);
        mFilling = true;
        SelectData(ZoneCombo, v("TimezoneID"));
        SelectData(StartMonCombo, v("DLS_StartMonth"));
        SelectData(EndMonCombo, v("DLS_EndMonth"));
        SelectData(StartDayCombo, v("DLS_StartMonthDay"));
        SelectData(EndDayCombo, v("DLS_EndMonthDay"));
        SelectData(StartWkdayCombo, v("DLS_StartWeekDay"));
        SelectData(EndWkdayCombo, v("DLS_EndWeekDay"));
        // Combo1_Click writes the shift to the row at once and returns early while mFilling is on,
        // so it is called after the flag is cleared. A shift the list lacks leaves list and row
        // alone.
        const bool deltaFound = SelectData(Combo1, v("DLS_DeltaTime"));
        mFilling = false;
        if (deltaFound) {
            gDstRule.EditDeltaTime = v("DLS_DeltaTime");
            Combo1_Click();
        }
        // A Null time leaves both the box and gDstRule at the earlier time. A time present goes
        // into gDstRule too, so that SaveLocation sees it differ from the stored one and writes
        // it.
        if (!vb::IsNull(city.Value(QStringLiteral("DLS_StartTime")))) {
            StartTimeTxt->setText(TwelveHourTimeText(v("DLS_StartTime"), SystemTimeStyle(), true));
            gDstRule.StartTime = v("DLS_StartTime");
        }
        if (!vb::IsNull(city.Value(QStringLiteral("DLS_EndTime")))) {
            EndTimeTxt->setText(TwelveHourTimeText(v("DLS_EndTime"), SystemTimeStyle(), true));
            gDstRule.EndTime = v("DLS_EndTime");
        }
    } catch (const vb::Error& e) {
        mFilling = false;
        ui::MsgBox(QStringLiteral("error = ") + QString::number(e.Number()), ui::vbOKOnly);
    }
}

void frmLocation::optLocation_Click(int index) {
    if (index == 0) {
        for (QWidget* w : {static_cast<QWidget*>(lblHead[0]), static_cast<QWidget*>(lblHead[1]), static_cast<QWidget*>(lblHead[2]),
                           static_cast<QWidget*>(cmbCountry), static_cast<QWidget*>(cmbState), static_cast<QWidget*>(cmbCity)})
            w->setEnabled(false);
        LatitudeTxt->setEnabled(true);
        LongitudeTxt->setEnabled(true);
        return;
    }
    for (QWidget* w : {static_cast<QWidget*>(lblHead[0]), static_cast<QWidget*>(lblHead[1]), static_cast<QWidget*>(lblHead[2]),
                       static_cast<QWidget*>(cmbCountry), static_cast<QWidget*>(cmbState), static_cast<QWidget*>(cmbCity)})
        w->setEnabled(!w->isHidden());
    QComboBox* source = !cmbCity->isHidden() ? cmbCity : cmbState;
    // Loads the chosen city again, so coordinates typed for a user-defined location give way to
    // the catalog's.
    if (source->currentIndex() >= 0) SelectCity(ItemId(source));
    LatitudeTxt->setEnabled(false);
    LongitudeTxt->setEnabled(false);
}

void frmLocation::Combo1_Click() {
    if (mFilling) return;
    const int position = Combo1->currentIndex();
    if (position < 0 || position == mDeltaIndex) {
        ShowRulePanels(Combo1->currentIndex() > 0);
        return;
    }
    const int storedIndex = mDeltaIndex;
    mDeltaIndex = position;
    try {
        jet::Recordset& rs = LocationRow();
        // Position 2 stands for 60 minutes. A Null field reads as -1 and so differs from every
        // position, which means a choice of 0 is stored over it as well; an equal value is not
        // written and leaves gSaved alone.
        if (!rs.IsNothing() && !rs.AtEOF() && vb::NzInt(rs.Value(QStringLiteral("DLS_DeltaTime")), -1) != position * 30) {
            rs.Edit();
            rs.SetValue(QStringLiteral("DLS_DeltaTime"), position * 30);
            rs.Update();
            gSaved = vb::False;
        }
    } catch (const vb::Error& e) {
        try {
            // Ends the edit that failed, so the shared cursor can be edited again; the inner try
            // keeps a second error from hiding the first.
            LocationRow().CancelPendingEdit();
        } catch (const vb::Error&) {
        }
        // Not stored: the list shows the shift the project holds again, and choosing it again tries again.
        mDeltaIndex = storedIndex;
        mFilling = true;
        Combo1->setCurrentIndex(storedIndex);
        mFilling = false;
        ShowRulePanels(storedIndex > 0);
        ShowWriteFailure(QStringLiteral("The daylight-saving time shift"), e);
        return;
    }
    ShowRulePanels(position != 0);
}

int frmLocation::GetTimezoneReference() {
    // Without a catalog or a chosen zone the stored Reference is kept, with 0 for Null.
    if (!CatalogOpen() || ZoneCombo->currentIndex() < 0) return vb::NzInt(RowValue("Reference"));
    try {
        return vb::CInt(vb::NzDbl(mCitiesDB.Lookup(QStringLiteral("SELECT Reference FROM Timezones WHERE ID = ?"), {ItemId(ZoneCombo)})));
    } catch (const vb::Error&) {
        return 0;
    }
}

// Checks the entries, then changes the row within one Edit and Update. It returns false before
// Edit when an entry is missing or there is no row; a vb::Error goes up to StoreLocation, which
// cancels the open edit. IDs of 0 for city, state and country mean a user-defined location.
bool frmLocation::SaveLocation(int cityId, int stateId, int countryId) {
    LocationEntries entries;
    entries.zoneChosen = ZoneCombo->currentIndex() >= 0;
    entries.deltaPosition = Combo1->currentIndex();
    QComboBox* rules[6] = {StartMonCombo, EndMonCombo, StartDayCombo, EndDayCombo, StartWkdayCombo, EndWkdayCombo};
    for (int i = 0; i < 6; ++i) entries.ruleListsChosen[static_cast<size_t>(i)] = rules[i]->currentIndex() >= 0;
    entries.startTime = StartTimeTxt->text();
    entries.endTime = EndTimeTxt->text();
    const QVariant storedStart = RowValue("DLS_StartTime"), storedEnd = RowValue("DLS_EndTime");
    // gDstRule holds the time last typed or taken from a city. With 120 stored and 180 typed a new
    // time is needed; with 120 in both, the stored time stands and the box is not read below.
    entries.startTimeNeeded = vb::IsNull(storedStart) || gDstRule.StartTime != vb::NzInt(storedStart);
    entries.endTimeNeeded = vb::IsNull(storedEnd) || gDstRule.EndTime != vb::NzInt(storedEnd);
    if (!LocationEntriesComplete(entries)) {
        ui::MsgBox(QStringLiteral("The Time Zone or the Day Light Saving time information is not complete. Please specify."),
                   ui::vbOKOnly, gAppTitle);
        return false;
    }
    jet::Recordset& rs = LocationRow();
    if (rs.IsNothing() || rs.AtEOF()) return false;
    rs.Edit();
    // Writes a field when it is Null or differs, and tells whether it did. The rule fields below
    // follow that answer, so gDstRule and gSaved change along with the row, and saving identical
    // values leaves both alone.
    auto write = [&](const char* field, int value) {
        const QVariant stored = rs.Value(QLatin1String(field));
        if (!vb::IsNull(stored) && vb::NzInt(stored) == value) return false;
        rs.SetValue(QLatin1String(field), value);
        gSaved = vb::False;
        return true;
    };
    // State and country are written only together with a new city ID; a Null ID reads as -32768,
    // so that even 0 counts as new.
    if (vb::NzInt(rs.Value(QStringLiteral("ID")), -32768) != cityId) {
        rs.SetValue(QStringLiteral("ID"), cityId);
        rs.SetValue(QStringLiteral("StateID"), stateId);
        rs.SetValue(QStringLiteral("CountryID"), countryId);
        gSaved = vb::False;
    }
    // With a shift of 0 or none chosen the rule fields keep their stored values, so switching the
    // shift on again finds them.
    if (Combo1->currentIndex() > 0) {
        if (write("DLS_StartMonth", ItemId(StartMonCombo))) gDstRule.StartMonth = ItemId(StartMonCombo);
        if (write("DLS_EndMonth", ItemId(EndMonCombo))) gDstRule.EndMonth = ItemId(EndMonCombo);
        // Taken from the shown text rather than from the entry's data, so the texts in DstOrdinals
        // and the ones DstOrdinalCode knows have to agree.
        const int startOrdinal = DstOrdinalCode(StartDayCombo->currentText()), endOrdinal = DstOrdinalCode(EndDayCombo->currentText());
        if (write("DLS_StartMonthDay", startOrdinal)) gDstRule.StartOrdinal = startOrdinal;
        if (write("DLS_EndMonthDay", endOrdinal)) gDstRule.EndOrdinal = endOrdinal;
        if (write("DLS_StartWeekDay", ItemId(StartWkdayCombo))) gDstRule.StartWeekDay = ItemId(StartWkdayCombo);
        if (write("DLS_EndWeekDay", ItemId(EndWkdayCombo))) gDstRule.EndWeekDay = ItemId(EndWkdayCombo);
        if (entries.startTimeNeeded) {
            const int start = RuleTimeMinutes(StartTimeTxt->text());
            if (write("DLS_StartTime", start)) gDstRule.StartTime = start;
        }
        if (entries.endTimeNeeded) {
            const int end = RuleTimeMinutes(EndTimeTxt->text());
            if (write("DLS_EndTime", end)) gDstRule.EndTime = end;
        }
    }
    // The coordinates always: the sun times and the transfer use them with or without daylight saving.
    write("Longitude", ClampCoordinate(ParseCoordinate(LongitudeTxt->text()), kLongitudeLimit));
    write("Latitude", ClampCoordinate(ParseCoordinate(LatitudeTxt->text()), kLatitudeLimit));
    write("TimezoneID", ItemId(ZoneCombo));
    // Stored beside the zone, so the day view can work out sun times from this row without opening
    // the catalog.
    write("Reference", GetTimezoneReference());
    // The shift the list shows (the list writes it when chosen; this is the file's copy of it).
    if (Combo1->currentIndex() >= 0) write("DLS_DeltaTime", Combo1->currentIndex() * 30);
    // All the fields reach the row together here; an error before this point leaves the row as it
    // was once the edit is cancelled.
    rs.Update();
    ui::SetMousePointer(ui::vbDefault);
    return true;
}

// Picks the list that holds the city. With the city list in use its entry, the state and the
// country are saved; for a country without states the state list's entry is the city and the state
// is 0; for a user-defined location, whose lists are disabled, all three are 0. With none of these
// there is nothing to store, and that counts as success.
bool frmLocation::ApplySaveRule() {
    if (!cmbCity->isHidden() && cmbCity->isEnabled() && cmbCity->currentIndex() >= 0)
        return SaveLocation(ItemId(cmbCity), ItemId(cmbState), ItemId(cmbCountry));
    if (!cmbState->isHidden() && cmbState->isEnabled() && cmbState->currentIndex() >= 0)
        return SaveLocation(ItemId(cmbState), 0, ItemId(cmbCountry));
    if (optLocation[0]->isChecked()) return SaveLocation(0, 0, 0);
    return true;
}

// A snapshot of the boxes, the lists and the mode as texts. StoreLocation hands it to mRefusal
// with the error, so a refusal is tied to the entries that caused it and a changed entry gives
// another snapshot.
QStringList frmLocation::ShownLocation() const {
    QStringList shown;
    for (QLineEdit* b : {LatitudeTxt, LongitudeTxt, StartTimeTxt, EndTimeTxt}) shown << b->text();
    for (QComboBox* c : {cmbCountry, cmbState, cmbCity, ZoneCombo, Combo1, StartMonCombo, EndMonCombo, StartDayCombo, EndDayCombo,
                         StartWkdayCombo, EndWkdayCombo})
        shown << QString::number(c->currentIndex());
    shown << QString::number(optLocation[0]->isChecked());
    return shown;
}

// The common way to the row for Done, deactivation, closing and WritePendingEdits. False has two
// meanings: incomplete entries leave mUnstored as it was, while a refused write sets it, which
// makes Form_Activate keep the typed values and is handed to EditorUnloadCancel on unload.
bool frmLocation::StoreLocation() {
    try {
        const bool saved = ApplySaveRule();
        if (saved) {
            mUnstored = false;
            mRefusal.Clear();
        }
        return saved;
    } catch (const vb::Error& e) {
        try {
            // SaveLocation may have thrown between Edit and Update, and the shared cursor must not
            // stay in that edit.
            LocationRow().CancelPendingEdit();
        } catch (const vb::Error&) {
        }
        mUnstored = true;
        mRefusal.TellAs(ShownLocation(), QStringLiteral("Error save location"), e);
        return false;
    }
}

void frmLocation::WritePendingEdits() {
    if (!gProjectDB.IsNothing() && !isHidden()) StoreLocation();
}

void frmLocation::cmdDone_Click() {
    events::DoEvents();
    BeginUserAction();
    // Incomplete entries were reported once, a refused write told: the window stays, so they can
    // be completed or stored again.
    if (!StoreLocation()) return;
    // Tells Form_Deactivate, Form_QueryUnload and Form_Unload that the row is already stored, so
    // closing does not store it again.
    savedByDone_ = true;
    // Unloads after the button's click has been fully handled, since the form should not go away
    // beneath its own button; the QPointer covers a form deleted before the timer fires.
    QTimer::singleShot(0, this, [self = QPointer<frmLocation>(this)] {
        if (self) forms::Forms::Unload(self.data());
    });
}

void frmLocation::Form_Deactivate() {
    // eventFilter sets this mark when the mouse presses Done. It is used up here once, so a
    // deactivation that comes with that press does not store ahead of cmdDone_Click.
    if (gPressedDoneButton == QLatin1String("Command1")) {
        gPressedDoneButton.clear();
        return;
    }
    if (savedByDone_ || leaving_ || gProjectDB.IsNothing()) return;
    StoreLocation();
}

void frmLocation::Form_QueryUnload(int& cancel, int unloadMode) {
    cancel = 0;
    // Only a close from the window's control menu is held up here for incomplete or refused
    // entries; other unloads leave the storing to Form_Unload.
    if (unloadMode != forms::vbFormControlMenu || savedByDone_) return;
    BeginUserAction();
    if (!StoreLocation()) cancel = 1;
    else savedByDone_ = true;
}

void frmLocation::Form_Unload(int& cancel) {
    leaving_ = true;  // the hiding that follows is no deactivation to save on
    // (A window loaded but never shown saves nothing.)
    if (!isHidden() && !savedByDone_ && !gProjectDB.IsNothing()) StoreLocation();
    try {
        // The shared cursor is given up even if the unload is then cancelled; LocationRow opens it
        // again when it is next needed.
        if (!gCitiesRS.IsNothing()) gCitiesRS.Close();
    } catch (const vb::Error&) {
    }
    gCitiesRS = jet::Recordset();
    // A location the project refused keeps the window, as a save does.
    cancel = EditorUnloadCancel(mUnstored);
    if (cancel) {
        // The window lives on, so leaving it later has to store again.
        savedByDone_ = false;
        leaving_ = false;
        return;
    }
    try {
        // Reached only when the unload goes ahead: after a cancelled one the lists still need the
        // catalog.
        if (!mTimezonesRS.IsNothing()) mTimezonesRS.Close();
        if (!mCatalogCitiesRS.IsNothing()) mCatalogCitiesRS.Close();
        if (!mCitiesDB.IsNothing()) mCitiesDB.Close();
    } catch (const vb::Error&) {
    }
}

QString frmLocation::StoredCoordinateText(QLineEdit* box) const {
    return box == LatitudeTxt ? FormatLatitude(RowInt("Latitude")) : FormatLongitude(RowInt("Longitude"));
}

void frmLocation::CoordinateLeave(QLineEdit* box) {
    QString s = box->text().trimmed();
    if (s.isEmpty()) s = StoredCoordinateText(box);
    const bool latitude = box == LatitudeTxt;
    if (!CoordinateWithinLimit(s, latitude ? kLatitudeLimit : kLongitudeLimit)) {
        // Only text put there past the keys gets here; it is told, not held at the limit.
        const QString stored = StoredCoordinateText(box);
        box->setText(stored);
        ui::MsgBox(BeyondLimitText(box, s, stored), ui::vbOKOnly + ui::vbExclamation, gAppTitle);
        return;
    }
    const long v = ParseCoordinate(s);
    box->setText(box == LatitudeTxt ? FormatLatitude(ClampCoordinate(v, kLatitudeLimit)) : FormatLongitude(ClampCoordinate(v, kLongitudeLimit)));
}

void frmLocation::RuleTimeLeave(QLineEdit* box) {
    const QString text = NormalizeRuleTime(box->text());
    box->setText(text);
    // A negative result means the text holds no time, and gDstRule keeps the last one. A new time
    // there is what makes SaveLocation treat the box as needed.
    const int minutes = RuleTimeMinutes(text);
    if (minutes >= 0) {
        (box == StartTimeTxt ? gDstRule.StartTime : gDstRule.EndTime) = minutes;
    }
    // An empty box may be left (the keyboard never stays trapped in it): Done tells in words when the
    // rule needs a time it does not have, and the stored time stays until one is typed.
}

// Returning true swallows an event, false lets the box handle it as well. Time boxes have Enter
// and Escape treated here; coordinate boxes have Delete, their two compass letters, Enter and
// Escape, and their other keys go on to the box and its validator.
bool frmLocation::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cmdDone && event->type() == QEvent::MouseButtonPress) gPressedDoneButton = QStringLiteral("Command1");
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box) return forms::Form::eventFilter(watched, event);
    const bool coordinate = box == LatitudeTxt || box == LongitudeTxt;
    if (event->type() == QEvent::FocusOut) {
        if (coordinate) CoordinateLeave(box);
        else RuleTimeLeave(box);
        return false;
    }
    if (event->type() != QEvent::KeyPress) return forms::Form::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const int k = key->key();
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const bool enter = plain && (k == Qt::Key_Return || k == Qt::Key_Enter);
    const bool escape = plain && k == Qt::Key_Escape;
    if (!coordinate) {
        if (enter) {
            // Swallowed after tidying the text, so Enter in a time box does not go on to the
            // window.
            box->setText(NormalizeRuleTime(box->text()));
            return true;
        }
        if (escape) {
            box->clear();
            return true;
        }
        return false;
    }
    if (k == Qt::Key_Delete && plain) {
        box->del();
        return true;
    }
    // Only typed characters are judged here: Tab, Backspace, the arrows and the box's own editing
    // keys (Ctrl+A, Ctrl+C, Ctrl+Z) go to the box or move the focus.
    const QChar typed = keys::TypedCharacter(key).toUpper();
    const bool latitude = box == LatitudeTxt;
    const QString letters = latitude ? QStringLiteral("NS") : QStringLiteral("EW");
    const bool letter = !typed.isNull() && letters.contains(typed);
    if (letter || enter || escape) {
        QString s = box->text().trimmed();
        // Escape goes back to the stored coordinate, and an empty box starts from it too, so that
        // a letter or Enter has a number to work on.
        if (escape || s.isEmpty()) s = StoredCoordinateText(box);
        if (letter) {
            // A last character above '9' is taken as the old compass letter. With "52.3 N" in the
            // box, typing S drops the N, trims to "52.3" and parses "52.3S"; a text ending in a
            // digit just gets the letter added.
            if (!s.isEmpty() && s.back() > QLatin1Char('9')) s.chop(1);
            s = s.trimmed() + typed;
        }
        const long v = ParseCoordinate(s);
        box->setText(latitude ? FormatLatitude(ClampCoordinate(v, kLatitudeLimit)) : FormatLongitude(ClampCoordinate(v, kLongitudeLimit)));
        return true;
    }
    // Every other character is the box's validator's to take or refuse (with the beep): digits,
    // one decimal sign and tenths only, a minus, nothing beyond 90 or 180 degrees.
    return false;
}

namespace {
// A form registered under this name before (a stand-in of a test program) is kept.
[[maybe_unused]] const bool kLocationRegistered = forms::Forms::IsRegistered(QStringLiteral("frmLocation")) ||
                                          (forms::Forms::Register(QStringLiteral("frmLocation"), [] { return new frmLocation; }), true);
}
