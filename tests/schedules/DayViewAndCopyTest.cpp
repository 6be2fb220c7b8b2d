/*
 * Exercises the day view (frmEvent) and the schedule copy dialog (frmSchCopy) as real forms over a
 * project database. Events go in through AddEvent, globals such as gSelectedSchedule and
 * gSelectedDate tell the day view what to show, and the tests read back its table, labels and
 * caption. Those globals are set before the form is activated. The copy tests drop a schedule or
 * press a key while a PromptScript holds the expected message boxes and their answers, then count
 * the events in the target schedule. One test needs no form and hands its rows straight to
 * DayViewRows.
 */
#include "ScheduleEditorFixture.h"

#include "common/Keyboard.h"

#include "horarium/binding/HorariumLibrary.h"
#include "platform/profile.h"
#include "project/ProjectGlobals.h"
#include "project/ProjectCheck.h"
#include "schedules/DayViewSelection.h"
#include "schedules/frmEvent.h"
#include "schedules/frmSchCopy.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>

namespace {

class DayView : public ScheduleTest {
protected:
    // Cities takes latitude and longitude in tenths of a degree (398 is 39.8 N, -896 is 89.6 W),
    // the meridian in whole degrees and the clock change in minutes after midnight (120 is 2:00).
    // The profile values fix a 24-hour clock with a colon, so 420 reads 7:00 whatever the
    // desktop's own settings are.
    void SetUp() override {
        ScheduleTest::SetUp();
        profile::SetSystemProfileValue(QStringLiteral("intl"), QStringLiteral("iTime"), QStringLiteral("1"));
        profile::SetSystemProfileValue(QStringLiteral("intl"), QStringLiteral("sTime"), QStringLiteral(":"));
        // Springfield, IL with the United States rule.
        gProjectDB.Execute(QStringLiteral(
            "UPDATE Cities SET Latitude = 398, Longitude = -896, Reference = -90, DLS_StartMonth = 3, DLS_EndMonth = 11, "
            "DLS_StartWeekDay = 1, DLS_EndWeekDay = 1, DLS_StartMonthDay = 2, DLS_EndMonthDay = 1, DLS_StartTime = 120, "
            "DLS_EndTime = 120, DLS_DeltaTime = 60"));
        // The arguments are schedule, index, time, type, command and units. Type 0 counts time
        // from midnight, while the others count from sunrise or sunset: -30 with type 1 is half an
        // hour before sunrise, 0 with type 4 is sunset itself. Units are a bit mask, so 5 (1 + 4)
        // means units 1 and 3.
        AddEvent(1, 1, 420, 0, 3, 5);
        AddEvent(1, 2, -30, 1, 36, 7);
        AddEvent(1, 3, 0, 4, 34, 2);
        gSelectedSchedule = 1;
        gSelectedScheduleName = QStringLiteral("Weekday");
        // An invalid date means the schedule is viewed by itself; tests that want a day set the
        // date before they call Open.
        gSelectedDate = QDate();
    }
    // The library folder and the profile values outlive the fixture's own objects, so they are put
    // back here, before the base class takes down the rest.
    void TearDown() override {
        horarium::HorariumLibrary::Program().SetFolder(QString());
        profile::ClearSystemProfileValues();
        ScheduleTest::TearDown();
    }
    // Each cell must hold an item, even one with empty text, because the pointer is used without a
    // check.
    static QStringList Column(frmEvent* f, int column) {
        QStringList out;
        for (int r = 0; r < f->dataEvents->rowCount(); ++r) out << f->dataEvents->item(r, column)->text();
        return out;
    }
    // Activates the form directly instead of showing it, so the tests can read its contents
    // without a visible window.
    frmEvent* Open() {
        auto* f = forms::Forms::Get<frmEvent>(QStringLiteral("frmEvent"));
        if (f) f->Form_Activate();
        return f;
    }
};

TEST_F(DayView, WithoutADateListsOffsets) {
    frmEvent* f = Open();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Caption(), QStringLiteral("Weekday"));
    EXPECT_EQ(f->HelpContextID(), 100);
    EXPECT_TRUE(f->SunrisePnl->isHidden());
    EXPECT_EQ(Column(f, 0), QStringList{QStringLiteral("7:00")});
    EXPECT_EQ(Column(f, 1), QStringList{QStringLiteral("SELECT SCENE 3")});
    EXPECT_EQ(Column(f, 2), QStringList{QStringLiteral("A1, A3")});
    EXPECT_TRUE(f->LegendPnl->isHidden());
    // Tab 0 lists clock events, tab 1 those tied to the sun and tab 2 both, which gives 1, 2 and 3
    // rows for the events of SetUp.
    f->tabEventType->setCurrentIndex(1);
    EXPECT_EQ(Column(f, 0), (QStringList{QStringLiteral("0:30 BR"), QStringLiteral(" SUNSET")}));
    // Command 36 (super sequence on) works without units, so its stored mask of 7 shows as
    // nothing; the mask 2 of the sunset event is unit 2, A2.
    EXPECT_EQ(Column(f, 2), (QStringList{QString(), QStringLiteral("A2")}));
    EXPECT_TRUE(f->LegendPnl->text().contains(QStringLiteral("BR: Before Sunrise")));
    f->tabEventType->setCurrentIndex(2);
    EXPECT_EQ(Column(f, 0), (QStringList{QStringLiteral("7:00"), QStringLiteral("0:30 BR"), QStringLiteral(" SUNSET")}));
    EXPECT_EQ(f->LegendPnl->text(), QStringLiteral("* Indicates Sunrise/Sunset Events"));
}

TEST_F(DayView, WithADateShowsSunTimesAndEventClockTimes) {
    ASSERT_TRUE(program_.Has(QStringLiteral("libhorarium.so"))) << "no library built";
    LocaleScope american("en_US.UTF-8");  // the caption's date is written in the desktop's digits
    horarium::HorariumLibrary::Program().SetFolder(program_.Path());
    // The day is held twice, as a QDate and as three numbers, and the two must agree.
    gSelectedDate = QDate(2026, 6, 21);
    gSelectedYear = 2026;
    gSelectedMonth = 6;
    gSelectedDay = 21;
    frmEvent* f = Open();
    ASSERT_TRUE(f->HasSunTimes());
    EXPECT_TRUE(f->Caption().endsWith(QStringLiteral(" - Weekday")));
    EXPECT_TRUE(f->Caption().contains(QStringLiteral("2026")));
    const DaySample sun = f->SunTimes();
    // 330 is 5:30. Without the daylight hour sunrise would be near 4:30, well outside the
    // tolerance of 20 minutes, so a lost shift fails here.
    EXPECT_NEAR(sun.sunrise, 330, 20);  // daylight time
    EXPECT_EQ(f->RiseTimeLbl->text(), QStringLiteral("%1:%2").arg(sun.sunrise / 60).arg(sun.sunrise % 60, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(gDstRule.DeltaTime, 60);
    f->tabEventType->setCurrentIndex(2);
    const QStringList times = Column(f, 0);
    ASSERT_EQ(times.size(), 3);
    // With a date the offset becomes a clock time marked with an asterisk: a sunrise of 330 gives
    // 330 - 30 = 300, shown as 5:00*. The expected text is built from the form's own sunrise, so
    // it holds for whatever minute the library returns.
    const int before = sun.sunrise - 30;
    EXPECT_EQ(times[1], QStringLiteral("%1:%2*").arg(before / 60).arg(before % 60, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(times[2], f->SetTimeLbl->text() + QStringLiteral("*"));
    // A picture to look at when asked for ($TAV_SHOT_DIR).
    const QString shots = qEnvironmentVariable("TAV_SHOT_DIR");
    if (!shots.isEmpty()) {
        f->Show();
        // Lets the pending layout and paint events run, so that the picture shows the finished
        // window.
        QApplication::processEvents();
        f->grab().save(shots + QStringLiteral("/day-view.png"));
        f->Hide();
    }
}

TEST_F(DayView, AMissingLibraryOrLocationNeverStopsIt) {
    gSelectedDate = QDate(2026, 6, 21);
    gSelectedYear = 2026;
    gSelectedMonth = 6;
    gSelectedDay = 21;
    horarium::HorariumLibrary::Program().SetFolder(dir_.Path());  // no library there
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("sunrise and sunset"));
        frmEvent* f = Open();
        EXPECT_TRUE(f->RiseTimeLbl->text().isEmpty());
        EXPECT_EQ(f->dataEvents->rowCount(), 1);
        // The form is unloaded and its deletion carried out so that the next Open starts from a
        // new form, not from the state this one was left in.
        forms::Forms::Unload(f);
        FlushDeletes();
    }
    // With no location there is nothing to compute the sun from: the label stays empty, no prompt
    // is scripted, and all three events are still listed.
    gProjectDB.Execute(QStringLiteral("DELETE * FROM Cities"));
    frmEvent* f = Open();
    EXPECT_TRUE(f->SetTimeLbl->text().isEmpty());
    f->tabEventType->setCurrentIndex(2);
    EXPECT_EQ(f->dataEvents->rowCount(), 3);
}

TEST(DayViewRowsTest, PolarDayLeavesAstronomicTimesEmpty) {
    TimeStyle h24;
    h24.hour24 = true;
    DaySample none;
    none.none = true;
    // The first event is at minute 60 and the second is tied to sunrise. On a day without sun the
    // second keeps its row and loses just its time, so the event itself does not vanish from the
    // list.
    const std::vector<StoredEvent> events = {{1, 1, 60, 0, 1, 0}, {1, 1, -15, 2, 2, 0}};
    const auto rows = DayViewRows(events, 2, &none, h24);
    EXPECT_EQ(rows[0].time, QStringLiteral("1:00"));
    EXPECT_TRUE(rows[1].time.isEmpty());
}

class CopyDialog : public ScheduleTest {
protected:
    // Plays a whole drag without a mouse. The payload is the schedule number, a newline and its
    // name, such as "1\nWeekday", and the target row counts from 0, so row 1 is schedule 2. The
    // events go to the viewport, which is where a Qt item view receives drags, in the order enter,
    // move, drop. The list must already be laid out, or the item's rectangle gives no usable
    // position.
    void DropSchedule(frmSchCopy* f, int source, const QString& text, int targetRow) {
        QListWidget* to = f->listCopyTo;
        const QPoint pos = to->visualItemRect(to->item(targetRow)).center();
        QMimeData data;
        data.setData(QLatin1String(kScheduleCopyMime), (QString::number(source) + QLatin1Char('\n') + text).toUtf8());
        QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(to->viewport(), &enter);
        QDragMoveEvent move(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(to->viewport(), &move);
        QDropEvent drop(QPointF(pos), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(to->viewport(), &drop);
    }
};

TEST_F(CopyDialog, CopiesByOptionAfterTheQuestion) {
    AddEvent(1, 1, 60, 0, 1, 1);
    AddEvent(1, 2, -30, 1, 2, 0);
    AddEvent(2, 5, 600, 0, 3, 0);
    auto* f = forms::Forms::Get<frmSchCopy>(QStringLiteral("frmSchCopy"));
    ASSERT_TRUE(f);
    f->Show();
    QApplication::processEvents();
    EXPECT_TRUE(f->optCopyType[2]->isChecked());
    EXPECT_TRUE(f->optCopy[0]->isChecked());
    EXPECT_EQ(f->listCopyFrom->count(), 4);
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("Copy Weekday to Weekend?"), ui::vbNo);
        DropSchedule(f, 1, QStringLiteral("Weekday"), 1);
    }
    // Answering No leaves Weekend with the one event it had.
    EXPECT_EQ(Events(2).size(), 1u);
    f->optCopy[1]->click();  // append after Index 5
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("Copy Weekday to Weekend?"), ui::vbYes);
        script.MsgBox(QStringLiteral("Event Copy Complete!"));
        DropSchedule(f, 1, QStringLiteral("Weekday"), 1);
    }
    auto rows = Events(2);
    // The one event of Weekend plus both of Weekday, the clock one and the sunrise one, since copy
    // type 2 is still chosen. Appended events are numbered on from the highest index: after 5
    // comes 6.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].index, 6);
    EXPECT_EQ(gSaved, 0);
    // Copy type 1 takes just the events tied to the sun. Once those are deleted from Weekend it
    // still holds clock events, yet there is nothing to copy.
    f->optCopyType[1]->click();
    f->optCopy[0]->click();
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("Copy Weekend to Special 1?"), ui::vbYes);
        script.MsgBox(QStringLiteral("No Events To Copy"));
        gProjectDB.Execute(QStringLiteral("DELETE * FROM Events WHERE Schedule = 2 AND Type <> 0"));
        DropSchedule(f, 2, QStringLiteral("Weekend"), 2);
    }
    f->cmdDone->click();
    FlushDeletes();
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmSchCopy")));
}

// "Append to Existing Events" keeps to no count of the device's: a full schedule appended onto
// another three times leaves 180 there, and the project holds nothing the open tells or the transfer
// refuses. Appended onto itself again and again, the schedule doubles until what a project keeps in
// a schedule refuses the next copy in words, copying nothing: the program's own commands never make
// a project its own open refuses.
TEST_F(CopyDialog, AppendingPastSixtyCopiesUntilWhatAProjectKeeps) {
    for (int i = 1; i <= 60; ++i) AddEvent(1, i, i, 0, 1, 1);
    auto* f = forms::Forms::Get<frmSchCopy>(QStringLiteral("frmSchCopy"));
    ASSERT_TRUE(f);
    f->Show();
    QApplication::processEvents();
    f->optCopy[1]->click();
    // Each copy gets its own script: first the question, answered Yes, then the message given in
    // told, which is either the success or the refusal.
    auto copy = [&](int source, const QString& from, int targetRow, const QString& to, const QString& told) {
        PromptScript script;
        script.MsgBox(QStringLiteral("Copy %1 to %2?").arg(from, to), ui::vbYes);
        script.MsgBox(told);
        DropSchedule(f, source, from, targetRow);
    };
    for (int k = 1; k <= 3; ++k) {
        copy(1, QStringLiteral("Weekday"), 1, QStringLiteral("Weekend"), QStringLiteral("Event Copy Complete!"));
        ASSERT_EQ(Events(2).size(), size_t(60 * k));
    }
    size_t held = 60;
    // Copying a schedule onto itself doubles it: 60, 120, 240 and so on. The loop stops while the
    // next doubling would pass the limit, so the copy after it has to be refused.
    while (2 * held <= size_t(fields::kEventsKeptPerSchedule)) {
        copy(1, QStringLiteral("Weekday"), 0, QStringLiteral("Weekday"), QStringLiteral("Event Copy Complete!"));
        held *= 2;
        ASSERT_EQ(Events(1).size(), held);
    }
    // Set to saved by hand, because the copies before have marked the project as changed;
    // otherwise the check below could not show that a refused copy leaves the flag alone.
    gSaved = vb::True;
    copy(1, QStringLiteral("Weekday"), 0, QStringLiteral("Weekday"),
         QStringLiteral("A project keeps at most %1 events in a schedule: nothing was copied.").arg(fields::kEventsKeptPerSchedule));
    EXPECT_EQ(Events(1).size(), held);
    EXPECT_EQ(gSaved, vb::True);  // nothing changed
    EXPECT_TRUE(fields::CheckProject(gProjectDB, fields::Door::Open).Clean());
    EXPECT_EQ(fields::WhyNotSent(gProjectDB, fields::Door::TransferRun), QString());
    f->cmdDone->click();
    FlushDeletes();
}

// A schedule was copied only by a drag from Copy From onto Copy To: Insert in either list copies the
// one chosen in Copy From onto the one chosen in Copy To, after the same question; Enter stays Done's.
TEST_F(CopyDialog, InsertCopiesTheChosenScheduleFromTheKeyboard) {
    AddEvent(1, 1, 60, 0, 1, 1);
    auto* f = forms::Forms::Get<frmSchCopy>(QStringLiteral("frmSchCopy"));
    ASSERT_TRUE(f);
    f->Show();
    // Focus, and with it the key press, depends on the dialog being the active window.
    QApplication::setActiveWindow(f);
    f->listCopyFrom->setFocus();
    f->listCopyFrom->setCurrentRow(0);  // Weekday, as the arrows choose it
    f->listCopyTo->setCurrentRow(2);    // Special 1
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("Copy Weekday to Special 1?"), ui::vbYes);
        script.MsgBox(QStringLiteral("Event Copy Complete!"));
        keyboard::Press(f, Qt::Key_Insert);
    }
    EXPECT_EQ(Events(3).size(), 1u);
    f->listCopyTo->setFocus();
    f->listCopyTo->setCurrentRow(3);
    {
        // The same key with the focus in the other list still copies from Copy From to Copy To;
        // the answer No keeps Special 2 empty.
        PromptScript script;
        script.MsgBox(QStringLiteral("Copy Weekday to Special 2?"), ui::vbNo);
        keyboard::Press(f, Qt::Key_Insert);
    }
    EXPECT_TRUE(Events(4).empty());
    keyboard::Press(f, Qt::Key_Return);
    FlushDeletes();
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmSchCopy")));
}

}  // namespace
