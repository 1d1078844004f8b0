#!/usr/bin/env bash
# Configures (once) and builds Quarvo into ./build with Ninja and ccache.
#
#   scripts/build.sh [CMAKE_OPTIONS...] [-- TARGETS...]
#   scripts/build.sh --program
#
# Options (for example -DQV_WERROR=ON) are applied to the build folder, also to
# one configured before; without targets everything is built. --program builds
# the program and what it installs only (the run command, the package); a new
# build folder is then configured without tests and benchmarks, whose packages
# only the test command installs, and one configured before stays as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${QV_BUILD_DIR:-build}
if [ "${1:-}" = "--program" ]; then
  set -- -- quarvo
  if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    set -- -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF "$@"
  fi
fi
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR=$PWD
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
options=()
targets=()
while [ $# -gt 0 ]; do
  if [ "$1" = "--" ]; then
    shift
    targets=(--target "$@")
    break
  fi
  options+=("$1")
  shift
done
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release "${options[@]}"
elif [ ${#options[@]} -gt 0 ]; then
  cmake -S . -B "$BUILD_DIR" "${options[@]}"
fi
cmake --build "$BUILD_DIR" --parallel "${QV_JOBS:-$(nproc)}" "${targets[@]}"
