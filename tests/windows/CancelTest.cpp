// Cancel takes back: every window with a Cancel button, in every state of the catalogue, has each of
// its controls changed from the keyboard as a user changes them (each option of a group chosen in
// turn, and the controls a change shows), each of its other buttons pressed, and every control of a
// window one of them opens changed and that window closed with its default button (Advanced, then
// Done; Setup, then OK); then Cancel pressed. Once the program has gone on after it (a modal
// window's opener too), the settings file stands byte for byte as it stood when the window opened,
// and so do the settings the program uses (what the next save writes, the time-outs made from
// them, the communication log), every row of the project and the printer set-up.
//
// A window that holds a setting is run so each way a user changes a control (the mouse, the keys,
// the accessibility interface), its boxes given a digit, a number past every setting's range and
// one past every number (400 nines), which each box takes or refuses in words, never with an error:
// left by Cancel (its opener's, or its close box, where it has none of its own), it changes
// neither the file nor what the program uses; left by its Done (and its opener's), and the program
// ended and started again, the program uses what the window held and shows it again; left open as
// the program ends, nothing it changed is kept.
#include "CancelCases.h"
#include "FormStates.h"
#include "SettingsNow.h"
#include "Ways.h"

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
#include <QRegularExpression>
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
     "btnNetvane: it starts another program",
     "the toolbar style, the COM port and its device, the way to the device, the device's address, port and login, the "
     "desktop's colour, and those of its Advanced window",
     nullptr, "chkLog: the communication log, which its Advanced window switches, is for the run only"},
    {"frmDlgConnectTime", "the connecting time, the reply time-out and the communication log", nullptr,
     "whether the link waits longer to connect and how long, the reply time-out", "frmPreferences",
     "chkLog: the communication log is for the run only"},
    {"frmMsgStart", "whether the notice shows again", nullptr, "whether the notice shows at every start", ""},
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

using ways::Way;

// What the window could leave behind: the settings file as it stands on disk, the settings the
// program uses (the program's exit writes them whatever a window did), every row of the open
// project, and what the program holds for the rest of its run beside them (the printer set-up).
struct Standing {
    QByteArray settingsFile;
    QStringList inUse;
    tablerows::Tables project;
    QString held;
};

Standing Now() {
    Standing now;
    now.settingsFile = settingsnow::File();
    now.inUse = settingsnow::InUse();
    if (!gProjectDB.IsNothing()) now.project = tablerows::ReadAll(gProjectDB);
    now.held = QStringLiteral("printer set-up: ") + printing::SetupChoices::Now().Text();
    return now;
}

// How the walk changes the window's controls: the way, and whether each box is given the texts a
// setting's box must take or refuse (a digit, a number past every range, one past every number).
struct Walk {
    Way way = Way::Keys;
    bool settings = false;
};

// The number rule's words for a text it refuses ("The Response Timeout (Seconds) box takes a number
// from 0 to 60 ...: "99" is beyond it. The box shows 1 again."): the answer a box gives, counted;
// any other prompt fails the walk (an error escaping a handler among them).
class TellsInWords {
public:
    TellsInWords() : previous_(ui::GetPromptHandler()) {
        ui::SetPromptHandler([this](const ui::Prompt& p) {
            static const QRegularExpression rule(QStringLiteral("^(The .+ box|This box) takes .+: \".*\" is (beyond it|not one)\\. "));
            if (rule.match(p.text).hasMatch()) ++told_;
            else ADD_FAILURE() << "a prompt while the window was changed: " << p.text.toStdString();
            return ui::Answer{};
        });
    }
    ~TellsInWords() { ui::SetPromptHandler(previous_); }
    int Told() const { return told_; }

private:
    ui::PromptHandler previous_;
    int told_ = 0;
};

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

void Reached(const QWidget* w, Way way, const QString& why) {
    if (!why.isEmpty())
        ADD_FAILURE() << (w ? w->objectName().toStdString() : std::string("a control since gone")) << " by " << ways::Name(way) << ": "
                      << why.toStdString();
}

// The texts a box is given, in turn: a digit that changes what it holds, and for a box of a setting
// a number past every setting's range and one past every number (400 nines), which stands last.
QStringList TextsFor(const QLineEdit* line, const Walk& walk) {
    QStringList texts{line->text().trimmed() == QLatin1String("1") ? QStringLiteral("2") : QStringLiteral("1")};
    if (walk.settings) texts << QStringLiteral("99") << QString(400, QLatin1Char('9'));
    return texts;
}

// A box given each text by the way, and left (what was typed judged as leaving it does).
void EnterTexts(QWidget* f, QLineEdit* line, const Walk& walk) {
    for (const QString& text : TextsFor(line, walk)) {
        if (!line->isVisible() || !line->isEnabled()) return;
        Reached(line, walk.way, ways::Enter(walk.way, f, line, text));
        if (QWidget* focus = QApplication::focusWidget(); focus && (focus == line || focus->isAncestorOf(line) || line->isAncestorOf(focus)))
            focus->clearFocus();
        QApplication::processEvents();
    }
}

// The control of the program's own drawing beside this one (the next colour), which a click or the
// accessibility interface chooses.
QWidget* Beside(QWidget* w) {
    if (!w->parentWidget()) return nullptr;
    QWidget* before = nullptr;
    bool passed = false;
    for (QObject* o : w->parentWidget()->children()) {
        auto* other = qobject_cast<QWidget*>(o);
        if (!other || other->metaObject() != w->metaObject() || !other->isVisible() || !other->isEnabled()) continue;
        if (other == w) {
            passed = true;
            continue;
        }
        if (passed) return other;
        before = other;
    }
    return before;
}

// One control changed as a user changes it (see ChangeEveryControl); the options of a group it
// chooses go into `changed`.
void ChangeControl(QWidget* f, QWidget* w, std::set<QWidget*>& changed, const Walk& walk) {
    // A button that does what it says (an arrow, Clear) is pressed by PressEveryOtherButton, or not.
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->isCheckable()) return;
    if (auto* box = qobject_cast<QComboBox*>(w)) {
        if (box->isEditable()) {
            if (walk.way == Way::Keys) Press(f, box, Qt::Key_Down);
            if (box->isVisible()) EnterTexts(f, box->lineEdit(), walk);
        } else if (walk.way == Way::Keys) {
            Press(f, box, Qt::Key_Down);
        } else {
            ADD_FAILURE() << box->objectName().toStdString() << ": the table has no way by " << ways::Name(walk.way)
                          << " for a drop-down that takes no typing";
        }
    } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
        if (line->isReadOnly()) return;
        EnterTexts(f, line, walk);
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
            Reached(button, walk.way, ways::Toggle(walk.way, f, button));
            return;
        }
        for (QAbstractButton* other : OtherOptions(button)) {
            changed.insert(other);
            if (other->isVisible() && other->isEnabled()) Reached(other, walk.way, ways::Toggle(walk.way, f, other));
        }
    } else if (walk.way == Way::Keys) {
        // A control of the program's own drawing (a colour, a day): the next one, chosen.
        Press(f, w, Qt::Key_Right);
        if (QWidget* now = QApplication::focusWidget(); now && f->isAncestorOf(now)) Press(f, now, Qt::Key_Space);
    } else if (QWidget* next = Beside(w)) {
        Reached(next, walk.way, ways::Press(walk.way, f, next));
    }
}

// Each control the window shows changed as a user changes it: a drop-down to its next entry, a
// box's text replaced, a spin box stepped, a list's next line chosen, each other option of a group
// chosen in turn (so that a Cancel that keeps what any one of them did fails), a box ticked or
// cleared, a colour or a day of the program's own drawing chosen; and then the controls those
// changes showed or let be (a frame shown for the other choice). The last control first: a choice
// that hides a frame (Ethernet hides the serial ports) comes after the frame's controls were
// changed. Its push buttons are left alone here.
void ChangeEveryControl(QWidget* f, const Walk& walk = {}) {
    std::set<QWidget*> changed;
    for (int pass = 0, more = 1; more && pass < 4 && f->isVisible(); ++pass) {
        more = 0;
        const std::vector<QWidget*> order = forms::TabOrder(f);
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            QWidget* w = *it;
            if (changed.count(w) || !w->isVisible() || !w->isEnabled() || !f->isVisible()) continue;
            changed.insert(w);
            more = 1;
            ChangeControl(f, w, changed, walk);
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

bool Kept(const CancelCase& c, const QAbstractButton* b) {
    if (!c.keeps) return false;
    const QString keeps = QString::fromLatin1(c.keeps).section(QLatin1Char(':'), 0, 0);
    return keeps.split(QLatin1Char(' ')).contains(b->objectName());
}

// Each other button of the window pressed by the way (Select All, a move between lists, an arrow,
// Clear, Advanced, Setup), once, but its default and Cancel buttons and those its case keeps; a
// window one opens (a form of the program's) has every control changed and is closed with its
// default button, as the user closes it with Done. `pressed` holds the buttons pressed so far.
void PressEveryOtherButton(forms::Form* f, const CancelCase& c, std::set<QAbstractButton*>& pressed, const Walk& walk) {
    const auto buttons = f->findChildren<QAbstractButton*>();
    for (const QPointer<QAbstractButton> b : buttons) {
        if (!b || b->isCheckable() || !f->isVisible() || pressed.count(b) || b == f->CancelButton() || b == f->DefaultButton() ||
            Kept(c, b) || !b->isVisible() || !b->isEnabled())
            continue;
        pressed.insert(b);
        std::set<forms::Form*> shown;
        for (forms::Form* w : forms::Forms::Loaded())
            if (w->isVisible()) shown.insert(w);
        {
            ChangesDialogs dialogs;
            Reached(b, walk.way, ways::Press(walk.way, f, b));
        }
        for (const QPointer<forms::Form> w : forms::Forms::Loaded()) {
            if (!w || !w->isVisible() || shown.count(w)) continue;
            const QString name = w->FormName();
            ChangeEveryControl(w, walk);
            // Its Done unloads it, and the wait for the click may already have deleted it.
            if (QPushButton* done = w->DefaultButton()) Reached(w, walk.way, ways::Press(walk.way, w, done));
            else w->close();
            EXPECT_FALSE(w && w->isVisible()) << name.toStdString() << ", opened by " << (b ? b->objectName().toStdString() : std::string("a button"))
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

// What the window shows of its settings, one line each, as a user reads it: a box's text (blanks
// around it aside), a drop-down's entry, whether a box or an option is chosen; the controls its
// case says the program forgets at its end left out.
QStringList Shown(forms::Form* f, const CancelCase& c) {
    const QStringList forgets = c.forgets ? QString::fromLatin1(c.forgets).section(QLatin1Char(':'), 0, 0).split(QLatin1Char(' ')) : QStringList();
    QStringList shown;
    for (QWidget* w : f->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(f) || forgets.contains(w->objectName()) || w->objectName().isEmpty()) continue;
        if (auto* box = qobject_cast<QComboBox*>(w)) shown << w->objectName() + QStringLiteral(": ") + box->currentText().trimmed();
        else if (auto* line = qobject_cast<QLineEdit*>(w); line && !qobject_cast<QComboBox*>(line->parentWidget()))
            shown << w->objectName() + QStringLiteral(": ") + line->text().trimmed();
        else if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->isCheckable())
            shown << w->objectName() + (button->isChecked() ? QStringLiteral(": on") : QStringLiteral(": off"));
    }
    return shown;
}

// The settings in use, but the lines its case says the program forgets at its end.
QStringList Lasting(const QStringList& inUse, const CancelCase& c) {
    if (!c.forgets || !QString::fromLatin1(c.forgets).startsWith(QLatin1String("chkLog"))) return inUse;
    QStringList kept;
    for (const QString& line : inUse)
        if (!line.startsWith(QLatin1String("communication log "))) kept << line;
    return kept;
}

// The window the case's Cancel (or Done) is pressed in: its own, or its opener's.
forms::Form* Owner(forms::Form* f, const CancelCase& c) {
    if (!c.cancelledBy || !*c.cancelledBy) return f;
    return forms::Forms::Find(QLatin1String(c.cancelledBy));
}

// Everything the window shows changed, by the way: its buttons first (what a window they open
// changes, and what Clear clears, then stands under the changes made here), then every control,
// then again the buttons the changes let be pressed.
void ChangeEverything(forms::Form* f, const CancelCase& c, const Walk& walk) {
    std::set<QAbstractButton*> pressed;
    PressEveryOtherButton(f, c, pressed, walk);
    ChangeEveryControl(f, walk);
    PressEveryOtherButton(f, c, pressed, walk);
}

// Leaves the window without accepting: its Cancel, its opener's, or its close box.
void CancelBy(forms::Form* f, const CancelCase& c, Way way) {
    if (c.cancelledBy && !*c.cancelledBy) {
        if (way == Way::Keys) keyboard::Press(f, Qt::Key_Escape);
        else f->close();
        QApplication::processEvents();
        return;
    }
    forms::Form* owner = Owner(f, c);
    ASSERT_NE(owner, nullptr) << c.form << ": its opener " << (c.cancelledBy ? c.cancelledBy : "") << " is not loaded";
    QPushButton* cancel = owner->CancelButton();
    ASSERT_NE(cancel, nullptr) << owner->FormName().toStdString() << " has no Cancel button in this state: the case in kCases is stale";
    ASSERT_TRUE(cancel->isVisible() && cancel->isEnabled()) << "changing the window's controls took its Cancel away";
    Reached(cancel, way, ways::Press(way, owner, cancel));
}

// Accepts what the window holds: its default button, then its opener's.
void AcceptBy(forms::Form* f, const CancelCase& c, Way way) {
    QPointer<forms::Form> owner = Owner(f, c);
    QPushButton* done = f->DefaultButton();
    ASSERT_NE(done, nullptr) << c.form << " has no default button to accept with";
    Reached(done, way, ways::Press(way, f, done));
    if (owner && owner != f) {
        QPushButton* ownerDone = owner->DefaultButton();
        ASSERT_NE(ownerDone, nullptr) << owner->FormName().toStdString() << " has no default button to accept with";
        Reached(ownerDone, way, ways::Press(way, owner, ownerDone));
    }
}

struct Run {
    formstates::FormState state;
    Way way;
};

std::string RunName(const ::testing::TestParamInfo<Run>& info) {
    const char* way = info.param.way == Way::Mouse ? "Mouse" : info.param.way == Way::Keys ? "Keys" : "Accessibility";
    return formstates::CaseName(info.param.state) + "_" + way;
}

void PrintTo(const Run& r, std::ostream* os) { *os << r.state.form.toStdString() << " (" << r.state.state.toStdString() << ") by " << ways::Name(r.way); }

// Every state of every case, by the keys; those of a window that holds a setting each way.
std::vector<Run> Runs(bool settingsOnly) {
    std::vector<Run> runs;
    for (const CancelCase& c : kCases) {
        if (settingsOnly && !c.settings) continue;
        for (const formstates::FormState& state : formstates::Of(QLatin1String(c.form))) {
            if (!c.settings) runs.push_back({state, Way::Keys});
            else
                for (const Way way : ways::kAll) runs.push_back({state, way});
        }
    }
    return runs;
}

class CancelTakesBack : public ::testing::TestWithParam<Run> {};

TEST_P(CancelTakesBack, WhateverWasChangedInTheWindow) {
    const formstates::FormState& state = GetParam().state;
    const CancelCase& c = *Find(state.form);
    const Walk walk{GetParam().way, c.settings != nullptr};
    Standing before;
    bool cancelled = false;
    EXPECT_TRUE(formstates::Visit(
        state,
        [&](forms::Form* f, formstates::Session&) {
            if (!c.cancelledBy) {
                ASSERT_NE(f->CancelButton(), nullptr) << c.form << " has no Cancel button in this state: its case in kCases is stale";
            }
            before = Now();
            const QStringList held = Held(f);
            {
                TellsInWords told;
                ChangeEverything(f, c, walk);
            }
            // The window's controls took the changes (a window of a run holds none but its Cancel).
            if (!held.isEmpty() && f->isVisible()) {
                EXPECT_NE(Held(f), held) << "no control of the window changed";
            }
            // What changes a setting in use is a window that holds one (its case says which).
            const QStringList inUse = settingsnow::InUse();
            if (!c.settings && inUse != before.inUse)
                ADD_FAILURE() << c.form << " changes a setting in use and its case in kCases names no settings:\n"
                              << settingsnow::Differences(before.inUse, inUse).toStdString();
            if (c.settings && !c.cancelledBy && inUse == before.inUse && settingsnow::File() == before.settingsFile)
                ADD_FAILURE() << c.form << " holds settings and no change reached any: the check checks nothing";
            CancelBy(f, c, walk.way);
            cancelled = true;
        },
        [&](formstates::Session&) {
            if (!cancelled) return;
            const Standing after = Now();
            EXPECT_EQ(settingsnow::FileDifferences(before.settingsFile, after.settingsFile).toStdString(), "") << "the settings file after Cancel";
            EXPECT_EQ(settingsnow::Differences(before.inUse, after.inUse).toStdString(), "") << "the settings in use after Cancel";
            EXPECT_EQ(tablerows::Differences(before.project, after.project).toStdString(), "") << "project after Cancel";
            EXPECT_EQ(after.held.toStdString(), before.held.toStdString()) << "what the program holds after Cancel";
        }));
}

INSTANTIATE_TEST_SUITE_P(EveryState, CancelTakesBack, ::testing::ValuesIn(Runs(false)), RunName);

// A window that holds a setting, changed each way and accepted (its Done, and its opener's): the
// program uses what the window held, the file holds it, and once the program has ended and started
// again the program uses the same and the window shows what it showed.
class DoneKeeps : public ::testing::TestWithParam<Run> {};

TEST_P(DoneKeeps, WhatTheWindowHeldThroughARestart) {
    const formstates::FormState& state = GetParam().state;
    const CancelCase& c = *Find(state.form);
    const Walk walk{GetParam().way, true};
    QStringList before, shown;
    bool accepted = false;
    EXPECT_TRUE(formstates::Visit(
        state,
        [&](forms::Form* f, formstates::Session&) {
            before = settingsnow::InUse();
            {
                TellsInWords told;
                ChangeEverything(f, c, walk);
                shown = Shown(f, c);
                AcceptBy(f, c, walk.way);
            }
            accepted = true;
        },
        [&](formstates::Session& s) {
            if (!accepted) return;
            FlushDeletes();
            const QStringList inUse = settingsnow::InUse();
            EXPECT_NE(Lasting(inUse, c), Lasting(before, c)) << "no setting changed: the check checks nothing";
            s.Restart();
            ASSERT_NE(s.Main(), nullptr) << "the program did not start again";
            EXPECT_EQ(settingsnow::Differences(Lasting(inUse, c), Lasting(settingsnow::InUse(), c)).toStdString(), "")
                << "the settings in use after a restart, against those accepted";
            forms::Form* again = forms::Forms::Get(state.form);
            ASSERT_NE(again, nullptr);
            again->Show();
            QApplication::processEvents();
            EXPECT_EQ(settingsnow::Differences(shown, Shown(again, c)).toStdString(), "")
                << "what the window shows after a restart, against what it held at Done";
            forms::Forms::Unload(again);
            FlushDeletes();
        }));
}

INSTANTIATE_TEST_SUITE_P(EverySetting, DoneKeeps, ::testing::ValuesIn(Runs(true)), RunName);

// A window that holds a setting, changed each way and left open as the program ends (the main
// window closed, which saves the settings): nothing it changed was accepted, and the program started
// again uses the settings as they stood before. (A modal window keeps the program from ending.)
class EndKeepsNothing : public ::testing::TestWithParam<Run> {};

TEST_P(EndKeepsNothing, OfAWindowLeftOpen) {
    const formstates::FormState& state = GetParam().state;
    const CancelCase& c = *Find(state.form);
    const Walk walk{GetParam().way, true};
    QStringList before;
    EXPECT_TRUE(formstates::Visit(
        state,
        [&](forms::Form* f, formstates::Session& s) {
            before = settingsnow::InUse();
            {
                TellsInWords told;
                ChangeEverything(f, c, walk);
            }
            ASSERT_NE(settingsnow::InUse(), before) << "no setting changed: the check checks nothing";
            s.Restart();
            ASSERT_NE(s.Main(), nullptr) << "the program did not start again";
            EXPECT_EQ(settingsnow::Differences(Lasting(before, c), Lasting(settingsnow::InUse(), c)).toStdString(), "")
                << "the settings in use after the program ended with the window open, against those before";
        }));
}

std::vector<Run> Modeless(std::vector<Run> runs) {
    std::erase_if(runs, [](const Run& r) { return r.state.insideOpen; });
    return runs;
}

INSTANTIATE_TEST_SUITE_P(EverySetting, EndKeepsNothing, ::testing::ValuesIn(Modeless(Runs(true))), RunName);

TEST(CancelCases, NameRegisteredFormsWithStates) {
    for (const CancelCase& c : kCases) {
        EXPECT_TRUE(forms::Forms::IsRegistered(QLatin1String(c.form))) << c.form;
        EXPECT_FALSE(formstates::Of(QLatin1String(c.form)).empty()) << c.form << " has no state in the catalogue";
        if (c.cancelledBy && *c.cancelledBy) {
            EXPECT_NE(Find(QLatin1String(c.cancelledBy)), nullptr) << c.form << " is cancelled by " << c.cancelledBy << ", which has no case";
        }
    }
}

}  // namespace

}  // namespace cancels
