// What every wizard page shares: the four-button row (Cancel, Back, Next, Finish) with Next as the
// default button and Cancel as the Escape button, the fixed dialog frame whose close box acts as the page's Cancel, and the moves
// between pages (leave, push, show the next; Back to the page on top of the stack).
#pragma once

#include "platform/forms.h"

#include <QPixmap>
#include <QString>

class QLabel;
class QPushButton;
class QVBoxLayout;

class WizardPage : public forms::Form {
    Q_OBJECT
public:
    WizardPage(const QString& name, int buttonsLeftTwips);

    QPushButton* cmdButton[4];

    // Each page first stores its answers, then acts; index 0 Cancel, 1 Back, 2 Next, 3 Finish.
    virtual void cmdButton_Click(int index) = 0;
    void Form_QueryUnload(int& cancel, int unloadMode) override;

protected:
    QVBoxLayout* body;  // the page's own controls go here
    void SetButtonCaptions();
    // Leaves this page (unloads or hides it), pushes it when asked, then centres and shows next.
    void GoTo(const QString& next, bool unloadSelf, bool push);
    // Hides this page and shows the page on top of the stack again.
    void GoBack(bool center);
    // Cancel: the page goes (the wizard's Cancel takes every page down).
    void CancelPage();
    // Finish: the page goes and the project is built.
    void FinishPage(bool unloadSelf);
    QLabel* Picture(const char* objectName, const QPixmap& pixmap);
};

// The pictures of the pages, drawn by the program: "clock", "scenes", "sun", "globe", "sequence",
// "unit", "remote", "panel".
QPixmap WizardPicture(const QString& kind);

// Makes the wizard's pages known to the form collection (idempotent).
void RegisterWizardForms();
