// Reading datasets: lazy navigation with exact BOF/EOF rules, record numbers,
// order, bookmarks and locate, on both drivers.
#include "datasettestutil.h"
#include "platform/db/query.h"
#include "platform/db/table.h"

#include <algorithm>

class DataSetNavigation : public DbTest
{
protected:
    std::unique_ptr<TQuery> query(const QString &sql, int chunk = 4, int page = 3)
    {
        auto q = std::make_unique<TQuery>(&db());
        q->SQL << sql;
        q->setFetchSizes(chunk, page);
        return q;
    }
    // IDs in the order the database gives for the statement.
    QList<int> sqlIds(const QString &sql)
    {
        QList<int> out;
        for (const QVariant &v : column(sql))
            out << v.toInt();
        return out;
    }
};
QV_DB_TEST_WITH_POSTGRES(DataSetNavigation);

TEST_P(DataSetNavigation, WalksEveryRowAcrossChunkAndPageBordersBothWays)
{
    createPeople(db(), 25);
    auto q = query("SELECT * FROM PEOPLE");
    q->Open();
    EXPECT_EQ(q->RecordCount(), 25);
    EXPECT_TRUE(q->Bof());
    EXPECT_FALSE(q->Eof());
    QList<int> expected;
    for (int i = 1; i <= 25; ++i)
        expected << i;
    EXPECT_EQ(idsToEof(*q), expected);
    EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 25);   // EOF stays on the last row
    EXPECT_EQ(q->RecNo(), 25);

    QList<int> backwards;
    q->Last();
    while (!q->Bof()) {
        backwards << q->FieldByName("ID")->AsInteger();
        q->Prior();
    }
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_EQ(backwards, expected);

    q->setRecNo(13);
    EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 13);
    EXPECT_EQ(q->FieldByName("NAME")->AsString(), "Name13");   // CHAR without trailing blanks
}

TEST_P(DataSetNavigation, BofAndEofFollowTheClassicRules)
{
    createPeople(db(), 3);
    auto q = query("SELECT * FROM PEOPLE WHERE ID <= :N");
    struct Step
    {
        const char *what;
        std::function<int(TQuery &)> act;   // returns MoveBy's result or 0
        int id;                              // current ID afterwards, 0: none
        bool bof, eof;
        int moved;
    };
    const std::vector<Step> steps = {
        {"open", [](TQuery &) { return 0; }, 1, true, false, 0},
        {"prior at first", [](TQuery &q) { q.Prior(); return 0; }, 1, true, false, 0},
        {"next", [](TQuery &q) { return q.MoveBy(1); }, 2, false, false, 1},
        {"moveby past end", [](TQuery &q) { return q.MoveBy(5); }, 3, false, true, 1},
        {"next at eof", [](TQuery &q) { return q.MoveBy(1); }, 3, false, true, 0},
        {"prior from eof", [](TQuery &q) { return q.MoveBy(-1); }, 2, false, false, -1},
        {"moveby before start", [](TQuery &q) { return q.MoveBy(-9); }, 1, true, false, -1},
        {"moveby zero", [](TQuery &q) { return q.MoveBy(0); }, 1, true, false, 0},
        {"last", [](TQuery &q) { q.Last(); return 0; }, 3, false, true, 0},
        {"first", [](TQuery &q) { q.First(); return 0; }, 1, true, false, 0},
    };
    q->ParamByName("N").Value = 3;
    q->Open();
    for (const Step &s : steps) {
        const int moved = s.act(*q);
        EXPECT_EQ(q->FieldByName("ID")->AsInteger(), s.id) << s.what;
        EXPECT_EQ(q->Bof(), s.bof) << s.what;
        EXPECT_EQ(q->Eof(), s.eof) << s.what;
        EXPECT_EQ(moved, s.moved) << s.what;
    }

    // One row: First leaves EOF clear; the first Next sets it without moving.
    q->Close();
    q->ParamByName("N").Value = 1;
    q->Open();
    EXPECT_TRUE(q->Bof());
    EXPECT_FALSE(q->Eof());
    q->Next();
    EXPECT_FALSE(q->Bof());
    EXPECT_TRUE(q->Eof());
    EXPECT_EQ(q->RecNo(), 1);

    // No rows: both set, moving does nothing, fields are null.
    q->Close();
    q->ParamByName("N").Value = 0;
    q->Open();
    EXPECT_TRUE(q->Bof() && q->Eof() && q->IsEmpty());
    EXPECT_EQ(q->MoveBy(1), 0);
    q->Last();
    EXPECT_TRUE(q->Bof() && q->Eof());
    EXPECT_TRUE(q->FieldByName("NAME")->IsNull());
    EXPECT_EQ(q->RecordCount(), 0);
}

TEST_P(DataSetNavigation, FollowsTheDatabaseOrderWithNullsAndDescendingKeysFromBothEnds)
{
    createPeople(db(), 30);
    for (const QString &order : {QStringLiteral("CITY DESC, NAME"), QStringLiteral("CITY, AGE DESC"),
                                 QStringLiteral("AGE DESC")}) {
        SCOPED_TRACE(order.toStdString());
        const QList<int> expected = sqlIds("SELECT ID FROM PEOPLE ORDER BY " + order + ", ID");
        auto q = query("SELECT * FROM PEOPLE ORDER BY " + order, 4, 2);
        q->Open();
        // Jump to the end first: the last chunks are read from the end.
        q->Last();
        QList<int> backwards;
        while (!q->Bof()) {
            backwards << q->FieldByName("ID")->AsInteger();
            q->Prior();
        }
        std::reverse(backwards.begin(), backwards.end());
        EXPECT_EQ(backwards, expected);
        q->First();
        EXPECT_EQ(idsToEof(*q), expected);
    }
}

TEST_P(DataSetNavigation, BookmarksOrderLikeTheRowsAndSurviveRefresh)
{
    createPeople(db(), 20);
    auto q = query("SELECT * FROM PEOPLE WHERE ID > 2 ORDER BY CITY DESC, NAME");
    q->Open();
    std::vector<TBookmark> marks;
    QList<int> ids;
    while (!q->Eof()) {
        marks.push_back(q->GetBookmark());
        ids << q->FieldByName("ID")->AsInteger();
        q->Next();
    }
    ASSERT_EQ(marks.size(), 18u);
    for (size_t i = 0; i < marks.size(); ++i)
        for (size_t j = 0; j < marks.size(); ++j)
            ASSERT_EQ(q->CompareBookmarks(marks[i], marks[j]), i < j ? -1 : (i > j ? 1 : 0)) << i << " " << j;

    // Another user adds rows in front of the marked one and deletes one.
    const TBookmark mark = marks[10];
    const int markedId = ids[10];
    auto other = secondConnection();
    other->Open();
    other->execute("INSERT INTO PEOPLE (ID, NAME, CITY) VALUES (100, 'Aaa', 'zzz')");
    other->execute("INSERT INTO PEOPLE (ID, NAME, CITY) VALUES (101, 'Aab', 'zzz')");
    other->execute("DELETE FROM PEOPLE WHERE ID = " + QString::number(ids[3]));
    other->Close();

    q->setRecNo(5);
    q->Refresh();
    EXPECT_EQ(q->RecordCount(), 19);
    q->First();
    q->GotoBookmark(mark);
    EXPECT_EQ(q->FieldByName("ID")->AsInteger(), markedId);
    EXPECT_EQ(q->RecNo(), 12);   // two rows in front, one gone
    EXPECT_FALSE(q->BookmarkValid(marks[3]));
    EXPECT_THROW(q->GotoBookmark(marks[3]), EDatabaseError);
    EXPECT_EQ(q->FieldByName("ID")->AsInteger(), markedId);   // a dead bookmark does not move
    EXPECT_THROW(q->GotoBookmark("garbage"), EDatabaseError);
    EXPECT_FALSE(q->BookmarkValid(QString()));
}

TEST_P(DataSetNavigation, FieldValuesOfBookmarksAreTheRowsValuesAndTheDataSetStays)
{
    createPeople(db(), 30);
    const struct
    {
        const char *sql, *field;
    } cases[] = {
        {"SELECT * FROM PEOPLE WHERE ID > 2 ORDER BY CITY DESC, NAME", "NAME"},
        {"SELECT ID, AGE, NOTE FROM PEOPLE ORDER BY AGE DESC", "AGE"},
        {"SELECT CITY, COUNT(*) AS N FROM PEOPLE GROUP BY CITY ORDER BY CITY", "N"},   // read whole
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        auto q = query(c.sql);
        q->Open();
        QList<TBookmark> marks;
        QStringList want;
        for (; !q->Eof(); q->Next()) {
            marks << q->GetBookmark();
            want << q->FieldByName(c.field)->AsString();
        }
        // Backwards, with a text that is no bookmark among them.
        std::reverse(marks.begin(), marks.end());
        std::reverse(want.begin(), want.end());
        marks.insert(1, QStringLiteral("garbage"));
        want.insert(1, QString());
        q->setRecNo(3);
        const QString first = q->Fields(0)->AsString();
        const QList<Variant> got = q->FieldValuesOfBookmarks(marks, c.field);
        ASSERT_EQ(got.size(), want.size());
        for (qsizetype i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i].isEmptyOrNull() ? QString() : got[i].toString(), want[i]) << i;
        const TUtf8List texts = q->TextsOfBookmarks(marks, c.field);
        ASSERT_EQ(texts.size(), want.size());
        for (qsizetype i = 0; i < texts.size(); ++i)
            EXPECT_EQ(texts.string(i), want[i]) << i;
        EXPECT_EQ(q->RecNo(), 3);
        EXPECT_EQ(q->Fields(0)->AsString(), first);
    }

    // A row being edited gives its new value, a row another user deleted none.
    auto q = query("SELECT * FROM PEOPLE ORDER BY ID");
    q->RequestLive = true;
    q->Open();
    q->setRecNo(2);
    const TBookmark second = q->GetBookmark();
    q->setRecNo(5);
    const TBookmark fifth = q->GetBookmark();
    db().execute("DELETE FROM PEOPLE WHERE ID = 2");
    q->Edit();
    q->FieldByName("NAME")->setAsString("umbenannt");
    const QList<Variant> got = q->FieldValuesOfBookmarks({fifth, second}, "NAME");
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].toString(), "umbenannt");
    EXPECT_TRUE(got[1].isEmptyOrNull());
    EXPECT_EQ(q->TextsOfBookmarks({fifth, second}, "NAME").strings(), QStringList({"umbenannt", ""}));
    const auto named = [](QByteArrayView text) { return !text.isEmpty(); };
    EXPECT_EQ(q->TextsOfBookmarks({fifth, second}, "NAME", named).strings(), QStringList({"umbenannt"}));
    EXPECT_EQ(q->State(), dsEdit);
    EXPECT_THROW(q->FieldValuesOfBookmarks({fifth}, "NOSUCH"), EDatabaseError);
    q->Cancel();
    EXPECT_EQ(q->TextsOfBookmarks({fifth, second}, "NAME").strings(), QStringList({"Name05", ""}));
    EXPECT_EQ(q->TextsOfBookmarks({second, fifth, fifth}, "NAME", named).strings(), QStringList({"Name05", "Name05"}));
    EXPECT_THROW(q->TextsOfBookmarks({fifth}, "NOSUCH"), EDatabaseError);
}

TEST_P(DataSetNavigation, BookmarkOfAFarRowIsFoundWithoutWalkingTheKeys)
{
    createPeople(db(), 60);
    auto q = query("SELECT * FROM PEOPLE ORDER BY AGE, NAME", 5, 4);
    q->Open();
    q->setRecNo(41);
    const TBookmark mark = q->GetBookmark();
    const int id = q->FieldByName("ID")->AsInteger();
    // A fresh dataset has never read that part of the keys.
    auto fresh = query("SELECT * FROM PEOPLE ORDER BY AGE, NAME", 5, 4);
    fresh->Open();
    fresh->GotoBookmark(mark);
    EXPECT_EQ(fresh->FieldByName("ID")->AsInteger(), id);
    EXPECT_EQ(fresh->RecNo(), 41);
}

TEST_P(DataSetNavigation, LocateFindsTheFirstMatchInOrder)
{
    createPeople(db(), 30);
    db().execute(QString::fromUtf8("INSERT INTO PEOPLE (ID, NAME, CITY, AGE) VALUES (40, 'Müller', 'KÖLN', 7)"));
    auto q = query("SELECT * FROM PEOPLE ORDER BY NAME DESC");
    q->Open();
    struct Case
    {
        const char *fields;
        QList<Variant> values;
        TLocateOptions options;
        int id;   // 0: not found
    };
    const std::vector<Case> cases = {
        {"NAME", {"Name07"}, 0, 7},
        {"NAME", {"name07"}, 0, 0},
        {"NAME", {"name07"}, loCaseInsensitive, 7},
        {"NAME", {"Name1"}, loPartialKey, 19},   // the first in descending order
        {"NAME", {"name2"}, loPartialKey | loCaseInsensitive, 29},
        {"NAME", {QString::fromUtf8("MÜLLER")}, loCaseInsensitive, 40},
        {"CITY;AGE", {QString::fromUtf8("Köln"), 7 * 3 % 50}, 0, 0},
        {"CITY;AGE", {QString::fromUtf8("köln"), 6}, loCaseInsensitive, 2},
        {"AGE", {"21"}, 0, 7},
        {"CITY;FLAG", {Variant::Null(), "F"}, 0, 29},
        {"NAME", {"Name%"}, loPartialKey, 0},
        {"NAME", {"x' OR '1'='1"}, 0, 0},
    };
    for (const Case &c : cases) {
        q->setRecNo(3);
        const int before = q->FieldByName("ID")->AsInteger();
        const bool found = q->Locate(c.fields, c.values, c.options);
        EXPECT_EQ(found, c.id != 0) << c.fields << " " << c.values.value(0).toString().toStdString();
        EXPECT_EQ(q->FieldByName("ID")->AsInteger(), c.id ? c.id : before) << c.fields;
    }
    EXPECT_THROW(q->Locate("NOSUCH", Variant(1)), EDatabaseError);
}

TEST_P(DataSetNavigation, QueriesOverSeveralTablesAreReadWholeAndReadOnly)
{
    createPeople(db(), 12);
    auto q = query("SELECT CITY, COUNT(*) AS N FROM PEOPLE GROUP BY CITY ORDER BY CITY");
    q->RequestLive = true;
    q->Open();
    EXPECT_EQ(q->RecordCount(), 6);   // NULL and five cities
    EXPECT_TRUE(q->FieldByName("CITY")->IsNull());
    EXPECT_EQ(q->FieldByName("N")->AsInteger(), 3);
    EXPECT_FALSE(q->CanModify());
    EXPECT_THROW(q->Edit(), EDatabaseError);
    const TBookmark b = q->GetBookmark();
    q->Last();
    q->GotoBookmark(b);
    EXPECT_EQ(q->RecNo(), 1);

    // Aggregates without grouping give one row over the whole (filtered) table.
    for (const char *sql : {"SELECT MAX(ID) AS N FROM PEOPLE WHERE ID < 8", "SELECT COUNT(*) AS N FROM PEOPLE WHERE ID < 8",
                            "SELECT min(ID) + 6 AS N FROM PEOPLE"}) {
        auto one = query(sql);
        one->RequestLive = true;
        one->Open();
        EXPECT_EQ(one->RecordCount(), 1) << sql;
        EXPECT_EQ(one->FieldByName("N")->AsInteger(), 7) << sql;
    }

    auto bad = query("DELETE FROM PEOPLE");
    EXPECT_THROW(bad->Open(), EDatabaseError);
    EXPECT_EQ(column("SELECT COUNT(*) FROM PEOPLE").value(0).toInt(), 12);
}

TEST_P(DataSetNavigation, TableOrdersByIndexFieldsAndFindsKeys)
{
    createPeople(db(), 10);
    TTable t(&db());
    t.TableName = "people";
    t.IndexFieldNames = "AGE;ID";
    t.Open();
    EXPECT_EQ(idsToEof(t), sqlIds("SELECT ID FROM PEOPLE ORDER BY AGE, ID"));
    EXPECT_TRUE(t.FindKey({27}));
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 9);
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_FALSE(t.FindKey({28}));
    TTable missing(&db());
    missing.TableName = "NOSUCH";
    try {
        missing.Open();
        FAIL() << "opened a missing table";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.firstCode(), DBIERR_NOSUCHTABLE);
    }
}

TEST_P(DataSetNavigation, TablesWithoutPrimaryKeyUseTheRowIdentity)
{
    QV_SKIP_ON_POSTGRES("a row has no identity that survives its update (ctid moves): tables need a primary key");
    db().execute("CREATE TABLE NOKEY (A INTEGER, B CHAR(10))");
    for (int i = 1; i <= 9; ++i)
        db().execute(QStringLiteral("INSERT INTO NOKEY (A, B) VALUES (%1, 'same')").arg(i % 3));
    auto q = query("SELECT * FROM NOKEY", 2, 2);
    q->RequestLive = true;
    q->Open();
    EXPECT_EQ(idsToEof(*q, "A"), (QList<int>{1, 2, 0, 1, 2, 0, 1, 2, 0}));
    q->setRecNo(5);
    const TBookmark fifth = q->GetBookmark();
    q->Edit();
    q->FieldByName("B")->setAsString("changed");
    q->Post();
    q->setRecNo(2);
    q->Delete();
    EXPECT_EQ(q->RecordCount(), 8);
    q->GotoBookmark(fifth);
    EXPECT_EQ(q->RecNo(), 4);
    EXPECT_EQ(q->FieldByName("B")->AsString(), "changed");
    EXPECT_EQ(column("SELECT COUNT(*) FROM NOKEY WHERE B = 'changed'").value(0).toInt(), 1);
    EXPECT_EQ(column("SELECT COUNT(*) FROM NOKEY").value(0).toInt(), 8);
    auto fresh = query("SELECT * FROM NOKEY", 2, 2);
    fresh->Open();
    fresh->GotoBookmark(fifth);
    EXPECT_EQ(fresh->RecNo(), 4);
}

// A control that holds every row tells a jump from a change by the data
// version: jumps leave it, also inside a DisableControls bracket (whose
// held-back event is no change of its own); every change of the rows moves it.
TEST_P(DataSetNavigation, JumpsLeaveTheDataVersionAndChangesMoveIt)
{
    createPeople(db(), 30);
    auto q = query("SELECT * FROM PEOPLE ORDER BY ID");
    q->RequestLive = true;
    q->Open();
    q->setRecNo(20);
    const TBookmark mark = q->GetBookmark();
    struct Step
    {
        const char *name;
        std::function<void()> act;
        bool changes;
    };
    const Step steps[] = {
        {"Last", [&] { q->Last(); }, false},
        {"First", [&] { q->First(); }, false},
        {"RecNo", [&] { q->setRecNo(12); }, false},
        {"bookmark", [&] { q->GotoBookmark(mark); }, false},
        {"Locate", [&] { q->Locate("ID", Variant(qint64(7))); }, false},
        {"Next and Prior", [&] { q->Next(); q->Prior(); }, false},
        {"jumps with the controls disabled",
         [&] {
             TControlsDisabled off(*q);
             q->Last();
             q->setRecNo(3);
         },
         false},
        {"post",
         [&] {
             q->Edit();
             q->FieldByName("NAME")->setValue(Variant(QStringLiteral("Neu")));
             q->Post();
         },
         true},
        {"post with the controls disabled",
         [&] {
             TControlsDisabled off(*q);
             q->Edit();
             q->FieldByName("NAME")->setValue(Variant(QStringLiteral("Neuer")));
             q->Post();
             q->First();
         },
         true},
        {"delete", [&] { q->Delete(); }, true},
        {"insert cancelled", [&] { q->Insert(); q->Cancel(); }, true},
        {"refresh", [&] { q->Refresh(); }, true},
        {"filter", [&] { q->setFilter("AGE > 10"); q->setFiltered(true); }, true},
        {"reopened", [&] { q->Close(); q->Open(); }, true},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        const quint64 before = q->DataVersion();
        s.act();
        EXPECT_EQ(q->DataVersion() != before, s.changes);
    }
}
