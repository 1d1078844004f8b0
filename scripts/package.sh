#!/usr/bin/env bash
# Builds Quarvo's Debian package: installs what building the program needs and
# is missing, builds the program (no tests or benchmarks) and packs what
# `cmake --install` installs (cmake/QuarvoInstall.cmake) with CPack into
# build/quarvo_<version>_<architecture>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh --program
cd "${QV_BUILD_DIR:-build}"
cpack -G DEB
