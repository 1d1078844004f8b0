#include "documents/dialogs/forms/docverscmds.h"
#include "documents/dialogs/forms/deletefiledlg.h"
#include "documents/dialogs/forms/docversdlg.h"
#include "documents/handling/docexec.h"
#include "foundation/base/apitools.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/field.h"
#include "platform/runtime/paths.h"
#include "platform/dialogs/msgdlgtypes.h"
#include "platform/runtime/scopeguard.h"

#include <QCheckBox>

namespace {

bool hasVersion(TDModul &dm)
{
    return dm.QueryDocVers.Active() && !dm.QueryDocVers.IsEmpty();
}

QString versionText(TDModul &dm, const char *field)
{
    return dm.QueryDocVers.FieldByName(QLatin1String(field))->AsString();
}

} // namespace

TDocVersionStates DocVersionStates(TDModul &dm)
{
    TDocVersionStates states;
    states.open = states.edit = states.remove = hasVersion(dm);
    states.preview = states.open && dm.ApplTable.Active()
                     && !dm.ApplTable.FieldByName(QStringLiteral("DOCPREVIEW"))->AsString().startsWith(u'K');
    return states;
}

bool DocVersionDeleteOffered()
{
    return IsAdmin || !AdminCfg.HideDocDelete;
}

void OpenDocVersion(TDModul &dm, const QString &verb)
{
    if (!hasVersion(dm))
        return;
    ExecuteDocumentVersion(dm, dm.QueryDocVers.FieldByName(QStringLiteral("DOCID"))->AsInteger(),
                           dm.QueryDocVers.FieldByName(QStringLiteral("DOCVERS"))->AsInteger(), verb);
}

void EditDocVersion(TDModul &dm, bool newVersion, QWidget *parent)
{
    TQuery &doc = dm.DokSQL;
    if (!doc.Active() || doc.IsEmpty())
        return;
    const int id = dm.GetCurrentDocId();
    const int max = newVersion ? dm.GetMaxDocVersion(id) : 0;
    if (newVersion || !dm.QueryDocVers.Active())
        dm.OpenDocVersions(id);
    const auto reopen = onScopeExit([&dm, id] { dm.OpenDocVersions(id); });
    TFormDocVers dialog(dm, newVersion ? TFormDocVers::NewVersion : TFormDocVers::EditVersion, parent);
    if (newVersion) {
        if (!dialog.AppendVersion(id, max + 1))
            return;
    } else {
        if (dm.QueryDocVers.IsEmpty())
            return;
        dm.QueryDocVers.Edit();
    }
    dialog.Execute();
}

bool DeleteDocVersion(TDModul &dm, TFormDeleteFileDlg &confirm)
{
    if (!hasVersion(dm))
        return false;
    const QString number = versionText(dm, "DOCVERS");
    QString name = versionText(dm, "NAME");
    if (name.isEmpty())
        name = QStringLiteral("Version ") + number;
    const QString file = versionText(dm, "FILENAME");
    if (confirm.Execute(QStringLiteral("Soll die markierte Dokumentversion '") + name
                            + QStringLiteral("' aus der Datenbank entfernt werden?"),
                        QStringLiteral("Datei löschen"))
        != mrYes)
        return false;
    if (confirm.CBDelFiles->isChecked() && FileExists(file) && !DeleteFilesShell({file}, confirm.CBDelConfirm->isChecked()))
        writeErrorLogQuietly(file + QStringLiteral(" konnte nicht gelöscht werden."));
    const int id = dm.QueryDocVers.FieldByName(QStringLiteral("DOCID"))->AsInteger();
    dm.WriteProtocol(id, QStringLiteral("Dokumentversion ") + number + QStringLiteral(" gelöscht, Datei: ") + file);
    dm.QueryDocVers.Delete();
    dm.OpenDocVersions(id);
    return true;
}
