// Hand-written SQL before it runs: DELETE and DROP found only as whole words
// outside literals, quoted names and comments; one SELECT told from a SELECT
// followed by more; and the lines of the saved-query list split and joined.
#include "foundation/base/sqlguard.h"
#include "tests/qstringprinter.h"
#include <gtest/gtest.h>

TEST(SqlGuard, DeletingWordsAndSingleSelects)
{
    struct Case
    {
        const char *sql;
        bool deletes;
        bool singleSelect;
    };
    const Case cases[] = {
        {"SELECT * FROM DOCUMENT", false, true},
        {"  select *\nfrom DOCUMENT\nwhere DOCID = 1;", false, true},
        {"SELECT * FROM DOCUMENT;  -- Ende\n", false, true},
        {"delete from DOCUMENT", true, false},
        {"DeLeTe FROM DOCUMENT WHERE DOCID = 3", true, false},
        {"DROP TABLE DOCUMENT", true, false},
        {"SELECT DELETED_FLAG FROM DOCUMENT", false, true},
        {"SELECT * FROM DOCUMENT WHERE NAME = 'DROP TABLE X'", false, true},
        {"SELECT \"DELETE\" FROM DOCUMENT", false, true},
        {"SELECT * FROM DOCUMENT /* delete */ -- drop\n", false, true},
        {"SELECT * FROM DOCUMENT; DELETE FROM DOCUMENT", true, false},
        {"SELECT * FROM DOCUMENT; UPDATE DOCUMENT SET NAME = 'x'", false, false},
        {"UPDATE DOCUMENT SET NAME = 'x'", false, false},
        {"ALTER TABLE DOCUMENT ADD X INTEGER", false, false},
        {"DELETE FROM DOCUMENT WHERE DOCID IN (SELECT DOCID FROM DOCUMENT)", true, false},
        // A placeholder in a literal stays text; one outside it is seen.
        {"SELECT * FROM DOCUMENT WHERE NAME = '{ExecSql:DOC,DELETE FROM DOCUMENT}'", false, true},
        {"SELECT * FROM DOCUMENT WHERE NAME = {ExecSql:DOC,DELETE FROM DOCUMENT}", true, true},
        {"", false, false},
        {"   \n  ", false, false},
        {"SELECT 'unterminated", false, true},
    };
    for (const Case &c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        EXPECT_EQ(SqlDeletesData(sql), c.deletes) << c.sql;
        EXPECT_EQ(IsSingleSelectStatement(sql), c.singleSelect) << c.sql;
    }
}

TEST(SqlGuard, MenuLinesSplitAtTheFirstSeparatorAndLoseNothing)
{
    struct Case
    {
        const char *line;
        const char *caption;
        const char *file;
    };
    const Case cases[] = {
        {"Offene Rechnungen | /srv/sql/offen.sql", "Offene Rechnungen", "/srv/sql/offen.sql"},
        {"A | B | C", "A", "B | C"},
        {"/srv/sql/ohne.sql", "", "/srv/sql/ohne.sql"},
        {"Nur|Strich", "", "Nur|Strich"},
        {" | /x.sql", "", "/x.sql"},
        {"Leer | ", "Leer", ""},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        const TSqlMenuLine line = SplitSqlMenuLine(QString::fromUtf8(c.line));
        EXPECT_EQ(line.Caption, QString::fromUtf8(c.caption)) << c.line;
        EXPECT_EQ(line.FileName, QString::fromUtf8(c.file)) << c.line;
    }
    EXPECT_EQ(JoinSqlMenuLine("Offen", "/srv/offen.sql"), "Offen | /srv/offen.sql");
    const TSqlMenuLine again = SplitSqlMenuLine(JoinSqlMenuLine("Ümlaut | x", "/a.sql"));
    EXPECT_EQ(again.Caption, "Ümlaut");   // a bar in a caption is refused by the entry dialog
}

TEST(SqlGuard, TextLinesAsTheyStand)
{
    EXPECT_EQ(SqlTextLines("a\r\nb\r\n"), (QStringList{"a", "b"}));
    EXPECT_EQ(SqlTextLines("a\n\nb"), (QStringList{"a", "", "b"}));
    EXPECT_EQ(SqlTextLines("a\n\n"), (QStringList{"a", ""}));
    EXPECT_TRUE(SqlTextLines("").isEmpty());
}
