#include "mainwindow/common/menubar.h"
#include "bars/bar.h"
#include "bars/barbutton.h"
#include "bars/barmanager.h"
#include "bars/itemlinks.h"
#include "bars/subitems.h"
#include "platform/runtime/shortcut.h"

#include <QWidget>

TuxBar *AddMainMenuBar(TuxBarManager &manager)
{
    TuxBar *bar = manager.Bars()->Add();
    bar->SetCaption(QStringLiteral("Hauptmenü"));
    bar->SetName(QStringLiteral("Hauptmenü"));
    bar->SetIsMainMenu(true);
    bar->SetWholeRow(true);
    bar->SetDockingStyle(dsTop);
    bar->SetDockedTop(0);
    bar->SetDockedLeft(0);
    manager.SetMainMenuBar(bar);
    return bar;
}

TuxBarButton *AddCaptionButton(TuxBarManager &manager, const QString &name, const QString &caption, const char *shortCut)
{
    auto *b = new TuxBarButton(&manager);
    b->SetName(name);
    b->SetCategory(0);
    b->SetCaption(caption);
    b->SetPaintStyle(psCaption);
    if (shortCut)
        b->SetShortCut(TextToShortCut(QString::fromLatin1(shortCut)));
    return b;
}

void AddItemLinks(TuxBarItemLinks *links, std::initializer_list<const char *> names, const TBarItemLookup &itemOf)
{
    bool group = false;
    for (const char *name : names) {
        if (!name) {
            group = true;
            continue;
        }
        TuxBarItemLink *l = links->Add();
        l->SetItem(itemOf(QLatin1String(name)));
        l->SetBeginGroup(group);
        group = false;
    }
}

TuxBarSubItem *AddMenuBarSubItem(TuxBar *menuBar, const char *name, const char *caption,
                                 std::initializer_list<const char *> names, const TBarItemLookup &itemOf)
{
    auto *s = new TuxBarSubItem(menuBar->Manager());
    s->SetName(QLatin1String(name));
    s->SetCategory(0);
    s->SetCaption(QString::fromUtf8(caption));
    AddItemLinks(s->ItemLinks(), names, itemOf);
    menuBar->ItemLinks()->Add()->SetItem(s);
    return s;
}

TuxBar *AddTopToolBar(TuxBarManager &manager, const QString &caption, int top, int left,
                      std::initializer_list<const char *> names, const TBarItemLookup &itemOf)
{
    TuxBar *b = manager.Bars()->Add();
    b->SetCaption(caption);
    b->SetName(caption);
    b->SetDockingStyle(dsTop);
    b->SetDockedTop(top);
    b->SetDockedLeft(left);
    AddItemLinks(b->ItemLinks(), names, itemOf);
    b->SetVisible(true);
    return b;
}

void PlaceBetweenDockSites(TuxBarManager &manager, QWidget *client)
{
    manager.AlignDockSites();
    const QMargins docks = manager.DockMargins();
    const QWidget *form = client->parentWidget();
    client->setGeometry(docks.left(), docks.top(), qMax(0, form->width() - docks.right() - docks.left()),
                        qMax(0, form->height() - docks.bottom() - docks.top()));
}
