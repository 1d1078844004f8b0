#pragma once
// SQLite's super-journals ("DOCUMENT.DB-mj1A2B3C9D4"): a commit over several
// table files writes one beside its main file and names it at the end of the
// journal of every file it writes; the commit is done when it is removed. A
// program killed at the wrong moment leaves one behind that no journal names
// any more (SQLite itself only removes one after rolling back the journals
// that name it), and such files pile up over the kills.
#include <QStringList>

// The super-journals lying in the folder (file names).
QStringList superJournalsIn(const QString &folder);

// The super-journal file names that the journals of the folder's table files
// name (a journal without one, or with a damaged end, names none).
QStringList superJournalsNamed(const QString &folder);

// Removes the folder's super-journals no journal names; returns how many.
// Only while the caller holds a write lock on every table file of the folder
// (BEGIN IMMEDIATE on a connection that has them all attached, which first
// rolls back every hot journal): then no commit is under way that has made
// its super-journal and not named it yet, and every one not named is stale.
int removeUnnamedSuperJournals(const QString &folder);
