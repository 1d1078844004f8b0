#include "bars/toolbarslistitem.h"
#include "bars/barmanager.h"
#include "bars/customizepopups.h"
#include "bars/itemlinks.h"

TuxBarSubMenuControl *TuxBarToolbarsListItemControl::CreateSubMenuControl()
{
    auto *item = dynamic_cast<TuxBarToolbarsListItem *>(Item());
    TuxBarManager *m = Manager();
    if (item && m && !m->IsCustomizing()) {
        item->ItemLinks()->Clear();
        m->FreeUnusedTemporaryItems();
        BuildToolbarsPopupLinks(m, item->ItemLinks());
    }
    return TuxBarSubItemControl::CreateSubMenuControl();
}
