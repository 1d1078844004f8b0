// Summaries: the default formats with German number and date formats, the
// accumulator and its Null rule, a column's footer text, and the summary
// groups with their names, default group and change notices.
#include "gridtestutil.h"

#include "dbgrid/summary.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/numbers.h"

TEST(SummaryFormat, DefaultAndOwnFormats)
{
    struct Case
    {
        TuxSummaryType kind;
        const char *format;
        TFieldType type;
        bool footer;
        double value;
        const char *text;
    } cases[] = {
        {cstNone, "", ftFloat, false, 5, ""},
        {cstMax, "", ftFloat, false, 4.25, "(MAX=4,25)"},
        {cstAvg, "", ftFloat, true, 2.5, "AVG=2,50"},
        {cstCount, "", ftUnknown, false, 3, "(COUNT=3)"},
        {cstCount, "", ftUnknown, true, 7, "7"},
        {cstSum, "", ftUnknown, true, 1234.5, "1234,50"},
        {cstSum, "", ftUnknown, false, -2, "(SUM=-2,00)"},
        {cstMin, "", ftInteger, true, -1.5, "MIN=-1,50"},
        {cstMin, "", ftDate, false, EncodeDate(2001, 5, 3), "(MIN=03.05.2001)"},
        {cstMax, "", ftDate, true, EncodeDate(2001, 5, 3), "MAX=03.05.2001"},
        {cstSum, "", ftDate, true, EncodeDate(2001, 5, 3), "03.05.2001"},
        {cstMax, "Spätestens ", ftDate, false, EncodeDate(2001, 5, 3), "Spätestens 03.05.2001"},
        {cstCount, "", ftDate, false, 2, "(COUNT=2)"},
        {cstSum, "#,##0.0 €", ftCurrency, true, 1234.56, "1.234,6 €"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatSummary(c.kind, QString::fromUtf8(c.format), c.type, c.footer, c.value), QString::fromUtf8(c.text))
            << c.text;
}

TEST(SummaryAccumulator, NullsTakeNoPartButCountAsRecords)
{
    const QList<Variant> values = {Variant(4), Variant::Null(), Variant(8)};
    struct Case
    {
        TuxSummaryType kind;
        double result;
    } cases[] = {{cstSum, 12}, {cstMin, 4}, {cstMax, 8}, {cstAvg, 6}, {cstCount, 3}, {cstNone, 0}};
    for (const Case &c : cases) {
        TuxSummaryAccumulator a(c.kind);
        for (const Variant &v : values)
            a.Add(v);
        EXPECT_DOUBLE_EQ(a.Result(), c.result) << c.kind;
    }

    // The first value is taken as it is; later ones by strict comparison.
    TuxSummaryAccumulator min(cstMin);
    for (double v : {5.0, 7.0, 2.0})
        min.AddValue(v);
    EXPECT_EQ(min.Result(), 2);
    TuxSummaryAccumulator avg(cstAvg);
    for (double v : {1.0, 2.0, 3.0, 6.0})
        avg.AddValue(v);
    EXPECT_EQ(avg.Result(), 3);

    // Only Nulls: nothing started, 0 as the value, the records still counted.
    TuxSummaryAccumulator onlyNulls(cstAvg);
    onlyNulls.Add(Variant::Null());
    onlyNulls.Add(Variant());
    EXPECT_FALSE(onlyNulls.Started());
    EXPECT_EQ(onlyNulls.Result(), 0);
    EXPECT_EQ(onlyNulls.RecordCount(), 2);
    TuxSummaryAccumulator dates(cstMax);
    dates.Add(Variant::fromDate(EncodeDate(2001, 5, 3)));
    dates.Add(Variant::fromDate(EncodeDate(2000, 1, 1)));
    EXPECT_EQ(dates.Result(), EncodeDate(2001, 5, 3));

    // Groups merged into their parent keep the rule.
    TuxSummaryAccumulator a(cstAvg), b(cstAvg), empty(cstAvg);
    a.Add(Variant(4));
    a.Add(Variant::Null());
    b.Add(Variant(8));
    empty.Add(Variant::Null());
    TuxSummaryAccumulator parent(cstAvg);
    parent.Merge(empty);
    parent.Merge(a);
    parent.Merge(b);
    EXPECT_EQ(parent.Result(), 6);
    EXPECT_EQ(parent.RecordCount(), 4);
    TuxSummaryAccumulator minParent(cstMin), m1(cstMin), m2(cstMin);
    m1.AddValue(7);
    m2.AddValue(-3);
    minParent.Merge(m1);
    minParent.Merge(m2);
    EXPECT_EQ(minParent.Result(), -3);
}

TEST(SummaryGroups, NamesDefaultGroupAndAssign)
{
    TuxDBGridSummaryGroups groups;
    TuxDBGridSummaryGroup *first = groups.Add();
    TuxDBGridSummaryGroup *second = groups.Add();
    EXPECT_EQ(first->Name(), "SummaryGroup1");
    EXPECT_EQ(second->Name(), "SummaryGroup2");
    first->SetName("Kosten");
    struct Case
    {
        const char *name;
        const char *error;
    } cases[] = {{"", "Invalidate group name!"}, {"Kosten", "Invalidate group name: duplicate!"}};
    for (const Case &c : cases) {
        try {
            second->SetName(c.name);
            ADD_FAILURE() << "no error for " << c.name;
        } catch (const EuxSummaryGroupError &e) {
            EXPECT_EQ(e.message(), c.error);
        }
        EXPECT_EQ(second->Name(), "SummaryGroup2") << "the old name stays";
    }
    int renamed = 0;
    second->OnNameChanged = [&](TuxDBGridSummaryGroup &) { ++renamed; };
    second->SetName("KOSTEN");   // case differs: allowed
    EXPECT_EQ(renamed, 1);
    EXPECT_EQ(groups.FindGroup("kosten"), first) << "columns find groups ignoring case";

    EXPECT_EQ(groups.GetDefaultGroup(), nullptr);
    first->SetDefaultGroup(true);
    second->SetDefaultGroup(true);
    EXPECT_FALSE(first->DefaultGroup());
    EXPECT_EQ(groups.GetDefaultGroup(), second);

    TuxDBGridSummaryItem *item = first->SummaryItems()->Add();
    item->SetColumnName("Grid1Betrag");
    item->SetSummaryType(cstSum);
    item->SetSummaryField("BETRAG");
    item->SetSummaryFormat("0.0");
    item->OnSummary = [](TuxDBTreeListColumn *, TDataSet *, double &) {};
    first->BeginSummaryText = "[";
    first->EndSummaryText = "]";

    TuxDBGridSummaryGroups copy;
    copy.Assign(groups);
    ASSERT_EQ(copy.Count(), 2);
    const TuxDBGridSummaryGroup *c = copy.Item(0);
    EXPECT_EQ(c->Name(), "Kosten");
    EXPECT_EQ(c->BeginSummaryText, "[");
    EXPECT_EQ(c->EndSummaryText, "]");
    ASSERT_EQ(c->SummaryItems()->Count(), 1);
    const TuxDBGridSummaryItem *ci = c->SummaryItems()->Item(0);
    EXPECT_EQ(ci->ColumnName(), "Grid1Betrag");
    EXPECT_EQ(ci->SummaryType(), cstSum);
    EXPECT_EQ(ci->SummaryField(), "BETRAG");
    EXPECT_EQ(ci->SummaryFormat(), "0.0");
    EXPECT_FALSE(ci->OnSummary) << "the event is not copied";
    EXPECT_EQ(copy.GetDefaultGroup(), copy.Item(1));

    groups.RenameColumn("GRID1BETRAG", "Grid1Summe");
    EXPECT_EQ(item->ColumnName(), "Grid1Summe");
}

class SummaryOnGrid : public GridTest
{
};
QV_GRID_TEST_ON_STANDARD(SummaryOnGrid);

TEST_P(SummaryOnGrid, FooterAndGroupRowTextsUseTheSummaryFields)
{
    db().execute(QStringList{"CREATE TABLE T (ID INTEGER NOT NULL, AM DATE, WERT FLOAT, PRIMARY KEY (ID))"});
    db().execute("INSERT INTO T (ID, AM, WERT) VALUES (1, '2001-05-03', 2.5)");
    TQuery q(&db());
    q.SQL << "SELECT * FROM T";
    q.Open();

    TuxDBTreeListColumn date, value;
    date.bindField(q.FieldByName("AM"));
    value.bindField(q.FieldByName("WERT"));
    TuxSummaryAccumulator latest(cstMax), average(cstAvg);
    latest.Add(q.FieldByName("AM")->Value());
    average.Add(q.FieldByName("WERT")->Value());

    date.SetSummaryFooterType(cstMax);
    EXPECT_EQ(ColumnSummaryFooterText(date, latest), "MAX=03.05.2001") << "empty footer field: the column's own";
    date.SummaryFooterField = "WERT";
    EXPECT_EQ(ColumnSummaryFooterText(date, latest), "MAX=" + FormatFloat("0.00", EncodeDate(2001, 5, 3)));
    value.SetSummaryFooterType(cstAvg);
    EXPECT_EQ(ColumnSummaryFooterText(value, average), "AVG=2,50");
    value.SetSummaryFooterType(cstNone);
    EXPECT_EQ(ColumnSummaryFooterText(value, average), "");

    // Group rows: the column's own summary, then the group's items without a column.
    TuxDBTreeListColumn group;
    group.bindField(q.FieldByName("ID"));
    group.SetSummaryType(cstCount);
    EXPECT_EQ(GroupRowSummaryText(group, 3, nullptr, {}, ", "), "(COUNT=3) ");
    group.SetSummaryType(cstMin);
    group.SummaryField = "AM";
    EXPECT_EQ(GroupRowSummaryText(group, EncodeDate(2001, 5, 3), nullptr, {}, ", "), "(MIN=03.05.2001) ");
    group.SetSummaryType(cstNone);
    TuxDBGridSummaryGroups groups;
    TuxDBGridSummaryGroup *g = groups.Add();
    g->BeginSummaryText = "[";
    g->EndSummaryText = "]";
    const struct
    {
        const char *column;
        TuxSummaryType kind;
        const char *field;
    } items[] = {{"", cstMax, "WERT"}, {"", cstNone, ""}, {"Grid1Wert", cstSum, "WERT"}, {"", cstMax, "AM"}};
    for (const auto &i : items) {
        TuxDBGridSummaryItem *item = g->SummaryItems()->Add();
        item->SetColumnName(i.column);
        item->SetSummaryType(i.kind);
        item->SetSummaryField(i.field);
    }
    EXPECT_EQ(GroupRowSummaryText(group, 0, g, {4.25, 0, 99, EncodeDate(2001, 5, 3)}, ", "),
              "[(MAX=4,25), (MAX=03.05.2001)]")
        << "no separator for the item without kind, the item with a column is the footer's";
    EXPECT_EQ(GroupRowSummaryText(group, 0, g, {}, ", "), "[]") << "a group node without item values";
    q.Close();

}

namespace {
class CountingGrid : public TuxDBGrid
{
public:
    int reloads = 0, layouts = 0;
    void ReloadData() override { ++reloads; TuxDBGrid::ReloadData(); }
    void AfterLayoutChanged() override { ++layouts; TuxDBGrid::AfterLayoutChanged(); }
};
} // namespace

TEST(SummaryGroups, ItemChangesLayOutAndGroupChangesReload)
{
    CountingGrid grid;
    TuxDBGridSummaryGroups groups(&grid);
    TuxDBGridSummaryGroup *g = groups.Add();
    EXPECT_EQ(grid.reloads, 1);
    int layouts = grid.layouts;
    TuxDBGridSummaryItem *item = g->SummaryItems()->Add();
    EXPECT_GT(grid.layouts, layouts);
    layouts = grid.layouts;
    item->SetSummaryType(cstCount);
    EXPECT_GT(grid.layouts, layouts);
    layouts = grid.layouts;
    item->SetSummaryType(cstCount);   // equal: nothing to do
    EXPECT_EQ(grid.layouts, layouts);
    groups.Loading = true;
    item->SetSummaryField("X");
    g->SummaryItems()->Add();
    groups.Clear();
    EXPECT_EQ(grid.layouts, layouts) << "nothing while the design is read";
    EXPECT_EQ(grid.reloads, 1);
    groups.Loading = false;
    TuxDBGridSummaryGroups other;
    other.Add()->SummaryItems()->Add();
    other.Add();
    groups.Assign(other);
    EXPECT_EQ(grid.reloads, 2) << "one reload for the whole assignment";
}
