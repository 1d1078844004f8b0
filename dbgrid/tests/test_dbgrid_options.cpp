// Option sets that follow each other, sorting, the grid's keys and its
// values in a saved layout.
#include "gridtestutil.h"

#include "platform/db/dataset.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/registry.h"

#include <QTemporaryDir>

class GridOptions : public GridTest
{
};
QV_GRID_TEST_ON_STANDARD(GridOptions);

TEST_P(GridOptions, LegacyAndGroupedSetsFollowEachOther)
{
    createDocs(db(), 5);
    openGrid();
    int reloads = 0;
    grid().OnReloadGroupList = [&](TCustomuxDBGrid &) { ++reloads; };
    grid().SetPartialLoad(true);
    grid().SetOptions(grid().Options().with(egoLoadAllRecords));
    EXPECT_TRUE(grid().OptionsDB().contains(edgoLoadAllRecords));
    EXPECT_FALSE(grid().OptionsDB().contains(edgoPartialLoad)) << "loading all wins";
    EXPECT_TRUE(grid().IsLoadAllMode());
    EXPECT_EQ(rootKeys(), (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_GE(reloads, 1);

    grid().SetOptionsDB(grid().OptionsDB().with(edgoLoadAllRecords).with(edgoPartialLoad));
    EXPECT_FALSE(grid().OptionsDB().contains(edgoPartialLoad));

    grid().SetOptionsView(grid().OptionsView().with(edgoInvertSelect).with(edgoRowSelect));
    EXPECT_TRUE(grid().OptionsView().contains(edgoInvertSelect));
    EXPECT_FALSE(grid().OptionsView().contains(edgoRowSelect));
    EXPECT_FALSE(grid().Options().contains(egoRowSelect));
    EXPECT_TRUE(grid().OptionsEx().contains(egoInvertSelect));

    struct Case
    {
        TuxDBGridOption legacy;
        bool on;
    };
    for (const Case &c : {Case{egoEditing, false}, Case{egoEditing, true}}) {
        grid().SetOptions(c.on ? grid().Options().with(c.legacy) : grid().Options().without(c.legacy));
        EXPECT_EQ(grid().OptionsBehavior().contains(edgoEditing), c.on);
        EXPECT_EQ(grid().GetOptions().contains(aoEditing), c.on);
    }
    grid().SetOptionsBehavior(grid().OptionsBehavior().with(edgoCaseInsensitive).with(edgoMultiSelect));
    EXPECT_TRUE(grid().Options().contains(egoCaseInsensitive));
    EXPECT_TRUE(grid().IsCaseInsensitive());
    EXPECT_TRUE(grid().IsMultiSelect());
    grid().SetOptionsView(grid().OptionsView().with(edgoIndicator));
    EXPECT_TRUE(grid().ShowIndicator());
}

TEST_P(GridOptions, SortingOnlyWhatIsHeldAsNodes)
{
    createDocs(db(), 6);
    openGrid();
    auto *name = grid().DBColumn(2);
    grid().DoColumnClick(2);
    EXPECT_EQ(name->Sorted(), csNone) << "a header click in buffer mode does not sort";
    grid().SetOptions(grid().Options().with(egoLoadAllRecords));
    grid().DoColumnClick(0);
    EXPECT_EQ(grid().DBColumn(0)->Sorted(), csUp);
    grid().DoColumnClick(0);
    EXPECT_EQ(grid().DBColumn(0)->Sorted(), csDown);
    EXPECT_EQ(rootKeys(), (QList<int>{6, 5, 4, 3, 2, 1}));
    bool allow = false;
    grid().OnColumnSorting = [&](TCustomuxTreeListControl &, TuxTreeListColumn *, bool &a) { a = allow; };
    grid().DoColumnClick(0);
    EXPECT_EQ(grid().DBColumn(0)->Sorted(), csDown) << "the veto keeps the order";
    grid().OnColumnSorting = nullptr;
    // Grouped: the group level is ordered by the group column, the records keep theirs.
    typColumn()->SetGroupIndex(0);
    EXPECT_EQ(groupSummary(), (QStringList{"T0 (2)", "T1 (2)", "T2 (2)"}));
    EXPECT_EQ(keyOf(grid().GetItem(0)->GetItem(0)), 6) << "records sorted by ID descending";
    typColumn()->SetSorted(csDown);
    EXPECT_EQ(groupSummary(), (QStringList{"T2 (2)", "T1 (2)", "T0 (2)"}));
    EXPECT_EQ(keyOf(grid().GetItem(0)->GetItem(0)), 5);
    // Back in a grid mode the sort marks go.
    grid().SetOptions(grid().Options().without(egoLoadAllRecords));
    typColumn()->SetGroupIndex(-1);
    EXPECT_TRUE(grid().IsBufferMode());
    EXPECT_EQ(grid().DBColumn(0)->Sorted(), csNone);
}

TEST_P(GridOptions, HeaderClickSortsAndGroupsAsTheDatabasesGermanCollation)
{
    // IDs 1-5 and 6-10 carry the same five names; the grid must order them as
    // ORDER BY ... COLLATE GERMAN does, with either case option.
    static const char *const names[] = {"aktennotiz", "Brief", "\u00c4rger", "zettel", "Zahl"};
    createDocs(db(), 10, [](int id) { return QString::fromUtf8(names[(id - 1) % 5]); });
    const auto idsOf = [](const QVariantList &values) {
        QList<int> ids;
        for (const QVariant &v : values)
            ids << v.toInt();
        return ids;
    };
    const QList<int> up = idsOf(column("SELECT ID FROM DOCS ORDER BY TYP COLLATE GERMAN, ID"));
    const QList<int> down = idsOf(column("SELECT ID FROM DOCS ORDER BY TYP COLLATE GERMAN DESC, ID"));
    ASSERT_EQ(up, (QList<int>{1, 6, 3, 8, 2, 7, 5, 10, 4, 9}));
    for (bool caseInsensitive : {false, true}) {
        SCOPED_TRACE(caseInsensitive ? "case-insensitive" : "case-sensitive");
        openGrid(15, [&](TuxDBGrid &g) {
            g.SetOptions(g.Options().with(egoLoadAllRecords));
            if (caseInsensitive)
                g.SetOptionsBehavior(g.OptionsBehavior().with(edgoCaseInsensitive));
        });
        grid().DoColumnClick(1);
        ASSERT_EQ(typColumn()->Sorted(), csUp);
        EXPECT_EQ(rootKeys(), up);
        grid().DoColumnClick(1);
        ASSERT_EQ(typColumn()->Sorted(), csDown);
        EXPECT_EQ(rootKeys(), down);
        // Grouped, one group per name in the same order, also after the
        // records are placed into the groups anew.
        typColumn()->SetSorted(csUp);
        typColumn()->SetGroupIndex(0);
        const QStringList groups{"aktennotiz (2)", "\u00c4rger (2)", "Brief (2)", "Zahl (2)", "zettel (2)"};
        EXPECT_EQ(groupSummary(), groups);
        grid().RefreshNodes();
        EXPECT_EQ(groupSummary(), groups);
        typColumn()->SetSorted(csDown);
        EXPECT_EQ(groupSummary(), (QStringList{"zettel (2)", "Zahl (2)", "Brief (2)", "\u00c4rger (2)", "aktennotiz (2)"}));
        grid().RefreshNodes();
        EXPECT_EQ(groupSummary().size(), 5);
        closeGrid();
    }
}

TEST_P(GridOptions, KeysAtTheEndsAndOnGroupRows)
{
    createDocs(db(), 20);
    openGrid(10, [](TuxDBGrid &g) { g.SetOptions(g.Options().with(egoCanAppend)); });
    int keyDowns = 0;
    grid().OnKeyDown = [&](TCustomuxDBGrid &, Word &, TShiftState) { ++keyDowns; };
    auto press = [&](Word key, TShiftState shift = TShiftState()) { grid().KeyDown(key, shift); };
    press(VK_END, TShiftState(ssCtrl));
    EXPECT_EQ(currentId(), 20);
    EXPECT_EQ(keyDowns, 1) << "OnKeyDown fires once per key";
    press(VK_DOWN);
    EXPECT_EQ(query().State(), dsInsert) << "Down on the last record appends";
    press(VK_UP);
    EXPECT_EQ(query().State(), dsBrowse) << "Up on the untouched record cancels it";
    EXPECT_EQ(currentId(), 20);
    press(VK_HOME, TShiftState(ssCtrl));
    EXPECT_EQ(currentId(), 1);
    press(VK_NEXT);
    EXPECT_EQ(currentId(), 11);
    press(VK_DOWN);
    EXPECT_EQ(currentId(), 12);
    ASSERT_TRUE(query().Locate("ID", Variant(5)));
    query().Insert();
    press(VK_DOWN);
    EXPECT_EQ(query().State(), dsBrowse) << "Down on an untouched record in the middle cancels it";
    // Group rows: Ctrl+Delete does nothing, Left and Right fold.
    typColumn()->SetGroupIndex(0);
    TuxTreeListNode *group = grid().GetItem(0);
    grid().SetFocusedNodeColumn(group, 0, true);
    ASSERT_EQ(grid().FocusedNode(), group);
    press(VK_DELETE, TShiftState(ssCtrl));
    EXPECT_EQ(column("SELECT COUNT(*) FROM DOCS").value(0).toInt(), 20);
    press(VK_RIGHT);
    EXPECT_TRUE(group->Expanded());
    press(VK_LEFT);
    EXPECT_FALSE(group->Expanded());
    // Keys on an empty table do nothing.
    db().execute("DELETE FROM DOCS");
    query().Refresh();
    for (Word key : {VK_DOWN, VK_UP, VK_END, VK_HOME, VK_DELETE, VK_NEXT, VK_LEFT})
        press(key, key == VK_DELETE ? TShiftState(ssCtrl) : TShiftState());
    EXPECT_EQ(grid().GetCount(), 0);
}

TEST_P(GridOptions, LayoutRestoresGroupingAndShowFlagsWithOneRebuild)
{
    QTemporaryDir dir;
    SetRegistryFolder(dir.path());
    createDocs(db(), 9);
    openGrid();
    auto *name = grid().DBColumn(2);
    typColumn()->SetGroupIndex(0);
    name->SetGroupIndex(1);
    grid().SetShowGroupPanel(true);
    grid().SetShowNewItemRow(true);
    grid().SetShowRowFooter(true);
    grid().SetShowSummaryFooter(true);
    const QString key = QStringLiteral("Software\\Quarvo\\Test\\Grid1");
    const QString iniName = dir.path() + "/layout.ini";
    grid().SaveToRegistry(key);
    grid().IniSectionName = "Liste";
    grid().SaveToIniFile(iniName);
    for (bool fromIni : {false, true}) {
        SCOPED_TRACE(fromIni ? "ini file" : "registry");
        typColumn()->SetGroupIndex(-1);
        name->SetGroupIndex(-1);
        grid().SetShowGroupPanel(false);
        grid().SetShowNewItemRow(false);
        grid().SetShowRowFooter(false);
        grid().SetShowSummaryFooter(false);
        int reloads = 0;
        grid().OnReloadGroupList = [&](TCustomuxDBGrid &) { ++reloads; };
        fromIni ? grid().LoadFromIniFile(iniName) : grid().LoadFromRegistry(key);
        EXPECT_EQ(reloads, 1);
        EXPECT_EQ(grid().GetGroupColumn(0), typColumn());
        EXPECT_EQ(grid().GetGroupColumn(1), name);
        EXPECT_TRUE(grid().ShowGroupPanel());
        EXPECT_TRUE(grid().ShowNewItemRow());
        EXPECT_TRUE(grid().ShowRowFooter());
        EXPECT_TRUE(grid().ShowSummaryFooter());
        EXPECT_TRUE(grid().IsLoadAllMode());
        grid().OnReloadGroupList = nullptr;
    }
    // Unknown columns and impossible levels.
    {
        TMemIniFile ini(iniName);
        ini.WriteInteger("Liste\\Grid1Column9", "GroupIndex", 0);
        ini.WriteInteger("Liste\\Grid1Column1", "GroupIndex", 99);
        ini.WriteInteger("Liste\\Grid1Column2", "GroupIndex", -7);
        ini.WriteInteger("Liste\\Grid1Column3", "GroupIndex", -1);
        ini.UpdateFile();
    }
    grid().LoadFromIniFile(iniName);
    EXPECT_EQ(grid().GetGroupColumnCount(), 1);
    EXPECT_EQ(grid().GetGroupColumn(0), grid().DBColumn(0)) << "a level beyond the last appends";
    EXPECT_EQ(recordKeys().size(), 9);
    SetRegistryFolder(QString());
}

TEST_P(GridOptions, InsertKeyAndRowSelectArrows)
{
    createDocs(db(), 6);
    openGrid(15, [](TuxDBGrid &g) { g.SetOptions(g.Options().with(egoLoadAllRecords)); });
    grid().show();
    ASSERT_TRUE(query().Locate("ID", Variant(3)));
    Word key = VK_INSERT;
    grid().KeyDown(key, TShiftState());
    EXPECT_EQ(query().State(), dsInsert);
    EXPECT_EQ(grid().GetCount(), 7) << "the new record has its node";
    EXPECT_EQ(grid().FocusedNode(), grid().PendingNode());
    grid().EndEditingSafely();
    query().Cancel();
    EXPECT_EQ(grid().GetCount(), 6);
    // With row select the arrows scroll sideways instead of moving a focused cell.
    grid().SetOptions(grid().Options().with(egoRowSelect));
    grid().resize(120, grid().height());
    grid().LayoutChanged();
    const int before = grid().LeftCoord();
    key = VK_RIGHT;
    grid().KeyDown(key, TShiftState());
    EXPECT_EQ(key, 0);
    EXPECT_GT(grid().LeftCoord(), before);
}

TEST_P(GridOptions, ChangingTheDataSource)
{
    createDocs(db(), 4);
    openGrid();
    EXPECT_EQ(grid().GetNodeString(grid().GetItem(0), 0), "1");
    grid().SetDataSource(nullptr);
    EXPECT_FALSE(grid().IsLinkActive());
    EXPECT_EQ(grid().GetCount(), 1) << "buffer mode keeps one empty row";
    EXPECT_EQ(grid().GetNodeString(grid().GetItem(0), 0), "");
    grid().SetDataSource(&source());
    EXPECT_EQ(grid().GetCount(), 4);
    // The dataset asks a field's control to take the focus: the grid focuses its column.
    query().FieldByName("NAME")->FocusControl();
    EXPECT_EQ(grid().GetFocusedField(), query().FieldByName("NAME"));
}
