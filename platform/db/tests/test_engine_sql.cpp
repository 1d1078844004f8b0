// The SQL token reader, the driver rewriting, LIKE matching and the derivation
// of field types from declared column types.
#include "platform/db/firebird.h"
#include "platform/db/sqlitefuncs.h"
#include "platform/db/sqlrewrite.h"
#include "platform/db/sqlrewritecolumns.h"
#include "platform/db/sqltokenizer.h"
#include "platform/db/sqltypes.h"
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

TEST(SqlTokenizer, KeepsQuotesCommentsAndParametersApart)
{
    const QString sql = "SELECT \"a \"\"b\"\".DB\", 'it''s :x' -- :y\n/* :z */ FROM T WHERE A<>:P1 AND B=:\"p 2\" AND C::INT>=1.5e3";
    const QList<TSqlToken> t = TSqlTokenizer::codeTokens(sql);
    QStringList texts;
    for (const TSqlToken &tok : t)
        texts << tok.Text;
    EXPECT_EQ(texts, (QStringList{"SELECT", "\"a \"\"b\"\".DB\"", ",", "'it''s :x'", "FROM", "T", "WHERE", "A", "<>", ":P1",
                                  "AND", "B", "=", ":\"p 2\"", "AND", "C", "::", "INT", ">=", "1.5e3"}));
    EXPECT_EQ(t[1].value(), "a \"b\".DB");
    EXPECT_EQ(t[3].value(), "it's :x");
    EXPECT_EQ(t[13].value(), "p 2");
    // Without parameter checking a colon is an ordinary symbol.
    EXPECT_EQ(TSqlTokenizer::codeTokens("A=:P", false).size(), 4);
    // Every character belongs to exactly one token, also for unterminated quotes.
    for (const QString &s : {sql, QString("SELECT 'open"), QString("/* open"), QString("\"x")}) {
        QString joined;
        for (const TSqlToken &tok : TSqlTokenizer::tokenize(s))
            joined += tok.Text;
        EXPECT_EQ(joined, s);
    }
}

TEST(SqlRewrite, StandardNamesAndDates)
{
    struct Case { const char *in, *out; };
    const Case cases[] = {
        {"SELECT * FROM \"DOCUMENT.DB\"", "SELECT * FROM DOCUMENT"},
        {"SELECT D.NAME FROM \"document.db\" D, \"Appl.dbf\" A", "SELECT D.NAME FROM document D, Appl A"},
        {"SELECT \"NAME\" FROM \"my table.db\"", "SELECT \"NAME\" FROM \"my table\""},
        {"WHERE D >= '31.12.2024' AND D < '1.2.2025 7:05'", "WHERE D >= '2024-12-31T00:00:00' AND D < '2025-02-01T07:05:00'"},
        {"WHERE D = '12/31/2024 23:59:58'", "WHERE D = '2024-12-31T23:59:58'"},
        {"WHERE NAME = '31.02.2024' OR X = 'Müller 1.2.2024'", "WHERE NAME = '31.02.2024' OR X = 'Müller 1.2.2024'"},
        {"-- \"A.DB\" stays in comments\nSELECT 1", "-- \"A.DB\" stays in comments\nSELECT 1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rewriteStandardSql(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
}

// Date literals become ISO text only where they meet a date column; compared
// with or stored into a text column they stay as typed.
TEST(SqlRewrite, DateLiteralsFollowTheColumnTheyAreComparedWith)
{
    const TColumnKindLookup kinds = [](const QString &column) {
        const QString c = column.toUpper();
        if (c == u"CREATED" || c == u"CREATEDATE")
            return TColumnKind::DateTime;
        if (c == u"NAME" || c == u"DOCID")
            return TColumnKind::Other;
        return TColumnKind::Unknown;
    };
    struct Case { const char *in, *out; };
    const Case cases[] = {
        {"WHERE NAME = '31.12.2023'", "WHERE NAME = '31.12.2023'"},
        {"WHERE '31.12.2023'=NAME", "WHERE '31.12.2023'=NAME"},
        {"WHERE D.\"NAME\" LIKE '31.12.2023'", "WHERE D.\"NAME\" LIKE '31.12.2023'"},
        {"WHERE NAME NOT IN ('1.1.2024', '2.1.2024')", "WHERE NAME NOT IN ('1.1.2024', '2.1.2024')"},
        {"WHERE CREATED = '31.12.2023'", "WHERE CREATED = '2023-12-31T00:00:00'"},
        {"WHERE D.CREATED<>'31.12.2023 8:00'", "WHERE D.CREATED<>'2023-12-31T08:00:00'"},
        {"WHERE CREATED BETWEEN '1.1.2024' AND '31.12.2024'",
         "WHERE CREATED BETWEEN '2024-01-01T00:00:00' AND '2024-12-31T00:00:00'"},
        {"WHERE CREATED IN ('1.1.2024') AND NAME = '1.1.2024'",
         "WHERE CREATED IN ('2024-01-01T00:00:00') AND NAME = '1.1.2024'"},
        {"UPDATE DOCUMENT SET NAME = '1.1.2024', CREATED = '1.1.2024'",
         "UPDATE DOCUMENT SET NAME = '1.1.2024', CREATED = '2024-01-01T00:00:00'"},
        {"INSERT INTO DOCUMENT (DOCID, NAME, CREATED) VALUES (1, '1.1.2024', '1.1.2024')",
         "INSERT INTO DOCUMENT (DOCID, NAME, CREATED) VALUES (1, '1.1.2024', '2024-01-01T00:00:00')"},
        {"INSERT INTO DOCUMENT (DOCID, NAME) VALUES (ABS(1), '1.1.2024')",
         "INSERT INTO DOCUMENT (DOCID, NAME) VALUES (ABS(1), '1.1.2024')"},
        // Unknown columns and places without a column keep the old rewrite.
        {"INSERT INTO DOCUMENT VALUES (1, '1.1.2024')", "INSERT INTO DOCUMENT VALUES (1, '2024-01-01T00:00:00')"},
        {"WHERE OTHER = '1.1.2024'", "WHERE OTHER = '2024-01-01T00:00:00'"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rewriteStandardSql(QString::fromUtf8(c.in), true, kinds), QString::fromUtf8(c.out)) << c.in;
}

TEST(SqlRewrite, InterBaseBlobSubTypesAboveOneBecomeZero)
{
    EXPECT_EQ(rewriteInterBaseSql("CREATE TABLE T (A BLOB(240,1), B BLOB(240, 3), C BLOB (10,4), D BLOB, E CHAR(2))"),
              "CREATE TABLE T (A BLOB(240,1), B BLOB(240, 0), C BLOB (10,0), D BLOB, E CHAR(2))");
}

TEST(SqlRewrite, PostgresGetsTextOrBytesNamesAsFoldedAndEmptyValuesOrderedAsElsewhere)
{
    struct Case { const char *in, *out; };
    const Case cases[] = {
        // Memos (sub-types 1 and 3) are text, every other blob bytes.
        {"CREATE TABLE T (A BLOB(240,1), B BLOB(240, 3), C BLOB (10,4), D BLOB, E BLOB(10), F CHAR(2))",
         "CREATE TABLE T (A TEXT, B TEXT, C BYTEA, D BYTEA, E BYTEA, F CHAR(2))"},
        // Quoted plain names and table file names meet unquoted ones; others stay quoted.
        {"SELECT \"Name\", \"Ort Neu\" FROM \"DOCUMENT.DB\"", "SELECT Name, \"Ort Neu\" FROM DOCUMENT"},
        {"SELECT 'BLOB(1,1)', \"x.db\" FROM T -- BLOB", "SELECT 'BLOB(1,1)', x FROM T -- BLOB"},
        // Empty values first ascending, last descending, unless named.
        {"SELECT * FROM T ORDER BY A, B DESC", "SELECT * FROM T ORDER BY A NULLS FIRST, B DESC NULLS LAST"},
        {"SELECT * FROM T ORDER BY UPPER(A) ASCENDING, B DESCENDING ROWS 10",
         "SELECT * FROM T ORDER BY UPPER(A) ASC NULLS FIRST, B DESC NULLS LAST ROWS 10"},
        {"SELECT * FROM T ORDER BY A NULLS LAST, B", "SELECT * FROM T ORDER BY A NULLS LAST, B NULLS FIRST"},
        {"SELECT * FROM (SELECT A FROM T ORDER BY A) X ORDER BY 1 DESC OFFSET 2",
         "SELECT * FROM (SELECT A FROM T ORDER BY A NULLS FIRST) X ORDER BY 1 DESC NULLS LAST OFFSET 2"},
        {"SELECT :ORDER, A FROM T WHERE A = 'ORDER BY'", "SELECT :ORDER, A FROM T WHERE A = 'ORDER BY'"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rewritePostgresSql(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(SqlRewrite, ClassifiesStatementsThatNeedATableFile)
{
    struct Case { const char *sql; TSqlStatementInfo::Kind kind; const char *table, *index; int qualifyPos; };
    const Case cases[] = {
        {"CREATE TABLE DOCUMENT (A INTEGER)", TSqlStatementInfo::CreateTable, "DOCUMENT", "", 13},
        {"create table \"x.db\"(A int)", TSqlStatementInfo::CreateTable, "x", "", 13},
        {"CREATE TABLE S.T (A INT)", TSqlStatementInfo::CreateTable, "S", "", -1},
        {"  DROP TABLE FTIWID", TSqlStatementInfo::DropTable, "FTIWID", "", -1},
        {"CREATE UNIQUE INDEX IX ON DOCVERS (DOCID)", TSqlStatementInfo::CreateIndex, "DOCVERS", "IX", 20},
        {"CREATE INDEX IF NOT EXISTS IX ON T (A)", TSqlStatementInfo::CreateIndex, "T", "IX", 27},
        {"ALTER TABLE DOCUMENT ADD X CHAR(1)", TSqlStatementInfo::AlterTable, "DOCUMENT", "", -1},
        {"SELECT * FROM T", TSqlStatementInfo::Other, "", "", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        const TSqlStatementInfo info = classifySql(c.sql);
        EXPECT_EQ(info.kind, c.kind);
        EXPECT_EQ(info.table, c.table);
        EXPECT_EQ(info.index, c.index);
        EXPECT_EQ(info.qualifyPos, c.qualifyPos);
    }
}

TEST(SqlLike, PercentUnderscoreEscapeAndCase)
{
    struct Case { const char *pattern, *text; bool match; };
    const Case cases[] = {
        {"MÜLLER%", "MÜLLERSEN", true}, {"MÜLLER%", "Müller", false}, {"%ll%", "Müller", true},
        {"M_ller", "Müller", true},     {"M_ller", "Mller", false},   {"%", "", true},
        {"a%b%c", "axxbyyc", true},     {"a%b%c", "axxbyy", false},   {"100!%", "100%", true},
        {"100!%", "1000", false},       {"_", "", false},             {"%a", "bab", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sqlLikeMatch(QString::fromUtf8(c.pattern), QString::fromUtf8(c.text), u'!'), c.match)
            << c.pattern << " / " << c.text;
}

// The connection's LIKE, UPPER and LOWER answer as the character matcher and
// QString do, on ASCII and non-ASCII text alike (the ASCII texts take a
// shorter path inside the functions).
TEST(SqlLike, ConnectionFunctionsAgreeWithCharacterRules)
{
    sqlite3 *h = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &h), SQLITE_OK);
    const std::unique_ptr<sqlite3, int (*)(sqlite3 *)> guard(h, sqlite3_close);
    ASSERT_TRUE(registerSqliteFunctions(h));
    auto scalar = [h](const char *sql, const QString &a, const QString &b) {
        sqlite3_stmt *st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(h, sql, -1, &st, nullptr), SQLITE_OK);
        const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
        sqlite3_bind_text(st, 1, ua.constData(), int(ua.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, ub.constData(), int(ub.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(st), SQLITE_ROW);
        const QString out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return out;
    };
    struct Case { const char *pattern, *text; bool match; };
    const Case cases[] = {
        {"MÜLLER%", "MÜLLERSEN", true}, {"MÜLLER%", "Müller", false}, {"%ll%", "Müller", true},
        {"M_ller", "Müller", true},     {"M__ller", "Müller", false}, {"M_ller", "Mller", false},
        {"%", "", true},                {"a%b%c", "axxbyyc", true},   {"a%b%c", "axxbyy", false},
        {"100!%", "100%", true},        {"100!%", "1000", false},     {"_", "", false},
        {"%a", "bab", false},           {"%ü", "Grü", true},          {"M%", "Mü", true},
        {"m%", "Mü", false},            {"__", "ü", false},           {"_", "ü", true},
    };
    for (const Case &c : cases) {
        const QString pattern = QString::fromUtf8(c.pattern), text = QString::fromUtf8(c.text);
        EXPECT_EQ(scalar("SELECT ?2 LIKE ?1 ESCAPE '!'", pattern, text), c.match ? "1" : "0") << c.pattern << " / " << c.text;
        EXPECT_EQ(scalar("SELECT ?2 LIKE ?1", pattern, text), sqlLikeMatch(pattern, text) ? "1" : "0")
            << c.pattern << " / " << c.text;
    }
    for (const char *t : {"abc xyz 09", "Müller", "straße", "ÄÖÜ äöü", "", "Œuvre"}) {
        const QString text = QString::fromUtf8(t);
        EXPECT_EQ(scalar("SELECT UPPER(?1) || ?2", text, QString()), text.toUpper()) << t;
        EXPECT_EQ(scalar("SELECT LOWER(?1) || ?2", text, QString()), text.toLower()) << t;
    }
}

TEST(SqlTypes, FieldTypesFromDeclaredTypes)
{
    struct Case { const char *declared; TFieldType type; int size; };
    const Case cases[] = {
        {"CHAR(30)", ftString, 30},     {"char(1)", ftString, 1},          {"VARCHAR(254)", ftString, 254},
        {"INTEGER", ftInteger, 0},      {"SMALLINT", ftSmallint, 0},       {"FLOAT", ftFloat, 0},
        {"MONEY", ftCurrency, 0},       {"DECIMAL(13,2)", ftCurrency, 0},  {"TIMESTAMP", ftDateTime, 0},
        {"DATE", ftDate, 0},            {"BLOB(240,1)", ftMemo, 240},      {"BLOB(240,3)", ftFmtMemo, 240},
        {"BLOB(0,5)", ftGraphic, 0},    {"BLOB(10,2)", ftBlob, 10},        {"BLOB(1,4)", ftParadoxOle, 1},
        {"BLOB", ftBlob, 0},            {"", ftUnknown, 0},                {"GEOMETRY", ftUnknown, 0},
        // Blanks around the parts, names of two words, and forms that are no type.
        {" varchar ( 10 ) ", ftString, 10}, {"\tCHAR(2)\n", ftString, 2}, {"DOUBLE  PRECISION", ftFloat, 0},
        {"CHARACTER VARYING(20)", ftString, 20}, {"NUMERIC(5 , 3)", ftFloat, 0}, {"DECIMAL(18)", ftLargeint, 0},
        {"DOUBLE\tPRECISION", ftUnknown, 0}, {"VARCHAR(10", ftUnknown, 0}, {"VARCHAR()", ftUnknown, 0},
        {"VARCHAR(x)", ftUnknown, 0},   {"1INT", ftUnknown, 0},            {"INT(1,2,3)", ftUnknown, 0},
        {"CHAR(99999999999)", ftString, 0}, {"CHAR(4) X", ftUnknown, 0},   {"TEXT(-1)", ftUnknown, 0},
    };
    // Twice: the second time the texts taken apart before answer.
    for (int pass = 0; pass < 2; ++pass)
        for (const Case &c : cases) {
            SCOPED_TRACE(c.declared);
            const TDeclaredType t = fieldTypeFromDeclared(c.declared);
            EXPECT_EQ(t.DataType, c.type);
            EXPECT_EQ(t.Size, c.size);
        }
}

TEST(FirebirdNames, ServerAddressesAreToldFromFiles)
{
    struct Case { const char *name; bool server; };
    const Case cases[] = {{"/var/lib/qv/doc.fdb", false}, {"doc.fdb", false},       {"C:\\data\\doc.fdb", false},
                          {"C:/data/doc.fdb", false},      {"dbhost:/srv/doc.fdb", true}, {"dbhost/3051:doc", true},
                          {"10.0.0.5:C:\\db\\doc.fdb", true}};
    for (const Case &c : cases)
        EXPECT_EQ(isFirebirdServerName(c.name), c.server) << c.name;
}
