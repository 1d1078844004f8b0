#pragma once
// A folder's entries whose names hold a text, listed without a pattern.
#include <QDir>
#include <QString>
#include <QStringList>
#include <QStringView>

// The names of the folder's entries the filters admit whose name holds the
// text (only at its end with atEnd), compared without regard to case, in the
// order QDir gives by name without regard to case: what
// QDir(folder).entryList({"*text*"}, filters) gives ({"*text"} with atEnd),
// without the pattern QDir's name filters make and compile at each listing,
// which costs more than reading a small folder. An empty folder name gives
// none.
QStringList FileNamesWith(const QString &folder, QDir::Filters filters, QStringView text, bool atEnd);
