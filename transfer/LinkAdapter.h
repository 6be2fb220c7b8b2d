// The run's link on the program's device link: every exchange through SendCommand, the pauses
// through the link's event-processing wait. Once the run is cancelled nothing more is sent.
#pragma once

#include "transfer/RunLink.h"

#include <functional>

namespace transfer {

class LinkAdapter : public RunLink {
public:
    // beforeExchange: run before every exchange (the compile window lets pending input through
    // there, since the link's own waits hold user input back until the exchange is over).
    explicit LinkAdapter(std::function<bool()> cancelled = {}, std::function<void()> beforeExchange = {})
        : cancelled_(std::move(cancelled)), beforeExchange_(std::move(beforeExchange)) {}
    QString Send(const QString& command, const QString& marker, Timeout timeout) override;
    bool LastState() const override;
    bool Dropped() const override;
    void Pause(int ms) override;
    bool Cancelled() const override { return cancelled_ && cancelled_(); }

private:
    std::function<bool()> cancelled_;
    std::function<void()> beforeExchange_;
};

}  // namespace transfer
