#pragma once
// UTF-16 text as the databases and the file system take it: whole characters
// only. A character beyond U+FFFF is two UTF-16 units (a surrogate pair); a
// cut between the two, or a lone half from elsewhere, is no character at all,
// and each store turns it into something else (the file system into U+FFFD,
// a database into another character made of it and its neighbour).
#include <QString>

// The text with every lone surrogate replaced by U+FFFD; valid text is
// returned as it is (no copy).
QString ValidUtf16(const QString &text);

// The number of characters (code points) of the text; a lone surrogate counts
// as one.
qsizetype CodePointCount(QStringView text);

// The first count characters (code points) of the text: a surrogate pair is
// kept whole or left out whole.
QString LeftCodePoints(const QString &text, qsizetype count);
