// The Power Panel Address dialog of a read-back: the user picks the highest panel address to read;
// OK stores it in gHighestPanelAddress, any other close leaves it as it was.
#pragma once

#include "platform/forms.h"

class QComboBox;
class QLabel;
class QPushButton;

class frmPnlPower : public forms::Form {
    Q_OBJECT
public:
    frmPnlPower();
    void Form_Activate() override;
    void cmdOK_Click();

    QLabel* pnlPower = nullptr;
    QComboBox* cmbAddress = nullptr;
    QPushButton* cmdOK = nullptr;
};
