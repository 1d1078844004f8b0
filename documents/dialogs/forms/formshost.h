#pragma once
// What the record forms ask of the main window: TDocFormsHost, implemented by
// the window and installed while it lives (TDocFormsHostScope). Without one
// the task window's "Dokumente anzeigen" and "Dokument öffnen" do nothing
// beyond finding the document.
#include "platform/runtime/hostscope.h"
#include <QStringList>

class TDocFormsHost
{
public:
    virtual ~TDocFormsHost() = default;
    // Runs the search lines for the tasks' documents in the window's document list.
    virtual void ShowToDoDocuments(const QStringList &lines) = 0;
    // The window's open command on its current document.
    virtual void OpenCurrentDocument() = 0;
};
using TDocFormsHostScope = THostScope<TDocFormsHost>;
