#!/usr/bin/env bash
# Installs what is missing, builds everything with compiler warnings as errors
# and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh -DQV_WERROR=ON
BUILD_DIR=${QV_BUILD_DIR:-build}
cd "$BUILD_DIR"
ctest --output-on-failure --parallel "${QV_JOBS:-$(nproc)}" "$@"
