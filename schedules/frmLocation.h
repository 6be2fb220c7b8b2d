// The System Location window: the site as a city of the cities catalog (country -> state -> city)
// or a user-defined latitude and longitude, with its time zone and daylight-saving rule, written to
// the project's `Cities` row on Done, on deactivation and when the window unloads.
#pragma once

#include "platform/forms.h"
#include "platform/jet/jet.h"
#include "project/ProjectGlobals.h"

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmLocation : public forms::Form {
    Q_OBJECT
    Q_CLASSINFO("WritesProject", "yes")
public:
    frmLocation();

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;

    std::array<QRadioButton*, 2> optLocation{};
    std::array<QLabel*, 3> lblHead{};
    QComboBox* cmbCountry = nullptr;
    QComboBox* cmbState = nullptr;
    QComboBox* cmbCity = nullptr;
    QLineEdit* LatitudeTxt = nullptr;
    QLineEdit* LongitudeTxt = nullptr;
    QComboBox* ZoneCombo = nullptr;
    QComboBox* StartMonCombo = nullptr;
    QComboBox* EndMonCombo = nullptr;
    QComboBox* StartDayCombo = nullptr;
    QComboBox* EndDayCombo = nullptr;
    QComboBox* StartWkdayCombo = nullptr;
    QComboBox* EndWkdayCombo = nullptr;
    QComboBox* Combo1 = nullptr;
    QLineEdit* StartTimeTxt = nullptr;
    QLineEdit* EndTimeTxt = nullptr;
    std::array<QWidget*, 8> Panel3D1{};
    QPushButton* cmdDone = nullptr;

    bool CatalogOpen() const { return !mCitiesDB.IsNothing(); }
    void cmbCountry_Click();
    void cmbState_Click();
    void cmbCity_Click();
    void SelectCity(int cityId);
    void optLocation_Click(int index);
    void Combo1_Click();
    void cmdDone_Click();
    // The save rule: which IDs SaveLocation gets. Returns whether SaveLocation wrote the row.
    bool ApplySaveRule();
    // The save rule as Done, the close box, a switch and a save run it: a write the project refuses
    // is told once and leaves the location shown, unstored, for the next of them. False when
    // nothing was stored (incomplete entries, which SaveLocation reported, or a refused write).
    bool StoreLocation();
    // Stores the location shown (the File commands ask before they look at gSaved).
    Q_INVOKABLE void WritePendingEdits();
    bool SaveLocation(int cityId, int stateId, int countryId);
    int GetTimezoneReference();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowRulePanels(bool visible);
    void FillDstLists();
    void ShowDstRule();
    void CoordinateLeave(QLineEdit* box);
    void RuleTimeLeave(QLineEdit* box);
    QString StoredCoordinateText(QLineEdit* box) const;
    // The coordinate box's words for a number beyond its limit.
    QString BeyondLimitText(QLineEdit* box, const QString& typed, const QString& shown) const;
    void OpenLocationRow();

    std::array<QWidget*, 8> ruleInputs_{};
    jet::Database mCitiesDB;
    jet::Recordset mCatalogCitiesRS;
    jet::Recordset mTimezonesRS;
    int mCountryID = 0, mStateID = 0, mCityID = 0;
    int mSelIndex = -1;
    int mDeltaIndex = 0;
    bool mLoading = false;
    bool mFilling = false;      // the window itself is filling its lists
    bool savedByDone_ = false;  // Done's own save ran; its unload does not save again
    bool leaving_ = false;
    bool mUnstored = false;     // the location shown is one the project refused
    RefusalNotice mRefusal;     // a refused write of the same location is told once
    QStringList ShownLocation() const;
};
