// Keys, clicks, hovers, drags and time in random order on a form with a menu
// bar, a toolbar, a floating bar, a popup menu and commands that free windows
// from their click handlers. After every step every window in use must be
// alive.
#include "menutestutil.h"
#include "bars/popupmenu.h"
#include <QKeyEvent>
#include <QRandomGenerator>

class RandomInputTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        form->setGeometry(50, 50, 600, 400);
        tools = barOf(QStringLiteral("Werkzeuge"), 5, dsTop);
        tools->SetVisible(true);
        loose = barOf(QStringLiteral("Lose"), 3, dsNone);
        loose->SetFloatLeft(300);
        loose->SetFloatTop(250);
        loose->SetVisible(true);
        // Commands that free windows while they run.
        TuxBarButton *hide = command(QStringLiteral("btnLeiste"), QStringLiteral("&Leiste ein/aus"));
        hide->OnClick = [this](TObject *) { tools->SetVisible(!tools->Visible()); };
        ansicht->ItemLinks()->Add()->SetItem(hide);
        TuxBarButton *rebuild = command(QStringLiteral("btnNeu"), QStringLiteral("&Neu aufbauen"));
        rebuild->OnClick = [this](TObject *) {
            if (ablage->ItemLinks()->Count() > 1)
                ablage->ItemLinks()->Delete(1);
            else
                ablage->ItemLinks()->Add()->SetItem(text);
        };
        ablage->ItemLinks()->Add()->SetItem(rebuild);
        list = new TuxBarListItem(manager.get());
        list->Items().SetText(QStringLiteral("eins\n-\nzwei & drei\n"));
        list->OnClick = [this](TObject *) { list->Items().Add(QStringLiteral("mehr")); };
        datei->ItemLinks()->Add()->SetItem(list);
        popup = std::make_unique<TuxBarPopupMenu>(form.get());
        popup->ItemLinks()->Add()->SetItem(oeffnen);
        popup->ItemLinks()->Add()->SetItem(export_);
        manager->SetMenuAnimations(maRandom);
        manager->AlignDockSites();
    }
    void TearDown() override
    {
        popup.reset();
        MenuTest::TearDown();
    }

    // Every bar window that something points to is alive.
    void checkAlive(int step)
    {
        for (TCustomuxBarControl *c = TCustomuxBarControl::ActiveBarControl(); c; c = c->ParentBar())
            ASSERT_TRUE(TCustomuxBarControl::IsLive(c)) << "chain, step " << step;
        for (TuxBarSubMenuControl *m : TuxBarSubMenuControl::OpenMenus()) {
            if (!TCustomuxBarControl::IsLive(m))
                continue;   // closed, waiting to be freed
            ASSERT_TRUE(m->ItemLinks()) << step;
            ASSERT_EQ(m->ItemLinks()->BarControl(), m) << step;
            if (m->ParentBar()) {
                ASSERT_TRUE(TCustomuxBarControl::IsLive(m->ParentBar())) << step;
            }
        }
        for (int i = 0; i < manager->Bars()->Count(); ++i) {
            TuxBar *b = manager->Bars()->GetItem(i);
            if (b->Control()) {
                ASSERT_TRUE(TCustomuxBarControl::IsLive(b->Control())) << "bar " << i << ", step " << step;
            }
        }
        for (int i = 0; i < manager->GetItemCount(); ++i) {
            TuxBarItem *item = manager->GetItem(i);
            for (int k = 0; k < item->GetLinkCount(); ++k) {
                if (TuxBarItemControl *c = item->GetLink(k)->Control()) {
                    ASSERT_TRUE(TCustomuxBarControl::IsLive(c->Parent())) << "control, step " << step;
                }
            }
        }
        if (TuxBarItemControl *s = manager->SelectedItem()) {
            ASSERT_TRUE(TCustomuxBarControl::IsLive(s->Parent())) << "selection, step " << step;
        }
    }

    // A live bar window at random (toolbars and open menus).
    TCustomuxBarControl *anyWindow(QRandomGenerator &rnd)
    {
        std::vector<TCustomuxBarControl *> all;
        for (TCustomuxBarControl *c : TCustomuxBarControl::BarControlList())
            if (c->isVisible() && (dynamic_cast<TuxBarControl *>(c) || dynamic_cast<TuxBarSubMenuControl *>(c)))
                all.push_back(c);
        return all.empty() ? nullptr : all[rnd.bounded(int(all.size()))];
    }

    void step(QRandomGenerator &rnd)
    {
        static const int keys[] = {Qt::Key_Down, Qt::Key_Up, Qt::Key_Left, Qt::Key_Right, Qt::Key_Return,
                                   Qt::Key_Escape, Qt::Key_Tab, Qt::Key_Home, Qt::Key_End, Qt::Key_A,
                                   Qt::Key_D, Qt::Key_S, Qt::Key_F10, Qt::Key_Menu};
        switch (rnd.bounded(9)) {
        case 0:
        case 1: {
            TCustomuxBarControl *w = anyWindow(rnd);
            if (!w)
                break;
            const QPoint p(rnd.bounded(-5, w->width() + 5), rnd.bounded(-5, w->height() + 5));
            const Qt::MouseButton b = rnd.bounded(5) == 0 ? Qt::RightButton : Qt::LeftButton;
            mouse(w, QEvent::MouseButtonPress, p, b);
            if (TCustomuxBarControl::IsLive(w))
                mouse(w, QEvent::MouseButtonRelease, p, b);
            break;
        }
        case 2:
        case 3: {
            TCustomuxBarControl *w = anyWindow(rnd);
            if (w)
                mouse(w, QEvent::MouseMove, QPoint(rnd.bounded(w->width() + 1), rnd.bounded(w->height() + 1)));
            break;
        }
        case 4:
        case 5: {
            const int key = keys[rnd.bounded(int(std::size(keys)))];
            const Qt::KeyboardModifiers mods = rnd.bounded(4) == 0 ? Qt::AltModifier
                                               : rnd.bounded(6) == 0 ? Qt::ControlModifier
                                                                     : Qt::NoModifier;
            QWidget *target = form.get();
            QKeyEvent down(QEvent::KeyPress, key, mods);
            QApplication::sendEvent(target, &down);
            QKeyEvent up(QEvent::KeyRelease, key, mods);
            QApplication::sendEvent(target, &up);
            break;
        }
        case 6:
            time.clock.Advance(rnd.bounded(600));
            break;
        case 7:
            if (rnd.bounded(3) == 0)
                popup->Popup(rnd.bounded(600), rnd.bounded(500));
            else
                mouse(form.get(), QEvent::MouseButtonPress, QPoint(rnd.bounded(600), rnd.bounded(400)));
            break;
        case 8:
            flush();
            break;
        }
    }

    TuxBar *tools = nullptr, *loose = nullptr;
    TuxBarListItem *list = nullptr;
    std::unique_ptr<TuxBarPopupMenu> popup;
};

TEST_F(RandomInputTest, EveryWindowInUseStaysAlive)
{
    popup->NonModal = true;
    int withMenus = 0, withSubMenus = 0;
    for (quint32 seed = 1; seed <= 12; ++seed) {
        QRandomGenerator rnd(seed);
        for (int i = 0; i < 400; ++i) {
            step(rnd);
            checkAlive(int(seed) * 1000 + i);
            int open = 0;
            for (TCustomuxBarControl *c = TCustomuxBarControl::ActiveBarControl(); c; c = c->ParentBar())
                open += c->IsMenuControl() ? 1 : 0;
            withMenus += open > 0 ? 1 : 0;
            withSubMenus += open > 1 ? 1 : 0;
            if (HasFatalFailure())
                return;
        }
        // A popup menu opened over a bar in menu mode returns to that bar.
        for (int k = 0; k < 5 && TCustomuxBarControl::ActiveBarControl(); ++k)
            TCustomuxBarControl::ActiveBarControl()->DeactivateChain();
        flush();
        EXPECT_EQ(TCustomuxBarControl::ActiveBarControl(), nullptr);
    }
    // The run reached menus and sub-menus often enough to mean something.
    EXPECT_GT(withMenus, 300);
    EXPECT_GT(withSubMenus, 20);
    // The bars still work: a shortcut runs (the run may have started
    // customizing from a bar list's "Anpassen...").
    manager->SetCustomizingMode(false);
    EXPECT_FALSE(manager->DraggingCommand());
    EXPECT_FALSE(manager->Bars()->Dragging);
    EXPECT_TRUE(speichern->GetEnabled());
    EXPECT_TRUE(menuBar->Visible());
    clicked.clear();
    QKeyEvent s(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
    QApplication::sendEvent(form.get(), &s);
    EXPECT_EQ(clicked, QStringList{QStringLiteral("btnSpeichern")});
}
