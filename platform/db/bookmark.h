#pragma once
// Bookmarks: a row's identity (rowid, primary key or database key) together
// with the values the rows are ordered by, encoded as text. Comparing two
// bookmarks gives the order of their rows; a bookmark stays valid across
// scrolling and refreshing for as long as its row exists.
#include "platform/runtime/variant.h"
#include <QList>
#include <QString>

using TBookmark = QString;

// Text form of a tuple of values; Decode(Encode(t)) == t for every tuple of
// Null, numbers, dates, strings and bytes.
QString EncodeKeyTuple(const QList<Variant> &values);
QList<Variant> DecodeKeyTuple(const QString &text);   // raises EDatabaseError on garbage

// A bookmark of a row: its order values and its identity.
TBookmark MakeBookmark(const QList<Variant> &orderValues, const QString &identity);
// Splits a bookmark; false for text that is no bookmark.
bool SplitBookmark(const TBookmark &bookmark, QList<Variant> &orderValues, QString &identity);
// The number of a bookmark whose identity is one whole number (a rowid),
// without decoding its order values; false for any other bookmark.
bool BookmarkIdentityNumber(const TBookmark &bookmark, qint64 &number);

// Orders two tuples as the database orders rows: element by element, Null
// before every value, descending elements reversed.
int CompareKeyTuples(const QList<Variant> &a, const QList<Variant> &b, const QList<bool> &descending);
