#!/usr/bin/env bash
# Installs what is missing, builds the program (only what it needs: no tests or
# benchmarks) and starts it. Without arguments it
# opens (and on the first start creates) the embedded default databases in the
# user's data folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh -- quarvo
exec "${QV_BUILD_DIR:-build}/app/quarvo" "$@"
