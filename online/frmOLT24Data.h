// The after-hours view: whether after-hours mode is enabled in the connected system, its scene and
// its time-out, read from the device's memory image on every activation (interface firmware 4.2 on).
// It changes nothing.
#pragma once

#include "platform/forms.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

// The values last read, kept for the program's run.
extern int gOnlineT24Scene;
extern int gOnlineT24Enabled;
extern int gOnlineT24Timer;

class frmOLT24Data : public forms::Form {
    Q_OBJECT
public:
    frmOLT24Data();

    void Form_Activate() override;
    void ChkEnableT24_Click();
    void cmdDone_Click();

    QCheckBox* ChkEnableT24;
    QGroupBox* FrameScene;
    QLabel* LblScene;
    QGroupBox* FrameTime;
    QLabel* LblHourval;
    QLabel* Label1;
    QLabel* LblMinuteval;
    QLabel* Label2;
    QPushButton* cmdDone;

private:
    void ShowValues();
    bool reading_ = false;
};

void RegisterAfterHoursForm();
