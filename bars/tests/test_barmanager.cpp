#include "bartestutil.h"
#include "bars/barhelpers.h"

using ManagerTest = BarTest;

TEST_F(ManagerTest, RecentUseThresholdFollowsThePercents)
{
    struct Case
    {
        int set, stored, threshold;
    };
    for (const Case c : {Case{95, 95, 20}, Case{80, 80, 5}, Case{98, 98, 50}, Case{50, 50, 2}, Case{150, 100, 0},
                         Case{100, 100, 0}, Case{0, 0, 1}}) {
        manager->SetMostRecentItemsPercents(c.set);
        EXPECT_EQ(manager->MostRecentItemsPercents(), c.stored) << c.set;
        EXPECT_EQ(manager->RecentUseThreshold(), c.threshold) << c.set;
    }
}

TEST_F(ManagerTest, ArrowWidthsAreOddAndDoubleWithLargeIcons)
{
    struct Case
    {
        int set;
        bool large;
        int stored, arrow;
    };
    for (const Case c : {Case{6, false, 6, 7}, Case{6, true, 6, 13}, Case{10, false, 10, 11}, Case{9, false, 9, 9},
                         Case{1, false, 9, 9}}) {
        manager->SetButtonArrowWidth(9);
        manager->SetLargeIcons(c.large);
        manager->SetButtonArrowWidth(c.set);
        EXPECT_EQ(manager->ButtonArrowWidth(), c.stored) << c.set;
        EXPECT_EQ(manager->ArrowWidth(), c.arrow) << c.set << " large " << c.large;
    }
    manager->SetLargeIcons(true);
    EXPECT_EQ(manager->GlyphButtonWidth(), 39);
    EXPECT_EQ(manager->GlyphButtonHeight(), 38);
}

TEST_F(ManagerTest, ItemsOutsideTheListAreNil)
{
    button(QStringLiteral("btnOpen"));
    EXPECT_EQ(manager->GetItem(-1), nullptr);
    EXPECT_EQ(manager->GetItem(manager->GetItemCount()), nullptr);
    EXPECT_NE(manager->FindItemByName(QStringLiteral("BTNOPEN")), nullptr);
    EXPECT_THROW(button(QStringLiteral("btnopen")), EuxBarError);   // names are unique per form
}

TEST_F(ManagerTest, OneManagerPerFormAndOwnerMustBeAForm)
{
    try {
        TuxBarManager second(form.get());
        FAIL() << "a second manager was made";
    } catch (const EuxBarError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Pro Maske sollte nur ein TuxBarManager vorhanden sein"));
    }
    QWidget child(form.get());
    EXPECT_THROW({ TuxBarManager m(&child); }, EuxBarError);
    EXPECT_THROW({ TuxBarManager m(nullptr); }, EuxBarError);
    // The first keeps working.
    EXPECT_EQ(BarManagerOfForm(form.get()), manager.get());
    EXPECT_EQ(TuxBarManager::ManagerCount(), 1);
}

TEST_F(ManagerTest, BarsWithoutNameAreNamedAfterTheirCaption)
{
    manager->Bars()->Add()->SetCaption(QStringLiteral("Datei"));
    TuxBar *b = manager->Bars()->Add();
    b->SetName(QStringLiteral("Datei1"));
    TuxBar *c = manager->Bars()->Add();
    c->SetCaption(QStringLiteral("Datei"));
    EXPECT_EQ(manager->Bars()->GetItem(0)->Name(), QStringLiteral("Datei"));
    EXPECT_EQ(c->Name(), QStringLiteral("Datei2"));
}

TEST_F(ManagerTest, DockingIsRefusedByEitherSetOrTheEvent)
{
    TuxBar *bar = manager->Bars()->Add();
    EXPECT_TRUE(manager->DoDocking(bar, dsLeft));
    bar->NotDocking = DockingStyleBit(dsLeft);
    EXPECT_FALSE(manager->DoDocking(bar, dsLeft));
    manager->NotDocking = DockingStyleBit(dsNone);
    EXPECT_FALSE(manager->DoDocking(bar, dsNone));   // no floating
    manager->OnDocking = [](TuxBar *, TuxBarDockingStyle s, bool &can) { can = can || s == dsLeft; };
    EXPECT_TRUE(manager->DoDocking(bar, dsLeft));
}

// ---- categories ----

class CategoryTest : public BarTest
{
protected:
    void SetUp() override
    {
        BarTest::SetUp();
        manager->Categories().SetName(0, QStringLiteral("Menus"));
        manager->Categories().Add(QStringLiteral("Datei"));
        manager->Categories().Add(QStringLiteral("Hilfe"));
        for (int c = 0; c < 3; ++c) {
            items[c] = button(QStringLiteral("cat%1").arg(c));
            items[c]->SetCategory(c);
        }
    }
    std::vector<int> categories() const
    {
        return {items[0]->Category(), items[1]->Category(), items[2]->Category()};
    }
    TuxBarButton *items[3] = {};
};

TEST_F(CategoryTest, StructuralChangesRenumberTheItems)
{
    manager->Categories().Move(2, 0);
    EXPECT_EQ(categories(), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(manager->Categories().Names(), (QStringList{"Hilfe", "Menus", "Datei"}));
    manager->Categories().Move(0, 2);
    EXPECT_EQ(categories(), (std::vector<int>{0, 1, 2}));
    manager->Categories().Insert(0, QStringLiteral("Neu"));
    EXPECT_EQ(categories(), (std::vector<int>{1, 2, 3}));
    manager->Categories().Exchange(1, 3);
    EXPECT_EQ(categories(), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(manager->Categories()[items[0]->Category()], QStringLiteral("Menus"));
}

TEST_F(CategoryTest, DeletingDestroysItsItemsAndNeverLeavesTheListEmpty)
{
    manager->Categories().Delete(1);
    EXPECT_EQ(manager->FindItemByName(QStringLiteral("cat1")), nullptr);
    EXPECT_EQ(items[2]->Category(), 1);
    manager->Categories().Delete(0);
    manager->Categories().Delete(0);
    EXPECT_EQ(manager->Categories().Names(), QStringList{"Standard"});
    EXPECT_EQ(manager->GetItemCount(), 0);
    // Out-of-range indexes are ignored.
    manager->Categories().Delete(5);
    EXPECT_EQ(manager->GetCategoryItemsVisible(7), ivNever);
    EXPECT_FALSE(manager->GetCategoryVisible(-1));
}

TEST_F(CategoryTest, ItemsVisibleHidesItemsAndEmptyBars)
{
    manager->SetAutoHideEmptyBars(true);
    form->show();
    TuxBar *only1 = manager->Bars()->Add();
    only1->ItemLinks()->Add()->SetItem(items[1]);
    only1->SetDockingStyle(dsTop);
    only1->SetVisible(true);
    TuxBar *mixed = manager->Bars()->Add();
    mixed->ItemLinks()->Add()->SetItem(items[1]);
    mixed->ItemLinks()->Add()->SetItem(items[2]);
    mixed->SetDockingStyle(dsTop);
    mixed->SetVisible(true);
    TuxBar *empty = manager->Bars()->Add();
    empty->SetDockingStyle(dsTop);
    empty->SetVisible(true);

    manager->SetCategoryItemsVisible(1, ivNever);
    EXPECT_EQ(items[1]->Visible(), ivNever);
    EXPECT_FALSE(only1->Visible());
    EXPECT_TRUE(mixed->Visible());
    EXPECT_TRUE(empty->Visible());   // it was empty before
    EXPECT_EQ(mixed->ItemLinks()->ShownCount(), 1);

    manager->SetCategoryItemsVisible(1, ivAlways);
    EXPECT_EQ(items[1]->Visible(), ivAlways);
    EXPECT_TRUE(only1->Visible());
    EXPECT_EQ(mixed->ItemLinks()->ShownCount(), 2);
    // Only items that had the old value follow.
    items[2]->SetVisible(ivInCustomizing);
    manager->SetCategoryItemsVisible(2, ivNever);
    EXPECT_EQ(items[2]->Visible(), ivInCustomizing);
}

TEST_F(CategoryTest, ListPositionsSkipHiddenCategories)
{
    manager->SetCategoryVisible(1, false);
    EXPECT_EQ(manager->CategoryFromListIndex(0), 0);
    EXPECT_EQ(manager->CategoryFromListIndex(1), 2);
    EXPECT_EQ(manager->CategoryFromListIndex(2), -1);
    std::vector<TuxBarItem *> list;
    EXPECT_EQ(manager->GetItemsByCategory(2, list), 1);
    EXPECT_EQ(manager->GetItemsByCategory(9, list), 0);
}

// ---- helpers ----

TEST(BarHelpers, Accelerators)
{
    struct Case
    {
        const char *text;
        const char *stripped;
        int position;
    };
    const Case cases[] = {
        {"&Datei", "Datei", 1},        {"Dokument&typ", "Dokumenttyp", 9}, {"Dat&ei", "Datei", 4},
        {"A && B", "A & B", 0},        {"&&", "&", 0},                     {"Ende&", "Ende&", 0},
        {"&Drucken && &Senden", "Drucken & Senden", 11}, {"", "", 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(StripAccelerators(QString::fromUtf8(c.text)), QString::fromUtf8(c.stripped)) << c.text;
        EXPECT_EQ(AcceleratorPosition(QString::fromUtf8(c.text)), c.position) << c.text;
    }
}

TEST(BarHelpers, UserWidthClamp)
{
    for (auto [in, out] : {std::pair{19, 20}, {20, 20}, {601, 600}, {-5, 20}, {300, 300}})
        EXPECT_EQ(ClampUserWidth(in), out);
}
