// The device's command interpreter: one received line in, the reply out as a plan of timed chunks
// (faults decide the timing). No I/O here, so tests and the transports share it.
#pragma once

#include "tools/devsim/State.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace devsim {

// What the transport does with one command: send each chunk delayMs after the previous one
// (the first after the command arrived), then drop the link when drop is set. A held plan waits,
// and the replies queued behind it with it, until the control channel releases it.
struct Plan {
    struct Chunk {
        QByteArray data;
        int delayMs = 0;
    };
    QList<Chunk> chunks;
    bool drop = false;
    bool held = false;
    QByteArray Text() const;  // all chunks joined
};

class Device {
public:
    State state;

    // The reply to one command line (without its CR), faults applied.
    Plan Respond(const QByteArray& line);
    // The reply lines alone (no faults, no timing), each without its CR LF.
    QStringList Execute(const QString& line);

    bool ProgrammingMode() const { return state.programming; }
    // Takes one use of a connection fault (no_login_prompt); true when one applies.
    bool TakeConnectionFault(const QString& kind);

private:
    QStringList Dispatch(const QString& line);
    QStringList MemoryRead(const QString& arg);
    QStringList SRecordLine(const QString& line);
    QStringList UnitCommand(const QString& word, const QStringList& args);
    QStringList AccessoryCommand(const QString& word, const QStringList& args);
    QStringList PanelCommand(const QStringList& args);
    QStringList SceneCommand(const QString& rest);
    QStringList Clock(const QString& tag) const;
    QStringList SetClock(const QStringList& args);
    int RunningSchedule() const;

    // Set by the content faults for the command being answered.
    bool oldNoPrs_ = false;
    bool forceControllersUnsupported_ = false;
    QString forceVersion_;
};

}  // namespace devsim
