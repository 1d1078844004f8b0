// Case-insensitive Locate on an indexed column the rows are ordered by: on
// SQLite it seeks the index ranges of the value's spellings instead of
// reading every row. It must find what the search over every row finds.
#include "datasettestutil.h"
#include "platform/db/datalink.h"
#include "platform/db/datasetcursor.h"
#include "platform/db/datasource.h"
#include "platform/db/foldforms.h"
#include "platform/db/query.h"
#include "platform/db/sqlitefuncs.h"
#include "platform/db/statementlog.h"

#include <algorithm>
#include <random>

namespace {

QString u(const char *utf8) { return QString::fromUtf8(utf8); }

} // namespace

TEST(FoldedPrefixRanges, SpellingsOfTheLeadingLettersInCodePointOrder)
{
    struct Case
    {
        QString prefix;
        int maxRanges;
        QStringList lows;
        QStringList highs;
    };
    const std::vector<Case> cases = {
        {u("mü"), 8, {u("MÜ"), u("Mü"), u("mÜ"), u("mü")}, {u("MÝ"), u("Mý"), u("mÝ"), u("mý")}},
        // ß stays one letter; its capital folds to it.
        {u("ß"), 8, {u("ß"), u("ẞ")}, {u("à"), u("ẟ")}},
        // k has the Kelvin sign as a third form; only two letters fit into 4.
        {u("ka1"), 4, {u("K"), u("k"), u("\u212A")}, {u("L"), u("l"), u("\u212B")}},
        {u("12"), 8, {u("12")}, {u("13")}},
        {u("a\U0010FFFF"), 8, {u("A\U0010FFFF"), u("a\U0010FFFF")}, {u("B"), u("b")}},
        {u("\U0010FFFF"), 8, {u("\U0010FFFF")}, {QString()}},
        {u("\uD7FF"), 8, {u("\uD7FF")}, {u("\uE000")}},
        {QString(), 8, {}, {}},
        {QString(QChar(0xD800)), 8, {}, {}},   // no valid text
        {u("k"), 2, {}, {}},                     // the first letter alone has more forms
    };
    for (const Case &c : cases) {
        const QList<TTextRange> ranges = foldedPrefixRanges(c.prefix, c.maxRanges);
        QStringList lows, highs;
        for (const TTextRange &r : ranges) {
            lows << r.low;
            highs << r.high;
        }
        EXPECT_EQ(lows, c.lows) << c.prefix.toStdString();
        EXPECT_EQ(highs, c.highs) << c.prefix.toStdString();
    }
}

TEST(FoldedSpellings, NoLetterOutsideTheScannedRunsHasOtherForms)
{
    // The forms of a letter are looked up in a fixed list of runs of code
    // points only: every code point that folds to another lies in one.
    QStringList missed;
    int folding = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        if (QChar::toCaseFolded(c) == c)
            continue;
        ++folding;
        if (!foldFormsScanned(c))
            missed << QString::number(uint(c), 16);
    }
    EXPECT_GT(folding, 1000);
    EXPECT_TRUE(missed.isEmpty()) << missed.join(u' ').toStdString();
    // The first and the last pair of cases, a third form that is no capital
    // (the Kelvin sign), a small letter whose capital comes first (Cherokee).
    EXPECT_EQ(foldedPrefixRanges(u("a"), 8).size(), 2);
    EXPECT_EQ(foldedPrefixRanges(u("\U0001E922"), 8).size(), 2);   // Adlam
    EXPECT_EQ(foldedPrefixRanges(u("k"), 8).size(), 3);
    EXPECT_EQ(foldedPrefixRanges(u("\uAB70"), 8).size(), 2);
}

TEST(FoldedSpellings, BoundsAndTheNextSpellingAfterAText)
{
    const TTextRange mue = foldedPrefixBounds(u("mü"));
    EXPECT_EQ(mue.low, u("MÜ"));
    EXPECT_EQ(mue.high, u("mý"));
    EXPECT_EQ(foldedPrefixBounds(u("\U0010FFFF")).high, QString());
    EXPECT_EQ(foldedPrefixBounds(QString()).low, QString());
    EXPECT_EQ(foldedPrefixBounds(QString(QChar(0xD800))).low, QString());
    struct Case
    {
        QString prefix, text, next;   // next empty: none
    };
    const std::vector<Case> cases = {
        // A letter that is no form of the prefix's: the next form after it there.
        {u("mül"), u("MÜNSTER"), u("MÜl")},
        {u("mül"), u("MÜBE"), u("MÜL")},
        {u("mül"), u("Mübert"), u("Mül")},
        {u("müll"), u("Mülbe"), u("Müll")},
        {u("müll"), u("MülM"), u("Müll")},
        // Before the prefix's letter in the text: its smallest form.
        {u("müll"), u("MüA"), u("MüLL")},
        // The text is shorter: the prefix's forms after it.
        {u("müll"), u("Mü"), u("MüLL")},
        // A text that matches: the next spelling after all its texts.
        {u("mü"), u("Müller"), u("mÜ")},
        {u("mül"), u("Mülbe"), u("mÜL")},
        {u("mü"), u("müller"), QString()},
        // Past the last form of a letter: the letter before takes its next form.
        {u("ab"), u("Ac"), u("aB")},
        {u("ab"), u("zz"), QString()},
        // k has three forms, the Kelvin sign last.
        {u("ka"), u("kb"), u("\u212AA")},
        {u("ß"), u("ßa"), u("ẞ")},
        {u("1a"), u("0"), u("1A")},
        {u("1a"), u("2"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.prefix.toStdString() + " after " + c.text.toStdString());
        const QString next = nextFoldedSpelling(c.prefix, c.text);
        EXPECT_EQ(next, c.next);
        if (!next.isEmpty()) {
            // It is a spelling of the prefix, and every text of it sorts after the text.
            const QByteArray n = next.toUtf8();
            EXPECT_TRUE(foldedStartsWith(n.constData(), int(n.size()), c.prefix.toUtf8()));
            EXPECT_GT(next.toUcs4(), c.text.toUcs4());
        }
    }
}

class DataSetLocateSeek : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db().execute(QStringList{"CREATE TABLE NAMES (ID INTEGER NOT NULL, NAME CHAR(40), PRIMARY KEY (ID))"});
        const QStringList names = {u("Müller"),   u("MÜLLER"),  u("müller"),   u("Münster"),  u("Mueller"),
                                   u("Müller"),   u("Straße"),  u("STRASSE"),  u("straße"),   u("Kelvin"),
                                   u("\u212Aelvin"), u("kelvin"), u("Ærø"),    u("æble"),     u("Zoe"),
                                   u("zz"),       u("Mü"),      u("M"),        u("Öl"),       u("öl"),
                                   u("Mülheim"),  u("MÜNSTER"), u("mÜller")};
        for (int i = 0; i < names.size(); ++i)
            db().execute(QStringLiteral("INSERT INTO NAMES (ID, NAME) VALUES (%1, '%2')").arg(i + 1).arg(names[i]));
        db().execute(QStringLiteral("INSERT INTO NAMES (ID, NAME) VALUES (99, NULL)"));
    }

    // For each case: the ID Locate stands on (0: not found) and its record
    // number, from record 2.
    // tail: the statement after "SELECT * FROM NAMES"; a :SKIP in it is 1.
    QList<QPair<int, int>> locateAll(const char *tail, const QStringList &values, TLocateOptions options)
    {
        TQuery q(&db());
        q.SQL << QStringLiteral("SELECT * FROM NAMES ") + QString::fromUtf8(tail);
        if (q.Params().FindParam(QStringLiteral("SKIP")))
            q.ParamByName(QStringLiteral("SKIP")).setAsInteger(1);
        q.setFetchSizes(4, 3);
        q.Open();
        QList<QPair<int, int>> out;
        for (const QString &v : values) {
            q.setRecNo(2);
            const bool found = q.Locate(QStringLiteral("NAME"), Variant(v), options);
            out << qMakePair(found ? q.FieldByName(QStringLiteral("ID"))->AsInteger() : 0, q.RecNo());
            // LocateNext from there, both ways, through the same candidates.
            if (found) {
                const bool next = q.LocateNext(QStringLiteral("NAME"), {Variant(v)}, options, false);
                out << qMakePair(next ? q.FieldByName(QStringLiteral("ID"))->AsInteger() : 0, q.RecNo());
                const bool back = q.LocateNext(QStringLiteral("NAME"), {Variant(v)}, options, true);
                out << qMakePair(back ? q.FieldByName(QStringLiteral("ID"))->AsInteger() : 0, q.RecNo());
            }
        }
        return out;
    }
};
QV_DB_TEST_WITH_POSTGRES(DataSetLocateSeek);

TEST_P(DataSetLocateSeek, FindsWhatTheSearchOverEveryRowFinds)
{
    const QStringList values = {u("mü"),   u("MÜLL"),  u("müller"), u("mün"),   u("mue"),    u("m"),
                                u("straß"), u("STRASS"), u("ss"),     u("strasse"), u("kel"),    u("\u212Ael"),
                                u("æ"),    u("Æble"),  u("ö"),      u("z"),     u("zzz"),    u("x"),
                                u("mülheim"), u("MÜ"), u("Müller ")};
    struct Order
    {
        const char *order;
        TLocateOptions options;
    };
    const Order orders[] = {{"ORDER BY NAME", loCaseInsensitive | loPartialKey},
                            {"ORDER BY NAME DESC", loCaseInsensitive | loPartialKey},
                            {"ORDER BY NAME", loCaseInsensitive},
                            {"ORDER BY NAME DESC", loCaseInsensitive},
                            // The dataset's own condition and values come before the ranges'.
                            {"WHERE ID <> :SKIP AND NAME <> 'Mü' ORDER BY NAME", loCaseInsensitive | loPartialKey}};
    // Without an index every row is searched.
    std::vector<QList<QPair<int, int>>> plain;
    for (const Order &o : orders)
        plain.push_back(locateAll(o.order, values, o.options));
    db().execute(QStringLiteral("CREATE INDEX NAMES_NAME ON NAMES (NAME)"));
    for (size_t i = 0; i < std::size(orders); ++i)
        EXPECT_EQ(locateAll(orders[i].order, values, orders[i].options), plain[i]) << orders[i].order;
}

TEST_P(DataSetLocateSeek, KeepsTheGermanRulesOnAnIndexedOrder)
{
    db().execute(QStringLiteral("CREATE INDEX NAMES_NAME ON NAMES (NAME)"));
    TQuery q(&db());
    q.SQL << QStringLiteral("SELECT * FROM NAMES ORDER BY NAME");
    q.Open();
    struct Case
    {
        QString value;
        TLocateOptions options;
        QList<int> ids;   // any of them (the order of case variants differs between servers); empty: none
    };
    const TLocateOptions prefix = loCaseInsensitive | loPartialKey;
    const std::vector<Case> cases = {
        {u("mün"), prefix, {4, 22}},
        {u("münster"), loCaseInsensitive, {4, 22}},
        {u("mül"), prefix, {1, 2, 3, 6, 21, 23}},
        {u("mülh"), prefix, {21}},
        {u("strass"), prefix, {8}},          // ß stays one letter
        {u("STRAß"), prefix, {7, 9}},
        {u("ölig"), prefix, {}},
        {u("öl"), loCaseInsensitive, {19, 20}},
        {u("mü"), loCaseInsensitive, {17}},
        {u("mue"), prefix, {5}},
    };
    for (const Case &c : cases) {
        q.First();
        const bool found = q.Locate(QStringLiteral("NAME"), Variant(c.value), c.options);
        EXPECT_EQ(found, !c.ids.isEmpty()) << c.value.toStdString();
        if (found)
            EXPECT_TRUE(c.ids.contains(q.FieldByName(QStringLiteral("ID"))->AsInteger())) << c.value.toStdString();
        else
            EXPECT_EQ(q.RecNo(), 1) << c.value.toStdString();
    }
}

// A search takes the database's lock once: its statements (the look at the
// table file's data version, the seeks of the spellings) run in one read
// transaction, which ends with it. A spelling with no row costs no statement
// of its own: the walk passes over the rows between two spellings that
// begin alike by one seek.
TEST_P(DataSetLocateSeek, ASearchTakesTheLockOnce)
{
    if (!isStandard())
        GTEST_SKIP() << "the servers search without ranges";
    db().execute(QStringLiteral("CREATE INDEX NAMES_NAME ON NAMES (NAME)"));
    TQuery q(&db());
    q.SQL << QStringLiteral("SELECT * FROM NAMES ORDER BY NAME");
    q.Open();
    // "mül" has eight spellings of three letters (MÜL, MÜl, MüL, Mül, ...);
    // "Mül..." holds the fourth. No text begins with "zzzq".
    struct Case
    {
        QString value;
        int found;      // ID
        int maxSeeks;
    };
    const std::vector<Case> cases = {{u("mül"), 2, 3}, {u("stra"), 8, 3}, {u("zzzq"), 0, 4}, {u("müllerx"), 0, 8}};
    const int idColumn = q.FieldByName(QStringLiteral("ID"))->FieldNo() - 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        TStatementLog log(&db());
        QList<Variant> row;
        TBookmark bookmark;
        const bool found = q.FindRow(QStringLiteral("NAME"), {Variant(c.value)}, loCaseInsensitive | loPartialKey, row,
                                     bookmark);
        EXPECT_EQ(found ? row.value(idColumn).toInt() : 0, c.found);
        const QStringList statements = log.statements();
        const std::string all = statements.join(u'\n').toStdString();
        ASSERT_GE(statements.size(), 3) << all;
        EXPECT_EQ(statements.first(), QStringLiteral("BEGIN")) << all;
        EXPECT_EQ(statements.last(), QStringLiteral("COMMIT")) << all;
        EXPECT_EQ(statements.filter(QStringLiteral("BEGIN")).size(), 1) << all;
        const qsizetype seeks = statements.filter(QStringLiteral(" >= ?")).size();
        EXPECT_GE(seeks, 1) << all;
        EXPECT_LE(seeks, c.maxSeeks) << all;
    }
}

TEST_P(DataSetLocateSeek, RowsBeforeARowAreCountedInEveryOrder)
{
    // The record number of a located row is counted in SQL, also where the
    // order holds NULLs, runs downwards or has several columns.
    db().execute(QStringLiteral("INSERT INTO NAMES (ID, NAME) VALUES (98, NULL)"));
    db().execute(QStringLiteral("INSERT INTO NAMES (ID, NAME) VALUES (97, '%1')").arg(u("Müller")));
    db().execute(QStringLiteral("CREATE INDEX NAMES_NAME ON NAMES (NAME)"));
    for (const char *order : {"NAME", "NAME DESC", "NAME, ID DESC", "NAME DESC, ID", "ID DESC"}) {
        TCursorPlan plan;
        plan.sql = QStringLiteral("SELECT * FROM NAMES ORDER BY ") + QLatin1String(order);
        TRowCursor cursor(&db(), plan, 2, 2);
        cursor.open();
        ASSERT_EQ(cursor.count(), 26) << order;
        QList<QList<Variant>> orders;
        QStringList ids;
        for (int pos = 0; pos < 26; ++pos) {
            orders << cursor.orderValuesAt(pos);
            ids << cursor.idAt(pos);
            EXPECT_EQ(cursor.countBefore(orders.last(), ids.last()), pos) << order << " at " << pos;
        }
        // Counted from the nearest keys read before the row: some chunks
        // apart, with rows between, before and after them.
        TRowCursor scattered(&db(), plan, 2, 2);
        scattered.open();
        for (int pos : {4, 5, 11, 18})
            scattered.idAt(pos);
        for (int pos = 0; pos < 26; ++pos)
            EXPECT_EQ(scattered.positionNear(orders[pos], ids[pos]), pos) << order << " at " << pos;
    }
    // And a located row stands at its place.
    TQuery q(&db());
    q.SQL << QStringLiteral("SELECT * FROM NAMES ORDER BY NAME DESC, ID");
    q.setFetchSizes(2, 2);
    q.Open();
    ASSERT_TRUE(q.Locate(QStringLiteral("ID"), Variant(98)));
    EXPECT_EQ(q.RecNo(), 25);
}

TEST_P(DataSetLocateSeek, LocatedRowsStandAtTheirPlaceAmongTheirNeighbours)
{
    // A search per keystroke jumps from row to row without reading the keys
    // around each. The row it stands on, its record number, the rows beside
    // it and a link's window must be those of a walk through the result.
    db().execute(QStringLiteral("DELETE FROM NAMES"));
    for (int i = 0; i < 90; ++i)
        db().execute(QStringLiteral("INSERT INTO NAMES (ID, NAME) VALUES (%1, 'Name%2')").arg(1000 + (i * 37) % 90).arg(i, 3, 10, QLatin1Char('0')));
    db().execute(QStringLiteral("CREATE INDEX NAMES_NAME ON NAMES (NAME)"));
    const QString sql = QStringLiteral("SELECT * FROM NAMES ORDER BY NAME");
    QList<int> walk;
    {
        TQuery all(&db());
        all.SQL << sql;
        all.Open();
        for (all.First(); !all.Eof(); all.Next())
            walk << all.FieldByName(QStringLiteral("ID"))->AsInteger();
    }
    ASSERT_EQ(walk.size(), 90);
    auto idOf = [](TDataSet &ds) { return ds.FieldByName(QStringLiteral("ID"))->AsInteger(); };

    // Each list on a dataset just opened: the result's end unknown or
    // learnt at the start (the row after the last one tells where it ends).
    const TLocateOptions prefix = loCaseInsensitive | loPartialKey;
    const std::vector<std::vector<std::pair<QString, TLocateOptions>>> lists = {
        {{u("name04"), prefix}, {u("name047"), prefix}, {u("Name061"), 0}, {u("name01"), prefix},
         {u("NAME088"), loCaseInsensitive}, {u("name0"), prefix}, {u("name05"), prefix}, {u("Name086"), 0},
         {u("name089"), prefix}, {u("Name030"), 0}, {u("name0305"), prefix}},
        {{u("name089"), prefix}, {u("name08"), prefix}, {u("Name085"), 0}, {u("name02"), prefix}}};
    for (const auto &searches : lists) {
        TQuery q(&db());
        q.SQL << sql;
        q.setFetchSizes(8, 4);
        q.Open();
        TDataSource source(&q);
        TDataLink link;
        link.setDataSource(&source);
        link.setBufferCount(5);
        for (const auto &[value, options] : searches) {
            SCOPED_TRACE(value.toStdString());
            const bool exists = value.size() <= 7;
            ASSERT_EQ(q.Locate(QStringLiteral("NAME"), Variant(value), options), exists);
            if (!exists)
                continue;
            // The link's window around the row, read before the row itself.
            const int at = q.RecNo() - 1;
            const int active = link.ActiveRecord();
            QList<int> window, expected;
            for (int i = 0; i < link.RecordCount(); ++i) {
                link.setActiveRecord(i);
                window << idOf(q);
                expected << walk.value(at - active + i);
            }
            link.setActiveRecord(active);
            EXPECT_EQ(window, expected);
            EXPECT_EQ(link.RecordCount(), std::min(5, 90 - (at - active)));
            const QString name = q.FieldByName(QStringLiteral("NAME"))->AsString();
            ASSERT_TRUE(name.startsWith(value, Qt::CaseInsensitive));
            EXPECT_EQ(at, int(name.mid(4).toInt()));   // the names sort as their numbers
            EXPECT_EQ(idOf(q), walk[at]);
            // The rows beside it.
            q.Next();
            EXPECT_EQ(q.Eof() ? -1 : idOf(q), at + 1 < 90 ? walk[at + 1] : -1);
            q.Prior();
            if (at + 1 < 90)
                q.Prior();
            EXPECT_EQ(idOf(q), walk[std::max(0, at - 1)]);
        }
        // The row before a found one, read before the found one.
        for (const QString &name : {u("Name051"), u("Name021")}) {
            ASSERT_TRUE(q.Locate(QStringLiteral("NAME"), Variant(name), 0));
            q.Prior();
            EXPECT_EQ(idOf(q), walk[name.mid(4).toInt() - 1]) << name.toStdString();
        }
        EXPECT_EQ(q.RecordCount(), 90);
        q.Last();
        EXPECT_EQ(idOf(q), walk.last());
        EXPECT_EQ(q.RecNo(), 90);
    }
}

TEST_P(DataSetLocateSeek, FindRowGivesLocatesRowWithoutMovingAndSearchesLeaveNoLock)
{
    db().execute(QStringLiteral("CREATE INDEX NAMES_NAME ON NAMES (NAME)"));
    TQuery q(&db());
    q.SQL << QStringLiteral("SELECT * FROM NAMES ORDER BY NAME");
    q.setFetchSizes(4, 3);
    q.Open();
    const int idColumn = q.FieldByName(QStringLiteral("ID"))->FieldNo() - 1;
    const QStringList values = {u("mü"), u("MÜLL"), u("mülh"), u("straß"), u("ö"), u("zzz"), u("x"), u("Müller ")};
    for (const TLocateOptions options : {loCaseInsensitive | loPartialKey, TLocateOptions(loCaseInsensitive)}) {
        for (const QString &v : values) {
            SCOPED_TRACE(v.toStdString() + (options & loPartialKey ? " prefix" : " whole"));
            q.setRecNo(2);
            QList<Variant> row;
            TBookmark bookmark;
            const bool found = q.FindRow(QStringLiteral("NAME"), {Variant(v)}, options, row, bookmark);
            EXPECT_EQ(q.RecNo(), 2);
            const bool located = q.Locate(QStringLiteral("NAME"), Variant(v), options);
            ASSERT_EQ(found, located);
            if (!found)
                continue;
            const int id = q.FieldByName(QStringLiteral("ID"))->AsInteger();
            const int at = q.RecNo();
            EXPECT_EQ(row.value(idColumn).toInt(), id);
            q.setRecNo(2);
            q.GotoBookmark(bookmark);
            EXPECT_EQ(q.RecNo(), at);
        }
    }
    // The searches' statements stay prepared but not open: another
    // connection writes while the dataset is open.
    auto other = secondConnection();
    other->Open();
    EXPECT_NO_THROW(other->execute(QStringLiteral("INSERT INTO NAMES (ID, NAME) VALUES (200, 'Mühle')")));
    other->Close();
    q.Refresh();
    QList<Variant> row;
    TBookmark bookmark;
    ASSERT_TRUE(q.FindRow(QStringLiteral("NAME"), {Variant(u("mühl"))}, loCaseInsensitive | loPartialKey, row, bookmark));
    EXPECT_EQ(row.value(idColumn).toInt(), 200);
}

// Keystroke by keystroke over names of few letters in many spellings (so
// that the walk passes over rows of neighbouring spellings again and again),
// each search must find the first row in the rows' order whose name begins
// with the typed text, ignoring case, as a look at every row finds it.
TEST_P(DataSetLocateSeek, TypedPrefixesFindTheFirstMatchingRowOfTheOrder)
{
    if (!isStandard())
        GTEST_SKIP() << "the walk over spellings is the embedded engine's";
    db().execute(QStringLiteral("DELETE FROM NAMES"));
    db().execute(QStringLiteral("CREATE INDEX NAMES_NAME ON NAMES (NAME)"));
    const QStringList letters = {u("a"), u("A"), u("ä"), u("Ä"), u("k"), u("K"), u("\u212A"), u("s"), u("S"), u("ß"),
                                 u("1"), u("-")};
    std::mt19937 random(4711);
    QStringList names;
    db().StartTransaction();
    for (int id = 1; id <= 400; ++id) {
        QString name;
        const int length = 1 + int(random() % 5);
        for (int i = 0; i < length; ++i)
            name += letters[int(random() % letters.size())];
        names << name;
        db().execute(QStringLiteral("INSERT INTO NAMES (ID, NAME) VALUES (:ID, :NAME)"),
                     {{QStringLiteral("ID"), id}, {QStringLiteral("NAME"), name}});
    }
    db().Commit();
    // The rows' order: the names by code point (every letter here is one
    // UTF-16 unit), then the row ids.
    QList<int> order;
    for (int id = 1; id <= names.size(); ++id)
        order << id;
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const QString &x = names[a - 1], &y = names[b - 1];
        return x != y ? x < y : a < b;
    });
    TQuery q(&db());
    q.SQL << QStringLiteral("SELECT * FROM NAMES ORDER BY NAME");
    q.Open();
    const int idColumn = q.FieldByName(QStringLiteral("ID"))->FieldNo() - 1;
    for (int round = 0; round < 60; ++round) {
        // A name of the table typed in other spellings, and one past its end.
        const QString target = names[int(random() % names.size())] + letters[int(random() % letters.size())];
        QString typed;
        for (QChar c : target) {
            typed += random() % 2 ? c.toUpper() : c.toLower();
            SCOPED_TRACE(typed.toStdString());
            int want = 0;
            for (int id : order)
                if (names[id - 1].startsWith(typed, Qt::CaseInsensitive)) {
                    want = id;
                    break;
                }
            QList<Variant> row;
            TBookmark bookmark;
            const bool found = q.FindRow(QStringLiteral("NAME"), {Variant(typed)}, loCaseInsensitive | loPartialKey,
                                         row, bookmark);
            ASSERT_EQ(found ? row.value(idColumn).toInt() : 0, want);
        }
    }
}
