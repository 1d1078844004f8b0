// What the files of the word writer (ftiwriter.cpp, ftiwriterbuild.cpp)
// share besides the class itself.
#pragma once

#include "platform/db/dberrors.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QStringList>

namespace ftiwriterparts {

// Another writer holding the word table for longer than the lock wait is no
// reason to give a word up: rethrows the error being handled when it is a
// lock, so that the words are written again with their batch.
void throwIfLocked(const EDatabaseError &e);

inline double seconds(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

// Many values as one JSON text bound to a single parameter and read back by
// json_each on the embedded engine, as UTF-8 bytes.
QByteArray jsonArray(const QStringList &words);
// {"word":number,...}: json_each gives each word as the key of its number.
QByteArray jsonWordObject(const QStringList &words, const QList<int> &numbers);

} // namespace ftiwriterparts
