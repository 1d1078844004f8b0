#!/usr/bin/env bash
# Installs what is missing, builds everything with compiler warnings as errors
# and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh -DQV_WERROR=ON
BUILD_DIR=${QV_BUILD_DIR:-build}
cd "$BUILD_DIR"
# Two CTest slots per core: a test that mostly waits takes one, the others two
# (tests/schedule/).
ctest --output-on-failure --parallel "$(( 2 * ${QV_JOBS:-$(nproc)} ))" "$@"
