// Dragging bars by mouse: along the site, floating off it, docking after the
// cursor rested over a zone, refused sides, Escape.
#include "bartestutil.h"
#include "platform/widgets/clock.h"
#include <QKeyEvent>
#include <QMouseEvent>

class DragTest : public BarTest
{
protected:
    void SetUp() override
    {
        BarTest::SetUp();
        form->setGeometry(100, 100, 500, 400);
        form->show();
        manager->SetWaitForDockingTime(300);
        docked = barOf(QStringLiteral("Oben"), 4, dsTop);
        docked->SetVisible(true);
        floating = barOf(QStringLiteral("Frei"), 3, dsNone);
        floating->SetFloatLeft(250);
        floating->SetFloatTop(300);
        floating->SetVisible(true);
        manager->AlignDockSites();
    }
    void TearDown() override
    {
        manager->Bars()->EndDrag();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BarTest::TearDown();
    }
    // Sends a mouse event at a screen point to the bar's current window.
    void mouseAt(TuxBar *bar, QEvent::Type type, const QPoint &screen)
    {
        QWidget *w = bar->Control();
        ASSERT_NE(w, nullptr);
        const QPoint local = w->mapFromGlobal(screen);
        QMouseEvent e(type, QPointF(local), QPointF(screen), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    QPoint captionPoint(TuxBar *bar)
    {
        const TPoint g = TuxBars::FloatingGrabPoint();
        return bar->Control()->mapToGlobal(QPoint(g.x, g.y));
    }
    QPoint gripPoint(TuxBar *bar) { return bar->Control()->mapToGlobal(QPoint(4, bar->Control()->height() / 2)); }
    QPoint topZone() { return form->mapToGlobal(QPoint(300, 3)); }

    TFakeClockScope time;
    TuxBar *docked = nullptr, *floating = nullptr;
};

TEST_F(DragTest, AFloatingBarRestingOnTheTopZoneDocksAfterTheWaitingTime)
{
    mouseAt(floating, QEvent::MouseButtonPress, captionPoint(floating));
    ASSERT_TRUE(manager->Bars()->Dragging);
    mouseAt(floating, QEvent::MouseMove, topZone());
    time.clock.Advance(299);
    EXPECT_EQ(floating->DockingStyle(), dsNone);
    time.clock.Advance(1);
    EXPECT_EQ(floating->DockingStyle(), dsTop);
    ASSERT_NE(floating->Control(), nullptr);
    EXPECT_EQ(floating->Control()->DockingStyle(), dsTop);
    mouseAt(floating, QEvent::MouseButtonRelease, topZone());
    EXPECT_FALSE(manager->Bars()->Dragging);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(manager->Bars()->DockControl(dsTop)->RowCount() >= 1, true);
}

TEST_F(DragTest, MovingOnRestartsTheWaitAndAReleaseBeforeItLeavesTheBarFloating)
{
    mouseAt(floating, QEvent::MouseButtonPress, captionPoint(floating));
    mouseAt(floating, QEvent::MouseMove, topZone());
    time.clock.Advance(200);
    mouseAt(floating, QEvent::MouseMove, topZone() + QPoint(10, 0));
    time.clock.Advance(200);
    EXPECT_EQ(floating->DockingStyle(), dsNone);
    mouseAt(floating, QEvent::MouseButtonRelease, topZone() + QPoint(10, 0));
    time.clock.Advance(1000);
    EXPECT_EQ(floating->DockingStyle(), dsNone);
}

TEST_F(DragTest, RefusedSidesKeepTheBarFloating)
{
    struct Case { TuxBarDockingStyles barNot; bool eventRefuses; };
    const Case cases[] = {{DockingStyleBit(dsTop), false}, {0, true}};
    for (const Case &c : cases) {
        floating->NotDocking = c.barNot;
        manager->OnDocking = [&](TuxBar *, TuxBarDockingStyle style, bool &allow) {
            if (c.eventRefuses && style != dsNone)
                allow = false;
        };
        mouseAt(floating, QEvent::MouseButtonPress, captionPoint(floating));
        mouseAt(floating, QEvent::MouseMove, topZone());
        time.clock.Advance(1000);
        EXPECT_EQ(floating->DockingStyle(), dsNone);
        mouseAt(floating, QEvent::MouseButtonRelease, topZone());
    }
}

TEST_F(DragTest, EscapeLeavesTheBarWhereTheLastMovePutIt)
{
    const QPoint start = captionPoint(floating);
    mouseAt(floating, QEvent::MouseButtonPress, start);
    mouseAt(floating, QEvent::MouseMove, start + QPoint(40, 30));
    const QPoint moved = floating->Control()->pos();
    EXPECT_EQ(moved, QPoint(250 + 40, 300 + 30));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &esc);
    EXPECT_FALSE(manager->Bars()->Dragging);
    mouseAt(floating, QEvent::MouseMove, start + QPoint(90, 90));
    EXPECT_EQ(floating->Control()->pos(), moved);
    EXPECT_EQ(floating->FloatLeft(), 290);
}

TEST_F(DragTest, ADockedBarFloatsWhenDraggedOffEverySiteAndSlidesAlongItsRow)
{
    const QPoint grip = gripPoint(docked);
    mouseAt(docked, QEvent::MouseButtonPress, grip);
    ASSERT_TRUE(manager->Bars()->Dragging);
    mouseAt(docked, QEvent::MouseMove, grip + QPoint(60, 0));
    EXPECT_EQ(docked->DockingStyle(), dsTop);
    EXPECT_GE(docked->Control()->x(), 50);
    // Far into the form: floating at once, no waiting.
    mouseAt(docked, QEvent::MouseMove, form->mapToGlobal(QPoint(250, 200)));
    EXPECT_EQ(docked->DockingStyle(), dsNone);
    // Back over the zone: docking waits again.
    mouseAt(docked, QEvent::MouseMove, topZone());
    EXPECT_EQ(docked->DockingStyle(), dsNone);
    time.clock.Advance(300);
    EXPECT_EQ(docked->DockingStyle(), dsTop);
    mouseAt(docked, QEvent::MouseButtonRelease, topZone());
    EXPECT_FALSE(manager->Bars()->Dragging);
}

TEST_F(DragTest, ABarThatMayGoNowhereDoesNotMove)
{
    floating->NotDocking = DockingStyleBit(dsNone) | DockingStyleBit(dsLeft) | DockingStyleBit(dsTop) |
                           DockingStyleBit(dsRight) | DockingStyleBit(dsBottom);
    const QPoint before = floating->Control()->pos();
    mouseAt(floating, QEvent::MouseButtonPress, captionPoint(floating));
    EXPECT_FALSE(manager->Bars()->Dragging);
    mouseAt(floating, QEvent::MouseMove, captionPoint(floating) + QPoint(30, 30));
    EXPECT_EQ(floating->Control()->pos(), before);
}

TEST_F(DragTest, ABarDroppedOnTheInsertionLineGetsARowOfItsOwn)
{
    // Two bars share the top row; the drag takes the second one by its grip.
    TuxBar *second = barOf(QStringLiteral("Zweite"), 2, dsTop);
    second->SetDockedLeft(300);
    second->SetVisible(true);
    manager->AlignDockSites();
    TuxDockControl *top = manager->Bars()->DockControl(dsTop);
    ASSERT_EQ(top->RowCount(), 1);
    ASSERT_EQ(top->Row(0)->ColCount(), 2);
    const int rowHeight = top->height();
    const QPoint grip = gripPoint(second);
    mouseAt(second, QEvent::MouseButtonPress, grip);
    ASSERT_TRUE(manager->Bars()->Dragging);
    // Along the row it stays in the row.
    mouseAt(second, QEvent::MouseMove, grip + QPoint(-20, 0));
    EXPECT_EQ(top->RowCount(), 1);
    // A few pixels down the point reaches the row's insertion line: a new row.
    int moved = 0;
    for (int dy = 1; dy < rowHeight && top->RowCount() == 1; ++dy) {
        mouseAt(second, QEvent::MouseMove, grip + QPoint(-20, dy));
        moved = dy;
    }
    EXPECT_EQ(top->RowCount(), 2);
    EXPECT_LE(moved, 10);   // the line lies 9 pixels into the band, not at the row's far edge
    int row = -1;
    top->FindCol(second->Control(), &row);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(second->Control()->y(), rowHeight);
    // Back where it was taken: it joins the first row again.
    mouseAt(second, QEvent::MouseMove, grip + QPoint(-20, 0));
    mouseAt(second, QEvent::MouseButtonRelease, grip + QPoint(-20, 0));
    EXPECT_EQ(top->RowCount(), 1);
    EXPECT_EQ(top->Row(0)->ColCount(), 2);
}
