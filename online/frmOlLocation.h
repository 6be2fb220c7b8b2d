// The stored-location view: the location and daylight-saving rule the last transfer stored in the
// device, read on every activation and shown with the names of the cities catalog. It changes
// nothing in the device, the project, the catalog or the program's own rule.
#pragma once

#include "platform/forms.h"

#include "online/StatusReaders.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

class frmOlLocation : public forms::Form {
    Q_OBJECT
public:
    frmOlLocation();

    void Form_Load() override;
    void Form_Activate() override;
    void cmdDone_Click();
    // Reads the record; false when nothing was read (the words stay as they were).
    bool GetOLLocation();
    void ShowStoredLocation();

    QGroupBox* frameSysLocation;
    QLineEdit* txtCity;
    QLineEdit* txtState;
    QLineEdit* txtCountry;
    QRadioButton* optLocation[2];
    QLineEdit* txtTimeZone;
    QLineEdit* LatitudeTxt;
    QLineEdit* LongitudeTxt;
    QLineEdit* txtDLSDelta;
    QWidget* Panel3D1[8];
    QLineEdit* txtStartMonth;
    QLineEdit* txtStartWeekDay;
    QLineEdit* txtStartMonthDay;
    QLineEdit* StartTimeTxt;
    QLineEdit* txtEndMonth;
    QLineEdit* txtEndWeekDay;
    QLineEdit* txtEndMonthDay;
    QLineEdit* EndTimeTxt;
    QPushButton* cmdDone;

    online::LocationWords words{};  // as last read; all 0 on a fresh window

private:
    bool reading_ = false;
};

void RegisterStoredLocationForm();
