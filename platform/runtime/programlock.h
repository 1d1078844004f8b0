#pragma once
// A lock file held as long as the program that took it runs.
//
// QLockFile with no stale time takes over a file whose program is gone only
// when the file names that program. A program killed between making the file
// and writing its name into it leaves an empty file, which QLockFile would
// never take again: every later program would wait for a holder that does
// not exist. Such a file is taken as left over once it has stayed without a
// name for a second (a running program writes the name right after making the
// file) and is removed.
#include <QLockFile>

// Takes lock within timeoutMs (0: one attempt, and up to the second a file
// without a name needs to count as left over). False when another running
// program holds it (lock.error() is then LockFailedError) or the file cannot
// be made.
bool TryLockWhileProgramRuns(QLockFile &lock, int timeoutMs);
