#include "documents/handling/docmacros.h"
#include "documents/handling/doccreation.h"
#include "documents/placeholders/macroexpand.h"
#include "foundation/base/apitools.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/field.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include <QFileInfo>

namespace {

TDModul *installedModule = nullptr;

TDModul &module()
{
    if (installedModule)
        return *installedModule;
    if (!DModul)
        throw Exception(QStringLiteral("Die Datenbanken sind nicht geöffnet."));
    return *DModul;
}

QString copyDocFile(const TMacroCall &call)
{
    TDModul &dm = module();
    const QString source = dm.GetDocFileName();
    const QString target = call.Argument;
    if (QFileInfo::exists(target)
        && MessageDlg(QStringLiteral("Soll die Datei ") + target + QStringLiteral(" überschrieben werden?"), mtConfirmation,
                      TMsgDlgButtons{mbYes, mbNo}, 0) != mrYes)
        return QString();
    if (CopyFileChecked(source, target, 1, true))
        MacroMonitorLog(QStringLiteral("Datei kopiert: ") + source + QStringLiteral(" nach: ") + target);
    return QString();
}

QString addDoc(const TMacroCall &)
{
    TDModul &dm = module();
    if (!dm.Host().HasRecordEditor())
        throw Exception(QStringLiteral("Der Erfassungsdialog steht hier nicht zur Verfügung."));
    const QString typeName = dm.ApplTable.FieldByName(QStringLiteral("APPLNAME"))->AsString();
    if (!TakeOverDocument(dm, TStringList({QStringLiteral("APPLNAME=") + typeName}), true, dmNew))
        Abort();
    MacroMonitorLog(QStringLiteral("Dokument ") + QString::number(dm.GetCurrentDocId()) + QStringLiteral(" hinzugefügt"));
    return dm.GetDocFileName();
}

// {AddToDo:name,type,user,private,docid}: the items are split at every comma.
QString addToDo(const TMacroCall &call)
{
    QString all = call.Argument;
    if (call.HasModifier)
        all += u',' + call.Modifier;
    const QStringList items = all.split(u',');
    if (items.size() < 5)
        throw Exception(QStringLiteral("AddToDo: es werden Name, Typ, Benutzer, Privat und Dokumentnummer erwartet."));
    bool ok = false;
    const int docId = items.last().trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(u'\'' + items.last() + QStringLiteral("' ist kein gültiger Integerwert"));
    if (!module().PostToDo(true, items.at(3).trimmed() == u"1", docId, items.at(1), items.at(2), items.at(0)))
        throw Exception(QStringLiteral("Die Aufgabe konnte nicht gespeichert werden."));
    return QString();
}

} // namespace

void InstallDocumentMacroFunctions(TDModul *dm)
{
    if (dm)
        installedModule = dm;
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    RegisterMacroFunction(QStringLiteral("copydocfile"), copyDocFile);
    RegisterMacroFunction(QStringLiteral("adddoc"), addDoc);
    RegisterMacroFunction(QStringLiteral("addtodo"), addToDo);
}
