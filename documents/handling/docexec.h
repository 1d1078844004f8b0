#pragma once
// The document executor: turns a command on a document ("open", "print",
// "new", "preview" or the name of a user-defined command) into action by its
// document type: a file is started through the desktop's opener, through the
// type's program or through the type's own commands; mails, internal texts and
// internet addresses go their own ways. It keeps the list of recent documents,
// the edit date and the protocol line.
#include <QString>
#include <QStringList>
#include "platform/runtime/hostscope.h"

class TDModul;

bool ExecuteDocument(TDModul &dm, int docId, const QString &verb);
void ExecuteDocumentVersion(TDModul &dm, int docId, int versionNo, const QString &verb);
bool StartDocumentFile(TDModul &dm, const QString &fileName, const QString &verb);   // true: started
// A shell execution with the German error texts: without parameters the
// desktop opens fileName; with parameters fileName is a program started with
// them, never through a shell. Returns the classic code (above 32 is success).
// The text form passes its parameter as one argument, whatever it holds.
int ShellExecuteFile(TDModul &dm, const QString &verb, const QString &fileName, const QString &parameters, int showCmd,
                     const QString &folder);
int ShellExecuteFile(TDModul &dm, const QString &verb, const QString &fileName, const QStringList &arguments, int showCmd,
                     const QString &folder);
void OpenDocumentWith(TDModul &dm, const QString &documentFile, const QString &programFile);
void ShowDocumentPreview(TDModul &dm, const QString &fileName);
bool IsInternalMailViewable(TDModul &dm);
bool ShowMailDocument(TDModul &dm, const QString &fileName, const QString &verb);
bool ExportDocumentFile(TDModul &dm, const QString &sourceFile, const QString &destFile);
QString BuildExportFilter(TDModul &dm);
// Starts a command line without waiting (window state 1 normal, 2 minimized,
// 3 maximized), in startFolder when one is given; a failure is shown.
void RunProgram(TDModul &dm, const QString &commandLine, int windowState, const QString &startFolder = QString());
void AddToRecentDocuments(TDModul &dm, int docId);

// "docid: name" of the recent documents, at most 10, the newest last.
QStringList &RecentDocuments();
// Set after every executed document; the main window refreshes the index of
// the document last opened when it is activated again.
extern bool FtiRefreshPending;

// What the executor hands to the windows above it, implemented by the main
// window and installed while it lives (TExecutorHostScope). Without a host
// the executor says that the window is not available.
class TExecutorHost
{
public:
    virtual ~TExecutorHost() = default;
    virtual void ShowPreviewWindow() = 0;                     // shows the current document
    virtual void OpenInternalText(const QString &verb) = 0;   // the built-in text editor
    virtual void ShowMailViewer(const QString &fileName, const QString &verb) = 0;
    virtual void CreateMailDocument() = 0;
    virtual void OpenOutlookMail(const QString &fileName) = 0;
    virtual void EnableReopenMenu() = 0;                      // "&Erneut öffnen"
    virtual void SetStatusText(const QString &text) = 0;      // the status bar's text
};
using TExecutorHostScope = THostScope<TExecutorHost>;
