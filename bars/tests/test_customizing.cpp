// Customizing: commands dragged onto bars, links moved, copied, removed and
// given a separator by dragging.
#include "bartestutil.h"
#include <QKeyEvent>
#include <QMouseEvent>

class CustomizingTest : public BarTest
{
protected:
    void SetUp() override
    {
        BarTest::SetUp();
        form->setGeometry(100, 100, 600, 400);
        form->show();
        a = barOf(QStringLiteral("A"), 3, dsTop);
        a->SetVisible(true);
        b = barOf(QStringLiteral("B"), 2, dsBottom);
        b->SetVisible(true);
        manager->AlignDockSites();
        manager->SetCustomizingMode(true);
        extra = button(QStringLiteral("Neu"));
    }
    void TearDown() override
    {
        manager->SetCustomizingMode(false);
        BarTest::TearDown();
    }
    QStringList names(TuxBar *bar)
    {
        QStringList s;
        for (int i = 0; i < bar->ItemLinks()->Count(); ++i)
            s << bar->ItemLinks()->GetItem(i)->Item()->Name();
        return s;
    }
    // Screen point at a fraction of a link's width, in its middle row.
    QPoint at(TuxBar *bar, int i, double fx = 0.5)
    {
        TuxBarControl *c = bar->Control();
        c->CalcLayout();
        const TRect r = bar->ItemLinks()->GetItem(i)->ItemRect;
        const TPoint p = c->ClientToScreen(TPoint(r.left + int(r.Width() * fx), (r.top + r.bottom) / 2));
        return QPoint(p.x, p.y);
    }
    void mouse(QWidget *w, QEvent::Type type, const QPoint &screen, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const QPoint local = w->mapFromGlobal(screen);
        QMouseEvent e(type, QPointF(local), QPointF(screen), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, mods);
        QApplication::sendEvent(w, &e);
    }
    // Presses on a link of a bar and moves and releases at a screen point.
    void dragLink(TuxBar *bar, int i, const QPoint &to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget *w = bar->Control();
        const QPoint from = at(bar, i);
        mouse(w, QEvent::MouseButtonPress, from);
        mouse(w, QEvent::MouseMove, to, mods);
        mouse(w, QEvent::MouseButtonRelease, to, mods);
    }
    void dropCommand(const QPoint &to)
    {
        manager->DragCommand(extra, nullptr, TPoint(0, 0));
        manager->DragCommandMove(TPoint(to.x() - 20, to.y()), false);
        manager->DragCommandMove(TPoint(to.x(), to.y()), false);
        manager->DragCommandEnd(TPoint(to.x(), to.y()), false, true);
    }
    TuxBar *a = nullptr, *b = nullptr;
    TuxBarButton *extra = nullptr;
};

TEST_F(CustomizingTest, ACommandDroppedOnAButtonGoesBeforeOrAfterItByTheHalf)
{
    struct Case { double fx; QStringList order; };
    const Case cases[] = {
        {0.75, {QStringLiteral("A0"), QStringLiteral("A1"), QStringLiteral("Neu"), QStringLiteral("A2")}},
        {0.25, {QStringLiteral("A0"), QStringLiteral("Neu"), QStringLiteral("A1"), QStringLiteral("A2")}},
    };
    for (const Case &c : cases) {
        while (extra->GetLinkCount() > 0)
            a->ItemLinks()->Delete(extra->GetLink(0)->Index());
        dropCommand(at(a, 1, c.fx));
        EXPECT_EQ(names(a), c.order) << c.fx;
    }
    EXPECT_FALSE(manager->DraggingCommand());
    EXPECT_TRUE(manager->IsModified());
}

TEST_F(CustomizingTest, ACommandDroppedOnAnEmptyBarIsAppendedAndOffEveryBarNothingHappens)
{
    TuxBar *empty = barOf(QStringLiteral("Leer"), 0, dsNone);
    empty->SetFloatLeft(300);
    empty->SetFloatTop(250);
    empty->SetVisible(true);
    const QPoint inside = empty->Control()->mapToGlobal(empty->Control()->rect().center());
    dropCommand(inside);
    EXPECT_EQ(names(empty), QStringList{QStringLiteral("Neu")});
    dropCommand(form->mapToGlobal(QPoint(300, 200)));
    EXPECT_EQ(extra->GetLinkCount(), 1);
}

TEST_F(CustomizingTest, AButtonDraggedOntoItselfBeginsAGroupFromFourPixels)
{
    struct Case { int dx; bool group; };
    const Case cases[] = {{3, false}, {4, true}, {-3, true}, {-4, false}};
    for (const Case &c : cases) {
        dragLink(a, 1, at(a, 1) + QPoint(c.dx, 0));
        EXPECT_EQ(a->ItemLinks()->GetItem(1)->OwnBeginGroup(), c.group) << c.dx;
        EXPECT_EQ(names(a).size(), 3);
    }
}

TEST_F(CustomizingTest, AButtonDraggedOffEveryBarIsRemovedWithCtrlItStays)
{
    dragLink(a, 0, form->mapToGlobal(QPoint(300, 200)), Qt::ControlModifier);
    EXPECT_EQ(names(a), (QStringList{QStringLiteral("A0"), QStringLiteral("A1"), QStringLiteral("A2")}));
    dragLink(a, 0, form->mapToGlobal(QPoint(300, 200)));
    EXPECT_EQ(names(a), (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
}

TEST_F(CustomizingTest, AButtonDraggedToAnotherBarMovesThereAndWithCtrlIsCopied)
{
    dragLink(a, 2, at(b, 0, 0.2));
    EXPECT_EQ(names(a), (QStringList{QStringLiteral("A0"), QStringLiteral("A1")}));
    EXPECT_EQ(names(b), (QStringList{QStringLiteral("A2"), QStringLiteral("B0"), QStringLiteral("B1")}));
    dragLink(a, 0, at(b, 2, 0.8), Qt::ControlModifier);
    EXPECT_EQ(names(a), (QStringList{QStringLiteral("A0"), QStringLiteral("A1")}));
    EXPECT_EQ(names(b), (QStringList{QStringLiteral("A2"), QStringLiteral("B0"), QStringLiteral("B1"), QStringLiteral("A0")}));
}

TEST_F(CustomizingTest, ThePendingPressDoesNotDragAndEscapeCancelsADrag)
{
    QWidget *w = a->Control();
    const QPoint from = at(a, 0);
    mouse(w, QEvent::MouseButtonPress, from);
    mouse(w, QEvent::MouseMove, from + QPoint(1, 0));
    EXPECT_FALSE(manager->DraggingCommand());
    mouse(w, QEvent::MouseMove, form->mapToGlobal(QPoint(300, 200)));
    EXPECT_TRUE(manager->DraggingCommand());
    mouse(w, QEvent::MouseMove, at(b, 0, 0.8));
    EXPECT_TRUE(manager->DropMarkVisible());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &esc);
    EXPECT_FALSE(manager->DraggingCommand());
    mouse(w, QEvent::MouseButtonRelease, at(b, 0, 0.8));
    EXPECT_EQ(names(a).size(), 3);
    EXPECT_EQ(names(b).size(), 2);
}
