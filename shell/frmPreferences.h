// View > Preferences: toolbar style, desktop colour, and how the program reaches the device.
#pragma once

#include "app/Preferences.h"
#include "platform/forms.h"

#include <QMap>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
namespace forms { class RovingFocus; }

class frmPreferences : public forms::Form {
    Q_OBJECT
public:
    frmPreferences();
    void Form_Load() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;

    void optButtons_Click(int index);
    void optCOMPort_Click(int index);
    void OptComType_Click(int index);
    void optPresetPreference_Click(int index);
    void pnlColor_Click(int index);
    void btnNetvane_Click();
    void CmdAdvComm_Click();
    void CancelButton_Click();
    void OKButton_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The settings the window shows and changes at once: the toolbar style, the port and the way to
    // the device, the preset editor, the desktop's colour.
    struct AtOnce {
        int buttonSize = 0;
        int comPort = 0;
        int communicationType = 0;
        int presetEditor = 0;
        long desktopColor = 0;
    };
    static AtOnce SettingsNow();
    // What the Advanced window (opened from here) changes at once: the extra connecting time, the
    // reply time-out and the communication log.
    struct Advanced {
        int needRedirectPort = 0;
        int connectionWaitTime = 0;
        float communicationDelay = 1.0f;
        int commLogEnabled = 0;
    };
    static Advanced AdvancedNow();
    // The Load's choices: the controls show the settings as they stand (a window shown again after
    // Cancel shows them afresh), and Cancel will take back to these.
    void ShowSettings();
    // Cancel: each setting the window changed at once goes back to what it was when the window
    // opened, unless another way (the port menu) changed it since; so does what the Advanced window
    // opened from it changed, and that window goes.
    void TakeBack();
    // Steps 1 to 3 of Done; false when it stopped at its message.
    bool StoreTextBoxes();
    // The COM port number the options name now (the Other COM box's number; 0 when there is none).
    int ChosenPort() const;
    // Shows the serial device the chosen COM port opens, among the system's serial devices.
    void ShowPortDevice();
    // The devices the user chose for COM ports that differ from what the settings name, for the save
    // of Done; the choices are forgotten.
    PortDevices TakeChosenDevices();
    // Unloads the Advanced window opened from here, as Done or the end of this window.
    void CloseAdvanced();

    QRadioButton* optButtons_[3];
    QRadioButton* optCOMPort_[6] = {};
    QRadioButton* OptComType_[3] = {};
    QRadioButton* optPresetPreference_[2];
    QFrame* pnlColor_[24];
    QGroupBox* frmCom_;
    QGroupBox* frmEthernet_;
    QFrame* SSPotherCom_;
    QLineEdit* TxtCom_;
    QLineEdit* TxtIP_;
    QLineEdit* TxtPort_;
    QLineEdit* TxtLogin_;
    QPushButton* btnNetvane_;
    QLabel* lblDevice_ = nullptr;
    QComboBox* cmbDevice_ = nullptr;
    QMap<int, QString> chosenDevices_;  // COM port number -> device the user chose, until Done
    bool fillingDevice_ = false;
    forms::RovingFocus* swatches_ = nullptr;
    AtOnce opened_;             // as the settings stood when the window opened
    Advanced advancedOpened_;   // as the Advanced window's settings stood when the window opened
    AtOnce given_;              // as the window last set each of them
    bool shownAfresh_ = false;  // hidden by Cancel: shown again, it shows the settings anew
    bool accepted_ = false;     // Done stored what the window holds
};

// The swatch colours (0x00BBGGRR) by index.
long SwatchColor(int index);

// Lays the main window's toolbars out for ButtonSize and the mode (the Preferences' Done).
void LayoutToolbarsForButtonSize();
