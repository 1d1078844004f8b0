// The identities a dataset has read against the table as it is now: a post
// after another program's inserts stands on the posted row, Locate finds any
// committed row, and a random walk of moves, bookmarks, searches and posts by
// this and another connection shows the rows, order and positions of a plain
// query after every step.
#include "datasettestutil.h"
#include "platform/db/datasetcursor.h"
#include "platform/db/query.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <random>

namespace {

class DatasetSnapshot : public DbTest
{
protected:
    void createPeopleRows(int count)
    {
        for (int id = 1; id <= count; ++id)
            db().execute(QStringLiteral("INSERT INTO PEOPLE (ID, NAME) VALUES (:ID, :NAME)"),
                         {{QStringLiteral("ID"), id}, {QStringLiteral("NAME"), QStringLiteral("Name%1").arg(id, 2, 10, QLatin1Char('0'))}});
    }

    std::unique_ptr<TQuery> openQuery(const QString &sql, int keyChunk = 0, int rowPage = 0)
    {
        auto q = std::make_unique<TQuery>(&db());
        q->SQL << sql;
        q->RequestLive = true;
        q->setFetchSizes(keyChunk, rowPage);
        q->Open();
        return q;
    }

    // IDs of a plain query, in its order.
    QList<int> plainIds(const QString &where, const QString &order)
    {
        QList<int> out;
        for (const QVariant &v : column(QStringLiteral("SELECT ID FROM PEOPLE") + where + QStringLiteral(" ORDER BY ")
                                        + (order.isEmpty() ? QString() : order + QStringLiteral(", ")) + QStringLiteral("ID")))
            out << v.toInt();
        return out;
    }

    // Another program inserts rows ID first..first+count-1 with the name
    // given: a real second process on the embedded SQLite files; the
    // embedded Firebird engine serves one process per database file, so
    // there it is a second connection of this one.
    void otherProgramInserts(int first, int count, const QString &name)
    {
        if (!isStandard()) {
            auto other = secondConnection();
            other->Open();
            for (int id = first; id < first + count; ++id)
                other->execute(QStringLiteral("INSERT INTO PEOPLE (ID, NAME, AGE) VALUES (:ID, :NAME, 7)"),
                               {{QStringLiteral("ID"), id}, {QStringLiteral("NAME"), name}});
            other->Close();
            return;
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QV_SNAPSHOT_CHILD"),
                   QStringList{folder(), QString::number(first), QString::number(count), name}.join(u'|'));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=DatasetSnapshotChild.InsertsForTheParent")});
        ASSERT_TRUE(child.waitForFinished(60000));
        ASSERT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
        ASSERT_TRUE(child.readAll().contains("[  PASSED  ] 1 test"));
    }
};

// The child of the tests above; skipped when the test binary runs by itself.
TEST(DatasetSnapshotChild, InsertsForTheParent)
{
    const QStringList args = qEnvironmentVariable("QV_SNAPSHOT_CHILD").split(u'|');
    if (args.size() != 4)
        GTEST_SKIP() << "runs as the second program of the snapshot tests";
    auto other = makeTestDatabase(TTestDriver::Standard, args[0]);
    other->Open();
    const int first = args[1].toInt(), count = args[2].toInt();
    for (int id = first; id < first + count; ++id)
        other->execute(QStringLiteral("INSERT INTO PEOPLE (ID, NAME, AGE) VALUES (:ID, :NAME, 7)"),
                       {{QStringLiteral("ID"), id}, {QStringLiteral("NAME"), args[3]}});
    other->Close();
}

// The plain SELECT reads its identities in chunks (by position); the sorted
// one on a column without index as one list. Small chunks put the posted row
// beyond the chunks read before the other program's rows came.
const char *const kSnapshotQueries[] = {"SELECT * FROM PEOPLE", "SELECT * FROM PEOPLE ORDER BY NAME",
                                "SELECT * FROM PEOPLE ORDER BY CITY DESC, NAME"};

TEST_P(DatasetSnapshot, PostStandsOnThePostedRowAfterAnotherProgramInserted)
{
    createPeople(db(), 30);
    for (const char *sql : kSnapshotQueries) {
        SCOPED_TRACE(sql);
        const int base = column(QStringLiteral("SELECT MAX(ID) FROM PEOPLE")).value(0).toInt();
        auto q = openQuery(QString::fromLatin1(sql), 4, 4);
        q->Last();
        q->First();
        // Another program adds rows that sort before and after the one this
        // dataset posts.
        otherProgramInserts(base + 1, 5, QStringLiteral("Aaron"));
        otherProgramInserts(base + 6, 5, QStringLiteral("Zacharias"));
        q->Append();
        q->FieldByName("ID")->setAsInteger(base + 20);
        q->FieldByName("NAME")->setAsString(QStringLiteral("Mittel"));
        q->Post();
        EXPECT_EQ(q->FieldByName("ID")->AsInteger(), base + 20);
        EXPECT_EQ(q->FieldByName("NAME")->AsString(), QStringLiteral("Mittel"));
        const QString order = QString::fromLatin1(sql).section(QStringLiteral(" ORDER BY "), 1);
        const QList<int> plain = plainIds(QString(), order);
        EXPECT_EQ(q->RecNo(), plain.indexOf(base + 20) + 1);
        EXPECT_EQ(q->RecordCount(), plain.size());
        // Every committed row is found, also those that came after the
        // post.
        otherProgramInserts(base + 21, 2, QStringLiteral("Spät"));
        ASSERT_TRUE(q->Locate(QStringLiteral("ID"), Variant(base + 22)));
        EXPECT_EQ(q->FieldByName("ID")->AsInteger(), base + 22);
        EXPECT_EQ(q->RecNo(), plainIds(QString(), order).indexOf(base + 22) + 1);
        ASSERT_TRUE(q->Locate(QStringLiteral("NAME"), Variant(QStringLiteral("zachARIAS")), loCaseInsensitive));
        EXPECT_EQ(q->FieldByName("NAME")->AsString(), QStringLiteral("Zacharias"));
        q->Close();
        db().execute(QStringLiteral("DELETE FROM PEOPLE WHERE ID > 30"));
    }
}

// Rows that other statements of the same connection add or remove (a table
// emptied at once among them) are seen by the next post as well.
TEST_P(DatasetSnapshot, PostSeesWhatOtherStatementsOfTheConnectionDid)
{
    createPeople(db(), 30);
    for (const char *sql : {"SELECT * FROM PEOPLE", "SELECT * FROM PEOPLE ORDER BY NAME"}) {
        SCOPED_TRACE(sql);
        auto q = openQuery(QString::fromLatin1(sql), 4, 4);
        q->Last();
        db().execute(QStringLiteral("INSERT INTO PEOPLE (ID, NAME) VALUES (100, 'Vorher')"));
        q->Append();
        q->FieldByName("ID")->setAsInteger(101);
        q->FieldByName("NAME")->setAsString(QStringLiteral("Neu"));
        q->Post();
        const QString order = QString::fromLatin1(sql).section(QStringLiteral(" ORDER BY "), 1);
        EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 101);
        EXPECT_EQ(q->RecNo(), plainIds(QString(), order).indexOf(101) + 1);
        EXPECT_EQ(q->RecordCount(), 32);
        db().execute(QStringLiteral("DELETE FROM PEOPLE"));
        q->Append();
        q->FieldByName("ID")->setAsInteger(200);
        q->Post();
        EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 200);
        EXPECT_EQ(q->RecNo(), 1);
        EXPECT_EQ(q->RecordCount(), 1);
        q->Close();
        db().execute(QStringLiteral("DELETE FROM PEOPLE"));
        createPeopleRows(30);
    }
}

// The change counts a SQLite connection keeps for the stamps go when the
// connection closes: a program that opens and closes databases all day does
// not pile them up (nor hand them to a new connection at the same address).
TEST_P(DatasetSnapshot, ChangeCountsGoWithTheirConnection)
{
    if (!isStandard())
        GTEST_SKIP() << "SQLite connections only";
    createPeople(db(), 10);
    const int before = TRowCursor::CountedConnections();
    std::vector<std::unique_ptr<TDatabase>> open;
    for (int i = 0; i < 5; ++i) {
        open.push_back(secondConnection());
        open.back()->Open();
        TQuery q(open.back().get());
        q.SQL << QStringLiteral("SELECT * FROM PEOPLE");
        q.RequestLive = true;
        q.Open();
        q.Append();
        q.FieldByName("ID")->setAsInteger(100 + i);
        q.Post();                                   // the post reads the stamp
        q.Close();
    }
    EXPECT_EQ(TRowCursor::CountedConnections(), before + 5);
    for (auto &other : open)
        other->Close();
    EXPECT_EQ(TRowCursor::CountedConnections(), before);
}

// Case-insensitive Locate keeps the German letters: umlauts meet their
// capitals, ß stays one letter, a prefix is a prefix of whole letters.
TEST_P(DatasetSnapshot, CaseInsensitiveLocateKeepsTheGermanLetters)
{
    createPeople(db(), 3);
    const char *const names[] = {"Straße", "STRASSE", "Überweg", "übersee", "Öl", "ÖLWECHSEL", "Kelvin"};
    int id = 10;
    for (const char *n : names)
        db().execute(QStringLiteral("INSERT INTO PEOPLE (ID, NAME) VALUES (:ID, :NAME)"),
                     {{QStringLiteral("ID"), id++}, {QStringLiteral("NAME"), QString::fromUtf8(n)}});
    struct Case
    {
        const char *value;
        int options;
        int foundId;   // 0: none
    };
    const Case cases[] = {
        {"strasse", loCaseInsensitive, 11},          {"STRAẞE", loCaseInsensitive, 10},
        {"straße", loCaseInsensitive, 10},           {"überweg", loCaseInsensitive, 12},
        {"ÜBERSEE", loCaseInsensitive, 13},          {"über", loCaseInsensitive | loPartialKey, 12},
        {"öl", loCaseInsensitive, 14},               {"öl", loCaseInsensitive | loPartialKey, 14},
        {"ölw", loCaseInsensitive | loPartialKey, 15}, {"uber", loCaseInsensitive | loPartialKey, 0},
        {"KELVIN", loCaseInsensitive, 16},           {"stra", loCaseInsensitive | loPartialKey, 10},
        {"STRAS", loCaseInsensitive | loPartialKey, 11}, {"überweg", 0, 0},
    };
    for (const char *sql : {"SELECT * FROM PEOPLE", "SELECT * FROM PEOPLE ORDER BY NAME DESC"}) {
        auto q = openQuery(QString::fromLatin1(sql));
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(sql) + " / " + c.value);
            const bool found = q->Locate(QStringLiteral("NAME"), Variant(QString::fromUtf8(c.value)), c.options);
            EXPECT_EQ(found, c.foundId != 0);
            if (found && !QString::fromLatin1(sql).contains(QLatin1String("DESC"))) {
                EXPECT_EQ(q->FieldByName("ID")->AsInteger(), c.foundId);
            }
        }
    }
}

// ---------------------------------------------------------------- random walk

struct WalkQuery
{
    const char *where;
    const char *order;
};

class RandomWalk
{
public:
    RandomWalk(DatasetSnapshot &test, TDatabase &db, TDatabase &other, const WalkQuery &wq, unsigned seed,
               std::function<QList<int>()> plain)
        : m_db(db), m_other(other), m_wq(wq), m_rng(seed), m_plain(std::move(plain))
    {
        (void)test;
    }

    void run(TQuery &q, int steps)
    {
        m_q = &q;
        m_list = m_plain();
        m_current = m_list.isEmpty() ? -1 : m_list.first();
        m_bof = true;
        m_eof = m_list.isEmpty();
        m_nextId = 1000;
        check("open", false);
        for (int step = 0; step < steps && !::testing::Test::HasFailure(); ++step)
            one(step);
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    QString randomName()
    {
        static const char *const names[] = {"Anna", "anna", "Änne", "Bernd", "Zoe", "ölaf", "Name05", "Müller", "MÜLLER"};
        return QString::fromUtf8(names[pick(9)]);
    }
    int indexOf(int id) const { return int(m_list.indexOf(id)); }

    // The dataset's IDs from first to last; the position is put back.
    QList<int> walk()
    {
        QList<int> ids;
        if (m_q->IsEmpty())
            return ids;
        const TBookmark bm = m_q->GetBookmark();
        m_q->First();
        while (!m_q->Eof()) {
            ids << m_q->FieldByName("ID")->AsInteger();
            m_q->Next();
        }
        m_q->GotoBookmark(bm);
        return ids;
    }

    // After a step: position and BOF/EOF as the model says, then the rows
    // are the snapshot or (read again) the plain query's; mustSync: the
    // plain query's.
    void check(const std::string &what, bool mustSync)
    {
        SCOPED_TRACE(what);
        const QList<int> plain = m_plain();
        QList<int> shown = walkBefore(what);
        if (shown != m_list && shown != plain && m_foreign)
            shown = walk();   // chunks read after the other connection's change started anew
        if (mustSync)
            ASSERT_EQ(shown, plain);
        else
            ASSERT_TRUE(shown == m_list || shown == plain);
        if (shown == plain && shown != m_list) {
            m_list = plain;
            m_foreign = false;
        }
        if (mustSync)
            m_foreign = false;
        if (m_current >= 0) {
            ASSERT_EQ(m_q->FieldByName("ID")->AsInteger(), m_current) << ::testing::PrintToString(shown);
            ASSERT_EQ(m_q->RecNo(), indexOf(m_current) + 1);
        }
        m_bof = m_eof = m_list.isEmpty();
    }

    QList<int> walkBefore(const std::string &what)
    {
        // BOF and EOF before the walk moves.
        EXPECT_EQ(m_q->Bof(), m_bof) << what;
        EXPECT_EQ(m_q->Eof(), m_eof) << what;
        if (m_current >= 0 && (m_q->Bof() != m_bof || m_q->Eof() != m_eof))
            ADD_FAILURE() << "at ID " << m_current;
        return walk();
    }

    void moveBy(int d)
    {
        const int n = int(m_list.size());
        int p = indexOf(m_current);
        if ((d > 0 && m_eof) || (d < 0 && m_bof) || d == 0)
            return;
        m_bof = m_eof = false;
        int t = p + d;
        if (d > 0 && t >= n) {
            t = n - 1;
            m_eof = true;
        }
        if (t < 0) {
            t = n > 0 ? 0 : -1;
            m_bof = true;
        }
        m_current = t >= 0 ? m_list[t] : -1;
    }

    void one(int step)
    {
        const std::string at = "step " + std::to_string(step) + ": ";
        const int n = int(m_list.size());
        switch (pick(16)) {
        case 0: m_q->Next(); moveBy(1); checkMove(at + "Next"); break;
        case 1: m_q->Prior(); moveBy(-1); checkMove(at + "Prior"); break;
        case 2:
            m_q->First();
            m_current = n ? m_list.first() : -1;
            m_bof = true;
            m_eof = n == 0;
            checkMove(at + "First");
            break;
        case 3:
            m_q->Last();
            m_current = n ? m_list.last() : -1;
            m_eof = true;
            m_bof = n == 0;
            checkMove(at + "Last");
            break;
        case 4: {
            const int d = pick(15) - 7;
            m_q->MoveBy(d);
            moveBy(d);
            checkMove(at + "MoveBy " + std::to_string(d));
            break;
        }
        case 5: {
            if (n == 0)
                break;
            const int r = pick(n) + 1;
            const int old = indexOf(m_current);
            m_q->setRecNo(r);
            if (r - 1 != old) {
                m_current = m_list[r - 1];
                m_bof = m_eof = false;
            }
            checkMove(at + "RecNo " + std::to_string(r));
            break;
        }
        case 6:
            m_bookmark = m_q->GetBookmark();
            m_bookmarkId = m_current;
            break;
        case 7: {
            if (m_bookmarkId < 0)
                break;
            if (!m_plain().contains(m_bookmarkId)) {
                EXPECT_THROW(m_q->GotoBookmark(m_bookmark), EDatabaseError);
                break;
            }
            m_q->GotoBookmark(m_bookmark);
            m_current = m_bookmarkId;
            m_bof = m_eof = false;
            check(at + "GotoBookmark", false);
            break;
        }
        case 8: {
            // Locate a name without case: the first row of the table in the
            // order that has it.
            const QString want = randomName();
            const QList<int> plain = m_plain();
            int expect = -1;
            for (int id : plain)
                if (nameOf(id).compare(want, Qt::CaseInsensitive) == 0) {
                    expect = id;
                    break;
                }
            const bool found = m_q->Locate(QStringLiteral("NAME"), Variant(want.toUpper()), loCaseInsensitive);
            ASSERT_EQ(found, expect >= 0) << at << "Locate " << want.toStdString();
            if (found) {
                m_current = expect;
                m_bof = m_eof = false;
            }
            check(at + "Locate " + want.toStdString(), found && !m_list.contains(expect));
            break;
        }
        case 9: {
            m_q->Append();
            const int id = m_nextId++;
            m_q->FieldByName("ID")->setAsInteger(id);
            m_q->FieldByName("NAME")->setAsString(randomName());
            m_q->FieldByName("AGE")->setAsInteger(pick(50));
            m_q->Post();
            // Outside the result (a condition it does not meet) the row at
            // the place of the insert (after the rows shown) is the current one.
            const QList<int> plain = m_plain();
            m_current = plain.contains(id) ? id : plain.isEmpty() ? -1 : plain[std::min(n, int(plain.size()) - 1)];
            m_bof = m_eof = plain.isEmpty();
            check(at + "Append", true);
            break;
        }
        case 10: {
            if (n == 0 || m_current < 0)
                break;
            m_q->Edit();
            m_q->FieldByName("NAME")->setAsString(randomName());
            TField *age = m_q->FieldByName("AGE");
            age->setAsInteger((age->AsInteger() + 1 + pick(48)) % 50);
            const int id = m_current, old = indexOf(id);
            m_q->Post();
            const QList<int> plain = m_plain();
            if (!plain.contains(id)) {
                // Left the result: the row that took its place.
                m_current = plain.isEmpty() ? -1 : plain[std::min(old, int(plain.size()) - 1)];
            }
            m_bof = m_eof = false;
            check(at + "Edit", true);
            break;
        }
        case 11: {
            if (n < 6 || m_current < 0)
                break;
            const int old = indexOf(m_current);
            m_q->Delete();
            const QList<int> plain = m_plain();
            m_current = plain.isEmpty() ? -1 : plain[std::min(old, int(plain.size()) - 1)];
            m_bof = m_eof = plain.isEmpty();
            check(at + "Delete", true);
            break;
        }
        case 12: case 13: {
            // The other connection adds a row (the largest key, any name).
            const int id = m_nextId++;
            m_other.execute(QStringLiteral("INSERT INTO PEOPLE (ID, NAME, AGE) VALUES (:ID, :NAME, :AGE)"),
                            {{QStringLiteral("ID"), id}, {QStringLiteral("NAME"), randomName()}, {QStringLiteral("AGE"), pick(50)}});
            m_foreign = true;
            check(at + "other inserts " + std::to_string(id), false);
            break;
        }
        case 14: {
            const int old = indexOf(m_current);
            m_q->Refresh();
            const QList<int> plain = m_plain();
            if (!plain.contains(m_current))
                m_current = plain.isEmpty() ? -1 : plain[std::min(old, int(plain.size()) - 1)];
            const int now = m_current < 0 ? -1 : int(plain.indexOf(m_current));
            if (now < 0)
                m_bof = m_eof = true;
            else if (now != old)
                m_bof = m_eof = false;
            check(at + "Refresh", true);
            break;
        }
        case 15: {
            // A row the other connection added is found.
            QList<int> theirs;
            for (int id : m_plain())
                if (id >= 1000 && !m_list.contains(id))
                    theirs << id;
            if (theirs.isEmpty())
                break;
            const int id = theirs[pick(int(theirs.size()))];
            ASSERT_TRUE(m_q->Locate(QStringLiteral("ID"), Variant(id))) << at << "Locate " << id;
            m_current = id;
            m_bof = m_eof = false;
            check(at + "Locate theirs " + std::to_string(id), true);
            break;
        }
        }
    }

    void checkMove(const std::string &what)
    {
        SCOPED_TRACE(what);
        if (m_current >= 0) {
            ASSERT_EQ(m_q->FieldByName("ID")->AsInteger(), m_current);
            ASSERT_EQ(m_q->RecNo(), indexOf(m_current) + 1);
        }
        EXPECT_EQ(m_q->Bof(), m_bof);
        EXPECT_EQ(m_q->Eof(), m_eof);
    }

    QString nameOf(int id)
    {
        TSqlResult r = m_db.execute(QStringLiteral("SELECT NAME FROM PEOPLE WHERE ID = :ID"), {{QStringLiteral("ID"), id}});
        return r.next() ? r.value(0).toString().trimmed() : QString();
    }

    TDatabase &m_db, &m_other;
    WalkQuery m_wq;
    std::mt19937 m_rng;
    std::function<QList<int>()> m_plain;
    TQuery *m_q = nullptr;
    QList<int> m_list;        // the rows the dataset shows (the snapshot)
    int m_current = -1;       // ID of the current row
    bool m_bof = true, m_eof = false;
    bool m_foreign = false;   // the other connection changed the table since the snapshot
    TBookmark m_bookmark;
    int m_bookmarkId = -1;
    int m_nextId = 1000;
};

TEST_P(DatasetSnapshot, RandomStepsShowThePlainQuerysRowsAndPositions)
{
    createPeople(db(), 40);
    db().execute(QStringLiteral("CREATE INDEX PEOPLE_AGE ON PEOPLE (AGE)"));
    db().execute(QStringLiteral("CREATE INDEX PEOPLE_CITY ON PEOPLE (CITY)"));
    auto other = secondConnection();
    other->Open();
    const WalkQuery queries[] = {
        {"", ""},                                 // identities in chunks, table order
        {"", "NAME"},                             // no index: one list
        {"", "CITY DESC, NAME"},                  // NULLs last
        {" WHERE AGE < 30", "AGE"},               // index: chunks in the index's order
        {" WHERE FLAG = 'T'", "NAME DESC"},
        {"", "CITY"},                             // index with NULLs first: chunks read beside found rows
        {"", "CITY DESC"},                        // ... and NULLs last
    };
    unsigned seed = 1;
    for (const WalkQuery &wq : queries) {
        for (int sizes : {0, 3}) {
            SCOPED_TRACE(std::string(wq.where) + " ORDER BY " + wq.order + (sizes ? " (small chunks)" : ""));
            db().execute(QStringLiteral("DELETE FROM PEOPLE WHERE ID >= 1000"));
            const QString order = QString::fromLatin1(wq.order);
            const QString sql = QStringLiteral("SELECT * FROM PEOPLE") + QString::fromLatin1(wq.where)
                                + (order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order);
            auto q = openQuery(sql, sizes, sizes);
            RandomWalk walk(*this, db(), *other, wq, seed++, [&] { return plainIds(QString::fromLatin1(wq.where), order); });
            walk.run(*q, 150);
            if (HasFailure())
                return;
        }
    }
}

} // namespace

QV_DB_TEST_WITH_POSTGRES(DatasetSnapshot);
