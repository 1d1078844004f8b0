// The toolbars list item: its menu offers the bars the user may close and
// that are not hidden, checked when visible; an entry shows or hides its bar.
#include "menutestutil.h"
#include "bars/toolbarslistitem.h"

TEST_F(MenuTest, ToolbarsListItemOffersTheClosableBars)
{
    manager->CanCustomize = false;
    auto addBar = [&](const char *caption, bool visible) {
        TuxBar *b = manager->Bars()->Add();
        b->SetCaption(QString::fromUtf8(caption));
        b->SetDockingStyle(dsTop);
        b->SetVisible(visible);
        return b;
    };
    TuxBar *standard = addBar("Standard", true);
    TuxBar *format = addBar("Format", false);
    addBar("Status", true)->SetAllowClose(false);
    addBar("Intern", false)->Hidden = true;
    auto *list = new TuxBarToolbarsListItem(manager.get());
    list->SetName(QStringLiteral("mnuSymbolleisten"));
    list->SetCaption(QStringLiteral("&Symbolleisten"));
    ansicht->ItemLinks()->Add()->SetItem(list);
    manager->AlignDockSites();

    auto openList = [&]() -> TuxBarSubMenuControl * {
        click(barWindow(), menuBar->ItemLinks()->GetItem(1));
        TuxBarSubMenuControl *view = menuOf(ansicht);
        if (!view)
            return nullptr;
        click(view, ansicht->ItemLinks()->GetItem(1));
        return menuOf(list);
    };
    TuxBarSubMenuControl *menu = openList();
    ASSERT_TRUE(menu);
    QStringList captions;
    QList<bool> down;
    for (int i = 0; i < list->ItemLinks()->Count(); ++i) {
        auto *b = dynamic_cast<TuxBarButton *>(list->ItemLinks()->GetItem(i)->Item());
        ASSERT_TRUE(b);
        captions << b->Caption();
        down << b->Down();
    }
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Standard"), QStringLiteral("Format")}));
    EXPECT_EQ(down, (QList<bool>{true, false}));
    click(menu, list->ItemLinks()->GetItem(1));
    EXPECT_TRUE(format->Visible());
    EXPECT_TRUE(standard->Visible());
    flush();
    // Made anew on the next opening: Format is now checked, no entry twice.
    if (TCustomuxBarControl *a = TCustomuxBarControl::ActiveBarControl())
        a->DeactivateChain();
    flush();
    menu = openList();
    ASSERT_TRUE(menu);
    ASSERT_EQ(list->ItemLinks()->Count(), 2);
    EXPECT_TRUE(dynamic_cast<TuxBarButton *>(list->ItemLinks()->GetItem(1)->Item())->Down());
}
