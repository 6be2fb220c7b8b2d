#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: first built with AddressSanitizer and
# UndefinedBehaviorSanitizer, then in the normal build (whose CTest summary closes the output).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
jobs=$(nproc)
./scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1" -DTAV_SANITIZE=ON -DTAV_BUILD_BENCHMARKS=OFF
ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"
./scripts/build.sh build
ctest --test-dir build --output-on-failure -j "$jobs"
