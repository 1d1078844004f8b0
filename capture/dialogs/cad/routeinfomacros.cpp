#include "capture/dialogs/cad/routeinfomacros.h"
#include "capture/dialogs/cad/drawattr.h"
#include "capture/dialogs/cad/routeinfo.h"
#include "capture/dialogs/cad/titleblock.h"
#include "documents/placeholders/macroexpand.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/runtime/exception.h"

namespace {

// "{function:a,b}": the expander hands b over as the modifier; a missing
// second argument raises.
std::pair<QString, QString> routeMacroArguments(const TMacroCall &call)
{
    if (call.HasModifier)
        return {call.Argument.trimmed(), call.Modifier.trimmed()};
    const qsizetype comma = call.Argument.indexOf(u',');
    if (comma < 0)
        throw Exception(QStringLiteral("Die Funktion ") + call.Object + QStringLiteral(" braucht zwei Argumente: ")
                        + call.Inner);
    return {call.Argument.left(comma).trimmed(), call.Argument.mid(comma + 1).trimmed()};
}

} // namespace

void InstallCadMacroFunctions(TDModul &dm)
{
    TDModul *module = &dm;
    RegisterMacroFunction(QStringLiteral("dxfcreateframe"), [module](const TMacroCall &call) {
        const QString output = DxfCreateFrame(module->DokSQL, call.Argument);
        MacroMonitorLog(QStringLiteral("DXF-Schriftkopf \"%1\" erzeugt").arg(call.Argument));
        return output;
    });
    RegisterMacroFunction(QStringLiteral("megacreateframe"), [module](const TMacroCall &call) {
        const QString output = MegaCreateFrame(module->DokSQL, call.Argument);
        MacroMonitorLog(QStringLiteral("MegaCAD CDL-Schriftkopf \"%1\" erzeugt").arg(call.Argument));
        return output;
    });
    RegisterMacroFunction(QStringLiteral("acadgetattributes"), [module](const TMacroCall &call) {
        const auto [drawing, ini] = routeMacroArguments(call);
        AcadGetAttributes(*module, drawing, ini);
        return QString();
    });
    RegisterMacroFunction(QStringLiteral("acadarchiveupdateattributes"), [module](const TMacroCall &call) {
        const auto [field, ini] = routeMacroArguments(call);
        AcadArchiveUpdateAttributes(*module, field, ini);
        return QString();
    });
    RegisterMacroFunction(QStringLiteral("traausmodifieddwg"), [module](const TMacroCall &call) {
        TraAusModifiedDwg(*module, call.Argument.trimmed());
        return QString();
    });
}

void UninstallCadMacroFunctions()
{
    for (const char *name : {"dxfcreateframe", "megacreateframe", "acadgetattributes", "acadarchiveupdateattributes",
                             "traausmodifieddwg"})
        RegisterMacroFunction(QString::fromLatin1(name), [](const TMacroCall &call) -> QString {
            throw Exception(QStringLiteral("Die Funktion ") + call.Object
                            + QStringLiteral(" steht in diesem Programm nicht zur Verfügung."));
        });
}
