// Drops onto the window: files, links and addresses from other programs
// through the window's drop target, and rows of the document grid dragged
// onto a group row (they move into that group) or onto a navigator node
// (they get its project). A drop takes the field values of its place.
#include "mainwindow/window/formmain.h"
#include "mainwindow/window/navdroppanel.h"
#include "capture/dialogs/mail/maildrop.h"
#include "mainwindow/common/treecomb.h"
#include "dbgrid/dbgrid.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/dataset.h"
#include "platform/dialogs/msgdlg.h"

#include <QApplication>
#include <QScopeGuard>
#include <QTreeWidgetItem>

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

void TFormMain::installDropTarget()
{
    m_oleDropTarget = new TDMTextTarget(this);
    m_oleDropTarget->setObjectName(QStringLiteral("OleDropTarget"));
    m_oleDropTarget->AcceptTextFormats = dropFormatBit(dtfURL) | dropFormatBit(dtfFiles) | dropFormatBit(dtfCustom);
    // Mails first (a mail program may offer a file of the mail as well), then
    // the desktop's file list.
    m_oleDropTarget->CustomFormats = MailDropFormats() << QStringLiteral("15");
    // Dropped files stay where they are: a move is taken as a copy.
    m_oleDropTarget->EffectMap[deMove] = deCopy;
    m_oleDropTarget->SetAcceptorControl(this);
    m_oleDropTarget->AddDropSite(m_grid);
    m_oleDropTarget->AddDropSite(m_projectNavigator->viewport());
    m_oleDropTarget->OnDragOver = [this](TDMTextTarget &, TDropEffect effect, int x, int y) { OleDropTargetDragOver(effect, x, y); };
    m_oleDropTarget->OnDragLeave = [this](TDMTextTarget &) { m_projectNavigator->SetDropTarget(nullptr); };
    m_oleDropTarget->OnDrop = [this](TDMTextTarget &, QWidget *acceptor, const QString &text, int x, int y) {
        OleDropTargetDrop(acceptor, text, x, y);
    };

    // Rows dragged out of the grid.
    m_grid->DragMode = TCustomuxTreeList::dmAutomatic;
    m_grid->OnDragOver = [this](TCustomuxTreeList &, TObject *source, int x, int y, TDragState state, bool &accept) {
        accept = state != dsDragLeave && DokDBGridDragOver(source, x, y);
    };
    m_grid->OnDragDrop = [this](TCustomuxTreeList &, TObject *source, int x, int y) { DokDBGridDragDrop(source, x, y); };
    m_grid->OnAddGroupColumn = [this](TCustomuxDBGrid &, TuxDBTreeListColumn *column, bool &allow) {
        DokDBGridAddGroupColumn(column, allow);
    };
    if (auto *panel = dynamic_cast<TNavigatorDropPanel *>(m_panelProjectNav)) {
        panel->SetNavigator(m_projectNavigator);
        panel->OnNavigatorDragOver = [this](TObject *source, const QPoint &p, TDragState state) {
            return state != dsDragLeave && ProjectNavigatorDragOver(source, p);
        };
        panel->OnNavigatorDragDrop = [this](TObject *source, const QPoint &p) { ProjectNavigatorDragDrop(source, p); };
    }
}

// ---- drops from other programs

// The navigator marks the node under the drag (drawn as selected, the
// selection stays) and opens a node with children; elsewhere there is no mark.
void TFormMain::OleDropTargetDragOver(TDropEffect, int x, int y)
{
    const QPoint p = m_projectNavigator->viewport()->mapFrom(this, QPoint(x, y));
    if (m_panelProjectNav->isHidden() || !m_projectNavigator->viewport()->rect().contains(p)) {
        m_projectNavigator->SetDropTarget(nullptr);
        return;
    }
    QTreeWidgetItem *node = m_projectNavigator->itemAt(p);
    m_projectNavigator->SetDropTarget(node);
    if (node && node->childCount() > 0 && !node->isExpanded())
        node->setExpanded(true);
}

void TFormMain::OleDropTargetDrop(QWidget *acceptor, const QString &, int x, int y)
{
    m_lastDropPoint = (acceptor ? acceptor : this)->mapToGlobal(QPoint(x, y));
    ImportDroppedData(m_lastDropPoint);
    m_projectNavigator->SetDropTarget(nullptr);
}

void TFormMain::ImportDroppedData(const QPoint &screenPoint)
{
    if (!m_oleDropTarget || !m_dm.DokSQL.Active())
        return;
    const TDropWaitCursor wait;
    try {
        QWidget *site = m_oleDropTarget->DropSite();
        const TStringList values = GetDropFieldValues(site ? site : this, screenPoint);
        switch (m_oleDropTarget->DataKind) {
        case dkURL:
            CreateInternetPageDocument(m_oleDropTarget->UrlTitle, m_oleDropTarget->DroppedText);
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
    UpdateDocumentCount();
    UpdateActions();
}

bool TFormMain::CanTakeDroppedValue(const QString &field)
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

void TFormMain::DokDBGridAddGroupColumn(TuxDBTreeListColumn *column, bool &allow)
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
        SetStatusText(QStringLiteral("Eine Gruppierung nach \"") + column->Caption() + QStringLiteral("\" ist nicht möglich"));
}

// ---- rows dragged onto a group row

bool TFormMain::DokDBGridDragOver(TObject *source, int, int)
{
    if (source != m_grid || m_grid->GetGroupColumnCount() == 0)
        return false;
    for (int i = 0; i < m_grid->GetSelectedCount(); ++i) {
        TuxTreeListNode *node = m_grid->GetSelectedNode(i);
        if (node && !m_grid->IsGroupNode(node))
            return true;
    }
    return false;
}

void TFormMain::DokDBGridDragDrop(TObject *source, int x, int y)
{
    if (source != m_grid || m_grid->GetGroupColumnCount() == 0 || m_grid->GetSelectedCount() == 0)
        return;
    TuxDBTreeListColumn *key = m_grid->ColumnByFieldName(QStringLiteral("DOCID"));
    if (!key)
        return;
    TuxTreeListNode *target = firstDataRow(m_grid->GetNodeAt(x, y));
    // The selected data rows by their key: moving regroups the rows.
    QList<Variant> moved;
    for (int i = 0; i < m_grid->GetSelectedCount(); ++i) {
        TuxTreeListNode *node = m_grid->GetSelectedNode(i);
        if (node && !m_grid->IsGroupNode(node))
            moved << m_grid->GetNodeValue(node, key->GetIndex());
    }
    TStringList pairs;
    if (target) {
        const Variant id = m_grid->GetNodeValue(target, key->GetIndex());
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
    m_grid->ClearSelection();
    UpdateDocumentCount();
}

// ---- rows dragged onto a navigator node

bool TFormMain::ProjectNavigatorDragOver(TObject *source, const QPoint &viewportPoint)
{
    if (source != m_grid)
        return false;
    QTreeWidgetItem *node = m_projectNavigator->itemAt(viewportPoint);
    if (!node || isNavigatorFirstNode(node))
        return false;
    if (node->childCount() > 0 && !node->isExpanded())
        node->setExpanded(true);
    return true;
}

void TFormMain::ProjectNavigatorDragDrop(TObject *source, const QPoint &viewportPoint)
{
    if (source != m_grid)
        return;
    QTreeWidgetItem *node = m_projectNavigator->itemAt(viewportPoint);
    if (!node || isNavigatorFirstNode(node))
        return;
    const QString project = TreeNodePath(node, QStringLiteral("\\"));
    // Each selected row by its bookmark, also a single one: after Ctrl+click
    // the current record can be another row.
    QStringList bookmarks;
    for (int i = 0; i < m_grid->GetSelectedCount(); ++i)
        bookmarks << m_grid->GetSelectedBookmark(i);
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
    m_grid->ClearSelection();
    UpdateDocumentCount();
    m_projectNavigator->viewport()->update();
}
