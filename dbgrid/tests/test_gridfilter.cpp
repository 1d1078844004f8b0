// The grid's filter: the value list of a column (blanks, sorting, case, the
// most values), choosing from it filters the load-all grid and brings the
// records back, the dataset's filter with quotes and a literal "*", the
// layout value with its framing, and what a damaged value leaves.
#include "gridtestutil.h"

#include "dbgrid/dbgridcolumns.h"
#include "dbgrid/gridfilter.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/scopeguard.h"
#include "treelist/editors/reginiwrapper.h"

#include <QTemporaryDir>

namespace {

QStringList names(const QList<int> &keys)
{
    QStringList out;
    for (int k : keys)
        out << QString::number(k);
    return out;
}

} // namespace

class GridFilterTest : public GridTest
{
protected:
    void openWith(const QStringList &typs)
    {
        createDocs(db(), int(typs.size()), [typs](int id) { return typs.at(id - 1); });
        openGrid(15, [](TuxDBGrid &g) { g.SetOptions(g.Options().with(egoLoadAllRecords)); });
    }
    QStringList listOf(TuxDBTreeListColumn *column, TuxDBGridFilterValues &values)
    {
        QStringList items = grid().Filter().FilterListItems(column, values);
        for (QString &s : items)
            s = s.trimmed();   // CHAR columns come padded from some drivers
        return items;
    }
};
QV_DB_TEST_ON_ALL_DRIVERS(GridFilterTest);

TEST_P(GridFilterTest, ValueListsOfferBlanksAndSortedDistinctValues)
{
    openWith({"C", "B", "", "C", "A"});
    TuxDBGridFilterValues values;
    EXPECT_EQ(listOf(typColumn(), values),
              (QStringList{"(All)", "(Custom...)", "(Blanks)", "(NonBlanks)", "A", "B", "C"}));
    EXPECT_EQ(grid().Filter().FilterListSelection(typColumn(), listOf(typColumn(), values), values), 0);

    grid().Filter().MaxDropDownCount = 2;
    TuxDBGridFilterValues few;
    EXPECT_EQ(listOf(typColumn(), few), (QStringList{"(All)", "(Custom...)", "(Blanks)", "(NonBlanks)", "B", "C"}));
}

TEST_P(GridFilterTest, TheMostValuesAreTheFirstOnesSortedAndCaseCanBeIgnored)
{
    openWith({"D", "B", "C", "abc", "ABC"});
    grid().Filter().MaxDropDownCount = 2;
    TuxDBGridFilterValues values;
    EXPECT_EQ(listOf(typColumn(), values), (QStringList{"(All)", "(Custom...)", "B", "D"}));

    grid().Filter().MaxDropDownCount = 1000;
    grid().Filter().SetCaseInsensitive(true);
    const QStringList items = listOf(typColumn(), values);
    EXPECT_EQ(items.count("ABC"), 1);
    EXPECT_FALSE(items.contains("abc"));
}

TEST_P(GridFilterTest, ChoosingAValueFiltersTheGridAndAllBringsItBack)
{
    openWith({"C", "B", "", "C", "A"});
    TuxDBGridFilter &filter = grid().Filter();
    int changes = 0;
    grid().OnFilterChanged = [&](TCustomuxDBGrid &, TDataSet *ds, const QString &) {
        ++changes;
        EXPECT_EQ(ds, &query());
    };
    TuxDBGridFilterValues values;
    QStringList items = listOf(typColumn(), values);
    filter.ChooseFilterListItem(typColumn(), int(items.indexOf("C")), items, values);
    EXPECT_EQ(names(rootKeys()), (QStringList{"1", "4"}));
    items = listOf(typColumn(), values);   // the hidden records' values are still offered
    EXPECT_EQ(items, (QStringList{"(All)", "(Custom...)", "(Blanks)", "(NonBlanks)", "A", "B", "C"}));
    EXPECT_EQ(filter.FilterListSelection(typColumn(), items, values), int(items.indexOf("C")));
    Variant v;
    EXPECT_EQ(filter.GetColumnFilterKind(typColumn(), v), cfkValue);

    filter.ChooseFilterListItem(typColumn(), 2, items, values);   // (Blanks)
    EXPECT_EQ(names(rootKeys()), (QStringList{"3"}));
    EXPECT_EQ(filter.GetColumnFilterKind(typColumn(), v), cfkBlanks);
    filter.ChooseFilterListItem(typColumn(), 3, listOf(typColumn(), values), values);   // (NonBlanks)
    EXPECT_EQ(names(rootKeys()), (QStringList{"1", "2", "4", "5"}));
    EXPECT_EQ(filter.GetColumnFilterKind(typColumn(), v), cfkNonBlanks);

    filter.ChooseFilterListItem(typColumn(), 0, listOf(typColumn(), values), values);   // (All)
    EXPECT_EQ(names(rootKeys()), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_TRUE(filter.IsEmpty());
    EXPECT_EQ(changes, 4);

    // The custom entry runs the dialog; cancelling changes nothing.
    DialogAnswerer dialogs({mrCancel});
    filter.ChooseFilterListItem(typColumn(), 1, listOf(typColumn(), values), values);
    EXPECT_EQ(dialogs.requests().size(), 1);
    EXPECT_EQ(changes, 4);
}

TEST_P(GridFilterTest, GroupedGridsKeepOnlyGroupsWithPassingRecords)
{
    openWith({"C", "B", "", "C", "A"});
    typColumn()->SetGroupIndex(0);
    TuxDBGridFilterValues values;
    const QStringList items = listOf(typColumn(), values);
    grid().Filter().ChooseFilterListItem(typColumn(), int(items.indexOf("C")), items, values);
    ASSERT_EQ(grid().GetCount(), 1);
    EXPECT_EQ(grid().GetItem(0)->GetCount(), 2);
    grid().Filter().Clear();
    EXPECT_EQ(grid().GetCount(), 4);   // A, B, C and the blank group
}

// The same with the grid's deleted nodes kept readable (see gridtestutil.h).
class GridFilterNodes : public GridFilterTest
{
protected:
    std::unique_ptr<TestGrid> makeGrid() override { return std::make_unique<RetainingGrid>(); }
    void TearDown() override
    {
        GridFilterTest::TearDown();
        EXPECT_EQ(TNodeGraveyard::Touched(), 0) << "the grid's end wrote into a deleted node";
        TNodeGraveyard::Release();
    }
};
QV_DB_TEST_ON_ALL_DRIVERS(GridFilterNodes);

TEST_P(GridFilterNodes, ATopGroupTheFilterEmptiesIsNotUsedAfterItWent)
{
    // The reload keeps the top row: the top group is found while the tree is
    // built, then the filter takes its records and the group with them out.
    openWith({"C", "B", "", "C", "A"});
    typColumn()->SetGroupIndex(0);
    ASSERT_EQ(grid().GetCount(), 4);
    TuxTreeListNode *top = grid().TopVisibleNode();
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(top->HasChildren()) << "a group row is on top";
    TuxDBGridFilterValues values;
    const QStringList items = listOf(typColumn(), values);
    grid().Filter().ChooseFilterListItem(typColumn(), int(items.indexOf("C")), items, values);
    EXPECT_EQ(TNodeGraveyard::Touched(), 0);
    ASSERT_EQ(grid().GetCount(), 1);
    EXPECT_EQ(grid().TopVisibleNode(), grid().GetItem(0));
    EXPECT_EQ(grid().GetItem(0)->GetCount(), 2);
    grid().Filter().Clear();
    EXPECT_EQ(grid().GetCount(), 4);
    EXPECT_EQ(TNodeGraveyard::Touched(), 0);
}

TEST_P(GridFilterTest, LayoutValueKeepsSettingsAndConditionsAndRefusesDamage)
{
    openWith({"C", "B", "", "C", "A"});
    TuxDBGridFilter &filter = grid().Filter();
    filter.SetActive(true);
    filter.DropDownCount = 5;
    filter.FilterByBlanks(typColumn(), true);
    const QByteArray saved = filter.SaveToBytes();
    EXPECT_EQ(saved.left(4), QByteArray("FGVQ"));

    filter.Clear();
    filter.DropDownCount = 12;
    filter.LoadFromBytes(saved);
    EXPECT_EQ(filter.DropDownCount, 5);
    EXPECT_EQ(filter.GetFilterText(), "(NOT (TYP Is Null))");
    EXPECT_EQ(names(rootKeys()), (QStringList{"1", "2", "4", "5"}));

    // Damaged values: cut, wrong length, foreign bytes, a broken tree inside.
    // The criteria cut by one byte, with a length that says so.
    const int header = 26;
    QByteArray broken = saved.left(header - 4);
    const quint32 cut = quint32(saved.size() - header - 1);
    for (int i = 0; i < 4; ++i)
        broken.append(char((cut >> (8 * i)) & 0xFF));
    broken += saved.mid(header, int(cut));
    const QList<QByteArray> damaged = {saved.left(10), saved + "x", QByteArray("nonsense"), QByteArray(), broken};
    for (const QByteArray &bytes : damaged) {
        EXPECT_THROW(filter.LoadFromBytes(bytes), EReadError) << bytes.toHex().toStdString();
        EXPECT_EQ(filter.GetFilterText(), "(NOT (TYP Is Null))");
        EXPECT_EQ(filter.DropDownCount, 5);
    }
}

// ---- the dataset's filter ------------------------------------------------------------------------

class DataSetFilterTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db().execute("CREATE TABLE KUNDEN (ID INTEGER NOT NULL, Name VARCHAR(40), PRIMARY KEY (ID))");
        int id = 0;
        for (const char *name : {"Meier", "O'Brien", "Dok*", "Doktor"})
            db().execute("INSERT INTO KUNDEN (ID, Name) VALUES (:ID, :N)", {{"ID", ++id}, {"N", QString::fromUtf8(name)}});
        m_query = std::make_unique<TQuery>(&db());
        m_query->SQL << "SELECT * FROM KUNDEN ORDER BY ID";
        m_source = std::make_unique<TDataSource>(m_query.get());
        m_grid = std::make_unique<TuxDBGrid>();
        m_grid->SetOptions(m_grid->Options().with(egoLoadAllRecords));
        m_name = m_grid->CreateColumn<TuxDBGridColumn>();
        m_name->SetFieldName("Name");
        m_grid->SetKeyField("ID");
        m_grid->SetDataSource(m_source.get());
        m_query->Open();
    }
    void TearDown() override
    {
        m_grid.reset();
        m_source.reset();
        m_query.reset();
        DbTest::TearDown();
    }
    QStringList shownNames()
    {
        QStringList out;
        for (TuxTreeListNode *n : m_grid->RootNodes())
            out << n->GetString(m_name->GetIndex());
        return out;
    }

    std::unique_ptr<TQuery> m_query;
    std::unique_ptr<TDataSource> m_source;
    std::unique_ptr<TuxDBGrid> m_grid;
    TuxDBGridColumn *m_name = nullptr;
};
INSTANTIATE_TEST_SUITE_P(Drivers, DataSetFilterTest, ::testing::Values(TTestDriver::Standard),
                         [](const ::testing::TestParamInfo<TTestDriver> &) { return std::string("Standard"); });

TEST_P(DataSetFilterTest, QuotesAndStarsReachTheDataSetLiterally)
{
    TuxDBGridFilter &filter = m_grid->Filter();
    filter.SetAutoDataSetFilter(true);
    TuxDBGridFilterValues values;
    const QStringList items = filter.FilterListItems(m_name, values);
    ASSERT_TRUE(items.contains("O'Brien"));
    filter.ChooseFilterListItem(m_name, int(items.indexOf("O'Brien")), items, values);
    EXPECT_EQ(m_query->Filter(), "(Name = 'O''Brien')");
    EXPECT_TRUE(m_query->Filtered());
    EXPECT_TRUE(m_query->FilterOptions() & foNoPartialCompare);
    EXPECT_EQ(shownNames(), QStringList{"O'Brien"});

    filter.FilterByValue(m_name, Variant("Dok*"), "Dok*");
    EXPECT_EQ(shownNames(), QStringList{"Dok*"});

    filter.SetCaseInsensitive(true);
    EXPECT_TRUE(m_query->FilterOptions() & foCaseInsensitive);
    filter.Clear();
    EXPECT_FALSE(m_query->Filtered());
    EXPECT_EQ(shownNames().size(), 4);

    filter.FilterByValue(m_name, Variant("Meier"), "Meier");
    filter.SetAutoDataSetFilter(false);
    EXPECT_EQ(m_query->Filter(), "");
    EXPECT_FALSE(m_query->Filtered());
}

// ---- lookup columns ------------------------------------------------------------------------------

class LookupFilterTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db().execute("CREATE TABLE ARTEN (NR INTEGER NOT NULL, BEZ VARCHAR(20), PRIMARY KEY (NR))");
        db().execute("CREATE TABLE BELEGE (ID INTEGER NOT NULL, ART INTEGER, PRIMARY KEY (ID))");
        // Two kinds with the same text: filtering must tell them apart by key.
        db().execute("INSERT INTO ARTEN (NR, BEZ) VALUES (1, 'Brief')");
        db().execute("INSERT INTO ARTEN (NR, BEZ) VALUES (2, 'Brief')");
        db().execute("INSERT INTO ARTEN (NR, BEZ) VALUES (3, 'Rechnung')");
        const int arten[] = {1, 2, 3, 1};
        for (int id = 1; id <= 4; ++id)
            db().execute("INSERT INTO BELEGE (ID, ART) VALUES (:ID, :A)", {{"ID", id}, {"A", arten[id - 1]}});
        m_arten = std::make_unique<TQuery>(&db());
        m_arten->SQL << "SELECT * FROM ARTEN";
        m_arten->Open();
        m_query = std::make_unique<TQuery>(&db());
        m_query->SQL << "SELECT * FROM BELEGE ORDER BY ID";
        TLookupFieldDef def;
        def.FieldName = "ARTBEZ";
        def.DataType = ftString;
        def.Size = 20;
        def.KeyFields = "ART";
        def.LookupDataSet = m_arten.get();
        def.LookupKeyFields = "NR";
        def.LookupResultField = "BEZ";
        m_query->AddLookupField(def);
        m_source = std::make_unique<TDataSource>(m_query.get());
        m_grid = std::make_unique<TuxDBGrid>();
        m_grid->SetOptions(m_grid->Options().with(egoLoadAllRecords));
        m_grid->SetKeyField("ID");
        m_grid->SetDataSource(m_source.get());
        m_query->Open();
        // The columns the grid would choose for the fields.
        for (const char *name : {"ID", "ARTBEZ"}) {
            TuxDBTreeListColumn *c =
                m_grid->CreateColumnEx(GetColumnClassForField(m_query->FieldByName(name)), nullptr);
            c->SetFieldName(QString::fromLatin1(name));
        }
    }
    void TearDown() override
    {
        m_grid.reset();
        m_source.reset();
        m_query.reset();
        m_arten.reset();
        DbTest::TearDown();
    }
    std::unique_ptr<TQuery> m_arten, m_query;
    std::unique_ptr<TDataSource> m_source;
    std::unique_ptr<TuxDBGrid> m_grid;
};
QV_DB_TEST_ON_ALL_DRIVERS(LookupFilterTest);

TEST_P(LookupFilterTest, LookupColumnsFilterByKey)
{
    EXPECT_NE(dynamic_cast<TuxDBGridMaskColumn *>(m_grid->ColumnByFieldName("ID")), nullptr);
    auto *lookup = dynamic_cast<TuxDBGridLookupColumn *>(m_grid->ColumnByFieldName("ARTBEZ"));
    ASSERT_NE(lookup, nullptr) << "a lookup field gets a lookup column";
    ASSERT_EQ(m_grid->GetCount(), 4);
    ASSERT_TRUE(m_grid->IsLoadAllMode());
    TuxDBGridFilter &filter = m_grid->Filter();
    TuxDBGridFilterValues values;
    const QStringList items = filter.FilterListItems(lookup, values);
    // Three keys, two of them showing the same text.
    EXPECT_EQ(items.mid(2), (QStringList{"Brief", "Brief", "Rechnung"}));
    filter.ChooseFilterListItem(lookup, 3, items, values);   // the second "Brief": key 2
    QList<int> ids;
    for (TuxTreeListNode *n : m_grid->RootNodes())
        ids << dynamic_cast<TuxDBGridNode *>(n)->KeyValue.toInt();
    EXPECT_EQ(ids, QList<int>{2});
    EXPECT_EQ(filter.GetFilterText(), "(ART = 2)");
}

TEST_P(GridFilterTest, TheLayoutKeepsTheFilterInTheRegistryOnly)
{
    openWith({"C", "B", "", "C", "A"});
    QTemporaryDir dir;
    SetRegistryFolder(dir.path());
    const auto reset = onScopeExit([] { SetRegistryFolder(QString()); });
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Quarvo\\Layouts"), true));
    TuxRegIniWrapper store(&reg);

    grid().Filter().FilterByBlanks(typColumn(), false);
    grid().SaveLayout(store, QStringLiteral("Docs"));
    grid().Filter().Clear();
    ASSERT_EQ(rootKeys().size(), 5);
    grid().LoadLayout(store, QStringLiteral("Docs"));
    EXPECT_EQ(grid().Filter().GetFilterText(), "(TYP Is Null)");
    EXPECT_EQ(names(rootKeys()), QStringList{"3"});

    // A damaged value reports the stream error and changes nothing.
    store.WriteBinaryData(QStringLiteral("Docs"), QStringLiteral("Filter"), 5, "QVGF!");
    EXPECT_THROW(grid().LoadLayout(store, QStringLiteral("Docs")), EReadError);
    EXPECT_EQ(grid().Filter().GetFilterText(), "(TYP Is Null)");

    // An ini file keeps no filter.
    TMemIniFile ini(dir.filePath(QStringLiteral("layout.ini")));
    TuxRegIniWrapper iniStore(&ini);
    grid().SaveLayout(iniStore, QStringLiteral("Docs"));
    EXPECT_FALSE(ini.ReadSectionValues(QStringLiteral("Docs")).join(u'|').contains("Filter"));
}

TEST_P(GridFilterTest, RemovingAColumnRemovesItsConditions)
{
    openWith({"C", "B", "", "C", "A"});
    grid().Filter().FilterByBlanks(typColumn(), true);
    ASSERT_EQ(rootKeys().size(), 4);
    delete typColumn();
    grid().FilterChanged();
    EXPECT_TRUE(grid().Filter().IsEmpty());
    EXPECT_EQ(rootKeys().size(), 5);

    // A stored condition whose column is not there (yet) stays.
    TuxDBGridCriteria stored(&grid());
    stored.Root()->AddItem("Fehlt", ocEqual, "1", Variant(1));
    stored.BindItems();
    EXPECT_EQ(stored.Root()->GetCount(), 1);
}
