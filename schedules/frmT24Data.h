// The after-hours settings of the project (SysData's T24ModeEnabled, T24ModeScene, T24ModeTimer):
// whether the mode is enabled, its scene and its timeout. Stored on deactivation and unload.
#pragma once

#include "platform/forms.h"
#include "platform/jet/jet.h"
#include "project/ProjectGlobals.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QPushButton;

// The after-hours timeout as the window keeps it: 120 minutes or more gives 120, below 3 gives 2.
int ClampT24Timeout(int minutes);
// Whether any schedule event starts or cancels after-hours mode (commands 40 and 41).
bool HasAfterHoursEvents(jet::Database db);

class frmT24Data : public forms::Form {
    Q_OBJECT
    Q_CLASSINFO("WritesProject", "yes")
public:
    frmT24Data();

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;
    // Stores settings not yet stored (the File commands ask before they look at gSaved).
    Q_INVOKABLE void WritePendingEdits();

    QCheckBox* ChkEnableT24 = nullptr;
    QComboBox* cmbScene = nullptr;
    QLineEdit* Txthour = nullptr;
    QLineEdit* TxtMinute = nullptr;
    QSpinBox* UpDHour = nullptr;
    QSpinBox* UpDMinute = nullptr;
    QPushButton* cmdDone = nullptr;

    int mT24Enabled = 0;
    int mT24Scene = 15;
    int mT24Timer = 120;
    bool mChanged = false;
    RefusalNotice mRefusal;  // a refused write of the same settings is told once

    void SetT24Timeout(int minutes);
    void SaveT24Data();
    bool StoreChanges();  // SaveT24Data, telling a refused write; false while the settings are not stored

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EnableT24Controls(bool enabled);
    void ChkEnableT24_Click();
    void TimeChanged();
    int TypedTimeout() const;  // what the two boxes say, in minutes
    void TimeoutBoxLeft();     // a timeout under the least one is told in words and set to it
    jet::Recordset mT24RS;
    bool mLoading = false;
    bool mSettingTime = false;
    bool typedShort_ = false;  // the boxes show a timeout under the least one, as it is being typed
};
