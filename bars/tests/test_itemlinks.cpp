// Links: effective values, derived lists and the usage data of personalized menus.
#include "bartestutil.h"
#include "bars/subitems.h"
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

using LinkTest = BarTest;

TEST_F(LinkTest, FirstOfferedLinkNeverBeginsAGroup)
{
    TuxBar *bar = barOf(QStringLiteral("L"), 4);
    TuxBarItemLinks *links = bar->ItemLinks();
    links->GetItem(0)->SetBeginGroup(true);
    links->GetItem(2)->SetBeginGroup(true);
    links->RebuildVisibleLists();
    EXPECT_FALSE(links->GetItem(0)->BeginGroup());
    EXPECT_TRUE(links->GetItem(2)->BeginGroup());
    // A group start of a link that is not offered carries over to the next one.
    links->GetItem(1)->SetVisible(false);
    links->GetItem(3)->SetBeginGroup(false);
    links->GetItem(2)->SetBeginGroup(false);
    links->GetItem(1)->SetBeginGroup(true);
    EXPECT_TRUE(links->GetItem(2)->BeginGroup());
    EXPECT_FALSE(links->GetItem(3)->BeginGroup());
}

// A menu made link by link builds its shown and offered lists when they are
// next read, once for all the links given their items meanwhile (a window's
// start makes some hundred links so); a link without its item yet changes
// none of them.
TEST_F(LinkTest, LinksGivenTheirItemsOneAfterTheOtherBuildTheListsOnceWhenRead)
{
    auto *menu = new TuxBarSubItem(manager.get());
    menu->SetName(QStringLiteral("mnuTest"));
    TuxBarItemLinks *links = menu->ItemLinks();
    quint64 before = TuxBarItemLinks::ListBuilds();
    std::vector<TuxBarItemLink *> made;
    for (int i = 0; i < 4; ++i) {
        made.push_back(links->Add());
        made.back()->SetItem(button(QStringLiteral("btnTest%1").arg(i)));
    }
    EXPECT_EQ(TuxBarItemLinks::ListBuilds() - before, 0u);
    EXPECT_EQ(links->ShownList(), made);
    EXPECT_EQ(links->GetItem(3)->GetShownIndex(), 3);
    EXPECT_EQ(links->VisibleCount(), 4);
    EXPECT_EQ(TuxBarItemLinks::ListBuilds() - before, 1u);

    // A link added without its item leaves the lists as they are.
    before = TuxBarItemLinks::ListBuilds();
    TuxBarItemLink *empty = links->Add();
    EXPECT_EQ(links->ShownList(), made);
    EXPECT_EQ(TuxBarItemLinks::ListBuilds() - before, 0u);
    // Hiding a link is seen at the next reading.
    made[1]->SetVisible(false);
    EXPECT_EQ(links->VisibleCount(), 3);
    EXPECT_EQ(made[2]->GetVisibleIndex(), 1);
    EXPECT_EQ(made[1]->GetVisibleIndex(), -1);
    EXPECT_EQ(empty->GetShownIndex(), -1);
    EXPECT_EQ(TuxBarItemLinks::ListBuilds() - before, 1u);
}

TEST_F(LinkTest, OverridesAndTheirClamps)
{
    TuxBar *bar = barOf(QStringLiteral("L"), 1);
    TuxBarItemLink *l = bar->ItemLinks()->GetItem(0);
    for (auto [in, out] : {std::pair{5, 20}, {1000, 600}, {77, 77}}) {
        l->SetUserWidth(in);
        EXPECT_EQ(l->UserWidth(), out);
    }
    l->SetUserCaption(QStringLiteral("Eigen"));
    EXPECT_EQ(l->Caption(), QStringLiteral("Eigen"));
    l->Item()->SetCaption(QStringLiteral("Neu"));
    EXPECT_EQ(l->Caption(), QStringLiteral("Eigen"));
    l->SetUserDefine(udWidth);   // the caption override goes, its value too
    EXPECT_EQ(l->Caption(), QStringLiteral("Neu"));
    EXPECT_TRUE(l->UserCaption().isEmpty());
    l->SetUserDefine(0);
    EXPECT_EQ(l->UserWidth(), 0);
}

TEST_F(LinkTest, OfferedCountFromUseCounts)
{
    TuxBar *bar = barOf(QStringLiteral("L"), 4);
    TuxBarItemLinks *links = bar->ItemLinks();
    const int counts[] = {20, 20, 21, 40};
    for (int i = 0; i < 4; ++i)
        links->GetItem(i)->SetUseCount(counts[i]);
    links->RebuildVisibleLists();
    // 95 per cent: d = 20 * 5 / 100 = 1, a link needs 21. Recent order is 0, 1, 2, 3.
    EXPECT_EQ(links->CalcOfferedCount(), -1);   // the last in the order (40) qualifies: all
    links->MoveInRecentOrder(links->GetItem(3), 0);           // 3, 0, 1, 2
    links->MoveInRecentOrder(links->GetItem(2), 1);           // 3, 2, 0, 1
    EXPECT_EQ(links->CalcOfferedCount(), 2);
    links->SetUseRecentItems(false);
    EXPECT_EQ(links->CalcOfferedCount(), -1);
}

TEST_F(LinkTest, OfferedCountCountsAmongVisibleLinksOnly)
{
    manager->SetMostRecentItemsPercents(90);
    TuxBar *bar = barOf(QStringLiteral("L"), 3);
    TuxBarItemLinks *links = bar->ItemLinks();
    // Recent order: the hidden link, then the links used 50 and 10 times.
    links->GetItem(0)->Item()->SetVisible(ivNever);
    links->GetItem(1)->SetUseCount(50);
    links->GetItem(2)->SetUseCount(10);
    links->MoveInRecentOrder(links->GetItem(0), 0);
    links->RebuildVisibleLists();
    ASSERT_EQ(links->VisibleCount(), 2);
    EXPECT_EQ(links->CalcOfferedCount(), 1);
}

TEST_F(LinkTest, HidingAndShowingMoveInTheRecentOrderWithoutCounting)
{
    TuxBar *bar = barOf(QStringLiteral("L"), 3);
    TuxBarItemLinks *links = bar->ItemLinks();
    TuxBarItemLink *l = links->GetItem(0);
    const int uses = l->UseCount();
    l->SetVisible(false);
    EXPECT_EQ(links->RecentOrder().back(), l);
    l->SetVisible(true);
    EXPECT_EQ(links->RecentOrder().front(), l);
    EXPECT_EQ(l->UseCount(), uses);
    l->MarkUsed(true);
    EXPECT_EQ(l->UseCount(), uses + 1);
    // Links that are not most recently used start with no uses.
    links->GetItem(2)->SetMostRecentlyUsed(false);
    EXPECT_EQ(links->GetItem(2)->UseCount(), 0);
    EXPECT_EQ(links->RecentOrder().back(), links->GetItem(2));
}

namespace {

// The invariants of a collection.
void checkLinks(TuxBarItemLinks *links, const char *step)
{
    std::vector<TuxBarItemLink *> all;
    for (int i = 0; i < links->Count(); ++i)
        all.push_back(links->GetItem(i));
    std::vector<TuxBarItemLink *> recent = links->RecentOrder();
    std::sort(all.begin(), all.end());
    std::sort(recent.begin(), recent.end());
    EXPECT_EQ(recent, all) << step << ": every link once in the recent order";
    auto within = [](const std::vector<TuxBarItemLink *> &a, const std::vector<TuxBarItemLink *> &b) {
        return std::all_of(a.begin(), a.end(), [&](TuxBarItemLink *l) { return std::find(b.begin(), b.end(), l) != b.end(); });
    };
    EXPECT_TRUE(within(links->OfferedList(), links->VisibleList())) << step;
    EXPECT_TRUE(within(links->VisibleList(), links->ShownList())) << step;
}

} // namespace

TEST_F(LinkTest, RandomOperationsKeepTheInvariantsThroughSaveAndLoad)
{
    form->show();
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("l.ini"));
    std::vector<TuxBarButton *> items;
    for (int i = 0; i < 8; ++i)
        items.push_back(button(QStringLiteral("item%1").arg(i)));
    for (int b = 0; b < 3; ++b)
        barOf(QStringLiteral("Bar%1").arg(b), 0, b == 2 ? dsLeft : dsTop)->SetVisible(true);
    QRandomGenerator rng(4711);
    for (int step = 0; step < 300; ++step) {
        TuxBar *bar = manager->Bars()->GetItem(rng.bounded(manager->Bars()->Count()));
        TuxBarItemLinks *links = bar->ItemLinks();
        TuxBarItemLink *any = links->Count() ? links->GetItem(rng.bounded(links->Count())) : nullptr;
        switch (rng.bounded(10)) {
        case 0: links->Add()->SetItem(items[rng.bounded(int(items.size()))]); break;
        case 1: if (any) links->Delete(any->Index()); break;
        case 2: if (any) any->SetVisible(!any->Visible()); break;
        case 3: if (any) any->MarkUsed(true); break;
        case 4: if (any) any->SetBeginGroup(!any->OwnBeginGroup()); break;
        case 5: items[rng.bounded(int(items.size()))]->SetVisible(TuxBarItemVisible(rng.bounded(3))); break;
        case 6: links->SetOfferedCount(rng.bounded(links->VisibleCount() + 1)); break;
        case 7: bar->SetVisible(!bar->Visible()); break;
        case 8: bar->SetDockingStyle(TuxBarDockingStyle(rng.bounded(5))); break;
        case 9:
            manager->SaveToIniFile(ini);
            manager->LoadFromIniFile(ini);
            break;
        }
        links->SetOfferedCount(links->CalcOfferedCount());
        for (int b = 0; b < manager->Bars()->Count(); ++b)
            checkLinks(manager->Bars()->GetItem(b)->ItemLinks(), qPrintable(QString::number(step)));
        if (HasFailure())
            return;
    }
}
