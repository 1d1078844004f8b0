// Dragging headers and bands onto a new place with the mouse: the drop places
// beside and on the dragged item, hiding by dropping outside, the cursor,
// cancelling, scrolling near the edges, and the customize box.
#include "tltestutil.h"

#include "treelist/tree/tlcursors.h"
#include "treelist/tree/tlcustomize.h"

#include "platform/widgets/clock.h"

#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

using Info = TCustomuxTreeList::TuxHeaderPosInfo;

// One band with the headers Name, Size, Date, Type of 60 pixels each.
struct HeaderTree
{
    TCustomuxTreeListControl tree;
    int moved = 0;

    HeaderTree()
    {
        tree.resize(400, 200);
        tree.BeginUpdate();
        for (const char *caption : {"Name", "Size", "Date", "Type"}) {
            TuxTreeListColumn *c = tree.CreateColumn();
            c->SetCaption(QString::fromLatin1(caption));
            c->SetWidth(60);
        }
        tree.SetOptionsEx(tree.GetOptionsEx().without(aoBandHeaderWidth));
        tree.Bands().GetItem(0)->SetWidth(240);
        addNamed(tree, nullptr, QStringLiteral("a"));
        tree.EndUpdate();
        tree.OnHeaderMoved = [this](TCustomuxTreeListControl &, TuxTreeListColumn *) { ++moved; };
    }
    TRect headerRect(const QString &caption)
    {
        TuxTreeListDrawInfo info;
        tree.CalcDrawInfo(info);
        for (const TuxTreeListDrawHeader &h : info.Headers)
            if (tree.GetColumn(h.AbsoluteIndex)->Caption() == caption)
                return h.HeaderRect;
        return TRect();
    }
    // The visible headers of the band row from left to right.
    QString order()
    {
        QStringList captions;
        for (int i = 0, n = tree.GetVisibleColumnCount(); i < n; ++i)
            captions << tree.GetColumn(tree.GetVisibleColumn(i))->Caption();
        return captions.join(QLatin1Char(' '));
    }
    // Presses a header, drags it and moves it to a point; the drag stays open.
    void dragTo(const QString &caption, TPoint to)
    {
        const TRect r = headerRect(caption);
        const TPoint from((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        tree.MouseDown(mbLeft, TShiftState(), from.x, from.y);
        tree.MouseMove(TShiftState(ssLeft), from.x + 8, from.y);
        tree.MouseMove(TShiftState(ssLeft), to.x, to.y);
    }
    void drop(TPoint to) { tree.MouseUp(mbLeft, TShiftState(), to.x, to.y); }
    // A point in the left or right quarter of a header.
    TPoint side(const QString &caption, bool left)
    {
        const TRect r = headerRect(caption);
        return TPoint(left ? r.left + 5 : r.right - 5, (r.top + r.bottom) / 2);
    }
};

} // namespace

TEST(TreeListHeaderDrag, DropPlacesBesideAndOnTheDraggedHeader)
{
    struct Case { const char *dragged; const char *target; bool leftHalf; const char *want; bool moves; };
    const Case cases[] = {
        {"Size", "Size", true, "Name Size Date Type", false},     // on itself
        {"Size", "Size", false, "Name Size Date Type", false},
        {"Size", "Name", false, "Name Size Date Type", false},    // directly beside its own place
        {"Size", "Date", true, "Name Size Date Type", false},
        {"Size", "Name", true, "Size Name Date Type", true},
        {"Size", "Date", false, "Name Date Size Type", true},
        {"Size", "Type", false, "Name Date Type Size", true},
        {"Type", "Name", true, "Type Name Size Date", true},
        {"Type", "Size", false, "Name Size Type Date", true},
        {"Name", "Date", true, "Size Name Date Type", true},
    };
    for (const Case &k : cases) {
        HeaderTree t;
        const QString dragged = QString::fromLatin1(k.dragged);
        const TPoint to = t.side(QString::fromLatin1(k.target), k.leftHalf);
        t.dragTo(dragged, to);
        ASSERT_EQ(t.tree.State(), tsColumnDragging) << k.dragged << k.target;
        EXPECT_EQ(t.tree.IsDragArrowsShown(), k.moves) << k.dragged << k.target << k.leftHalf;
        if (!k.moves) {
            EXPECT_EQ(t.tree.DropInfo().Column, TCustomuxTreeList::dtNoMove) << k.dragged << k.target;
        }
        t.drop(to);
        EXPECT_EQ(t.tree.State(), tsNormal);
        EXPECT_FALSE(t.tree.IsDragImageShown());
        EXPECT_FALSE(t.tree.IsDragArrowsShown());
        EXPECT_EQ(t.order(), QString::fromLatin1(k.want)) << k.dragged << " onto " << k.target << " left " << k.leftHalf;
        EXPECT_EQ(t.moved, k.moves ? 1 : 0) << k.dragged << k.target;
    }
}

TEST(TreeListHeaderDrag, TheArrowsStandAtTheDropEdge)
{
    HeaderTree t;
    const TRect date = t.headerRect(QStringLiteral("Date"));
    t.dragTo(QStringLiteral("Name"), t.side(QStringLiteral("Date"), false));
    ASSERT_TRUE(t.tree.IsDragArrowsShown());
    EXPECT_EQ(t.tree.DragArrowsRect().left, date.right - 5);
    EXPECT_EQ(t.tree.DragArrowsRect().top, date.top - 9);
    EXPECT_EQ(t.tree.DragArrowsRect().Height(), t.tree.HeaderLineHeight() + 18);
    EXPECT_EQ(t.tree.DragArrowsRect().Width(), 11);
    EXPECT_EQ(t.tree.DragCursor(), t.tree.Cursor());
    // Outside the header panel: the delete cursor and no arrows.
    t.tree.MouseMove(TShiftState(ssLeft), 100, 150);
    EXPECT_EQ(t.tree.DragCursor(), crUxTLDelete);
    EXPECT_FALSE(t.tree.IsDragArrowsShown());
    EXPECT_EQ(t.tree.DropInfo().Column, TCustomuxTreeList::dtNoPlace);
    t.tree.CancelState();
}

TEST(TreeListHeaderDrag, DroppingOutsideHidesOnlyWithExtendedCustomizing)
{
    struct Case { bool extCustomizing; bool disabled; bool hidden; };
    const Case cases[] = {{false, false, false}, {true, false, true}, {true, true, false}};
    for (const Case &k : cases) {
        HeaderTree t;
        if (k.extCustomizing)
            t.tree.SetOptions(t.tree.GetOptions().with(aoExtCustomizing));
        t.tree.GetColumn(1)->SetDisableCustomizing(k.disabled);
        int hiddenEvents = 0;
        t.tree.OnHideHeader = [&](TCustomuxTreeListControl &, TuxTreeListColumn *) { ++hiddenEvents; };
        t.dragTo(QStringLiteral("Size"), TPoint(100, 150));
        t.drop(TPoint(100, 150));
        EXPECT_EQ(t.tree.GetColumn(1)->Visible(), !k.hidden) << k.extCustomizing << k.disabled;
        EXPECT_EQ(hiddenEvents, k.hidden ? 1 : 0);
        EXPECT_EQ(t.moved, 0);
    }
    // The last visible column stays.
    HeaderTree t;
    t.tree.SetOptions(t.tree.GetOptions().with(aoExtCustomizing));
    for (int i = 1; i < 4; ++i)
        t.tree.GetColumn(i)->SetVisible(false);
    t.dragTo(QStringLiteral("Name"), TPoint(100, 150));
    t.drop(TPoint(100, 150));
    EXPECT_TRUE(t.tree.GetColumn(0)->Visible());
}

TEST(TreeListHeaderDrag, CancellingLeavesEverythingInPlace)
{
    for (const bool byEscape : {true, false}) {
        HeaderTree t;
        t.tree.SetOptions(t.tree.GetOptions().with(aoExtCustomizing));
        const TPoint to = t.side(QStringLiteral("Type"), false);
        t.dragTo(QStringLiteral("Name"), to);
        if (byEscape) {
            Word key = VK_ESCAPE;
            t.tree.KeyDown(key, TShiftState());
        } else {
            t.tree.MouseDown(mbRight, TShiftState(), to.x, to.y);
        }
        EXPECT_EQ(t.tree.State(), tsNormal);
        EXPECT_FALSE(t.tree.IsDragImageShown());
        EXPECT_FALSE(t.tree.IsDragArrowsShown());
        t.drop(to);
        EXPECT_EQ(t.order(), QStringLiteral("Name Size Date Type"));
        EXPECT_EQ(t.moved, 0);
    }
}

TEST(TreeListHeaderDrag, HandlersMayRefuseOrRedirectTheDrop)
{
    HeaderTree t;
    bool refuse = true;
    t.tree.OnDragOverHeader = [&](TCustomuxTreeListControl &, TuxTreeListColumn *, const Info &, bool &accept) {
        accept = !refuse;
    };
    const TPoint to = t.side(QStringLiteral("Type"), false);
    t.dragTo(QStringLiteral("Name"), to);
    EXPECT_EQ(t.tree.DragCursor(), crUxTLDelete);
    t.tree.CancelState();
    refuse = false;
    t.tree.OnDragEndHeader = [](TCustomuxTreeListControl &, TuxTreeListColumn *, Info &info) {
        info.Column = TCustomuxTreeList::dtNoPlace;
    };
    t.dragTo(QStringLiteral("Name"), to);
    EXPECT_EQ(t.tree.DragCursor(), t.tree.Cursor());
    t.drop(to);
    EXPECT_EQ(t.order(), QStringLiteral("Name Size Date Type"));
}

TEST(TreeListHeaderDrag, ScrollsNearTheRightEdgeUntilTheEnd)
{
    TFakeClockScope fake;
    HeaderTree t;
    t.tree.resize(160, 200);
    for (int i = 0; i < 4; ++i)
        t.tree.GetColumn(i)->SetWidth(100);
    t.tree.Bands().GetItem(0)->SetWidth(400);
    const TRect panel = [&] {
        TuxTreeListDrawInfo info;
        t.tree.CalcDrawInfo(info);
        return info.HeaderRect;
    }();
    const TPoint edge(panel.right - 4, (panel.top + panel.bottom) / 2);
    t.dragTo(QStringLiteral("Name"), edge);
    ASSERT_GT(t.tree.AutoScrollTimer(), 0);
    EXPECT_EQ(t.tree.LeftCoord(), 0);
    fake.clock.Advance(100);
    EXPECT_EQ(t.tree.LeftCoord(), 32);
    fake.clock.Advance(10000);
    EXPECT_EQ(t.tree.LeftCoord(), t.tree.GetScrollableWidth() - t.tree.GetScrollableAreaWidth());
    EXPECT_EQ(t.tree.AutoScrollTimer(), -1);
    EXPECT_EQ(fake.clock.ActiveTimers(), 0);
    t.tree.CancelState();
}

// ---- bands ------------------------------------------------------------------------------

namespace {

// Bands A, B, C of 100 pixels each.
struct BandDragTree
{
    TCustomuxTreeListControl tree;
    BandDragTree()
    {
        tree.resize(400, 200);
        tree.BeginUpdate();
        tree.SetShowBands(true);
        for (const char *caption : {"A", "B", "C"}) {
            TuxTreeListBand *b = tree.Bands().Add();
            b->SetCaption(QString::fromLatin1(caption));
            b->SetWidth(100);
        }
        tree.Bands().Delete(0);
        tree.SetOptionsEx(tree.GetOptionsEx().with(aoBandMoving).without(aoBandHeaderWidth));
        tree.EndUpdate();
    }
    QString order() const
    {
        QStringList captions;
        for (int i = 0; i < tree.Bands().Count(); ++i)
            if (tree.Bands().GetItem(i)->Visible())
                captions << tree.Bands().GetItem(i)->Caption();
        return captions.join(QLatin1Char(' '));
    }
    TRect bandRect(int visible)
    {
        TuxTreeListDrawInfo info;
        tree.CalcDrawInfo(info);
        for (const TuxTreeListDrawBand &b : info.Bands)
            if (b.BandIndex == visible)
                return b.BandRect;
        return TRect();
    }
    void dragTo(int visible, TPoint to)
    {
        const TRect r = bandRect(visible);
        const TPoint from((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        tree.MouseDown(mbLeft, TShiftState(), from.x, from.y);
        tree.MouseMove(TShiftState(ssLeft), from.x + 6, from.y);
        tree.MouseMove(TShiftState(ssLeft), to.x, to.y);
    }
    TPoint side(int visible, bool left)
    {
        const TRect r = bandRect(visible);
        return TPoint(left ? r.left + 5 : r.right - 5, (r.top + r.bottom) / 2);
    }
};

} // namespace

TEST(TreeListBandDrag, DropPlacesOfABand)
{
    struct Case { int dragged; int target; bool leftHalf; const char *want; };
    const Case cases[] = {
        {0, 0, false, "A B C"},
        {0, 1, true, "A B C"},       // directly beside its own place
        {0, 1, false, "B A C"},
        {0, 2, false, "B C A"},
        {2, 0, true, "C A B"},
        {2, 1, false, "A B C"},
        {1, 0, true, "B A C"},
    };
    for (const Case &k : cases) {
        BandDragTree t;
        const TPoint to = t.side(k.target, k.leftHalf);
        t.dragTo(k.dragged, to);
        ASSERT_EQ(t.tree.State(), tsBandDragging);
        t.tree.MouseUp(mbLeft, TShiftState(), to.x, to.y);
        EXPECT_EQ(t.tree.State(), tsNormal);
        EXPECT_EQ(t.order(), QString::fromLatin1(k.want)) << k.dragged << " onto " << k.target << " left " << k.leftHalf;
    }
}

TEST(TreeListBandDrag, DroppedOutsideABandIsHiddenUnlessItsCustomizingIsDisabled)
{
    for (const bool disabled : {false, true}) {
        BandDragTree t;
        t.tree.SetOptions(t.tree.GetOptions().with(aoExtCustomizing));
        t.tree.Bands().GetItem(1)->SetDisableCustomizing(disabled);
        t.dragTo(1, TPoint(150, 150));
        t.tree.MouseUp(mbLeft, TShiftState(), 150, 150);
        EXPECT_EQ(t.order(), disabled ? QStringLiteral("A B C") : QStringLiteral("A C")) << disabled;
    }
    // The band holding every visible column stays, as the last visible column does.
    BandDragTree t;
    t.tree.SetOptions(t.tree.GetOptions().with(aoExtCustomizing));
    t.tree.CreateColumn()->SetBandIndex(1);
    t.dragTo(1, TPoint(150, 150));
    t.tree.MouseUp(mbLeft, TShiftState(), 150, 150);
    EXPECT_EQ(t.order(), QStringLiteral("A B C"));
}

TEST(TreeListBandDrag, AFixedBandIsNotDragged)
{
    BandDragTree t;
    t.tree.Bands().GetItem(0)->SetFixed(bfLeft);
    t.dragTo(0, t.side(2, false));
    EXPECT_EQ(t.tree.State(), tsBandDown);
    t.tree.MouseUp(mbLeft, TShiftState(), 0, 0);
    // Nothing goes before the band fixed at the left.
    t.dragTo(2, t.side(0, true));
    EXPECT_EQ(t.tree.DropInfo().BandIndex, TCustomuxTreeList::dtNoMove);
    t.tree.MouseUp(mbLeft, TShiftState(), 0, 0);
    EXPECT_EQ(t.order(), QStringLiteral("A B C"));
}

// ---- the customize box ----------------------------------------------------------------------

TEST(TreeListCustomizeBox, OpensAtTheFormCornerFirstAndWhereItWasClosedLater)
{
    QWidget form;
    form.resize(600, 400);
    form.move(50, 60);
    auto *tree = new TCustomuxTreeListControl(&form);
    tree->resize(400, 200);
    tree->SetShowBands(true);
    tree->CreateColumn()->SetCaption(QStringLiteral("Name"));
    TuxTreeListColumn *hidden = tree->CreateColumn();
    hidden->SetCaption(QStringLiteral("Size"));
    hidden->SetVisible(false);
    form.show();
    QApplication::processEvents();
    int ended = 0;
    tree->OnEndColumnsCustomizing = [&](TCustomuxTreeList &) { ++ended; };

    tree->ColumnsCustomizing();
    ASSERT_TRUE(tree->IsCustomizing());
    TCustomizeForm *box = tree->CustomizeForm();
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Spalten anpassen"));
    ASSERT_NE(box->PageControl(), nullptr);
    EXPECT_EQ(box->PageControl()->objectName(), QStringLiteral("PageControl"));
    const QPoint corner = form.mapToGlobal(QPoint(form.width(), form.height()));
    EXPECT_EQ(box->x() + box->width(), corner.x());
    EXPECT_EQ(box->y() + box->height(), corner.y());
    ASSERT_EQ(box->HeadersListBox()->Count(), 1);
    EXPECT_EQ(box->HeadersListBox()->Caption(0), QStringLiteral("Size"));
    box->HeadersListBox()->SetItemIndex(0);

    box->move(20, 30);
    box->close();
    QApplication::processEvents();
    EXPECT_FALSE(tree->IsCustomizing());
    EXPECT_EQ(ended, 1);
    tree->ColumnsCustomizing();
    ASSERT_TRUE(tree->IsCustomizing());
    EXPECT_EQ(tree->CustomizeForm()->pos(), QPoint(20, 30));
    EXPECT_EQ(tree->CustomizeForm()->HeadersListBox()->ItemIndex(), 0);
    // Opening the box ends editing.
    tree->CustomizeForm()->close();
    TuxTreeListNode *node = addNamed(*tree, nullptr, QStringLiteral("a"));
    tree->SetOptions(tree->GetOptions().with(aoEditing).without(aoRowSelect));
    showFocused(*tree);
    tree->SetFocusedNodeColumn(node, 0, false);
    ASSERT_TRUE(tree->ShowEditor());
    tree->ColumnsCustomizing();
    EXPECT_EQ(tree->State(), tsNormal);
    // One band and no band panel: the simple box with the headers alone.
    tree->CustomizeForm()->close();
    tree->SetShowBands(false);
    tree->ColumnsCustomizing();
    EXPECT_EQ(tree->CustomizeForm()->PageControl(), nullptr);
    EXPECT_NE(tree->CustomizeForm()->HeadersListBox(), nullptr);
    // Nothing to customize without band panel and header panel.
    tree->SetShowHeader(false);
    tree->ColumnsCustomizing();
    EXPECT_FALSE(tree->IsCustomizing());
}

TEST(TreeListCustomizeBox, HeadersAreDraggedFromTheBoxAndBackIntoIt)
{
    QWidget form;
    form.resize(600, 400);
    auto *tree = new TCustomuxTreeListControl(&form);
    tree->resize(400, 200);
    tree->SetOptionsEx(tree->GetOptionsEx().without(aoBandHeaderWidth));
    for (const char *caption : {"Name", "Size", "Date"}) {
        TuxTreeListColumn *c = tree->CreateColumn();
        c->SetCaption(QString::fromLatin1(caption));
        c->SetWidth(60);
    }
    tree->GetColumn(1)->SetVisible(false);
    form.show();
    QApplication::processEvents();
    tree->ColumnsCustomizing();
    TuxHeadersListBox *list = tree->CustomizeForm()->HeadersListBox();
    ASSERT_EQ(list->Count(), 1);

    // A click on an unselected item only selects it; no drag starts from it.
    const TRect item = list->ItemRect(0);
    const TPoint inItem((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    list->MouseDown(mbLeft, TShiftState(), inItem.x, inItem.y);
    EXPECT_EQ(list->ItemIndex(), 0);
    EXPECT_FALSE(list->DragPending());
    list->MouseUp(mbLeft, TShiftState(), inItem.x, inItem.y);
    // From the selected item a drag starts after more than 3 pixels.
    list->MouseDown(mbLeft, TShiftState(), inItem.x, inItem.y);
    EXPECT_TRUE(list->DragPending());
    list->MouseMove(TShiftState(ssLeft), inItem.x + 3, inItem.y);
    EXPECT_EQ(tree->State(), tsNormal);
    list->MouseMove(TShiftState(ssLeft), inItem.x + 4, inItem.y);
    EXPECT_EQ(tree->State(), tsColumnDragging);
    EXPECT_TRUE(tree->IsDragFromCustomizeBox());

    // Released on the right half of Date: Size is shown after it.
    TuxTreeListDrawInfo info;
    tree->CalcDrawInfo(info);
    const TRect date = info.Headers[1].HeaderRect;
    const TPoint target = list->ScreenToClient(tree->ClientToScreen(TPoint(date.right - 5, (date.top + date.bottom) / 2)));
    list->MouseMove(TShiftState(ssLeft), target.x, target.y);
    EXPECT_TRUE(tree->IsDragArrowsShown());
    list->MouseUp(mbLeft, TShiftState(), target.x, target.y);
    EXPECT_EQ(tree->State(), tsNormal);
    EXPECT_TRUE(tree->GetColumn(1)->Visible());
    EXPECT_EQ(tree->GetColumn(tree->GetVisibleColumn(2))->Caption(), QStringLiteral("Size"));
    EXPECT_EQ(list->Count(), 0);

    // Dragged from the header panel into the box, a column is hidden again.
    tree->CalcDrawInfo(info);
    const TRect name = info.Headers[0].HeaderRect;
    tree->MouseDown(mbLeft, TShiftState(), name.left + 10, name.top + 5);
    tree->MouseMove(TShiftState(ssLeft), name.left + 20, name.top + 5);
    const TPoint overBox = tree->ScreenToClient(list->ClientToScreen(TPoint(5, 5)));
    tree->MouseMove(TShiftState(ssLeft), overBox.x, overBox.y);
    EXPECT_EQ(tree->DropInfo().Column, TCustomuxTreeList::dtNoPlace);
    EXPECT_EQ(tree->DragCursor(), crDrag);
    tree->MouseUp(mbLeft, TShiftState(), overBox.x, overBox.y);
    EXPECT_FALSE(tree->GetColumn(0)->Visible());
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->Caption(0), QStringLiteral("Name"));
    // With ShowHeader off, dragging a header item does nothing.
    tree->SetShowHeader(false);
    list->SetItemIndex(0);
    list->MouseDown(mbLeft, TShiftState(), inItem.x, inItem.y);
    list->MouseMove(TShiftState(ssLeft), inItem.x + 10, inItem.y);
    EXPECT_EQ(tree->State(), tsNormal);
    list->MouseUp(mbLeft, TShiftState(), inItem.x + 10, inItem.y);
}

TEST(TreeListCustomizeBox, RefreshingKeepsTheSelectionOnTheNewLastItem)
{
    TCustomuxTreeListControl tree;
    tree.resize(300, 200);
    for (const char *caption : {"A", "B", "C"}) {
        TuxTreeListColumn *c = tree.CreateColumn();
        c->SetCaption(QString::fromLatin1(caption));
        c->SetVisible(false);
    }
    TuxHeadersListBox list;
    list.resize(200, 200);
    list.SetTreeList(&tree);
    ASSERT_EQ(list.Count(), 3);
    list.SetItemIndex(2);
    tree.GetColumn(2)->SetVisible(true);
    list.RefreshItems();
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.ItemIndex(), 1);
    // A double click never starts a drag.
    const TRect item = list.ItemRect(1);
    list.MouseDown(mbLeft, TShiftState(ssDouble), item.left + 5, item.top + 3);
    EXPECT_FALSE(list.DragPending());
}

// ---- events of the drags ----------------------------------------------------------------------

TEST(TreeListDragEvents, StartingADragNamesTheBandOrHeader)
{
    BandDragTree b;
    QStringList started;
    b.tree.OnStartBandDragging = [&](TCustomuxTreeListControl &, TuxTreeListBand *band) { started << band->Caption(); };
    b.dragTo(1, b.side(2, false));
    EXPECT_EQ(started, QStringList{QStringLiteral("B")});
    b.tree.MouseUp(mbLeft, TShiftState(), 0, 0);
    b.tree.Bands().GetItem(0)->SetFixed(bfLeft);
    b.dragTo(0, b.side(2, false));                      // a fixed band does not start a drag
    b.tree.MouseUp(mbLeft, TShiftState(), 0, 0);
    EXPECT_EQ(started.size(), 1);

    HeaderTree h;
    h.tree.OnStartHeaderDragging = [&](TCustomuxTreeListControl &, TuxTreeListColumn *c) { started << c->Caption(); };
    h.dragTo(QStringLiteral("Date"), h.side(QStringLiteral("Name"), true));
    h.drop(h.side(QStringLiteral("Name"), true));
    EXPECT_EQ(started, (QStringList{QStringLiteral("B"), QStringLiteral("Date")}));
}

TEST(TreeListDragEvents, ColumnMovedAndEndDragColumnOnlyWithOneVisibleBand)
{
    struct Case { bool secondBand; int rewrite; const char *want; const char *events; };
    const Case cases[] = {
        {false, -1, "Date Name Size Type", "moved 2>0 end 0"},
        {false, 3, "Name Size Type Date", "moved 2>0 end 0"},   // the handler's position is applied
        {true, -1, "Date Name Size", "end-header"},            // two bands: only OnDragEndHeader
    };
    for (const Case &k : cases) {
        HeaderTree t;
        if (k.secondBand) {
            t.tree.Bands().Add();
            t.tree.GetColumn(3)->SetBandIndex(1);
        }
        QStringList events;
        t.tree.OnDragEndHeader = [&](TCustomuxTreeListControl &, TuxTreeListColumn *, Info &) {
            if (k.secondBand)
                events << QStringLiteral("end-header");
        };
        t.tree.OnColumnMoved = [&](TCustomuxTreeListControl &, int from, int to) {
            events << QStringLiteral("moved %1>%2").arg(from).arg(to);
        };
        TPoint at;
        t.tree.OnEndDragColumn = [&](TCustomuxTreeListControl &, int x, int y, TuxTreeListColumn *c, int &position) {
            events << QStringLiteral("end %1").arg(position);
            at = TPoint(x, y);
            EXPECT_EQ(c->Caption(), QStringLiteral("Date"));
            if (k.rewrite >= 0)
                position = k.rewrite;
        };
        const TPoint to = t.side(QStringLiteral("Name"), true);
        t.dragTo(QStringLiteral("Date"), to);
        t.drop(to);
        QStringList shown;
        for (int i = 0, n = t.tree.GetVisibleColumnCount(); i < n; ++i)
            if (t.tree.GetColumn(t.tree.GetVisibleColumn(i))->BandIndex() == 0)
                shown << t.tree.GetColumn(t.tree.GetVisibleColumn(i))->Caption();
        EXPECT_EQ(shown.join(QLatin1Char(' ')), QString::fromLatin1(k.want)) << k.secondBand << k.rewrite;
        EXPECT_EQ(events.join(QLatin1Char(' ')), QString::fromLatin1(k.events)) << k.secondBand << k.rewrite;
        if (!k.secondBand) {
            EXPECT_EQ(at.x, to.x);
            EXPECT_EQ(at.y, to.y);
        }
    }
}
