// The modal "Raise/Lower Zones" picker: the zones of one control unit as a multiple-choice list.
// It talks to its caller only through gRLUnitID, gRLUnitName and gRLZoneMask and writes nothing to
// the project: Done (or the close box) hands a changed selection back in gRLZoneMask; Cancel, or
// closing without a change, leaves the bytes as they were given.
#pragma once

#include "accessories/AccessoryLogic.h"
#include "platform/forms.h"

#include <QString>

class QLabel;
class QListWidget;
class QPushButton;

extern int gRLUnitID;                    // the unit (1..8), also its column in the button grid
extern QString gRLUnitName;              // the unit's name, shown in the picker
extern accessories::ZoneMask gRLZoneMask;  // zones 1-8, 9-16, 17-24 of the unit

class frmRLZones : public forms::Form {
    Q_OBJECT
public:
    frmRLZones();

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;

    void lstZones_Click();
    void CmdSelectAll_Click();
    void CmdClearAll_Click();
    void cmdDone_Click();
    void cmdCancel_Click();

    QLabel* lblHow;
    QLabel* lblControlUnit;
    QListWidget* lstZones;
    QPushButton* CmdSelectAll;
    QPushButton* CmdClearAll;
    QPushButton* cmdDone;
    QPushButton* cmdCancel;

    bool mAccepted = false;
    bool mChosen = false;  // the user changed the selection since the list was filled
};
