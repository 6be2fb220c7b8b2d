// The run's link on the program's device link: every exchange through SendCommand, the pauses
// through the link's event-processing wait. Once the run is cancelled nothing more is sent.
#pragma once

#include "transfer/RunLink.h"

#include <functional>

namespace transfer {

class LinkAdapter : public RunLink {
public:
    explicit LinkAdapter(std::function<bool()> cancelled = {}) : cancelled_(std::move(cancelled)) {}
    QString Send(const QString& command, const QString& marker, Timeout timeout) override;
    bool LastState() const override;
    bool Dropped() const override;
    void Pause(int ms) override;
    bool Cancelled() const override { return cancelled_ && cancelled_(); }

private:
    std::function<bool()> cancelled_;
};

}  // namespace transfer
