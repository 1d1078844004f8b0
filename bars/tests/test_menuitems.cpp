// Personalized menus, the opening animation, list and container items and
// the guard against recursive sub-menus.
#include "menutestutil.h"

// ---- personalized menus -------------------------------------------------------------

class PersonalizedMenuTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        manager->SetMenusShowRecentItemsFirst(true);
        lang = sub(QStringLiteral("mnuLang"), QStringLiteral("&Lang"));
        // Six links: two used often, four never.
        for (int i = 0; i < 6; ++i) {
            TuxBarItemLink *l = lang->ItemLinks()->Add();
            l->SetItem(command(QStringLiteral("btnP%1").arg(i), QStringLiteral("Befehl &%1").arg(i)));
        }
        lang->ItemLinks()->GetItem(1)->SetUseCount(50);
        lang->ItemLinks()->GetItem(4)->SetUseCount(40);
        lang->ItemLinks()->MoveInRecentOrder(lang->ItemLinks()->GetItem(1), 0);
        lang->ItemLinks()->MoveInRecentOrder(lang->ItemLinks()->GetItem(4), 1);
    }
    TuxBarSubMenuControl *open()
    {
        auto *menu = new TuxBarSubMenuControl(manager.get(), lang->ItemLinks());
        menu->SetRequestedPos(TPoint(50, 50));
        menu->Show();
        return menu;
    }
    QPoint expandRowCentre(TuxBarSubMenuControl *m)
    {
        const TRect r = m->ExpandRowRect();
        const TPoint p = m->ClientToWidget(TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        return QPoint(p.x, p.y);
    }
    TuxBarSubItem *lang = nullptr;
};

TEST_F(PersonalizedMenuTest, ShowsTheRecentLinksWithAnExpandRowAndExpandsItselfAfterFourSeconds)
{
    TuxBarSubMenuControl *m = open();
    EXPECT_EQ(lang->ItemLinks()->OfferedCountNow(), 2);
    EXPECT_TRUE(m->HasExpandRow());
    time.clock.Advance(3999);
    EXPECT_TRUE(m->HasExpandRow());
    time.clock.Advance(1);
    EXPECT_FALSE(m->HasExpandRow());
    EXPECT_EQ(lang->ItemLinks()->OfferedCountNow(), 6);
    // The links that were not offered are marked rarely used.
    EXPECT_TRUE(lang->ItemLinks()->GetItem(0)->Control()->RarelyUsed);
    EXPECT_FALSE(lang->ItemLinks()->GetItem(1)->Control()->RarelyUsed);
    EXPECT_TRUE(lang->ItemLinks()->GetItem(2)->Control()->RarelyUsedRunStart);
    m->CloseMenu();
}

TEST_F(PersonalizedMenuTest, AHotExpandRowExpandsAfterOneSecond)
{
    TuxBarSubMenuControl *m = open();
    mouse(m, QEvent::MouseMove, expandRowCentre(m));
    EXPECT_EQ(m->MarkState(), 1);
    time.clock.Advance(999);
    EXPECT_TRUE(m->HasExpandRow());
    time.clock.Advance(1);
    EXPECT_FALSE(m->HasExpandRow());
    m->CloseMenu();
}

TEST_F(PersonalizedMenuTest, WithoutDelayedExpansionTheHotRowShowsItsHintAndAClickExpands)
{
    manager->SetShowFullMenusAfterDelay(false);
    TuxBarSubMenuControl *m = open();
    mouse(m, QEvent::MouseMove, expandRowCentre(m));
    EXPECT_EQ(m->ExpandHint(), QStringLiteral("Öffnen (Strg-nach unten)"));
    time.clock.Advance(10000);
    EXPECT_TRUE(m->HasExpandRow());
    mouse(m, QEvent::MouseButtonPress, expandRowCentre(m));
    EXPECT_FALSE(m->HasExpandRow());
    m->CloseMenu();
}

TEST_F(PersonalizedMenuTest, CtrlDownExpandsAndDownOnTheLastRecentLinkExpandsAndMovesOn)
{
    TuxBarSubMenuControl *m = open();
    key(VK_DOWN, ssCtrl);
    EXPECT_FALSE(m->HasExpandRow());
    m->CloseMenu();
    flush();

    m = open();
    key(VK_DOWN);
    key(VK_DOWN);
    EXPECT_EQ(selectedCaption(m), QStringLiteral("Befehl &4"));
    key(VK_DOWN);
    EXPECT_FALSE(m->HasExpandRow());
    EXPECT_EQ(selectedCaption(m), QStringLiteral("Befehl &5"));
    m->CloseMenu();
}

TEST_F(PersonalizedMenuTest, AnAcceleratorOfAHeldBackLinkExpandsTheMenuAndRunsIt)
{
    TuxBarSubMenuControl *m = open();
    key('2');
    EXPECT_EQ(clicked, QStringList{QStringLiteral("btnP2")});
    EXPECT_EQ(TCustomuxBarControl::ActiveBarControl(), nullptr);
    flush();
    // An offered link's unique accelerator runs it without expanding first.
    m = open();
    key('4');
    EXPECT_EQ(clicked, (QStringList{QStringLiteral("btnP2"), QStringLiteral("btnP4")}));
    (void)m;
}

// ---- the animation --------------------------------------------------------------------

TEST(MenuAnimationFrames, FramesOfSlideAndUnfold)
{
    struct Case { TuxBarMenuAnimations kind; int cw, ch; size_t count; TSize first, last; };
    const Case cases[] = {
        {maSlide, 120, 170, 10, TSize(120, 17), TSize(120, 170)},
        {maUnfold, 96, 160, 12, TSize(8, 72), TSize(96, 160)},
        {maUnfold, 160, 96, 12, TSize(72, 8), TSize(160, 96)},
        {maUnfold, 80, 80, 10, TSize(8, 8), TSize(80, 80)},
        {maNone, 80, 80, 0, TSize(), TSize()},
    };
    for (const Case &c : cases) {
        const auto f = TuxBarSubMenuControl::AnimationFramesFor(c.kind, c.cw, c.ch);
        ASSERT_EQ(f.size(), c.count) << int(c.kind) << " " << c.cw << "x" << c.ch;
        if (c.count) {
            EXPECT_EQ(f.front(), c.first);
            EXPECT_EQ(f.back(), c.last);
        }
    }
}

TEST_F(MenuTest, TheMenuSlidesOpenFrameByFrameAndAKeyShowsItWhole)
{
    manager->SetMenuAnimations(maSlide);
    click(barWindow(), menuBar->ItemLinks()->GetItem(0));
    TuxBarSubMenuControl *m = menuOf(datei);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(m->Animating());
    const auto frames = m->AnimationFrames();
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(m->AnimationFrame(), 1);
    EXPECT_EQ(m->height() - 2, frames[0].cy);
    time.clock.Advance(10);
    EXPECT_EQ(m->height() - 2, frames[1].cy);
    time.clock.Advance(10);
    EXPECT_EQ(m->AnimationFrame(), 3);
    EXPECT_EQ(m->height() - 2, frames[2].cy);
    key(VK_DOWN);
    EXPECT_FALSE(m->Animating());
    EXPECT_EQ(m->height() - 2, frames.back().cy + (m->height() - 2) % 17);
    EXPECT_EQ(selectedCaption(m), QStringLiteral("&Öffnen"));
}

TEST_F(MenuTest, AnUnanimatedMenuOpensAtOnceAndAnimationRunsToItsEnd)
{
    click(barWindow(), menuBar->ItemLinks()->GetItem(0));
    EXPECT_FALSE(menuOf(datei)->Animating());
    key(VK_ESCAPE);
    key(VK_ESCAPE);
    manager->SetMenuAnimations(maUnfold);
    click(barWindow(), menuBar->ItemLinks()->GetItem(0));
    TuxBarSubMenuControl *m = menuOf(datei);
    ASSERT_TRUE(m->Animating());
    const QSize full = QSize(m->AnimationFrames().back().cx, m->AnimationFrames().back().cy);
    time.clock.Advance(1000);
    EXPECT_FALSE(m->Animating());
    EXPECT_GE(m->width() - 2, full.width());
    EXPECT_GE(m->height() - 2, full.height());
}

// ---- list and container items ---------------------------------------------------------

class ListItemTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        list = new TuxBarListItem(manager.get());
        list->SetName(QStringLiteral("lstZuletzt"));
        list->SetCaption(QStringLiteral("Zuletzt"));
        list->OnClick = [this](TObject *) { chosen << list->ItemIndex; };
        datei->ItemLinks()->Add()->SetItem(list);
    }
    TuxBarSubMenuControl *openDatei()
    {
        click(barWindow(), menuBar->ItemLinks()->GetItem(0));
        return menuOf(datei);
    }
    QStringList shownCaptions()
    {
        QStringList s;
        for (TuxBarItemLink *l : datei->ItemLinks()->VisibleList())
            s << l->Caption();
        return s;
    }
    TuxBarListItem *list = nullptr;
    QList<int> chosen;
};

TEST_F(ListItemTest, LinesBecomeNumberedButtonsInPlaceWithGroupsAtSeparators)
{
    list->Items().SetText(QStringLiteral("-\nMüller & Söhne\n-\n-\nAkte 2\n"));
    openDatei();
    EXPECT_EQ(shownCaptions(), (QStringList{QStringLiteral("&Öffnen"), QStringLiteral("&Speichern"),
                                            QStringLiteral("&Export"), QStringLiteral("&1 Müller && Söhne"),
                                            QStringLiteral("&2 Akte 2")}));
    EXPECT_TRUE(datei->ItemLinks()->VisibleItem(3)->BeginGroup());
    EXPECT_TRUE(datei->ItemLinks()->VisibleItem(4)->BeginGroup());
    key(VK_ESCAPE);
    key(VK_ESCAPE);
    // Closed again: the list item's own link is back in its place.
    EXPECT_EQ(datei->ItemLinks()->Count(), 4);
    EXPECT_EQ(datei->ItemLinks()->GetItem(3)->Item(), list);
}

TEST_F(ListItemTest, CaptionsNumberOneToNineThenLettersAndNoMarkFromTheThirtySixthLine)
{
    struct Case { int n; QString caption; };
    const Case cases[] = {
        {0, QStringLiteral("&1 X")}, {8, QStringLiteral("&9 X")}, {9, QStringLiteral("&A X")},
        {10, QStringLiteral("&B X")}, {34, QStringLiteral("&Z X")}, {35, QStringLiteral("[ X")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(list->LineCaption(c.n, QStringLiteral("X")), c.caption) << c.n;
    list->ShowNumbers = false;
    EXPECT_EQ(list->LineCaption(3, QStringLiteral("A & B")), QStringLiteral("A && B"));
}

TEST_F(ListItemTest, ClickingALineSetsItemIndexAndTheNextOpeningChecksIt)
{
    list->ShowCheck = true;
    list->ItemIndex = 2;
    list->Items().SetText(QStringLiteral("a\nb\nc\n"));
    TuxBarSubMenuControl *m = openDatei();
    auto *third = dynamic_cast<TuxBarButton *>(datei->ItemLinks()->VisibleItem(5)->Item());
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->ButtonStyle(), bsChecked);
    EXPECT_TRUE(third->Down());
    click(m, datei->ItemLinks()->VisibleItem(3));
    EXPECT_EQ(chosen, QList<int>{0});
    EXPECT_EQ(list->ItemIndex, 0);
    flush();
    openDatei();
    auto *first = dynamic_cast<TuxBarButton *>(datei->ItemLinks()->VisibleItem(3)->Item());
    EXPECT_TRUE(first->Down());
    EXPECT_FALSE(dynamic_cast<TuxBarButton *>(datei->ItemLinks()->VisibleItem(5)->Item())->Down());
}

TEST_F(ListItemTest, GetDataFiresOncePerOpeningWithTheItemLinkedTwiceAndTheButtonsAreShared)
{
    int calls = 0;
    list->OnGetData = [&](TObject *) {
        ++calls;
        list->Items().SetText(QStringLiteral("eins\nzwei\n"));
    };
    datei->ItemLinks()->Add()->SetItem(list);
    openDatei();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(datei->ItemLinks()->VisibleCount(), 7);
    EXPECT_EQ(list->GeneratedButtonCount(), 2);
    EXPECT_EQ(datei->ItemLinks()->VisibleItem(3)->Item(), datei->ItemLinks()->VisibleItem(5)->Item());
    key(VK_ESCAPE);
    openDatei();
    EXPECT_EQ(calls, 2);
}

TEST_F(ListItemTest, DisabledListsMakeDisabledButtonsAndEmptyListsVanish)
{
    openDatei();
    EXPECT_EQ(datei->ItemLinks()->VisibleCount(), 3);
    key(VK_ESCAPE);
    list->Items().SetText(QStringLiteral("eins\n"));
    list->SetEnabled(false);
    openDatei();
    ASSERT_EQ(datei->ItemLinks()->VisibleCount(), 4);
    EXPECT_FALSE(datei->ItemLinks()->VisibleItem(3)->Item()->Enabled());
}

TEST_F(MenuTest, AContainerItemShowsCopiesOfItsLinksInPlace)
{
    auto *box = new TuxBarContainerItem(manager.get());
    box->SetName(QStringLiteral("cntAblage"));
    box->ItemLinks()->Add()->SetItem(pdf);
    box->ItemLinks()->Add()->SetItem(text);
    datei->ItemLinks()->Add()->SetItem(box);
    click(barWindow(), menuBar->ItemLinks()->GetItem(0));
    ASSERT_EQ(datei->ItemLinks()->VisibleCount(), 5);
    EXPECT_EQ(datei->ItemLinks()->VisibleItem(3)->Item(), pdf);
    EXPECT_TRUE(datei->ItemLinks()->VisibleItem(3)->BeginGroup());
    click(menuOf(datei), datei->ItemLinks()->VisibleItem(4));
    EXPECT_EQ(clicked, QStringList{QStringLiteral("btnText")});
    EXPECT_EQ(datei->ItemLinks()->Count(), 4);
    EXPECT_EQ(box->ItemLinks()->Count(), 2);
}

TEST_F(MenuTest, ASubItemCannotBeLinkedIntoItsOwnMenu)
{
    struct Case { TCustomuxBarSubItem *into; TuxBarItem *item; };
    const Case cases[] = {{export_, export_}, {export_, datei}};
    for (const Case &c : cases) {
        const int before = c.into->ItemLinks()->Count();
        TuxBarItemLink *l = c.into->ItemLinks()->Add();
        try {
            l->SetItem(c.item);
            ADD_FAILURE() << "no error";
        } catch (const EuxBarError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Kann rekursive Unterpunkte nicht erzeugen"));
        }
        EXPECT_EQ(c.into->ItemLinks()->Count(), before);
    }
    // Elsewhere the same item is fine.
    ansicht->ItemLinks()->Add()->SetItem(export_);
    EXPECT_EQ(ansicht->ItemLinks()->Count(), 2);
}
