#pragma once
// The main window's CAD menus while it lives: which of them a set-up showed.
#include "capture/dialogs/cad/cadhost.h"
#include <QStringList>

struct ShownCadMenus : TCadHost
{
    QStringList menus;
    void ShowCadMenu(const QString &menu) override { menus << menu; }
    void UpdateGridOptions() override {}
    void AttachGrid(bool) override {}
    void SetTableCaption(const QString &) override {}
    void ShowFullTextOptions() override {}
    const TCadHostScope installed{*this};
};
