// A benchmark's simulator started and logged in to in one step. Header only; the benchmark's CMake
// file defines TAV_DEVSIM_PATH (see SimulatorProcess.h).
#pragma once

#include "tools/benchsupport/LinkSettings.h"
#include "tools/benchsupport/SimulatorProcess.h"

// Starts the simulator on `system` and logs in to it; on failure the benchmark is skipped with the
// reason and false is returned.
inline bool StartAndConnect(benchmark::State& state, SimulatorProcess& sim, const QJsonObject& system, QLabel& label) {
    if (!sim.Start(system)) {
        state.SkipWithError("the simulator did not start");
        return false;
    }
    return ConnectToSimulator(state, sim.port, label);
}
