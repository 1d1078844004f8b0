#include "mainwindow/window/searchsql.h"

#include <gtest/gtest.h>

TEST(SearchSql, QueryLines)
{
    EXPECT_EQ(DocumentQueryLines(QString()), (QStringList{QStringLiteral("SELECT *"), QStringLiteral("FROM DOCUMENT")}));
    EXPECT_EQ(DocumentQueryLines(QStringLiteral("WHERE DOCID = 1"), QStringLiteral("ORDER BY NAME")),
              (QStringList{QStringLiteral("SELECT *"), QStringLiteral("FROM DOCUMENT"), QStringLiteral("WHERE DOCID = 1"),
                           QStringLiteral("ORDER BY NAME")}));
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
