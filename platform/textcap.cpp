#include "platform/textcap.h"

#include <QLineEdit>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace textcap {

int CharacterCount(const QString& text) {
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The second half of a pair belongs to the character its first half began.
        if (text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()) continue;
        ++n;
    }
    return n;
}

namespace {

// The character boundary at or before unit position `pos`.
qsizetype BoundaryAtOrBefore(const QString& text, qsizetype pos) {
    if (pos <= 0) return 0;
    if (pos >= text.size()) return text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(pos);
    if (finder.isAtBoundary()) return pos;
    const qsizetype before = finder.toPreviousBoundary();
    return before < 0 ? 0 : before;
}

// The unit position after the first `count` code points of text.
qsizetype UnitsOfCharacters(const QString& text, int count) {
    qsizetype i = 0;
    for (int n = 0; n < count && i < text.size(); ++n)
        i += (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
    return i;
}

}  // namespace

QString LeftCharacters(const QString& text, int count) {
    if (count <= 0) return QString();
    if (CharacterCount(text) <= count) return text;
    return text.left(BoundaryAtOrBefore(text, UnitsOfCharacters(text, count)));
}

QValidator::State CharacterCap::validate(QString& input, int& pos) const {
    int over = CharacterCount(input) - count_;
    if (over <= 0) return Acceptable;
    // What was just put in ends at the cursor: cut it back from there, character by character.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, input);
    qsizetype end = std::clamp<qsizetype>(pos, 0, input.size());
    qsizetype start = end;
    finder.setPosition(end);
    while (over > 0 && start > 0) {
        const qsizetype previous = finder.toPreviousBoundary();
        if (previous < 0) break;
        over -= CharacterCount(input.mid(previous, start - previous));
        start = previous;
    }
    if (over > 0) {
        // Nothing before the cursor to give back (a text longer than the cap to begin with).
        input = LeftCharacters(input, count_);
        pos = std::min<int>(pos, int(input.size()));
        return Acceptable;
    }
    input.remove(start, end - start);
    pos = int(start);
    return Acceptable;
}

void CapLineEdit(QLineEdit* edit, int count) {
    edit->setMaxLength(count * 2);  // a character takes at most two units: the cap below comes first
    if (auto* cap = dynamic_cast<const CharacterCap*>(edit->validator())) {
        const_cast<CharacterCap*>(cap)->SetCount(count);
        return;
    }
    edit->setValidator(new CharacterCap(count, edit));
}

}  // namespace textcap
