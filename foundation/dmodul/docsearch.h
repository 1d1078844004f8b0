#pragma once
// A typed search of the document query as a value: the texts typed into the
// search panel's fields, its ticked boxes and dates, the project and the
// full-text words, and the one function that turns it into the WHERE line of
// the document query. The panel only fills the value; every text a user
// typed reaches the SQL as a quoted string literal (QuoteSqlValue) or, for
// number fields, only after it was checked to be a plain number.
#include "platform/db/fieldtypes.h"
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

enum class TSearchOperator {
    Typed,         // Text as typed: "*" and "?" are wildcards, a leading "!" negates, "<<LEER>>" asks for the empty text
    FromDate,      // the field on or after Date
    Ticked,        // a ticked box: the field holds "true"
    CurrentUser,   // a ticked box on USERNAME: the documents of the user named in Text
};

struct TSearchCondition
{
    explicit TSearchCondition(QString field = {}, TSearchOperator op = TSearchOperator::Typed, QString text = {},
                              QDate date = {})
        : Field(std::move(field)), Operator(op), Text(std::move(text)), Date(date)
    {
    }
    QString Field;
    TSearchOperator Operator = TSearchOperator::Typed;
    QString Text;
    QDate Date;
};

struct TDocumentSearch
{
    QString FullTextWords;                 // the full-text box's words ("*" and "?" as wildcards), empty: none
    QList<TSearchCondition> Conditions;    // in the panel's order
    QString Project;                       // the documents of this project path and below it
    bool OnlyWithoutProject = false;       // without Project: only the documents of no project
};

// The WHERE line of a search ("WHERE ...", empty for a search without any
// condition) and the German messages of inputs that were left out (a number
// field whose input is no number).
struct TSearchWhere
{
    QString Where;
    QStringList Errors;
};

// What the data side supplies: the type of a field of the document query
// (ftUnknown for a field it does not have: a typed field there raises the
// dataset's error, a ticked box is left out) and the
// condition on DOCID for the full-text words ("DOCID IN (...)", words in the
// SQL's wildcards, every word must match).
struct TSearchSources
{
    std::function<TFieldType(const QString &field)> fieldType;
    std::function<QString(const QString &words)> fullTextCondition;
    bool noUppercase = false;   // NUMBER compared as typed, not in capitals
};

TSearchWhere BuildSearchWhere(const TDocumentSearch &search, const TSearchSources &sources);

// The condition of fieldName (of dataType) for input, ending in " AND ";
// empty for an empty input. A leading "!" negates it; "<<LEER>>" (any case)
// asks for the empty text. Text fields compare UPPER(field) with the input in
// capitals as its beginning (without UPPER for NUMBER while noUppercase);
// memo fields compare UPPER(field) anywhere. A number field whose input is no
// number gives "" and the German message in error.
QString FieldSearchTerm(const QString &fieldName, TFieldType dataType, const QString &input, bool noUppercase,
                        QString *error = nullptr);

// The project condition (without " AND "): "Project LIKE '<path>%' ESCAPE '!'"
// for a path (its "%", "_" and "!" escaped: the path is matched as written); without one "Project = ''" when only documents of no project count,
// else nothing.
QString ProjectCondition(const QString &projectPath, bool onlyWithoutProject);

// Whether a search without a project path is limited to the documents of no
// project: projects are preselected and all projects are not allowed.
inline bool OnlyWithoutProject(bool prjPreselect, bool allowAllProjects) { return prjPreselect && !allowAllProjects; }

// A ticked date picker: "<field> >= '<date in the short date form>' AND ".
QString DateSearchTerm(const QString &fieldName, const QDate &date);

// Drops a trailing " AND ", then a trailing "WHERE ": an empty search gives "".
QString FinishSearchWhere(QString where);
