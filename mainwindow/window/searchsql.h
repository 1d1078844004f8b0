#pragma once
// The lines the main window runs in the document query and how it tells a
// statement that gives rows. The WHERE line of a typed search is the data
// module's (foundation/dmodul/docsearch.h).
#include <QString>
#include <QStringList>

// The lines of a document query: "SELECT *", "FROM DOCUMENT", then where and
// order when they are not empty.
QStringList DocumentQueryLines(const QString &where, const QString &order = QString());

// Whether a statement gives rows, by its first keyword (SELECT or WITH, after
// comments and opening brackets): a DELETE or UPDATE that holds a SELECT in
// its condition is run, not opened.
bool IsRowReturningSql(const QString &sql);
