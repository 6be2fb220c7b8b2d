// The transfer-options dialogs: frmDownload (interface device with a programmable project) and
// frmDownloadORB (every other case). They record the user's choice in the transfer flags
// (TransferFlags.h); OK and Cancel hide the dialog, which stays loaded with its choices.
#pragma once

#include "platform/forms.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

class frmDownload : public forms::Form {
    Q_OBJECT
public:
    frmDownload();

    void Form_Load() override;
    void Form_Activate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;

    void optDownload_Click(int index);
    void optControlUnits_Click(int index);
    void optAccessories_Click(int index);
    void optHorarium_Click(int index);
    void cmdMoveUnit_Click(int index);
    void cmdOK_Click();
    void cmdCancel_Click();

    QRadioButton* optDownload[2] = {};
    QGroupBox* framePartial[4] = {};
    QRadioButton* optControlUnits[2] = {};
    QListWidget* listUnits[2] = {};
    QPushButton* cmdMoveUnit[8] = {};
    QCheckBox* chkUnitName = nullptr;
    QRadioButton* optAccessories[2] = {};
    QListWidget* listAccessories[2] = {};
    QLabel* lblControllerAddr = nullptr;
    QRadioButton* optHorarium[2] = {};
    QCheckBox* chkHorarium[6] = {};
    QCheckBox* chkPower = nullptr;
    QCheckBox* chkFilename = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    // orb: the time-clock dialog's smaller set of controls.
    frmDownload(const QString& name, bool orb);

private:
    void Build();
    void UpdateEnabled();
    bool orb_;
};

class frmDownloadORB : public frmDownload {
    Q_OBJECT
public:
    frmDownloadORB();
    void Form_Activate() override {}
};

void RegisterTransferForms();
