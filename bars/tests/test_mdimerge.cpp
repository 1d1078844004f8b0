// MDI menu merging: the frame's menu bar shows the menu of its maximised
// active child (always with AlwaysMerge); the child's own menu bar hides.
#include "bartestutil.h"
#include "bars/subitems.h"

class MDIMergeTest : public BarTest
{
protected:
    void SetUp() override
    {
        BarTest::SetUp();
        form->show();
        frameMenu = menuBar(manager.get(), {QStringLiteral("&Datei"), QStringLiteral("&Fenster")}, QStringLiteral("F"));
        for (int i = 0; i < 2; ++i) {
            children[i] = std::make_unique<QWidget>();
            children[i]->setObjectName(QStringLiteral("FormKind%1").arg(i));
            childManagers[i] = std::make_unique<TuxBarManager>(children[i].get(), QStringLiteral("uxBarManKind"));
            childMenus[i] = menuBar(childManagers[i].get(), {QStringLiteral("&Akte %1").arg(i)}, QStringLiteral("K%1").arg(i));
        }
    }
    void TearDown() override
    {
        for (auto &m : childManagers)
            m.reset();
        BarTest::TearDown();
    }
    TuxBar *menuBar(TuxBarManager *m, const QStringList &captions, const QString &prefix)
    {
        TuxBar *bar = m->Bars()->Add();
        bar->SetIsMainMenu(true);
        bar->SetDockingStyle(dsTop);
        for (int i = 0; i < captions.size(); ++i) {
            auto *sub = new TuxBarSubItem(m);
            sub->SetName(prefix + QString::number(i));
            sub->SetCaption(captions[i]);
            bar->ItemLinks()->Add()->SetItem(sub);
        }
        bar->SetVisible(true);
        return bar;
    }
    QStringList captions(TuxBar *bar)
    {
        QStringList s;
        for (int i = 0; i < bar->ItemLinks()->Count(); ++i)
            s << bar->ItemLinks()->GetItem(i)->Caption();
        return s;
    }
    TuxBar *frameMenu = nullptr;
    std::unique_ptr<QWidget> children[2];
    std::unique_ptr<TuxBarManager> childManagers[2];
    TuxBar *childMenus[2] = {};
};

TEST_F(MDIMergeTest, AMaximisedChildsMenuJoinsTheFrameAndLeavesWhenRestored)
{
    manager->UpdateMDIMerge(childManagers[0].get(), false);
    EXPECT_EQ(captions(frameMenu), (QStringList{QStringLiteral("&Datei"), QStringLiteral("&Fenster")}));
    EXPECT_TRUE(childMenus[0]->Visible());
    manager->UpdateMDIMerge(childManagers[0].get(), true);
    EXPECT_EQ(captions(frameMenu),
              (QStringList{QStringLiteral("&Datei"), QStringLiteral("&Fenster"), QStringLiteral("&Akte 0")}));
    EXPECT_FALSE(childMenus[0]->Visible());
    EXPECT_EQ(manager->MergedChild(), childManagers[0].get());
    // Another maximised child takes its place.
    manager->UpdateMDIMerge(childManagers[1].get(), true);
    EXPECT_EQ(captions(frameMenu),
              (QStringList{QStringLiteral("&Datei"), QStringLiteral("&Fenster"), QStringLiteral("&Akte 1")}));
    EXPECT_TRUE(childMenus[0]->Visible());
    EXPECT_FALSE(childMenus[1]->Visible());
    manager->UpdateMDIMerge(childManagers[1].get(), false);
    EXPECT_EQ(captions(frameMenu), (QStringList{QStringLiteral("&Datei"), QStringLiteral("&Fenster")}));
    EXPECT_TRUE(childMenus[1]->Visible());
    EXPECT_FALSE(frameMenu->LockUpdate());
}

TEST_F(MDIMergeTest, WithAlwaysMergeTheChildsMenuStaysMergedAndTheEventReplacesTheCopy)
{
    manager->AlwaysMerge = true;
    manager->UpdateMDIMerge(childManagers[0].get(), false);
    EXPECT_EQ(captions(frameMenu).size(), 3);
    manager->UpdateMDIMerge(childManagers[0].get(), true);
    manager->UpdateMDIMerge(childManagers[0].get(), false);
    EXPECT_EQ(captions(frameMenu).size(), 3);
    EXPECT_FALSE(childMenus[0]->Visible());
    // A child that goes away takes its links with it.
    manager->UpdateMDIMerge(nullptr, false);
    EXPECT_EQ(captions(frameMenu).size(), 2);
    int merges = 0;
    manager->OnMenuMerge = [&](TuxBarManager *frame, TuxBarManager *child) {
        EXPECT_EQ(frame, manager.get());
        EXPECT_EQ(child, childManagers[1].get());
        ++merges;
    };
    manager->UpdateMDIMerge(childManagers[1].get(), true);
    EXPECT_EQ(merges, 1);
    EXPECT_EQ(captions(frameMenu).size(), 2);
}
