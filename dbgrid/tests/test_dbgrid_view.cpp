// What the user sees and types: the rows as painted, editing a cell, the
// auto search in the dataset, leaving a new empty record, the refresh of a
// changed record in place, and range selection in the partial window.
#include "gridtestutil.h"

#include "platform/db/dataset.h"
#include "platform/dialogs/dialogtesting.h"

#include <QApplication>

namespace {

TuxTreeListNode *viewNodeOfKey(TCustomuxDBGrid &grid, int key)
{
    for (int i = 0; i < grid.GetAbsoluteCount(); ++i)
        if (keyOf(grid.GetAbsoluteNode(i)) == key)
            return grid.GetAbsoluteNode(i);
    return nullptr;
}

QString viewTypOf(int id) { return id % 3 == 0 ? QStringLiteral("Angebot") : QStringLiteral("Rechnung"); }

} // namespace

class GridView : public GridTest
{
};
QV_GRID_TEST_ON_STANDARD(GridView);

TEST_P(GridView, RowsAsPainted)
{
    createDocs(db(), 40, viewTypOf);
    openGrid(8, [](TuxDBGrid &g) {
        g.SetOptionsView(g.OptionsView().with(edgoIndicator));
        g.SetOptions(g.Options().with(egoMultiSelect));
    });
    grid().resize(320, grid().height());
    query().MoveBy(10);
    Word key = VK_NEXT;
    grid().KeyDown(key, TShiftState(ssShift));
    ASSERT_EQ(selectedIds(), (QList<int>{11, 12, 13, 14, 15, 16, 17, 18}));
    ASSERT_TRUE(grid().GetItem(0)->GetSelected());
    expectLooksLike(grid().grab().toImage(), "buffer_rows_selected");
    typColumn()->SetGroupIndex(0);
    grid().GetItem(0)->Expand(false);
    expectLooksLike(grid().grab().toImage(), "grouped_rows");
}

TEST_P(GridView, EditingACellWritesTheField)
{
    createDocs(db(), 5);
    ErrorRecorder errors;
    DialogAnswerer dialogs;
    openGrid(15, [](TuxDBGrid &g) { g.SetOptions(g.Options().with(egoLoadAllRecords)); });
    grid().show();
    grid().SetFocusedNodeColumn(viewNodeOfKey(grid(), 3), 2, true);
    ASSERT_EQ(currentId(), 3);
    ASSERT_TRUE(grid().ShowEditor());
    grid().SetEditorText("Neuer Name");
    ASSERT_TRUE(grid().CanEditModify()) << "the dataset goes into edit state";
    grid().EndEditing();
    EXPECT_EQ(query().State(), dsEdit);
    EXPECT_EQ(query().FieldByName("NAME")->AsString(), "Neuer Name");
    query().Post();
    EXPECT_EQ(column("SELECT NAME FROM DOCS WHERE ID = 3").value(0).toString().trimmed(), "Neuer Name");
    EXPECT_EQ(grid().GetNodeString(viewNodeOfKey(grid(), 3), 2), "Neuer Name");
    // The key column of a grid without a key field cannot be edited.
    grid().SetKeyField("FEHLT");
    EXPECT_FALSE(grid().CanEditModify());
    EXPECT_EQ(errors.messages().size(), 1) << "the missing key field is reported";
    EXPECT_EQ(dialogs.requests().size(), 0);
}

TEST_P(GridView, AutoSearchLocatesBesideTheCurrentRecord)
{
    createDocs(db(), 50);
    openGrid();
    TuxTreeListNode *node = nullptr;
    struct Case
    {
        QString text;
        int direction, expected;   // expected 0: not found, the record stays
    };
    const Case cases[] = {
        {"dok4", 0, 4},     // from record 1: the current one does not match
        {"dok4", 0, 4},     // the current one matches
        {"dok4", 2, 40},    // the next one
        {"dok4", 2, 41},
        {"dok4", 1, 40},    // back
        {"DOK49", 2, 49},
        {"dok4", 2, 4},     // wraps at the end
        {"xyz", 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " " + std::to_string(c.direction));
        const int before = currentId();
        const bool found = grid().FindNodeByText(2, c.text, node, c.direction);
        EXPECT_EQ(found, c.expected != 0);
        EXPECT_EQ(currentId(), c.expected ? c.expected : before);
        if (found) {
            EXPECT_EQ(node, grid().FocusedNode());
        }
    }
}

TEST_P(GridView, LeavingAnUntouchedNewRecordCancelsIt)
{
    createDocs(db(), 5);
    openGrid(15, [](TuxDBGrid &g) { g.SetOptions(g.Options().with(egoLoadAllRecords)); });
    query().Append();
    EXPECT_EQ(grid().GetCount(), 6) << "the new record has its node";
    grid().Exit();
    EXPECT_EQ(query().State(), dsBrowse);
    EXPECT_EQ(grid().GetCount(), 5);
    grid().SetOptions(grid().Options().without(egoCancelOnExit));
    query().Append();
    query().FieldByName("ID")->setAsInteger(77);
    grid().Exit();
    EXPECT_EQ(query().State(), dsInsert) << "a typed record stays for the user";
    query().Cancel();
}

TEST_P(GridView, SmartRefreshMovesTheChangedRecordToItsGroup)
{
    createDocs(db(), 9, viewTypOf);
    openGrid(15, [](TuxDBGrid &g) { g.SetOptions(g.Options().with(egoSmartRefresh)); });
    typColumn()->SetGroupIndex(0);
    ASSERT_EQ(groupSummary(), (QStringList{"Angebot (3)", "Rechnung (6)"}));
    TuxTreeListNode *rechnung = grid().GetItem(1);
    rechnung->Expand(false);
    TuxTreeListNode *record4 = viewNodeOfKey(grid(), 4);
    ASSERT_NE(record4, nullptr);
    grid().SetFocusedNodeColumn(record4, 0, true);
    ASSERT_EQ(currentId(), 4);
    query().Edit();
    query().FieldByName("TYP")->setAsString("Angebot");
    query().Post();
    EXPECT_EQ(groupSummary(), (QStringList{"Angebot (4)", "Rechnung (5)"}));
    EXPECT_EQ(record4->Parent(), grid().GetItem(0)) << "the same node moved to its new group";
    EXPECT_TRUE(rechnung->Expanded()) << "nothing was rebuilt";
    EXPECT_EQ(currentId(), 4);
}

TEST_P(GridView, RangeSelectionInThePartialWindow)
{
    createDocs(db(), 300);
    openGrid(15, [](TuxDBGrid &g) {
        g.SetOptions(g.Options().with(egoMultiSelect));
        g.SetPartialLoad(true);
    });
    ASSERT_TRUE(query().Locate("ID", Variant(100)));
    grid().SetSelectionAnchorNode(grid().FocusedNode());
    ASSERT_TRUE(query().Locate("ID", Variant(160)));
    grid().SelectNodes(viewNodeOfKey(grid(), 100), grid().FocusedNode());
    const QList<int> ids = selectedIds();
    ASSERT_EQ(ids.size(), 61);
    EXPECT_EQ(ids.first(), 100);
    EXPECT_EQ(ids.last(), 160);
    EXPECT_NE(viewNodeOfKey(grid(), 100), nullptr) << "the window keeps the anchor";
    EXPECT_EQ(keyOf(grid().FocusedNode()), 160);
}
