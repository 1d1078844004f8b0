// The task list's commands on the bar manager: menus, tool bars, the grid's
// pop-up, what each command does and when it is enabled (todo.h).
#include "documents/dialogs/forms/todo.h"
#include "bars/bar.h"
#include "bars/barbutton.h"
#include "bars/barmanager.h"
#include "bars/itemlinks.h"
#include "bars/popupmenu.h"
#include "bars/subitems.h"
#include "dbgrid/dbgrid.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "mainwindow/common/menubar.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/runtime/shortcut.h"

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
        auto *b = new TuxBarButton(&m);
        const QString name = QLatin1String(d.Name);
        b->SetName(name);
        b->SetCategory(0);
        b->SetCaption(QString::fromUtf8(d.Caption));
        b->SetPaintStyle(psCaption);
        if (d.Checked)
            b->SetButtonStyle(bsChecked);
        if (d.ShortCut)
            b->SetShortCut(TextToShortCut(QString::fromLatin1(d.ShortCut)));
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

    const auto add = [this](TuxBarItemLinks *links, std::initializer_list<const char *> names) {
        bool group = false;
        for (const char *name : names) {
            if (!name) {
                group = true;
                continue;
            }
            TuxBarItemLink *l = links->Add();
            l->SetItem(Action(QLatin1String(name)));
            l->SetBeginGroup(group);
            group = false;
        }
    };
    TuxBar *menu = AddMainMenuBar(m);
    const auto sub = [&](const char *name, const char *caption, std::initializer_list<const char *> entries) {
        auto *s = new TuxBarSubItem(&m);
        s->SetName(QLatin1String(name));
        s->SetCategory(0);
        s->SetCaption(QString::fromUtf8(caption));
        add(s->ItemLinks(), entries);
        menu->ItemLinks()->Add()->SetItem(s);
    };
    sub("MToDo", "Au&fgabe", {"ActToDoNew", "ActToDoEdit", "ActToDoDeactivate", nullptr, "ActFormClose"});
    sub("MFilter", "Fil&ter", {"ActFilterDocument", "ActFilterAllDocuments", nullptr, "ActFilterAllPublic"});
    sub("MDocument", "&Dokument", {"ActDocGoto", "ActDocOpen", nullptr, "ActDocSearch"});
    sub("MView", "&Ansicht",
        {"ActGridEditing", nullptr, "ActGridGroupPanel", "ActGridEndGrouping", "ActGridFullExpand", "ActGridFullCollapse",
         nullptr, "ActGridColumnsCustomize", nullptr, "ActFormOnTop"});
    sub("MHelp", "&Hilfe", {"ActHelpContextHelp", nullptr, "ActHelpToDo"});
    menu->SetVisible(true);
    int left = 0;
    const auto bar = [&](const char *caption, std::initializer_list<const char *> entries) {
        TuxBar *b = m.Bars()->Add();
        b->SetCaption(QString::fromUtf8(caption));
        b->SetName(QString::fromUtf8(caption));
        b->SetDockingStyle(dsTop);
        b->SetDockedTop(30);
        b->SetDockedLeft(left);
        add(b->ItemLinks(), entries);
        b->SetVisible(true);
        left += 240;
    };
    bar("Aufgabe", {"ActToDoNew", "ActToDoEdit", "ActToDoDeactivate"});
    bar("Filter", {"ActFilterDocument", "ActFilterAllDocuments", nullptr, "ActFilterAllPublic"});
    bar("Dokument", {"ActDocGoto", "ActDocOpen", nullptr, "ActDocSearch"});
    const bool customize = IsAdmin || !AdminCfg.HideLayoutCustomize;
    for (int i = 0; i < m.Bars()->Count(); ++i)
        m.Bars()->GetItem(i)->AllowCustomizing = customize;

    PopupMenuGrid = new TuxBarPopupMenu(&m);
    PopupMenuGrid->NonModal = true;
    add(PopupMenuGrid->ItemLinks(),
        {"ActToDoNew", "ActToDoEdit", "ActToDoDeactivate", nullptr, "ActGridEditing", nullptr, "ActGridGroupPanel",
         "ActGridEndGrouping", "ActGridFullExpand", "ActGridFullCollapse", nullptr, "ActDocGoto", "ActDocOpen",
         "ActDocSearch"});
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
    else if (name == QLatin1String("ActFilterDocument") || name == QLatin1String("ActFilterAllDocuments")
             || name == QLatin1String("ActFilterAllPublic"))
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
