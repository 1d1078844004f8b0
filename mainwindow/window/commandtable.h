#pragma once
// The table of every command of the main window: the actions the window
// creates, by category in the order of its action list, each with what a click
// on it runs (a call into a part of the window). Commands whose
// windows are not built yet are created all the same, disabled, with a hint
// that says so (TFormMain::CreateActions).
#include <QString>
#include <functional>
#include <vector>

struct TWindowParts;

// What sets a command's enabled state.
enum TCommandEnabling {
    erAlways,              // enabled unless the administrator's locks hide it
    erDocDBConnected,      // the document database is connected
    erDocQueryActive,      // the document query is open
    erDocQueryBrowseMode,  // open and browsing
    erDocDbSelected,       // open and at least one row selected
    erDocDbSelectedOne,    // open and exactly one row selected
    erEditingAllowed,      // administrator or editing allowed, and the query is open
    erDocDelete,           // several rows, or one the user may edit
    erSearchExecute,       // the document database is connected
    erDocPrint,            // open, a row selected, not a mail of the internal viewer
    erFileDbProperties,    // a database was opened through an access file
    erFtiUpdateDocFiles,   // the full-text index covers the document files
    erDocType,             // set by the current document's type
    erVersions,            // set when the version menu opens
    erMenuOpening,         // set when its menu opens
    erOwnHandler,          // a handler of its own (edit commands, index server)
};

struct TCommandDef
{
    const char *Name;
    const char *Category;
    const char *Caption;     // UTF-8
    const char *ShortCut;    // "Ctrl+N", empty for none
    int HelpContext;
    const char *ShortHint;   // UTF-8
    const char *LongHint;    // UTF-8
    TCommandEnabling Enabling;
    bool Checked;
    // What a click runs: a call into a part of the window (none: the command's
    // window is not built yet).
    void (*Run)(TWindowParts &parts) = nullptr;
};

const std::vector<TCommandDef> &MainCommandTable();

// The hint of a command whose window is not built yet: it says so.
QString NotYetAvailableHint(const QString &hint);
