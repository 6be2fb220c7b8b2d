// The project information form: the project's name, description, designer and customer, the date of
// the last change and the site's location as text.
#pragma once

#include "platform/forms.h"
#include "platform/jet/jet.h"
#include "project/ProjectGlobals.h"

#include <QPixmap>
#include <QString>
#include <QStringList>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
namespace jet {
class DataControl;
}

class frmProjInfo : public forms::Form {
    Q_OBJECT
    Q_CLASSINFO("WritesProject", "yes")
public:
    frmProjInfo();

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;

    void CmdLocate_Click();
    void cmdOK_Click();
    void Timer1_Timer();

    // Writes what was typed in the boxes into the SysData row (the Data control's update).
    Q_INVOKABLE void WritePendingEdits();

    jet::DataControl* dataSysData;
    QLineEdit* ProjName;
    QLineEdit* Description;
    QLineEdit* LastMod;
    QLineEdit* txtLocation;
    QLineEdit* ByName;
    QLineEdit* ByCompany;
    QLineEdit* ByAddress;
    QLineEdit* ForName;
    QLineEdit* ForCompany;
    QLineEdit* ForAddress;
    QLabel* lblProjInfo[10];
    QGroupBox* frameDesign[2];
    QPushButton* CmdLocate;
    QPushButton* cmdOK;
    QLabel* imgPic;
    QTimer* Timer1;
    std::vector<QPixmap> picClip;  // the five cells of the animation

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Binding {
        QLineEdit* box;
        const char* field;
        int cap = 0;  // characters the field takes, once the row was read
    };
    std::vector<Binding> bindings_;  // the editable boxes and their SysData fields
    bool dirty_ = false;             // typed text not yet in the SysData row
    bool writing_ = false;
    RefusalNotice refusal_;          // a refused write of the same texts is told once
    void ShowRecord();
    QString FieldCaption(const Binding& b) const;
};

// The site's location as the form shows it, from the project's Cities row and the cities catalog.
QString ProjectLocationText(jet::Database project, const QString& citiesPath);

// Makes the project forms known to the form collection (idempotent).
void RegisterProjectForms();
