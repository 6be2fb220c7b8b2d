// The compile window: its activation runs one whole transfer of the open project (link, units,
// accessories, panels, time-clock blocks, image) with its progress; Cancel stops it after the
// exchange in hand.
#pragma once

#include "platform/forms.h"
#include "transfer/Compiler.h"

#include <QString>

#include <memory>

class QLabel;
class QPushButton;
class QTimer;

namespace transfer {
class RunLink;
}

class Compil : public forms::Form {
    Q_OBJECT
public:
    Compil();
    ~Compil() override;

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;

    void Cmd_Cancel_Click();
    void Timer1_Timer();

    // The run, step by step (Form_Activate calls it once per showing).
    void Run();
    bool Running() const { return running_; }

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Panel_Transfer = nullptr;
    QPushButton* Cmd_Cancel = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* timerPanelWait = nullptr;

    // Window-level state of the run.
    bool mCancelled = false;
    bool AfterHoursSupported = false;
    bool SuperSequenceBuilt = false;
    QString UnknownAccessoryList;
    QString UnknownControllerList;

    // What the last run ended with (for tests and the status line): "" still running or hidden early.
    QString LastOutcome() const { return outcome_; }
    // The highest percentage the image transfer showed in the last run.
    double LastTransferPercent() const { return transferPercent_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SetLabel1(const QString& text);
    void SetLabel2(const QString& text);
    void SetTransferPercent(double percent);
    // The time-clock part: builds, writes and merges; false when the run is to stop.
    bool BuildImage();
    // The time-clock blocks' inputs the options chose (the file-name block's text as the project's path).
    transfer::CompileInputs BlockInputs() const;
    // Sends the image line by line; false when it stopped on a refused line or a missing image.
    bool TransferImage(const QString& imagePath);
    void End(const QString& outcome);
    void UnloadSelf();

    std::unique_ptr<transfer::RunLink> link_;
    bool running_ = false;
    bool ranThisShowing_ = false;
    int timer1Firings_ = 0;
    QString outcome_;
    double transferPercent_ = 0;
    bool cancelFinished_ = false;  // ":epm" sent and the link closed after a cancel
};

void RegisterCompilForm();
