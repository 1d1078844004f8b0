#!/usr/bin/env bash
# Measures the wall and CPU time of every test in one run of all tests, as the
# test command runs them, and writes the tests of at least two seconds to
# tests/schedule/tests.txt (how CTest schedules them). Run it after a build,
# on the cores of a small machine, for example
#
#   taskset -c 0,1 bash scripts/testtimes.sh
#
# With CTest options (-R regex) only those tests run, and their times are
# shown instead of written.
# Each test program runs under /usr/bin/time (the CTest files of the build
# folder are rewritten for the run and written anew by CMake afterwards).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
BUILD_DIR=${QV_BUILD_DIR:-build}
times=$(mktemp)
trap 'rm -f "$times"; cmake "$root/$BUILD_DIR" >/dev/null' EXIT
find "$BUILD_DIR" -name CTestTestfile.cmake -print0 | xargs -0 sed -i -E \
  "s@^add_test\\(\\[=\\[([^]]+)\\]=\\] @add_test([=[\\1]=] \"/usr/bin/time\" \"-f\" \"\\1 %e %U %S\" \"-a\" \"-o\" \"$times\" @"
(cd "$BUILD_DIR" && ctest --parallel "$(( 2 * ${QV_JOBS:-$(nproc)} ))" "$@") || true
table() {
  # A test that ended before the fuzz build shared the cores with its
  # compilers: its CPU time says little about how much it waits.
  fuzz=$(grep -n '^qv_fuzz_build ' "$times" | cut -d: -f1 || true)
  awk -v fuzz="${fuzz:-0}" '$1 ~ /^[a-z]/ && $2 >= 2 {
    cpu = $3 + $4
    if (NR < fuzz && cpu < $2) cpu = $2
    printf "%s %d %d\n", $1, $2 + 0.5, cpu + 0.5
  }' "$times" | sort
}
if [ $# -gt 0 ]; then
  table   # some tests only: shown, the schedule stays as it is
  exit 0
fi
{ sed -n '1,/^$/p' tests/schedule/tests.txt; table; } > tests/schedule/tests.txt.new
mv tests/schedule/tests.txt.new tests/schedule/tests.txt
echo "tests/schedule/tests.txt: $(grep -c '^[a-z]' tests/schedule/tests.txt) tests"
