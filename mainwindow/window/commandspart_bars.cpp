// The main window's bar manager: its toolbars of command buttons, the stored
// bar layout and the pictures the bars show.
#include "mainwindow/window/commandspart.h"
#include "mainwindow/window/formmain.h"
#include "mainwindow/window/adminpart.h"
#include "mainwindow/window/cadscanpart.h"
#include "mainwindow/window/foldertakeover.h"
#include "mainwindow/window/windowhosts.h"
#include "documents/dialogs/forms/dbedit.h"
#include "documents/dialogs/forms/deletefiledlg.h"
#include "mainwindow/window/commandtable.h"
#include "mainwindow/window/dirwatch.h"
#include "mainwindow/common/warten.h"
#include "bars/bar.h"
#include "bars/barbutton.h"
#include "bars/barcombo.h"
#include "bars/bardatecombo.h"
#include "bars/barextitems.h"
#include "bars/barformtext.h"
#include "bars/barlookupcombo.h"
#include "bars/barmanager.h"
#include "bars/designcopy.h"
#include "bars/dockcontrol.h"
#include "bars/itemlinks.h"
#include "bars/popupmenu.h"
#include "foundation/base/globals.h"
#include "foundation/base/config.h"
#include "mainwindow/window/commandimages.h"
#include "platform/widgets/imagelist.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/widgets/action.h"

#include <QLabel>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <memory>
#include <utility>

TCommandsPart::~TCommandsPart()
{
    delete m_headerMenu;
    delete m_tableMenu;
    qDeleteAll(m_dropDownPopups);
    delete m_barManager;
    qDeleteAll(m_actions);
}

void TCommandsPart::SaveBarLayout()
{
    if (!m_barManager || ComponentSettingsKey.isEmpty())
        return;
    try {
        m_barManager->SaveToRegistry(ComponentSettingsKey + QStringLiteral("FormMain.MainMenu"));
    } catch (const Exception &e) {
        writeErrorLogQuietly(QStringLiteral("Exception beim Schließen des Programms: ") + e.message());
    }
}

void TCommandsPart::CreateBarManager()
{
    m_barManager = new TuxBarManager(&m_window, QStringLiteral("uxBarManMain"));
    // The window lays out the dock sites with the client area at each
    // resize and show.
    m_barManager->OwnerAlignsDockSites = true;
}

void TCommandsPart::registerMenuDesign()
{
    // The bars as the code made them are the design that "Menüs
    // zurücksetzen" brings back, whatever layout the user stored since. They
    // are taken now, before the stored layout is loaded, as far as a reset
    // reads them (the bars and the menus' links; the items stay the window's
    // own); their text is written only when a reset asks for it.
    const auto design = std::make_shared<const TFormObject>(WriteBarManagerForm(*m_barManager, TBarFormContent::Layout));
    const QString className = FormClassName(&m_window);
    RegisterFormDesign(className, [design, className] {
        QStringList lines;
        for (const QString &line : FormatFormText(*design).split(QLatin1Char('\n')))
            lines << QStringLiteral("  ") + line;
        return QStringLiteral("object FormMain: ") + className + QLatin1Char('\n') + lines.join(QLatin1Char('\n'))
               + QStringLiteral("\nend\n");
    });
}

void TCommandsPart::ActOptionsExBarCustomizingExecute()
{
    m_barManager->SetCustomizingMode(true);
}

void TCommandsPart::ActOptionsExBarResetExecute()
{
    const int answer = MessageDlg(
        QStringLiteral("Möchten Sie die Menü-Einstellungen auf den Auslieferungsstand zurücksetzen?\r"
                       "Klicken Sie auf:\r"
                       "Ja, um das Hauptmenü jetzt zurückzusetzen oder auf\r"
                       "Alles, um die Einstellungen aller Menüs und Tabellen zurückzusetzen\r"
                       "       (wird erst nach einem Neustart ausgeführt)."),
        mtConfirmation, TMsgDlgButtons{mbYes, mbCancel, mbAll}, 0);
    if (answer == mrYes) {
        const QScopedValueRollback fullReset(m_barManager->UseFullReset, true);
        TuxBars *bars = m_barManager->Bars();
        for (int i = 0; i < bars->Count(); ++i)
            bars->GetItem(i)->ResetToDesignLayout();
    } else if (answer == mrAll) {
        if (MessageDlg(QStringLiteral("Die Einstellungen werden beim Beenden des Programmes aus der Registerdatenbank "
                                      "entfernt. Starten Sie den ")
                           + ProductTitle + QStringLiteral(" neu."),
                       mtInformation, TMsgDlgButtons{mbOK, mbCancel}, 0)
            == mrOk)
            m_resetMenus = true;
    }
}

void TCommandsPart::LoadBarLayout()
{
    registerMenuDesign();
    TuxBars *bars = m_barManager->Bars();
    if (m_barsWaitForLayout) {
        bars->VisibilityLoaded = false;
        m_barManager->LoadFromRegistry(ComponentSettingsKey + QStringLiteral("FormMain.MainMenu"));
        // The bars the layout did not decide on (it could not be read after
        // all) are shown as made.
        const bool decided = bars->VisibilityLoaded;
        m_barsWaitForLayout = false;
        for (int i = 0; i < bars->Count(); ++i) {
            TuxBar *bar = bars->GetItem(i);
            const int visible = std::exchange(bar->LoadedVisible, -1);
            if (!decided && visible >= 0)
                bar->SetVisible(visible != 0);
        }
    } else {
        if (ComponentSettingsKey.isEmpty())
            return;
        m_barManager->LoadFromRegistry(ComponentSettingsKey + QStringLiteral("FormMain.MainMenu"));
    }
    // A stored layout that hides the menu bar is repaired.
    if (bars->Count() > 0 && !bars->GetItem(0)->Visible()) {
        for (int i : {1, 2, 3, 4, 0})
            if (i < bars->Count())
                bars->GetItem(i)->SetVisible(true);
        writeErrorLogQuietly(QStringLiteral("Beim Start war das Hauptmenü unsichtbar, Einstellung zurückgesetzt"));
    }
}

void TCommandsPart::ActOptionsExBarColorBtnExecute(bool withSender)
{
    TAction *action = Action(QStringLiteral("ActOptionsExBarColorBtn"));
    if (withSender)
        action->SetChecked(!action->Checked());
    // The bars are built anew only for the other list: at the start the
    // settings mostly ask for the one they were built with.
    TImageList *images = !m_commandImages             ? nullptr
                         : action->Checked() ? m_commandImages->HotImages.get()
                                             : m_commandImages->EnabledImages.get();
    if (images && images != m_barManager->Images())
        m_barManager->SetImages(images);
    Cfg.MenuHotColor = action->Checked();
}

std::shared_ptr<void> TCommandsPart::HoldBarLayout()
{
    return std::make_shared<TuxBarManagerUpdateLock>(*m_barManager);
}

void TCommandsPart::showBar(TuxBar *bar, bool visible)
{
    if (m_barsWaitForLayout)
        bar->LoadedVisible = visible ? 1 : 0;   // the design's visibility (registerMenuDesign)
    else
        bar->SetVisible(visible);
}

void TCommandsPart::CreateToolbars()
{
    TuxBarManager &m = *m_barManager;
    // A stored layout decides anew which bars are shown: the bars wait for
    // it to get their windows instead of getting them now, only for the
    // layout to take them away again and make them anew (which cost as
    // much as making them).
    m_barsWaitForLayout = !ComponentSettingsKey.isEmpty() &&
                          m.HasStoredBarsInRegistry(ComponentSettingsKey + QStringLiteral("FormMain.MainMenu"));
    // The bars are built with the pictures "Farbige Symbole" gives by
    // default: the settings, read after the bars are built, mostly keep it,
    // and the bars are built anew only where they switch it off.
    if (m_commandImages) {
        const TAction *colours = Action(QStringLiteral("ActOptionsExBarColorBtn"));
        const bool hot = colours ? colours->Checked() : Cfg.MenuHotColor;
        m.SetImages(hot ? m_commandImages->HotImages.get() : m_commandImages->EnabledImages.get());
    }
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
            const QString name = QLatin1String(n);
            TuxBarItem *item = name.startsWith(QLatin1String("Drop:")) ? m_dropDownButtons.value(name.mid(5))
                                                                      : CommandItem(name);
            if (!item)
                continue;
            TuxBarItemLink *link = bar->ItemLinks()->Add();
            link->SetItem(item);
            link->SetBeginGroup(group);
            group = false;
        }
        showBar(bar, visible);
        return bar;
    };
    // The pop-ups of the document bar's drop-down buttons go first: the bar's
    // buttons with an arrow are their own items beside the menus' ones.
    createDropDownPopups();
    addBar(QStringLiteral("Dokument"),
           {"Drop:ActDocNewDefault", "Drop:ActDocNewCaptureURL", "Drop:ActDocNewScan", nullptr, "Drop:ActDocOpen",
            "ActDocPreview", "Drop:ActDocPrint", nullptr, "Drop:ActDocSendTo", "ActDocDelete", "ActDocEditDB"},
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
            if (m_dm.DokSQL.Active()) {
                (m_dm.DokSQL.*move)();
                m_window.MarkCurrentDocumentRow();
            }
        };
        nav->ItemLinks()->Add()->SetItem(button);
    }
    showBar(nav, true);
    left = 90;
    addBar(QStringLiteral("Suche"),
           {"ActSearchOthers", "ActSearchCurrent", "ActSearchAll", nullptr, "ActSearchClearEdits", "ActSearchReset"}, true);
    left = 330;
    addBar(QStringLiteral("Ansicht"),
           {"ActViewGridNormal", "ActViewGridCtrl", "ActViewGridFree", nullptr, "ActViewShowProjectNav",
            "ActViewShowGroupPanel", "ActViewGridEditing", nullptr, "ActViewToDo"},
           true);
    addBar(QStringLiteral("Bearbeiten"), {"ActEditCut", "ActEditCopy", "ActEditPaste", "ActEditDelete"}, false);
    createFilterBar();
    TuxBar *help = addBar(QStringLiteral("Hilfe"), {"ActHelpContents", "ActHelpContextHelp"}, false);
    if (TuxBarItem *internet = m_menus.value(QStringLiteral("MFileInternet")))
        help->ItemLinks()->Add()->SetItem(internet);
    createPopupMenus();
}

void TCommandsPart::createDropDownPopups()
{
    TuxBarManager *m = m_barManager;
    // Entries by name: a command, a list or sub-menu of the menu bar, "-" a separator.
    const auto popup = [this, m](const char *name, std::initializer_list<const char *> entries) {
        auto *menu = new TuxBarPopupMenu(m);
        fillPopupMenu(menu, entries);
        m_dropDownPopups.insert(QLatin1String(name), menu);
    };
    // The switch whether the scanner's options dialog is shown (enabled by the scan commands).
    auto *scanSoftware = new TuxBarButton(m);
    scanSoftware->SetName(QStringLiteral("MScanShowSoftware"));
    scanSoftware->SetCategory(0);
    scanSoftware->SetCaption(QStringLiteral("Scan-Software öffnen"));
    scanSoftware->SetButtonStyle(bsChecked);
    scanSoftware->SetDown(true);
    scanSoftware->SetHint(NotYetAvailableHint(QStringLiteral("Option: Scan-Software öffnen oder verbergen")));
    scanSoftware->SetEnabled(false);
    m_menus.insert(scanSoftware->Name(), scanSoftware);

    const struct { const char *command, *popup; } buttons[] = {
        {"ActDocNewDefault", "PopupNewDoc"}, {"ActDocNewCaptureURL", "PopupBrowserURL"}, {"ActDocNewScan", "PopupScan"},
        {"ActDocOpen", "PopupOpenDoc"},      {"ActDocPrint", "PopupPrint"},              {"ActDocSendTo", "PopupSendTo"}};
    popup("PopupNewDoc", {"ActDocNewDefault", "ActDocNewEmpty", "ActDocNewCopy", "ActDocNewScan", "-", "ActDocExplorer",
                          "ActFileDbSearchFiles"});
    popup("PopupOpenDoc", {"ActDocOpen", "ActDocOpenWith", "-", "MDocOpenLastItems"});
    popup("PopupPrint", {"ActDocPrint", "ActFileDbExportHtml"});
    popup("PopupSendTo", {"ActDocSendToDisk", "ActDocSendTo", "ActDocSendToEMail"});
    popup("PopupScan", {"ActDocNewScan", "ActDocNewScanSelect", "-", "MScanShowSoftware"});
    popup("PopupBrowserURL", {});   // filled with the browsers' pages when web capture is built
    for (const auto &b : buttons) {
        auto *button = new TuxBarButton(m);
        button->SetName(QStringLiteral("Btn") + QLatin1String(b.command) + QStringLiteral("DropDown"));
        button->SetCategory(0);
        button->SetAction(Action(QLatin1String(b.command)));
        // The document bar's big buttons keep their caption beside the picture.
        button->SetPaintStyle(Action(QLatin1String(b.command))->ImageIndex() >= 0 ? psCaptionGlyph : psCaption);
        button->SetButtonStyle(bsDropDown);
        button->DropDownMenu = m_dropDownPopups.value(QLatin1String(b.popup));
        m_dropDownButtons.insert(QLatin1String(b.command), button);
    }
    // Nothing to offer until web capture lists the browsers' pages.
    m_dropDownButtons.value(QStringLiteral("ActDocNewCaptureURL"))->SetDropDownEnabled(false);
}

void TCommandsPart::createFilterBar()
{
    TuxBarManager *m = m_barManager;
    TuxBar *bar = m->Bars()->Add();
    bar->SetCaption(QStringLiteral("Datenbank-Filter"));
    bar->SetName(QStringLiteral("Datenbank-Filter"));
    bar->SetAllowClose(false);
    bar->SetDockingStyle(dsNone);
    bar->SetFloatLeft(200);
    bar->SetFloatTop(200);
    // Named, as every item of the bars: stored layouts and the reset to the
    // bars as shipped find an item by its name.
    const auto nameOf = [](const char *caption) {
        QString name = QStringLiteral("Filter");
        for (const QChar c : QString::fromUtf8(caption))
            if (c.isLetterOrNumber() && c.unicode() < 128)
                name += c;
        return name;
    };
    const auto add = [bar](TuxBarItem *item, bool beginGroup = false) {
        item->SetCategory(0);
        TuxBarItemLink *link = bar->ItemLinks()->Add();
        link->SetItem(item);
        link->SetBeginGroup(beginGroup);
    };
    for (const char *caption : {"Pr&ivat", "Do&kument", "&Vorlage"}) {
        auto *check = new TuxBarButton(m);
        check->SetButtonStyle(bsChecked);
        check->SetAllowAllUp(true);
        check->SetCaption(QString::fromUtf8(caption));
        check->SetName(nameOf(caption));
        check->SetPaintStyle(psCaption);
        add(check);
    }
    // The label and field pairs; no command is bound to them.
    enum TFieldKind { fkCombo, fkEdit, fkLookup, fkDate };
    const struct { const char *label; TFieldKind kind; int width; } fields[] = {
        {"Stat&us", fkCombo, 90},   {"Numme&r", fkEdit, 80},       {"&Name", fkEdit, 120},   {"&Projekt", fkCombo, 120},
        {"&Gruppe", fkCombo, 90},   {"Dok.-T&yp", fkLookup, 110}, {"Datu&m", fkDate, 100}};
    for (const auto &f : fields) {
        auto *label = new TuxBarStatic(m);
        label->SetCaption(QString::fromUtf8(f.label));
        label->SetName(nameOf(f.label) + QStringLiteral("Label"));
        add(label, true);
        TuxBarEdit *edit = f.kind == fkCombo    ? static_cast<TuxBarEdit *>(new TuxBarCombo(m))
                           : f.kind == fkLookup ? static_cast<TuxBarEdit *>(new TuxBarLookupCombo(m))
                           : f.kind == fkDate   ? static_cast<TuxBarEdit *>(new TuxBarDateCombo(m))
                                                : new TuxBarEdit(m);
        edit->SetName(nameOf(f.label));
        edit->SetWidth(f.width);
        add(edit);
    }
    showBar(bar, false);
}
