// A run of device exchanges that a window drives and its user may cancel (the transfer, the
// read-back). While one is in progress:
//  - the user's input reaches only the run's window and the prompts it shows; the rest of the
//    program waits as behind a modal window, so nothing else starts in between exchanges;
//  - that input is let through before every exchange (SendCommand does it), since the link's own
//    waits hold it back until the exchange in hand is over; the link stays busy meanwhile, so no
//    other sender (a timer) gets an exchange in between;
//  - once the run is cancelled, the exchange in hand is the last one: the link lets out nothing but
//    ":epm", and that only while programming mode is on, and every loop over the device stops at its
//    next exchange (LinkStopped);
//  - it is one action of the user's: a port failure is told once for it (LinkAction).
#pragma once

#include "link/SerialComm.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class LinkRun {
public:
    // kind: the action the run is; window: the run's window (its Cancel button); cancelled: whether
    // the user cancelled the run.
    LinkRun(UserAction kind, QWidget* window, std::function<bool()> cancelled);
    ~LinkRun();
    LinkRun(const LinkRun&) = delete;
    LinkRun& operator=(const LinkRun&) = delete;

    // The run in progress, or null.
    static LinkRun* Current();

    // The user cancelled the run, or its window was unloaded under it (a drop takes the window down
    // while the run waits in an exchange): either way no command but ":epm" goes out after it.
    bool Cancelled() const;
    // Lets the user's pending input through (a Cancel click among it); never nested.
    void BeforeExchange();

private:
    class InputGate;
    LinkAction action_;
    std::unique_ptr<InputGate> gate_;
    std::function<bool()> cancelled_;
    QPointer<QWidget> window_;
    bool hadWindow_ = false;
    LinkRun* outer_ = nullptr;
    bool inBefore_ = false;
};

// The run in progress was cancelled.
bool LinkCancelled();
// The link dropped, the run in progress was cancelled, or the action in progress met a port that
// failed (told once; every exchange after it would fail the same way): a loop over the device
// stops here.
bool LinkStopped();
// Whether the link may send this command now: after a cancel only ":epm", and only while
// programming mode is on.
bool LinkRunAllows(const QString& command);

// Programming mode as the link last left it: on once ":spm" went out and was not refused, off once
// ":epm" went out. SendCommand notes every exchange here.
bool ProgrammingModeOn();
void NoteProgrammingMode(const QString& command, const QString& reply);
