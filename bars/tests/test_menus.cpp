// Drop-down menus from the main menu bar: opening by mouse and keyboard, the
// hover delay of sub-menus, Escape, Left and Right, placement, scrolling.
#include "menutestutil.h"
#include "platform/shell/desktop.h"

TEST_F(MenuTest, ClickingAMenuEntryOpensItsMenuBelowAndACommandRunsAndClosesTheChain)
{
    click(barWindow(), menuBar->ItemLinks()->GetItem(0));
    TuxBarSubMenuControl *menu = menuOf(datei);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(barWindow()->DropDownMode());
    const TRect r = menuBar->ItemLinks()->GetItem(0)->ItemRect;
    const TPoint below = barWindow()->ClientToScreen(TPoint(r.left, r.bottom));
    EXPECT_EQ(menu->pos(), QPoint(below.x, below.y));
    EXPECT_EQ(TCustomuxBarControl::ActiveBarControl(), menu);

    click(menu, datei->ItemLinks()->GetItem(1));
    EXPECT_EQ(clicked, QStringList{QStringLiteral("btnSpeichern")});
    EXPECT_EQ(TCustomuxBarControl::ActiveBarControl(), nullptr);
    EXPECT_EQ(menuOf(datei), nullptr);
    flush();
    EXPECT_TRUE(TuxBarSubMenuControl::OpenMenus().empty());
}

TEST_F(MenuTest, MenusSoundWhenTheyOpenAndWhenACommandInThemIsChosen)
{
    QStringList played;
    const shell::ThemeSoundHandler old = shell::setThemeSoundHandler([&](const QString &n) { played << n; });
    struct Restore
    {
        shell::ThemeSoundHandler h;
        ~Restore() { shell::setThemeSoundHandler(h); }
    } restore{old};
    // A toolbar button is no menu command: it plays nothing.
    TuxBar *tools = manager->Bars()->Add();
    tools->SetDockingStyle(dsTop);
    tools->ItemLinks()->Add()->SetItem(command(QStringLiteral("btnNeu"), QStringLiteral("&Neu")));
    tools->SetVisible(true);
    click(tools->Control(), tools->ItemLinks()->GetItem(0));
    EXPECT_EQ(played, QStringList());
    click(barWindow(), menuBar->ItemLinks()->GetItem(0));
    EXPECT_EQ(played, QStringList{QStringLiteral("menu-popup")});
    click(menuOf(datei), datei->ItemLinks()->GetItem(1));
    EXPECT_EQ(played, QStringList({QStringLiteral("menu-popup"), QStringLiteral("menu-click")}));
    EXPECT_EQ(clicked, QStringList({QStringLiteral("btnNeu"), QStringLiteral("btnSpeichern")}));
}

TEST_F(MenuTest, ClickingTheOpenEntryAgainClosesTheMenuAndLeavesMenuMode)
{
    click(barWindow(), menuBar->ItemLinks()->GetItem(0));
    ASSERT_NE(menuOf(datei), nullptr);
    click(barWindow(), menuBar->ItemLinks()->GetItem(0));
    EXPECT_EQ(menuOf(datei), nullptr);
    EXPECT_FALSE(barWindow()->Active());
    EXPECT_EQ(TCustomuxBarControl::ActiveBarControl(), nullptr);
}

TEST_F(MenuTest, MovingOverTheBarWhileAMenuIsOpenSwitchesMenus)
{
    click(barWindow(), menuBar->ItemLinks()->GetItem(0));
    hover(barWindow(), menuBar->ItemLinks()->GetItem(2));
    EXPECT_EQ(menuOf(datei), nullptr);
    ASSERT_NE(menuOf(ablage), nullptr);
    EXPECT_TRUE(menuOf(ablage)->isVisible());
}

TEST_F(MenuTest, KeyboardWalksTheMenuBarAndEscapeClosesOneLevelAtATime)
{
    barWindow()->Activate(nullptr);
    EXPECT_EQ(selectedCaption(barWindow()), QStringLiteral("&Datei"));
    EXPECT_EQ(menuOf(datei), nullptr);   // selected, not opened
    key(VK_RIGHT);
    EXPECT_EQ(selectedCaption(barWindow()), QStringLiteral("&Ansicht"));
    EXPECT_EQ(menuOf(ansicht), nullptr);
    key(VK_LEFT);
    key(VK_DOWN);
    TuxBarSubMenuControl *menu = menuOf(datei);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(selectedCaption(menu), QStringLiteral("&Öffnen"));
    key(VK_DOWN);
    EXPECT_EQ(selectedCaption(menu), QStringLiteral("&Speichern"));
    // Right on a command moves to the next menu of the bar, opened.
    key(VK_RIGHT);
    EXPECT_EQ(menuOf(datei), nullptr);
    ASSERT_NE(menuOf(ansicht), nullptr);
    EXPECT_EQ(selectedCaption(menuOf(ansicht)), QStringLiteral("&Liste"));
    key(VK_LEFT);
    ASSERT_NE(menuOf(datei), nullptr);
    // Into the sub-menu and out again.
    key(VK_END);
    EXPECT_EQ(selectedCaption(menuOf(datei)), QStringLiteral("&Export"));
    key(VK_RIGHT);
    ASSERT_NE(menuOf(export_), nullptr);
    EXPECT_EQ(selectedCaption(menuOf(export_)), QStringLiteral("&PDF"));
    key(VK_ESCAPE);
    EXPECT_EQ(menuOf(export_), nullptr);
    ASSERT_NE(menuOf(datei), nullptr);
    EXPECT_EQ(TCustomuxBarControl::ActiveBarControl(), menuOf(datei));
    key(VK_ESCAPE);
    EXPECT_EQ(menuOf(datei), nullptr);
    EXPECT_TRUE(barWindow()->Active());
    EXPECT_EQ(selectedCaption(barWindow()), QStringLiteral("&Datei"));
    key(VK_ESCAPE);
    EXPECT_FALSE(barWindow()->Active());
    EXPECT_EQ(TCustomuxBarControl::ActiveBarControl(), nullptr);
}

TEST_F(MenuTest, EnterRunsTheSelectedCommandAndAcceleratorsRunUniqueOnes)
{
    barWindow()->Activate(nullptr);
    key(VK_RETURN);
    ASSERT_NE(menuOf(datei), nullptr);
    key('S');
    EXPECT_EQ(clicked, QStringList{QStringLiteral("btnSpeichern")});
    EXPECT_EQ(TCustomuxBarControl::ActiveBarControl(), nullptr);
}

TEST_F(MenuTest, HoveringASubMenuEntryOpensItAfter400MsAndLeavingClosesItAfter400Ms)
{
    click(barWindow(), menuBar->ItemLinks()->GetItem(0));
    TuxBarSubMenuControl *menu = menuOf(datei);
    ASSERT_NE(menu, nullptr);
    hover(menu, datei->ItemLinks()->GetItem(2));
    time.clock.Advance(399);
    EXPECT_EQ(menuOf(export_), nullptr);
    time.clock.Advance(1);
    ASSERT_NE(menuOf(export_), nullptr);
    const TRect r = datei->ItemLinks()->GetItem(2)->ItemRect;
    EXPECT_EQ(menuOf(export_)->pos().x(), menu->ClientToScreen(TPoint(r.right, 0)).x);
    hover(menu, datei->ItemLinks()->GetItem(0));
    time.clock.Advance(399);
    EXPECT_NE(menuOf(export_), nullptr);
    time.clock.Advance(1);
    EXPECT_EQ(menuOf(export_), nullptr);
    EXPECT_EQ(selectedCaption(menu), QStringLiteral("&Öffnen"));
}

TEST_F(MenuTest, ReachingTheOpenSubMenuKeepsIt)
{
    click(barWindow(), menuBar->ItemLinks()->GetItem(0));
    TuxBarSubMenuControl *menu = menuOf(datei);
    hover(menu, datei->ItemLinks()->GetItem(2));
    time.clock.Advance(400);
    TuxBarSubMenuControl *sub = menuOf(export_);
    ASSERT_NE(sub, nullptr);
    hover(menu, datei->ItemLinks()->GetItem(1));   // crossing another link on the way
    hover(sub, export_->ItemLinks()->GetItem(1));
    time.clock.Advance(1000);
    EXPECT_EQ(menuOf(export_), sub);
    EXPECT_EQ(selectedCaption(menu), QStringLiteral("&Export"));
    EXPECT_EQ(selectedCaption(sub), QStringLiteral("&Text"));
}

TEST_F(MenuTest, SubItemsFireOnPopupOnClickAndOnCloseUp)
{
    QStringList events;
    datei->OnPopup = [&](TObject *) { events << QStringLiteral("popup"); };
    datei->OnClick = [&](TObject *) { events << QStringLiteral("click"); };
    datei->OnCloseUp = [&](TObject *) { events << QStringLiteral("closeup"); };
    click(barWindow(), menuBar->ItemLinks()->GetItem(0));
    key(VK_ESCAPE);
    EXPECT_EQ(events, (QStringList{QStringLiteral("popup"), QStringLiteral("click"), QStringLiteral("closeup")}));
}

TEST_F(MenuTest, AMenuOpenedAtAPointNearTheBottomOpensUpward)
{
    const TRect wa = GetWorkArea(TPoint(10, 10));
    auto *menu = new TuxBarSubMenuControl(manager.get(), datei->ItemLinks());
    menu->SetRequestedPos(TPoint(wa.left + 20, wa.bottom - 10));
    menu->Show();
    EXPECT_EQ(menu->y() + menu->height(), wa.bottom - 10);
    EXPECT_GT(menu->height(), 40);
    menu->CloseMenu();
}

TEST_F(MenuTest, AMenuBelowABarItemFlipsAboveOrIsCutAndAMenuBesideAnItemFlipsLeft)
{
    const TRect wa = GetWorkArea(TPoint(10, 10));
    {
        // Near the bottom with more room above: above the item.
        auto *menu = new TuxBarSubMenuControl(manager.get(), datei->ItemLinks());
        menu->OwnerHeight = 20;
        menu->SetRequestedPos(TPoint(wa.left + 20, wa.bottom - 10));
        menu->Show();
        EXPECT_EQ(menu->y() + menu->height(), wa.bottom - 30);
        menu->CloseMenu();
    }
    {
        // At the right edge beside an item: to the item's left.
        auto *menu = new TuxBarSubMenuControl(manager.get(), datei->ItemLinks());
        menu->OwnerWidth = 50;
        menu->SetRequestedPos(TPoint(wa.right - 10, wa.top + 20));
        menu->Show();
        EXPECT_EQ(menu->x() + menu->width(), wa.right - 60);
        menu->CloseMenu();
    }
}

TEST_F(MenuTest, AMenuTallerThanTheWorkAreaScrollsWhileTheCursorRestsOnAnArrow)
{
    TuxBarSubItem *lang = sub(QStringLiteral("mnuLang"), QStringLiteral("&Lang"));
    for (int i = 0; i < 80; ++i)
        lang->ItemLinks()->Add()->SetItem(command(QStringLiteral("btnMehr%1").arg(i), QStringLiteral("Eintrag %1").arg(i)));
    const TRect wa = GetWorkArea(TPoint(10, 10));
    auto *menu = new TuxBarSubMenuControl(manager.get(), lang->ItemLinks());
    menu->SetRequestedPos(TPoint(wa.left + 10, wa.top + 10));
    menu->Show();
    EXPECT_LE(menu->y() + menu->height(), wa.bottom);
    EXPECT_FALSE(menu->CanScrollUp());
    ASSERT_TRUE(menu->CanScrollDown());
    // The last slot in view is the down arrow.
    TuxBarItemLink *last = nullptr;
    for (TuxBarItemLink *l : lang->ItemLinks()->OfferedList())
        if (!l->ItemRect.IsEmpty())
            last = l;
    ASSERT_NE(last, nullptr);
    mouse(menu, QEvent::MouseMove, centre(menu, last));
    EXPECT_EQ(menu->TopIndex(), 0);
    time.clock.Advance(80);
    EXPECT_EQ(menu->TopIndex(), 1);
    time.clock.Advance(160);
    EXPECT_EQ(menu->TopIndex(), 3);
    EXPECT_TRUE(menu->CanScrollUp());
    // Keyboard selection scrolls back into view.
    key(VK_HOME);
    EXPECT_LE(menu->TopIndex(), 0);
    menu->CloseMenu();
}

TEST_F(MenuTest, ClosingTheFormsManagerClosesOpenMenus)
{
    click(barWindow(), menuBar->ItemLinks()->GetItem(0));
    ASSERT_EQ(TuxBarSubMenuControl::OpenMenus().size(), 1u);
    manager.reset();
    flush();
    EXPECT_TRUE(TuxBarSubMenuControl::OpenMenus().empty());
    EXPECT_EQ(TCustomuxBarControl::ActiveBarControl(), nullptr);
}

TEST_F(MenuTest, DeletingTheSubItemOfAnOpenMenuClosesIt)
{
    click(barWindow(), menuBar->ItemLinks()->GetItem(0));
    hover(menuOf(datei), datei->ItemLinks()->GetItem(2));
    time.clock.Advance(400);
    ASSERT_NE(menuOf(export_), nullptr);
    delete export_;
    export_ = nullptr;
    flush();
    ASSERT_NE(menuOf(datei), nullptr);
    EXPECT_EQ(TCustomuxBarControl::ActiveBarControl(), menuOf(datei));
    key(VK_DOWN);
    key(VK_ESCAPE);
    key(VK_ESCAPE);
    EXPECT_EQ(TCustomuxBarControl::ActiveBarControl(), nullptr);
}
