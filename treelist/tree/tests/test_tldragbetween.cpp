// Dragging nodes from one tree list onto another in the same form, and drops
// from a plain control onto a tree list: the feedback on the target, the drop
// with its source and place, the end on the source, the picture beside the
// cursor, and every way a drag can end without a drop.
#include "tlreference.h"
#include "tltestutil.h"

#include "platform/widgets/clock.h"
#include "platform/runtime/exception.h"
#include "platform/widgets/controldrag.h"

#include <QKeyEvent>
#include <QPainter>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>

namespace {

struct Ended
{
    TObject *target = nullptr;
    TPoint at;
    int count = 0;
};

// Two tree lists side by side: the left one (a, b, c, d) drags its nodes, the
// right one (x, y with y1, z) takes nodes from the left one only, as children
// of the node they are dropped on.
struct TwoTrees
{
    QWidget form;
    TCustomuxTreeListControl *left = new TCustomuxTreeListControl(&form);
    TCustomuxTreeListControl *right = new TCustomuxTreeListControl(&form);
    TuxTreeListNode *a, *b, *x, *y, *y1, *z;
    std::vector<TDragState> rightHeard;
    Ended ended;

    TwoTrees()
    {
        form.setGeometry(50, 50, 430, 200);
        left->setGeometry(0, 0, 200, 200);
        right->setGeometry(220, 0, 200, 200);
        for (TCustomuxTreeListControl *t : {left, right}) {
            t->BeginUpdate();
            t->CreateColumn()->SetCaption(QStringLiteral("Name"));
            t->EndUpdate();
        }
        a = addNamed(*left, nullptr, QStringLiteral("a"));
        b = addNamed(*left, nullptr, QStringLiteral("b"));
        addNamed(*left, nullptr, QStringLiteral("c"));
        addNamed(*left, nullptr, QStringLiteral("d"));
        x = addNamed(*right, nullptr, QStringLiteral("x"));
        y = addNamed(*right, nullptr, QStringLiteral("y"));
        y1 = addNamed(*right, y, QStringLiteral("y1"));
        z = addNamed(*right, nullptr, QStringLiteral("z"));
        left->DragMode = TCustomuxTreeList::dmAutomatic;
        left->OnDragOver = [](TCustomuxTreeList &, TObject *, int, int, TDragState, bool &accept) { accept = false; };
        left->OnEndDrag = [this](TCustomuxTreeList &, TObject *target, int px, int py) {
            ended.target = target;
            ended.at = TPoint(px, py);
            ++ended.count;
        };
        right->OnDragOver = [this](TCustomuxTreeList &t, TObject *source, int px, int py, TDragState state,
                                   bool &accept) {
            rightHeard.push_back(state);
            accept = source == left && t.GetNodeAt(px, py) != nullptr;
        };
        right->OnDragDrop = [this](TCustomuxTreeList &t, TObject *source, int px, int py) {
            auto *from = dynamic_cast<TCustomuxTreeList *>(source);
            ASSERT_TRUE(from && from->DragNode());
            addNamed(t, t.GetNodeAt(px, py), from->DragNode()->GetString(0));
        };
        form.show();
        showFocused(*left);
    }
    static TPoint centre(TCustomuxTreeList &tree, TuxTreeListNode *node)
    {
        const TRect r = tree.GetCellRect(node, 0);
        return TPoint(r.left + 20, (r.top + r.bottom) / 2);
    }
    // A point of the right tree list in the left one's client coordinates,
    // where the left one gets the mouse while it drags.
    TPoint onRight(TPoint p) { return left->ScreenToClient(right->ClientToScreen(p)); }
    void startDrag(TuxTreeListNode *node)
    {
        const TPoint p = centre(*left, node);
        left->MouseDown(mbLeft, TShiftState(), p.x, p.y);
        left->MouseMove(TShiftState(ssLeft), p.x + 6, p.y);
        ASSERT_EQ(left->State(), tsNodeDragging);
    }
    void moveTo(TPoint leftClient) { left->MouseMove(TShiftState(ssLeft), leftClient.x, leftClient.y); }
    // The form as the user sees it, with the picture window drawn over it.
    QImage screen()
    {
        QImage image = form.grab().toImage();
        const TRect pic = left->DragPictureScreenRect();
        if (!pic.IsEmpty()) {
            QPainter p(&image);
            const QPoint at = form.mapFromGlobal(QPoint(pic.left, pic.top));
            p.drawImage(at, left->GetDragImages());
        }
        return image;
    }
};

} // namespace

TEST(TreeListDragBetween, ANodeDroppedOnAnotherTreeListBecomesAChildThere)
{
    TwoTrees t;
    t.startDrag(t.b);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), CursorOf(crNoDrop).shape());   // the left one refuses
    const TPoint overY = TwoTrees::centre(*t.right, t.y);
    t.moveTo(t.onRight(overY));
    // The row under the pointer gets the focus on the target; the source keeps its own.
    EXPECT_EQ(t.right->FocusedNode(), t.y);
    EXPECT_EQ(t.left->FocusedNode(), t.b);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), CursorOf(crDrag).shape());
    // The picture follows the cursor outside the source, no longer on its overlay.
    const TRect pic = t.left->DragPictureScreenRect();
    const TPoint cursor = t.right->ClientToScreen(overY);
    EXPECT_EQ(TPoint(pic.left, pic.top), TPoint(cursor.x - 20, cursor.y - t.left->GetDragImages().height() / 2));
    EXPECT_EQ(t.left->DragImageRect().Width(), pic.Width());
    // Only the frames and the text of the picture cover the target.
    const QImage picture = t.left->GetDragImages();
    EXPECT_EQ(qAlpha(picture.pixel(5, 5)), 0);
    EXPECT_EQ(qAlpha(picture.pixel(20, 0)), 255);
    const QImage overlay = t.left->RenderDragFeedback();
    bool anyPainted = false;
    for (int py = 0; py < overlay.height() && !anyPainted; ++py)
        for (int px = 0; px < overlay.width() && !anyPainted; ++px)
            anyPainted = qAlpha(overlay.pixel(px, py)) != 0;
    EXPECT_FALSE(anyPainted);
    EXPECT_TRUE(matchesReference(t.screen(), QStringLiteral("drag_between")));

    t.left->MouseUp(mbLeft, TShiftState(), t.onRight(overY).x, t.onRight(overY).y);
    EXPECT_EQ(displayOrder(*t.right), QStringLiteral("x y z"));
    t.y->Expand(false);
    EXPECT_EQ(displayOrder(*t.right), QStringLiteral("x y y1 b z"));
    EXPECT_EQ(displayOrder(*t.left), QStringLiteral("a b c d"));
    EXPECT_EQ(t.ended.count, 1);
    EXPECT_EQ(t.ended.target, t.right);
    EXPECT_EQ(t.ended.at, overY);
    EXPECT_EQ(t.left->State(), tsNormal);
    EXPECT_EQ(t.left->DragNode(), nullptr);
    EXPECT_FALSE(t.left->IsDragImageShown());
    EXPECT_TRUE(t.left->DragPictureScreenRect().IsEmpty());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(t.rightHeard.front(), dsDragEnter);
    EXPECT_EQ(t.rightHeard.back(), dsDragLeave);
}

TEST(TreeListDragBetween, DragsEndingWithoutADropChangeNothing)
{
    enum End { ReleasedOnTheHeader, ReleasedOutside, RightButton, EscKey, SourceGone };
    const struct
    {
        const char *what;
        End end;
    } cases[] = {{"released on the header", ReleasedOnTheHeader},
                 {"released outside the form", ReleasedOutside},
                 {"released with the right button", RightButton},
                 {"Esc", EscKey},
                 {"the source goes away", SourceGone}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TFakeClockScope fake;
        TwoTrees t;
        t.right->WaitForExpandNodeTime = 300;
        t.startDrag(t.a);
        const TPoint overZ = TwoTrees::centre(*t.right, t.z);
        t.moveTo(t.onRight(overZ));
        ASSERT_EQ(t.right->FocusedNode(), t.z);
        switch (c.end) {
        case ReleasedOnTheHeader: {
            const TPoint header = t.onRight(TPoint(50, 5));
            t.left->MouseUp(mbLeft, TShiftState(), header.x, header.y);
            break;
        }
        case ReleasedOutside:
            t.left->MouseUp(mbLeft, TShiftState(), -300, 80);
            break;
        case RightButton:
            t.left->MouseUp(mbRight, TShiftState(), t.onRight(overZ).x, t.onRight(overZ).y);
            break;
        case EscKey: {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(t.left, &esc);
            break;
        }
        case SourceGone:
            delete t.left;
            t.left = nullptr;
            break;
        }
        EXPECT_EQ(displayOrder(*t.right), QStringLiteral("x y z"));
        EXPECT_EQ(t.rightHeard.back(), dsDragLeave);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(TControlDrag::Current(), nullptr);
        EXPECT_EQ(fake.clock.ActiveTimers(), 0);
        if (t.left) {
            EXPECT_EQ(t.left->State(), tsNormal);
            EXPECT_EQ(t.ended.count, 1);
            EXPECT_EQ(t.ended.target, nullptr);
            EXPECT_TRUE(t.left->DragPictureScreenRect().IsEmpty());
        }
    }
}

namespace {

// A plain control that drags a text to wherever the pointer goes.
class TextSource : public TCustomControl
{
public:
    using TCustomControl::TCustomControl;
    QString text = QStringLiteral("neu");
    std::unique_ptr<TControlDrag> drag;
};

} // namespace

TEST(TreeListDragBetween, ADragFromAnotherControlOpensNodesAndScrollsTheTarget)
{
    TFakeClockScope fake;
    TwoTrees t;
    auto *source = new TextSource(&t.form);
    source->setGeometry(0, 0, 200, 200);   // over the left tree list
    source->show();
    for (int i = 0; i < 30; ++i)
        addNamed(*t.right, nullptr, QStringLiteral("r%1").arg(i));
    t.right->WaitForExpandNodeTime = 300;
    t.right->OnDragOver = [&](TCustomuxTreeList &, TObject *from, int, int, TDragState, bool &accept) {
        accept = from == source;
    };
    t.right->OnDragDrop = [&](TCustomuxTreeList &tree, TObject *from, int px, int py) {
        addNamed(tree, tree.GetNodeAt(px, py), static_cast<TextSource *>(from)->text);
    };
    source->drag = std::make_unique<TControlDrag>(source);

    // Resting on the expand button of y opens it.
    const TRect row = t.right->GetNodeRect(t.y);
    const int my = (row.top + row.bottom) / 2;
    int mx = row.left;
    while (mx < row.right && t.right->GetHitTestCode(mx, my) != htButton)
        ++mx;
    ASSERT_LT(mx, row.right);
    source->drag->Move(t.right->ClientToScreen(TPoint(mx, my)));
    EXPECT_TRUE(source->drag->Accepted());
    fake.clock.Advance(299);
    EXPECT_FALSE(t.y->Expanded());
    fake.clock.Advance(1);
    EXPECT_TRUE(t.y->Expanded());

    // At the lower edge the target scrolls one row per 100 ms.
    const int lastFull = t.right->FullVisibleRowCount() - 1;
    TuxTreeListNode *edge = t.right->GetAbsoluteNode(lastFull);
    source->drag->Move(t.right->ClientToScreen(TwoTrees::centre(*t.right, edge)));
    EXPECT_EQ(t.right->FocusedNode(), edge);
    fake.clock.Advance(200);
    EXPECT_EQ(t.right->GetFocusedAbsoluteIndex(), lastFull + 2);
    EXPECT_GT(t.right->GetTopIndex(), 0);

    // Leaving stops the target's timers; coming back and dropping adds the text.
    source->drag->Move(TPoint(-500, -500));
    EXPECT_EQ(fake.clock.ActiveTimers(), 0);
    t.right->SetTopIndex(0);
    const TPoint overX = TwoTrees::centre(*t.right, t.x);
    source->drag->Move(t.right->ClientToScreen(overX));
    const TDropPlace place = source->drag->Finish(t.right->ClientToScreen(overX), true);
    ASSERT_TRUE(place.Accepted);
    place.Target->DragDrop(source, place.Point);
    t.x->Expand(false);
    ASSERT_EQ(t.x->GetCount(), 1);
    EXPECT_EQ(t.x->GetItem(0)->GetString(0), QStringLiteral("neu"));
    EXPECT_EQ(fake.clock.ActiveTimers(), 0);
}

TEST(TreeListDragBetween, AHeaderPictureFollowsTheCursorOutsideTheControl)
{
    TwoTrees t;
    t.left->StartHeaderDrag(0);
    t.left->TrackHeaderDrag(TPoint(100, 8));
    EXPECT_TRUE(t.left->DragPictureScreenRect().IsEmpty());
    EXPECT_FALSE(t.left->DragImageRect().IsEmpty());
    const TPoint outside = t.onRight(TPoint(60, 60));
    t.left->TrackHeaderDrag(outside);
    const TRect pic = t.left->DragPictureScreenRect();
    EXPECT_TRUE(pic.Contains(t.left->ClientToScreen(outside)));
    EXPECT_EQ(pic.Width(), t.left->DragImageRect().Width());
    t.left->TrackHeaderDrag(TPoint(100, 8));
    EXPECT_TRUE(t.left->DragPictureScreenRect().IsEmpty());
    t.left->TrackHeaderDrag(outside);
    t.left->EndHeaderDrag(false);
    EXPECT_TRUE(t.left->DragPictureScreenRect().IsEmpty());
    EXPECT_FALSE(t.left->IsDragImageShown());
}

TEST(TreeListDragBetween, ADropThatFailsLeavesTheSourceUsable)
{
    TwoTrees t;
    t.right->OnDragDrop = [](TCustomuxTreeList &, TObject *, int, int) {
        throw Exception(QStringLiteral("Der Knoten kann hier nicht eingefügt werden."));
    };
    t.startDrag(t.b);
    const TPoint overX = t.onRight(TwoTrees::centre(*t.right, t.x));
    t.moveTo(overX);
    EXPECT_THROW(t.left->MouseUp(mbLeft, TShiftState(), overX.x, overX.y), Exception);
    EXPECT_EQ(t.left->State(), tsNormal);
    EXPECT_EQ(t.left->DragNode(), nullptr);
    EXPECT_FALSE(t.left->IsDragImageShown());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(TControlDrag::Current(), nullptr);
    // The next drag works.
    t.right->OnDragDrop = [](TCustomuxTreeList &tree, TObject *, int px, int py) {
        addNamed(tree, tree.GetNodeAt(px, py), QStringLiteral("neu"));
    };
    t.startDrag(t.a);
    t.moveTo(overX);
    t.left->MouseUp(mbLeft, TShiftState(), overX.x, overX.y);
    EXPECT_EQ(t.x->GetCount(), 1);
}

// Random gestures from the left tree list over both controls and beyond,
// with nodes of the target deleted, opened and closed while the drag runs and
// the clock going on: every gesture ends with both controls idle, the cursor
// given back and no timer left.
TEST(TreeListDragBetween, RandomGesturesAlwaysEndCleanly)
{
    for (int seed = 1; seed <= 20; ++seed) {
        std::mt19937 rng(seed);
        auto rnd = [&](int lo, int hi) { return lo + int(rng() % unsigned(hi - lo + 1)); };
        TFakeClockScope fake;
        TwoTrees t;
        t.right->WaitForExpandNodeTime = 50;
        bool acceptDrop = true;
        t.right->OnDragOver = [&](TCustomuxTreeList &, TObject *, int, int, TDragState, bool &accept) {
            accept = acceptDrop;
        };
        int drops = 0;
        t.right->OnDragDrop = [&](TCustomuxTreeList &tree, TObject *source, int px, int py) {
            ++drops;
            auto *from = dynamic_cast<TCustomuxTreeList *>(source);
            ASSERT_TRUE(from && from->DragNode());
            addNamed(tree, tree.GetNodeAt(px, py), from->DragNode()->GetString(0));
        };
        for (int i = 0; i < 12; ++i)
            addNamed(*t.right, rnd(0, 1) ? t.right->GetAbsoluteNode(rnd(0, t.right->GetAbsoluteCount() - 1)) : nullptr,
                     QStringLiteral("r%1").arg(i));
        auto anywhere = [&] { return TPoint(rnd(-40, 470), rnd(-30, 230)); };   // left client coordinates
        for (int step = 0; step < 40; ++step) {
            SCOPED_TRACE(std::to_string(seed) + ":" + std::to_string(step));
            acceptDrop = rnd(0, 3) != 0;
            const int count = t.left->GetAbsoluteCount();
            const TPoint from = TwoTrees::centre(*t.left, t.left->GetAbsoluteNode(rnd(0, count - 1)));
            t.left->MouseDown(mbLeft, TShiftState(), from.x, from.y);
            for (int m = rnd(1, 6); m > 0; --m) {
                t.moveTo(anywhere());
                fake.clock.Advance(rnd(0, 120));
                if (rnd(0, 5) == 0 && t.right->GetAbsoluteCount() > 1)
                    delete t.right->GetAbsoluteNode(rnd(0, t.right->GetAbsoluteCount() - 1));
                if (rnd(0, 5) == 0)
                    t.right->FullCollapse();
            }
            const TPoint end = anywhere();
            switch (rnd(0, 3)) {
            case 0: {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(t.left, &esc);
                t.left->MouseUp(mbLeft, TShiftState(), end.x, end.y);
                break;
            }
            case 1:
                t.left->MouseUp(mbRight, TShiftState(), end.x, end.y);
                break;
            default:
                t.left->MouseUp(mbLeft, TShiftState(), end.x, end.y);
                break;
            }
            fake.clock.Advance(200);
            EXPECT_EQ(t.left->State(), tsNormal);
            EXPECT_EQ(t.left->DragNode(), nullptr);
            EXPECT_FALSE(t.left->IsDragImageShown());
            EXPECT_TRUE(t.left->DragPictureScreenRect().IsEmpty());
            EXPECT_EQ(TControlDrag::Current(), nullptr);
            EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
            if (!t.rightHeard.empty()) {
                EXPECT_EQ(t.rightHeard.back(), dsDragLeave);
            }
            EXPECT_EQ(fake.clock.ActiveTimers(), 0);
            EXPECT_EQ(displayOrder(*t.left), QStringLiteral("a b c d"));
            t.rightHeard.clear();
        }
        EXPECT_GT(drops, 0);
    }
}
