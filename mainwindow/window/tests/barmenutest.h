#pragma once
// The window's bar menus seen from tests that also use the grid (whose
// enumerations clash with the bars'): the entries of a menu and of a list, a
// popup menu's entry by its caption, clicks, closing the open popup menu and
// a picture of it.
#include <QString>
#include <QStringList>
#include <cstdint>

class TuxBarItem;
class TuxBarManager;
class TuxBarPopupMenu;

// The captions of a sub-menu's entries; "— " before an entry that begins a group.
QStringList SubMenuCaptions(const TuxBarItem *menu);
TuxBarItem *SubMenuEntry(const TuxBarItem *menu, int index);
bool BarItemEnabled(const TuxBarItem *item);
QString BarItemHint(const TuxBarItem *item);
std::uint16_t BarItemShortCut(const TuxBarItem *item);
void ClickBarItem(TuxBarItem *item);
// An item of the bars by its name (nullptr: none).
TuxBarItem *BarItemByName(const TuxBarManager *bars, const QString &name);
// The lines of a list item, and a click on one of them in the open menu.
QStringList MenuListLines(const TuxBarItem *list);
void ClickMenuListLine(TuxBarItem *list, int line);

struct TPopupEntryState
{
    bool Found = false, Enabled = false, Visible = false, Down = false;
};

bool PopupMenuOpen(const TuxBarPopupMenu *menu);
TPopupEntryState PopupEntry(const TuxBarPopupMenu *menu, const QString &caption);
// Runs the entry as a click on it would (false when there is none).
bool ClickPopupEntry(const TuxBarPopupMenu *menu, const QString &caption);
// Escape in the open menu; true when it closed.
bool ClosePopupMenu(const TuxBarPopupMenu *menu);
void SavePopupMenuPicture(const TuxBarPopupMenu *menu, const QString &fileName);
