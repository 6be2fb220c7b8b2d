// Character filters of text boxes (the KeyPress rules of the dialogs) and select-all on focus.
#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

class KeyFilter : public QObject {
    Q_OBJECT
public:
    // allowed: the printable characters that pass; Enter, Backspace, line feed and the editing keys
    // always pass; any other character is refused with a beep. An empty `allowed` with passAll lets
    // every key through.
    KeyFilter(QLineEdit* box, const QString& allowed, bool passAll = false);
    // Whether a typed character passes the filter.
    bool Passes(const QString& typed) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString allowed_;
    bool passAll_;
};

// Selects the box's whole text whenever it gets the focus.
void SelectAllOnFocus(QLineEdit* box);
