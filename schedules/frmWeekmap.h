// The week map editor: the default day schedule of each weekday, one row of five options per
// weekday, each choice written to the project's `Weekmap` row at once; Cancel puts back what the
// window wrote since it was shown.
#pragma once

#include <map>
#include "platform/forms.h"
#include "project/ProjectGlobals.h"

#include <QVariant>
#include <array>

class QRadioButton;
class QPushButton;
class QLabel;

// The Weekmap field of weekday 0 (Sunday) .. 6 (Saturday).
const char* WeekmapField(int day);

extern QString gPressedDoneButton;

class frmWeekmap : public forms::Form {
    Q_OBJECT
    Q_CLASSINFO("WritesProject", "yes")
public:
    frmWeekmap();

    void Form_Load() override;
    void Form_Activate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;

    // DayN_Opt(k): weekday N, ScheduleIndex k.
    std::array<std::array<QRadioButton*, 5>, 7> DayOpt{};
    std::array<QLabel*, 7> Day{};
    QPushButton* Cmd_Done = nullptr;
    QPushButton* Cmd_Cancel = nullptr;

    void mSetDaySchedule(int day, int schedule);
    void Cmd_Done_Click();
    void Cmd_Cancel_Click();
    // Writes the choices whose write failed (the File commands ask before they look at gSaved).
    Q_INVOKABLE void WritePendingEdits() { StoreUnstored(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadOptions();
    // Shows a day's stored value: its option chosen, or none for a day that holds no schedule (NULL)
    // or a value no option stands for.
    void ShowDay(int day, const QVariant& stored);
    // Shows again the choice of a day being written (after the options were read anew).
    void ShowChoice(int day, int schedule);
    bool mLoading = false;
    // Choices whose write failed (day -> the value): still shown, written at the next occasion (a
    // later choice, the window's unloading, which a save does first).
    std::map<int, QVariant> mUnstored;
    RefusalNotice mRefusal;  // the same choices refused again are told once
    // Each day this opening wrote (day -> the value stored before its first choice, NULL or any
    // other as it stood): what Cancel puts back. Done and Cancel end the opening.
    std::map<int, QVariant> mBefore;
    void ShowUnstored();
    void StoreUnstored();
};
