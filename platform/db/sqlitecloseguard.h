#pragma once
// The locks of a program's SQLite connections are POSIX record locks, held by
// the process on the file, not by a descriptor: closing any descriptor of a
// table file drops all of them. SQLite keeps a closing connection's descriptor
// open while another connection of the process holds a lock on the file, but
// it looks at that before it closes the descriptor, not under the same mutex
// its lock calls take: a connection of another thread that takes the first
// lock on the file in between (a few instructions, hit under load) loses it at
// once while it believes it holds it. Another program then writes the file
// under its reader, or takes its journal for a crashed one and rolls it back
// under its writer; both damage the file.
//
// The guard is a file layer between SQLite and its own Unix layer, made the
// default: the close of a file waits for lock calls under way, and a lock call
// waits for a close under way. Installed once, before the first connection
// (opening a database of table files does so, before its first connection
// and the looks whether a file is a table file); later calls do nothing.
void installSqliteCloseGuard();

// The name the layer is registered under ("unix" with the guard).
const char *sqliteCloseGuardName();
