// Files that become documents: files dropped on the window, the grid or the
// navigator, and files that folder watching found. One document per file,
// its type chosen by the file's extension, its fields from the import
// defaults of admin.ini and the values of the drop point.
#include "documents/handling/doccreation.h"
#include "mainwindow/window/formmain.h"
#include "mainwindow/common/treecomb.h"
#include "mainwindow/common/warten.h"
#include "dbgrid/dbgrid.h"
#include "documents/handling/doccommands.h"
#include "documents/placeholders/macroexpand.h"
#include "documents/placeholders/templates.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/qvfileutil.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/dataset.h"
#include "platform/db/sqlstatement.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/paths.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QMimeData>
#include <QScopeGuard>
#include <QTreeWidgetItem>
#include <QUrl>

namespace {

constexpr int editorModeDropImport = 5;   // the record editor's mode for dropped files

// A value of the list whose name is compared without regard to case.
QString valueOf(const TStringList &values, const QString &name)
{
    const int i = values.IndexOfName(name);
    return i < 0 ? QString() : values.ValueFromIndex(i);
}

void setValueOf(TStringList &values, const QString &name, const QString &value)
{
    const int i = values.IndexOfName(name);
    if (i >= 0)
        values.Delete(i);
    values.Add(name + u'=' + value);
}

} // namespace

TStringList TFormMain::BuildImportValues(const TStringList &presets, const QString &sourceFile)
{
    TStringList values;
    MacroSource.FileName = sourceFile;
    const TStringList &defaults = AdminCfg.ImportDefaultFields;
    for (int i = 0; i < defaults.Count(); ++i) {
        const QString name = defaults.Names(i);
        if (!name.isEmpty())
            setValueOf(values, name, ExpandMacroString(defaults.ValueFromIndex(i)));
    }
    for (int i = 0; i < presets.Count(); ++i)
        if (!presets.Names(i).isEmpty())
            setValueOf(values, presets.Names(i), presets.ValueFromIndex(i));
    return values;
}

int TFormMain::ImportFilesAsDocuments(const QStringList &files, const TStringList &presets)
{
    if (files.isEmpty() || !m_dm.DokSQL.Active())
        return 0;
    const bool showEditor = AdminCfg.ShowPropDlg && m_dm.Host().HasRecordEditor();
    const bool busy = files.size() > 5 && !showEditor;
    if (busy) {
        WartenForm->setWindowTitle(QStringLiteral("Importiere Dateien"));
        WartenForm->Cancelled = false;
        WartenForm->LabelTop->setVisible(true);
        WartenForm->BtnCancel->setVisible(true);
        WartenForm->ProgressBar->setMaximum(int(files.size()));
        WartenForm->ProgressBar->setValue(0);
        WartenForm->show();
    }
    const auto closeBusy = qScopeGuard([busy] {
        if (busy)
            WartenForm->hide();
    });
    if (!showEditor)
        m_dm.DokSQL.DisableControls();
    const auto enable = qScopeGuard([this, showEditor] {
        if (!showEditor)
            m_dm.DokSQL.EnableControls();
    });
    QStringList newIds;
    int imported = 0;
    for (qsizetype n = 0; n < files.size(); ++n) {
        QString file = files.at(n);
        if (busy) {
            WartenForm->SetTopText(QStringLiteral("Datei %1 von %2").arg(n + 1).arg(files.size()));
            WartenForm->SetBottomFileName(file);
        }
        if (!file.isEmpty() && FileExists(file)) {
            const int result = importOneFile(file, presets, showEditor);
            if (result < 0)
                break;   // the user cancelled the whole import
            if (result > 0) {
                ++imported;
                if (m_dm.HasSearchCondition())
                    newIds << QString::number(m_dm.NewDocId);
            }
        }
        if (busy) {
            WartenForm->StepProgress();
            if (WartenForm->Cancelled)
                break;
        }
    }
    // New documents stay visible in a search with a condition.
    if (!newIds.isEmpty() && m_dm.HasSearchCondition()) {
        const int last = m_dm.NewDocId;
        RunDocQuery(QStringList{m_dm.SqlWithDocIds(newIds.join(u','))}, 1, false);
        m_dm.DokSQL.Locate(QStringLiteral("DOCID"), Variant(last), TLocateOptions());
    }
    UpdateDocumentCount();
    return imported;
}

int TFormMain::importOneFile(QString file, const TStringList &presets, bool showEditor)
{
    TStringList values = BuildImportValues(presets, file);
    if (valueOf(values, QStringLiteral("Name")).isEmpty())
        setValueOf(values, QStringLiteral("Name"), ChangeFileExt(ExtractFileName(file), QString()));
    QString ext = ExtractFileExt(file).mid(1).toLower();
    QString type = valueOf(presets, QStringLiteral("APPLNAME"));
    // A link stands for its target: symbolic links, desktop links (.lnk of
    // the other system, .desktop links); a link that points nowhere is skipped.
    if (ext == QLatin1String("lnk") || ext == QLatin1String("desktop") || QFileInfo(file).isSymLink()) {
        QString target;
        GetShortcutTarget(file, target);
        if (target.isEmpty() || !FileExists(target))
            return 0;
        file = target;
        ext = ExtractFileExt(file).mid(1).toLower();
    }
    if (ext == QLatin1String("url")) {
        QString url;
        ReadInternetShortcutUrl(file, url);
        file = url;
        ext = QStringLiteral("htm");
        if (type.isEmpty() && m_dm.ApplTable.Active()
            && m_dm.ApplTable.Locate(QStringLiteral("DOCTYPE"), Variant(QStringLiteral("W")), loCaseInsensitive)) {
            type = m_dm.ApplTable.FieldByName(QStringLiteral("APPLNAME"))->AsString();
        }
    }
    setValueOf(values, QStringLiteral("FileName"), file);
    int mode = 0;
    if (!type.isEmpty() && m_dm.ApplTable.Active()
        && m_dm.ApplTable.Locate(QStringLiteral("APPLNAME"), Variant(type), loCaseInsensitive)) {
        mode = ext.isEmpty() ? 2 : m_dm.CheckTypeExtension(ext);
        if (mode == 0) {
            const int answer = MessageDlg(
                QStringLiteral("Dem Dokumenttyp \"") + type + QStringLiteral("\" sind keine Dateien mit der Endung \"") + ext
                    + QStringLiteral("\" zugeordnet. Soll der Dateityp \"") + ext + QStringLiteral("\" jetzt für \"") + type
                    + QStringLiteral("\" registriert werden?"),
                mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbCancel, mbIgnore, mbHelp}, 1130);
            if (answer == mrCancel)
                return -1;
            if (answer == mrIgnore)
                mode = 2;
            else if (answer == mrYes)
                mode = m_dm.AddFileExtension(ext, QString(), type) ? 2 : 0;
            else
                mode = m_dm.FindTypeByExtension(ext) ? 1 : 0;
        }
    } else {
        mode = m_dm.FindTypeByExtension(ext) || m_dm.AdoptWindowsApplication(file, true) ? 1 : 0;
    }
    if (mode == 0) {
        MessageDlg(QStringLiteral("Die Datei \"") + file + QStringLiteral("\" konnte nicht importiert werden.\rEs ist kein Dokumenttyp für \"")
                       + ext + QStringLiteral("\"-Dateien registriert."),
                   mtError, TMsgDlgButtons{mbOK}, 0);
        return 0;
    }
    setValueOf(values, QStringLiteral("APPLNAME"), m_dm.ApplTable.FieldByName(QStringLiteral("APPLNAME"))->AsString());
    if (mode == 3)
        return importConvertedFile(file, ext, values, showEditor);
    return TakeOverDocument(m_dm, values, showEditor, editorModeDropImport) ? 1 : 0;
}

// A file of an extension whose import command converts it: the document gets
// a new file of the type's own extension in the document folder, and the
// command fills it from the dropped file.
int TFormMain::importConvertedFile(const QString &file, const QString &ext, TStringList &values, bool showEditor)
{
    const QString typeName = m_dm.ApplTable.FieldByName(QStringLiteral("APPLNAME"))->AsString();
    const QString typeExt = m_dm.ApplTable.FieldByName(QStringLiteral("FILEEXT"))->AsString().trimmed();
    QString command;
    {
        TSqlResult q = m_dm.DatabaseAppl.execute(
            QStringLiteral("SELECT FILEEXT, CMDIMPORT FROM APPLEXT WHERE APPLNAME = :N"), {{QStringLiteral("N"), typeName}});
        while (q.next())
            if (q.value(0).toString().trimmed().compare(ext, Qt::CaseInsensitive) == 0) {
                command = q.value(1).toString().trimmed();
                break;
            }
    }
    const QString failed = QStringLiteral("Die Datei \"") + file + QStringLiteral("\" konnte nicht importiert werden.");
    QString target = createUniqueDocumentFile(ChangeFileExt(ExtractFileName(file), QStringLiteral(".") + typeExt));
    if (target.isEmpty()) {
        MessageDlg(failed, mtError, TMsgDlgButtons{mbOK}, 0);
        return 0;
    }
    // The document is stored first: the command runs with it as the current
    // document, so that its placeholders ("{Doc:FileName}") name the new file.
    // A conversion that fails takes back the document and its file.
    setValueOf(values, QStringLiteral("FileName"), target);
    if (!TakeOverDocument(m_dm, values, showEditor, editorModeDropImport)) {
        QFile::remove(target);
        return 0;
    }
    const int docId = m_dm.NewDocId;
    MacroSource.FileName = file;
    CurrDocFileName = target;
    if (command.isEmpty() || !ExecuteCommand(m_dm, target, command)) {
        m_dm.DiscardNewDocument(docId);
        QFile::remove(target);
        MessageDlg(failed, mtError, TMsgDlgButtons{mbOK}, 0);
        return 0;
    }
    m_dm.WriteProtocol(docId, QStringLiteral("Datei importiert von: ") + file);
    return 1;
}

QString TFormMain::createUniqueDocumentFile(const QString &fileName)
{
    QString folder = GetDocumentFolder();
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    // A fresh user's document folder is made by the first document put there.
    if (!folder.isEmpty() && !ForceDirectories(folder))
        return QString();
    const QString base = ChangeFileExt(fileName, QString());
    const QString extension = ExtractFileExt(fileName);
    for (int n = 0; n < 10000; ++n) {
        const QString candidate = folder + base + (n == 0 ? QString() : QStringLiteral("_") + QString::number(n)) + extension;
        QFile f(candidate);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return candidate;
        if (!QFileInfo::exists(candidate))
            return QString();   // the folder cannot be written
    }
    return QString();
}

// ---- the drop point

bool TFormMain::GetGroupFieldValues(TStringList &values, TuxTreeListNode *node)
{
    values.Clear();
    if (!node)
        return true;
    for (int i = 0; i < m_grid->GetGroupColumnCount(); ++i) {
        TuxDBTreeListColumn *column = m_grid->GetGroupColumn(i);
        const QString field = column->FieldName().toUpper();
        if (CanTakeDroppedValue(field))
            setValueOf(values, field, m_grid->GetNodeValue(node, column->GetIndex()).toString());
    }
    return true;
}

TStringList TFormMain::GetDropFieldValues(QWidget *target, const QPoint &globalPoint)
{
    TStringList values;
    // A drop on the window itself counts for the control under the point.
    if (target == this)
        if (QWidget *child = childAt(mapFromGlobal(globalPoint)))
            target = child;
    if (target == m_grid || (target && m_grid->isAncestorOf(target))) {
        const QPoint p = m_grid->mapFromGlobal(globalPoint);
        TuxTreeListNode *node = m_grid->GetNodeAt(p.x(), p.y());
        while (node && node->HasChildren() && node->GetFirstChild())
            node = node->GetFirstChild();
        if (node) {
            if (TuxDBTreeListColumn *key = m_grid->ColumnByFieldName(QStringLiteral("DOCID"))) {
                const Variant id = m_grid->GetNodeValue(node, key->GetIndex());
                if (!id.isNull())
                    m_dm.DokSQL.Locate(QStringLiteral("DOCID"), id, TLocateOptions());
            }
            GetGroupFieldValues(values, node);
        }
    } else if (!m_panelProjectNav->isHidden() && target
               && (target == m_projectNavigator || m_projectNavigator->isAncestorOf(target))) {
        const QPoint p = m_projectNavigator->viewport()->mapFromGlobal(globalPoint);
        if (QTreeWidgetItem *item = m_projectNavigator->itemAt(p))
            setValueOf(values, QStringLiteral("PROJECT"),
                       isNavigatorFirstNode(item) ? QString() : TreeNodePath(item, QStringLiteral("\\")));
    }
    if (AdminCfg.PrjPreselect && values.IndexOfName(QStringLiteral("PROJECT")) < 0) {
        const QString project = GetSelectedProject();
        if (!project.isEmpty())
            setValueOf(values, QStringLiteral("PROJECT"), project);
    }
    return values;
}
