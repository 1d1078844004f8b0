#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in one build folder, build-fuzz/ (the CMake project
# cmake/fuzz/: each instrumented layer compiled once for all targets, each
# project's targets in build-fuzz/<project>/), then runs them.
#
#   project    folder                targets
#   htmlview   htmlview/fuzz         gif bmp jpeg tokenizer layout
#   platform   platform/fuzz         ini formtext filter btreepage superjournal
#                                    desktopfiles urilist inotifyrecords mimeicons
#                                    fontfamilies fileclaim
#   mask       treelist/editors/fuzz mask
#   dbgrid     dbgrid/fuzz           criteria
#   nodefile   treelist/tree/fuzz    nodefile
#   mainwindow mainwindow/common/fuzz       layoutfile
#   foundation foundation/fuzz       accessfile fieldfile choicelist placeholders rtf
#                                    commandline reservedwords sqlmenu sqlfile
#   capture    capture/fuzz          msg filetext stopwords droplinks filepattern
#                                    drawinglist fieldmappings
#   mail       capture/dialogs/mail/fuzz     mail mailheader
#   cad        capture/dialogs/cad/fuzz      titleblock routeindex routemessage
#   scan       capture/dialogs/scan/fuzz     dib
#
#   scripts/fuzz.sh --quick      replay the seed corpora, then fuzz each target for
#                                about 5 seconds (the test command runs this)
#   scripts/fuzz.sh [SECONDS]    fuzz each target for SECONDS (default 900)
#   scripts/fuzz.sh --project platform [--quick|SECONDS]   only one project
#   scripts/fuzz.sh --target filter [SECONDS]               only one target
#   scripts/fuzz.sh --build-only [--project p|--target t]   build, do not run
#   scripts/fuzz.sh --no-build --project p --quick          run what is built
#
# Only the targets to be run are built, with QV_JOBS (default 3) jobs. The
# tests build every target once (--build-only) and then run each project
# without building (--no-build), so no two builds share the folder at a time.
#
# Seed corpora: <folder>/corpus/<target>/ (never written by a run; new inputs go
# to build-fuzz/<project>/corpus-<target>/). A crash leaves its input as
# build-fuzz/<project>/crash-<target>-*; turn every one into a unit test case.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
base=${QV_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=900
declare -A folder=([htmlview]=htmlview/fuzz [platform]=platform/fuzz [mask]=treelist/editors/fuzz
                   [dbgrid]=dbgrid/fuzz [nodefile]=treelist/tree/fuzz [mainwindow]=mainwindow/common/fuzz)
folder[foundation]=foundation/fuzz
folder[capture]=capture/fuzz
folder[cad]=capture/dialogs/cad/fuzz
folder[scan]=capture/dialogs/scan/fuzz
folder[mail]=capture/dialogs/mail/fuzz
declare -A project_of=([gif]=htmlview [bmp]=htmlview [jpeg]=htmlview [tokenizer]=htmlview [layout]=htmlview
                       [ini]=platform [formtext]=platform [filter]=platform [btreepage]=platform [superjournal]=platform [mask]=mask [criteria]=dbgrid
                       [nodefile]=nodefile [layoutfile]=mainwindow)
project_of+=([accessfile]=foundation [fieldfile]=foundation [choicelist]=foundation [placeholders]=foundation [rtf]=foundation)
project_of+=([commandline]=foundation [reservedwords]=foundation)
all_targets=(gif bmp jpeg tokenizer layout ini formtext filter mask criteria nodefile layoutfile)
all_targets+=(accessfile fieldfile choicelist placeholders btreepage superjournal)
project_of+=([msg]=capture [filetext]=capture [stopwords]=capture [droplinks]=capture [filepattern]=capture
             [drawinglist]=capture [fieldmappings]=capture [mail]=mail [mailheader]=mail)
all_targets+=(commandline rtf reservedwords)
all_targets+=(msg filetext stopwords droplinks filepattern drawinglist fieldmappings mail mailheader)
project_of+=([desktopfiles]=platform [urilist]=platform [inotifyrecords]=platform [mimeicons]=platform [fileclaim]=platform)
all_targets+=(desktopfiles urilist inotifyrecords mimeicons fileclaim)
project_of+=([fontfamilies]=platform)
all_targets+=(fontfamilies)
project_of+=([dib]=scan)
all_targets+=(dib)
project_of+=([sqlmenu]=foundation [sqlfile]=foundation)
all_targets+=(sqlmenu sqlfile)
project_of+=([titleblock]=cad [routeindex]=cad [routemessage]=cad)
all_targets+=(titleblock routeindex routemessage)
targets=("${all_targets[@]}")
build_step=1
run_step=1
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) seconds=${QV_FUZZ_QUICK_SECONDS:-5} ;;
    --build-only) run_step= ;;
    --no-build) build_step= ;;
    --target) shift; targets=("$1") ;;
    --project)
      shift
      wanted=$1
      targets=()
      for t in "${all_targets[@]}"; do
        [ "${project_of[$t]}" = "$wanted" ] && targets+=("$t")
      done ;;
    *) seconds=$1 ;;
  esac
  shift
done
for t in "${targets[@]}"; do
  if [ -z "${project_of[$t]:-}" ]; then
    echo "unknown fuzz target: $t" >&2
    exit 2
  fi
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets in project $wanted" >&2
  exit 2
fi

if [ -n "$build_step" ]; then
  launcher=()
  if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR=$root
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  if [ ! -f "$base/build.ninja" ]; then
    cmake -S cmake/fuzz -B "$base" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      "${launcher[@]}" >/dev/null
  fi
  cmake --build "$base" --parallel "${QV_JOBS:-3}" --target "${targets[@]/#/fuzz_}"
fi
[ -n "$run_step" ] || exit 0

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Fontconfig keeps one-time allocations for the life of the process.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/htmlview/fuzz/lsan.supp}
for t in "${targets[@]}"; do
  p=${project_of[$t]}
  build=$base/$p
  if [ ! -x "$build/fuzz_$t" ]; then
    echo "fuzz_$t is not built: run scripts/fuzz.sh --build-only first" >&2
    exit 1
  fi
  seeds=$root/${folder[$p]}/corpus/$t
  work=$build/corpus-$t
  mkdir -p "$work"
  echo "== fuzz_$t: replaying $(ls "$seeds" | wc -l) seed inputs"
  "$build/fuzz_$t" -runs=0 -rss_limit_mb=2048 -timeout=20 "$seeds" 2>&1 | tail -n 3
  echo "== fuzz_$t: fuzzing for $seconds s"
  "$build/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=20 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/crash-$t-" "$work" "$seeds" 2>&1 | tail -n 12
done
echo "fuzzing finished without findings"
