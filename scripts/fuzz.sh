#!/usr/bin/env bash
# Builds the libFuzzer targets of the HTML viewer (GIF decoder, BMP and JPEG
# loaders, HTML tokenizer, parser and layout) with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/, then runs them.
#
#   scripts/fuzz.sh --quick      replay the seed corpus, then fuzz each target for
#                                about 20 seconds (the test command runs this)
#   scripts/fuzz.sh [SECONDS]    fuzz each target for SECONDS (default 900)
#   scripts/fuzz.sh --target gif [SECONDS]   only one target
#
# Seed corpora: htmlview/fuzz/corpus/<target>/ (never written by a run; new inputs
# go to build-fuzz/corpus-<target>/). A crash leaves its input as
# build-fuzz/crash-<target>-*; turn every one into a unit test case.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${QV_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=900
quick=0
targets=(gif bmp jpeg tokenizer layout)
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) quick=1; seconds=${QV_FUZZ_QUICK_SECONDS:-20} ;;
    --target) shift; targets=("$1") ;;
    *) seconds=$1 ;;
  esac
  shift
done

launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=$root
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
if [ ! -f "$build/build.ninja" ]; then
  cmake -S htmlview/fuzz -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    "${launcher[@]}" >/dev/null
fi
cmake --build "$build" --parallel "${QV_JOBS:-3}"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/htmlview/fuzz/lsan.supp}
for t in "${targets[@]}"; do
  seeds=$root/htmlview/fuzz/corpus/$t
  work=$build/corpus-$t
  mkdir -p "$work"
  echo "== fuzz_$t: replaying $(ls "$seeds" | wc -l) seed inputs"
  "$build/fuzz_$t" -runs=0 -rss_limit_mb=2048 -timeout=20 "$seeds" 2>&1 | tail -n 3
  echo "== fuzz_$t: fuzzing for $seconds s"
  "$build/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=20 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/crash-$t-" "$work" "$seeds" 2>&1 | tail -n 12
done
echo "fuzzing finished without findings"
