// Presses, releases and keys on toolbar windows.
#include "bartestutil.h"
#include "platform/widgets/textbox.h"
#include <QMouseEvent>

class InputTest : public BarTest
{
protected:
    void SetUp() override
    {
        BarTest::SetUp();
        form->show();
        bar = barOf(QStringLiteral("Leiste"), 3);
        bar->SetVisible(true);
        for (int i = 0; i < 3; ++i)
            static_cast<TuxBarButton *>(link(i)->Item())->OnClick = [this, i](TObject *) { clicks << i; };
    }
    TuxBarItemLink *link(int i) { return bar->ItemLinks()->GetItem(i); }
    // Widget coordinates of the middle of a link.
    QPoint centre(int i)
    {
        TuxBarControl *c = bar->Control();
        c->CalcLayout();
        const TRect r = link(i)->ItemRect;
        const TPoint w = c->ClientToWidget(TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        return QPoint(w.x, w.y);
    }
    void mouse(QWidget *w, QEvent::Type type, QPoint p, Qt::MouseButton button = Qt::LeftButton)
    {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), type == QEvent::MouseMove ? Qt::NoButton : button,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    void click(int pressOn, int releaseOn)
    {
        QWidget *w = bar->Control();
        mouse(w, QEvent::MouseButtonPress, centre(pressOn));
        mouse(w, QEvent::MouseMove, centre(releaseOn), Qt::NoButton);
        mouse(w, QEvent::MouseButtonRelease, centre(releaseOn));
    }
    TuxBar *bar = nullptr;
    QList<int> clicks;
};

TEST_F(InputTest, PressAndReleaseOnAButtonClicksIt)
{
    click(1, 1);
    EXPECT_EQ(clicks, QList<int>{1});
    EXPECT_FALSE(bar->Control()->Active());
    EXPECT_EQ(TCustomuxBarControl::ActiveBarControl(), nullptr);
    click(0, 0);
    EXPECT_EQ(clicks, (QList<int>{1, 0}));
}

TEST_F(InputTest, ReleasingOverAnotherButtonRunsNeither)
{
    click(0, 2);
    EXPECT_TRUE(clicks.isEmpty());
    EXPECT_FALSE(bar->Control()->Active());
}

TEST_F(InputTest, DisabledButtonsDoNotClick)
{
    link(1)->Item()->SetEnabled(false);
    click(1, 1);
    EXPECT_TRUE(clicks.isEmpty());
}

TEST_F(InputTest, CheckButtonsToggleOnRelease)
{
    auto *b = static_cast<TuxBarButton *>(link(2)->Item());
    b->SetButtonStyle(bsChecked);
    QWidget *w = bar->Control();
    mouse(w, QEvent::MouseButtonPress, centre(2));
    EXPECT_FALSE(b->Down());
    mouse(w, QEvent::MouseButtonRelease, centre(2));
    EXPECT_TRUE(b->Down());
    EXPECT_EQ(clicks, QList<int>{2});
}

TEST_F(InputTest, KeyboardMovesAndRunsTheSelection)
{
    TuxBarControl *c = bar->Control();
    c->Activate(nullptr);
    EXPECT_EQ(c->SelectedItem(), link(0)->Control());
    c->SendKey(VK_RIGHT, 0);
    EXPECT_EQ(c->SelectedItem(), link(1)->Control());
    c->SendKey(VK_LEFT, 0);
    c->SendKey(VK_LEFT, 0);   // cyclic
    EXPECT_EQ(c->SelectedItem(), link(2)->Control());
    c->SendKey(VK_RETURN, 0);
    EXPECT_EQ(clicks, QList<int>{2});
    EXPECT_FALSE(c->Active());
    c->Activate(nullptr);
    c->SendKey(VK_ESCAPE, 0);
    EXPECT_FALSE(c->Active());
    EXPECT_EQ(clicks.size(), 1);
}

TEST_F(InputTest, AcceleratorsOfCaptionButtons)
{
    for (int i = 0; i < 3; ++i)
        static_cast<TuxBarButton *>(link(i)->Item())->SetPaintStyle(psCaptionGlyph);
    link(0)->Item()->SetCaption(QStringLiteral("&Datei"));
    link(1)->Item()->SetCaption(QStringLiteral("&Drucken"));
    link(2)->Item()->SetCaption(QStringLiteral("&Hilfe"));
    TuxBarControl *c = bar->Control();
    c->Activate(nullptr);
    c->SendKey('D', 0);   // two matches: select the next, run nothing
    EXPECT_EQ(c->SelectedItem(), link(1)->Control());
    EXPECT_TRUE(clicks.isEmpty());
    c->SendKey('H', 0);   // unique: runs it
    EXPECT_EQ(clicks, QList<int>{2});
}

TEST_F(InputTest, EditItemsTakeTheirWholeText)
{
    auto *edit = new TuxBarEdit(manager.get());
    edit->SetName(QStringLiteral("edtSuche"));
    QString changed;
    edit->OnChange = [&](TObject *) { changed = edit->Text(); };
    bar->ItemLinks()->Add()->SetItem(edit);
    TuxBarControl *c = bar->Control();
    c->Update();
    auto *control = dynamic_cast<TuxBarEditControl *>(bar->ItemLinks()->GetItem(3)->Control());
    ASSERT_TRUE(control);
    control->ControlActivate(true);
    ASSERT_TRUE(control->Editing());
    const QString longText(300, QLatin1Char('x'));
    control->Editor()->SetText(longText);
    EXPECT_EQ(control->GetEditorText().size(), 300);   // not cut at 255
    EXPECT_EQ(edit->GetCurText(), longText);
    Word enter = VK_RETURN;
    control->Editor()->OnKeyDown(nullptr, enter, 0);
    EXPECT_EQ(edit->Text(), longText);
    EXPECT_EQ(changed, longText);
    EXPECT_FALSE(control->Editing());
}

TEST_F(InputTest, FloatingCloseButtonClosesOnReleaseOverIt)
{
    bar->SetFloatClientWidth(100);
    bar->SetDockingStyle(dsNone);
    TuxBarControl *c = bar->Control();
    ASSERT_TRUE(c && c->isWindow());
    TuxBar *closed = nullptr;
    manager->OnBarClose = [&](TuxBarManager *, TuxBar *b) { closed = b; };
    const QPoint button(c->width() - FrameWidth() - SmallCaptionHeight() / 2, FrameHeight() + SmallCaptionHeight() / 2);
    mouse(c, QEvent::MouseButtonPress, button);
    mouse(c, QEvent::MouseButtonRelease, QPoint(5, c->height() - 3));   // released elsewhere
    EXPECT_TRUE(bar->Visible());
    mouse(c, QEvent::MouseButtonPress, button);
    mouse(c, QEvent::MouseButtonRelease, button);
    EXPECT_FALSE(bar->Visible());
    EXPECT_EQ(closed, bar);
}

TEST_F(InputTest, DoubleClickOnTheGripFloatsAndDocksAgain)
{
    TuxBarControl *c = bar->Control();
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(4, 10), QPointF(c->mapToGlobal(QPoint(4, 10))),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(c, &dbl);
    EXPECT_EQ(bar->DockingStyle(), dsNone);
    ASSERT_TRUE(bar->Control());
    EXPECT_TRUE(bar->Control()->isWindow());
    manager->NotDocking = DockingStyleBit(dsTop);   // refused: stays floating
    TuxBarControl *f = bar->Control();
    QMouseEvent dbl2(QEvent::MouseButtonDblClick, QPointF(f->width() / 2, 8), QPointF(f->mapToGlobal(QPoint(f->width() / 2, 8))),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f, &dbl2);
    EXPECT_EQ(bar->DockingStyle(), dsNone);
    manager->NotDocking = 0;
    QApplication::sendEvent(bar->Control(), &dbl2);
    EXPECT_EQ(bar->DockingStyle(), dsTop);
}
