#include "app/NumberEntry.h"

#include "app/Globals.h"
#include "app/UserLocale.h"
#include "platform/appfilters.h"
#include "platform/forms.h"
#include "platform/keys.h"
#include "platform/ui.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <vector>

namespace numbers {

namespace {

constexpr char32_t kMinusSign = 0x2212;

// Marks that carry no number and no meaning of their own: the direction marks a copied right-to-left
// number brings along.
bool IsDirectionMark(char32_t c) { return c == 0x200E || c == 0x200F || c == 0x061C; }

bool IsBlank(char32_t c) { return QChar::isSpace(c); }

bool IsMinus(char32_t c) { return c == U'-' || c == kMinusSign; }

QString Text(char32_t c) { return QString::fromUcs4(&c, 1); }

// The characters of a text, a pair of surrogates as one.
std::vector<char32_t> CodePoints(QStringView text) {
    std::vector<char32_t> out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.push_back(QChar::surrogateToUcs4(c, text.at(i + 1)));
            ++i;
        } else {
            out.push_back(c.unicode());
        }
    }
    return out;
}

// The form's words that `text` (trimmed, not empty) is a start of.
bool StartsAWord(const QString& text, const Form& form) {
    if (text.isEmpty()) return false;
    for (const QString& w : form.words)
        if (w.startsWith(text, Qt::CaseInsensitive)) return true;
    return false;
}

qsizetype SuffixAt(char32_t c, const Form& form) {
    if (c > 0xFFFF) return -1;
    const QChar q(static_cast<char16_t>(c));
    for (qsizetype i = 0; i < form.suffixes.size(); ++i)
        if (form.suffixes.at(i).toUpper() == q.toUpper()) return i;
    return -1;
}

// The parts of a typed number, read by the rule.
struct Parsed {
    QString program;  // the text in the program's own form
    QString number;   // the number alone: "-12.5"
    qsizetype suffix = -1;
};

std::optional<Parsed> Parse(QStringView text, const Form& form) {
    enum Stage { Before, Number, After, Suffix } stage = Before;
    Parsed p;
    bool point = false, digit = false;
    int decimals = 0;
    for (const char32_t c : CodePoints(text)) {
        if (IsDirectionMark(c)) continue;
        if (IsBlank(c)) {
            if (stage == Number) stage = After;
            p.program += Text(c);
            continue;
        }
        if (stage == After || stage == Suffix) {
            // After the number and its blanks: its one suffix.
            if (stage == Suffix || SuffixAt(c, form) < 0) return std::nullopt;
            p.suffix = SuffixAt(c, form);
            p.program += Text(c);
            stage = Suffix;
            continue;
        }
        if (const int d = DigitValue(c); d >= 0) {
            if (point && form.decimals != kAnyDecimals && ++decimals > form.decimals) return std::nullopt;
            const QChar ascii(char16_t(u'0' + d));
            p.program += ascii;
            p.number += ascii;
            digit = true;
            stage = Number;
            continue;
        }
        if (c <= 0xFFFF && DecimalSigns().contains(QChar(char16_t(c)))) {
            if (point || form.decimals == 0) return std::nullopt;
            point = true;
            p.program += QLatin1Char('.');
            p.number += QLatin1Char('.');
            stage = Number;
            continue;
        }
        if (IsMinus(c) && stage == Before && p.number.isEmpty()) {
            if (!form.negative) return std::nullopt;
            p.program += QLatin1Char('-');
            p.number += QLatin1Char('-');
            stage = Number;
            continue;
        }
        if (SuffixAt(c, form) >= 0 && digit) {
            p.suffix = SuffixAt(c, form);
            p.program += Text(c);
            stage = Suffix;
            continue;
        }
        return std::nullopt;
    }
    return p;
}

double NumberOf(const QString& number, bool* ok) {
    const QString n = number.endsWith(QLatin1Char('.')) ? number.chopped(1) : number;
    const double v = n.toDouble(ok);  // the program's own form: the C locale's reading, whatever the desktop's
    // Digits beyond every double (400 nines) are a number all the same, past any box's most: never
    // no number, nor one of another size.
    if (!*ok && std::isinf(v)) *ok = true;
    return v;
}

// What was typed or put, as a box's message quotes it: as it came, blanks and all; a text longer
// than a line holds (400 nines, a number an assistive technology put as 1e300) by its start.
QString Quoted(const QString& typed) {
    constexpr qsizetype kLongest = 24;
    return typed.size() > kLongest ? typed.left(kLongest) + QStringLiteral("...") : typed;
}

// A box's least or most, as its message says it: its digits, never a power of ten.
QString Bound(double value) { return QString::number(value, 'f', QLocale::FloatingPointShortest); }

// What a box of the form takes, in the words of its message ("a whole number from 0 to 60").
QString TakesText(const Form& form) {
    if (!form.takes.isEmpty()) return form.takes;
    QString what = form.decimals == 0              ? QStringLiteral("a whole number")
                   : form.decimals == kAnyDecimals ? QStringLiteral("a number")
                   : form.decimals == 1            ? QStringLiteral("a number with one decimal")
                                                   : QStringLiteral("a number with up to %1 decimals").arg(form.decimals);
    if (form.most) {
        const QString most = Bound(*form.most);
        const QString least = form.least ? Bound(*form.least) : form.negative ? QStringLiteral("-") + most : QStringLiteral("0");
        what += QStringLiteral(" from %1 to %2").arg(least, most);
    } else if (!form.negative) {
        what += QStringLiteral(" of 0 or more");
    }
    if (form.decimals != 0) {
        QStringList signs;
        for (const QChar sign : DecimalSigns()) signs << QStringLiteral("\"%1\"").arg(sign);
        what += QStringLiteral(", written with %1 as its decimal sign").arg(signs.join(QStringLiteral(" or ")));
    }
    if (form.suffixes.size() == 2)
        what += QStringLiteral(", and %1 or %2 after it").arg(form.suffixes.at(0)).arg(form.suffixes.at(1));
    return what;
}

// A box of the rule: the form it takes, and what is being typed into it.
//
// What is typed is followed from the moment the box takes the focus, or shows a value the program
// put there: the text it held then (given back when what was typed is refused) and every character
// refused as it was typed, kept where it would have stood among the characters the box took. A
// character typed or pasted in beside them leaves them in their places; rubbing out (Backspace,
// Delete, a cut) mends the number, and what stands then is what the user sees.
class Mark : public QObject {
public:
    Mark(QWidget* box, QLineEdit* line) : QObject(box), box(box), line(line) {
        // (The text as it stands when told: a reader of the box connected before may have written it
        // again meanwhile, telling it first.)
        QObject::connect(line, &QLineEdit::textChanged, this, [this] { Changed(this->line->text()); });
        Begin();
    }

    QWidget* box;
    QLineEdit* line;
    Form form;                // (a spin box of the rule gives its own)
    bool judgesText = false;  // the rule's validator judges the box's text, not only its keys
    int keyDepth = 0;         // inside the handling of a key to this box
    std::function<QString(const QString&, const QString&)> pastMostMessage;
    std::function<void()> afterGivenBack;
    std::function<bool()> readsKeysAlone;
    std::function<bool(const QString&)> takesWhole;  // the box's own judge of a whole text (an address)

    Form NumberForm() const {
        if (const auto* spin = dynamic_cast<const SpinBox*>(box)) return spin->NumberForm();
        return form;
    }

    // What is typed from now on starts from what the box shows.
    void Begin() {
        keyLog_.clear();
        keyLogHolds_ = true;
        typedInto_ = false;
        held_ = line->text();
        if (const auto* spin = dynamic_cast<const SpinBox*>(box)) heldValue_ = spin->value();
        seen_ = held_;
        refused_.clear();
    }

    // A typed character the box refused, where it would have stood: at `at`, over the `over`
    // characters chosen there (which it would have replaced).
    void Refused(qsizetype at, qsizetype over, const QString& character) {
        if (readsKeysAlone && readsKeysAlone()) return;
        at = std::clamp<qsizetype>(at, 0, seen_.size());
        refused_.push_back({at, std::clamp<qsizetype>(over, 0, seen_.size() - at), character});
    }
    // A typed character the box took (its text changed by it or not).
    void Taken() { typedInto_ = true; }

    // A character typed over the whole text starts the number anew: what the box shows then is what
    // it holds, where it stands as a number (else it still holds what it held before).
    // (Keys refused over the same whole text before it are this new number's own: "-5" typed over a
    // box of whole numbers is no 5.)
    void TypedAnew() {
        const qsizetype whole = line->text().size();
        const auto before = [whole](const RefusedKey& r) { return r.at != 0 || r.over != whole; };
        const bool spoilt = std::any_of(refused_.begin(), refused_.end(), before);
        std::erase_if(refused_, before);
        if (refused_.empty()) {
            keyLog_.clear();
            keyLogHolds_ = true;
        }
        if (!spoilt && refused_.empty() && Stands(line->text())) {
            typedInto_ = false;
            held_ = line->text();
            if (const auto* spin = dynamic_cast<const SpinBox*>(box)) heldValue_ = spin->value();
        }
        seen_ = line->text();
    }

    // A typed character, taken or refused: while the keys come one after another at the end of the
    // text (or over the whole of it), they are what was typed, in their order, whatever the box's own
    // rules made of its text meanwhile.
    void Logged(const QString& character, bool atTheEnd) {
        if (!atTheEnd) keyLogHolds_ = false;
        keyLog_ += character;
    }

    // What was typed: the keys as they came, or the box's text with the refused characters in their
    // places.
    QString Typed() const {
        if (keyLogHolds_ && !keyLog_.isEmpty()) return keyLog_;
        return Placed();
    }
    QString Placed() const {
        std::vector<RefusedKey> order(refused_.begin(), refused_.end());
        std::stable_sort(order.begin(), order.end(), [](const RefusedKey& a, const RefusedKey& b) { return a.at < b.at; });
        QString typed;
        qsizetype from = 0;
        for (const RefusedKey& r : order) {
            const qsizetype at = std::max(from, std::min(r.at, seen_.size()));
            typed += seen_.mid(from, at - from) + r.text;
            from = std::min(seen_.size(), std::max(from, at + r.over));
        }
        return typed + seen_.mid(from);
    }

    // Judges what was typed, as leaving the box does: true when it stands.
    bool Judge() {
        // A box showing what it held, nothing typed into it, keeps it: keys refused with nothing
        // typed around them left no other number (their beeps told them).
        if (!typedInto_ && line->text() == held_) {
            Begin();
            return true;
        }
        const Form f = NumberForm();
        Form unbounded = f;
        unbounded.most.reset();
        const QString text = line->text();
        // Quoted as it was typed: its keys as they came (a digit of another script, a blank the box
        // kept out), where they came one after another.
        const QString typed = Typed();
        bool pastMost = false;
        if (!refused_.empty()) {
            if (BlanksAloneSetApart(typed, text)) {
                Begin();
                return true;
            }
            const std::optional<double> v = Value(typed, unbounded);
            pastMost = v && f.most && std::fabs(*v) > *f.most;
        } else {
            if (Stands(text)) {
                Begin();
                return true;
            }
        }
        Refuse(typed, pastMost);
        return false;
    }

    // Refuses `typed` as a whole: the box shows what it held again, and its message says why.
    void Refuse(const QString& typed, bool pastMost) {
        const Form f = NumberForm();
        const QString shown = held_;
        if (auto* spin = dynamic_cast<SpinBox*>(box)) {
            spin->GiveBack(heldValue_);
        } else {
            // The text it held fits it again, whatever length its typing was held to since ("MAX").
            if (line->maxLength() < held_.size()) line->setMaxLength(int(held_.size()));
            line->setText(held_);
        }
        Begin();
        if (afterGivenBack) afterGivenBack();
        QString message;
        if (pastMost && pastMostMessage) {
            message = pastMostMessage(Quoted(typed), shown.trimmed());
        } else {
            const QString again = shown.trimmed().isEmpty() ? QStringLiteral("The box is empty again.")
                                                            : QStringLiteral("The box shows %1 again.").arg(shown.trimmed());
            message = (pastMost ? QStringLiteral("%1 takes %2: \"%3\" is beyond it. %4") : QStringLiteral("%1 takes %2: \"%3\" is not one. %4"))
                          .arg(BoxName(), TakesText(f), Quoted(typed), again);
        }
        if (!keys::InAssistiveCall()) {
            ui::MsgBox(message, ui::vbOKOnly + ui::vbExclamation, gAppTitle);
            return;
        }
        // Told once the technology has its answer (the box is given back already), so that it can
        // read the message while it is shown.
        QTimer::singleShot(0, qApp, [message] { ui::MsgBox(message, ui::vbOKOnly + ui::vbExclamation, gAppTitle); });
    }

    // A text put whole into the box (a paste, a drop, an assistive technology's text) is a number of
    // its own: judged whole before a character of it is typed, where the box judges its text, and
    // refused whole where the box would not hold a number of its form with it, never typed in part;
    // else typed, each character meeting the box's own key rules, and judged whole again once typed.
    // What was typed before it is judged first, as leaving the box would judge it.
    void Put(const QString& text, const std::function<void()>& type) {
        const QPointer<Mark> self(this);
        if (readsKeysAlone && readsKeysAlone()) {
            type();
            return;
        }
        if (Pending() && !Judge()) return;
        Begin();
        QString put;
        for (const char32_t c : text.toUcs4())
            if (c >= 0x20 && c != 0x7F) put += QString::fromUcs4(&c, 1);  // as the keys type it
        const QString now = line->text();
        const qsizetype at = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        const qsizetype over = line->hasSelectedText() ? line->selectedText().size() : 0;
        const QString whole = now.left(at) + put + now.mid(at + over);
        // A number past the box's most is refused whole too, where the box's own rule does not say
        // what it becomes: its keys would be refused one by one at the most, with the beep alone.
        const Form f = NumberForm();
        Form unbounded = f;
        unbounded.most.reset();
        const std::optional<double> v = Value(whole.trimmed(), unbounded);
        const bool pastMost = v && f.most && f.pastMost == PastMost::Refused && std::fabs(*v) > *f.most;
        // Nor does a text the box's own rules refuse whole (its validator, its length) go in part.
        // (Blanks around it never go into the box: the rule keeps them out.)
        bool fits = whole.trimmed().size() <= line->maxLength();
        if (const QValidator* rules = line->validator(); rules && fits) {
            QString copy = whole.trimmed();
            int pos = static_cast<int>(copy.size());
            fits = rules->validate(copy, pos) != QValidator::Invalid;
        }
        if (pastMost || !fits || (judgesText && !Stands(whole))) {
            Refuse(whole, pastMost);
            return;
        }
        type();
        if (self && (!refused_.empty() || !Stands(line->text()))) Judge();
    }

    // A text the box may hold with nothing refused in it: a number of its form (past its most or
    // not: the box tells that itself), one of its words, nothing, or a text the program put there,
    // which is its own. Only a start of a number, typed, is none.
    bool Stands(const QString& text) const {
        if (!judgesText || text == held_) return true;
        const QString t = text.trimmed();
        if (takesWhole) return t.isEmpty() || takesWhole(ProgramDigits(t));
        Form unbounded = NumberForm();
        unbounded.most.reset();
        const bool word = std::any_of(unbounded.words.begin(), unbounded.words.end(), [&t](const QString& w) { return w.compare(t, Qt::CaseInsensitive) == 0; });
        return t.isEmpty() || word || Value(t, unbounded).has_value();
    }

    // Whether what was typed is what the box shows but for blanks the rule kept out of it, around the
    // number (" 45 ", "32.5 S"): the same number, or the same whole text (an address).
    bool BlanksAloneSetApart(const QString& typed, const QString& text) const {
        for (const RefusedKey& r : refused_)
            if (r.text.trimmed().size() > 0) return false;
        if (typed.trimmed().isEmpty()) return text.trimmed().isEmpty();
        if (!Stands(text) || text.trimmed().isEmpty()) return false;
        if (takesWhole) return ProgramDigits(typed).trimmed() == text.trimmed();
        Form unbounded = NumberForm();
        unbounded.most.reset();
        const std::optional<double> a = Value(typed, unbounded), b = Value(text, unbounded);
        return a && b && *a == *b;
    }

    // Something typed that its judging would refuse.
    bool Pending() const {
        if (!refused_.empty()) return true;
        return judgesText && line->text() != held_;
    }

private:
    struct RefusedKey {
        qsizetype at;
        qsizetype over;
        QString text;
    };

    // The box's name in its message: its own, or its label's.
    QString BoxName() const {
        QString name = box->accessibleName();
        if (name.isEmpty() && box->window()) {
            for (const QLabel* label : box->window()->findChildren<QLabel*>())
                if (label->buddy() == box || label->buddy() == line) name = label->text();
        }
        name.remove(QLatin1Char('&'));
        name = name.simplified();
        while (name.endsWith(QLatin1Char(':'))) name.chop(1);
        return name.isEmpty() ? QStringLiteral("This box") : QStringLiteral("The %1 box").arg(name);
    }

    void Changed(const QString& now) {
        if (now == seen_) return;
        if (!line->isModified()) {
            // The program wrote it: a value shown, which typing starts from; or the box's own rule
            // answering a key, which leaves what was refused where it was.
            if (keyDepth == 0) {
                Begin();
            } else {
                seen_ = now;
                typedInto_ = true;
            }
            return;
        }
        typedInto_ = true;
        if (keyDepth == 0) keyLogHolds_ = false;  // an edit that is no typed key (a cut, Backspace)
        if (!refused_.empty()) {
            // The user's edit: the common start and end of the two texts stand; between them the
            // characters of the old text went and those of the new one came.
            qsizetype start = 0;
            while (start < seen_.size() && start < now.size() && seen_.at(start) == now.at(start)) ++start;
            qsizetype end = 0;
            while (end < seen_.size() - start && end < now.size() - start && seen_.at(seen_.size() - 1 - end) == now.at(now.size() - 1 - end)) ++end;
            const qsizetype gone = seen_.size() - start - end, came = now.size() - start - end;
            if (came == 0 && gone > 0 && keyDepth == 0) {
                // Rubbed out (Backspace, Delete, a cut; not a box's own rule making room for a
                // character typed): the number is being mended, and what stands is what shows.
                refused_.clear();
            } else {
                // A refused character stands before the character at its place: one among those that
                // went goes with them.
                std::vector<RefusedKey> kept;
                for (RefusedKey r : refused_) {
                    r.over = 0;  // the choice it was typed over is gone
                    if (r.at >= start + gone && (gone > 0 || r.at > start)) r.at += came - gone;
                    else if (r.at > start) continue;
                    kept.push_back(r);
                }
                refused_ = std::move(kept);
            }
        }
        seen_ = now;
    }

    QString held_;
    QString keyLog_;
    bool keyLogHolds_ = true;
    bool typedInto_ = false;  // the box's text changed by a key or an edit since the typing began
    int heldValue_ = 0;
    QString seen_;
    std::vector<RefusedKey> refused_;
};

Mark* MarkOf(const QObject* box) {
    for (QObject* child : box->children())
        if (auto* mark = dynamic_cast<Mark*>(child)) return mark;
    return nullptr;
}

// The mark of a key's or the focus's receiver: a line edit of the rule, the drop-down whose line it
// is, a spin box of the rule. (A box being destroyed is none of them any more.)
Mark* ReceiverMark(QObject* receiver) {
    if (auto* line = qobject_cast<QLineEdit*>(receiver)) return MarkOf(line);
    if (auto* combo = qobject_cast<QComboBox*>(receiver); combo && combo->lineEdit()) return MarkOf(combo->lineEdit());
    if (auto* spin = dynamic_cast<SpinBox*>(receiver)) return MarkOf(spin);
    return nullptr;
}

// Judges what was typed into every box of the rule inside `widget` (a window, a form): true when
// all of it stands.
bool JudgeBoxesIn(const QWidget* widget) {
    std::vector<QPointer<Mark>> marks;
    for (QObject* o : widget->findChildren<QObject*>())
        if (auto* mark = dynamic_cast<Mark*>(o)) marks.emplace_back(mark);
    bool stands = true;
    for (const QPointer<Mark>& mark : marks)
        if (mark && mark->Pending() && !mark->Judge()) stands = false;
    return stands;
}

bool IsBlankKey(const QKeyEvent* key) {
    const QString text = key->text();
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

bool IsEnter(const QKeyEvent* key) {
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// The rule at the boxes' keys and focus, before any of a box's own key rules:
// - a key that types a number's character in another form than the program's (a digit of another
//   script, the desktop's decimal comma) reaches the box as the key of the program's character: its
//   own key rules see, and the box shows, '4' and '.';
// - a typed key the box refuses (the rule, its own key rules or its length, each with the beep) is
//   kept, in its place, in what was typed;
// - leaving the box (Tab, the focus elsewhere), Enter, a button's or a command's keys and the
//   window's closing judge what was typed, before the box's own rules for them: Enter and those keys
//   do nothing more when it is refused.
// It is the keys' judge too, of what is put whole into a box and of a button pressed by an
// assistive technology.
class NumberTyping : public QObject, public keys::Judge {
public:
    explicit NumberTyping(QObject* parent = nullptr) : QObject(parent) { keys::JudgeBy(this); }
    ~NumberTyping() override { keys::JudgeBy(nullptr); }

    // A text put into a box of the rule is judged whole (Mark::Put); any other box types it.
    void Put(QWidget* box, const QString& text, const std::function<void()>& type) override {
        if (Mark* mark = ReceiverMark(box)) mark->Put(text, type);
        else type();
    }

    // A button pressed through the accessibility interface: what the boxes of its window hold is
    // judged first, as the mouse's press judges the box it takes the focus from; a refusal ends the
    // press. Cancel takes back whatever was typed, and judges nothing.
    bool Press(QAbstractButton* button) override {
        if (!button) return false;
        if (auto* push = qobject_cast<QPushButton*>(button); push && forms::IsCancelButton(push)) return true;
        const QPointer<QAbstractButton> guard(button);
        return JudgeBoxesIn(button->window()) && guard;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return Key(watched, static_cast<QKeyEvent*>(event));
        case QEvent::FocusIn:
            if (Mark* mark = ReceiverMark(watched)) mark->Begin();
            return false;
        case QEvent::FocusOut: {
            // The box's own menu, and another window in front for a while, are no leaving of it.
            const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
            if (why == Qt::PopupFocusReason || why == Qt::ActiveWindowFocusReason) return false;
            if (Mark* mark = ReceiverMark(watched)) mark->Judge();
            return false;
        }
        case QEvent::Hide: {
            // A window taken down (a Done that unloads it with no close, a window's Done that takes
            // another with it) is left by every box in it, whatever holds the focus: what its boxes
            // hold stands, or is refused and given back, before the windows act on it.
            auto* form = dynamic_cast<forms::Form*>(watched);
            if (!event->spontaneous() && form && form->IsUnloaded()) JudgeBoxesIn(form);
            return false;
        }
        case QEvent::Shortcut:
        case QEvent::Close: {
            QWidget* focus = QApplication::focusWidget();
            Mark* mark = focus ? ReceiverMark(focus) : nullptr;
            if (!mark || !mark->Pending()) return false;
            if (auto* closing = qobject_cast<QWidget*>(watched); event->type() == QEvent::Close && (!closing || !closing->isAncestorOf(focus)))
                return false;
            return !mark->Judge() && event->type() == QEvent::Shortcut;
        }
        default:
            return false;
        }
    }

private:
    bool Key(QObject* watched, QKeyEvent* key) {
        if (key == resent_) return false;  // on its way to the box
        const QPointer<Mark> mark = ReceiverMark(watched);
        if (!mark) return false;
        if (key->type() == QEvent::KeyPress) {
            if (IsEnter(key)) return !mark->Judge();
            if (keys::IsFocusMove(key)) {
                mark->Judge();
                return false;
            }
            // A button's underlined letter (Alt and the letter), pressed with the focus in the box; not
            // Alt on its own, on its way to it.
            const bool modifierAlone = key->key() == Qt::Key_Alt || key->key() == Qt::Key_AltGr || key->key() == Qt::Key_Shift ||
                                       key->key() == Qt::Key_Control || key->key() == Qt::Key_Meta;
            if ((key->modifiers() & Qt::AltModifier) && !modifierAlone && mark->Pending()) return !mark->Judge();
        }
        if (keys::TypedCharacter(key).isNull()) return false;
        if (IsBlankKey(key) && !(mark->readsKeysAlone && mark->readsKeysAlone())) {
            // A blank is no character of a number: it never reaches the box (nor its length, nor its
            // own key rules), and stands in what was typed in its place, where the number is judged
            // whole. Around the number it changes nothing; inside it, the number is refused.
            if (key->type() == QEvent::KeyPress) {
                const QLineEdit* line = mark->line;
                const qsizetype at = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
                const qsizetype over = line->hasSelectedText() ? line->selectedText().size() : 0;
                if (over > 0 && over == line->text().size()) mark->TypedAnew();
                mark->Logged(key->text(), over == line->text().size() || (over == 0 && at == line->text().size()));
                mark->Refused(at, over, key->text());
            }
            return true;
        }
        // The key the box's rules see.
        QString text = key->text();
        int code = key->key();
        const QChar program = ProgramChar(key->text(), mark->NumberForm());
        if (!program.isNull() && QString(program) != key->text()) {
            text = QString(program);
            code = program.isDigit() ? Qt::Key_0 + (program.unicode() - u'0') : program == u'.' ? Qt::Key_Period : Qt::Key_Minus;
        }
        QKeyEvent again(key->type(), code, key->modifiers(), text, key->isAutoRepeat(), ushort(key->count()));
        QLineEdit* line = mark->line;
        const qsizetype at = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        const qsizetype over = line->hasSelectedText() ? line->selectedText().size() : 0;
        if (key->type() == QEvent::KeyPress && over > 0 && over == line->text().size()) mark->TypedAnew();
        const bool atTheEnd = over == line->text().size() || (over == 0 && at == line->text().size());
        const QString before = line->text();
        const int beeps = keys::BeepCount();
        QKeyEvent* outer = resent_;
        resent_ = &again;
        ++mark->keyDepth;
        QCoreApplication::sendEvent(watched, &again);
        resent_ = outer;
        if (!mark) return true;  // the key took the box away
        --mark->keyDepth;
        if (key->type() == QEvent::KeyPress) {
            // A key typed into a box that is full (as many characters as it takes, none chosen to be
            // typed over) is ignored, with the beep: the box keeps what was typed into it, and the
            // key is no part of the number.
            const bool full = over == 0 && line->text() == before && before.size() >= line->maxLength();
            if (keys::BeepCount() > beeps && full) return true;
            mark->Logged(key->text(), atTheEnd);
            if (keys::BeepCount() > beeps) mark->Refused(at, over, key->text());
            else mark->Taken();
        }
        return true;
    }

    QKeyEvent* resent_ = nullptr;
};

void InstallNumberTyping() {
    keys::TypePastedText();
    appfilters::InstallOnce<NumberTyping>();
}

}  // namespace

int DigitValue(char32_t c) { return QChar::category(c) == QChar::Number_DecimalDigit ? QChar::digitValue(c) : -1; }

QString DecimalSigns() {
    QString signs(QLatin1Char('.'));
    const QLocale locale = UserLocale();
    const QString own = locale.decimalPoint();
    // The desktop's own sign, where it is one character that is no digit and does not group digits.
    if (own.size() == 1 && own != signs && DigitValue(own.at(0).unicode()) < 0 && own != locale.groupSeparator()) signs += own;
    return signs;
}

QChar ProgramChar(QStringView typed, const Form& form) {
    const std::vector<char32_t> chars = CodePoints(typed);
    if (chars.size() != 1) return QChar();  // one character at a time
    const char32_t c = chars.front();
    if (const int d = DigitValue(c); d >= 0) return QChar(char16_t(u'0' + d));
    if (form.decimals != 0 && c <= 0xFFFF && DecimalSigns().contains(QChar(char16_t(c)))) return QLatin1Char('.');
    if (form.negative && IsMinus(c)) return QLatin1Char('-');
    return QChar();
}

QString ProgramDigits(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (const char32_t c : CodePoints(text)) {
        const int d = DigitValue(c);
        out += d >= 0 ? QString(QChar(char16_t(u'0' + d))) : Text(c);
    }
    return out;
}

std::optional<QString> Normalized(QStringView text, const Form& form) {
    const QString trimmed = text.toString().trimmed();
    if (StartsAWord(trimmed, form)) return text.toString();
    const std::optional<Parsed> p = Parse(text, form);
    if (!p) return std::nullopt;
    if (form.most && form.pastMost == PastMost::Refused) {
        bool ok = false;
        const double v = NumberOf(p->number, &ok);
        if (ok && std::fabs(v) > *form.most) return std::nullopt;
    }
    return p->program;
}

std::optional<double> Value(QStringView text, const Form& form) {
    const std::optional<Parsed> p = Parse(text, form);
    if (!p) return std::nullopt;
    bool ok = false;
    double v = NumberOf(p->number, &ok);
    if (!ok) return std::nullopt;
    if (form.most && std::fabs(v) > *form.most) return std::nullopt;
    if (p->suffix == 1) v = -v;
    return v;
}

QString Show(double value, int decimals, const QLocale& locale) {
    QString text = QString::number(value, 'f', std::max(decimals, 0));
    if (locale.decimalPoint() == QLatin1String(",")) text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

QString Show(double value, int decimals) { return Show(value, decimals, UserLocale()); }

QValidator::State Validator::validate(QString& input, int& pos) const {
    const std::optional<QString> program = Normalized(input, form_);
    if (!program) return Invalid;
    if (*program != input) {
        // The caret stays after the same characters (a character of two units may have become one);
        // a caret between the two units of one character stands after it, and never past the end.
        qsizetype at = std::clamp<qsizetype>(pos, 0, input.size());
        if (at > 0 && at < input.size() && input.at(at - 1).isHighSurrogate() && input.at(at).isLowSurrogate()) ++at;
        Form unbounded = form_;
        unbounded.most.reset();
        const std::optional<QString> before = Normalized(QStringView(input).left(at), unbounded);
        pos = static_cast<int>(std::min(before ? before->size() : program->size(), program->size()));
        input = *program;
    }
    return Acceptable;
}

void Take(QLineEdit* box, const Form& form) { Take(box, new Validator(form, box)); }

void Take(QLineEdit* box, Validator* validator) {
    TakeKeys(box, validator->NumberForm());
    MarkOf(box)->judgesText = true;
    box->setValidator(validator);
}

void TakeKeys(QLineEdit* box, const Form& form) {
    InstallNumberTyping();
    if (Mark* mark = MarkOf(box)) {
        mark->form = form;
        return;
    }
    (new Mark(box, box))->form = form;
    // A refused character (by the validator, or one past the box's most characters, which the box
    // would drop without a sign) sounds the beep.
    QObject::connect(box, &QLineEdit::inputRejected, box, [] { keys::Beep(); });
}

const Form* FormOf(const QWidget* box) {
    if (!box) return nullptr;
    if (const auto* spin = dynamic_cast<const SpinBox*>(box)) return &spin->NumberForm();
    if (const Mark* mark = MarkOf(box); mark && mark->box == box) return &mark->form;
    return nullptr;
}

void TellPastMostBy(QWidget* box, std::function<QString(const QString& typed, const QString& shown)> message) {
    if (Mark* mark = ReceiverMark(box)) mark->pastMostMessage = std::move(message);
}

void AfterGivenBack(QWidget* box, std::function<void()> action) {
    if (Mark* mark = ReceiverMark(box)) mark->afterGivenBack = std::move(action);
}

void ReadsKeysAlone(QWidget* box, std::function<bool()> when) {
    if (Mark* mark = ReceiverMark(box)) mark->readsKeysAlone = std::move(when);
}

void TakesWholeBy(QWidget* box, std::function<bool(const QString& text)> takes) {
    if (Mark* mark = ReceiverMark(box)) {
        mark->takesWhole = std::move(takes);
        mark->judgesText = true;
    }
}

bool ReadsKeysAloneNow(QWidget* box) {
    const Mark* mark = ReceiverMark(box);
    return mark && mark->readsKeysAlone && mark->readsKeysAlone();
}

SpinBox::SpinBox(QWidget* parent) : QSpinBox(parent) {
    InstallNumberTyping();
    new Mark(this, lineEdit());
    MarkOf(this)->judgesText = true;
    connect(lineEdit(), &QLineEdit::inputRejected, this, [] { keys::Beep(); });
}

const Form& SpinBox::NumberForm() const {
    form_ = Whole(maximum());
    form_.negative = minimum() < 0;
    form_.least = minimum();  // its message names its own range: "from 1 to 32767", "from -1 to 100"
    form_.takes = takes_;
    return form_;
}

void SpinBox::SetTakes(const QString& takes) { takes_ = takes; }

void SpinBox::GiveBack(int value) {
    setValue(value);
    lineEdit()->setText(textFromValue(value));
}

QValidator::State SpinBox::validate(QString& input, int& pos) const {
    // Blanks around the number are taken as every box takes them (the box shows its number without
    // them once it is left); the number between them is judged by the spin box's own range. A blank
    // inside the number is refused by the rule.
    const std::optional<QString> program = Normalized(input, NumberForm());
    if (!program) return QValidator::Invalid;
    qsizetype lead = 0;
    while (lead < program->size() && program->at(lead).isSpace()) ++lead;
    QString number = program->trimmed();
    int at = std::clamp(pos - static_cast<int>(lead), 0, static_cast<int>(number.size()));
    const QValidator::State state = QSpinBox::validate(number, at);
    input = *program;
    pos = std::min(pos, static_cast<int>(input.size()));
    return state;
}

int SpinBox::valueFromText(const QString& text) const {
    const std::optional<double> v = Value(text, NumberForm());
    return v ? static_cast<int>(*v) : QSpinBox::valueFromText(text);
}

}  // namespace numbers
