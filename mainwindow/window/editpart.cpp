// TEditPart (editpart.h), the edit menu: cut, copy, paste, delete and select all act on the document
// grid (the selected documents' files to and from the clipboard, deleting
// and selecting documents) or, in a text field, on its text.
#include "mainwindow/window/editpart.h"
#include "mainwindow/window/formmain.h"
#include "mainwindow/window/dropimportpart.h"
#include "dbgrid/dbgrid.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/existingfiles.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/utf8list.h"
#include "platform/shell/clipboardfiles.h"
#include "platform/widgets/action.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <algorithm>
#include <atomic>
#include <vector>

namespace {

const char gridCopyHint[] = "Datei(en) kopieren|Kopiert die markierten Dokumentdateien in die Zwischenablage";
const char textCopyHint[] = "Kopieren|Kopiert den markierten Text in die Zwischenablage";
const char gridDeleteHint[] = "Löschen|Löscht die markierten Dokumente";
const char textDeleteHint[] = "Löschen|Löscht den markierten Text";

// The text commands of the kinds of text field: a line edit (also the edit
// line of a combo box), a text edit and a plain-text edit.
struct TextTarget
{
    QLineEdit *line = nullptr;
    QTextEdit *rich = nullptr;
    QPlainTextEdit *plain = nullptr;

    explicit operator bool() const { return line || rich || plain; }
    bool hasSelection() const
    {
        if (line)
            return line->hasSelectedText();
        if (rich)
            return rich->textCursor().hasSelection();
        return plain && plain->textCursor().hasSelection();
    }
    void cut() const { line ? line->cut() : rich ? rich->cut() : plain->cut(); }
    void copy() const { line ? line->copy() : rich ? rich->copy() : plain->copy(); }
    void paste() const { line ? line->paste() : rich ? rich->paste() : plain->paste(); }
    void del() const
    {
        if (line) {
            if (!line->isReadOnly())
                line->del();
        } else if (rich) {
            if (!rich->isReadOnly())
                rich->textCursor().removeSelectedText();
        } else if (!plain->isReadOnly()) {
            plain->textCursor().removeSelectedText();
        }
    }
    void selectAll() const { line ? line->selectAll() : rich ? rich->selectAll() : plain->selectAll(); }
};

TextTarget textTargetOf(QWidget *w)
{
    TextTarget t;
    if (!w)
        return t;
    if (auto *combo = qobject_cast<QComboBox *>(w))
        t.line = combo->lineEdit();
    else
        t.line = qobject_cast<QLineEdit *>(w);
    if (!t.line) {
        t.rich = qobject_cast<QTextEdit *>(w);
        t.plain = qobject_cast<QPlainTextEdit *>(w);
        // The viewport of a text edit can hold the focus.
        if (!t.rich && !t.plain && w->parentWidget()) {
            t.rich = qobject_cast<QTextEdit *>(w->parentWidget());
            t.plain = qobject_cast<QPlainTextEdit *>(w->parentWidget());
        }
    }
    return t;
}

} // namespace

QWidget *TEditPart::ActiveControl() const
{
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus->window() == &m_window)
        return focus;
    return m_window.focusWidget();
}

bool TEditPart::IsGridActive() const
{
    QWidget *active = ActiveControl();
    return active && m_window.DokDBGrid() && (active == m_window.DokDBGrid() || (m_window.DokDBGrid()->isAncestorOf(active) && !textTargetOf(active)));
}

bool TEditPart::IsTextControlActive() const { return bool(textTargetOf(ActiveControl())); }

bool TEditPart::HasTextSelection() const
{
    const TextTarget t = textTargetOf(ActiveControl());
    return t && t.hasSelection();
}

TEditPart::TEditPart(TFormMain &window) : m_window(window), m_dm(window.DM()) {}

TEditPart::~TEditPart() = default;

void TEditPart::UpdateEditActions()
{
    TAction *cut = m_window.Action(QStringLiteral("ActEditCut")), *copy = m_window.Action(QStringLiteral("ActEditCopy")),
            *paste = m_window.Action(QStringLiteral("ActEditPaste")), *del = m_window.Action(QStringLiteral("ActEditDelete")),
            *all = m_window.Action(QStringLiteral("ActEditSelectAll"));
    if (!cut || !copy || !paste || !del || !all)
        return;
    TQuery &doc = m_dm.DokSQL;
    if (IsGridActive()) {
        const bool open = doc.Active();
        const int selected = open ? m_window.DokDBGrid()->GetSelectedCount() : 0;
        cut->SetEnabled(false);
        copy->SetEnabled(open && selected > 0 && (selected > 1 || FileExists(m_dm.GetDocFileName())));
        copy->SetHint(QString::fromUtf8(gridCopyHint));
        paste->SetEnabled(open && !doc.IsEmpty() && shell::clipboardHasFiles());
        TAction *docDelete = m_window.Action(QStringLiteral("ActDocDelete"));
        del->SetEnabled(docDelete && docDelete->Enabled() && docDelete->Visible());
        del->SetHint(QString::fromUtf8(gridDeleteHint));
        all->SetEnabled(open && !doc.IsEmpty());
        return;
    }
    const bool text = IsTextControlActive(), selection = HasTextSelection();
    cut->SetEnabled(selection);
    copy->SetEnabled(selection);
    copy->SetHint(QString::fromUtf8(textCopyHint));
    paste->SetEnabled(text && shell::clipboardHasText());
    del->SetEnabled(selection);
    del->SetHint(QString::fromUtf8(textDeleteHint));
    all->SetEnabled(text);
}

void TEditPart::ActEditCutExecute()
{
    if (const TextTarget t = textTargetOf(ActiveControl()))
        t.cut();
}

namespace {

// The names, empty ones left out.
TUtf8List nonEmptyFileNames(const TUtf8List &names)
{
    if (std::find(names.ends().cbegin(), names.ends().cend(), 0) == names.ends().cend()
        && std::adjacent_find(names.ends().cbegin(), names.ends().cend(), [](qsizetype a, qsizetype b) { return b == a + 1; })
               == names.ends().cend())
        return names;
    TUtf8List out;
    out.reserve(names.size(), names.bytes().size());
    for (qsizetype i = 0; i < names.size(); ++i)
        if (!names.at(i).isEmpty())
            out.append(names.at(i));
    return out;
}

} // namespace

TUtf8List TEditPart::SelectedDocumentFiles()
{
    TUtf8List files;
    if (!m_window.DokDBGrid() || !m_dm.DokSQL.Active())
        return files;
    const int n = m_window.DokDBGrid()->GetSelectedCount();
    if (n == 1) {
        const QString file = m_dm.GetDocFileName();
        if (!file.isEmpty() && FileExists(file))
            files.append(file);
        return files;
    }
    // The file names of the selected rows are read by their bookmarks as
    // UTF-8, without moving the document query through every row. The
    // folders that hold many of the first names are read on a thread of
    // their own meanwhile, to find which of the files exist; the threads that
    // read all names look for them there as their part arrives.
    QList<TBookmark> bookmarks;
    bookmarks.reserve(n);
    for (const auto &entry : m_window.DokDBGrid()->SelectionList())
        bookmarks << entry.bookmark;
    TExistingFilesFinder finder(bookmarks.size());
    const qsizetype first = std::min<qsizetype>(bookmarks.size(), 512);
    files = nonEmptyFileNames(m_dm.DokSQL.TextsOfBookmarks(bookmarks.first(first), QStringLiteral("FILENAME")));
    if (first == bookmarks.size())
        return finder.Existing(files);
    finder.ReadAhead(files);
    std::atomic<bool> unknown = false;   // a name in a folder not read ahead
    // each part's names looked for in the folders read ahead at once
    const auto exists = [&finder, &unknown](const TUtf8List &names, std::vector<bool> &keep) {
        if (finder.Sift(names, keep) > 0)
            unknown = true;
    };
    // All names read again, the first ones with the rest: a few hundred rows
    // read twice cost less than joining two lists of megabytes.
    files = nonEmptyFileNames(m_dm.DokSQL.TextsOfBookmarks(bookmarks, QStringLiteral("FILENAME"), TUtf8ListSieve(exists)));
    return unknown ? finder.Existing(files) : files;
}

void TEditPart::ActEditCopyExecute()
{
    if (!IsGridActive()) {
        if (const TextTarget t = textTargetOf(ActiveControl()))
            t.copy();
        return;
    }
    const TUtf8List files = SelectedDocumentFiles();
    if (!files.isEmpty())
        shell::putFilesOnClipboard(files);
}

TStringList TEditPart::PastePresets()
{
    TStringList values;
    TuxTreeListNode *node = m_window.DokDBGrid()->GetSelectedCount() > 0 ? m_window.DokDBGrid()->GetSelectedNode(0) : m_window.DokDBGrid()->FocusedNode();
    if (node)
        m_window.DropImport().GetGroupFieldValues(values, node);
    if (AdminCfg.PrjPreselect && values.IndexOfName(QStringLiteral("PROJECT")) < 0) {
        const QString project = m_window.Search().GetSelectedProject();
        if (!project.isEmpty())
            values.Add(QStringLiteral("PROJECT=") + project);
    }
    return values;
}

void TEditPart::ActEditPasteExecute()
{
    if (!IsGridActive()) {
        if (const TextTarget t = textTargetOf(ActiveControl()))
            t.paste();
        return;
    }
    if (!shell::clipboardHasFiles())
        return;
    int skipped = 0;
    QStringList files = shell::clipboardFiles(&skipped);
    if (files.isEmpty()) {
        MessageDlg(QStringLiteral("Die Zwischenablage enthält keine Dateien, die übernommen werden können."), mtInformation,
                   TMsgDlgButtons{mbOK}, 0);
        return;
    }
    if (MessageDlg(QString::number(files.size()) + QStringLiteral(" Dateien aus der Zwischenablage ")
                       + QStringLiteral("übernehmen."),
                   mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}, 0)
        != mrOk)
        return;
    m_window.repaint();
    QStringList gone;
    for (const QString &file : files)
        if (!FileExists(file))
            gone << file;
    const TStringList presets = PastePresets();
    // Mail files become mail documents, as a drop of them does.
    TDropImportPart &import = m_window.DropImport();
    import.ImportFilesAsDocuments(import.ImportDroppedMailFiles(files, presets), presets);
    if (!gone.isEmpty()) {
        QString text = QStringLiteral("Diese Dateien sind nicht mehr vorhanden und wurden nicht übernommen:");
        for (qsizetype i = 0; i < gone.size() && i < 10; ++i)
            text += QStringLiteral("\r") + gone.at(i);
        if (gone.size() > 10)
            text += QStringLiteral("\r... (%1 weitere)").arg(gone.size() - 10);
        MessageDlg(text, mtWarning, TMsgDlgButtons{mbOK}, 0);
    }
}

void TEditPart::ActEditDeleteExecute()
{
    if (!IsGridActive() || m_window.DokDBGrid()->OptionsBehavior().contains(edgoEditing)) {
        if (const TextTarget t = textTargetOf(ActiveControl()))
            t.del();
        return;
    }
    m_window.Records().ActDocDeleteExecute();
}

void TEditPart::ActEditSelectAllExecute()
{
    if (IsGridActive()) {
        m_window.DokDBGrid()->SelectAll();
        return;
    }
    if (const TextTarget t = textTargetOf(ActiveControl()))
        t.selectAll();
}
