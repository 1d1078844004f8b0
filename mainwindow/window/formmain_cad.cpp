// The CAD integration of the main window: the set-up wizards of AutoCAD and
// MegaCAD, the new drawings, components and macros of the CAD document
// types, and the menus "Auto&CAD" and "&MegaCAD", which join the menu bar
// once their CAD is set up.
#include "mainwindow/window/formmain.h"
#include "bars/barmanager.h"
#include "bars/bar.h"
#include "bars/itemlinks.h"
#include "bars/subitems.h"
#include "capture/dialogs/cad/acadsetup.h"
#include "capture/dialogs/cad/megasetup.h"
#include "documents/handling/doccreation.h"
#include "foundation/base/config.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/field.h"
#include "platform/dialogs/dialoghook.h"

#include <QPointer>

namespace {

struct TCadMenu
{
    const char *Name, *Caption;
    std::vector<std::vector<const char *>> Groups;   // nullptr: the list of the type's own commands
};

const TCadMenu CadMenus[] = {
    {"MainMenuAutoCAD", "Auto&CAD",
     {{"ActAutoCadNewDrawing", "ActAutoCadNewBlock"}, {nullptr}, {"ActAutoCadExecuteCadPrg", "ActAutoCadExecuteAssist"}}},
    {"MainMenuMegaCAD", "&MegaCAD",
     {{"ActMegaCadNewDrawing", "ActMegaCadNewMacro"},
      {nullptr},
      {"ActMegaCadImport", "ActMegaCadExport"},
      {"ActMegaCadExecuteCadPrg", "ActMegaCadExecuteAssist", "ActMegaCadExecutePlotPrg", "ActMegaCadExecuteConverter",
       "ActMegaCadSelectVersion"}}},
};

} // namespace

void TFormMain::fillCadSlot()
{
    TuxBarManager &m = *m_barManager;
    for (const TCadMenu &menu : CadMenus) {
        auto *s = new TuxBarSubItem(&m);
        s->SetName(QLatin1String(menu.Name));
        s->SetCategory(0);
        s->SetCaption(QString::fromUtf8(menu.Caption));
        for (const auto &group : menu.Groups) {
            bool first = true;
            for (const char *name : group) {
                TuxBarItem *item = name ? commandItem(QLatin1String(name)) : m_menus.value(QStringLiteral("MDocOtherCmds"));
                if (!item)
                    continue;
                TuxBarItemLink *link = s->ItemLinks()->Add();
                link->SetItem(item);
                link->SetBeginGroup(first && s->ItemLinks()->Count() > 1);
                first = false;
            }
        }
        m_menus.insert(QLatin1String(menu.Name), s);
    }
    // Opening a CAD menu brings its entries up to date.
    static_cast<TuxBarSubItem *>(m_menus.value(QStringLiteral("MainMenuMegaCAD")))->OnPopup = [this](TObject *) {
        if (const auto open = handlerOf(QStringLiteral("ActMegaCadOpenMenu")))
            open();
    };
    static_cast<TuxBarSubItem *>(m_menus.value(QStringLiteral("MainMenuAutoCAD")))->OnPopup = [this](TObject *) {
        UpdateActions();
        UpdateDocTypeActions();
    };
    if (Cfg.AutoCAD)
        AddMainMenuSubItem(QStringLiteral("MainMenuAutoCAD"));
    if (Cfg.MegaCAD)
        AddMainMenuSubItem(QStringLiteral("MainMenuMegaCAD"));

    CadMenuHook() = [w = QPointer<TFormMain>(this)](const QString &menu) {
        if (w)
            w->AddMainMenuSubItem(menu);
    };
    setHandler("ActAutoCadExecuteAssist", [this] { RunCadSetup(QStringLiteral("AutoCAD")); });
    setHandler("ActMegaCadExecuteAssist", [this] { RunCadSetup(QStringLiteral("MegaCAD")); });
    const struct { const char *command, *internalType; } drawings[] = {
        {"ActAutoCadNewDrawing", "AutoCAD.Drawing"},
        {"ActAutoCadNewBlock", "AutoCAD.Block"},
        {"ActMegaCadNewDrawing", "MegaCAD Prt"},
        {"ActMegaCadNewMacro", "MegaCAD Mac"},
    };
    for (const auto &d : drawings)
        setHandler(d.command, [this, type = QLatin1String(d.internalType)] { ActDocNewCADExecute(type); });
}

void TFormMain::AddMainMenuSubItem(const QString &menuName)
{
    TuxBarItem *menu = m_menus.value(menuName);
    TuxBar *bar = m_barManager->MainMenuBar();
    if (!menu || !bar)
        return;
    TuxBarItemLinks *links = bar->ItemLinks();
    for (int i = 0; i < links->Count(); ++i)
        if (links->GetItem(i)->Item() == menu)
            return;
    bar->SetLockUpdate(true);
    links->Add()->SetItem(menu);
    bar->SetLockUpdate(false);
}

void TFormMain::RunCadSetup(const QString &cad)
{
    if (cad == QLatin1String("AutoCAD")) {
        TFormAutoCAD form(m_dm, this);
        ShowModal(form);
    } else {
        TFormMegaCAD form(m_dm, this);
        ShowModal(form);
    }
    UpdateActions();
    UpdateDocTypeActions();
}

void TFormMain::ActDocNewCADExecute(const QString &internalType)
{
    CreateNewDocument(TDocumentCreation::CadDrawing(internalType));
}
