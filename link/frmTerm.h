// The terminal: a plain terminal on the device link. Typed keys go to the device (on telnet a line
// at a time), whatever the device sends is shown as plain text. While open it owns the link: the
// other senders get no reply, and the polling timers of the active online view are paused.
#pragma once

#include "platform/forms.h"

#include <QString>
#include <optional>
#include <utility>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSerialPort;
class QTimer;

// What the terminal's text becomes when data arrives: the text is cut by its first 4096 characters
// once it reaches 16384; a BS at the start of the data rubs out the text's last character, a BS
// inside it the character before it; LF is dropped and every CR gets an LF after it.
QString TerminalShowData(const QString& text, QString data);

// The text of a serial-port event and whether it is an error (a box) or a status (the label).
QString PortEventText(int code, bool& isError);

class frmTerm : public forms::Form {
    Q_OBJECT
public:
    frmTerm();

    void Form_Load() override;
    void Form_Activate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;

    void cmdDone_Click();
    // Appends received data to the terminal's text.
    void ShowData(const QString& data);
    // A key typed into Term (its text: "\r" for Enter, "\b" for Backspace).
    void TypeKey(const QString& key);
    // A serial-port event by code (see PortEventText).
    void MSComm1_OnComm(int code);

    QString Text() const { return text_; }

    QFrame* lblStatus;
    QPushButton* cmdDone;
    QLabel* Label1;
    QFrame* pnlTerm;
    QPlainTextEdit* Term;
    QSerialPort* MSComm1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void TakeLinkOver();
    void PauseOnlineView();
    // The closing steps; false when the user chose Abort (the terminal stays open).
    bool CloseSteps();
    void Render();
    void PollModemLines();
    // Says that a typed line could not go out, naming the whole line as the device would read it
    // (each line is an action of the user's, told once).
    static void TellLineFailure(const QString& typed, int number, const QString& why);

    QString mTelnetLine;
    QString serialLine_;  // the keys typed on the serial port since the last line end, for the message
    std::optional<std::pair<int, QString>> serialFailure_;  // the first key of the line that failed: number, why
    QString text_;
    QTimer* modemPoll_ = nullptr;
    int lastPinout_ = -1;
};
