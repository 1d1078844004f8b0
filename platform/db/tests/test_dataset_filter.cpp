// Filters turned into WHERE conditions with bound values: the translation, its
// errors, and filtered datasets with hostile values on both drivers.
#include "datasettestutil.h"
#include "platform/db/filter.h"
#include "platform/db/query.h"

namespace {

TFieldDefs peopleDefs()
{
    return {{"ID", ftInteger, 0, true}, {"NAME", ftString, 40, false}, {"BORN", ftDateTime, 0, false},
            {"NAME 2", ftString, 10, false}};
}

} // namespace

TEST(FilterToSql, TranslatesTermsAndBindsEveryValue)
{
    struct Case
    {
        const char *filter;
        int options;
        const char *where;
        QList<Variant> params;
    };
    const std::vector<Case> cases = {
        {"", 0, "", {}},
        {"(ID = 3)", 0, "ID = ?", {3}},
        {"ID>=3 and name <> 'x'", 0, "(ID >= ? AND NAME <> ?)", {3, "x"}},
        {"(NAME = 'O''Brien:x')", 0, "NAME = ?", {"O'Brien:x"}},
        {"(NAME = 'Mü*')", 0, "(NAME >= ? AND NAME < ?)", {QString::fromUtf8("Mü"), QString::fromUtf8("Mü") + QChar(0xFFFF)}},
        {"(NAME = 'Mü*')", foCaseInsensitive, "UPPER(NAME) LIKE ? ESCAPE '\\'", {QString::fromUtf8("MÜ%")}},
        {"(NAME = 'a_%*')", foCaseInsensitive, "UPPER(NAME) LIKE ? ESCAPE '\\'", {"A\\_\\%%"}},
        {"(NAME = 'Mü*')", foNoPartialCompare, "NAME = ?", {QString::fromUtf8("Mü*")}},
        {"(NAME <> 'a*')", 0, "NOT ((NAME >= ? AND NAME < ?))", {"a", QString("a") + QChar(0xFFFF)}},
        {"(NAME = 'abc')", foCaseInsensitive, "UPPER(NAME) = ?", {"ABC"}},
        {"NOT (ID = 1) OR (ID < 0) AND (NAME = NULL)", 0, "(NOT (ID = ?) OR (ID < ? AND NAME IS NULL))", {1, 0}},
        {"(NAME = '')", 0, "(NAME IS NULL OR NAME = '')", {}},
        {"(NAME IS NOT NULL)", 0, "NAME IS NOT NULL", {}},
        {"(3 < ID)", 0, "ID > ?", {3}},
        {"([NAME 2] = \"NAME\")", 0, "\"NAME 2\" = NAME", {}},
        {"(BORN >= '24.12.2001')", 0, "BORN >= ?", {Variant::fromDate(37249)}},
        {"(ID = -2.5)", 0, "ID = ?", {-2.5}},
        {"(ID = '7')", 0, "ID = ?", {7}},
    };
    for (const Case &c : cases) {
        const TFilterSql f = FilterToSql(QString::fromUtf8(c.filter), peopleDefs(), c.options);
        EXPECT_EQ(f.where, QString::fromUtf8(c.where)) << c.filter;
        ASSERT_EQ(f.params.size(), c.params.size()) << c.filter;
        for (int i = 0; i < f.params.size(); ++i)
            EXPECT_EQ(f.params[i], c.params[i]) << c.filter << " #" << i;
    }
}

TEST(FilterToSql, RejectsMalformedFiltersWithAMessage)
{
    for (const char *bad : {"(NAME = 'open", "(NOSUCH = 1)", "(NAME = )", "(ID = 1", "ID = 1)", "NAME 'x'",
                            "(ID = 1; DROP TABLE PEOPLE)", "(ID = 'eins')", "(BORN = 'gestern')", "(ID > NULL)",
                            "(ID = 1) AND", "[NAME = 1"}) {
        EXPECT_THROW(FilterToSql(QString::fromUtf8(bad), peopleDefs(), 0), EDatabaseError) << bad;
    }
}

TEST(FilterToSql, DeepNestingIsAnErrorNotAStackOverflow)
{
    const auto nested = [](const QString &open, int depth, const QString &close) {
        return open.repeated(depth) + QStringLiteral("ID = 1") + close.repeated(depth);
    };
    // A sensible depth still works.
    EXPECT_EQ(FilterToSql(nested("(", 50, ")"), peopleDefs(), 0).params.size(), 1);
    EXPECT_EQ(FilterToSql(nested("NOT ", 50, ""), peopleDefs(), 0).params.size(), 1);
    for (const QString &deep : {nested("(", 30000, ")"), nested("NOT ", 100000, ""), nested("NOT (", 20000, ")")}) {
        try {
            FilterToSql(deep, peopleDefs(), 0);
            ADD_FAILURE() << "accepted " << deep.left(20).toStdString();
        } catch (const EDatabaseError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("ineinander"))) << e.message().toStdString();
        }
    }
}

class DataSetFilter : public DbTest {};
QV_DB_TEST_WITH_POSTGRES(DataSetFilter);

TEST_P(DataSetFilter, FilteredDatasetsShowOnlyMatchingRowsEvenForHostileValues)
{
    createPeople(db(), 10);
    for (const char *hostile : {"O'Brien", "a:b", "x' OR '1'='1", ":ID", "--", "Müller"})
        db().execute("INSERT INTO PEOPLE (ID, NAME) VALUES ((SELECT MAX(ID) + 1 FROM PEOPLE), :N)", {{"N", QString::fromUtf8(hostile)}});
    TQuery q(&db());
    q.SQL << "SELECT * FROM PEOPLE WHERE ID > :MINID ORDER BY ID";
    q.ParamByName("MINID").Value = 0;
    q.RequestLive = true;
    q.Open();
    EXPECT_EQ(q.RecordCount(), 16);
    struct Case
    {
        const char *filter;
        int options;
        QList<int> ids;
    };
    const std::vector<Case> cases = {
        {"(NAME = 'O''Brien')", 0, {11}},
        {"(NAME = 'a:b')", 0, {12}},
        {"(NAME = 'x'' OR ''1''=''1')", 0, {13}},
        {"(NAME = ':ID')", 0, {14}},
        {"(NAME = '--')", 0, {15}},
        {"(NAME = 'müller')", foCaseInsensitive, {16}},
        {"(NAME = 'name0*') AND NOT (FLAG = 'T')", foCaseInsensitive, {1, 3, 5, 7, 9}},
        {"(NAME = 'Name0*') AND (FLAG = 'T') OR (ID = 10)", 0, {2, 4, 6, 8, 10}},
        {"(CITY = '')", 0, {1, 6, 8, 11, 12, 13, 14, 15, 16}},
        {"(AGE >= 20) AND (AGE < 30)", 0, {7, 8, 9}},
    };
    for (const Case &c : cases) {
        q.setFilterOptions(c.options);
        q.setFilter(QString::fromUtf8(c.filter));
        q.setFiltered(true);
        q.First();
        EXPECT_EQ(idsToEof(q), c.ids) << c.filter;
        EXPECT_EQ(q.RecordCount(), c.ids.size()) << c.filter;
    }
    // A bad filter is refused and the dataset keeps its rows.
    EXPECT_THROW(q.setFilter("(NAME = "), EDatabaseError);
    q.First();
    EXPECT_EQ(idsToEof(q), (QList<int>{7, 8, 9}));
    q.setFiltered(false);
    EXPECT_EQ(q.RecordCount(), 16);
    EXPECT_EQ(column("SELECT COUNT(*) FROM PEOPLE").value(0).toInt(), 16);
}
