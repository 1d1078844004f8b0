// TCadScanPart (cadscanpart.h): the set-up wizards of AutoCAD and MegaCAD,
// the new drawings, components and macros of the CAD document types, and the
// menus "Auto&CAD" and "&MegaCAD", which join the menu bar once their CAD is
// set up; starting the CAD program, its plot program and its converter
// through the commands stored with the CAD document type, and the offer of
// the CAD set-up when the type or its command is missing; the CAD functions
// of the macros and the route import; the scanner's choice and a new
// document from one scanned page, completed in the record editor and saved
// as a bitmap or, for a ".jpg" file name, as a JPEG file.
#include "mainwindow/window/cadscanpart.h"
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
#include "mainwindow/window/sendingpart.h"
#include "documents/handling/docexec.h"
#include "platform/runtime/paths.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/scopeguard.h"
#include "platform/shell/process.h"
#include "platform/widgets/action.h"
#include "capture/dialogs/cad/routeimport.h"
#include "capture/dialogs/cad/routeinfomacros.h"
#include "documents/placeholders/macrofile.h"
#include "mainwindow/window/adminpart.h"
#include "bars/barbutton.h"
#include "capture/dialogs/scan/dib.h"
#include "capture/dialogs/scan/multitwain.h"
#include "documents/dialogs/forms/dbedit.h"
#include "foundation/base/globals.h"
#include "foundation/base/qvfileutil.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/textcodec.h"

#include <QPointer>
#include <QFileInfo>
#include <QApplication>
#include <QLabel>

namespace {

const QString AutoCadType = QStringLiteral("AutoCAD.Drawing");
const QString MegaCadType = QStringLiteral("MegaCAD Prt");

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

TCadScanPart::TCadScanPart(TFormMain &window) : m_window(window), m_dm(window.DM()) {}

TCadScanPart::~TCadScanPart() = default;

void TCadScanPart::ActMegaCadOpenMenuExecute()
{
    // Opening a CAD menu brings its entries up to date.
    m_window.UpdateActions();
    m_window.Documents().UpdateDocTypeActions();
}

void TCadScanPart::BuildCadMenus()
{
    TuxBarManager &m = *m_window.BarManager();
    for (const TCadMenu &menu : CadMenus) {
        auto *s = new TuxBarSubItem(&m);
        s->SetName(QLatin1String(menu.Name));
        s->SetCategory(0);
        s->SetCaption(QString::fromUtf8(menu.Caption));
        for (const auto &group : menu.Groups) {
            bool first = true;
            for (const char *name : group) {
                TuxBarItem *item = name ? m_window.Commands().CommandItem(QLatin1String(name)) : m_window.MainMenu(QStringLiteral("MDocOtherCmds"));
                if (!item)
                    continue;
                TuxBarItemLink *link = s->ItemLinks()->Add();
                link->SetItem(item);
                link->SetBeginGroup(first && s->ItemLinks()->Count() > 1);
                first = false;
            }
        }
        m_window.Commands().AddMainMenu(QLatin1String(menu.Name), s);
    }
    // Opening a CAD menu brings its entries up to date.
    static_cast<TuxBarSubItem *>(m_window.MainMenu(QStringLiteral("MainMenuMegaCAD")))->OnPopup = [this](TObject *) {
        if (const auto open = m_window.Commands().HandlerOf(QStringLiteral("ActMegaCadOpenMenu")))
            open();
    };
    static_cast<TuxBarSubItem *>(m_window.MainMenu(QStringLiteral("MainMenuAutoCAD")))->OnPopup = [this](TObject *) {
        m_window.UpdateActions();
        m_window.Documents().UpdateDocTypeActions();
    };
    if (Cfg.AutoCAD)
        AddMainMenuSubItem(QStringLiteral("MainMenuAutoCAD"));
    if (Cfg.MegaCAD)
        AddMainMenuSubItem(QStringLiteral("MainMenuMegaCAD"));
}

void TCadScanPart::AddMainMenuSubItem(const QString &menuName)
{
    TuxBarItem *menu = m_window.MainMenu(menuName);
    TuxBar *bar = m_window.BarManager()->MainMenuBar();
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

void TCadScanPart::RunCadSetup(const QString &cad)
{
    if (cad == QLatin1String("AutoCAD")) {
        TFormAutoCAD form(m_dm, &m_window);
        ShowModal(form);
    } else {
        TFormMegaCAD form(m_dm, &m_window);
        ShowModal(form);
    }
    m_window.UpdateActions();
    m_window.Documents().UpdateDocTypeActions();
}

void TCadScanPart::ActDocNewCADExecute(const QString &internalType)
{
    m_window.Records().CreateNewDocument(TDocumentCreation::CadDrawing(internalType));
}

void TCadScanPart::UpdateCadActions()
{
    const bool open = m_dm.DokSQL.Active();
    bool megaCadDocument = false;
    if (open && m_dm.ApplTable.Active()) {
        // The type table stands on the current document's type (it is not moved here).
        const QString docType = m_dm.DokSQL.fieldText(QStringLiteral("APPLNAME"));
        megaCadDocument = !docType.isEmpty()
                          && docType.compare(m_dm.ApplTable.fieldText(QStringLiteral("APPLNAME")), Qt::CaseInsensitive) == 0
                          && m_dm.ApplTable.fieldText(QStringLiteral("APPLINTERN")).compare(MegaCadType, Qt::CaseInsensitive) == 0;
    }
    const auto set = [this](const char *name, bool enabled) {
        TAction *a = m_window.Action(QLatin1String(name));
        if (a && m_window.Commands().HandlerOf(QLatin1String(name)))
            a->SetEnabled(enabled);
    };
    set("ActAutoCadExecuteCadPrg", Cfg.AutoCAD);
    set("ActMegaCadExport", megaCadDocument);
    set("ActMegaCadImport", open && Cfg.MegaCAD);
    // The drawing commands of a filled slot also need their CAD set up.
    for (const char *name : {"ActAutoCadNewDrawing", "ActAutoCadNewBlock"})
        set(name, m_window.Action(QLatin1String(name))->Enabled() && Cfg.AutoCAD);
    for (const char *name : {"ActMegaCadNewDrawing", "ActMegaCadNewMacro"})
        set(name, m_window.Action(QLatin1String(name))->Enabled() && Cfg.MegaCAD);
}

void TCadScanPart::StartCadProgram(const QString &internalType, const QString &command, bool inProgramFolder)
{
    TTable &types = m_dm.ApplTable;
    TTable &commands = m_dm.ApplCmdTable;
    if (!types.Active())
        return;
    types.CheckBrowseMode();
    // The type table goes back to the current document's type.
    const QString current = types.fieldText(QStringLiteral("APPLNAME"));
    bool found = false;
    QString program, configured;
    {
        const auto back = onScopeExit([&] {
            if (!current.isEmpty())
                types.Locate(QStringLiteral("APPLNAME"), Variant(current));
        });
        found = types.Locate(QStringLiteral("APPLINTERN"), Variant(internalType), loCaseInsensitive)
                && commands.Active()
                && commands.Locate(QStringLiteral("COMMANDNAME"), Variant(command), loCaseInsensitive);
        if (found) {
            configured = commands.fieldText(QStringLiteral("CMD_APPLEXE")).trimmed();
            program = m_dm.GetExistingFileField(commands, QStringLiteral("CMD_APPLEXE"));
        }
    }
    if (!found) {
        AskStartCadAssistant(internalType);
        return;
    }
    if (program.isEmpty() || !FileExists(program)) {
        ShowMessage(QStringLiteral("Anwendung nicht vorhanden: ") + (program.isEmpty() ? configured : program));
        return;
    }
    // The plot program and the converter start in their own folder; this
    // program's current folder stays as it is.
    RunProgram(m_dm, shell::quoteCommandArgument(program), 3,
               inProgramFolder ? QFileInfo(program).absolutePath() : QString());
}

void TCadScanPart::AskStartCadAssistant(const QString &typeName)
{
    if (MessageDlg(QStringLiteral("Dokumenttyp ") + typeName + QStringLiteral(" nicht gefunden.\r")
                       + QStringLiteral("Soll jetzt der Assistenten für die CAD-Einrichtung gestartet werden?"),
                   mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0)
        != mrYes)
        return;
    const QString lower = typeName.toLower();
    QString setup, cad;
    if (lower == AutoCadType.toLower()) {
        setup = QStringLiteral("ActAutoCadExecuteAssist");
        cad = QStringLiteral("AutoCAD");
    } else if (lower == MegaCadType.toLower()) {
        setup = QStringLiteral("ActMegaCadExecuteAssist");
        cad = QStringLiteral("MegaCAD");
    } else {
        return;
    }
    // The set-up dialogs come with the CAD integration, which fills their slot.
    if (const auto run = m_window.Commands().HandlerOf(setup)) {
        run();
        return;
    }
    MessageDlg(QStringLiteral("Die Einrichtung von ") + cad + QStringLiteral(" ist hier nicht verfügbar."), mtInformation,
               TMsgDlgButtons{mbOK}, 0);
}

void TCadScanPart::InstallServices()
{
    // The switch whether our dialog over the scanner's options is shown.
    if (auto *showSource = dynamic_cast<TuxBarButton *>(m_window.MainMenu(QStringLiteral("MScanShowSoftware")))) {
        showSource->SetHint(QStringLiteral("Option: Scan-Software öffnen oder verbergen"));
        showSource->SetEnabled(true);
    }
    InstallCadMacroFunctions(m_dm);
}

void TCadScanPart::ImportRouteFiles(const QString &folder)
{
    TraAusImportFiles(m_dm, folder.trimmed());
}

void TCadScanPart::RemoveServices()
{
    UninstallCadMacroFunctions();
}

bool TCadScanPart::SelectScanSource()
{
    TwainSetAppIdentity(1, 0, 6, 49, VersionString, QStringLiteral("Quarvo-Projekt"), ProductName, ProductName);
    const bool chosen = TWAIN_SelectImageSource(nullptr);
    m_scanSourceMissing = !chosen;
    return chosen;
}

void TCadScanPart::ActDocNewScanExecute()
{
    if (m_scanSourceMissing && !SelectScanSource())
        return;
    // The page stays until it is saved; every page goes when the scan ends.
    const auto freePages = onScopeExit([] { TwainFreeAcquiredDibs(); });
    HDIB page = nullptr;
    QLabel *preview = m_window.Records().RecordEditor().ImageScanPreview;
    const auto clearPreview = onScopeExit([preview] { preview->clear(); });
    TNewDocumentRecipe scan = TDocumentCreation::NewDocument(true);
    scan.EditorMode = dmScan;
    scan.Protocol = {QStringLiteral("Dokument gescannt")};
    scan.Prepare = [this, &page, preview] {
        if (TField *type = m_dm.DokSQL.FindField(QStringLiteral("APPLNAME")))
            type->setAsString(m_dm.CheckScanDocType());
        QImage picture;
        {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            m_window.setEnabled(false);
            const auto restore = onScopeExit([this] {
                m_window.setEnabled(true);
                QApplication::restoreOverrideCursor();
            });
            auto *showSource = dynamic_cast<TuxBarButton *>(m_window.MainMenu(QStringLiteral("MScanShowSoftware")));
            TwainSetHideSourceDialog(!(showSource && showSource->Down()));
            // One page: further pages of a feeder stay in it for the next scan.
            TwainSetXferCount(1);
            // A page for a JPEG file is encoded while the scanner reads it.
            const QString ext = m_dm.ApplTable.fieldText(QStringLiteral("FILEEXT")).trimmed();
            TwainSetJpegWhileScanning(ext.compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0 ? 75 : 0);
            try {
                if (!TwainAcquireDib(nullptr, 0))
                    return false;
                page = TwainGetAcquiredDib(0);
                picture = DibToImage(page);
            } catch (const Exception &e) {
                ShowErrorMessage(QStringLiteral("Bild konnte nicht geholt werden:\r") + e.message(), 0);
                return false;
            }
            if (picture.isNull()) {
                ShowErrorMessage(QStringLiteral("Bild konnte nicht geholt werden:\rDas gescannte Bild ist zu groß."), 0);
                return false;
            }
        }
        // The page in the record editor, fitted into its panel.
        int w = picture.width(), h = picture.height();
        const QSize box = m_window.Records().RecordEditor().PanelImagePreview->size().expandedTo(QSize(200, 200));
        FitSizeIntoBox(box.width(), box.height(), picture.width(), picture.height(), false, w, h);
        preview->setScaledContents(true);
        preview->setPixmap(QPixmap::fromImage(picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        preview->setGeometry(0, 0, w, h);
        return true;
    };
    scan.BeforePost = [this] {
        const QString existing = m_dm.GetDocFileName();
        if (!existing.isEmpty() && FileExists(existing)) {
            QString copy;
            MakeFileCopy(existing, copy);
            WriteErrorLog(QStringLiteral("Dokument scannen, Datei \"") + existing
                          + QStringLiteral("\" bereits vorhanden, Sicherheitskopie erstellt: ") + copy);
        }
    };
    scan.AfterPost = [this, &page] {
        const QString file = m_dm.GetDocFileName();
        ForceDirectories(QFileInfo(file).absolutePath());
        if (QFileInfo(file).suffix().compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0)
            TwainWriteJpegFile(page, file);
        else if (DibWriteToFile(page, file) != 0)
            throw EInOutError(QStringLiteral("Die Datei \"") + file + QStringLiteral("\" konnte nicht geschrieben werden."));
    };
    try {
        m_window.Records().CreateNewDocument(scan);
    } catch (const Exception &e) {
        ShowErrorMessage(QStringLiteral("Das gescannte Bild konnte nicht gespeichert werden:\r") + e.message(), 0);
    }
}
