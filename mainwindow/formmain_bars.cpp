// The main window's bar manager: its toolbars of command buttons, the stored
// bar layout, and the client area between the dock sites.
#include "mainwindow/formmain.h"
#include "mainwindow/appexception.h"
#include "mainwindow/warten.h"
#include "bars/bar.h"
#include "bars/barbutton.h"
#include "bars/barmanager.h"
#include "bars/dockcontrol.h"
#include "bars/itemlinks.h"
#include "bars/popupmenu.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/widgets/action.h"

#include <QLabel>
#include <QStatusBar>

TFormMain::~TFormMain()
{
    removeDataModuleHooks();
    ApplicationExceptionHandler = nullptr;   // the standard handler again
    if (m_barManager && !ComponentSettingsKey.isEmpty()) {
        try {
            m_barManager->SaveToRegistry(ComponentSettingsKey + QStringLiteral("FormMain.MainMenu"));
        } catch (const Exception &e) {
            writeErrorLogQuietly(QStringLiteral("Exception beim Schließen des Programms: ") + e.message());
        }
    }
    delete m_headerMenu;
    m_headerMenu = nullptr;
    delete m_tableMenu;
    m_tableMenu = nullptr;
    delete m_barManager;
    m_barManager = nullptr;
    delete WartenForm;
    WartenForm = nullptr;
    delete HinweisForm;
    HinweisForm = nullptr;
    qDeleteAll(m_actions);
    m_actions.clear();
    if (FormMain == this)
        FormMain = nullptr;
}

void TFormMain::createBarManager()
{
    m_barManager = new TuxBarManager(this, QStringLiteral("uxBarManMain"));
}

void TFormMain::loadBarLayout()
{
    if (ComponentSettingsKey.isEmpty())
        return;
    m_barManager->LoadFromRegistry(ComponentSettingsKey + QStringLiteral("FormMain.MainMenu"));
    // A stored layout that hides the menu bar is repaired.
    TuxBars *bars = m_barManager->Bars();
    if (bars->Count() > 0 && !bars->GetItem(0)->Visible()) {
        for (int i : {1, 2, 3, 4, 0})
            if (i < bars->Count())
                bars->GetItem(i)->SetVisible(true);
        writeErrorLogQuietly(QStringLiteral("Beim Start war das Hauptmenü unsichtbar, Einstellung zurückgesetzt"));
    }
}

void TFormMain::createToolbars()
{
    TuxBarManager &m = *m_barManager;
    m.Categories().Add(QStringLiteral("Befehle"));
    // The menu bar is bar 0, the whole first row.
    createMainMenu();
    // Bars are placed by the point they are docked at: row 1 below the menu
    // bar, the next row below it, side by side from the left.
    int row = 1, left = 0;
    auto place = [&](TuxBar *bar) {
        bar->SetDockingStyle(dsTop);
        bar->SetDockedTop(row * 28 + 2);
        bar->SetDockedLeft(left);
    };
    auto addBar = [&](const QString &caption, std::initializer_list<const char *> names, bool visible) {
        TuxBar *bar = m.Bars()->Add();
        bar->SetCaption(caption);
        bar->SetName(caption);
        place(bar);
        bool group = false;
        for (const char *n : names) {
            if (!n) {
                group = true;
                continue;
            }
            TuxBarItem *item = commandItem(QLatin1String(n));
            if (!item)
                continue;
            TuxBarItemLink *link = bar->ItemLinks()->Add();
            link->SetItem(item);
            link->SetBeginGroup(group);
            group = false;
        }
        bar->SetVisible(visible);
        return bar;
    };
    addBar(QStringLiteral("Dokument"),
           {"ActDocNewDefault", "ActDocNewCaptureURL", "ActDocNewScan", nullptr, "ActDocOpen", "ActDocPreview",
            "ActDocPrint", nullptr, "ActDocSendTo", "ActDocDelete", "ActDocEditDB"},
           true);
    row = 2;
    left = 0;
    TuxBar *nav = m.Bars()->Add();
    nav->SetCaption(QStringLiteral("Datenbank-Navigation"));
    place(nav);
    const struct { const char *caption; void (TDataSet::*move)(); } moves[] = {
        {"|<", &TDataSet::First}, {"<", &TDataSet::Prior}, {">", &TDataSet::Next}, {">|", &TDataSet::Last}};
    const char *hints[] = {"Erster Datensatz", "Zurück", "Weiter", "Letzter Datensatz"};
    // Named, so a stored bar layout finds its buttons again.
    const char *names[] = {"DBNavFirst", "DBNavPrior", "DBNavNext", "DBNavLast"};
    for (int i = 0; i < 4; ++i) {
        auto *button = new TuxBarButton(&m);
        button->SetName(QString::fromLatin1(names[i]));
        button->SetCategory(0);
        button->SetCaption(QString::fromLatin1(moves[i].caption));
        button->SetHint(QString::fromUtf8(hints[i]));
        button->SetPaintStyle(psCaption);
        const auto move = moves[i].move;
        button->OnClick = [this, move](TObject *) {
            if (m_dm.DokSQL.Active())
                (m_dm.DokSQL.*move)();
        };
        nav->ItemLinks()->Add()->SetItem(button);
    }
    nav->SetVisible(true);
    left = 90;
    addBar(QStringLiteral("Suche"),
           {"ActSearchOthers", "ActSearchCurrent", "ActSearchAll", nullptr, "ActSearchClearEdits", "ActSearchReset"}, true);
    left = 330;
    addBar(QStringLiteral("Ansicht"),
           {"ActViewGridNormal", "ActViewGridCtrl", "ActViewGridFree", nullptr, "ActViewShowProjectNav",
            "ActViewShowGroupPanel", "ActViewGridEditing", nullptr, "ActViewToDo"},
           true);
    addBar(QStringLiteral("Bearbeiten"), {"ActEditCut", "ActEditCopy", "ActEditPaste", "ActEditDelete"}, false);
    addBar(QStringLiteral("Hilfe"), {"ActHelpContents", "ActHelpContextHelp"}, false);
    createPopupMenus();
}

void TFormMain::layoutClient()
{
    if (!m_panelMain)
        return;
    m_barManager->AlignDockSites();
    int top = 0, bottom = height(), left = 0, right = width();
    if (TuxBars *bars = m_barManager->Bars()) {
        top += bars->DockControl(dsTop)->Thickness();
        bottom -= bars->DockControl(dsBottom)->Thickness();
        left += bars->DockControl(dsLeft)->Thickness();
        right -= bars->DockControl(dsRight)->Thickness();
    }
    const int statusHeight = m_statusBar->height();
    m_statusBar->setGeometry(0, height() - statusHeight, width(), statusHeight);
    bottom = qMin(bottom, height() - statusHeight);
    const QRect client(left, top, qMax(0, right - left), qMax(0, bottom - top));
    m_panelMain->setGeometry(client);
    if (m_placard)
        m_placard->setGeometry(client);
}

void TFormMain::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutClient();
}
