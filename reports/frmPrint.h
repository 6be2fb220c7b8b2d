// The print options dialog (File > Print) and the progress window of the print run.
#pragma once

#include "platform/forms.h"
#include "platform/printing.h"
#include "reports/PrintRun.h"

#include <QPixmap>
#include <functional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTimer;

// The four cells of the progress window's printer picture (35 by 30 screen pixels each).
std::vector<QPixmap> PrinterPictureCells();

class frmPrint : public forms::Form {
    Q_OBJECT
public:
    frmPrint();

    void Form_Load() override;
    void Form_Activate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;

    void optPrint_Click(int index);
    void optControlUnits_Click(int index);
    void optAccessories_Click(int index);
    void optHorarium_Click(int index);
    void chkSystemOverview_Click();
    void cmdMoveUnit_Click(int index);
    void cmdPrint_Click(int index);

    // Runs the print of what PrintSelection holds, through the modal progress window.
    void StartPrintRun();

    QRadioButton* optPrint[2];
    QPushButton* cmdPrint[3];
    QCheckBox* chkSystemOverview;
    QRadioButton* optProjInfo[2];
    QGroupBox* framePartial[4];
    QRadioButton* optControlUnits[2];
    QListWidget* listUnits[2];
    QPushButton* cmdMoveUnit[8];
    QRadioButton* optAccessories[2];
    QListWidget* listAccessories[2];
    QLabel* lblControllerAddr;
    QRadioButton* optHorarium[2];
    QCheckBox* chkHorarium[6];
    QCheckBox* chkPower;
    QLabel* Image1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void EnableGroup(const std::vector<QWidget*>& group, bool on);
    // Cancel: the printer set-up chosen through Setup goes back to what it was when the window
    // was shown, and the window hides.
    void CancelPrint();
    std::vector<QWidget*> selectionGroup_, unitGroup_, accessoryGroup_, featureGroup_;
    printing::SetupChoices setupShown_;  // the printer set-up when the window was shown
};

class frmPrintStatus : public forms::Form {
    Q_OBJECT
public:
    frmPrintStatus();

    void Form_Load() override;
    void Form_Activate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;

    void cmdCancel_Click();
    void timerPrinter_Timer();

    QLabel* lblFilename;
    QLabel* lblPrintStatus;
    QLabel* imgPrinter;
    std::vector<QPixmap> picclipPrinter;
    QTimer* timerPrinter;
    int timerTag = 1;
    QPushButton* cmdCancel;

    // Tests: called at every check of the run with its number (from 1), before events are let through.
    static std::function<void(frmPrintStatus*, int check)>& CheckHook();
    // Tests: the context the run uses instead of the open project's.
    static std::function<reports::ReportContext()>& ContextProvider();

private:
    bool running_ = false;
    bool ran_ = false;
};
