// The rows a lazy cursor reads straight from SQLite are the rows the Qt driver
// gives: every column type with values of every storage class SQLite may hold
// in it (numbers as text, text in number columns, padded CHAR, dates as text
// and as numbers, blobs, empty values, NULL), read page by page both ways;
// and the statements it keeps prepared neither outlive nor block the
// connection.
#include "datasettestutil.h"
#include "platform/db/bookmark.h"
#include "platform/db/datasetcursor.h"
#include "platform/db/query.h"
#include "platform/db/statementlog.h"

#include <QDir>
#include <QFileInfo>
#include <mutex>
#include <random>
#include <set>
#include <thread>

namespace {

class DatasetPageReader : public DbTest
{
protected:
    // One row per value, the value in its column and NULL in the others.
    void createConversionTable()
    {
        db().execute(QStringList{"CREATE TABLE CONV (", "  K INTEGER NOT NULL,", "  I INTEGER,", "  S SMALLINT,",
                                 "  L BIGINT,", "  F FLOAT,", "  M MONEY,", "  N NUMERIC(10,2),", "  B BOOLEAN,",
                                 "  DT TIMESTAMP,", "  D DATE,", "  T TIME,", "  C CHAR(10),", "  V VARCHAR(20),",
                                 "  MEMO BLOB(240,1),", "  BIN BLOB(240,2),", "  TX TEXT,", "  PRIMARY KEY (K))"});
        struct Case
        {
            const char *column;
            QStringList literals;
        };
        const QStringList numbers{"42", "-7", "9007199254740993", "1.5", "-0.0", "1e308", "'12'", "' 12 '", "'abc'",
                                  "x'01'", "''", "NULL"};
        const QStringList dates{"'2024-01-31T13:45:00'", "'2024-01-31'", "'13:45:00'", "'2024-01-31 13:45:00.250'",
                                "45000.5", "45000", "'kein Datum'", "''", "x'3230'", "NULL"};
        const QStringList texts{"'abc   '", "'  vorn'", "''", "'   '", "'Ärger ß €'", "42", "1.5", "x'41'",
                                "x'c3a4'", "'Zeile 1' || char(10) || 'Zeile 2'", "'Ärger  '", "'€  '",
                                "CAST(x'c3' AS TEXT)", "CAST(x'41ff4220' AS TEXT)", "CAST(x'efbbbf4120' AS TEXT)",
                                "CAST(x'eda080' AS TEXT)", "NULL"};
        const QList<Case> cases{
            {"I", numbers},   {"S", numbers}, {"L", numbers}, {"F", numbers}, {"M", numbers}, {"N", numbers},
            {"B", {"1", "0", "'T'", "'true'", "'false'", "'Y'", "' j '", "2.5", "''", "x'00'", "NULL"}},
            {"DT", dates},    {"D", dates},   {"T", dates},   {"C", texts},   {"V", texts},   {"MEMO", texts},
            {"BIN", {"x'00ff10'", "x''", "'Text'", "7", "2.5", "NULL"}}, {"TX", texts}};
        int key = 0;
        for (const Case &c : cases)
            for (const QString &literal : c.literals) {
                db().execute(QStringLiteral("INSERT INTO CONV (K, %1) VALUES (%2, %3)")
                                 .arg(QLatin1String(c.column))
                                 .arg(++key)
                                 .arg(literal),
                             {}, false);
                m_keys.insert(QLatin1String(c.column) + QLatin1Char('|') + literal, key);
            }
    }

    std::unique_ptr<TRowCursor> cursor(const QString &sql, bool direct, int rowPage)
    {
        TCursorPlan plan;
        plan.sql = sql;
        auto c = std::make_unique<TRowCursor>(&db(), plan, 5, rowPage);
        c->setDirectPages(direct);
        c->open();
        return c;
    }

    static QString text(const QList<Variant> &row) { return EncodeKeyTuple(row); }

    QHash<QString, int> m_keys;   // "column|literal" -> K
};

INSTANTIATE_TEST_SUITE_P(Standard, DatasetPageReader, ::testing::Values(TTestDriver::Standard),
                         [](const ::testing::TestParamInfo<TTestDriver> &) { return std::string("Standard"); });

TEST_P(DatasetPageReader, GivesEveryValueAsTheDriverDoesInEveryOrderAndDirection)
{
    createConversionTable();
    for (const QString &sql : {QStringLiteral("SELECT * FROM CONV"), QStringLiteral("SELECT * FROM CONV ORDER BY C, K DESC"),
                              QStringLiteral("SELECT K, DT, C, BIN FROM CONV WHERE K > 3 ORDER BY V")}) {
        SCOPED_TRACE(sql.toStdString());
        auto direct = cursor(sql, true, 3);
        auto driver = cursor(sql, false, 3);
        ASSERT_EQ(direct->count(), driver->count());
        ASSERT_GT(direct->count(), 3);
        // Forwards (pages grow), backwards, then jumps.
        QList<int> positions;
        for (int p = 0; p < direct->count(); ++p)
            positions << p;
        for (int p = direct->count() - 1; p >= 0; --p)
            positions << p;
        std::mt19937 random(7);
        for (int i = 0; i < 60; ++i)
            positions << int(random() % unsigned(direct->count()));
        for (int p : positions) {
            SCOPED_TRACE(p);
            const QList<Variant> a = direct->valuesAt(p), b = driver->valuesAt(p);
            ASSERT_FALSE(b.isEmpty());
            EXPECT_EQ(text(a), text(b));
            EXPECT_EQ(direct->idAt(p), driver->idAt(p));
        }
        EXPECT_GT(direct->directPageReads(), 0);
        EXPECT_EQ(driver->directPageReads(), 0);
    }
    // A few of the conversions, spelled out.
    auto direct = cursor(QStringLiteral("SELECT K, I, F, DT, C, MEMO, BIN FROM CONV ORDER BY K"), true, 64);
    const struct
    {
        int column;
        const char *name, *literal;
        Variant want;
    } spelled[] = {
        {4, "C", "'abc   '", Variant(QStringLiteral("abc"))},
        {4, "C", "42", Variant(QStringLiteral("42"))},
        {1, "I", "'12'", Variant(qint64(12))},
        {1, "I", "NULL", Variant::Null()},
        {2, "F", "'abc'", Variant(0.0)},
        {3, "DT", "45000.5", Variant::fromDate(45000.5)},
        {3, "DT", "'kein Datum'", Variant::Null()},
        {5, "MEMO", "x'c3a4'", Variant(QStringLiteral("ä"))},
        {6, "BIN", "x'00ff10'", Variant(QByteArray::fromHex("00ff10"))},
    };
    for (const auto &c : spelled) {
        SCOPED_TRACE(std::string(c.name) + " " + c.literal);
        const int k = m_keys.value(QLatin1String(c.name) + QLatin1Char('|') + QLatin1String(c.literal), -1);
        ASSERT_GT(k, 0);
        const QList<Variant> row = direct->valuesAt(k - 1);
        ASSERT_EQ(row.size(), 7);
        EXPECT_EQ(row[0].toInt64(), k);
        EXPECT_EQ(text({row[c.column]}), text({c.want}));
    }
}

// A cursor with large pages (a grid that reads every row) reads a screen's
// rows for the first row and for a row away from the last page read; a walk
// on from there reads pages of the size asked for, each further one twice
// the one before up to four of them.
TEST_P(DatasetPageReader, APageAwayFromTheLastIsAScreenAndAWalksPagesGrowFromThere)
{
    db().execute(QStringLiteral("CREATE TABLE WALK (K INTEGER NOT NULL, NAME VARCHAR(20), PRIMARY KEY (K))"));
    db().execute(QStringLiteral("INSERT INTO WALK (K, NAME) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                "FROM n WHERE i < 3000) SELECT i, 'Zeile ' || i FROM n"));
    TCursorPlan plan;
    plan.sql = QStringLiteral("SELECT * FROM WALK ORDER BY K");
    const auto open = [&] {
        // Through the driver: each page is one statement naming its rows.
        auto c = std::make_unique<TRowCursor>(&db(), plan, 1000, 512);
        c->setDirectPages(false);
        c->open();
        return c;
    };
    TStatementLog log(&db());
    const auto pagesRead = [&log] {
        QList<int> rows;
        for (const QString &sql : log.statements())
            if (const qsizetype in = sql.indexOf(QLatin1String(".rowid IN (")); in >= 0)
                rows << int(QStringView(sql).mid(in).count(QLatin1Char(','))) + 1;
        log.clear();
        return rows;
    };
    auto walk = open();
    pagesRead();
    ASSERT_FALSE(walk->rowAt(0).toList().isEmpty());
    EXPECT_EQ(pagesRead(), QList<int>{64}) << "the first screen";
    for (int p = 0; p < 3000; ++p) {
        const QList<Variant> row = walk->rowAt(p).toList();
        ASSERT_EQ(row.value(0).toInt64(), p + 1);
    }
    EXPECT_EQ(pagesRead(), (QList<int>{512, 1024, 1400})) << "the walk on from it";

    auto jump = open();
    pagesRead();
    ASSERT_EQ(jump->rowAt(1500).toList().value(0).toInt64(), 1501);
    EXPECT_EQ(pagesRead(), QList<int>{64}) << "a row far from the start: a screen's rows";
    ASSERT_EQ(jump->rowAt(1536).toList().value(0).toInt64(), 1537);
    EXPECT_EQ(pagesRead(), QList<int>{512}) << "the page after it";
    ASSERT_EQ(jump->rowAt(1000).toList().value(0).toInt64(), 1001);
    ASSERT_EQ(jump->rowAt(1600).toList().value(0).toInt64(), 1601);
    EXPECT_EQ(pagesRead(), QList<int>{64}) << "a row gone back to, then one still held";
}

TEST_P(DatasetPageReader, AColumnOfRowsByTheirIdentitiesIsTheColumnOfThoseRows)
{
    createConversionTable();
    for (const QString &sql : {QStringLiteral("SELECT * FROM CONV ORDER BY C, K DESC"),
                              QStringLiteral("SELECT K, DT, C, BIN FROM CONV WHERE K > 3 ORDER BY V")}) {
        SCOPED_TRACE(sql.toStdString());
        auto direct = cursor(sql, true, 3);
        auto driver = cursor(sql, false, 3);
        // Every row four times in a random order: more identities than one
        // statement binds, the same row at several places, and one row that
        // does not exist.
        std::vector<QString> ids;
        std::vector<int> positions;
        for (int round = 0; round < 4; ++round)
            for (int p = 0; p < direct->count(); ++p)
                positions.push_back(p);
        std::shuffle(positions.begin(), positions.end(), std::mt19937(11));
        for (int p : positions)
            ids.push_back(direct->idAt(p));
        ASSERT_GT(ids.size(), 600u);
        ids.insert(ids.begin() + 300, EncodeKeyTuple({Variant(qint64(999999))}));
        positions.insert(positions.begin() + 300, -1);
        for (int column = 0; column < direct->fieldDefs().size(); ++column) {
            SCOPED_TRACE(column);
            const int reads = direct->directPageReads();
            const std::vector<Variant> a = direct->columnOfIds(ids, column), b = driver->columnOfIds(ids, column);
            EXPECT_GT(direct->directPageReads(), reads);
            ASSERT_EQ(a.size(), ids.size());
            ASSERT_EQ(b.size(), ids.size());
            for (size_t i = 0; i < ids.size(); ++i) {
                const Variant want = positions[i] < 0 ? Variant::Null() : direct->valuesAt(positions[i]).value(column);
                ASSERT_EQ(text({a[i]}), text({want})) << i;
                ASSERT_EQ(text({b[i]}), text({want})) << i;
            }
        }
        EXPECT_EQ(driver->directPageReads(), 0);
    }
}

// A walk in the table's order reads each page by its range of rowids. What
// another connection changed after the identities were read shows as it does
// through the driver: a row deleted since is gone, a row changed since has
// its new values, and a row inserted since into a gap of the range stays
// out (the positions are the snapshot's). Pages with wide gaps between
// their rowids, and pages in another order, read the same rows.
TEST_P(DatasetPageReader, PagesReadByTheirRangeOfRowidsKeepTheSnapshotsRows)
{
    db().execute(QStringLiteral("CREATE TABLE GAPS (K INTEGER NOT NULL, V CHAR(20), PRIMARY KEY (K))"));
    for (const QString &sql : {QStringLiteral("SELECT * FROM GAPS"), QStringLiteral("SELECT * FROM GAPS ORDER BY V DESC")}) {
        SCOPED_TRACE(sql.toStdString());
        // Odd keys: every range has gaps; from 101 on, a key every 50.
        db().execute(QStringLiteral("DELETE FROM GAPS"));
        for (int k = 1; k < 100; k += 2)
            db().execute(QStringLiteral("INSERT INTO GAPS (K, V) VALUES (%1, 'v%1')").arg(k));
        for (int k = 101; k < 2000; k += 50)
            db().execute(QStringLiteral("INSERT INTO GAPS (K, V) VALUES (%1, 'v%1')").arg(k));
        auto direct = cursor(sql, true, 8);
        auto driver = cursor(sql, false, 8);
        ASSERT_EQ(direct->count(), 88);
        for (int p = 0; p < direct->count(); ++p)
            ASSERT_EQ(direct->idAt(p), driver->idAt(p));
        {
            auto other = secondConnection();
            other->Open();
            other->execute(QStringLiteral("DELETE FROM GAPS WHERE K IN (5, 151)"));
            other->execute(QStringLiteral("UPDATE GAPS SET V = 'neu' WHERE K IN (7, 201)"));
            other->execute(QStringLiteral("INSERT INTO GAPS (K, V) VALUES (4, 'x4'), (6, 'x6'), (152, 'x152')"));
            other->Close();
        }
        std::vector<QList<Variant>> read;
        TStatementLog log(&db());
        for (int p = 0; p < direct->count(); ++p)
            read.push_back(direct->valuesAt(p));
        const QStringList statements = log.statements();
        for (int p = 0; p < direct->count(); ++p) {
            SCOPED_TRACE(p);
            const QList<Variant> &a = read[size_t(p)], b = driver->valuesAt(p);
            const qint64 k = DecodeKeyTuple(direct->idAt(p)).value(0).toInt64();
            if (k == 5 || k == 151) {
                EXPECT_TRUE(a.isEmpty());
                EXPECT_TRUE(b.isEmpty());
                continue;
            }
            ASSERT_EQ(a.size(), 2);
            EXPECT_EQ(a[0].toInt64(), k);
            EXPECT_EQ(a[1].toString(), k == 7 || k == 201 ? QStringLiteral("neu") : QStringLiteral("v%1").arg(k));
            EXPECT_EQ(text(a), text(b));
        }
        if (sql.contains(QLatin1String("ORDER BY")))
            continue;
        // The pages of odd keys were read by range, those of the sparse keys
        // by their list.
        int ranges = 0, lists = 0;
        for (const QString &s : statements) {
            ranges += s.contains(QLatin1String("BETWEEN")) ? 1 : 0;
            lists += s.contains(QLatin1String(".rowid IN (")) ? 1 : 0;
        }
        EXPECT_GT(ranges, 0);
        EXPECT_GT(lists, 0);
    }
}

// Open files of this process whose name ends so.
int openFiles(const QString &suffix)
{
    int n = 0;
    for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System))
        n += fd.symLinkTarget().endsWith(suffix, Qt::CaseInsensitive) ? 1 : 0;
    return n;
}

TEST_P(DatasetPageReader, KeptStatementsLetTheDatabaseCloseAndReopen)
{
    createPeople(db(), 40);
    TQuery q(&db());
    q.SQL << QStringLiteral("SELECT * FROM PEOPLE ORDER BY CITY");
    q.setFetchSizes(4, 3);
    q.Open();
    QList<int> before;
    for (q.First(); !q.Eof(); q.Next())
        before << q.FieldByName(QStringLiteral("ID"))->AsInteger();
    ASSERT_EQ(before.size(), 40);
    const QString table = QStringLiteral("PEOPLE.DB");
    ASSERT_GT(openFiles(table), 0);
    // The cursor holds its prepared page statements; closing the database
    // must still close the table files.
    db().Close();
    EXPECT_EQ(openFiles(table), 0);
    db().Open();
    db().execute(QStringLiteral("UPDATE PEOPLE SET NAME = 'neu' WHERE ID = 7"));
    q.Refresh();
    QList<int> after;
    QString seven;
    for (q.First(); !q.Eof(); q.Next()) {
        after << q.FieldByName(QStringLiteral("ID"))->AsInteger();
        if (after.last() == 7)
            seven = q.FieldByName(QStringLiteral("NAME"))->AsString();
    }
    EXPECT_EQ(after, before);
    EXPECT_EQ(seven, QStringLiteral("neu"));
}

} // namespace

// A row whose reading fails (here SQLite's integer overflow in a computed
// column, as a server that goes away in mid-read fails) raises an error: it is
// not taken for a row without values or for the end of the rows, when a
// column of many rows is read by their identities and when it is shown.
TEST_P(DatasetPageReader, ARowThatCannotBeReadRaisesAnError)
{
    if (!isStandard())
        GTEST_SKIP() << "the overflow is the embedded engine's own";
    db().execute(QStringLiteral("CREATE TABLE BIG (K INTEGER NOT NULL, V BIGINT, PRIMARY KEY (K))"));
    for (int k = 1; k <= 5; ++k)
        db().execute(QStringLiteral("INSERT INTO BIG (K, V) VALUES (%1, %2)").arg(k).arg(k * 10));
    TQuery q(&db());
    q.SQL << QStringLiteral("SELECT K, ABS(V) AS A FROM BIG ORDER BY K");
    q.setFetchSizes(8, 8);
    q.Open();
    QList<TBookmark> marks;
    for (q.First(); !q.Eof(); q.Next())
        marks << q.GetBookmark();
    ASSERT_EQ(marks.size(), 5);
    // Row 4 can no longer be read; rows 1 to 3 come before it in the statement.
    db().execute(QStringLiteral("UPDATE BIG SET V = -9223372036854775807 - 1 WHERE K = 4"));
    QList<Variant> values;
    EXPECT_THROW(values = q.FieldValuesOfBookmarks(marks, QStringLiteral("A")), EDatabaseError) << values.size();
    q.Close();
    q.Open();
    QStringList shown;
    EXPECT_THROW(
        {
            for (q.First(); !q.Eof(); q.Next())
                shown << q.FieldByName(QStringLiteral("K"))->AsString() + u'=' + q.FieldByName(QStringLiteral("A"))->AsString();
        },
        EDatabaseError)
        << shown.join(u' ').toStdString();
}

// A column as UTF-8 text is each value's text as the driver's rows give it,
// for every stored kind; many rows are read in parts on connections of their
// own, which see what the program's connection sees: inside its transaction,
// its own changes.
TEST_P(DatasetPageReader, AColumnAsTextIsEachValuesTextAlsoReadInPartsAtOnce)
{
    createConversionTable();
    const int conv = int(m_keys.size());
    db().execute(QStringLiteral("INSERT INTO CONV (K, C, MEMO) WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 "
                                "FROM n WHERE i < 40000) SELECT i, 'Zeile ' || i || '  ', 'Ä' || i FROM n")
                     .arg(conv + 1));
    auto direct = cursor(QStringLiteral("SELECT * FROM CONV ORDER BY K"), true, 64);
    ASSERT_EQ(direct->count(), 40000);
    // Every row of the values of every kind three times, many others once, a
    // row that does not exist; shuffled.
    std::vector<qint64> rowids;
    for (int round = 0; round < 3; ++round)
        for (int k = 1; k <= conv; ++k)
            rowids.push_back(k);
    for (int k = conv + 1; k <= 40000; k += 2)
        rowids.push_back(k);
    rowids.push_back(999999);
    std::shuffle(rowids.begin(), rowids.end(), std::mt19937(5));
    std::vector<QString> ids;
    for (const qint64 r : rowids)
        ids.push_back(EncodeKeyTuple({Variant(r)}));
    for (const char *name : {"C", "MEMO", "I", "DT", "BIN"}) {
        SCOPED_TRACE(name);
        const int column = int(std::find_if(direct->fieldDefs().cbegin(), direct->fieldDefs().cend(),
                                            [&](const TFieldDef &d) { return d.Name == QLatin1String(name); })
                               - direct->fieldDefs().cbegin());
        const int parts = direct->ownConnectionParts();
        TUtf8List texts;
        ASSERT_TRUE(direct->textsOfRowids(rowids, column, texts));
        EXPECT_GT(direct->ownConnectionParts(), parts + 1);
        const std::vector<Variant> want = direct->columnOfIds(ids, column);
        ASSERT_EQ(texts.size(), qsizetype(want.size()));
        for (size_t i = 0; i < want.size(); ++i)
            ASSERT_EQ(texts.string(qsizetype(i)), want[i].isEmptyOrNull() ? QString() : want[i].toString())
                << rowids[i];
    }
    const int c = int(std::find_if(direct->fieldDefs().cbegin(), direct->fieldDefs().cend(),
                                   [](const TFieldDef &d) { return d.Name == QLatin1String("C"); })
                      - direct->fieldDefs().cbegin());
    TUtf8List texts;
    ASSERT_TRUE(direct->textsOfRowids({conv + 1, 40000}, c, texts));
    EXPECT_EQ(texts.string(0), QStringLiteral("Zeile %1").arg(conv + 1));

    // Only the texts a sieve keeps, in order, the sieve called on the
    // threads that read the parts; a row that is gone gives an empty text
    // only where the sieve keeps that.
    TUtf8List all;
    ASSERT_TRUE(direct->textsOfRowids(rowids, c, all));
    for (const bool keepEmpty : {true, false}) {
        SCOPED_TRACE(keepEmpty);
        std::mutex seen;
        std::set<std::thread::id> sifting;
        const auto keep = [&](QByteArrayView text) {
            {
                const std::lock_guard lock(seen);
                sifting.insert(std::this_thread::get_id());
            }
            return text.isEmpty() ? keepEmpty : text.contains('3');
        };
        QStringList want;
        for (qsizetype i = 0; i < all.size(); ++i)
            if (keep(all.at(i)))
                want << all.string(i);
        sifting.clear();
        const int parts = direct->ownConnectionParts();
        TUtf8List kept;
        ASSERT_TRUE(direct->textsOfRowids(rowids, c, kept, sieveOfEach(keep)));
        EXPECT_GT(direct->ownConnectionParts(), parts + 1);
        EXPECT_GT(want.size(), 1000);
        EXPECT_EQ(want.contains(QString()), keepEmpty);
        EXPECT_EQ(kept.strings(), want);
        EXPECT_GT(sifting.size(), size_t(1));
    }

    // Inside a transaction of the program's connection, its change is read.
    db().StartTransaction();
    db().execute(QStringLiteral("UPDATE CONV SET C = 'geändert' WHERE K = %1").arg(conv + 1));
    const int parts = direct->ownConnectionParts();
    ASSERT_TRUE(direct->textsOfRowids(rowids, c, texts));
    const auto at = std::find(rowids.begin(), rowids.end(), qint64(conv + 1));
    ASSERT_NE(at, rowids.end());
    EXPECT_EQ(texts.string(at - rowids.begin()), QStringLiteral("geändert"));
    EXPECT_EQ(direct->ownConnectionParts(), parts);
    db().Rollback();
}

// Rows asked for in rowid order (a selection in the table's order) come in
// that order from parts read at once, with a row asked for twice in a row at
// both places and a row that is gone empty at its place, or left out where a
// sieve leaves out the empty text.
TEST_P(DatasetPageReader, RowsAskedForInRowidOrderKeepEveryPlace)
{
    db().execute(QStringLiteral("CREATE TABLE ORD (K INTEGER NOT NULL, C VARCHAR(20), PRIMARY KEY (K))"));
    db().execute(QStringLiteral("INSERT INTO ORD (K, C) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                "FROM n WHERE i < 60000) SELECT i, 'Zeile ' || i FROM n"));
    auto direct = cursor(QStringLiteral("SELECT * FROM ORD ORDER BY K"), true, 64);
    ASSERT_EQ(direct->count(), 60000);
    db().execute(QStringLiteral("DELETE FROM ORD WHERE K IN (3, 30001)"));
    std::vector<qint64> rowids;
    for (qint64 k = 1; k <= 60000; k += 2) {
        rowids.push_back(k);
        if (k % 1000 == 1)
            rowids.push_back(k);
    }
    rowids.push_back(70000);   // beyond the last row
    const auto expected = [&](bool sieved, bool keepEmpty) {
        QStringList want;
        for (const qint64 k : rowids) {
            const bool gone = k == 3 || k == 30001 || k == 70000;
            const QString text = gone ? QString() : QStringLiteral("Zeile %1").arg(k);
            if (!sieved || (text.isEmpty() ? keepEmpty : text.contains(u'7')))
                want << text;
        }
        return want;
    };
    const int c = 1;
    ASSERT_EQ(direct->fieldDefs()[c].Name, QLatin1String("C"));
    struct Case { bool sieved, keepEmpty; };
    for (const Case &cs : {Case{false, false}, Case{true, true}, Case{true, false}}) {
        SCOPED_TRACE(testing::Message() << cs.sieved << cs.keepEmpty);
        const auto keep = [&](QByteArrayView text) { return text.isEmpty() ? cs.keepEmpty : text.contains('7'); };
        const int parts = direct->ownConnectionParts();
        TUtf8List texts;
        if (cs.sieved)
            ASSERT_TRUE(direct->textsOfRowids(rowids, c, texts, sieveOfEach(keep)));
        else
            ASSERT_TRUE(direct->textsOfRowids(rowids, c, texts));
        EXPECT_GT(direct->ownConnectionParts(), parts + 1);
        EXPECT_EQ(texts.strings(), expected(cs.sieved, cs.keepEmpty));
    }
}
