// The About box: the program's title, version and the maker's lines, with OK.
#pragma once

#include "platform/forms.h"

class QLabel;

class frmAbout : public forms::Form {
    Q_OBJECT
public:
    frmAbout();
    void Form_Load() override;
    void Cmd_OK_Click();
    int LoadCount() const { return loads_; }

private:
    QLabel* lbl_[4];
    int loads_ = 0;
};

// The version line's text for a version: "Version " followed by major "." minor.
QString AboutVersionText(int major, int minor);
