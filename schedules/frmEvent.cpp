/*
 * Lists one schedule's events and, for a chosen date, the sun times of that day. Form_Load sets
 * the texts and calls LoadSunTimes, which leaves its result in sun_ and hasSun_. Form_Activate and
 * each tab change then call RefreshEventGrid, which reads the events again and has DayViewRows
 * turn them into texts. The sun times therefore have to be in place before the grid is filled.
 */
#include "schedules/frmEvent.h"

#include "app/UserLocale.h"
#include "horarium/binding/HorariumLibrary.h"
#include "platform/jet/jet.h"
#include "platform/ui.h"
#include "project/ProjectGlobals.h"
#include "app/Strings.h"
#include "schedules/DayViewSelection.h"
#include "schedules/EventsStore.h"
#include "schedules/Rs232.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

std::vector<DayViewRow> DayViewRows(const std::vector<StoredEvent>& events, int tab, const DaySample* sun,
                                    const TimeStyle& style) {
    std::vector<DayViewRow> rows;
    rows.reserve(events.size());
    for (const StoredEvent& e : events) {
        DayViewRow r;
        r.action = GetCommandName(e.command);
        int mask = e.device;
        r.units = GetUnitsText(mask, e.command);
        // A clock time stands as it is; on the "Both" tab that is type 0. An astronomic event
        // falls through to the next cases.
        if (tab == 0 || (tab == 2 && e.type == 0)) {
            r.time = FormatTimeOfDay(e.time, style);
        } else if (tab == 1 || !sun) {
            // Without sun times an astronomic event can be told only relative to sunrise or
            // sunset.
            r.time = FormatAstroTime(e.time, e.type, style);
        } else if (!sun->none) {
            // Types 1 and 2 count from sunrise, the others from sunset: a sunrise at 390 and a
            // stored time of 15 give 405, shown with the star that the legend explains. On a day
            // without sunrise or sunset no branch applies and the time stays empty.
            const int base = (e.type == 1 || e.type == 2) ? sun->sunrise : sun->sunset;
            r.time = FormatTimeOfDay(base + e.time, style) + QStringLiteral("*");
        }
        rows.push_back(r);
    }
    return rows;
}

frmEvent::frmEvent() : forms::Form(QStringLiteral("frmEvent"), false) {
    SetHelpContextID(100);
    tabEventType = new QTabBar(this);
    tabEventType->setObjectName(QStringLiteral("tabEventType"));
    // The tabs are added before the signal is connected below, since a tab bar reports a change of
    // tab for the first one added.
    for (int i = 0; i < 3; ++i) tabEventType->addTab(QString());
    dataEvents = new QStandardItemModel(0, 3, this);
    dataEvents->setObjectName(QStringLiteral("dataEvents"));
    tdbgridEvents = new QTableView(this);
    tdbgridEvents->setObjectName(QStringLiteral("tdbgridEvents"));
    tdbgridEvents->setAccessibleName(QStringLiteral("Events"));
    tdbgridEvents->setModel(dataEvents);
    tdbgridEvents->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tdbgridEvents->setSelectionBehavior(QAbstractItemView::SelectRows);
    tdbgridEvents->verticalHeader()->hide();
    tdbgridEvents->horizontalHeader()->setStretchLastSection(true);
    // Builds a caption and value pair in a frame and hands both labels back through the reference
    // parameters; Form_Load fills in the caption, LoadSunTimes the value.
    auto panel = [this](const char* name, const char* label, QLabel*& caption, QLabel*& value) {
        auto* frame = new QFrame(this);
        frame->setObjectName(QLatin1String(name));
        frame->setFrameShape(QFrame::StyledPanel);
        caption = new QLabel(frame);
        value = new QLabel(frame);
        value->setObjectName(QLatin1String(label));
        value->setMinimumWidth(70);
        auto* l = new QHBoxLayout(frame);
        l->addWidget(caption);
        l->addWidget(value);
        return frame;
    };
    SunrisePnl = panel("SunrisePnl", "RiseTimeLbl", SunriseCaption, RiseTimeLbl);
    SunsetPnl = panel("SunsetPnl", "SetTimeLbl", SunsetCaption, SetTimeLbl);
    LegendPnl = new QLabel(this);
    LegendPnl->setObjectName(QStringLiteral("LegendPnl"));
    cmdDone = new QPushButton(this);
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    cmdDone->setDefault(true);  // Enter presses Done

    auto* sunRow = new QHBoxLayout;
    sunRow->addWidget(SunrisePnl);
    sunRow->addWidget(SunsetPnl);
    sunRow->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(LegendPnl, 1);
    bottom->addWidget(cmdDone);
    auto* main = new QVBoxLayout(this);
    main->addLayout(sunRow);
    main->addWidget(tabEventType);
    main->addWidget(tdbgridEvents, 1);
    main->addLayout(bottom);
    resize(560, 420);

    connect(tabEventType, &QTabBar::currentChanged, this, [this] { tabEventType_Click(); });
    connect(cmdDone, &QPushButton::clicked, this, [this] { cmdDone_Click(); });
}

void frmEvent::Form_Load() {
    SunriseCaption->setText(RS(101, "Sunrise Today:"));
    SunsetCaption->setText(RS(102, "Sunset Today:"));
    {
        // Going back to the first tab would otherwise run tabEventType_Click and read the events
        // before the sun times are loaded.
        const QSignalBlocker block(tabEventType);
        tabEventType->setTabText(0, RS(103, "Time of Day"));
        tabEventType->setTabText(1, RS(104, "Astronomic"));
        tabEventType->setTabText(2, RS(105, "Both"));
        tabEventType->setCurrentIndex(0);
    }
    dataEvents->setHorizontalHeaderLabels({RS(106, "Time"), RS(107, "Action"), RS(108, "Korvan Units")});
    cmdDone->setText(RS(901, "&Done"));
    // Reset ahead of the return below, so a view without a date keeps hasSun_ false and
    // RefreshEventGrid passes no sun times.
    tab_ = 0;
    hasSun_ = false;
    sun_ = DaySample();
    if (!gSelectedDate.isValid()) {
        SunrisePnl->hide();
        SunsetPnl->hide();
        SetCaption(gSelectedScheduleName);
        return;
    }
    SunrisePnl->show();
    SunsetPnl->show();
    LoadSunTimes();
    SetCaption(UserLocale().toString(gSelectedDate, QLocale::LongFormat) + QStringLiteral(" - ") + gSelectedScheduleName);
}

void frmEvent::LoadSunTimes() {
    // Cleared first because several returns below leave the labels as they are; hasSun_ then stays
    // false and the grid shows relative times.
    RiseTimeLbl->clear();
    SetTimeLbl->clear();
    // The site and its rule; a project without a complete location row shows no sun times.
    double latitude = 0, longitude = 0, reference = 0;
    try {
        jet::Recordset rs = gProjectDB.OpenRecordset(QStringLiteral("Cities"), jet::dbOpenSnapshot);
        if (rs.AtEOF()) return;
        auto word = [&rs](const char* field, bool& ok) {
            const QVariant v = rs.Value(QLatin1String(field));
            if (v.isNull()) ok = false;
            return v.toInt();
        };
        bool ok = true;
        // The rule goes into the global gDstRule, which the location window uses too, so opening
        // this view replaces the values held there.
        gDstRule.StartMonth = word("DLS_StartMonth", ok);
        gDstRule.EndMonth = word("DLS_EndMonth", ok);
        gDstRule.StartWeekDay = word("DLS_StartWeekDay", ok);
        gDstRule.EndWeekDay = word("DLS_EndWeekDay", ok);
        gDstRule.StartOrdinal = word("DLS_StartMonthDay", ok);
        gDstRule.EndOrdinal = word("DLS_EndMonthDay", ok);
        gDstRule.StartTime = word("DLS_StartTime", ok);
        gDstRule.EndTime = word("DLS_EndTime", ok);
        gDstRule.DeltaTime = word("DLS_DeltaTime", ok);
        const QVariant lat = rs.Value(QStringLiteral("Latitude"));
        const QVariant lon = rs.Value(QStringLiteral("Longitude"));
        const QVariant ref = rs.Value(QStringLiteral("Reference"));
        if (lat.isNull() || lon.isNull() || ref.isNull()) return;
        // Stored in tenths of a degree: 525 means 52.5.
        latitude = lat.toInt() / 10.0;
        longitude = lon.toInt() / 10.0;
        reference = ref.toDouble();
        rs.Close();
    } catch (const std::exception&) {
        return;
    }
    bool failed = false;
    QString why;
    // Passed to SunTimesOfDay, which asks it for a day's sun times. An exception is kept here
    // instead of passing through that function, and after the first one further calls answer none
    // without asking the library, so the user gets one message.
    auto sampler = [&](int day) {
        DaySample s;
        if (failed) {
            s.none = true;
            return s;
        }
        try {
            const horarium::SunTimes t = horarium::HorariumLibrary::Program().GetSunTimes(day, longitude, latitude, reference);
            s.sunrise = t.sunrise;
            s.sunset = t.sunset;
            s.none = t.status == -1;
        } catch (const std::exception& e) {
            failed = true;
            why = QString::fromUtf8(e.what());
            s.none = true;
        }
        return s;
    };
    const DaySample sun = SunTimesOfDay(gSelectedDate, gDstRule, sampler);
    if (failed) {
        ui::MsgBox(QStringLiteral("The sunrise and sunset cannot be worked out: ") + why, ui::vbExclamation);
        return;
    }
    // Set even when the sun does not rise or set: the "Both" tab then leaves the astronomic times
    // empty, whereas without hasSun_ it would show them relative to the sun.
    sun_ = sun;
    hasSun_ = true;
    if (sun.none) {
        RiseTimeLbl->setText(RS(111, "None"));
        SetTimeLbl->setText(RS(111, "None"));
        return;
    }
    const TimeStyle style = SystemTimeStyle();
    RiseTimeLbl->setText(FormatTimeOfDay(sun.sunrise, style));
    SetTimeLbl->setText(FormatTimeOfDay(sun.sunset, style));
}

void frmEvent::Form_Activate() {
    update();
    RefreshEventGrid();
}

void frmEvent::tabEventType_Click() {
    tab_ = tabEventType->currentIndex();
    RefreshEventGrid();
}

void frmEvent::RefreshEventGrid() {
    ui::HourglassScope hourglass;
    std::vector<StoredEvent> events;
    try {
        // The tab becomes the event type to read: 0 for timed, 1 for astronomic, -1 for both.
        events = EventsStore::ReadSchedule(gProjectDB, gSelectedSchedule, tab_ == 0 ? 0 : tab_ == 1 ? 1 : -1);
    } catch (const std::exception&) {
        // A schedule that cannot be read shows an empty grid.
        events.clear();
    }
    switch (tab_) {
    case 1:
        LegendPnl->setText(RS(109, "BR: Before Sunrise  AR: After Sunrise") + QLatin1Char('\n') +
                           RS(110, "BS: Before Sunset  AS: After Sunset"));
        LegendPnl->show();
        break;
    case 2:
        LegendPnl->setText(RS(112, "* Indicates Sunrise/Sunset Events"));
        LegendPnl->show();
        break;
    default:
        LegendPnl->hide();
        break;
    }
    // Every text is made here, so painting the grid reads nothing from the project.
    const auto rows = DayViewRows(events, tab_, gSelectedDate.isValid() && hasSun_ ? &sun_ : nullptr, SystemTimeStyle());
    // Removes the rows alone; clearing the whole model would also drop the headings set in
    // Form_Load.
    dataEvents->removeRows(0, dataEvents->rowCount());
    for (const DayViewRow& r : rows) {
        QList<QStandardItem*> cells;
        for (const QString& text : {r.time, r.action, r.units}) {
            auto* cell = new QStandardItem(text);
            cell->setEditable(false);
            cells.append(cell);
        }
        // The model takes over the cells and deletes them with their row.
        dataEvents->appendRow(cells);
    }
    tdbgridEvents->resizeColumnToContents(0);
    tdbgridEvents->setColumnWidth(1, 200);
}

void frmEvent::cmdDone_Click() { forms::Forms::Unload(this); }

namespace {
// An existing registration of the name is kept; otherwise the comma expression registers the form
// and yields true.
[[maybe_unused]] const bool kDayViewRegistered =
    (forms::Forms::IsRegistered(QStringLiteral("frmEvent")) ||
     (forms::Forms::Register(QStringLiteral("frmEvent"), [] { return new frmEvent; }), true));
}  // namespace
