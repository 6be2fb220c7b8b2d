// The set-clock window: the device's time and date in two boxes, read on activation and each minute,
// and Synchronize, which sends the time and date shown to the device. While it is open the main
// window's clock and the active online view's poll stand still.
#pragma once

#include "platform/forms.h"

#include <QDate>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class frmSetTime : public forms::Form {
    Q_OBJECT
public:
    frmSetTime();

    void Form_Load() override;
    void Form_Activate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;

    void Timer1_Timer();
    void Cmd_Sync_Click();
    void Cmd_Done_Click();
    // Puts a ":RT" reply into the boxes and the kept date; a reply without a clock changes nothing.
    void LoadDeviceClock(const QString& reply);
    // Enter in the boxes (also run when a box is left after typing).
    void AcceptTime();
    void AcceptDate();

    QLineEdit* txtTime;
    QLineEdit* txtDate;
    QLabel* Lbl_Time;
    QLabel* Lbl_Date;
    QLabel* Label1;
    QPushButton* Cmd_Sync;
    QPushButton* Cmd_Done;
    QTimer* Timer1;

    QDate ClockDate;  // the date to be sent
    QString LastTimeText, LastDateText;
    QString ClockDateShown;  // the text the window put into txtDate for ClockDate
    bool ClockEdited = false;
    bool ClockSynchronized = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FinishSteps();  // back to the main window: its clock runs again, the window hides
    void ShowClockDate(const QDate& date);
    static void SetActiveViewPoll(bool on);
    bool refreshing_ = false;
    bool finished_ = false;  // Done hid the window: nothing runs until it is shown again
};

void RegisterSetTimeForm();
