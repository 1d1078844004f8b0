// Items, buttons, edits: setters, groups, captions and hints, clicks, actions.
#include "bartestutil.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/widgets/action.h"

using ItemTest = BarTest;

TEST_F(ItemTest, CheckGroupsKeepOneButtonDown)
{
    std::vector<TuxBarButton *> group;
    for (int i = 0; i < 4; ++i) {
        TuxBarButton *b = button(QStringLiteral("chk%1").arg(i));
        b->SetButtonStyle(bsChecked);
        b->SetGroupIndex(7);
        group.push_back(b);
    }
    auto downs = [&] {
        QString s;
        for (TuxBarButton *b : group)
            s += b->Down() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    };
    group[2]->SetDown(true);
    EXPECT_EQ(downs(), QStringLiteral("0010"));
    group[1]->SetDown(true);
    EXPECT_EQ(downs(), QStringLiteral("0100"));
    group[1]->SetDown(false);   // the only pressed one: the first goes down
    EXPECT_EQ(downs(), QStringLiteral("1000"));
    group[0]->SetDown(false);   // the first itself stays down
    EXPECT_EQ(downs(), QStringLiteral("1000"));
    group[3]->SetAllowAllUp(true);   // reaches every button of the group
    for (TuxBarButton *b : group)
        EXPECT_TRUE(b->AllowAllUp());
    group[0]->SetDown(false);
    EXPECT_EQ(downs(), QStringLiteral("0000"));
}

TEST_F(ItemTest, ButtonSetterRules)
{
    TuxBarButton *b = button(QStringLiteral("btn"));
    b->SetDown(true);   // a push button is never down
    EXPECT_FALSE(b->Down());
    b->SetGroupIndex(3);   // only check buttons join groups
    EXPECT_EQ(b->GroupIndex(), 0);
    b->SetButtonStyle(bsChecked);
    b->SetDown(true);
    b->SetButtonStyle(bsDefault);
    EXPECT_FALSE(b->Down());
    auto *e = new TuxBarEdit(manager.get());
    for (auto [in, out] : {std::pair{10, 20}, {1000, 600}, {150, 150}}) {
        e->SetWidth(in);
        EXPECT_EQ(e->Width(), out);
    }
    e->SetMaxLength(-5);
    EXPECT_EQ(e->MaxLength(), 0);
}

TEST_F(ItemTest, HintFollowsTheCaptionWhileItsShortPartMatches)
{
    struct Case
    {
        const char *hint, *caption, *expected;
    };
    const Case cases[] = {
        {"", "&Neu...", "Neu"},
        {"Öffnen|Öffnet ein Dokument", "&Laden...", "Laden|Öffnet ein Dokument"},
        {"Etwas anderes|lang", "&Laden", "Etwas anderes|lang"},
    };
    for (const Case &c : cases) {
        TuxBarButton *b = button(QStringLiteral("b%1").arg(manager->GetItemCount()), true, QStringLiteral("&Öffnen..."));
        b->SetHint(QString::fromUtf8(c.hint));
        b->SetCaption(QString::fromUtf8(c.caption));
        EXPECT_EQ(b->Hint(), QString::fromUtf8(c.expected)) << c.hint;
    }
    EXPECT_EQ(button(QStringLiteral("plain"), true, QStringLiteral("&Drucken...")) ->GetPlainCaption(),
              QStringLiteral("Drucken"));
}

TEST_F(ItemTest, CustomizingEnablesItemsWithACategory)
{
    TuxBarButton *b = button(QStringLiteral("btn"));
    b->SetEnabled(false);
    auto *internal = new TuxBarButton(manager.get());
    internal->SetEnabled(false);   // no category
    manager->SetCustomizingMode(true);
    EXPECT_TRUE(b->GetEnabled());
    EXPECT_FALSE(internal->GetEnabled());
    manager->SetCustomizingMode(false);
    EXPECT_FALSE(b->GetEnabled());
}

TEST_F(ItemTest, VisibilityCreatesAndFreesControls)
{
    form->show();
    TuxBar *one = barOf(QStringLiteral("Eins"), 1);
    TuxBar *two = barOf(QStringLiteral("Zwei"), 0);
    TuxBarItem *item = one->ItemLinks()->GetItem(0)->Item();
    two->ItemLinks()->Add()->SetItem(item);
    one->SetVisible(true);
    two->SetVisible(true);
    EXPECT_TRUE(item->HasControls());
    item->SetVisible(ivNever);
    EXPECT_FALSE(item->HasControls());
    item->SetVisible(ivInCustomizing);
    EXPECT_FALSE(item->HasControls());
    manager->SetCustomizingMode(true);
    EXPECT_TRUE(one->ItemLinks()->GetItem(0)->Control());
    EXPECT_TRUE(two->ItemLinks()->GetItem(0)->Control());
    manager->SetCustomizingMode(false);
    EXPECT_FALSE(item->HasControls());
}

TEST_F(ItemTest, ClicksGoThroughTheManagerAndSurviveErrors)
{
    TuxBarButton *b = button(QStringLiteral("btn"));
    QStringList log;
    manager->OnClickItem = [&](TuxBarManager *, TuxBarItem *i) { log << QStringLiteral("manager ") + i->Name(); };
    b->OnClick = [&](TObject *) {
        log << QStringLiteral("click");
        throw Exception(QStringLiteral("Fehler im Handler"));
    };
    ErrorRecorder errors;
    b->Click();   // the error goes to the error sink, not to us
    EXPECT_EQ(log, (QStringList{"manager btn", "click"}));
    EXPECT_EQ(errors.messages(), QStringList{"Fehler im Handler"});
    b->SetEnabled(false);
    b->Click();
    EXPECT_EQ(log.size(), 2);
}

TEST_F(ItemTest, ShortcutOnACheckButtonTogglesThenClicks)
{
    TuxBarButton *b = button(QStringLiteral("btn"));
    b->SetButtonStyle(bsChecked);
    bool downInHandler = false;
    b->OnClick = [&](TObject *) { downInHandler = b->Down(); };
    b->DirectClick();
    EXPECT_TRUE(downInHandler);
    auto *label = new TuxBarStatic(manager.get());
    EXPECT_FALSE(label->CanDirectClick());
    EXPECT_FALSE(label->CanSelect());
    EXPECT_FALSE(label->AcceptsAccelerator(nullptr));
}

TEST_F(ItemTest, ActionsFillDefaultsAndExecute)
{
    TAction action;
    action.SetCaption(QStringLiteral("&Speichern"));
    action.SetShortCut(TShortCut('S' | scCtrl));
    action.SetImageIndex(4);
    int runs = 0;
    action.OnExecute = [&](TObject *) { ++runs; };
    TuxBarButton *b = button(QStringLiteral("btnSave"), false, QStringLiteral("Eigen"));
    b->SetCaption(QString());
    b->SetAction(&action);
    EXPECT_EQ(b->Caption(), QStringLiteral("&Speichern"));
    EXPECT_EQ(b->ShortCut(), TShortCut('S' | scCtrl));
    EXPECT_EQ(b->ImageIndex(), 4);
    b->Click();
    EXPECT_EQ(runs, 1);
    action.SetEnabled(false);
    EXPECT_FALSE(b->Enabled());
    action.SetVisible(false);
    EXPECT_EQ(b->Visible(), ivNever);
}

TEST_F(ItemTest, DestroyingAnItemRemovesItsLinks)
{
    TuxBar *bar = barOf(QStringLiteral("Leiste"), 3);
    delete bar->ItemLinks()->GetItem(1)->Item();
    ASSERT_EQ(bar->ItemLinks()->Count(), 2);
    EXPECT_EQ(bar->ItemLinks()->GetItem(1)->Item()->Name(), QStringLiteral("Leiste2"));
    EXPECT_EQ(bar->ItemLinks()->RecentOrder().size(), 2u);
}
