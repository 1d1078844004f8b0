// Files that become documents: files dropped on the window, the grid or the
// navigator, and files that folder watching found. One document per file,
// its type chosen by the file's extension, its fields from the import
// defaults of admin.ini and the values of the drop point.
#include "mainwindow/window/formmain.h"
#include "mainwindow/common/treecomb.h"
#include "mainwindow/common/warten.h"
#include "dbgrid/dbgrid.h"
#include "documents/placeholders/macroexpand.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/qvfileutil.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/dataset.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/paths.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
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
    const bool showEditor = AdminCfg.ShowPropDlg && bool(m_dm.ShowRecordEditor);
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
    // A link stands for its target.
    const QFileInfo info(file);
    if (info.isSymLink()) {
        file = info.symLinkTarget();
        if (!FileExists(file))
            return 0;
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
    bool typeFound = false;
    if (!type.isEmpty() && m_dm.ApplTable.Active()
        && m_dm.ApplTable.Locate(QStringLiteral("APPLNAME"), Variant(type), loCaseInsensitive)) {
        typeFound = ext.isEmpty() || m_dm.CheckTypeExtension(ext) != 0;
        if (!typeFound) {
            const int answer = MessageDlg(
                QStringLiteral("Dem Dokumenttyp \"") + type + QStringLiteral("\" sind keine Dateien mit der Endung \"") + ext
                    + QStringLiteral("\" zugeordnet. Soll der Dateityp \"") + ext + QStringLiteral("\" jetzt für \"") + type
                    + QStringLiteral("\" registriert werden?"),
                mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbCancel, mbIgnore, mbHelp}, 1130);
            if (answer == mrCancel)
                return -1;
            if (answer == mrIgnore)
                typeFound = true;
            else if (answer == mrYes)
                typeFound = m_dm.AddFileExtension(ext, QString(), type);
            else
                typeFound = m_dm.FindTypeByExtension(ext);
        }
    } else {
        typeFound = m_dm.FindTypeByExtension(ext);
    }
    if (!typeFound) {
        MessageDlg(QStringLiteral("Die Datei \"") + file + QStringLiteral("\" konnte nicht importiert werden.\rEs ist kein Dokumenttyp für \"")
                       + ext + QStringLiteral("\"-Dateien registriert."),
                   mtError, TMsgDlgButtons{mbOK}, 0);
        return 0;
    }
    setValueOf(values, QStringLiteral("APPLNAME"), m_dm.ApplTable.FieldByName(QStringLiteral("APPLNAME"))->AsString());
    return m_dm.AddDocumentToTable(values, showEditor, editorModeDropImport) ? 1 : 0;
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
        QString caption;
        if (field == QLatin1String("FILENAME"))
            caption = QStringLiteral("Dateiname");
        else if (field == QLatin1String("USERNAME"))
            caption = QStringLiteral("Benutzername");
        else if (field == QLatin1String("CREATEDATE") || field == QLatin1String("EDITDATE"))
            caption = QStringLiteral("Erstellung-, Bearbeitungsdatum");
        if (!caption.isEmpty()) {
            MessageDlg(QStringLiteral("Drag&&Drop-Operation:\nDem Datenfeld \"") + caption
                           + QStringLiteral("\" kann kein Wert zugewiesen werden."),
                       mtInformation, TMsgDlgButtons{mbOK, mbHelp}, 502);
            continue;
        }
        setValueOf(values, field, m_grid->GetNodeValue(node, column->GetIndex()).toString());
    }
    return true;
}

TStringList TFormMain::GetDropFieldValues(QWidget *target, const QPoint &globalPoint)
{
    TStringList values;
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

QStringList TFormMain::droppedFiles(const QMimeData *data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

bool TFormMain::DropFiles(QWidget *target, const QPoint &globalPoint, const QStringList &files)
{
    if (files.isEmpty() || !m_dm.DokSQL.Active())
        return false;
    try {
        const TStringList values = GetDropFieldValues(target, globalPoint);
        ImportFilesAsDocuments(files, values);
    } catch (const Exception &e) {
        ShowErrorMessage(e.message());   // the documents added before stay
    }
    UpdateActions();
    return true;
}

// Files dragged over the window, the grid or the navigator: a move is taken
// as a copy (the files stay where they are).
bool TFormMain::handleDropEvent(QWidget *receiver, QEvent *event)
{
    // The navigator's items live in its viewport: the drop counts for the tree.
    QWidget *target = receiver == m_projectNavigator->viewport() ? m_projectNavigator : receiver;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *e = static_cast<QDragMoveEvent *>(event);
        if (droppedFiles(e->mimeData()).isEmpty() || !m_dm.DokSQL.Active())
            return false;
        e->setDropAction(Qt::CopyAction);
        e->accept();
        return true;
    }
    case QEvent::Drop: {
        auto *e = static_cast<QDropEvent *>(event);
        const QStringList files = droppedFiles(e->mimeData());
        if (files.isEmpty())
            return false;
        e->setDropAction(Qt::CopyAction);
        e->accept();
        DropFiles(target, receiver->mapToGlobal(e->position().toPoint()), files);
        return true;
    }
    default:
        return false;
    }
}

namespace {

// Passes the drag events of the watched widgets to the window.
class TDropTarget : public QObject
{
public:
    TDropTarget(QObject *parent, std::function<bool(QWidget *, QEvent *)> handle)
        : QObject(parent), m_handle(std::move(handle)) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        return widget && m_handle(widget, event);
    }

private:
    std::function<bool(QWidget *, QEvent *)> m_handle;
};

} // namespace

void TFormMain::installDropTarget()
{
    auto *target = new TDropTarget(this, [this](QWidget *w, QEvent *e) { return handleDropEvent(w, e); });
    for (QWidget *w : {static_cast<QWidget *>(this), static_cast<QWidget *>(m_grid), m_projectNavigator->viewport()}) {
        w->setAcceptDrops(true);
        w->installEventFilter(target);
    }
}
