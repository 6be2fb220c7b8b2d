// The system status window: one row per located control unit with its scene and whether the time
// clock's events act on it, polled from the device each second; small editors over a cell send a
// scene or switch the unit's time-clock events; the file name the last transfer stored and the
// device clock. The device work is in StatusReaders.
#pragma once

#include "platform/forms.h"

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <deque>
#include <functional>
#include <vector>

#include "online/StatusReaders.h"

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableView;
class QTimer;

// The grid's rows over the window's state arrays (cells are fetched when shown).
class StatusModel : public QAbstractTableModel {
    Q_OBJECT
public:
    StatusModel(const std::vector<online::StatusRow>& rows, const std::array<QString, 9>& scene,
                const std::array<QString, 9>& horarium, QObject* parent)
        : QAbstractTableModel(parent), rows_(rows), scene_(scene), horarium_(horarium) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void Rebind();  // fetch everything again
    void Reset();   // the rows changed

private:
    const std::vector<online::StatusRow>& rows_;
    const std::array<QString, 9>& scene_;
    const std::array<QString, 9>& horarium_;
};

class frmSystemStatus : public forms::Form {
    Q_OBJECT
public:
    frmSystemStatus();

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;

    void Timer1_Timer();
    void timerTimedOut_Timer();
    void timerTime_Timer();
    void cmbScene_Click(int index);
    void optHorarium_Click(int index);
    void cmdShow_Click(int index);
    void cmdDone_Click();
    // Opens the editor of a cell (a click in the grid or a move of the current cell).
    void OpenCellEditor(const QModelIndex& index);

    // Puts a ":RT" reply into lblTime and lblDate (a reply without a clock changes nothing).
    void ShowDeviceClock(const QString& reply);
    // Work given by the user while the link was busy, waiting to be sent.
    int PendingCommands() const { return static_cast<int>(pending_.size()); }

    QTableView* tdbgridSystemStatus;
    StatusModel* model;
    QTimer* Timer1;
    QTimer* timerTimedOut;
    QTimer* timerTime;
    QComboBox* cmbScene;
    QFrame* pnlHorarium;
    QRadioButton* optHorarium[2];
    QLabel* lblFilename[2];
    QLabel* lblTime;
    QLabel* lblDate;
    QPushButton* cmdShow[3];
    QPushButton* cmdDone;

    std::array<QString, 9> UnitSceneStatus;    // 1..8
    std::array<QString, 9> UnitHorariumState;  // 1..8: "1", "0", or "" before the first poll

private:
    void HideEditors();
    void PlaceEditor(QWidget* editor, const QModelIndex& index);
    int RowAddress(int row) const;
    // Whether a tick may talk now (the link free, not dropped, the terminal closed).
    static bool LinkFree();
    // Runs work now when the link is free, else keeps it for when it is.
    void Queue(std::function<void()> work);
    void RunPending();
    // Whether the poll may rearm: shown, active, no editor open, nothing modal over it.
    bool MayPoll() const;

    std::vector<online::StatusRow> rows_;
    bool SceneListSetting = false;
    bool HorariumOptionSetting = false;
    bool editing_ = false;
    std::deque<std::function<void()>> pending_;
    QTimer* pendingTimer_;
};

// Makes the window known to the form collection (idempotent).
void RegisterSystemStatusForm();
// Makes the link ready as every online view does before it talks: opens the serial port or
// connects the telnet socket when it is not open.
void MakeLinkReady();
