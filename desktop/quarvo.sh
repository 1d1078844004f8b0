#!/bin/sh
# Installed as <prefix>/bin/quarvo: starts the program (<prefix>/lib/quarvo/quarvo)
# with what it wants in its environment from the first instruction of its
# process on, which glibc reads only when a process begins: the heap marked
# for transparent huge pages where the system gives them on request, and
# grown 16 MB at a time, so that the first megabytes a start writes come in
# a few page faults rather than one per 4 KB. Tunables the caller
# gives come after it, so that the caller's own choice holds.
GLIBC_TUNABLES="glibc.malloc.hugetlb=1:glibc.malloc.top_pad=16777216${GLIBC_TUNABLES:+:$GLIBC_TUNABLES}"
export GLIBC_TUNABLES
bin=$(dirname "$(readlink -f "$0")")
exec "$bin/../lib/quarvo/quarvo" "$@"
