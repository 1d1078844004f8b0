#!/usr/bin/env bash
# Installs what the program needs and is missing (not the tests' packages),
# builds the program (only what it needs: no tests or benchmarks) and starts
# it: the main window opens on the embedded default databases of the user's
# data folder (created with sample documents on the first start) unless
# arguments name other databases.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh --program
# The heap on transparent huge pages where the system offers them on request,
# grown 16 MB at a time: fewer page faults while the start writes its first
# megabytes (as the installed launcher does).
export GLIBC_TUNABLES="glibc.malloc.hugetlb=1:glibc.malloc.top_pad=16777216${GLIBC_TUNABLES:+:$GLIBC_TUNABLES}"
exec "${QV_BUILD_DIR:-build}/app/quarvo" "$@"
