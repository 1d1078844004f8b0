#pragma once
// Driver rewriting of SQL statements before they reach the database:
//  - STANDARD: quoted table file names ("DOCUMENT.DB", "x.dbf") become bare
//    table names, and locale date and time literals ('31.12.2024',
//    '31.12.2024 13:45', '12/31/2024') become ISO text as the tables store them;
//  - INTRBASE: BLOB sub-types above 1 (which the server does not know) become 0;
//  - ODBC on PostgreSQL: quoted table file names become bare table names, a
//    quoted plain name is written unquoted (the server folds unquoted names
//    to lower case and compares quoted ones exactly: "Name" and NAME are one
//    column here as on the other engines), and the blob types of the table
//    scripts become TEXT (BLOB(n,1), BLOB(n,3): memos) or BYTEA.
// Plus the small classification of a statement that the STANDARD driver needs
// to send CREATE TABLE and CREATE INDEX into the right table file.
#include <QString>

// "DOCUMENT.DB" -> DOCUMENT, "C:\data\appl.db" -> appl, "x.dbf" -> x; other
// names unchanged.
QString bareTableName(const QString &name);

// A date or date-time literal in the local forms dd.mm.yyyy [hh:mm[:ss]] or
// mm/dd/yyyy [hh:mm[:ss]] as ISO text yyyy-MM-ddTHH:mm:ss (midnight without a time);
// empty when the text is not such a literal.
QString isoFromLocaleDateLiteral(const QString &text);

QString rewriteStandardSql(const QString &sql, bool checkParams = true);
QString rewriteInterBaseSql(const QString &sql, bool checkParams = true);
QString rewritePostgresSql(const QString &sql, bool checkParams = true);

struct TSqlStatementInfo
{
    enum Kind { Other, CreateTable, DropTable, CreateIndex, DropIndex, AlterTable };
    Kind kind = Other;
    QString table;         // bare table name (CREATE/DROP/ALTER TABLE, CREATE INDEX ... ON)
    QString index;         // index name (CREATE/DROP INDEX)
    int qualifyPos = -1;   // where a schema prefix goes (the created table or index name)
};

TSqlStatementInfo classifySql(const QString &sql);
