// The quick-customize window under a bar's marker, the toolbar list and the
// customizing pop-up of a link.
#include "menutestutil.h"
#include "bars/customizepopups.h"
#include "bars/popupmenu.h"
#include "platform/dialogs/dialogtesting.h"

class QuickTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        form->setGeometry(0, 0, 400, 300);
        wide = barOf(QStringLiteral("W"), 20, dsTop);
        wide->SetAllowQuickCustomizing(true);
        wide->SetVisible(true);
        manager->AlignDockSites();
        wide->Control()->CalcLayout();
    }
    QPoint markerPoint()
    {
        const TRect r = wide->Control()->GetMarkerRect();
        const TPoint w = wide->Control()->ClientToWidget(TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        return QPoint(w.x, w.y);
    }
    QStringList names(TuxBarItemLinks *links)
    {
        QStringList s;
        for (TuxBarItemLink *l : links->VisibleList())
            s << l->Caption();
        return s;
    }
    TuxBar *wide = nullptr;
};

TEST_F(QuickTest, TheQuickWindowListsExactlyTheLinksThatDidNotFit)
{
    ASSERT_TRUE(wide->Control()->HasHiddenLinks);
    QStringList hidden;
    for (TuxBarItemLink *l : wide->ItemLinks()->VisibleList())
        if (l->GetOfferedIndex() < 0 || l->ItemRect.IsEmpty())
            hidden << l->Caption();
    ASSERT_FALSE(hidden.isEmpty());
    ASSERT_LT(hidden.size(), 20);
    mouse(wide->Control(), QEvent::MouseButtonPress, markerPoint());
    mouse(wide->Control(), QEvent::MouseButtonRelease, markerPoint());
    TuxBarQuickControl *q = TuxBarQuickControl::Current();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(wide->Control()->MarkState(), 2);
    QStringList shown = names(q->ItemLinks());
    ASSERT_EQ(shown.takeLast(), QStringLiteral("&Schaltflächen hinzufügen oder entfernen"));
    EXPECT_EQ(shown, hidden);
    // Below the marker.
    const TRect r = wide->Control()->GetMarkerRect();
    EXPECT_EQ(q->y(), wide->Control()->ClientToScreen(TPoint(0, r.bottom)).y);
}

TEST_F(QuickTest, UncheckingALinkHidesItOnTheBarAndKeepsTheMenuOpen)
{
    mouse(wide->Control(), QEvent::MouseButtonPress, markerPoint());
    TuxBarQuickControl *q = TuxBarQuickControl::Current();
    ASSERT_NE(q, nullptr);
    key(VK_END);
    key(VK_RIGHT);
    TuxBarSubMenuControl *sub = menuOf(q->AddRemoveItem());
    ASSERT_NE(sub, nullptr);
    // 20 links, then the reset of the bar and the customizing command.
    ASSERT_EQ(q->AddRemoveItem()->ItemLinks()->Count(), 22);
    EXPECT_EQ(q->AddRemoveItem()->ItemLinks()->GetItem(20)->Caption(), QStringLiteral("&Symbolleiste zurücksetzen"));
    EXPECT_EQ(q->AddRemoveItem()->ItemLinks()->GetItem(21)->Caption(), QStringLiteral("&Anpassen..."));
    TuxBarItemLink *first = q->AddRemoveItem()->ItemLinks()->GetItem(0);
    EXPECT_TRUE(static_cast<TuxBarButton *>(first->Item())->Down());
    click(sub, first);
    EXPECT_FALSE(wide->ItemLinks()->GetItem(0)->Visible());
    EXPECT_EQ(menuOf(q->AddRemoveItem()), sub);
    EXPECT_EQ(TuxBarQuickControl::Current(), q);
    EXPECT_FALSE(static_cast<TuxBarButton *>(first->Item())->Down());
    click(sub, first);
    EXPECT_TRUE(wide->ItemLinks()->GetItem(0)->Visible());
}

TEST_F(QuickTest, ClickingTheMarkerAgainClosesTheWindowWithoutReopeningIt)
{
    mouse(wide->Control(), QEvent::MouseButtonPress, markerPoint());
    mouse(wide->Control(), QEvent::MouseButtonRelease, markerPoint());
    ASSERT_NE(TuxBarQuickControl::Current(), nullptr);
    mouse(wide->Control(), QEvent::MouseButtonPress, markerPoint());
    mouse(wide->Control(), QEvent::MouseButtonRelease, markerPoint());
    EXPECT_EQ(TuxBarQuickControl::Current(), nullptr);
    EXPECT_EQ(wide->Control()->MarkState(), 0);
    flush();
    EXPECT_TRUE(TuxBarSubMenuControl::OpenMenus().empty());
}

TEST_F(QuickTest, ARightClickOnAnEmptyDockSiteListsTheBarsButNotWhileCustomizing)
{
    TuxDockControl *site = manager->Bars()->DockControl(dsTop);
    mouse(site, QEvent::MouseButtonPress, QPoint(site->width() - 2, 2), Qt::RightButton);
    EXPECT_EQ(TuxBarSubMenuControl::OpenMenus().size(), 1u);
    key(VK_ESCAPE);
    flush();
    manager->SetCustomizingMode(true);
    mouse(site, QEvent::MouseButtonPress, QPoint(site->width() - 2, 2), Qt::RightButton);
    EXPECT_TRUE(TuxBarSubMenuControl::OpenMenus().empty());
    manager->SetCustomizingMode(false);
}

TEST_F(QuickTest, ARightClickOnABarListsTheBarsAndAnEntryHidesItsBar)
{
    mouse(wide->Control(), QEvent::MouseButtonPress, QPoint(30, 5), Qt::RightButton);
    std::vector<TuxBarSubMenuControl *> open = TuxBarSubMenuControl::OpenMenus();
    ASSERT_EQ(open.size(), 1u);
    TuxBarSubMenuControl *list = open.front();
    EXPECT_EQ(names(list->ItemLinks()), (QStringList{QStringLiteral("W"), QStringLiteral("&Anpassen...")}));
    click(list, list->ItemLinks()->GetItem(0));
    EXPECT_FALSE(wide->Visible());
    flush();
    // While customizing a right click on a bar gives the link's pop-up instead.
    wide->SetVisible(true);
    manager->AlignDockSites();
    manager->SetCustomizingMode(true);
    wide->Control()->CalcLayout();
    const TRect r = wide->ItemLinks()->GetItem(0)->ItemRect;
    const TPoint p = wide->Control()->ClientToWidget(TPoint(r.left + 3, r.top + 3));
    mouse(wide->Control(), QEvent::MouseButtonPress, QPoint(p.x, p.y), Qt::RightButton);
    TuxBarCustomizingPopup *popup = TuxBarCustomizingPopup::Current();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->CustomizingLink(), wide->ItemLinks()->GetItem(0));
    manager->SetCustomizingMode(false);
}

TEST_F(QuickTest, TheCustomizingPopupRenamesRefusesEmptyNamesAndKnowsTheFirstLink)
{
    manager->SetCustomizingMode(true);
    auto *popup = new TuxBarCustomizingPopup(manager.get());
    popup->SetLink(wide->ItemLinks()->GetItem(0));
    popup->SetRequestedPos(TPoint(100, 100));
    popup->Show();
    EXPECT_FALSE(popup->Entry(7)->Enabled());   // the first link cannot begin a group
    auto *name = static_cast<TuxBarEdit *>(popup->Entry(2));
    EXPECT_EQ(name->Text(), QStringLiteral("W0"));
    name->SetText(QStringLiteral("Erster"));
    EXPECT_EQ(wide->ItemLinks()->GetItem(0)->Caption(), QStringLiteral("Erster"));
    DialogAnswerer dialogs({mrOk});
    name->SetText(QString());
    ASSERT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Ein Kommandoname kann nicht leer sein. Bitte geben Sie einen Namen an.")});
    EXPECT_EQ(wide->ItemLinks()->GetItem(0)->Caption(), QStringLiteral("Erster"));
    EXPECT_EQ(TuxBarCustomizingPopup::Current(), nullptr);
    flush();

    popup = new TuxBarCustomizingPopup(manager.get());
    popup->SetLink(wide->ItemLinks()->GetItem(1));
    popup->Show();
    EXPECT_TRUE(popup->Entry(7)->Enabled());
    popup->SetSelectedItem(nullptr);
    click(popup, popup->ItemLinks()->GetItem(7));
    EXPECT_TRUE(wide->ItemLinks()->GetItem(1)->OwnBeginGroup());
    manager->SetCustomizingMode(false);
}

// ---- split buttons ----------------------------------------------------------------------

TEST_F(MenuTest, ASplitButtonOpensItsMenuFromTheArrowPartAndRunsFromItsFace)
{
    TuxBar *bar = barOf(QStringLiteral("Werkzeuge"), 0, dsTop);
    TuxBarButton *split = command(QStringLiteral("btnDrucken"), QStringLiteral("Drucken"));
    split->SetGlyph(testGlyph());
    split->SetButtonStyle(bsDropDown);
    TuxBarPopupMenu menu(form.get());
    menu.ItemLinks()->Add()->SetItem(pdf);
    split->DropDownMenu = &menu;
    bar->ItemLinks()->Add()->SetItem(split);
    bar->SetVisible(true);
    manager->AlignDockSites();
    TuxBarControl *w = bar->Control();
    w->CalcLayout();
    auto *c = static_cast<TuxBarButtonControl *>(bar->ItemLinks()->GetItem(0)->Control());
    const TRect arrow = c->ArrowRect();
    ASSERT_FALSE(arrow.IsEmpty());
    const TPoint a = w->ClientToWidget(TPoint((arrow.left + arrow.right) / 2, (arrow.top + arrow.bottom) / 2));
    mouse(w, QEvent::MouseMove, QPoint(a.x, a.y));
    mouse(w, QEvent::MouseButtonPress, QPoint(a.x, a.y));
    ASSERT_NE(menu.MenuWindow(), nullptr);
    EXPECT_TRUE(c->DropDownMenuOpen);
    const TRect r = bar->ItemLinks()->GetItem(0)->ItemRect;
    EXPECT_EQ(menu.MenuWindow()->pos().y(), w->ClientToScreen(TPoint(0, r.bottom)).y);
    mouse(w, QEvent::MouseButtonRelease, QPoint(a.x, a.y));
    EXPECT_TRUE(clicked.isEmpty());
    key(VK_ESCAPE);
    EXPECT_EQ(menu.MenuWindow(), nullptr);
    EXPECT_FALSE(c->DropDownMenuOpen);
    flush();
    // The face runs the button.
    const TPoint f = w->ClientToWidget(TPoint(r.left + 4, (r.top + r.bottom) / 2));
    mouse(w, QEvent::MouseMove, QPoint(f.x, f.y));
    mouse(w, QEvent::MouseButtonPress, QPoint(f.x, f.y));
    mouse(w, QEvent::MouseButtonRelease, QPoint(f.x, f.y));
    EXPECT_EQ(clicked, QStringList{QStringLiteral("btnDrucken")});
    EXPECT_EQ(menu.MenuWindow(), nullptr);
}
