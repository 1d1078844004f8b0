#pragma once
// The one sequence that creates a document, for every way a document comes:
// new, empty record, copy, scan, CAD drawing, web page, drop, import, watched
// folder and file search. In order: a pending edit posted, the rows current and
// marked remembered, the new row (given values with their type, or the field
// defaults, the copied values, the values of the drop point, the project), the
// record editor, the dates, the post or the document's file in the order the
// file needs, the protocol lines; a row given up is cancelled and the rows
// current and marked before are again. The window supplies the editor and the
// marks through the two interfaces below.
#include "platform/runtime/stringlist.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

class TDataSet;
class TDModul;

// The record editor as the sequence needs it.
class TNewDocumentEditor
{
public:
    virtual ~TNewDocumentEditor() = default;
    // Shows the editor modally in mode (dmNew, dmScan, ...) bound to the new
    // row; its modal result: mrOk, or mrAll for OK on this and every further
    // file of a take-over, stores the row; anything else gives it up.
    virtual int ExecuteNewDocument(int mode, TDataSet &row) = 0;
    // The row the editor completed was stored.
    virtual void NewDocumentStored() {}
};

// The marks of the document rows the window shows.
class TDocumentMarks
{
public:
    virtual ~TDocumentMarks() = default;
    // One entry per marked row: the document's number, or 0 and the row's
    // bookmark for a row not stored yet.
    virtual QList<std::pair<int, QString>> MarkedRows() const = 0;
    // Clears the marks and runs walk, which moves the document query to each
    // record to mark and calls MarkCurrentRow there.
    virtual void ReplaceMarks(const std::function<void()> &walk) = 0;
    virtual void MarkCurrentRow() = 0;
};

// What is created, and how.
struct TNewDocumentRecipe
{
    int EditorMode = 0;                 // dmNew unless given
    bool ShowEditor = true;
    bool FieldDefaults = false;         // the "Default" section of the field-default file
    bool CopyCurrent = false;           // the current document copied (its number and dates not)
    TStringList Values;                 // "NAME=value" lines; APPLNAME must name a type
    QString InternalType;               // the type whose APPLINTERN this is (CAD drawings)
    TStringList DropPoint;              // the grouped columns' values of the focused row
    bool DropPointMaySetType = true;    // whether a grouped APPLNAME is taken
    QString Project;                    // for a row without a project
    // Before the editor; false gives the row up (scanning: the page).
    std::function<bool()> Prepare;
    // Around the post of a row whose file the caller writes (scanning).
    std::function<void()> BeforePost, AfterPost;
    // The existing file opened, or a new one made by its type, after the post.
    bool OpenFile = false;
    QStringList Protocol{QStringLiteral("Dokument erstellt")};
};

class TDocumentCreation
{
public:
    TDocumentCreation(TDModul &dm, TNewDocumentEditor *editor, TDocumentMarks *marks = nullptr);

    // The recipes of the window's commands.
    static TNewDocumentRecipe NewDocument(bool fieldDefaults);
    static TNewDocumentRecipe Copy();
    static TNewDocumentRecipe CadDrawing(const QString &internalType);
    // A document taken over from values (drop, import, web page, mail):
    // without the editor its protocol is "Dokument erstellt" and
    // extraProtocol, with it extraProtocol alone.
    static TNewDocumentRecipe TakeOver(const TStringList &values, bool showEditor, int editorMode,
                                       const QString &extraProtocol = QString());

    // Runs the sequence; true when the document was stored. An error after
    // the row was begun leaves the rows as before and is thrown on.
    bool Run(TNewDocumentRecipe recipe);
    // The editor's answer of the last run (0 when it was not shown).
    int EditorResult() const { return m_editorResult; }

private:
    bool begin();
    void restoreRows();
    void store(const TNewDocumentRecipe &recipe);
    void openFile();
    void giveUp();

    TDModul &m_dm;
    TNewDocumentEditor *m_editor;
    TDocumentMarks *m_marks;
    int m_editorResult = 0;
    bool m_editorShown = false;
    QString m_currentBefore;
    QList<std::pair<int, QString>> m_markedBefore;
};

// A document taken over from values (see TDocumentCreation::TakeOver) with the
// editor the main window installed in the data module; the data module's
// LastRecordEditorResult is the editor's answer.
bool TakeOverDocument(TDModul &dm, const TStringList &values, bool showEditor, int editorMode,
                      const QString &extraProtocol = QString());
