// Item hints: delay, duration, quick re-show, shortcut text, disabled items,
// placement near the bottom of the work area.
#include "bartestutil.h"
#include "bars/barhints.h"
#include "platform/widgets/clock.h"
#include <QMouseEvent>

class HintTest : public BarTest
{
protected:
    void SetUp() override
    {
        BarTest::SetUp();
        form->show();
        bar = barOf(QStringLiteral("Leiste"), 3);
        link(0)->Item()->SetHint(QStringLiteral("Speichern|Speichert das Dokument"));
        link(0)->Item()->SetShortCut(16384 + 'S');
        link(1)->Item()->SetHint(QStringLiteral("Drucken"));
        bar->SetVisible(true);
        manager->AlignDockSites();
    }
    TuxBarItemLink *link(int i) { return bar->ItemLinks()->GetItem(i); }
    void hover(int i)
    {
        TuxBarControl *c = bar->Control();
        c->CalcLayout();
        const TRect r = link(i)->ItemRect;
        const TPoint w = c->ClientToWidget(TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        QMouseEvent e(QEvent::MouseMove, QPointF(w.x, w.y), QPointF(c->mapToGlobal(QPoint(w.x, w.y))), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(c, &e);
    }
    void leave()
    {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(bar->Control(), &e);
    }
    static bool shown() { return BarHintWindow() && BarHintWindow()->isVisible(); }
    static QString text() { return shown() ? BarHintWindow()->Text() : QString(); }

    TFakeClockScope time;
    TuxBar *bar = nullptr;
};

TEST_F(HintTest, TheShortPartShowsAfterOneSecondWithTheShortcutAndGoesAfterTen)
{
    manager->SetShowShortCutInHint(true);
    hover(0);
    time.clock.Advance(999);
    EXPECT_FALSE(shown());
    time.clock.Advance(1);
    ASSERT_TRUE(shown());
    EXPECT_EQ(text(), QStringLiteral("Speichern (Strg+S)"));
    EXPECT_EQ(bar->Control()->WindowHint(), QStringLiteral("Speichert das Dokument"));
    // Below the cursor.
    const TPoint cursor = bar->Control()->LastCursorPos;
    EXPECT_EQ(BarHintWindow()->y(), cursor.y + 20);
    time.clock.Advance(9999);
    EXPECT_TRUE(shown());
    time.clock.Advance(1);
    EXPECT_FALSE(shown());
}

TEST_F(HintTest, WithoutTheOptionNoShortcutAndTheNextItemShowsAtOnce)
{
    hover(0);
    time.clock.Advance(1000);
    EXPECT_EQ(text(), QStringLiteral("Speichern"));
    hover(1);
    EXPECT_EQ(text(), QStringLiteral("Drucken"));
    // Leaving, then coming back within 0.4 seconds: at once.
    leave();
    EXPECT_FALSE(shown());
    time.clock.Advance(300);
    hover(0);
    EXPECT_EQ(text(), QStringLiteral("Speichern"));
    leave();
    time.clock.Advance(400);
    hover(1);
    EXPECT_FALSE(shown());
    time.clock.Advance(1000);
    EXPECT_TRUE(shown());
}

TEST_F(HintTest, DisabledItemsItemsWithoutHintAndSwitchedOffHintsShowNone)
{
    manager->ShowHintForDisabledItems = false;
    link(1)->Item()->SetEnabled(false);
    link(2)->Item()->SetHint(QString());
    hover(1);
    time.clock.Advance(1000);
    EXPECT_FALSE(shown());
    hover(2);
    time.clock.Advance(1000);
    EXPECT_FALSE(shown());
    hover(0);
    time.clock.Advance(1000);
    EXPECT_TRUE(shown());
    // Switching hints off takes the shown one away.
    manager->SetShowHint(false);
    EXPECT_FALSE(shown());
    hover(1);
    hover(0);
    time.clock.Advance(1000);
    EXPECT_FALSE(shown());
}

TEST_F(HintTest, NearTheBottomTheHintGoesAboveThePoint)
{
    const TRect wa = GetWorkArea(TPoint(10, 10));
    TuxBarHintWindow w;
    w.ActivateHint(TPoint(wa.right + 40, wa.bottom - 5), QStringLiteral("Ein Hinweis"), manager.get());
    EXPECT_EQ(w.y(), wa.bottom - 55);
    EXPECT_EQ(w.x() + w.width(), wa.right);
}

TEST_F(HintTest, TheQuickCustomizeMarkerTurnsHotUnderTheCursorAndSaysWhatItOffers)
{
    auto moveTo = [](TuxBarControl *c, const QPoint &w) {
        QMouseEvent e(QEvent::MouseMove, QPointF(w), QPointF(c->mapToGlobal(w)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(c, &e);
    };
    auto markerPoint = [](TuxBarControl *c) {
        const TRect r = c->GetMarkerRect();
        const TPoint w = c->ClientToWidget(TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        return QPoint(w.x, w.y);
    };
    // The standard style has no marker to turn hot.
    manager->SetStyle(bmsStandard);
    bar->SetAllowQuickCustomizing(true);
    moveTo(bar->Control(), markerPoint(bar->Control()));
    EXPECT_EQ(bar->Control()->MarkState(), 0);
    manager->SetStyle(bmsEnhanced);
    for (TuxBarDockingStyle style : {dsTop, dsNone}) {
        SCOPED_TRACE(int(style));
        bar->SetDockingStyle(style);
        manager->AlignDockSites();
        TuxBarControl *c = bar->Control();
        c->CalcLayout();
        ASSERT_TRUE(c->HasMarker());
        QCursor::setPos(c->mapToGlobal(markerPoint(c)));
        moveTo(c, markerPoint(c));
        EXPECT_EQ(c->MarkState(), 1);
        time.clock.Advance(1000);
        EXPECT_EQ(text(), QStringLiteral("Mehr Schaltflächen"));
        if (style == dsNone) {
            // In the caption no move tells that the cursor went: the watch does.
            QCursor::setPos(c->mapToGlobal(QPoint(c->width() / 2, c->height() - 2)) + QPoint(0, 40));
            time.clock.Advance(50);
        } else {
            hover(1);
        }
        EXPECT_EQ(c->MarkState(), 0);
    }
}
