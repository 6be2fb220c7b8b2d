// The control-unit scene and preset editor: one programmable unit of the project drawn as its front
// panel. Edits stay on the panel (the value boxes' tags, the fade, the name boxes) until a change of
// scene, page, unit or mode, Done, closing, reactivation or a project save writes them; the unit
// settings of the other modes are written at each press. Everything goes to the project database
// through SceneStore; the four Data controls and the two choosers keep the names the project's save
// and rebind code looks for.
#pragma once

#include "platform/forms.h"
#include "project/ProjectGlobals.h"
#include "platform/vb.h"
#include "scenes/PanelLogic.h"
#include "scenes/SceneStore.h"
#include "scenes/Segment7.h"

#include <QPointer>
#include <QString>
#include <array>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolButton;
class QWidget;
namespace jet {
class DataControl;
}

class frmKRVN : public forms::Form {
    Q_OBJECT
    Q_CLASSINFO("WritesProject", "yes")
public:
    frmKRVN();

    void Form_Load() override;
    void Form_Activate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;

    // Handlers (the tests drive the window through them and through the controls).
    void UnitsInSystem_Click();
    void cmbScenes_Click();
    void cmdScene_Click(int index);
    void Cmd_znrange_Click();
    void cmdDone_Click();
    void ssribbonMode_MouseDown(int index);
    void ZonesRibbon_Click(bool down);
    void ZoneButton_MouseDown(int column, bool raise);
    void MasterButton_MouseDown(bool raise);
    void FadeButton_MouseDown(bool raise);
    void Button_MouseUp();
    void lbl_Fade_Click(int index);
    void cmdCopy_Click(int index);
    void TimerLEDFlash_Timer();
    void Timer1_Timer();
    // One wait of the running ramp has passed (the ramp timer's tick).
    void RampTick();
    // A left press or drag on column's slider at pointerY face units (0..110 from the top).
    void MoveKnob(int column, double pointerY);
    bool RampRunning() const;
    void StopRamp();

    // Procedures shared by the handlers.
    void SetLED(int column, int value, int redrawWholeBar);
    void SetMode(int mode);
    void LoadScenePresets(int sceneID);
    void ShowZoneNames();
    bool SaveScene();  // false when the project refused the write (the panel keeps its values)
    bool SaveZoneNames();
    bool SaveZones();
    void ShowLoadTypes();
    void ShowDisplay(const QString& value, bool updateText);
    bool SaveSceneName();
    // Writes everything the panel holds (names, scene or load types) as a save occasion does; false
    // when the project refused some of it (told once for the same values; the panel keeps them).
    bool SaveEdits();
    // The File commands (New, Open, Import, Exit) call this by name before they look at gSaved.
    Q_INVOKABLE void WritePendingEdits() { SaveEdits(); }

    // Panel state.
    int mMode = 0;
    int mZoneCount = 0;
    int mZonePage = 1;
    bool mHasLEDBars = true;
    int mMasterZone = 0;
    int mSceneID = 0;
    int mFade = 0;
    int mZoneOverride = 0;
    int mPll = 0;
    int mUnitType = 0;
    int mShownUnitID = 0;  // Units.ID of the unit drawn on the panel; 0 before one is shown
    bool mZoneNamesChanged = false;
    bool mSwitchingUnit = false;
    bool mSettingMode = false;
    bool mButtonHeld = false;
    int mRedrawWholeBar = 0;
    int mSliderValue = 99;
    int mChaseStep = 0;
    QString mLastKey;
    std::vector<LoadTypeEntry> mLoadTypes;
    std::vector<scenes::ZoneRow> zones_;    // the unit's zones
    std::vector<scenes::SceneRow> scenes_;  // the unit's scenes
    std::array<QString, 8> zoneTag_;        // the value boxes' tags
    std::array<LedBar, 8> bars_{};
    std::array<bool, 4> sceneLeds_{};
    DisplayDigits display_;
    bool minutesLit_ = false;
    bool bothUnitsLit_ = false;
    bool flashOn_ = false;  // the flash colour is green
    int flashTicks_ = 0;

    int Count() const { return mZoneCount > 8 ? 8 : mZoneCount; }
    int FirstZone() const { return (mZonePage - 1) * 8 + 1; }
    // The unit the panel shows. Every write of the panel goes to it: the unit list may already
    // stand on another unit while the old page is saved.
    int ShownUnitID() const { return mShownUnitID; }
    const scenes::ZoneRow* ZoneAt(int number) const;
    int LoadTypeOfColumn(int column) const;
    int TagValue(int column) const;
    int Family() const { return mUnitType / 100; }

    // Controls.
    jet::DataControl* ActiveUnits;
    jet::DataControl* ZonesInUnit;
    jet::DataControl* ScenesByUnit;
    jet::DataControl* PresetsByScene;
    QLabel* lblComboHead;
    QComboBox* UnitsInSystem;
    QWidget* Panel_Unit;
    QWidget* pnlZoneInfo;
    std::array<QLineEdit*, 8> ZoneInfo{};
    std::array<QToolButton*, 8> ZoneUp1{};
    std::array<QToolButton*, 8> ZoneDown1{};
    QWidget* panel_zninfo;
    std::array<QLabel*, 8> lbl_zn{};
    QWidget* panel_znselect;
    QPushButton* Cmd_znrange;
    std::array<QLabel*, 24> lbl_znrange{};
    std::array<QToolButton*, 17> cmdScene{};  // 0..3 and 16
    QToolButton* cmdMstrRaise;
    QToolButton* cmdMstrLower;
    QToolButton* FadeUp;
    QToolButton* FadeDown;
    QLineEdit* FadeInfo;
    std::array<QLabel*, 2> lbl_Fade{};
    std::array<QToolButton*, 7> ssribbonMode{};
    std::array<QLabel*, 7> lblMode{};
    QWidget* SSPanel2;
    QLabel* lbl_Info;
    QGroupBox* FrameScenes;
    QComboBox* cmbScenes;
    QLineEdit* txtScene;
    QLabel* Label1;
    std::array<QPushButton*, 2> cmdCopy{};
    std::array<QLabel*, 2> lblCopy{};
    std::array<QWidget*, 8> picSlider{};    // sliders of units drawn without LED bars
    std::array<double, 8> knobTop_{};       // knob tops, face units
    std::array<int, 8> knobTag_{};          // knobs' reference levels
    std::array<bool, 8> knobWhite_{};       // the master knob is white
    QWidget* panelZoneName;
    std::array<QLineEdit*, 8> txtZoneName{};
    QLabel* Label3;
    QScrollArea* SSScroll1;
    QWidget* legend_;
    QPushButton* cmdDone;
    QTimer* Timer1;
    QTimer* TimerLEDFlash;
    QTimer* RampTimer;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class KrvnPanelFace;
    friend class KrvnLegend;
    friend class KrvnSlider;
    enum class RampKind { None, Zone, Master, Fade };
    enum class RampPhase { First, Repeat };
    struct Ramp {
        RampKind kind = RampKind::None;
        RampPhase phase = RampPhase::First;
        bool raise = false;
        int column = 0;
        int value = 0;
        int next = 0;                  // the master ramp's next column
        std::array<bool, 8> finished{};
    } ramp_;
    scenes::SceneStore Store() const;
    void Report(const vb::Error& e);
    QStringList ShownValues() const;
    RefusalNotice refusal_;     // SaveEdits' refusal of the same values is told once
    bool savingEdits_ = false;  // SaveEdits is at work: Report goes through refusal_
    void ArrangeFor(int unitType);
    void PlaceSceneFrame();
    void PlaceInfo();
    void MarkPage();
    void ShowZoneValue(int column);
    void SetTag(int column, int value);
    void StepUnitSetting(bool raise);
    void ApplyMasterSlider();
    void RescaleFromMaster(int masterColumn);
    bool IsMasterColumn(int column) const { return column >= 0 && column < 8 && knobWhite_[column]; }
    void MasterColumnStep(int column, bool firstPass);
    void ZoneInfoKeyUp(int column);
    // The zone takes the value typed (or shown again) in its box: its tag, and its LED bar or knob.
    void ZoneValueTyped(int column, int value);
    void ZoneGivenBack(int column);
    bool ZoneInfoKeyPress(int column, const QString& text);
    bool FadeInfoKeyPress(const QString& text);
    void FadeInfoKeyUp();
    void FillSceneChooser();
    // Reads the shown unit's scenes again (names and fades another write changed) and puts the
    // chooser back on the scene shown.
    void ReloadScenes();
    // A name box shows the whole stored name; its limit holds what is typed, not what is shown.
    void ShowName(QLineEdit* box, const QString& name);
    // A zone value box's text; "MAX" is shown whole although only two characters may be typed.
    void SetZoneText(int column, const QString& text);
    int TypedLimit(int column) const;
    void SetupLegend();
    void LoadLoadTypes();
    int sceneIndex_ = -1;  // current scene in scenes_
    // The names as the boxes were given them: a box whose text differs was edited by the user.
    QString shownSceneName_;
    std::array<QString, 8> shownZoneNames_;
};
