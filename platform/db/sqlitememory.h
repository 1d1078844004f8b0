#pragma once
// How SQLite takes its memory in this program, set once before SQLite starts
// up (before the first connection; opening a database of table files does
// so, right before it installs the close guard). Later calls do nothing; so
// does a call after something else started SQLite (its settings stay then).
//
// The page cache of a connection takes each page from the heap when it is
// first read, instead of a block for its first twenty pages at once: SQLite
// writes a header into every slot of such a block when it makes it, so each
// attached file and each temporary table of a statement touched about 90 KB
// of new memory, most of it never read into. A start opens a dozen of them.
void configureSqliteMemory();

// Whether the page caches take their pages one at a time (the setting above
// is in force; false when SQLite was started before it).
bool sqlitePagesOnDemand();
