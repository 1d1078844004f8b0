// The caption buttons of the main-menu bar: the minimize, restore and close
// buttons of a maximised MDI child and the close button of ShowCloseButton,
// their places and room, presses through real mouse events, and menu mode
// giving the focus back.
#include "barreference.h"
#include "bartestutil.h"
#include "bars/subitems.h"
#include <QLineEdit>
#include <QTest>

class CaptionButtonTest : public BarTest
{
protected:
    void SetUp() override
    {
        BarTest::SetUp();
        form->resize(500, 300);
        form->show();
    }
    void TearDown() override
    {
        childManager.reset();
        child.reset();
        BarTest::TearDown();
    }
    // The main-menu bar with three top-level menus.
    TuxBar *mainMenu(TuxBarDockingStyle style)
    {
        TuxBar *bar = manager->Bars()->Add();
        bar->SetIsMainMenu(true);
        bar->SetCaption(QStringLiteral("Hauptmenü"));
        bar->SetDockingStyle(style);
        bar->SetFloatLeft(120);
        bar->SetFloatTop(120);
        for (const QString &caption : {QStringLiteral("&Datei"), QStringLiteral("&Akte"), QStringLiteral("&Fenster")}) {
            auto *sub = new TuxBarSubItem(manager.get());
            sub->SetName(QStringLiteral("mnu%1%2").arg(caption.mid(1)).arg(++m_menus));
            sub->SetCaption(caption);
            bar->ItemLinks()->Add()->SetItem(sub);
        }
        bar->SetVisible(true);
        manager->AlignDockSites();
        return bar;
    }
    // An MDI child form with its own manager, shown maximised; flags without
    // CustomizeWindowHint get the full system menu.
    void maximisedChild(Qt::WindowFlags flags = Qt::Window)
    {
        child = std::make_unique<QWidget>(nullptr, flags);
        child->setObjectName(QStringLiteral("FormAkte"));
        childManager = std::make_unique<TuxBarManager>(child.get(), QStringLiteral("uxBarManAkte"));
        child->showMaximized();
        manager->UpdateMDIMerge(childManager.get(), true);
    }
    QPoint centreOf(TuxBarControl *c, const TRect &r)
    {
        const TPoint w = c->ClientToWidget(TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        return QPoint(w.x, w.y);
    }
    // Presses on button index, moves to the point and releases there.
    void pressMoveRelease(TuxBarControl *c, int index, QPoint releaseAt)
    {
        const QPoint at = centreOf(c, c->CaptionButtonRect(index));
        QTest::mousePress(c, Qt::LeftButton, {}, at);
        if (releaseAt != at)
            QTest::mouseMove(c, releaseAt);
        QTest::mouseRelease(c, Qt::LeftButton, {}, releaseAt);
    }
    void pressAndRelease(TuxBarControl *c, int index)
    {
        pressMoveRelease(c, index, centreOf(c, c->CaptionButtonRect(index)));
    }
    std::unique_ptr<QWidget> child;
    std::unique_ptr<TuxBarManager> childManager;
    int m_menus = 0;
};

TEST_F(CaptionButtonTest, ButtonsSitAtTheEndOfTheBarAndTakeTheirRoomFromTheLinks)
{
    // Button places relative to the client area: x from the right edge
    // (horizontal and floating bars) or centred, y centred, from the bottom
    // (vertical bars) or at the bottom (floating bars). Buttons are 16 x 14.
    struct Case
    {
        TuxBarDockingStyle style;
        bool mdi;
        int along[3];   // offsets from the right (or bottom) end; 0 = not shown
        int room;       // growth of the bar's length (height for floating bars)
    };
    const Case cases[] = {
        {dsTop, true, {-50, -34, -16}, 50},
        {dsTop, false, {0, 0, -16}, 16},
        {dsBottom, true, {-50, -34, -16}, 50},
        {dsLeft, true, {-44, -30, -14}, 44},
        {dsRight, false, {0, 0, -14}, 14},
        {dsNone, true, {-50, -34, -16}, 14},
        {dsNone, false, {0, 0, -16}, 14},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "style " << int(k.style) << (k.mdi ? " mdi" : " close"));
        TuxBar *bar = mainMenu(k.style);
        TuxBarControl *c = bar->Control();
        ASSERT_NE(c, nullptr);
        const bool vertical = IsVerticalStyle(k.style);
        auto length = [&] { return vertical || k.style == dsNone ? c->GetMaxHeight(k.style) : c->GetMaxWidth(k.style); };
        EXPECT_FALSE(c->HasCaptionButtons());
        const int before = length();
        if (k.mdi)
            maximisedChild();
        else
            manager->SetShowCloseButton(true);
        c = bar->Control();
        EXPECT_EQ(c->ShowsMDIButtons(), k.mdi);
        EXPECT_TRUE(c->HasCaptionButtons());
        EXPECT_EQ(c->CaptionButtonWidth(), 16);
        EXPECT_EQ(c->CaptionButtonHeight(), 14);
        EXPECT_EQ(length() - before, k.room);
        c->CalcLayout();
        const int cw = c->ClientWidth(), ch = c->ClientHeight();
        for (int i = 0; i < 3; ++i) {
            const TRect r = c->CaptionButtonRect(i);
            if (k.along[i] == 0) {
                EXPECT_TRUE(r.IsEmpty()) << i;
                continue;
            }
            TRect expected;
            if (vertical)
                expected = Bounds((cw - 16) / 2, ch + k.along[i], 16, 14);
            else if (k.style == dsNone)
                expected = Bounds(cw + k.along[i], ch - 14, 16, 14);
            else
                expected = Bounds(cw + k.along[i], (ch - 14) / 2, 16, 14);
            EXPECT_EQ(r, expected) << i;
            EXPECT_EQ(c->CaptionButtonAt(TPoint(r.left + 3, r.top + 3)), i);
            // No link lies under a button.
            for (int j = 0; j < bar->ItemLinks()->Count(); ++j) {
                const TRect lr = bar->ItemLinks()->GetItem(j)->ItemRect;
                EXPECT_FALSE(!lr.IsEmpty() && lr.Intersects(r)) << "link " << j << " under button " << i;
            }
        }
        // Gone again with the child restored and the close button off.
        if (k.mdi)
            manager->UpdateMDIMerge(childManager.get(), false);
        manager->SetShowCloseButton(false);
        EXPECT_FALSE(bar->Control()->HasCaptionButtons());
        EXPECT_EQ(length(), before);
        manager->Bars()->Delete(manager->Bars()->IndexOf(bar));
        childManager.reset();
        child.reset();
        manager->UpdateMDIMerge(nullptr, false);
    }
}

TEST_F(CaptionButtonTest, EachMDIButtonActsOnTheChildWhenReleasedOverIt)
{
    int closeEvents = 0;
    manager->OnCloseButtonClick = [&](TObject *) { ++closeEvents; };
    // Docked across, docked upright and floating.
    for (TuxBarDockingStyle style : {dsTop, dsLeft, dsNone}) {
        SCOPED_TRACE(int(style));
        TuxBar *bar = mainMenu(style);
        maximisedChild();
        TuxBarControl *c = bar->Control();
        ASSERT_TRUE(c->ShowsMDIButtons());

        // Pressing pushes the button; the action waits for the release.
        QTest::mousePress(c, Qt::LeftButton, {}, centreOf(c, c->CaptionButtonRect(TuxBarControl::cbMinimize)));
        EXPECT_EQ(c->PressedCaptionButton(), int(TuxBarControl::cbMinimize));
        EXPECT_TRUE(c->PressedCaptionButtonPushed());
        EXPECT_FALSE(child->isMinimized());
        QTest::mouseRelease(c, Qt::LeftButton, {}, centreOf(c, c->CaptionButtonRect(TuxBarControl::cbMinimize)));
        EXPECT_EQ(c->PressedCaptionButton(), -1);
        EXPECT_TRUE(child->isMinimized());
        EXPECT_FALSE(c->MouseCapture());

        child->showMaximized();
        pressAndRelease(c, TuxBarControl::cbRestore);
        EXPECT_FALSE(child->isMaximized());
        EXPECT_FALSE(child->isMinimized());

        child->showMaximized();
        pressAndRelease(c, TuxBarControl::cbClose);
        EXPECT_FALSE(child->isVisible());
        // The close button of a child is not the manager's close button.
        EXPECT_EQ(closeEvents, 0);

        manager->UpdateMDIMerge(nullptr, false);
        manager->Bars()->Delete(manager->Bars()->IndexOf(bar));
        childManager.reset();
        child.reset();
    }
}

TEST_F(CaptionButtonTest, APressMovedOffBeforeTheReleaseDoesNothing)
{
    TuxBar *bar = mainMenu(dsTop);
    maximisedChild();
    TuxBarControl *c = bar->Control();
    const QPoint off = centreOf(c, bar->ItemLinks()->GetItem(0)->ItemRect);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QPoint at = centreOf(c, c->CaptionButtonRect(i));
        QTest::mousePress(c, Qt::LeftButton, {}, at);
        QTest::mouseMove(c, off);
        EXPECT_EQ(c->PressedCaptionButton(), i);
        EXPECT_FALSE(c->PressedCaptionButtonPushed());
        // Back over it the button is pushed again; off again before the release.
        QTest::mouseMove(c, at);
        EXPECT_TRUE(c->PressedCaptionButtonPushed());
        QTest::mouseMove(c, off);
        QTest::mouseRelease(c, Qt::LeftButton, {}, off);
        EXPECT_EQ(c->PressedCaptionButton(), -1);
        EXPECT_TRUE(child->isVisible());
        EXPECT_TRUE(child->isMaximized());
        // Nor did the release over the menu entry open anything.
        EXPECT_FALSE(c->Active());
    }
    // Released over another caption button: neither acts.
    pressMoveRelease(c, TuxBarControl::cbClose, centreOf(c, c->CaptionButtonRect(TuxBarControl::cbMinimize)));
    EXPECT_TRUE(child->isVisible());
    EXPECT_TRUE(child->isMaximized());
}

TEST_F(CaptionButtonTest, APressLetsGoWithoutActingWhenTheFormLosesTheActivationOrHides)
{
    TuxBar *bar = mainMenu(dsTop);
    maximisedChild();
    TuxBarControl *c = bar->Control();
    for (QEvent::Type type : {QEvent::WindowDeactivate, QEvent::Hide}) {
        SCOPED_TRACE(int(type));
        const QPoint at = centreOf(c, c->CaptionButtonRect(TuxBarControl::cbClose));
        QTest::mousePress(c, Qt::LeftButton, {}, at);
        ASSERT_EQ(c->PressedCaptionButton(), int(TuxBarControl::cbClose));
        QEvent e(type);
        QApplication::sendEvent(form.get(), &e);
        EXPECT_EQ(c->PressedCaptionButton(), -1);
        EXPECT_FALSE(c->MouseCapture());
        QTest::mouseRelease(c, Qt::LeftButton, {}, at);
        EXPECT_TRUE(child->isVisible());
    }
}

TEST_F(CaptionButtonTest, ButtonsFollowTheChildsSystemMenu)
{
    TuxBar *bar = mainMenu(dsTop);
    // Without a minimize entry the minimize button is inactive and ignores
    // presses; restore stays enabled.
    maximisedChild(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint);
    TuxBarControl *c = bar->Control();
    ASSERT_TRUE(c->ShowsMDIButtons());
    EXPECT_FALSE(c->CaptionButtonEnabled(TuxBarControl::cbMinimize));
    EXPECT_TRUE(c->CaptionButtonEnabled(TuxBarControl::cbRestore));
    EXPECT_FALSE(c->CaptionButtonEnabled(TuxBarControl::cbClose));
    for (int i : {int(TuxBarControl::cbMinimize), int(TuxBarControl::cbClose)}) {
        QTest::mousePress(c, Qt::LeftButton, {}, centreOf(c, c->CaptionButtonRect(i)));
        EXPECT_EQ(c->PressedCaptionButton(), -1);
        QTest::mouseRelease(c, Qt::LeftButton, {}, centreOf(c, c->CaptionButtonRect(i)));
        EXPECT_TRUE(child->isVisible());
        EXPECT_TRUE(child->isMaximized());
    }
    // A disabled child window disables its entries too.
    childManager.reset();
    child.reset();
    maximisedChild();
    child->setEnabled(false);
    EXPECT_FALSE(bar->Control()->CaptionButtonEnabled(TuxBarControl::cbMinimize));
    EXPECT_TRUE(bar->Control()->CaptionButtonEnabled(TuxBarControl::cbRestore));
    childManager.reset();
    child.reset();

    // A child without a system menu shows no buttons; ShowCloseButton then
    // shows its close button, always enabled.
    maximisedChild(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    EXPECT_FALSE(bar->Control()->HasCaptionButtons());
    manager->SetShowCloseButton(true);
    c = bar->Control();
    EXPECT_FALSE(c->ShowsMDIButtons());
    EXPECT_TRUE(c->CaptionButtonRect(TuxBarControl::cbMinimize).IsEmpty());
    EXPECT_TRUE(c->CaptionButtonEnabled(TuxBarControl::cbClose));
}

TEST_F(CaptionButtonTest, TheSingleCloseButtonFiresTheManagersEventOnRelease)
{
    TuxBar *bar = mainMenu(dsTop);
    manager->SetShowCloseButton(true);
    int closeEvents = 0;
    manager->OnCloseButtonClick = [&](TObject *sender) {
        EXPECT_EQ(sender, manager.get());
        ++closeEvents;
    };
    TuxBarControl *c = bar->Control();
    pressMoveRelease(c, TuxBarControl::cbClose, centreOf(c, bar->ItemLinks()->GetItem(1)->ItemRect));
    EXPECT_EQ(closeEvents, 0);
    pressAndRelease(c, TuxBarControl::cbClose);
    EXPECT_EQ(closeEvents, 1);
    // Customizing ignores the button.
    manager->SetCustomizingMode(true);
    pressAndRelease(bar->Control(), TuxBarControl::cbClose);
    manager->SetCustomizingMode(false);
    EXPECT_EQ(closeEvents, 1);
    // Other bars have none.
    TuxBar *tools = barOf(QStringLiteral("Werkzeuge"), 2);
    tools->SetVisible(true);
    EXPECT_FALSE(tools->Control()->HasCaptionButtons());
}

TEST_F(CaptionButtonTest, ReferenceRenders)
{
    struct Case
    {
        const char *name;
        bool mdi;
        bool flat;
    };
    const Case cases[] = {{"mainmenu_mdi_buttons", true, false}, {"mainmenu_flat_close", false, true}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        TuxBar *bar = mainMenu(dsTop);
        if (k.mdi)
            maximisedChild();
        manager->SetShowCloseButton(!k.mdi);
        manager->SetFlatCloseButton(k.flat);
        compareWithReference(bar->Control()->PaintToImage(), QString::fromLatin1(k.name));
        manager->Bars()->Delete(manager->Bars()->IndexOf(bar));
        manager->UpdateMDIMerge(nullptr, false);
        childManager.reset();
        child.reset();
    }
}

TEST_F(CaptionButtonTest, MenuModeGivesTheFocusBackWhenItEnds)
{
    auto *first = new QLineEdit(form.get());
    auto *second = new QLineEdit(form.get());
    first->setGeometry(10, 100, 100, 20);
    second->setGeometry(10, 130, 100, 20);
    first->show();
    second->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    first->setFocus();
    ASSERT_TRUE(first->hasFocus());
    TuxBar *bar = mainMenu(dsTop);
    TuxBarControl *c = bar->Control();
    c->Activate(nullptr);
    EXPECT_TRUE(c->Active());
    EXPECT_EQ(c->PrevFocus(), first);
    // Something else took the focus meanwhile; leaving menu mode brings it back.
    second->setFocus();
    c->SendKey(VK_ESCAPE, 0);
    EXPECT_FALSE(c->Active());
    EXPECT_TRUE(first->hasFocus());
    EXPECT_EQ(c->PrevFocus(), nullptr);
    // A widget hidden meanwhile does not get it.
    c->Activate(nullptr);
    second->setFocus();
    first->hide();
    c->Deactivate();
    EXPECT_TRUE(second->hasFocus());
}
