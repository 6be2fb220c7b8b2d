#include "NumberBoxes.h"

#include "common/Fixtures.h"
#include "common/Keyboard.h"
#include "online/frmOLPresets.h"
#include "platform/forms.h"
#include "platform/keys.h"
#include "platform/ui.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <gtest/gtest.h>
#include <vector>

namespace numberboxes {

namespace {

// What each box that takes a number takes: a number in the program's own form it takes, one with
// decimals (nullptr: whole numbers only), one past its most (nullptr: its range is told when the
// box is left or at Done, in the box's own words), whether it takes a minus, and whether the point
// in it separates the parts of an address rather than decimals. A box named "ZoneInfo_*" stands for
// the row of them; a grid's cells that hold numbers are named "grid:column". A new box that takes a
// number needs its row here.
struct Row {
    const char* form;
    const char* box;
    const char* whole;
    const char* fraction;
    const char* beyond;
    bool negative;
    bool address;
};
const Row kRows[] = {
    // The link.
    {"frmPreferences", "TxtCom", "12", nullptr, nullptr, false, false},
    {"frmPreferences", "TxtPort", "23", nullptr, nullptr, false, false},
    {"frmPreferences", "TxtIP", "10", nullptr, nullptr, false, true},
    {"frmDlgConnectTime", "TxtTime", "12", nullptr, "75", false, false},
    {"frmDlgConnectTime", "DelayTime", "12", "1.5", nullptr, false, false},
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

// How a typed form must come out: as the same number typed in the program's form, refused with its
// sign, or either.
enum class Expect { Same, Refused, SameOrRefused };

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
        {"en_US.UTF-8", QLatin1Char(' ') + whole + QLatin1Char(' '), whole, Expect::SameOrRefused, "blanks around it"},
        {"en_US.UTF-8", whole.left(1) + QLatin1Char(' ') + whole.mid(1) + (whole.size() < 2 ? whole : QString()), whole,
         Expect::Refused, "a blank inside it"},
        {"en_US.UTF-8", QLatin1Char('-') + whole, QLatin1Char('-') + whole, r.negative ? Expect::Same : Expect::Refused, "a minus"},
        {"fr_FR.UTF-8", whole.left(1) + kNarrowSpace + QStringLiteral("000"), whole, Expect::Refused, "grouping"},
        {"fa_IR.UTF-8", InScript(whole.left(1), kPersianZero) + kArabicGroup + InScript(QStringLiteral("000"), kPersianZero), whole,
         Expect::Refused, "grouping"},
    };
    if (!r.address) {
        forms.push_back({"en_US.UTF-8", fraction, fraction, decimal, "the point"});
        forms.push_back({"de_DE.UTF-8", QString(fraction).replace(QLatin1Char('.'), QLatin1Char(',')), fraction, decimal, "the desktop's comma"});
        forms.push_back({"en_US.UTF-8", QString(fraction).replace(QLatin1Char('.'), QLatin1Char(',')), fraction, Expect::Refused,
                         "a comma where the desktop groups with it"});
        forms.push_back({"fa_IR.UTF-8", InScript(fraction, kPersianZero, kArabicDecimal), fraction, decimal,
                         "the desktop's digits and decimal sign"});
        forms.push_back({"en_US.UTF-8", whole.left(1) + QStringLiteral(",000"), whole, Expect::Refused, "grouping"});
    }
    if (r.beyond) forms.push_back({"en_US.UTF-8", QLatin1String(r.beyond), QLatin1String(r.beyond), Expect::Refused, "past its most"});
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

    QLineEdit* Line() const {
        if (auto* view = qobject_cast<QAbstractItemView*>(control_.data()))
            return cell_.isValid() ? qobject_cast<QLineEdit*>(view->indexWidget(cell_)) : nullptr;
        if (auto* combo = qobject_cast<QComboBox*>(control_.data())) return combo->lineEdit();
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(control_.data())) return spin->findChild<QLineEdit*>();
        return qobject_cast<QLineEdit*>(control_.data());
    }
    QString Shown() const { return Line() ? Line()->text() : QString(); }

    // The box as it was, the focus in it and its text chosen, as a user about to type a number.
    bool Focus() {
        if (!control_) return false;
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

// What typing (or pasting) a text gave: the box's text, and whether it was refused out loud (a
// beep, or a message of the window).
struct Outcome {
    QString shown;
    bool refused = false;
};

Outcome Enter(forms::Form* f, Box& box, const QString& text, bool paste, int& told) {
    box.Restore();
    if (!box.Focus()) return {QStringLiteral("(the box went)"), false};
    const int beeps = keys::BeepCount(), messages = told;
    if (paste) keyboard::Paste(f, text);
    else keyboard::Type(f, text);
    QApplication::processEvents();
    Outcome o{box.Shown(), keys::BeepCount() > beeps || told > messages};
    box.Restore();
    return o;
}

// The locale of a desktop for the span of a few forms; a locale the machine lacks fails the check.
bool Generated(LocaleScope& scope) {
    EXPECT_TRUE(scope.Generated()) << scope.Missing() << ": scripts/setup.sh generates every locale the tests need";
    return scope.Generated();
}

std::string Quoted(const QString& s) { return "\"" + s.toStdString() + "\""; }

void CheckBox(forms::Form* f, Box& box, const Row& row, int& told) {
    const std::string name = (QString::fromLatin1(row.form) + QLatin1Char(' ') + box.Name()).toStdString();
    for (const Typed& t : FormsOf(row)) {
        LocaleScope desktop(t.locale);
        if (!Generated(desktop)) return;
        for (const bool paste : {false, true}) {
            if (paste && row.address) continue;  // the address box judges its keys, not its text
            const Outcome typed = Enter(f, box, t.text, paste, told);
            const Outcome program = Enter(f, box, t.program, paste, told);
            const std::string how = std::string(paste ? "pasted" : "typed") + " under " + t.locale + ", " + t.what + " " +
                                    Quoted(t.text);
            // Blanks around a number change nothing.
            const bool same = typed.shown.trimmed() == program.shown.trimmed() && typed.refused == program.refused;
            switch (t.expect) {
            case Expect::Same:
                EXPECT_TRUE(same) << name << " " << how << ": shows " << Quoted(typed.shown) << (typed.refused ? " refused" : "")
                                  << " where " << Quoted(t.program) << " shows " << Quoted(program.shown)
                                  << (program.refused ? " refused" : "");
                break;
            case Expect::Refused:
                EXPECT_TRUE(typed.refused) << name << " " << how << ": taken as " << Quoted(typed.shown) << " without a beep or a word";
                break;
            case Expect::SameOrRefused:
                EXPECT_TRUE(same || typed.refused) << name << " " << how << ": taken as " << Quoted(typed.shown) << " where "
                                                   << Quoted(t.program) << " shows " << Quoted(program.shown);
                break;
            }
        }
    }
    // What the box showed, typed again, is taken as it stands (a word of the box aside).
    const QString shown = box.Before();
    if (std::any_of(shown.begin(), shown.end(), [](QChar c) { return c.isDigit(); })) {
        const Outcome again = Enter(f, box, shown, false, told);
        EXPECT_TRUE(again.shown == shown && !again.refused) << name << " shows " << Quoted(shown) << " and takes it back as "
                                                            << Quoted(again.shown) << (again.refused ? " refused" : "");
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
    const ui::PromptHandler previous = ui::GetPromptHandler();
    ui::SetPromptHandler([&told](const ui::Prompt&) {
        ++told;
        return ui::Answer{};
    });
    struct Back {
        ui::PromptHandler previous;
        ~Back() { ui::SetPromptHandler(previous); }
    } back{previous};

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
    };
    for (QWidget* w : forms::TabOrder(f)) {
        if (!w->isVisible() || !w->isEnabled()) continue;
        const QString name = w->objectName();
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
            if (!spin->isReadOnly()) check(w, name);
        } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            const QAbstractItemModel* model = view->model();
            if (!model || view->editTriggers() == QAbstractItemView::NoEditTriggers) continue;
            for (int col = 0; col < model->columnCount(); ++col)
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
            if (line && !line->isReadOnly() && !takesText(name)) check(w, name);
        }
    }
}

}  // namespace numberboxes
