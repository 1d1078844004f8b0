// The rows of a grid in load-all mode: each record node keeps its cells in
// one packed block, numbers and dates as values only (their texts made when
// asked) and the key's column as a mark. What the grid shows, sorts, groups
// and edits must be what the fields give, record by record.
#include "gridtestutil.h"

#include "platform/db/dataset.h"
#include "platform/db/query.h"

#include <QDate>

namespace {

// ZEILEN: dates and amounts whose texts sort otherwise than their values
// ("10,00" before "9,5"; "01.02.2024" before "31.12.2023"), Nulls, and names
// with characters beyond one byte.
void createZeilen(TDatabase &db)
{
    db.execute(QStringList{"CREATE TABLE ZEILEN (ID INTEGER NOT NULL, AM DATE, WERT FLOAT, NAME CHAR(20),",
                           "  PRIMARY KEY (ID))"});
    const struct
    {
        int id;
        const char *am;
        QVariant wert;
        const char *name;
    } rows[] = {{1, "2024-02-01", 10.0, "Größe"},  {2, "2023-12-31", 9.5, "Preis €"},
                {3, nullptr, QVariant(), nullptr},   {4, "2024-01-15", -2.25, "Angebot"},
                {5, "2023-12-31", 100.0, "Brief"}};
    // Written through a dataset, as the program writes its records (an edit
    // later finds each value as the dataset wrote it).
    TQuery writer(&db);
    writer.SQL << "SELECT * FROM ZEILEN";
    writer.RequestLive = true;
    writer.Open();
    for (const auto &r : rows) {
        writer.Append();
        writer.FieldByName("ID")->setValue(Variant(r.id));
        if (r.am) {
            const QDate d = QDate::fromString(QString::fromLatin1(r.am), Qt::ISODate);
            writer.FieldByName("AM")->setValue(Variant::fromDate(double(QDate(1899, 12, 30).daysTo(d))));
        }
        if (r.wert.isValid())
            writer.FieldByName("WERT")->setValue(Variant(r.wert.toDouble()));
        if (r.name)
            writer.FieldByName("NAME")->setAsString(QString::fromUtf8(r.name));
        writer.Post();
    }
    writer.Close();
}

} // namespace

class GridRowStore : public DbTest
{
protected:
    void TearDown() override
    {
        grid.reset();
        source.reset();
        query.reset();
        DbTest::TearDown();
    }

    void open()
    {
        createZeilen(db());
        query = std::make_unique<TQuery>(&db());
        query->SQL << "SELECT * FROM ZEILEN ORDER BY ID";
        query->RequestLive = true;
        source = std::make_unique<TDataSource>(query.get());
        grid = std::make_unique<TuxDBGrid>();
        for (const char *name : {"ID", "AM", "WERT", "NAME"}) {
            auto *c = grid->CreateColumn<TuxDBGridColumn>();
            c->SetFieldName(QString::fromLatin1(name));
        }
        grid->SetKeyField("ID");
        grid->SetOptions(grid->Options().with(egoLoadAllRecords));
        grid->resize(600, 300);
        grid->SetDataSource(source.get());
        query->Open();
    }
    int col(const char *name) { return grid->ColumnByFieldName(QString::fromLatin1(name))->GetIndex(); }
    TuxDBGridNode *nodeOf(int id)
    {
        TuxDBGridNode *found = nullptr;
        std::function<void(TuxTreeListNode *)> walk = [&](TuxTreeListNode *n) {
            if (!n->HasChildren() && keyOf(n) == id)
                found = static_cast<TuxDBGridNode *>(n);
            for (int i = 0; i < n->GetCount(); ++i)
                walk(n->GetItem(i));
        };
        for (TuxTreeListNode *n : grid->RootNodes())
            walk(n);
        return found;
    }
    QList<int> rootKeysOf()
    {
        QList<int> keys;
        for (TuxTreeListNode *n : grid->RootNodes())
            keys << keyOf(n);
        return keys;
    }
    // The texts of a column down the rows (record rows and group rows).
    QStringList columnTexts(const char *name)
    {
        QStringList texts;
        for (TuxTreeListNode *n = grid->GetFirstNode(); n; n = n->GetNext())
            texts << grid->GetNodeString(n, col(name));
        return texts;
    }

    std::unique_ptr<TQuery> query;
    std::unique_ptr<TDataSource> source;
    std::unique_ptr<TuxDBGrid> grid;
};
QV_DB_TEST_ON_ALL_DRIVERS(GridRowStore);

TEST_P(GridRowStore, EveryCellShowsAndGivesWhatItsFieldDoes)
{
    open();
    ASSERT_EQ(grid->GetCount(), 5);
    int records = 0;
    for (query->First(); !query->Eof(); query->Next(), ++records) {
        const int id = query->FieldByName("ID")->AsInteger();
        SCOPED_TRACE(id);
        TuxDBGridNode *node = nodeOf(id);
        ASSERT_NE(node, nullptr);
        for (const char *name : {"ID", "AM", "WERT", "NAME"}) {
            TField *f = query->FieldByName(QString::fromLatin1(name));
            EXPECT_EQ(grid->GetNodeString(node, col(name)), f->DisplayText()) << name;
            const Variant v = grid->GetNodeValue(node, col(name));
            if (f->IsNull()) {
                EXPECT_TRUE(v.isEmptyOrNull() || v.toString().isEmpty()) << name;
            } else {
                EXPECT_EQ(Variant::compare(v, f->Value()), 0) << name;
            }
        }
        // Numbers, dates and the key keep no text of their own.
        for (const char *name : {"ID", "AM", "WERT"})
            EXPECT_TRUE(node->TextAt(col(name)).isEmpty()) << name;
        EXPECT_EQ(node->TextAt(col("NAME")), query->FieldByName("NAME")->DisplayText());
    }
    EXPECT_EQ(records, 5);
}

TEST_P(GridRowStore, SortingFollowsTheValuesNotTheirTexts)
{
    open();
    grid->ColumnByFieldName("AM")->SetSorted(csUp);
    EXPECT_EQ(rootKeysOf(), (QList<int>{3, 2, 5, 4, 1})) << "Null first, then by date";
    grid->ColumnByFieldName("WERT")->SetSorted(csDown);
    EXPECT_EQ(rootKeysOf(), (QList<int>{5, 1, 2, 4, 3}));
    EXPECT_EQ(columnTexts("WERT"), (QStringList{"100", "10", "9,5", "-2,25", ""}));
    grid->ColumnByFieldName("ID")->SetSorted(csDown);
    EXPECT_EQ(rootKeysOf(), (QList<int>{5, 4, 3, 2, 1}));
}

TEST_P(GridRowStore, GroupingByADateShowsItsTextsAndEveryRecord)
{
    open();
    grid->ColumnByFieldName("AM")->SetGroupIndex(0);
    ASSERT_EQ(grid->GetGroupColumnCount(), 1);
    QStringList groups;
    int records = 0;
    for (TuxTreeListNode *g : grid->RootNodes()) {
        groups << static_cast<TuxDBGridNode *>(g)->GroupValue().toString() + QLatin1Char('/')
                      + QString::number(g->GetCount());
        records += g->GetCount();
    }
    EXPECT_EQ(groups, (QStringList{"/1", "31.12.2023/2", "15.01.2024/1", "01.02.2024/1"}));
    EXPECT_EQ(records, 5);
    // The records below a group show their own dates and amounts.
    EXPECT_EQ(grid->GetNodeString(nodeOf(5), col("WERT")), "100");
    EXPECT_EQ(grid->GetNodeString(nodeOf(5), col("AM")), "31.12.2023");
    grid->ColumnByFieldName("AM")->SetGroupIndex(-1);
    EXPECT_EQ(rootKeysOf(), (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(columnTexts("AM"), (QStringList{"01.02.2024", "31.12.2023", "", "15.01.2024", "31.12.2023"}));
}

TEST_P(GridRowStore, AnEditedRecordShowsItsNewValues)
{
    open();
    query->First();
    query->MoveBy(1);
    ASSERT_EQ(query->FieldByName("ID")->AsInteger(), 2);
    query->Edit();
    query->FieldByName("AM")->setValue(Variant::fromDate(double(QDate(1899, 12, 30).daysTo(QDate(2030, 3, 4)))));
    query->FieldByName("WERT")->Clear();
    query->FieldByName("NAME")->setAsString("Geändert");
    query->Post();
    TuxDBGridNode *node = nodeOf(2);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(grid->GetNodeString(node, col("AM")), "04.03.2030");
    EXPECT_EQ(grid->GetNodeString(node, col("WERT")), "");
    EXPECT_TRUE(grid->GetNodeValue(node, col("WERT")).isEmptyOrNull());
    EXPECT_EQ(grid->GetNodeString(node, col("NAME")), "Geändert");
    EXPECT_EQ(grid->GetNodeString(node, col("ID")), "2");
    // The other records keep theirs.
    EXPECT_EQ(grid->GetNodeString(nodeOf(1), col("AM")), "01.02.2024");
    EXPECT_EQ(grid->GetNodeString(nodeOf(1), col("WERT")), "10");
    // A text where the record had Null, and Null again: the node read anew
    // keeps the one or the other, never the value it had before.
    query->First();
    query->MoveBy(2);
    ASSERT_EQ(query->FieldByName("ID")->AsInteger(), 3);
    for (const QString &name : {QStringLiteral("Neu"), QString()}) {
        SCOPED_TRACE(name.toStdString());
        query->Edit();
        if (name.isEmpty())
            query->FieldByName("NAME")->Clear();
        else
            query->FieldByName("NAME")->setAsString(name);
        query->Post();
        TuxDBGridNode *third = nodeOf(3);
        ASSERT_NE(third, nullptr);
        EXPECT_EQ(grid->GetNodeString(third, col("NAME")), name);
        const Variant value = grid->GetNodeValue(third, col("NAME"));
        if (name.isEmpty()) {
            EXPECT_TRUE(value.isEmptyOrNull());
        } else {
            EXPECT_EQ(value.toString(), name);
            // Sorted by its text, not by the Null it had: after every other name.
            grid->ColumnByFieldName("NAME")->SetSorted(csUp);
            EXPECT_EQ(rootKeysOf().last(), 3);
            grid->ColumnByFieldName("NAME")->SetSorted(csNone);
        }
    }
    // Sorting afterwards sees the new date.
    grid->ColumnByFieldName("AM")->SetSorted(csUp);
    EXPECT_EQ(rootKeysOf().last(), 2);
}

// Text cells of every kind a record can hold, each read into its node as the
// general way of a cell keeps it: Null keeps the value Null and no text, an
// empty text neither, a text its characters only; the key and the numbers
// keep their values (the key's only as the node's key).
TEST_P(GridRowStore, EmptyAndNullTextsKeepWhatTheirCellsShow)
{
    db().execute(QStringList{"CREATE TABLE LEER (ID INTEGER NOT NULL, TXT VARCHAR(10), NR INTEGER,",
                             "  PRIMARY KEY (ID))"});
    db().execute("INSERT INTO LEER VALUES (1, NULL, 7)");
    db().execute("INSERT INTO LEER VALUES (2, '', NULL)");
    db().execute("INSERT INTO LEER VALUES (3, 'a', 0)");
    query = std::make_unique<TQuery>(&db());
    query->SQL << "SELECT * FROM LEER ORDER BY ID";
    source = std::make_unique<TDataSource>(query.get());
    grid = std::make_unique<TuxDBGrid>();
    for (const char *name : {"ID", "TXT", "NR"})
        grid->CreateColumn<TuxDBGridColumn>()->SetFieldName(QString::fromLatin1(name));
    grid->SetKeyField("ID");
    grid->SetOptions(grid->Options().with(egoLoadAllRecords));
    grid->SetDataSource(source.get());
    query->Open();
    ASSERT_EQ(grid->GetCount(), 3);
    const struct
    {
        int id;
        bool textValue;       // the text cell keeps a value...
        bool numberNull;      // ...the number cell's value is Null
        const char *text;
    } cases[] = {{1, true, false, ""}, {2, false, true, ""}, {3, false, false, "a"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        TuxDBGridNode *node = nodeOf(c.id);
        ASSERT_NE(node, nullptr);
        const TNodeVariantData text = node->GetVariantData(col("TXT"));
        EXPECT_EQ(text.AssignedValues, c.textValue ? nvdValue : 0);
        if (c.textValue) {
            EXPECT_TRUE(text.Value.isNull());
        }
        EXPECT_EQ(node->TextAt(col("TXT")), QString::fromLatin1(c.text));
        EXPECT_EQ(grid->GetNodeString(node, col("TXT")), QString::fromLatin1(c.text));
        const TNodeVariantData number = node->GetVariantData(col("NR"));
        EXPECT_EQ(number.AssignedValues, nvdValue);
        EXPECT_EQ(number.Value.isNull(), c.numberNull);
        const TNodeVariantData key = node->GetVariantData(col("ID"));
        EXPECT_EQ(key.AssignedValues, nvdValue);
        EXPECT_EQ(key.Value.toInt(), c.id);
        Variant value;
        ASSERT_TRUE(node->TextFromValue(col("ID"), value));
        EXPECT_EQ(value.toInt(), c.id);
    }
}
