#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program from its folder (build/app).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh build
exec build/app/tavinor
