// Sizing with the mouse: the edges of a floating bar (links wrapped to the
// proposed size, corners sizing one way, the top kept at -15 at most) and the
// width of an edit item dragged at its edge while customizing.
#include "bartestutil.h"
#include "platform/widgets/gdiconst.h"
#include <QMouseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <climits>

namespace {

// A move without buttons, as the cursor passing over the window.
void hover(QWidget *w, const QPoint &local)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(local), QPointF(w->mapToGlobal(local)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

class FloatingSizingTest : public BarTest
{
protected:
    void SetUp() override
    {
        BarTest::SetUp();
        form->setGeometry(20, 20, 200, 150);
        form->show();
        bar = barOf(QStringLiteral("Frei"), 6, dsNone);
        bar->SetFloatLeft(300);
        bar->SetFloatTop(250);
        bar->SetVisible(true);
        w = bar->Control();
        ASSERT_NE(w, nullptr);
        unit = bar->ItemLinks()->GetItem(0)->Control()->GetWidth();
        rowHeight = bar->ItemLinks()->GetItem(0)->Control()->GetHeight();
        ncw = manager->NonClientWidth(dsNone);
        nch = manager->NonClientHeight(dsNone);
        // All six buttons on one row to begin with.
        ASSERT_EQ(w->ClientWidth(), 6 * unit);
        ASSERT_EQ(w->ClientHeight(), rowHeight);
    }
    // Presses at a window point, drags by (dx, dy) and releases.
    void drag(const QPoint &local, const QPoint &delta)
    {
        QTest::mousePress(w, Qt::LeftButton, {}, local);
        const QPoint to = w->mapFromGlobal(w->mapToGlobal(local) + delta);
        QTest::mouseMove(w, to);
        QTest::mouseRelease(w, Qt::LeftButton, {}, w->mapFromGlobal(w->mapToGlobal(local) + delta));
    }
    // Rows of buttons on the bar by their tops.
    int rows()
    {
        QSet<int> tops;
        w->CalcLayout();
        for (int i = 0; i < bar->ItemLinks()->Count(); ++i)
            tops.insert(bar->ItemLinks()->GetItem(i)->ItemRect.top);
        return int(tops.size());
    }

    TuxBar *bar = nullptr;
    TuxBarControl *w = nullptr;
    int unit = 0, rowHeight = 0, ncw = 0, nch = 0;
};

TEST_F(FloatingSizingTest, EachEdgeWrapsTheLinksToTheProposedSizeAndKeepsTheOppositeEdge)
{
    const int fw = FrameWidth(), fh = FrameHeight();
    struct Case
    {
        const char *name;
        QPoint (*at)(QWidget *, int, int);
        QPoint delta;
        int perRow;   // buttons per row afterwards
        bool keepsLeft, keepsTop;
    };
    const Case cases[] = {
        // The right edge pulled in by 70: three buttons no longer fit on a row.
        {"right", [](QWidget *w, int fw, int) { return QPoint(w->width() - fw + 1, w->height() / 2); }, {-70, 0}, 2,
         true, true},
        {"left", [](QWidget *w, int fw, int) { return QPoint(fw - 2, w->height() / 2); }, {70, 0}, 2, false, true},
        // Pulling the top or bottom by 30 asks for room of about two rows:
        // the bar narrows until its rows reach that height (three rows of two).
        {"bottom", [](QWidget *w, int, int fh) { return QPoint(w->width() / 2, w->height() - fh + 1); }, {0, 30}, 2,
         true, true},
        {"top", [](QWidget *w, int, int fh) { return QPoint(w->width() / 2, fh - 2); }, {0, -30}, 2, true, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // The same start for every edge.
        w->SetWindowBounds(Bounds(300, 250, 6 * unit + ncw, rowHeight + nch));
        w->RebuildBar();
        const TRect before = w->BoundsRect();
        QTest::mousePress(w, Qt::LeftButton, {}, k.at(w, fw, fh));
        EXPECT_NE(w->SizingHit(), 0);
        const QPoint start = w->mapToGlobal(k.at(w, fw, fh));
        QTest::mouseMove(w, w->mapFromGlobal(start + k.delta));
        QTest::mouseRelease(w, Qt::LeftButton, {}, w->mapFromGlobal(start + k.delta));
        EXPECT_EQ(w->SizingHit(), 0);
        const TRect after = w->BoundsRect();
        const int rowCount = 6 / k.perRow;
        EXPECT_EQ(w->ClientWidth(), k.perRow * unit);
        EXPECT_EQ(w->ClientHeight(), rowCount * rowHeight);
        EXPECT_EQ(rows(), rowCount);
        EXPECT_EQ(after.Width(), k.perRow * unit + ncw);
        EXPECT_EQ(after.Height(), rowCount * rowHeight + nch);
        if (k.keepsLeft)
            EXPECT_EQ(after.left, before.left);
        else
            EXPECT_EQ(after.right, before.right);
        if (k.keepsTop)
            EXPECT_EQ(after.top, before.top);
        else
            EXPECT_EQ(after.bottom, before.bottom);
        // The bar keeps the new place for the next time it floats.
        EXPECT_EQ(bar->FloatClientWidth(), k.perRow * unit);
        EXPECT_EQ(bar->FloatLeft(), after.left);
        EXPECT_EQ(bar->FloatTop(), after.top);
    }
}

TEST_F(FloatingSizingTest, CornersSizeOneWayAndTheCursorShowsIt)
{
    const int fw = FrameWidth(), fh = FrameHeight();
    const int W = w->width(), H = w->height();
    struct Case
    {
        QPoint at;
        int hit;
        Qt::CursorShape cursor;
    };
    const Case cases[] = {
        {{1, 0}, HTTOP, Qt::SizeVerCursor},                    // top left: the top edge
        {{W - 1, 1}, HTTOP, Qt::SizeVerCursor},                // top right
        {{1, H - 1}, HTBOTTOM, Qt::SizeVerCursor},             // bottom left
        {{0, fh + 1}, HTLEFT, Qt::SizeHorCursor},              // below the top frame: the side
        {{W - 1, H - fh - 1}, HTRIGHT, Qt::SizeHorCursor},     // above the bottom frame
        {{fw + 20, fh + 2}, 0, Qt::ArrowCursor},               // the caption strip moves the bar
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.at.x() << "," << k.at.y());
        hover(w, k.at);
        EXPECT_EQ(w->cursor().shape(), k.cursor);
        if (k.hit == 0) {
            EXPECT_EQ(w->HitTestCode(), 2);   // the drag area
            continue;
        }
        QTest::mousePress(w, Qt::LeftButton, {}, k.at);
        EXPECT_EQ(w->SizingHit(), k.hit);
        QTest::mouseRelease(w, Qt::LeftButton, {}, k.at);
    }
    // A corner dragged both ways sizes only by its top: the left edge stays.
    const TRect before = w->BoundsRect();
    drag(QPoint(1, 1), QPoint(-40, -30));
    EXPECT_EQ(w->BoundsRect().left, before.left);
    EXPECT_EQ(w->BoundsRect().bottom, before.bottom);
    EXPECT_EQ(w->ClientHeight(), 3 * rowHeight);
}

TEST_F(FloatingSizingTest, TheTopNeverGoesAboveMinusFifteen)
{
    w->SetWindowBounds(Bounds(300, 10, 6 * unit + ncw, rowHeight + nch));
    w->RebuildBar();
    // Asking for far more height than the bar can use: one column of six.
    drag(QPoint(w->width() / 2, 1), QPoint(0, -300));
    EXPECT_EQ(w->BoundsRect().top, -15);
    EXPECT_EQ(w->ClientWidth(), unit);
    EXPECT_EQ(w->ClientHeight(), 6 * rowHeight);
}

class EditSizingTest : public BarTest
{
protected:
    void SetUp() override
    {
        BarTest::SetUp();
        form->setGeometry(20, 20, 1000, 300);   // room for the widest edit
        form->show();
        edit = namedItem<TuxBarEdit>(QStringLiteral("edtSuche"), QStringLiteral("Suche"));
        edit->SetWidth(100);
        bar = manager->Bars()->Add();
        bar->SetCaption(QStringLiteral("Suche"));
        bar->SetDockingStyle(dsTop);
        bar->ItemLinks()->Add()->SetItem(button(QStringLiteral("btnVor")));
        bar->ItemLinks()->Add()->SetItem(edit);
        bar->ItemLinks()->Add()->SetItem(button(QStringLiteral("btnZurueck")));
        bar->SetVisible(true);
        manager->AlignDockSites();
        manager->SetCustomizingMode(true);
        link = bar->ItemLinks()->GetItem(1);
    }
    void TearDown() override
    {
        manager->SetCustomizingMode(false);
        BarTest::TearDown();
    }
    TuxBarControl *w() { return bar->Control(); }
    // The edit's rectangle in the window's coordinates.
    QRect editRect()
    {
        w()->CalcLayout();
        const TRect r = link->ItemRect;
        const TPoint o = w()->ClientToWidget(TPoint(0, 0));
        return QRect(r.left + o.x, r.top + o.y, r.Width(), r.Height());
    }
    void selectEdit()
    {
        QTest::mouseClick(w(), Qt::LeftButton, {}, editRect().center());
        ASSERT_NE(manager->SelectedItem(), nullptr);
        ASSERT_EQ(manager->SelectedItem()->Link(), link);
    }

    TuxBarEdit *edit = nullptr;
    TuxBar *bar = nullptr;
    TuxBarItemLink *link = nullptr;
};

TEST_F(EditSizingTest, TheSevenPixelsInsideEitherEdgeOfTheSelectedEditShowTheSizingCursor)
{
    // The edges of other items size nothing.
    const QRect r = editRect();
    const int y = r.center().y();
    const TRect b = bar->ItemLinks()->GetItem(0)->ItemRect;
    hover(w(), QPoint(w()->ClientToWidget(TPoint(b.right - 1, b.top + 2)).x, y));
    EXPECT_FALSE(w()->SizingEdit());
    selectEdit();
    struct Case
    {
        int x;
        bool sizing, fromRight;
    };
    const Case cases[] = {
        {r.right(), true, true},  {r.right() - 6, true, true},  {r.right() - 7, false, false},
        {r.left(), true, false},  {r.left() + 6, true, false},  {r.left() + 7, false, false},
        {r.center().x(), false, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.x - r.left());
        hover(w(), QPoint(k.x, y));
        EXPECT_EQ(w()->SizingEdit(), k.sizing);
        if (k.sizing) {
            EXPECT_EQ(w()->SizingFromRight(), k.fromRight);
            EXPECT_EQ(w()->cursor().shape(), Qt::BitmapCursor);
            EXPECT_EQ(w()->cursor().hotSpot(), CursorOf(crUxBarEditSizing).hotSpot());
        } else {
            EXPECT_NE(w()->cursor().shape(), Qt::BitmapCursor);
        }
    }
    // Outside customizing an edge is only an edge.
    manager->SetCustomizingMode(false);
    hover(w(), QPoint(r.right() - 1, y));
    EXPECT_FALSE(w()->SizingEdit());
}

TEST_F(EditSizingTest, TheSizingCursorIsDrawnWhenAnEdgeFirstShowsItUnlessTheProgramHasItsOwn)
{
    // Bars made, laid out and painted draw no sizing cursor (a start never
    // shows it); the first edge that shows it draws it.
    RemoveScreenCursor(crUxBarEditSizing);
    manager->AlignDockSites();
    w()->repaint();
    EXPECT_FALSE(HasScreenCursor(crUxBarEditSizing));
    selectEdit();
    const QRect r = editRect();
    hover(w(), QPoint(r.right() - 1, r.center().y()));
    ASSERT_TRUE(w()->SizingEdit());
    EXPECT_TRUE(HasScreenCursor(crUxBarEditSizing));
    EXPECT_EQ(w()->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(w()->cursor().hotSpot(), QPoint(15, 15));

    // A cursor the program registered under the number is the one shown.
    hover(w(), r.center());
    SetScreenCursor(crUxBarEditSizing, QCursor(Qt::SplitHCursor));
    hover(w(), QPoint(r.left(), r.center().y()));
    ASSERT_TRUE(w()->SizingEdit());
    EXPECT_EQ(w()->cursor().shape(), Qt::SplitHCursor);
    RemoveScreenCursor(crUxBarEditSizing);
}

TEST_F(EditSizingTest, DraggingAnEdgeSetsTheWidthToTheDistanceFromTheOtherEdge)
{
    struct Case
    {
        const char *name;
        bool right;      // which edge is taken
        int pressAt;     // pixels inside that edge
        int releaseAt;   // cursor x at the release, from the edit's left
        int expected;
        bool userWidth;  // the link got a width of its own
    };
    const Case cases[] = {
        {"wider from the right", true, 2, 150, 150, true},
        {"narrower from the right stops at 20", true, 2, 5, 20, true},
        {"wider than 600 stops there", true, 2, 900, 600, true},
        {"wider from the left", false, 1, -30, 130, true},
        {"narrower from the left", false, 1, 60, 40, true},
        {"released at the old width", true, 3, 100, 100, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        link->SetUserDefine(link->UserDefine() & ~udWidth);
        w()->RebuildBar();
        selectEdit();
        const QRect r = editRect();
        const int y = r.center().y();
        const QPoint press(k.right ? r.left() + r.width() - k.pressAt : r.left() + k.pressAt, y);
        QTest::mousePress(w(), Qt::LeftButton, {}, press);
        ASSERT_TRUE(w()->MouseCapture());
        QTest::mouseMove(w(), QPoint(r.left() + k.releaseAt, y));
        EXPECT_EQ(w()->NewEditWidth(), k.expected);
        QTest::mouseRelease(w(), Qt::LeftButton, {}, QPoint(r.left() + k.releaseAt, y));
        EXPECT_FALSE(w()->MouseCapture());
        EXPECT_EQ(w()->NewEditWidth(), 0);
        EXPECT_EQ(bool(link->UserDefine() & udWidth), k.userWidth);
        EXPECT_EQ(link->Width(), k.expected);
        // The bar is laid out with the new width.
        EXPECT_EQ(editRect().width(), k.expected);
        EXPECT_EQ(edit->Width(), 100);   // the item keeps its own
    }
}

TEST_F(FloatingSizingTest, ABarDraggedWhollyOffTheWorkAreaComesBackToItsEdge)
{
    const TRect work = TRect::fromQRect(QGuiApplication::primaryScreen()->availableGeometry());
    const TPoint g = TuxBars::FloatingGrabPoint();
    struct Case
    {
        const char *name;
        QPoint to;   // where the grab point is dragged (screen)
        int left, top;   // INT_MIN: the dragged place itself
    };
    const int W = w->width(), H = w->height();
    const Case cases[] = {
        {"left", {work.left - 600, 300}, work.left, INT_MIN},
        {"right", {work.right + 600, 300}, work.right - W, INT_MIN},
        {"above", {400, work.top - 600}, INT_MIN, work.top},
        {"below", {400, work.bottom + 600}, INT_MIN, work.bottom - H},
        // A window that still shows a part stays where it was dragged.
        {"partly left", {work.left + 5, 300}, INT_MIN, INT_MIN},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        w->SetWindowBounds(Bounds(300, 250, W, H));
        const QPoint grab(g.x, g.y);
        QTest::mousePress(w, Qt::LeftButton, {}, grab);
        ASSERT_TRUE(manager->Bars()->Dragging);
        QTest::mouseMove(w, w->mapFromGlobal(k.to));
        QTest::mouseRelease(w, Qt::LeftButton, {}, w->mapFromGlobal(k.to));
        ASSERT_EQ(bar->Control(), w);
        EXPECT_EQ(w->x(), k.left == INT_MIN ? k.to.x() - g.x : k.left);
        EXPECT_EQ(w->y(), k.top == INT_MIN ? k.to.y() - g.y : k.top);
        EXPECT_EQ(bar->FloatLeft(), w->x());
        EXPECT_EQ(bar->FloatTop(), w->y());
    }
}
