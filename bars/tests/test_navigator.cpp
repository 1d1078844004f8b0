// The navigator buttons: making and freeing them by VisibleButtons, names and
// categories, enabling by the dataset's state (also for check links), the
// dataset operations and the delete question.
#include "bardbutil.h"
#include "barreference.h"
#include "bars/barnavigator.h"
#include "platform/dialogs/dialogtesting.h"

namespace {

class NavigatorTest : public BarDbTest
{
protected:
    QString enabledButtons(const TuxBarDBNavigator &n)
    {
        QStringList on;
        for (int t = uxbnFirst; t <= uxbnRefresh; ++t)
            if (TuxBarDBNavButton *b = n.Button(TuxBarDBNavButtonType(t)); b && b->Enabled())
                on << b->Caption();
        return on.join(u',');
    }
    int currentId() { return table->FieldByName("ID")->AsInteger(); }
};

constexpr TuxBarDBNavButtonTypes moves = NavButtons({uxbnFirst, uxbnPrior, uxbnNext, uxbnLast});
constexpr TuxBarDBNavButtonTypes all = 0x3FF;

} // namespace

TEST_P(NavigatorTest, VisibleButtonsMakeAndFreeTheButtonsInTheCategory)
{
    TuxBarDBNavigator nav(form.get());
    ASSERT_EQ(nav.BarManager(), manager.get());
    nav.SetVisibleButtons(moves);
    const int category = manager->Categories().IndexOf(QStringLiteral("DB Navigator"));
    ASSERT_GE(category, 0);
    std::vector<TuxBarItem *> items;
    EXPECT_EQ(manager->GetItemsByCategory(category, items), 4);
    EXPECT_NE(manager->FindItemByName(QStringLiteral("uxBarBDBNavPrev")), nullptr);
    EXPECT_EQ(nav.Button(uxbnPrior)->Caption(), QStringLiteral("Prior"));
    EXPECT_EQ(nav.Button(uxbnPrior)->Hint(), QStringLiteral("Prior"));
    EXPECT_FALSE(nav.Button(uxbnPrior)->Glyph().isNull());

    nav.SetVisibleButtons(NavButtons({uxbnInsert, uxbnDelete}));
    for (const char *gone : {"uxBarBDBNavFirst", "uxBarBDBNavPrev", "uxBarBDBNavNext", "uxBarBDBNavLast"})
        EXPECT_EQ(manager->FindItemByName(QLatin1String(gone)), nullptr) << gone;
    for (const char *made : {"uxBarBDBNavInsert", "uxBarBDBNavDelete"}) {
        TuxBarItem *b = manager->FindItemByName(QLatin1String(made));
        ASSERT_NE(b, nullptr) << made;
        EXPECT_EQ(manager->Categories()[b->Category()], QStringLiteral("DB Navigator"));
    }
    EXPECT_EQ(manager->GetItemsByCategory(category, items), 2);

    // A freed button leaves the set; an empty set removes the category.
    delete nav.Button(uxbnInsert);
    EXPECT_EQ(nav.VisibleButtons(), NavButtons({uxbnDelete}));
    nav.SetVisibleButtons(0);
    EXPECT_EQ(manager->Categories().IndexOf(QStringLiteral("DB Navigator")), -1);
}

TEST_P(NavigatorTest, OneNavigatorPerManagerAndOneButtonPerType)
{
    TuxBarDBNavigator nav(form.get());
    nav.SetVisibleButtons(NavButtons({uxbnFirst}));
    // A second navigator finds no manager without one.
    TuxBarDBNavigator second(form.get());
    EXPECT_EQ(second.BarManager(), nullptr);
    second.SetBarManager(manager.get());
    EXPECT_EQ(second.BarManager(), nullptr);
    second.SetVisibleButtons(NavButtons({uxbnFirst}));   // nothing to make them in
    EXPECT_EQ(second.Button(uxbnFirst), nullptr);

    // A button given a type that exists already is refused and keeps its own.
    auto *b = new TuxBarDBNavButton(manager.get());
    b->SetNavButton(uxbnNext);
    EXPECT_EQ(nav.Button(uxbnNext), b);
    EXPECT_THROW(b->SetNavButton(uxbnFirst), EuxBarError);
    EXPECT_EQ(b->NavButton(), uxbnNext);
    // Changing the type moves the slot.
    b->SetNavButton(uxbnLast);
    EXPECT_EQ(nav.Button(uxbnNext), nullptr);
    EXPECT_EQ(nav.Button(uxbnLast), b);
    EXPECT_EQ(nav.VisibleButtons(), NavButtons({uxbnFirst, uxbnLast}));

    // Another form's manager: the buttons move there.
    QWidget form2;
    TuxBarManager manager2(&form2, QStringLiteral("uxBarMan2"));
    nav.SetBarManager(&manager2);
    EXPECT_EQ(manager->FindItemByName(QStringLiteral("uxBarBDBNavFirst")), nullptr);
    EXPECT_NE(manager2.FindItemByName(QStringLiteral("uxBarBDBNavFirst")), nullptr);
    EXPECT_NE(manager2.FindItemByName(QStringLiteral("uxBarBDBNavLast")), nullptr);
    nav.SetVisibleButtons(0);
}

TEST_P(NavigatorTest, AButtonReadFromADesignJoinsTheNavigatorAfterLoading)
{
    TuxBarDBNavigator nav(form.get());
    manager->BeginLoading();
    auto *b = new TuxBarDBNavButton(manager.get());
    b->SetName(QStringLiteral("uxBarBDBNavPost"));
    b->SetNavButton(uxbnPost);   // while loading only the type is kept
    EXPECT_EQ(nav.Button(uxbnPost), nullptr);
    EXPECT_EQ(nav.VisibleButtons(), 0);
    manager->Loaded();
    b->Loaded();
    EXPECT_EQ(nav.Button(uxbnPost), b);
    EXPECT_EQ(nav.VisibleButtons(), NavButtons({uxbnPost}));
    EXPECT_FALSE(b->Enabled());   // no data source yet
    nav.SetVisibleButtons(0);
}

TEST_P(NavigatorTest, CategoryNameMovesTheButtonsAndDropsAnUnusedCategory)
{
    TuxBarDBNavigator nav(form.get());
    nav.SetVisibleButtons(moves);
    nav.SetCategoryName(QStringLiteral("Datensatz"));
    EXPECT_EQ(manager->Categories().IndexOf(QStringLiteral("DB Navigator")), -1);
    const int c = manager->Categories().IndexOf(QStringLiteral("Datensatz"));
    ASSERT_GE(c, 0);
    EXPECT_EQ(nav.Button(uxbnLast)->Category(), c);
}

TEST_P(NavigatorTest, EnablingFollowsTheDataset)
{
    createTypes({});
    openTypes();
    TuxBarDBNavigator nav(form.get());
    nav.SetVisibleButtons(all);
    auto *other = new TuxBarButton(manager.get());
    TuxBarDBCheckLink *check = nav.DBCheckLinks().Add();
    check->Item = other;
    check->SetEnableTypes(EnableTypes({uxdbtHasRecords, uxdbtIsNotModified}));

    // Without a source every button and check item is disabled.
    EXPECT_EQ(enabledButtons(nav), QString());
    EXPECT_FALSE(other->Enabled());

    nav.SetDataSource(source.get());
    // Empty table: no moves, no delete; insert (the table can be modified).
    EXPECT_EQ(enabledButtons(nav), QStringLiteral("Insert,Edit,Refresh"));
    EXPECT_FALSE(other->Enabled());

    table->Insert();
    table->FieldByName("ID")->setValue(1);
    table->FieldByName("NAME")->setValue(QStringLiteral("Rechnung"));
    // Inserting leaves the dataset off both ends.
    EXPECT_EQ(enabledButtons(nav), QStringLiteral("First,Prior,Next,Last,Insert,Delete,Post,Cancel,Refresh"));
    EXPECT_FALSE(other->Enabled());   // being edited
    table->Post();
    for (int i = 2; i <= 3; ++i) {
        table->Append();
        table->FieldByName("ID")->setValue(i);
        table->Post();
    }
    table->First();
    EXPECT_EQ(enabledButtons(nav), QStringLiteral("Next,Last,Insert,Delete,Edit,Refresh"));
    EXPECT_TRUE(other->Enabled());
    table->Next();
    EXPECT_EQ(enabledButtons(nav), QStringLiteral("First,Prior,Next,Last,Insert,Delete,Edit,Refresh"));

    // Closing the dataset disables everything again.
    table->Close();
    EXPECT_EQ(enabledButtons(nav), QString());
    EXPECT_FALSE(other->Enabled());
    table->Open();
    EXPECT_TRUE(other->Enabled());

    // A freed check item takes its link along.
    delete other;
    table->Next();
    EXPECT_EQ(nav.DBCheckLinks().Count(), 0);
}

TEST_P(NavigatorTest, QueriesHaveNoRefreshAndReadOnlyTablesNoEditing)
{
    createTypes({QStringLiteral("Rechnung")});
    TQuery q(&db());
    q.SQL << "SELECT * FROM TYPES";
    q.Open();
    TDataSource qs(&q);
    TuxBarDBNavigator nav(form.get());
    nav.SetVisibleButtons(all);
    nav.SetDataSource(&qs);
    EXPECT_EQ(enabledButtons(nav), QStringLiteral("Next,Last"));   // not live, no refresh
    nav.SetDataSource(nullptr);
}

TEST_P(NavigatorTest, ClicksRunTheDatasetOperationsAndDeleteAsks)
{
    createTypes({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    openTypes();
    TuxBarDBNavigator nav(form.get());
    nav.SetVisibleButtons(all);
    nav.SetDataSource(source.get());
    nav.Button(uxbnLast)->Click();
    EXPECT_EQ(currentId(), 3);
    nav.Button(uxbnPrior)->Click();
    EXPECT_EQ(currentId(), 2);
    nav.Button(uxbnFirst)->Click();
    EXPECT_EQ(currentId(), 1);
    nav.Button(uxbnNext)->Click();
    EXPECT_EQ(currentId(), 2);
    nav.Button(uxbnEdit)->Click();
    EXPECT_EQ(table->State(), dsEdit);
    table->FieldByName("NAME")->setValue(QStringLiteral("X"));
    nav.Button(uxbnCancel)->Click();
    EXPECT_EQ(table->FieldByName("NAME")->AsString().trimmed(), QStringLiteral("B"));

    nav.ConfirmDelete = true;
    {
        DialogAnswerer answers({mrNo});
        nav.Button(uxbnDelete)->Click();
        ASSERT_EQ(answers.requests().size(), 1);
        EXPECT_EQ(answers.requests()[0].text, QStringLiteral("Do you want to delete the current record?"));
    }
    EXPECT_EQ(table->RecordCount(), 3);
    {
        DialogAnswerer answers({mrYes});
        nav.Button(uxbnDelete)->Click();
    }
    EXPECT_EQ(table->RecordCount(), 2);

    // A button with its own click handler runs only the handler.
    int clicks = 0;
    nav.Button(uxbnLast)->OnClick = [&](TObject *) { ++clicks; };
    nav.Button(uxbnFirst)->Click();
    nav.Button(uxbnLast)->Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(table->RecNo(), 1);
}

TEST_P(NavigatorTest, AFreedDataSourceOrManagerIsForgotten)
{
    createTypes({QStringLiteral("A")});
    openTypes();
    auto nav = std::make_unique<TuxBarDBNavigator>(form.get());
    nav->SetVisibleButtons(all);
    nav->SetDataSource(source.get());
    source.reset();
    nav->UpdateAll();
    EXPECT_EQ(enabledButtons(*nav), QString());
    manager.reset();
    EXPECT_EQ(nav->BarManager(), nullptr);
    EXPECT_EQ(nav->Button(uxbnFirst), nullptr);
    nav.reset();
}

TEST_P(NavigatorTest, ToolbarRender)
{
    if (!isStandard())
        GTEST_SKIP() << "one render is enough";
    createTypes({QStringLiteral("A"), QStringLiteral("B")});
    openTypes();
    form->show();
    TuxBarDBNavigator nav(form.get());
    nav.SetVisibleButtons(all);
    nav.SetDataSource(source.get());
    TuxBar *bar = manager->Bars()->Add();
    bar->SetCaption(QStringLiteral("Datensatz"));
    bar->SetDockingStyle(dsTop);
    for (int t = uxbnFirst; t <= uxbnRefresh; ++t)
        bar->ItemLinks()->Add()->SetItem(nav.Button(TuxBarDBNavButtonType(t)));
    bar->SetVisible(true);
    manager->AlignDockSites();
    compareWithReference(bar->Control()->PaintToImage(), QStringLiteral("navigator_toolbar"));
    nav.SetVisibleButtons(0);
}

QV_DB_TEST_ON_ALL_DRIVERS(NavigatorTest);
