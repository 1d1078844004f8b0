// The CAD commands of the document menu: starting the CAD program, its plot
// program and its converter through the commands stored with the CAD
// document type, exporting and importing drawings, and the offer of the CAD
// set-up when the type or its command is missing.
#include "mainwindow/window/formmain.h"
#include "documents/handling/docexec.h"
#include "platform/runtime/paths.h"
#include "foundation/base/config.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/field.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/scopeguard.h"
#include "platform/shell/process.h"
#include "platform/widgets/action.h"

#include <QFileInfo>

namespace {

const QString AutoCadType = QStringLiteral("AutoCAD.Drawing");
const QString MegaCadType = QStringLiteral("MegaCAD Prt");

} // namespace

void TFormMain::bindCadActions(const std::function<void(const char *, std::function<void()>)> &on)
{
    on("ActAutoCadExecuteCadPrg", [this] { StartCadProgram(AutoCadType, QStringLiteral("ExecuteCad"), false); });
    on("ActMegaCadExecuteCadPrg", [this] { StartCadProgram(MegaCadType, QStringLiteral("ExecuteCad"), false); });
    on("ActMegaCadExecutePlotPrg", [this] { StartCadProgram(MegaCadType, QStringLiteral("ExecutePlot"), true); });
    on("ActMegaCadExecuteConverter", [this] { StartCadProgram(MegaCadType, QStringLiteral("ExecuteConverter"), true); });
    on("ActMegaCadExport", [this] { ActDocSendToExecute(); });
    on("ActMegaCadImport", [this] { ActDocExplorerExecute(); });
    // MegaCAD's version is the one its set-up chose: the entry leaves it as it is.
    on("ActMegaCadSelectVersion", [] {});
    // Opening a CAD menu brings its entries up to date.
    on("ActMegaCadOpenMenu", [this] {
        UpdateActions();
        UpdateDocTypeActions();
    });
}

void TFormMain::updateCadActions()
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
        TAction *a = Action(QLatin1String(name));
        if (a && handlerOf(QLatin1String(name)))
            a->SetEnabled(enabled);
    };
    set("ActAutoCadExecuteCadPrg", Cfg.AutoCAD);
    set("ActMegaCadExport", megaCadDocument);
    set("ActMegaCadImport", open && Cfg.MegaCAD);
    // The drawing commands of a filled slot also need their CAD set up.
    for (const char *name : {"ActAutoCadNewDrawing", "ActAutoCadNewBlock"})
        set(name, Action(QLatin1String(name))->Enabled() && Cfg.AutoCAD);
    for (const char *name : {"ActMegaCadNewDrawing", "ActMegaCadNewMacro"})
        set(name, Action(QLatin1String(name))->Enabled() && Cfg.MegaCAD);
}

void TFormMain::StartCadProgram(const QString &internalType, const QString &command, bool inProgramFolder)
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

void TFormMain::AskStartCadAssistant(const QString &typeName)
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
    if (const auto run = handlerOf(setup)) {
        run();
        return;
    }
    MessageDlg(QStringLiteral("Die Einrichtung von ") + cad + QStringLiteral(" ist hier nicht verfügbar."), mtInformation,
               TMsgDlgButtons{mbOK}, 0);
}
