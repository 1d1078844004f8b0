#include "mainwindow/common/menubar.h"
#include "bars/bar.h"
#include "bars/barmanager.h"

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
