#!/bin/sh
# Installed as <prefix>/bin/quarvo: starts the program (<prefix>/lib/quarvo/quarvo)
# with what it wants in its environment from the first instruction of its
# process on, which glibc reads only when a process begins: the heap marked
# for transparent huge pages where the system gives them on request (fewer
# page faults while a start writes its first megabytes). Tunables the caller
# gives come after it, so that the caller's own choice holds.
GLIBC_TUNABLES="glibc.malloc.hugetlb=1${GLIBC_TUNABLES:+:$GLIBC_TUNABLES}"
export GLIBC_TUNABLES
bin=$(dirname "$(readlink -f "$0")")
exec "$bin/../lib/quarvo/quarvo" "$@"
