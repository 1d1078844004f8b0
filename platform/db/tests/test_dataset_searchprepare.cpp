// Readying a control's incremental searches before the first key
// (PrepareKeystrokeSearch): on SQLite the first key's search then prepares
// no statement; it finds what it found before, and it sees the writes made
// after the preparation, this program's at once.
#include "namestable.h"
#include "newestsqlite.h"
#include "platform/db/datasetcursor.h"
#include "platform/db/query.h"
#include "platform/db/sqlitefuncs.h"
#include "platform/db/sqlstatement.h"

#include <QRandomGenerator>
#include <QSqlDatabase>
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
        // Names of every letter, none of them beginning with "mü" in any
        // case.
        QRandomGenerator rng(17);
        const int count = 2000;
        db().StartTransaction();
        TSqlStatement insert(db(), QStringLiteral("INSERT INTO NAMES (ID, NAME) VALUES (:ID, :NAME)"));
        for (int id = 100; id < 100 + count; ++id) {
            QString name(QChar(u'A' + int(rng.bounded(26))));
            for (int k = 0; k < 12; ++k)
                name += QChar(u'a' + int(rng.bounded(26)));
            insert.bindValue(QStringLiteral("ID"), id);
            insert.bindValue(QStringLiteral("NAME"), name);
            insert.execute();
        }
        db().Commit();
    }

    // The statements prepared on the connection.
    static int statementsOf(sqlite3 *h)
    {
        int n = 0;
        for (sqlite3_stmt *st = sqlite3_next_stmt(h, nullptr); st; st = sqlite3_next_stmt(h, st))
            ++n;
        return n;
    }

    // On a connection of its own, the first key's search for prefix after
    // the dataset opened, readied first or not: what it found, and how many
    // statements it prepared (SQLite).
    std::pair<QString, int> firstKey(const QString &prefix, bool prepared)
    {
        auto d = secondConnection();
        d->Open();
        sqlite3 *h = isStandard() ? newestSqliteConnection() : nullptr;
        auto q = openNamesOn(*d);
        if (prepared)
            q->PrepareKeystrokeSearch(QStringLiteral("NAME"));
        const int before = h ? statementsOf(h) : 0;
        const QString found = keystroke(*q, prefix);
        const int made = h ? statementsOf(h) - before : 0;
        q->Close();
        d->Close();
        return {found, made};
    }
};
QV_DB_TEST_ON_ALL_DRIVERS(DataSetSearchPrepare);

} // namespace

TEST_P(DataSetSearchPrepare, TheFirstKeyFindsItsStatementsPrepared)
{
    // A letter of many names, one of a few and one that no name begins with.
    for (const char *prefix : {"k", "mü", "mün", "q"}) {
        SCOPED_TRACE(prefix);
        const auto [cold, coldMade] = firstKey(utf8Text(prefix), false);
        const auto [ready, readyMade] = firstKey(utf8Text(prefix), true);
        EXPECT_EQ(ready, cold);
        if (!isStandard())
            continue;
        // Cold, the search prepares its statements; readied, it finds them.
        EXPECT_GT(coldMade, 0);
        EXPECT_EQ(readyMade, 0);
    }
}

TEST_P(DataSetSearchPrepare, WritesAfterThePreparationShow)
{
    auto q = openNames();
    q->PrepareKeystrokeSearch(QStringLiteral("NAME"));
    // A field that is no text, and one the dataset lacks: nothing, no error.
    EXPECT_NO_THROW(q->PrepareKeystrokeSearch(QStringLiteral("ID")));
    EXPECT_NO_THROW(q->PrepareKeystrokeSearch(QStringLiteral("NOSUCHFIELD")));
    EXPECT_EQ(keystroke(*q, utf8Text("mü")), utf8Text("Mühle"));
    // This program's write shows in the next key at once.
    db().execute(utf8Text("INSERT INTO NAMES (ID, NAME) VALUES (6, 'Müab')"));
    EXPECT_EQ(keystroke(*q, utf8Text("mü")), utf8Text("Müab"));
    // Another connection's, once the look at the file is no longer trusted.
    q->PrepareKeystrokeSearch(QStringLiteral("NAME"));
    auto other = secondConnection();
    other->Open();
    other->execute(utf8Text("INSERT INTO NAMES (ID, NAME) VALUES (7, 'Müaa')"));
    other->Close();
    QThread::msleep(TRowCursor::TrustedStampMs + 20);
    EXPECT_EQ(keystroke(*q, utf8Text("mü")), utf8Text("Müaa"));
}
