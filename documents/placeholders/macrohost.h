#pragma once
// What the API commands, macro files and waits of placeholders ask of the
// main window: TMacroApiHost, implemented by the window and installed while
// it lives (TMacroApiHostScope). Each default is what happens without a
// window: a command answers false ("not available here"), which the caller
// tells the user.
#include "platform/runtime/hostscope.h"
#include <QString>

class TMacroApiHost
{
public:
    virtual ~TMacroApiHost() = default;

    // The current document's file, read when a macro file starts (default:
    // CurrDocFileName as it is).
    virtual QString CurrentDocFileName();
    // admin.ini of the open databases (default: the one in the common files folder).
    virtual QString AdminIniPath();

    // ---- the API commands {QvAPI:...}; false: not available here
    virtual bool AddDemoDocuments() { return false; }
    virtual bool SetNetDir(const QString &folder) { (void)folder; return false; }
    virtual bool SetPrivateDir(const QString &folder) { (void)folder; return false; }
    virtual bool TraAusImportFiles(const QString &folder) { (void)folder; return false; }
    // Adds a field's values to its choice list and reopens the document database.
    virtual bool UpdateItemList(const QString &fieldName) { (void)fieldName; return false; }
    virtual bool ListMainMenuEntries() { return false; }
    // The main window's commands by name (HasMainActions false: there are
    // none); false for a name that is no command.
    virtual bool HasMainActions() const { return false; }
    virtual bool ExecuteMainAction(const QString &name) { (void)name; return false; }

    // ---- the busy notice with its cancel button during waits
    // (ShowsBusyNotice false: no notice, a wait cannot be cancelled).
    virtual bool ShowsBusyNotice() const { return false; }
    virtual void ShowBusyNotice(const QString &text) { (void)text; }
    virtual bool BusyNoticeCancelled() { return false; }
    virtual void CloseBusyNotice() {}
};
using TMacroApiHostScope = THostScope<TMacroApiHost>;

// The host installed last, else the defaults.
TMacroApiHost &MacroApiHost();
