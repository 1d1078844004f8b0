#pragma once
// The menu bar of a window's bar manager: bar "Hauptmenü", the whole first
// row at the top, the manager's main menu.
class TuxBar;
class TuxBarManager;

TuxBar *AddMainMenuBar(TuxBarManager &manager);
