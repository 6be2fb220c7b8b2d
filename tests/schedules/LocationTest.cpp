#include "ScheduleFixture.h"

#include "app/FormatTime.h"
#include "common/DevSim.h"
#include "common/Keyboard.h"
#include "app/Globals.h"
#include "common/TableRows.h"
#include "horarium/binding/HorariumLibrary.h"
#include "platform/forms.h"
#include "platform/jet/jet.h"
#include "platform/keys.h"
#include "platform/vb.h"
#include "project/ProjectFiles.h"
#include "project/ProjectGlobals.h"
#include "schedules/EventsStore.h"
#include "schedules/basCalendar.h"
#include "schedules/basLocation.h"
#include "schedules/frmLocation.h"
#include "link/Devices.h"
#include "link/SerialComm.h"
#include "scenes/LevelCodes.h"
#include "setup/UnitTables.h"
#include "shell/mdiStart.h"
#include "transfer/Compil.h"
#include "transfer/Compiler.h"
#include "transfer/frmDownload.h"
#include "transfer/TransferFlags.h"
#include "wizard/ProjectBuild.h"
#include "wizard/WhizModule.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

TEST(LocationRecord, CoordinateTexts) {
    struct Format {
        int tenths;
        const char* latitude;
        const char* longitude;
    } formats[] = {{455, "45.5 N", "45.5 E"}, {0, "0.0", "0.0"}, {-339, "33.9 S", "33.9 W"},
                   {1234, "90.0 N", "123.4 E"}, {-1810, "90.0 S", "180.0 W"}, {5, "0.5 N", "0.5 E"}};
    for (const Format& f : formats) {
        EXPECT_EQ(FormatLatitude(f.tenths), QLatin1String(f.latitude)) << f.tenths;
        EXPECT_EQ(FormatLongitude(f.tenths), QLatin1String(f.longitude)) << f.tenths;
    }
    struct Parse {
        const char* text;
        long tenths;
    } parses[] = {{"45.5S", -455}, {"45.5 S", -455}, {"-45.5", -455}, {"45.", 450},     {"0", 0},
                  {"45.5 N", 455}, {"45.5E", 455},   {"45.5 x", -455}, {"45.5n", -455}, {"", 0},
                  {"123.4", 1234}, {"181 W", -1810}, {"0.25", 2},      {"0.35", 4}};
    for (const Parse& p : parses) EXPECT_EQ(ParseCoordinate(QLatin1String(p.text)), p.tenths) << p.text;
    // Far beyond the range the record holds: clamped when stored, never wrapped.
    EXPECT_EQ(ClampCoordinate(ParseCoordinate(QStringLiteral("4000")), kLatitudeLimit), 900);
    EXPECT_EQ(ClampCoordinate(ParseCoordinate(QStringLiteral("99999999999 W")), kLongitudeLimit), -1800);
}

TEST(LocationRecord, OrdinalsAndCompleteness) {
    EXPECT_EQ(DstOrdinalCode(QStringLiteral("Second to Last")), -2);
    EXPECT_EQ(DstOrdinalCode(QStringLiteral("LAST")), -1);
    EXPECT_EQ(DstOrdinalCode(QStringLiteral("fourth")), 4);
    EXPECT_EQ(DstOrdinalCode(QStringLiteral("fifth")), 0);

    LocationEntries e;
    EXPECT_FALSE(LocationEntriesComplete(e));  // no zone
    e.zoneChosen = true;
    EXPECT_TRUE(LocationEntriesComplete(e));   // NONE: the rule is not looked at
    e.deltaPosition = -1;
    EXPECT_TRUE(LocationEntriesComplete(e));   // nothing chosen counts as NONE
    e.deltaPosition = 2;
    e.ruleListsChosen.fill(true);
    e.startTime = QStringLiteral("2:00 AM");
    e.endTime = QString();
    EXPECT_FALSE(LocationEntriesComplete(e));  // an empty rule time
    e.endTime = QStringLiteral("3:00 AM");
    EXPECT_TRUE(LocationEntriesComplete(e));
    e.endTime.clear();
    e.endTimeNeeded = false;  // unchanged: the stored time stays
    EXPECT_TRUE(LocationEntriesComplete(e));
    e.ruleListsChosen[3] = false;
    EXPECT_FALSE(LocationEntriesComplete(e));
}

namespace {

// The focus leaving a box, as the Tab key takes it away.
void Leave(QLineEdit* box) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
}

// A list's entry with the item data chosen by the user.
void Choose(QComboBox* box, int data) {
    const int i = box->findData(data);
    ASSERT_GE(i, 0) << data;
    box->setCurrentIndex(i);
    emit box->activated(i);
}

class LocationWindow : public TemplateProject {
protected:
    void Open() {
        loc = forms::Forms::Get<frmLocation>(QStringLiteral("frmLocation"));
        ASSERT_TRUE(loc);
        loc->Show();
    }
    int Field(const char* f) { return vb::NzInt(Scalar(QStringLiteral("SELECT %1 FROM Cities").arg(QLatin1String(f))), -9999); }
    void Type(QLineEdit* box, const QString& text) {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            if (!QApplication::sendEvent(box, &press)) box->insert(QString(c));
        }
    }
    frmLocation* loc = nullptr;
};

}  // namespace

TEST_F(LocationWindow, AUserDefinedRowOpensEditableAndDoneWritesTheTypedCoordinates) {
    Open();
    ASSERT_TRUE(loc->CatalogOpen());
    EXPECT_EQ(loc->Caption(), QStringLiteral("System Location"));
    EXPECT_TRUE(loc->optLocation[0]->isChecked());
    EXPECT_FALSE(loc->cmbCountry->isEnabled());
    EXPECT_TRUE(loc->LatitudeTxt->isEnabled());
    EXPECT_EQ(loc->cmbCountry->currentData().toInt(), 1);  // CountryID 0 shows the country with ID 1
    EXPECT_EQ(loc->ZoneCombo->currentData().toInt(), 24);
    EXPECT_EQ(loc->Combo1->currentIndex(), 0);
    EXPECT_TRUE(loc->Panel3D1[0]->isHidden());
    EXPECT_EQ(gSaved, vb::True);

    loc->LatitudeTxt->setText(QStringLiteral("89.96"));
    Leave(loc->LatitudeTxt);
    EXPECT_EQ(loc->LatitudeTxt->text(), QStringLiteral("90.0 N"));
    loc->LongitudeTxt->setText(QStringLiteral("12.25"));
    Type(loc->LongitudeTxt, QStringLiteral("w"));  // the letter normalises the box at once
    EXPECT_EQ(loc->LongitudeTxt->text(), QStringLiteral("12.2 W"));
    loc->cmdDone_Click();
    FlushDeletes();
    QCoreApplication::processEvents();
    EXPECT_EQ(Field("Latitude"), 900);
    EXPECT_EQ(Field("Longitude"), -122);
    EXPECT_EQ(Field("ID"), 0);
    EXPECT_EQ(gSaved, vb::False);
}

// Done from its key: coordinates typed, Done by Space on it writes them and closes the window (no press
// of the mouse, so no deactivation to tell apart first).
TEST_F(LocationWindow, DoneFromTheKeyboardWritesTheTypedCoordinates) {
    Open();
    QApplication::setActiveWindow(loc);
    loc->LatitudeTxt->setFocus();
    keyboard::Press(loc, Qt::Key_A, Qt::ControlModifier);
    keyboard::Type(loc, QStringLiteral("45.5"));
    loc->cmdDone->setFocus();
    keyboard::Press(loc, Qt::Key_Space);
    FlushDeletes();
    QCoreApplication::processEvents();
    EXPECT_EQ(Field("Latitude"), 455);
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmLocation")));
}

// Coordinates typed as the desktop writes numbers: with a decimal comma ("4,5", "32,5", "40,7 N")
// or a Persian desktop's own digits and decimal sign ("۴۵٫۲") they are stored as the degrees meant;
// what the box then shows is taken back as it stands.
TEST_F(LocationWindow, CoordinatesTypedAsTheDesktopWritesNumbersAreStoredAsMeant) {
    const struct {
        const char* desktop;
        const char* typed;  // UTF-8
        int tenths;
        const char* shown;
    } cases[] = {{"de_DE.UTF-8", "4,5", 45, "4.5 N"},     {"de_DE.UTF-8", "32,5", 325, "32.5 N"},
                 {"fr_FR.UTF-8", "40,7 N", 407, "40.7 N"}, {"tr_TR.UTF-8", "32,5 s", -325, "32.5 S"},
                 {"fa_IR.UTF-8", "۴۵٫۲", 452, "45.2 N"},   {"fa_IR.UTF-8", "-۱۲٫۵", -125, "12.5 S"}};
    for (const auto& c : cases) {
        LocaleScope desktop(c.desktop);
        ASSERT_TRUE(desktop.Generated()) << desktop.Missing();
        const std::string what = std::string(c.desktop) + " \"" + c.typed + "\"";
        const int beeps = keys::BeepCount();
        for (const QString& typed : {QString::fromUtf8(c.typed), QString::fromLatin1(c.shown)}) {
            Open();
            QApplication::setActiveWindow(loc);
            loc->LatitudeTxt->setFocus();
            keyboard::Press(loc, Qt::Key_A, Qt::ControlModifier);
            keyboard::Type(loc, typed);
            loc->cmdDone->setFocus();
            keyboard::Press(loc, Qt::Key_Space);
            FlushDeletes();
            QCoreApplication::processEvents();
            EXPECT_EQ(Field("Latitude"), c.tenths) << what << " typed as " << typed.toStdString();
            Open();
            EXPECT_EQ(loc->LatitudeTxt->text(), QLatin1String(c.shown)) << what;
            forms::Forms::Unload(loc);
            FlushDeletes();
        }
        EXPECT_EQ(keys::BeepCount(), beeps) << what;
    }
}

// A coordinate typed as no desktop writes it, for the desktop it is typed on, was stored as the
// number of the keys around the refused one ("4,5" under a Hindi desktop as 45.0 N, "12,5" under a
// Swiss German one as 125, which the box then held at 90.0 N): it is refused as a whole when the box
// is left or Done is pressed, in words that name what was typed, and the row stays as it was.
TEST_F(LocationWindow, ACoordinateThatIsNoNumberOnItsDesktopIsRefusedWholeAndNotStored) {
    // A rule of daylight saving: Done writes the coordinates too.
    Exec(QStringLiteral("UPDATE Cities SET Latitude = 325, DLS_DeltaTime = 60, DLS_StartMonth = 3, DLS_EndMonth = 10, DLS_StartMonthDay = 2, "
                        "DLS_EndMonthDay = 1, DLS_StartWeekDay = 1, DLS_EndWeekDay = 1, DLS_StartTime = 120, DLS_EndTime = 120"));
    const tablerows::Rows before = tablerows::Read(gProjectDB, QStringLiteral("Cities"), {QStringLiteral("ID")});
    const struct {
        const char* desktop;
        const char* typed;
    } cases[] = {{"hi_IN.UTF-8", "4,5"}, {"de_CH.UTF-8", "12,5"}, {"fr_FR.UTF-8", "1.234,5"}, {"en_US.UTF-8", "1e3"},
                 {"en_US.UTF-8", "0x10"}, {"en_US.UTF-8", "4,5 S"}};
    for (const auto& c : cases) {
        LocaleScope desktop(c.desktop);
        ASSERT_TRUE(desktop.Generated()) << desktop.Missing();
        const std::string what = std::string(c.desktop) + " \"" + c.typed + "\"";
        for (const bool byItsLetter : {false, true}) {
            Open();
            QApplication::setActiveWindow(loc);
            loc->LatitudeTxt->setFocus();
            QApplication::processEvents();
            ASSERT_EQ(loc->LatitudeTxt->text(), QStringLiteral("32.5 N"));
            keyboard::Press(loc, Qt::Key_A, Qt::ControlModifier);
            keyboard::Type(loc, QString::fromUtf8(c.typed));
            {
                PromptScript script;
                script.MsgBox(QStringLiteral("\"%1\" is not one. The box shows 32.5 N again.").arg(QString::fromUtf8(c.typed)));
                if (byItsLetter) {
                    // Done by its letter, the focus still in the box: the box is judged first, and
                    // Done waits for the next press. (Alt goes down on its own first, as on a desktop.)
                    keyboard::Down(loc, Qt::Key_Alt, Qt::AltModifier);
                    keyboard::Press(loc, Qt::Key_D, Qt::AltModifier);
                    keyboard::Up(loc, Qt::Key_Alt);
                } else {
                    loc->cmdDone->setFocus();  // the box is left for Done
                    keyboard::Press(loc, Qt::Key_Space);
                }
                QApplication::processEvents();
                EXPECT_EQ(script.Remaining(), 0) << what;
            }
            EXPECT_EQ(forms::Forms::IsLoaded(QStringLiteral("frmLocation")), byItsLetter) << what;
            if (byItsLetter) {
                EXPECT_FALSE(loc->cmdDone->isDown()) << what << ": Done went on after the refusal";
                EXPECT_EQ(loc->LatitudeTxt->text(), QStringLiteral("32.5 N")) << what;
                loc->cmdDone->setFocus();
                keyboard::Press(loc, Qt::Key_Space);
            }
            FlushDeletes();
            QCoreApplication::processEvents();
            EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmLocation"))) << what;
            EXPECT_EQ(tablerows::Differences(before, tablerows::Read(gProjectDB, QStringLiteral("Cities"), {QStringLiteral("ID")})), QString())
                << what;
        }
    }
}

TEST_F(LocationWindow, ACountryWithoutStatesListsItsCitiesInTheSecondList) {
    Open();
    loc->optLocation[1]->click();
    Choose(loc->cmbCountry, 14);  // Austria
    EXPECT_EQ(loc->lblHead[1]->text(), QStringLiteral("City"));
    EXPECT_TRUE(loc->cmbCity->isHidden());
    EXPECT_GT(loc->cmbState->count(), 1);
    EXPECT_FALSE(loc->LatitudeTxt->isEnabled());
    Choose(loc->cmbState, 1064);  // Graz
    EXPECT_EQ(loc->LatitudeTxt->text(), QStringLiteral("47.1 N"));
    EXPECT_EQ(loc->LongitudeTxt->text(), QStringLiteral("15.4 E"));
    EXPECT_EQ(loc->Combo1->currentText(), QStringLiteral("1 hour"));
    EXPECT_EQ(Field("DLS_DeltaTime"), 60);  // the correction amount is written at once
    EXPECT_FALSE(loc->Panel3D1[3]->isHidden());
    EXPECT_TRUE(loc->ApplySaveRule());
    EXPECT_EQ(Field("ID"), 1064);
    EXPECT_EQ(Field("StateID"), 0);
    EXPECT_EQ(Field("CountryID"), 14);
    EXPECT_EQ(Field("Latitude"), 471);
    EXPECT_EQ(Field("TimezoneID"), 27);
    EXPECT_GT(Field("DLS_StartMonth"), 0);

    // The next activation shows the stored city again, each list entry once.
    const int zones = loc->ZoneCombo->count();
    loc->Form_Activate();
    EXPECT_EQ(loc->ZoneCombo->count(), zones);
    EXPECT_EQ(loc->cmbState->currentData().toInt(), 1064);
    EXPECT_TRUE(loc->optLocation[1]->isChecked());
}

// The shift chosen in the list is written at once; when the engine refuses it, the user is told,
// the project counts as unsaved, and choosing it again writes it.
TEST_F(LocationWindow, ARefusedShiftIsToldAndChoosingItAgainWritesIt) {
    Open();
    const int before = Field("DLS_DeltaTime");
    ASSERT_NE(before, 60);
    gSaved = vb::True;
    jet::InjectFault({.statement = 1});
    {
        PromptScript script;
        script.MsgBox("The daylight-saving time shift could not be saved");
        Choose(loc->Combo1, 60);
    }
    jet::ClearFault();
    EXPECT_EQ(Field("DLS_DeltaTime"), before);
    EXPECT_EQ(gSaved, vb::False);
    // The list shows the shift the project holds again, and the rule with it.
    EXPECT_EQ(loc->Combo1->currentData().toInt(), before);
    EXPECT_EQ(loc->Panel3D1[0]->isHidden(), before == 0);
    {
        PromptScript none;
        Choose(loc->Combo1, 60);
    }
    EXPECT_EQ(Field("DLS_DeltaTime"), 60);
}

// Done stores the shift the list shows, as it stores the rest of what the window shows, even when
// the list's own write did not happen.
TEST_F(LocationWindow, DoneStoresTheShiftTheListShows) {
    Exec(QStringLiteral("UPDATE Cities SET DLS_StartMonth = 3, DLS_EndMonth = 10, DLS_StartMonthDay = 2, DLS_EndMonthDay = 1, "
                        "DLS_StartWeekDay = 1, DLS_EndWeekDay = 1, DLS_StartTime = 120, DLS_EndTime = 120, DLS_DeltaTime = 0"));
    Open();
    ASSERT_EQ(Field("DLS_DeltaTime"), 0);
    loc->Combo1->setCurrentIndex(loc->Combo1->findData(30));  // shown, not written
    loc->cmdDone_Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(Field("DLS_DeltaTime"), 30);
}

TEST_F(LocationWindow, StatesThenCitiesAndIncompleteEntriesKeepTheWindowWithOneMessage) {
    Open();
    loc->optLocation[1]->click();
    Choose(loc->cmbCountry, 1);
    EXPECT_EQ(loc->lblHead[1]->text(), QStringLiteral("State"));
    EXPECT_FALSE(loc->cmbCity->isHidden());
    EXPECT_TRUE(loc->cmbCity->isEnabled());
    Choose(loc->cmbState, 1);  // Alabama
    ASSERT_GT(loc->cmbCity->count(), 0);
    Choose(loc->cmbCity, 2);   // Birmingham
    EXPECT_EQ(loc->LatitudeTxt->text(), QStringLiteral("33.5 N"));
    EXPECT_EQ(loc->StartDayCombo->currentData().toInt(), 2);

    loc->EndWkdayCombo->setCurrentIndex(-1);
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("The Time Zone or the Day Light Saving time information is not complete"));
        loc->cmdDone_Click();
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(forms::Forms::IsLoaded(QStringLiteral("frmLocation")));
    EXPECT_EQ(Field("ID"), 0);

    loc->EndWkdayCombo->setCurrentIndex(0);
    loc->cmdDone_Click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmLocation")));
    EXPECT_EQ(Field("ID"), 2);
    EXPECT_EQ(Field("StateID"), 1);
    EXPECT_EQ(Field("Reference"), -90);
    EXPECT_EQ(Field("DLS_EndWeekDay"), 1);
    EXPECT_EQ(Field("DLS_StartTime"), 120);
}

TEST_F(LocationWindow, ASaveKeepsTheWindowAndWritesItsChoice) {
    Open();
    loc->LatitudeTxt->setText(QStringLiteral("10.0 S"));
    gKeepFormsOpen = vb::True;
    EXPECT_FALSE(forms::Forms::Unload(loc));
    gKeepFormsOpen = vb::False;
    EXPECT_EQ(Field("Latitude"), -100);
    EXPECT_TRUE(forms::Forms::IsLoaded(QStringLiteral("frmLocation")));
}

TEST_F(LocationWindow, AnEmptyCitiesTableGetsItsRowOnTheFirstActivation) {
    Exec(QStringLiteral("DELETE * FROM Cities"));
    Open();
    EXPECT_EQ(Count(QStringLiteral("Cities")), 1);
    EXPECT_EQ(loc->cmbCountry->currentIndex(), -1);
}

TEST_F(LocationWindow, WithoutTheCatalogOnlyAUserDefinedLocationIsOffered) {
    TempDir empty;
    gAppPath = empty.Path() + QLatin1Char('/');
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("cities catalog cannot be read"));
        Open();
    }
    EXPECT_FALSE(loc->CatalogOpen());
    EXPECT_TRUE(loc->optLocation[0]->isChecked());
    EXPECT_FALSE(loc->optLocation[1]->isEnabled());
    loc->LatitudeTxt->setText(QStringLiteral("45.5 N"));
    EXPECT_TRUE(loc->ApplySaveRule());
    EXPECT_EQ(Field("Latitude"), 455);
}

TEST_F(LocationWindow, TheProgramClosingItReportsIncompleteEntriesOnce) {
    Open();
    loc->ZoneCombo->setCurrentIndex(-1);
    PromptScript script;
    script.MsgBox(QStringLiteral("is not complete"));
    EXPECT_TRUE(forms::Forms::Unload(loc));
}

TEST_F(LocationWindow, AMidnightRuleTimeShownEmptyIsKeptAsStored) {
    Exec(QStringLiteral("UPDATE Cities SET DLS_DeltaTime = 60, DLS_StartMonth = 9, DLS_EndMonth = 4, DLS_StartMonthDay = 1, "
                        "DLS_EndMonthDay = 1, DLS_StartWeekDay = 1, DLS_EndWeekDay = 1, DLS_StartTime = 0, DLS_EndTime = 0"));
    Open();
    EXPECT_TRUE(loc->StartTimeTxt->text().isEmpty());
    EXPECT_FALSE(loc->Panel3D1[0]->isHidden());
    EXPECT_TRUE(loc->ApplySaveRule());  // nothing changed: no incomplete message
    EXPECT_EQ(Field("DLS_StartTime"), 0);
    loc->EndTimeTxt->setText(QStringLiteral("1:30"));
    Leave(loc->EndTimeTxt);
    EXPECT_TRUE(loc->ApplySaveRule());
    EXPECT_EQ(Field("DLS_EndTime"), 90);
}

// On a Turkish desktop the morning and the afternoon are "ÖÖ" and "ÖS": a catalog city's rule times
// are shown, left and kept without a word, and a time typed the Turkish way is read.
TEST_F(LocationWindow, UnderTurkishARuleTimeShownIsKeptAndOneTypedIsRead) {
    LocaleScope turkish("tr_TR.UTF-8");
    Open();
    loc->optLocation[1]->click();
    Choose(loc->cmbCountry, 1);
    Choose(loc->cmbState, 1);  // Alabama
    Choose(loc->cmbCity, 2);   // Birmingham: from 2:00 to 2:00
    for (QLineEdit* box : {loc->StartTimeTxt, loc->EndTimeTxt}) {
        const QString shown = box->text();
        Leave(box);  // no message
        EXPECT_EQ(box->text(), QStringLiteral("2:00")) << shown.toStdString();
    }
    loc->EndTimeTxt->setText(QStringLiteral("3:30 ös"));
    Leave(loc->EndTimeTxt);
    EXPECT_EQ(loc->EndTimeTxt->text(), QStringLiteral("15:30"));
    loc->cmdDone_Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(Field("DLS_StartTime"), 120);
    EXPECT_EQ(Field("DLS_EndTime"), 930);
}

namespace {

// A new project as the wizard writes it where the user left every name to the program (units, an
// accessory, a panel, and so their zones, presets, buttons and circuits), but for one unit's name,
// typed with a letter the device does not hold, so that the compile tells the user how it is stored.
WizardAnswers LeftToTheProgram() {
    WizardAnswers a;
    a.Reset();
    a.WantsScenes = a.WantsSchedules = a.WantsPanels = a.WantsSuperSequence = vb::True;
    a.UnitCount = 2;
    a.UnitZones[1] = 8;
    a.UnitZones[2] = 4;
    a.UnitNames[2] = QStringLiteral("Foyer Ω");
    AccessoryCatalog catalog;
    EXPECT_TRUE(catalog.Load(QStringLiteral(TAV_TEST_APP_DIR "/korvns.mdb")));
    for (const auto& [id, model] : catalog.Models())
        if (model.buttons > 0 && model.firstFunction != 0) {
            a.AccessoryCount = 1;
            a.AccessoryModels[1] = id;
            a.AccessoryFunctions[1] = model.firstFunction;
            a.AccessoryButtons[1] = model.buttons;
            break;
        }
    EXPECT_EQ(a.AccessoryCount, 1) << "no accessory model with buttons in the catalog";
    a.PanelCount = 1;
    a.PanelCircuits[1] = 3;
    return a;
}

// What a user does on a desktop in his language: a new project from the wizard, leaving to the
// program every name it would make, a unit given a model in the unit list and never named, then the
// System Location window, typing what the window shows him the way it shows it, and File > Save; the
// saved file then compiled and sent to the device. The rows saved, and what the device gets.
class LocaleJourney : public ::testing::Test {
protected:
    struct Outcome {
        tablerows::Rows cities, sysData;
        tablerows::Tables rows;  // every table of the saved project, its time stamp aside
        QString lastModified;
        QByteArray blocks;       // compiled with a time stamp of the test's, for comparing runs
        QString saved;           // the saved file, kept for sending
    };
    // What the device got of a project, and what the user was told on the way.
    struct Sent {
        QStringList received;
        QJsonArray memory;
        QStringList told;
    };
    void TearDown() override {
        forms::Forms::DestroyAll();
        FlushDeletes();
        ResetProjectState();
    }
    // What the project holds before the location is typed: the template as it is, or what the
    // program makes of the steps before.
    enum class Before { Template, LeftToTheProgram };
    // `refused`: a latitude that is no number on the desktop, typed over the one the box shows and
    // left before Done (refused whole, in words).
    Outcome Run(const char* localeName, Before before, const QString& refused = {}) {
        Outcome out;
        LocaleScope locale(localeName);
        TempDir dir;
        const QString work = dir.File(QStringLiteral("work.tav"));
        const QString folder = files_.File(QStringLiteral("run %1").arg(++runs_));
        EXPECT_TRUE(QDir().mkpath(folder));
        const QString saved = folder + QStringLiteral("/Site.tav");
        EXPECT_TRUE(QFile::copy(QStringLiteral(TAV_TEST_APP_DIR "/mt_kpx.mdb"), work));
        QFile(work).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        gProjectDB = jet::Workspace::Default().OpenDatabase(work);
        gAppPath = QStringLiteral(TAV_TEST_APP_DIR "/");
        gSaved = vb::True;
        gProjectType = 1;
        mdiStart::SetEndProgram([] {});
        EXPECT_NE(mdiStart::Get(), nullptr);

        if (before == Before::LeftToTheProgram) {
            EXPECT_EQ(WriteWizardProject(gProjectDB, LeftToTheProgram(), 3, QStringLiteral(TAV_TEST_APP_DIR "/CITIES.MDB")), 1);
            gProjectDB.Execute(QStringLiteral("UPDATE Units SET Type = 7504 WHERE ID = 5"));
            bool changed[9] = {};
            changed[4] = true;
            ApplyUnitModelChanges(gProjectDB, changed);
            // An event at 7:30 and one at sunrise in the weekday schedule, and Christmas on Special 1.
            EventsStore::ReplaceEvents(gProjectDB, 1, false, {{1, 1, 450, 0, 5, 1}});
            EventsStore::ReplaceEvents(gProjectDB, 1, true, {{2, 1, 0, 2, 3, 3}});
            calendar::WriteMonthMarks(gProjectDB, 12, 31, {{25, 3}});
        }

        auto* loc = forms::Forms::Get<frmLocation>(QStringLiteral("frmLocation"));
        EXPECT_TRUE(loc);
        if (!loc) return out;
        loc->Show();
        loc->LatitudeTxt->setText(QStringLiteral("40.7 N"));
        Leave(loc->LatitudeTxt);
        loc->LongitudeTxt->setText(QStringLiteral("74.1 W"));
        Leave(loc->LongitudeTxt);
        Choose(loc->Combo1, 60);
        Choose(loc->StartMonCombo, 3);
        Choose(loc->StartDayCombo, 2);
        Choose(loc->StartWkdayCombo, 1);
        Choose(loc->EndMonCombo, 11);
        Choose(loc->EndDayCombo, 1);
        Choose(loc->EndWkdayCombo, 1);
        const TimeStyle style = SystemTimeStyle();
        loc->StartTimeTxt->setText(TwelveHourTimeText(150, style, false));
        Leave(loc->StartTimeTxt);
        loc->EndTimeTxt->setText(TimeOfDayText(930, style));
        Leave(loc->EndTimeTxt);
        if (!refused.isEmpty()) {
            QApplication::setActiveWindow(loc);
            loc->LatitudeTxt->setFocus();
            QApplication::processEvents();
            keyboard::Press(loc, Qt::Key_A, Qt::ControlModifier);
            keyboard::Type(loc, refused);
            PromptScript script;
            script.MsgBox(QStringLiteral("\"%1\" is not one. The box shows 40.7 N again.").arg(refused));
            keyboard::Press(loc, Qt::Key_Tab);
            QCoreApplication::processEvents();
            EXPECT_EQ(script.Remaining(), 0) << localeName << " " << refused.toStdString();
        }
        loc->cmdDone_Click();
        QCoreApplication::processEvents();

        gWorkCopyPath = work;
        gProjectPath = saved;
        EXPECT_TRUE(SaveProjectCommand());
        out.saved = saved;
        out.cities = tablerows::ReadFile(saved, QStringLiteral("Cities"), {QStringLiteral("ID")});
        out.sysData = tablerows::ReadFile(saved, QStringLiteral("SysData"), {QStringLiteral("FileType")});
        for (auto& [key, row] : out.sysData) out.lastModified = row[QStringLiteral("LastModified")], row.erase(QStringLiteral("LastModified"));

        TempDir pinned;
        const QString copy = pinned.File(QStringLiteral("Site.tav"));
        EXPECT_TRUE(QFile::copy(saved, copy));
        QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        jet::Database db = jet::Workspace::Default().OpenDatabase(copy);
        db.Execute(QStringLiteral("UPDATE SysData SET LastModified = '12/14/2026 11:00:00'"));
        out.rows = tablerows::ReadAll(db);
        horarium::HorariumLibrary library(QStringLiteral(TAV_TEST_APP_DIR));
        transfer::CompileInputs in;
        in.timeFeatures.fill(true);
        in.unitNames = true;
        in.fileName = true;
        in.fileNameText = QStringLiteral("Site.tav");
        in.revisionReply = [] { return QStringLiteral(":V\r\n:v 04 02 10 \r\nOK\r\n"); };
        in.sun = transfer::LibrarySun(library);
        const transfer::CompileResult result = transfer::CompileBlocks(db, in);
        EXPECT_TRUE(result.Failed().isEmpty()) << result.Failed().join(',').toStdString();
        for (const transfer::BlockImage& image : result.images)
            for (const auto& block : image.blocks) out.blocks += image.file.toLatin1() + QByteArray::number(block.address, 16) + block.bytes;
        db.Close();
        forms::Forms::DestroyAll();
        FlushDeletes();
        ResetProjectState();
        return out;
    }

    // The saved project opened and sent as the user sends it: the transfer options as the dialog
    // offers them, then the compile window against a device that has its units, accessory and panel;
    // every question answered as a user closing it would.
    Sent Send(const QString& saved, const char* localeName) {
        Sent sent;
        LocaleScope locale(localeName);
        // The program's folders and link settings as this run leaves them, given back at the end.
        const QString iniPath = gIniPath, workDir = gWorkDir, appPath = gAppPath, templatePath = gTemplatePath;
        const float delay = CommunicationDelay;
        TempWinDir settings;
        gIniPath = settings.WinDir() + QStringLiteral("/tavinor.ini");
        gWorkDir = settings.WorkDir() + QStringLiteral("/");
        gAppPath = QStringLiteral(TAV_TEST_APP_DIR "/");
        gTemplatePath = gAppPath + QStringLiteral("mt_kpx.mdb");
        horarium::HorariumLibrary::Program().SetFolder(QStringLiteral(TAV_TEST_APP_DIR));
        InitLevelTable();
        CommunicationDelay = 1;
        ComputeLinkTimeouts();
        mdiStart::SetEndProgram([] {});
        EXPECT_NE(mdiStart::Get(), nullptr);
        const ui::PromptHandler previous = ui::GetPromptHandler();
        ui::SetPromptHandler([&sent](const ui::Prompt& p) {
            sent.told << p.text;
            return PromptScript::SafeAnswer(p);
        });
        const OpenOutcome opened = OpenProjectFile(saved);
        EXPECT_EQ(opened, OpenOutcome::Opened) << sent.told.join('\n').toStdString();
        // The device holds what the project says it has.
        QJsonObject state = DevSim::DefaultState();
        QJsonArray units, accessories, panels;
        if (opened == OpenOutcome::Opened) {
            jet::Recordset rs = gProjectDB.OpenRecordset(QStringLiteral("SELECT ID, Type FROM Units WHERE Type > 0 AND Available = -1"),
                                                         jet::dbOpenSnapshot);
            for (; !rs.AtEOF(); rs.MoveNext()) {
                const int type = rs.Value(QStringLiteral("Type")).toInt();
                units << QJsonObject{{"address", rs.Value(QStringLiteral("ID")).toInt()}, {"family", type / 100}, {"zones", type % 100}};
            }
            rs = gProjectDB.OpenRecordset(QStringLiteral("SELECT Accessories.Address, RemoteFunction.rruResponse FROM Accessories, "
                                                         "RemoteFunction WHERE RemoteFunction.RemoteID = Accessories.Type AND "
                                                         "RemoteFunction.FunctionID = Accessories.[Function]"),
                                          jet::dbOpenSnapshot);
            for (; !rs.AtEOF(); rs.MoveNext())
                accessories << QJsonObject{{"address", rs.Value(QStringLiteral("Address")).toInt()},
                                           {"code", rs.Value(QStringLiteral("rruResponse")).toInt()}, {"firstByte", 0}, {"rru", QJsonArray{0, 0}}};
            rs = gProjectDB.OpenRecordset(QStringLiteral("SELECT Address, CircuitCount FROM Panels"), jet::dbOpenSnapshot);
            for (; !rs.AtEOF(); rs.MoveNext()) {
                QJsonArray dimmers;
                for (int d = 1; d <= rs.Value(QStringLiteral("CircuitCount")).toInt(); ++d) dimmers << QJsonObject{{"dimmer", d}};
                panels << QJsonObject{{"address", rs.Value(QStringLiteral("Address")).toInt()}, {"status", 0}, {"dimmers", dimmers}};
            }
            rs.Close();
        }
        state[QStringLiteral("units")] = units;
        state[QStringLiteral("accessories")] = accessories;
        state[QStringLiteral("panels")] = panels;
        DevSim sim(state);
        EXPECT_TRUE(sim.Started()) << sim.Error().toStdString();
        if (opened == OpenOutcome::Opened && sim.Started()) {
            sim.PointTelnet();
            gDeviceKind = kDeviceInterface;
            auto* options = forms::Forms::Get<frmDownload>(QStringLiteral("frmDownload"));
            // OK once the dialog stands as the active window, as the user presses it.
            auto* press = new QTimer(options);
            QObject::connect(press, &QTimer::timeout, options, [options, press, tries = 0]() mutable {
                if (!options->isActiveWindow() && ++tries < 200) return;
                press->deleteLater();
                options->cmdOK->click();
            });
            press->start(1);
            options->Show(forms::vbModal);
            auto* compil = forms::Forms::Get<Compil>(QStringLiteral("Compil"));
            compil->Show();
            EXPECT_EQ(compil->LastOutcome(), QStringLiteral("complete")) << localeName << "\n" << sent.told.join('\n').toStdString();
            sent.received = sim.Received();
            sent.memory = sim.SavedState().value(QStringLiteral("memory")).toArray();
        }
        if (LinkIsOpen()) CloseComm(Link::Instance().SerialPort());
        ui::SetPromptHandler(previous);
        gDeviceKind = 0;
        forms::Forms::DestroyAll();
        FlushDeletes();
        ResetProjectState();
        gIniPath = iniPath;
        gWorkDir = workDir;
        gAppPath = appPath;
        gTemplatePath = templatePath;
        CommunicationDelay = delay;
        ComputeLinkTimeouts();
        return sent;
    }

    TempDir files_;
    int runs_ = 0;
};

}  // namespace

// German and Turkish write a decimal comma (the C library too), Persian its own digits and the Arabic
// decimal sign. Every value the program writes itself (the names it gives, the time stamp of the
// save, every field it fills) is saved as under C, and what the device gets of the saved file and
// what the user is told on the way are those of the same file sent under C: the notices of a
// transfer name units, zones and scenes by the program's own numbers (no clock time or date is
// among them, which would follow the desktop).
TEST_F(LocaleJourney, WhatAUserTypesOnADesktopInAnotherLanguageIsSavedAndCompiledAsUnderC) {
    const Outcome c = Run("C", Before::LeftToTheProgram);
    ASSERT_FALSE(c.blocks.isEmpty());
    // Every table of the program's holds rows the journey made or the program brought, so whatever
    // the program writes in any of them is compared: a table the journey leaves empty fails here.
    jet::Database program = jet::Workspace::Default().OpenDatabase(QStringLiteral(TAV_TEST_APP_DIR "/mt_kpx.mdb"), false, true);
    for (const jet::TableDef& table : program.TableDefs())
        if (!table.IsLinked()) EXPECT_FALSE(c.rows.count(table.Name()) == 0 || c.rows.at(table.Name()).empty()) << table.Name().toStdString();
    program.Close();
    EXPECT_EQ(c.cities.begin()->second.at(QStringLiteral("DLS_StartTime")), QStringLiteral("150"));
    EXPECT_EQ(c.cities.begin()->second.at(QStringLiteral("DLS_EndTime")), QStringLiteral("930"));
    EXPECT_EQ(c.cities.begin()->second.at(QStringLiteral("Latitude")), QStringLiteral("407"));
    for (const char* name : {"de_DE.UTF-8", "tr_TR.UTF-8", "fa_IR.UTF-8"}) {
        const Outcome other = Run(name, Before::LeftToTheProgram);
        EXPECT_EQ(tablerows::Differences(c.cities, other.cities), QString()) << name;
        EXPECT_EQ(tablerows::Differences(c.sysData, other.sysData), QString()) << name;
        EXPECT_EQ(tablerows::Differences(c.rows, other.rows).toStdString(), "") << name;
        EXPECT_TRUE(QLocale::c().toDateTime(other.lastModified, QStringLiteral("M/d/yyyy h:mm:ss AP")).isValid())
            << name << " " << other.lastModified.toStdString();
        EXPECT_EQ(other.blocks, c.blocks) << name;
        // The file saved there, its own time stamp and all, is sent there as it is under C.
        const Sent here = Send(other.saved, name);
        const Sent underC = Send(other.saved, "C");
        ASSERT_FALSE(underC.memory.isEmpty()) << name;
        EXPECT_EQ(here.received.join('\n').toStdString(), underC.received.join('\n').toStdString()) << name;
        EXPECT_EQ(here.memory, underC.memory) << name;
        EXPECT_EQ(here.told.join('\n').toStdString(), underC.told.join('\n').toStdString()) << name;
    }
}

// A latitude typed as no number of its desktop ("4,5" where the decimal sign is the point, "12,5"
// under a Swiss German desktop, "1.234,5" under a French one, "1e3") was saved as the number of the
// keys left around the refused one: it is refused whole, and the saved project, reopened, and what is
// compiled from it are those of a run in which it was never typed.
TEST_F(LocaleJourney, ALatitudeRefusedWholeLeavesTheSavedProjectAsIfNeverTyped) {
    const Outcome c = Run("C", Before::Template);
    ASSERT_FALSE(c.blocks.isEmpty());
    const struct {
        const char* desktop;
        const char* typed;
    } cases[] = {{"hi_IN.UTF-8", "4,5"}, {"de_CH.UTF-8", "12,5"}, {"fr_FR.UTF-8", "1.234,5"}, {"en_US.UTF-8", "1e3"}};
    for (const auto& k : cases) {
        const std::string name = std::string(k.desktop) + " \"" + k.typed + "\"";
        const Outcome other = Run(k.desktop, Before::Template, QString::fromUtf8(k.typed));
        EXPECT_EQ(tablerows::Differences(c.cities, other.cities), QString()) << name;
        EXPECT_EQ(tablerows::Differences(c.sysData, other.sysData), QString()) << name;
        EXPECT_EQ(tablerows::Differences(c.rows, other.rows).toStdString(), "") << name;
        EXPECT_EQ(other.blocks, c.blocks) << name;
    }
}
