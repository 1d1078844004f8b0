// TDropImportPart (dropimportpart.h). Drops onto the window: files, links
// and addresses from other programs through the window's drop target, and rows of the document grid dragged
// onto a group row (they move into that group) or onto a navigator node
// (they get its project). A drop takes the field values of its place.
#include "mainwindow/window/dropimportpart.h"
#include "mainwindow/window/formmain.h"
#include "mainwindow/window/navigatorpart.h"
#include "mainwindow/window/navdroppanel.h"
#include "capture/dialogs/mail/maildrop.h"
#include "mainwindow/common/treecomb.h"
#include "dbgrid/dbgrid.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/dataset.h"
#include "platform/dialogs/msgdlg.h"
#include "documents/handling/doccreation.h"
#include "mainwindow/common/warten.h"
#include "documents/handling/doccommands.h"
#include "documents/placeholders/macroexpand.h"
#include "documents/placeholders/templates.h"
#include "foundation/base/config.h"
#include "foundation/base/qvfileutil.h"
#include "platform/db/sqlstatement.h"
#include "platform/runtime/paths.h"
#include "capture/dialogs/mail/mailview.h"
#include "capture/dialogs/mail/outlookmail.h"
#include "capture/tools/dmcomps.h"
#include "documents/handling/docexec.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/textcodec.h"

#include <QApplication>
#include <QScopeGuard>
#include <QTreeWidgetItem>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QMimeData>
#include <QUrl>

namespace {

// The database-wait cursor for the life of the object.
class TDropWaitCursor
{
public:
    TDropWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TDropWaitCursor() { QApplication::restoreOverrideCursor(); }
    TDropWaitCursor(const TDropWaitCursor &) = delete;
    TDropWaitCursor &operator=(const TDropWaitCursor &) = delete;
};

// A group row stands for its first data row.
TuxTreeListNode *firstDataRow(TuxTreeListNode *node)
{
    while (node && node->HasChildren() && node->GetFirstChild())
        node = node->GetFirstChild();
    return node;
}

} // namespace

TDropImportPart::TDropImportPart(TFormMain &window) : m_window(window), m_dm(window.DM()) {}

TDropImportPart::~TDropImportPart() = default;

void TDropImportPart::InstallDropTarget()
{
    m_oleDropTarget = new TDMTextTarget(&m_window);
    m_oleDropTarget->setObjectName(QStringLiteral("OleDropTarget"));
    m_oleDropTarget->AcceptTextFormats = dropFormatBit(dtfURL) | dropFormatBit(dtfFiles) | dropFormatBit(dtfCustom);
    // Mails first (a mail program may offer a file of the mail as well), then
    // the desktop's file list.
    m_oleDropTarget->CustomFormats = MailDropFormats() << QStringLiteral("15");
    // Dropped files stay where they are: a move is taken as a copy.
    m_oleDropTarget->EffectMap[deMove] = deCopy;
    m_oleDropTarget->SetAcceptorControl(&m_window);
    m_oleDropTarget->AddDropSite(m_window.DokDBGrid());
    m_oleDropTarget->AddDropSite(m_window.ProjectNavigator()->viewport());
    m_oleDropTarget->OnDragOver = [this](TDMTextTarget &, TDropEffect effect, int x, int y) { OleDropTargetDragOver(effect, x, y); };
    m_oleDropTarget->OnDragLeave = [this](TDMTextTarget &) { m_window.ProjectNavigator()->SetDropTarget(nullptr); };
    m_oleDropTarget->OnDrop = [this](TDMTextTarget &, QWidget *acceptor, const QString &text, int x, int y) {
        OleDropTargetDrop(acceptor, text, x, y);
    };

    // Rows dragged out of the grid.
    m_window.DokDBGrid()->DragMode = TCustomuxTreeList::dmAutomatic;
    m_window.DokDBGrid()->OnDragOver = [this](TCustomuxTreeList &, TObject *source, int x, int y, TDragState state, bool &accept) {
        accept = state != dsDragLeave && DokDBGridDragOver(source, x, y);
    };
    m_window.DokDBGrid()->OnDragDrop = [this](TCustomuxTreeList &, TObject *source, int x, int y) { DokDBGridDragDrop(source, x, y); };
    m_window.DokDBGrid()->OnAddGroupColumn = [this](TCustomuxDBGrid &, TuxDBTreeListColumn *column, bool &allow) {
        DokDBGridAddGroupColumn(column, allow);
    };
    if (auto *panel = dynamic_cast<TNavigatorDropPanel *>(m_window.Navigator().NavigatorPanel())) {
        panel->SetNavigator(m_window.ProjectNavigator());
        panel->OnNavigatorDragOver = [this](TObject *source, const QPoint &p, TDragState state) {
            return state != dsDragLeave && ProjectNavigatorDragOver(source, p);
        };
        panel->OnNavigatorDragDrop = [this](TObject *source, const QPoint &p) { ProjectNavigatorDragDrop(source, p); };
    }
}

// ---- drops from other programs

// The navigator marks the node under the drag (drawn as selected, the
// selection stays) and opens a node with children; elsewhere there is no mark.
void TDropImportPart::OleDropTargetDragOver(TDropEffect, int x, int y)
{
    const QPoint p = m_window.ProjectNavigator()->viewport()->mapFrom(&m_window, QPoint(x, y));
    if (m_window.Navigator().NavigatorPanel()->isHidden() || !m_window.ProjectNavigator()->viewport()->rect().contains(p)) {
        m_window.ProjectNavigator()->SetDropTarget(nullptr);
        return;
    }
    QTreeWidgetItem *node = m_window.ProjectNavigator()->itemAt(p);
    m_window.ProjectNavigator()->SetDropTarget(node);
    if (node && node->childCount() > 0 && !node->isExpanded())
        node->setExpanded(true);
}

void TDropImportPart::OleDropTargetDrop(QWidget *acceptor, const QString &, int x, int y)
{
    m_lastDropPoint = (acceptor ? acceptor : &m_window)->mapToGlobal(QPoint(x, y));
    if (m_oleDropTarget->DragButtons() & Qt::RightButton) {
        // The menu runs while the drop does: a chosen entry reads the dragged
        // data (a mail's formats) before the source lets it go.
        QMenu *menu = PopupDragDrop();
        QAction *shown = nullptr;
        for (QAction *entry : menu->actions())
            if (!entry->isSeparator() && entry->property("qvDropEffect").toInt() == int(m_oleDropTarget->LastEffect()))
                shown = entry;
        menu->setDefaultAction(shown);
        menu->setActiveAction(shown);
        QAction *chosen = menu->exec(m_lastDropPoint);
        if (!chosen || chosen->data().toInt() == 0)
            m_oleDropTarget->RefuseDrop();
    } else {
        ImportDroppedData(m_lastDropPoint);
    }
    m_window.ProjectNavigator()->SetDropTarget(nullptr);
}

QMenu *TDropImportPart::PopupDragDrop()
{
    if (m_popupDragDrop)
        return m_popupDragDrop;
    m_popupDragDrop = new QMenu(&m_window);
    m_popupDragDrop->setObjectName(QStringLiteral("PopupDragDrop"));
    // Each entry carries its tag (2 copy, 3 move, 1 link, "Abbrechen" 0)
    // and the effect it names.
    const auto entry = [this](const char *name, const QString &caption, int tag, TDropEffect effect) {
        QAction *item = m_popupDragDrop->addAction(caption);
        item->setObjectName(QLatin1String(name));
        item->setData(tag);
        item->setProperty("qvDropEffect", int(effect));
        if (tag != 0)
            QObject::connect(item, &QAction::triggered, &m_window, [this] { PopupDragDropClick(); });
    };
    entry("MDragDropCopy", QStringLiteral("Kopieren"), 2, deCopy);
    entry("MDragDropMove", QStringLiteral("Verschieben"), 3, deMove);
    entry("MDragDropLink", QStringLiteral("Verknüpfung(en) erstellen"), 1, deLink);
    m_popupDragDrop->addSeparator();
    entry("MDragDropCancel", QStringLiteral("Abbrechen"), 0, deNone);
    return m_popupDragDrop;
}

void TDropImportPart::PopupDragDropClick()
{
    ImportDroppedData(m_lastDropPoint);
}

void TDropImportPart::ImportDroppedData(const QPoint &screenPoint)
{
    if (!m_oleDropTarget || !m_dm.DokSQL.Active())
        return;
    const TDropWaitCursor wait;
    try {
        QWidget *site = m_oleDropTarget->DropSite();
        const TStringList values = GetDropFieldValues(site ? site : &m_window, screenPoint);
        switch (m_oleDropTarget->DataKind) {
        case dkURL:
            m_window.WebCapture().CreateInternetPageDocument(m_oleDropTarget->UrlTitle, m_oleDropTarget->DroppedText);
            break;
        case dkFiles:
            ImportFilesAsDocuments(ImportDroppedMailFiles(m_oleDropTarget->DroppedFiles(), values), values);
            break;
        default:
            ImportDroppedMails(values);
            break;
        }
    } catch (const Exception &e) {
        ShowErrorMessage(e.message());   // the documents added before stay
    }
    m_window.Status().UpdateDocumentCount();
    m_window.UpdateActions();
}

bool TDropImportPart::CanTakeDroppedValue(const QString &field)
{
    const QString name = field.toUpper();
    QString label;
    if (name == QLatin1String("FILENAME"))
        label = QStringLiteral("Dateiname");
    else if (name == QLatin1String("USERNAME"))
        label = QStringLiteral("Benutzername");
    else if (name == QLatin1String("CREATEDATE") || name == QLatin1String("EDITDATE"))
        label = QStringLiteral("Erstellung-, Bearbeitungsdatum");
    if (label.isEmpty())
        return true;
    MessageDlg(QStringLiteral("Drag&&Drop-Operation:\rDem Datenfeld \"") + label + QStringLiteral("\" kann kein Wert zugewiesen werden."),
               mtInformation, TMsgDlgButtons{mbOK, mbHelp}, 502);
    return false;
}

// ---- grouping

void TDropImportPart::DokDBGridAddGroupColumn(TuxDBTreeListColumn *column, bool &allow)
{
    if (!column)
        return;
    if (TField *field = column->Field()) {
        if (field->IsBlob() || field->FieldName().compare(QLatin1String("DOCID"), Qt::CaseInsensitive) == 0)
            allow = false;
    } else if (column->FieldName().compare(QLatin1String("DOCID"), Qt::CaseInsensitive) == 0) {
        allow = false;
    }
    if (!allow)
        m_window.SetStatusText(QStringLiteral("Eine Gruppierung nach \"") + column->Caption() + QStringLiteral("\" ist nicht möglich"));
}

// ---- rows dragged onto a group row

bool TDropImportPart::DokDBGridDragOver(TObject *source, int, int)
{
    if (source != m_window.DokDBGrid() || m_window.DokDBGrid()->GetGroupColumnCount() == 0)
        return false;
    for (int i = 0; i < m_window.DokDBGrid()->GetSelectedCount(); ++i) {
        TuxTreeListNode *node = m_window.DokDBGrid()->GetSelectedNode(i);
        if (node && !m_window.DokDBGrid()->IsGroupNode(node))
            return true;
    }
    return false;
}

void TDropImportPart::DokDBGridDragDrop(TObject *source, int x, int y)
{
    if (source != m_window.DokDBGrid() || m_window.DokDBGrid()->GetGroupColumnCount() == 0 || m_window.DokDBGrid()->GetSelectedCount() == 0)
        return;
    TuxDBTreeListColumn *key = m_window.DokDBGrid()->ColumnByFieldName(QStringLiteral("DOCID"));
    if (!key)
        return;
    TuxTreeListNode *target = firstDataRow(m_window.DokDBGrid()->GetNodeAt(x, y));
    // The selected data rows by their key: moving regroups the rows.
    QList<Variant> moved;
    for (int i = 0; i < m_window.DokDBGrid()->GetSelectedCount(); ++i) {
        TuxTreeListNode *node = m_window.DokDBGrid()->GetSelectedNode(i);
        if (node && !m_window.DokDBGrid()->IsGroupNode(node))
            moved << m_window.DokDBGrid()->GetNodeValue(node, key->GetIndex());
    }
    TStringList pairs;
    if (target) {
        const Variant id = m_window.DokDBGrid()->GetNodeValue(target, key->GetIndex());
        if (!id.isNull())
            m_dm.DokSQL.Locate(QStringLiteral("DOCID"), id, TLocateOptions());
        GetGroupFieldValues(pairs, target);
    }
    const TDropWaitCursor wait;
    {
        const TControlsDisabled disabled(m_dm.DokSQL);
        try {
            for (const Variant &id : std::as_const(moved)) {
                if (id.isNull() || !m_dm.DokSQL.Locate(QStringLiteral("DOCID"), id, TLocateOptions()))
                    continue;
                if (pairs.Count() == 0)
                    continue;
                m_dm.DokSQL.Edit();
                for (int i = 0; i < pairs.Count(); ++i) {
                    const QString field = pairs.Names(i);
                    if (field == QLatin1String("APPLNAME"))
                        m_dm.ChangeDocumentType(pairs.ValueFromIndex(i), true);
                    else if (TField *f = m_dm.DokSQL.FindField(field))
                        f->setAsString(pairs.ValueFromIndex(i));
                }
                m_dm.DokSQL.Post();
            }
        } catch (const Exception &e) {
            if (m_dm.DokSQL.State() == dsEdit)
                m_dm.DokSQL.Cancel();
            ShowErrorMessage(e.message());   // the rows posted before stay moved
        }
    }
    m_window.DokDBGrid()->ClearSelection();
    m_window.Status().UpdateDocumentCount();
}

// ---- rows dragged onto a navigator node

bool TDropImportPart::ProjectNavigatorDragOver(TObject *source, const QPoint &viewportPoint)
{
    if (source != m_window.DokDBGrid())
        return false;
    QTreeWidgetItem *node = m_window.ProjectNavigator()->itemAt(viewportPoint);
    if (!node || m_window.Navigator().IsFirstNode(node))
        return false;
    if (node->childCount() > 0 && !node->isExpanded())
        node->setExpanded(true);
    return true;
}

void TDropImportPart::ProjectNavigatorDragDrop(TObject *source, const QPoint &viewportPoint)
{
    if (source != m_window.DokDBGrid())
        return;
    QTreeWidgetItem *node = m_window.ProjectNavigator()->itemAt(viewportPoint);
    if (!node || m_window.Navigator().IsFirstNode(node))
        return;
    const QString project = TreeNodePath(node, QStringLiteral("\\"));
    // Each selected row by its bookmark, also a single one: after Ctrl+click
    // the current record can be another row.
    QStringList bookmarks;
    for (int i = 0; i < m_window.DokDBGrid()->GetSelectedCount(); ++i)
        bookmarks << m_window.DokDBGrid()->GetSelectedBookmark(i);
    const TDropWaitCursor wait;
    {
        const TControlsDisabled disabled(m_dm.DokSQL);
        try {
            for (const QString &bookmark : std::as_const(bookmarks)) {
                if (bookmark.isEmpty())
                    continue;
                m_dm.DokSQL.GotoBookmark(bookmark);
                m_dm.DokSQL.Edit();
                m_dm.DokSQL.FieldByName(QStringLiteral("PROJECT"))->setAsString(project);
                m_dm.DokSQL.Post();
            }
        } catch (const Exception &e) {
            if (m_dm.DokSQL.State() == dsEdit)
                m_dm.DokSQL.Cancel();
            ShowErrorMessage(e.message());
        }
    }
    m_window.DokDBGrid()->ClearSelection();
    m_window.Status().UpdateDocumentCount();
    m_window.ProjectNavigator()->viewport()->update();
}

// ---------------------------------------------------------------------------
// Files that become documents: files dropped on the window, the grid or the
// navigator, and files that folder watching found. One document per file,
// its type chosen by the file's extension, its fields from the import
// defaults of admin.ini and the values of the drop point.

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

TStringList TDropImportPart::BuildImportValues(const TStringList &presets, const QString &sourceFile)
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

int TDropImportPart::ImportFilesAsDocuments(const QStringList &files, const TStringList &presets)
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
    const TTypeLookupRun types(m_dm);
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
        m_window.Search().RunDocQuery(QStringList{m_dm.SqlWithDocIds(newIds.join(u','))}, 1, false);
        m_dm.DokSQL.Locate(QStringLiteral("DOCID"), Variant(last), TLocateOptions());
    }
    m_window.Status().UpdateDocumentCount();
    return imported;
}

int TDropImportPart::importOneFile(QString file, const TStringList &presets, bool showEditor)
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
int TDropImportPart::importConvertedFile(const QString &file, const QString &ext, TStringList &values, bool showEditor)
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

QString TDropImportPart::createUniqueDocumentFile(const QString &fileName)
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

bool TDropImportPart::GetGroupFieldValues(TStringList &values, TuxTreeListNode *node)
{
    values.Clear();
    if (!node)
        return true;
    for (int i = 0; i < m_window.DokDBGrid()->GetGroupColumnCount(); ++i) {
        TuxDBTreeListColumn *column = m_window.DokDBGrid()->GetGroupColumn(i);
        const QString field = column->FieldName().toUpper();
        if (CanTakeDroppedValue(field))
            setValueOf(values, field, m_window.DokDBGrid()->GetNodeValue(node, column->GetIndex()).toString());
    }
    return true;
}

TStringList TDropImportPart::GetDropFieldValues(QWidget *target, const QPoint &globalPoint)
{
    TStringList values;
    // A drop on the window itself counts for the control under the point.
    if (target == &m_window)
        if (QWidget *child = m_window.childAt(m_window.mapFromGlobal(globalPoint)))
            target = child;
    if (target == m_window.DokDBGrid() || (target && m_window.DokDBGrid()->isAncestorOf(target))) {
        const QPoint p = m_window.DokDBGrid()->mapFromGlobal(globalPoint);
        TuxTreeListNode *node = m_window.DokDBGrid()->GetNodeAt(p.x(), p.y());
        while (node && node->HasChildren() && node->GetFirstChild())
            node = node->GetFirstChild();
        if (node) {
            if (TuxDBTreeListColumn *key = m_window.DokDBGrid()->ColumnByFieldName(QStringLiteral("DOCID"))) {
                const Variant id = m_window.DokDBGrid()->GetNodeValue(node, key->GetIndex());
                if (!id.isNull())
                    m_dm.DokSQL.Locate(QStringLiteral("DOCID"), id, TLocateOptions());
            }
            GetGroupFieldValues(values, node);
        }
    } else if (!m_window.Navigator().NavigatorPanel()->isHidden() && target
               && (target == m_window.ProjectNavigator() || m_window.ProjectNavigator()->isAncestorOf(target))) {
        const QPoint p = m_window.ProjectNavigator()->viewport()->mapFromGlobal(globalPoint);
        if (QTreeWidgetItem *item = m_window.ProjectNavigator()->itemAt(p))
            setValueOf(values, QStringLiteral("PROJECT"),
                       m_window.Navigator().IsFirstNode(item) ? QString() : TreeNodePath(item, QStringLiteral("\\")));
    }
    if (AdminCfg.PrjPreselect && values.IndexOfName(QStringLiteral("PROJECT")) < 0) {
        const QString project = m_window.Search().GetSelectedProject();
        if (!project.isEmpty())
            setValueOf(values, QStringLiteral("PROJECT"), project);
    }
    return values;
}

// ---------------------------------------------------------------------------
// Mails dropped on the window (message/rfc822 or Outlook data, ".eml" and
// ".msg" files) become mail documents with the values of the drop point.

namespace {

bool mailDropShowsEditor(TDModul &dm)
{
    return AdminCfg.ShowPropDlg && dm.Host().HasRecordEditor();
}

} // namespace


int TDropImportPart::ImportDroppedMails(const TStringList &presets)
{
    if (!m_oleDropTarget || !m_dm.DokSQL.Active())
        return 0;
    const QString format = m_oleDropTarget->CustomFormats.value(m_oleDropTarget->MatchedCustomFormat);
    const QByteArray data = m_oleDropTarget->GetFormatData(format);
    const TStringList values = BuildImportValues(presets, QString());
    bool added = false;
    try {
        if (format == MailDropFormatRfc822)
            added = ImportRawMail(m_dm, data, values, mailDropShowsEditor(m_dm));
        else if (format == MailDropFormatOutlook)
            added = ImportOutlookMessageData(m_dm, data, values, mailDropShowsEditor(m_dm));
        else
            throw Exception(MailNotReadableText());
    } catch (const Exception &e) {
        if (e.message() != MailNotReadableText())
            throw;
        MessageDlg(MailNotReadableText(), mtError, TMsgDlgButtons{mbOK}, 0);
    }
    return added ? 1 : 0;
}

QStringList TDropImportPart::ImportDroppedMailFiles(const QStringList &files, const TStringList &presets)
{
    QStringList others;
    for (const QString &file : files) {
        if (!IsMailFileName(file)) {
            others << file;
            continue;
        }
        if (!m_dm.DokSQL.Active())
            break;
        const TStringList values = BuildImportValues(presets, file);
        try {
            if (file.endsWith(QLatin1String(".msg"), Qt::CaseInsensitive)) {
                ImportOutlookMessageFile(m_dm, file, values, mailDropShowsEditor(m_dm));
            } else {
                QByteArray raw;
                try {
                    raw = ReadBinaryFile(file);
                } catch (const Exception &) {
                    throw Exception(MailNotReadableText());
                }
                ImportRawMail(m_dm, raw, values, mailDropShowsEditor(m_dm));
            }
        } catch (const Exception &e) {
            // A mail that cannot be read is told and the next one follows;
            // any other failure ends the drop.
            if (e.message() != MailNotReadableText())
                throw;
            MessageDlg(MailNotReadableText() + QStringLiteral("\r") + file, mtError, TMsgDlgButtons{mbOK}, 0);
        }
    }
    return others;
}
