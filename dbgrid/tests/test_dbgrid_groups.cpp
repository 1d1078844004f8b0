// Load-all node building with group levels: order of the groups, case, the
// refresh that keeps nodes and their expansion, inserting into a group,
// regrouping without the dataset (chosen, or while the nodes hold every
// record of the table as it is), and which columns may be grouped.
#include "gridtestutil.h"

#include "dbgrid/dbgridcolumns.h"
#include "platform/db/dataset.h"

namespace {

QString typOf(int id)
{
    static const char *const values[] = {"Rechnung", "Angebot", "Rechnung", "", "angebot"};
    return QString::fromLatin1(values[(id - 1) % 5]);
}

TuxDBGridNode *gnode(TuxTreeListNode *n) { return static_cast<TuxDBGridNode *>(n); }

} // namespace

class GridGroups : public GridTest
{
};
QV_GRID_TEST_ON_STANDARD(GridGroups);

TEST_P(GridGroups, GroupsAreOrderedByValueNullFirst)
{
    createDocs(db(), 5, typOf);
    struct Case
    {
        bool caseInsensitive, descending;
        QStringList groups;
    };
    const Case cases[] = {
        {false, false, {"Null (1)", "angebot (1)", "Angebot (1)", "Rechnung (2)"}},
        {true, false, {"Null (1)", "Angebot (2)", "Rechnung (2)"}},
        {false, true, {"Rechnung (2)", "Angebot (1)", "angebot (1)", "Null (1)"}},
    };
    openGrid();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.groups.join(", ").toStdString());
        typColumn()->SetGroupIndex(-1);
        grid().SetOptionsBehavior(c.caseInsensitive ? grid().OptionsBehavior().with(edgoCaseInsensitive)
                                                    : grid().OptionsBehavior().without(edgoCaseInsensitive));
        typColumn()->SetGroupIndex(0);
        if (c.descending)
            typColumn()->SetSorted(csDown);
        EXPECT_EQ(groupSummary(), c.groups);
        EXPECT_EQ(recordKeys().size(), 5);
    }
    // The records of a group stay in dataset order; a group row reads its column and value.
    typColumn()->SetGroupIndex(-1);
    typColumn()->SetGroupIndex(0);
    TuxTreeListNode *rechnung = grid().GetItem(3);
    ASSERT_EQ(rechnung->GetCount(), 2);
    EXPECT_EQ(keyOf(rechnung->GetItem(0)), 1);
    EXPECT_EQ(keyOf(rechnung->GetItem(1)), 3);
    EXPECT_EQ(keyOf(rechnung), 1) << "a group stands for its first record";
    EXPECT_EQ(grid().GetNodeString(rechnung, 2), "Typ : Rechnung ");
    EXPECT_FALSE(typColumn()->Visible()) << "a grouped column leaves the header";
    typColumn()->SetGroupIndex(-1);
    EXPECT_TRUE(typColumn()->Visible());
    EXPECT_TRUE(grid().IsBufferMode());
}

TEST_P(GridGroups, RefreshKeepsNodesExpansionAndTheTopRow)
{
    createDocs(db(), 5, typOf);
    openGrid();
    grid().SetOptionsBehavior(grid().OptionsBehavior().with(edgoCaseInsensitive));
    typColumn()->SetGroupIndex(0);
    TuxTreeListNode *angebot = grid().GetItem(1);
    TuxTreeListNode *rechnung = grid().GetItem(2);
    TuxTreeListNode *record3 = rechnung->GetItem(1);
    angebot->Expand(false);
    auto second = secondConnection();
    second->Open();
    second->execute("INSERT INTO DOCS (ID, TYP, NAME) VALUES (6, 'Rechnung', 'Neu')");
    second->execute("UPDATE DOCS SET TYP = 'Angebot' WHERE ID = 1");
    query().Refresh();
    EXPECT_EQ(groupSummary(), (QStringList{"Null (1)", "Angebot (3)", "Rechnung (2)"}));
    EXPECT_EQ(grid().GetItem(1), angebot) << "the group node stays";
    EXPECT_TRUE(angebot->Expanded());
    EXPECT_FALSE(rechnung->Expanded());
    EXPECT_EQ(grid().GetItem(2), rechnung);
    EXPECT_EQ(rechnung->GetItem(0), record3) << "a record under the same group keeps its node";
    second->execute("DELETE FROM DOCS WHERE ID = 4");
    query().Refresh();
    EXPECT_EQ(groupSummary(), (QStringList{"Angebot (3)", "Rechnung (2)"})) << "an emptied group goes";

    // Rows: Angebot, 1, 2, 5, Rechnung, 3, 6, 7, 8; record 3 is the top row
    // of four, the current record 6 below it.
    second->execute("INSERT INTO DOCS (ID, TYP, NAME) VALUES (7, 'Rechnung', 'Neu')");
    second->execute("INSERT INTO DOCS (ID, TYP, NAME) VALUES (8, 'Rechnung', 'Neu')");
    query().Refresh();
    rechnung->Expand(false);
    setRowsArea(4);
    ASSERT_TRUE(query().Locate("ID", Variant(6)));
    ASSERT_EQ(keyOf(rechnung->GetItem(0)), 3);
    grid().SetTopIndex(grid().GetAbsoluteIndex(rechnung->GetItem(0)));
    ASSERT_EQ(grid().TopVisibleNode(), rechnung->GetItem(0));
    ASSERT_EQ(grid().GetTopIndex(), 5);
    // Its record moves to Angebot, where a new node comes last: Angebot, 1,
    // 2, 5, 3, Rechnung, 6, 7, 8. That node is the top row again.
    second->execute("UPDATE DOCS SET TYP = 'Angebot' WHERE ID = 3");
    query().Refresh();
    ASSERT_EQ(groupSummary(), (QStringList{"Angebot (4)", "Rechnung (3)"}));
    EXPECT_EQ(keyOf(grid().TopVisibleNode()), 3);
    EXPECT_EQ(grid().TopVisibleNode()->Parent(), angebot);
    EXPECT_EQ(grid().GetTopIndex(), 4);
}

TEST_P(GridGroups, ARecordInsertedInAGroupTakesItsValue)
{
    createDocs(db(), 5, typOf);
    openGrid();
    typColumn()->SetGroupIndex(0);
    ASSERT_EQ(gnode(grid().GetItem(2))->GroupValue(), Variant("Angebot"));
    ASSERT_TRUE(query().Locate("ID", Variant(2)));
    ASSERT_EQ(keyOf(grid().FocusedNode()), 2);
    query().Insert();
    EXPECT_EQ(query().FieldByName("TYP")->AsString(), "Angebot");
    EXPECT_EQ(grid().FocusedNode()->Parent(), grid().GetItem(2));
    EXPECT_EQ(grid().PendingNode(), grid().FocusedNode());
    query().FieldByName("ID")->setAsInteger(10);
    query().Post();
    EXPECT_EQ(groupSummary(), (QStringList{"Null (1)", "angebot (1)", "Angebot (2)", "Rechnung (2)"}));
    EXPECT_EQ(keyOf(grid().FocusedNode()), 10);
    EXPECT_EQ(grid().PendingNode(), nullptr);
}

TEST_P(GridGroups, SmartReloadRegroupsWithoutTheDataset)
{
    createDocs(db(), 5, typOf);
    openGrid(15, [](TuxDBGrid &g) { g.SetOptions(g.Options().with(egoLoadAllRecords).with(egoSmartReload)); });
    ASSERT_TRUE(query().Locate("ID", Variant(3)));
    int scrolls = 0;
    query().AfterScroll = [&](TDataSet &) { ++scrolls; };
    typColumn()->SetGroupIndex(0);
    EXPECT_EQ(groupSummary(), (QStringList{"Null (1)", "angebot (1)", "Angebot (1)", "Rechnung (2)"}));
    typColumn()->SetGroupIndex(-1);
    EXPECT_EQ(rootKeys().size(), 5) << "the record nodes are roots again";
    EXPECT_EQ(scrolls, 0) << "the dataset was not walked";
    EXPECT_EQ(currentId(), 3);
}

TEST_P(GridGroups, NodesOfEveryRecordRegroupWithoutTheDatasetUntilTheTableChanges)
{
    createDocs(db(), 5, typOf);
    openGrid(15, [](TuxDBGrid &g) { g.SetOptions(g.Options().with(egoLoadAllRecords)); });
    ASSERT_TRUE(query().Locate("ID", Variant(3)));
    int scrolls = 0;
    query().AfterScroll = [&](TDataSet &) { ++scrolls; };
    typColumn()->SetGroupIndex(0);
    EXPECT_EQ(groupSummary(), (QStringList{"Null (1)", "angebot (1)", "Angebot (1)", "Rechnung (2)"}));
    typColumn()->SetGroupIndex(-1);
    EXPECT_EQ(rootKeys().size(), 5);
    typColumn()->SetGroupIndex(0);
    EXPECT_EQ(scrolls, 0) << "the dataset was not walked";
    EXPECT_EQ(currentId(), 3);

    // Another program's change, or one of this program's on another
    // connection: the records are read again.
    auto second = secondConnection();
    second->Open();
    second->execute("UPDATE DOCS SET TYP = 'Angebot' WHERE ID = 1");
    typColumn()->SetGroupIndex(-1);
    EXPECT_GT(scrolls, 0) << "the dataset was walked";
    typColumn()->SetGroupIndex(0);
    EXPECT_EQ(currentId(), 3);
    // Once read again, the nodes regroup alone again.
    scrolls = 0;
    typColumn()->SetGroupIndex(-1);
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(rootKeys().size(), 5);
}

TEST_P(GridGroups, WhichColumnsMayBeGrouped)
{
    createDocs(db(), 5, typOf);
    openGrid();
    auto *note = grid().CreateColumn<TuxDBGridColumn>();
    note->SetFieldName("NOTE");
    auto *typ2 = grid().CreateColumn<TuxDBGridColumn>();
    typ2->SetFieldName("TYP");
    EXPECT_FALSE(grid().CanGroupColumn(note)) << "a blob column";
    EXPECT_TRUE(grid().AddGroupColumn(5, typColumn())) << "an index beyond the end appends";
    EXPECT_EQ(typColumn()->GroupIndex(), 0);
    EXPECT_FALSE(grid().CanGroupColumn(typ2)) << "a second column on a grouped field";
    EXPECT_FALSE(grid().CanGroupColumn(typColumn())) << "already grouped";
    int asked = 0;
    grid().OnAddGroupColumn = [&](TCustomuxDBGrid &, TuxDBTreeListColumn *, bool &allow) {
        ++asked;
        allow = false;
    };
    EXPECT_FALSE(grid().AddGroupColumn(1, grid().DBColumn(2)));
    EXPECT_EQ(asked, 1);
    grid().OnAddGroupColumn = nullptr;
    typColumn()->SetGroupIndex(-5);
    EXPECT_EQ(typColumn()->GroupIndex(), 0) << "below -1 is ignored";
    // The only visible column cannot be grouped.
    typColumn()->SetGroupIndex(-1);
    for (int i = 0; i < grid().GetColumnCount(); ++i)
        grid().GetColumn(i)->SetVisible(i == 1);
    EXPECT_FALSE(grid().CanGroupColumn(typColumn()));
    grid().GetColumn(2)->SetVisible(true);
    EXPECT_TRUE(grid().CanGroupColumn(typColumn()));
    grid().SetDefaultFields(true);
    EXPECT_FALSE(grid().CanGroupColumn(grid().DBColumn(1)));
}

TEST_P(GridGroups, AGroupedColumnWhoseFieldGoesIsUngrouped)
{
    createDocs(db(), 5, typOf);
    openGrid();
    typColumn()->SetGroupIndex(0);
    ASSERT_TRUE(grid().IsLoadAllMode());
    typColumn()->SetFieldName("FEHLT");
    EXPECT_EQ(typColumn()->GroupIndex(), -1);
    EXPECT_TRUE(grid().IsBufferMode());
    typColumn()->SetFieldName("TYP");
    typColumn()->SetGroupIndex(0);
    query().Close();
    query().SQL.clear();
    query().SQL << "SELECT ID, NAME FROM DOCS ORDER BY ID";
    query().Open();
    EXPECT_EQ(grid().GetGroupColumnCount(), 0) << "the field is not in the new dataset";
    EXPECT_EQ(grid().GetCount(), 5);
}

TEST_P(GridGroups, TheFocusFollowsTheDatasetIntoGroups)
{
    createDocs(db(), 5, typOf);   // Null: 4; Angebot: 2; Rechnung: 1, 3; angebot: 5
    for (bool seekDetail : {false, true}) {
        SCOPED_TRACE(seekDetail ? "egoSeekDetail" : "plain");
        openGrid(15, [&](TuxDBGrid &g) {
            if (seekDetail)
                g.SetOptions(g.Options().with(egoSeekDetail));
        });
        typColumn()->SetGroupIndex(0);
        TuxTreeListNode *rechnung = grid().GetItem(3);
        ASSERT_EQ(gnode(rechnung)->GroupValue(), Variant("Rechnung"));
        ASSERT_TRUE(query().Locate("ID", Variant(1)));
        if (seekDetail) {
            EXPECT_EQ(grid().FocusedNode(), rechnung->GetItem(0)) << "the group's first record";
            EXPECT_TRUE(rechnung->Expanded());
        } else {
            EXPECT_EQ(grid().FocusedNode(), rechnung) << "the collapsed group row stands for its first record";
            EXPECT_FALSE(rechnung->Expanded());
        }
        ASSERT_TRUE(query().Locate("ID", Variant(3)));
        EXPECT_EQ(grid().FocusedNode(), rechnung->GetItem(1));
        EXPECT_TRUE(rechnung->Expanded()) << "a record inside is made visible";
        // Focusing the group row positions the dataset on its first record.
        grid().SetFocusedNodeColumn(grid().GetItem(2), 0, true);
        EXPECT_EQ(currentId(), 2);
    }
}

TEST_P(GridGroups, CollapsedReloadGoesToTheGroupsFirstRecord)
{
    createDocs(db(), 5, typOf);
    openGrid(15, [](TuxDBGrid &g) { g.SetOptions(g.Options().with(egoLoadAllRecords)); });
    grid().SetOptionsBehavior(grid().OptionsBehavior().with(edgoCollapsedReload));
    ASSERT_TRUE(query().Locate("ID", Variant(3)));
    typColumn()->SetGroupIndex(0);
    EXPECT_EQ(currentId(), 1) << "the collapsed group of the current record shows its first record";
    EXPECT_EQ(grid().FocusedNode(), grid().GetItem(3));
}

TEST_P(GridGroups, CopiedColumnsAndFormTextsCarryTheGrouping)
{
    createDocs(db(), 5, typOf);
    openGrid();
    auto *mask = grid().CreateColumn<TuxDBGridMaskColumn>();
    mask->SetFieldName("NAME");
    mask->SetEditMask("LLL0;1;_");
    auto *check = grid().CreateColumn<TuxDBGridCheckColumn>();
    check->SetFieldName("ID");
    check->SetSummaryFooterType(cstCount);
    check->SetDisplayChecked("ja");
    typColumn()->SetSummaryType(cstCount);
    typColumn()->SetSortBySummary(true);
    typColumn()->SummaryGroupName = "Kosten";
    typColumn()->SetGroupIndex(0);
    mask->SetGroupIndex(1);
    ASSERT_EQ(grid().GetGroupColumnCount(), 2);
    const auto shape = [](TCustomuxDBGrid &g) {
        QStringList out;
        for (int i = 0; i < g.GetColumnCount(); ++i) {
            TuxDBTreeListColumn *c = g.DBColumn(i);
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(c->Name(), QString::fromLatin1(typeid(*c).name()), c->FieldName())
                       .arg(c->GroupIndex())
                       .arg(c->SummaryGroupName);
        }
        for (int i = 0; i < g.GetGroupColumnCount(); ++i)
            out << "level " + g.GetGroupColumn(i)->Name();
        return out;
    };
    const QStringList expected = shape(grid());

    TuxDBGrid copy;
    copy.SetKeyField("ID");
    copy.SetDataSource(&source());
    copy.AssignColumns(grid());
    EXPECT_EQ(shape(copy), expected);
    ASSERT_EQ(copy.GetGroupColumnCount(), 2);
    EXPECT_EQ(copy.GetCount(), 4) << "Null, angebot, Angebot, Rechnung";
    EXPECT_EQ(static_cast<TuxDBGridMaskColumn *>(copy.ColumnByName(mask->Name()))->EditMask(), "LLL0;1;_");
    EXPECT_EQ(static_cast<TuxDBGridCheckColumn *>(copy.ColumnByName(check->Name()))->DisplayChecked(), "ja");
    // Copying again replaces the grouping; a plain tree list has none to give.
    copy.AssignColumns(grid());
    EXPECT_EQ(shape(copy), expected);
    TCustomuxTreeListControl plain;
    plain.AssignColumns(grid());
    copy.AssignColumns(plain);
    EXPECT_EQ(copy.GetGroupColumnCount(), 0);

    // Through a form text: the classes, the data-aware settings and the grouping.
    const QString text = grid().WriteFormText();
    EXPECT_TRUE(text.contains("object " + mask->Name() + ": TuxDBGridMaskColumn")) << text.toStdString();
    EXPECT_TRUE(text.contains("EditMask = 'LLL0;1;_'")) << text.toStdString();
    EXPECT_TRUE(text.contains("SummaryFooterType = cstCount")) << text.toStdString();
    TuxDBGrid read;
    read.SetKeyField("ID");
    read.SetDataSource(&source());
    read.ReadFormText(text);
    EXPECT_EQ(shape(read), expected);
    TuxDBTreeListColumn *typ = read.DBColumn(typColumn()->GetIndex());
    EXPECT_EQ(typ->SummaryType(), cstCount);
    EXPECT_TRUE(typ->SortBySummary());
    EXPECT_EQ(read.DBColumn(check->GetIndex())->SummaryFooterType(), cstCount);
    EXPECT_EQ(read.GetCount(), 4);
    EXPECT_EQ(read.WriteFormText().toStdString(), text.toStdString());
}

TEST_P(GridGroups, GroupingSortsTheGroupsNotTheRecordsBefore)
{
    // Grouping by a column sorts by it: the groups once they are built,
    // never the records as they stood before (in vain, as they are placed
    // into the groups anew).
    createDocs(db(), 40, typOf);
    openGrid();
    grid().SetOptions(grid().Options().with(egoLoadAllRecords));
    ASSERT_EQ(rootKeys().size(), 40);
    int recordCompares = 0;
    grid().OnCompare = [&](TCustomuxTreeList &, TuxTreeListNode *a, TuxTreeListNode *b, int &result) {
        if (!a->HasChildren() || !b->HasChildren()) {
            ++recordCompares;
            return;
        }
        result = Variant::compare(gnode(a)->GroupValue(), gnode(b)->GroupValue());
    };
    ASSERT_TRUE(grid().AddGroupColumn(0, typColumn()));
    EXPECT_EQ(recordCompares, 0);
    EXPECT_EQ(groupSummary(), (QStringList{"Null (8)", "Angebot (8)", "Rechnung (16)", "angebot (8)"}))
        << "ordered by the comparer given";
    EXPECT_EQ(recordKeys().size(), 40);
}
