// The today's-events view: the events of the day schedule the connected device runs now, with
// today's sunrise and sunset as the device reports them and the device clock. Every activation
// reads the device again; the events are kept as the schedule's rows of Events in the online
// database and shown in a grid bound to them, filtered by a tab (timed, astronomic, both). The
// reading and the cell texts are in EventsReaders.
#pragma once

#include "online/EventsReaders.h"
#include "platform/forms.h"
#include "platform/jet/datacontrol.h"

#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class QTabBar;
class QTableView;
class QTimer;

// The grid's columns over the data control: Index, the computed time, Time, Schedule, Type, Script
// (hidden but the time), Action and Korvan Units (texts of the command and the unit mask).
class EventsGridModel : public jet::RecordsetModel {
    Q_OBJECT
public:
    EventsGridModel(jet::DataControl* source, std::function<std::optional<online::SunTimes>()> sun, QObject* parent);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The time cells follow new sun times.
    void SunTimesChanged();

private:
    int FieldOf(int row, int column) const;
    std::function<std::optional<online::SunTimes>()> sun_;
};

class frmOLEvents : public forms::Form {
    Q_OBJECT
public:
    frmOLEvents();

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;

    // Reads the sun times into RiseTimeLbl and SetTimeLbl; false (labels kept) without a full reply.
    bool GetSunTimes();
    // Reads the running schedule and its events and shows them; false when the device runs no
    // schedule 1..4 or the reading was incomplete (the rows shown before then stay).
    bool GetOLEvents();
    void tabEventType_Click(int tab);
    void Timer1_Timer();
    void cmdDone_Click();
    // Puts a ":RT" reply into lblTime and lblDate (a reply without a clock changes nothing).
    void ShowDeviceClock(const QString& reply);

    int Schedule() const { return mSchedule; }
    int Tab() const { return mTab; }
    std::optional<online::SunTimes> SunTimes() const { return sun_; }

    QLabel* SunrisePnl;
    QLabel* SunsetPnl;
    QLabel* RiseTimeLbl;
    QLabel* SetTimeLbl;
    QLabel* lblTime;
    QLabel* lblDate;
    QTabBar* tabEventType;
    QTableView* tdbgridEvents;
    EventsGridModel* model;
    jet::DataControl* dataEvents;
    QFrame* LegendPnl;
    QLabel* Label1;
    QTimer* Timer1;
    QPushButton* cmdDone;

private:
    // Points the grid at the schedule's rows for the selected tab.
    void ApplyRecordSource();
    // Puts the data control back on the online database after a save kept the view open.
    void ReattachRows();
    // Whether the clock timer may run: shown, the active view, not paused, the link not lost.
    bool MayRun() const;
    void ReleaseOnlineDatabase();

    int mSchedule = 0;
    int mTab = 2;
    std::optional<online::SunTimes> sun_;
    bool reading_ = false;
};

// Makes the window known to the form collection (idempotent).
void RegisterEventsForm();
