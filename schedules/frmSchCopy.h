// The Copy Schedule dialog: drag a schedule from "Copy From" onto one in "Copy To" to copy its events.
#pragma once

#include "platform/forms.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

class frmSchCopy : public forms::Form {
    Q_OBJECT
    Q_CLASSINFO("WritesProject", "yes")
public:
    frmSchCopy();

    void Form_Load() override;
    void Form_Activate() override;

    void cmdDone_Click();
    // Confirms and copies the dragged schedule (source: its ScheduleIndex and text) onto the selected
    // entry of listCopyTo.
    void listCopyTo_DragDrop(int source, const QString& sourceText);
    // Insert in either list: the schedule chosen in Copy From is copied onto the one chosen in Copy
    // To, as its drop there does.
    void CopyChosen();
    void CopyScheduleEvents(int source, int target);

    int EventTypes() const;  // 0 timed, 1 astronomic, 2 both
    int CopyOption() const;  // 0 delete first, 1 append

    QGroupBox* frameFrom;
    QGroupBox* frameTo;
    QGroupBox* frameTypes;
    QGroupBox* frameOptions;
    QListWidget* listCopyFrom;
    QListWidget* listCopyTo;
    QLabel* lblSchedule;
    QLabel* pnlHelp;
    QRadioButton* optCopyType[3];
    QRadioButton* optCopy[2];
    QPushButton* cmdDone;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool pressed_ = false;
    QPoint pressPos_;
};

// The mime type of a dragged schedule ("index\ntext").
constexpr const char* kScheduleCopyMime = "application/x-tavinor-schedule-copy";
