// The keystrokes of an incremental search: the candidates a search for "mü"
// read serve the search for "müa" without a statement while the table is as
// they were read. Writes of this program must show at the next keystroke;
// another program's commit once the moment the last look at the table file
// is trusted has passed. No search leaves a lock or a transaction behind.
#include "namestable.h"
#include "platform/db/datasetcursor.h"
#include "platform/db/query.h"
#include "platform/db/statementlog.h"

#include <QElapsedTimer>
#include <QThread>
#include <functional>

namespace {

QString u8(const char *utf8) { return QString::fromUtf8(utf8); }

class DataSetSearchMemo : public NamesTableTest
{
protected:
    // The name of the first row whose name begins with prefix, ignoring
    // case, as a keystroke of an incremental search finds it; empty when none.
    static QString find(TQuery &q, const QString &prefix)
    {
        QList<Variant> row;
        TBookmark bookmark;
        if (!q.FindRow(QStringLiteral("NAME"), {Variant(prefix)}, loCaseInsensitive | loPartialKey, row, bookmark))
            return {};
        return row.value(q.FieldByName(QStringLiteral("NAME"))->FieldNo() - 1).toString().trimmed();
    }
};
QV_DB_TEST_ON_ALL_DRIVERS(DataSetSearchMemo);

} // namespace

// The other program of otherProgramInserts (namestable.h); skipped when the
// test program runs by itself.
TEST(DataSetSearchMemoChild, InsertsForTheParent)
{
    const QStringList args = qEnvironmentVariable("QV_SEARCHMEMO_CHILD").split(u'|');
    if (args.size() != 3)
        GTEST_SKIP() << "runs as the second program of the search memo tests";
    auto other = makeTestDatabase(TTestDriver::Standard, args[0]);
    other->Open();
    other->execute(QStringLiteral("INSERT INTO NAMES (ID, NAME) VALUES (%1, '%2')").arg(args[1], args[2]));
    other->Close();
}

TEST_P(DataSetSearchMemo, WritesOfThisProgramShowAtTheNextKeystroke)
{
    struct Case
    {
        const char *what;
        std::function<void()> write;
    };
    const std::vector<Case> cases = {
        {"a name changed on the search's connection",
         [this] { db().execute(u8("UPDATE NAMES SET NAME = 'Müab' WHERE ID = 5")); }},
        {"a row inserted on the search's connection",
         [this] { db().execute(u8("INSERT INTO NAMES (ID, NAME) VALUES (6, 'Müab')")); }},
        {"a row inserted by another connection of the program",
         [this] {
             auto other = secondConnection();
             other->Open();
             other->execute(u8("INSERT INTO NAMES (ID, NAME) VALUES (6, 'Müab')"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto q = openNames();
        // Every candidate of "mü" is read: the search for "müa" has its
        // answer from them, unless the table changed.
        EXPECT_EQ(find(*q, u8("mü")), u8("Mühle"));
        EXPECT_EQ(find(*q, u8("müa")), QString());
        c.write();
        EXPECT_EQ(find(*q, u8("müa")), u8("Müab"));
        q->Close();
        db().execute(QStringLiteral("DELETE FROM NAMES WHERE ID = 6"));
        db().execute(QStringLiteral("UPDATE NAMES SET NAME = 'Zorn' WHERE ID = 5"));
    }
}

TEST_P(DataSetSearchMemo, ATransactionOfTheProgramIsLeftOpenAndItsRollbackShows)
{
    auto q = openNames();
    EXPECT_EQ(find(*q, u8("mü")), u8("Mühle"));
    db().StartTransaction();
    db().execute(u8("UPDATE NAMES SET NAME = 'Müab' WHERE ID = 5"));
    // The search reads inside the program's transaction and leaves it open.
    EXPECT_EQ(find(*q, u8("müa")), u8("Müab"));
    EXPECT_TRUE(db().InTransaction());
    db().Rollback();
    EXPECT_EQ(find(*q, u8("mü")), u8("Mühle"));
    EXPECT_EQ(find(*q, u8("müa")), QString());
    EXPECT_EQ(column(QStringLiteral("SELECT NAME FROM NAMES WHERE ID = 5")).value(0).toString().trimmed(), u8("Zorn"));
}

TEST_P(DataSetSearchMemo, AnotherProgramsCommitShowsOnceTheMomentHasPassed)
{
    auto q = openNames();
    EXPECT_EQ(find(*q, u8("mü")), u8("Mühle"));
    EXPECT_EQ(find(*q, u8("müa")), QString());
    // The searches left no lock: the other program commits without waiting.
    // Inserts a row in another program and waits until this one's trust in
    // its last look at the table has run out.
    const auto insertAndWaitPastTrust = [&](int id, const QString &name) {
        QElapsedTimer written;
        written.start();
        otherProgramInserts(id, name);
        const qint64 left = TRowCursor::TrustedStampMs + 20 - written.elapsed();
        if (left > 0)
            QThread::msleep(static_cast<unsigned long>(left));
    };
    insertAndWaitPastTrust(7, u8("Müab"));
    EXPECT_EQ(find(*q, u8("müa")), u8("Müab"));
    EXPECT_EQ(find(*q, u8("mü")), u8("Müab"));
    // Again between two keystrokes of one prefix, the memo filled by the
    // first.
    EXPECT_EQ(find(*q, u8("münster")), u8("Münster"));
    insertAndWaitPastTrust(8, u8("Münsteraner"));
    EXPECT_EQ(find(*q, u8("münstera")), u8("Münsteraner"));
    // And this program writes at once after the searches.
    auto other = secondConnection();
    other->Open();
    EXPECT_NO_THROW(other->execute(u8("INSERT INTO NAMES (ID, NAME) VALUES (9, 'Mühlbach')")));
    EXPECT_EQ(find(*q, u8("mühlb")), u8("Mühlbach"));
}

TEST_P(DataSetSearchMemo, BackspaceAndTheSameLettersTypedAgainReadNothing)
{
    auto q = openNames();
    struct Key
    {
        const char *text;
        const char *found;
        bool reads;   // on SQLite: whether the search sends a statement
    };
    const Key keys[] = {
        {"m", "Mühle", true},      {"mü", "Mühle", false},    {"mün", "Münster", false},
        // Backspace: the memo of the shorter text, exactly.
        {"mü", "Mühle", false},    {"m", "Mühle", false},     {"", "", false},
        // The same letters again, and a longer text beside the earlier ones.
        {"mü", "Mühle", false},    {"mül", "Müller", false},  {"z", "Zorn", true},
        {"zo", "Zorn", false},     {"m", "Mühle", false},
        // Nothing among the first candidates kept: read; the answer that
        // nothing begins so is kept as well.
        {"münsterx", "", true},    {"münsterxy", "", false},  {"mü", "Mühle", false},
    };
    TStatementLog log(&db());
    for (const Key &k : keys) {
        SCOPED_TRACE(k.text);
        if (!*k.text)
            continue;   // the search text empty: no search
        log.clear();
        EXPECT_EQ(find(*q, u8(k.text)), u8(k.found));
        // Only the data version of another program's commit may be looked
        // at, should the test be slower than the moment it is trusted.
        QStringList searches = log.statements();
        searches.removeIf([](const QString &sql) { return sql.contains(QLatin1String("data_version")); });
        if (isStandard()) {
            EXPECT_EQ(!searches.isEmpty(), k.reads) << searches.join(u'\n').toStdString();
        }
    }
}

TEST_P(DataSetSearchMemo, EveryKeptTextSeesTheWrites)
{
    // Memos of several texts are kept: a write ends every one of them, not
    // just the one of the last search.
    for (const NamesWriter &c : namesWriters(6, u8("Mäander"))) {
        SCOPED_TRACE(c.what);
        auto q = openNames();
        EXPECT_EQ(find(*q, u8("m")), u8("Mühle"));
        EXPECT_EQ(find(*q, u8("mä")), QString());
        EXPECT_EQ(find(*q, u8("z")), u8("Zorn"));
        QElapsedTimer written;
        written.start();
        c.write();
        if (c.otherProgram) {
            const qint64 left = TRowCursor::TrustedStampMs + 20 - written.elapsed();
            if (left > 0)
                QThread::msleep(static_cast<unsigned long>(left));
        }
        EXPECT_EQ(find(*q, u8("m")), u8("Mäander"));
        EXPECT_EQ(find(*q, u8("mä")), u8("Mäander"));
        q->Close();
        db().execute(QStringLiteral("DELETE FROM NAMES WHERE ID = 6"));
    }
}
