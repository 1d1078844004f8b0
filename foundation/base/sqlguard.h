#pragma once
// What the SQL query window and the saved-query list need to know of a text
// before it runs or is shown: whether it deletes (a DELETE or DROP word outside
// literals, quoted names and comments), whether it is one SELECT and nothing
// else, and the two halves of a line of the saved-query list "sqlmnu.itm".
#include <QString>
#include <QStringList>

// True when a word DELETE or DROP (any case) stands in the text as a whole
// token: "delete" counts, DELETED_FLAG or 'DROP' in a literal do not.
bool SqlDeletesData(const QString &sql);
// True when the text is exactly one statement that begins with SELECT: a
// second statement after a ";" (outside literals and comments) makes it false.
bool IsSingleSelectStatement(const QString &sql);
// The kind of the text's statements as the user should hear it: the first
// word (upper case) of the first statement that does not begin with SELECT,
// "SELECT" when all do, empty for a text without code.
QString SqlStatementKind(const QString &sql);

// A line of "sqlmnu.itm": the caption, " | " and the path of the .sql file.
struct TSqlMenuLine
{
    QString Caption;
    QString FileName;
};
// Splits at the first " | "; a line without it has an empty caption and the
// whole line as file name (nothing of the line is lost).
TSqlMenuLine SplitSqlMenuLine(const QString &line);
QString JoinSqlMenuLine(const QString &caption, const QString &fileName);
// The lines of a list file's text as they stand: line ends "\r\n" or "\n",
// without the empty line after the last line end.
QStringList SqlTextLines(const QString &text);
