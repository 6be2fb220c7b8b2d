// The online super-sequence view: the steps of the sequence stored in the connected device, read
// once when the window loads into the online database and shown from there through its data
// control; once a second whether the device runs, is paused or stopped and on which step; Start,
// Pause and Stop. The device work and the texts are in SuperSequence.
#pragma once

#include "platform/forms.h"

#include <QIdentityProxyModel>
#include <QString>
#include <deque>

#include "online/SuperSequence.h"

class QLabel;
class QPushButton;
class QTableView;
class QTimer;

namespace jet {
class DataControl;
class RecordsetModel;
}  // namespace jet

// The grid's texts over the bound rows: the scene, units and hold time as the view words them.
class SupSeqGridModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
};

class frmOLSupSeq : public forms::Form {
    Q_OBJECT
public:
    frmOLSupSeq();

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;

    // Reads the device's sequence into the online database and lblLoopMode; false when the device
    // holds none.
    bool GetOLSupSeq();
    // One poll of the run state; what the device reported.
    online::SequenceStatus::State GetOLSupSeqStatus();

    void Timer1_Timer();
    void cmdSeq_Click(int index);
    void cmdDone_Click();

    // The Event of the grid row selected for the device's step; 0 when none.
    int SelectedStep() const;
    // Commands given while the link was busy, waiting to be sent.
    int PendingCommands() const { return static_cast<int>(pending_.size()); }
    bool Paused() const { return mPaused; }

    QTableView* tdbgridSeq;
    jet::DataControl* dataSupSeq;
    SupSeqGridModel* model;
    QLabel* lblSupSeqStatus;
    QLabel* lblLoopMode;
    QPushButton* cmdSeq[3];
    QPushButton* cmdDone;
    QTimer* Timer1;

private:
    static bool LinkFree();
    bool MayPoll() const;
    void BindGrid();
    void ShowStatus(const online::SequenceStatus& status);
    void SelectStep(std::optional<int> step);
    void RunPending();

    bool mPaused = false;
    QString mCommand;
    bool polling_ = false;  // a poll or the load's reading is talking: no second one starts
    jet::RecordsetModel* source_;
    std::deque<QString> pending_;
    QTimer* pendingTimer_;
};

// Makes the window known to the form collection (idempotent).
void RegisterOnlineSuperSequenceForm();
