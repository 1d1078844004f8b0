#pragma once
// The menu bar of a window's bar manager: bar "Hauptmenü", the whole first
// row at the top, the manager's main menu; the links of menus and bars by the
// names of their items, and the room the docked bars leave to the window.
#include <QString>
#include <functional>
#include <initializer_list>

class QWidget;
class TuxBar;
class TuxBarButton;
class TuxBarItem;
class TuxBarItemLinks;
class TuxBarManager;
class TuxBarSubItem;

TuxBar *AddMainMenuBar(TuxBarManager &manager);

// A command button of the first category showing its caption (shortCut in
// the program's key names, "Umschalt+F1", or nullptr).
TuxBarButton *AddCaptionButton(TuxBarManager &manager, const QString &name, const QString &caption, const char *shortCut);

// Finds a window's item by its name.
using TBarItemLookup = std::function<TuxBarItem *(const QString &name)>;

// Adds a link for each item named, in order; a nullptr makes the next link
// begin a group.
void AddItemLinks(TuxBarItemLinks *links, std::initializer_list<const char *> names, const TBarItemLookup &itemOf);
// A sub-menu (name, caption) with the items named, at the end of the menu bar.
TuxBarSubItem *AddMenuBarSubItem(TuxBar *menuBar, const char *name, const char *caption,
                                 std::initializer_list<const char *> names, const TBarItemLookup &itemOf);
// A visible tool bar docked at the top (row top, from left) with the items named.
TuxBar *AddTopToolBar(TuxBarManager &manager, const QString &caption, int top, int left,
                      std::initializer_list<const char *> names, const TBarItemLookup &itemOf);

// Aligns the dock sites of the manager's window and gives client the room
// between them.
void PlaceBetweenDockSites(TuxBarManager &manager, QWidget *client);
