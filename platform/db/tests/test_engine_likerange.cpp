// The name-prefix search in capitals on SQLite: the range added beside
// UPPER(col) LIKE 'ABC%' must let the engine seek the index on the name in
// capitals and must never change what the statement finds.
#include "dbfixture.h"
#include "platform/db/sqlitefuncs.h"
#include "platform/db/datasetsql.h"
#include "platform/db/sqllikerange.h"
#include "platform/db/sqlrewrite.h"
#include "platform/db/sqlrewritecolumns.h"
#include "platform/db/sqlstatement.h"
#include "platform/db/sqltokenizer.h"
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>
#include <set>

namespace {

QString text8(const char *utf8) { return QString::fromUtf8(utf8); }

const TUpperIndexLookup nameIndexed = [](const QString &column) { return column.compare(text8("NAME"), Qt::CaseInsensitive) == 0; };

} // namespace

TEST(SqlLikeRange, FixedPrefixOfPatterns)
{
    struct Case { const char *pattern; char escape; const char *prefix; };
    const Case cases[] = {
        {"RECHNUNG 12%", 0, "RECHNUNG 12"}, {"ABC", 0, "ABC"},        {"A_C%", 0, "A"},
        {"%ABC", 0, ""},                    {"_", 0, ""},             {"100!%%", '!', "100%"},
        {"A!_B%", '!', "A_B"},              {"A!!B", '!', "A!B"},     {"AB!", '!', "AB!"},
        {"ÄNDERUNG%", 0, "ÄNDERUNG"},       {"%%", '%', "%"},         {"A\\_B%", 0, "A\\"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(likeFixedPrefix(text8(c.pattern), c.escape ? QChar(c.escape) : QChar()), text8(c.prefix)) << c.pattern;
}

TEST(SqlLikeRange, RangeAddedOnlyWhereItCannotChangeTheResult)
{
    struct Case { const char *in, *out; };
    const Case cases[] = {
        {"SELECT * FROM DOCUMENT WHERE UPPER(NAME) LIKE 'RECHNUNG 12%'",
         "SELECT * FROM DOCUMENT WHERE (UPPER(NAME) LIKE 'RECHNUNG 12%' AND qv_upper(NAME) >= 'RECHNUNG 12' AND "
         "qv_upper(NAME) < 'RECHNUNG 13')"},
        // Several terms, lower-case keywords, a quoted column and one next to a project condition.
        {"WHERE upper(\"Name\") like 'A%' and Project LIKE 'Bau%' AND UPPER(NAME) LIKE 'B%'",
         "WHERE (upper(\"Name\") like 'A%' AND qv_upper(\"Name\") >= 'A' AND qv_upper(\"Name\") < 'B') and Project "
         "LIKE 'Bau%' AND (UPPER(NAME) LIKE 'B%' AND qv_upper(NAME) >= 'B' AND qv_upper(NAME) < 'C')"},
        // Quotes and non-ASCII letters in the range; the last letter counted up as a code point.
        {"WHERE UPPER(NAME) LIKE 'O''Z%'", "WHERE (UPPER(NAME) LIKE 'O''Z%' AND qv_upper(NAME) >= 'O''Z' AND qv_upper(NAME) < 'O''[')"},
        {"WHERE UPPER(NAME) LIKE 'A&%'", "WHERE (UPPER(NAME) LIKE 'A&%' AND qv_upper(NAME) >= 'A&' AND qv_upper(NAME) < 'A''')"},
        {"WHERE UPPER(NAME) LIKE 'MÜ%'", "WHERE (UPPER(NAME) LIKE 'MÜ%' AND qv_upper(NAME) >= 'MÜ' AND qv_upper(NAME) < 'MÝ')"},
        // Wildcards end the fixed part; an escaped one belongs to it.
        {"WHERE UPPER(NAME) LIKE 'A_C%'", "WHERE (UPPER(NAME) LIKE 'A_C%' AND qv_upper(NAME) >= 'A' AND qv_upper(NAME) < 'B')"},
        {"WHERE UPPER(NAME) LIKE 'A!_%' ESCAPE '!' ORDER BY NAME",
         "WHERE (UPPER(NAME) LIKE 'A!_%' ESCAPE '!' AND qv_upper(NAME) >= 'A_' AND qv_upper(NAME) < 'A`') ORDER BY NAME"},
        {"WHERE NOT UPPER(NAME) LIKE 'A%'", "WHERE NOT (UPPER(NAME) LIKE 'A%' AND qv_upper(NAME) >= 'A' AND qv_upper(NAME) < 'B')"},
        {"WHERE X BETWEEN 1 AND 2 AND UPPER(NAME) LIKE 'A%'",
         "WHERE X BETWEEN 1 AND 2 AND (UPPER(NAME) LIKE 'A%' AND qv_upper(NAME) >= 'A' AND qv_upper(NAME) < 'B')"},
        // Left as written: no fixed beginning, negated, not a literal, another
        // column, a qualified column, an operand of BETWEEN, ||, = or COLLATE,
        // IS NOT before it, a bad escape.
        {"WHERE UPPER(NAME) LIKE '%A'", nullptr},
        {"WHERE UPPER(NAME) NOT LIKE 'A%'", nullptr},
        {"WHERE UPPER(NAME) LIKE :P", nullptr},
        {"WHERE UPPER(NUMBER) LIKE 'A%'", nullptr},
        {"WHERE UPPER(D.NAME) LIKE 'A%'", nullptr},
        {"WHERE X BETWEEN 1 AND UPPER(NAME) LIKE 'A%'", nullptr},
        {"WHERE 'X' || UPPER(NAME) LIKE 'XA%'", nullptr},
        {"WHERE UPPER(NAME) LIKE 'A%' || 'B'", nullptr},
        {"WHERE 1 = UPPER(NAME) LIKE 'A%'", nullptr},
        {"WHERE UPPER(NAME) LIKE 'A%' COLLATE NOCASE", nullptr},
        {"WHERE X IS NOT UPPER(NAME) LIKE 'A%'", nullptr},
        {"WHERE UPPER(NAME) LIKE 'A%' ESCAPE '!!'", nullptr},
        {"-- UPPER(NAME) LIKE 'A%'\nSELECT 'UPPER(NAME) LIKE ''A%'''", nullptr},
    };
    for (const Case &c : cases) {
        const QString in = text8(c.in);
        EXPECT_EQ(addUpperLikeRanges(in, true, nameIndexed), c.out ? text8(c.out) : in) << c.in;
    }
    // Without the index nothing is added: a range alone would only cost.
    const QString plain = text8("WHERE UPPER(NAME) LIKE 'A%'");
    EXPECT_EQ(addUpperLikeRanges(plain, true, [](const QString &) { return false; }), plain);
    // The last code point has no successor: only the lower bound.
    EXPECT_EQ(addUpperLikeRanges(text8("WHERE UPPER(NAME) LIKE '\U0010FFFF%'"), true, nameIndexed),
              text8("WHERE (UPPER(NAME) LIKE '\U0010FFFF%' AND qv_upper(NAME) >= '\U0010FFFF')"));
}

// The names a search in capitals can trip over: letters whose capitals are
// not ASCII or are longer (ß), wildcards and quotes inside names, a blob
// (another program may store one), nulls.
TEST(EngineLikeRange, FindsWhatTheSearchOverEveryRowFinds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto db = makeTestDatabase(TTestDriver::Standard, dir.path());
    db->Open();
    db->CreateTable("DOCUMENT", {{"DOCID", ftInteger, 0, true}, {"NAME", ftString, 60, false}}, {"DOCID"});
    const QStringList names = {text8("Rechnung 12"), text8("rechnung 120"), text8("Rechnung 13"), text8("RECHNUNG 1"), text8("änderung"),
                               text8("Änderung 2"),  text8("Straße"),       text8("STRASSE"),     text8("ǆungel"),     text8("100% Bio"),
                               text8("100 Bio"),     text8("A_B"),          text8("AxB"),         text8("O'Brien"),    text8("o'brien 2"),
                               text8("12345"),       text8(""),             text8("z\U0001F600"), text8("Zürich")};
    db->StartTransaction();
    int id = 0;
    for (const QString &n : names)
        db->execute("INSERT INTO DOCUMENT (DOCID, NAME) VALUES (:D, :N)", {{"D", ++id}, {"N", n}});
    db->execute("INSERT INTO DOCUMENT (DOCID) VALUES (:D)", {{"D", ++id}});                     // NAME null
    db->execute("INSERT INTO DOCUMENT (DOCID, NAME) VALUES (:D, X'31323334')", {{"D", ++id}});   // the blob "1234"
    db->Commit();
    const int blobId = id;

    struct Case { const char *input; char escape; };
    const Case cases[] = {{"RECHNUNG 12", 0}, {"RECHNUNG 1", 0}, {"ÄNDERUNG", 0},      {"STRASSE", 0}, {"STRAẞE", 0},
                          {"Ǆ", 0},           {"100%", 0},       {"100!%", '!'},       {"A_", 0},      {"A!_", '!'},
                          {"O'B", 0},         {"123", 0},        {"Z\U0001F600", 0},   {"ZÜ", 0},      {"%BIO", 0}};
    for (const Case &c : cases) {
        const QChar escape = c.escape ? QChar(c.escape) : QChar();
        const QString pattern = text8(c.input).toUpper() + u'%';
        QString sql = text8("SELECT DOCID FROM DOCUMENT WHERE UPPER(NAME) LIKE ") + TSqlTokenizer::quote(pattern, u'\'');
        if (c.escape)
            sql += text8(" ESCAPE '") + escape + QLatin1Char('\'');
        std::set<int> expected;
        for (int i = 0; i < names.size(); ++i)
            if (sqlLikeMatch(pattern, names[i].toUpper(), escape))
                expected.insert(i + 1);
        if (sqlLikeMatch(pattern, text8("1234"), escape))
            expected.insert(blobId);
        std::set<int> found;
        TSqlResult rows = db->execute(sql);
        while (rows.next())
            found.insert(rows.value(0).toInt());
        EXPECT_EQ(found, expected) << c.input;
        // Every search with a fixed beginning seeks the index.
        TSqlResult plan = db->execute(text8("EXPLAIN QUERY PLAN ") + sql);
        QString detail;
        while (plan.next())
            detail += plan.value(3).toString() + u'\n';
        EXPECT_EQ(detail.contains(text8("QVX_DOCUMENT_UPPER_NAME")), !likeFixedPrefix(pattern, escape).isEmpty())
            << c.input << ": " << detail.toStdString();
    }
}

// A database of an older version gets the index at its next opening. A
// program without the engine's functions may read the table then, but cannot
// write it and so never leaves the index behind the rows.
TEST(EngineLikeRangeForeign, OldDatabasesGetTheIndexAndOtherProgramsCannotWriteAroundIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto withRaw = [&](const std::function<void(QSqlQuery &, QSqlDatabase &)> &f) {
        {
            QSqlDatabase raw = QSqlDatabase::addDatabase(text8("QSQLITE"), text8("foreign"));
            raw.setDatabaseName(dir.path() + text8("/DOCUMENT.DB"));
            ASSERT_TRUE(raw.open());
            QSqlQuery q(raw);
            f(q, raw);
            q.finish();
            raw.close();
        }
        QSqlDatabase::removeDatabase(text8("foreign"));
    };
    withRaw([](QSqlQuery &q, QSqlDatabase &) {
        ASSERT_TRUE(q.exec(text8("CREATE TABLE DOCUMENT (DOCID INTEGER PRIMARY KEY, NAME VARCHAR(60))")));
        ASSERT_TRUE(q.exec(text8("INSERT INTO DOCUMENT (DOCID, NAME) VALUES (1, 'änderung')")));
    });
    {
        auto db = makeTestDatabase(TTestDriver::Standard, dir.path());
        db->Open();
        TSqlResult index = db->execute("SELECT COUNT(*) FROM sqlite_master WHERE name = 'QVX_DOCUMENT_UPPER_NAME'");
        ASSERT_TRUE(index.next());
        EXPECT_EQ(index.value(0).toInt(), 1);
        db->Close();
    }
    withRaw([](QSqlQuery &q, QSqlDatabase &raw) {
        ASSERT_TRUE(q.exec(text8("SELECT COUNT(*) FROM DOCUMENT WHERE UPPER(NAME) LIKE 'äNDERUNG%'")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 1);   // SQLite's own UPPER: ASCII letters only
        EXPECT_FALSE(q.exec(text8("INSERT INTO DOCUMENT (DOCID, NAME) VALUES (2, 'ärger')")));
        EXPECT_TRUE(q.lastError().text().contains(text8("qv_upper"))) << q.lastError().text().toStdString();
        EXPECT_FALSE(q.exec(text8("UPDATE DOCUMENT SET NAME = 'ändern' WHERE DOCID = 1")));
        // With the engine's functions the same program may write.
        ASSERT_TRUE(registerSqliteFunctions(sqliteHandle(raw)));
        EXPECT_TRUE(q.exec(text8("INSERT INTO DOCUMENT (DOCID, NAME) VALUES (2, 'ärger')"))) << q.lastError().text().toStdString();
    });
    auto db = makeTestDatabase(TTestDriver::Standard, dir.path());
    db->Open();
    EXPECT_EQ(db->checkIntegrity(), QStringList());
    TSqlResult r = db->execute("SELECT DOCID FROM DOCUMENT WHERE UPPER(NAME) LIKE 'ÄRG%' OR UPPER(NAME) LIKE 'ÄND%' ORDER BY DOCID");
    QList<int> ids;
    while (r.next())
        ids << r.value(0).toInt();
    EXPECT_EQ(ids, (QList<int>{1, 2}));
}

// The embedded engine reads a statement once to prepare it: the names, dates
// and ranges are rewritten on its tokens, which then stand for the prepared
// text as a fresh reading of it would, and the lazy cursor splits the
// statement from them.
TEST(EngineLikeRange, PreparedTokensStandForThePreparedStatement)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto db = makeTestDatabase(TTestDriver::Standard, dir.path());
    db->Open();
    db->CreateTable("DOCUMENT", {{"DOCID", ftInteger, 0, true}, {"NAME", ftString, 60, false}, {"CREATEDATE", ftDateTime, 0, false}},
                    {"DOCID"});
    const char *const cases[] = {
        "SELECT *\nFROM DOCUMENT\nWHERE UPPER(NAME) LIKE 'RECH%' AND DOCID != 3 AND NAME LIKE 'Kunde%'",
        "SELECT DOCID, NAME FROM \"DOCUMENT.DB\" D WHERE CREATEDATE >= '01.03.2024' AND (UPPER(NAME) LIKE 'O''B%' OR DOCID = ?) "
        "ORDER BY NAME DESC, DOCID",
        "SELECT * FROM DOCUMENT WHERE UPPER(NAME) LIKE 'A%' AND UPPER(NAME) LIKE 'AB%' ORDER BY UPPER(NAME)",
        "SELECT * FROM DOCUMENT -- UPPER(NAME) LIKE 'A%'\nWHERE NAME = '31.12.2023'",
        "SELECT COUNT(*) FROM DOCUMENT WHERE UPPER(NAME) LIKE 'X%'",
    };
    for (const char *c : cases) {
        const QString sql = text8(c);
        QList<TSqlToken> tokens;
        const qint64 before = TSqlTokenizer::tokenizedCount();
        const QString prepared = db->prepareSql(sql, true, tokens);
        EXPECT_EQ(TSqlTokenizer::tokenizedCount() - before, 1) << c;
        // As the rewrites on the text, one after the other.
        const TColumnKindLookup kinds = [](const QString &column) {
            return column == text8("CREATEDATE") ? TColumnKind::DateTime
                   : column.isEmpty()            ? TColumnKind::Unknown
                                                 : TColumnKind::Other;
        };
        EXPECT_EQ(prepared, addUpperLikeRanges(rewriteStandardSql(sql, true, kinds), true, nameIndexed)) << c;
        QString joined;
        for (const TSqlToken &t : tokens) {
            EXPECT_EQ(prepared.mid(t.Pos, t.Length), t.Text) << c;
            joined += t.Text;
        }
        EXPECT_EQ(joined, prepared) << c;
        TSelectParts fromTokens, fromText;
        const bool split = SplitSimpleSelect(prepared, tokens, fromTokens);
        EXPECT_EQ(split, SplitSimpleSelect(prepared, fromText)) << c;
        EXPECT_EQ(fromTokens.selectList, fromText.selectList) << c;
        EXPECT_EQ(fromTokens.tableRef, fromText.tableRef) << c;
        EXPECT_EQ(fromTokens.alias, fromText.alias) << c;
        EXPECT_EQ(fromTokens.where, fromText.where) << c;
        EXPECT_EQ(fromTokens.orderItems, fromText.orderItems) << c;
        EXPECT_EQ(fromTokens.orderDesc, fromText.orderDesc) << c;
    }
}
