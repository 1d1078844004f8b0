// The locate engine on both drivers: prefix and exact, with and without case,
// umlauts through the database's Unicode UPPER, the current record kept when
// it matches, the position kept when nothing matches, and the errors.
#include "lookupedit/locate.h"
#include "lookuptestdata.h"
#include "platform/db/datasource.h"

class LocateObject : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        createNames(db(), {"Abc", "Müller", "Münster", "abd", "Zander"});
        names = namesQuery(db(), "ID");
        locate = NewLocateObject(names.get());
    }
    void TearDown() override
    {
        locate.reset();
        names.reset();
        DbTest::TearDown();
    }
    QString current() { return names->FieldByName("NAME")->AsString(); }
    std::unique_ptr<TQuery> names;
    std::unique_ptr<TLocateObject> locate;
};
QV_DB_TEST_ON_ALL_DRIVERS(LocateObject);

TEST_P(LocateObject, FindsByPrefixOrWholeTextWithOrWithoutCase)
{
    struct Case
    {
        const char *value;
        bool caseSensitive, exact;
        const char *found;   // nullptr: not found, the record stays
    } cases[] = {
        {"ab", false, false, "Abc"},     {"ab", true, false, "abd"},      {"AB", true, false, nullptr},
        {"mü", false, false, "Müller"},  {"MÜN", false, false, "Münster"}, {"münster", false, true, "Münster"},
        {"Münst", false, true, nullptr}, {"Zanderle", false, false, nullptr}, {"q", false, false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        names->Last();                               // Zander
        const bool found = locate->FindValue("NAME", QString::fromUtf8(c.value), c.caseSensitive, c.exact);
        EXPECT_EQ(found, c.found != nullptr);
        EXPECT_EQ(current(), c.found ? QString::fromUtf8(c.found) : QString("Zander"));
    }
}

TEST_P(LocateObject, AMatchingCurrentRecordDoesNotMove)
{
    ASSERT_TRUE(names->Locate("ID", Variant(qint64(4))));   // abd
    TDataSource source(names.get());
    int changes = 0;
    source.OnDataChange = [&](TDataSource &, TField *) { ++changes; };
    EXPECT_TRUE(locate->FindValue("NAME", "AB", false, false));
    EXPECT_EQ(current(), "abd");                              // not the first "ab..."
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(locate->MatchesCurrent() == false);           // outside a search nothing matches
}

TEST_P(LocateObject, NumbersAreComparedByTextAndUnknownFieldsRaise)
{
    EXPECT_TRUE(locate->FindValue("ID", "3", false, true));
    EXPECT_EQ(current(), "Münster");
    EXPECT_FALSE(locate->FindValue("ID", "9", false, true));
    EXPECT_EQ(current(), "Münster");
    EXPECT_THROW(locate->FindValue("TITEL", "x", false, false), EDatabaseError);
    TLocateObject none;
    EXPECT_FALSE(none.FindValue("NAME", "x", false, false));
    // A dead bookmark or a closed dataset: no move, no error.
    const TBookmark here = names->GetBookmark();
    EXPECT_TRUE(GotoBookmarkSafely(names.get(), here));
    EXPECT_FALSE(GotoBookmarkSafely(names.get(), TBookmark()));
    names->Close();
    EXPECT_FALSE(GotoBookmarkSafely(names.get(), here));
    EXPECT_THROW(RaiseDatabaseError("Fehler"), EDatabaseError);
}
