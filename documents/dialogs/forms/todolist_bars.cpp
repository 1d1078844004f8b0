// The task list's commands on the bar manager: menus, tool bars, the grid's
// pop-up, what each command does and when it is enabled (todo.h).
#include "documents/dialogs/forms/todo.h"
#include "bars/bar.h"
#include "bars/barbutton.h"
#include "bars/barmanager.h"
#include "bars/itemlinks.h"
#include "bars/popupmenu.h"
#include "dbgrid/dbgrid.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "mainwindow/common/menubar.h"
#include "platform/dialogs/dialoghook.h"

#include <QWhatsThis>

namespace {

struct TCommandDef
{
    const char *Name;
    const char *Caption;
    bool Checked;
    const char *ShortCut;
};

// Every command of the window; the menus, the bars and the pop-up link them.
constexpr TCommandDef commandDefs[] = {
    {"ActToDoNew", "&Neue Aufgabe...", false, nullptr},
    {"ActToDoEdit", "&Eigenschaften...", false, nullptr},
    {"ActToDoDeactivate", "&Deaktivieren", false, nullptr},
    {"ActFormClose", "&Schließen", false, nullptr},
    {"ActFilterDocument", "Aufgaben des Dokuments", true, nullptr},
    {"ActFilterAllDocuments", "Aufgaben aller Dokumente", true, nullptr},
    {"ActFilterAllPublic", "Alle öffentlichen Aufgaben", true, nullptr},
    {"ActDocGoto", "&Gehe zu", false, nullptr},
    {"ActDocOpen", "Dokument ö&ffnen", false, nullptr},
    {"ActDocSearch", "&Suche erstellen", false, nullptr},
    {"ActGridEditing", "Tabelle editieren", true, nullptr},
    {"ActGridGroupPanel", "&Gruppieren", true, nullptr},
    {"ActGridEndGrouping", "&Zurücksetzen", false, nullptr},
    {"ActGridFullExpand", "&Knoten öffnen", false, nullptr},
    {"ActGridFullCollapse", "Knoten &schließen", false, nullptr},
    {"ActGridColumnsCustomize", "Spalten &hinzufügen...", false, nullptr},
    {"ActFormOnTop", "Immer im Vordergrund", true, nullptr},
    {"ActHelpContextHelp", "Direkthilfe", false, "Umschalt+F1"},
    {"ActHelpToDo", "&Aufgaben", false, nullptr},
};

// The entries a right click shows only while the grid is grouped.
constexpr const char *groupEntries[] = {"ActGridFullExpand", "ActGridFullCollapse", "ActGridEndGrouping"};

} // namespace

void TFormToDo::buildBars()
{
    m_barManager = new TuxBarManager(this, QStringLiteral("uxBarManagerToDo"));
    TuxBarManager &m = *m_barManager;
    m.OwnerAlignsDockSites = true;
    m.Categories().Add(QStringLiteral("Befehle"));
    for (const TCommandDef &d : commandDefs) {
        const QString name = QLatin1String(d.Name);
        TuxBarButton *b = AddCaptionButton(m, name, QString::fromUtf8(d.Caption), d.ShortCut);
        if (d.Checked)
            b->SetButtonStyle(bsChecked);
        b->OnClick = [this, name](TObject *) { runAction(name); };
        m_actions.insert(name, b);
        m_actionOrder << name;
    }
    BtnDocument = Action(QStringLiteral("ActFilterDocument"));
    BtnAllDocuments = Action(QStringLiteral("ActFilterAllDocuments"));
    BtnAllPublic = Action(QStringLiteral("ActFilterAllPublic"));
    // The two document filters are one group; the window starts with all documents.
    BtnDocument->SetGroupIndex(1);
    BtnAllDocuments->SetGroupIndex(1);
    BtnAllDocuments->SetDown(true);

    const TBarItemLookup itemOf = [this](const QString &name) -> TuxBarItem * { return Action(name); };
    TuxBar *menu = AddMainMenuBar(m);
    AddMenuBarSubItem(menu, "MToDo", "Au&fgabe", {"ActToDoNew", "ActToDoEdit", "ActToDoDeactivate", nullptr, "ActFormClose"},
                      itemOf);
    AddMenuBarSubItem(menu, "MFilter", "Fil&ter", {"ActFilterDocument", "ActFilterAllDocuments", nullptr, "ActFilterAllPublic"},
                      itemOf);
    AddMenuBarSubItem(menu, "MDocument", "&Dokument", {"ActDocGoto", "ActDocOpen", nullptr, "ActDocSearch"}, itemOf);
    AddMenuBarSubItem(menu, "MView", "&Ansicht",
                      {"ActGridEditing", nullptr, "ActGridGroupPanel", "ActGridEndGrouping", "ActGridFullExpand",
                       "ActGridFullCollapse", nullptr, "ActGridColumnsCustomize", nullptr, "ActFormOnTop"},
                      itemOf);
    AddMenuBarSubItem(menu, "MHelp", "&Hilfe", {"ActHelpContextHelp", nullptr, "ActHelpToDo"}, itemOf);
    menu->SetVisible(true);
    AddTopToolBar(m, QStringLiteral("Aufgabe"), 30, 0, {"ActToDoNew", "ActToDoEdit", "ActToDoDeactivate"}, itemOf);
    AddTopToolBar(m, QStringLiteral("Dokument"), 30, 320, {"ActDocGoto", "ActDocOpen", nullptr, "ActDocSearch"}, itemOf);
    AddTopToolBar(m, QStringLiteral("Filter"), 60, 0,
                  {"ActFilterDocument", "ActFilterAllDocuments", nullptr, "ActFilterAllPublic"}, itemOf);
    const bool customize = IsAdmin || !AdminCfg.HideLayoutCustomize;
    for (int i = 0; i < m.Bars()->Count(); ++i)
        m.Bars()->GetItem(i)->AllowCustomizing = customize;

    PopupMenuGrid = new TuxBarPopupMenu(&m);
    PopupMenuGrid->NonModal = true;
    AddItemLinks(PopupMenuGrid->ItemLinks(),
                 {"ActToDoNew", "ActToDoEdit", "ActToDoDeactivate", nullptr, "ActGridEditing", nullptr, "ActGridGroupPanel",
                  "ActGridEndGrouping", "ActGridFullExpand", "ActGridFullCollapse", nullptr, "ActDocGoto", "ActDocOpen",
                  "ActDocSearch"},
                 itemOf);
    // The group entries are hidden for the pop-up only; the menu shows them again.
    PopupMenuGrid->OnCloseUp = [this](TObject *) {
        for (const char *name : groupEntries)
            Action(QLatin1String(name))->SetVisible(ivAlways);
    };
}

void TFormToDo::runAction(const QString &name)
{
    const auto down = [this, &name] { return Action(name)->Down(); };
    if (name == QLatin1String("ActToDoNew"))
        EditToDo(m_dm, true);
    else if (name == QLatin1String("ActToDoEdit"))
        EditSelected();
    else if (name == QLatin1String("ActToDoDeactivate"))
        DeactivateSelected();
    else if (name == QLatin1String("ActFormClose"))
        close();
    else if (name == QLatin1String("ActFilterDocument") || name == QLatin1String("ActFilterAllDocuments")) {
        // The click has toggled the pressed entry; a pressed one stays down.
        Action(name)->SetDown(true);
        ApplyFilter();
    } else if (name == QLatin1String("ActFilterAllPublic"))
        ApplyFilter();
    else if (name == QLatin1String("ActDocGoto"))
        GotoDocument();
    else if (name == QLatin1String("ActDocOpen"))
        OpenDocument();
    else if (name == QLatin1String("ActDocSearch"))
        CreateSearch();
    else if (name == QLatin1String("ActGridEditing"))
        SetTableEditing(down());
    else if (name == QLatin1String("ActGridGroupPanel"))
        DBGridToDo->SetShowGroupPanel(down());
    else if (name == QLatin1String("ActGridEndGrouping"))
        EndGrouping();
    else if (name == QLatin1String("ActGridFullExpand"))
        DBGridToDo->FullExpand();
    else if (name == QLatin1String("ActGridFullCollapse"))
        DBGridToDo->FullCollapse();
    else if (name == QLatin1String("ActGridColumnsCustomize"))
        DBGridToDo->ColumnsCustomizing();
    else if (name == QLatin1String("ActFormOnTop"))
        SetStayOnTop(down());
    else if (name == QLatin1String("ActHelpContextHelp"))
        QWhatsThis::enterWhatsThisMode();
    else if (name == QLatin1String("ActHelpToDo"))
        ShowHelpContext(7000);
    UpdateActions();
}

bool TFormToDo::ExecuteAction(const QString &name)
{
    UpdateActions();
    TuxBarButton *b = Action(name);
    if (!b || !b->Enabled())
        return false;
    b->DirectClick();
    return true;
}

void TFormToDo::UpdateActions()
{
    if (m_actions.isEmpty())
        return;
    TQuery &q = m_dm.QueryToDo;
    const bool open = q.Active();
    const bool any = open && !q.IsEmpty();
    const int doc = currentDocId();
    const int selected = DBGridToDo->GetSelectedCount();
    const auto enable = [this](const char *name, bool on) { Action(QLatin1String(name))->SetEnabled(on); };
    enable("ActToDoEdit", any && q.CanModify());
    enable("ActToDoDeactivate", any);
    enable("ActDocGoto", doc > 0);
    enable("ActDocOpen", doc > 0);
    enable("ActDocSearch", selected == 1 ? doc > 0 : selected > 0);
    enable("ActGridEditing", open);
}

void TFormToDo::PopupGridMenu(const QPoint &screenPoint)
{
    UpdateActions();
    const bool grouped = DBGridToDo->GetGroupColumnCount() > 0;
    for (const char *name : groupEntries)
        Action(QLatin1String(name))->SetVisible(grouped ? ivAlways : ivNever);
    PopupMenuGrid->Popup(screenPoint.x(), screenPoint.y());
}
