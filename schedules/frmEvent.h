// The day view of one schedule's events (read-only), opened modally by the calendar views after they
// set gSelectedSchedule, gSelectedScheduleName and gSelectedDate (DayViewSelection.h). With a date it
// shows that day's sunrise and sunset at the site, daylight saving included, and on the "Both" tab the
// clock times at which the astronomic events fall that day.
#pragma once

#include "platform/forms.h"
#include "schedules/DaySunTimes.h"
#include "schedules/EventOutline.h"

#include <QStringList>
#include <vector>

class QLabel;
class QFrame;
class QPushButton;
class QStandardItemModel;
class QTabBar;
class QTableView;

// One row of the grid as shown.
struct DayViewRow {
    QString time;
    QString action;
    QString units;
};

// The rows of a tab (0 timed, 1 astronomic, 2 both) from the schedule's events (in Type, Time
// order). sun: the day's shown sun times, or nullptr without a date.
std::vector<DayViewRow> DayViewRows(const std::vector<StoredEvent>& events, int tab, const DaySample* sun,
                                    const TimeStyle& style);

class frmEvent : public forms::Form {
    Q_OBJECT
public:
    frmEvent();

    void Form_Load() override;
    void Form_Activate() override;

    void tabEventType_Click();
    void RefreshEventGrid();
    void cmdDone_Click();

    bool HasSunTimes() const { return hasSun_; }
    const DaySample& SunTimes() const { return sun_; }

    QTabBar* tabEventType;
    QTableView* tdbgridEvents;
    QStandardItemModel* dataEvents;
    QFrame* SunrisePnl;
    QFrame* SunsetPnl;
    QLabel* SunriseCaption;
    QLabel* SunsetCaption;
    QLabel* RiseTimeLbl;
    QLabel* SetTimeLbl;
    QLabel* LegendPnl;
    QPushButton* cmdDone;

private:
    void LoadSunTimes();
    int tab_ = 0;
    bool hasSun_ = false;  // a date was given and the sun times are known
    DaySample sun_;
};
