#!/bin/sh
# Compiler launcher of the compile checks (bench/CMakeLists.txt): runs the
# compile command with -fsyntax-only, so that the compiler parses the file,
# instantiates its templates and reports every error and warning of its
# front end without generating code, and then leaves an empty file where the
# object file would be, which tells the build that the check has passed.
set -e
out=
prev=
for arg in "$@"; do
  if [ "$prev" = "-o" ]; then
    out=$arg
  fi
  prev=$arg
done
"$@" -fsyntax-only
if [ -n "$out" ]; then
  : > "$out"
fi
