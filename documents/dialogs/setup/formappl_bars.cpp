// The document-type dialog's commands on the bar manager: menus, tool bars,
// their enabling, and the layout of the window around the docked bars
// (formappl.h).
#include "documents/dialogs/setup/setuphost.h"
#include "documents/dialogs/setup/formappl.h"
#include "bars/bar.h"
#include "bars/barbutton.h"
#include "bars/barmanager.h"
#include "bars/itemlinks.h"
#include "bars/subitems.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/field.h"
#include "platform/runtime/shortcut.h"
#include "mainwindow/common/menubar.h"

#include <QLabel>
#include <QStatusBar>

namespace {

struct TActionDef
{
    const char *Name;
    const char *Caption;
    const char *ShortCut;
};

// Every command of the window; the menus and tool bars link some of them.
constexpr TActionDef actionDefs[] = {
    {"ActDataSetInsert", "&Neuer Dokumenttyp", "Strg+N"},
    {"ActDataSetFirst", "&Erster Datensatz", nullptr},
    {"ActDataSetPrior", "&Vorheriger Datensatz", nullptr},
    {"ActDataSetNext", "&Nächster Datensatz", nullptr},
    {"ActDataSetLast", "&Letzter Datensatz", nullptr},
    {"ActDataSetPost", "&Speichern", "Strg+S"},
    {"ActDataSetCancel", "&Abbrechen", nullptr},
    {"ActDoctypeNewCopy", "&Kopie erstellen", nullptr},
    {"ActDoctypeAssist", "&Assistent...", nullptr},
    {"ActDoctypeNewAutoCAD", "Auto&CAD einrichten", nullptr},
    {"ActDoctypeNewMegaCAD", "&MegaCAD einrichten", nullptr},
    {"ActDoctypeNewOutlook", "&Outlook einrichten...", nullptr},
    {"ActDoctypeDelete", "&Löschen...", nullptr},
    {"ActDoctypeExtNew", "Neu...", nullptr},
    {"ActDoctypeExtEdit", "Bearbeiten...", nullptr},
    {"ActDoctypeExtDelete", "Löschen...", nullptr},
    {"ActTemplateNew", "Neu...", nullptr},
    {"ActTemplateEdit", "Bearbeiten...", nullptr},
    {"ActTemplateDelete", "Löschen...", nullptr},
    {"ActDoctypeShellnewNo", "Keine Vorlagedatei", nullptr},
    {"ActDoctypeShellnewNullfile", "Leere Datei", nullptr},
    {"ActDoctypeShellnewWindows", "Vorlage des Desktops", nullptr},
    {"ActDoctypeShellnewUserdefined", "Vorlagedatei wählen...", nullptr},
    {"ActDoctypeSelectExe", "Durchsuchen...", nullptr},
    {"ActDoctypeSelectDefaultExe", "Standardanwendung", nullptr},
    {"ActDoctypeCmdNew", "&Neu", nullptr},
    {"ActDoctypeCmdNewAssist", "&Kopie von 'Öffnen'", nullptr},
    {"ActDoctypeCmdDelete", "&Löschen", nullptr},
    {"ActGridEgoEditing", "Tabelle &editieren", nullptr},
    {"ActGridSaveTo", "E&xportieren...", nullptr},
    {"ActGridFullExpand", "Knoten öffnen", nullptr},
    {"ActGridFullCollapse", "Knoten schließen", nullptr},
    {"ActDBLogin", "DB-&Login", nullptr},
    {"ActFormClose", "&Schließen", nullptr},
    {"ActHelpContents", "&Hilfethemen", nullptr},
    {"ActHelpContextHelp", "&Direkthilfe", "Umschalt+F1"},
    {"ActHelpDocType", "Hilfe Dokument&typen", nullptr},
    {"ActHelpUserCmd", "&Benutzerdefinierte Steuerung", nullptr},
    {"ActHelpAbout", "In&fo", nullptr},
    {"ActDoctypeCmdHelp", "&Hilfe", nullptr},
};

} // namespace

void TFormAppl::buildBars()
{
    m_barManager = new TuxBarManager(this, QStringLiteral("uxBarManagerApplForm"));
    TuxBarManager &m = *m_barManager;
    m.Categories().Add(QStringLiteral("Befehle"));
    for (const TActionDef &d : actionDefs) {
        const QString name = QLatin1String(d.Name);
        TuxBarButton *b = AddCaptionButton(m, name, QString::fromUtf8(d.Caption), d.ShortCut);
        b->OnClick = [this, name](TObject *) { RunAction(name); };
        m_actions.insert(name, b);
    }
    // A click on the check button has set its mark already: the grid follows it.
    TuxBarButton *egoEditing = m_actions.value(QStringLiteral("ActGridEgoEditing"));
    egoEditing->SetButtonStyle(bsChecked);
    egoEditing->OnClick = [this, egoEditing](TObject *) { setGridCellEditing(egoEditing->Down()); };
    const TBarItemLookup itemOf = [this](const QString &name) -> TuxBarItem * { return m_actions.value(name); };
    TuxBar *menu = AddMainMenuBar(m);
    AddMenuBarSubItem(menu, "MFile", "&Datei", {"ActDBLogin", nullptr, "ActGridSaveTo", nullptr, "ActFormClose"}, itemOf);
    AddMenuBarSubItem(menu, "MDoctype", "Dokument&typ",
                      {"ActDataSetInsert", "ActDoctypeNewCopy", "ActDoctypeAssist", nullptr, "ActDoctypeNewAutoCAD",
                       "ActDoctypeNewMegaCAD", "ActDoctypeNewOutlook", nullptr, "ActDataSetPost", "ActDataSetCancel",
                       "ActDoctypeDelete", nullptr, "ActGridEgoEditing", "ActGridFullExpand", "ActGridFullCollapse"},
                      itemOf);
    AddMenuBarSubItem(menu, "MHelp", "&Hilfe",
                      {"ActHelpContents", "ActHelpContextHelp", nullptr, "ActHelpDocType", "ActHelpUserCmd", nullptr,
                       "ActHelpAbout"},
                      itemOf);
    menu->SetVisible(true);
    AddTopToolBar(m, QStringLiteral("Datenbank"), 30, 0,
                  {"ActDataSetInsert", nullptr, "ActDataSetFirst", "ActDataSetPrior", "ActDataSetNext", "ActDataSetLast",
                   nullptr, "ActDataSetPost", "ActDataSetCancel", "ActDoctypeDelete", nullptr, "ActGridEgoEditing",
                   "ActGridSaveTo"},
                  itemOf);
    AddTopToolBar(m, QStringLiteral("Standard"), 30, 640, {"ActFormClose", "ActDBLogin", "ActHelpContents"}, itemOf);
    const bool customize = IsAdmin || !AdminCfg.HideLayoutCustomize;
    for (int i = 0; i < m.Bars()->Count(); ++i)
        m.Bars()->GetItem(i)->AllowCustomizing = customize;
}

TuxBarButton *TFormAppl::Action(const QString &name) const { return m_actions.value(name); }


bool TFormAppl::actionEnabled(const QString &name) const
{
    TuxBarButton *b = m_actions.value(name);
    return !b || b->Enabled();
}

QString TFormAppl::actionCaption(const QString &name) const
{
    TuxBarButton *b = m_actions.value(name);
    return b ? b->Caption() : QString();
}

bool TFormAppl::toggleActionDown(const QString &name)
{
    TuxBarButton *b = m_actions.value(name);
    if (!b)
        return false;
    b->SetDown(!b->Down());
    return b->Down();
}

void TFormAppl::loadBarLayout() { m_barManager->LoadFromRegistry(ComponentSettingsKey + QStringLiteral("FormAppl.MainMenu")); }

void TFormAppl::saveBarLayout() { m_barManager->SaveToRegistry(ComponentSettingsKey + QStringLiteral("FormAppl.MainMenu")); }

void TFormAppl::destroyBars()
{
    delete m_barManager;
    m_barManager = nullptr;
}

void TFormAppl::layoutClient()
{
    if (!m_barManager)
        return;
    m_barManager->AlignDockSites();
    const QMargins docks = m_barManager->DockMargins();
    auto *status = findChild<QStatusBar *>(QStringLiteral("StatusBar"));
    const int statusHeight = status ? status->sizeHint().height() : 0;
    if (status)
        status->setGeometry(0, height() - statusHeight, width(), statusHeight);
    const int bottom = qMin(height() - docks.bottom(), height() - statusHeight);
    m_client->setGeometry(docks.left(), docks.top(), qMax(0, width() - docks.right() - docks.left()),
                          qMax(0, bottom - docks.top()));
}

void TFormAppl::updateActions()
{
    TDataSet &appl = m_dm.ApplTable;
    const bool open = appl.Active();
    const bool browsing = open && appl.State() == dsBrowse;
    const bool editing = open && (appl.State() == dsEdit || appl.State() == dsInsert);
    const bool any = open && !appl.IsEmpty();
    const auto enable = [this](const char *name, bool on) {
        if (TuxBarButton *b = m_actions.value(QLatin1String(name)))
            b->SetEnabled(on);
    };
    enable("ActDataSetInsert", open);
    enable("ActDoctypeNewCopy", any);
    for (const char *nav : {"ActDataSetFirst", "ActDataSetPrior", "ActDataSetNext", "ActDataSetLast"})
        enable(nav, browsing && any);
    enable("ActDataSetPost", editing);
    enable("ActDataSetCancel", editing);
    enable("ActDoctypeDelete", any && !editing);
    const bool windowHere = TDocTypeSetupHostScope::Current() != nullptr;
    enable("ActDoctypeAssist", windowHere);
    enable("ActHelpAbout", windowHere);
    enable("ActGridSaveTo", m_dm.ApplTable.Active());
    // Logging in again only makes sense on a database server.
    if (TuxBarButton *login = m_actions.value(QStringLiteral("ActDBLogin")))
        login->SetVisible(m_dm.DatabaseAppl.driverKind() != TDriverKind::Standard ? ivAlways : ivNever);
    const bool detail = any && (browsing || editing);
    for (const char *name : {"ActDoctypeExtNew", "ActTemplateNew", "ActDoctypeCmdNew", "ActDoctypeCmdNewAssist"})
        enable(name, detail);
    enable("ActDoctypeExtEdit", detail && m_dm.FileExtTable.Active() && !m_dm.FileExtTable.IsEmpty());
    enable("ActDoctypeExtDelete", detail && m_dm.FileExtTable.Active() && !m_dm.FileExtTable.IsEmpty());
    enable("ActTemplateEdit", detail && m_dm.TemplateTable.Active() && !m_dm.TemplateTable.IsEmpty());
    enable("ActTemplateDelete", detail && m_dm.TemplateTable.Active() && !m_dm.TemplateTable.IsEmpty());
    enable("ActDoctypeCmdDelete", detail && m_dm.ApplCmdTable.Active() && !m_dm.ApplCmdTable.IsEmpty());
    const int count = open ? appl.RecordCount() : 0;
    m_status->setText(editing ? (appl.State() == dsInsert ? QStringLiteral("Neuer Dokumenttyp") : QStringLiteral("Bearbeiten"))
                              : QStringLiteral("%1 Dokumenttypen").arg(count));
}
