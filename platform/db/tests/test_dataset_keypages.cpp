// The identities a lazy dataset holds while it walks a large result: only the
// chunks near the rows asked for stay (a walk over every row does not keep
// the keys of all of them), and an order without index reads its first and
// last rows as chunks, the list of every identity only once a row farther
// inside is asked for. Rows, positions and bookmarks stay those of a plain
// query through walks, jumps, posts, deletes, filters and the changes of a
// second connection; the table's stamp tells whether anybody changed it.
#include "datasettestutil.h"
#include "platform/db/query.h"
#include "platform/db/statementlog.h"

#include <algorithm>

namespace {

class DatasetKeyPages : public DbTest
{
protected:
    std::unique_ptr<TQuery> openQuery(const QString &sql, int keyChunk, int heldChunks)
    {
        auto q = std::make_unique<TQuery>(&db());
        q->SQL << sql;
        q->RequestLive = true;
        q->setFetchSizes(keyChunk, 2, heldChunks);
        q->Open();
        return q;
    }

    QList<int> plainIds(const QString &where, const QString &order)
    {
        QList<int> out;
        for (const QVariant &v : column(QStringLiteral("SELECT ID FROM PEOPLE") + where + QStringLiteral(" ORDER BY ")
                                        + (order.isEmpty() ? QString() : order + QStringLiteral(", ")) + QStringLiteral("ID")))
            out << v.toInt();
        return out;
    }

    static QList<int> idsBackwards(TDataSet &q)
    {
        QList<int> out;
        for (q.Last(); !q.Bof(); q.Prior())
            out.prepend(q.FieldByName("ID")->AsInteger());
        return out;
    }

    // Statements that read the identities of the result (with or without a
    // limit).
    static QStringList keyReads(const TStatementLog &log)
    {
        QStringList out;
        for (const QString &sql : log.statements())
            if (sql.contains(QLatin1String("QV_K0 FROM PEOPLE")) && sql.contains(QLatin1String("ORDER BY"))
                && !sql.startsWith(QLatin1String("EXPLAIN")))
                out << sql;
        return out;
    }
};

struct KeyQuery
{
    const char *where;
    const char *order;
};

const KeyQuery kQueries[] = {
    {"", ""},                           // table order
    {" WHERE AGE < 30", "AGE"},         // an index's order
    {"", "NAME"},                       // no index: its ends as chunks, else one list
    {" WHERE FLAG = 'T'", "CITY DESC, NAME"},
};

QString sqlOf(const KeyQuery &k)
{
    const QString order = QString::fromLatin1(k.order);
    return QStringLiteral("SELECT * FROM PEOPLE") + QString::fromLatin1(k.where)
           + (order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order);
}

// Two chunks of three identities held at most: walks both ways, jumps by
// record number, a bookmark whose chunk was dropped, posts and deletes in
// the middle, and a second connection's inserts and deletes followed by a
// refresh.
TEST_P(DatasetKeyPages, WalksJumpsAndWritesHoldingFewChunks)
{
    createPeople(db(), 60);
    db().execute(QStringLiteral("CREATE INDEX PEOPLE_AGE ON PEOPLE (AGE)"));
    auto other = secondConnection();
    other->Open();
    for (const KeyQuery &k : kQueries) {
        SCOPED_TRACE(sqlOf(k).toStdString());
        db().execute(QStringLiteral("DELETE FROM PEOPLE WHERE ID > 60"));
        const QString where = QString::fromLatin1(k.where), order = QString::fromLatin1(k.order);
        auto q = openQuery(sqlOf(k), 3, 2);
        QList<int> plain = plainIds(where, order);
        ASSERT_GT(plain.size(), 12);
        const TBookmark first = q->GetBookmark();
        EXPECT_EQ(idsToEof(*q), plain);
        EXPECT_EQ(idsBackwards(*q), plain);
        // The first row's chunk went while the walk went on; its bookmark
        // and record number still find it.
        q->Last();
        q->GotoBookmark(first);
        EXPECT_EQ(q->FieldByName("ID")->AsInteger(), plain.first());
        EXPECT_EQ(q->RecNo(), 1);
        for (int r : {int(plain.size()) - 1, 2, int(plain.size()) / 2, 7, int(plain.size())}) {
            q->setRecNo(r);
            EXPECT_EQ(q->FieldByName("ID")->AsInteger(), plain[r - 1]) << r;
        }
        EXPECT_EQ(q->RecordCount(), plain.size());

        // A post and a delete in the middle, then every row again.
        q->setRecNo(int(plain.size()) / 2);
        q->Delete();
        q->Append();
        q->FieldByName("ID")->setAsInteger(61);
        q->FieldByName("NAME")->setAsString(QStringLiteral("Name30b"));
        q->FieldByName("AGE")->setAsInteger(20);
        q->FieldByName("FLAG")->setAsString(QStringLiteral("T"));
        q->Post();
        plain = plainIds(where, order);
        if (plain.contains(61)) {
            EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 61);
            EXPECT_EQ(q->RecNo(), plain.indexOf(61) + 1);
        }
        q->First();
        EXPECT_EQ(idsToEof(*q), plain);
        EXPECT_EQ(idsBackwards(*q), plain);

        // A filter over the walk.
        q->setFilter(QStringLiteral("AGE >= 10"));
        q->setFiltered(true);
        const QString filtered = where.isEmpty() ? QStringLiteral(" WHERE AGE >= 10") : where + QStringLiteral(" AND AGE >= 10");
        q->First();
        EXPECT_EQ(idsToEof(*q), plainIds(filtered, order));
        EXPECT_EQ(idsBackwards(*q), plainIds(filtered, order));
        q->setFiltered(false);

        // The other connection changes the row count while the dataset
        // stands in the middle; a refresh shows the rows as they are now.
        q->setRecNo(10);
        const int standing = q->FieldByName("ID")->AsInteger();
        other->execute(QStringLiteral("DELETE FROM PEOPLE WHERE ID IN (2, 3, 59)"));
        for (int id = 62; id < 70; ++id)
            other->execute(QStringLiteral("INSERT INTO PEOPLE (ID, NAME, AGE, FLAG) VALUES (:ID, :NAME, 5, 'T')"),
                           {{QStringLiteral("ID"), id}, {QStringLiteral("NAME"), QStringLiteral("Name%1").arg(id - 50)}});
        q->Refresh();
        plain = plainIds(where, order);
        EXPECT_EQ(q->FieldByName("ID")->AsInteger(), standing);
        EXPECT_EQ(q->RecNo(), plain.indexOf(standing) + 1);
        EXPECT_EQ(q->RecordCount(), plain.size());
        q->First();
        EXPECT_EQ(idsToEof(*q), plain);
        EXPECT_EQ(idsBackwards(*q), plain);
        other->execute(QStringLiteral("DELETE FROM PEOPLE WHERE ID > 61"));
        other->execute(QStringLiteral("INSERT INTO PEOPLE (ID, NAME, AGE, FLAG) VALUES (2, 'Name02', 6, 'T')"));
        other->execute(QStringLiteral("INSERT INTO PEOPLE (ID, NAME, AGE, FLAG) VALUES (3, 'Name03', 9, 'F')"));
        other->execute(QStringLiteral("INSERT INTO PEOPLE (ID, NAME, AGE, FLAG) VALUES (59, 'Name59', 27, 'F')"));
        if (HasFailure())
            return;
    }
}

// A walk over every row drops the chunks behind it: going back to the start
// reads the first identities again (with every chunk held, it would not).
TEST_P(DatasetKeyPages, AWalkDropsTheChunksBehindIt)
{
    createPeople(db(), 30);
    auto q = openQuery(QStringLiteral("SELECT * FROM PEOPLE"), 3, 2);
    const QList<int> plain = plainIds({}, {});
    EXPECT_EQ(idsToEof(*q), plain);
    TStatementLog log(&db());
    q->First();
    EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 1);
    EXPECT_EQ(keyReads(log).size(), 1) << log.statements().join("\n").toStdString();
}

// A walk in slices that goes back to the first row between them (a grid
// that loads every row while the application is idle, the dataset standing
// on the row shown): the first row's chunk and the walk's chunk both stay,
// so every chunk is read once, not the walk's chunk again after each visit
// to the first row.
TEST_P(DatasetKeyPages, SlicesBackToTheFirstRowReadEachChunkOnce)
{
    createPeople(db(), 60);
    // Chunks of ten, three held: a page of rows (up to eight) reaches into
    // two chunks at most.
    auto q = openQuery(QStringLiteral("SELECT * FROM PEOPLE"), 10, 3);
    const QList<int> plain = plainIds({}, {});
    TStatementLog log(&db());
    QList<int> walked;
    for (int loaded = 0; loaded < plain.size();) {
        q->setRecNo(loaded + 1);
        for (int i = 0; i < 4 && !q->Eof(); ++i, ++loaded, q->Next())
            walked << q->FieldByName("ID")->AsInteger();
        q->setRecNo(1);
        EXPECT_EQ(q->FieldByName("ID")->AsInteger(), plain.first());
    }
    EXPECT_EQ(walked, plain);
    EXPECT_LE(keyReads(log).size(), plain.size() / 10 + 1) << log.statements().join("\n").toStdString();
}

// On SQLite an order without index shows its first and last rows from
// chunks, each read by the engine's sort with a limit (one pass over the
// table, keeping only the chunk's rows); the list of every identity is read
// once, when a row inside is asked for.
TEST_P(DatasetKeyPages, AnOrderWithoutIndexReadsItsEndsAsChunks)
{
    if (!isStandard())
        GTEST_SKIP() << "the servers read such an order as one list";
    createPeople(db(), 40);
    const QList<int> plain = plainIds({}, QStringLiteral("NAME DESC"));
    TStatementLog log(&db());
    auto q = openQuery(QStringLiteral("SELECT * FROM PEOPLE ORDER BY NAME DESC"), 4, 0);
    for (int i = 0; i < 4; ++i, q->Next())
        EXPECT_EQ(q->FieldByName("ID")->AsInteger(), plain[i]);
    q->Last();
    EXPECT_EQ(q->RecordCount(), plain.size());
    for (int i = int(plain.size()) - 1; i >= int(plain.size()) - 4; --i, q->Prior())
        EXPECT_EQ(q->FieldByName("ID")->AsInteger(), plain[i]);
    for (const QString &sql : keyReads(log))
        EXPECT_TRUE(sql.contains(QLatin1String("LIMIT"))) << sql.toStdString();
    EXPECT_FALSE(keyReads(log).isEmpty());
    log.clear();
    q->setRecNo(20);
    EXPECT_EQ(q->FieldByName("ID")->AsInteger(), plain[19]);
    ASSERT_EQ(keyReads(log).size(), 1);
    EXPECT_FALSE(keyReads(log).first().contains(QLatin1String("LIMIT")));
    q->First();
    EXPECT_EQ(idsToEof(*q), plain);
    EXPECT_EQ(keyReads(log).size(), 1);
}

} // namespace

// The table's stamp stays through walks and jumps and changes with a post
// of the dataset, a statement of the same connection and a commit of another
// connection, also where they change no row the result shows; where the
// dataset cannot tell, it is empty.
TEST_P(DatasetKeyPages, TheTableStampChangesWithEveryWriteToTheTable)
{
    createPeople(db(), 60);
    auto other = secondConnection();
    other->Open();
    auto q = openQuery(QStringLiteral("SELECT * FROM PEOPLE WHERE ID <= 30 ORDER BY ID"), 3, 2);
    const QList<qint64> opened = q->TableStamp();
    if (!isStandard()) {
        EXPECT_TRUE(opened.isEmpty());
        return;
    }
    ASSERT_FALSE(opened.isEmpty());
    idsToEof(*q);
    q->First();
    q->setRecNo(20);
    EXPECT_EQ(q->TableStamp(), opened) << "reading changes nothing";
    q->Edit();
    q->FieldByName("AGE")->setAsInteger(77);
    q->Post();
    const QList<qint64> posted = q->TableStamp();
    EXPECT_NE(posted, opened) << "a post of the dataset";
    // A row the result does not show, changed on the same connection.
    db().execute(QStringLiteral("UPDATE PEOPLE SET AGE = 6 WHERE ID = 51"));
    const QList<qint64> executed = q->TableStamp();
    EXPECT_NE(executed, posted) << "a statement of the same connection";
    other->execute(QStringLiteral("UPDATE PEOPLE SET AGE = 5 WHERE ID = 50"));
    EXPECT_NE(q->TableStamp(), executed) << "another connection's commit";
}

QV_DB_TEST_WITH_POSTGRES(DatasetKeyPages);
