#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: first built with AddressSanitizer and
# UndefinedBehaviorSanitizer, then in the normal build (whose CTest summary closes the output).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
jobs=$(nproc)
./scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DTAV_SANITIZE=ON -DTAV_BUILD_BENCHMARKS=OFF
ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"
./scripts/build.sh build
ctest --test-dir build --output-on-failure -j "$jobs"
