/*
 * Carries the run's exchanges and pauses over the program's one device link, asking for
 * cancellation before each.
 */
#include "transfer/LinkAdapter.h"

#include "link/SerialComm.h"

namespace transfer {

// A null string comes back unsent once cancelled; timeouts other than the two named here pass -1
// seconds.
QString LinkAdapter::Send(const QString& command, const QString& marker, Timeout timeout) {
    if (Cancelled()) return QString();
    float seconds = -1.0f;
    if (timeout == Timeout::ProgramUnit) seconds = gProgramUnitTimeout;
    if (timeout == Timeout::PanelLink) seconds = gPanelLinkTimeout;
    return SendCommand(command, 0, marker, seconds);
}

bool LinkAdapter::LastState() const { return gLinkLastState != 0; }
bool LinkAdapter::Dropped() const { return gLinkDropped != 0; }

void LinkAdapter::Pause(int ms) {
    if (Cancelled() || Dropped()) return;
    Link::Instance().WaitFor(ms, [this] { return Cancelled(); });
}

}  // namespace transfer
