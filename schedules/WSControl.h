// The wallstation control editor: which wallstation runs the super sequence (START, PAUSE, RESUME)
// and which switches the time-clock events (ON, OFF), with its address, picture type and buttons.
// The settings live in the one-row tables SQ_Control and TC_Control.
#pragma once

#include "platform/forms.h"
#include "project/ProjectGlobals.h"

#include <QWidget>
#include <array>

class QComboBox;
class QLabel;
class QPushButton;
class QFrame;
class QGroupBox;

// Switch k (0..5) of the address picture: down for the bits of address - 1 (k = 0..3); the two
// right-hand switches are always up.
bool DipSwitchDown(int address, int k);

struct WallstationSettings {
    int sqAddress = 0, sqType = 0, start = 0, pause = 0, resume = 0;
    int tcAddress = 0, tcType = 0, on = 0, off = 0;
};
// False when two functions share a button at one address (0 never conflicts).
bool WallstationSettingsValid(const WallstationSettings& s);

// The six switches of one section, drawn as squares with their shadows.
class DipSwitchPicture : public QWidget {
public:
    explicit DipSwitchPicture(QWidget* parent);
    std::array<bool, 6> down{};
    void SetAddress(int address);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A wallstation picture: two buttons (type 0) or five (type 1).
// One of a section's two wallstation pictures: clicking it, or Space or Enter while it has the focus,
// selects that type.
class WallstationPicture : public QWidget {
public:
    WallstationPicture(int type, QWidget* parent);
    int type;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Choose();
};

class WSControl : public forms::Form {
    Q_OBJECT
    Q_CLASSINFO("WritesProject", "yes")
public:
    WSControl();

    void Form_Load() override;
    void Form_Activate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;

    QComboBox* Combo_SQ = nullptr;
    QComboBox* Combo_TC = nullptr;
    QComboBox* Combo_Start = nullptr;
    QComboBox* Combo_Pause = nullptr;
    QComboBox* Combo_Resume = nullptr;
    QComboBox* Combo_ON = nullptr;
    QComboBox* Combo_OFF = nullptr;
    std::array<DipSwitchPicture*, 2> Panel_Switch{};
    std::array<std::array<QFrame*, 2>, 2> OptPanel{};  // [section][picture]: Opt_SQControl, Opt_TCControl
    std::array<std::array<WallstationPicture*, 2>, 2> Picture{};  // SQControl, TCControl
    std::array<QFrame*, 2> Panel_Button{};
    QPushButton* cmdDone = nullptr;
    int mSQType = 0;
    int mTCType = 0;
    bool mUnchanged = true;

    WallstationSettings Shown() const;
    bool SaveWallstationControls();
    // Done, the close box and a save: stores the choices shown; false when they are not stored (two
    // functions on one button, which is said, or a write the project refused, told once), and the
    // window keeps them for the next try.
    bool StoreControls();
    Q_INVOKABLE void WritePendingEdits();
    void AcceptControls();
    void cmdDone_Click();
    void ShowAddressSwitches(int section, int address);
    // The list follows the number typed (or shown again) in its line: the entry, or the address's
    // switches.
    void FollowTypedNumber(QComboBox* box);
    void SelectPicture(int section, int index);
    void AddressChosen(int section);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Changed();
    void HideSection(int section);
    bool loading_ = false;
    int unloadMode_ = -1;
    RefusalNotice refusal_;  // a refused write of the same choices is told once
};
