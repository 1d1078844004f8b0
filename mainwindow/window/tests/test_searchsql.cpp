#include "mainwindow/window/searchsql.h"

#include <gtest/gtest.h>

TEST(SearchSql, FieldSearchTerms)
{
    struct Case
    {
        const char *field;
        TFieldType type;
        const char *input;
        bool noUppercase;
        const char *term;
    };
    const Case cases[] = {
        {"NAME", ftString, "", false, ""},
        {"NAME", ftString, "rech", false, "UPPER(NAME) LIKE 'RECH%' AND "},
        {"NAME", ftString, "!rech", false, "UPPER(NAME) NOT LIKE 'RECH%' AND "},
        {"NAME", ftString, "<<leer>>", false, "NAME = '' AND "},
        {"NAME", ftString, "!<<LEER>>", false, "NAME != '' AND "},
        {"NAME", ftString, "o'brien 100%", false, "UPPER(NAME) LIKE 'O''BRIEN 100%%' AND "},
        {"NAME", ftString, "{Doc:Name}", false, "UPPER(NAME) LIKE '{DOC:NAME}%' AND "},
        {"NUMBER", ftString, "a1", true, "NUMBER LIKE 'A1%' AND "},
        {"NAME", ftString, "a1", true, "UPPER(NAME) LIKE 'A1%' AND "},
        {"NOTE", ftMemo, "rechnung", false, "UPPER(NOTE) LIKE '%RECHNUNG%' AND "},
        {"NOTE", ftMemo, "!x", false, "UPPER(NOTE) NOT LIKE '%X%' AND "},
        {"PRICE", ftFloat, "1,5", false, "PRICE = 1.5 AND "},
        {"PRICE", ftFloat, "!2.25", false, "PRICE != 2.25 AND "},
        {"DOCID", ftInteger, "17", false, "DOCID = 17 AND "},
        {"DOCID", ftInteger, "abc", false, ""},
        {"DOCID", ftInteger, "1 OR 1=1", false, ""},
        {"PRICE", ftFloat, "1e5", false, ""},
        {"PRICE", ftFloat, "1,5,5", false, ""},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_EQ(FieldSearchTerm(QLatin1String(c.field), c.type, QString::fromUtf8(c.input), c.noUppercase, &error),
                  QString::fromUtf8(c.term))
            << c.field << " " << c.input;
        EXPECT_EQ(error.isEmpty(), *c.term != 0 || *c.input == 0) << c.input;
    }
    QString error;
    FieldSearchTerm(QStringLiteral("DOCID"), ftInteger, QStringLiteral("abc"), false, &error);
    EXPECT_EQ(error, QStringLiteral("Datenfeld DOCID\nabc ist kein gültiger Zahlwert."));
}

TEST(SearchSql, LongInputStaysOneQuotedLiteral)
{
    const QString input = QString(10000, QLatin1Char('\''));
    const QString term = FieldSearchTerm(QStringLiteral("NAME"), ftString, input, false);
    EXPECT_EQ(term, QStringLiteral("UPPER(NAME) LIKE '") + QString(20000, QLatin1Char('\'')) + QStringLiteral("%' AND "));
}

TEST(SearchSql, ProjectConditions)
{
    struct Case { const char *path; bool preselect, allowAll; const char *condition; };
    const Case cases[] = {
        {"", true, false, "Project = ''"},
        {"", true, true, ""},
        {"", false, false, ""},
        {"Kunde\\Auftrag", false, true, "Project LIKE 'Kunde\\Auftrag%'"},
        {"Kunde", true, false, "Project LIKE 'Kunde%'"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ProjectFilter(QString::fromUtf8(c.path), c.preselect, c.allowAll), QString::fromUtf8(c.condition))
            << c.path << c.preselect << c.allowAll;
}

TEST(SearchSql, WhereLineAndQueryLines)
{
    EXPECT_EQ(FinishSearchWhere(QStringLiteral("WHERE ")), QString());
    EXPECT_EQ(FinishSearchWhere(QStringLiteral("WHERE A = 1 AND ")), QStringLiteral("WHERE A = 1"));
    EXPECT_EQ(DocumentQueryLines(QString()), (QStringList{QStringLiteral("SELECT *"), QStringLiteral("FROM DOCUMENT")}));
    EXPECT_EQ(DateSearchTerm(QStringLiteral("CREATEDATE"), QDate(2024, 3, 1)),
              QStringLiteral("CREATEDATE >= '01.03.2024' AND "));
}

TEST(SearchSql, RowsAreExpectedByTheFirstKeywordOnly)
{
    struct Case { const char *sql; bool rows; };
    const Case cases[] = {
        {"SELECT * FROM DOCUMENT", true},
        {"  select DocID\nFROM DOCUMENT", true},
        {"-- alle Briefe\n/* alt */ SELECT * FROM DOCUMENT", true},
        {"(SELECT * FROM DOCUMENT)", true},
        {"WITH T AS (SELECT DOCID FROM DOCUMENT) SELECT * FROM T", true},
        {"DELETE FROM DOCUMENT WHERE DOCID IN (SELECT DOCID FROM DOCVERS)", false},
        {"UPDATE DOCUMENT SET NAME = 'SELECT'", false},
        {"delete from DOCUMENT where NAME = 'x'", false},
        {"SELECTED_FLAG = 1", false},
        {"-- SELECT\nDELETE FROM DOCUMENT", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsRowReturningSql(QString::fromUtf8(c.sql)), c.rows) << c.sql;
}
