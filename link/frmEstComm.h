// The Establish Communications window: opens the link, identifies the device and locates the
// control units inside its activation, showing each step in a three-row table, then closes itself
// and tells the user the outcome. The only place that stores the identified device kind.
#pragma once

#include "platform/forms.h"

class QLabel;

class frmEstComm : public forms::Form {
    Q_OBJECT
public:
    frmEstComm();

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;

    enum class RowState { Waiting, Active, Done };
    void SetRow(int row, RowState state);

    QLabel* Label2[2];
    QLabel* lblAction[3];
    QLabel* lblStatus[3];

private:
    bool started_ = false;  // the establishment runs once per showing (message boxes re-activate it)
};
