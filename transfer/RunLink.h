// What the transfer run needs of the device link, as one small interface: the run and its
// programming steps talk to the device only through it, so tests drive them with a recording fake
// and the program with the device link (LinkAdapter.h).
#pragma once

#include "link/Protocol.h"

#include <QString>

namespace transfer {

// Reply time-outs by kind; the link turns each into seconds from CommunicationDelay.
enum class Timeout { Default, ProgramUnit, PanelLink };

class RunLink {
public:
    virtual ~RunLink() = default;
    // One exchange: the command (CR LF added by the link), the reply marker ("" = "OK"), the
    // time-out kind; the reply text, "" when none came or the link is busy or dropped.
    virtual QString Send(const QString& command, const QString& marker = QString(), Timeout timeout = Timeout::Default) = 0;
    // The last exchange brought a reply that was not only blanks.
    virtual bool LastState() const = 0;
    // The link has been declared dropped.
    virtual bool Dropped() const = 0;
    // A pause of `ms` milliseconds that keeps the event loop running (the panel pause).
    virtual void Pause(int ms) = 0;
    // The user cancelled the run: the link sends nothing more and the steps stop without messages.
    virtual bool Cancelled() const { return false; }
    // The run is to stop: cancelled, or the link dropped (the link has told the drop). Either way
    // nothing more reaches the device, so the steps stop without a message of their own: a refused
    // or empty reply after it says nothing about the device.
    bool Stopped() const { return Cancelled() || Dropped(); }
};

// A programming reply counts as accepted when it holds "1 OK" anywhere.
inline bool Accepted(const QString& reply) { return reply.contains(QLatin1String("1 OK")); }

}  // namespace transfer
