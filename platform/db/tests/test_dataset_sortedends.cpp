// A result sorted by a column without index over a table of many pages: the
// first screen, the last row and the way back, and the rows in between show
// what a plain ORDER BY shows, also after another connection inserted,
// deleted and renamed rows between the first screen and the last row. On
// SQLite the sort's scan reads the table's file ahead in blocks (the table
// lies in a file of its own, attached to the connection).
#include "datasettestutil.h"
#include "platform/db/query.h"
#include "platform/db/sqlitereadahead.h"
#include "platform/db/statementlog.h"
#include "platform/db/sqlstatement.h"
#include "platform/db/transaction.h"

namespace {

constexpr int kRows = 1500;
constexpr int kChunk = 40;

// NAME in an order of its own, unlike ID's; FILLER makes the table about
// 400 KiB, more than one block read ahead.
QString nameOf(int id)
{
    return QStringLiteral("Name %1").arg(id * 7919 % 10007, 5, 10, QLatin1Char('0'));
}

class DatasetSortedEnds : public DbTest
{
protected:
    void createRows()
    {
        db().execute(QStringList{"CREATE TABLE SORTROWS (", "  ID INTEGER NOT NULL,", "  NAME CHAR(40),",
                                 "  FILLER CHAR(240),", "  PRIMARY KEY (ID))"});
        TTransactionScope scope(db());
        TSqlStatement insert(db(), QStringLiteral("INSERT INTO SORTROWS (ID, NAME, FILLER) VALUES (:ID, :NAME, :FILLER)"));
        for (int id = 1; id <= kRows; ++id) {
            insert.bindValue(QStringLiteral("ID"), id);
            insert.bindValue(QStringLiteral("NAME"), nameOf(id));
            insert.bindValue(QStringLiteral("FILLER"), QString(240, QLatin1Char('a' + id % 26)));
            insert.execute();
        }
        scope.Commit();
    }

    // The plain statement's order, read on another connection.
    static QList<int> plainIds(TDatabase &other, const QString &order)
    {
        QList<int> out;
        TSqlResult r = other.execute(QStringLiteral("SELECT ID FROM SORTROWS ORDER BY ") + order + QStringLiteral(", ID"));
        while (r.next())
            out << r.value(0).toInt();
        return out;
    }

    std::unique_ptr<TQuery> openSorted(const QString &order)
    {
        auto q = std::make_unique<TQuery>(&db());
        q->SQL << QStringLiteral("SELECT * FROM SORTROWS ORDER BY ") + order;
        q->setFetchSizes(kChunk, 16, 0);
        q->Open();
        return q;
    }

    static QList<int> firstIds(TDataSet &q, int n)
    {
        QList<int> out;
        for (q.First(); !q.Eof() && out.size() < n; q.Next())
            out << q.FieldByName("ID")->AsInteger();
        return out;
    }

    static QList<int> lastIds(TDataSet &q, int n)
    {
        QList<int> out;
        for (q.Last(); !q.Bof() && out.size() < n; q.Prior())
            out.prepend(q.FieldByName("ID")->AsInteger());
        return out;
    }
};

const char *const kOrders[] = {"NAME", "NAME DESC", "FILLER DESC, NAME"};

TEST_P(DatasetSortedEnds, EndsAndMiddleAreThoseOfAPlainOrderBy)
{
    createRows();
    auto other = secondConnection();
    other->Open();
    char round = 'k';
    for (const char *o : kOrders) {
        const QString order = QString::fromLatin1(o);
        SCOPED_TRACE(order.toStdString());
        // Another program's commit: the pages this connection holds are
        // read from the file again.
        other->execute(QStringLiteral("UPDATE SORTROWS SET FILLER = :F WHERE ID = 1"),
                       {{QStringLiteral("F"), QString(200, QLatin1Char(round++))}});
        const QList<int> plain = plainIds(*other, order);
        ASSERT_EQ(plain.size(), kRows);
        const qint64 blocks = sqliteReadAheadBlocksRead();
        auto q = openSorted(order);
        EXPECT_EQ(firstIds(*q, 30), plain.mid(0, 30));
        if (isStandard()) {
            EXPECT_GT(sqliteReadAheadBlocksRead(), blocks) << "the sort's scan reads the table's file ahead";
        }
        EXPECT_EQ(lastIds(*q, 30), plain.mid(kRows - 30));
        EXPECT_EQ(q->RecordCount(), kRows);
        // A row inside: every identity in order.
        q->setRecNo(kRows / 2);
        EXPECT_EQ(q->FieldByName("ID")->AsInteger(), plain[kRows / 2 - 1]);
        EXPECT_EQ(firstIds(*q, kRows), plain);
    }
}

// Between the first screen and the last row another connection deletes the
// first and the last row of the order, renames a row of the middle so that
// it sorts last but one, and adds a row that sorts first and one that sorts
// last (names that sort so in every collation: a beginning of the others,
// letters after their digits).
// SQLite notices the commit and reads the keys anew; the servers show the
// identities read at opening until the dataset is refreshed.
TEST_P(DatasetSortedEnds, AnotherConnectionsChangesShowAtTheLastRow)
{
    createRows();
    auto other = secondConnection();
    other->Open();
    char round = 'k';
    for (const char *o : {"NAME", "NAME DESC"}) {
        const QString order = QString::fromLatin1(o);
        const bool desc = order.endsWith(QLatin1String("DESC"));
        SCOPED_TRACE(order.toStdString());
        // The first screen's scan reads the file (and keeps the block it
        // read last).
        other->execute(QStringLiteral("UPDATE SORTROWS SET FILLER = :F WHERE ID = 2"),
                       {{QStringLiteral("F"), QString(200, QLatin1Char(round++))}});
        const QList<int> before = plainIds(*other, order);
        auto q = openSorted(order);
        ASSERT_EQ(firstIds(*q, 20), before.mid(0, 20));

        const int firstId = before.first(), lastId = before.last(), middleId = before[kRows / 2];
        other->execute(QStringLiteral("DELETE FROM SORTROWS WHERE ID IN (%1, %2)").arg(firstId).arg(lastId));
        other->execute(QStringLiteral("UPDATE SORTROWS SET NAME = :NAME WHERE ID = %1").arg(middleId),
                       {{QStringLiteral("NAME"), desc ? QStringLiteral("Nam") : QStringLiteral("Name Z")}});
        const int top = kRows + 1, bottom = kRows + 2;
        other->execute(QStringLiteral("INSERT INTO SORTROWS (ID, NAME, FILLER) VALUES (%1, :NAME, 'x')").arg(top),
                       {{QStringLiteral("NAME"), desc ? QStringLiteral("Name ZZ") : QStringLiteral("Na")}});
        other->execute(QStringLiteral("INSERT INTO SORTROWS (ID, NAME, FILLER) VALUES (%1, :NAME, 'y')").arg(bottom),
                       {{QStringLiteral("NAME"), desc ? QStringLiteral("Na") : QStringLiteral("Name ZZ")}});
        if (!isStandard())
            q->Refresh();
        const QList<int> after = plainIds(*other, order);
        ASSERT_EQ(after.size(), kRows);
        ASSERT_EQ(after.first(), top);
        ASSERT_EQ(after.mid(kRows - 2), (QList<int>{middleId, bottom}));

        EXPECT_EQ(lastIds(*q, 30), after.mid(kRows - 30));
        EXPECT_EQ(q->RecordCount(), kRows);
        EXPECT_EQ(firstIds(*q, 30), after.mid(0, 30));
        q->setRecNo(kRows / 3);
        EXPECT_EQ(q->FieldByName("ID")->AsInteger(), after[kRows / 3 - 1]);

        // Back as it was for the next order.
        other->execute(QStringLiteral("DELETE FROM SORTROWS WHERE ID > %1").arg(kRows));
        other->execute(QStringLiteral("UPDATE SORTROWS SET NAME = :NAME WHERE ID = %1").arg(middleId),
                       {{QStringLiteral("NAME"), nameOf(middleId)}});
        for (int id : {firstId, lastId})
            other->execute(QStringLiteral("INSERT INTO SORTROWS (ID, NAME, FILLER) VALUES (%1, :NAME, 'z')").arg(id),
                           {{QStringLiteral("NAME"), nameOf(id)}});
        if (HasFailure())
            return;
    }
}

// On SQLite a chunk at either end of a large table reads only the rows
// within a bound on the first order value, found from a sample of the
// table. The chunks are those of the plain statement for orders whose
// first value has NULLs, ties and both directions, with a condition and
// without; a table too small for a sample is read without a bound.
TEST_P(DatasetSortedEnds, TheEndsOfALargeTableAreReadWithinABound)
{
    if (!isStandard())
        GTEST_SKIP() << "the servers sort such an order themselves";
    db().execute(QStringList{"CREATE TABLE BOUNDROWS (", "  ID INTEGER NOT NULL,", "  GRP INTEGER,", "  NAME CHAR(40),",
                             "  PRIMARY KEY (ID))"});
    {
        TTransactionScope scope(db());
        TSqlStatement insert(db(), QStringLiteral("INSERT INTO BOUNDROWS (ID, GRP, NAME) VALUES (:ID, :GRP, :NAME)"));
        for (int id = 1; id <= 6000; ++id) {
            insert.bindValue(QStringLiteral("ID"), id);
            insert.bindValue(QStringLiteral("GRP"), id % 7 == 0 ? QVariant() : QVariant(id % 5));
            insert.bindValue(QStringLiteral("NAME"), id % 11 == 0 ? QVariant() : QVariant(nameOf(id / 3)));
            insert.execute();
        }
        scope.Commit();
    }
    auto other = secondConnection();
    other->Open();
    const struct
    {
        const char *where, *order;
    } cases[] = {
        {"", "NAME"},
        {"", "NAME DESC"},
        {"", "GRP, NAME DESC"},
        {"", "GRP DESC, NAME"},
        {" WHERE ID % 3 = 0", "NAME"},
        {" WHERE GRP IS NOT NULL", "GRP, NAME"},                   // the first rows tie with the bound
        {" WHERE NAME IS NULL OR ID % 1000 = 0", "NAME DESC"},     // the sample finds too few values
        {" WHERE ID > 5990", "NAME"},                              // fewer rows than a chunk's sample
    };
    for (const auto &c : cases) {
        const QString where = QString::fromLatin1(c.where), order = QString::fromLatin1(c.order);
        SCOPED_TRACE((where + QStringLiteral(" ORDER BY ") + order).toStdString());
        QList<int> plain;
        TSqlResult r = other->execute(QStringLiteral("SELECT ID FROM BOUNDROWS") + where + QStringLiteral(" ORDER BY ")
                                      + order + QStringLiteral(", ID"));
        while (r.next())
            plain << r.value(0).toInt();
        r.finish();
        TStatementLog log(&db());
        TQuery q(&db());
        q.SQL << QStringLiteral("SELECT * FROM BOUNDROWS") + where + QStringLiteral(" ORDER BY ") + order;
        q.setFetchSizes(8, 4, 0);
        q.Open();
        EXPECT_EQ(firstIds(q, 16), plain.mid(0, 16));
        EXPECT_EQ(lastIds(q, 16), plain.mid(plain.size() - 16));
        EXPECT_EQ(q.RecordCount(), plain.size());
        // The bound names the first order value in parentheses.
        const QString bound = QLatin1Char('(') + order.section(QLatin1Char(','), 0, 0).section(QLatin1Char(' '), 0, 0)
                              + QLatin1String(") ");
        int bounded = 0;
        for (const QString &sql : log.statements())
            bounded += sql.contains(QLatin1String("QV_K0 FROM BOUNDROWS")) && sql.contains(bound);
        if (where.contains(QLatin1String("5990")) || where.contains(QLatin1String("1000"))) {
            EXPECT_EQ(bounded, 0) << log.statements().join(u'\n').toStdString();
        } else {
            EXPECT_GE(bounded, 1) << log.statements().join(u'\n').toStdString();
        }
        EXPECT_EQ(firstIds(q, int(plain.size())), plain);
    }
}

} // namespace

QV_DB_TEST_WITH_POSTGRES(DatasetSortedEnds);
