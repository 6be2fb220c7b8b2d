// The Advanced dialog of the Preferences: extra connecting time, the reply time-out with its
// derived time-outs, and the communication log switch.
#pragma once

#include "platform/forms.h"

class QCheckBox;
class QLineEdit;
class QToolButton;

class frmDlgConnectTime : public forms::Form {
    Q_OBJECT
public:
    frmDlgConnectTime();
    void Form_Activate() override;

    void ChkNeedToWait_Click();
    void TxtTime_Change();
    void DelayTime_Change();
    void BtnClear_Click();
    void chkLog_Click();
    void BtnDone_Click();
    void UpDTime_Step(int delta);

private:
    void SetConnectionWaitTime(int seconds);

    QCheckBox* ChkNeedToWait_;
    QLineEdit* TxtTime_;
    QWidget* UpDTime_;
    QLineEdit* DelayTime_;
    QCheckBox* chkLog_;
    bool updatingTime = false;
};

// The reply time-out box's text for a delay: its plain decimal form ("1.5").
QString DelayText(float delay);
