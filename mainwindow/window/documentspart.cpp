// TDocumentsPart (documentspart.h): the main window's commands on the selected
// documents (open, print, preview), its answers to a changed selection and
// a changed current record, and the preview's dock site beside the grid.
#include "mainwindow/window/documentspart.h"
#include "mainwindow/window/formmain.h"
#include "mainwindow/common/openwithform.h"
#include "mainwindow/window/commandimages.h"
#include "mainwindow/window/docgridpart.h"
#include "documents/dialogs/views/preview.h"
#include "mainwindow/window/windowprompts.h"
#include "documents/handling/docexec.h"
#include "dbgrid/dbgrid.h"
#include "foundation/base/apitools.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/accessfile.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/paths.h"
#include "platform/shell/desktop.h"
#include "platform/widgets/action.h"

#include <QComboBox>
#include <QApplication>
#include <QDialog>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

TDocumentsPart::TDocumentsPart(TFormMain &window) : m_window(window), m_dm(window.DM()) {}

TDocumentsPart::~TDocumentsPart() = default;

void TDocumentsPart::CreateTypeIcon(QLabel &caption)
{
    m_iconImage = new QLabel(&caption);
    m_iconImage->setObjectName(QStringLiteral("IconImage"));
    m_iconImage->setGeometry(6, 4, 24, 24);
    m_iconImage->setAlignment(Qt::AlignCenter);
    m_iconImage->hide();
}

QWidget *TDocumentsPart::CreateGridDockSite(QWidget *parent)
{
    m_splitterDockingAtGrid = new QSplitter(Qt::Horizontal, parent);
    m_splitterDockingAtGrid->setObjectName(QStringLiteral("SplitterDockingAtGrid"));
    m_splitterDockingAtGrid->setChildrenCollapsible(false);
    auto *grids = new QWidget(m_splitterDockingAtGrid);
    auto *layout = new QVBoxLayout(grids);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_window.DocGrid().CreateGrid(parent), 1);
    layout->addWidget(m_window.DocGrid().CreateLargeView(parent), 1);
    // Width 0 until the preview docks: hidden, and so is the splitter.
    m_panelDockingAtGrid = new QWidget(m_splitterDockingAtGrid);
    m_panelDockingAtGrid->setObjectName(QStringLiteral("PanelDockingAtGrid"));
    m_panelDockingAtGrid->setMinimumWidth(50);
    m_panelDockingAtGrid->hide();
    m_splitterDockingAtGrid->setStretchFactor(0, 1);
    m_splitterDockingAtGrid->setStretchFactor(1, 0);
    m_splitterDockingAtGrid->handle(1)->hide();
    return m_splitterDockingAtGrid;
}

void TDocumentsPart::ShowPreviewWindow()
{
    if (!m_preview)
        m_preview = new TFormPreview(m_dm, m_panelDockingAtGrid, m_splitterDockingAtGrid, &m_window);
    m_preview->ShowPreview();
}

void TDocumentsPart::DestroyPreviewWindow()
{
    delete m_preview;
    m_preview = nullptr;
}

// The grid moves its marks along with its focus only while it has no
// keyboard focus: a record made current by a command (a new document, the
// navigation buttons) would leave the row marked before marked beside it.
void TDocumentsPart::MarkCurrentDocumentRow()
{
    if (!m_window.DokDBGrid())
        return;
    TuxTreeListNode *node = m_window.DokDBGrid()->FocusedNode();
    const int docId = m_dm.GetCurrentDocId();
    if (!node || docId <= 0 || static_cast<TuxDBGridNode *>(node)->KeyValue.toInt() != docId)
        return;
    if (m_window.DokDBGrid()->GetSelectedCount() == 1 && m_window.DokDBGrid()->IsNodeSelected(node))
        return;
    TSelectionUpdateScope update(*m_window.DokDBGrid());
    m_window.DokDBGrid()->ClearSelection();
    m_window.DokDBGrid()->SetNodeSelected(node, true);
}

void TDocumentsPart::ForEachSelectedDocument(const std::function<void()> &act)
{
    const int n = m_window.DokDBGrid()->GetSelectedCount();
    if (n == 0)
        return;
    if (n == 1) {
        act();
        return;
    }
    // The bookmarks first: acting may change the selection.
    QStringList bookmarks;
    for (int i = 0; i < n; ++i)
        bookmarks << m_window.DokDBGrid()->GetSelectedBookmark(i);
    for (const QString &bookmark : bookmarks) {
        if (bookmark.isEmpty())
            continue;
        try {
            m_dm.DokSQL.GotoBookmark(bookmark);
        } catch (const Exception &) {
            continue;   // the row went away meanwhile
        }
        act();
    }
}

void TDocumentsPart::ActDocOpenExecute()
{
    if (!PostOrCancelQuery(m_dm.DokSQL, 1))
        return;
    ForEachSelectedDocument([this] { ExecuteDocument(m_dm, m_dm.GetCurrentDocId(), QStringLiteral("open")); });
}

void TDocumentsPart::ActDocOpenWithExecute()
{
    if (!PostOrCancelQuery(m_dm.DokSQL, 1) || m_window.DokDBGrid()->GetSelectedCount() == 0)
        return;
    const TField *name = m_dm.DokSQL.FindField(QStringLiteral("NAME"));
    TOeffnenMitForm dialog(m_dm, true, m_dm.GetDocFileName(), name ? name->AsString() : QString(), &m_window);
    // One document: its type's program is offered first.
    if (m_window.DokDBGrid()->GetSelectedCount() == 1 && m_dm.LocateDocumentType())
        dialog.ProgrammEdit->setEditText(m_dm.GetExistingFileField(m_dm.ApplTable, QStringLiteral("APPLEXE")));
    if (ShowModal(dialog) != QDialog::Accepted)
        return;
    const QString program = dialog.Program();
    ForEachSelectedDocument([this, &program] {
        const TField *file = m_dm.DokSQL.FindField(QStringLiteral("FILENAME"));
        OpenDocumentWith(m_dm, file ? file->AsString() : QString(), program);
    });
}

void TDocumentsPart::ActFileExecuteExecute()
{
    TOeffnenMitForm dialog(m_dm, false, QString(), QString(), &m_window);
    if (ShowModal(dialog) == QDialog::Accepted)
        RunProgram(m_dm, dialog.Program(), 3);   // maximized
}

void TDocumentsPart::ActDocPrintExecute()
{
    if (!PostOrCancelQuery(m_dm.DokSQL, 1))
        return;
    QString printer;
    if (!WindowPrompts().ChoosePrinter(&m_window, printer))
        return;
    // The chosen printer becomes the default one: document programs print there.
    if (!printer.isEmpty())
        shell::setDefaultPrinter(printer);
    ForEachSelectedDocument([this] { ExecuteDocument(m_dm, m_dm.GetCurrentDocId(), QStringLiteral("print")); });
}

void TDocumentsPart::ActDocPreviewExecute()
{
    if (!PostOrCancelQuery(m_dm.DokSQL, 1))
        return;
    ForEachSelectedDocument([this] { ExecuteDocument(m_dm, m_dm.GetCurrentDocId(), QStringLiteral("preview")); });
}

void TDocumentsPart::DokDBGridSelectedCountChange()
{
    m_window.Status().SetSelectedCount(m_window.DokDBGrid()->GetSelectedCount());
    if (AdminCfg.EnableAct)
        UpdateDocTypeActions();
    if (m_window.m_updateTimer)
        m_window.m_updateTimer->start();
}

void TDocumentsPart::UpdateCurrentDocInfo()
{
    if (!m_dm.DokSQL.Active() || m_window.Search().IsRunningQuery())
        return;
    TQuery &doc = m_dm.DokSQL;
    if (doc.State() == dsBrowse && !doc.IsEmpty()) {
        const TField *appl = doc.FindField(QStringLiteral("APPLNAME"));
        const QString name = appl ? appl->AsString() : QString();
        if (m_dm.ApplTable.Active()) {
            const TField *current = m_dm.ApplTable.FindField(QStringLiteral("APPLNAME"));
            if (current && current->AsString() != name
                && !m_dm.ApplTable.Locate(QStringLiteral("APPLNAME"), Variant(name)))
                m_window.SetStatusText(QStringLiteral(" * Anwendung: ") + name + QStringLiteral(" nicht definiert *"));
        }
    }
    if (m_window.DokDBGrid()->GetSelectedCount() == 1 && AdminCfg.EnableAct)
        UpdateDocTypeActions();
    updateTypeIcon();
}

void TDocumentsPart::updateTypeIcon()
{
    // Shown with the graphic table and the large view when the settings ask for it.
    const bool shown = AdminCfg.ShowIcon && m_window.DocGrid().GridStyle() != 1;
    m_iconImage->setVisible(shown);
    m_window.Status().TableCaptionLabel()->setIndent(shown ? 30 : -1);
    if (!shown)
        return;
    // The file whose type the picture shows: the type's own icon file, or
    // the document's file where the desktop opens it. The desktop shows the
    // program that opens a file by the icon of the file's type; asking for
    // the program itself would start a process at every change of the
    // current row.
    std::optional<QString> source;
    const TField *doc = m_dm.DokSQL.Active() ? m_dm.DokSQL.FindField(QStringLiteral("APPLNAME")) : nullptr;
    const TField *type = m_dm.ApplTable.Active() ? m_dm.ApplTable.FindField(QStringLiteral("APPLNAME")) : nullptr;
    if (doc && type && !m_dm.DokSQL.IsEmpty() && doc->AsString() == type->AsString()) {
        const TField *mode = m_dm.ApplTable.FindField(QStringLiteral("EXECUTEMODE"));
        if (mode && mode->AsString() != QLatin1String("OsDefault")) {
            const TField *iconFile = m_dm.ApplTable.FindField(QStringLiteral("ICONFILE"));
            source = iconFile ? iconFile->AsString() : QString();
        } else {
            source = m_dm.GetDocFileName();
        }
    }
    // Most changes of the current row keep the picture: it is made anew only
    // for another file.
    if (m_typeIconSource == source)
        return;
    m_typeIconSource = source;
    m_iconImage->setPixmap(source ? FileTypePicture(m_window.Commands().CommandImages(), *source, 16) : QPixmap());
}

void TDocumentsPart::UpdateDocTypeActions()
{
    const bool open = m_dm.DokSQL.Active();
    const int selected = open ? m_window.DokDBGrid()->GetSelectedCount() : 0;
    bool typeKnown = false;
    if (open && m_dm.ApplTable.Active()) {
        const TField *doc = m_dm.DokSQL.FindField(QStringLiteral("APPLNAME"));
        const TField *appl = m_dm.ApplTable.FindField(QStringLiteral("APPLNAME"));
        typeKnown = doc && appl && doc->AsString().compare(appl->AsString(), Qt::CaseInsensitive) == 0;
    }
    // Commands whose windows are not built stay disabled whatever the type says.
    auto set = [this](const char *name, bool enabled) {
        if (TAction *a = m_window.Action(QLatin1String(name)); a && m_window.Commands().HandlerOf(QLatin1String(name)))
            a->SetEnabled(enabled);
    };
    static const char *const typeActions[] = {"ActDocPreview", "ActDocOpenWith",   "ActDocSendTo",
                                              "ActDocVersNew", "ActDocSendToDisk", "ActDocSendToEMail"};
    if (typeKnown && selected == 1) {
        const auto value = [this](const char *field) {
            const TField *f = m_dm.ApplTable.FindField(QLatin1String(field));
            return f ? f->AsString().trimmed() : QString();
        };
        const QString docType = value("DOCTYPE");
        const QString file = m_dm.GetDocFileName();
        const bool address = file.contains(QStringLiteral("://"));
        set("ActDocPreview", value("DOCPREVIEW") != QLatin1String("K") && (address || FileExists(file)));
        set("ActDocOpenWith", docType != QLatin1String("O"));
        const bool sendTo = docType != QLatin1String("M") && docType != QLatin1String("W");
        set("ActDocSendTo", sendTo);
        set("ActDocVersNew", docType != QLatin1String("O") && docType != QLatin1String("M"));
        set("ActDocSendToDisk", sendTo);
        set("ActDocSendToEMail", sendTo);
    } else if (selected == 0) {
        for (const char *name : typeActions)
            set(name, false);
    }
    // The user-defined commands of the type, in table order.
    m_otherCommands.clear();
    if (typeKnown && m_dm.ApplCmdTable.Active()) {
        TTable &commands = m_dm.ApplCmdTable;
        const TBookmark here = commands.GetBookmark();
        TControlsDisabled quiet(commands);
        for (commands.First(); !commands.Eof(); commands.Next()) {
            const TField *visible = commands.FindField(QStringLiteral("VISIBLE"));
            const TField *name = commands.FindField(QStringLiteral("COMMANDNAME"));
            if (visible && name && visible->AsBoolean())
                m_otherCommands << name->AsString();
        }
        if (!here.isEmpty() && commands.BookmarkValid(here))
            commands.GotoBookmark(here);
    }
    m_window.Commands().UpdateMenuLists();
}

void TDocumentsPart::MDocOtherCmdsClick(const QString &command)
{
    if (command.isEmpty() || !PostOrCancelQuery(m_dm.DokSQL, 1))
        return;
    ForEachSelectedDocument([this, &command] {
        // The current document's type is positioned with the document; a
        // type without that command skips the document.
        UpdateCurrentDocInfo();
        const TField *docType = m_dm.DokSQL.FindField(QStringLiteral("APPLNAME"));
        const TField *type = m_dm.ApplTable.Active() ? m_dm.ApplTable.FindField(QStringLiteral("APPLNAME")) : nullptr;
        if (!docType || !type || docType->AsString().compare(type->AsString(), Qt::CaseInsensitive) != 0)
            return;
        if (m_dm.ApplCmdTable.Active()
            && m_dm.ApplCmdTable.Locate(QStringLiteral("COMMANDNAME"), QList<Variant>{Variant(command)}, loCaseInsensitive))
            ExecuteDocument(m_dm, m_dm.GetCurrentDocId(), command);
    });
}

void TDocumentsPart::MDocOpenLastItemsClick(const QString &item)
{
    if (!PostOrCancelQuery(m_dm.DokSQL, 1))
        return;
    const QString number = item.section(QLatin1Char(':'), 0, 0).trimmed();
    bool ok = false;
    const int docId = number.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'") + number + QStringLiteral("' ist kein gültiger Integerwert"));
    // The executor finds the document also outside the current search.
    ExecuteDocument(m_dm, docId, QStringLiteral("open"));
}

void TDocumentsPart::ActDocApiShowPropDlgExecute()
{
    ForEachSelectedDocument([this] { ShowFilePropertiesDialog(m_dm.GetDocFileName()); });
}

void TDocumentsPart::ActDocExplorerExecute()
{
    // The desktop's file manager on the personal documents; files dragged
    // from it onto the window become documents. A new home has no such
    // folder yet: it is made.
    QString folder = shell::knownFolder(shell::KnownFolder::Documents);
    if (folder.isEmpty())
        folder = shell::knownFolder(shell::KnownFolder::Home);
    if (!DirectoryExists(folder) && !ForceDirectories(folder)) {
        MessageDlg(QStringLiteral("Der Ordner \"") + folder + QStringLiteral("\" konnte nicht angelegt werden."), mtError,
                   TMsgDlgButtons{mbOK}, 0);
        return;
    }
    if (!shell::openWithDesktop(folder))
        MessageDlg(QStringLiteral("Der Ordner \"") + folder
                       + QStringLiteral("\" kann nicht angezeigt werden: es ist kein Dateimanager eingerichtet.\n"
                                        "Ziehen Sie die Dateien aus einem anderen Programm in das Fenster."),
                   mtError, TMsgDlgButtons{mbOK}, 0);
}
