// Cancel takes back: every window with a Cancel button, in every state of the catalogue, has each of
// its controls changed from the keyboard as a user changes them (each option of a group chosen in
// turn, and the controls a change shows), each of its other push buttons pressed, and every control
// of a window one of them opens changed and that window closed with its default button (Advanced,
// then Done; Setup, then OK); then Cancel pressed. Once the program has gone on after it (a modal
// window's opener too), the settings the next save writes, every row of the project, the printer
// set-up and the communication log stand as they stood when the window opened.
#include "CancelCases.h"
#include "Checkables.h"
#include "FormStates.h"

#include "app/Globals.h"
#include "app/Preferences.h"
#include "common/Keyboard.h"
#include "common/TableRows.h"
#include "link/SerialComm.h"
#include "platform/forms.h"
#include "platform/printing.h"
#include "platform/ui.h"
#include "project/ProjectGlobals.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>
#include <algorithm>
#include <iterator>
#include <set>

namespace cancels {

namespace {

// The wizard's pages go to another page by Back and Finish (Next is their default button).
const char* const kPageButtons = "cmdButton_1 cmdButton_3: they go to another page";

const CancelCase kCases[] = {
    {"frmPreferences",
     "the toolbar style, the port and the way to the device, the preset editor, the desktop's colour, and what its "
     "Advanced window changed: the connecting time, the reply time-out, the communication log",
     "btnNetvane: it starts another program"},
    {"frmWeekmap", "the schedule of each day of the week", "Cmd_Done: it keeps the choices and closes the window"},
    {"frmRLZones", "the zones a raise/lower button moves"},
    {"frmDownload", "the transfer's choice of units and accessories (no transfer)"},
    {"frmDownloadORB", "the transfer's choice of time features (no transfer)"},
    {"frmPrint", "the report's choice of sections (nothing printed), and the printer set-up chosen through Setup"},
    {"frmPrintStatus", "the project, as printing stops"},
    {"Compil", "the project, as the transfer stops"},
    {"DeCompil", "the project, as the read-back stops"},
    {"frmWhiz1", "the project open before the wizard, and its type", kPageButtons},
    {"frmQues1", "the project open before the wizard, and its type", kPageButtons},
    {"frmQues2", "the project open before the wizard, and its type", kPageButtons},
    {"frmQues3", "the project open before the wizard, and its type", kPageButtons},
    {"frmQues4", "the project open before the wizard, and its type", kPageButtons},
    {"frmQues5", "the project open before the wizard, and its type", kPageButtons},
    {"frmQues6", "the project open before the wizard, and its type", kPageButtons},
    {"frmQues7", "the project open before the wizard, and its type", kPageButtons},
    {"frmQues7a", "the project open before the wizard, and its type", kPageButtons},
    {"frmQues8", "the project open before the wizard, and its type", kPageButtons},
    {"frmQues8a", "the project open before the wizard, and its type", kPageButtons},
    {"frmQues8b", "the project open before the wizard, and its type", kPageButtons},
};

}  // namespace

const CancelCase* Find(const QString& form) {
    for (const CancelCase& c : kCases)
        if (form == QLatin1String(c.form)) return &c;
    return nullptr;
}

namespace {

// What the window could leave behind: the settings as the next save writes them (the program's
// exit writes them whatever a window did), every row of the open project, and what the program
// holds for the rest of its run beside them (the printer set-up, the communication log).
struct Standing {
    QString settings;
    tablerows::Tables project;
    QString held;
};

Standing Now() {
    Standing now;
    SavePreferences();
    QFile ini(gIniPath);
    if (ini.open(QIODevice::ReadOnly)) now.settings = QString::fromUtf8(ini.readAll());
    if (!gProjectDB.IsNothing()) now.project = tablerows::ReadAll(gProjectDB);
    now.held = QStringLiteral("communication log %1\nprinter set-up: ").arg(gCommLogEnabled) + printing::SetupChoices::Now().Text();
    return now;
}

// The lines of a settings file that differ, one each.
QString SettingsDifferences(const QString& before, const QString& after) {
    return checkables::LineDifferences(before.split(QLatin1Char('\n')), after.split(QLatin1Char('\n')));
}

// The other buttons of an option button's group, those a user can choose.
std::vector<QAbstractButton*> OtherOptions(QAbstractButton* option) {
    QList<QAbstractButton*> group;
    if (option->group()) group = option->group()->buttons();
    else if (option->autoExclusive() && option->parentWidget()) group = option->parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
    std::vector<QAbstractButton*> others;
    for (QAbstractButton* b : group)
        if (b != option && b->isCheckable() && !b->isChecked() && b->isVisible() && b->isEnabled()) others.push_back(b);
    return others;
}

void Press(QWidget* f, QWidget* control, Qt::Key key) {
    if (!control->isVisible() || !control->isEnabled()) return;
    control->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    keyboard::Press(f, key);
    QApplication::processEvents();
}

// One control changed as a user changes it from the keyboard (see ChangeEveryControl); the options of
// a group it chooses go into `changed`.
void ChangeControl(QWidget* f, QWidget* w, std::set<QWidget*>& changed) {
    // A button that does what it says (an arrow, Clear) is pressed by PressEveryOtherButton, or not.
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->isCheckable()) return;
    if (auto* box = qobject_cast<QComboBox*>(w)) {
        Press(f, box, Qt::Key_Down);
        if (box->isEditable() && box->isVisible()) {
            box->lineEdit()->selectAll();
            keyboard::Type(f, QStringLiteral("9"));
        }
    } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
        if (line->isReadOnly()) return;
        line->setFocus(Qt::TabFocusReason);
        line->selectAll();
        // A digit that changes what the box holds.
        keyboard::Type(f, line->text().trimmed() == QLatin1String("1") ? QStringLiteral("2") : QStringLiteral("1"));
    } else if (qobject_cast<QAbstractSpinBox*>(w)) {
        Press(f, w, Qt::Key_Up);
    } else if (qobject_cast<QTableView*>(w)) {
        // A grid's cell typed into, as a user edits one.
        Press(f, w, Qt::Key_Down);
        keyboard::Type(f, QStringLiteral("1"));
        Press(f, w, Qt::Key_Return);
    } else if (qobject_cast<QAbstractItemView*>(w)) {
        Press(f, w, Qt::Key_Down);
        Press(f, w, Qt::Key_Space);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->isCheckable()) {
        const bool option = button->autoExclusive() || (button->group() && button->group()->exclusive());
        if (!option) {
            Press(f, button, Qt::Key_Space);
            return;
        }
        for (QAbstractButton* other : OtherOptions(button)) {
            changed.insert(other);
            Press(f, other, Qt::Key_Space);
        }
    } else {
        // A control of the program's own drawing (a colour, a day): the next one, chosen.
        Press(f, w, Qt::Key_Right);
        if (QWidget* now = QApplication::focusWidget(); now && f->isAncestorOf(now)) Press(f, now, Qt::Key_Space);
    }
}

// Each control the window shows changed as a user changes it from the keyboard: a drop-down to its
// next entry, a box's text replaced, a spin box stepped, a list's next line chosen, each other
// option of a group chosen in turn (so that a Cancel that keeps what any one of them did fails), a
// box ticked or cleared, a colour or a day of the program's own drawing moved to and chosen; and
// then the controls those changes showed or let be (a frame shown for the other choice). The last
// control first: a choice that hides a frame (Ethernet hides the serial ports) comes after the
// frame's controls were changed. Its push buttons are left alone here.
void ChangeEveryControl(QWidget* f) {
    std::set<QWidget*> changed;
    for (int pass = 0, more = 1; more && pass < 4 && f->isVisible(); ++pass) {
        more = 0;
        const std::vector<QWidget*> order = forms::TabOrder(f);
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            QWidget* w = *it;
            if (changed.count(w) || !w->isVisible() || !w->isEnabled() || !f->isVisible()) continue;
            changed.insert(w);
            more = 1;
            ChangeControl(f, w, changed);
        }
    }
}

// While it lives, a dialog the program shows by itself (the printer set-up) comes up for real, has
// every control changed and is closed with OK, as the user does: its own choices are then kept as
// they are when the user closes it (a scripted answer would keep none). Any other prompt fails.
class ChangesDialogs {
public:
    ChangesDialogs() : previous_(ui::GetPromptHandler()) {
        ui::SetPromptHandler(nullptr);
        QObject::connect(&watch_, &QTimer::timeout, [] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || qobject_cast<forms::Form*>(dialog) || dialog->property("changedByCancelCheck").toBool()) return;
            dialog->setProperty("changedByCancelCheck", true);
            if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
                ADD_FAILURE() << "a prompt: " << box->text().toStdString();
                box->reject();
                return;
            }
            ChangeEveryControl(dialog);
            dialog->accept();
        });
        watch_.start(0);
    }
    ~ChangesDialogs() {
        watch_.stop();
        ui::SetPromptHandler(previous_);
    }

private:
    ui::PromptHandler previous_;
    QTimer watch_;
};

bool Kept(const CancelCase& c, const QPushButton* b) {
    if (!c.keeps) return false;
    const QString keeps = QString::fromLatin1(c.keeps).section(QLatin1Char(':'), 0, 0);
    return keeps.split(QLatin1Char(' ')).contains(b->objectName());
}

// Each other push button of the window pressed (Select All, a move between lists, Advanced, Setup),
// once, but its default and Cancel buttons and those its case keeps; a window one opens (a form of
// the program's) has every control changed and is closed with its default button, as the user
// closes it with Done. `pressed` holds the buttons pressed so far.
void PressEveryOtherButton(forms::Form* f, const CancelCase& c, std::set<QPushButton*>& pressed) {
    const auto buttons = f->findChildren<QPushButton*>();
    for (const QPointer<QPushButton> b : buttons) {
        if (!b || !f->isVisible() || pressed.count(b) || b == f->CancelButton() || b == f->DefaultButton() || Kept(c, b) ||
            !b->isVisible() || !b->isEnabled())
            continue;
        pressed.insert(b);
        std::set<forms::Form*> shown;
        for (forms::Form* w : forms::Forms::Loaded())
            if (w->isVisible()) shown.insert(w);
        {
            ChangesDialogs dialogs;
            Press(f, b, Qt::Key_Space);
        }
        for (forms::Form* w : forms::Forms::Loaded()) {
            if (!w->isVisible() || shown.count(w)) continue;
            ChangeEveryControl(w);
            if (QPushButton* done = w->DefaultButton()) Press(w, done, Qt::Key_Space);
            else w->close();
            EXPECT_FALSE(w->isVisible()) << w->FormName().toStdString() << ", opened by " << b->objectName().toStdString()
                                         << ", stays after its default button";
        }
        FlushDeletes();
    }
}

// What each control of the window holds, one line each (its name and its value), for the controls
// that hold one: whether the changes reached the window at all.
QStringList Held(forms::Form* f) {
    QStringList held;
    for (QWidget* w : f->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(f)) continue;
        QString value;
        if (auto* box = qobject_cast<QComboBox*>(w)) value = QString::number(box->currentIndex()) + QLatin1Char(' ') + box->currentText();
        else if (auto* line = qobject_cast<QLineEdit*>(w)) value = line->text();
        else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) value = spin->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->isCheckable()) value = button->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
        else if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model())
            value = QStringLiteral("%1,%2 %3").arg(view->currentIndex().row()).arg(view->currentIndex().column()).arg(view->selectionModel() ? view->selectionModel()->selectedIndexes().size() : 0);
        else if (w->property("accessibleRoleGiven").toBool() && w->hasFocus()) value = QStringLiteral("focus");
        else continue;
        held << w->objectName() + QStringLiteral(": ") + value;
    }
    return held;
}

class CancelTakesBack : public ::testing::TestWithParam<formstates::FormState> {};

TEST_P(CancelTakesBack, WhateverWasChangedInTheWindow) {
    const formstates::FormState& c = GetParam();
    Standing before;
    bool cancelled = false;
    EXPECT_TRUE(formstates::Visit(
        c,
        [&](forms::Form* f, formstates::Session&) {
            QPushButton* cancel = f->CancelButton();
            ASSERT_NE(cancel, nullptr) << c.form.toStdString() << " has no Cancel button in this state: its case in kCases is stale";
            before = Now();
            const QStringList shown = Held(f);
            // The buttons first (what a window they open changes, and what Clear All clears, then
            // stands under the changes made here), then again those the changes let be pressed.
            std::set<QPushButton*> pressed;
            PressEveryOtherButton(f, *Find(c.form), pressed);
            ChangeEveryControl(f);
            PressEveryOtherButton(f, *Find(c.form), pressed);
            // The window's controls took the changes (a window of a run holds none but its Cancel).
            if (!shown.isEmpty() && f->isVisible()) {
                EXPECT_NE(Held(f), shown) << "no control of the window changed";
            }
            ASSERT_TRUE(cancel->isVisible() && cancel->isEnabled()) << "changing the window's controls took its Cancel away";
            Press(f, cancel, Qt::Key_Space);
            cancelled = true;
        },
        [&](formstates::Session&) {
            if (!cancelled) return;
            const Standing after = Now();
            EXPECT_EQ(SettingsDifferences(before.settings, after.settings).toStdString(), "") << "settings after Cancel";
            EXPECT_EQ(tablerows::Differences(before.project, after.project).toStdString(), "") << "project after Cancel";
            EXPECT_EQ(after.held.toStdString(), before.held.toStdString()) << "what the program holds after Cancel";
        }));
}

std::vector<formstates::FormState> WithACancel() {
    std::vector<formstates::FormState> states;
    for (const CancelCase& c : kCases) {
        const std::vector<formstates::FormState> of = formstates::Of(QLatin1String(c.form));
        states.insert(states.end(), of.begin(), of.end());
    }
    return states;
}

INSTANTIATE_TEST_SUITE_P(EveryState, CancelTakesBack, ::testing::ValuesIn(WithACancel()), formstates::TestName);

TEST(CancelCases, NameRegisteredFormsWithStates) {
    for (const CancelCase& c : kCases) {
        EXPECT_TRUE(forms::Forms::IsRegistered(QLatin1String(c.form))) << c.form;
        EXPECT_FALSE(formstates::Of(QLatin1String(c.form)).empty()) << c.form << " has no state in the catalogue";
    }
}

}  // namespace

}  // namespace cancels
