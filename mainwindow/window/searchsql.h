#pragma once
// The SQL of the search panel: the condition of one field for one input, the
// project condition and the finishing of a WHERE line. Every text a user typed
// reaches the SQL as a quoted string literal (QuoteSqlValue) or, for number
// fields, only after it was checked to be a plain number.
#include "platform/db/fieldtypes.h"
#include <QDate>
#include <QString>

// The condition of fieldName (of dataType) for input, ending in " AND ";
// empty for an empty input. A leading "!" negates it; "<<LEER>>" (any case)
// asks for the empty text. Text fields compare UPPER(field) with the input in
// capitals as its beginning (without UPPER for NUMBER while noUppercase);
// memo fields compare UPPER(field) anywhere. A number field whose input is no
// number gives "" and the German message in error.
QString FieldSearchTerm(const QString &fieldName, TFieldType dataType, const QString &input, bool noUppercase,
                        QString *error = nullptr);

// The project condition (without " AND "): "Project LIKE '<path>%'" for a
// path; without one "Project = ''" when projects are preselected and all
// projects are not allowed, else nothing.
QString ProjectFilter(const QString &projectPath, bool prjPreselect, bool allowAllProjects);

// A ticked date picker: "<field> >= '<date in the short date form>' AND ".
QString DateSearchTerm(const QString &fieldName, const QDate &date);

// Drops a trailing " AND ", then a trailing "WHERE ": an empty search gives "".
QString FinishSearchWhere(QString where);

// The lines of a document query: "SELECT *", "FROM DOCUMENT", then where and
// order when they are not empty.
QStringList DocumentQueryLines(const QString &where, const QString &order = QString());

// Whether a statement gives rows, by its first keyword (SELECT or WITH, after
// comments and opening brackets): a DELETE or UPDATE that holds a SELECT in
// its condition is run, not opened.
bool IsRowReturningSql(const QString &sql);
