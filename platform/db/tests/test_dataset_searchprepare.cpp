// Readying a control's incremental searches before the first key
// (PrepareKeystrokeSearch): on SQLite the first key's search then reads
// (almost) no page from the file; it finds what it found before, and it sees
// the writes made after the preparation, this program's at once.
#include "namestable.h"
#include "platform/db/datasetcursor.h"
#include "platform/db/query.h"
#include "platform/db/sqlitefuncs.h"

#include <QRandomGenerator>
#include <QThread>
#include <sqlite3.h>

namespace {

QString utf8Text(const char *utf8) { return QString::fromUtf8(utf8); }

class DataSetSearchPrepare : public NamesTableTest
{
protected:
    void SetUp() override
    {
        NamesTableTest::SetUp();
        // Enough names that the index on NAME has pages above its leaves,
        // none of them beginning with "mü" in any case.
        QRandomGenerator rng(17);
        db().StartTransaction();
        for (int id = 100; id < 4100; ++id) {
            QString name(QChar(u'A' + int(rng.bounded(26))));
            for (int k = 0; k < 12; ++k)
                name += QChar(u'a' + int(rng.bounded(26)));
            db().execute(QStringLiteral("INSERT INTO NAMES (ID, NAME) VALUES (%1, '%2')").arg(id).arg(name));
        }
        db().Commit();
    }

    // The names ordered by name, open on d.
    static std::unique_ptr<TQuery> openNamesOn(TDatabase &d)
    {
        auto q = std::make_unique<TQuery>(&d);
        q->SQL << QStringLiteral("SELECT * FROM NAMES ORDER BY NAME");
        q->Open();
        return q;
    }

    // The name a key of an incremental search finds for prefix; empty when none.
    static QString key(TQuery &q, const QString &prefix)
    {
        QList<Variant> row;
        TBookmark bookmark;
        if (!q.FindRow(QStringLiteral("NAME"), {Variant(prefix)}, loCaseInsensitive | loPartialKey | loKeystroke, row,
                       bookmark))
            return {};
        return row.value(q.FieldByName(QStringLiteral("NAME"))->FieldNo() - 1).toString().trimmed();
    }

    // The pages the connection read from the file since the last call.
    static int pagesRead(TDatabase &d)
    {
        int current = 0, highest = 0;
        sqlite3_db_status(sqliteHandle(d.connection()), SQLITE_DBSTATUS_CACHE_MISS, &current, &highest, 1);
        return current;
    }

    // On a connection of its own (its page cache empty), the first key's
    // search for prefix after the dataset opened, readied first or not:
    // what it found, and how many pages it read from the file (SQLite).
    std::pair<QString, int> firstKey(const QString &prefix, bool prepared)
    {
        auto d = secondConnection();
        d->Open();
        auto q = openNamesOn(*d);
        if (prepared)
            q->PrepareKeystrokeSearch(QStringLiteral("NAME"));
        if (isStandard())
            pagesRead(*d);   // counted from here on
        const QString found = key(*q, prefix);
        const int read = isStandard() ? pagesRead(*d) : 0;
        q->Close();
        d->Close();
        return {found, read};
    }
};
QV_DB_TEST_ON_ALL_DRIVERS(DataSetSearchPrepare);

} // namespace

TEST_P(DataSetSearchPrepare, TheFirstKeyReadsWhatThePreparationRead)
{
    // A letter of many names, one of a few and one that no name begins with.
    for (const char *prefix : {"k", "mü", "mün", "q"}) {
        SCOPED_TRACE(prefix);
        const auto [cold, coldPages] = firstKey(utf8Text(prefix), false);
        const auto [ready, readyPages] = firstKey(utf8Text(prefix), true);
        EXPECT_EQ(ready, cold);
        if (!isStandard())
            continue;
        // Cold, the search reads the index's pages on the way to the prefix
        // and the pages of the rows it reads; readied, at most the pages of
        // rows after the first of their letter.
        EXPECT_GT(coldPages, 2);
        EXPECT_LE(readyPages, 3);
    }
}

TEST_P(DataSetSearchPrepare, WritesAfterThePreparationShow)
{
    auto q = openNames();
    q->PrepareKeystrokeSearch(QStringLiteral("NAME"));
    // A field that is no text, and one the dataset lacks: nothing, no error.
    EXPECT_NO_THROW(q->PrepareKeystrokeSearch(QStringLiteral("ID")));
    EXPECT_NO_THROW(q->PrepareKeystrokeSearch(QStringLiteral("NOSUCHFIELD")));
    EXPECT_EQ(key(*q, utf8Text("mü")), utf8Text("Mühle"));
    // This program's write shows in the next key at once.
    db().execute(utf8Text("INSERT INTO NAMES (ID, NAME) VALUES (6, 'Müab')"));
    EXPECT_EQ(key(*q, utf8Text("mü")), utf8Text("Müab"));
    // Another connection's, once the look at the file is no longer trusted.
    q->PrepareKeystrokeSearch(QStringLiteral("NAME"));
    auto other = secondConnection();
    other->Open();
    other->execute(utf8Text("INSERT INTO NAMES (ID, NAME) VALUES (7, 'Müaa')"));
    other->Close();
    QThread::msleep(TRowCursor::TrustedStampMs + 20);
    EXPECT_EQ(key(*q, utf8Text("mü")), utf8Text("Müaa"));
}
