#pragma once
// The take-over of route-information files that already exist: every
// ".dwg", ".dwf" and ".pdf" below a start folder becomes a new document of
// the type registered for its extension, filled from the import defaults,
// confirmed in the record editor (OK, Cancel, Verwerfen, or "A&lle
// übernehmen" for the rest), with a word file from its index file. The
// full-text indexing is off while it runs and handed to the administrator
// after it (mode 2, the options dialog on its full-text page).
// What it needs of the main window it asks the window's host (TCadHost,
// cadhost.h).
#include <QString>

class TDModul;

// Raises 'TraAusImportFiles: Startverzeichnis "<folder>" nicht vorhanden'
// for a missing folder; returns the number of documents taken over.
int TraAusImportFiles(TDModul &dm, const QString &startFolder);
