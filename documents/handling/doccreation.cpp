#include "documents/handling/doccreation.h"
#include "documents/handling/docexec.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/accessfile.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/field.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/dialogs/msgdlgtypes.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/scopeguard.h"

namespace {

bool isEditing(const TDataSet &doc) { return doc.State() == dsInsert || doc.State() == dsEdit; }

// The columns a copy does not take: its key, its place in a synchronisation,
// its number (drawn from the counter when it is posted) and its dates.
bool keptFromCopy(const QString &name)
{
    const QString upper = name.toUpper();
    for (const char *own : {"DOCID", "SYNCDOCID", "NUMBER", "CREATEDATE", "EDITDATE"})
        if (upper == QLatin1String(own))
            return true;
    return false;
}

// The record editor of the data module's host (the main window).
class TDataModuleEditor final : public TNewDocumentEditor
{
public:
    explicit TDataModuleEditor(TDModul &dm) : m_dm(dm) {}
    int ExecuteNewDocument(int mode, TDataSet &row) override { return m_dm.Host().ShowRecordEditor(mode, row); }
    void NewDocumentStored() override { m_dm.Host().RecordEditorPosted(); }

private:
    TDModul &m_dm;
};

} // namespace

TDocumentCreation::TDocumentCreation(TDModul &dm, TNewDocumentEditor *editor, TDocumentMarks *marks)
    : m_dm(dm), m_editor(editor), m_marks(marks)
{
}

TNewDocumentRecipe TDocumentCreation::NewDocument(bool fieldDefaults)
{
    TNewDocumentRecipe r;
    r.FieldDefaults = fieldDefaults;
    r.OpenFile = true;
    return r;
}

TNewDocumentRecipe TDocumentCreation::Copy()
{
    TNewDocumentRecipe r;
    r.CopyCurrent = true;
    r.DropPointMaySetType = false;
    r.OpenFile = true;
    r.Protocol = {QStringLiteral("Dokument als Kopie erstellt")};
    return r;
}

TNewDocumentRecipe TDocumentCreation::CadDrawing(const QString &internalType)
{
    TNewDocumentRecipe r;
    r.FieldDefaults = true;
    r.InternalType = internalType;
    r.DropPointMaySetType = false;
    r.OpenFile = true;
    return r;
}

TNewDocumentRecipe TDocumentCreation::TakeOver(const TStringList &values, bool showEditor, int editorMode,
                                               const QString &extraProtocol)
{
    TNewDocumentRecipe r;
    r.Values = values;
    r.ShowEditor = showEditor;
    r.EditorMode = editorMode;
    r.Protocol = showEditor ? QStringList() : QStringList{QStringLiteral("Dokument erstellt")};
    if (!extraProtocol.isEmpty())
        r.Protocol << extraProtocol;
    return r;
}

bool TDocumentCreation::begin()
{
    TQuery &doc = m_dm.DokSQL;
    if (!PostOrCancelQuery(doc, 1))
        return false;
    m_currentBefore = doc.Active() && !doc.IsEmpty() ? doc.Bookmark() : QString();
    m_markedBefore = m_marks ? m_marks->MarkedRows() : QList<std::pair<int, QString>>();
    return true;
}

bool TDocumentCreation::Run(TNewDocumentRecipe recipe)
{
    TQuery &doc = m_dm.DokSQL;
    m_editorResult = 0;
    // A copy reads the current document before anything else.
    QList<std::pair<QString, Variant>> copied;
    QString copiedType;
    if (recipe.CopyCurrent) {
        if (!doc.Active() || doc.IsEmpty())
            return false;
        copiedType = doc.fieldText(QStringLiteral("DOCTYPE"));
        for (int i = 0; i < doc.FieldCount(); ++i)
            copied.append({doc.Fields(i)->FieldName(), doc.Fields(i)->Value()});
    }
    if (!begin())
        return false;
    if (recipe.Values.Count() > 0) {
        if (!m_dm.AppendDocumentRow(recipe.Values))
            return false;
    } else {
        doc.Append();
    }
    const auto giveUpOnError = onScopeFailure([this] { giveUp(); });

    if (recipe.FieldDefaults)
        m_dm.ApplyDefaultFieldValues();
    if (recipe.CopyCurrent) {
        for (const auto &[name, value] : copied)
            if (TField *f = keptFromCopy(name) ? nullptr : doc.FindField(name))
                f->setValue(value);
        // A web page keeps its address and name; a file becomes the copy's template.
        if (!copiedType.startsWith(u'W', Qt::CaseInsensitive)) {
            TField *file = doc.FieldByName(QStringLiteral("FILENAME"));
            if (TField *t = doc.FindField(QStringLiteral("TEMPLATE")))
                t->setAsString(file->AsString());
            file->setAsString(QStringLiteral("[automatisch]"));
            if (TField *n = doc.FindField(QStringLiteral("NAME")); n && !n->AsString().isEmpty())
                n->setAsString(QStringLiteral("Kopie von ") + n->AsString());
        }
    }
    if (!recipe.InternalType.isEmpty()) {
        // The type of the internal name; not found, the type row current.
        TTable &types = m_dm.ApplTable;
        QString typeName = types.Active() ? types.fieldText(QStringLiteral("APPLNAME")) : QString();
        if (types.Active() && types.Locate(QStringLiteral("APPLINTERN"), Variant(recipe.InternalType), loCaseInsensitive))
            typeName = types.fieldText(QStringLiteral("APPLNAME"));
        if (TField *f = doc.FindField(QStringLiteral("APPLNAME")))
            f->setAsString(typeName);
    }
    if (recipe.Prepare && !recipe.Prepare()) {
        giveUp();
        return false;
    }
    for (int i = 0; i < recipe.DropPoint.Count(); ++i) {
        const QString name = recipe.DropPoint.Names(i);
        if (name.compare(QLatin1String("APPLNAME"), Qt::CaseInsensitive) == 0 && !recipe.DropPointMaySetType)
            continue;
        if (TField *f = doc.FindField(name))
            f->setAsString(recipe.DropPoint.ValueFromIndex(i));
    }
    if (TField *project = doc.FindField(QStringLiteral("PROJECT"));
        project && project->AsString().isEmpty() && !recipe.Project.isEmpty())
        project->setAsString(recipe.Project);

    const int mode = recipe.EditorMode ? recipe.EditorMode : int(dmNew);
    const bool showEditor = recipe.ShowEditor && m_editor;
    m_editorShown = showEditor;
    if (showEditor) {
        DBEditMode = quint8(mode);
        m_editorResult = m_editor->ExecuteNewDocument(mode, doc);
        if (m_editorResult != mrOk && m_editorResult != mrAll) {
            giveUp();
            return false;
        }
    }
    if (isEditing(doc))
        m_dm.InitDocumentDates(m_dm.GetDocFileName());
    if (recipe.OpenFile && !recipe.BeforePost && !recipe.AfterPost) {
        // The type's program makes a new file and the row is posted around
        // it; the protocol follows for the key the post drew.
        openFile();
        for (const QString &line : recipe.Protocol)
            m_dm.WriteProtocol(m_dm.NewDocId, line);
        return true;
    }
    if (recipe.BeforePost)
        recipe.BeforePost();
    if (isEditing(doc))
        m_dm.PostNewDocument(recipe.Protocol);
    if (showEditor)
        m_editor->NewDocumentStored();
    if (recipe.AfterPost)
        recipe.AfterPost();
    if (recipe.OpenFile)
        openFile();
    return true;
}

void TDocumentCreation::openFile()
{
    TQuery &doc = m_dm.DokSQL;
    try {
        const QString file = m_dm.GetDocFileName();
        const bool posting = isEditing(doc);
        const bool exists = !file.isEmpty() && FileExists(file);
        if (exists && AdminCfg.DefaultForExistingFile) {
            // Stored first: the post moves the existing file to the
            // automatic name, and the file is opened under its new key.
            if (posting) {
                doc.Post();
                if (m_editorShown)
                    m_editor->NewDocumentStored();
            }
            ExecuteDocument(m_dm, m_dm.NewDocId > 0 ? m_dm.NewDocId : m_dm.GetCurrentDocId(), QStringLiteral("open"));
        } else {
            // The existing file is opened where it is, or the type's program
            // makes a new one; the executor stores the row after it.
            const QString verb = exists ? QStringLiteral("open") : QStringLiteral("new");
            ExecuteDocument(m_dm, m_dm.GetCurrentDocId(), verb);
            if (isEditing(doc))
                doc.Post();
            if (posting && m_editorShown)
                m_editor->NewDocumentStored();
        }
    } catch (const Exception &e) {
        // The reason is told and logged; the help topic on new documents,
        // which explains what the user can do, is a button away.
        const QString message = QStringLiteral("Das neue Dokument konnte nicht gestartet werden: ") + e.message();
        WriteErrorLog(message);
        MessageDlg(message, mtError, TMsgDlgButtons{mbOK, mbHelp}, 90001);
    }
}

void TDocumentCreation::giveUp()
{
    TQuery &doc = m_dm.DokSQL;
    try {
        if (isEditing(doc))
            doc.Cancel();
    } catch (const Exception &) {
        // The first error is the one the caller sees.
    }
    restoreRows();
}

void TDocumentCreation::restoreRows()
{
    // The new row was appended at the end: given up, the dataset stays on
    // the last record, and the window's marks with it.
    const QString current = std::exchange(m_currentBefore, QString());
    const QList<std::pair<int, QString>> marked = std::exchange(m_markedBefore, {});
    TQuery &doc = m_dm.DokSQL;
    if (!doc.Active() || doc.State() != dsBrowse || current.isEmpty())
        return;
    try {
        if (doc.Bookmark() != current && doc.BookmarkValid(current))
            doc.GotoBookmark(current);
        if (!m_marks || m_marks->MarkedRows() == marked)
            return;
        m_marks->ReplaceMarks([&] {
            for (const auto &[docId, bookmark] : marked) {
                const bool found = docId > 0 ? doc.Locate(QStringLiteral("DOCID"), Variant(docId))
                                             : !bookmark.isEmpty() && doc.BookmarkValid(bookmark);
                if (!found)
                    continue;
                if (docId <= 0)
                    doc.GotoBookmark(bookmark);
                m_marks->MarkCurrentRow();
            }
            if (doc.Bookmark() != current)
                doc.GotoBookmark(current);
        });
    } catch (const Exception &) {
        // A row gone meanwhile (another program deleted it): the rows stay where they are.
    }
}

bool TakeOverDocument(TDModul &dm, const TStringList &values, bool showEditor, int editorMode, const QString &extraProtocol)
{
    TDataModuleEditor editor(dm);
    const bool hasEditor = dm.Host().HasRecordEditor();
    TDocumentCreation creation(dm, hasEditor ? &editor : nullptr);
    const bool stored = creation.Run(TDocumentCreation::TakeOver(values, showEditor && hasEditor, editorMode, extraProtocol));
    if (showEditor && hasEditor)
        dm.LastRecordEditorResult = creation.EditorResult();
    return stored;
}
