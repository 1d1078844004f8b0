#!/usr/bin/env bash
# Installs what is missing (the program's packages and the tests'), builds
# everything with compiler warnings as errors and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --tests
# Tests and benchmarks on, also in a build folder the run command configured.
bash scripts/build.sh -DQV_WERROR=ON -DQV_BUILD_TESTS=ON -DQV_BUILD_BENCH=ON
BUILD_DIR=${QV_BUILD_DIR:-build}
cd "$BUILD_DIR"
# Two CTest slots per core: a test that mostly waits takes one, the others two
# (tests/schedule/).
ctest --output-on-failure --parallel "$(( 2 * ${QV_JOBS:-$(nproc)} ))" "$@"
