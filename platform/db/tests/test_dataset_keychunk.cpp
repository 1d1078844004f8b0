// The identities a lazy dataset holds: whole numbers as numbers, any other
// key as its text, and the places of both found again. A key of text that
// looks like a number ("5", "007", "I5") stays a text key: its rows, their
// places and bookmarks are those of a plain query.
#include "datasettestutil.h"
#include "platform/db/bookmark.h"
#include "platform/db/keychunk.h"
#include "platform/db/query.h"

#include <limits>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

struct NumberCase
{
    const char *text;
    bool number;
    qint64 value;
};

// Exactly the texts EncodeKeyTuple writes for one whole number are numbers:
// turning the number back into text must give the identity again.
const NumberCase kNumberCases[] = {
    {"I0", true, 0},
    {"I7", true, 7},
    {"I-42", true, -42},
    {"I9223372036854775807", true, std::numeric_limits<qint64>::max()},
    {"I-9223372036854775808", true, std::numeric_limits<qint64>::min()},
    {"I9223372036854775808", false, 0},      // beyond 64 bits
    {"I007", false, 0},
    {"I-0", false, 0},
    {"I+5", false, 0},
    {"I", false, 0},
    {"I-", false, 0},
    {"I5 ", false, 0},
    {"i5", false, 0},
    {"S5", false, 0},
    {"F1.5", false, 0},
    {"", false, 0},
};

TEST(KeyChunk, OnlyTheTextOfAWholeNumberIsANumber)
{
    for (const NumberCase &c : kNumberCases) {
        SCOPED_TRACE(c.text);
        qint64 n = -1;
        const QString text = QString::fromLatin1(c.text);
        ASSERT_EQ(identityNumber(text, n), c.number);
        if (!c.number)
            continue;
        EXPECT_EQ(n, c.value);
        EXPECT_EQ(numberIdentity(n), text);
        EXPECT_EQ(EncodeKeyTuple({Variant(n)}), text);
    }
    // A key of two numbers is a text.
    qint64 n = 0;
    EXPECT_FALSE(identityNumber(EncodeKeyTuple({Variant(qint64(1)), Variant(qint64(2))}), n));
}

// A bookmark's number is its identity's, whatever order values stand before
// it; an escape right before the separator leaves the answer to the slow way.
TEST(KeyChunk, ABookmarkHasTheNumberOfItsIdentityWhateverItsOrderValues)
{
    const struct
    {
        QList<Variant> order;
        bool readable;
    } orders[] = {
        {{}, true},
        {{Variant(QStringLiteral("a\x1e" "I5\x1e" "b")), Variant::Null()}, true},
        {{Variant(qint64(3)), Variant(QStringLiteral("I9"))}, true},
        {{Variant(QStringLiteral("Ende\x1b"))}, false},
    };
    for (const auto &o : orders) {
        for (const NumberCase &c : kNumberCases) {
            const TBookmark bookmark = MakeBookmark(o.order, QString::fromLatin1(c.text));
            SCOPED_TRACE(bookmark.toStdString());
            qint64 n = -1;
            ASSERT_EQ(BookmarkIdentityNumber(bookmark, n), c.number && o.readable);
            if (c.number && o.readable) {
                EXPECT_EQ(n, c.value);
            }
        }
    }
    qint64 n = 0;
    EXPECT_FALSE(BookmarkIdentityNumber(QStringLiteral("I5"), n));   // no bookmark
    EXPECT_FALSE(BookmarkIdentityNumber(MakeBookmark({}, EncodeKeyTuple({Variant(QStringLiteral("\x1e" "I5"))})), n));
}

TEST(KeyChunk, RowsKeepTheirOrderValuesAndIdentitiesWhenTextsJoinNumbers)
{
    const QString textKey = EncodeKeyTuple({Variant(QStringLiteral("I5"))});
    TKeyChunk chunk(2);
    for (int i = 1; i <= 3; ++i) {
        chunk.appendOrderValue(Variant(QStringLiteral("Projekt %1").arg(i)));
        chunk.appendOrderValue(Variant(qint64(10 * i)));
        chunk.appendNumberId(i);
    }
    ASSERT_TRUE(chunk.keepsNumbers());
    EXPECT_EQ(chunk.find(QStringLiteral("I2")), 1);
    EXPECT_EQ(chunk.find(textKey), -1);
    // An identity that is no whole number: every identity is kept as text
    // from then on, the earlier ones as they were.
    chunk.append({Variant(QStringLiteral("Projekt 4")), Variant(qint64(40))}, textKey);
    EXPECT_FALSE(chunk.keepsNumbers());
    chunk.appendNumberId(5);
    chunk.appendOrderValue(Variant(QStringLiteral("Projekt 5")));
    chunk.appendOrderValue(Variant(qint64(50)));
    ASSERT_EQ(chunk.size(), 5);
    const QStringList ids = {QStringLiteral("I1"), QStringLiteral("I2"), QStringLiteral("I3"), textKey, QStringLiteral("I5")};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(chunk.id(i), ids[i]);
        EXPECT_EQ(chunk.find(ids[i]), i);
        EXPECT_TRUE(chunk.isId(i, ids[i]));
        EXPECT_EQ(chunk.order(i).value(1).toInt64(), 10 * (i + 1));
    }

    // Reversed (a chunk read from the end): each row's values stay its own.
    chunk.reverse();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(chunk.id(i), ids[4 - i]);
        EXPECT_EQ(chunk.order(i).value(0).toString(), QStringLiteral("Projekt %1").arg(5 - i));
        EXPECT_EQ(chunk.orderValue(i, 1).toInt64(), 10 * (5 - i));
    }
    TKeyChunk tail(2);
    tail.append({Variant(QStringLiteral("Projekt 0")), Variant(qint64(0))}, QStringLiteral("I0"));
    chunk.append(tail);
    chunk.truncate(2);
    ASSERT_EQ(chunk.size(), 2);
    EXPECT_EQ(chunk.back().id, ids[3]);
    EXPECT_EQ(chunk.back().order.value(1).toInt64(), 40);
}

// The index of places forgets a dropped chunk's identities only where they
// still have their places in it: a row read again into a chunk kept since
// stays found.
TEST(KeyChunk, PositionsOfADroppedChunkGoUnlessTheRowMoved)
{
    TKeyChunk numbers, texts;
    for (int i = 0; i < 4; ++i) {
        numbers.appendNumberId(100 + i);
        texts.appendTextId(EncodeKeyTuple({Variant(QStringLiteral("K%1").arg(i))}));
    }
    TKeyPositions places;
    places.insertChunk(numbers, 0);
    places.insertChunk(texts, 4);
    ASSERT_EQ(places.size(), 8);
    EXPECT_EQ(places.find(QStringLiteral("I102")), 2);
    EXPECT_EQ(places.find(EncodeKeyTuple({Variant(QStringLiteral("K3"))})), 7);
    EXPECT_EQ(places.find(QStringLiteral("I104")), -1);
    places.insert(QStringLiteral("I101"), 20);
    places.insert(EncodeKeyTuple({Variant(QStringLiteral("K0"))}), 21);
    places.eraseChunk(numbers, 0);
    places.eraseChunk(texts, 4);
    EXPECT_EQ(places.size(), 2);
    EXPECT_EQ(places.find(QStringLiteral("I101")), 20);
    EXPECT_EQ(places.find(EncodeKeyTuple({Variant(QStringLiteral("K0"))})), 21);
    EXPECT_EQ(places.find(QStringLiteral("I100")), -1);
}

class DatasetTextKeys : public DbTest
{
};

// A table keyed by text (on the servers the identity is the key; on the
// embedded engine the rowid), walked with chunks of three, two held: the
// rows, record numbers, bookmarks of dropped chunks and searches by key are
// those of a plain query.
TEST_P(DatasetTextKeys, TextKeysThatLookLikeNumbersStayTexts)
{
    db().execute(QStringLiteral("CREATE TABLE CODES (CODE VARCHAR(12) NOT NULL PRIMARY KEY, N INTEGER)"));
    const QStringList codes = {QStringLiteral("5"),  QStringLiteral("007"), QStringLiteral("I5"),  QStringLiteral("-0"),
                               QStringLiteral("A"),  QStringLiteral("I-3"), QStringLiteral("7"),   QStringLiteral("I7"),
                               QStringLiteral("B b"), QStringLiteral("0"),  QStringLiteral("I0"), QStringLiteral("Z")};
    for (int i = 0; i < codes.size(); ++i)
        db().execute(QStringLiteral("INSERT INTO CODES (CODE, N) VALUES (:CODE, :N)"),
                     {{QStringLiteral("CODE"), codes[i]}, {QStringLiteral("N"), i}});
    QStringList plain;
    for (const QVariant &v : column(QStringLiteral("SELECT CODE FROM CODES ORDER BY N")))
        plain << v.toString().trimmed();
    ASSERT_EQ(plain, codes);

    TQuery q(&db());
    q.SQL << QStringLiteral("SELECT * FROM CODES ORDER BY N");
    q.setFetchSizes(3, 2, 2);
    q.Open();
    const TBookmark first = q.GetBookmark();
    QStringList walked;
    for (; !q.Eof(); q.Next())
        walked << q.FieldByName("CODE")->AsString().trimmed();
    EXPECT_EQ(walked, plain);
    q.GotoBookmark(first);
    EXPECT_EQ(q.FieldByName("CODE")->AsString().trimmed(), plain.first());
    EXPECT_EQ(q.RecNo(), 1);
    // Each code found by its key, from the far end of the rows.
    for (const QString &code : {QStringLiteral("I5"), QStringLiteral("5"), QStringLiteral("I0"), QStringLiteral("007")}) {
        SCOPED_TRACE(code.toStdString());
        q.Last();
        ASSERT_TRUE(q.Locate(QStringLiteral("CODE"), Variant(code)));
        EXPECT_EQ(q.FieldByName("CODE")->AsString().trimmed(), code);
        EXPECT_EQ(q.RecNo(), plain.indexOf(code) + 1);
        const TBookmark here = q.GetBookmark();
        q.First();
        q.GotoBookmark(here);
        EXPECT_EQ(q.FieldByName("CODE")->AsString().trimmed(), code);
    }
}

class DatasetKeyRoom : public DbTest
{
};

// A result of unknown length takes room for the keys it has, growing with
// them, not for a whole chunk ahead: a detail table's few rows ordered by a
// column (64 bytes of order value a row) cost a few KB, and a result longer
// than the first room still reads every key in its order.
TEST_P(DatasetKeyRoom, AResultOfUnknownLengthTakesRoomForTheKeysItHas)
{
    constexpr int kChunk = 100000;           // room for it would be megabytes
    createPeople(db(), 700);
    for (const int rows : {0, 3, 64, 65, 700}) {
        SCOPED_TRACE(rows);
        const QString where = QStringLiteral(" WHERE ID <= %1 ORDER BY NAME DESC").arg(rows);
        QList<int> expected;
        for (const QVariant &v : column(QStringLiteral("SELECT ID FROM PEOPLE") + where))
            expected << v.toInt();
        TQuery q(&db());
        q.SQL << QStringLiteral("SELECT * FROM PEOPLE") + where;
        q.setFetchSizes(kChunk, 16);
#if defined(__GLIBC__)
        const std::size_t before = mallinfo2().uordblks;
        q.Open();
        const std::size_t taken = mallinfo2().uordblks - before;
        if (before > 0) {                      // a sanitizer's heap counts nothing here
            EXPECT_LT(taken, std::size_t(512) << 10) << "bytes taken by the opening";
        }
#else
        q.Open();
#endif
        EXPECT_EQ(idsToEof(q), expected);
        EXPECT_EQ(q.RecordCount(), rows);
    }
}

} // namespace

QV_DB_TEST_WITH_POSTGRES(DatasetTextKeys);
QV_DB_TEST_ON_ALL_DRIVERS(DatasetKeyRoom);
