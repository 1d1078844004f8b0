#pragma once
// TuxBarToolbarsListItem: a sub-menu item whose menu lists the manager's bars
// as check buttons that show and hide them; the entries are made anew each
// time the menu opens.
#include "bars/subitemcontrols.h"
#include "bars/subitems.h"
#include "bars/extitemsformtext.h"

class TuxBarToolbarsListItem : public TCustomuxBarSubItem, public TFormKeptProperties
{
public:
    using TCustomuxBarSubItem::TCustomuxBarSubItem;
    QString ClassName() const override { return QStringLiteral("TuxBarToolbarsListItem"); }
};

class TuxBarToolbarsListItemControl : public TuxBarSubItemControl
{
public:
    using TuxBarSubItemControl::TuxBarSubItemControl;
    TuxBarSubMenuControl *CreateSubMenuControl() override;
};
