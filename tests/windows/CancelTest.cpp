// Cancel takes back: every window with a Cancel button, in every state of the catalogue, has each of
// its controls changed from the keyboard as a user changes them, then Cancel pressed; once the
// program has gone on after it (a modal window's opener too), the settings the next save writes
// and every row of the project stand as they stood when the window opened.
#include "CancelCases.h"
#include "FormStates.h"

#include "app/Globals.h"
#include "app/Preferences.h"
#include "common/Keyboard.h"
#include "common/TableRows.h"
#include "platform/forms.h"
#include "project/ProjectGlobals.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>
#include <algorithm>
#include <iterator>

namespace cancels {

namespace {

const CancelCase kCases[] = {
    {"frmPreferences", "the toolbar style, the port and the way to the device, the preset editor, the desktop's colour"},
    {"frmWeekmap", "the schedule of each day of the week"},
    {"frmRLZones", "the zones a raise/lower button moves"},
    {"frmDownload", "the transfer's choice of units and accessories (no transfer)"},
    {"frmDownloadORB", "the transfer's choice of time features (no transfer)"},
    {"frmPrint", "the report's choice of sections (nothing printed)"},
    {"frmPrintStatus", "the project, as printing stops"},
    {"Compil", "the project, as the transfer stops"},
    {"DeCompil", "the project, as the read-back stops"},
    {"frmWhiz1", "the project open before the wizard, and its type"},
    {"frmQues1", "the project open before the wizard, and its type"},
    {"frmQues2", "the project open before the wizard, and its type"},
    {"frmQues3", "the project open before the wizard, and its type"},
    {"frmQues4", "the project open before the wizard, and its type"},
    {"frmQues5", "the project open before the wizard, and its type"},
    {"frmQues6", "the project open before the wizard, and its type"},
    {"frmQues7", "the project open before the wizard, and its type"},
    {"frmQues7a", "the project open before the wizard, and its type"},
    {"frmQues8", "the project open before the wizard, and its type"},
    {"frmQues8a", "the project open before the wizard, and its type"},
    {"frmQues8b", "the project open before the wizard, and its type"},
};

}  // namespace

const CancelCase* Find(const QString& form) {
    for (const CancelCase& c : kCases)
        if (form == QLatin1String(c.form)) return &c;
    return nullptr;
}

namespace {

// What the window could leave behind: the settings as the next save writes them (the program's
// exit writes them whatever a window did), and every row of the open project.
struct Standing {
    QString settings;
    tablerows::Tables project;
};

Standing Now() {
    Standing now;
    SavePreferences();
    QFile ini(gIniPath);
    if (ini.open(QIODevice::ReadOnly)) now.settings = QString::fromUtf8(ini.readAll());
    if (!gProjectDB.IsNothing()) now.project = tablerows::ReadAll(gProjectDB);
    return now;
}

// The lines of a settings file that differ, one each.
QString SettingsDifferences(const QString& before, const QString& after) {
    const QStringList a = before.split(QLatin1Char('\n')), b = after.split(QLatin1Char('\n'));
    QStringList out;
    for (const QString& line : a)
        if (!b.contains(line)) out << QStringLiteral("gone: ") + line;
    for (const QString& line : b)
        if (!a.contains(line)) out << QStringLiteral("new: ") + line;
    return out.join(QLatin1Char('\n'));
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

void Press(forms::Form* f, QWidget* control, Qt::Key key) {
    if (!control->isVisible() || !control->isEnabled()) return;
    control->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    keyboard::Press(f, key);
    QApplication::processEvents();
}

// Each control the window shows changed as a user changes it from the keyboard: a drop-down to its
// next entry, a box's text replaced, a spin box stepped, a list's next line chosen, another option
// of a group chosen, a box ticked or cleared, a colour or a day of the program's own drawing moved
// to and chosen. Its push buttons are left alone: they do what they say (Cancel is pressed last).
void ChangeEveryControl(forms::Form* f) {
    for (QWidget* w : forms::TabOrder(f)) {
        if (!w->isVisible() || !w->isEnabled() || !f->isVisible()) continue;
        if (qobject_cast<QPushButton*>(w)) continue;
        if (auto* box = qobject_cast<QComboBox*>(w)) {
            Press(f, box, Qt::Key_Down);
            if (box->isEditable() && box->isVisible()) {
                box->lineEdit()->selectAll();
                keyboard::Type(f, QStringLiteral("9"));
            }
        } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
            if (line->isReadOnly()) continue;
            line->setFocus(Qt::TabFocusReason);
            line->selectAll();
            keyboard::Type(f, QStringLiteral("1"));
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
            const std::vector<QAbstractButton*> others = OtherOptions(button);
            const bool option = button->autoExclusive() || (button->group() && button->group()->exclusive());
            if (option && !others.empty()) Press(f, others.back(), Qt::Key_Space);
            else if (!option) Press(f, button, Qt::Key_Space);
        } else {
            // A control of the program's own drawing (a colour, a day): the next one, chosen.
            Press(f, w, Qt::Key_Right);
            if (QWidget* now = QApplication::focusWidget(); now && f->isAncestorOf(now)) Press(f, now, Qt::Key_Space);
        }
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
            ChangeEveryControl(f);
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
