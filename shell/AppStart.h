// The program's way in: the splash window, the start screen with its two choices and the notice
// shown before monitoring an installed project.
#pragma once

#include "platform/forms.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

// The entry procedure: shows the splash window; the program then runs on window events.
void Main();

// A project named on the command line: the start screen then chooses "Create or Edit a Project
// from File" by itself, and the project is opened in the main window as File > Open opens one
// (a file that is missing or no project gets File > Open's message, and the program goes on).
// Used once: the first choice takes it.
void SetStartProject(const QString& path);
QString StartProject();

class frmSplash : public forms::Form {
    Q_OBJECT
public:
    frmSplash();
    void Form_Load() override;  // Initialize
    void Form_Activate() override;
    void Timer1_Timer();
    QTimer* Timer1() const { return timer1_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTimer* timer1_;
    QLabel* lblVersion_;
    bool activated_ = false;
};

// One of the two choices: a transparent area over the picture with a single-line border while it
// is highlighted (BorderStyle 1).
class HotSpot : public QWidget {
    Q_OBJECT
public:
    HotSpot(int index, QWidget* parent);
    int BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(int style);

signals:
    void clicked(int index);
    void hovered(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int index_;
    int borderStyle_ = 0;
};

class AppStart : public forms::Form {
    Q_OBJECT
public:
    AppStart();
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;

    // Click of imgHotspot(index): 0 edit mode, 1 monitor mode. The first choice counts: one made
    // while another is under way (a click beside the choice made for a project named at start)
    // does nothing.
    void imgHotspot_Click(int index);
    // Key handling of the form (key preview): Tab/Space move the highlight, Enter chooses, F6 asks
    // for debug mode. Returns true when the key was handled.
    bool HandleKey(int key);
    void imgHotspot_MouseMove(int index);
    HotSpot* Hotspot(int index) const { return hotspots_[index]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ActivateOnce();
    void LayoutPicture();
    // The picture takes the keys: a screen reader reads it as the choice highlighted now.
    void NameChoice();

    QLabel* picture1_;
    HotSpot* hotspots_[2];
    QLabel* lblStart_[2];
    bool activated_ = false;
    bool chosen_ = false;
};

class frmMsgStart : public forms::Form {
    Q_OBJECT
public:
    frmMsgStart();
    void Form_Load() override;
    void cmdDone_Click();

private:
    QLabel* lblMsg_;
    QCheckBox* check1_;
    QPushButton* cmdDone_;
};

// The question asked before establishing communications (the serial port or the telnet address).
QString EstablishQuestion();
