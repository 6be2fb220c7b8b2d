// Text fields hold at most so many characters, and the database counts characters, not the UTF-16
// units a QString is made of: a capped text keeps whole characters (an emoji is one, with its
// modifiers), and a box that caps what is typed counts the same way.
#pragma once

#include <QString>
#include <QValidator>

class QLineEdit;

namespace textcap {

// The number of characters (code points) of text, as a text field counts them.
int CharacterCount(const QString& text);

// The longest start of text that holds at most `count` characters and ends between two characters
// as the user sees them (a surrogate pair, or an emoji with its modifiers, is never cut apart).
QString LeftCharacters(const QString& text, int count);

// Refuses what would make a box hold more than `count` characters: an insertion that does not fit
// is cut at its end, as a box's maximum length does, but by whole characters.
class CharacterCap : public QValidator {
public:
    CharacterCap(int count, QObject* parent) : QValidator(parent), count_(count) {}
    State validate(QString& input, int& pos) const override;
    int Count() const { return count_; }
    void SetCount(int count) { count_ = count; }

private:
    int count_;
};

// Gives a line edit the character cap (and a unit length large enough never to cut first). Called
// again on the same box it changes the cap in place.
void CapLineEdit(QLineEdit* edit, int count);

}  // namespace textcap
