// Online Scenes: one live control unit drawn as its front panel. It follows the unit's scene and
// present levels five times a second, sends levels live while a ribbon is held or a value is typed,
// and programs the shown levels into a scene. The exchanges and rows are OLPresetSession's.
#pragma once

#include "online/OLPresetSession.h"
#include "platform/forms.h"
#include "scenes/LevelCodes.h"

#include <QPointer>
#include <QElapsedTimer>
#include <QWidget>
#include <array>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class QGroupBox;

// A column of seven round lamps (bit k = LED k, LED 0 at the bottom), or one lamp.
class OLLedColumn : public QWidget {
public:
    OLLedColumn(int count, QWidget* parent);
    void SetMask(int mask);
    int Mask() const { return mask_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int count_;
    int mask_ = 0;
};

// One seven-segment digit (bit k = segment k).
class OLSegDigit : public QWidget {
public:
    explicit OLSegDigit(QWidget* parent);
    void SetMask(int mask);
    int Mask() const { return mask_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int mask_ = 0;
};

class frmOLPresets : public forms::Form {
    Q_OBJECT
public:
    frmOLPresets();
    ~frmOLPresets() override;

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_Unload(int& cancel) override;

    void cmdDone_Click();
    void cmbScenes_Click();
    void cmdSave_Click();
    void UnitsInSystem_Click();
    void Cmd_znrange_Click();
    void lbl_Fade_Click(int index);
    void Timer1_Timer();
    void timerTimedOut_Timer();
    void timerZoneInfo_Timer();

    // Raise and lower ribbons: code 1 zone up, 2 zone down, 3 master raise, 4 master lower.
    void RibbonDown(int code, int zone);
    void RibbonUp(int code, int zone);
    // One step of the held ramp (what the ramp timer runs every 50 ms).
    void RampStep();
    void FadeStep(int delta);

    void SetLED(int zone, int value, int style);
    void ShowScenePresets();
    void ShowFadeDisplay(int fade, bool showText);

    OLPresetSession& Session() { return *session_; }
    int ZoneValue(int column) const { return values_[column]; }

    // Controls (object names as the program knows them).
    QComboBox* UnitsInSystem;
    QComboBox* cmbScenes;
    QComboBox* cmbSceneToSave;
    QRadioButton* optSave[3];
    QPushButton* cmdSave;
    QLabel* lblMode;
    QLineEdit* txtZoneName[8];
    QPushButton* ZoneUp1[8];
    QPushButton* ZoneDown1[8];
    QLineEdit* ZoneInfo[8];
    OLLedColumn* ZoneLED[8];
    QLabel* lbl_zn[9];
    QWidget* panel_zninfo;
    QWidget* panel_znselect;
    QPushButton* Cmd_znrange;
    QLabel* lbl_znrange[25];
    QWidget* Panel_Unit;
    QLineEdit* FadeInfo;
    OLSegDigit* Seg[2];
    QLabel* lbl_Fade[2];
    QPushButton* FadeUp;
    QPushButton* FadeDown;
    QPushButton* cmdMstrRaise;
    QPushButton* cmdMstrLower;
    QPushButton* cmdScene[17];
    OLLedColumn* LED[4];
    QPushButton* cmdDone;
    QTimer* Timer1;
    QTimer* timerTimedOut;
    QTimer* timerZoneInfo;
    QTimer* rampTimer;

    // Flags of the poll and the deferred actions.
    bool mClosing = false;
    bool mPolling = false;
    bool mSceneChanging = false;
    int mPendingSceneIndex = -1;
    bool mZoneEditPending = false;
    int mLiveMode = 0;
    int mLiveZone = 1000;
    QString mLiveArg;
    int mPendingPress = -1;
    int mPendingZone = 0;
    int mPendingRelease = -1;
    bool mButtonHeld = false;
    int mHeldCode = 0;
    int mHeldZone = 0;
    bool mUnaffectedWarned = false;
    int mOverlapCount = 0;
    // The fade typed (or shown again) in its box becomes the scene's fade.
    void FadeTyped();
    QString mLastZoneKey;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

public:
    // The second after a sent value, while the front panel takes no input (HoldBack), and its end.
    bool Held() const { return !hold_.isNull(); }
    void EndHold();

private:
    QPointer<QObject> hold_;
    void BuildControls();
    void ArrangePanel();
    void FillScenes();
    void SelectSceneIndex(int index);
    void ShowZoneNames();
    void ReopenDatabase();
    void StepZone(int column, int delta);
    void CommitZone(int column);
    void ZoneKeyUp(int column, int key);
    bool ZoneKeyPress(int column, QKeyEvent* key);
    void HoldBack();
    void ShowUnaffectedWarning();
    void RefuseFadeText();
    ZoneCell Cell(int column) const;
    int SceneIndexOf(int scene) const;

    std::unique_ptr<OLPresetSession> session_;
    std::array<int, 8> values_{};
    std::array<bool, 8> red_{};
    QElapsedTimer rampClock_;
    qint64 lastForced_ = 0;
    int rampWaits_ = 0;
};
