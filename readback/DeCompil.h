// The read-back window: its activation runs one read-back of the connected system into a new project
// file (stored file name, save dialog, control units, time-clock blocks, location), then offers to
// open the new project in edit mode. Cancel stops the run between exchanges and removes the partial
// file.
#pragma once

#include "platform/forms.h"
#include "platform/jet/jet.h"

#include <QString>

class QLabel;
class QPushButton;

class DeCompil : public forms::Form {
    Q_OBJECT
public:
    DeCompil();
    ~DeCompil() override;

    void Form_Activate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Cmd_Cancel_Click();
    // Locates every accessory inside programming mode (left on every way out).
    void CheckProgramMode();

    // The run (Form_Activate starts it once per showing).
    void Run();
    bool Running() const { return running_; }

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Panel_Transfer = nullptr;
    QPushButton* Cmd_Cancel = nullptr;

    QString mFileName;
    bool mNoFileName = false;
    bool mCancelled = false;
    jet::Database mNewProjectDB;

    // How the last run ended: "complete", "edit mode", "cancelled", "no link", "no file", "failed", "dropped".
    QString LastOutcome() const { return outcome_; }
    int LastPercent() const { return percent_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SetLabel1(const QString& text);
    void SetPercent(int percent);
    bool Stopped() const;
    // The file-name step: the stored name pre-fills the save dialog; false when no file was chosen.
    bool ChooseFile(const QString& storedBaseName);
    void BecomeOpenProject();
    void RemovePartialFile();
    void End(const QString& outcome);

    bool running_ = false;
    bool ranThisShowing_ = false;
    // The project the run fills, beside mFileName under a name of its own: it takes the place of the
    // user's file only once the device's data is all in it; a run that ends sooner removes it.
    QString staged_;
    QString outcome_;
    int percent_ = 0;
};

void RegisterDeCompilForm();
