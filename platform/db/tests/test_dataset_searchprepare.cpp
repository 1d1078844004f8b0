// Readying a control's incremental searches before the first key
// (PrepareKeystrokeSearch) and before each next key (PrepareNextKeystroke):
// on SQLite the key's search then prepares no statement and reads no page of
// the file; for a text's leading letter, and for a letter after the text of
// the key before, it sends no statement at all, not even the look at the
// table file under its lock. It finds what it found before, and it sees the
// writes made after the preparation: this program's at once, another
// program's once the moment the last look at the file is trusted has passed.
#include "namestable.h"
#include "newestsqlite.h"
#include "platform/db/datasetcursor.h"
#include "platform/db/query.h"
#include "platform/db/sqlitefuncs.h"
#include "platform/db/sqlstatement.h"
#include "platform/db/statementlog.h"

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QThread>
#include <sqlite3.h>

namespace {

class DataSetSearchPrepare : public NamesTableTest
{
protected:
    void SetUp() override
    {
        NamesTableTest::SetUp();
        // Names of every letter, none of them beginning with "mü" in any
        // case.
        insertRandomNames(100, 2000, 17);
    }

    // count names of a capital and twelve small letters, seeded, with the ids
    // from firstId on, in one transaction.
    void insertRandomNames(int firstId, int count, quint32 seed)
    {
        QRandomGenerator rng(seed);
        db().StartTransaction();
        TSqlStatement insert(db(), QStringLiteral("INSERT INTO NAMES (ID, NAME) VALUES (:ID, :NAME)"));
        for (int id = firstId; id < firstId + count; ++id) {
            QString name(QChar(u'A' + int(rng.bounded(26))));
            for (int k = 0; k < 12; ++k)
                name += QChar(u'a' + int(rng.bounded(26)));
            insert.bindValue(QStringLiteral("ID"), id);
            insert.bindValue(QStringLiteral("NAME"), name);
            insert.execute();
        }
        db().Commit();
    }

    // Waits until the searches no longer trust their last look at the table
    // file, and lets the event loop end the read transaction kept across keys.
    static void waitPastTrust()
    {
        QThread::msleep(TRowCursor::TrustedStampMs + 20);
        QCoreApplication::processEvents();
    }

    // The name a key finds for prefix, and the statements its search sent
    // to the test's database.
    QString keyAndStatements(TQuery &q, const QString &prefix, QStringList &statements)
    {
        TStatementLog log(&db());
        const QString found = keystroke(q, prefix);
        statements = log.statements();
        return found;
    }

    // The name a key finds for prefix on a connection of its own, without
    // readying.
    QString coldKey(const QString &prefix)
    {
        auto d = secondConnection();
        d->Open();
        return keystroke(*openNamesOn(*d), prefix);
    }

    // The statements prepared on the connection.
    static int statementsOf(sqlite3 *h)
    {
        int n = 0;
        for (sqlite3_stmt *st = sqlite3_next_stmt(h, nullptr); st; st = sqlite3_next_stmt(h, st))
            ++n;
        return n;
    }

    struct FirstKey
    {
        QString found;
        int statementsMade = 0;   // prepared by the search (SQLite)
        int pagesRead = 0;        // pages the search read from the file (SQLite)
    };

    // On a connection of its own (on SQLite with a page cache of cachePages
    // pages, when given), the first key's search for prefix after the
    // dataset opened, readied first (with time enough for every leading
    // letter) or not.
    FirstKey firstKey(const QString &prefix, bool prepared, int cachePages = 0)
    {
        auto d = secondConnection();
        d->Open();
        sqlite3 *h = isStandard() ? newestSqliteConnection() : nullptr;
        if (h && cachePages > 0)
            sqlite3_exec(h, QByteArray("PRAGMA cache_size = " + QByteArray::number(cachePages)).constData(), nullptr,
                         nullptr, nullptr);
        auto q = openNamesOn(*d);
        if (prepared)
            q->PrepareKeystrokeSearch(QStringLiteral("NAME"), 10000);
        FirstKey out;
        const int before = h ? statementsOf(h) : 0;
        int misses = 0, highest = 0;
        if (h)
            sqlite3_db_status(h, SQLITE_DBSTATUS_CACHE_MISS, &misses, &highest, 1);
        out.found = keystroke(*q, prefix);
        if (h) {
            out.statementsMade = statementsOf(h) - before;
            sqlite3_db_status(h, SQLITE_DBSTATUS_CACHE_MISS, &out.pagesRead, &highest, 0);
        }
        q->Close();
        d->Close();
        return out;
    }
};
QV_DB_TEST_ON_ALL_DRIVERS(DataSetSearchPrepare);

// A counter of the searches' seek statements on a connection (the steps or
// the runs so far), summed over the statements it holds.
int seekStatementStatus(sqlite3 *h, int op)
{
    int sum = 0;
    for (sqlite3_stmt *st = sqlite3_next_stmt(h, nullptr); st; st = sqlite3_next_stmt(h, st))
        if (QByteArray(sqlite3_sql(st)).contains(" AS QV_S FROM "))
            sum += sqlite3_stmt_status(st, op, 0);
    return sum;
}

} // namespace

TEST_P(DataSetSearchPrepare, TheFirstKeyFindsItsStatementsPrepared)
{
    // A letter of many names, one of a few and one that no name begins with.
    for (const char *prefix : {"k", "mü", "mün", "q"}) {
        SCOPED_TRACE(prefix);
        const FirstKey cold = firstKey(utf8Text(prefix), false);
        const FirstKey ready = firstKey(utf8Text(prefix), true);
        EXPECT_EQ(ready.found, cold.found);
        if (!isStandard())
            continue;
        // Cold, the search prepares its statements; readied, it finds them.
        EXPECT_GT(cold.statementsMade, 0);
        EXPECT_EQ(ready.statementsMade, 0);
    }
}

TEST_P(DataSetSearchPrepare, TheFirstKeyOfALeadingLetterReadsNoPage)
{
    if (!isStandard())
        GTEST_SKIP() << "the pages read are counted on SQLite";
    // More names, so that the index has a few hundred pages: a page cache of
    // 100 pages holds what the preparation reads (the pages on the way to
    // the first names of each letter), not the whole index, whose last pages
    // opening the dataset may have read.
    insertRandomNames(10000, 30000, 23);
    for (const char *prefix : {"e", "i", "m", "s"}) {
        SCOPED_TRACE(prefix);
        const FirstKey cold = firstKey(utf8Text(prefix), false, 100);
        const FirstKey ready = firstKey(utf8Text(prefix), true, 100);
        EXPECT_FALSE(ready.found.isEmpty());
        EXPECT_EQ(ready.found, cold.found);
        EXPECT_GT(cold.pagesRead, 0);
        EXPECT_EQ(ready.pagesRead, 0);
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

TEST_P(DataSetSearchPrepare, TheFirstKeyOfALeadingLetterSendsNoStatement)
{
    // Letters of many names in either case, and one that no name begins with.
    for (const char *prefix : {"k", "M", "z", "ö"}) {
        SCOPED_TRACE(prefix);
        const QString cold = coldKey(utf8Text(prefix));
        auto q = openNames();
        q->PrepareKeystrokeSearch(QStringLiteral("NAME"), 10000);
        // Long enough after the readying that the file is looked at again.
        waitPastTrust();
        QStringList statements;
        EXPECT_EQ(keyAndStatements(*q, utf8Text(prefix), statements), cold);
        if (isStandard() && !cold.isEmpty()) {
            EXPECT_TRUE(statements.isEmpty()) << statements.join(u'\n').toStdString();
        }
    }
}

TEST_P(DataSetSearchPrepare, AWriteAfterTheReadyingShowsAtTheFirstKey)
{
    // Each name sorts before every other name of its letter.
    for (const NamesWriter &c : namesWriters(6, QStringLiteral("KAAA"))) {
        SCOPED_TRACE(c.what);
        auto q = openNames();
        q->PrepareKeystrokeSearch(QStringLiteral("NAME"), 10000);
        c.write();
        if (c.otherProgram)
            waitPastTrust();
        EXPECT_EQ(keystroke(*q, QStringLiteral("k")), QStringLiteral("KAAA"));
        q->Close();
        db().execute(QStringLiteral("DELETE FROM NAMES WHERE ID = 6"));
    }
}

TEST_P(DataSetSearchPrepare, TheNextKeyIsReadiedAfterAKey)
{
    auto q = openNames();
    EXPECT_EQ(keystroke(*q, utf8Text("m")), coldKey(utf8Text("m")));
    q->PrepareNextKeystroke(QStringLiteral("NAME"), utf8Text("m"), 10000);
    // A letter after "m" in the names in either case, far beyond the first
    // names of "m" the search for it kept, and the letter after that.
    for (const char *prefix : {"mü", "MÜ", "mün"}) {
        SCOPED_TRACE(prefix);
        const QString cold = coldKey(utf8Text(prefix));
        EXPECT_FALSE(cold.isEmpty());
        QStringList statements;
        EXPECT_EQ(keyAndStatements(*q, utf8Text(prefix), statements), cold);
        if (isStandard()) {
            EXPECT_TRUE(statements.isEmpty()) << statements.join(u'\n').toStdString();
        }
    }
    // The readying holds the file's read lock only until the event loop is
    // idle for a moment: another program then commits, and the key after
    // that sees the row.
    q->PrepareNextKeystroke(QStringLiteral("NAME"), utf8Text("m"));
    waitPastTrust();
    otherProgramInserts(6, utf8Text("MÜA"));
    waitPastTrust();
    EXPECT_EQ(keystroke(*q, utf8Text("mü")), utf8Text("MÜA"));
    // This program's write shows at once.
    q->PrepareNextKeystroke(QStringLiteral("NAME"), utf8Text("m"));
    db().execute(utf8Text("INSERT INTO NAMES (ID, NAME) VALUES (7, 'MA')"));
    EXPECT_EQ(keystroke(*q, utf8Text("ma")), utf8Text("MA"));
}

TEST_P(DataSetSearchPrepare, TheReadyingAfterAKeyReadsInTheTransactionTheKeyLeftOpen)
{
    if (!isStandard())
        GTEST_SKIP() << "the transaction kept across keys is SQLite's";
    auto q = openNames();
    // Both with the read transaction the key began and with one it found
    // open from the key before.
    for (const char *prefix : {"m", "mü"}) {
        SCOPED_TRACE(prefix);
        EXPECT_FALSE(keystroke(*q, utf8Text(prefix)).isEmpty());
        TStatementLog log(&db());
        q->PrepareNextKeystroke(QStringLiteral("NAME"), utf8Text(prefix), 10000);
        EXPECT_FALSE(log.statements().contains(QStringLiteral("COMMIT"))) << log.statements().join(u'\n').toStdString();
        EXPECT_FALSE(log.statements().contains(QStringLiteral("BEGIN"))) << log.statements().join(u'\n').toStdString();
    }
}

TEST_P(DataSetSearchPrepare, ReadyingTheSameTextAgainReadsNothing)
{
    if (!isStandard())
        GTEST_SKIP() << "the readying runs on SQLite";
    auto d = secondConnection();
    d->Open();
    sqlite3 *h = newestSqliteConnection();
    ASSERT_NE(h, nullptr);
    // The steps of the searches' seek statements on the connection so far.
    auto seekSteps = [h] { return seekStatementStatus(h, SQLITE_STMTSTATUS_VM_STEP); };
    auto q = openNamesOn(*d);
    EXPECT_FALSE(keystroke(*q, utf8Text("m")).isEmpty());
    q->PrepareNextKeystroke(QStringLiteral("NAME"), utf8Text("m"), 10000);
    const int readied = seekSteps();
    // The same text again, in another case, and after a longer one's key
    // and Backspace: its memos are all kept, and nothing is read again.
    q->PrepareNextKeystroke(QStringLiteral("NAME"), utf8Text("m"), 10000);
    q->PrepareNextKeystroke(QStringLiteral("NAME"), utf8Text("M"), 10000);
    EXPECT_FALSE(keystroke(*q, utf8Text("mü")).isEmpty());
    q->PrepareNextKeystroke(QStringLiteral("NAME"), utf8Text("m"), 10000);
    EXPECT_EQ(seekSteps(), readied);
    // A write drops the memos: the text is readied anew, and its next key
    // finds the new row.
    d->execute(utf8Text("INSERT INTO NAMES (ID, NAME) VALUES (7, 'MA')"));
    q->PrepareNextKeystroke(QStringLiteral("NAME"), utf8Text("m"), 10000);
    EXPECT_GT(seekSteps(), readied);
    EXPECT_EQ(keystroke(*q, utf8Text("ma")), utf8Text("MA"));
    q->Close();
    d->Close();
}

TEST_P(DataSetSearchPrepare, EveryNextLetterIsReadiedInEachOfItsSpellings)
{
    // Letters after "mü" in several spellings, the first one in byte order
    // with a single name, so that a letter's first names lie in more than
    // one spelling.
    const char *added[] = {"MÜLLER", "MüLLER", "Mülbach", "mülheim", "MÜHLE", "Mühlberg", "Mühlheim", "Mühlen", "Mühlstein"};
    for (int i = 0; i < int(std::size(added)); ++i)
        db().execute(utf8Text("INSERT INTO NAMES (ID, NAME) VALUES (%1, '%2')").arg(10 + i).arg(utf8Text(added[i])));
    auto q = openNames();
    for (const char *typed : {"m", "mü", "MÜ"}) {
        EXPECT_FALSE(keystroke(*q, utf8Text(typed)).isEmpty());
        q->PrepareNextKeystroke(QStringLiteral("NAME"), utf8Text(typed), 10000);
        // Each key one letter longer finds what a search without readying
        // finds, and sends no statement.
        const std::vector<const char *> keys = QByteArray(typed).size() == 1
                                                   ? std::vector<const char *>{"mü", "MÜ", "mb", "mx"}
                                                   : std::vector<const char *>{"mül", "MÜL", "müh", "MÜH", "mün", "müL"};
        for (const char *key : keys) {
            SCOPED_TRACE(std::string(typed) + " then " + key);
            const QString cold = coldKey(utf8Text(key));
            QStringList statements;
            EXPECT_EQ(keyAndStatements(*q, utf8Text(key), statements), cold);
            if (isStandard()) {
                EXPECT_TRUE(statements.isEmpty()) << statements.join(u'\n').toStdString();
            }
        }
        // A key two letters longer goes on from the letter's names kept.
        for (const char *key : {"müll", "mülb", "mühls", "mühle"}) {
            SCOPED_TRACE(std::string(typed) + " then " + key);
            EXPECT_EQ(keystroke(*q, utf8Text(key)), coldKey(utf8Text(key)));
        }
    }
}

TEST_P(DataSetSearchPrepare, TheReadyingSeeksEachNextLetterOnce)
{
    if (!isStandard())
        GTEST_SKIP() << "the readying runs on SQLite";
    auto d = secondConnection();
    d->Open();
    sqlite3 *h = newestSqliteConnection();
    ASSERT_NE(h, nullptr);
    // The runs of the searches' seek statements on the connection so far.
    auto seekRuns = [h] { return seekStatementStatus(h, SQLITE_STMTSTATUS_RUN); };
    auto q = openNamesOn(*d);
    EXPECT_FALSE(keystroke(*q, utf8Text("m")).isEmpty());
    // The letters after "m" in the names in any case (the random names'
    // second letters and the "ü" of the fixture's).
    QSet<QString> seconds;
    TSqlResult names = db().execute(QStringLiteral("SELECT NAME FROM NAMES"));
    while (names.next()) {
        const QString name = names.value(0).toString().toCaseFolded();
        if (name.size() > 1 && name.startsWith(u'm'))
            seconds.insert(name.mid(1, 1));
    }
    names.finish();
    const int nextLetters = int(seconds.size());
    ASSERT_GT(nextLetters, 20);
    const int before = seekRuns();
    q->PrepareNextKeystroke(QStringLiteral("NAME"), utf8Text("m"), 10000);
    // One seek per letter, the first names of its search read by the same
    // seek; and one at each end of a spelling of "m" ("M" and "m"), where
    // the walk meets a name of another beginning or none.
    EXPECT_LE(seekRuns() - before, nextLetters + 4);
    // Every letter's key finds its name without a statement.
    for (const QString &second : std::as_const(seconds)) {
        const QString key = QStringLiteral("m") + second;
        SCOPED_TRACE(key.toStdString());
        const int runs = seekRuns();
        EXPECT_EQ(keystroke(*q, key), coldKey(key));
        EXPECT_EQ(seekRuns(), runs);
    }
    q->Close();
    d->Close();
}
