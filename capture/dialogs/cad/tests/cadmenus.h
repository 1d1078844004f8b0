#pragma once
// The main window's CAD menus while it lives: which of them a set-up showed.
#include "capture/dialogs/cad/acadsetupbase.h"
#include <QStringList>

struct ShownCadMenus : TCadHost
{
    QStringList menus;
    void ShowCadMenu(const QString &menu) override { menus << menu; }
    const TCadHostScope installed{*this};
};
