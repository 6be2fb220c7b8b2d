#!/usr/bin/env bash
# Configures and builds into a build folder: build.sh [build-dir] [extra cmake options...]
# The default is an optimised build without debug information (it builds markedly faster);
# pass -DCMAKE_BUILD_TYPE=RelWithDebInfo for a debuggable one.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}; shift || true
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" "$@" >/dev/null
cmake --build "$dir" -j "${JOBS:-$(nproc)}"
