#include "barmenutest.h"
#include "bars/barbutton.h"
#include "bars/barcontrol.h"
#include "bars/barmanager.h"
#include "bars/itemlinks.h"
#include "bars/popupmenu.h"
#include "bars/submenu.h"
#include "bars/subitems.h"

#include <QApplication>

namespace {

TuxBarItem *entry(const TuxBarPopupMenu *menu, const QString &caption)
{
    for (int i = 0; i < menu->ItemLinks()->Count(); ++i)
        if (menu->ItemLinks()->GetItem(i)->Caption() == caption)
            return menu->ItemLinks()->GetItem(i)->Item();
    return nullptr;
}

} // namespace

QStringList SubMenuCaptions(const TuxBarItem *menu)
{
    QStringList captions;
    const TuxBarItemLinks *links = menu->SubItemLinks();
    for (int i = 0; links && i < links->Count(); ++i)
        captions << (links->GetItem(i)->BeginGroup() ? QStringLiteral("— ") : QString()) + links->GetItem(i)->Caption();
    return captions;
}

TuxBarItem *SubMenuEntry(const TuxBarItem *menu, int index)
{
    const TuxBarItemLinks *links = menu->SubItemLinks();
    return links && index < links->Count() ? links->GetItem(index)->Item() : nullptr;
}

bool BarItemEnabled(const TuxBarItem *item) { return item->Enabled(); }
QString BarItemHint(const TuxBarItem *item) { return item->Hint(); }
std::uint16_t BarItemShortCut(const TuxBarItem *item) { return item->ShortCut(); }
void ClickBarItem(TuxBarItem *item) { item->DirectClick(); }   // as a click of the user: a check button toggles

QStringList MenuListLines(const TuxBarItem *list)
{
    return const_cast<TuxBarListItem *>(static_cast<const TuxBarListItem *>(list))->Items().toQStringList();
}

void ClickMenuListLine(TuxBarItem *list, int line)
{
    auto *l = static_cast<TuxBarListItem *>(list);
    l->ItemIndex = line;
    l->Click();
}

bool PopupMenuOpen(const TuxBarPopupMenu *menu) { return menu->MenuWindow() != nullptr; }

TPopupEntryState PopupEntry(const TuxBarPopupMenu *menu, const QString &caption)
{
    TPopupEntryState state;
    TuxBarItem *item = entry(menu, caption);
    if (!item)
        return state;
    state.Found = true;
    state.Enabled = item->Enabled();
    state.Visible = item->Visible() == ivAlways;
    const auto *button = dynamic_cast<const TuxBarButton *>(item);
    state.Down = button && button->Down();
    return state;
}

bool ClickPopupEntry(const TuxBarPopupMenu *menu, const QString &caption)
{
    TuxBarItem *item = entry(menu, caption);
    if (!item)
        return false;
    item->Click();
    return true;
}

bool ClosePopupMenu(const TuxBarPopupMenu *menu)
{
    Word escape = VK_ESCAPE;
    if (TCustomuxBarControl *active = TCustomuxBarControl::ActiveBarControl())
        active->SendKeyDown(escape, 0);
    QApplication::processEvents();
    return menu->MenuWindow() == nullptr;
}

void SavePopupMenuPicture(const TuxBarPopupMenu *menu, const QString &fileName)
{
    QApplication::processEvents();
    if (menu->MenuWindow())
        menu->MenuWindow()->grab().save(fileName);
}

TuxBarItem *BarItemByName(const TuxBarManager *bars, const QString &name)
{
    return bars ? bars->FindItemByName(name) : nullptr;
}
