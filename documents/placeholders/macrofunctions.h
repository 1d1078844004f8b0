#pragma once
// The placeholder functions that act: dialogs, files and counters, the
// calculation, waits, programs and windows, conversations and API commands.
// Those that work on the data module's datasets are added by the document
// handling above it (RegisterMacroFunction).
#include "documents/placeholders/macroexpand.h"
#include <QHash>

void AddPlaceholderFunctions(QHash<QString, MacroFunction> &table);

// The files last chosen in the open and save dialogs of {ExecOpenDlg:...} and
// {ExecSaveDlg:...}.
extern QString MacroOpenDlgFileName;
extern QString MacroSaveDlgFileName;

// A wait of the macro functions ({Wait:...}, {WaitForFile:...}): sleeps in
// short slices and lets the window messages be handled so that the busy
// notice's cancel button works; raises EAbort when the user cancelled.
void MacroWait(int milliseconds);

// Counter files: the first line read and, with a change, rewritten, under an
// exclusive lock of the file, so programs on several workstations never draw
// the same value. See {ReadLnFile:file,change}.
QString ReadLnFileCounter(const QString &fileName, const QString &change, bool hasChange);
