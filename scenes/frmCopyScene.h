// The "Copy Scenes" dialog: copies the scene shown into other scenes of its unit (mode 0), or every
// scene of the unit into the same scene numbers of other units (mode 1), with names, fades and
// intensities as chosen. The copy runs in one transaction through SceneStore.
#pragma once

#include "platform/forms.h"

#include <QString>
#include <array>

class QGroupBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;

class frmCopyScene : public forms::Form {
    Q_OBJECT
    Q_CLASSINFO("WritesProject", "yes")
public:
    frmCopyScene();
    void Form_Load() override;
    // Shows the part of the dialog that belongs to the mode (0 scene, 1 unit).
    Q_INVOKABLE void Prepare(int mode);
    void cmdDone_Click();
    // The copy itself; false when it failed (and was rolled back).
    bool CopyScenes(int mode);

    int mode_ = 0;
    int unitId_ = 0;
    int sceneId_ = 0;
    std::array<QRadioButton*, 2> opt1{}, opt2{}, opt3{};
    std::array<QGroupBox*, 3> pnlOpt{};
    QGroupBox* frameOptions;
    std::array<QLabel*, 2> Label1{};
    QLabel* lblCurrentUnit;
    QLabel* lblCurrentScene;
    std::array<QGroupBox*, 2> frameCopy{};
    QListWidget* listScenes;
    QListWidget* listUnits;
    QLabel* lblHow;
    QProgressBar* pnlStatus;
    QPushButton* cmdDone;
};
