// View > Preferences: toolbar style, desktop colour, and how the program reaches the device.
#pragma once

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

private:
    // Steps 1 to 3 of Done; false when it stopped at its message.
    bool StoreTextBoxes();
    // The COM port number the options name now (the Other COM box's number; 0 when there is none).
    int ChosenPort() const;
    // Shows the serial device the chosen COM port opens, among the system's serial devices.
    void ShowPortDevice();
    // Writes the devices the user chose for COM ports into the settings file's [Ports] section.
    void StorePortDevices();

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
};

// The swatch colours (0x00BBGGRR) by index.
long SwatchColor(int index);

// Lays the main window's toolbars out for ButtonSize and the mode (the Preferences' Done).
void LayoutToolbarsForButtonSize();
