// Summaries the grid collects while it builds its nodes: group rows, group
// footers and the footer, with the German formats, Nulls left out, the
// events, the default and named summary groups, and rebuilding without
// walking the dataset.
#include "gridtestutil.h"

#include "platform/db/dataset.h"

namespace {

// POSTEN: Bau has 4, Null, 8, Null; Haus has -1.75, 4.25, -2. Over all five
// values the average is 2.5.
void createPosten(TDatabase &db)
{
    db.execute(QStringList{"CREATE TABLE POSTEN (ID INTEGER NOT NULL, PROJEKT CHAR(20), WERT FLOAT, AM DATE,",
                           "  PRIMARY KEY (ID))"});
    const struct
    {
        int id;
        const char *projekt;
        QVariant wert;
        const char *am;
    } rows[] = {{1, "Bau", 4.0, "2001-06-01"},    {2, "Bau", QVariant(), "2001-06-02"},
                {3, "Bau", 8.0, "2001-06-03"},    {4, "Bau", QVariant(), "2001-06-04"},
                {5, "Haus", -1.75, "2001-07-01"}, {6, "Haus", 4.25, "2001-05-03"},
                {7, "Haus", -2.0, "2002-01-01"}};
    for (const auto &r : rows)
        db.execute("INSERT INTO POSTEN (ID, PROJEKT, WERT, AM) VALUES (:ID, :P, :W, :A)",
                   {{"ID", r.id},
                    {"P", QString::fromLatin1(r.projekt)},
                    {"W", r.wert.isValid() ? r.wert : QVariant(QMetaType(QMetaType::Double))},
                    {"A", QDate::fromString(QString::fromLatin1(r.am), Qt::ISODate)}});
}

} // namespace

class GridSummary : public DbTest
{
protected:
    void TearDown() override
    {
        grid.reset();
        source.reset();
        query.reset();
        DbTest::TearDown();
    }

    // The grid over POSTEN with the columns ID, PROJEKT (caption Projekt),
    // WERT and AM, named Grid1<Field>; setup runs before the query opens.
    void open(const std::function<void(TuxDBGrid &)> &setup = {})
    {
        createPosten(db());
        query = std::make_unique<TQuery>(&db());
        query->SQL << "SELECT * FROM POSTEN ORDER BY ID";
        source = std::make_unique<TDataSource>(query.get());
        grid = std::make_unique<TuxDBGrid>();
        grid->ControlName = "Grid1";
        grid->setObjectName("Grid1");
        for (const char *name : {"ID", "PROJEKT", "WERT", "AM"}) {
            auto *c = grid->CreateColumn<TuxDBGridColumn>();
            c->SetName(QStringLiteral("Grid1") + QString::fromLatin1(name));
            c->SetFieldName(QString::fromLatin1(name));
        }
        projekt()->SetCaption("Projekt");
        grid->SetKeyField("ID");
        grid->resize(500, 300);
        grid->SetOptions(grid->Options().with(egoLoadAllRecords));
        if (setup)
            setup(*grid);
        grid->SetDataSource(source.get());
        query->Open();
    }
    TuxDBTreeListColumn *col(const char *field) { return grid->ColumnByFieldName(QString::fromLatin1(field)); }
    TuxDBTreeListColumn *projekt() { return col("PROJEKT"); }
    // Group row texts of the root groups.
    QStringList groupRows()
    {
        QStringList out;
        for (TuxTreeListNode *n : grid->RootNodes())
            out << grid->GetNodeString(n, 0);
        return out;
    }
    QString footer(const char *field) { return grid->GetFooterCellText(nullptr, col(field)->GetIndex(), -1); }

    std::unique_ptr<TQuery> query;
    std::unique_ptr<TDataSource> source;
    std::unique_ptr<TuxDBGrid> grid;
};
QV_GRID_TEST_ON_STANDARD(GridSummary);

TEST_P(GridSummary, GroupRowsShowTheGroupColumnsSummary)
{
    open();
    projekt()->SetGroupIndex(0);
    ASSERT_TRUE(grid->IsLoadAllMode());
    EXPECT_EQ(groupRows(), (QStringList{"Projekt : Bau ", "Projekt : Haus "})) << "no summary: the text alone";
    const struct
    {
        TuxSummaryType kind;
        const char *field;
        const char *bau, *haus;
    } cases[] = {
        {cstCount, "", "Projekt : Bau (COUNT=4) ", "Projekt : Haus (COUNT=3) "},
        {cstCount, "WERT", "Projekt : Bau (COUNT=4) ", "Projekt : Haus (COUNT=3) "},   // Nulls are counted
        {cstMax, "WERT", "Projekt : Bau (MAX=8,00) ", "Projekt : Haus (MAX=4,25) "},
        {cstAvg, "WERT", "Projekt : Bau (AVG=6,00) ", "Projekt : Haus (AVG=0,17) "},   // 4, Null, 8, Null: 6
        {cstMin, "WERT", "Projekt : Bau (MIN=4,00) ", "Projekt : Haus (MIN=-2,00) "},
        {cstSum, "WERT", "Projekt : Bau (SUM=12,00) ", "Projekt : Haus (SUM=0,50) "},
        {cstMin, "AM", "Projekt : Bau (MIN=01.06.2001) ", "Projekt : Haus (MIN=03.05.2001) "},
        {cstMax, "AM", "Projekt : Bau (MAX=04.06.2001) ", "Projekt : Haus (MAX=01.01.2002) "},
        {cstSum, "FEHLT", "Projekt : Bau (SUM=0,00) ", "Projekt : Haus (SUM=0,00) "},   // a missing field gives 0
    };
    for (const auto &c : cases) {
        projekt()->SetSummaryType(c.kind);
        projekt()->SummaryField = QString::fromLatin1(c.field);
        grid->ReloadData();
        EXPECT_EQ(groupRows(), (QStringList{c.bau, c.haus})) << c.kind << " " << c.field;
    }
    // The summary value, and the group level in its order when asked to.
    projekt()->SetSummaryType(cstCount);
    projekt()->SummaryField.clear();
    grid->ReloadData();
    EXPECT_DOUBLE_EQ(grid->GetSummaryValueAsFloat(grid->GetItem(0)), 4);
    EXPECT_DOUBLE_EQ(grid->GetSummaryValueAsFloat(grid->GetItem(1)), 3);
    projekt()->SetSortBySummary(true);
    grid->ReloadData();
    EXPECT_EQ(groupRows(), (QStringList{"Projekt : Haus (COUNT=3) ", "Projekt : Bau (COUNT=4) "}))
        << "ordered by their counts";
    projekt()->SetSorted(csDown);
    grid->ReloadData();
    EXPECT_EQ(groupRows(), (QStringList{"Projekt : Bau (COUNT=4) ", "Projekt : Haus (COUNT=3) "}));
}

TEST_P(GridSummary, TheFooterSummarisesEveryRecord)
{
    open([](TuxDBGrid &g) { g.SetShowSummaryFooter(true); });
    const struct
    {
        TuxSummaryType kind;
        const char *footerField;
        const char *format;
        const char *text;
    } cases[] = {
        {cstAvg, "", "", "AVG=2,50"},   {cstSum, "", "", "12,50"},       {cstCount, "", "", "7"},
        {cstMin, "", "", "MIN=-2,00"},  {cstMax, "", "", "MAX=8,00"},    {cstSum, "", "0.0 EUR", "12,5 EUR"},
        {cstNone, "", "", ""},          {cstMin, "AM", "", "MIN=03.05.2001"},
    };
    for (const auto &c : cases) {
        col("WERT")->SetSummaryFooterType(c.kind);
        col("WERT")->SummaryFooterField = QString::fromLatin1(c.footerField);
        col("WERT")->SummaryFooterFormat = QString::fromLatin1(c.format);
        grid->ReloadData();
        EXPECT_EQ(footer("WERT"), c.text) << c.kind << " " << c.footerField;
        EXPECT_EQ(grid->IsExistFooterCell(col("WERT")->GetIndex()), c.kind != cstNone);
    }
    // Grouping keeps the footer over every record.
    col("WERT")->SetSummaryFooterType(cstAvg);
    col("WERT")->SummaryFooterField.clear();
    projekt()->SetGroupIndex(0);
    EXPECT_EQ(footer("WERT"), "AVG=2,50");
    EXPECT_EQ(footer("ID"), "") << "a column without footer summary";
    // The grid modes collect nothing: no figures left over from load-all mode.
    projekt()->SetGroupIndex(-1);
    grid->SetOptions(grid->Options().without(egoLoadAllRecords));
    ASSERT_TRUE(grid->IsBufferMode());
    EXPECT_EQ(footer("WERT"), "AVG=0,00");
}

TEST_P(GridSummary, EventsChangeTheCollectedValues)
{
    open();
    int calculated = 0, before = 0;
    grid->OnBeforeCalcSummary = [&](TCustomuxDBTreeListControl &) { ++before; };
    grid->OnCalcSummary = [&](TCustomuxDBTreeListControl &) { ++calculated; };
    projekt()->SetSummaryType(cstSum);
    projekt()->SummaryField = "WERT";
    projekt()->OnSummary = [](TuxDBTreeListColumn *, TDataSet *ds, double &v) {
        ASSERT_NE(ds, nullptr);
        v *= 10;
    };
    QList<QString> seenGroups;
    grid->OnGroupSummary = [&](TCustomuxDBGrid &, TuxTreeListNode *node, double &v, TDataSet *) {
        seenGroups << static_cast<TuxDBGridNode *>(node)->GroupValue().toString();
        v += 1;
    };
    col("WERT")->SetSummaryFooterType(cstSum);
    col("WERT")->OnSummaryFooter = [](TuxDBTreeListColumn *, TDataSet *, double &v) { v = 1; };
    grid->OnGetGroupRowText = [](TCustomuxDBGrid &, TuxTreeListNode *, QString &text) { text += "!"; };
    projekt()->SetGroupIndex(0);
    EXPECT_EQ(groupRows(), (QStringList{"Projekt : Bau (SUM=122,00) !", "Projekt : Haus (SUM=8,00) !"}))
        << "each value times ten plus one; the Nulls take no part";
    EXPECT_EQ(seenGroups.size(), 5);
    EXPECT_EQ(footer("WERT"), "5,00") << "five values, each made 1";
    EXPECT_GE(calculated, 1);
    EXPECT_EQ(calculated, before);
}

TEST_P(GridSummary, SummaryGroupItemsGoToTheRowOrTheGroupFooter)
{
    open([](TuxDBGrid &g) { g.SetShowRowFooter(true); });
    TuxDBGridSummaryGroup *kosten = grid->SummaryGroups()->Add();
    kosten->SetName("Kosten");
    kosten->BeginSummaryText = "[";
    kosten->EndSummaryText = "]";
    const struct
    {
        const char *column;
        TuxSummaryType kind;
        const char *field;
    } items[] = {{"", cstSum, "WERT"}, {"", cstNone, ""}, {"", cstMax, "AM"}, {"Grid1WERT", cstAvg, ""},
                 {"Grid1ID", cstNone, "ID"}};
    for (const auto &i : items) {
        TuxDBGridSummaryItem *item = kosten->SummaryItems()->Add();
        item->SetColumnName(QString::fromLatin1(i.column));
        item->SetSummaryType(i.kind);
        item->SetSummaryField(QString::fromLatin1(i.field));
    }
    // Named by the column, or the default group for a column without its own summary.
    projekt()->SummaryGroupName = "kosten";
    projekt()->SetGroupIndex(0);
    const QStringList expected{"Projekt : Bau [(SUM=12,00), (MAX=04.06.2001)]",
                               "Projekt : Haus [(SUM=0,50), (MAX=01.01.2002)]"};
    EXPECT_EQ(groupRows(), expected) << "the item without kind adds no separator, the column's item is the footer's";
    projekt()->SummaryGroupName.clear();
    grid->ReloadData();
    EXPECT_EQ(groupRows(), (QStringList{"Projekt : Bau ", "Projekt : Haus "})) << "no default group yet";
    kosten->SetDefaultGroup(true);
    grid->ReloadData();
    EXPECT_EQ(groupRows(), expected);
    projekt()->SetSummaryType(cstCount);
    grid->ReloadData();
    EXPECT_EQ(groupRows(), (QStringList{"Projekt : Bau (COUNT=4) ", "Projekt : Haus (COUNT=3) "}))
        << "a column with its own summary and no group name takes no group";
    projekt()->SetSummaryType(cstNone);
    grid->ReloadData();

    // The group footer under the last record of each group, under the named column.
    EXPECT_TRUE(grid->IsLevelFooter(0));
    EXPECT_FALSE(grid->IsLevelFooter(1));
    TuxTreeListNode *lastBau = grid->GetItem(0)->GetItem(grid->GetItem(0)->GetCount() - 1);
    ASSERT_EQ(grid->GetRowFooterCount(lastBau), 1);
    const int wert = col("WERT")->GetIndex(), id = col("ID")->GetIndex();
    EXPECT_TRUE(grid->IsExistRowFooterCell(lastBau, wert, 0));
    EXPECT_FALSE(grid->IsExistRowFooterCell(lastBau, id, 0)) << "an item without kind has no cell";
    EXPECT_FALSE(grid->IsExistRowFooterCell(lastBau, projekt()->GetIndex(), 0));
    EXPECT_EQ(grid->GetFooterCellText(lastBau, wert, 0), "AVG=6,00");
    TuxTreeListNode *lastHaus = grid->GetItem(1)->GetItem(grid->GetItem(1)->GetCount() - 1);
    EXPECT_EQ(grid->GetFooterCellText(lastHaus, wert, 0), "AVG=0,17");
    EXPECT_EQ(grid->GetFooterCellText(lastHaus, id, 0), "");
}

TEST_P(GridSummary, RegroupingWithoutTheDatasetKeepsTheSums)
{
    open([](TuxDBGrid &g) {
        g.SetOptions(g.Options().with(egoSmartReload));
        g.SetShowSummaryFooter(true);
    });
    col("WERT")->SetSummaryFooterType(cstSum);
    projekt()->SetSummaryType(cstSum);
    projekt()->SummaryField = "WERT";
    projekt()->SetGroupIndex(0);
    ASSERT_EQ(footer("WERT"), "12,50");
    int walks = 0;
    grid->OnBeforeCalcSummary = [&](TCustomuxDBTreeListControl &) { ++walks; };
    const int before = query->RecNo();
    col("AM")->SetGroupIndex(1);
    ASSERT_EQ(grid->GetGroupColumnCount(), 2);
    EXPECT_EQ(footer("WERT"), "12,50") << "the footer is collected anew, not added twice";
    EXPECT_EQ(groupRows(), (QStringList{"Projekt : Bau (SUM=12,00) ", "Projekt : Haus (SUM=0,50) "}));
    EXPECT_EQ(grid->GetItem(0)->GetCount(), 4) << "one date group per record";
    EXPECT_EQ(query->RecNo(), before);
    col("AM")->SetSorted(csDown);
    ASSERT_EQ(static_cast<TuxDBGridNode *>(grid->GetItem(0)->GetItem(0))->GroupValue().toString(), "04.06.2001");
    col("AM")->SetGroupIndex(-1);
    QList<int> bau;
    for (int i = 0; i < grid->GetItem(0)->GetCount(); ++i)
        bau << keyOf(grid->GetItem(0)->GetItem(i));
    EXPECT_EQ(bau, (QList<int>{1, 2, 3, 4})) << "the records come back in the dataset's order";
    EXPECT_EQ(groupRows(), (QStringList{"Projekt : Bau (SUM=12,00) ", "Projekt : Haus (SUM=0,50) "}));
    EXPECT_EQ(footer("WERT"), "12,50");
}

TEST_P(GridSummary, RenamingAColumnRenamesTheItemsThatNameIt)
{
    open([](TuxDBGrid &g) { g.SetShowRowFooter(true); });
    TuxDBGridSummaryGroup *kosten = grid->SummaryGroups()->Add();
    kosten->SetName("Kosten");
    kosten->SetDefaultGroup(true);
    TuxDBGridSummaryItem *avg = kosten->SummaryItems()->Add();
    avg->SetColumnName("Grid1WERT");
    avg->SetSummaryType(cstAvg);
    TuxDBGridSummaryItem *max = kosten->SummaryItems()->Add();
    max->SetColumnName("Grid1AM");
    max->SetSummaryType(cstMax);
    projekt()->SetGroupIndex(0);
    TuxTreeListNode *lastBau = grid->GetItem(0)->GetItem(grid->GetItem(0)->GetCount() - 1);
    const int wert = col("WERT")->GetIndex();
    ASSERT_EQ(grid->GetFooterCellText(lastBau, wert, 0), "AVG=6,00");

    // The listener hears of the new name after the items follow it.
    QStringList heard;
    col("WERT")->OnNameChanged = [&](TuxTreeListColumn &c) { heard << c.Name() + "/" + avg->ColumnName(); };
    col("WERT")->SetName("Grid1Betrag");
    EXPECT_EQ(avg->ColumnName(), "Grid1Betrag");
    EXPECT_EQ(max->ColumnName(), "Grid1AM") << "an item of another column stays";
    EXPECT_EQ(heard, (QStringList{"Grid1Betrag/Grid1Betrag"}));
    grid->ReloadData();
    lastBau = grid->GetItem(0)->GetItem(grid->GetItem(0)->GetCount() - 1);
    EXPECT_EQ(grid->GetFooterCellText(lastBau, wert, 0), "AVG=6,00") << "the footer cell stays under the column";

    // The same name again and a name another column has change nothing.
    col("WERT")->SetName("Grid1Betrag");
    EXPECT_THROW(col("WERT")->SetName("Grid1AM"), EInvaliduxTreeListOperation);
    EXPECT_EQ(avg->ColumnName(), "Grid1Betrag");
    EXPECT_EQ(col("WERT")->Name(), "Grid1Betrag");
    EXPECT_EQ(heard.size(), 1);
    EXPECT_TRUE(col("WERT")->OnNameChanged) << "the listener is kept";

    // Removing the column unbinds its items.
    delete col("AM");
    EXPECT_EQ(max->ColumnName(), "");
    EXPECT_EQ(avg->ColumnName(), "Grid1Betrag");
}
