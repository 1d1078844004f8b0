#pragma once
// What the record forms ask of the main window: TDocFormsHost, implemented by
// the window and installed while it lives (TDocFormsHostScope). Without one
// the task window's "Dokumente anzeigen" and "Dokument öffnen" do nothing
// beyond finding the document, and the record editor has no choice-list
// editor, no layout designer and no "&SQL-Abfrage" button.
#include "platform/runtime/hostscope.h"
#include <QStringList>

class QWidget;

class TDocFormsHost
{
public:
    virtual ~TDocFormsHost() = default;
    // Runs the search lines for the tasks' documents in the window's document list.
    virtual void ShowToDoDocuments(const QStringList &lines) = 0;
    // The window's open command on its current document.
    virtual void OpenCurrentDocument() = 0;

    // The record editor's: the choice-list editor (true when lists changed;
    // the editor then reloads its controls).
    virtual bool EditChoiceLists() = 0;
    // The layout designer on target (the editor's panel or page) with the layout file.
    virtual void DesignLayout(QWidget &target, const QString &layoutFile) = 0;
    // While the layout designer is open the editor does not close.
    virtual bool IsLayoutDesignerVisible() = 0;
    // The SQL query window preset with lines; true when it closed with OK
    // (its query ran in the window).
    virtual bool MakeSql(const QStringList &lines) = 0;
};
using TDocFormsHostScope = THostScope<TDocFormsHost>;
