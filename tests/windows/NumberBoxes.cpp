#include "NumberBoxes.h"

#include "CancelCases.h"
#include "SettingsNow.h"

#include "common/Fixtures.h"
#include "app/NumberEntry.h"
#include "common/Keyboard.h"
#include "online/frmOLPresets.h"
#include "platform/forms.h"
#include "platform/guard.h"
#include "platform/keys.h"
#include "platform/ui.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace numberboxes {

namespace {

// What each box that takes a number takes: a number in the program's own form it takes, one with
// decimals (nullptr: whole numbers only), one past its most (nullptr: its range is told when the
// box is left or at Done, in the box's own words) and what that becomes where the box's own rule
// says so (nullptr: refused, the box showing what it held), whether it takes a minus, and whether
// the point in it separates the parts of an address rather than decimals. A box named "ZoneInfo_*"
// stands for the row of them; a grid's cells that hold numbers are named "grid:column". A new box
// that takes a number needs its row here.
struct Row {
    const char* form;
    const char* box;
    const char* whole;
    const char* fraction;
    const char* beyond;
    bool negative;
    bool address;
    const char* becomes = nullptr;
};
const Row kRows[] = {
    // The link.
    {"frmPreferences", "TxtCom", "12", nullptr, "40000", false, false},
    {"frmPreferences", "TxtPort", "23", nullptr, "70000", false, false},
    {"frmPreferences", "TxtIP", "10.0.0.2", nullptr, "70000", false, true},
    {"frmDlgConnectTime", "TxtTime", "12", nullptr, "75", false, false, "60"},  // held at the minute
    {"frmDlgConnectTime", "DelayTime", "12", "1.5", "75", false, false},
    // Scenes: the zones' levels and the fade.
    {"frmKRVN", "ZoneInfo_*", "45", nullptr, "100", false, false},
    {"frmKRVN", "FadeInfo", "45", nullptr, "75", false, false},
    {"frmOLPresets", "ZoneInfo_*", "45", nullptr, "100", false, false},
    {"frmOLPresets", "FadeInfo", "45", nullptr, "75", false, false},
    // Schedules.
    {"frmT24Data", "Txthour", "1", nullptr, "3", false, false},
    {"frmT24Data", "TxtMinute", "45", nullptr, "75", false, false},
    {"frmT24Data", "UpDHour", "1", nullptr, "3", false, false},
    {"frmT24Data", "UpDMinute", "45", nullptr, "75", false, false},
    {"frmLocation", "LatitudeTxt", "32", "32.5", "95", true, false},
    {"frmLocation", "LongitudeTxt", "117", "117.5", "185", true, false},
    {"WSControl", "Combo_SQ", "12", nullptr, "17", false, false},
    {"WSControl", "Combo_TC", "12", nullptr, "17", false, false},
    {"WSControl", "Combo_Start", "3", nullptr, "6", false, false},
    {"WSControl", "Combo_Pause", "3", nullptr, "6", false, false},
    {"WSControl", "Combo_Resume", "3", nullptr, "6", false, false},
    {"WSControl", "Combo_ON", "3", nullptr, "6", false, false},
    {"WSControl", "Combo_OFF", "3", nullptr, "6", false, false},
    {"frmSSQ", "tdbgridSeq:11", "45", nullptr, "75", false, false},
    // The new project's questions.
    {"frmQues8a", "txtPanelCount", "12", nullptr, "100", false, false},
};

const Row* RowOf(const QString& form, const QString& box) {
    for (const Row& r : kRows) {
        const QString name = QLatin1String(r.box);
        if (form != QLatin1String(r.form)) continue;
        if (name == box || (name.endsWith(QLatin1Char('*')) && box.startsWith(name.chopped(1)))) return &r;
    }
    return nullptr;
}

// The program's digits and point written in another script's digits and decimal sign.
QString InScript(const QString& program, char32_t zero, QChar decimal = QLatin1Char('.')) {
    QString out;
    for (const QChar c : program) {
        if (c >= u'0' && c <= u'9') {
            const char32_t d = zero + (c.unicode() - u'0');
            out += QString::fromUcs4(&d, 1);
        } else if (c == u'.') {
            out += decimal;
        } else {
            out += c;
        }
    }
    return out;
}

constexpr char32_t kPersianZero = 0x06F0, kArabicZero = 0x0660;
const QChar kArabicDecimal(0x066B), kArabicGroup(0x066C), kNarrowSpace(0x202F);

// How a typed form must come out once the box is left: as the same number typed in the program's
// form; refused (a beep as it was typed, or the box's message) with the box showing what it held
// again, never another number; either; or what the box's own rule makes of a number past its most.
enum class Expect { Same, Refused, SameOrRefused, Becomes };

struct Typed {
    const char* locale;
    QString text;     // what the user types
    QString program;  // the same number in the program's form (Same)
    Expect expect;
    const char* what;
};

std::vector<Typed> FormsOf(const Row& r) {
    const QString whole = QLatin1String(r.whole);
    const QString fraction = r.fraction ? QLatin1String(r.fraction) : QStringLiteral("1.5");
    const Expect decimal = r.fraction ? Expect::Same : Expect::Refused;
    std::vector<Typed> forms = {
        {"en_US.UTF-8", whole, whole, Expect::Same, "the number"},
        {"en_US.UTF-8", InScript(whole, kArabicZero), whole, Expect::Same, "another script's digits"},
        {"fa_IR.UTF-8", InScript(whole, kPersianZero), whole, Expect::Same, "the desktop's digits"},
        {"en_US.UTF-8", QLatin1Char(' ') + whole + QLatin1Char(' '), whole, Expect::Same, "blanks around it"},
        {"fa_IR.UTF-8", QStringLiteral("  ") + InScript(whole, kPersianZero), whole, Expect::Same, "blanks before the desktop's digits"},
        {"en_US.UTF-8", whole.left(1) + QLatin1Char(' ') + whole.mid(1) + (whole.size() < 2 ? whole : QString()), whole,
         Expect::Refused, "a blank inside it"},
        {"en_US.UTF-8", QLatin1Char('-') + whole, QLatin1Char('-') + whole, r.negative ? Expect::Same : Expect::Refused, "a minus"},
        {"fr_FR.UTF-8", whole.left(1) + kNarrowSpace + QStringLiteral("000"), whole, Expect::Refused, "grouping"},
        {"fa_IR.UTF-8", InScript(whole.left(1), kPersianZero) + kArabicGroup + InScript(QStringLiteral("000"), kPersianZero), whole,
         Expect::Refused, "grouping"},
    };
    // Complete, but no number of the box's form: never the number the keys around a refused one make.
    forms.push_back({"en_US.UTF-8", QStringLiteral("1e3"), QString(), Expect::Refused, "a power of ten"});
    forms.push_back({"en_US.UTF-8", QStringLiteral("0x10"), QString(), Expect::Refused, "a hexadecimal number"});
    forms.push_back({"hi_IN.UTF-8", QStringLiteral("4,5"), QString(), Expect::Refused, "a comma where the desktop groups with it"});
    forms.push_back({"de_CH.UTF-8", QStringLiteral("12,5"), QString(), Expect::Refused, "a comma the desktop does not use"});
    forms.push_back({"fr_FR.UTF-8", QStringLiteral("1.234,5"), QString(), Expect::Refused, "a point grouping before the desktop's comma"});
    if (!r.address) {
        forms.push_back({"en_US.UTF-8", fraction, fraction, decimal, "the point"});
        forms.push_back({"de_DE.UTF-8", QString(fraction).replace(QLatin1Char('.'), QLatin1Char(',')), fraction, decimal, "the desktop's comma"});
        forms.push_back({"en_US.UTF-8", QString(fraction).replace(QLatin1Char('.'), QLatin1Char(',')), fraction, Expect::Refused,
                         "a comma where the desktop groups with it"});
        forms.push_back({"fa_IR.UTF-8", InScript(fraction, kPersianZero, kArabicDecimal), fraction, decimal,
                         "the desktop's digits and decimal sign"});
        forms.push_back({"en_US.UTF-8", whole.left(1) + QStringLiteral(",000"), whole, Expect::Refused, "grouping"});
    }
    if (r.beyond)
        forms.push_back({"en_US.UTF-8", QLatin1String(r.beyond), r.becomes ? QLatin1String(r.becomes) : QLatin1String(r.beyond),
                         r.becomes ? Expect::Becomes : Expect::Refused, "past its most"});
    // Past every number a double holds: refused in words like any number past the box's most (or
    // what its own rule makes of one), never an error.
    forms.push_back({"en_US.UTF-8", QString(400, QLatin1Char('9')), r.becomes ? QLatin1String(r.becomes) : QString(),
                     r.becomes ? Expect::Becomes : Expect::Refused, "400 nines"});
    return forms;
}

// A box as the user meets it: the control that takes the focus, the line the text is typed into
// (a grid's cell editor opened anew each time), and what it showed before.
class Box {
public:
    Box(forms::Form* f, QWidget* control, const QString& name, const QModelIndex& cell = {}) : f_(f), control_(control), name_(name), cell_(cell) {
        Focus();
        before_ = Line() ? Line()->text() : QString();
        if (auto* combo = qobject_cast<QComboBox*>(control)) index_ = combo->currentIndex();
        if (auto* spin = qobject_cast<QSpinBox*>(control)) value_ = spin->value();
    }
    ~Box() {
        if (auto* view = qobject_cast<QAbstractItemView*>(control_.data()); view && cell_.isValid() && view->indexWidget(cell_)) {
            keyboard::Press(f_, Qt::Key_Escape);  // the cell as it was
            QApplication::processEvents();
        }
    }
    QString Name() const { return name_; }
    QString Before() const { return before_; }
    QWidget* Control() const { return Line() && cell_.isValid() ? Line() : control_.data(); }

    QLineEdit* Line() const {
        if (auto* view = qobject_cast<QAbstractItemView*>(control_.data()))
            return cell_.isValid() ? qobject_cast<QLineEdit*>(view->indexWidget(cell_)) : nullptr;
        if (auto* combo = qobject_cast<QComboBox*>(control_.data())) return combo->lineEdit();
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(control_.data())) return spin->findChild<QLineEdit*>();
        return qobject_cast<QLineEdit*>(control_.data());
    }
    QString Shown() const { return Line() ? Line()->text() : QString(); }
    // What the box holds once it was left: a grid's cell, what its model took.
    QString Kept() const {
        if (cell_.isValid()) return cell_.data(Qt::EditRole).toString();
        return Shown();
    }

    // The box as it was, the focus in it and its text chosen, as a user about to type a number.
    bool Focus() {
        if (!control_) return false;
        // Whatever held the focus is left first, as a user's click elsewhere leaves it.
        if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
        QApplication::processEvents();
        if (auto* view = qobject_cast<QAbstractItemView*>(control_.data()); view && cell_.isValid()) {
            view->setFocus(Qt::TabFocusReason);
            if (!view->indexWidget(cell_)) {
                view->setCurrentIndex(cell_);
                view->edit(cell_);
            }
            QApplication::processEvents();
        } else {
            control_->setFocus(Qt::TabFocusReason);
        }
        QApplication::processEvents();
        if (auto* presets = dynamic_cast<frmOLPresets*>(f_.data())) presets->EndHold();
        QApplication::processEvents();
        QLineEdit* line = Line();
        if (!line) return false;
        line->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        line->selectAll();
        return true;
    }
    void Restore() {
        if (auto* combo = qobject_cast<QComboBox*>(control_.data()); combo && combo->currentIndex() != index_) combo->setCurrentIndex(index_);
        if (auto* spin = qobject_cast<QSpinBox*>(control_.data())) spin->setValue(value_);
        if (QLineEdit* line = Line(); line && line->text() != before_) line->setText(before_);
        // A cell left with another number keeps it in its model: it is put back there.
        if (cell_.isValid() && !Line() && cell_.data(Qt::EditRole).toString() != before_)
            const_cast<QAbstractItemModel*>(cell_.model())->setData(cell_, before_, Qt::EditRole);
        QApplication::processEvents();
    }

private:
    QPointer<forms::Form> f_;
    QPointer<QWidget> control_;
    QString name_;
    QPersistentModelIndex cell_;
    QString before_;
    int index_ = -1, value_ = 0;
};

// How a text reaches the box: typed key by key, pasted, or dropped on it from another program.
// How a text reaches the box: typed key by key, pasted, dropped on it from another program, or put
// into its line by an assistive technology (the accessibility interface's editable text).
enum class Way { Typed, Pasted, Dropped, Assisted };
const char* WayName(Way way) {
    return way == Way::Typed ? "typed" : way == Way::Pasted ? "pasted" : way == Way::Dropped ? "dropped" : "put by an assistive technology";
}

// The line's editable text as an assistive technology reaches it: the line's own, or a spin box's,
// which stands for its line.
QAccessibleEditableTextInterface* EditableText(QLineEdit* line) {
    if (!line) return nullptr;
    QObject* holder = line;
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(line->parentWidget())) holder = spin;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(holder);
    return iface ? iface->editableTextInterface() : nullptr;
}

// What a text gave once the box was left (Tab): what the box holds, what it held before, and whether
// it was refused out loud (a beep as it was typed, a message of the window).
struct Outcome {
    QString kept;
    QString held;
    bool beeped = false;
    bool told = false;
    bool escaped = false;  // an error escaped a handler (the guard told it): never a refusal
    // Put whole (pasted, dropped, by an assistive technology): told as it was put, before the box was
    // left, and what the box showed then.
    bool toldAtPut = false;
    QString shownAtPut;
    bool changedSettings = false;  // the settings the program uses changed while the box held it
    int length = 32767;            // the most characters the box took once typed into
    bool Refused() const { return beeped || told; }
    bool operator==(const Outcome& o) const { return kept == o.kept && beeped == o.beeped && told == o.told; }
};

// nullopt where the box takes no such way (a drop on a spin box).
std::optional<Outcome> Enter(forms::Form* f, Box& box, const QString& text, Way way, int& told) {
    box.Restore();
    if (!box.Focus()) return Outcome{QStringLiteral("(the box went)")};
    Outcome o;
    o.held = box.Shown();
    const int beeps = keys::BeepCount(), messages = told, escaped = guard::EscapedCount();
    const QStringList inUse = settingsnow::InUse();
    if (way == Way::Typed) {
        keyboard::Type(f, text);
    } else if (way == Way::Pasted) {
        keyboard::Paste(f, text);
    } else if (way == Way::Assisted) {
        QAccessibleEditableTextInterface* editable = EditableText(box.Line());
        if (!editable) {
            box.Restore();
            return std::nullopt;
        }
        editable->replaceText(0, static_cast<int>(box.Line()->text().size()), text);
    } else if (!keyboard::Drop(box.Control(), text)) {
        box.Restore();
        return std::nullopt;
    }
    QApplication::processEvents();
    o.toldAtPut = told > messages;
    o.shownAtPut = box.Shown();
    if (box.Line()) o.length = box.Line()->maxLength();
    keyboard::Press(f, Qt::Key_Tab);  // the box is left: what it holds is judged whole
    QApplication::processEvents();
    o.kept = box.Kept();
    o.beeped = keys::BeepCount() > beeps;
    o.told = told > messages;
    o.escaped = guard::EscapedCount() > escaped;
    o.changedSettings = settingsnow::InUse() != inUse;
    box.Restore();
    return o;
}

// The locale of a desktop for the span of a few forms; a locale the machine lacks fails the check.
bool Generated(LocaleScope& scope) {
    EXPECT_TRUE(scope.Generated()) << scope.Missing() << ": scripts/setup.sh generates every locale the tests need";
    return scope.Generated();
}

std::string Quoted(const QString& s) { return "\"" + s.toStdString() + "\""; }

std::string Said(const Outcome& o) {
    return Quoted(o.kept) + (o.beeped ? " with a beep" : "") + (o.told ? " with a message" : "") + (o.escaped ? " and an error" : "");
}

// What no text may do in any box: raise an error; nor change a setting in use in a window whose case
// names no settings (the settings table would not run it).
void CheckOutcome(const std::string& name, const QString& form, const std::string& how, const Outcome& o) {
    EXPECT_FALSE(o.escaped) << name << " " << how << ": an error escaped its handling";
    if (o.changedSettings) {
        const cancels::CancelCase* c = cancels::Find(form);
        EXPECT_TRUE(c && c->settings) << name << " " << how << " changes a setting in use, and " << form.toStdString()
                                      << " has no settings in its case in CancelTest.cpp's kCases";
    }
}

// The start of a text typed that a box of `length` characters takes: as many characters of its row's
// numbers as that (digits, a minus where it takes one, an address's points), with the characters it
// refuses among and after them (a blank is kept out of the box, by the rule; a letter is refused).
QString Fitting(const QString& text, int length, const Row& row) {
    QString fits;
    int taken = 0;
    for (const char32_t c : text.toUcs4()) {
        const bool occupies = QChar::category(c) == QChar::Number_DecimalDigit || (row.negative && (c == U'-' || c == 0x2212)) ||
                              (row.address && c == U'.');
        if (occupies && taken == length) break;
        if (occupies) ++taken;
        fits += QString::fromUcs4(&c, 1);
    }
    return fits;
}

// A text pasted or dropped into the box gives what the same text typed gives.
void CheckSameWays(forms::Form* f, Box& box, const std::string& name, const QString& form, const QString& text, int& told) {
    const std::optional<Outcome> typed = Enter(f, box, text, Way::Typed, told);
    if (!typed) return;
    CheckOutcome(name, form, std::string("typed ") + Quoted(text), *typed);
    for (const Way way : {Way::Pasted, Way::Dropped, Way::Assisted}) {
        const std::optional<Outcome> got = Enter(f, box, text, way, told);
        if (!got) continue;
        CheckOutcome(name, form, std::string(WayName(way)) + " " + Quoted(text), *got);
        EXPECT_TRUE(*got == *typed) << name << " " << WayName(way) << " " << Quoted(text) << ": holds " << Said(*got)
                                    << " where typed it holds " << Said(*typed);
    }
}

void CheckBox(forms::Form* f, Box& box, const Row& row, int& told) {
    const std::string name = (QString::fromLatin1(row.form) + QLatin1Char(' ') + box.Name()).toStdString();
    // A box whose own rules read each key alone (an on/off zone's digits are switches, a shade's keys
    // its positions) holds no number of the keys: its own tables hold what each key does.
    const bool keysAlone = numbers::ReadsKeysAloneNow(box.Control());
    for (const Typed& t : FormsOf(row)) {
        LocaleScope desktop(t.locale);
        if (!Generated(desktop)) return;
        if (keysAlone) {
            CheckSameWays(f, box, name + " (its keys read alone)", QString::fromLatin1(row.form), t.text, told);
            continue;
        }
        std::optional<Outcome> program;
        if (t.expect == Expect::Same || t.expect == Expect::SameOrRefused) program = Enter(f, box, t.program, Way::Typed, told);
        for (const Way way : {Way::Typed, Way::Pasted, Way::Dropped, Way::Assisted}) {
            const std::optional<Outcome> got = Enter(f, box, t.text, way, told);
            if (!got) continue;
            const std::string how = std::string(WayName(way)) + " under " + t.locale + ", " + t.what + " " + Quoted(t.text);
            CheckOutcome(name, QString::fromLatin1(row.form), how, *got);
            // A key typed into a full box is ignored: typed past the box's length, the text holds
            // what its first keys, up to the length, hold.
            if (way == Way::Typed) {
                if (const QString fits = Fitting(t.text, got->length, row); fits != t.text) {
                    const std::optional<Outcome> cut = Enter(f, box, fits, Way::Typed, told);
                    EXPECT_TRUE(cut && cut->kept == got->kept && cut->told == got->told)
                        << name << " " << how << ": holds " << Said(*got) << " where its first keys " << Quoted(fits) << " hold "
                        << (cut ? Said(*cut) : std::string("nothing"));
                    continue;
                }
            }
            // Blanks around a number change nothing.
            const bool same = program && got->kept.trimmed() == program->kept.trimmed() && !got->Refused() && !program->Refused();
            // Refused: out loud, the box showing what it held; never a number made of the keys left,
            // nor an error told for want of a refusal.
            const bool refused = got->Refused() && got->kept == got->held && !got->escaped;
            switch (t.expect) {
            case Expect::Same:
                EXPECT_TRUE(same) << name << " " << how << ": holds " << Said(*got) << " where " << Quoted(t.program) << " holds "
                                  << Said(*program);
                break;
            case Expect::Refused:
                EXPECT_TRUE(refused) << name << " " << how << ": holds " << Said(*got) << " where it held " << Quoted(got->held);
                // A text put whole is judged whole as it is put: never typed in part into another
                // number the window would use before the box is left.
                if (way != Way::Typed)
                    EXPECT_TRUE(got->toldAtPut && got->shownAtPut == got->held)
                        << name << " " << how << ": shows " << Quoted(got->shownAtPut) << (got->toldAtPut ? " with" : " without")
                        << " a message as it is put, where it held " << Quoted(got->held);
                break;
            case Expect::SameOrRefused:
                EXPECT_TRUE(same || refused) << name << " " << how << ": holds " << Said(*got) << " where " << Quoted(t.program)
                                             << " holds " << Said(*program) << " and it held " << Quoted(got->held);
                break;
            case Expect::Becomes:
                EXPECT_TRUE(got->kept.trimmed() == t.program && !got->told)
                    << name << " " << how << ": holds " << Said(*got) << " where its own rule makes it " << Quoted(t.program);
                break;
            }
        }
    }
    // What the box showed, typed again, is taken as it stands (a word of the box aside; the blank
    // before a number shown, " 12", is kept out of the box as every typed blank is).
    const QString shown = box.Before();
    if (std::any_of(shown.begin(), shown.end(), [](QChar c) { return c.isDigit(); })) {
        const std::optional<Outcome> again = Enter(f, box, shown, Way::Typed, told);
        EXPECT_TRUE(again && again->kept.trimmed() == shown.trimmed() && !again->Refused())
            << name << " shows " << Quoted(shown) << " and takes it back as " << (again ? Said(*again) : std::string("nothing"));
    }
}

// The texts typed into the boxes that take any text (names, times, dates, an address typed as text):
// whatever each box makes of them, a paste or a drop of the same text makes the same.
const char* const kTexts[] = {"10.0.0.x", "\u0661\u0669\u0662.\u0661\u0666\u0668.\u0660.\u0662", "\u0661\u0662/\u0662\u0665/\u0662\u0660\u0662\u0664",
                              "\u06f9:\u06f3\u06f0 PM", "Zone 1,5"};

void CheckTextBox(forms::Form* f, Box& box, const QString& form, int& told) {
    const std::string name = (form + QLatin1Char(' ') + box.Name()).toStdString();
    LocaleScope desktop("en_US.UTF-8");
    if (!Generated(desktop)) return;
    for (const char* text : kTexts) CheckSameWays(f, box, name, form, QString::fromUtf8(text), told);
}

// The buttons that accept what the window holds: its default button, and a Done or an OK.
std::vector<QPushButton*> DoneButtons(forms::Form* f) {
    std::vector<QPushButton*> done;
    for (QPushButton* b : f->findChildren<QPushButton*>()) {
        if (!b->isVisible() || !b->isEnabled() || b->window() != f->window() || forms::IsCancelButton(b)) continue;
        const QString text = b->text().remove(QLatin1Char('&')).trimmed();
        if (b->isDefault() || text == QLatin1String("Done") || text == QLatin1String("OK")) done.push_back(b);
    }
    return done;
}

// Done judges every box of its window before it stores anything, however it is pressed: here by
// the accessibility interface's press, which moves no focus, with a number typed into the box and
// refused in the middle ("1e3": the box shows 13) and the box not left. The refusal is told, the
// box shows what it held, the window stays, and the settings in use and the file are as before.
// False when the window went all the same: nothing more of it is walked.
bool CheckDone(forms::Form* f, Box& box, const std::string& name, int& told) {
    if (numbers::ReadsKeysAloneNow(box.Control())) return true;
    const QPointer<forms::Form> window(f);
    const QByteArray file = settingsnow::File();
    const QStringList inUse = settingsnow::InUse();
    std::vector<QPointer<QPushButton>> buttons;
    for (QPushButton* done : DoneButtons(f)) buttons.emplace_back(done);
    for (const QPointer<QPushButton>& button : buttons) {
        QPushButton* done = button.data();
        const std::string how = name + ", \"1e3\" typed and Done (" + (done ? done->objectName().toStdString() : std::string("gone")) +
                                ") pressed by a screen reader";
        if (!window) return false;
        if (!button) continue;
        box.Restore();
        if (!box.Focus()) return true;
        // A box of one character takes the "1" and ignores the keys after it: it holds a number.
        if (box.Line()->maxLength() < 2) return true;
        const QString held = box.Shown();
        const int messages = told;
        keyboard::Type(f, QStringLiteral("1e3"));
        QApplication::processEvents();
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(done);
        QAccessibleActionInterface* act = iface ? iface->actionInterface() : nullptr;
        if (!act) {
            ADD_FAILURE() << how << ": the button offers no press";
            continue;
        }
        act->doAction(QAccessibleActionInterface::pressAction());
        // (told once the technology's call has its answer: it waits for it meanwhile)
        EXPECT_EQ(told, messages) << how << ": told inside the technology's call";
        while (button && button->isDown()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QApplication::processEvents();
        EXPECT_GT(told, messages) << how << ": nothing was told";
        EXPECT_TRUE(window && button && window->isVisible()) << how << ": the window went";
        if (!window || !button || !window->isVisible()) return false;
        EXPECT_EQ(box.Shown().toStdString(), held.toStdString()) << how;
        EXPECT_EQ(settingsnow::Differences(inUse, settingsnow::InUse()).toStdString(), "") << how << ": the settings in use changed";
        EXPECT_EQ(settingsnow::FileDifferences(file, settingsnow::File()).toStdString(), "") << how << ": the settings file changed";
        box.Restore();
    }
    return true;
}

// A spin box's number as an assistive technology sets it (the accessibility interface's value, which a
// screen reader's own number box uses): the box's row's numbers, each taken as it is, or refused in the
// words the box says of the same number typed, the box keeping its value; never a number of its range
// put in its place without a word.
void CheckValue(forms::Form* f, Box& box, const Row& row, const std::string& name, int& told, const QString& said) {
    if (numbers::ReadsKeysAloneNow(box.Control())) return;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box.Control());
    QAccessibleValueInterface* value = iface ? iface->valueInterface() : nullptr;
    if (!value) {
        ADD_FAILURE() << name << ": the spin box offers no value to an assistive technology";
        return;
    }
    struct Put {
        QString text;  // the number, as the box's row writes it
        bool taken;
        const char* what;
    };
    const QString whole = QLatin1String(row.whole);
    std::vector<Put> puts = {{whole, true, "the number"}, {QLatin1Char('-') + whole, row.negative, "a minus"},
                             {row.fraction ? QLatin1String(row.fraction) : whole + QStringLiteral(".5"), row.fraction != nullptr, "a fraction"},
                             {QStringLiteral("1") + QString(300, QLatin1Char('0')), false, "past every number it holds"}};
    if (row.beyond) puts.push_back({QLatin1String(row.beyond), false, "past its most"});
    LocaleScope desktop("en_US.UTF-8");
    if (!Generated(desktop)) return;
    for (const Put& put : puts) {
        const std::string how = name + ": " + put.what + " " + Quoted(put.text) + " set by an assistive technology";
        // The same number typed, for the words the box says of it.
        QString typedSaid;
        if (!put.taken) {
            const int before = told;
            const std::optional<Outcome> typed = Enter(f, box, put.text, Way::Typed, told);
            if (typed && told > before) typedSaid = said;
        }
        box.Restore();
        if (!box.Focus()) return;
        const QVariant held = value->currentValue();
        const int messages = told;
        value->setCurrentValue(put.text.toDouble());
        EXPECT_EQ(told, messages) << how << ": told inside the technology's call";
        QApplication::processEvents();
        keyboard::Press(f, Qt::Key_Tab);  // the box is left
        QApplication::processEvents();
        const QVariant now = value->currentValue();
        if (put.taken) {
            EXPECT_TRUE(now.toDouble() == put.text.toDouble() && told == messages)
                << how << ": holds " << now.toString().toStdString() << (told > messages ? " with a message" : "");
        } else {
            EXPECT_TRUE(now == held && told > messages)
                << how << ": holds " << now.toString().toStdString() << (told > messages ? " with a message" : " without a word") << " where it held "
                << held.toString().toStdString();
            if (!typedSaid.isEmpty() && told > messages) {
                EXPECT_EQ(said.toStdString(), typedSaid.toStdString()) << how << ": told in other words than the number typed";
            }
        }
        box.Restore();
    }
}

bool HoldsNumbers(const QModelIndex& cell) {
    const QVariant v = cell.data(Qt::EditRole);
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
        return true;
    default:
        return false;
    }
}

}  // namespace

void Check(const formstates::FormState& c, forms::Form* f, const std::function<bool(const QString& box)>& takesText) {
    // The window's own messages about what was typed count as its refusal; any other prompt fails.
    int told = 0;
    QString said;  // what was told last
    const ui::PromptHandler previous = ui::GetPromptHandler();
    ui::SetPromptHandler([&told, &said](const ui::Prompt& p) {
        ++told;
        said = p.text;
        return ui::Answer{};
    });
    struct Back {
        ui::PromptHandler previous;
        ~Back() { ui::SetPromptHandler(previous); }
    } back{previous};

    const QPointer<forms::Form> window(f);
    bool gone = false;
    auto check = [&](QWidget* control, const QString& name, const QModelIndex& cell = {}) {
        const Row* row = RowOf(c.form, name);
        if (!row) {
            ADD_FAILURE() << c.form.toStdString() << " " << name.toStdString()
                          << " takes a number and has no row in kRows (tests/windows/NumberBoxes.cpp): name what it takes";
            return;
        }
        Box box(f, control, name, cell);
        if (!box.Line()) {
            ADD_FAILURE() << name.toStdString() << ": no box to type into";
            return;
        }
        CheckBox(f, box, *row, told);
        // A window a Done took down all the same (its failure told) is walked no further: its boxes
        // are gone with it.
        if (!window || !CheckDone(f, box, (c.form + QLatin1Char(' ') + name).toStdString(), told) || !window) {
            gone = true;
            return;
        }
        if (qobject_cast<QAbstractSpinBox*>(control)) CheckValue(f, box, *row, (c.form + QLatin1Char(' ') + name).toStdString(), told, said);
        if (!window || !window->isVisible()) gone = true;
    };
    std::vector<QPointer<QWidget>> order;
    for (QWidget* w : forms::TabOrder(f)) order.emplace_back(w);
    for (const QPointer<QWidget>& held : order) {
        if (gone || !window) break;
        QWidget* w = held.data();
        if (!w || !w->isVisible() || !w->isEnabled()) continue;
        const QString name = w->objectName();
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
            if (!spin->isReadOnly()) check(w, name);
        } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            const QAbstractItemModel* model = view->model();
            if (!model || view->editTriggers() == QAbstractItemView::NoEditTriggers) continue;
            for (int col = 0; !gone && held && col < model->columnCount(); ++col)
                for (int r = 0; r < model->rowCount(); ++r) {
                    const QModelIndex cell = model->index(r, col);
                    if (!(model->flags(cell) & Qt::ItemIsEditable) || !(model->flags(cell) & Qt::ItemIsEnabled) || !HoldsNumbers(cell)) continue;
                    // A cell that holds a number typed into a box of its own (a list of choices is no typing).
                    view->setCurrentIndex(cell);
                    view->edit(cell);
                    QApplication::processEvents();
                    const bool typing = qobject_cast<QLineEdit*>(view->indexWidget(cell)) != nullptr;
                    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
                    keyboard::Press(f, Qt::Key_Escape);
                    QApplication::processEvents();
                    if (typing) check(w, name + QLatin1Char(':') + QString::number(col), cell);
                    break;
                }
        } else {
            auto* line = qobject_cast<QLineEdit*>(w);
            if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->isEditable()) line = combo->lineEdit();
            if (!line || line->isReadOnly()) continue;
            if (!takesText(name)) {
                check(w, name);
            } else {
                Box box(f, w, name);
                if (box.Line()) CheckTextBox(f, box, c.form, told);
            }
        }
    }
}

}  // namespace numberboxes
