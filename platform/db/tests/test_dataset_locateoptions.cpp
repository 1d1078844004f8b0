// Locate's options on every driver: with and without case, by the beginning
// or the whole text, over several fields, NULLs, umlauts and ß, not found;
// without an index, with one on the column and with one on the column in
// capitals, which must change nothing of what is found. On SQLite the index
// in capitals is seeked instead of reading every row.
#include "datasettestutil.h"
#include "newestsqlite.h"
#include "platform/db/query.h"
#include "platform/db/sqlitefuncs.h"
#include "platform/db/statementlog.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <sqlite3.h>

namespace {

QString utf8(const char *s) { return QString::fromUtf8(s); }

// ID order: the first match is the lowest ID.
struct LocateCase
{
    const char *fields;
    QList<Variant> values;
    TLocateOptions options;
    int id;   // 0: not found
};

const TLocateOptions ci = loCaseInsensitive, prefix = loPartialKey, ciPrefix = loCaseInsensitive | loPartialKey;

std::vector<LocateCase> locateCases()
{
    return {
        {"NAME", {utf8("Müller")}, 0, 1},
        {"NAME", {utf8("müller")}, 0, 0},
        {"NAME", {utf8("müller")}, ci, 1},
        {"NAME", {utf8("MÜLL")}, ciPrefix, 1},
        {"NAME", {utf8("mül")}, prefix, 0},
        {"NAME", {utf8("MÜ")}, prefix, 2},
        {"NAME", {utf8("mün")}, ciPrefix, 4},
        {"NAME", {utf8("münster")}, ci, 4},
        {"NAME", {utf8("Münst")}, ci, 0},            // a beginning is no whole text
        {"NAME", {utf8("mue")}, ciPrefix, 3},
        {"NAME", {utf8("straße")}, ci, 5},            // ß stays one letter
        {"NAME", {utf8("STRASS")}, ciPrefix, 6},
        {"NAME", {utf8("ABEL")}, ci, 9},
        {"NAME", {utf8("x")}, ciPrefix, 0},
        {"NAME", {Variant::Null()}, ci, 8},           // NULL finds the row without a name
        {"NAME", {utf8("M%")}, ciPrefix, 0},          // wildcards are letters
        {"NAME", {utf8("ab_l")}, ciPrefix, 0},
        {"CITY;AGE", {utf8("köln"), 30}, ci, 1},
        {"CITY;AGE", {utf8("KÖLN"), 52}, ci, 9},
        {"CITY;AGE", {utf8("Köln"), 41}, 0, 0},
        {"NAME;CITY", {utf8("mü"), Variant::Null()}, ciPrefix, 4},
        {"AGE", {"17"}, 0, 6},
        {"AGE;NAME", {30, utf8("ABEL")}, ci, 10},
    };
}

} // namespace

class DataSetLocateOptions : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db().execute(QStringList{"CREATE TABLE NAMES (ID INTEGER NOT NULL, NAME CHAR(40), CITY CHAR(20), AGE INTEGER, PRIMARY KEY (ID))"});
        const struct
        {
            const char *name, *city;
            int age;
        } rows[] = {{"Müller", "Köln", 30},   {"MÜLLER", "Bonn", 41},   {"mueller", "Köln", 30}, {"Münster", nullptr, 52},
                    {"Straße", "Berlin", 30}, {"STRASSE", "Berlin", 17}, {"Zander", "köln", 30}, {nullptr, "Bonn", 41},
                    {"Abel", "Köln", 52},     {"abel", nullptr, 30}};
        db().StartTransaction();
        int id = 0;
        for (const auto &r : rows)
            db().execute("INSERT INTO NAMES (ID, NAME, CITY, AGE) VALUES (:ID, :NAME, :CITY, :AGE)",
                         {{"ID", ++id},
                          {"NAME", r.name ? QVariant(utf8(r.name)) : QVariant(QMetaType(QMetaType::QString))},
                          {"CITY", r.city ? QVariant(utf8(r.city)) : QVariant(QMetaType(QMetaType::QString))},
                          {"AGE", r.age}});
        db().Commit();
    }

    // The ID each case finds from the third row (0: not found, the row stays).
    QList<int> locateAll(const std::vector<LocateCase> &cases)
    {
        TQuery q(&db());
        q.SQL << QStringLiteral("SELECT * FROM NAMES ORDER BY ID");
        q.Open();
        QList<int> out;
        for (const LocateCase &c : cases) {
            q.setRecNo(3);
            const bool found = q.Locate(QString::fromLatin1(c.fields), c.values, c.options);
            const int id = q.FieldByName(QStringLiteral("ID"))->AsInteger();
            EXPECT_EQ(found, id != 3 || c.id == 3) << c.fields << " " << c.values.value(0).toString().toStdString();
            out << (found ? id : 0);
        }
        return out;
    }

    // The index on the name in capitals as each engine writes it.
    void createUpperIndex()
    {
        if (isStandard())
            db().execute(QStringLiteral("CREATE INDEX NAMES_UPPER ON NAMES (%1(NAME)) WHERE %1(NAME) IS NOT NULL")
                             .arg(QLatin1String(kUpperIndexFunction)));
        else if (isPostgres())
            db().execute(QStringLiteral("CREATE INDEX NAMES_UPPER ON NAMES (UPPER(NAME))"));
        else
            db().execute(QStringLiteral("CREATE INDEX NAMES_UPPER ON NAMES COMPUTED BY (UPPER(NAME))"));
    }
};
QV_DB_TEST_WITH_POSTGRES(DataSetLocateOptions);

TEST_P(DataSetLocateOptions, FindTheFirstMatchWithAndWithoutIndexes)
{
    const std::vector<LocateCase> cases = locateCases();
    QList<int> expected;
    for (const LocateCase &c : cases)
        expected << c.id;
    EXPECT_EQ(locateAll(cases), expected) << "no index";
    createUpperIndex();
    EXPECT_EQ(locateAll(cases), expected) << "index in capitals";
    db().execute(QStringLiteral("CREATE INDEX NAMES_NAME ON NAMES (NAME)"));
    EXPECT_EQ(locateAll(cases), expected) << "both indexes";
}

namespace {

int foldMatchCalls = 0;

// The names of the counting test, in ID order: every number once, shuffled.
QString nameOf(int i) { return utf8("Müller %1").arg((i * 7919) % 2000, 4, 10, QLatin1Char('0')); }

// qv_fold_match as the engine defines it, counting its calls.
void countingFoldMatch(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    ++foldMatchCalls;
    if (argc != 3 || sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])));
    const QString pattern = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[1])));
    const bool match = sqlite3_value_int(argv[2]) ? text.startsWith(pattern, Qt::CaseInsensitive)
                                                  : text.compare(pattern, Qt::CaseInsensitive) == 0;
    sqlite3_result_int(ctx, match ? 1 : 0);
}

} // namespace

TEST(DataSetLocateUpperIndex, ChecksOnlyTheRowsOfTheRangeInCapitals)
{
    QTemporaryDir dir;
    auto db = makeTestDatabase(TTestDriver::Standard, dir.path());
    db->Open();
    db->execute(QStringList{"CREATE TABLE NAMES (ID INTEGER NOT NULL, NAME CHAR(40), PRIMARY KEY (ID))"});
    db->StartTransaction();
    for (int i = 0; i < 2000; ++i)
        db->execute("INSERT INTO NAMES (ID, NAME) VALUES (:ID, :NAME)",
                    {{"ID", i + 1}, {"NAME", utf8("Müller %1").arg((i * 7919) % 2000, 4, 10, QLatin1Char('0'))}});
    db->Commit();
    ASSERT_EQ(sqlite3_create_function(newestSqliteConnection(), "qv_fold_match", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                      nullptr, countingFoldMatch, nullptr, nullptr),
              SQLITE_OK);
    // The first ID in ID order whose name matches, counted here.
    auto firstId = [&](const QString &value, TLocateOptions options) {
        for (int i = 0; i < 2000; ++i) {
            const QString name = nameOf(i);
            if (options & loPartialKey ? name.startsWith(value, Qt::CaseInsensitive)
                                       : name.compare(value, Qt::CaseInsensitive) == 0)
                return i + 1;
        }
        return 0;
    };
    struct Case
    {
        const char *value;
        TLocateOptions options;
    } cases[] = {{"MÜLLER 1234", ci}, {"müller 123", ciPrefix}, {"MüLLER 0001", ci}};
    // The rows are ordered by another column: without the index the rows
    // are checked one by one in that order.
    TQuery q(db.get());
    q.SQL << QStringLiteral("SELECT * FROM NAMES ORDER BY ID");
    q.Open();
    for (const Case &c : cases) {
        foldMatchCalls = 0;
        q.First();
        ASSERT_TRUE(q.Locate(QStringLiteral("NAME"), Variant(utf8(c.value)), c.options)) << c.value;
        EXPECT_EQ(q.FieldByName(QStringLiteral("ID"))->AsInteger(), firstId(utf8(c.value), c.options)) << c.value;
        EXPECT_GT(foldMatchCalls, 500) << c.value;   // read in ID order up to the row
    }
    // As the database makes it on DOCUMENT.NAME.
    db->execute(QStringLiteral("CREATE INDEX NAMES_UPPER ON NAMES (%1(NAME)) WHERE %1(NAME) IS NOT NULL")
                    .arg(QLatin1String(kUpperIndexFunction)));
    TQuery seek(db.get());
    seek.SQL << QStringLiteral("SELECT * FROM NAMES ORDER BY ID");
    seek.Open();
    for (const Case &c : cases) {
        foldMatchCalls = 0;
        seek.First();
        ASSERT_TRUE(seek.Locate(QStringLiteral("NAME"), Variant(utf8(c.value)), c.options)) << c.value;
        EXPECT_EQ(seek.FieldByName(QStringLiteral("ID"))->AsInteger(), firstId(utf8(c.value), c.options)) << c.value;
        EXPECT_LE(foldMatchCalls, 10) << c.value;
    }
}

// A search with case compares the text exactly, but among the rows the
// index in capitals gives instead of every row: the work of the engine
// (counted in steps of its machine) falls by far once the index is there.
TEST(DataSetLocateUpperIndex, ASearchWithCaseUsesTheIndexInCapitalsToo)
{
    QTemporaryDir dir;
    auto db = makeTestDatabase(TTestDriver::Standard, dir.path());
    db->Open();
    db->execute(QStringList{"CREATE TABLE NAMES (ID INTEGER NOT NULL, NAME CHAR(40), PRIMARY KEY (ID))"});
    db->StartTransaction();
    for (int i = 0; i < 4000; ++i)
        db->execute("INSERT INTO NAMES (ID, NAME) VALUES (:ID, :NAME)", {{"ID", i + 1}, {"NAME", nameOf(i % 2000)}});
    // The same name once more in other capitals, before its own spelling.
    db->execute("UPDATE NAMES SET NAME = :NAME WHERE ID = 1", {{"NAME", utf8("MÜLLER 0000")}});
    db->Commit();
    sqlite3 *handle = newestSqliteConnection();
    static int steps = 0;
    sqlite3_progress_handler(handle, 50, [](void *) { return ++steps, 0; }, nullptr);
    const auto guard = qScopeGuard([&] { sqlite3_progress_handler(handle, 0, nullptr, nullptr); });
    struct Case
    {
        const char *value;
        TLocateOptions options;
        int id;   // the first in ID order, 0: none
    } cases[] = {
        {"Müller 1234", 0, 0}, {"Müller 0000", 0, 0}, {"MÜLLER 0000", 0, 1}, {"müller 0000", 0, -1},
        {"Müller 9999", 0, -1}, {"Müller 123", loPartialKey, 0}, {"MÜLLER 000", loPartialKey, 1},
        {"müller 00", loPartialKey, -1}, {"Müller 99", loPartialKey, -1},
    };
    // The IDs as the rows hold them; -1: none (the rows the engine went
    // through to find none are what is counted).
    for (Case &c : cases)
        for (int i = 0; i < 4000 && !c.id; ++i) {
            const QString name = i == 0 ? utf8("MÜLLER 0000") : nameOf(i % 2000);
            if (c.options & loPartialKey ? name.startsWith(utf8(c.value)) : name == utf8(c.value))
                c.id = i + 1;
        }
    const auto run = [&](const char *label) {
        TQuery q(db.get());
        q.SQL << QStringLiteral("SELECT * FROM NAMES ORDER BY ID");
        q.Open();
        int total = 0;
        for (const Case &c : cases) {
            q.First();
            steps = 0;
            const bool found = q.Locate(QStringLiteral("NAME"), Variant(utf8(c.value)), c.options);
            if (c.id < 0)
                total += steps;
            EXPECT_EQ(found, c.id > 0) << label << " " << c.value;
            EXPECT_EQ(found ? q.FieldByName(QStringLiteral("ID"))->AsInteger() : -1, c.id) << label << " " << c.value;
        }
        return total;
    };
    const int scanning = run("without the index");
    db->execute(QStringLiteral("CREATE INDEX NAMES_UPPER ON NAMES (%1(NAME)) WHERE %1(NAME) IS NOT NULL")
                    .arg(QLatin1String(kUpperIndexFunction)));
    const int seeking = run("with the index in capitals");
    EXPECT_LT(seeking * 10, scanning) << seeking << " steps against " << scanning;
}

TEST(UpperPrefixRanges, CapitalsOfTheSpellingsOfTheLeadingLetters)
{
    struct Case
    {
        const char *prefix;
        int maxRanges;
        QStringList lows, highs;
    };
    const std::vector<Case> cases = {
        {"mü", 8, {utf8("MÜ")}, {utf8("MÝ")}},
        // ß is SS in capitals, its capital stays.
        {"ß", 8, {utf8("SS"), utf8("ẞ")}, {utf8("ST"), utf8("ẟ")}},
        // The Kelvin sign folds to k and stays itself in capitals.
        {"ka", 8, {utf8("KA"), utf8("\u212AA")}, {utf8("KB"), utf8("\u212AB")}},
        {"kk", 2, {utf8("K"), utf8("\u212A")}, {utf8("L"), utf8("\u212B")}},
        {"12", 8, {utf8("12")}, {utf8("13")}},
        {"", 8, {}, {}},
    };
    for (const Case &c : cases) {
        QStringList lows, highs;
        for (const TTextRange &r : upperPrefixRanges(utf8(c.prefix), c.maxRanges)) {
            lows << r.low;
            highs << r.high;
        }
        EXPECT_EQ(lows, c.lows) << c.prefix;
        EXPECT_EQ(highs, c.highs) << c.prefix;
    }
}

TEST(SqliteUpperIndexed, OnlyAnIndexLedByTheColumnInCapitalsOverEveryValue)
{
    QTemporaryDir dir;
    auto db = makeTestDatabase(TTestDriver::Standard, dir.path());
    db->Open();
    db->execute(QStringList{"CREATE TABLE NAMES (ID INTEGER NOT NULL, NAME CHAR(40), CITY CHAR(20), PRIMARY KEY (ID))"});
    sqlite3 *h = newestSqliteConnection();
    const QString f = QLatin1String(kUpperIndexFunction);
    struct Case
    {
        QString index;   // the columns and condition after ON NAMES
        bool name, city;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("(NAME)"), false, false},
        {QStringLiteral("(%1(NAME))").arg(f), true, false},
        {QStringLiteral("(%1(\"NAME\") ASC, ID) WHERE \"NAME\" IS NOT NULL").arg(f), true, false},
        {QStringLiteral("(%1(NAME)) WHERE %1(NAME) IS NOT NULL").arg(f), true, false},
        {QStringLiteral("(%1(NAME)) WHERE %1(CITY) IS NOT NULL").arg(f), false, false},
        {QStringLiteral("(%1(NAME)) WHERE CITY IS NOT NULL").arg(f), false, false},
        {QStringLiteral("(%1(NAME)) WHERE NAME > 'M'").arg(f), false, false},
        {QStringLiteral("(ID, %1(CITY))").arg(f), false, false},
        {QStringLiteral("(UPPER(CITY))"), false, false},
        {QStringLiteral("(%1(CITY), %1(NAME))").arg(f), false, true},
    };
    for (const Case &c : cases) {
        db->execute(QStringLiteral("CREATE INDEX NAMES_X ON NAMES ") + c.index);
        EXPECT_EQ(sqliteUpperIndexed(h, QString(), QStringLiteral("NAMES"), QStringLiteral("name")), c.name) << c.index.toStdString();
        EXPECT_EQ(sqliteUpperIndexed(h, QString(), QStringLiteral("NAMES"), QStringLiteral("CITY")), c.city)
            << c.index.toStdString();
        db->execute(QStringLiteral("DROP INDEX NAMES_X"));
    }
    EXPECT_FALSE(sqliteUpperIndexed(h, QString(), QStringLiteral("NOSUCH"), QStringLiteral("NAME")));
    db->execute(QStringLiteral("CREATE INDEX NAMES_X ON NAMES (%1(NAME))").arg(f));
    EXPECT_TRUE(sqliteUpperIndexed(h, QString(), QStringLiteral("NAMES"), QStringLiteral("NAME")));
    EXPECT_FALSE(sqliteUpperIndexed(h, QStringLiteral("temp"), QStringLiteral("NAMES"), QStringLiteral("NAME")));
    EXPECT_FALSE(sqliteUpperIndexed(nullptr, QString(), QStringLiteral("NAMES"), QStringLiteral("NAME")));
}

// Where an unqualified name finds a table, as the engine looks: a temporary
// table before the table of a file. A dataset learns its table's place on the
// engine's handle, not in statements through the driver: a cursor opened at
// the start of the window sent one statement per table file for it.
TEST(SqliteTablePlace, TheEnginesOrderAndNoStatementsOfTheDatasets)
{
    QTemporaryDir dir;
    auto db = makeTestDatabase(TTestDriver::Standard, dir.path());
    db->Open();
    db->execute(QStringList{"CREATE TABLE NAMES (ID INTEGER NOT NULL, NAME CHAR(40), PRIMARY KEY (ID))"});
    db->execute(QStringList{"CREATE TABLE CITIES (ID INTEGER NOT NULL, CITY CHAR(20), PRIMARY KEY (ID))"});
    db->execute(QStringLiteral("INSERT INTO NAMES (ID, NAME) VALUES (1, 'Meier'), (2, 'Huber')"));
    sqlite3 *h = newestSqliteConnection();
    ASSERT_TRUE(h);
    const TSqliteTablePlace names = sqliteTablePlace(h, QStringLiteral("names"));
    EXPECT_FALSE(names.schema.isEmpty());
    EXPECT_EQ(QFileInfo(QString::fromUtf8(names.file)).completeBaseName().toUpper(), QStringLiteral("NAMES"));
    EXPECT_NE(sqliteTablePlace(h, QStringLiteral("CITIES")).schema, names.schema);
    EXPECT_EQ(sqliteTablePlace(h, QStringLiteral("NOSUCH")).schema, QString());
    EXPECT_EQ(sqliteTablePlace(nullptr, QStringLiteral("NAMES")).schema, QString());
    {
        TStatementLog log(db.get());
        TQuery q(db.get());
        q.SQL = QStringList{QStringLiteral("SELECT * FROM NAMES")};
        q.Open();
        EXPECT_EQ(q.RecordCount(), 2);
        q.Last();
        EXPECT_EQ(q.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Huber"));
        for (const QString &sql : log.statements()) {
            EXPECT_FALSE(sql.contains(QLatin1String("sqlite_master"), Qt::CaseInsensitive)) << sql.toStdString();
            EXPECT_FALSE(sql.contains(QLatin1String("database_list"), Qt::CaseInsensitive)) << sql.toStdString();
        }
    }
    // A temporary table of the name comes first, and it has no file.
    ASSERT_EQ(sqlite3_exec(h, "CREATE TEMP TABLE NAMES (ID INTEGER)", nullptr, nullptr, nullptr), SQLITE_OK);
    const TSqliteTablePlace shadow = sqliteTablePlace(h, QStringLiteral("NAMES"));
    EXPECT_EQ(shadow.schema, QStringLiteral("temp"));
    EXPECT_TRUE(shadow.file.isEmpty());
}
